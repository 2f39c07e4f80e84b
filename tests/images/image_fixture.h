// A headless device, a program folder with a data folder, a fresh heap arena,
// file access and a double buffer for one player; bitmaps written with the
// content library's BMP writer.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/mem.h"
#include "game/engine/spool.h"
#include "game/world/main.h"
#include "pc/d3dtexpcport.h"
#include "pc/device/d3dpresent.h"
#include "pc/files/pcfile.h"
#include "pc/platform/gamemem.h"
#include "pc/platform/hostopts.h"
#include "pc/wingl.h"
#include "tests/files/files_fixture.h"
#include "tools/content/bmp_writer.h"

// Base for the image tests: SetUp builds the engine state in dependency order, and the helpers
// write bitmaps into the data folder and read back the raw packets that drawing adds.
class ImageTest : public HostFilesFixture {
 protected:
  // Lives from the end of SetUp to the start of TearDown, so it spans the test body but neither
  // the engine setup nor the final frees.
  DebugCapture* capture = nullptr;

  void SetUp() override {
    HostFilesFixture::SetUp();
    WinGl_ResetForTest();
    Present_ResetForTest();
    // Set before Win_SetupDisplay, so the option is in place when the device is made.
    Host_Options().headless = true;
    Win_SetupDisplay();
    ASSERT_NE(D3DDevice, nullptr);
    ASSERT_TRUE(GameMem_Init());
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    Tex_InitPixelFormat();
    FileIOData = FileIOState{};
    FileIO_Init();
    Win_GetExeFolder(ExeFolder);
    // Copies sizeof DataPath bytes, so ExeFolder must be at least that large.
    std::memcpy(DataPath, ExeFolder, sizeof DataPath);
    ArchivePath[0] = 0;
    Spool_Init();
    PendingImageTexture = nullptr;
    PlayerCount = 1;
    LevelIndex = -1;
    ScreenWidth = 640;
    ScreenHeight = 480;
    DB_Free();
    DB_Init(0, 0, 1, 0);
    DB_DrawSync();
    capture = new DebugCapture();
  }
  void TearDown() override {
    delete capture;
    DB_Free();
    Tex_FreeEverything();
    FileIO_Close();
    WinGl_ResetForTest();
    Present_ResetForTest();
    HostFilesFixture::TearDown();
  }
  bool Saw(const std::string& text) const { return capture->Saw(text); }

  // An 8-bit (or 4-bit) image whose index at (x, y) is (x + y) mod colours.
  static BmpImage Picture(int32_t w, int32_t h, int32_t bits = 8) {
    BmpImage im;
    im.width = w;
    im.height = h;
    im.bits = bits;
    const uint32_t colours = 1u << bits;
    // The low byte is fixed at 200, so no entry can equal the key colour 0xFF00FF by accident.
    // Entry 1 is 0x255BC8.
    for (uint32_t i = 0; i < colours; ++i) im.palette.push_back((i * 37 & 255) << 16 | (i * 91 & 255) << 8 | 200);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) im.indices.push_back(static_cast<uint8_t>((x + y) % colours));
    return im;
  }
  void WriteBmp(const std::string& name, const BmpImage& im) {
    std::vector<uint8_t> bytes = Bmp_Encode(im);
    WriteBytes("data/" + name, bytes.data(), bytes.size());
  }
  void WriteRaw(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteBytes("data/" + name, bytes.data(), bytes.size());
  }

  // The packets linked at entry k of the current table, first drawn first.
  static std::vector<uint8_t*> Packets(int32_t k) {
    // Follows the links from entry k until it meets entry k - 1, or 0 for the lowest entry. New
    // packets go in at the head, so the front element is the one added last.
    std::vector<uint8_t*> out;
    uint32_t link = pDoubleBuffer->orderingTable[k].link;
    const uint32_t next = k > 0 ? GameMem_Offset(&pDoubleBuffer->orderingTable[k - 1]) : 0;
    while (link && link != next) {
      auto* p = static_cast<uint8_t*>(GameMem_Pointer(link, 8));
      out.push_back(p);
      // The first four bytes of a packet hold the offset of the next one.
      std::memcpy(&link, p, 4);
    }
    return out;
  }
  static int16_t S16(const uint8_t* p, int at) {
    // Copied with memcpy because a field inside a packet need not be aligned for its type.
    int16_t v;
    std::memcpy(&v, p + at, 2);
    return v;
  }
  static uint32_t U32(const uint8_t* p, int at) {
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
  }
  static float F32(const uint8_t* p, int at) {
    float v;
    std::memcpy(&v, p + at, 4);
    return v;
  }
};
