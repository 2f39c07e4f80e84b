// The object-script assembler's byte layout.
#include <gtest/gtest.h>

#include <vector>

#include "tools/content/script_asm.h"

namespace {

TEST(ScriptAsm, WordsAreLittleEndian) {
  sasm::Script s;
  s.Cmd(sasm::WAIT, {3}).End();
  EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{0x80, 0x42, 3, 0, 0x00, 0x41}));
}

TEST(ScriptAsm, StringsEndWithANulAndPadToEven) {
  struct Case {
    const char* text;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"ab", {0xB0, 0x42, 'a', 'b', 0, 0}},
      {"abc", {0xB0, 0x42, 'a', 'b', 'c', 0}},
      {"", {0xB0, 0x42, 0, 0}},
  };
  for (const Case& c : cases) {
    sasm::Script s;
    s.Comment(c.text);
    EXPECT_EQ(s.Bytes(), c.bytes) << c.text;
  }
}

TEST(ScriptAsm, ThirtyTwoBitArgumentsGoOnTheFilesFourByteBoundary) {
  // In an object record the script starts 2 bytes past a boundary: the word
  // lands at 2, the value at 4 with no padding.
  sasm::Script record(2);
  record.ModelByChecksum(0x11223344);
  EXPECT_EQ(record.Bytes(), (std::vector<uint8_t>{0x2F, 0x21, 0x44, 0x33, 0x22, 0x11}));
  // From a boundary, two bytes of padding.
  sasm::Script aligned(0);
  aligned.ModelByChecksum(0x11223344);
  EXPECT_EQ(aligned.Bytes(), (std::vector<uint8_t>{0x2F, 0x21, 0, 0, 0x44, 0x33, 0x22, 0x11}));
}

TEST(ScriptAsm, TargetsAreThreeValuesFromOneBoundary) {
  sasm::Script s(0);
  s.Target(sasm::TARGET_ABS, 1, -2, 3);
  EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{0x20, 0x42, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0}));
}

TEST(ScriptAsm, ObjectRecordIsTheAnglesThenTheScript) {
  sasm::Script s;
  s.End();
  EXPECT_EQ(sasm::ObjectRecord(1, -1, 2, s), (std::vector<uint8_t>{1, 0, 0xFF, 0xFF, 2, 0, 0x00, 0x41}));
}

}  // namespace
