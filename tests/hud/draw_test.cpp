// A demo font printed headless into the ordering table, walked through the
// primitive renderer and read back from the captured frame.
#include <png.h>

#include "game/engine/m3d.h"
#include "game/frontend/loadscreen.h"
#include "game/frontend/message.h"
#include "game/screens/video.h"
#include "pc/D3dTimer.h"
#include "pc/fixedPoly.h"
#include "game/engine/pad.h"
#include "pc/pcinput.h"
#include "pc/platform/mmtimer.h"
#include "pc/platform/png.h"
#include "game/skater/career.h"
#include "game/skater/goals.h"
#include "game/skater/skaterman.h"
#include "tests/hud/hud_fixture.h"
#include "tools/content/bmp_writer.h"
#include "tools/content/checklist_writer.h"

namespace {

class HudDrawTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    ScreenWidth = 640;
    ScreenHeight = 480;
    Png_DropCapturedFrame();
    MMTimer_ResetForTest();
    D3DTimer_ResetForTest();
    FixedPoly_ResetForTest();
    RenderMode = 0;
    InputMode = INPUT_MODE_FRONTEND;
    M3dRenderState.viewport = &M3dDefaultViewport;
    M3dRenderState.fogStartSetting = 0x7FFF;
    FixedPoly_Init();
    FixedPoly_SetBrightness(1.0f);
    DemoContext ctx{root, root};
    ASSERT_TRUE(FntWriter_WriteDemo(ctx));
  }
  void TearDown() override {
    Host_Options().screenshot.clear();
    FixedPoly_ResetForTest();
    HudTest::TearDown();
  }
  // The frame drawn from the current ordering table, as RGB words; empty on failure.
  std::vector<uint32_t> DrawFrame(const char* png) {
    D3D_BeginFrame(0, 0);
    FixedPoly_DrawOT(&pDoubleBuffer->orderingTable[OTLength - 1]);
    Host_Options().screenshot = std::string(ZV2_BINARY_DIR) + "/" + png;
    D3D_EndFrame();
    if (!Png_HasCapturedFrame() || !Png_WriteCapturedFrame(Host_Options().screenshot)) return {};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, Host_Options().screenshot.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) || image.width != 640) return {};
    std::vector<uint32_t> out(rgb.size() / 3);
    for (size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<uint32_t>(rgb[3 * i]) << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
    return out;
  }
  // The pixel under virtual-screen point (x, y) (640 x 480 device).
  static uint32_t At(const std::vector<uint32_t>& f, double x, double y) {
    const int dx = static_cast<int>(x * 640 / 512), dy = static_cast<int>(y * 2);
    return f[static_cast<size_t>(dy) * 640 + dx];
  }
  static int Red(uint32_t c) { return c >> 16 & 255; }
  static int Green(uint32_t c) { return c >> 8 & 255; }
  static int Blue(uint32_t c) { return c & 255; }
};

TEST_F(HudDrawTest, DemoFontsReachTheScreen) {
  Font* tricks = Font_Load("q7tricks.fnt");
  Font* score = Font_Load("score.fnt");
  ASSERT_NE(tricks, nullptr);
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(tricks->mGlyphCount, 49u);
  EXPECT_EQ(score->mGlyphCount, 11u);
  // The trick line: "H" is 5 x 7 cells of 2 pixels, 14 rows above the baseline.
  tricks->mVJustify = FONT_VJUSTIFY_BASELINE;
  tricks->Print(100, 100, "HI [HI]", 0);
  // Digits at the top left, right-justified against x 200.
  score->SetMapping(FONT_MAP_DIGITS);
  score->mHJustify = FONT_JUSTIFY_RIGHT;
  score->Print(200, 20, "1030", 0);

  const std::vector<uint32_t> f = DrawFrame("hud_fonts.png");
  // The host multiplies texels by colour / 255, so 128 draws at half strength.
  ASSERT_EQ(f.size(), 640u * 480u);
  // The left stroke of the first "H" (cells 0, rows 0..6: x 100..101, y 86..99).
  const uint32_t stroke = At(f, 100.5, 90.5);
  EXPECT_GT(Red(stroke), 80) << std::hex << stroke;
  EXPECT_GT(Blue(stroke), 80) << std::hex << stroke;
  // Its crossbar (row 3) and its hollow (cell 2 of row 1).
  EXPECT_GT(Green(At(f, 104.5, 92.5)), 80);
  EXPECT_LT(Green(At(f, 104.5, 88.5)), 40);
  // Above the text and between the lines: background.
  EXPECT_LT(Green(At(f, 100.5, 70.5)), 40);
  EXPECT_LT(Green(At(f, 300.5, 150.5)), 40);
  // "HI " is 12 + 4 + 12 + 4 + 9 pixels: the blue "H" starts at x 141.
  const uint32_t blue = At(f, 141.5, 90.5);
  EXPECT_GT(Blue(blue), 150) << std::hex << blue;
  EXPECT_LT(Red(blue), 40) << std::hex << blue;
  // The last digit "0" ends 4 pixels of spacing before x 200: its right
  // stroke lies at cells 4 (x 192..193); its top is at y 20, row 2 at 24.
  const uint32_t digit = At(f, 192.5, 24.5);
  EXPECT_GT(Red(digit), 100) << std::hex << digit;
  EXPECT_GT(Green(digit), 80) << std::hex << digit;
  EXPECT_LT(Blue(digit), 60) << std::hex << digit;
  EXPECT_LT(Green(At(f, 200.5, 24.5)), 40);
}

TEST_F(HudDrawTest, DemoHudFilesLoad) {
  struct FontWant {
    const char* name;
    uint32_t glyphs;
  } fonts[] = {{"time.fnt", 11}, {"score.fnt", 11}, {"q7tricks.fnt", 49}, {"ingame1.fnt", 49}};
  for (const FontWant& w : fonts) {
    Font* f = Font_Load(w.name);
    ASSERT_NE(f, nullptr) << w.name;
    EXPECT_EQ(f->mGlyphCount, w.glyphs) << w.name;
  }
  struct BitmapWant {
    const char* name;
    int32_t size;
  } bitmaps[] = {{"scorep.bmp", 64},  {"spec_bar.bmp", 64}, {"paused.bmp", 64},   {"q7switch.bmp", 64},
                 {"q7icon8.bmp", 64}, {"q7icon9.bmp", 64},  {"q7icon10.bmp", 64}, {"q7blood.bmp", 32}};
  for (const BitmapWant& w : bitmaps) {
    auto* sprite = new Sprite2(w.name, 0, w.size, w.size);
    EXPECT_EQ(sprite->mWidth, w.size) << w.name;
    EXPECT_EQ(sprite->mHeight, w.size) << w.name;
    EXPECT_NE(sprite->Texture(), nullptr) << w.name;
    delete sprite;
  }
  EXPECT_FALSE(Saw("No D3D Texture Loaded!!!"));
}

TEST_F(HudDrawTest, MessageTextIsDrawnForItsProgram) {
  Mess_SetFont("ingame1.fnt", 2, 2, -1);
  EXPECT_EQ(MessFont.mSpacing, 2);
  EXPECT_EQ(MessFont.mScale, 4096);
  EXPECT_EQ(MessFont.mVJustify, FONT_VJUSTIFY_CENTRE);
  Mess_SetFont("ingame1.fnt", 2, 2, -1);
  EXPECT_TRUE(Saw("Only 1 mess font is allowed."));
  static const char kText[] = "GAP!";
  // One step of 60 frames at the screen centre, then deleted: drawn on its
  // frames 0..60.
  static const MessStep kSixty[] = {
      {60, 0, 0, 256, 256, {128, 128, 128}, {128, 128, 128}, 0, 0, 256, 120, 256, 120, 0, 0, 0, 0, 0}};
  MessRecord* r = Mess_Add(kText, kSixty, 1, 0, 0);
  EXPECT_EQ(Mess_IsInList(r), 1);
  int shown = 0;
  for (int frame = 0; frame < 120; ++frame) {
    NewFrame();
    Mess_Draw();
    if (!FrontQuads().empty()) ++shown;
    Mess_Update();
  }
  EXPECT_EQ(shown, 61);
  EXPECT_EQ(Mess_IsInList(r), 0);

  // Drawn centred on the screen: "GAP!" is 3 x (6 + 2) + (2 + 2) = 28 wide.
  Mess_Add(kText, kSixty, 0, 0, 0);
  NewFrame();
  Mess_Draw();
  const std::vector<uint32_t> f = DrawFrame("hud_message.png");
  ASSERT_EQ(f.size(), 640u * 480u);
  // "G" starts at 256 - 14; its left stroke (cell 0, rows 1..5) around y 120.
  EXPECT_GT(Green(At(f, 242.0, 120.5)), 80);
  EXPECT_LT(Green(At(f, 236.5, 120.5)), 40);
  Mess_DeleteById(kText);
  NewFrame();
  Mess_Draw();
  EXPECT_TRUE(FrontQuads().empty());
  Mess_FreeFont();
  EXPECT_EQ(Font_IsLoaded("ingame1.fnt"), 0);
  Mess_FreeFont();
  EXPECT_TRUE(Saw("No mess font exists"));
}

TEST_F(HudDrawTest, MessageLayerImmediateText) {
  // Without a font nothing is drawn and nothing breaks.
  Mess_DrawString(10, 10, "X", 0);
  EXPECT_TRUE(FrontQuads().empty());
  Mess_SetFont("ingame1.fnt", 2, 2, -1);
  Mess_SetScale(128);
  EXPECT_EQ(MessFont.mScale, 2048);
  EXPECT_EQ(Mess_GetScale(), 128);
  struct J {
    int32_t mess;
    uint32_t font;
  } js[] = {{1, FONT_JUSTIFY_LEFT}, {2, FONT_JUSTIFY_RIGHT}, {0, FONT_JUSTIFY_CENTRE}, {9, FONT_JUSTIFY_CENTRE}};
  for (const J& j : js) {
    Mess_SetJustify(j.mess);
    EXPECT_EQ(MessFont.mHJustify, j.font) << j.mess;
  }
  Mess_SetColour(1, 2, 3);
  Mess_SetJustify(1);
  Mess_SetScale(256);
  Mess_DrawString(10, 50, "AB", 1);  // the layer word is not read
  const std::vector<Quad> q = FrontQuads();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].r, 1);
  EXPECT_EQ(q[0].b, 3);
  // Glyphs of the demo font 12 wide (5 cells and a gap, doubled), 2 apart.
  EXPECT_EQ(Mess_GetStringWidth("AB"), 2 * (12 + 2));
  Mess_SetCurrentFont("x");
  EXPECT_TRUE(Saw("Mess_SetCurrentFont is no longer used."));
  Mess_FreeFont();
}

TEST_F(HudDrawTest, TheCareerChecklistTicksTheGoalsHeldAndLeavesTheLevelsFontsLoaded) {
  DemoContext ctx{root, root};
  ASSERT_TRUE(BmpWriter_WriteDemo(ctx));
  ASSERT_TRUE(ChecklistWriter_WriteDemo(ctx));
  Career_Reset();
  GameMode = GAMEMODE_CAREER;
  LevelIndex = 0;
  // Goal 3 of level 0 held, goal 4 not.
  Career_GetSkaterProgress(TheSkaterManager.GetCurrentSkaterId())->mGoals[0] = 1u << 3;
  // The level's trick font is loaded already; the goal font is not.
  ASSERT_NE(Font_Load("q7tricks.fnt"), nullptr);
  Host_Options().screenshot = std::string(ZV2_BINARY_DIR) + "/hud_checklist.png";
  Career_ShowChecklist(2);
  EXPECT_TRUE(Font_IsLoaded("q7tricks.fnt"));
  EXPECT_FALSE(Font_IsLoaded("q7goal.fnt"));
  ASSERT_TRUE(Png_HasCapturedFrame());
  ASSERT_TRUE(Png_WriteCapturedFrame(Host_Options().screenshot));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, Host_Options().screenshot.c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  ASSERT_EQ(image.width, 640u);
  std::vector<uint32_t> f(rgb.size() / 3);
  for (size_t i = 0; i < f.size(); ++i)
    f[i] = static_cast<uint32_t>(rgb[3 * i]) << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
  // The tick's stroke at its column 3, row 11, placed at (115, 50 + 16n):
  // there on goal 3's line (its white at the sprite's half strength, darker
  // than the paper), paper on goal 4's.
  const uint32_t held = At(f, 118.5, 50 + 16 * 3 + 11.5), open = At(f, 118.5, 50 + 16 * 4 + 11.5);
  EXPECT_LT(Red(held) + 20, Red(open)) << std::hex << held << " " << open;
  // Paper under the goals, the dark board beside them.
  EXPECT_GT(Red(At(f, 300.5, 70.5)), Red(At(f, 40.5, 70.5)) + 60);
  // The loading screen's wait keeps the screen (only play is offered);
  // playing deletes it.
  EXPECT_EQ(LoadScreen.checklistMode, 1);
  EXPECT_NE(LoadScreen.tick, nullptr);
  EXPECT_EQ(LoadScreen.back, nullptr);
  static int32_t reads = 0;
  reads = 0;
  Pad_SetWordsHook([](uint32_t) { return reads++ < 2 ? uint32_t(PADW_CROSS) : 0u; });
  Host_Options().frames = FrontFrameCount + 50;
  LoadScreen_ShowChecklist();
  Host_Options().frames = -1;
  Pad_SetWordsHook(nullptr);
  EXPECT_EQ(LoadAborted, 0);
  EXPECT_EQ(LoadScreen.tick, nullptr);
  EXPECT_EQ(LoadScreen.background, nullptr);
  LoadAborted = 0;
  HostScreenId = 0;
  StylusLayerActive = 0;
  Career_Reset();
}

}  // namespace
