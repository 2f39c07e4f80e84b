// A fresh heap arena with empty bit lists, texture sequences built in the
// game memory space, and an identity view (eye at the origin looking down +z)
// over an ordering table and primitive area of the tests' own.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/db.h"
#include "game/engine/mem.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/world/bit.h"
#include "game/world/bitrender.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "pc/platform/gamemem.h"
#include "pc/wingl.h"
#include "tests/files/files_fixture.h"
#include "tests/render/view_setup.h"

inline CVector Units(int32_t x, int32_t y, int32_t z) { return CVector{x * 4096, y * 4096, z * 4096}; }

class ParticleTest : public ::testing::Test {
 protected:
  static constexpr int32_t kEntries = 4098;
  static constexpr uint32_t kArea = 64 * 1024;
  static constexpr uint16_t kFar = 8000;

  OTEntry* table = nullptr;   // the view's entries start at table + 2
  uint8_t* area = nullptr;
  M3dCamera cam{};
  M3dViewport vp{};
  std::vector<TextureRecord*> records;
  SequenceNode node{};
  SequenceNode* savedList = nullptr;
  DebugCapture* capture = nullptr;

  void SetUp() override {
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    std::memset(static_cast<void*>(SpoolRegions), 0, sizeof(SpoolRegions));
    savedList = SequenceList;
    SequenceList = nullptr;
    BitBytesInUse = 0;
    Bit_Init();
    Bit_StaticInit();
    SparkSize = 1;
    SparkColour[0] = SparkColour[1] = SparkColour[2] = 128;
    SparkFade[0] = SparkFade[1] = SparkFade[2] = 4;
    SparkSemiTrans = 1;
    FrameStep = 256;
    Utils_SeedRand(UTILS_LEVEL_SEED);
    ScreenWidth = 640;
    ScreenHeight = 480;
    pDoubleBuffer = nullptr;
    capture = new DebugCapture();
  }

  void TearDown() override {
    Bit_DeleteTransient();
    for (CBit*& head : BitList) {
      while (head != nullptr) delete head;  // kept bits the test left behind
    }
    SequenceList = savedList;
    delete capture;
  }

  bool Saw(const std::string& text) const { return capture->Saw(text); }

  // A texture record in the game memory space whose corners span w x h texels at (u, v).
  TextureRecord* Record(uint8_t u, uint8_t v, uint8_t w, uint8_t h, uint16_t page = 0x0100) {
    auto* r = static_cast<TextureRecord*>(Mem_Alloc(sizeof(TextureRecord), 1, 1));
    std::memset(r, 0, sizeof *r);
    r->u0 = u, r->v0 = v;
    r->u1 = uint8_t(u + w), r->v1 = v;
    r->u2 = u, r->v2 = uint8_t(v + h);
    r->u3 = uint8_t(u + w), r->v3 = uint8_t(v + h);
    r->clut = 0x1234;
    r->tpage = page;
    records.push_back(r);
    return r;
  }

  struct Seq {
    std::string name;
    std::vector<BitSequenceFrame> frames;
  };
  // Makes the sequences findable by name (and by index through Bit_Init).
  void Sequences(const std::vector<Seq>& seqs) {
    std::vector<uint8_t> bytes;
    auto put = [&](uint32_t v) {
      for (int i = 0; i < 4; i++) bytes.push_back(uint8_t(v >> (8 * i)));
    };
    put(uint32_t(seqs.size()));
    for (const Seq& s : seqs) {
      char name[8] = {};
      std::memcpy(name, s.name.data(), std::min<size_t>(8, s.name.size()));
      bytes.insert(bytes.end(), name, name + 8);
      put(uint32_t(s.frames.size()));
      for (const BitSequenceFrame& f : s.frames) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&f);
        bytes.insert(bytes.end(), b, b + 8);
      }
    }
    auto* chunk = static_cast<uint8_t*>(Mem_Alloc(uint32_t(bytes.size()), 1, 1));
    std::memcpy(chunk, bytes.data(), bytes.size());
    node = SequenceNode{chunk, uint32_t(bytes.size()), nullptr};
    SequenceList = &node;
    Bit_Init();
  }
  BitSequenceFrame Frame(TextureRecord* r, int8_t x, int8_t y, uint8_t w, uint8_t h) {
    return BitSequenceFrame{x, y, w, h, GameMem_Offset(r)};
  }

  // The identity view over a fresh table and area.
  void OpenView(uint32_t areaBytes = kArea) {
    if (table == nullptr) {
      table = static_cast<OTEntry*>(Mem_Alloc(kEntries * sizeof(OTEntry), 1, 1));
      area = static_cast<uint8_t*>(Mem_Alloc(kArea + 256, 1, 1));
    }
    OpenTestView(table, kEntries, area, areaBytes, kFar, cam, vp);
  }
  OTEntry* View() const { return table + 2; }

  bool InTable(uint32_t off) const {
    const uint8_t* p = GameMem_Ptr<uint8_t>(off);
    return p >= reinterpret_cast<const uint8_t*>(table) && p < reinterpret_cast<const uint8_t*>(table + kEntries);
  }
  // Packets of view slot s in drawing order (the last linked first), but
  // the view's own draw-area packet in slot 0.
  std::vector<uint8_t*> Slot(uint32_t s) const {
    std::vector<uint8_t*> out;
    uint32_t off = View()[s].link;
    while (off != 0 && !InTable(off)) {
      uint8_t* p = GameMem_Ptr<uint8_t>(off, 8);
      if (p[7] != 0xE3) out.push_back(p);
      std::memcpy(&off, p, 4);
    }
    return out;
  }
  // Every packet of the view in drawing order, with its slot.
  std::vector<std::pair<uint32_t, uint8_t*>> All() const {
    std::vector<std::pair<uint32_t, uint8_t*>> out;
    for (int s = 4095; s >= 0; --s)
      for (uint8_t* p : Slot(uint32_t(s))) out.emplace_back(uint32_t(s), p);
    return out;
  }
  static uint32_t W(const uint8_t* p, int word) {
    uint32_t v;
    std::memcpy(&v, p + 4 * word, 4);
    return v;
  }
  static float F(const uint8_t* p, int word) {
    float v;
    std::memcpy(&v, p + 4 * word, 4);
    return v;
  }
  static int32_t X(uint32_t w) { return int16_t(w & 0xFFFF); }
  static int32_t Y(uint32_t w) { return int16_t(w >> 16); }
  static uint8_t Code(const uint8_t* p) { return p[7]; }
};
