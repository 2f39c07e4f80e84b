// The park map, its piece tables and the park save image.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorPieces2.h"
#include "game/engine/mem.h"
#include "game/engine/item.h"
#include "game/engine/spool.h"
#include "game/frontend/front.h"
#include "game/skater/career.h"
#include "tests/editor/editor_fixture.h"
#include "tests/engine_basics/report_capture.h"
#include "tests/support/model_region.h"

namespace {

// A park image assembled by hand from the layout: header, cells, gaps and
// high scores, every cell empty with one slot.
struct ImageBuilder {
  // The whole image as it would lie in a save. Tests patch single bytes through the offset helpers
  // and pass the length separately, so a claimed length can be shorter than this buffer.
  std::vector<uint8_t> b;
  int32_t cells;
  // Lays down the parts in file order: a 12-byte header, 8 bytes a cell, ten gaps of 36 bytes and
  // eight scores of 8 bytes. That makes 436 bytes besides the cells, so the 30 x 30 park needs 436
  // + 7200 = 7636 and fits the default 7680.
  ImageBuilder(uint32_t version, uint32_t size, uint32_t theme, size_t bytes = 7680) : b(bytes, 0) {
    Put32(0, version);
    Put32(4, size);
    Put32(8, theme);
    // A size index of 5 or more would read past the grid table, so it gets no cells. The image can
    // still be built that way, which the refusal test needs.
    cells = size < 5 ? int32_t(ParkGridSizes[size][0] * ParkGridSizes[size][1]) : 0;
    for (int32_t i = 0; i < cells; i++) {
      for (int32_t k = 0; k < 5; k++) b[size_t(12 + 8 * i + k)] = 255;
      // The low three bits of this word are the slot count, and slot 0's rotation starts at bit 3.
      // A plain 1 therefore means one slot, not turned; a count of 0 would get the image refused.
      Put16(size_t(12 + 8 * i + 6), 1);
    }
    // In version 20005 the kind sits above the low four bits of a 16-bit word, and 128 marks a
    // free gap. The older layout has only the top half of byte 8 for it, so its gaps start as kind
    // 0.
    for (int32_t g = 0; g < 10; g++) {
      if (version == 20005)
        Put16(Gap(g) + 8, 128u << 4);
      else
        b[Gap(g) + 8] = 0;  // a four-bit kind cannot say 128
    }
    // Three full letters, because a 20005 image with shorter initials has that score reset on
    // reading.
    for (int32_t s = 0; s < 8; s++) std::memcpy(&b[Score(s)], "ZZZ", 3);
  }
  size_t Cell(int32_t i) const { return size_t(12 + 8 * i); }
  size_t Gap(int32_t g) const { return size_t(12 + 8 * cells + 36 * g); }
  // Scores follow the gaps: 12 + 10 x 36 = 372 bytes, plus the cells. For 24 x 24 the first score
  // is at 372 + 4608 = 4980.
  size_t Score(int32_t s) const { return size_t(372 + 8 * cells + 8 * s); }
  void Put16(size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
  }
  void Put32(size_t at, uint32_t v) {
    Put16(at, v);
    Put16(at + 2, v >> 16);
  }
  uint32_t Get16(size_t at) const { return uint32_t(b[at] | b[at + 1] << 8); }
};

using ParkImage = EditorFixture;

// Checks the written layout byte by byte at every grid size, without the reader, so an error made
// alike in writer and reader can't hide here.
TEST_F(ParkImage, EmptyParkOfEachSizeWritesItsBufferSize) {
  const struct {
    int32_t size;
    int32_t bytes;
  } cases[] = {{0, 2560}, {1, 5120}, {2, 7680}, {3, 4864}, {4, 3328}};
  for (const auto& c : cases) {
    SetGrid(c.size);
    LevelGen_ResetParkMap(1);
    uint8_t* out = nullptr;
    EXPECT_EQ(LevelGen_WriteParkSave(&out), c.bytes) << c.size;
    EXPECT_EQ(LevelGen_ParkImageSize(c.size), c.bytes);
    ASSERT_NE(out, nullptr);
    const int32_t cells = int32_t(ParkGridSizes[c.size][0] * ParkGridSizes[c.size][1]);
    // The buffer may be larger than its contents: 24 x 24 fills 436 + 4608 = 5044 of its 5120
    // bytes.
    EXPECT_GE(c.bytes, 436 + 8 * cells);
    EXPECT_EQ(out[0] | out[1] << 8, 20005);
    EXPECT_EQ(out[4], c.size);
    for (int32_t i = 0; i < cells; i++) {
      for (int32_t k = 0; k < 5; k++) ASSERT_EQ(out[12 + 8 * i + k], 255) << i;
      ASSERT_EQ(out[12 + 8 * i + 6] | out[12 + 8 * i + 7] << 8, 1) << i;
    }
    const uint8_t* gaps = out + 12 + 8 * cells;
    for (int32_t g = 0; g < 10; g++) {
      // Bytes 8 and 9 of a gap hold the kind from bit 4 up, and the name begins at byte 11, which
      // leaves it 25 bytes up to the next gap.
      EXPECT_EQ((gaps[36 * g + 8] | gaps[36 * g + 9] << 8) >> 4, 128);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(gaps + 36 * g + 11)), "Gap " + std::to_string(g + 1));
    }
    for (int32_t s = 0; s < 8; s++) EXPECT_EQ(std::memcmp(out + 372 + 8 * cells + 8 * s, "AAA", 3), 0);
    Mem_Free(out);
  }
}

TEST_F(ParkImage, RoundTripAtEverySizeKeepsCellsGapsAndScores) {
  for (int32_t size = 0; size < 5; size++) {
    SetGrid(size);
    LevelGen_ResetParkMap(1);
    const int32_t lastCol = GridWidth - 1, lastRow = GridHeight - 1;
    Cell(0, 0) = ParkCell{{5, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, {1, 0, 0, 0, 0}, 1};
    // The last cell borders on the gaps, so a wrong cell count or stride shows up here first.
    // Repeating id 72 in two slots with different rotations also shows that slots are kept apart.
    Cell(lastCol, lastRow) = ParkCell{{72, 72, 98, 0xFFFF, 0xFFFF}, {0, 2, 3, 0, 0}, 3};
    ParkGap& g = ParkMap.mGaps[4];
    g = ParkGap{{0, uint8_t(lastCol)}, {0, 2}, {0, uint8_t(lastRow)}, {3, 1}, {1, 2}, {3, 0}, 23, "Over the pool", 7};
    Career.mHighScores[13][2] = HighScoreEntry{{'B', 'O', 'B'}, 4, 123456};
    uint8_t* out = nullptr;
    const int32_t bytes = LevelGen_WriteParkSave(&out);
    std::vector<uint8_t> image(out, out + bytes);
    Mem_Free(out);
    // The writer's buffer has been copied and freed, and the map is emptied, so the cells and gaps
    // checked below can only come from the image.
    LevelGen_ResetParkMap(1);
    int32_t readSize = -5, readTheme = -5;
    ASSERT_EQ(LevelGen_ReadParkSave(image.data(), uint32_t(image.size()), &readSize, &readTheme), 1);
    EXPECT_EQ(readSize, size);
    EXPECT_EQ(readTheme, 0);
    const ParkCell& a = Cell(0, 0);
    EXPECT_EQ(a.mId[0], 5);
    EXPECT_EQ(a.mRotation[0], 1);
    EXPECT_EQ(a.mSlotCount, 1);
    const ParkCell& z = Cell(lastCol, lastRow);
    EXPECT_EQ(z.mSlotCount, 3);
    EXPECT_EQ(z.mId[1], 72);
    EXPECT_EQ(z.mId[2], 98);
    EXPECT_EQ(z.mRotation[2], 3);
    EXPECT_EQ(z.mId[3], 0xFFFF);
    const ParkGap& r = ParkMap.mGaps[4];
    EXPECT_EQ(r.mKind, 23);
    EXPECT_EQ(r.mColumn[1], lastCol);
    EXPECT_EQ(r.mSlot[1], 2);
    EXPECT_EQ(r.mSide[0], 3);
    EXPECT_EQ(r.mEdgeStart[1], 2);
    EXPECT_EQ(r.mEdgeEnd[0], 3);
    EXPECT_EQ(r.mPointValueIndex, 7u);
    EXPECT_STREQ(r.mName, "Over the pool");
    EXPECT_EQ(std::memcmp(Career.mHighScores[13][2].mInitials, "BOB", 3), 0);
    EXPECT_EQ(Career.mHighScores[13][2].mScore, 123456u);
    EXPECT_EQ(Career.mHighScores[13][2].mSkater, 4);
  }
}

TEST_F(ParkImage, StoredIdBytesFollowTheTranslationList) {
  // Independent positions in the list: 5 -> 16, 19 -> 4 (its first of two),
  // 72 -> 128, the player-2 start 115 -> 145, the horse point 116 -> 146.
  Cell(0, 0) = ParkCell{{5, 19, 72, 115, 116}, {0, 0, 0, 0, 0}, 5};
  uint8_t* out = nullptr;
  LevelGen_WriteParkSave(&out);
  EXPECT_EQ(out[12], 16);
  EXPECT_EQ(out[13], 4);
  EXPECT_EQ(out[14], 128);
  EXPECT_EQ(out[15], 145);
  EXPECT_EQ(out[16], 146);
  Mem_Free(out);

  // The read direction, with bytes the writer would not choose. Id 19 stands in the list twice, at
  // 4 and 149, and both must read as 19.
  ImageBuilder im(20005, 1, 2);
  const uint8_t bytes[5] = {149, 145, 146, 2, 255};
  std::memcpy(&im.b[im.Cell(0)], bytes, 5);
  im.Put16(im.Cell(0) + 6, 5);
  ReportCapture reports;
  ASSERT_EQ(LevelGen_ReadParkSave(im.b.data(), uint32_t(im.b.size()), nullptr, nullptr), 1);
  EXPECT_EQ(Cell(0, 0).mId[0], 19);   // the second entry of 19
  EXPECT_EQ(Cell(0, 0).mId[1], 115);  // no piece row: the base id itself
  EXPECT_EQ(Cell(0, 0).mId[2], 116);
  EXPECT_EQ(Cell(0, 0).mId[3], 0);    // "high corner", an ordinary piece
  EXPECT_EQ(Cell(0, 0).mId[4], 0xFFFF);
  EXPECT_EQ(Cell(0, 0).mSlotCount, 5);
  EXPECT_TRUE(reports.Has("couldn't map piece 115 in TranslatePieceIn"));
  LevelGen_WriteParkSave(&out);
  EXPECT_EQ(out[13], 145);
  EXPECT_EQ(out[14], 146);
  // Loading and saving need not give the same bytes: 149 was read as 19, and 19 is written as its
  // first entry, 4.
  EXPECT_EQ(out[12], 4);
  Mem_Free(out);
  EXPECT_EQ(EditorIds.mStart[1], 115);
  EXPECT_EQ(EditorIds.mHorsePoint, 116);
}

TEST_F(ParkImage, RetiredEntriesAndBytesPastTheListReadAsEmptySlots) {
  ImageBuilder im(20005, 1, 0);
  const uint8_t bytes[5] = {0, 5, 206, 254, 16};  // 0 and 5 retired, 206 and 254 past the list
  std::memcpy(&im.b[im.Cell(3)], bytes, 5);
  im.Put16(im.Cell(3) + 6, 4);
  ASSERT_EQ(LevelGen_ReadParkSave(im.b.data(), uint32_t(im.b.size()), nullptr, nullptr), 1);
  const ParkCell& c = Cell(3, 0);
  for (int32_t k = 0; k < 4; k++) EXPECT_EQ(c.mId[k], 0xFFFF) << k;
  // Slot 4 lies past the stored count of 4 but is translated all the same, 16 giving id 5. The
  // count is kept as stored, although all four slots it covers came out empty.
  EXPECT_EQ(c.mId[4], 5);
  EXPECT_EQ(c.mSlotCount, 4);
}

// A piece with no counterpart at the new theme leaves an empty slot behind. The slots above it
// don't move down and the count stays 2, so the low quad keeps its slot and rotation.
TEST_F(ParkImage, FreeStandingObjectsAreLostAtAnotherTheme) {
  Cell(1, 1) = ParkCell{{21, 5, 0xFFFF, 0xFFFF, 0xFFFF}, {0, 2, 0, 0, 0}, 2};  // crate, low quad
  ReportCapture reports;
  LevelGen_RetranslateTheme(3);
  EXPECT_EQ(GenerateThemeNumber, 3);
  EXPECT_EQ(Cell(1, 1).mId[0], 0xFFFF);
  EXPECT_EQ(Cell(1, 1).mId[1], 5);
  EXPECT_EQ(Cell(1, 1).mRotation[1], 2);
  EXPECT_EQ(Cell(1, 1).mSlotCount, 2);
  EXPECT_TRUE(reports.Has("could not translate piece"));
}

TEST_F(ParkImage, UnfinishedGapIsSavedFreeAndTheTableKeepsIt) {
  ParkMap.mGaps[0].mKind = GAP_KIND_UNFINISHED;
  uint8_t* out = nullptr;
  LevelGen_WriteParkSave(&out);
  const uint8_t* gap = out + 12 + 8 * 576;
  EXPECT_EQ((gap[8] | gap[9] << 8) >> 4, 128);
  // Saving also changes the map in memory: the unfinished gap is free there afterwards, not just
  // in the image. The offset above uses 576 cells, the 24 x 24 grid.
  EXPECT_EQ(ParkMap.mGaps[0].mKind, GAP_KIND_FREE);
  Mem_Free(out);
}

TEST_F(ParkImage, OlderVersionGapsKeepFourBitKinds) {
  ImageBuilder im(20004, 0, 1);
  const size_t g = im.Gap(2);
  im.b[g + 0] = 3;
  im.b[g + 1] = 9;
  im.b[g + 4] = 4;
  im.b[g + 5] = 12;
  // Four bits each, lowest first: 0x2130 splits into 0, 3, 1, 2, that is start and end of the
  // first gap end, then of the second.
  im.Put16(g + 6, 0x2130);  // end 0: start 0, end 3; end 1: start 1, end 2
  // One byte packs two bits for each side and four for the kind: 2 + 12 + 176 = 0xBE. With no
  // second kind byte, the point value and the name sit one byte earlier than in version 20005, at
  // 9 and 10.
  im.b[g + 8] = uint8_t(2 | 3 << 2 | 0xB << 4);
  im.b[g + 9] = 14;
  std::memcpy(&im.b[g + 10], "Old gap name", 13);
  im.b[im.Cell(5)] = 16;
  // 1 + 16 = 17: one slot, with rotation 2 in slot 0.
  im.Put16(im.Cell(5) + 6, 1 | 2 << 3);
  std::memcpy(&im.b[im.Score(0)], "AB\0", 3);
  ReportCapture reports;
  int32_t size = -1, theme = -1;
  ASSERT_EQ(LevelGen_ReadParkSave(im.b.data(), uint32_t(im.b.size()), &size, &theme), 1);
  EXPECT_TRUE(reports.Has("OUTDATED SKATE PARK SAVE FILE VERSION"));
  EXPECT_EQ(size, 0);
  EXPECT_EQ(theme, 1);
  const ParkGap& r = ParkMap.mGaps[2];
  EXPECT_EQ(r.mKind, 0xB);
  EXPECT_EQ(r.mSide[0], 2);
  EXPECT_EQ(r.mSide[1], 3);
  EXPECT_EQ(r.mPointValueIndex, 14u);
  EXPECT_EQ(r.mEdgeEnd[0], 3);
  EXPECT_EQ(r.mEdgeStart[1], 1);
  EXPECT_EQ(r.mEdgeEnd[1], 2);
  EXPECT_STREQ(r.mName, "Old gap name");
  EXPECT_EQ(ParkMap.mCells[5].mId[0], 5);
  EXPECT_EQ(ParkMap.mCells[5].mRotation[0], 2);
  // The older layout copies its scores without the initials check.
  EXPECT_EQ(std::memcmp(Career.mHighScores[13][0].mInitials, "AB\0", 3), 0);
}

TEST_F(ParkImage, ShortInitialsBecomeAAAWithNoScore) {
  ImageBuilder im(20005, 1, 0);
  std::memcpy(&im.b[im.Score(1)], "JK\0", 3);
  im.Put32(im.Score(1) + 4, 9999);
  // An entry with full initials and a score beside the broken one, to show that the reset touches
  // only the entry at fault.
  im.Put32(im.Score(2) + 4, 500);
  ASSERT_EQ(LevelGen_ReadParkSave(im.b.data(), uint32_t(im.b.size()), nullptr, nullptr), 1);
  EXPECT_EQ(std::memcmp(Career.mHighScores[13][1].mInitials, "AAA", 3), 0);
  EXPECT_EQ(Career.mHighScores[13][1].mScore, 0u);
  EXPECT_EQ(std::memcmp(Career.mHighScores[13][2].mInitials, "ZZZ", 3), 0);
  EXPECT_EQ(Career.mHighScores[13][2].mScore, 500u);
}

// Each case breaks one rule of an otherwise good image. The slot counts matter most for the order
// of work: cell 575 is the last of 24 x 24, so a reader that stored cells while checking them
// would already have overwritten the piece at (2, 2).
TEST_F(ParkImage, BadImagesAreRefusedAndChangeNothing) {
  struct Case {
    const char* what;
    uint32_t version, size, theme;
    size_t bytes;
    int32_t badCell;  // cell given slot count 0 (-1 none)
    uint32_t badCount;
  };
  const Case cases[] = {
      {"unknown version", 20003, 1, 0, 7680, -1, 0},
      {"size index 5", 20005, 5, 0, 7680, -1, 0},
      {"theme 4", 20005, 1, 4, 7680, -1, 0},
      {"shorter than its cells", 20005, 2, 0, 436 + 8 * 900 - 1, -1, 0},
      {"shorter than a header", 20005, 1, 0, 11, -1, 0},
      {"slot count 0", 20005, 1, 0, 7680, 7, 0},
      {"slot count 6", 20005, 1, 0, 7680, 575, 6},
  };
  for (const Case& c : cases) {
    LevelGen_ResetParkMap(1);
    Cell(2, 2) = ParkCell{{5, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, {1, 0, 0, 0, 0}, 1};
    ParkMap.mGaps[0].mKind = 23;
    ImageBuilder im(c.version, c.size, c.theme);
    if (c.badCell >= 0) im.Put16(im.Cell(c.badCell) + 6, c.badCount);
    GenerateThemeNumber = 0;
    int32_t size = -1, theme = -1;
    ReportCapture reports;
    // The claimed length is passed, not the buffer's own, so the short cases never make the reader
    // leave real memory. The 30 x 30 case claims 7635 bytes, one less than it needs.
    EXPECT_EQ(LevelGen_ReadParkSave(im.b.data(), uint32_t(c.bytes), &size, &theme), 0) << c.what;
    // Both started at -1, so a refusal also fills them in: size index 1 and theme 0, not the
    // values in the bad header.
    EXPECT_EQ(size, 1) << c.what;
    EXPECT_EQ(theme, 0) << c.what;
    EXPECT_EQ(Cell(2, 2).mId[0], 5) << c.what;
    EXPECT_EQ(ParkMap.mGaps[0].mKind, 23) << c.what;
    EXPECT_FALSE(reports.text().empty()) << c.what;
  }
}

TEST_F(ParkImage, GapsOutsideTheParkAreFreedAndNamesCutToTheirField) {
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
  };
  // Each value is the first one out of range: columns and rows run 0 to 23 on this grid, slots 0
  // to 4 and point values 0 to 15. One bad field frees the gap, but the image as a whole is still
  // accepted.
  const Case cases[] = {
      {"column 24", 0, 24}, {"row 24", 5, 24}, {"slot 5", 2, 5}, {"point value 16", 10, 16},
  };
  for (const Case& c : cases) {
    ImageBuilder im(20005, 1, 0);
    const size_t g = im.Gap(0);
    im.Put16(g + 8, 23u << 4);
    im.b[g + c.at] = c.value;
    ASSERT_EQ(LevelGen_ReadParkSave(im.b.data(), uint32_t(im.b.size()), nullptr, nullptr), 1);
    EXPECT_EQ(ParkMap.mGaps[0].mKind, GAP_KIND_FREE) << c.what;
  }
  ImageBuilder im(20005, 1, 0);
  const size_t g = im.Gap(1);
  im.Put16(g + 8, 23u << 4);
  im.Put16(g + 6, 0x0004);  // edge start 4
  // Fills bytes 11 to 35, the whole field, so the next byte belongs to gap 4. The reader has to
  // stop at 25 characters and end the string itself; an overlong name does not free the gap.
  std::memset(&im.b[im.Gap(3) + 11], 'x', 25);  // no terminator in the field
  im.Put16(im.Gap(3) + 8, 23u << 4);
  ASSERT_EQ(LevelGen_ReadParkSave(im.b.data(), uint32_t(im.b.size()), nullptr, nullptr), 1);
  EXPECT_EQ(ParkMap.mGaps[1].mKind, GAP_KIND_FREE);
  EXPECT_EQ(ParkMap.mGaps[3].mKind, 23);
  EXPECT_EQ(std::strlen(ParkMap.mGaps[3].mName), 25u);
}

TEST_F(ParkImage, LoadedImageInTheCellMemoryIsParsedOrEmptied) {
  ImageBuilder good(20005, 0, 2);
  good.b[good.Cell(17)] = 16;
  // The image lies in the memory its own cells will be parsed into, and a parsed cell is larger
  // than its 8 stored bytes. State 3 says the memory holds such an unparsed image, state 2 that it
  // holds cells.
  std::memcpy(ParkMap.mCells, good.b.data(), 7680);
  ParkMap.mState = 3;
  int32_t size = -1, theme = -1;
  Editor_TakeLoadedPark(&size, &theme);
  EXPECT_EQ(ParkMap.mState, 2u);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(theme, 2);
  EXPECT_EQ(ParkMap.mCells[17].mId[0], 5);

  ImageBuilder bad(20003, 1, 0);
  std::memcpy(ParkMap.mCells, bad.b.data(), 7680);
  ParkMap.mState = 3;
  ReportCapture reports;
  Editor_TakeLoadedPark(&size, &theme);
  EXPECT_EQ(ParkMap.mState, 2u);
  EXPECT_TRUE(reports.Has("incorrect skate park version 20003"));
  // A refused image must not stay behind as raw bytes that would pass for cells, so every cell of
  // the grid is checked for the empty form.
  for (int32_t i = 0; i < 576; i++) {
    ASSERT_EQ(ParkMap.mCells[i].mId[0], 0xFFFF) << i;
    ASSERT_EQ(ParkMap.mCells[i].mSlotCount, 1) << i;
  }
}

using ParkTables = EditorFixture;

TEST_F(ParkTables, LookUps) {
  EXPECT_EQ(EditorPieces_Find(5), 0x04);
  EXPECT_EQ(EditorPieces_Find(98), 0x8B);
  EXPECT_EQ(EditorPieces_Find(72), 0x10);
  {
    ReportCapture reports;
    // A failed look-up still returns a usable row number, 3, so only the report tells it from a
    // hit. The model look-up below returns -1 instead.
    EXPECT_EQ(EditorPieces_Find(115), 3);
    EXPECT_TRUE(reports.Has("couldn't find piece 115 in EditorPieces.cpp"));
  }
  EXPECT_EQ(EditorPieces_FindModel(35, 0), 148);
  EXPECT_EQ(EditorPieces_FindModel(115, 0), -1);
  for (int32_t id : {118, 43, 21, 23, 42, 36}) EXPECT_EQ(EditorPieces_IsFixedPiece(id), 1) << id;
  EXPECT_EQ(EditorPieces_IsFixedPiece(35), 0);
  EXPECT_EQ(EditorIds.mRowCount, 149);
  EXPECT_EQ(EditorIds.mPit, 84);
  // side (89): 0x21, 0x00, 0x12, 0x33; rotation 1 reads link[(side - 1) & 3].
  EXPECT_EQ(GetPoolLink(89, 0, 0), 0x21);
  EXPECT_EQ(GetPoolLink(89, 0, 1), 0x33);
  EXPECT_EQ(GetPoolLink(89, 3, 1), 0x12);
  EXPECT_EQ(GetPoolLink(84, 2, 3), 0x44);
  EXPECT_EQ(GetPoolLink(5, 0, 0), 0);
  // Links meet when one has the other's two hex digits swapped: 0x21 fits 0x12 but not itself,
  // while 0x33 reads the same both ways. The value 0, which a piece without pool links gives, fits
  // against a pool edge too.
  EXPECT_EQ(EditorPieces_ConnectionsMatch(0x21, 0x12), 1);
  EXPECT_EQ(EditorPieces_ConnectionsMatch(0x21, 0x21), 0);
  EXPECT_EQ(EditorPieces_ConnectionsMatch(0, 0x44), 1);
  EXPECT_EQ(EditorPieces_ConnectionsMatch(0x33, 0x33), 1);
  ParkPieceCategories[3].mLastUsedId = 17;
  EditorPieces_SetTheme(1);
  // Changing the theme drops the last used piece of a category and puts its starting one back,
  // here 5 for 17.
  EXPECT_EQ(ParkPieceCategories[3].mLastUsedId, 5);
}

TEST_F(ParkTables, DefaultNameIsTheEmptyParkText) {
  Editor_SetParkName("Mine", 0);
  Editor_SetParkName(nullptr, 1);
  EXPECT_STREQ(ParkName, "empty park");
  EXPECT_EQ(ParkNameIsDefault, 1);
}

TEST_F(ParkTables, AllocAndFreeReportTheWrongState) {
  ReportCapture reports;
  // The fixture has already allocated the map, so this second call only reports. The same goes for
  // the second free below, after the first has left state 0 and no cells.
  Editor_AllocParkMap();
  EXPECT_TRUE(reports.Has("map already in memory"));
  Editor_FreeParkMap();
  EXPECT_EQ(ParkMap.mState, 0u);
  EXPECT_EQ(ParkMap.mCells, nullptr);
  Editor_FreeParkMap();
  EXPECT_TRUE(reports.Has("map already freed"));
}

// Two sunken models and one plain one, their items in a region.
TEST_F(ParkTables, HighFacesMoveTheSunkenGeneratedItems) {
  psxw::File f;
  // Bit 0x200 alone decides: the first and third models move, the second, with only 0x008, does
  // not.
  for (uint16_t flags : {uint16_t(0x200), uint16_t(0x008), uint16_t(0x208)}) {
    psxw::Model m = psxw::BoxModel(0, -10, 0, 10, 0, 10, 0x808080, -1, 0);
    m.flags = flags;
    f.models.push_back(m);
  }
  SpoolRegion& r = modelregion::Load(f, 5, "edit");
  std::vector<CItem> items(4);
  for (int32_t i = 0; i < 4; i++) {
    // The fourth item shares model 2, which has the flag, so only the generated item count of 3
    // can keep it from moving.
    items[i].mModelIndex = uint16_t(i < 3 ? i : 2);
    items[i].mLightRGB[0] = 10;
    items[i].mLightRGB[2] = 20;
  }
  r.items = items.data();
  r.itemCount = 4;
  ParkMap.mGeneratedItemCount = 3;  // the fourth is a "_W" item
  CustomParkActive = 1;
  EditorHighFaces = 0;
  Editor_ToggleHighFaces(0, 5);  // no change of state: nothing moves
  EXPECT_EQ(items[0].mLightRGB[0], 10);
  Editor_ToggleHighFaces(1, 5);
  EXPECT_EQ(EditorHighFaces, 1);
  // The light bytes wrap: 10 - 127 is stored as 139, and adding 127 on the way back gives 266,
  // stored as 10 again. No original value has to be kept, but a shift applied twice would be lost,
  // hence the check for a change of state.
  EXPECT_EQ(items[0].mLightRGB[0], uint8_t(10 - 127));
  EXPECT_EQ(items[0].mLightRGB[2], uint8_t(20 - 127));
  EXPECT_EQ(items[1].mLightRGB[0], 10);
  EXPECT_EQ(items[2].mLightRGB[2], uint8_t(20 - 127));
  EXPECT_EQ(items[3].mLightRGB[0], 10);
  Editor_ToggleHighFaces(0, 5);
  EXPECT_EQ(items[0].mLightRGB[0], 10);
  EXPECT_EQ(items[2].mLightRGB[2], 20);
  CustomParkActive = 0;
  // Without an active custom park the call does nothing, and even the state flag stays 0.
  Editor_ToggleHighFaces(1, 5);
  EXPECT_EQ(EditorHighFaces, 0);
  // The items belong to the local vector, so the region lets go of them before it is reset.
  r.items = nullptr;
  Mem_Free(r.data);
  Spool_ResetRegion(r);
}

}  // namespace
