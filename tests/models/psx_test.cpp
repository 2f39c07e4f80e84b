// Model-file processing: fix-ups, palettes, skater models, part lists and
// refused files.
#include "game/editor/EditorGlobal.h"
#include "game/engine/m3d.h"
#include "game/engine/m3dinit.h"
#include "pc/fixmath.h"
#include "pc/wingl.h"
#include "tests/models/models_fixture.h"

namespace {
// Loads small generated model files and compares the processed image with the values worked out by
// hand from the file's layout. The file tests share one path: build a psxw::File, store it,
// request it, run Spool_Sync, then read the region's bytes through U16 and U32, which need no
// alignment. Other tests call the palette, part-list and fog functions directly. Settings the
// loader takes from globals, such as DefaultLodDistance or the cheats, have to be in place before
// the load.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
}  // namespace

using Psx = ModelsFixture;

// The box has 8 vertices and 6 faces, and so 8 + 6 = 14 normals. Behind the 28-byte header come
// vertices and normals of 8 bytes each, which puts the first face at 28 + 64 + 112 = 204; its
// record is 32 bytes long, as are the next ones read here.
TEST_F(Psx, FixupsRewriteModelsOnce) {
  psxw::File f = Small(0x81);
  psxw::Model& m = f.models[0];
  m.flags = 0;         // old-style box: reported, processed as usual
  m.lodDistance = -1;  // takes the default distance
  m.faces[0].flags = 0x0081;            // textured, opaque: 0x80 toggled off
  m.faces[1].flags = 0x0040 | 0x0010;   // semi-transparent triangle
  m.faces[1].v[2] = 5;
  m.faces[1].colour = 0xAA112233;       // byte 11 cleared (no colour-table flag)
  m.faces[2].flags = 0x0023 | 0x0080;   // tiled: window word from the record
  m.faces[2].texture = 0;
  m.vertices[3].flags = 0x02;           // a cache reference to vertex 6
  m.vertices[3].y = 6;
  m.vertices[0].flags = 0x01;
  f.items.push_back(psxw::Item{});
  WriteModel("fix", f);
  DefaultLodDistance = 6000;
  const int32_t r = Spool_PSX("fix", 0, 0, 1);
  Spool_Sync();
  ASSERT_EQ(SpoolRegions[r].state, SPOOL_STATE_PROCESSED);
  EXPECT_TRUE(Saw("Old-style bounding box found"));
  const uint8_t* model = Spool_ModelAt(r, 0);
  EXPECT_EQ(int16_t(U16(model + 24)), 6000);
  const uint8_t* v3 = model + 28 + 8 * 3;
  // The reference to vertex 6 now fills the vertex's first word as a byte offset, 6 x 8 = 48. The
  // shift drops the low three bits, so they are not compared.
  EXPECT_EQ(U32(v3) >> 3, 6u);
  const uint8_t* n3 = model + 28 + 8 * 8 + 8 * 3;  // nn = nv + nf: vertex normals take the caching
  EXPECT_EQ(U16(n3 + 6) & 0x02, 0x02);
  EXPECT_EQ(U32(n3) >> 3, 6u);
  EXPECT_EQ(U16(model + 28 + 8 * 8 + 6) & 0x01, 0x01);
  const uint8_t* face = model + 28 + 8 * 8 + 8 * 14;
  EXPECT_EQ(U16(face), 0x0001);                 // 0x80 toggled off
  // Face normals follow the 8 vertex normals, so face 0 uses normal 8, at byte 64.
  EXPECT_EQ(U16(face + 12), (8 + 0) * 8);       // normal index made a byte offset
  const TextureRecord* rec = Spool_FindTexture(0x81);
  EXPECT_EQ(GameMem_Ptr<TextureRecord>(U32(face + 16)), rec);
  const uint8_t* tri = face + 32;
  EXPECT_EQ(U16(tri), 0x0050);  // semi-transparent: 0x80 not toggled
  EXPECT_EQ(tri[7], 5);
  EXPECT_EQ(tri[11], 0);
  const uint8_t* tiled = tri + 32;
  EXPECT_EQ(U32(tiled + 28), rec->window);
  // For the 8 x 4 texture the height gives 0xF8 << 2 = 0x3E0 and the width 0xF8 >> 3 = 0x1F, so
  // the word is 0xE20003FF.
  EXPECT_EQ(rec->window, 0xE2000000u | ((uint32_t(-4) & 0xF8) << 2) | ((uint32_t(-8) & 0xF8) >> 3));
  EXPECT_EQ(SpoolRegions[r].partCount, 1);
  EXPECT_EQ(SpoolRegions[r].fixupFlag, 1);
  const SpoolRegion& reg = SpoolRegions[r];
  EXPECT_EQ(reg.items[0].mNext, &reg.items[1]);
  EXPECT_EQ(reg.items[1].mNext, nullptr);
  EXPECT_EQ(reg.items[1].mRegion, r);
  // A second processing is refused instead of shifting and toggling again.
  EXPECT_EQ(Spool_ProcessPSX(r), 1);
  EXPECT_TRUE(Saw("already processed"));
  EXPECT_EQ(U16(face + 12), 64);
}

TEST_F(Psx, PaletteKeyRule) {
  uint16_t plain[16], keyed[16];
  for (int i = 0; i < 16; i++) plain[i] = keyed[i] = uint16_t(i);
  // The one key colour becomes 0. Every other entry gains the top bit, even entry 0, whose 0 turns
  // into 0x8000 and so stays distinct from the key. Pal_Load rewrites the caller's array in place.
  keyed[5] = 0xFC1F;
  PaletteRecord* a = Pal_Load(1, plain, PAL_KIND_16, 1);
  PaletteRecord* b = Pal_Load(2, keyed, PAL_KIND_16, 1);
  for (int i = 0; i < 16; i++) EXPECT_EQ(plain[i], uint16_t(i | 0x8000)) << i;
  for (int i = 0; i < 16; i++) EXPECT_EQ(keyed[i], i == 5 ? 0 : uint16_t(i | 0x8000)) << i;
  EXPECT_EQ(a->slot, 1);
  EXPECT_EQ(b->slot, 2);
  EXPECT_EQ(b->clutWord, 128);
  PaletteRecord* c = Pal_Load(2, keyed, PAL_KIND_16, 1);
  EXPECT_EQ(Pal_Find(2), c);  // the later record wins
}

TEST_F(Psx, PaletteSlotsRunOutWithAFailure) {
  // Of the 80 slots set up by the fixture, 1 to 79 are handed out and slot 0 is held back.
  for (int i = 1; i < 80; i++) EXPECT_EQ(Pal_Alloc256(), i);
  EXPECT_EQ(Pal_Alloc256(), -1);
  EXPECT_TRUE(Saw("Run out of 256 colour palettes"));
  // The 256-colour palettes have used up the slots, which leaves none for a 16-colour palette
  // either.
  EXPECT_EQ(Pal_AllocClutWord(), -1);
  // A palette loaded without a slot holds slot 0, which freeing never hands out.
  uint16_t colours[256] = {};
  PaletteRecord* p = Pal_Load(9, colours, PAL_KIND_256, 1);
  EXPECT_EQ(p->slot, 0);
  Pal_FreeUnused();
  EXPECT_EQ(Pal256Free[0], 0);
  EXPECT_EQ(Pal_Alloc256(), -1);
  Pal_Free16(0);  // slot 0's word names no slot that can be freed
  EXPECT_EQ(Pal16Free[0], 0);
  EXPECT_TRUE(Saw("Couldn't deallocate 16 colour palette"));
}

TEST_F(Psx, FreeUnusedKeepsUsedPalettes) {
  uint16_t a[16] = {}, b[16] = {}, c[16] = {};
  PaletteRecord* used = Pal_Load(1, a, PAL_KIND_16, 1);
  Pal_Load(2, b, PAL_KIND_16, 1);
  Pal_Load(3, c, PAL_KIND_16, 1);
  // Set by hand, since no texture refers to these palettes. The other two keep a count of 0 and
  // are freed, which returns slot 2 and leaves one record's 28 bytes in PaletteMemory.
  used->useCount = 1;
  Pal_FreeUnused();
  EXPECT_EQ(PaletteList, used);
  EXPECT_EQ(used->next, nullptr);
  EXPECT_EQ(Pal16Free[used->slot], 0);
  EXPECT_EQ(Pal16Free[2], 1);
  EXPECT_EQ(PaletteMemory, 28);
}

TEST_F(Psx, GreyingReplacesPaletteColoursExceptInBits) {
  WriteModel("greyed", Small(0x91, 0x7091));
  WriteModel("bits", Small(0x92, 0x7092));
  Career.mCheats[13].mValue = 1;
  LevelTextureLoad = 1;
  // Leaving early is harmless to later tests: SetUp clears the cheat values and LevelTextureLoad
  // again.
  if (Career_GetCheat(13) == 0) GTEST_SKIP() << "cheat 13 is not on by its value byte";
  Spool_PSX("greyed", 0, 0, 1);
  Spool_PSX("bits", 0, 0, 1);
  Spool_Sync();
  uint16_t colours[16];
  Pal_GetColours(Pal_Find(0x7091), colours);
  // 0x4210 is 16 in each of the three 5-bit channels, a mid grey. The palette in \"bits\" keeps
  // its own 0x1234, with the top bit added as for any loaded colour that is not the key.
  EXPECT_EQ(colours[0], 0x4210 | 0x8000);
  Pal_GetColours(Pal_Find(0x7092), colours);
  EXPECT_EQ(colours[0], 0x1234 | 0x8000);
}

TEST_F(Psx, SkaterModelsGetTheirOwnChecksumsAndNames) {
  WriteModel("skater", psxw::DemoSkater());
  const int32_t a = Spool_LoadSkaterModel("skater", 0);
  const int32_t b = Spool_LoadSkaterModel("skater", 1);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_NE(a, b);
  // The skater number replaces the first letter, so one file can fill two regions and a repeated
  // request finds the right one.
  EXPECT_STREQ(SpoolRegions[a].name, "0kater");
  EXPECT_STREQ(SpoolRegions[b].name, "1kater");
  EXPECT_EQ(Spool_LoadSkaterModel("skater", 1), b);
  EXPECT_NE(Spool_FindTexture(0x5C000001u), nullptr);
  // The file has a single texture, so this second record belongs to skater 1, whose checksum is 5
  // higher.
  EXPECT_NE(Spool_FindTexture(0x5C000001u + 5), nullptr);
  const SpoolRegion& r = SpoolRegions[a];
  // Compacted: the colour chunk, the terminator, the part checksums, the texture list.
  const uint8_t* at = r.data + U32(r.data + 4);
  EXPECT_EQ(U32(at), psxw::TAG_RGBS);
  EXPECT_EQ(r.colours, at + 8);
  // Steps over the chunk's tag and length words and then its contents.
  at += 8 + U32(at + 4);
  EXPECT_EQ(U32(at), 0xFFFFFFFFu);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(r.modelChecksums), at + 4);
  EXPECT_EQ(r.modelChecksums[0], 0xC5000001u);
  EXPECT_EQ(r.partCount, 4);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(r.textureList), at + 4 + 16);
  // The image ends after the terminator (4 bytes), four part checksums (16) and the texture list
  // (8: a count and one entry).
  EXPECT_EQ(r.size, uint32_t(at + 4 + 16 + 8 - r.data));
  EXPECT_EQ(r.animations, nullptr);
  EXPECT_EQ(r.hierarchy, nullptr);
  // The texture still has its texels after the image behind the list went.
  const TextureRecord* rec = Spool_FindTexture(0x5C000001u);
  ASSERT_NE(Tex_OwnerTexture(rec), nullptr);
  EXPECT_NE(Tex_OwnerTexture(rec)->pixels, nullptr);
  // The pixels lie outside the game's arena, so shrinking or freeing the image cannot take them
  // away.
  EXPECT_FALSE(GameMem_Contains(Tex_OwnerTexture(rec)->pixels, 1));
  ClearRegion(a, 1, 0);
  ClearRegion(b, 1, 0);
  EXPECT_EQ(Spool_FindTexture(0x5C000001u), nullptr);
}

TEST_F(Psx, AnimationFileKeepsOnlyTheWantedAnimations) {
  psxw::File f;
  std::vector<psxw::Anim> anims(5);
  for (size_t i = 0; i < anims.size(); i++) {
    anims[i].frames = uint32_t(i + 1);
    // Animation i has 8 x (i + 1) bytes filled with 0x10 + i, so both its length and its contents
    // tell which one was kept.
    anims[i].bytes.assign(8 * (i + 1), uint8_t(0x10 + i));
  }
  f.chunks.push_back(psxw::AnimChunk(anims));
  f.chunks.push_back(psxw::HierChunk({0, 0}));
  WriteModel("anims_fe", f);
  const int32_t r = Spool_LoadModelPSX("anims_fe", 0);
  ASSERT_GE(r, 0);
  const SpoolRegion& reg = SpoolRegions[r];
  // The chunk area starts at byte 12: the tag, then the length at 16, then the animation data at
  // 20. Offsets in the table count from that data.
  ASSERT_EQ(reg.animations, reg.data + 20);
  EXPECT_EQ(U32(reg.data + 12), psxw::TAG_ANIM);
  const uint8_t* t = reg.animations;
  EXPECT_EQ(U32(t), 5u);
  // The count word and five 8-byte entries take 44 bytes. The kept animations of 8, 16 and 24
  // bytes then start at 44, 52 and 68, and the hierarchy follows at 44 + 48 = 92.
  const uint32_t table = 4 + 8 * 5;
  EXPECT_EQ(U32(t + 4), table);
  EXPECT_EQ(U32(t + 12), table + 8);
  EXPECT_EQ(U32(t + 20), table + 24);
  EXPECT_EQ(U32(t + 28), 0u);  // animation 3 left out
  EXPECT_EQ(U32(t + 32), 0u);
  EXPECT_EQ(U32(t + 36), 0u);
  EXPECT_EQ(t[U32(t + 20)], 0x12);
  EXPECT_EQ(reg.hierarchy, t + table + 48);
  EXPECT_EQ(reg.state, SPOOL_STATE_DIRECT);
}

TEST_F(Psx, PartListLines) {
  // The prefix matches in either case, and a name ends at a space, tab or line end. The last line
  // has no second underscore, hence no name, and is skipped.
  char text[] = "; header\r\nXPART_arm_leftarm 1 2\r\nxpart_leg_rightleg\tx\nnothing here\nxpart_noname\n";
  char* names[4] = {};
  char* pieces[4] = {};
  int32_t count = 0;
  Spool_ParsePartList(text, sizeof(text), "x", names, pieces, &count, 4);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(pieces[0], "arm");
  EXPECT_STREQ(names[0], "leftarm");
  EXPECT_STREQ(pieces[1], "leg");
  EXPECT_STREQ(names[1], "rightleg");
  char full[] = "xpart_a_b\nxpart_c_d\nxpart_e_f\n";
  // The arrays are said to hold two entries, so the third part is reported and dropped instead of
  // written past the limit.
  Spool_ParsePartList(full, sizeof(full), "x", names, pieces, &count, 2);
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(Saw("Too many pieces in x.psh"));
  Write("data/skater.psh", psxw::PartList("skater", {{"body", "torso"}, {"board", "deck"}}));
  char* buffer = Spool_LoadPartList("skater", names, pieces, &count, 4);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(names[1], "deck");
  Mem_Free(buffer);
}

TEST_F(Psx, FogShiftsAndAspect) {
  struct Case {
    // The shift is 12 minus the power of two: 2048 is 2 to the 11th and gives 1, 16384 is 2 to the
    // 14th and gives -2.
    int32_t range, shift;
  } cases[] = {{2048, 1}, {4096, 0}, {16384, -2}, {8192, -1}};
  for (const Case& c : cases) {
    M3d_SetFog(0, 1000, c.range);
    EXPECT_EQ(M3dRenderState.fogShiftSetting, c.shift) << c.range;
    EXPECT_EQ(M3dRenderState.farClip, 1000 + c.range);
  }
  M3d_SetFog(0, 1000, 3000);
  EXPECT_TRUE(Saw("Fogging range must be a power of two"));
  EXPECT_EQ(M3dRenderState.fogShiftSetting, 0);
  // The screen size is global and is put back at the end. The checks between are all EXPECT, which
  // carry on after a failure; an ASSERT would return before the restore.
  const uint32_t w = ScreenWidth, h = ScreenHeight;
  ScreenWidth = 240;
  ScreenHeight = 240;
  M3d_SetAspect(0, 0);
  EXPECT_EQ(M3dRenderState.projScaleX, 4096);
  // 4096 x 4/3, cut to a whole number, for a square screen.
  EXPECT_EQ(M3dRenderState.projScaleY, 5461);
  ScreenWidth = 800;
  ScreenHeight = 480;
  M3d_Init();
  EXPECT_EQ(M3dRenderState.projScaleX, 5120);
  EXPECT_EQ(M3dRenderState.farClip, 8048);
  EXPECT_EQ(M3dCameraFog.fogShift, 1);
  EXPECT_EQ(M3dRenderState.fogColour, 0x80000000u);
  EXPECT_EQ(WibbleTable[0][10], 0);
  // The row number scales the sine by sixteenths, so row 0 is flat and row 15 reaches 15/16 of it.
  EXPECT_EQ(WibbleTable[15][16], int16_t((15 * Math_SinFixed(1024)) >> 4));
  ScreenWidth = w;
  ScreenHeight = h;
}

TEST_F(Psx, ZoneGridFromAnEnvironment) {
  WriteModel("park", psxw::DemoPark());
  Spool_PSX("park", 1, 0, 1);
  Spool_Sync();
  const int32_t r = Spool_FindRegion("park");
  ASSERT_GE(r, 0);
  ASSERT_EQ(M3dZoneGrid.present, 1);
  EXPECT_EQ(M3dZoneGrid.nx, 12);
  EXPECT_EQ(M3dZoneGrid.cellSize, 500 << 12);
  const uint32_t* cell = M3dZone_Cell(0, 0);
  ASSERT_NE(cell, nullptr);
  // A cell is a list of item references in game memory, ended by a zero word.
  EXPECT_EQ(GameMem_Ptr<CItem>(cell[0]), &SpoolRegions[r].items[0]);  // the floor is everywhere
  int n = 0;
  while (cell[n]) n++;
  EXPECT_GE(n, 2);
  ClearRegion(r, 1, 0);
  EXPECT_EQ(M3dZoneGrid.present, 0);
  EXPECT_EQ(M3dZone_Cell(0, 0), nullptr);
}

// Every case is a file that must be refused whole, leaving the region free.
TEST_F(Psx, BadFilesAreRefused) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture anything.
    void (*spoil)(std::vector<uint8_t>&, const psxw::File&);
  };
  auto put = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  (void)put;
  const Case cases[] = {
      {"truncated", [](std::vector<uint8_t>& b, const psxw::File&) { b.resize(b.size() - 20); }},
      {"model offset", [](std::vector<uint8_t>& b, const psxw::File& f) {
         const uint32_t v = 0x7FFFFFF0u;
         // The model table follows the 12-byte header, the 36-byte items and a count word: with
         // one item, the first offset is at byte 52.
         std::memcpy(&b[12 + 36 * f.items.size() + 4], &v, 4);
       }},
      {"chunk offset", [](std::vector<uint8_t>& b, const psxw::File&) {
         const uint32_t v = uint32_t(b.size() + 100);
         std::memcpy(&b[4], &v, 4);
       }},
      {"no terminator", [](std::vector<uint8_t>& b, const psxw::File&) {
         uint32_t at;
         std::memcpy(&at, &b[4], 4);
         // A chunk as long as the whole file carries the walk past its end before a terminator is
         // met.
         const uint32_t tag = 99, len = uint32_t(b.size());
         std::memcpy(&b[at], &tag, 4);
         std::memcpy(&b[at + 4], &len, 4);
       }},
      {"texture index", [](std::vector<uint8_t>& b, const psxw::File& f) {
         // the first face's texture index
         uint32_t mo;
         std::memcpy(&mo, &b[12 + 36 * f.items.size() + 4], 4);
         const uint32_t v = 7;
         // The first face is 204 bytes into the model and its texture index 16 further on. Index 7
         // is out of range, as the file lists one texture.
         std::memcpy(&b[mo + 28 + 8 * 8 + 8 * 14 + 16], &v, 4);
       }},
      {"item model", [](std::vector<uint8_t>& b, const psxw::File&) { b[12 + 22] = 9; }},
  };
  for (const Case& c : cases) {
    psxw::File f = Small(0xB1);
    std::vector<uint8_t> bytes = psxw::Write(f);
    c.spoil(bytes, f);
    WriteBytes("data/bad.psx", bytes.data(), bytes.size());
    const int32_t r = Spool_PSX("bad", 0, 0, 1);
    // The request succeeds even for a bad file, because the region is claimed before the contents
    // are read. The refusal shows only after Spool_Sync.
    ASSERT_GE(r, 0) << c.what;
    Spool_Sync();
    EXPECT_EQ(SpoolRegions[r].name[0], 0) << c.what;
    EXPECT_EQ(SpoolRegions[r].data, nullptr) << c.what;
    EXPECT_EQ(Spool_FindTexture(0xB1), nullptr) << c.what;
    EXPECT_TRUE(Saw("PSX bad refused")) << c.what;
    // Without this, the next case could pass on the message left by the one before.
    ClearLines();
  }
  EXPECT_EQ(Used(), 0);
}
