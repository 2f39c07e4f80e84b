// The creator's whole road on the demo folder, in two program runs: the
// first creates a skater through the four editor pages (a typed name, a
// complexion, a long-sleeved shirt and its colour), goes through the skate
// shop and saves the career through the save screen and the card screen; the
// second, a fresh process on the same folder, takes the career from the
// autoload, chooses the custom skater and rides a level in its colours.
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

#include "game/creator/CreEdit.h"
#include "game/creator/appwin.h"
#include "game/creator/cre_texset.h"
#include "game/creator/create.h"
#include "game/creator/cresave.h"
#include "game/creator/cresel.h"
#include "game/creator/perwin.h"
#include "game/engine/pad.h"
#include "game/engine/palette.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/create_ui.h"
#include "game/frontend/loadscreen.h"
#include "game/frontend/mmu.h"
#include "game/frontend/textwin.h"
#include "game/screens/EquipSel.h"
#include "game/screens/LevelSel.h"
#include "game/screens/playsel.h"
#include "game/screens/statwin.h"
#include "game/screens/trickwin.h"
#include "game/skater/career.h"
#include "game/skater/skaterman.h"
#include "game/world/main.h"
#include "pc/d3dtexpcport.h"
#include "pc/pcinput.h"
#include "tests/select/select_run.h"
#include "tests/support/child_process.h"
#include "tests/support/png_read.h"

using namespace selectrun;

namespace {

// The shirt colour chosen: row 34 of the creator's colour table, hue 120
// degrees (green) with the texture's own saturation and value (127 of 128).
constexpr int32_t kShirtColour = 34;
constexpr double kShirtHue = 120.0;
const char kTypedName[] = "ZED";

// One key of the road: pressed once its screen is up; with `until`, pressed
// again (a gap apart) until that holds.
struct Step {
  const char* what;
  std::function<bool()> ready;
  int32_t key;
  std::function<bool()> until = nullptr;
};

// Presses the steps' keys in order, each at least `kGap` frames after the
// last one and once its screen has been up for a few frames.
class Road {
 public:
  static constexpr int32_t kGap = 8, kSettle = 4, kMaxRepeats = 60;
  std::vector<Step> steps;
  size_t at = 0;
  int32_t last = -100, readySince = -1, repeats = 0;
  std::string stuck;

  void Frame(int32_t frame) {
    if (at >= steps.size() || frame < last + kGap) return;
    const Step& s = steps[at];
    if (!s.ready()) {
      readySince = -1;
      return;
    }
    if (readySince < 0) readySince = frame;
    if (frame < readySince + kSettle) return;
    if (s.until && s.until()) {
      Next();
      return;
    }
    if (s.until && ++repeats > kMaxRepeats) {
      stuck = s.what;
      at = steps.size();
      return;
    }
    Script().push_back({frame, s.key});
    if (getenv("ZV2_ROAD_LOG")) fprintf(stderr, "%d %s\n", frame, s.what);
    last = frame;
    if (!s.until) Next();
  }
  bool Finished() const { return at >= steps.size() && stuck.empty(); }
  std::string Where() const {
    if (!stuck.empty()) return "stuck repeating: " + stuck;
    return at < steps.size() ? std::string("waiting at: ") + steps[at].what : "all done";
  }

 private:
  void Next() {
    at++;
    repeats = 0;
    readySince = -1;
  }
};

Road g_road;

// The loading screen's waits, each confirmed on its third frame.
int32_t g_waitFrame = -1, g_waitReads = 0, g_waits = 0;
void WaitSeen(int32_t frame) {
  if (frame == 0) g_waits++;
  g_waitFrame = frame;
  g_waitReads = 0;
}
uint32_t WaitWords(uint32_t words) {
  if (g_waitFrame == 3 && g_waitReads++ < 2) return words | PADW_CROSS;
  return words;
}

// ---- what the screens show ----

bool OnMainMenu() {
  return TheMainMenu != nullptr && TheMainMenu->mAutoload == 0 && TheMainMenu->mAutoloadScreen == nullptr;
}
CustomSkaterEditor* Editor() { return CreEdit_Editor; }
bool OnPage(int32_t page) {
  const CustomSkaterEditor* e = Editor();
  return e != nullptr && e->mPage == page && !(page == CREEDIT_PERSONAL && e->mPersonal->IsEditingText());
}
bool Typing() {
  return Editor() != nullptr && Editor()->mPage == CREEDIT_PERSONAL && Editor()->mPersonal->IsEditingText();
}
NameControl* Keyboard() { return Typing() ? Editor()->mPersonal->mKeyboard : nullptr; }
int32_t KeyboardCell() { return Keyboard() ? Keyboard()->mGrid->GetHighlightedId() : -100; }
int32_t AppearanceRow() { return OnPage(CREEDIT_APPEARANCE) ? Editor()->mAppearance->mMenu->GetHighlightedId() : -100; }
int32_t PersonalRow() { return OnPage(CREEDIT_PERSONAL) ? Editor()->mPersonal->mMenu->GetHighlightedId() : -100; }

std::string TorsoTexture() {
  const CustomSkaterEditor* e = Editor();
  if (e == nullptr || WorkingTextureSetDatabase == nullptr) return "";
  const TextureSet* set = WorkingTextureSetDatabase->FindSet(e->mAppearance->mSets[SET_KIND_TORSO_CHOICE]);
  return set && set->mPartCount > 0 && set->mParts[0] ? set->mParts[0]->mName : "";
}

// The on-screen keyboard's grid, nine letters a row: the moves from one cell
// to another (rows and columns wrap).
void MovesOnGrid(std::vector<Step>& steps, char from, char to) {
  auto cell = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' : c == '#' ? 43 : 42; };  // '#' END, else DEL
  const int32_t a = cell(from), b = cell(to);
  int32_t dr = b / 9 - a / 9, dc = b % 9 - a % 9;
  for (; dr > 0; dr--) steps.push_back({"keyboard down", Typing, kDown});
  for (; dr < 0; dr++) steps.push_back({"keyboard up", Typing, kUp});
  for (; dc > 0; dc--) steps.push_back({"keyboard right", Typing, kRight});
  for (; dc < 0; dc++) steps.push_back({"keyboard left", Typing, kLeft});
}

std::vector<Step> CreateAndSave() {
  std::vector<Step> s;
  // The main menu's create-skater row is three steps right of the first visit's.
  for (int i = 0; i < 3; i++) s.push_back({"main menu right", OnMainMenu, kRight});
  s.push_back({"main menu create skater", OnMainMenu, kEnter});
  s.push_back(
      {"slot list: the first slot", [] { return TheCreateSelect && TheCreateSelect->mState == CRESEL_LIST; }, kEnter});
  // Personal page: the name row opens the keyboard on END.
  s.push_back({"personal: Name", [] { return PersonalRow() == PERWIN_ID_NAME; }, kEnter});
  s.push_back({"keyboard: to DEL", [] { return Typing(); }, kLeft});
  s.push_back({"keyboard: delete the old name", Typing, kEnter, [] { return Keyboard() && Keyboard()->mLength == 0; }});
  char at = '@';  // DEL
  for (const char* c = kTypedName; *c; ++c) {
    MovesOnGrid(s, at, *c);
    s.push_back({"keyboard: a letter", Typing, kEnter});
    at = *c;
  }
  MovesOnGrid(s, at, '#');
  s.push_back({"keyboard: END", [] { return KeyboardCell() == NAME_CELL_END; }, kEnter});
  // Up from the name wraps to Continue.
  s.push_back({"personal: up to Continue", [] { return PersonalRow() == PERWIN_ID_NAME; }, kUp});
  s.push_back({"personal: Continue", [] { return PersonalRow() == PERWIN_ID_CONTINUE; }, kEnter});
  // Appearance: the complexion one step on, a long-sleeved shirt, its colour.
  s.push_back({"appearance: complexion", [] { return AppearanceRow() == APPWIN_ID_COMPLEXION; }, kRight});
  s.push_back({"appearance: down to Torso", [] { return AppearanceRow() != -100; }, kDown,
               [] { return AppearanceRow() == APPWIN_ID_TORSO; }});
  s.push_back({"appearance: a long-sleeved shirt", [] { return AppearanceRow() == APPWIN_ID_TORSO; }, kRight,
               [] { return TorsoTexture() == "lngslv_0.bmp"; }});
  s.push_back({"appearance: down to Shirt color", [] { return AppearanceRow() != -100; }, kDown,
               [] { return AppearanceRow() == APPWIN_ID_SHIRT_COLOUR; }});
  s.push_back({"appearance: the shirt colour", [] { return AppearanceRow() == APPWIN_ID_SHIRT_COLOUR; }, kLeft,
               [] { return Editor()->mAppearance->Colour(APPWIN_ID_SHIRT_COLOUR)->GetIndex() == kShirtColour; }});
  s.push_back({"appearance: up to Continue", [] { return AppearanceRow() != -100; }, kUp,
               [] { return AppearanceRow() == APPWIN_ID_CONTINUE; }});
  s.push_back({"appearance: Continue", [] { return AppearanceRow() == APPWIN_ID_CONTINUE; }, kEnter});
  // Stats: up to Continue, confirm, and yes to the question.
  s.push_back({"stats: up to Continue", [] { return OnPage(CREEDIT_STATS) && Editor()->mStats->mDialog == nullptr; },
               kUp, [] { return Editor()->mStats->mMenu->GetHighlightedId() == -1; }});
  s.push_back(
      {"stats: Continue", [] { return OnPage(CREEDIT_STATS) && Editor()->mStats->mDialog == nullptr; }, kEnter});
  s.push_back({"stats: to yes", [] { return OnPage(CREEDIT_STATS) && Editor()->mStats->mDialog != nullptr; }, kDown,
               [] { return Editor()->mStats->mDialog->mMenu->GetHighlightedId() == 1; }});
  s.push_back({"stats: yes", [] { return OnPage(CREEDIT_STATS) && Editor()->mStats->mDialog != nullptr; }, kEnter});
  // Tricks: up to Continue.
  s.push_back({"tricks: up to Continue",
               [] { return OnPage(CREEDIT_TRICKS) && Editor()->mTricks->mState == TRICKWIN_CATEGORIES; }, kUp,
               [] { return Editor()->mTricks->mCategoryMenu->GetHighlightedId() == 11; }});
  s.push_back({"tricks: Continue",
               [] { return OnPage(CREEDIT_TRICKS) && Editor()->mTricks->mState == TRICKWIN_CATEGORIES; }, kEnter});
  // The skate shop: the deck the skater has.
  s.push_back({"shop: accept", [] { return TheEquipScreen != nullptr; }, kEnter});
  // The save screen, then the card screen: the empty slot, the offered name.
  s.push_back(
      {"save screen: Save skater", [] { return TheCreateSave && TheCreateSave->mState == CRESAVE_MENU; }, kEnter});
  s.push_back({"card: the empty slot",
               [] { return MMU_IsIngameScreenActive() && MMU_GetScreen()->mState == CARD_SCREEN_LIST; }, kEnter});
  s.push_back({"card: the name",
               [] { return MMU_IsIngameScreenActive() && MMU_GetScreen()->mState == CARD_SCREEN_NAME; }, kEnter});
  return s;
}

struct Report {
  std::map<std::string, std::string> values;
  explicit Report(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      const size_t eq = line.find('=');
      if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  std::string operator[](const std::string& k) const {
    auto it = values.find(k);
    return it == values.end() ? "" : it->second;
  }
  int32_t Int(const std::string& k) const { return std::atoi((*this)[k].c_str()); }
};

void Put(std::string& report, const std::string& key, const std::string& value) { report += key + "=" + value + "\n"; }

// Hue in degrees, saturation 0..1 of an 8-bit colour.
void Hsv(double r, double g, double b, double* hue, double* sat) {
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  *sat = mx > 0 ? d / mx : 0;
  if (d <= 0) {
    *hue = 0;
    return;
  }
  double h = mx == r ? (g - b) / d : mx == g ? 2 + (b - r) / d : 4 + (r - g) / d;
  h *= 60;
  *hue = h < 0 ? h + 360 : h;
}

double HueDistance(double a, double b) {
  const double d = std::fabs(a - b);
  return std::min(d, 360 - d);
}

}  // namespace

TEST(CreatorCareerRoad, ASkaterCreatedAndSavedRidesInItsColoursInASecondRun) {
  Program p;
  if (!p.ready) GTEST_SKIP() << "zv2content not built";
  const std::string png = std::string(ZV2_BINARY_DIR) + "/creator_career_road.png";
  std::filesystem::remove(png);
  // The player starts without a career file: the first run's records are the
  // ones the game makes at start, and the second run's autoload can only
  // find the file the first one saved.
  std::filesystem::remove(p.root + "/ZRVN2 CAREER- DEMO.SAV");

  // ---- first run: create and save ----
  const childproc::Result first = childproc::Run([&](std::string& report) {
    g_road = Road{};
    g_road.steps = CreateAndSave();
    bool saved = false;
    int32_t menuAfterSave = -1;
    int32_t firstTone = -1, lastTone = -1;
    OnFrame() = [&](int32_t frame) {
      if (Editor() != nullptr && Editor()->mAppearance != nullptr) {
        if (firstTone < 0) firstTone = Editor()->mAppearance->mSkinTone;
        lastTone = Editor()->mAppearance->mSkinTone;
      }
      g_road.Frame(frame);
      if (g_road.Finished() && TheCreateSave == nullptr && TheMainMenu != nullptr && menuAfterSave < 0) {
        menuAfterSave = frame;
        saved = true;
        // A few frames of the main menu, then the run ends.
        Host_Options().frames = frame + 10;
      }
    };
    p.Run({}, 4000, "");
    const CustomSkaterRecord& r = Career.mCustom[0];
    Put(report, "where", g_road.Where());
    Put(report, "back_at_menu", saved ? "1" : "0");
    Put(report, "name", std::string(r.mName, strnlen(r.mName, CUSTOM_NAME_SIZE)));
    Put(report, "in_use", std::to_string(r.mInUse));
    Put(report, "shirt_colour", std::to_string(r.mColours[1]));
    Put(report, "first_tone", std::to_string(firstTone));
    Put(report, "last_tone", std::to_string(lastTone));
    return 0;
  });
  ASSERT_TRUE(first.exited) << first.report;
  const Report one(first.report);
  ASSERT_EQ(one["where"], "all done") << first.report;
  EXPECT_EQ(one["back_at_menu"], "1");
  EXPECT_EQ(one["name"], kTypedName);
  EXPECT_EQ(one.Int("in_use"), 1);
  EXPECT_EQ(one.Int("shirt_colour"), kShirtColour);
  ASSERT_GE(one.Int("first_tone"), 0);
  EXPECT_EQ(one.Int("last_tone"), (one.Int("first_tone") + 1) % APPWIN_SKIN_TONES);
  // The card screen wrote the career under the name it offered.
  EXPECT_TRUE(std::filesystem::exists(p.root + "/ZRVN2 CAREER- CAREER A.SAV"));

  // ---- second run: a fresh process on the same folder ----
  const childproc::Result second = childproc::Run([&](std::string& report) {
    g_road = Road{};
    const int32_t row = SkaterManager_FindCustomSkater(0);
    auto& s = g_road.steps;
    s.push_back({"main menu right", OnMainMenu, kRight});
    s.push_back({"main menu right", OnMainMenu, kRight});
    s.push_back({"main menu free skate", OnMainMenu, kEnter});
    s.push_back({"skater select: to the custom skater",
                 [] { return ThePlayerSelectScreen != nullptr && ThePlayerSelectScreen->mState == 0; }, kLeft,
                 [row] { return TheSkaterManager.GetSkaterId(0) == row; }});
    s.push_back({"skater select: choose",
                 [] { return ThePlayerSelectScreen != nullptr && ThePlayerSelectScreen->mState == 0; }, kEnter});
    s.push_back({"skater select: Continue",
                 [] { return ThePlayerSelectScreen != nullptr && ThePlayerSelectScreen->mState == 1; }, kEnter});
    s.push_back({"level select: level 0", [] { return TheLevelSelectScreen != nullptr; }, kEnter});
    g_waits = 0;
    g_waitFrame = -1;
    LoadScreen_SetWaitHook(WaitSeen);
    Pad_SetWordsHook(WaitWords);
    static std::string* out = nullptr;
    static int32_t levelFrames = 0;
    out = &report;
    levelFrames = 0;
    Main_SetFrameHook([](int32_t) {
      if (++levelFrames != 90) return;
      Put(*out, "level", std::to_string(LevelIndex));
      Put(*out, "skater", std::to_string(TheSkaterManager.GetSkaterId(0)));
      const CustomSkater* built = PlayerCustomSkaters[0];
      Put(*out, "built", built ? "1" : "0");
      if (built) {
        Put(*out, "torso_texture", built->mSlotNames[2]);
        Put(*out, "tone", std::to_string(built->mSkinTone));
        // The torso's palette as the device draws it (the console colours
        // kept beside it are the loaded ones every recolour starts from).
        const PaletteRecord* pal = built->mSlotPalettes[2];
        const ClutRecord* clut = pal ? pal->colours : nullptr;
        const int32_t n = clut && clut->converted ? int32_t(clut->count) : 0;
        const TexPixelFormatDesc& f = TexPixelFormat;
        auto channel = [](uint32_t c, uint32_t shift, uint32_t bits) {
          return double((c >> shift) & ((1u << bits) - 1)) * 255.0 / double((1u << bits) - 1);
        };
        double sx = 0, sy = 0;
        int32_t coloured = 0;
        for (int32_t i = 0; i < n && i < 128; i++) {
          const uint32_t c = clut->converted[i];
          double h = 0, sat = 0;
          Hsv(channel(c, f.redShift, f.redBits), channel(c, f.greenShift, f.greenBits),
              channel(c, f.blueShift, f.blueBits), &h, &sat);
          if (sat < 0.08) continue;
          sx += std::cos(h * M_PI / 180);
          sy += std::sin(h * M_PI / 180);
          coloured++;
        }
        double mean = std::atan2(sy, sx) * 180 / M_PI;
        if (mean < 0) mean += 360;
        Put(*out, "torso_colours", std::to_string(n));
        Put(*out, "torso_coloured", std::to_string(coloured));
        Put(*out, "torso_hue", std::to_string(mean));
      }
      Host_Options().frames = FrontFrameCount + 2;
    });
    OnFrame() = [](int32_t frame) { g_road.Frame(frame); };
    p.Run({}, 3000, png);
    Main_SetFrameHook(nullptr);
    Pad_SetWordsHook(nullptr);
    LoadScreen_SetWaitHook(nullptr);
    Put(report, "where", g_road.Where());
    Put(report, "waits", std::to_string(g_waits));
    Put(report, "row", std::to_string(row));
    const CustomSkaterRecord& r = Career.mCustom[0];
    Put(report, "name", std::string(r.mName, strnlen(r.mName, CUSTOM_NAME_SIZE)));
    return 0;
  });
  ASSERT_TRUE(second.exited) << second.report;
  const Report two(second.report);
  ASSERT_EQ(two["where"], "all done") << second.report;
  EXPECT_GE(two.Int("waits"), 1);
  // The autoload brought the saved career back: the record, named as typed.
  EXPECT_EQ(two["name"], kTypedName);
  EXPECT_EQ(two.Int("level"), 0);
  EXPECT_EQ(two["skater"], two["row"]);
  ASSERT_EQ(two["built"], "1") << second.report;
  EXPECT_EQ(two["torso_texture"], "lngslv_0.bmp");
  EXPECT_EQ(two.Int("tone"), one.Int("last_tone"));
  EXPECT_GT(two.Int("torso_coloured"), 32);
  EXPECT_LT(HueDistance(std::atof(two["torso_hue"].c_str()), kShirtHue), 12.0) << second.report;
  // The PNG: the skater stands at the screen's centre, seen from behind by
  // the follow camera; its shirt, loaded bluish (about 252 degrees), shows
  // green there, and nothing else of the level is green. The deck, lower
  // down, is left out.
  const RgbaImage im = ReadPngRgba(png);
  ASSERT_EQ(im.w, 640u);
  int32_t inside = 0, outside = 0;
  for (uint32_t y = 0; y < im.h; y++)
    for (uint32_t x = 0; x < im.w; x++) {
      const uint8_t* px = im.At(x, y);
      double h = 0, sat = 0;
      Hsv(px[0], px[1], px[2], &h, &sat);
      if (sat < 0.15 || HueDistance(h, kShirtHue) > 20) continue;
      const bool body = x >= 290 && x < 350 && y >= 230 && y < 315;
      const bool skater = x >= 280 && x < 360 && y >= 220 && y < 380;
      if (body)
        inside++;
      else if (!skater)
        outside++;
    }
  EXPECT_GT(inside, 40);
  EXPECT_EQ(outside, 0);
}
