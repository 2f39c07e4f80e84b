/*
 * Runs Present on an offscreen device and checks what one call sets off: queued quads drawn,
 * window messages handled, swaps put in order, a lost context rebuilt. Tests queue a quad, call
 * Present, then read the GL call log, device fields or pixels. Those that depend on time set a
 * manual clock, so waits of 2000 and 5000 ms pass without sleeping. ContextLostDeadline links the
 * recovery tests: a loss met by Present sets it to the clock plus 2000, and a Present later than
 * that rebuilds and zeroes it. Log counts add up until cleared, so the log is cleared before a
 * step that is measured alone.
 */
#include <png.h>

#include <cstdio>
#include <filesystem>

#include "game/frontend/front.h"
#include "game/world/main.h"
#include "tests/device/device_fixture.h"

namespace {

// Returns null if creation fails; otherwise the caller owns one reference and must release it.
IDirect3DTexture8* BlueTexture(IDirect3DDevice8* dev) {
  IDirect3DTexture8* t = nullptr;
  if (dev->CreateTexture(4, 4, 1, 0, D3DFMT_A1R5G5B5, 0, &t) != 0) return nullptr;
  D3DLOCKED_RECT lr{};
  t->LockRect(0, &lr, nullptr, 0);
  // The 4 x 4 level is filled as 16 texels in a row, which relies on a pitch of 8 bytes. The texel
  // is 0x003F: blue in bits 5-1 at 31, alpha in bit 0.
  for (int i = 0; i < 16; ++i) static_cast<uint16_t*>(lr.pBits)[i] = static_cast<uint16_t>(31u << 1 | 1u);
  t->UnlockRect(0);
  return t;
}

class PresentTest : public DeviceTest {
 protected:
  // Leaves the quad queued and the texture set on stage 0. The caller draws it with Present or
  // FlushIfPending, and clears the stage before releasing the texture.
  void DrawTexturedQuad(IDirect3DTexture8* t) {
    OpenFrame();
    dev->SetTexture(0, t);
    FixedTLVertex q[4];
    Quad(q, 10, 10, 110, 110, 0xFFFFFFFF);
    dev->DrawFixedPrimitiveUP(D3DPT_POLYGON_PPC, 2, q);
  }
};

TEST_F(PresentTest, PresentDrawsWhatIsQueued) {
  OpenFrame(0xFF102030u);
  FixedTLVertex q[4];
  Quad(q, 0, 0, 50, 50, 0xFFFFFFFF);
  dev->DrawFixedPrimitiveUP(D3DPT_POLYGON_PPC, 2, q);
  EXPECT_EQ(dev->Present(), 0);
  EXPECT_EQ(dev->queueHead, nullptr);
  EXPECT_EQ(GlLog_Count("glDrawArrays"), 1u);
  EXPECT_EQ(ContextLostDeadline, 0u);
}

// The loss is met at clock 1000, so the deadline is 3000. The rebuild needs a clock strictly
// greater than that: 3000 still waits, 3001 rebuilds.
TEST_F(PresentTest, LostContextRebuildsAfterTheWaitAndTexturesShowAgain) {
  IDirect3DTexture8* t = BlueTexture(dev);
  ASSERT_NE(t, nullptr);
  Present_SetManualClock(true, 1000);
  DrawTexturedQuad(t);
  dev->Present();
  void* firstContext = EglContext;

  Present_SimulateContextLoss();
  DrawTexturedQuad(t);
  dev->Present();
  EXPECT_EQ(ContextLostDeadline, 3000u);
  // Frames up to the deadline, inclusive, go on and change nothing.
  for (uint32_t now : {1500u, 2999u, 3000u}) {
    Present_SetManualClock(true, now);
    // Cleared on each pass so that a delete is charged to the frame that made it.
    GlLog_Clear();
    DrawTexturedQuad(t);
    dev->Present();
    EXPECT_EQ(ContextLostDeadline, 3000u) << now;
    EXPECT_EQ(GlLog_Count("glDeleteTextures"), 0u) << now;
    EXPECT_EQ(EglContext, firstContext);
  }
  // The first frame after it rebuilds.
  Present_SetManualClock(true, 3001);
  GlLog_Clear();
  DrawTexturedQuad(t);
  dev->Present();
  EXPECT_EQ(ContextLostDeadline, 0u);
  EXPECT_EQ(GlLog_Count("glDeleteTextures"), 1u);
  EXPECT_EQ(GlLog_Count("glGenTextures"), 1u);
  EXPECT_EQ(GlLog_Count("glTexImage2D"), 1u);  // level 0 again from its copy
  EXPECT_NE(EglSurface, nullptr);
  EXPECT_EQ(dev->eglContext, EglContext);
  // glName is read after the rebuild because the texture has had a new name generated by then; the
  // device's recorded binding must be that new name.
  EXPECT_EQ(dev->boundTexture, t->glName);
  EXPECT_EQ(dev->depthFunc, static_cast<uint32_t>(GL_LEQUAL));
  EXPECT_EQ(dev->vertexFormat, 0u);
  const auto& fs = Window_FullScreenLog();
  // Stops the test here if the log is too short, since size() - 2 would wrap round below two
  // entries.
  ASSERT_GE(fs.size(), 3u);
  EXPECT_EQ(fs[fs.size() - 2], 0x15u);  // task bar shown while EGL is down
  EXPECT_EQ(fs.back(), 0x2Au);
  // The frame after shows the texture again.
  DrawTexturedQuad(t);
  dev->FlushIfPending();
  EXPECT_EQ(Pixel(Frame(), 60, 60), 0x0000FFu);
  // Clearing the stage first leaves the test holding the last reference, which Release then gives
  // up.
  dev->SetTexture(0, nullptr);
  t->Release();
}

// The loss at 50 gives a deadline of 2050. No further loss is simulated, yet the rebuild still has
// to come at 2051, and the Present at 9000 must not start another wait.
TEST_F(PresentTest, ASuccessfulSwapDoesNotCancelAPendingRebuild) {
  Present_SetManualClock(true, 50);
  Present_SimulateContextLoss();
  dev->Present();
  EXPECT_EQ(ContextLostDeadline, 2050u);
  Present_SetManualClock(true, 2051);
  dev->Present();
  EXPECT_EQ(ContextLostDeadline, 0u);
  Present_SetManualClock(true, 9000);
  dev->Present();
  EXPECT_EQ(ContextLostDeadline, 0u);
}

TEST_F(PresentTest, RebuildInALevelAsksForThePause) {
  // 7 is a level; 6 the loading screen's wait before it, 3 a shell screen.
  for (uint32_t screen : {7u, 6u, 3u}) {
    HostScreenId = screen;
    GamePaused = 0;
    // The pass for screen 7 leaves a request of 1 behind; without this reset the pass for 6 would
    // see it and fail.
    Main_PauseRequest = 0;
    Present_SetManualClock(true, 0);
    Present_SimulateContextLoss();
    dev->Present();
    Present_SetManualClock(true, 2001);
    dev->Present();
    EXPECT_EQ(Main_PauseRequest, screen == 7 ? 1 : 0) << screen;
  }
  // These are globals, so they are put back for the tests that follow.
  HostScreenId = 0;
  Main_PauseRequest = 0;
}

// The first call signals at once. The loop's 33 ms steps end at 14983, which is 4983 after that
// signal and too soon for another; 15001 is 5001 after it and signals again.
TEST_F(PresentTest, BacklightIsSignalledAtMostEveryFiveSeconds) {
  Present_SetManualClock(true, 10000);
  PPC_KeepBacklightOn();
  EXPECT_EQ(Present_BacklightSignals(), 1u);
  for (uint32_t t = 10000; t <= 15000; t += 33) {
    Present_SetManualClock(true, t);
    PPC_KeepBacklightOn();
  }
  EXPECT_EQ(Present_BacklightSignals(), 1u);
  Present_SetManualClock(true, 15001);
  PPC_KeepBacklightOn();
  EXPECT_EQ(Present_BacklightSignals(), 2u);
  Present_SetManualClock(true, 9000);  // a clock running backwards
  PPC_KeepBacklightOn();
  EXPECT_EQ(Present_BacklightSignals(), 3u);
}

// CountClose takes no arguments and so cannot reach a test's locals; the count has to be a global,
// zeroed by the test before use.
int g_closes = 0;
void CountClose() { ++g_closes; }

// The quit message is posted first on purpose: it must not end the pump, as the close behind it
// has to reach the hook and the queue has to be empty afterwards.
TEST_F(PresentTest, MessagesArePumpedInsidePresent) {
  g_closes = 0;
  App_SetCloseHook(CountClose);
  PostQuitMessage(0);
  PostMessageW(MainWindow, WM_CLOSE, 0, 0);
  PostMessageW(MainWindow, WM_KEYDOWN, 'A', 0);
  int def = Window_DefProcCount();
  dev->Present();
  EXPECT_EQ(g_closes, 1);
  EXPECT_EQ(Window_DefProcCount(), def);  // keys and the quit message reach no default handling
  MSG m;
  EXPECT_EQ(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE), 0);
  // 0x0400 is WM_USER, which the window procedure does not handle itself, so the default count
  // rises by one. WM_DESTROY below must post the quit message.
  EXPECT_EQ(App_WindowProc(MainWindow, 0x0400, 0, 0), 0);
  EXPECT_EQ(Window_DefProcCount(), def + 1);
  App_WindowProc(MainWindow, WM_DESTROY, 0, 0);
  ASSERT_EQ(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE), 1);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
}

TEST_F(PresentTest, ScreenshotWritesTheLastPresentedFrame) {
  std::string path = (std::filesystem::temp_directory_path() / "zv2_h6_shot.png").string();
  // A file left by an earlier run would let the open below succeed even if nothing was written.
  std::remove(path.c_str());
  Host_Options().screenshot = path;
  // The first frame is blue and the second red with a green corner, so a blue value of 0 at pixel
  // 300 shows that the later frame was saved.
  OpenFrame(0xFF0000FFu);
  dev->Present();
  OpenFrame(0xFFFF0000u);
  FixedTLVertex q[4];
  Quad(q, 0, 0, 20, 20, 0xFF00FF00);
  dev->DrawFixedPrimitiveUP(D3DPT_POLYGON_PPC, 2, q);
  dev->Present();
  // The path must stay set until this call has written the file, and is cleared afterwards so that
  // later devices save nothing.
  WinGl_ResetForTest();  // the device's end writes the file
  Host_Options().screenshot.clear();

  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_read_info(png, info);
  EXPECT_EQ(png_get_image_width(png, info), 640u);
  EXPECT_EQ(png_get_image_height(png, info), 480u);
  // The row buffer holds four bytes a pixel, so another colour type would make the offsets below
  // meaningless.
  ASSERT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_RGBA);
  std::vector<uint8_t> row(640 * 4);
  png_read_row(png, row.data(), nullptr);
  EXPECT_EQ(row[10 * 4 + 1], 255);  // the green quad at the top left
  EXPECT_EQ(row[10 * 4 + 0], 0);
  EXPECT_EQ(row[300 * 4 + 0], 255);  // red elsewhere
  EXPECT_EQ(row[300 * 4 + 2], 0);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  std::remove(path.c_str());
}

// A pbuffer swap does not flush by itself: every offscreen frame must be
// flushed after its last draw and before its swap, or llvmpipe keeps binning.
TEST_F(PresentTest, OffscreenFramesAreFlushedBeforeEachSwap) {
  ASSERT_TRUE(Egl_IsOffscreen());
  for (int frame = 0; frame < 3; ++frame) {
    OpenFrame();
    FixedTLVertex q[4];
    Quad(q, 10 * frame, 0, 10 * frame + 40, 40, 0xFF00FF00);
    dev->DrawFixedPrimitiveUP(D3DPT_POLYGON_PPC, 2, q);
    EXPECT_EQ(dev->Present(), 0);
  }
  const std::vector<std::string> calls = Calls();
  int swaps = 0, drawsSinceFlush = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    // rfind with position 0 matches at the start only, so this is a prefix test that accepts any
    // draw arguments.
    if (calls[i].rfind("glDrawArrays(", 0) == 0) ++drawsSinceFlush;
    if (calls[i] == "glFlush()") drawsSinceFlush = 0;
    if (calls[i] != "eglSwapBuffers()") continue;
    ++swaps;
    ASSERT_GT(i, 0u);
    EXPECT_EQ(calls[i - 1], "glFlush()") << "swap " << swaps;
    EXPECT_EQ(drawsSinceFlush, 0) << "swap " << swaps;
  }
  EXPECT_EQ(swaps, 3);
  // Exactly one flush a frame: an extra one would still pass the order checks in the loop.
  EXPECT_EQ(GlLog_Count("glFlush"), 3u);
  EXPECT_EQ(GlLog_Count("glDrawArrays"), 3u);
}

// Offscreen frames are paced like a swap chain's: each frame's swap places a
// fence, and the next frame waits for it before it is flushed, so at most one
// frame is being drawn while the next one is queued.
TEST_F(PresentTest, OffscreenFrameWaitsForTheFrameBeforeItBeforeItIsSubmitted) {
  ASSERT_TRUE(Egl_IsOffscreen());
  for (int frame = 0; frame < 3; ++frame) {
    OpenFrame();
    FixedTLVertex q[4];
    Quad(q, 0, 0, 40, 40, 0xFF00FF00);
    dev->DrawFixedPrimitiveUP(D3DPT_POLYGON_PPC, 2, q);
    EXPECT_EQ(dev->Present(), 0);
  }
  std::vector<std::string> marks;
  // Keeps just the four calls whose order matters, so draws and state changes between them do not
  // affect the comparison.
  for (const std::string& c : Calls())
    if (c == "eglClientWaitSyncKHR()" || c == "eglCreateSyncKHR()" || c == "glFlush()" || c == "eglSwapBuffers()")
      marks.push_back(c);
  // Frame 1 has no wait because no earlier frame has placed a fence.
  const std::vector<std::string> expected = {
      "glFlush()",  "eglSwapBuffers()", "eglCreateSyncKHR()",                                              // frame 1
      "eglClientWaitSyncKHR()", "glFlush()", "eglSwapBuffers()", "eglCreateSyncKHR()",                     // frame 2
      "eglClientWaitSyncKHR()", "glFlush()", "eglSwapBuffers()", "eglCreateSyncKHR()"};                    // frame 3
  EXPECT_EQ(marks, expected);
}

// Where the display has no fences each offscreen frame is finished before its
// swap instead.
TEST_F(PresentTest, OffscreenFrameWithoutFencesIsFinishedBeforeItsSwap) {
  // The fixture's device was set up with fences, so it is torn down and a new one made after they
  // are switched off. dev must then be pointed at the new device.
  WinGl_ResetForTest();
  WinGl_NoFenceForTest(true);
  Win_SetupDisplay();
  ASSERT_NE(D3DDevice, nullptr);
  dev = D3DDevice;
  GlLog_Clear();
  for (int frame = 0; frame < 2; ++frame) {
    OpenFrame();
    FixedTLVertex q[4];
    Quad(q, 0, 0, 40, 40, 0xFF00FF00);
    dev->DrawFixedPrimitiveUP(D3DPT_POLYGON_PPC, 2, q);
    EXPECT_EQ(dev->Present(), 0);
  }
  const std::vector<std::string> calls = Calls();
  int swaps = 0;
  // Starts at 1 so that calls[i - 1] exists; a swap at index 0 would be missed here but caught by
  // the count of 2 below.
  for (size_t i = 1; i < calls.size(); ++i) {
    if (calls[i] != "eglSwapBuffers()") continue;
    ++swaps;
    EXPECT_EQ(calls[i - 1], "glFinish()") << "swap " << swaps;
  }
  EXPECT_EQ(swaps, 2);
  EXPECT_EQ(GlLog_Count("eglCreateSyncKHR"), 0u);
}

}  // namespace
