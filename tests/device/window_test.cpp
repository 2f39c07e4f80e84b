#include "tests/device/device_fixture.h"

namespace {

using Log = std::vector<std::pair<uint32_t, uint32_t>>;

TEST_F(DeviceTest, LandscapeDeviceIsNeverTurned) {
  EXPECT_EQ(LandscapeAtStart, 1u);
  EXPECT_EQ(OrientationToRestore, -1);
  EXPECT_TRUE(Window_OrientationLog().empty());
  // A rebuild sets the orientation found at start again, nothing else.
  Present_SetManualClock(true, 0);
  Present_SimulateContextLoss();
  dev->Present();
  Present_SetManualClock(true, 2001);
  dev->Present();
  EXPECT_EQ(Window_OrientationLog(), (Log{{DMDO_0, CDS_RESET}}));
  EXPECT_EQ(Window_CurrentOrientation(), static_cast<uint32_t>(DMDO_0));
  // Teardown leaves it alone.
  D3DDevice->Release();
  D3DDevice = nullptr;
  EXPECT_EQ(Window_OrientationLog(), (Log{{DMDO_0, CDS_RESET}}));
  EXPECT_EQ(Window_CurrentOrientation(), static_cast<uint32_t>(DMDO_0));
  EXPECT_EQ(EglDisplay, nullptr);
}

TEST_F(DeviceTest, PortraitDeviceIsTurnedAndRestored) {
  WinGl_ResetForTest();
  Window_SetPortraitDevice(true);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
  Win_SetupDisplay();
  ASSERT_NE(D3DDevice, nullptr);
  dev = D3DDevice;
  EXPECT_EQ(LandscapeAtStart, 0u);
  EXPECT_EQ(OrientationToRestore, 0);
  EXPECT_EQ(Window_OrientationLog(), (Log{{DMDO_90, 0}}));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  EXPECT_EQ(ScreenWidth, 640u);
  EXPECT_EQ(ScreenHeight, 480u);
  EXPECT_EQ(dev->params.BackBufferWidth, 640u);
  EXPECT_EQ(Window_FullScreenLog(), std::vector<uint32_t>{0x2Au});
  // The rebuild turns it back and forth.
  Present_SetManualClock(true, 0);
  Present_SimulateContextLoss();
  dev->Present();
  Present_SetManualClock(true, 2001);
  dev->Present();
  EXPECT_EQ(Window_OrientationLog(), (Log{{DMDO_90, 0}, {DMDO_0, CDS_RESET}, {DMDO_90, CDS_RESET}}));
  // Device teardown gives the portrait screen back.
  D3DDevice->Release();
  D3DDevice = nullptr;
  EXPECT_EQ(Window_OrientationLog().back(), (std::pair<uint32_t, uint32_t>{DMDO_0, 0}));
  EXPECT_EQ(Window_CurrentOrientation(), static_cast<uint32_t>(DMDO_0));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
}

TEST_F(DeviceTest, WindowIsCreatedWithTheClassAndScreenSize) {
  ASSERT_NE(MainWindow, nullptr);
  EXPECT_EQ(Window_NativeWindow(MainWindow), 0u);  // no display here
  // A second class of the same name is refused.
  WNDCLASSW wc{};
  wc.lpfnWndProc = App_WindowProc;
  wc.lpszClassName = u"Zorvane2";
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(DeviceTest, EachFailedEglStepIsReportedAndTheFramesGoOn) {
  // A normal start writes nothing to the debugger output.
  EXPECT_TRUE(Window_DebugOutput().empty());
  struct Case {
    int step;
    const char* report;
  } cases[] = {
      {WINGL_EGL_STEP_DISPLAY, "Unable to initialise egl"},
      {WINGL_EGL_STEP_INITIALISE, "Unable to initialise egl"},
      {WINGL_EGL_STEP_CONFIG, "Unable to create a context"},
      {WINGL_EGL_STEP_CONTEXT, "Unable to create a context"},
      {WINGL_EGL_STEP_SURFACE, "Unable to create window surface"},
      {WINGL_EGL_STEP_MAKE_CURRENT, "Unable to make current context"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    WinGl_ResetForTest();
    Window_ResetForTest();
    WinGl_FailEglStepForTest(c.step);
    Win_SetupDisplay();
    // Device creation does not look at the outcome: the program goes on.
    ASSERT_NE(D3DDevice, nullptr);
    ASSERT_EQ(Window_DebugOutput().size(), 1u);
    EXPECT_EQ(Window_DebugOutput()[0], c.report);
    // Frames without a working surface: every clear and present returns.
    for (int frame = 0; frame < 2; ++frame) {
      D3DDevice->BeginScene();
      D3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 0.0f, 0);
      D3DDevice->EndScene();
      D3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
    }
    // The failure was once: the next set-up works.
    WinGl_ResetForTest();
    Window_ResetForTest();
    Win_SetupDisplay();
    EXPECT_NE(EglSurface, nullptr);
    EXPECT_TRUE(Window_DebugOutput().empty());
  }
  dev = D3DDevice;
}

}  // namespace
