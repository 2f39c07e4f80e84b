// One frame of a mixed particle scene from a turned view, reduced to a
// fingerprint that does not depend on where the game memory lies: every
// packet's bytes in address order, its link word as the index of the packet
// (or view slot) it points at, texture words as the index of their record.
// The fingerprints were taken from the renderer as built; a faster
// renderer must give the same bytes, frame after frame.
#include <algorithm>
#include <cstdint>
#include <map>

#include "game/engine/m3d.h"
#include "tests/particles/particles_fixture.h"

namespace {

class FrameBytes : public ParticleTest {
 protected:
  uint64_t Fingerprint() const {
    const uint8_t* lo = reinterpret_cast<const uint8_t*>(table);
    const uint8_t* hi = reinterpret_cast<const uint8_t*>(table + kEntries);
    std::vector<const uint8_t*> starts;
    for (uint32_t s = 0; s < 4096; ++s) {
      uint32_t off = View()[s].link;
      while (off != 0) {
        const uint8_t* p = GameMem_Ptr<uint8_t>(off, 8);
        if (p >= lo && p < hi) break;
        starts.push_back(p);
        std::memcpy(&off, p, 4);
      }
    }
    std::sort(starts.begin(), starts.end());
    std::map<uint32_t, uint32_t> index;  // game-memory offset -> stable number
    for (size_t i = 0; i < starts.size(); ++i) index[GameMem_Offset(starts[i])] = uint32_t(i);
    for (uint32_t s = 0; s < uint32_t(kEntries); ++s) index[GameMem_Offset(&table[s])] = 0x100000u + s;
    for (size_t i = 0; i < records.size(); ++i) index[GameMem_Offset(records[i])] = 0x200000u + uint32_t(i);
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint32_t w) {
      for (int k = 0; k < 4; ++k) {
        h ^= (w >> (8 * k)) & 0xFF;
        h *= 1099511628211ull;
      }
    };
    for (size_t i = 0; i < starts.size(); ++i) {
      const uint8_t* p = starts[i];
      const uint8_t* end = i + 1 < starts.size() ? starts[i + 1] : PrimPtr;
      for (const uint8_t* w = p; w + 4 <= end; w += 4) {
        uint32_t v;
        std::memcpy(&v, w, 4);
        const auto it = index.find(v);
        // Only link words and texture words hold game-memory offsets.
        const bool link = w == p;
        if (link || (it != index.end() && it->second >= 0x200000u)) v = it != index.end() ? it->second : v;
        mix(v);
      }
    }
    mix(uint32_t(starts.size()));
    return h;
  }

  void Build() {
    TextureRecord* a = Record(0, 0, 16, 16);
    TextureRecord* b = Record(32, 0, 32, 32, 0x0120);
    Sequences({{"spr", {Frame(a, -8, -8, 16, 16), Frame(b, -16, -12, 32, 24)}}, {"rib", {Frame(b, 0, 0, 8, 32)}}});
    int k = 0;
    auto place = [&k] {
      ++k;
      return Units((k * 97) % 1600 - 800, (k * 61) % 1000 - 500, 60 + (k * 37) % 3000);
    };
    SparkSize = 0x00020002;
    for (int i = 0; i < 40; ++i) {
      auto* s = new CSpark(place(), 3, 1, 2);
      s->mLifetime = 32767;
    }
    for (int i = 0; i < 40; ++i) {
      auto* m = new CMotionBlurImmortal(place(), CVector{4096 * (i % 5), 0, 0}, "spr", 300 + 40 * i, 0, 0);
      m->SetRotation((i % 3) ? 300 * i : 0);
    }
    for (int i = 0; i < 8; ++i) {
      const CVector p = place();
      auto* r = new CRibbon(p, 4, 2, "rib", "rib", 400, 1);
      for (int j = 0; j < 9; ++j) r->AddPoint(CVector{p.x + j * 20 * 4096, p.y + j * 8 * 4096, p.z - j * 30 * 4096});
    }
    for (int i = 0; i < 12; ++i) new CWobblyGlow(place(), 30 + 5 * i, 40, 64, 200, 200, 160, 120, 80, 40);
    // Near glows: the wide projection and the fade by depth.
    new CGlow(Units(10, 5, 100), 20, 30, 255, 255, 255, 100, 100, 100);
    new CGlow(Units(-30, 20, 400), 20, 30, 255, 200, 100, 100, 50, 25);
    for (int i = 0; i < 20; ++i) {
      auto* q = new CQuadBit;
      q->SetTexture("spr", i & 1);
      if (i & 2) q->SetFlags(QUADBIT_SUBTRACTIVE);
      q->OrientUsing(place(), CSVector{int16_t(i * 100), -4096, int16_t(i * 50)}, 30 + i, 20 + i);
    }
    for (int i = 0; i < 12; ++i) {
      auto* c = new CChunkBit(CSVector{0, 0, 0}, CSVector{20, 0, 0}, CSVector{0, 20, 0});
      c->mTexture = a;
      c->mPos = place();
      c->mAngles = CSVector{int16_t(i * 340), int16_t(i * 770), int16_t(i * 90)};
      c->Transform();
    }
    for (int i = 0; i < 10; ++i) {
      const CVector p = place();
      new CGlassBit(p, CVector{4096 * i, -8192, 2048}, p.y + 50 * 4096, 120, 160, 200, 20, 20, 20);
    }
  }

  // The view turned and moved off the origin.
  void Turn() {
    const int16_t angles[3] = {120, 300, 40};
    int16_t m[3][3];
    Matrix_FromAngles(angles, m);
    std::memcpy(cam.orientation, m, sizeof m);
    cam.position[0] = 30;
    cam.position[1] = -20;
    cam.position[2] = -50;
    vp.projDistance = 320;
    vp.centreX = 320;
    vp.centreY = 240;
    M3d_BeginViewport(&cam, &vp, table + 2);
  }
};

TEST_F(FrameBytes, MixedSceneFramesKeepTheirBytes) {
  Build();
  // Taken again when the glows' mode packets became additive draw modes.
  const uint64_t expected[4] = {0xc60318ec202e9a12ull, 0x25d2265375f2b7d3ull, 0xfc7836b6f49021f3ull,
                                0x1c914aef49c5fa9aull};
  for (int f = 0; f < 4; ++f) {
    OpenView();
    Turn();
    Bit_RenderAll();
    const uint64_t got = Fingerprint();
    // Every kind drew: well over a hundred packets.
    EXPECT_GT(All().size(), 300u);
    EXPECT_EQ(got, expected[f]) << "frame " << f;
    Bit_UpdateAll();
  }
}

}  // namespace
