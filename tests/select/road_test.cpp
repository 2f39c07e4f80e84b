// The road through the shell on the demo folder: main menu, free skate, the
// skater select with its preview, the level select, a level.
#include <cstdlib>

#include "game/engine/pad.h"
#include "game/creator/create.h"
#include "game/editor/EditorGlobal.h"
#include "game/editor/ParkLoader.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/loadscreen.h"
#include "game/screens/LevelSel.h"
#include "game/screens/player_spool.h"
#include "game/screens/playsel.h"
#include "game/screens/statedit.h"
#include "game/screens/tricksel.h"
#include "game/screens/trickwin.h"
#include "game/engine/fileio.h"
#include "game/engine/db.h"
#include "game/engine/item.h"
#include "game/engine/m3d.h"
#include "game/engine/spool.h"
#include "pc/pcinput.h"
#include "game/skater/career.h"
#include "game/skater/skaterman.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "tests/select/select_run.h"
#include "tests/support/png_read.h"

using namespace selectrun;

namespace {

int32_t EnvFrames(int32_t fallback) {
  const char* v = getenv("ZV2_SELECT_FRAMES");
  return v ? atoi(v) : fallback;
}

// Free skate: two steps right on the wheel, then confirm.
const std::vector<Press> kToSkaterSelect = {{10, kRight}, {20, kRight}, {40, kEnter}};

// Runs the script; with ZV2_SELECT_DUMP set prints the draw list of the
// frame before the last.
void RunAndDump(Program& p, const std::vector<Press>& script, int32_t frames, const std::string& png) {
  RecordFrame() = frames - 2;
  Recorded().clear();
  p.Run(script, frames, png);
  if (!getenv("ZV2_SELECT_DUMP")) return;
  for (const drawlist::Prim& q : Recorded()) {
    if (q.kind == drawlist::Kind::DrawArea)
      printf("%d AREA %d %d %d %d\n", q.entry, drawlist::S16(q.packet, 8), drawlist::S16(q.packet, 10),
             drawlist::S16(q.packet, 12), drawlist::S16(q.packet, 14));
    else
      printf("%d %s (%d,%d %dx%d)\n", q.entry, drawlist::KindName(q.kind), q.x, q.y, q.w, q.h);
  }
}

}  // namespace

TEST(SelectRoad, FreeSkateOpensTheSkaterSelectWithItsPreview) {
  Program p;
  if (!p.ready) GTEST_SKIP() << "zv2content not built";
  std::vector<Press> script = kToSkaterSelect;
  script.push_back({90, kRight});
  const std::string png = std::string(ZV2_BINARY_DIR) + "/select_skater.png";
  RunAndDump(p, script, EnvFrames(140), png);
  EXPECT_EQ(ShellGameType, 2u);
  const std::vector<drawlist::Prim>& drawn = Recorded();
  // The skater in 3D: device polygons inside the free-mode preview.
  size_t polys = 0;
  for (const drawlist::Prim& q : drawn) polys += q.kind == drawlist::Kind::DxPoly ? 1 : 0;
  EXPECT_GT(polys, 10u);
  // Skater 1 (one step right): its face, the content's 40 x 44 at (434, 110) on the virtual screen.
  bool face = false;
  for (const drawlist::Prim& q : drawn)
    face = face || (q.kind == drawlist::Kind::TexturedQuad && q.x == 434 * 640 / 512 && q.y == 110 * 2 &&
                    q.w == 40 * 640 / 512 && q.h == 44 * 2);
  EXPECT_TRUE(face) << drawlist::Describe(drawn);
  EXPECT_EQ(TheSkaterManager.GetSkaterId(0), 1);
  const RgbaImage im = ReadPngRgba(png);
  ASSERT_EQ(im.w, 640u);
  // The preview region holds the skater's colours, not only the background.
  int32_t lit = 0;
  for (int32_t y = 150; y < 380; y += 2)
    for (int32_t x = 380; x < 500; x += 2) {
      const uint8_t* px = im.At(x, y);
      lit += (px[0] > 100 || px[1] > 100) ? 1 : 0;
    }
  EXPECT_GT(lit, 100);
}

TEST(SelectRoad, ContinueOpensTheLevelSelectWithGlobeAndPicture) {
  Program p;
  if (!p.ready) GTEST_SKIP() << "zv2content not built";
  std::vector<Press> script = kToSkaterSelect;
  // The menu, Continue, then the level select; one step right.
  script.push_back({90, kEnter});
  script.push_back({100, kEnter});
  script.push_back({140, kRight});
  const std::string png = std::string(ZV2_BINARY_DIR) + "/select_level.png";
  RunAndDump(p, script, EnvFrames(200), png);
  EXPECT_EQ(ShellGameType, 2u);
  // One step right from level 0.
  EXPECT_EQ(LevelSelRememberedLevel, 1);
  const std::vector<drawlist::Prim>& drawn = Recorded();
  size_t polys = 0;
  for (const drawlist::Prim& q : drawn) polys += q.kind == drawlist::Kind::DxPoly ? 1 : 0;
  EXPECT_GT(polys, 5u);  // the globe
  // The goal window's thumbnail, 128 x 48 centred in its window at (65, 46).
  bool thumb = false, picture = false;
  for (const drawlist::Prim& q : drawn) {
    thumb = thumb || (q.kind == drawlist::Kind::TexturedQuad && q.x == 65 * 640 / 512 && q.y == 46 * 2 &&
                      q.w == 128 * 640 / 512 && q.h == 48 * 2);
    // The level picture in the video window: (61 + 10, 126 + 19), 176 x 48.
    picture = picture || (q.kind == drawlist::Kind::TexturedQuad && q.x == 71 * 640 / 512 && q.y == 145 * 2 &&
                          q.w == 176 * 640 / 512 && q.h == 96);
  }
  EXPECT_TRUE(thumb) << drawlist::Describe(drawn);
  EXPECT_TRUE(picture);
}

TEST(SelectRoad, ConfirmOnAnOpenLevelPlaysIt) {
  Program p;
  if (!p.ready) GTEST_SKIP() << "zv2content not built";
  std::vector<Press> script = kToSkaterSelect;
  script.push_back({90, kEnter});
  script.push_back({100, kEnter});
  script.push_back({150, kEnter});  // level 0, open
  LevelSelRememberedLevel = 0;
  GameMode = 0;
  p.Run(script, EnvFrames(260), "");
  EXPECT_EQ(ShellLevel, 0);
  EXPECT_EQ(GameMode, 2);
}

TEST(SelectRoad, CareerHasTheBuyRowsAndTheCareerPanels) {
  Program p;
  if (!p.ready) GTEST_SKIP() << "zv2content not built";
  // Career (the wheel's first row), the career select's stand-in, then the menu.
  std::vector<Press> script = {{40, kEnter}, {90, kEnter}};
  const std::string menu = std::string(ZV2_BINARY_DIR) + "/select_career_menu.png";
  RunAndDump(p, script, EnvFrames(130), menu);
  EXPECT_EQ(ShellGameType, 1u);
  script.push_back({130, kEnter});  // Continue
  const std::string level = std::string(ZV2_BINARY_DIR) + "/select_career_level.png";
  RunAndDump(p, script, EnvFrames(200), level);
  EXPECT_EQ(ShellGameType, 1u);
}

namespace {

// The loading screen's waits: their prompt modes in order, and back (or
// confirm) pressed on the third frame of the first one.
struct Waits {
  std::vector<int32_t> modes;
  std::vector<int32_t> checklist;
  int32_t frame = -1;
  int32_t reads = 0;
  uint32_t firstAnswer = 0;
};
Waits g_waits;

void WaitSeen(int32_t frame) {
  if (frame == 0) {
    g_waits.modes.push_back(LoadScreen.promptMode);
    g_waits.checklist.push_back(LoadScreen.checklistMode);
  }
  g_waits.frame = frame;
  g_waits.reads = 0;
}
// Held for the frame's two reads, in the first wait only.
uint32_t WaitWords(uint32_t words) {
  if (g_waits.modes.size() == 1 && g_waits.frame == 3 && g_waits.reads++ < 2) return words | g_waits.firstAnswer;
  return words;
}

// Shortest signed difference of two turn angles (12 bits).
int32_t TurnDelta(int32_t from, int32_t to) {
  int32_t d = (to - from) & 0xFFF;
  return d >= 2048 ? d - 4096 : d;
}

}  // namespace

TEST(SelectRoad, CareerChecklistButtonShowsTheChecklistAndComesBack) {
  Program p;
  if (!p.ready) GTEST_SKIP() << "zv2content not built";
  // Career, the skater select's menu, Continue; on the level select L (the
  // front end's Circle) opens the checklist, which backs out to a fresh level
  // select; Enter then plays level 0.
  const std::vector<Press> script = {{40, kEnter},  {90, kEnter},   {130, kEnter},
                                     {170, kEnter}, {220, kCircle}, {280, kEnter}};
  g_waits = Waits{};
  g_waits.firstAnswer = PADW_TRIANGLE;
  LoadScreen_SetWaitHook(WaitSeen);
  Pad_SetWordsHook(WaitWords);
  ShellLevel = -1;
  GameMode = 0;
  // The level select built again after the checklist runs as the level select.
  int32_t contextAfter = -1;
  OnFrame() = [&](int32_t) {
    if (g_waits.modes.size() == 1 && TheLevelSelectScreen) contextAfter = int32_t(HostScreenId);
  };
  p.Run(script, EnvFrames(340), "");
  Pad_SetWordsHook(nullptr);
  LoadScreen_SetWaitHook(nullptr);
  EXPECT_EQ(contextAfter, 5);
  EXPECT_EQ(ShellGameType, 1u);
  // The checklist's wait offers back only; the level's load is the second wait.
  ASSERT_GE(g_waits.modes.size(), 2u);
  EXPECT_EQ(g_waits.modes[0], int32_t(LOADPROMPT_BACK));
  EXPECT_EQ(g_waits.checklist[0], 1);
  EXPECT_EQ(g_waits.modes[1], int32_t(LOADPROMPT_BOTH));
  EXPECT_EQ(ShellLevel, 0);
  EXPECT_EQ(GameMode, 1);
}

TEST(SelectRoad, TheCheckListButtonDoesNothingOutsideTheCareer) {
  Program p;
  if (!p.ready) GTEST_SKIP() << "zv2content not built";
  std::vector<Press> script = kToSkaterSelect;
  script.push_back({90, kEnter});
  script.push_back({100, kEnter});
  script.push_back({150, kCircle});
  g_waits = Waits{};
  LoadScreen_SetWaitHook(WaitSeen);
  p.Run(script, EnvFrames(200), "");
  LoadScreen_SetWaitHook(nullptr);
  EXPECT_EQ(ShellGameType, 2u);
  EXPECT_TRUE(g_waits.modes.empty());
}

TEST(SelectRoad, KAndLHeldTurnThePreview) {
  Program p;
  if (!p.ready) GTEST_SKIP() << "zv2content not built";
  // K (Square) held for ten frames, then L (Circle) for ten.
  std::vector<Press> script = kToSkaterSelect;
  script.push_back({100, kSquare, 10});
  script.push_back({130, kCircle, 10});
  int32_t angle[3] = {-1, -1, -1};
  OnFrame() = [&](int32_t frame) {
    const int32_t at[3] = {98, 125, 155};
    for (int32_t k = 0; k < 3; ++k)
      if (frame == at[k] && ThePlayerSelectScreen && ThePlayerSelectScreen->mPreview->mDisplay)
        angle[k] = ThePlayerSelectScreen->mPreview->mDisplay->mAngles.y;
  };
  p.Run(script, EnvFrames(160), "");
  ASSERT_NE(angle[0], -1);
  ASSERT_NE(angle[2], -1);
  // 30 a frame while held: one way with K, back with L.
  const int32_t byK = TurnDelta(angle[0], angle[1]), byL = TurnDelta(angle[1], angle[2]);
  EXPECT_GE(byK, 8 * 30);
  EXPECT_EQ(byK % 30, 0);
  EXPECT_LE(byL, -8 * 30);
  EXPECT_EQ(byL % 30, 0);
}

TEST(SelectRoad, ACustomSkaterTurnsInThePreviewInItsOwnBuiltModel) {
  Program p;
  if (!p.ready) GTEST_SKIP() << "zv2content not built";
  // The first custom record in use and its roster slot chosen, on the main
  // menu before the skater select is built.
  const int32_t row = SkaterManager_FindCustomSkater(0);
  struct Seen {
    int32_t shown = 0, pending = 1, dressed = 0, face = 0, frames = 0;
  } seen;
  OnFrame() = [&](int32_t frame) {
    if (frame == 30) {
      Career.mCustom[0].mInUse = 1;
      TheSkaterManager.SetSkater(0, row);
    }
    if (frame != 128 || ThePlayerSelectScreen == nullptr) return;
    SkaterScreenElement* v = ThePlayerSelectScreen->mPreview;
    CustomSkater* built = v->BuiltCustom(row);
    seen.frames++;
    seen.shown = v->ModelShown();
    seen.pending = int32_t(v->mBuildPending);
    seen.dressed = built != nullptr && v->mDisplay->mRegion == uint8_t(built->GetRegion());
    seen.face = v->mFace != nullptr && v->mFace == v->mFallbackFaces[2];
  };
  RunAndDump(p, kToSkaterSelect, EnvFrames(130), std::string(ZV2_BINARY_DIR) + "/select_custom.png");
  EXPECT_GE(seen.frames, 1);
  EXPECT_EQ(TheSkaterManager.GetSkaterId(0), row);
  EXPECT_EQ(seen.pending, 0);
  EXPECT_EQ(seen.dressed, 1);
  EXPECT_EQ(seen.shown, 1);
  EXPECT_EQ(seen.face, 1);
  // The built model in 3D.
  size_t polys = 0;
  for (const drawlist::Prim& q : Recorded()) polys += q.kind == drawlist::Kind::DxPoly ? 1 : 0;
  EXPECT_GT(polys, 10u);
}

namespace {

struct ParkSeen {
  int32_t frames = 0, level = -1;
  uint8_t customPark = 0;
  std::string restart, name;
} g_park;

void ParkFrame(int32_t) {
  if (g_park.frames++ > 0) return;
  g_park.level = LevelIndex;
  g_park.customPark = CustomParkActive;
  const char* r = Trig_String(Trig_RestartName(CurrentRestartNode));
  g_park.restart = r ? r : "";
  g_park.name = ParkName;
}

}  // namespace

TEST(SelectRoad, SavedParksOpensTheParkLoaderAndPlaysTheChosenPark) {
  Program p;
  if (!p.ready) GTEST_SKIP() << "zv2content not built";
  // Free skate to the level select; left to the custom park, its menu,
  // down to "Saved Parks", the first park file, then up to "Play".
  std::vector<Press> script = kToSkaterSelect;
  for (const Press& q : std::vector<Press>{{90, kEnter},  {100, kEnter}, {150, kLeft}, {160, kEnter}, {170, kDown},
                                           {180, kEnter}, {200, kEnter}, {215, kUp},   {225, kUp},    {240, kEnter}})
    script.push_back(q);
  g_park = ParkSeen{};
  g_waits = Waits{};
  g_waits.firstAnswer = PADW_CROSS;
  std::string listed;
  int32_t firstHighlight = -1, playSelectable = -1;
  OnFrame() = [&](int32_t frame) {
    if (frame == 195 && TheLevelSelectScreen && TheLevelSelectScreen->mLoader)
      listed = TheLevelSelectScreen->mLoader->mNames[0];
    // The fresh program's park is the empty default: the menu opens on "Back".
    if (frame == 165 && TheLevelSelectScreen) {
      firstHighlight = TheLevelSelectScreen->mParkMenu->mMenu->GetHighlightedId();
      playSelectable = TheLevelSelectScreen->mParkMenu->mItems[0]->mSelectable;
    }
  };
  LoadScreen_SetWaitHook(WaitSeen);
  Pad_SetWordsHook(WaitWords);
  Main_SetFrameHook(ParkFrame);
  p.Run(script, EnvFrames(330), "");
  Main_SetFrameHook(nullptr);
  Pad_SetWordsHook(nullptr);
  LoadScreen_SetWaitHook(nullptr);
  EXPECT_EQ(firstHighlight, 2);
  EXPECT_EQ(playSelectable, 0);
  // The loader lists the park files of the program folder.
  EXPECT_FALSE(listed.empty());
  // The custom park's record shows the loaded park's name.
  EXPECT_EQ(std::string(LevelTable[LEVEL_CUSTOM_PARK].mName), listed);
  EXPECT_EQ(ShellLevel, LEVEL_CUSTOM_PARK);
  EXPECT_GT(g_park.frames, 10);
  EXPECT_EQ(g_park.level, LEVEL_CUSTOM_PARK);
  EXPECT_EQ(g_park.customPark, 1);
  EXPECT_EQ(g_park.restart, "HO_1P");
  EXPECT_EQ(g_park.name, listed);
}

namespace {

std::vector<std::string>& Opened() {
  static std::vector<std::string> names;
  return names;
}
// Files opened while the stats (9) or trick (10) screen is up.
void NoteOpen(const char* name) {
  if (name && (HostScreenId == 9 || HostScreenId == 10)) Opened().push_back(name);
}

// Whether an in-game deck picture ("dk" + "g" + ... ".bmp") was opened.
bool DeckPictureOpened() {
  for (const std::string& n : Opened())
    if (n.size() > 6 && (n[0] == 'd' || n[0] == 'D') && n[2] == 'g' && n.find(".bmp") != std::string::npos) return true;
  return false;
}

// Model batches drawn in the frame (the backdrop's, at the far end, aside).
int32_t ModelBatches(const std::vector<drawlist::Prim>& list) {
  int32_t n = 0;
  for (const drawlist::Prim& q : list) n += q.kind == drawlist::Kind::DxPoly && q.entry < OTLength - 1;
  return n;
}

}  // namespace

TEST(SelectRoad, BuyStatsShowsTheLitSkaterOnItsDeck) {
  Program p;
  if (!p.ready) GTEST_SKIP() << "zv2content not built";
  // Career, the career select's stand-in, the skater, then two rows down to
  // "Buy stats".
  const std::vector<Press> script = {{40, kEnter}, {90, kEnter}, {130, kEnter}, {160, kDown}, {170, kDown},
                                     {190, kEnter}};
  bool seen = false, lit = false;
  OnFrame() = [&](int32_t) {
    if (TheStatsEditor == nullptr || TheStatsEditor->mSkater == nullptr) return;
    seen = true;
    lit = TheStatsEditor->mSkater->mLightMatrix == &TheStatsEditor->mLight;
  };
  Opened().clear();
  FileIO_SetOpenObserver(NoteOpen);
  const int32_t frames = EnvFrames(260);
  const std::string png = std::string(ZV2_BINARY_DIR) + "/select_buy_stats.png";
  RunAndDump(p, script, frames, png);
  FileIO_SetOpenObserver(nullptr);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(lit);
  EXPECT_TRUE(DeckPictureOpened());
  EXPECT_GT(ModelBatches(Recorded()), 10);
  // The skater's name, centred on (170, 35) left of the view, is not clipped
  // away by the view's rectangle.
  const RgbaImage im = ReadPngRgba(png);
  ASSERT_EQ(im.w, 640u);
  int32_t bright = 0;
  for (uint32_t y = 56; y < 74; y++)
    for (uint32_t x = 170; x < 260; x++) bright += im.At(x, y)[0] + im.At(x, y)[1] + im.At(x, y)[2] > 300;
  EXPECT_GT(bright, 20);
}

TEST(SelectRoad, BuyTricksShowsTheSkaterAndTheCategories) {
  Program p;
  if (!p.ready) GTEST_SKIP() << "zv2content not built";
  const std::vector<Press> script = {{40, kEnter}, {90, kEnter}, {130, kEnter}, {160, kDown},
                                     {170, kDown},  {180, kDown},  {200, kEnter}};
  bool seen = false, lit = false, pageFirst = false;
  OnFrame() = [&](int32_t) {
    if (TheTrickEditor == nullptr || TheTrickEditor->mSkater == nullptr) return;
    seen = true;
    lit = TheTrickEditor->mSkater->mLightMatrix == &TheTrickEditor->mLight;
    // The page is drawn first, so its darkening lies over the name and title.
    pageFirst = TheTrickEditor->mChildren[0] == TheTrickEditor->mTrickWindow;
  };
  Opened().clear();
  FileIO_SetOpenObserver(NoteOpen);
  RunAndDump(p, script, EnvFrames(270), std::string(ZV2_BINARY_DIR) + "/select_buy_tricks.png");
  FileIO_SetOpenObserver(nullptr);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(lit);
  EXPECT_TRUE(pageFirst);
  EXPECT_TRUE(DeckPictureOpened());
  EXPECT_GT(ModelBatches(Recorded()), 10);
}
