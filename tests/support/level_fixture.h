// Set-up shared by the tests that run a level's objects and trigger files
// without the whole program: report lines captured, sound calls recorded,
// and a fresh heap arena with empty object lists and trigger state.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/frontend/front.h"
#include "game/frontend/message.h"
#include "game/skater/career.h"
#include "game/skater/mech.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/debug.h"
#include "pc/fixmath.h"
#include "tools/content/trg_writer.h"

namespace levelfix {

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

// Sound calls that keep the ids played and do nothing else; a play hands
// back kHandle.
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
template <SoundHandle kHandle>
SoundHandle RecordPlay(int id, int, int) {
  Played().push_back(id);
  return kHandle;
}
inline void NoVolume(SoundHandle, int, int) {}
inline void NoStop(SoundHandle) {}
inline void Nothing() {}
inline bool Loaded(int) { return true; }
inline int32_t NoVolumes(const CVector&, int32_t, int32_t) { return 0; }
inline void NoMusicVolume(int, int) {}
inline void NoMusic(const char*) {}
inline void NoPause(int) {}
template <SoundHandle kHandle>
inline const SoundCalls kRecordingCalls = {NoBank,  NoBank, RecordPlay<kHandle>, NoVolume,      NoStop,  Nothing, Nothing,
                                           Nothing, Loaded, NoVolumes,           NoMusicVolume, NoMusic, NoPause, Nothing};

class LevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    Math_InitAtanTable();
    ResetLevel();
    Career_Reset();
    Reports().clear();
    Debug_SetSink(&Capture);
  }
  void TearDown() override {
    Debug_SetSink(nullptr);
    Trig_FreeCommandPoints();
    Trig_Free();
    ResetLevel();
  }
  // Level state a group of tests also starts from, set with the rest.
  virtual void ResetMoreLevelState() {}
  void ResetLevel() {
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
    ResetMoreLevelState();
    Mess_DeleteAll();
  }
  // Installs the bytes as the current trigger file; false when refused.
  static bool Install(const std::vector<uint8_t>& bytes) {
    auto* block = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>(bytes.size()), 0, 1));
    std::memcpy(block, bytes.data(), bytes.size());
    return Trig_Install(block, static_cast<uint32_t>(bytes.size()), "test");
  }
  // Installs and parses a written file.
  static void Load(const trgw::File& f) {
    ASSERT_TRUE(Install(f.Write()));
    Trig_Parse();
  }
  // Deletes the skaters on MechList.
  static void DeleteSkaters() {
    while (MechList) {
      CBody* b = MechList;
      Ob_UnlinkFromList(b, &MechList);
      delete b;
    }
  }
};

}  // namespace levelfix
