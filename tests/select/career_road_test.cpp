// The whole road on the demo folder, as a player plays it from the start of
// the program: a new career through every screen into a level, the run ended,
// the career saved on the way out; the program started again in a fresh
// process, the career loaded back; then free skate into a level with the
// mouse. Each step waits for its screen, seen in the program's state, before
// the player acts, so a break names the screen the road did not reach.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/engine/pad.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/create_ui.h"
#include "game/frontend/front.h"
#include "game/frontend/loadscreen.h"
#include "game/frontend/mmu.h"
#include "game/frontend/uitext.h"
#include "game/screens/LevelSel.h"
#include "game/screens/MainMenu.h"
#include "game/screens/carsel.h"
#include "game/screens/playsel.h"
#include "game/skater/career.h"
#include "game/world/main.h"
#include "pc/pcinput.h"
#include "pc/wingl.h"
#include "tests/select/select_run.h"
#include "tests/support/child_process.h"
#include "tests/support/png_read.h"

using namespace selectrun;

namespace {

constexpr int32_t kFrames = 4000;
// Frames a screen is seen before the player acts on it: the screens slide in
// and some ignore input for their first frames.
constexpr int32_t kSettle = 12;
const char* const kSaveFile = "ZRVN2 CAREER- CAREER A.SAV";
const char* const kDemoFile = "ZRVN2 CAREER- DEMO.SAV";

class Road;

struct Step {
  std::string where;
  std::function<bool()> reached;
  // What the player does there; true once the step is done (a step may take
  // several presses, each after the last one's effect is seen).
  std::function<bool(Road&)> act;
  int32_t settle = kSettle;
};

// The player: walks the steps in order, one input at a time.
class Road {
 public:
  std::vector<Step> steps;
  size_t at = 0;
  std::string trace;   // each step's frame and the screens seen on the way
  std::string broken;  // the checks that failed, with their steps
  int32_t frame = -1;
  bool endWhenDone = false;
  std::string shotPrefix;

  // Pad words added on the next reads (the loading screen's wait).
  uint32_t words = 0;
  int32_t wordReads = 0;

  void Key(int32_t key) {
    Script().push_back({frame + 1, key, 2});
    busyUntil_ = frame + 6;
  }
  void Words(uint32_t w) {
    words = w;
    wordReads = 2;
    busyUntil_ = frame + 4;
  }
  // A stylus tap at a point of the 512 x 240 screen: down now, up two frames
  // later, as the window's mouse messages.
  void Tap(int32_t x, int32_t y) {
    // Rounded up, so the program's scaling back lands on the same point.
    const uint32_t wx = uint32_t(x * 640 + 511) / 512, wy = uint32_t(y * 2);
    const LPARAM at = static_cast<LPARAM>(wy << 16 | wx);
    PostMessageW(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, at);
    upAt_ = frame + 2;
    upPos_ = at;
    busyUntil_ = frame + 8;
  }
  void Check(bool ok, const std::string& what) {
    if (!ok) broken += "at \"" + Where() + "\": " + what + "\n";
  }
  std::string Where() const { return at < steps.size() ? steps[at].where : "the end"; }
  bool Done() const { return at >= steps.size(); }
  // The current step's screen is up, but the player could not finish there.
  bool Stuck() const { return seen_ > 0; }

  // Once per call of the pacing wait; acts once a frame.
  void Frame(int32_t f) {
    if (f == frame) return;
    frame = f;
    // The screens seen on the way, for a report of where the road went.
    const std::string screen = "shell " + std::to_string(ShellScreen) + " host " + std::to_string(HostScreenId) +
                               " state " + std::to_string(GState) + (InShell ? "" : " level");
    if (screen != screen_) trace += "  " + std::to_string(f) + ": " + screen + "\n";
    screen_ = screen;
    if (upAt_ >= 0 && f >= upAt_) {
      PostMessageW(MainWindow, WM_LBUTTONUP, 0, upPos_);
      upAt_ = -1;
    }
    if (Done() || f < busyUntil_) return;
    Step& s = steps[at];
    if (!s.reached()) {
      seen_ = 0;
      return;
    }
    if (seen_++ == 0) trace += std::to_string(f) + " " + s.where + "\n";
    if (seen_ <= s.settle) return;
    // ZV2_ROAD_SHOTS=DIR keeps the frame each step acts on, to look at.
    if (const char* dir = getenv("ZV2_ROAD_SHOTS"))
      Png_WriteCapturedFrame(std::string(dir) + "/" + shotPrefix + std::to_string(at) + ".png");
    if (!s.act || s.act(*this)) {
      ++at;
      seen_ = 0;
      // The frame limit ends the program a frame later, its last frame kept.
      if (Done() && endWhenDone) Host_Options().frames = f + 2;
    }
  }

 private:
  int32_t seen_ = 0;
  std::string screen_;
  int32_t busyUntil_ = 0;
  int32_t upAt_ = -1;
  LPARAM upPos_ = 0;
};

Road* g_road = nullptr;

// The loading screen's wait, as the road sees it.
struct Wait {
  int32_t frame = -1;
  int32_t mode = -1;
  int32_t checklist = 0;
} g_wait;

void WaitFrame(int32_t frame) {
  g_wait.frame = frame;
  g_wait.mode = LoadScreen.promptMode;
  g_wait.checklist = LoadScreen.checklistMode;
  if (g_road) g_road->Frame(FrontFrameCount);
}
uint32_t WaitWords(uint32_t words) {
  if (g_road && g_road->wordReads > 0) {
    g_road->wordReads--;
    return words | g_road->words;
  }
  return words;
}

bool InLevel() { return InShell == 0 && HostScreenId == HOSTSCREEN_INLEVEL; }
// The loading screen waits with these prompts (checklist -1: either page).
bool Waiting(int32_t mode, int32_t checklist) {
  return HostScreenId == HOSTSCREEN_LOADING && g_wait.frame >= 0 && g_wait.mode == mode &&
         (checklist < 0 || g_wait.checklist == checklist);
}
bool MainMenuUp() { return TheMainMenu != nullptr && TheMainMenu->mAutoload == 0 && HostScreenId == 2; }
MemoryCardScreen* Card() { return MMU_IsIngameScreenActive() ? MMU_GetScreen() : nullptr; }

// Steps Down through an in-level menu until the entry is selected, then
// confirms it.
bool ChooseInMenu(Road& r, CGameMenu* menu, const char* entry) {
  r.Check(menu != nullptr && menu->IsEntryShown(entry), std::string("the menu shows \"") + entry + "\"");
  if (menu == nullptr || !menu->IsEntryShown(entry)) return true;
  r.Key(menu->IsSelected(entry) ? kEnter : kDown);
  return menu->IsSelected(entry);
}

// The centre of a prompt's bitmap.
void TapPrompt(Road& r, PromptScreenElement* p) {
  r.Check(p != nullptr && !p->mHidden, "the prompt is shown");
  if (p == nullptr) return;
  r.Tap(p->mCurrentX + 10, p->mCurrentY + 6);
}

struct RunResult {
  int rc = -1;
  int32_t frames = 0;
};

RunResult Play(Program& p, Road& road, const std::string& png) {
  g_road = &road;
  g_wait = Wait{};
  OnFrame() = [&](int32_t f) { road.Frame(f); };
  LoadScreen_SetWaitHook(WaitFrame);
  Pad_SetWordsHook(WaitWords);
  RunResult r;
  r.rc = p.Run({}, kFrames, png);
  r.frames = FrontFrameCount;
  Pad_SetWordsHook(nullptr);
  LoadScreen_SetWaitHook(nullptr);
  OnFrame() = nullptr;
  g_road = nullptr;
  return r;
}

// What a child reports: the trace, then every break, each after "BROKE".
std::string Report(const Road& road, const std::string& extra) {
  std::string s = road.trace;
  if (!road.Done())
    s += std::string("BROKE: ") + (road.Stuck() ? "stuck at" : "never reached") + " \"" + road.Where() + "\"\n";
  if (!road.broken.empty()) s += "BROKE: " + road.broken;
  return s + extra;
}

// ---- The first run: a new career, a level, the save on the way out ----

std::vector<Step> CareerRoad(const std::string& root, bool* sawTitle) {
  std::vector<Step> s;
  s.push_back({"the title",
               [=] {
                 // The first frame shown, before the shell: the title picture, its
                 // sky at the top and its ground at the foot.
                 if (FrontFrameCount != 0 || TheMainMenu != nullptr || !Png_HasCapturedFrame()) return false;
                 const std::string shot = std::string(ZV2_BINARY_DIR) + "/career_road_title.png";
                 const RgbaImage im = Png_WriteCapturedFrame(shot) ? ReadPngRgba(shot) : RgbaImage{};
                 if (im.w == 640 && im.h == 480) {
                   const uint8_t* sky = im.At(20, 10);
                   const uint8_t* ground = im.At(20, 470);
                   *sawTitle = sky[2] > 120 && sky[2] > sky[0] + 60 && ground[0] > ground[2] + 30;
                 }
                 return true;
               },
               nullptr, 0});
  s.push_back({"the main menu on Career", MainMenuUp, [](Road& r) {
                 // The folder's demo career, the only one.
                 r.Check(CareerNotLoaded == 0, "the autoload loaded a career");
                 r.Check(std::string(RememberedCareerFile.name) == kDemoFile, "the career loaded is the demo's");
                 const int32_t row = TheMainMenu->mWheel->mSelected;
                 r.Check(MainMenuWheelTable[row].code[0] == 33, "the wheel starts on Career");
                 r.Key(kEnter);
                 return true;
               }});
  s.push_back({"the career select on New career",
               [] { return TheCareerSelect != nullptr && HostScreenId == 3; },
               [](Road& r) {
                 r.Check(TheCareerSelect->mItems[0]->mSelectable == 1, "Continue career is offered");
                 const bool onNew = TheCareerSelect->mMenu->GetHighlightedId() == CAREER_SELECT_NEW;
                 r.Key(onNew ? kEnter : kDown);
                 return onNew;
               }});
  s.push_back({"the skater select",
               [] { return ThePlayerSelectScreen != nullptr && ThePlayerSelectScreen->mState == 0; },
               [](Road& r) {
                 r.Check(ShellGameType == 1, "a career game");
                 r.Key(kEnter);
                 return true;
               }});
  s.push_back({"the skater's menu on Continue",
               [] { return ThePlayerSelectScreen != nullptr && ThePlayerSelectScreen->mState == 1; },
               [](Road& r) {
                 r.Check(ThePlayerSelectScreen->mMenu->mMenu->GetHighlightedId() == 1, "the menu opens on Continue");
                 r.Key(kEnter);
                 return true;
               }});
  s.push_back({"the level select",
               [] { return TheLevelSelectScreen != nullptr && HostScreenId == 5; },
               [](Road& r) {
                 r.Check(LevelSelRememberedLevel == 0, "level 0 is shown");
                 r.Key(kCircle);
                 return true;
               }});
  s.push_back({"the checklist", [] { return Waiting(LOADPROMPT_BACK, 1); },
               [](Road& r) {
                 r.Words(PADW_TRIANGLE);
                 return true;
               },
               3});
  s.push_back({"the level select after the checklist",
               [] { return TheLevelSelectScreen != nullptr && HostScreenId == 5; },
               [](Road& r) {
                 r.Check(ShellGameType == 1 && LevelSelRememberedLevel == 0, "the career's level 0 again");
                 r.Key(kEnter);
                 return true;
               }});
  s.push_back({"the loading screen", [] { return Waiting(LOADPROMPT_BOTH, -1); },
               [](Road& r) {
                 r.Words(PADW_CROSS);
                 return true;
               },
               3});
  s.push_back({"the level", [] { return InLevel() && GState == GSTATE_NORMAL && GamePaused == 0; },
               [](Road& r) {
                 r.Check(ShellLevel == 0 && LevelIndex == 0, "level 0 runs");
                 r.Check(GameMode == GAMEMODE_CAREER, "in career mode");
                 r.Key(kStart);
                 return true;
               },
               30});
  s.push_back({"the pause menu on End Run", [] { return InLevel() && GState == GSTATE_PAUSEDMENU && PauseMenu; },
               [](Road& r) { return ChooseInMenu(r, PauseMenu, "End Run"); }});
  s.push_back({"the statistics", [] { return InLevel() && GState == GSTATE_STATS; },
               [](Road& r) {
                 r.Key(kEnter);
                 return true;
               }});
  s.push_back({"the end-of-run menu on Quit",
               [] { return InLevel() && GState == GSTATE_ENDINGSCREEN && EndLevelMenu; },
               [](Road& r) {
                 r.Check(EndLevelMenu->IsEntryShown("Save Career"), "the career's menu offers Save Career");
                 return ChooseInMenu(r, EndLevelMenu, "Quit");
               },
               20});
  s.push_back({"\"Save Career?\" on Yes", [] { return InLevel() && GState == GSTATE_QUITSAVE && YesNoMenu; },
               [](Road& r) { return ChooseInMenu(r, YesNoMenu, "Yes"); }});
  s.push_back({"the card screen's list",
               [] {
                 return InLevel() && GState == GSTATE_MEMCARDMENUS && Card() && Card()->mState == CARD_SCREEN_LIST;
               },
               [](Road& r) {
                 r.Key(kEnter);
                 return true;
               }});
  s.push_back({"the name entry on CAREER A",
               [] { return Card() && Card()->mState == CARD_SCREEN_NAME && Card()->mName; },
               [](Road& r) {
                 r.Check(std::string(Card()->mName->GetName()) == "CAREER A", "the name proposed is CAREER A");
                 r.Key(kEnter);
                 return true;
               }});
  s.push_back({"the save done", [] { return Card() && Card()->mState == CARD_SCREEN_SAVED; },
               [root](Road& r) {
                 r.Check(std::filesystem::exists(std::filesystem::path(root) / kSaveFile), "the save file is written");
                 return true;
               },
               0});
  s.push_back({"the main menu after the level", MainMenuUp, [](Road& r) {
                 r.Check(CareerNotLoaded == 0, "the career is still loaded");
                 r.Key(kQuitKey);
                 return true;
               }});
  return s;
}

// ---- The second run: the career comes back; free skate by the mouse ----

// The wheel's spot two rows round to the right of the top (Free skate from
// Career), on the 512 x 240 screen.
constexpr int32_t kWheelTwoRight[2] = {334, 168};

std::vector<Step> AgainRoad() {
  std::vector<Step> s;
  s.push_back({"the main menu loading the career",
               [] { return TheMainMenu != nullptr && TheMainMenu->mAutoload == 1; }, nullptr, 0});
  s.push_back({"the main menu with CAREER A loaded", MainMenuUp, [](Road& r) {
                 r.Check(CareerNotLoaded == 0, "the autoload loaded a career");
                 r.Check(std::string(RememberedCareerFile.name) == kSaveFile, "the career loaded is CAREER A");
                 r.Check(MainMenuWheelTable[TheMainMenu->mWheel->mSelected].code[0] == 33, "the wheel is on Career");
                 r.Key(kEnter);
                 return true;
               }});
  s.push_back({"the career select with Continue career",
               [] { return TheCareerSelect != nullptr && HostScreenId == 3; },
               [](Road& r) {
                 r.Check(std::string(TheCareerSelect->mItems[0]->mText) == "Continue career", "the first row");
                 r.Check(TheCareerSelect->mItems[0]->mSelectable == 1, "Continue career is selectable");
                 r.Key(kHome);
                 return true;
               }});
  s.push_back({"the main menu again", MainMenuUp, [](Road& r) {
                 r.Tap(kWheelTwoRight[0], kWheelTwoRight[1]);
                 return true;
               }});
  s.push_back({"the wheel turned to Free skate",
               [] {
                 return MainMenuUp() && MainMenuWheelTable[TheMainMenu->mWheel->mSelected].code[0] == 32 &&
                        TheMainMenu->mWheel->mAngle == TheMainMenu->mWheel->mTarget;
               },
               [](Road& r) {
                 TapPrompt(r, TheMainMenu->mAccept);
                 return true;
               }});
  s.push_back({"the free skate's skater select",
               [] { return ThePlayerSelectScreen != nullptr && ThePlayerSelectScreen->mState == 0; },
               [](Road& r) {
                 r.Check(ShellGameType == 2, "a free-skate game");
                 TapPrompt(r, ThePlayerSelectScreen->mPrompts[5]);
                 return true;
               }});
  s.push_back({"the skater's menu",
               [] { return ThePlayerSelectScreen != nullptr && ThePlayerSelectScreen->mState == 1; },
               [](Road& r) {
                 // The Continue row (choice 1).
                 const MenuScreenElement* m = ThePlayerSelectScreen->mMenu;
                 const MenuItem* row = nullptr;
                 for (int32_t i = 0; i < m->RowCount(); ++i)
                   if (m->mMenu->mItems[i] && m->mMenu->mItems[i]->mId == 1) row = m->mMenu->mItems[i];
                 r.Check(row != nullptr, "the menu has Continue");
                 if (row) r.Tap(row->mX + row->mWidth / 2, row->mY + row->mHeight / 2);
                 return true;
               }});
  s.push_back({"the free skate's level select",
               [] { return TheLevelSelectScreen != nullptr && HostScreenId == 5; },
               [](Road& r) {
                 TapPrompt(r, TheLevelSelectScreen->mPrompts[1]);
                 return true;
               }});
  s.push_back({"the loading screen", [] { return Waiting(LOADPROMPT_BOTH, -1); },
               [](Road& r) {
                 TapPrompt(r, LoadScreen.play);
                 return true;
               },
               3});
  s.push_back({"the free-skate level", [] { return InLevel() && GState == GSTATE_NORMAL; },
               [](Road& r) {
                 r.Check(ShellLevel == 0 && GameMode == GAMEMODE_PRACTICE, "level 0 in free skate");
                 return true;
               },
               30});
  return s;
}

}  // namespace

TEST(CareerRoad, ANewCareerIsPlayedSavedAndLoadedAgainThenFreeSkateByMouse) {
  Program p;
  if (!p.ready) GTEST_SKIP() << "zv2content not built";
  const std::filesystem::path save = std::filesystem::path(p.root) / kSaveFile;
  // The demo career is an hour old: the career saved by the first run is the
  // newest whatever the clock's grain.
  const std::filesystem::path demo = std::filesystem::path(p.root) / kDemoFile;
  ASSERT_TRUE(std::filesystem::exists(demo));
  std::filesystem::last_write_time(demo, std::filesystem::last_write_time(demo) - std::chrono::hours(1));

  // The first run of the program.
  const childproc::Result first = childproc::Run([&](std::string& report) {
    Road road;
    bool sawTitle = false;
    road.steps = CareerRoad(p.root, &sawTitle);
    road.shotPrefix = "career_";
    const RunResult r = Play(p, road, std::string(ZV2_BINARY_DIR) + "/career_road_career.png");
    std::string extra;
    if (!sawTitle) extra += "BROKE: the title's bitmap was not drawn\n";
    if (r.rc != 0) extra += "BROKE: WinMain returned " + std::to_string(r.rc) + "\n";
    if (r.frames >= kFrames) extra += "BROKE: the program did not quit before the frame limit\n";
    report = Report(road, extra);
    return 0;
  });
  ASSERT_TRUE(first.exited) << first.report;
  EXPECT_EQ(first.report.find("BROKE"), std::string::npos) << first.report;
  ASSERT_TRUE(std::filesystem::exists(save)) << first.report;
  EXPECT_EQ(std::filesystem::file_size(save), 512u + CAREER_SAVE_SIZE);

  // The program again, in a process of its own, on the same folder.
  const childproc::Result again = childproc::Run([&](std::string& report) {
    Road road;
    road.steps = AgainRoad();
    road.endWhenDone = true;
    road.shotPrefix = "again_";
    const RunResult r = Play(p, road, std::string(ZV2_BINARY_DIR) + "/career_road_free.png");
    report = Report(road, r.rc == 0 ? "" : "BROKE: WinMain returned " + std::to_string(r.rc) + "\n");
    return 0;
  });
  ASSERT_TRUE(again.exited) << again.report;
  EXPECT_EQ(again.report.find("BROKE"), std::string::npos) << again.report;
}
