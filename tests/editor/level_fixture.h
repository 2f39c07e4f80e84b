// A theme-0 park of 24 x 24 on the demo theme files, built as a level.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorPieces2.h"
#include "game/editor/LevelGen.h"
#include "game/engine/db.h"
#include "game/engine/m3d.h"
#include "game/frontend/front.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/platform/gamemem.h"
#include "tests/editor/edited_park.h"
#include "tests/models/models_fixture.h"
#include "tools/content/demo.h"
#include "tools/content/theme_writer.h"

// Sets up tests that turn an edited park into a level and look inside the result. SetUp starts the
// park in single mode, a test places pieces with Put and builds, and Edit and CellHolds then index
// the global region and zone tables, so they need a finished build. U32At joins four bytes low
// first, so it reads a file word at any alignment.
inline uint32_t U32At(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

class LevelBuild : public ModelsFixture {
 protected:
  LevelGenerator* g = nullptr;
  void SetUp() override {
    ModelsFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartEditedPark(root));
    GameMode = GAMEMODE_SINGLE;
  }
  void TearDown() override {
    LevelGen_DeleteGenerator(g);
    LevelGen_ClearGeneratedRegion(1);
    Trig_Free();  // a build for play installs its trigger file
    // Freeing a map that is already gone is reported as an error, so a test that freed it itself
    // skips this.
    if (ParkMap.mState) Editor_FreeParkMap();
    ModelsFixture::TearDown();
  }
  static void Put(int32_t c, int32_t r, int32_t slot, uint16_t id, uint8_t rot = 0) { PutInSlot(c, r, slot, id, rot); }
  static const SpoolRegion& Edit() { return SpoolRegions[ParkMap.mGeneratedRegion]; }
  static uint32_t ZoneEntries(const uint8_t* payload) {
    uint32_t w = 5, total = 0;
    for (int32_t c = 0; c < 400; c++) {
      // A cell is four words, the third its count n, then n entries. With all 400 empty, w ends at
      // 5 + 400 x 4 = 1605 words, 6420 bytes.
      const uint32_t n = U32At(payload + 4 * (w + 2));
      total += n;
      w += 4 + n;
    }
    return total;
  }
  // Whether the zone grid cell holding world point (x, z) lists the item.
  static bool CellHolds(int32_t x, int32_t z, const CItem* item) {
    const ZoneGrid& zg = M3dZoneGrids[0];
    const int32_t cx = (x * 4096 - zg.minX) / zg.cellSize, cz = (z * 4096 - zg.minZ) / zg.cellSize;
    const uint32_t* list = M3dZone_Cell(cx, cz, 0);
    for (; list && *list; list++)
      if (*list == GameMem_Offset(item)) return true;
    return false;
  }
};
