/*
 * Feeds synthetic button words and raw stick bytes to the pad code and checks the per-button
 * records that come out. One 32-bit word carries both pads, the first in the low 16 bits and the
 * second in the high 16. Records persist between reads, so a test's result depends on the order
 * and number of its updates. The fixture resets the records and keeps the two level globals that
 * govern mirroring, because the pad code reads them as shared state.
 */
#include <gtest/gtest.h>

#include "game/engine/pad.h"
#include "game/skater/career.h"
#include "game/world/main.h"
#include "tests/engine_basics/report_capture.h"

namespace {

// Starts each test with digital pads, no level flip and one player, then puts the two globals back
// so that other suites see their former values.
class PadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Pad_ResetAll();
    for (PadRecord& p : PadRecords) p.type = PAD_TYPE_DIGITAL;
    savedFlip = LevelFlipFlag;
    savedCount = PlayerCount;
    LevelFlipFlag = 0;
    PlayerCount = 1;
  }
  void TearDown() override {
    LevelFlipFlag = savedFlip;
    PlayerCount = savedCount;
    Pad_ResetAll();
  }
  // One frame of the level loop with the given pad words.
  static void Frame(uint32_t words) {
    // Save, update and restore run in this order as one unit. The mirroring test goes through
    // here, while tests that need no flip call the update directly.
    Pad_SaveButtonState();
    Pad_UpdateFromWords(words);
    Pad_RestoreButtonState();
  }
  uint32_t savedFlip = 0;
  int32_t savedCount = 0;
};

// Masks for the first pad; shift left by 16 to address the second.
constexpr uint32_t kCross = 0x0040, kLeft = 0x8000, kRight = 0x2000, kL1 = 0x0004, kR1 = 0x0008;

TEST_F(PadTest, HoldAndReleaseCounts) {
  const PadButton& b = PadRecords[0].buttons[PAD_CROSS];
  for (int i = 0; i < 3; ++i) Pad_UpdateFromWords(kCross);
  EXPECT_EQ(b.held, 1);
  EXPECT_EQ(b.pressed, 1);
  EXPECT_EQ(b.heldCount, 3u);
  // The read that sees the press counts as 0, so three held reads give heldCount 3 but
  // readsSincePress 2.
  EXPECT_EQ(b.readsSincePress, 2u);
  Pad_UpdateFromWords(0);
  EXPECT_EQ(b.held, 0);
  // The press flag is a latch: letting go does not drop it, and readsSincePress keeps counting
  // through the release.
  EXPECT_EQ(b.pressed, 1);
  EXPECT_EQ(b.heldCount, 0u);
  EXPECT_EQ(b.releasedCount, 1u);
  EXPECT_EQ(b.readsSincePress, 3u);
  EXPECT_EQ(PadRecords[1].buttons[PAD_CROSS].held, 0);
}

TEST_F(PadTest, ClearedPressStaysClearWhileHeld) {
  Pad_UpdateFromWords(kCross);
  Pad_ClearPressed(&PadRecords[0]);
  Pad_UpdateFromWords(kCross);
  // A read with the button still down must not raise the flag again; only a release followed by a
  // new press does. The hold count goes on to 2, so clearing touches the flag alone.
  EXPECT_EQ(PadRecords[0].buttons[PAD_CROSS].pressed, 0);
  EXPECT_EQ(PadRecords[0].buttons[PAD_CROSS].heldCount, 2u);
  Pad_UpdateFromWords(0);
  Pad_UpdateFromWords(kCross);
  EXPECT_EQ(PadRecords[0].buttons[PAD_CROSS].pressed, 1);
}

TEST_F(PadTest, EveryBitDrivesItsRecordOnBothPads) {
  // Entry i is the mask that drives record i, so the order of this table is the order of the
  // button records.
  const uint16_t bits[PAD_READ_BUTTONS] = {0x0010, 0x0080, 0x0020, 0x0040, 0x0004, 0x0001, 0x0008, 0x0002,
                                           0x8000, 0x2000, 0x1000, 0x4000, 0x0200, 0x0400, 0x0800, 0x0100};
  for (int pad = 0; pad < NUMPADS; ++pad) {
    for (int i = 0; i < PAD_READ_BUTTONS; ++i) {
      Pad_ResetAll();
      Pad_UpdateFromWords(uint32_t(bits[i]) << (16 * pad));
      for (int j = 0; j < PAD_BUTTONS; ++j) {
        EXPECT_EQ(PadRecords[pad].buttons[j].held, j == i ? 1 : 0) << pad << " " << i << " " << j;
        EXPECT_EQ(PadRecords[1 - pad].buttons[j].held, 0);
      }
      // A read that finds a button up raises releasedCount, so 0 here shows that the read never
      // stepped this record.
      EXPECT_EQ(PadRecords[pad].buttons[16].releasedCount, 0u);  // 16..19 untouched
    }
  }
}

TEST_F(PadTest, LevelFlipMirrorsOnePlayerOnly) {
  LevelFlipFlag = 1;
  // With the flip on, left lands in the right record and R1 in the L1 record.
  Frame(kLeft | kR1);
  EXPECT_EQ(PadRecords[0].buttons[PAD_RIGHT].held, 1);
  EXPECT_EQ(PadRecords[0].buttons[PAD_LEFT].held, 0);
  EXPECT_EQ(PadRecords[0].buttons[PAD_L1].held, 1);
  EXPECT_EQ(PadRecords[0].buttons[PAD_R1].held, 0);
  Frame(kLeft | kR1);
  EXPECT_EQ(PadRecords[0].buttons[PAD_RIGHT].heldCount, 2u);  // each record keeps its counts
  Frame(kRight | kL1);
  EXPECT_EQ(PadRecords[0].buttons[PAD_LEFT].held, 1);
  EXPECT_EQ(PadRecords[0].buttons[PAD_R1].held, 1);
  EXPECT_EQ(PadRecords[0].buttons[PAD_RIGHT].held, 0);

  Pad_ResetAll();
  // The flip flag is still 1 here; the second player alone turns mirroring off, for both pads.
  PlayerCount = 2;
  Frame(kLeft | kR1 | (kLeft << 16));
  EXPECT_EQ(PadRecords[0].buttons[PAD_LEFT].held, 1);
  EXPECT_EQ(PadRecords[0].buttons[PAD_R1].held, 1);
  EXPECT_EQ(PadRecords[1].buttons[PAD_LEFT].held, 1);

  Pad_ResetAll();
  PlayerCount = 1;
  LevelFlipFlag = 0;
  Frame(kLeft);
  EXPECT_EQ(PadRecords[0].buttons[PAD_LEFT].held, 1);
}

TEST_F(PadTest, AxisRule) {
  struct Case {
    int32_t raw, want;
  };
  // Values 32 either side of the centre 128 still give 0, and the rest is stretched to reach 127
  // at the ends. For 192, 64 - 32 = 32 of the remaining 95 gives 32 * 127 / 95 = 42. Input beyond
  // 0..255 is held to the end values.
  const Case cases[] = {{160, 0}, {96, 0}, {128, 0}, {192, 42}, {64, -42}, {255, 127}, {0, -127}, {300, 127}, {-3, -127}};
  for (const Case& c : cases) EXPECT_EQ(Pad_ScaleAxis(c.raw, 0, 255, 128), c.want) << c.raw;
  EXPECT_EQ(Pad_ScaleAxis(10, 0, 255, 32), 0);
}

TEST_F(PadTest, AnalogStickDrivesDirections) {
  PadRecords[1].type = PAD_TYPE_ANALOG;
  PadRawSticks[1][2] = 0;    // left stick horizontal: full left
  PadRawSticks[1][3] = 255;  // left stick vertical: full down
  // The word is empty, so directions held after this read can come only from the stick.
  Pad_UpdateFromWords(0);
  EXPECT_EQ(PadRecords[1].axes[PAD_AXIS_LEFT_H], -127);
  EXPECT_EQ(PadRecords[1].axes[PAD_AXIS_LEFT_V], 127);
  EXPECT_EQ(PadRecords[1].buttons[PAD_LEFT].held, 1);
  EXPECT_EQ(PadRecords[1].buttons[PAD_DOWN].held, 1);
  EXPECT_EQ(PadRecords[1].buttons[PAD_UP].held, 0);
  EXPECT_EQ(PadRecords[0].axes[PAD_AXIS_LEFT_H], 0);
  // TearDown does not write these shared bytes itself, so they are zeroed here; EXPECT failures
  // above do not stop the test from getting this far.
  PadRawSticks[1][2] = PadRawSticks[1][3] = 0;
}

TEST_F(PadTest, ReadAllMarksDigitalPads) {
  // Set to analog first, so that the change to digital is visible.
  PadRecords[0].type = PAD_TYPE_ANALOG;
  EXPECT_EQ(Pad_ReadAll(), 0);
  EXPECT_EQ(PadRecords[0].type, PAD_TYPE_DIGITAL);
  EXPECT_EQ(PadRecords[1].type, PAD_TYPE_DIGITAL);
  // One release counted means that the call also ran one update over the records.
  EXPECT_EQ(PadRecords[0].buttons[PAD_CROSS].releasedCount, 1u);
}

TEST_F(PadTest, QueriesAndInit) {
  EXPECT_EQ(Pad_AnyPressed(), 0);
  Pad_UpdateFromWords(0x0100u << 16);  // Select does not count
  EXPECT_EQ(Pad_AnyPressed(), 0);
  Pad_UpdateFromWords(0x0800u << 16);  // Start does
  EXPECT_EQ(Pad_AnyPressed(), 1);
  EXPECT_EQ(Pad_HasVibration(), 0);
  // Must exist before the calls below, since lines are collected only while it is alive.
  ReportCapture reports;
  Pad_Init();
  Pad_Init();
  EXPECT_TRUE(reports.Has("Control system already initialised"));
  // Start was held by the last update, so 0 shows that initialising clears the records.
  EXPECT_EQ(PadRecords[1].buttons[PAD_START].held, 0);  // reset
}

}  // namespace
