// Particles on a fresh arena (the particle fixture) with model files built by
// the content library and processed into environment regions, a sound
// recorder, and counts of the bits of each list.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/engine/item.h"
#include "game/engine/palette.h"
#include "game/engine/psx.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/engine/zone.h"
#include "game/world/bit.h"
#include "game/world/shatter.h"
#include "pc/d3dtexpcport.h"
#include "tests/particles/particles_fixture.h"
#include "tests/support/level_fixture.h"
#include "tools/content/psx_writer.h"

namespace fxtest {

using levelfix::Played;
inline const SoundCalls& kRecorder = levelfix::kRecordingCalls<1>;

inline int Count(CBit* head) {
  int n = 0;
  for (CBit* b = head; b != nullptr; b = b->mNext) ++n;
  return n;
}

// Face kinds of the test models.
enum class Kind { Textured, Glass, Untextured, TexturedTriangle };

// One model of quads (or triangles), face k standing across x = k * 1000,
// 100 units square, its normal along -x.
struct FaceSpec {
  Kind kind = Kind::Textured;
  uint16_t second = 0x0008;  // breakable
  uint32_t colour = 0x406080;
};

inline psxw::Model FacesModel(const std::vector<FaceSpec>& faces, uint16_t modelFlags, uint32_t checksum) {
  psxw::Model m;
  m.flags = uint16_t(0x0008 | modelFlags);
  m.checksum = checksum;
  m.normals.push_back(psxw::Vertex{-4096, 0, 0, 0});
  for (size_t k = 0; k < faces.size(); ++k) {
    const int16_t x = int16_t(1000 * k);
    const uint8_t v = uint8_t(m.vertices.size());
    m.vertices.push_back({x, 0, 0, 0});
    m.vertices.push_back({x, 0, 100, 0});
    m.vertices.push_back({x, -100, 0, 0});
    m.vertices.push_back({x, -100, 100, 0});
    psxw::Face f;
    f.v[0] = v, f.v[1] = uint8_t(v + 1), f.v[2] = uint8_t(v + 2), f.v[3] = uint8_t(v + 3);
    f.normal = 0;
    f.word14 = faces[k].second;
    f.colour = faces[k].colour;
    switch (faces[k].kind) {
      case Kind::Textured:
      case Kind::TexturedTriangle:
        f.flags = 0x0001;
        f.texture = 0;
        for (int i = 0; i < 8; ++i) f.uv[i] = uint8_t(i * 3);
        break;
      case Kind::Glass: f.flags = 0x0040; break;
      case Kind::Untextured: f.flags = 0x0000; break;
    }
    if (faces[k].kind == Kind::TexturedTriangle) {
      f.flags |= 0x0010;
      f.v[3] = f.v[2];
    }
    m.faces.push_back(f);
  }
  const int16_t hi = int16_t(1000 * (faces.empty() ? 0 : faces.size() - 1));
  m.box[0] = uint32_t(uint16_t(0)) << 16 | uint16_t(hi);
  m.box[1] = uint32_t(uint16_t(int16_t(-100))) << 16 | 0;
  m.box[2] = uint32_t(0) << 16 | 100;
  m.radius = 2000 << 12;
  return m;
}

// A model file of the given models, one item for each at the origin, with
// one 8 x 8 texture.
inline psxw::File FacesFile(const std::vector<psxw::Model>& models) {
  psxw::File f;
  f.textureChecksums = {0x7E570001u};
  psxw::Palette p;
  p.checksum = 0x7E570002u;
  p.colours.assign(16, 0x1234);
  f.palettes16.push_back(p);
  psxw::Texture t;
  t.colours = 16;
  t.palette = p.checksum;
  t.width = 8;
  t.height = 8;
  t.texels.assign(64, 3);
  f.textures.push_back(t);
  f.models = models;
  for (size_t i = 0; i < models.size(); ++i) {
    psxw::Item it;
    it.model = uint16_t(i);
    f.items.push_back(it);
  }
  return f;
}

class EffectsTest : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    Spool_Init();
    Pal_Init(256, 80);
    M3dZone_Reset();
    HeapNearlyFull = 0;
    ShatterReset();
    Played().clear();
    SFX_SetSoundCalls(&kRecorder);
  }
  void TearDown() override {
    // Pieces name the regions' texture records: they go first.
    ParticleTest::TearDown();
    for (int32_t r = 0; r < MAXPSXS; ++r)
      if (SpoolRegions[r].name[0] != 0) ClearRegion(r, 1, 0);
    EnviroSlots[0] = EnviroSlots[1] = -1;
    EnviroItemList = nullptr;
    M3dZone_Reset();
    Tex_FreeAll();
    Clut_FreeAll();
    HeapNearlyFull = 0;
    SFX_SetSoundCalls(nullptr);
  }
  static void ShatterReset() {
    Shatter_StaticInit();
    ShatterSoundPending = 0;
  }

  // Processes the file into a region, as the level's environment when asked.
  int32_t LoadFile(const psxw::File& file, bool environment = true) {
    const std::vector<uint8_t> bytes = psxw::Write(file);
    const int32_t region = Spool_AllocRegion();
    EXPECT_GE(region, 0);
    if (region < 0) return -1;
    SpoolRegion& r = SpoolRegions[region];
    std::memcpy(r.name, "fx", 3);
    r.data = static_cast<uint8_t*>(Mem_Alloc(uint32_t((bytes.size() + 3) & ~size_t{3}), 1, 1));
    std::memcpy(r.data, bytes.data(), bytes.size());
    r.size = uint32_t(bytes.size());
    if (environment) EnviroSlots[EnviroSlots[0] < 0 ? 0 : 1] = region;
    EXPECT_TRUE(Spool_ProcessPSX(region));
    if (environment) AttachNewEnviro(region);
    return region;
  }
  CItem* Item(int32_t region, uint32_t index) { return &SpoolRegions[region].items[index]; }
  uint8_t* Model(const CItem* item) { return Spool_ModelAt(item->mRegion, item->mModelIndex); }
  // Face k of an item's model.
  uint8_t* Face(const CItem* item, uint32_t k) {
    uint8_t* model = Model(item);
    const uint32_t nv = uint32_t(model[2] | model[3] << 8), nn = uint32_t(model[4] | model[5] << 8);
    uint8_t* face = model + 28 + 8 * nv + 8 * nn;
    for (uint32_t i = 0; i < k; ++i) face += uint32_t(face[2] | face[3] << 8);
    return face;
  }
  static uint16_t Flags(const uint8_t* face) { return uint16_t(face[0] | face[1] << 8); }
  static uint16_t Second(const uint8_t* face) { return uint16_t(face[14] | face[15] << 8); }
};

}  // namespace fxtest
