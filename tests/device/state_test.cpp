/*
 * Pins down how device calls turn into GL calls, and what the device records so that it can leave
 * out calls that change nothing. Two tables feed parameterised tests that compare the whole call
 * log, so an extra, missing or reordered call fails. The remaining tests cover what a table
 * cannot: the order between queued draws and state changes, number conversions, reference counts
 * and texture binding. Much of it depends on starting from a newly created device, since the
 * expected calls follow from the state recorded at creation.
 */
#include "tests/device/device_fixture.h"

namespace {

// An empty call list covers two outcomes: the value was accepted but needed no GL call, or it was
// refused, in which case result holds the error code.
struct StateCase {
  uint32_t state, value;
  int32_t result;
  std::vector<std::string> calls;  // GL calls expected from a device fresh from creation
};

// The test framework builds a new fixture for each row, so rows do not affect one another and may
// be reordered.
class RenderStates : public DeviceTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(RenderStates, MapsToGlAndRecords) {
  const StateCase& c = GetParam();
  EXPECT_EQ(dev->SetRenderState(c.state, c.value), c.result);
  EXPECT_EQ(GlLog_Calls(), c.calls);
  // The same value again changes nothing (shade mode is not recorded).
  GlLog_Clear();
  dev->SetRenderState(c.state, c.value);
  // The depth function is left out as well because repeating it does send a call, glDepthMask(1),
  // which has its own test below.
  if (c.state != D3DRS_SHADEMODE && c.state != D3DRS_ZFUNC) {
    EXPECT_TRUE(GlLog_Calls().empty());
  }
}

// Blending starts as one and zero (0x0001, 0x0000), and a change to one factor resends the other:
// source 5 gives (0x0302,0x0000), destination 6 gives (0x0001,0x0303), and source 2 is already in
// force and sends nothing. Depth functions map to 0x0200 + value - 1, so 7 becomes 0x0206. Culling
// counter-clockwise faces makes clockwise (0x0900) the front, as GL culls back faces by default.
// For depth testing just 1 means on; 2 switches it off.
const StateCase kStates[] = {
    {D3DRS_ZENABLE, 1, 0, {}},  // recorded on at creation
    {D3DRS_ZENABLE, 0, 0, {"glDisable(0x0B71)"}},
    {D3DRS_ZENABLE, 2, 0, {"glDisable(0x0B71)"}},
    {D3DRS_SHADEMODE, 1, 0, {"glShadeModel(0x1D00)"}},
    {D3DRS_SHADEMODE, 2, 0, {"glShadeModel(0x1D01)"}},
    {D3DRS_ZWRITEENABLE, 0, 0, {"glDepthMask(0)"}},
    {D3DRS_ZWRITEENABLE, 5, 0, {}},
    {D3DRS_SRCBLEND, 5, 0, {"glBlendFunc(0x0302,0x0000)"}},
    {D3DRS_SRCBLEND, 1, 0, {"glBlendFunc(0x0000,0x0000)"}},
    {D3DRS_SRCBLEND, 2, 0, {}},
    {D3DRS_SRCBLEND, 9, 0, {"glBlendFunc(0x0306,0x0000)"}},
    {D3DRS_SRCBLEND, 10, 0, {"glBlendFunc(0x0307,0x0000)"}},
    {D3DRS_SRCBLEND, 3, D3DERR_UNSUPPORTED_PPC, {}},
    {D3DRS_SRCBLEND, 8, D3DERR_UNSUPPORTED_PPC, {}},
    {D3DRS_DESTBLEND, 6, 0, {"glBlendFunc(0x0001,0x0303)"}},
    {D3DRS_DESTBLEND, 3, 0, {"glBlendFunc(0x0001,0x0300)"}},
    {D3DRS_DESTBLEND, 8, 0, {"glBlendFunc(0x0001,0x0305)"}},
    {D3DRS_DESTBLEND, 9, D3DERR_UNSUPPORTED_PPC, {}},
    {D3DRS_DESTBLEND, 11, D3DERR_UNSUPPORTED_PPC, {}},
    {D3DRS_DESTBLEND, 0, D3DERR_UNSUPPORTED_PPC, {}},
    {D3DRS_CULLMODE, D3DCULL_NONE, 0, {}},
    {D3DRS_CULLMODE, D3DCULL_CCW, 0, {"glEnable(0x0B44)", "glFrontFace(0x0900)"}},
    {D3DRS_CULLMODE, D3DCULL_CW, 0, {"glEnable(0x0B44)", "glFrontFace(0x0901)"}},
    {D3DRS_CULLMODE, 4, D3DERR_UNSUPPORTED_PPC, {}},
    {D3DRS_ZFUNC, 7, 0, {"glDepthFunc(0x0206)"}},
    {D3DRS_ZFUNC, 1, 0, {"glDepthFunc(0x0200)"}},
    {D3DRS_ZFUNC, 8, 0, {"glDepthFunc(0x0207)"}},
    {D3DRS_ALPHABLENDENABLE, 1, 0, {"glEnable(0x0BE2)"}},
    {D3DRS_ALPHABLENDENABLE, 0, 0, {}},
    {D3DRS_ZBIAS, 3, 0, {}},
    {D3DRS_CLIPPING, 0, D3DERR_UNSUPPORTED_PPC, {}},
    {100, 1, D3DERR_UNSUPPORTED_PPC, {}},
};
INSTANTIATE_TEST_SUITE_P(Table, RenderStates, ::testing::ValuesIn(kStates));

// Repeating a depth function is not a no-op: it turns depth writes back on and records that. Code
// that wants writes off has to set D3DRS_ZWRITEENABLE after D3DRS_ZFUNC.
TEST_F(DeviceTest, UnchangedDepthFunctionTurnsDepthWritesOn) {
  dev->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  dev->SetRenderState(D3DRS_ZFUNC, 7);
  GlLog_Clear();
  EXPECT_EQ(dev->SetRenderState(D3DRS_ZFUNC, 7), 0);
  EXPECT_EQ(GlLog_Calls(), std::vector<std::string>{"glDepthMask(1)"});
  EXPECT_EQ(dev->depthWrite, 1);
}

// A queued triangle must be drawn with the blending in force when it was submitted, so the draw
// has to come before the glEnable in the log.
TEST_F(DeviceTest, StateChangeFlushesQueuedPrimitivesFirst) {
  dev->SetVertexShader(D3DFVF_TL_COLOUR);
  FixedTLVertex t[3] = {V(0, 0, 0xFFFFFFFF), V(10 << 16, 0, 0xFFFFFFFF), V(0, 10 << 16, 0xFFFFFFFF)};
  dev->DrawFixedPrimitiveUP(D3DPT_TRIANGLELIST, 1, t);
  EXPECT_EQ(GlLog_Count("glDrawArrays"), 0u);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  auto calls = GlLog_Calls();
  auto draw = std::find(calls.begin(), calls.end(), "glDrawArrays(4,0,3)");
  auto blend = std::find(calls.begin(), calls.end(), "glEnable(0x0BE2)");
  // Both must be found before they are compared: a missing blend call would be end(), and any draw
  // would count as earlier than it.
  ASSERT_NE(draw, calls.end());
  ASSERT_NE(blend, calls.end());
  EXPECT_LT(draw, blend);
  // The shade mode is applied at once, without a flush.
  dev->DrawFixedPrimitiveUP(D3DPT_TRIANGLELIST, 1, t);
  GlLog_Clear();
  // The triangle is still queued here, so it will be drawn with the new shade mode.
  dev->SetRenderState(D3DRS_SHADEMODE, 1);
  EXPECT_EQ(GlLog_Count("glDrawArrays"), 0u);
}

TEST_F(DeviceTest, ClearConvertsColourAndDepthWithoutFlushing) {
  // Alpha 0x80 is 128, and 128 * 65536 / 255 rounds to 32897; depth 0.5 becomes 32768. Depth
  // writes are turned on first because glClear leaves the depth buffer alone while they are
  // masked. 0x4100 joins the colour and depth bits.
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x80FF0000u, 0.5f, 0);
  EXPECT_EQ(GlLog_Calls(), (std::vector<std::string>{"glClearColorx(65536,0,0,32897)", "glDepthMask(1)",
                                                     "glClearDepthx(32768)", "glClear(0x4100)"}));
  GlLog_Clear();
  dev->Clear(0, nullptr, 0, 0, 0, 0);
  EXPECT_TRUE(GlLog_Calls().empty());
}

// The input is ARGB but the output order is red, green, blue, alpha. A full channel must come out
// as exactly 0x10000, 1.0 in 16.16, and not 0xFFFF.
TEST_F(DeviceTest, ColourConversion) {
  int32_t c[4];
  D3DColorToFixed(0x80FF0000u, c);
  EXPECT_EQ(c[0], 0x10000);
  EXPECT_EQ(c[1], 0);
  EXPECT_EQ(c[2], 0);
  EXPECT_EQ(c[3], 32897);
  D3DColorToFixed(0xFF000000u, c);
  EXPECT_EQ(c[3], 0x10000);
  EXPECT_EQ(c[0] + c[1] + c[2], 0);
  D3DColorToFixed(0xFFFFFFFFu, c);
  // The AND keeps 0x10000 only if that bit is set in all four channels.
  EXPECT_EQ(c[0] & c[1] & c[2] & c[3], 0x10000);
  EXPECT_EQ(ColourTable[0], 0u);
  EXPECT_EQ(ColourTable[255], 65536u);
}

TEST(DeviceMaths, NextPow2) {
  // Covers both sides of a power: 1024 stays as it is and 1025 goes up to 2048. Zero stays zero.
  const uint32_t cases[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {60, 64}, {100, 128}, {1024, 1024}, {1025, 2048}};
  for (auto& c : cases) EXPECT_EQ(NextPow2(c[0]), c[1]) << c[0];
}

struct ViewportCase {
  D3DVIEWPORT8 vp;
  std::vector<std::string> calls;
};

class ViewportScissor : public DeviceTest, public ::testing::WithParamInterface<ViewportCase> {};

TEST_P(ViewportScissor, MapsToScissorAndDepthRange) {
  EXPECT_EQ(dev->SetViewport(&GetParam().vp), 0);
  EXPECT_EQ(GlLog_Calls(), GetParam().calls);
}

// A viewport that covers the 640 x 480 screen or more needs no scissor; one column less turns it
// on. GL counts rows from the bottom, so the scissor's y is 480 - (Y + Height): the top half
// starts at 240, the bottom half at 0. Depth bounds are sent in 16.16, so 0.5 is 32768.
const ViewportCase kViewports[] = {
    {{0, 0, 640, 480, 0.0f, 1.0f}, {"glDisable(0x0C11)", "glDepthRangex(0,65536)"}},
    {{0, 0, 700, 500, 0.0f, 1.0f}, {"glDisable(0x0C11)", "glDepthRangex(0,65536)"}},
    {{0, 0, 639, 480, 0.0f, 1.0f}, {"glEnable(0x0C11)", "glScissor(0,0,639,480)", "glDepthRangex(0,65536)"}},
    {{0, 0, 640, 240, 0.0f, 0.5f}, {"glEnable(0x0C11)", "glScissor(0,240,640,240)", "glDepthRangex(0,32768)"}},
    {{0, 240, 640, 240, 0.5f, 1.0f}, {"glEnable(0x0C11)", "glScissor(0,0,640,240)", "glDepthRangex(32768,65536)"}},
};
INSTANTIATE_TEST_SUITE_P(Table, ViewportScissor, ::testing::ValuesIn(kViewports));

TEST_F(DeviceTest, MissingViewportIsABadCall) { EXPECT_EQ(dev->SetViewport(nullptr), D3DERR_INVALIDCALL_PPC); }

TEST_F(DeviceTest, CreationSetsProjectionAndBackBuffer) {
  EXPECT_EQ(dev->params.BackBufferWidth, 640u);
  EXPECT_EQ(dev->params.BackBufferHeight, 480u);
  ASSERT_NE(dev->renderTarget, nullptr);
  EXPECT_EQ(dev->renderTarget, dev->backBuffer);
  // One surface serves as both render target and back buffer, and each of the two holds a
  // reference.
  EXPECT_EQ(dev->renderTarget->refCount, 2u);
  EXPECT_EQ(dev->renderTarget->allocWidth, 640u);
  EXPECT_EQ(dev->viewport.Width, 640u);
  EXPECT_EQ(dev->viewport.Height, 480u);
  EXPECT_EQ(ScreenWidth, 640u);
  EXPECT_EQ(ScreenHeightFixed, 480u << 16);
  EXPECT_EQ(TextureLimits[0], 1u);
  EXPECT_EQ(TextureLimits[2], 1024u);
  EXPECT_EQ(dev->eglContext, EglContext);
  EXPECT_TRUE(Egl_IsOffscreen());
  EXPECT_EQ(dev->refCount, 1u);
  EXPECT_EQ(D3DFactory->refCount, 1u);
}

// Release returns the count that is left. After the call that returns 0 the surface is gone and s
// must not be used.
TEST_F(DeviceTest, ReleaseAtCountOneDeletes) {
  IDirect3DSurface8* s = nullptr;
  ASSERT_EQ(dev->CreateImageSurface(8, 8, D3DFMT_A1R5G5B5, &s), 0);
  EXPECT_EQ(s->AddRef(), 2u);
  EXPECT_EQ(s->Release(), 1u);
  EXPECT_EQ(s->Release(), 0u);
}

// Both stage operations are disabled to switch texturing off, but setting the colour operation
// alone brings it back. The bind has to be sent again along with the enable, even though the
// texture on the stage did not change in between.
TEST_F(DeviceTest, ForcedBindBindsAfterTexturingWasSwitchedOff) {
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A1R5G5B5, 0, &t), 0);
  dev->SetTexture(0, t);
  dev->SetVertexShader(D3DFVF_TL_COLOUR);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  dev->ApplyTextureEnable();
  EXPECT_EQ(dev->texturing, 0);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  GlLog_Clear();
  dev->ApplyTextureEnable();
  EXPECT_TRUE(Logged("glEnable(0x0DE1)"));
  EXPECT_TRUE(Logged("glBindTexture(0x0DE1," + std::to_string(t->glName) + ")"));
  EXPECT_EQ(dev->texturing, 1);
  dev->SetTexture(0, nullptr);
  t->Release();
}

// With texturing on and the name bound, a forced bind changes nothing in GL
// and sends nothing; a texture object's linear filters are set on its first
// draw only, and again after it was deleted or the context was rebuilt.
TEST_F(DeviceTest, BindsAndFiltersThatChangeNothingAreLeftOut) {
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A1R5G5B5, 0, &t), 0);
  OpenFrame();
  dev->SetTexture(0, t);
  dev->SetVertexShader(D3DFVF_TL_COLOUR_TEX1);
  auto drawOne = [&] {
    FixedTLVertex q[4];
    Quad(q, 0, 0, 20, 20, 0xFFFFFFFF);
    dev->DrawFixedPrimitiveUP(D3DPT_POLYGON_PPC, 2, q);
    dev->FlushIfPending();
  };
  // This first draw takes the one-time bind and filter calls, so that the two counted draws after
  // it show the steady state.
  drawOne();
  GlLog_Clear();
  drawOne();
  drawOne();
  EXPECT_EQ(GlLog_Count("glDrawArrays"), 2u);
  EXPECT_EQ(GlLog_Count("glBindTexture"), 0u);
  EXPECT_EQ(GlLog_Count("glEnable"), 0u);
  EXPECT_EQ(GlLog_Count("glTexParameterx"), 0u);
  dev->ReinitGL();
  // Drops what ReinitGL itself sent, so the counts below belong to the next draw. Its two
  // parameter calls are the minifying and magnifying filters.
  GlLog_Clear();
  drawOne();
  EXPECT_EQ(GlLog_Count("glTexParameterx"), 2u);
  EXPECT_EQ(GlLog_Count("glBindTexture"), 1u);
  dev->SetTexture(0, nullptr);
  t->Release();
}

}  // namespace
