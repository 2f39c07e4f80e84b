// A fresh headless device for each test: offscreen surface, call log on.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/device/d3d.h"
#include "pc/device/d3dpresent.h"
#include "pc/platform/gl.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/png.h"
#include "pc/platform/window.h"
#include "pc/wingl.h"

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WinGl_ResetForTest();
    Present_ResetForTest();
    Png_DropCapturedFrame();
    Host_Options().headless = true;
    Host_Options().screenshot.clear();
    Win_SetupDisplay();
    ASSERT_NE(D3DDevice, nullptr);
    ASSERT_NE(EglSurface, nullptr);
    dev = D3DDevice;
    GlLog_Clear();
    GlLog_Enable(true);
  }
  void TearDown() override {
    GlLog_Enable(false);
    GlLog_Clear();
    WinGl_ResetForTest();
    Present_ResetForTest();
  }

  // Calls logged since the last Clear, in order.
  static std::vector<std::string> Calls() { return GlLog_Calls(); }
  static bool Logged(const std::string& call) {
    const auto& c = GlLog_Calls();
    return std::find(c.begin(), c.end(), call) != c.end();
  }
  static std::vector<std::string> Named(const std::string& fn) {
    std::vector<std::string> out;
    for (const auto& s : GlLog_Calls())
      if (s.compare(0, fn.size() + 1, fn + "(") == 0) out.push_back(s);
    return out;
  }

  // The frame as the player sees it: top row first.
  static uint32_t Pixel(const std::vector<uint8_t>& f, int x, int y) {
    const uint8_t* p = &f[(static_cast<size_t>(y) * 640 + x) * 4];
    return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];  // 0xRRGGBB
  }
  static std::vector<uint8_t> Frame() {
    bool was = GlLog_Enabled();
    GlLog_Enable(false);
    auto f = Png_ReadFrame(640, 480);
    GlLog_Enable(was);
    return f;
  }

  // A frame start the way the primitive renderer opens one.
  void OpenFrame(uint32_t clear = 0xFF000000u) {
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, 0);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
  }

  static FixedTLVertex V(int32_t x, int32_t y, uint32_t colour, int32_t w = 0x10000, int32_t u = 0, int32_t v = 0) {
    return FixedTLVertex{x, y, 0, w, colour, u, v};
  }
  // A quad (type 7, two primitives) in 20.12 positions, w = 0x1000.
  static void Quad(FixedTLVertex out[4], int x0, int y0, int x1, int y1, uint32_t colour) {
    out[0] = V(x0 << 12, y0 << 12, colour, 0x1000, 0, 0);
    out[1] = V(x1 << 12, y0 << 12, colour, 0x1000, 0x10000, 0);
    out[2] = V(x1 << 12, y1 << 12, colour, 0x1000, 0x10000, 0x10000);
    out[3] = V(x0 << 12, y1 << 12, colour, 0x1000, 0, 0x10000);
  }

  IDirect3DDevice8* dev = nullptr;
};
