// The park built as a level: the generated model file installed as
// environment slot 0, its items, zones, index table and texture list, the
// region reused by a rebuild and cleared, and the draw distance.
#include "tests/editor/level_fixture.h"

namespace {

TEST_F(LevelBuild, EmptyParkForPlayIsFillersThenWallsWithFilledZones) {
  ASSERT_EQ(Editor_GenerateLevel(&g, 1), 1);
  ASSERT_GE(ParkMap.mGeneratedRegion, 0);
  const SpoolRegion& r = Edit();
  EXPECT_STREQ(r.name, "edit");
  // 144 pillar fillers on 24 x 24, then the four border walls of the "_W" file.
  EXPECT_EQ(ParkMap.mGeneratedItemCount, 144);
  EXPECT_EQ(r.itemCount, 148u);
  EXPECT_EQ(ParkMap.mLevelItemCount, 148u);
  const uint8_t* f = r.data;
  EXPECT_EQ(U32At(f), 0x20004u);
  EXPECT_EQ(U32At(f + 8), 148u);
  EXPECT_EQ(U32At(f + 12 + 36 * 148), 148u);  // model count
  EXPECT_EQ(r.modelTable[-1], 148u);
  // The zones packet, then the terminator, the index table and the textures.
  const uint8_t* packet = f + U32At(f + 4);
  EXPECT_EQ(U32At(packet), 10u);
  const uint32_t size = U32At(packet + 4) + 8;
  EXPECT_EQ(size, 6428u + 4 * ZoneEntries(packet + 8));
  EXPECT_GT(size, 6428u);
  EXPECT_EQ(U32At(packet + size), 0xFFFFFFFFu);
  for (uint32_t i = 0; i < 148; i++) ASSERT_EQ(U32At(packet + size + 4 + 4 * i), i + 1);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(r.modelChecksums), packet + size + 4);
  // Installed as the only environment.
  EXPECT_EQ(EnviroSlots[0], ParkMap.mGeneratedRegion);
  EXPECT_EQ(EnviroSlots[1], -1);
  EXPECT_EQ(EnviroItemList, &r.items[0]);
  EXPECT_EQ(EnviroChecksums[0], r.modelChecksums);
  int32_t chained = 0;
  for (const CItem* it = EnviroItemList; it && chained < 1000; it = it->mNext) chained++;
  EXPECT_EQ(chained, 148);
  EXPECT_EQ(r.items[0].mRegion, ParkMap.mGeneratedRegion);
  EXPECT_EQ(r.items[5].mModelIndex, 5);
  // The box: a square of side 24 x 340 from x = -12 x 340, far edge z = 12 x 340.
  const ZoneGrid& zg = M3dZoneGrids[0];
  EXPECT_EQ(zg.minX, -12 * 340 * 4096);
  EXPECT_EQ(zg.maxX, 12 * 340 * 4096);
  EXPECT_EQ(zg.maxZ, 12 * 340 * 4096);
  EXPECT_EQ(zg.minZ, -12 * 340 * 4096);
  // The first filler covers cells (0,0)..(1,1) at the far left corner: the
  // zone cell under its middle (as the collision walk finds it) lists it,
  // the one at the opposite corner does not.
  EXPECT_TRUE(CellHolds(-12 * 340 + 340, 12 * 340 - 340, &r.items[0]));
  EXPECT_FALSE(CellHolds(12 * 340 - 340, -12 * 340 + 340, &r.items[0]));
  // For play the theme's main models are cleared.
  EXPECT_EQ(g->mMainRegion, -1);
}

TEST_F(LevelBuild, HandMadeParkItemsTexturesAndTheRebuild) {
  Put(2, 2, 0, 34);
  Put(2, 2, 1, 2);
  Put(10, 10, 0, 5);
  Put(12, 10, 0, 5);
  Put(4, 20, 0, 44);
  Put(5, 20, 0, 44);
  Put(16, 16, 0, 84);
  ParkMap.mGaps[3] = ParkGap{{10, 12}, {0, 0}, {10, 10}, {0, 2}, {0, 0}, {0, 0}, 23, "Quarter to quarter", 4};
  g = LevelGen_NewGenerator(0);
  GenerateThemeNumber = -1;
  GridSizeIndex = -1;
  LevelGen_LoadTheme(g, 0, 1, 0);
  const SpoolRegion& main = SpoolRegions[g->mMainRegion];
  ASSERT_NE(main.textureList, nullptr);
  const uint32_t mainTextures = main.textureList[0];
  ASSERT_GT(mainTextures, 0u);
  TextureRecord* tex = GameMem_Ptr<TextureRecord>(main.textureList[1]);
  ASSERT_NE(tex, nullptr);
  const uint16_t usage = tex->usage;
  int32_t region = -1;
  ASSERT_EQ(LevelGen_BuildLevel(g, &region, 1), 1);
  ASSERT_EQ(region, ParkMap.mGeneratedRegion);
  const SpoolRegion& r = Edit();
  // Items: generated models, fillers, walls, the pit's kill record, two gap pieces.
  int32_t models = 0, fillers = 0;
  for (GenModel* m = g->mModels; m; m = m->mNext) models++;
  for (GenModel* m = g->mFillers; m; m = m->mNext) fillers++;
  EXPECT_EQ(models, 7);
  EXPECT_EQ(ParkMap.mGeneratedItemCount, models + fillers);
  EXPECT_EQ(r.itemCount, uint32_t(models + fillers + 4 + 1 + 2));
  // The riser at (2, 2) level 0 is the first generated item, at its model's place.
  EXPECT_EQ(r.items[0].mPos.x, g->mModels->mX * 4096);
  EXPECT_EQ(r.items[0].mPos.z, g->mModels->mZ * 4096);
  // The kill record's item: (x + 340, 0, z - 340).
  const CItem& kill = r.items[g->mKills->mItem];
  EXPECT_EQ(kill.mPos.x, ((16 - 12) * 340 + 340) * 4096);
  EXPECT_EQ(kill.mPos.z, ((12 - 16) * 340 - 340) * 4096);
  EXPECT_EQ(g->mKills->mItem, models + fillers + 4);
  EXPECT_EQ(r.items[r.itemCount - 1].mPos.x, 0);
  // The editor's zones are empty cells only.
  const uint8_t* packet = r.data + U32At(r.data + 4);
  EXPECT_EQ(U32At(packet + 4) + 8, 6428u);
  // Texture list: the main file's then the wall file's, each use raised by one.
  const uint32_t wallTextures = SpoolRegions[g->mWallRegion].textureList[0];
  EXPECT_EQ(r.textureList[0], mainTextures + wallTextures);
  EXPECT_EQ(r.textureList[1], main.textureList[1]);
  EXPECT_EQ(tex->usage, usage + 1);
  EXPECT_GT(LevelGen_LastFaceCount, 0);
  // A rebuild reuses the region and makes a new grey table.
  ASSERT_EQ(LevelGen_BuildLevel(g, &region, 0), 1);
  EXPECT_EQ(region, ParkMap.mGeneratedRegion);
  EXPECT_EQ(tex->usage, usage + 1);
  ASSERT_NE(LevelGen_ColourTable, nullptr);
  EXPECT_EQ(LevelGen_ColourTable[5], 0x050505u);
  EXPECT_EQ(LevelGen_ColourTable[255], 0xFFFFFFu);
  // Cleared: the region is free again and forgotten.
  LevelGen_ClearGeneratedRegion(1);
  EXPECT_EQ(ParkMap.mGeneratedRegion, -1);
  EXPECT_EQ(SpoolRegions[region].name[0], 0);
  EXPECT_EQ(LevelGen_ColourTable, nullptr);
  EXPECT_EQ(EnviroSlots[0], -1);
  EXPECT_EQ(tex->usage, usage);
}

TEST_F(LevelBuild, ZoneCellsPastTheirLimitAreReportedNotWritten) {
  g = LevelGen_NewGenerator(1);
  std::vector<uint32_t> cells(20 * 20 * 231, 0);
  // A 340 square at the far left corner touches 2 x 2 cells (widened: 0..1).
  EXPECT_EQ(LevelGen_AddZoneItem(g, 8160, 0, 0, 100, 100, 1, nullptr), 4);
  for (int32_t i = 0; i < 240; i++) LevelGen_AddZoneItem(g, 8160, 0, 0, 100, 100, i, cells.data());
  EXPECT_EQ(cells[0], 230u);
  EXPECT_EQ(cells[1 + 229], 229u);
  EXPECT_EQ(cells[231], 230u);  // the next cell's count, untouched by the overflow
}

TEST_F(LevelBuild, DrawDistanceBySizeModeAndTheme) {
  struct Case {
    int32_t size, forPlay, gameMode, halve;
    int32_t start, range;
    uint32_t back;
  };
  const Case cases[] = {
      {1, 1, GAMEMODE_SINGLE, 0, 4000, 1024, 0x727272}, {1, 1, GAMEMODE_TRICK, 0, 3000, 512, 0x727272},
      {1, 1, GAMEMODE_TAG, 0, 3000, 512, 0x727272},     {1, 0, GAMEMODE_SINGLE, 0, 6500, 2048, 0x80000000u},
      {4, 1, GAMEMODE_SINGLE, 0, 3500, 1024, 0x727272}, {4, 0, GAMEMODE_SINGLE, 0, 7000, 2048, 0x80000000u},
      {1, 1, GAMEMODE_SINGLE, 1, 2000, 512, 0x727272},
  };
  for (const Case& c : cases) {
    LevelGenerator gen{};
    gen.mForPlay = uint8_t(c.forPlay);
    GridSizeIndex = c.size;
    GenerateThemeNumber = 0;
    GameMode = c.gameMode;
    LevelGen_SetDrawDistance(&gen, c.halve);
    EXPECT_EQ(gen.mFogDistance, c.start) << c.size << " " << c.gameMode;
    EXPECT_EQ(gen.mFogRange, c.range);
    EXPECT_EQ(BackgroundColour, c.back);
    EXPECT_EQ(M3dRenderState.fogStartSetting, c.start);
  }
  LevelGenerator gen{};
  gen.mForPlay = 1;
  GenerateThemeNumber = 1;
  GridSizeIndex = 1;
  LevelGen_SetDrawDistance(&gen, 0);
  EXPECT_EQ(BackgroundColour, 0x303C3Cu);
  EXPECT_EQ(gen.mSecondColour, 0x3C3C30u);
  // A primitive area nearly full pulls the fog in by 5 %.
  uint8_t area[256];
  uint8_t* const savedPtr = PrimPtr;
  uint8_t* const savedLimit = PrimLimit;
  PrimPtr = area;
  PrimLimit = area + 200;
  LevelGen_TuneDrawDistance(&gen);
  EXPECT_EQ(gen.mFogDistance, 4000);
  PrimPtr = area + 150;
  LevelGen_TuneDrawDistance(&gen);
  EXPECT_EQ(gen.mFogDistance, 3800);
  PrimPtr = savedPtr;
  PrimLimit = savedLimit;
}

}  // namespace
