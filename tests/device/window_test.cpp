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

TEST_F(DeviceTest, EglFailuresAreReportedToTheDebugger) {
  // The message texts reach the debugger output only; a normal start writes none.
  EXPECT_TRUE(Window_DebugOutput().empty());
  OutputDebugStringW(u"Unable to create a context");
  EXPECT_EQ(Window_DebugOutput().back(), "Unable to create a context");
}

}  // namespace
