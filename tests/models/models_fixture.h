// A program folder with a fresh arena, empty spool regions and palettes, and
// model files written by the content library's model-file writer.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/item.h"
#include "game/engine/m3dsetup.h"
#include "game/engine/palette.h"
#include "game/engine/psx.h"
#include "game/engine/spool.h"
#include "game/engine/zone.h"
#include "game/frontend/front.h"
#include "game/skater/career.h"
#include "pc/d3dtexpcport.h"
#include "pc/platform/gamemem.h"
#include "tests/fileio/fileio_fixture.h"
#include "tools/content/psx_writer.h"

// Gives each test an empty model loader and the helpers to feed and watch it. SetUp clears
// regions, palettes, memory counters and cheats once the file fixture is ready; TearDown frees
// textures and palettes before it wipes the region table. A test builds a file, for instance with
// Small, stores it with WriteModel and loads it through the spool queue, which Frames advances
// step by step.
class ModelsFixture : public FileIOFixture {
 protected:
  void SetUp() override {
    FileIOFixture::SetUp();
    std::memset(static_cast<void*>(SpoolRegions), 0, sizeof(SpoolRegions));
    std::memset(RegionMemory, 0, sizeof(RegionMemory));
    Spool_Init();
    Pal_Init(256, 80);
    M3dZone_Reset();
    TextureMemory = 0;
    PaletteMemory = 0;
    LevelTextureLoad = 0;
    for (CheatEntry& e : Career.mCheats) e.mValue = 0;
  }
  void TearDown() override {
    Tex_FreeAll();
    Clut_FreeAll();
    M3dZone_Reset();
    std::memset(static_cast<void*>(SpoolRegions), 0, sizeof(SpoolRegions));
    EnviroItemList = nullptr;
    // -1 marks an empty slot, because 0 is a valid region index.
    EnviroSlots[0] = EnviroSlots[1] = -1;
    FileIOFixture::TearDown();
  }

  void WriteModel(const std::string& name, const psxw::File& f) {
    const std::vector<uint8_t> b = psxw::Write(f);
    WriteBytes("data/" + name + ".psx", b.data(), b.size());
  }
  // A small file: one textured model and one item, its texture checksum given.
  static psxw::File Small(uint32_t textureChecksum, uint32_t paletteChecksum = 0x77000001u) {
    psxw::File f;
    f.textureChecksums = {textureChecksum};
    psxw::Palette p;
    p.checksum = paletteChecksum;
    p.colours.assign(16, 0x1234);
    f.palettes16.push_back(p);
    psxw::Texture t;
    t.colours = 16;
    t.palette = paletteChecksum;
    t.width = 8;
    t.height = 4;
    // One value per texel, 8 x 4 = 32, each of them palette index 3.
    t.texels.assign(32, 3);
    f.textures.push_back(t);
    f.models.push_back(psxw::BoxModel(-10, -10, -10, 10, 10, 10, 0x808080, 0, 0xAB000001u));
    psxw::Item it;
    f.items.push_back(it);
    return f;
  }
  static void Frames(int n) {
    for (int i = 0; i < n; i++) {
      // The queue runs before file I/O, so a read that ends in this pass is noticed by the next
      // one.
      Spool_ProcessQueue();
      FileIO_Continue();
    }
  }
  static int Used() {
    int n = 0;
    // The first name byte alone marks a region as claimed, whatever its load state.
    for (const SpoolRegion& r : SpoolRegions) n += r.name[0] != 0;
    return n;
  }
  static int QueuedEntries() {
    int n = 0;
    for (const SpoolQueueEntry& e : SpoolQueue) n += e.used;
    return n;
  }
};
