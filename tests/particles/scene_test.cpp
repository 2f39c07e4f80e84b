// One particle scene of every drawn kind from a fixed view, drawn through
// the ordering table and the headless device, written as PNG and checked
// coarsely at each kind's place. The view: eye at the origin looking down
// +z, projection distance 320, centre (320, 240); at depth 1000 a unit is
// 0.32 pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/db.h"
#include "game/engine/m3d.h"
#include "game/engine/mem.h"
#include "game/engine/spool.h"
#include "game/world/bit.h"
#include "game/world/bitrender.h"
#include "game/world/lines.h"
#include "pc/d3dtexpcport.h"
#include "pc/platform/gamemem.h"
#include "pc/platform/png.h"
#include "tests/render/view_setup.h"
#include "tests/support/headless_host.h"
#include "tools/content/demo.h"

namespace {

struct Rgb {
  int r, g, b;
};

CVector U(int32_t x, int32_t y, int32_t z) { return CVector{x * 4096, y * 4096, z * 4096}; }

class ParticleScene : public ::testing::Test {
 protected:
  static constexpr int32_t kTable = 4096 + 2;
  static constexpr uint32_t kAreaBytes = 1 << 18;
  OTEntry* table = nullptr;
  uint8_t* area = nullptr;
  TextureRecord* solid = nullptr;  // 16 x 16 white
  TextureRecord* half = nullptr;   // 16 x 16, white on its left half only
  uint8_t solidTexels[16 * 16 / 2] = {};
  uint8_t halfTexels[16 * 16 / 2] = {};
  uint16_t palette[16] = {};
  SequenceNode node{};
  SequenceNode* savedList = nullptr;
  DoubleBuffer savedBuffer{};
  DoubleBuffer* savedCurrent = nullptr;
  M3dCamera cam{};
  M3dViewport vp{};
  std::vector<uint8_t> frame;

  TextureRecord* Texture(uint8_t* texels, bool halfOnly) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; x += 2) {
        const uint8_t lo = (!halfOnly || x < 8) ? 1 : 0, hi = (!halfOnly || x + 1 < 8) ? 1 : 0;
        texels[(y * 16 + x) / 2] = uint8_t(lo | hi << 4);
      }
    auto* r = static_cast<TextureRecord*>(Mem_Alloc(sizeof(TextureRecord), 1, 1));
    std::memset(r, 0, sizeof *r);
    r->u1 = 15, r->v2 = 15, r->u3 = 15, r->v3 = 15;
    EXPECT_NE(Tex_CreateFromPixels(texels, 16, 16, palette, 16, r), nullptr);
    return r;
  }

  void SetUp() override {
    StartHeadlessHost(0);
    if (HasFatalFailure()) return;
    table = static_cast<OTEntry*>(Mem_Alloc(kTable * sizeof(OTEntry), 1, 1));
    area = static_cast<uint8_t*>(Mem_Alloc(kAreaBytes + 256, 1, 1));
    palette[1] = 0xFFFF;
    solid = Texture(solidTexels, false);
    half = Texture(halfTexels, true);
    // Sequences "solid" and "half": one 16 x 16 frame each, centred.
    std::vector<uint8_t> bytes;
    auto put = [&](uint32_t v) {
      for (int i = 0; i < 4; i++) bytes.push_back(uint8_t(v >> (8 * i)));
    };
    put(2);
    for (auto [name, rec] : {std::pair{"solid", solid}, {"half", half}}) {
      char n[8] = {};
      std::memcpy(n, name, std::strlen(name));
      bytes.insert(bytes.end(), n, n + 8);
      put(1);
      put(uint32_t(uint8_t(-8)) | uint32_t(uint8_t(-8)) << 8 | 16u << 16 | 16u << 24);
      put(GameMem_Offset(rec));
    }
    auto* chunk = static_cast<uint8_t*>(Mem_Alloc(uint32_t(bytes.size()), 1, 1));
    std::memcpy(chunk, bytes.data(), bytes.size());
    savedList = SequenceList;
    node = SequenceNode{chunk, uint32_t(bytes.size()), nullptr};
    SequenceList = &node;
    Bit_Init();
    savedBuffer = DoubleBuffers[0];
    savedCurrent = pDoubleBuffer;
  }

  void TearDown() override {
    Bit_DeleteTransient();
    SequenceList = savedList;
    DoubleBuffers[0] = savedBuffer;
    pDoubleBuffer = savedCurrent;
    D3D_Shutdown(1);
    WinGl_ResetForTest();
    Present_ResetForTest();
    Main_FreeHeapBlock();
    FixedPoly_ResetForTest();
    InputMode = INPUT_MODE_FRONTEND;
  }

  void Draw() {
    OpenTestView(table, kTable, area, kAreaBytes, 8000, cam, vp);
    // The main table: depth words -1, drawn in slot order without a depth test.
    DoubleBuffers[0].orderingTable = table + 2;
    pDoubleBuffer = &DoubleBuffers[0];
    Bit_RenderAll();
    M3d_EndViewport();
    FixedPoly_BeginFrame(0x80000000u, 0xFF000000u);
    FixedPoly_DrawOT(&table[kTable - 1]);
    D3DDevice->FlushIfPending();
    frame = Png_ReadFrame(640, 480);
    FixedPoly_EndFrame();
  }
  Rgb At(int x, int y) const {
    const uint8_t* p = &frame[(size_t(y) * 640 + size_t(x)) * 4];
    return Rgb{p[0], p[1], p[2]};
  }
  static std::string Show(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
  }
};

TEST_F(ParticleScene, EveryKindShowsAtItsPlace) {
  // Glow at (96, 80): a white centre fading to yellow, then black at the rim.
  new CGlow(U(-700, -500, 1000), 100, 100, 255, 255, 255, 255, 255, 0);
  // Sparks: 4 x 4 opaque green tiles along (288..352, 80).
  SparkSize = 0x00040004;
  SparkSemiTrans = 0;
  SparkColour[0] = 0, SparkColour[1] = 255, SparkColour[2] = 0;
  for (int i = -2; i <= 2; ++i) new CSpark(U(i * 100, -500, 1000), 0, 0, 10);
  SparkSemiTrans = 1;
  // A red sprite at (544, 80), 1:1 at depth 1000 (size 1000), scaled 3x by size 3000.
  auto sprite = [](int32_t x, int32_t y, const char* tex, uint8_t r, uint8_t g, uint8_t b) {
    auto* s = new CFlatBit;
    s->SetTexture(tex);
    s->mPos = U(x, y, 1000);
    s->SetSize(3000);
    s->SetRGB(r, g, b);
    return s;
  };
  sprite(700, -500, "solid", 255, 0, 0);
  // A blue sprite turned by 45 degrees at (96, 240), its corners on the axes.
  sprite(-700, 0, "solid", 0, 0, 255)->SetRotation(512);
  // Magenta, white on its texture's left half, mirrored at (544, 240): the
  // colour shows on the right.
  sprite(700, 0, "half", 255, 0, 255)->SetFlags(FT4_MIRROR);
  // A cyan ribbon across the middle (224..416, 240).
  auto* ribbon = new CRibbon(U(-300, 0, 1000), 8, 2, "solid", "solid", 3000, 0);
  ribbon->SetRGB(0, 255, 255);
  for (int i = 0; i <= 8; ++i) ribbon->AddPoint(U(-300 + 75 * i, 0, 1000));
  // An orange chunk around (96, 400).
  auto* chunk = new CChunkBit(CSVector{0, 0, 0}, CSVector{1, 0, 0}, CSVector{0, 1, 0});
  chunk->mCorners[0] = {-850, 420, 1000};
  chunk->mCorners[1] = {-550, 420, 1000};
  chunk->mCorners[2] = {-700, 650, 1000};
  chunk->mCorners[3] = {-700, 500, 900};
  for (uint32_t& c : chunk->mFaceColour) c = 0x0080FF;
  chunk->SetUV(0, 0, 0, 0, 15, 0, 0, 15);
  chunk->mTexture = solid;
  // A glass shard around (320, 400): flat, semi-transparent, blue.
  auto* glass = new CGlassBit(U(-150, 400, 1000), CVector{}, 0, 0, 0, 0, 0, 0, 0);
  glass->mCorner[1] = U(150, 400, 1000);
  glass->mCorner[2] = U(0, 650, 1000);
  glass->mShownColour[2] = 255;
  // A white quad standing at (480..608, 368..432) and a subtractive shadow
  // on its middle, drawn after it by its depth bias.
  auto* ground = new CQuadBit;
  ground->SetTextureRecord(solid);
  ground->SetCorners(U(500, 400, 1000), U(900, 400, 1000), U(500, 600, 1000), U(900, 600, 1000));
  auto* shadow = new CQuadBit;
  shadow->SetTextureRecord(solid);
  shadow->SetFlags(QUADBIT_SUBTRACTIVE);
  shadow->SetSemiTrans();
  shadow->SetDepthBias(32);
  shadow->OrientUsing(U(700, 500, 1000), CSVector{0, 0, -4096}, 60, 60);

  Draw();
  ASSERT_EQ(frame.size(), 640u * 480u * 4u);
  const std::string path = std::string(ZV2_BINARY_DIR) + "/particles_scene.png";
  ASSERT_TRUE(Png_WriteRGBA(path, 640, 480, frame.data()));

  auto expect = [&](const char* what, int x, int y, bool (*test)(Rgb)) {
    EXPECT_TRUE(test(At(x, y))) << what << " at " << x << "," << y << " " << Show(At(x, y));
  };
  expect("glow centre", 96, 80, [](Rgb c) { return c.r > 100 && c.g > 100 && c.b > 100; });
  expect("glow inner ring", 96 + 30, 80, [](Rgb c) { return c.r > 100 && c.g > 100 && c.b < c.r; });
  expect("glow outside", 96 + 130, 80, [](Rgb c) { return c.r + c.g + c.b == 0; });
  for (int x : {288, 320, 352}) expect("spark", x + 1, 81, [](Rgb c) { return c.g > 150 && c.r < 50 && c.b < 50; });
  expect("between sparks", 304, 81, [](Rgb c) { return c.r + c.g + c.b == 0; });
  expect("sprite", 544, 80, [](Rgb c) { return c.r > 150 && c.g < 50 && c.b < 50; });
  expect("sprite edge", 544 + 30, 80, [](Rgb c) { return c.r + c.g + c.b == 0; });
  // Turned 45 degrees: the corners lie on the axes, about 34 pixels out.
  expect("rotated sprite", 96, 240, [](Rgb c) { return c.b > 150 && c.r < 50; });
  expect("rotated sprite tip", 96 + 28, 240, [](Rgb c) { return c.b > 150 && c.r < 50; });
  expect("rotated sprite corner gone", 96 + 20, 240 - 20, [](Rgb c) { return c.r + c.g + c.b == 0; });
  expect("mirrored sprite right", 544 + 10, 240, [](Rgb c) { return c.r > 150 && c.b > 150 && c.g < 50; });
  expect("mirrored sprite left", 544 - 10, 240, [](Rgb c) { return c.r + c.g + c.b == 0; });
  for (int x : {250, 320, 390})
    expect("ribbon", x, 240, [](Rgb c) { return c.g > 150 && c.b > 150 && c.r < 50; });
  expect("chunk", 96, 400, [](Rgb c) { return c.r > 150 && c.g > 50 && c.b < 50; });
  expect("glass", 320, 400, [](Rgb c) { return c.b > 60 && c.r < 20 && c.g < 20; });
  expect("ground", 490, 375, [](Rgb c) { return c.r > 100 && c.g > 100 && c.b > 100; });
  const Rgb lit = At(490, 375), shaded = At(544, 400);
  EXPECT_LT(shaded.r + 40, lit.r) << "shadow " << Show(shaded) << " ground " << Show(lit);
  EXPECT_GT(shaded.r + shaded.g + shaded.b, 0) << "shadow";
}

}  // namespace
