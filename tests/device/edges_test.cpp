// Depth at the far end of the range, textures that outlive their device, the
// depth-write record across a clear, and frames read back without a swap.
#include "pc/D3dTimer.h"
#include "tests/device/device_fixture.h"

namespace {

// Depth 1.0 is the far end of the logical screen's range: console packets
// with a negative depth are drawn there with the depth test off, so it must
// reach the screen on every drawing path.
struct FarCase {
  const char* name;
  uint32_t type, fvf;
  int32_t z;
  int32_t w;
};
const FarCase kFar[] = {
    {"untextured triangle", D3DPT_TRIANGLELIST, D3DFVF_TL_COLOUR, 0x10000, 0x10000},
    {"textured-format triangle", D3DPT_TRIANGLELIST, D3DFVF_TL_COLOUR_TEX1, 0x10000, 0x10000},
    {"textured-format fan, weighted", D3DPT_TRIANGLEFAN, D3DFVF_TL_COLOUR_TEX1, 0x10000, 0x8000},
    {"polygon, 20.12", D3DPT_POLYGON_PPC, D3DFVF_TL_COLOUR_TEX1, 0x1000, 0x1000},
    {"polygon, 20.12 weighted", D3DPT_POLYGON_PPC, D3DFVF_TL_COLOUR_TEX1, 0x1000, 0x800},
};

void DrawFarSquare(IDirect3DDevice8* dev, const FarCase& c) {
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  dev->SetVertexShader(c.fvf);
  // A 100-pixel square at (20, 20); the weighted paths divide by w in GL,
  // so positions are given as they should land.
  const int sh = c.type == D3DPT_POLYGON_PPC ? 12 : 16;
  auto at = [&](int x, int y) { return FixedTLVertex{x * (1 << sh), y * (1 << sh), c.z, c.w, 0xFF00FF00u, 0, 0}; };
  FixedTLVertex v[4] = {at(20, 20), at(120, 20), at(120, 120), at(20, 120)};
  if (c.type == D3DPT_TRIANGLELIST) {
    FixedTLVertex t[3] = {v[0], v[1], v[3]};
    ASSERT_EQ(dev->DrawFixedPrimitiveUP(c.type, 1, t), 0);
  } else {
    ASSERT_EQ(dev->DrawFixedPrimitiveUP(c.type, 2, v), 0);
  }
  dev->FlushIfPending();
}

TEST_F(DeviceTest, DepthOneIsDrawnOnEveryPath) {
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) dev->ReinitGL();  // the rebuild sets the same projection
    for (const FarCase& c : kFar) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(pass);
      OpenFrame();
      DrawFarSquare(dev, c);
      auto f = Frame();
      EXPECT_EQ(Pixel(f, 30, 30), 0x00FF00u);
      EXPECT_EQ(Pixel(f, 200, 200), 0x000000u);
    }
  }
}

TEST_F(DeviceTest, DepthOrderIsKeptUpToTheFarEnd) {
  // With the test on and less-or-equal, the nearer of two squares wins
  // whichever is drawn last, including one at the very end of the range.
  const int32_t depths[][2] = {{0x4000, 0xC000}, {0xFFFF, 0x10000}, {0, 0x10000}};
  for (const auto& d : depths) {
    SCOPED_TRACE(d[1]);
    dev->SetRenderState(D3DRS_ZENABLE, 0);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    dev->SetRenderState(D3DRS_ZENABLE, 1);
    dev->SetRenderState(D3DRS_ZFUNC, 4);  // less-or-equal
    dev->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    dev->SetVertexShader(D3DFVF_TL_COLOUR);
    auto tri = [&](int32_t z, uint32_t colour) {
      FixedTLVertex t[3] = {V(0, 0, colour), V(300 << 16, 0, colour), V(0, 300 << 16, colour)};
      for (auto& x : t) x.z = z;
      dev->DrawFixedPrimitiveUP(D3DPT_TRIANGLELIST, 1, t);
      dev->FlushIfPending();
    };
    tri(d[0], 0xFF0000FFu);  // near, blue
    tri(d[1], 0xFFFF0000u);  // far, red, drawn last
    auto f = Frame();
    EXPECT_EQ(Pixel(f, 10, 10), 0x0000FFu);
  }
}

TEST_F(DeviceTest, TextureOutlivingItsDeviceIsDetached) {
  IDirect3DTexture8* kept = nullptr;
  IDirect3DTexture8* other = nullptr;
  ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A1R5G5B5, 0, &kept), 0);
  ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A1R5G5B5, 0, &other), 0);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(kept->LockRect(0, &lr, nullptr, 0), 0);
  static_cast<uint16_t*>(lr.pBits)[0] = 0xF801;
  ASSERT_EQ(kept->UnlockRect(0), 0);
  dev->SetTexture(0, kept);  // the device's own reference goes with it
  EXPECT_EQ(kept->refCount, 2u);
  D3D_Shutdown(0);
  ASSERT_EQ(D3DDevice, nullptr);
  for (IDirect3DTexture8* t : {kept, other}) {
    EXPECT_EQ(t->device, nullptr);
    EXPECT_EQ(t->prev, nullptr);
    EXPECT_EQ(t->next, nullptr);
    EXPECT_EQ(t->refCount, 1u);
  }
  // The pixels stay readable; a later unlock or release touches no device
  // and calls no GL.
  GlLog_Clear();
  ASSERT_EQ(kept->LockRect(0, &lr, nullptr, 0), 0);
  EXPECT_EQ(static_cast<uint16_t*>(lr.pBits)[0], 0xF801);
  EXPECT_EQ(kept->UnlockRect(0), 0);
  EXPECT_EQ(kept->glName, 0u);
  EXPECT_EQ(other->Release(), 0u);
  EXPECT_EQ(kept->Release(), 0u);
  EXPECT_TRUE(GlLog_Calls().empty());
}

TEST_F(DeviceTest, ClearKeepsTheDepthWriteRecordTrue) {
  dev->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  ASSERT_EQ(dev->depthWrite, 0);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0.0f, 0);
  EXPECT_EQ(dev->depthWrite, 0);  // no depth clear: the mask is not touched
  EXPECT_EQ(GlLog_Count("glDepthMask"), 1u);
  dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
  EXPECT_EQ(dev->depthWrite, 1);
  // Turning writes off again after the clear must reach GL.
  GlLog_Clear();
  dev->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  EXPECT_EQ(Named("glDepthMask"), std::vector<std::string>{"glDepthMask(0)"});
  // And the frame start's unchanged depth function sends nothing more.
  dev->SetRenderState(D3DRS_ZFUNC, 7);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
  GlLog_Clear();
  dev->SetRenderState(D3DRS_ZFUNC, 7);
  EXPECT_EQ(GlLog_Count("glDepthMask"), 0u);
  EXPECT_EQ(dev->depthWrite, 1);
}

TEST_F(DeviceTest, WritesTurnedOffAfterAClearStayOff) {
  // Writes off, a clear, writes off again: a near square must then leave the
  // depth buffer alone, so a far one drawn after it still shows.
  dev->SetRenderState(D3DRS_ZFUNC, 7);
  dev->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  dev->SetRenderState(D3DRS_ZENABLE, 0);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  dev->SetRenderState(D3DRS_ZENABLE, 1);
  dev->SetRenderState(D3DRS_ZFUNC, 4);  // a change: no depth-write side effect
  dev->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  dev->SetVertexShader(D3DFVF_TL_COLOUR);
  auto tri = [&](int32_t z, uint32_t colour) {
    FixedTLVertex t[3] = {V(0, 0, colour), V(200 << 16, 0, colour), V(0, 200 << 16, colour)};
    for (auto& x : t) x.z = z;
    dev->DrawFixedPrimitiveUP(D3DPT_TRIANGLELIST, 1, t);
    dev->FlushIfPending();
  };
  tri(0x2000, 0xFF0000FFu);
  tri(0x8000, 0xFFFF0000u);
  EXPECT_EQ(Pixel(Frame(), 10, 10), 0xFF0000u);
}

TEST_F(DeviceTest, AFrameReadWithoutASwapStartsCleanAfterTheNextClear) {
  // Frame 1: a red square, read back without presenting.
  OpenFrame();
  dev->SetVertexShader(D3DFVF_TL_COLOUR);
  FixedTLVertex t[3] = {V(0, 0, 0xFFFF0000u), V(100 << 16, 0, 0xFFFF0000u), V(0, 100 << 16, 0xFFFF0000u)};
  dev->DrawFixedPrimitiveUP(D3DPT_TRIANGLELIST, 1, t);
  dev->FlushIfPending();
  EXPECT_EQ(Pixel(Frame(), 10, 10), 0xFF0000u);
  // A reader must end the frame's drawing with FlushIfPending: it empties
  // the queue. FlushBatch alone draws it and leaves it for the next flush.
  EXPECT_EQ(dev->queueHead, nullptr);
  EXPECT_EQ(dev->recordsUsed, 0);
  // Frame 2: only the clear. Nothing of frame 1 may be left, whether the
  // frame before was cut short by a partial viewport or not.
  OpenFrame();
  dev->FlushIfPending();
  EXPECT_EQ(Pixel(Frame(), 10, 10), 0x000000u);
  dev->DrawFixedPrimitiveUP(D3DPT_TRIANGLELIST, 1, t);
  dev->FlushIfPending();
  D3DVIEWPORT8 half{0, 0, 320, 240, 0.0f, 1.0f};
  dev->SetViewport(&half);
  D3DVIEWPORT8 full{0, 0, 640, 480, 0.0f, 1.0f};
  dev->SetViewport(&full);
  OpenFrame();
  dev->FlushIfPending();
  EXPECT_EQ(Pixel(Frame(), 10, 10), 0x000000u);
}

}  // namespace
