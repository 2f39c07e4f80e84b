// Faces the model drawer rejects before working out their colours must be
// exactly those the emission itself would reject: a model of scattered faces
// (through the near plane, off the screen, beyond the far plane, facing away,
// twisted quads, textured quads split in two) drawn whole gives the very
// polygons, in the very entries, that emitting each face by itself gives.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/engine/db.h"
#include "game/engine/m3d.h"
#include "game/screens/video.h"
#include "game/world/main.h"
#include "pc/d3dmodel.h"
#include "pc/d3dtexpcport.h"
#include "pc/fixedPoly.h"
#include "pc/pcinput.h"
#include "pc/platform/gamemem.h"

namespace {

constexpr int32_t kEntries = 4096 + 2;
constexpr uint32_t kAreaBytes = 1 << 20;
constexpr int kVerts = 64;
constexpr int kFaces = 400;

struct Space {
  OTEntry* table;
  uint8_t* area;
  uint8_t* model;
  D3DTexture* texture;
  uint8_t* owner;
};

Space& Blocks() {
  static Space s = [] {
    GameMem_Init();
    Space b{};
    b.table = static_cast<OTEntry*>(GameMem_Carve(kEntries * sizeof(OTEntry)));
    b.area = static_cast<uint8_t*>(GameMem_Carve(kAreaBytes + 256));
    b.model = static_cast<uint8_t*>(GameMem_Carve(28 + kVerts * 8 + kFaces * 32));
    b.texture = static_cast<D3DTexture*>(GameMem_Carve(sizeof(D3DTexture)));
    b.owner = static_cast<uint8_t*>(GameMem_Carve(64));
    return b;
  }();
  return s;
}

uint32_t g_seed = 1;
int32_t Rand(int32_t lo, int32_t hi) {
  g_seed = g_seed * 1103515245u + 12345u;
  return lo + static_cast<int32_t>((g_seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
}

void Put16(uint8_t*& p, uint16_t v) { std::memcpy(p, &v, 2), p += 2; }
void Put32(uint8_t*& p, uint32_t v) { std::memcpy(p, &v, 4), p += 4; }

// Vertices from behind the camera to beyond the far plane, many off the
// screen; faces of every kind over them.
const uint8_t* BuildModel(uint32_t owner) {
  uint8_t* p = Blocks().model;
  Put16(p, MODEL_NEW_BOX), Put16(p, kVerts), Put16(p, 0), Put16(p, kFaces);
  Put32(p, 30000u << 12);
  for (int k = 0; k < 3; ++k) Put32(p, 0x80007FFFu);
  Put16(p, 30000), Put16(p, 0xFFFF);
  for (int i = 0; i < kVerts; ++i) {
    const int32_t z = Rand(-400, 9000);
    const int32_t spread = z > 0 ? z : 400;
    Put16(p, static_cast<uint16_t>(Rand(-spread * 3 / 2, spread * 3 / 2)));
    Put16(p, static_cast<uint16_t>(Rand(-spread, spread)));
    Put16(p, static_cast<uint16_t>(z)), Put16(p, 0);
  }
  for (int f = 0; f < kFaces; ++f) {
    uint16_t flags = 0x0080;
    if (Rand(0, 2) == 0) flags |= FACE_TRIANGLE;
    if (Rand(0, 2) == 0) flags |= FACE_TEXTURED;
    Put16(p, flags), Put16(p, 32);
    // Corners near each other in the list, so that many faces are small.
    const int base = Rand(0, kVerts - 8);
    for (int k = 0; k < 4; ++k) *p++ = static_cast<uint8_t>(base + Rand(0, 7));
    Put32(p, 0x204060u + static_cast<uint32_t>(f));
    Put16(p, 0), Put16(p, 0), Put32(p, (flags & FACE_TEXTURED) ? owner : 0);
    for (int k = 0; k < 8; ++k) *p++ = static_cast<uint8_t>(Rand(0, 63));
    Put32(p, 0);
  }
  return Blocks().model;
}

struct Emitted {
  int32_t entry;
  std::vector<uint8_t> bytes;  // header and the vertices it holds
  bool operator==(const Emitted& o) const { return entry == o.entry && bytes == o.bytes; }
};

std::vector<Emitted> Collect() {
  std::vector<Emitted> out;
  OTEntry* table = Blocks().table;
  OTEntry* base = table + 2;
  for (int32_t k = 0; k < 4096; ++k) {
    uint32_t link = base[k].link;
    while (link) {
      uint8_t* p = static_cast<uint8_t*>(GameMem_Pointer(link));
      if (p >= reinterpret_cast<uint8_t*>(table) && p < reinterpret_cast<uint8_t*>(table + kEntries)) break;
      std::memcpy(&link, p, 4);
      if (p[7] != PRIM_DXPOLY) continue;  // the view's draw-area packets
      int32_t n;
      std::memcpy(&n, p + 20, 4);
      out.push_back({k, std::vector<uint8_t>(p + 4, p + 24 + 28 * (n < 0 ? 0 : (n > 6 ? 6 : n)))});
    }
  }
  return out;
}

class FaceRejection : public ::testing::TestWithParam<int> {
 protected:
  M3dCamera cam{};
  M3dViewport vp{};

  void Begin() {
    Space& s = Blocks();
    FixedPoly_ClearOT(s.table, kEntries);
    PrimPtr = s.area;
    PrimLimit = s.area + kAreaBytes;
    M3dRenderState.faceMask = 0xFFFF0000u;
    M3dRenderState.modelIndex = 0;
    M3dRenderState.colourTable = nullptr;
    M3dRenderState.colourCount = 0;
    for (int k = 0; k < 3; ++k) M3dRenderState.depthBias[k] = 0;
    cam = {};
    for (int k = 0; k < 3; ++k) cam.orientation[k][k] = 4096;
    vp = {640, 480, 0, 0, 50, 8048, 4096, 0, 0, 0};
    M3d_BeginViewport(&cam, &vp, s.table + 2);
    std::memcpy(M3dRenderState.objectMatrix.m, cam.scaledView, sizeof cam.scaledView);
    for (int k = 0; k < 3; ++k) M3dRenderState.relPos[k] = 0;
  }
};

TEST_P(FaceRejection, EarlyRejectionMatchesTheEmission) {
  LevelIndex = 0;
  InputMode = 0;
  RenderMode = 0;
  D3DModel_InitTables();
  Space& s = Blocks();
  std::memset(s.texture, 0, sizeof *s.texture);
  s.texture->width = 64;
  s.texture->height = 64;
  s.texture->flags = TEXF_OPAQUE;
  std::memset(s.owner, 0, 64);
  const uint32_t link = GameMem_Offset(s.texture);
  std::memcpy(s.owner + TEX_OWNER_LINK_OFFSET, &link, 4);
  g_seed = static_cast<uint32_t>(GetParam()) * 7919u + 1u;
  const uint8_t* model = BuildModel(GameMem_Offset(s.owner));
  for (int mirror = 0; mirror < 2; ++mirror) {
    Begin();
    M3dRenderState.mirror = static_cast<int16_t>(mirror);
    D3DModel_DrawModel(model, 0);
    const std::vector<Emitted> whole = Collect();

    // Each face emitted by itself over the same transformed vertices.
    Begin();
    M3dRenderState.mirror = static_cast<int16_t>(mirror);
    D3DModel_DrawModel(model, RF_TRANSFORM_ONLY);
    const uint8_t* face = model + 28 + kVerts * 8;
    for (int f = 0; f < kFaces; ++f, face += 32) {
      uint16_t flags;
      std::memcpy(&flags, face, 2);
      D3DModelFaceFlags = flags;
      D3DModel_FaceColours(face);
      D3DModel_EmitFace(face);
    }
    const std::vector<Emitted> single = Collect();
    EXPECT_GT(whole.size(), 20u) << "mirror " << mirror;
    EXPECT_LT(whole.size(), static_cast<size_t>(kFaces)) << "mirror " << mirror;
    EXPECT_TRUE(whole == single) << "mirror " << mirror << ": " << whole.size() << " polygons against "
                                 << single.size();
  }
  M3dRenderState.mirror = 0;
}

INSTANTIATE_TEST_SUITE_P(Seeds, FaceRejection, ::testing::Range(0, 6));

}  // namespace
