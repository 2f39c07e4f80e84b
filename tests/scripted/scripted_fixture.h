// Shared fixture of the scripted-world tests: a fresh heap, empty lists,
// report lines and sound calls recorded, and trigger files written with the
// content library (object scripts through its assembler) installed and
// parsed. Frames are stepped by hand: one game-logic pass of the object
// lists at the normal frame length.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/frontend/front.h"
#include "game/frontend/message.h"
#include "game/skater/career.h"
#include "game/skater/mech.h"
#include "game/world/baddy.h"
#include "game/world/bit.h"
#include "game/world/car.h"
#include "game/world/main.h"
#include "game/world/platform.h"
#include "game/world/powerup.h"
#include "game/world/scenery.h"
#include "game/world/trig.h"
#include "pc/D3dTimer.h"
#include "pc/debug.h"
#include "pc/fixmath.h"
#include "tools/content/script_asm.h"
#include "tools/content/trg_writer.h"

namespace scripted {

inline std::vector<std::string>& Reports() {
  static std::vector<std::string> lines;
  return lines;
}
inline void Capture(const char* text) { Reports().emplace_back(text); }
inline int CountReports(const std::string& text) {
  int n = 0;
  for (const std::string& s : Reports()) n += s.find(text) != std::string::npos;
  return n;
}

inline std::vector<int>& Played() {
  static std::vector<int> ids;
  return ids;
}
inline int CountPlayed(int id) {
  int n = 0;
  for (int p : Played()) n += p == id;
  return n;
}
inline void NoBank(int) {}
inline SoundHandle Play(int id, int, int) {
  Played().push_back(id);
  return 5;
}
inline void NoVolume(SoundHandle, int, int) {}
inline void NoStop(SoundHandle) {}
inline void Nothing() {}
inline bool Loaded(int) { return true; }
inline int32_t NoVolumes(const CVector&, int32_t, int32_t) { return 0; }
inline void NoMusicVolume(int, int) {}
inline void NoMusic(const char*) {}
inline void NoPause(int) {}
inline const SoundCalls kCalls = {NoBank, NoBank,    Play,          NoVolume, NoStop,  Nothing, Nothing,
                                  Nothing, Loaded, NoVolumes, NoMusicVolume, NoMusic, NoPause, Nothing};

inline CVector U(int32_t x, int32_t y, int32_t z) { return CVector{x * 4096, y * 4096, z * 4096}; }

inline int32_t CountNode(CBody* list, uint16_t node) {
  int32_t n = 0;
  for (CBody* b = list; b; b = static_cast<CBody*>(b->mNext)) n += b->mNode == node;
  return n;
}

template <class T>
T* FirstOf(CBody* list) {
  for (CBody* b = list; b; b = static_cast<CBody*>(b->mNext))
    if (auto* t = dynamic_cast<T*>(b)) return t;
  return nullptr;
}

class ScriptedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    Math_InitAtanTable();
    ResetLevel();
    Career_Reset();
    Reports().clear();
    Played().clear();
    Debug_SetSink(&Capture);
    SFX_SetSoundCalls(&kCalls);
    Utils_SeedRand(UTILS_LEVEL_SEED);
  }
  void TearDown() override {
    for (CBody** list : {&BaddyList, &EnvironmentalObjectList, &BackgroundList, &SuspendedList, &PowerUpList})
      while (*list) {
        CBody* b = *list;
        b->mFlags &= uint16_t(~BODY_SUSPENDED);
        delete b;
      }
    Bit_DeleteTransient();
    DeleteSkaters();
    SFX_SetSoundCalls(nullptr);
    Debug_SetSink(nullptr);
    Trig_FreeCommandPoints();
    Trig_Free();
    ResetLevel();
  }
  static void ResetLevel() {
    MechList = CameraList = BaddyList = BackgroundList = nullptr;
    EnvironmentalObjectList = PowerUpList = SuspendedList = nullptr;
    PlayerSkaters[0] = PlayerSkaters[1] = nullptr;
    PlayerCount = 1;
    GameMode = GAMEMODE_SINGLE;
    CustomParkActive = 0;
    TriggerSkater = nullptr;
    ReplayPlayback = 0;
    TrigGapList = nullptr;
    std::memset(static_cast<void*>(SpoolRegions), 0, sizeof(SpoolRegions));
    EnviroItemList = nullptr;
    TrigFileData = nullptr;
    NumNodes = 0;
    CommandPointList = nullptr;
    for (auto& b : CommandPointHash) b = nullptr;
    UseModelName[0] = 0;
    UseModelRegion = 255;
    WaterHeight[0] = WaterHeight[1] = WATER_NONE;
    FrameStep = 256;
    ElapsedTicksScaled = 4096;
    GameFrameCount = 0;
    FrameStepWhole = 0;
    TickCounters.game = 1000;
    Mess_DeleteAll();
  }
  static void Load(const trgw::File& f) {
    const std::vector<uint8_t> bytes = f.Write();
    auto* block = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>(bytes.size()), 0, 1));
    std::memcpy(block, bytes.data(), bytes.size());
    ASSERT_TRUE(Trig_Install(block, static_cast<uint32_t>(bytes.size()), "test"));
    Trig_Parse();
  }
  // An object node created at level start, active, with that script.
  static trgw::Node Object(int16_t type, const sasm::Script& script, const trgw::Vec& pos = {},
                           const std::vector<uint16_t>& links = {}, bool create = true) {
    std::vector<uint8_t> flags{trgw::FLAG_ACTIVE};
    if (create) flags.push_back(trgw::FLAG_CREATE_AT_START);
    return trgw::ObjectNode(type, links, flags, pos, sasm::ObjectRecord(0, 0, 0, script));
  }
  // One game-logic pass over the object lists at the normal frame length.
  static void Frame(uint32_t ticks = 2) {
    TickCounters.game += ticks;
    GameFrameCount++;
    FrameStepWhole += 2;
    Ob_ProcessSimpleList(&EnvironmentalObjectList);
    Ob_ProcessSimpleList(&BackgroundList);
    Ob_ProcessList(&BaddyList);
  }
  static CVesk* NewSkater(int32_t player, const CVector& pos) {
    auto* s = new CVesk();  // links itself at the head of MechList
    s->mPlayerIndex = player;
    s->mPos = s->mOldPos = pos;
    PlayerSkaters[player] = s;
    return s;
  }
  static void DeleteSkaters() {
    while (MechList) {
      CBody* b = MechList;
      Ob_UnlinkFromList(b, &MechList);
      delete b;
    }
    PlayerSkaters[0] = PlayerSkaters[1] = nullptr;
  }
};

}  // namespace scripted
