// The park editor's road over two runs of the program on one folder. The
// first builds a park on the pads in the editor (a player-1 start, a riser,
// a quarter pipe, two rails end to end and a gap), saves it through the
// editor's menu and the card screen, typing its name, and leaves. The second,
// a fresh process, finds the park under the level select's "Saved Parks"
// and plays it.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorHud.h"
#include "game/editor/LevelEditor.h"
#include "game/editor/ParkLoader.h"
#include "game/engine/pad.h"
#include "game/engine/spool.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/commonfe.h"
#include "game/frontend/create_ui.h"
#include "game/frontend/loadscreen.h"
#include "game/frontend/mmu.h"
#include "game/screens/LevelSel.h"
#include "game/skater/mech.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/pcinput.h"
#include "tests/select/select_run.h"
#include "tests/support/child_process.h"
#include "tests/support/png_read.h"

using namespace selectrun;

namespace {

constexpr char kParkName[] = "ROAD";

// ---- The loading screens' waits, confirmed at their third frame ----

struct Wait {
  int32_t frame = -1, reads = 0;
} g_wait;
void WaitSeen(int32_t frame) {
  g_wait.frame = frame;
  g_wait.reads = 0;
}
// Adds the confirmation for the wait frame's two reads.
uint32_t WaitWords(uint32_t words) {
  const int32_t k = g_wait.reads++;
  return g_wait.frame == 3 && k < 2 ? words | uint32_t(PADW_CROSS) : words;
}
// The last wait has been confirmed and left.
bool PastWait() { return g_wait.frame == 3 && g_wait.reads > 2; }

// ---- A pilot: steps that each name the next button from what the screen shows ----

constexpr uint32_t kWait = 0;            // nothing to press on this read
constexpr uint32_t kDone = 0x80000000u;  // the step is over

struct Step {
  std::string what;
  std::function<uint32_t()> next;
  int32_t budget = 80;  // presses before the step counts as stuck
};

struct Pilot {
  std::vector<Step> steps;
  size_t at = 0;
  int32_t used = 0;
  bool released = true;
  int32_t pressFrame = -1, releaseFrame = -1;
  uint32_t pressWord = 0;
  std::string stuck;
  // A press holds for every read of its frame (some screens read twice a
  // frame) and is let go for a whole frame after it, so every press is a
  // fresh one and the screen has acted on it before the next choice.
  uint32_t Words() {
    const int32_t f = FrontFrameCount;
    if (f == pressFrame) return pressWord;
    if (!released) {
      released = true;
      releaseFrame = f;
      return 0;
    }
    if (f == releaseFrame) return 0;
    while (at < steps.size() && stuck.empty()) {
      const uint32_t b = steps[at].next();
      if (b == kDone) {
        at++;
        used = 0;
        continue;
      }
      if (b == kWait) return 0;
      if (++used > steps[at].budget) {
        stuck = steps[at].what;
        return 0;
      }
      released = false;
      pressFrame = f;
      pressWord = b;
      return b;
    }
    return 0;
  }
};

Step Until(const std::string& what, std::function<bool()> done) {
  return {what, [done] { return done() ? kDone : kWait; }};
}

// ---- The editor ----

LevelEditor* Ed() { return TheLevelEditor; }

Step Choose(int32_t set, int32_t id) {
  return {"choose set " + std::to_string(set) + " piece " + std::to_string(id), [set, id]() -> uint32_t {
            EditorHud* hud = Ed()->mHud;
            if (hud->mSet != set) return PADW_L1;
            if (hud->CurrentModelId() != id) return PADW_R1;
            return Ed()->mCursor->mPiece == id ? kDone : kWait;
          }};
}

Step GoTo(int32_t column, int32_t row) {
  return {"go to " + std::to_string(column) + "," + std::to_string(row), [column, row]() -> uint32_t {
            const EditorCursor* c = Ed()->mCursor;
            if (c->mColumn != column) return c->mColumn < column ? PADW_RIGHT : PADW_LEFT;
            if (c->mRow != row) return c->mRow < row ? PADW_DOWN : PADW_UP;
            return kDone;
          }};
}

// One press; done once `taken` shows the editor took it.
Step Press(const std::string& what, uint32_t button, std::function<bool()> taken) {
  auto pressed = std::make_shared<bool>(false);
  return {what, [=]() -> uint32_t {
            if (*pressed) return taken() ? kDone : kWait;
            *pressed = true;
            return button;
          }};
}

ParkCell& Cell(int32_t column, int32_t row) { return ParkMap.mGridTab[row][column]; }

// The piece goes to the map at its footprint's origin.
Step Place(int32_t id) {
  return Press("place " + std::to_string(id), PADW_CROSS, [=] {
    const EditorCursor* c = Ed()->mCursor;
    return Cell(c->mOriginColumn, c->mOriginRow).mId[0] == id;
  });
}

// Steps the open menu's highlight to the row of that id and confirms it.
Step MenuPick(const std::string& what, uint32_t state, int32_t id) {
  return {what, [state, id]() -> uint32_t {
            LevelEditor* ed = Ed();
            if (ed->mMenuState != state) return kDone;
            if (!ed->mMenu || !ed->mMenu->mMenu) return kWait;
            return ed->mMenu->mMenu->GetHighlightedId() != id ? uint32_t(PADW_DOWN) : uint32_t(PADW_CROSS);
          }};
}

// The card screen's name entry.
NameControl* Name() {
  MemoryCardScreen* card = MMU_GetScreen();
  return card && card->mState == CARD_SCREEN_NAME ? card->mName : nullptr;
}
// The direction that brings the grid's highlight nearer the cell of `id`;
// 0 on it.
uint32_t Steer(const GridMenu* g, int32_t id) {
  int32_t tc = -1, tr = -1;
  for (int32_t r = 0; r < g->mRows; r++)
    for (int32_t c = 0; c < g->mColumns; c++)
      if (const MenuItem* m = g->Cell(c, r); m && m->mId == id) tc = c, tr = r;
  if (tc < 0) return 0;
  const int32_t c = g->mHighlightColumn, r = g->mHighlightRow;
  if (c != tc) {
    // The short last row may lack the column: a full row first.
    if (!g->Cell(tc, r)) return PADW_UP;
    return c < tc ? PADW_RIGHT : PADW_LEFT;
  }
  if (r != tr) return r < tr ? PADW_DOWN : PADW_UP;
  return 0;
}
// Confirms the cell of `id` until `done`.
Step Key(const std::string& what, int32_t id, std::function<bool(const NameControl*)> done) {
  return {what, [=]() -> uint32_t {
            NameControl* n = Name();
            if (n == nullptr) return kWait;
            if (done(n)) return kDone;
            const uint32_t d = Steer(n->mGrid, id);
            return d ? d : uint32_t(PADW_CROSS);
          }};
}

// The park as the editor holds it after the save.
std::string Line(const std::string& key, const std::string& value) { return key + " " + value + "\n"; }
std::string Line(const std::string& key, int64_t value) { return Line(key, std::to_string(value)); }
std::string g_saved;
std::string Snapshot() {
  std::string r = Line("parkName", ParkName);
  // The footprints' origins: the 2 x 2 quarter pipe's is left of and above
  // the cell the cursor stood on.
  r += Line("start", Cell(10, 12).mId[0]);
  r += Line("startTurn", Cell(10, 12).mRotation[0]);
  r += Line("riser", Cell(13, 10).mId[0]);
  r += Line("pipe", Cell(15, 12).mId[0]);
  r += Line("rail1", Cell(10, 8).mId[0]);
  r += Line("rail2", Cell(11, 8).mId[0]);
  r += Line("gapKind", ParkMap.mGaps ? ParkMap.mGaps[0].mKind : -1);
  return r;
}

std::vector<Step> EditorSession() {
  std::vector<Step> s;
  // The start, turned once.
  s.push_back(Choose(0, 114));
  s.push_back(GoTo(10, 12));
  s.push_back(Press("turn", PADW_CIRCLE, [] { return Ed()->mCursor->mRotation == 1; }));
  s.push_back(Place(114));
  for (int32_t i = 0; i < 3; i++)
    s.push_back(Press("turn back", PADW_CIRCLE, [i] { return Ed()->mCursor->mRotation == (2 + i) % 4; }));
  s.push_back(Choose(2, 34));  // a low single riser
  s.push_back(GoTo(13, 10));
  s.push_back(Place(34));
  s.push_back(Choose(3, 5));  // a low quad quarter pipe
  s.push_back(GoTo(16, 13));
  s.push_back(Place(5));
  s.push_back(Choose(5, 44));  // rails
  s.push_back(GoTo(10, 8));
  s.push_back(Place(44));
  s.push_back(GoTo(11, 8));
  s.push_back(Place(44));
  // The gap: from the second rail to the quarter pipe.
  s.push_back(Choose(1, 148));
  s.push_back(Until("gap mode", [] { return Ed()->mMode == EDITOR_GAP_PIECE; }));
  s.push_back(GoTo(11, 8));
  s.push_back(Press("gap start", PADW_CROSS, [] { return Ed()->mGapCreating >= 0; }));
  s.push_back(GoTo(16, 13));
  s.push_back(Press("gap end", PADW_CROSS, [] { return Ed()->mMenuState == EMENU_GAP; }));
  s.push_back(MenuPick("gap done", EMENU_GAP, 4));
  // Save through the menu and the card screen, the name typed.
  s.push_back(Until("build mode", [] { return Ed()->mMenuState == EMENU_NONE; }));
  s.push_back(Press("menu", PADW_START, [] { return Ed()->mMenuState == EMENU_MAIN; }));
  s.push_back(MenuPick("save", EMENU_MAIN, 1));
  s.push_back(Until("name entry", [] { return Name() != nullptr; }));
  s.push_back(Key("erase", NAME_CELL_DEL, [](const NameControl* n) { return n->mLength == 0; }));
  for (size_t i = 0; kParkName[i]; i++) {
    const std::string typed(kParkName, i + 1);
    s.push_back(Key(std::string("type ") + kParkName[i], kParkName[i],
                    [typed](const NameControl* n) { return typed == n->GetName(); }));
  }
  s.push_back({"end", [] {
                 NameControl* n = Name();
                 if (n == nullptr) return kDone;
                 const uint32_t d = Steer(n->mGrid, NAME_CELL_END);
                 return d ? d : uint32_t(PADW_CROSS);
               }});
  s.push_back(Until("saved", [] { return Ed()->mMenuState == EMENU_NONE; }));
  s.push_back(Until("the map", [] {
    g_saved = Snapshot();
    return true;
  }));
  // Leave without a second save.
  s.push_back(Press("menu", PADW_START, [] { return Ed()->mMenuState == EMENU_MAIN; }));
  s.push_back(MenuPick("exit", EMENU_MAIN, 0));
  s.push_back(MenuPick("no save", EMENU_QUIT_QUESTION, 1));
  return s;
}

Pilot g_pilot;
bool g_editorSeen = false;

uint32_t EditorWords(uint32_t words) {
  words = WaitWords(words);
  if (TheLevelEditor == nullptr || !PastWait()) return words;
  g_editorSeen = true;
  return words | g_pilot.Words();
}

std::map<std::string, std::string> Parse(const std::string& report) {
  std::map<std::string, std::string> out;
  std::istringstream in(report);
  std::string line;
  while (std::getline(in, line)) {
    const size_t space = line.find(' ');
    if (space != std::string::npos) out[line.substr(0, space)] = line.substr(space + 1);
  }
  return out;
}
int64_t Num(const std::map<std::string, std::string>& m, const std::string& key) {
  auto it = m.find(key);
  return it == m.end() ? -999999 : std::atoll(it->second.c_str());
}

// The first run: main menu, two steps left to the park editor, the controls
// page confirmed, the session, back on the main menu.
int BuildAndSave(Program& p, std::string& report) {
  g_wait = Wait{};
  g_pilot = Pilot{};
  g_pilot.steps = EditorSession();
  g_saved.clear();
  int32_t mainMenuAgain = 0;
  OnFrame() = [&](int32_t) {
    if (g_editorSeen && TheLevelEditor == nullptr && TheMainMenu && mainMenuAgain++ == 0)
      Host_Options().frames = FrontFrameCount + 3;  // and the run ends
  };
  LoadScreen_SetWaitHook(WaitSeen);
  Pad_SetWordsHook(EditorWords);
  const int rc = p.Run({{10, kLeft}, {20, kLeft}, {40, kEnter}}, 6000, "");
  Pad_SetWordsHook(nullptr);
  LoadScreen_SetWaitHook(nullptr);
  report += Line("rc", rc);
  report += Line("steps", int64_t(g_pilot.at));
  report += Line("stepCount", int64_t(g_pilot.steps.size()));
  report += Line("stuck", g_pilot.stuck.empty() ? "-" : g_pilot.stuck);
  report += Line("backOnMainMenu", mainMenuAgain > 0 ? 1 : 0);
  report += g_saved;
  return 0;
}

// ---- The level select ----

LevelSelectScreen* Sel() { return TheLevelSelectScreen; }
int32_t Highlighted(BasicMenu* m) { return m ? m->GetHighlightedId() : -2; }

// The custom park's menu to the row of that id, confirmed.
Step ParkMenuPick(const std::string& what, int32_t id, std::function<bool()> done) {
  return {what, [=]() -> uint32_t {
            if (done()) return kDone;
            if (Sel()->mState != 1) return kWait;
            const int32_t h = Highlighted(Sel()->mParkMenu->mMenu);
            if (h == id) return PADW_CROSS;
            return h > id ? PADW_UP : PADW_DOWN;
          }};
}

std::string g_listed;
int32_t g_chosenRow = -1;

std::vector<Step> LevelSelectSession() {
  std::vector<Step> s;
  s.push_back({"to the custom park", [] {
                 if (Sel()->mState != 0) return kWait;
                 return LevelSelRememberedLevel == LEVEL_CUSTOM_PARK ? kDone : uint32_t(PADW_LEFT);
               }});
  s.push_back({"its menu", [] { return Sel()->mState == 1 ? kDone : uint32_t(PADW_CROSS); }});
  s.push_back(ParkMenuPick("saved parks", 3, [] { return Sel()->mState == 2; }));
  s.push_back({"the park", [] {
                 ParkLoader* l = Sel()->mLoader;
                 if (Sel()->mState != 2) return kDone;
                 if (l == nullptr || l->mList == nullptr) return kWait;
                 int32_t row = -1;
                 g_listed.clear();
                 for (int32_t i = 0; i < PARK_SLOT_COUNT; i++) {
                   if (l->mNames[i] == nullptr || l->mNames[i][0] == '\0') continue;
                   g_listed += std::string(g_listed.empty() ? "" : "|") + l->mNames[i];
                   if (std::string(l->mNames[i]) == kParkName) row = i;
                 }
                 if (row < 0) return kWait;
                 g_chosenRow = row;
                 const int32_t h = Highlighted(l->mList->mMenu);
                 if (h == row) return uint32_t(PADW_CROSS);
                 return h > row ? uint32_t(PADW_UP) : uint32_t(PADW_DOWN);
               }});
  s.push_back(ParkMenuPick("play", 1, [] { return Sel()->mDone != 0; }));
  return s;
}

uint32_t SelectWords(uint32_t words) {
  words = WaitWords(words);
  if (Sel() == nullptr) return words;
  return words | g_pilot.Words();
}

struct Played {
  int32_t frames = 0, level = -1, customPark = -1, grid[2] = {-1, -1};
  std::string restart;
  CVector pos{}, restartPos{}, posAt30{};
  int32_t stateAt30 = -1;
  int32_t railNodes = 0, railStarts = 0, railWalk = 0;
  bool record = false;
  int64_t polys = -1, parkPolys = -1, parkTextures = -1;
} g_played;

void LevelFrame(int32_t) {
  Played& s = g_played;
  const int32_t f = s.frames++;
  CVesk* skater = PlayerSkaters[0];
  if (f == 0) {
    s.level = LevelIndex;
    s.customPark = CustomParkActive;
    s.grid[0] = GridWidth;
    s.grid[1] = GridHeight;
    const char* name = Trig_String(Trig_RestartName(CurrentRestartNode));
    s.restart = name ? name : "";
    Trig_GetPosition(s.restartPos, CurrentRestartNode);
    if (skater) s.pos = skater->mPos;
    // The rail nodes, and those no other rail node leads to: one string has
    // one such start, and its walk passes every rail node.
    std::set<uint32_t> rail, reached;
    for (uint32_t n = 0; Trig_NodeType(n) != -1; n++)
      if (Trig_NodeType(n) == NODE_RAIL || Trig_NodeType(n) == NODE_RAIL2) rail.insert(n);
    for (uint32_t n : rail) {
      const uint32_t links = Trig_GetLinksPointer(n);
      for (uint32_t k = 0; k < Trig_LinkCount(links); k++)
        if (rail.count(Trig_Link(links, k))) reached.insert(Trig_Link(links, k));
    }
    s.railNodes = int32_t(rail.size());
    for (uint32_t n : rail) {
      if (reached.count(n)) continue;
      s.railStarts++;
      std::set<uint32_t> walked;
      for (uint32_t at = n; rail.count(at) && walked.insert(at).second;) {
        const uint32_t links = Trig_GetLinksPointer(at);
        at = Trig_LinkCount(links) ? Trig_Link(links, 0) : 0xFFFF;
      }
      s.railWalk = int32_t(walked.size());
    }
  }
  if (f == 30 && skater) {
    s.posAt30 = skater->mPos;
    s.stateAt30 = skater->mPhysicsState;
  }
  if (f == 40) {
    s.record = true;
    Host_Options().frames = FrontFrameCount + 2;
  }
}

// The frame's ordering table once asked for: its polygons, and those that
// carry a texture of the generated park's region.
void RecordPark() {
  Played& s = g_played;
  if (!s.record || s.polys >= 0) return;
  std::set<uint32_t> textures;
  const int32_t region = EnviroSlots[0];
  if (region >= 0 && region < MAXPSXS && SpoolRegions[region].textureList)
    for (uint32_t k = 0; k < SpoolRegions[region].textureList[0]; k++)
      textures.insert(SpoolRegions[region].textureList[1 + k]);
  s.parkTextures = int64_t(textures.size());
  s.polys = s.parkPolys = 0;
  for (const drawlist::Prim& q : drawlist::Record()) {
    if (q.kind != drawlist::Kind::DxPoly) continue;
    s.polys++;
    if (textures.count(drawlist::U32(q.packet, 16))) s.parkPolys++;
  }
}

// The second run: free skate, the skater select's menu and Continue, then
// the level select: the custom park, "Saved Parks", the park, "Play".
int LoadAndPlay(Program& p, const std::string& png, std::string& report) {
  g_wait = Wait{};
  g_pilot = Pilot{};
  g_pilot.steps = LevelSelectSession();
  g_played = Played{};
  OnFrame() = [](int32_t) { RecordPark(); };
  LoadScreen_SetWaitHook(WaitSeen);
  Pad_SetWordsHook(SelectWords);
  Main_SetFrameHook(LevelFrame);
  const int rc = p.Run({{10, kRight}, {20, kRight}, {40, kEnter}, {90, kEnter}, {100, kEnter}}, 3000, png);
  Main_SetFrameHook(nullptr);
  Pad_SetWordsHook(nullptr);
  LoadScreen_SetWaitHook(nullptr);
  const Played& s = g_played;
  report += Line("rc", rc);
  report += Line("steps", int64_t(g_pilot.at));
  report += Line("stepCount", int64_t(g_pilot.steps.size()));
  report += Line("stuck", g_pilot.stuck.empty() ? "-" : g_pilot.stuck);
  report += Line("listed", g_listed);
  report += Line("chosenRow", g_chosenRow);
  report += Line("levelName", LevelTable[LEVEL_CUSTOM_PARK].mName);
  report += Line("frames", s.frames);
  report += Line("level", s.level);
  report += Line("customPark", s.customPark);
  report += Line("gridW", s.grid[0]);
  report += Line("gridH", s.grid[1]);
  report += Line("restart", s.restart.empty() ? "-" : s.restart);
  report += Line("x", s.pos.x >> 12);
  report += Line("z", s.pos.z >> 12);
  report += Line("dx", (s.pos.x - s.restartPos.x) >> 12);
  report += Line("dy", (s.pos.y - s.restartPos.y) >> 12);
  report += Line("dz", (s.pos.z - s.restartPos.z) >> 12);
  report += Line("rise30", std::abs(s.posAt30.y - s.pos.y) >> 12);
  report += Line("state30", s.stateAt30);
  report += Line("railNodes", s.railNodes);
  report += Line("railStarts", s.railStarts);
  report += Line("railWalk", s.railWalk);
  report += Line("polys", s.polys);
  report += Line("parkPolys", s.parkPolys);
  report += Line("parkTextures", s.parkTextures);
  return 0;
}

}  // namespace

TEST(ParkRoad, AParkBuiltAndSavedInTheEditorIsPlayedFromSavedParksInAFreshRun) {
  Program p;
  if (!p.ready) GTEST_SKIP() << "zv2content not built";
  const childproc::Result built = childproc::Run([&](std::string& r) { return BuildAndSave(p, r); });
  ASSERT_TRUE(built.exited) << built.report;
  const auto b = Parse(built.report);
  EXPECT_EQ(Num(b, "rc"), 0) << built.report;
  EXPECT_EQ(b.at("stuck"), "-") << built.report;
  // The last choice closes its screen: the pilot is not asked again.
  EXPECT_EQ(Num(b, "steps"), Num(b, "stepCount") - 1) << built.report;
  EXPECT_EQ(Num(b, "backOnMainMenu"), 1);
  EXPECT_EQ(b.at("parkName"), kParkName);
  EXPECT_EQ(Num(b, "start"), 114);
  EXPECT_EQ(Num(b, "startTurn"), 1);
  EXPECT_EQ(Num(b, "riser"), 34);
  EXPECT_EQ(Num(b, "pipe"), 5);
  EXPECT_EQ(Num(b, "rail1"), 44);
  EXPECT_EQ(Num(b, "rail2"), 44);
  EXPECT_EQ(Num(b, "gapKind"), 23);  // an air gap
  const std::string file = p.root + "/" + kParkName + ".PRK";
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  ASSERT_TRUE(in.good()) << file;
  EXPECT_GT(int64_t(in.tellg()), 0);
  EXPECT_LE(int64_t(in.tellg()), int64_t(PARK_IMAGE_BYTES));

  const std::string png = p.root + "/park_road.png";
  const childproc::Result played = childproc::Run([&](std::string& r) { return LoadAndPlay(p, png, r); });
  ASSERT_TRUE(played.exited) << played.report;
  const auto s = Parse(played.report);
  EXPECT_EQ(Num(s, "rc"), 0) << played.report;
  EXPECT_EQ(s.at("stuck"), "-") << played.report;
  EXPECT_EQ(Num(s, "steps"), Num(s, "stepCount") - 1) << played.report;
  // Listed beside the folder's other parks, chosen by its name.
  EXPECT_NE(s.at("listed").find('|'), std::string::npos) << s.at("listed");
  EXPECT_EQ(s.at("levelName"), kParkName);
  EXPECT_EQ(Num(s, "level"), LEVEL_CUSTOM_PARK);
  EXPECT_EQ(Num(s, "customPark"), 1);
  EXPECT_GT(Num(s, "frames"), 40);
  // The skater stands at the start: the restart node, in the middle of the
  // start's cell (10, 12): x = (10 - w/2) x 340 + 170, z = (12 - h/2) x 340 - 170.
  EXPECT_EQ(s.at("restart"), "HO_1P");
  EXPECT_NEAR(Num(s, "dx"), 0, 2);
  EXPECT_NEAR(Num(s, "dz"), 0, 2);
  EXPECT_NEAR(Num(s, "x"), (10 - Num(s, "gridW") / 2) * 340 + 170, 2);
  EXPECT_NEAR(Num(s, "z"), (12 - Num(s, "gridH") / 2) * 340 - 170, 2);
  EXPECT_EQ(Num(s, "state30"), 0);  // on the ground
  EXPECT_LT(Num(s, "rise30"), 120);
  // The two rails are one string of the park's trigger file: three points,
  // the shared end once.
  EXPECT_EQ(Num(s, "railNodes"), 3);
  EXPECT_EQ(Num(s, "railStarts"), 1);
  EXPECT_EQ(Num(s, "railWalk"), Num(s, "railNodes"));
  // The frame draws the park: polygons in the generated park's textures.
  EXPECT_GT(Num(s, "parkTextures"), 0);
  EXPECT_GT(Num(s, "parkPolys"), 20) << played.report;
  const RgbaImage im = ReadPngRgba(png);
  ASSERT_EQ(im.w, 640u) << png;
  ASSERT_EQ(im.h, 480u);
  // The park's floor fills the picture's foot; the sky above it is dark.
  int32_t floor = 0, seen = 0;
  for (int32_t y = 400; y < 470; y += 5)
    for (int32_t x = 0; x < 640; x += 8, seen++) floor += im.At(x, y)[0] > 40 ? 1 : 0;
  EXPECT_GT(floor * 10, seen * 9);
  EXPECT_LT(im.At(320, 150)[0], 40);
}
