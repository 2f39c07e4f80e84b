// Trick scripts and the trick table, byte for byte as worked out by hand.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/content/trick_asm.h"
#include "tools/content/tricks_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Unlike the trigger file, trick scripts have no padding: operands follow the code byte directly,
// words are little-endian at any offset and strings end with one NUL. So 10001, which is 0x2711,
// becomes 0x11, 0x27 right after the 13. Operands may be parted by spaces or commas, and END is
// written only where the source has it.
TEST(TrickAsm, CommandsAndOperandsByteForByte) {
  struct Case {
    const char* source;
    Bytes bytes;
  };
  const Case cases[] = {
      {"NAME \"Kickflip\"\nPOINTS 100\nADDTRICK\nEND",
       {11, 'K', 'i', 'c', 'k', 'f', 'l', 'i', 'p', 0, 10, 100, 0, 12, 7}},
      {"WAITFRAME 10001", {13, 0x11, 0x27}},
      {"WAITFRAME -3", {13, 0xFD, 0xFF}},
      {"SETVEL 1, -2, 300", {15, 1, 0, 0xFE, 0xFF, 0x2C, 0x01}},
      {"IFSTATE 8 0x1234", {76, 8, 0x34, 0x12}},
      {"IFFAST 20 513", {71, 20, 0, 0x01, 0x02}},
      {"LIPSND 1 2 3 4", {79, 1, 0, 2, 0, 3, 0, 4, 0}},
      {"MANUAL 1\nSETBYTE 255", {82, 1, 89, 255}},
      {"FLAGS 0x8000", {88, 0x00, 0x80}},
      {"DBNAME \"{fs Grind}\"", {80, '{', 'f', 's', ' ', 'G', 'r', 'i', 'n', 'd', '}', 0}},
      {"GETUP ; comment\n\n  END", {49, 7}},
  };
  for (const Case& c : cases) EXPECT_EQ(trickasm::Assemble(c.source, 0).bytes, c.bytes) << c.source;
}

TEST(TrickAsm, LabelsAreFileOffsetsFromTheBase) {
  // At base 100: start 100 (GOTO, 3 bytes), loop 103 (WAIT), 104 GOSUB loop,
  // 107 RANDOMGOTO start loop (3 + 4 bytes).
  const trickasm::Program p =
      trickasm::Assemble("start: GOTO loop\nloop:\nWAIT\nGOSUB loop\nRANDOMGOTO start loop\nEND", 100);
  EXPECT_EQ(p.labels.at("start"), 100u);
  EXPECT_EQ(p.labels.at("loop"), 103u);
  // GOTO loop refers forward, to a label not yet placed when the line is read, and still gets 103.
  // RANDOMGOTO writes its number of targets as a word before them: 57, then 2, then 100 and 103.
  const Bytes want = {21, 103, 0, 22, 61, 103, 0, 57, 2, 0, 100, 0, 103, 0, 7};
  EXPECT_EQ(p.bytes, want);
}

TEST(TrickAsm, EveryCommandHasTheLengthOfTheTable) {
  // Lengths by code from the command table (0: undefined).
  int len[90] = {};
  for (int c : {2, 3, 7, 12, 19, 20, 22, 26, 28, 30, 32, 34, 44, 48, 49, 50, 51, 53, 59, 60, 62, 70, 74, 77, 86, 87})
    len[c] = 1;
  for (int c : {82, 85, 89}) len[c] = 2;
  for (int c : {1,  9,  10, 13, 14, 16, 17, 18, 21, 24, 25, 27, 29, 31, 33, 35, 36, 37, 38, 39, 40, 41,
                42, 45, 46, 47, 52, 54, 58, 61, 63, 64, 65, 66, 67, 68, 73, 75, 78, 81, 83, 84, 88})
    len[c] = 3;
  len[76] = 4;
  for (int c : {23, 55, 71, 72}) len[c] = 5;
  for (int c : {15, 43, 56, 69}) len[c] = 7;
  len[79] = 9;
  int defined = 0;
  for (const trickasm::Command& c : trickasm::Commands()) {
    defined++;
    std::string src = c.mnemonic;
    // The source line is made from the operand kinds. A text "ab" gives 1 + 3 = 4 bytes with its
    // NUL, a target list of two gives 1 + 2 + 4 = 7, and otherwise each b gets a byte value and
    // each other kind a word value.
    int want = len[c.code];
    const std::string kinds = c.operands;
    if (kinds == "t") {
      src += " \"ab\"";
      want = 4;
    } else if (kinds == "r") {
      src += " 0 0";
      want = 7;
    } else {
      for (char k : kinds) src += k == 'b' ? " 1" : " 2";
    }
    EXPECT_EQ(trickasm::Assemble(src, 0).bytes.size(), size_t(want)) << c.mnemonic;
  }
  EXPECT_EQ(defined, 85);  // 1..89 without 4, 5, 6, 8
}

TEST(TrickAsm, FaultsAreRefused) {
  for (const char* bad : {"NOPE", "POINTS", "POINTS 1 2", "GOTO nowhere", "MANUAL 256", "POINTS 70000",
                          "NAME unquoted", "a:\na:\nEND", "NAME \"open"}) {
    EXPECT_THROW(trickasm::Assemble(bad, 0), std::invalid_argument) << bad;
  }
  // One byte at base 32767 would end at 32768, past what a signed 16-bit offset can hold.
  EXPECT_THROW(trickasm::Assemble("END", 32767), std::invalid_argument);
}

TEST(TricksWriter, SectionsKeyTablesAndScriptsAsLaidOut) {
  tricksw::TrickSet set;
  set.code = "flip: POINTS 100\nEND\nbail: GETUP\nEND\n";
  set.allTricks = {{{tricksw::B_UP, tricksw::B_FLIP}, "flip", 0x1010}};
  set.roster[3] = {{{tricksw::B_FLIP}, "flip", 0x8000}};
  set.alternate = {};
  set.grindDefault = "flip";
  set.bails = {"bail", "bail"};
  const Bytes img = tricksw::Write(set);
  // Header 14, section 0 at 14 (40 bytes), 1 at 54 (416), 2 at 470 (4),
  // 3 at 474 and 4 at 1498 (1024 each), 5 at 2522 (one 5-word entry + end:
  // 12 bytes), 6 at 2534 (2), roster tables from 2536: 2 bytes each but
  // table 3 (at 2542) 10 (one 4-word entry + end), so the code starts at
  // 2536 + 19 * 2 + 10 = 2584; flip at 2584, bail at 2588.
  const tricksw::Layout l = tricksw::ReadLayout(img);
  // Each section starts where the one before ends: 14 + 40 = 54, 54 + 416 = 470, 470 + 4 = 474 and
  // so on. Section 6 is only its end word, as the alternate table is empty.
  const uint16_t want[7] = {14, 54, 470, 474, 1498, 2522, 2534};
  for (int i = 0; i < 7; i++) EXPECT_EQ(l.section[i], want[i]) << i;
  ASSERT_EQ(img.size(), 2584u + 4 + 2);
  // Words are read as signed, so 0x8000 comes back as -32768; r3 below casts its value the same
  // way.
  auto word = [&](uint32_t at) { return int(int16_t(img[at] | img[at + 1] << 8)); };
  EXPECT_EQ(word(14), 2536);
  EXPECT_EQ(word(14 + 2 * 3), 2542);
  EXPECT_EQ(word(14 + 2 * 4), 2552);
  EXPECT_EQ(word(54), 2584);
  // Section 1 has 416 / 2 = 208 words; the first and the last are checked, and both hold the
  // default grind's script.
  EXPECT_EQ(word(54 + 2 * 207), 2584);
  EXPECT_EQ(word(470), 2588);
  EXPECT_EQ(word(472), 2588);
  EXPECT_EQ(word(474), 0);
  EXPECT_EQ(word(1498), 0);
  // An entry is the number of keys, the keys, the script's file offset and the value; a 0 where
  // the next count would be ends the table.
  const int all[] = {2, 1, 10, 2584, 0x1010, 0};
  for (int i = 0; i < 6; i++) EXPECT_EQ(word(2522 + 2 * uint32_t(i)), all[i]);
  EXPECT_EQ(word(2534), 0);
  const int r3[] = {1, 10, 2584, int(int16_t(0x8000)), 0};
  for (int i = 0; i < 5; i++) EXPECT_EQ(word(2542 + 2 * uint32_t(i)), r3[i]);
  const Bytes code = {10, 100, 0, 7, 49, 7};
  EXPECT_EQ(Bytes(img.begin() + 2584, img.end()), code);
}

TEST(TricksWriter, FaultsAreRefused) {
  tricksw::TrickSet set;
  set.code = "a: END";
  set.allTricks = {{{}, "a", 0}};
  EXPECT_THROW(tricksw::Write(set), std::invalid_argument);
  // Five keys in one entry are refused, like none at all above; the next case names a label the
  // code does not define.
  set.allTricks = {{{1, 2, 3, 4, 5}, "a", 0}};
  EXPECT_THROW(tricksw::Write(set), std::invalid_argument);
  set.allTricks = {{{1}, "b", 0}};
  EXPECT_THROW(tricksw::Write(set), std::invalid_argument);
  set.allTricks = {};
  // The sections before the roster tables already take over 2500 bytes, so 31000 more push the
  // image past 32767.
  set.code = "a: NAME \"" + std::string(31000, 'x') + "\"\nEND";
  EXPECT_THROW(tricksw::Write(set), std::invalid_argument);
}

}  // namespace

#include "tools/content/skater_writer.h"
#include "tools/content/trickset.h"

namespace {

TEST(DemoTrickSet, AnimsExistAndBailsGetUp) {
  for (uint16_t a : trickset::DemoAnims()) EXPECT_LT(a, skaterw::ANIM_SLOTS) << a;
  const tricksw::TrickSet set = trickset::Demo();
  // At base 0 the labels are direct indexes into p.bytes, which the walk below relies on.
  const trickasm::Program p = trickasm::Assemble(set.code, 0);
  ASSERT_EQ(set.bails.size(), size_t(trickset::BAIL_TYPES));
  // Every bail script ends GETUP, END.
  for (const std::string& b : set.bails) {
    size_t i = p.labels.at(b);
    uint8_t last = 0;
    // The walk goes command by command, since a plain search for the byte 7 could stop inside an
    // operand. `last` keeps the code of the command before END; a script that is only END leaves
    // it 0 and fails.
    while (p.bytes[i] != 7) {
      last = p.bytes[i];
      bool found = false;
      for (const trickasm::Command& c : trickasm::Commands()) {
        if (c.code != p.bytes[i]) continue;
        found = true;
        size_t len = 1;
        for (const char* k = c.operands; *k; k++) {
          if (*k == 't') {
            while (p.bytes[i + len]) len++;
            len++;
          } else {
            len += *k == 'b' ? 1 : 2;
          }
        }
        i += len;
        break;
      }
      // Without a known length i would not move on and the loop would never end, so an unknown
      // code stops the test.
      ASSERT_TRUE(found);
    }
    EXPECT_EQ(last, 49) << b;
  }
  for (const auto& table : set.roster) EXPECT_FALSE(table.empty());
  EXPECT_FALSE(set.alternate.empty());
  const std::vector<uint8_t> image = tricksw::Write(set);
  EXPECT_LT(image.size(), 32767u);
}

}  // namespace
