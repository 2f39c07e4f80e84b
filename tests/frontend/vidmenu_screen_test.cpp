// The video options screen: stepping each row with its bounds, the
// brightness following the gamma while the screen is open, the renderer row
// offering the hardware renderer only, and accept and back with the file.
#include "game/frontend/Menu.h"
#include "pc/platform/wince.h"
#include "tests/frontend/setup_fixture.h"

namespace {

using setupfx::Tap;

// PADW_ values are words for a script that a whole screen run reads; the PAD_ numbers go to Press
// and index the buttons of a pad record. In the scripted runs below Cross and Start end the screen
// with 1, Triangle with -1.
constexpr uint32_t kCross = PADW_CROSS, kBack = PADW_TRIANGLE, kStart = PADW_START;
constexpr uint32_t kLeft = PADW_LEFT, kRight = PADW_RIGHT, kDown = PADW_DOWN;

class VidMenuScreenTest : public SetupScreensTest {
 protected:
  // Gives a reference into VidMenuOptionTable, which outlives any one screen, so a test can set a
  // row before a step and still read it after the screen has closed.
  static int32_t& Value(int32_t row) { return VidMenuOptionTable[row].value; }
  static std::string Shown(const VidMenuScreen& s, int32_t row) { return s.mRows[row]->mColumns[1].text; }
  // The file a player left: software at high quality, gamma 5, fog 57.
  void WriteSoftwareFile() {
    Config_SetString("VIDEO", "RENDERER", "Software");
    Config_SetString("VIDEO", "RESOLUTION", "640x480");
    Config_SetString("VIDEO", "GAMMA", "5");
    Config_SetString("VIDEO", "QUALITY", "High");
    Config_SetString("VIDEO", "FOGSCALE", "57");
    VidMenu_LoadConfig();  // as the host does at start
  }
};

TEST_F(VidMenuScreenTest, StepOptionClampsEachRowAndShowsItsText) {
  VidMenu_LoadConfig();
  VidMenuRendererList[1] = nullptr;  // as while the screen runs
  VidMenuScreen screen;
  // With a non-zero delta the row steps from start and value is ignored: 14, +1 and value 0 give
  // 15, not 0. With delta 0 the value is set and clamped, so 40 becomes 15, while VIDMENU_NO_VALUE
  // leaves the 3 in place.
  struct Case {
    int32_t row, start, delta, value, want;
    const char* text;
  } cases[] = {
      {VIDMENU_GAMMA, 14, 1, 0, 15, "15"},
      {VIDMENU_GAMMA, 15, 1, 0, 15, "15"},
      {VIDMENU_GAMMA, -15, -1, 0, -15, "-15"},
      {VIDMENU_GAMMA, 3, 0, 7, 7, "7"},
      {VIDMENU_GAMMA, 3, 0, VIDMENU_NO_VALUE, 3, "3"},
      {VIDMENU_GAMMA, 0, 0, 40, 15, "15"},
      {VIDMENU_RENDERER, 0, 1, 0, 0, "Hardware"},
      {VIDMENU_RESOLUTION, 0, 1, 0, 0, "640x480"},
      {VIDMENU_QUALITY, 0, 1, 0, 1, "high"},
      {VIDMENU_QUALITY, 1, 1, 0, 1, "high"},
      {VIDMENU_QUALITY, 1, -1, 0, 0, "Normal"},
  };
  for (const Case& c : cases) {
    // Each case sets its own start, so the order of the cases does not matter.
    Value(c.row) = c.start;
    screen.StepOption(c.row, c.delta, c.value);
    EXPECT_EQ(Value(c.row), c.want) << c.row << " " << c.start << " " << c.delta;
    EXPECT_EQ(Shown(screen, c.row), c.text) << c.row << " " << c.start << " " << c.delta;
    EXPECT_EQ(screen.mRows[c.row]->mColumns[1].xOffset, 260);
  }
  EXPECT_STREQ(screen.mRows[VIDMENU_GAMMA]->mText, "GAMMA");
  // Quality is a row of the software renderer only.
  EXPECT_EQ(screen.mRows[VIDMENU_QUALITY]->mSelectable, 0);
}

TEST_F(VidMenuScreenTest, BrightnessFollowsTheGammaRowAtOnce) {
  VidMenu_LoadConfig();
  VidMenuScreen screen;
  screen.mMenu->HighlightId(VIDMENU_GAMMA);
  // Unlike the table above, these steps add up: from 0 after loading to 1, 2, 1, 0 and -1.
  struct Case {
    int button;
    int32_t gamma;
  } cases[] = {{PAD_RIGHT, 1}, {PAD_RIGHT, 2}, {PAD_LEFT, 1}, {PAD_LEFT, 0}, {PAD_LEFT, -1}};
  for (const Case& c : cases) {
    Press(0, c.button);
    screen.Update();
    EXPECT_EQ(Value(VIDMENU_GAMMA), c.gamma);
    // One gamma step is 0.1 of brightness around 2.0, so 1 gives 2.1 and -1 gives 1.9.
    EXPECT_FLOAT_EQ(VidMenu_AppliedGamma, c.gamma / 10.0f + 2.0f);
    // Update clears the press it has handled, so one press makes one step.
    EXPECT_EQ(PadRecords[0].buttons[c.button].pressed, 0);
  }
  // The second pad does not step the rows.
  Press(1, PAD_RIGHT);
  screen.Update();
  EXPECT_EQ(Value(VIDMENU_GAMMA), -1);
}

TEST_F(VidMenuScreenTest, BackRestoresTheFileGammaBrightnessAndSoftwareRenderer) {
  WriteSoftwareFile();
  // RenderMode must be 2 before the run, or finding 2 afterwards would not show that back kept the
  // software renderer.
  ASSERT_EQ(RenderMode, 2u);
  setupfx::Script s;
  Tap(s.words, kDown);
  Tap(s.words, kDown);
  Tap(s.words, kRight);
  Tap(s.words, kRight);
  s.words.push_back(0);
  s.words.push_back(0);
  Tap(s.words, kBack);
  // The starting values differ from the expected ones, so the checks fail if the hook never
  // samples.
  float seenBrightness = 0;
  const char* seenRenderer = "?";
  int32_t seenRendererValue = -1;
  s.onRead = [&](size_t i) {
    // This read falls after both right taps and before back takes effect: gamma 5 has become 7,
    // and 7 / 10 + 2 is 2.7.
    if (i == 10) {
      seenBrightness = VidMenu_AppliedGamma;
      seenRenderer = VidMenuRendererList[1] ? VidMenuRendererList[1] : "none";
      seenRendererValue = Value(VIDMENU_RENDERER);
    }
  };
  EXPECT_EQ(RunWith(s, VidMenu_ModuleEntry), -1);
  EXPECT_FLOAT_EQ(seenBrightness, 2.7f);
  EXPECT_STREQ(seenRenderer, "none");
  EXPECT_EQ(seenRendererValue, VIDMENU_HARDWARE);
  EXPECT_EQ(Value(VIDMENU_GAMMA), 5);
  EXPECT_FLOAT_EQ(VidMenu_AppliedGamma, 2.5f);
  EXPECT_EQ(Value(VIDMENU_RENDERER), VIDMENU_SOFTWARE);
  EXPECT_EQ(RenderMode, 2u);
  EXPECT_EQ(FileValue("VIDEO", "RENDERER"), "Software");
  EXPECT_EQ(FileValue("VIDEO", "GAMMA"), "5");
  // An assert, because back() on an empty container is undefined.
  ASSERT_FALSE(setupfx::Played.empty());
  EXPECT_EQ(setupfx::Played.back(), 146);
  // A later save (the host's at exit) still writes the file's renderer.
  VidMenu_SaveConfig();
  EXPECT_EQ(FileValue("VIDEO", "RENDERER"), "Software");
  EXPECT_EQ(FileValue("VIDEO", "FOGSCALE"), "57");
}

TEST_F(VidMenuScreenTest, AcceptAndStartWriteWhatTheScreenShowed) {
  for (uint32_t button : {kCross, kStart}) {
    SCOPED_TRACE(button);
    // Written anew for each button, since the pass before saved Hardware and gamma 4 over it.
    WriteSoftwareFile();
    setupfx::Played.clear();
    setupfx::Script s;
    Tap(s.words, kDown);
    Tap(s.words, kDown);
    Tap(s.words, kLeft);
    Tap(s.words, button);
    EXPECT_EQ(RunWith(s, VidMenu_ModuleEntry), 1);
    EXPECT_EQ(FileValue("VIDEO", "RENDERER"), "Hardware");
    // One left tap takes 5 to 4, which also gives the brightness 4 / 10 + 2 = 2.4 below. Quality
    // and fog were not stepped and keep the file's text.
    EXPECT_EQ(FileValue("VIDEO", "GAMMA"), "4");
    EXPECT_EQ(FileValue("VIDEO", "QUALITY"), "High");
    EXPECT_EQ(FileValue("VIDEO", "FOGSCALE"), "57");
    EXPECT_FLOAT_EQ(VidMenu_AppliedGamma, 2.4f);
    // The list is whole again for the next start.
    ASSERT_NE(VidMenuRendererList[1], nullptr);
    EXPECT_STREQ(VidMenuRendererList[1], "Software");
    ASSERT_FALSE(setupfx::Played.empty());
    EXPECT_EQ(setupfx::Played.back(), 145);
    EXPECT_EQ(HostScreenId, 0u);
  }
}

TEST_F(VidMenuScreenTest, ScreenDrawsItsRowsWindowsAndBackground) {
  VidMenu_LoadConfig();
  VidMenuScreen screen;
  for (int32_t i = 0; i < 40; ++i) {
    DB_Swap();
    screen.Update();
    screen.Draw(0, 0);
  }
  const std::vector<drawlist::Prim> prims = drawlist::Record();
  bool background = false;
  int32_t glyphsInRows = 0, windows = 0;
  for (const drawlist::Prim& p : prims) {
    // The full-screen sprite is one device polygon.
    if (p.kind == drawlist::Kind::DxPoly) background = true;
    if (p.kind != drawlist::Kind::TexturedQuad) continue;
    if (p.x >= 86 && p.y >= 60 && p.y < 150 && p.h < 30) ++glyphsInRows;
    if (p.w >= 200 && (p.x == 72 || p.x == 277)) ++windows;
  }
  EXPECT_TRUE(background);
  // Glyphs have only a lower bound, so small changes of wording pass, while the windows must match
  // exactly.
  EXPECT_GT(glyphsInRows, 20);
  EXPECT_EQ(windows, 4);
}

}  // namespace
