// The same frame through a real window surface, under a virtual X server.
#include <unistd.h>

#include <cstdlib>

#include "tests/device/device_fixture.h"

namespace {

// Splits PATH at each colon and asks access() whether the tool can be executed in that directory.
// With PATH unset it returns false, so the test is skipped.
bool OnPath(const char* tool) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string p(path);
  size_t start = 0;
  // For "/a:/b" (size 5) end is 2, then 5, and start becomes 6, which ends the loop.
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    std::string file = p.substr(start, end - start) + "/" + tool;
    if (access(file.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

TEST(WindowSurface, RealWindowUnderXvfb) {
  // The test runs twice: the parent starts its own binary under xvfb-run with this variable set,
  // and that child skips this branch and draws. Without the variable the child would start
  // children of its own.
  if (!std::getenv("ZV2_XVFB_CHILD")) {
    if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    // getpid() is taken here, in the parent, because /proc/self/exe would be resolved by env and
    // name env itself.
    std::string cmd =
        "xvfb-run -a -s '-screen 0 800x600x24' env SDL_VIDEODRIVER=x11 ZV2_XVFB_CHILD=1 /proc/" +
        std::to_string(getpid()) + "/exe --gtest_filter=WindowSurface.RealWindowUnderXvfb > /dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << cmd;
    return;
  }
  WinGl_ResetForTest();
  Host_Options().headless = false;
  ASSERT_TRUE(Window_HasDisplay());
  Win_SetupDisplay();
  ASSERT_NE(D3DDevice, nullptr);
  ASSERT_NE(Window_NativeWindow(MainWindow), 0u);
  ASSERT_FALSE(Egl_IsOffscreen());
  ASSERT_NE(EglSurface, nullptr);
  IDirect3DDevice8* dev = D3DDevice;
  dev->SetRenderState(D3DRS_ZENABLE, 0);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
  // Positions carry 12 fraction bits, so 10 << 12 is pixel 10 and the green square spans 10 to 60.
  FixedTLVertex q[4] = {{10 << 12, 10 << 12, 0, 0x1000, 0xFF00FF00, 0, 0},
                        {60 << 12, 10 << 12, 0, 0x1000, 0xFF00FF00, 0, 0},
                        {60 << 12, 60 << 12, 0, 0x1000, 0xFF00FF00, 0, 0},
                        {10 << 12, 60 << 12, 0, 0x1000, 0xFF00FF00, 0, 0}};
  dev->DrawFixedPrimitiveUP(D3DPT_POLYGON_PPC, 2, q);
  dev->FlushIfPending();
  auto f = Png_ReadFrame(640, 480);
  // Four bytes a pixel: (30, 30) starts at byte 76920, and + 1 is its green. (300, 300) lies
  // outside the square and keeps the red clear.
  EXPECT_EQ(f[(30 * 640 + 30) * 4 + 1], 255);
  EXPECT_EQ(f[(30 * 640 + 30) * 4 + 0], 0);
  EXPECT_EQ(f[(300 * 640 + 300) * 4 + 0], 255);
  EXPECT_EQ(dev->Present(), 0);
  WinGl_ResetForTest();
}

}  // namespace
