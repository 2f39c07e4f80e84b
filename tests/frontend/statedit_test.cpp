// The stats page: prices, buying and selling on the career data, the limits
// of a visit, when leaving asks, and the wording of the question.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/creator/create.h"
#include "game/engine/sfx.h"
#include "game/frontend/textwin.h"
#include "game/screens/statedit.h"
#include "game/screens/statwin.h"
#include "game/screens/tricksel.h"
#include "game/frontend/FrontEnd2.h"
#include "game/engine/db.h"
#include "game/engine/m3d.h"
#include "game/engine/PRE.h"
#include "pc/D3dTimer.h"
#include "pc/fixedPoly.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/mmtimer.h"
#include "pc/platform/png.h"
#include "tests/support/png_read.h"
#include "tools/content/frontend_writer.h"
#include "game/skater/career.h"
#include "game/skater/goals.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

std::vector<int>& Played = PlayedSounds();

class StatsPage : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    FreshCareer();
    RecordSounds();
    TheSkaterManager.SetCurrentSlot(0);
  }
  void TearDown() override {
    delete window;
    SFX_SetSoundCalls(nullptr);
    Roster_RestoreFlags();
    SkaterManager_StaticInit();
    FrontendTest::TearDown();
  }
  // The page for roster skater `id` (or custom index `custom`).
  void Open(int32_t id) {
    SkaterManager_SetSkater(id, 0);
    delete window;
    window = new StatsWindow(0, 0);
  }
  SkaterProgress* Progress() { return Career_GetSkaterProgress(TheSkaterManager.GetCurrentSkaterId()); }
  StatsMenuItem* Row(int i) { return dynamic_cast<StatsMenuItem*>(window->mItems[i]); }
  int32_t Leave(int button) {
    Press(0, button);
    return window->HandleInput();
  }
  StatsWindow* window = nullptr;
};

int32_t StatTotal(const int8_t* s) {
  int32_t t = 0;
  for (int i = 0; i < 10; i++) t += s[i];
  return t;
}

}  // namespace

TEST_F(StatsPage, ARosterSkaterPaysFiftyThenAHundredAndSellsBack) {
  // Skater 1's roster stats total 50: the first point costs $50.
  Open(1);
  ASSERT_EQ(StatTotal(Progress()->mStats), 50);
  Progress()->mCash = 0;
  window->Reload();
  EXPECT_EQ(Career_StatPointPrice(), 50);
  const int8_t opened = Progress()->mStats[2];
  Row(2)->HandleInput(MENU_DIR_RIGHT);  // no cash: refused
  EXPECT_EQ(Played.back(), 146);
  EXPECT_EQ(Progress()->mStats[2], opened);
  Progress()->mCash = 160;
  Row(2)->HandleInput(MENU_DIR_RIGHT);
  EXPECT_EQ(Played.back(), 144);
  EXPECT_EQ(Progress()->mCash, 110);
  EXPECT_EQ(Career_StatPointPrice(), 100);
  Row(2)->HandleInput(MENU_DIR_RIGHT);  // $100 of $110
  EXPECT_EQ(Progress()->mCash, 10);
  Row(2)->HandleInput(MENU_DIR_LEFT);  // refunds what it cost
  EXPECT_EQ(Progress()->mCash, 110);
  Row(2)->HandleInput(MENU_DIR_LEFT);
  EXPECT_EQ(Progress()->mCash, 160);
  // Not below the value the stat had when the page opened.
  Row(2)->HandleInput(MENU_DIR_LEFT);
  EXPECT_EQ(Played.back(), 146);
  EXPECT_EQ(Progress()->mStats[2], opened);
  EXPECT_EQ(Progress()->mCash, 160);
}

TEST_F(StatsPage, NoStatPassesTen) {
  Open(1);
  Progress()->mStats[0] = 9;
  Progress()->mCash = 100000;
  window->Reload();
  Row(0)->HandleInput(MENU_DIR_RIGHT);
  EXPECT_EQ(Progress()->mStats[0], 10);
  Row(0)->HandleInput(MENU_DIR_RIGHT);
  EXPECT_EQ(Progress()->mStats[0], 10);
  EXPECT_EQ(Played.back(), 146);
}

TEST_F(StatsPage, LeavingWithoutChangesAsksNothing) {
  Open(1);
  EXPECT_EQ(Leave(PAD_TRIANGLE), 2);
  EXPECT_EQ(window->mDialog, nullptr);
  window->mMenu->HighlightId(-1);
  EXPECT_EQ(Leave(PAD_CROSS), 1);
  EXPECT_EQ(window->mDialog, nullptr);
  // Confirm on a stat row moves down a row.
  window->mMenu->HighlightFirst();
  EXPECT_EQ(Leave(PAD_CROSS), 0);
  EXPECT_EQ(window->mMenu->GetHighlightedId(), 1);
  for (const CustomSkaterRecord& r : Career.mCustom) EXPECT_EQ(r.mNewSkater, 0) << "no record changed";
}

TEST_F(StatsPage, LeavingAfterAPurchaseAsksAndNoStaysOnThePage) {
  Open(1);
  Progress()->mCash = 500;
  window->Reload();
  Row(4)->HandleInput(MENU_DIR_RIGHT);
  Row(5)->HandleInput(MENU_DIR_RIGHT);
  Row(5)->HandleInput(MENU_DIR_LEFT);
  EXPECT_EQ(Leave(PAD_TRIANGLE), 0);
  ASSERT_NE(window->mDialog, nullptr);
  EXPECT_STREQ(window->mLevelUp->mConfirmText, "Spend $50 on 1 point?");
  // No: the dialog closes, nothing is undone.
  window->mDialog->SetSelection(0);
  EXPECT_EQ(Leave(PAD_CROSS), 0);
  EXPECT_EQ(window->mDialog, nullptr);
  EXPECT_EQ(Progress()->mCash, 450);
  // Yes: the pending action.
  window->mMenu->HighlightId(-1);
  EXPECT_EQ(Leave(PAD_CROSS), 0);
  ASSERT_NE(window->mDialog, nullptr);
  window->mDialog->SetSelection(1);
  EXPECT_EQ(Leave(PAD_CROSS), 1);
  EXPECT_FALSE(window->mLevelUp->HasChanges());
}

TEST_F(StatsPage, ANewCustomSkaterIsToldOfItsUnusedPoints) {
  const int32_t row = SkaterManager_FindCustomSkater(0);
  CustomSkaterRecord& rec = Career.mCustom[0];
  struct Case {
    int spend;
    const char* text;
  } cases[] = {
      {0, "Are you sure you want to exit?&your 5 unused points will be lost."},
      {4, "Use initial 4 points?&your 1 unused point will be lost."},
      {5, "Use initial 5 points?"},
  };
  for (const Case& c : cases) {
    rec.mNewSkater = 1;
    rec.mPoints = 5;
    Open(row);
    for (int i = 0; i < 10; i++) Progress()->mStats[i] = 3;
    window->Reload();
    for (int i = 0; i < c.spend; i++) Row(i)->HandleInput(MENU_DIR_RIGHT);
    EXPECT_EQ(rec.mPoints, 5 - c.spend);
    EXPECT_STREQ(window->mLevelUp->FormatConfirmText(), c.text) << c.spend;
    // Back leaves at once and keeps the new flag.
    EXPECT_EQ(Leave(PAD_TRIANGLE), 2);
    EXPECT_EQ(rec.mNewSkater, 1);
    // Continue asks even with nothing spent; yes clears the flag.
    window->mMenu->HighlightId(-1);
    EXPECT_EQ(Leave(PAD_CROSS), 0);
    ASSERT_NE(window->mDialog, nullptr);
    window->mDialog->SetSelection(1);
    EXPECT_EQ(Leave(PAD_CROSS), 1);
    EXPECT_EQ(rec.mNewSkater, 0);
    for (int i = 0; i < 10; i++) Progress()->mStats[i] = 3;
  }
}

namespace {

class StatsScreen : public StatsPage {
 protected:
  void SetUp() override {
    StatsPage::SetUp();
    StartManualClock();
    StartPictures();
    DemoContext ctx{root, root};
    ASSERT_TRUE(FrontendWriter_WriteDemo(ctx));
    D3DTimer_SetWaitHook([] { TickCounters.total.fetch_add(1); });
  }
  void TearDown() override {
    D3DTimer_SetWaitHook(nullptr);
    Host_Options().frames = -1;
    Host_Options().screenshot.clear();
    MMTimer_SetManual(false);
    FixedPoly_ResetForTest();
    StatsPage::TearDown();
  }
  // Twenty frames of a screen's own loop; its last as the PNG `name` in the
  // build folder.
  static RgbaImage Screen(const std::string& name, int32_t (*run)()) {
    const std::string path = std::string(ZV2_BINARY_DIR) + "/" + name;
    Host_Options().screenshot = path;
    Host_Options().frames = 20;
    FrontFrameCount = 0;
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(Png_HasCapturedFrame());
    EXPECT_TRUE(Png_WriteCapturedFrame(path));
    return ReadPngRgba(path);
  }
};

}  // namespace

TEST_F(StatsScreen, TheScreenDrawsItsRowsAndPanel) {
  SkaterManager_SetSkater(1, 0);
  Progress()->mCash = 250;
  const RgbaImage im = Screen("stats_editor.png", StatEdit_Main);
  ASSERT_EQ(im.w, 640u);
  // Something bright on the rows' side.
  int32_t bright = 0;
  for (uint32_t y = 80; y < 400; y++)
    for (uint32_t x = 40; x < 360; x++) bright += im.At(x, y)[0] + im.At(x, y)[1] + im.At(x, y)[2] > 300;
  EXPECT_GT(bright, 200);
  Png_HoldCapturedFrame(false);
}

TEST_F(StatsScreen, TheTrickScreenDrawsItsCategories) {
  SkaterManager_SetSkater(1, 0);
  const RgbaImage im = Screen("trick_editor.png", TrickSel_Main);
  ASSERT_EQ(im.w, 640u);
  int32_t bright = 0;
  for (uint32_t y = 100; y < 400; y++)
    for (uint32_t x = 40; x < 360; x++) bright += im.At(x, y)[0] + im.At(x, y)[1] + im.At(x, y)[2] > 300;
  EXPECT_GT(bright, 100);
  Png_HoldCapturedFrame(false);
}

// Both screens draw over black and give the caller its background back.
TEST_F(StatsScreen, TheScreensDrawOverBlackAndRestoreTheBackground) {
  static uint32_t seenColour;
  static int32_t seenFlag, seenRed;
  struct Case {
    const char* name;
    int32_t (*run)();
  };
  for (const Case& c : {Case{"stats", StatEdit_Main}, Case{"tricks", TrickSel_Main}}) {
    SCOPED_TRACE(c.name);
    SkaterManager_SetSkater(1, 0);
    Host_Options().frames = 4;
    FrontFrameCount = 0;
    BackgroundColour = 0x405060;
    DB_ApplyBackColour();
    seenColour = 0xFFFFFFFFu;
    seenFlag = seenRed = -1;
    D3DTimer_SetWaitHook([] {
      TickCounters.total.fetch_add(1);
      seenColour = BackgroundColour;
      seenFlag = DoubleBuffers[0].backgroundFlag;
      seenRed = DoubleBuffers[0].backRed;
    });
    EXPECT_EQ(c.run(), 0);
    EXPECT_EQ(seenColour, 0u);
    EXPECT_EQ(seenFlag, 1);
    EXPECT_EQ(seenRed, 0);
    EXPECT_EQ(BackgroundColour, 0x405060u);
  }
}

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
    std::fclose(f);
  }
  return bytes;
}

// Glyph pixels flipped top to bottom (vertical) or left to right.
std::vector<uint8_t> Flipped(const FntGlyph& g, bool vertical) {
  std::vector<uint8_t> out(g.pixels.size());
  for (int32_t y = 0; y < g.height; y++)
    for (int32_t x = 0; x < g.width; x++) {
      const int32_t sx = vertical ? x : g.width - 1 - x, sy = vertical ? g.height - 1 - y : y;
      out[size_t(y * g.width + x)] = g.pixels[size_t(sy * g.width + sx)];
    }
  return out;
}

}  // namespace

TEST_F(StatsScreen, ThePacksHoldTheFontsTheScreensLoad) {
  struct Pack {
    const char* name;
    std::vector<std::string> fonts;
  };
  const Pack packs[] = {
      {"statedit.pre", {"q7font1.fnt", "q7font2.fnt", "q7font3.fnt", "q7menu1.fnt", "q7skata2.fnt"}},
      {"tricksel.pre", {"q7font1.fnt", "q7font2.fnt", "q7font3.fnt", "q7menu1.fnt", "qevsymbol.fnt", "q7skata2.fnt"}},
  };
  for (const Pack& p : packs) {
    const std::vector<uint8_t> pack = ReadFile(root + "/data/" + p.name);
    ASSERT_FALSE(pack.empty()) << p.name;
    for (const std::string& font : p.fonts) {
      int32_t size = 0;
      const uint8_t* data = PRE_FindInBuffer(pack.data(), uint32_t(pack.size()), font.c_str(), &size);
      ASSERT_NE(data, nullptr) << p.name << " " << font;
      // The value font is printed at full scale only on these screens: single-size glyphs.
      const std::vector<uint8_t> want = font == "q7font3.fnt" ? Fnt_Encode(FntWriter_DemoFull(1, 0x80D0F0))
                                                              : ReadFile(root + "/data/" + font);
      EXPECT_EQ(std::vector<uint8_t>(data, data + size), want) << p.name << " " << font;
    }
  }
  const std::vector<uint8_t> symbol = ReadFile(root + "/data/qevsymbol.fnt");
  EXPECT_EQ(symbol, Fnt_Encode(FrontendWriter_SymbolFont()));
}

TEST(SymbolFont, EachButtonCapNamesTheKeyOfItsPadButton) {
  // Glyphs A..D stand for codes 12, 9, 11 and 10: pad buttons 0 (key A),
  // 2 (key D), 3 (Enter) and 1 (key S). A cap's letter is its dark ink
  // inside the rim; its count is the demo font's ink of that letter.
  const FntFont symbol = FrontendWriter_SymbolFont();
  const FntFont letters = FntWriter_DemoFull(1, 0xF0F0F0);
  auto inner = [](const FntGlyph& g) {
    int32_t n = 0;
    for (int32_t y = 1; y + 1 < g.height; y++)
      for (int32_t x = 1; x + 1 < g.width; x++) n += g.pixels[size_t(y * g.width + x)] == 2;
    return n;
  };
  auto ink = [&](char c) {
    const FntGlyph& g = letters.glyphs[size_t(c - 'A')];
    int32_t n = 0;
    for (uint8_t v : g.pixels) n += v == 1;
    return n;
  };
  const struct {
    char glyph, key;
  } caps[] = {{'A', 'A'}, {'B', 'D'}, {'C', 'E'}, {'D', 'S'}};
  for (const auto& c : caps) EXPECT_EQ(inner(symbol.glyphs[size_t(c.glyph - 'A')]), ink(c.key)) << c.glyph;
}

TEST(SymbolFont, TheLettersOfACombinationAreItsDirectionsAndButtons) {
  const FntFont symbol = FrontendWriter_SymbolFont();
  const FntFont letters = FntWriter_DemoFull(1, 0xF0F0F0);
  ASSERT_EQ(symbol.glyphs.size(), letters.glyphs.size());
  auto glyph = [&](char c) -> const FntGlyph& { return symbol.glyphs[size_t(c - 'A')]; };
  // A..L are drawn anew, each unlike the others; the rest of the mapping stays.
  for (char c = 'A'; c <= 'L'; c++) {
    EXPECT_NE(glyph(c).pixels, letters.glyphs[size_t(c - 'A')].pixels) << c;
    for (char d = 'A'; d < c; d++) EXPECT_NE(glyph(c).pixels, glyph(d).pixels) << c << d;
  }
  for (size_t i = 12; i < letters.glyphs.size(); i++) EXPECT_EQ(symbol.glyphs[i].pixels, letters.glyphs[i].pixels);
  // Up (G) and down (H), left (E) and right (F), and the diagonals J up-left,
  // I up-right, K down-left, L down-right mirror each other.
  EXPECT_EQ(Flipped(glyph('G'), true), glyph('H').pixels);
  EXPECT_EQ(Flipped(glyph('E'), false), glyph('F').pixels);
  EXPECT_EQ(Flipped(glyph('J'), false), glyph('I').pixels);
  EXPECT_EQ(Flipped(glyph('J'), true), glyph('K').pixels);
  EXPECT_EQ(Flipped(glyph('I'), true), glyph('L').pixels);
  // The up arrow's tip is the topmost ink, in the middle column.
  const FntGlyph& up = glyph('G');
  int32_t top = -1, topX = -1;
  for (int32_t y = 0; y < up.height && top < 0; y++)
    for (int32_t x = 0; x < up.width; x++)
      if (up.pixels[size_t(y * up.width + x)] != 0 && top < 0) {
        top = y;
        topX = x;
      }
  EXPECT_LE(top, 1);
  EXPECT_GE(topX, up.width / 2 - 1);
  EXPECT_LE(topX, up.width / 2 + 1);
}
