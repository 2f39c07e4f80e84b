// The credits: the reader's tags, line splits and ends over a table of
// files, the scroll rates, and the scrolling screen read back from its PNG.
#include <string>

#include "game/screens/Credits.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

using Lines = std::vector<CreditsParsedLine>;

// The length comes from the string, so the reader gets no closing NUL and a file without '#' ends
// exactly after its last character.
Lines Parse(const std::string& text) {
  return Credits_ParseLines(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Flattens the parsed lines into one string for comparison. A '|' closes each line, so an empty
// line shows as an empty field: "ONE\r\n\r\n#" gives "ONE||". The font mark comes before the kind
// mark, which makes a bitmap in the alternate font "F:B:BOTH|".
std::string Texts(const Lines& lines) {
  std::string out;
  for (const CreditsParsedLine& l : lines) {
    if (l.alternateFont) out += "F:";
    out += l.kind == CREDITS_BITMAP ? "B:" : l.kind == CREDITS_MUSIC ? "M:" : "";
    if (l.kind == CREDITS_MUSIC) out += std::to_string(l.group) + "," + std::to_string(l.index);
    out += l.text;
    out += "|";
  }
  return out;
}

class CreditsTest : public FrontendTest {};

TEST_F(CreditsTest, ReaderTable) {
  const std::string sixty(60, 'A');
  struct Case {
    const char* what;
    std::string file;
    std::string lines;
  };
  const Case cases[] = {
      {"plain lines", "ONE\r\nTWO\r\n#", "ONE|TWO|"},
      {"the line before '#' directly after its CR LF is shown", "ONE\r\nLAST\r\n#", "ONE|LAST|"},
      {"'#' right after the text", "ONE\r\nLAST#MORE", "ONE|LAST|"},
      {"an empty line before '#'", "ONE\r\n\r\n#", "ONE||"},
      {"'#' at the start", "#ONE", ""},
      {"no '#': the file's end ends it", "ONE\r\nTWO", "ONE|TWO|"},
      {"a CR at the very end", "ONE\r", "ONE|"},
      {"tags", "@F  TITLE\r\n@b LOGO.BMP\r\n@M2 3\r\n@f12@B BOTH\r\n#", "F:TITLE|B:LOGO.BMP|M:2,3|F:B:BOTH|"},
      {"an unknown tag is text", "@X HELLO\r\n#", "@X HELLO|"},
      {"a cue whose group is not 0..3 is text", "@M7 1 CUE\r\n#", "@M7 1 CUE|"},
      {"a cue cut by the end", "@M2", "@M2|"},
      {"a tag mark alone at the end", "@", "@|"},
      {"60 characters: 49 and 11", sixty + "\r\n#", std::string(49, 'A') + "|" + std::string(11, 'A') + "|"},
  };
  for (const Case& c : cases) EXPECT_EQ(Texts(Parse(c.file)), c.lines) << c.what;
  // The "@X HELLO" case in the table is what leaves this message, so the check has to follow the
  // loop.
  EXPECT_TRUE(Saw("unknown credits tag X"));
  // At most 1000 lines.
  std::string many;
  for (int i = 0; i < 1200; ++i) many += "L\r\n";
  EXPECT_EQ(Parse(many).size(), 1000u);
}

TEST_F(CreditsTest, ScrollsAt15PixelsASecondAnd4TimesWithDown) {
  CreditsList list;
  list.mTotalHeight = 10000;
  list.mScroll = 0;
  TickCounters.total.store(500);
  list.mLastTick = 500;
  // The clock counts 60 ticks a second and mScroll counts quarter pixels: 60 ticks at 15 pixels a
  // second add 60 to mScroll, which is 15 after the division by 4.
  TickCounters.total.store(560);  // one second
  EXPECT_TRUE(list.Scroll());
  EXPECT_EQ(list.mScroll / 4, 15);
  // Down held for the next 60 ticks adds 60 pixels, four times 15, so the total is 75. Once it is
  // released, the following second adds 15 again and gives 90.
  Hold(0, PAD_DOWN, true);
  TickCounters.total.store(620);
  list.Scroll();
  EXPECT_EQ(list.mScroll / 4, 15 + 60);
  Hold(0, PAD_DOWN, false);
  TickCounters.total.store(680);
  list.Scroll();
  EXPECT_EQ(list.mScroll / 4, 15 + 60 + 15);
  // Past the end the list is done.
  list.mTotalHeight = 80;
  // The list already stands at 90 pixels, beyond the new height of 80, so this call has to report
  // the end.
  TickCounters.total.store(680 + 60);
  EXPECT_FALSE(list.Scroll());
}

TEST_F(CreditsTest, LinesAreStackedByTheirHeights) {
  WriteRaw("credits.txt", [] {
    const std::string t = "@F  TOP\r\n\r\n@M2 3\r\nLAST\r\n#";
    return std::vector<uint8_t>(t.begin(), t.end());
  }());
  // Line heights are measured with these fonts, so both have to be there before Load stacks the
  // lines.
  Font* normal = AddFont(TestFont(49), "q7font2.fnt");
  Font* alternate = AddFont(TestFont(49), "q7font1.fnt");
  ASSERT_TRUE(normal && alternate);
  CreditsList list;
  list.Load("credits.txt");
  ASSERT_EQ(list.mCount, 4);
  const int32_t w = CreditsNormalFont.GetStringHeight("W") + 2;
  EXPECT_EQ(list.mLines[0]->mY, 0);
  EXPECT_EQ(list.mLines[1]->mY, list.mLines[0]->mHeight);
  EXPECT_EQ(list.mLines[1]->mHeight, w);  // an empty line is as high as "W"
  // Height 0 keeps the cue from leaving a gap in the shown text.
  EXPECT_EQ(list.mLines[2]->mHeight, 0);  // the cue
  auto* cue = dynamic_cast<CreditsMusicLine*>(list.mLines[2]);
  ASSERT_NE(cue, nullptr);
  EXPECT_EQ(cue->mGroup, 2u);
  EXPECT_EQ(cue->mIndex, 3u);
  EXPECT_EQ(list.mTotalHeight, list.mLines[3]->mY + list.mLines[3]->mHeight);
  // -1024 quarter pixels put the start 256 pixels before the first line.
  EXPECT_EQ(list.mScroll, -1024);
  // The cue plays once it comes within 256 pixels of the top.
  cue->Update(cue->mY - 256);
  EXPECT_EQ(cue->mState, 0u);
  // The limit is exact: at 256 the state stays 0, and one pixel further it goes to 2 and the track
  // is logged.
  cue->Update(cue->mY - 255);
  EXPECT_EQ(cue->mState, 2u);
  EXPECT_TRUE(Saw("playing music track 2,3"));
  Font_Unload("q7font2.fnt");
  Font_Unload("q7font1.fnt");
}

}  // namespace

TEST(CreditsModuleTest, TheDescriptorHoldsTheIdentityAndTheMainFunction) {
  // The four words hold function addresses first and last, with zeros between them.
  uintptr_t descriptor[4] = {};
  Credits_FillModuleInfo(descriptor);
  EXPECT_EQ(descriptor[0], reinterpret_cast<uintptr_t>(&Credits_ModuleIdentity));
  EXPECT_EQ(descriptor[1], 0u);
  EXPECT_EQ(descriptor[2], 0u);
  EXPECT_EQ(descriptor[3], reinterpret_cast<uintptr_t>(&Credits_Main));
  int32_t x = 0;
  EXPECT_EQ(Credits_ModuleIdentity(&x), &x);
}
