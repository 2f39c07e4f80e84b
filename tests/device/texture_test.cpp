#include <array>

#include "pc/device/pvrtc.h"
#include "tests/device/device_fixture.h"

namespace {

// Fills a 5551 texture with one colour (GL layout: R 15-11, G 10-6, B 5-1, A 0).
void Fill(IDirect3DTexture8* t, uint16_t texel) {
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), 0);
  for (uint32_t y = 0; y < t->allocHeight; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch);
    for (uint32_t x = 0; x < t->allocWidth; ++x) row[x] = texel;
  }
  ASSERT_EQ(t->UnlockRect(0), 0);
}

TEST_F(DeviceTest, TextureSizesAndPitch) {
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(dev->CreateTexture(100, 60, 1, 0, D3DFMT_A1R5G5B5, 0, &t), 0);
  EXPECT_EQ(t->allocWidth, 128u);
  EXPECT_EQ(t->allocHeight, 64u);
  EXPECT_EQ(t->levelCount, 1u);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), 0);
  EXPECT_EQ(lr.Pitch, 256);
  EXPECT_EQ(lr.pBits, t->levels[0]);
  EXPECT_EQ(t->lockFlags, 0u);
  RECT r{4, 2, 10, 10};
  ASSERT_EQ(t->LockRect(0, &lr, &r, D3DLOCK_READONLY), 0);
  EXPECT_EQ(static_cast<uint8_t*>(lr.pBits) - t->levels[0], 4 * 2 + 2 * 256);
  EXPECT_EQ(t->lockFlags, D3DLOCK_READONLY | D3DLOCK_HADCOPY_PPC);
  GlLog_Clear();
  EXPECT_EQ(t->UnlockRect(0), 0);  // read-only: no upload
  EXPECT_EQ(GlLog_Count("glTexImage2D"), 0u);
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), 0);
  EXPECT_EQ(t->UnlockRect(0), 0);
  EXPECT_TRUE(Logged("glTexImage2D(0x0DE1,0,0x1908,128,64,0,0x1908,0x8034)"));
  // A rectangle outside the image cannot be locked.
  RECT out{0, 0, 129, 10};
  EXPECT_EQ(t->LockRect(0, &lr, &out, 0), D3DERR_INVALIDCALL_PPC);
  EXPECT_EQ(t->LockRect(0, nullptr, nullptr, 0), D3DERR_INVALIDCALL_PPC);
  EXPECT_EQ(t->LockRect(1, &lr, nullptr, 0), D3DERR_INVALIDCALL_PPC);
  t->Release();
}

TEST_F(DeviceTest, FullMipChainWhenNoLevelCountIsGiven) {
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(dev->CreateTexture(64, 16, 0, 0, D3DFMT_A1R5G5B5, 0, &t), 0);
  EXPECT_EQ(t->levelCount, 7u);
  t->Release();
  ASSERT_EQ(dev->CreateTexture(1, 1, 0xFFFFFFFFu, 0, D3DFMT_A1R5G5B5, 0, &t), 0);
  EXPECT_EQ(t->levelCount, 1u);
  t->Release();
}

TEST_F(DeviceTest, PvrtcLevelSizes) {
  const uint32_t cases[][3] = {{8, 4, 32}, {16, 8, 32}, {32, 32, 256}, {64, 16, 256}, {4, 64, 256}};
  for (auto& c : cases) {
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(dev->CreateTexture(c[0], c[1], 1, 0, D3DFMT_PVRTC2_PPC, 0, &t), 0);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), 0);
    EXPECT_EQ(t->compressedSize, c[2]) << c[0] << "x" << c[1];
    EXPECT_EQ(t->compressed, 1u);
    EXPECT_EQ(lr.Pitch, static_cast<int32_t>(c[0] * 2));
    t->Release();
  }
}

TEST(Pvrtc, UniformOpaqueBlockDecodesToItsColour) {
  // Colour A = colour B = opaque RGB (31, 16, 0) in 5 bits, direct mode.
  uint32_t colourB = 0x80000000u | 31u << 26 | 16u << 21 | 0u << 16;
  uint32_t colourA = 0x8000u | 31u << 10 | 16u << 5 | 0u << 1;
  std::vector<uint8_t> data(32);
  for (int b = 0; b < 4; ++b) {
    uint32_t mod = b == 2 ? 0xFFFFFFFFu : 0x12345678u;  // either colour is the same
    uint32_t col = colourB | colourA;
    for (int i = 0; i < 4; ++i) {
      data[b * 8 + i] = static_cast<uint8_t>(mod >> (8 * i));
      data[b * 8 + 4 + i] = static_cast<uint8_t>(col >> (8 * i));
    }
  }
  std::vector<uint8_t> rgba(16 * 8 * 4);
  Pvrtc2_Decode(data.data(), 32, 16, 8, rgba.data());
  for (int p = 0; p < 16 * 8; ++p) {
    ASSERT_EQ(rgba[p * 4 + 0], 255) << p;
    ASSERT_EQ(rgba[p * 4 + 1], 132) << p;
    ASSERT_EQ(rgba[p * 4 + 2], 0) << p;
    ASSERT_EQ(rgba[p * 4 + 3], 255) << p;
  }
}

TEST(Pvrtc, ModulationPicksBetweenTheTwoColours) {
  // A black, B white everywhere; modulation bits all 1 choose B, all 0 choose A.
  for (uint32_t mod : {0u, 0xFFFFFFFFu}) {
    uint32_t col = 0x80000000u | 0x7FFF0000u | 0x8000u;
    std::vector<uint8_t> data(32);
    for (int b = 0; b < 4; ++b)
      for (int i = 0; i < 4; ++i) {
        data[b * 8 + i] = static_cast<uint8_t>(mod >> (8 * i));
        data[b * 8 + 4 + i] = static_cast<uint8_t>(col >> (8 * i));
      }
    std::vector<uint8_t> rgba(16 * 8 * 4);
    Pvrtc2_Decode(data.data(), 32, 16, 8, rgba.data());
    for (int p = 0; p < 16 * 8; ++p) ASSERT_EQ(rgba[p * 4], mod ? 255 : 0);
  }
  // A short input decodes its missing blocks as zero instead of reading on.
  std::vector<uint8_t> rgba(16 * 8 * 4, 0xAA);
  uint8_t one[8] = {0, 0, 0, 0, 0, 0x80, 0, 0x80};
  Pvrtc2_Decode(one, 8, 16, 8, rgba.data());
  EXPECT_EQ(Pvrtc_BlockIndex(1, 0, 2, 2), 2u);
  EXPECT_EQ(Pvrtc_BlockIndex(0, 1, 2, 2), 1u);
  EXPECT_EQ(Pvrtc_BlockIndex(3, 0, 4, 2), 6u);
}

// Little-endian modulation word then colour word of each block, in data order.
std::vector<uint8_t> PvrtcBlocks(const std::vector<std::pair<uint32_t, uint32_t>>& blocks) {
  std::vector<uint8_t> data;
  for (const auto& [mod, col] : blocks)
    for (uint32_t word : {mod, col})
      for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(word >> (8 * i)));
  return data;
}

TEST(Pvrtc, InterpolatedModeFillsTheOtherHalfFromItsNeighbours) {
  // Every block alike: colour A opaque black, B opaque white, the mode bit
  // (bit 0 of the colour word) set, so the modulation holds 2-bit values
  // (weights 0, 3, 5, 8 eighths of B) for the pixels with x + y even; its
  // bit 0 clear asks for the others to average their four neighbours.
  // Pixel pair p = (8y + x) / 2 holds value p & 3 (word 0xE4E4E4E4), so a
  // stored pixel's weight follows x / 2: 0, 3, 5, 8. The others, worked
  // out with their neighbours left, right, above and below (the image
  // wraps, and the next block starts again at 0): (sum + 2) / 4.
  const uint32_t col = 0xFFFF0000u | 0x8000u | 1u;
  const std::vector<uint8_t> data = PvrtcBlocks({{0xE4E4E4E4u, col}, {0xE4E4E4E4u, col},
                                                 {0xE4E4E4E4u, col}, {0xE4E4E4E4u, col}});
  // Weights by x within a block: even rows store x = 0, 2, 4, 6 and fill
  // 1: (0+3+0+0+2)/4, 3: (3+5+3+3+2)/4, 5: (5+8+5+5+2)/4, 7: (8+0+8+8+2)/4;
  // odd rows store x = 1, 3, 5, 7 and fill 0: (8+0+0+0+2)/4,
  // 2: (0+3+3+3+2)/4, 4: (3+5+5+5+2)/4, 6: (5+8+8+8+2)/4.
  const int evenRow[8] = {0, 1, 3, 4, 5, 6, 8, 6};
  const int oddRow[8] = {2, 0, 2, 3, 5, 5, 7, 8};
  std::vector<uint8_t> rgba(16 * 8 * 4);
  Pvrtc2_Decode(data.data(), uint32_t(data.size()), 16, 8, rgba.data());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const int* row = y % 2 ? oddRow : evenRow;
      const int m = row[x % 8];
      const int want = (255 * m + 4) / 8;  // black to white by m eighths
      const uint8_t* p = &rgba[(y * 16 + x) * 4];
      ASSERT_EQ(p[0], want) << x << "," << y;
      ASSERT_EQ(p[1], want) << x << "," << y;
      ASSERT_EQ(p[2], want) << x << "," << y;
      ASSERT_EQ(p[3], 255) << x << "," << y;
    }
}

TEST(Pvrtc, NonSquareImagesFindEachBlockInMortonOrder) {
  // Each block one opaque colour (A = B) of red level 2n + 1 in 5 bits,
  // n its place in the data. At a block's centre the colour is that block's
  // alone. The places, worked out by hand: the shorter side's bits
  // interleave with y in the lowest bit, the longer side's remaining bits
  // come above them.
  struct Case {
    uint32_t w, h;
    std::vector<std::array<uint32_t, 3>> blocks;  // bx, by, place
  } cases[] = {
      {32, 8, {{0, 0, 0}, {0, 1, 1}, {1, 0, 2}, {1, 1, 3}, {2, 0, 4}, {2, 1, 5}, {3, 0, 6}, {3, 1, 7}}},
      {16, 32, {{0, 0, 0}, {0, 1, 1}, {1, 0, 2}, {1, 1, 3}, {0, 2, 4}, {0, 3, 5}, {1, 2, 6}, {1, 3, 7},
                {0, 4, 8}, {1, 7, 15}}},
  };
  for (const Case& c : cases) {
    const uint32_t count = (c.w / 8) * (c.h / 4);
    std::vector<std::pair<uint32_t, uint32_t>> blocks;
    for (uint32_t n = 0; n < count; ++n) {
      const uint32_t red = 2 * n + 1;
      const uint32_t col = 0x80000000u | red << 26 | 0x8000u | red << 10;
      blocks.push_back({0, col});
    }
    const std::vector<uint8_t> data = PvrtcBlocks(blocks);
    std::vector<uint8_t> rgba(size_t(c.w) * c.h * 4);
    Pvrtc2_Decode(data.data(), uint32_t(data.size()), c.w, c.h, rgba.data());
    for (const auto& [bx, by, place] : c.blocks) {
      const uint32_t red = 2 * place + 1;
      const uint8_t* p = &rgba[((by * 4 + 2) * c.w + bx * 8 + 4) * 4];
      EXPECT_EQ(p[0], (red << 3) | (red >> 2)) << c.w << "x" << c.h << " block " << bx << "," << by;
      EXPECT_EQ(p[1], 0);
      EXPECT_EQ(p[3], 255);
    }
  }
}

TEST_F(DeviceTest, PvrtcUploadDecodesAndKeepsTheCompressedCopy) {
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(dev->CreateTexture(16, 8, 1, 0, D3DFMT_PVRTC2_PPC, 0, &t), 0);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), 0);
  uint32_t col = 0x80000000u | 31u << 26 | 0x8000u | 31u << 10;  // red
  auto* p = static_cast<uint8_t*>(lr.pBits);
  for (int b = 0; b < 4; ++b)
    for (int i = 0; i < 4; ++i) p[b * 8 + 4 + i] = static_cast<uint8_t>(col >> (8 * i));
  GlLog_Clear();
  ASSERT_EQ(t->UnlockRect(0), 0);
  EXPECT_TRUE(Logged("glCompressedTexImage2D(0x0DE1,0,0x8C03,16,8,0,32)"));
  EXPECT_EQ(p[7], 0xFC);  // the copy is still the compressed bytes
  // Drawn as a textured quad, it shows red.
  OpenFrame();
  dev->SetTexture(0, t);
  FixedTLVertex q[4];
  Quad(q, 0, 0, 64, 64, 0xFFFFFFFF);
  dev->DrawFixedPrimitiveUP(D3DPT_POLYGON_PPC, 2, q);
  dev->FlushIfPending();
  EXPECT_EQ(Pixel(Frame(), 32, 32), 0xFF0000u);
  dev->SetTexture(0, nullptr);
  t->Release();
}

TEST_F(DeviceTest, TexturedQuadShowsItsTexture) {
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A1R5G5B5, 0, &t), 0);
  Fill(t, static_cast<uint16_t>(31u << 1 | 1u));  // blue, opaque
  OpenFrame();
  dev->SetTexture(0, t);
  FixedTLVertex q[4];
  Quad(q, 100, 100, 200, 200, 0xFFFFFFFF);
  dev->DrawFixedPrimitiveUP(D3DPT_POLYGON_PPC, 2, q);
  dev->FlushIfPending();
  auto f = Frame();
  EXPECT_EQ(Pixel(f, 150, 150), 0x0000FFu);
  EXPECT_EQ(Pixel(f, 250, 150), 0u);
  dev->SetTexture(0, nullptr);
  EXPECT_EQ(t->refCount, 1u);
  t->Release();
}

TEST_F(DeviceTest, TextureListAndGlNameLifecycle) {
  IDirect3DTexture8 *a = nullptr, *b = nullptr;
  ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A1R5G5B5, 0, &a), 0);
  ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A1R5G5B5, 0, &b), 0);
  EXPECT_EQ(dev->textureList, b);
  EXPECT_EQ(b->next, a);
  a->ReleaseGL();
  EXPECT_EQ(a->glName, 0u);
  a->RestoreGL();
  EXPECT_NE(a->glName, 0u);
  EXPECT_NE(a->glName, GL_NO_NAME_PPC);
  IDirect3DTexture8 never;  // no name made: both are skipped
  never.ReleaseGL();
  never.RestoreGL();
  EXPECT_EQ(never.glName, GL_NO_NAME_PPC);
  b->Release();
  EXPECT_EQ(dev->textureList, a);
  EXPECT_EQ(a->prev, nullptr);
  a->Release();
  EXPECT_EQ(dev->textureList, nullptr);
}

TEST_F(DeviceTest, SurfaceLevelsAndDescriptions) {
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(dev->CreateTexture(100, 60, 1, 7, D3DFMT_A1R5G5B5, 2, &t), 0);
  IDirect3DSurface8* s = nullptr;
  EXPECT_EQ(t->GetSurfaceLevel(1, &s), D3DERR_INVALIDCALL_PPC);
  ASSERT_EQ(t->GetSurfaceLevel(0, &s), 0);
  EXPECT_EQ(s->kind, SURFACE_KIND_TEXLEVEL);
  D3DSURFACE_DESC d{};
  ASSERT_EQ(s->GetDesc(&d), 0);
  EXPECT_EQ(d.Format, D3DFMT_A1R5G5B5);
  EXPECT_EQ(d.Type, D3DRTYPE_TEXTURE);
  EXPECT_EQ(d.Usage, 7u);
  EXPECT_EQ(d.Pool, 2u);
  EXPECT_EQ(d.Width, 100u);
  EXPECT_EQ(d.Height, 60u);
  uintptr_t v = 0;
  EXPECT_EQ(t->GetPrivateData(IID_IDirect3DSurface8, &v), D3DERR_INVALIDCALL_PPC);
  s->Release();
  t->Release();
  IDirect3DSurface8* img = nullptr;
  ASSERT_EQ(dev->CreateImageSurface(30, 20, D3DFMT_A8R8G8B8, &img), 0);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(img->LockRect(&lr, nullptr, 0), 0);
  EXPECT_EQ(lr.Pitch, 128);
  ASSERT_EQ(img->GetDesc(&d), 0);
  EXPECT_EQ(d.Type, SURFACE_KIND_IMAGE);
  EXPECT_EQ(d.Width, 30u);
  img->Release();
}

TEST_F(DeviceTest, PrivateData) {
  IDirect3DSurface8* s = nullptr;
  ASSERT_EQ(dev->CreateImageSurface(4, 4, D3DFMT_A1R5G5B5, &s), 0);
  static const uint8_t other[16] = {1};
  EXPECT_EQ(s->FreePrivateData(other), D3DERR_INVALIDCALL_PPC);
  EXPECT_EQ(s->SetPrivateData(other, 42), 0);
  uintptr_t v = 0;
  EXPECT_EQ(s->GetPrivateData(other, &v), 0);
  EXPECT_EQ(v, 42u);
  EXPECT_EQ(s->GetPrivateData(IID_IDirect3DSurface8, &v), D3DERR_NOTFOUND_PPC);
  EXPECT_EQ(s->FreePrivateData(other), D3DERR_UNSUPPORTED_PPC);
  EXPECT_EQ(s->FreePrivateData(other), D3DERR_NOTFOUND_PPC);
  IDirect3DSurface8* held = nullptr;
  ASSERT_EQ(dev->CreateImageSurface(4, 4, D3DFMT_A1R5G5B5, &held), 0);
  s->SetPrivateData(IID_IDirect3DSurface8, reinterpret_cast<uintptr_t>(held));
  EXPECT_EQ(s->FreePrivateData(IID_IDirect3DSurface8), 0);  // releases the held surface
  s->Release();
}

TEST_F(DeviceTest, CopyRectsFormatMismatchLocksNothing) {
  IDirect3DSurface8 *a = nullptr, *b = nullptr;
  ASSERT_EQ(dev->CreateImageSurface(16, 16, D3DFMT_X8R8G8B8, &a), 0);
  ASSERT_EQ(dev->CreateImageSurface(16, 16, D3DFMT_R5G6B5, &b), 0);
  EXPECT_EQ(dev->CopyRects(a, nullptr, 0, b, nullptr), D3DERR_INVALIDCALL_PPC);
  EXPECT_EQ(a->bits, nullptr);
  EXPECT_EQ(b->bits, nullptr);
  a->Release();
  b->Release();
}

TEST_F(DeviceTest, CopyRectsWholeSurfaceIntoATextureUploadsIt) {
  IDirect3DSurface8* stage = nullptr;
  ASSERT_EQ(dev->CreateImageSurface(8, 8, D3DFMT_A1R5G5B5, &stage), 0);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(stage->LockRect(&lr, nullptr, 0), 0);
  for (int i = 0; i < 64; ++i) static_cast<uint16_t*>(lr.pBits)[i] = static_cast<uint16_t>(i);
  stage->UnlockRect();
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A1R5G5B5, 0, &t), 0);
  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(t->GetSurfaceLevel(0, &level), 0);
  GlLog_Clear();
  EXPECT_EQ(dev->CopyRects(stage, nullptr, 0, level, nullptr), 0);
  EXPECT_EQ(GlLog_Count("glTexImage2D"), 1u);
  auto* texels = reinterpret_cast<uint16_t*>(t->levels[0]);
  EXPECT_EQ(texels[0], 0);
  EXPECT_EQ(texels[63], 63);
  // Rectangles: a 2 x 2 block to a point; one reaching outside is skipped.
  IDirect3DSurface8* dst = nullptr;
  ASSERT_EQ(dev->CreateImageSurface(8, 8, D3DFMT_A1R5G5B5, &dst), 0);
  RECT rs[2] = {{1, 1, 3, 3}, {6, 6, 9, 9}};
  POINT ps[2] = {{4, 5}, {0, 0}};
  EXPECT_EQ(dev->CopyRects(stage, rs, 2, dst, ps), 0);
  auto* d = reinterpret_cast<uint16_t*>(dst->bits);
  EXPECT_EQ(d[5 * 8 + 4], 9);
  EXPECT_EQ(d[6 * 8 + 5], 18);
  EXPECT_EQ(d[0], 0);
  dst->Release();
  level->Release();
  t->Release();
  stage->Release();
}

TEST_F(DeviceTest, CopyRectsIntoACompressedLevelStaysInsideIt) {
  // A staging surface's rows are longer than the whole compressed level.
  IDirect3DSurface8* stage = nullptr;
  ASSERT_EQ(dev->CreateImageSurface(16, 8, D3DFMT_PVRTC2_PPC, &stage), 0);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(stage->LockRect(&lr, nullptr, 0), 0);
  EXPECT_EQ(stage->bitsSize, 32u);
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(dev->CreateTexture(16, 8, 1, 0, D3DFMT_PVRTC2_PPC, 0, &t), 0);
  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(t->GetSurfaceLevel(0, &level), 0);
  EXPECT_EQ(dev->CopyRects(stage, nullptr, 0, level, nullptr), 0);
  level->Release();
  t->Release();
  stage->Release();
}

}  // namespace
