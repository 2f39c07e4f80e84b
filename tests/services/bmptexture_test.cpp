// Model textures rebuilt from bitmap files found by texture checksum.
#include <string>
#include <vector>

#include "game/engine/palette.h"
#include "game/frontend/front.h"
#include "game/skater/career.h"
#include "tests/images/image_fixture.h"

namespace {

class BmpTexture : public ImageTest {
 protected:
  // The sector buffer is allocated before any test reads the free byte count. Otherwise the first
  // file open would lower that count and look like a leak.
  void SetUp() override {
    ImageTest::SetUp();
    // File access keeps a block of its own from its first open on.
    FileIO_AllocSectorBuffer();
  }
  // The cheat value and the level loading flag are globals that outlive a test. Left set, they
  // would make later loads grey.
  void TearDown() override {
    Career.mCheats[13].mValue = 0;
    LevelTextureLoad = 0;
    GameMode = GAMEMODE_NONE;
    ImageTest::TearDown();
  }
  // A loaded texture whose palette has that kind (0: no palette record).
  static TextureRecord* Texture(uint32_t checksum, uint8_t paletteKind) {
    TextureRecord* t = Spool_NewTexture(checksum);
    if (paletteKind) {
      // Heap blocks are 4-aligned; the record holds host pointers.
      auto* raw = static_cast<uint8_t*>(Mem_Alloc(sizeof(PaletteRecord) + 8, 1, 1));
      // Rounds up to the next multiple of 8: a block at 0x1004 gives 0x100B, masked to 0x1008. The
      // shift is at most 7 bytes, so the 8 spare bytes keep the whole record inside the block.
      auto* pal = reinterpret_cast<PaletteRecord*>((reinterpret_cast<uintptr_t>(raw) + 7) & ~uintptr_t(7));
      *pal = PaletteRecord{};
      pal->kind = paletteKind;
      // The record refers to its palette by game memory offset, not by host pointer.
      t->palette = GameMem_Offset(pal);
    }
    return t;
  }
};

TEST_F(BmpTexture, RebuildsTheTextureFromTheFileAndFreesTheImage) {
  TextureRecord* rec = Texture(0x5150A001u, PAL_KIND_256);
  WriteBmp("logo2.bmp", Picture(64, 32));
  const uint32_t freeBefore = Mem_GetFreeBytes(1);
  Main_LoadBMPTexture(0x5150A001u, "logo2.bmp");
  // An unchanged count means the load gave back all it took from this heap, the file image
  // included.
  EXPECT_EQ(Mem_GetFreeBytes(1), freeBefore);
  D3DTexture* t = Tex_OwnerTexture(rec);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width, 64);
  EXPECT_EQ(t->height, 32);
  EXPECT_FALSE(Saw("not eight bits"));
  EXPECT_FALSE(Saw("not four bits"));
  EXPECT_EQ(t->flags & TEXF_GREY, 0u);

  // A second load rebuilds the same device texture from the new file.
  WriteBmp("logo3.bmp", Picture(128, 64));
  Main_LoadBMPTexture(0x5150A001u, "logo3.bmp");
  // The pointer must stay the same while the size goes from 64x32 to 128x64, so whoever holds the
  // device texture sees the new image.
  EXPECT_EQ(Tex_OwnerTexture(rec), t);
  EXPECT_EQ(t->width, 128);
  EXPECT_EQ(Mem_GetFreeBytes(1), freeBefore);
}

TEST_F(BmpTexture, DepthIsCheckedAgainstThePalette) {
  WriteBmp("eight.bmp", Picture(32, 32, 8));
  WriteBmp("four.bmp", Picture(32, 32, 4));
  struct Case {
    uint8_t kind;
    const char* file;
    const char* report;  // null: none
  } cases[] = {
      {PAL_KIND_256, "eight.bmp", nullptr},
      {PAL_KIND_256, "four.bmp", "  four.bmp not eight bits!"},
      {PAL_KIND_16, "four.bmp", nullptr},
      {PAL_KIND_16, "eight.bmp", "  eight.bmp not four bits!"},
      {0, "four.bmp", nullptr},
  };
  // Incremented before use, so the five cases get 0x7001 to 0x7005, and the mismatched rows are
  // 0x7002 and 0x7004.
  uint32_t checksum = 0x7000;
  for (const Case& c : cases) {
    // Reports pile up across loads: without this, the "not eight bits" of the second case would
    // fail the third.
    DebugCapture::Lines().clear();
    Texture(++checksum, c.kind);
    Main_LoadBMPTexture(checksum, c.file);
    const std::string what = std::string(c.file) + " kind " + std::to_string(c.kind);
    if (c.report) {
      EXPECT_TRUE(Saw(c.report)) << what;
    }
    // The report must name the depth the palette wants, so the opposite wording is ruled out even
    // when a report is due.
    EXPECT_FALSE(Saw(c.kind == PAL_KIND_256 ? "not four bits" : "not eight bits")) << what;
    if (!c.report) {
      EXPECT_FALSE(Saw("not eight bits")) << what;
      EXPECT_FALSE(Saw("not four bits")) << what;
    }
  }
  // A file of the right depth builds its texture; after the report a file of
  // the wrong depth is refused and the texture keeps its image.
  EXPECT_NE(Tex_OwnerTexture(Spool_FindTexture(0x7001)), nullptr);
  // Each case has a fresh record, so null shows that the refused load built nothing.
  EXPECT_EQ(Tex_OwnerTexture(Spool_FindTexture(0x7002)), nullptr);
  EXPECT_EQ(Tex_OwnerTexture(Spool_FindTexture(0x7004)), nullptr);
}

TEST_F(BmpTexture, UnknownTextureReadsNoFileAndMissingFileChangesNothing) {
  WriteBmp("logo1.bmp", Picture(32, 32));
  const uint32_t freeBefore = Mem_GetFreeBytes(1);
  Main_LoadBMPTexture(0xDEAD0001u, "logo1.bmp");
  // Opening this file would report "Bad Size", as the known texture below shows, so silence proves
  // the checksum is looked up first.
  Main_LoadBMPTexture(0xDEAD0002u, "absent.bmp");
  EXPECT_FALSE(Saw("Bad Size"));  // no file was opened
  EXPECT_EQ(Mem_GetFreeBytes(1), freeBefore);

  TextureRecord* rec = Texture(0xDEAD0003u, PAL_KIND_256);
  // Measured again because the new palette record has itself taken heap memory.
  const uint32_t freeWithRecord = Mem_GetFreeBytes(1);
  Main_LoadBMPTexture(0xDEAD0003u, "absent.bmp");
  EXPECT_TRUE(Saw("Bad Size returned from FileIO_Open"));
  EXPECT_EQ(Tex_OwnerTexture(rec), nullptr);
  EXPECT_EQ(Mem_GetFreeBytes(1), freeWithRecord);
}

TEST_F(BmpTexture, ShortOrDamagedFilesAreRefusedSafely) {
  TextureRecord* rec = Texture(0xBAD0u, PAL_KIND_256);
  const uint32_t freeBefore = Mem_GetFreeBytes(1);
  struct Case {
    const char* file;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"tiny.bmp", {'B', 'M', 1, 2}},
      {"cut.bmp", {}},
  };
  // A whole 8-bit file cut off inside its palette.
  std::vector<uint8_t> whole = Bmp_Encode(Picture(32, 32));
  // With the usual 14 and 40 byte headers the palette starts at byte 54, so 60 bytes leave one and
  // a half of its four-byte entries.
  cases[1].bytes.assign(whole.begin(), whole.begin() + 60);
  for (const Case& c : cases) {
    WriteRaw(c.file, c.bytes);
    Main_LoadBMPTexture(0xBAD0u, c.file);
    EXPECT_EQ(Mem_GetFreeBytes(1), freeBefore) << c.file;
  }
  // Four bytes end before the header's bit depth field, and such a file is reported as a depth
  // mismatch.
  EXPECT_TRUE(Saw("  tiny.bmp not eight bits!"));
  (void)rec;
}

TEST_F(BmpTexture, GreyWhileALevelLoadsWithTheCheat) {
  TextureRecord* rec = Texture(0x6E40u, PAL_KIND_256);
  WriteBmp("grey.bmp", Picture(32, 32));
  Main_LoadBMPTexture(0x6E40u, "grey.bmp");
  D3DTexture* t = Tex_OwnerTexture(rec);
  ASSERT_NE(t, nullptr);
  // Either switch alone must leave the texture in colour. The load above, which also creates the
  // texture, covers both being off.
  struct Case {
    uint8_t cheat, loading;
    bool grey;
  } cases[] = {{0, 1, false}, {1, 0, false}, {1, 1, true}};
  for (const Case& c : cases) {
    Career.mCheats[13].mValue = c.cheat;
    LevelTextureLoad = c.loading;
    // Cleared so that a flag found afterwards can only come from this load.
    t->flags &= ~uint32_t(TEXF_GREY);
    Main_LoadBMPTexture(0x6E40u, "grey.bmp");
    EXPECT_EQ((t->flags & TEXF_GREY) != 0, c.grey) << int(c.cheat) << int(c.loading);
  }
}

}  // namespace
