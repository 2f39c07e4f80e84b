// A headless device, a scratch program folder for replacement files and a
// record of every name the replacement openers ask for.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/front.h"
#include "game/screens/video.h"
#include "pc/d3dtexpcport.h"
#include "pc/device/d3dpresent.h"
#include "pc/files/pcfile.h"
#include "pc/pcinput.h"
#include "pc/platform/gamemem.h"
#include "pc/platform/hostopts.h"
#include "pc/wingl.h"
#include "tests/files/files_fixture.h"
#include "tools/content/bmp_writer.h"

extern uint8_t HostShuttingDown;

class TexTest : public HostFilesFixture {
 protected:
  static std::vector<std::string>& Opened() {
    static std::vector<std::string> names;
    return names;
  }
  static int32_t RecordingOpen(const char* path, int32_t mode) {
    Opened().push_back(path);
    return PCopen(path, mode);
  }

  void SetUp() override {
    HostFilesFixture::SetUp();
    WinGl_ResetForTest();
    Present_ResetForTest();
    Host_Options().headless = true;
    Win_SetupDisplay();
    ASSERT_NE(D3DDevice, nullptr);
    ASSERT_TRUE(GameMem_Init());
    Tex_InitPixelFormat();
    RenderMode = 0;
    ReplacementTexturesOn = 1;
    InputMode = 0;
    HostShuttingDown = 0;
    D3DLevelName[0] = 0;
    Opened().clear();
    Tex_SetOpenHook(RecordingOpen);
  }
  void TearDown() override {
    Tex_FreeEverything();
    Tex_SetOpenHook(nullptr);
    WinGl_ResetForTest();
    Present_ResetForTest();
    HostFilesFixture::TearDown();
  }

  // An owner record in the game memory space with a checksum.
  static TexLinkRecord* Owner(uint32_t checksum = 0) {
    auto* o = static_cast<TexLinkRecord*>(Tex_AllocRecord(sizeof(TexLinkRecord)));
    o->words[6] = checksum;
    return o;
  }
  static uint16_t Texel(const D3DTexture* t, uint32_t x, uint32_t y) {
    const IDirect3DTexture8* d = t->texture;
    const auto* row = reinterpret_cast<const uint16_t*>(d->levels[0] + static_cast<size_t>(y) * d->allocWidth * 2);
    return row[x];
  }
  static uint16_t Device(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | 1);
  }
  static int OpenHandles() {
    int n = 0;
    for (int i = 0; i < PC_MAX_HANDLES; ++i) n += HostFileTable[i].kind != PC_SLOT_FREE;
    return n;
  }
  // An 8-bit image whose palette entry i is (i, 255 - i, 7) and whose index at (x, y) is f(x, y).
  template <class F>
  static BmpImage Indexed(int32_t w, int32_t h, F f) {
    BmpImage im;
    im.width = w;
    im.height = h;
    for (uint32_t i = 0; i < 256; ++i) im.palette.push_back(i << 16 | (255 - i) << 8 | 8);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) im.indices.push_back(static_cast<uint8_t>(f(x, y)));
    return im;
  }
  static uint16_t IndexColour(uint32_t i) { return Device(i, 255 - i, 8); }
};
