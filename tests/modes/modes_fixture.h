// Shared set-up of the level-mode tests: a test arena, a fresh career and
// skater manager, a CAREER game on level 2 for one player, and recorders of
// the sounds played and of the diagnostic lines (the message layer's log).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/mem.h"
#include "game/engine/sfx.h"
#include "game/skater/career.h"
#include "game/skater/skaterman.h"
#include "game/world/main.h"
#include "pc/debug.h"

namespace modestest {

struct Played {
  int id;
  int volume;
};

// The vector is a function-local static of an inline function, so every source file that includes
// this header shares one list. It outlives a test and must be cleared before the next one, which
// SetUp does.
inline std::vector<Played>& Sounds() {
  static std::vector<Played> v;
  return v;
}
inline std::vector<std::string>& Lines() {
  static std::vector<std::string> v;
  return v;
}
inline std::vector<std::string>& VoiceCalls() {
  static std::vector<std::string> v;
  return v;
}

inline void Nop(int) {}
inline void NopHandle(SoundHandle) {}
inline void Nop0() {}
// Only the left volume is recorded. The fixed handle 7 lets a test recognise later calls on the
// same voice, for example "stop 7" in VoiceCalls.
inline SoundHandle Play(int id, int left, int) {
  Sounds().push_back({id, left});
  return 7;
}
inline void SetVolume(SoundHandle h, int left, int right) {
  VoiceCalls().push_back("volume " + std::to_string(h) + " " + std::to_string(left) + " " + std::to_string(right));
}
inline void Stop(SoundHandle h) { VoiceCalls().push_back("stop " + std::to_string(h)); }
inline bool Loaded(int) { return true; }
inline int32_t Volumes(const CVector&, int32_t, int32_t) { return 0; }
inline void MusicVolume(int, int) {}
inline void PlayMusic(const char*) {}
inline void Sink(const char* text) { Lines().push_back(text ? text : ""); }

// The entries are matched to the fields by position, so a swapped pair with the same signature
// would still compile and record the wrong call.
inline const SoundCalls kCalls = {Nop,  Nop,    Play,      SetVolume,   Stop,      Nop0, Nop0,
                                  Nop0, Loaded, Volumes,   MusicVolume, PlayMusic, Nop,  Nop0};

inline int CountSound(int id) {
  int n = 0;
  for (const Played& p : Sounds()) n += p.id == id;
  return n;
}
// Matches any part of a line, and a line that holds the text twice still counts once. A short text
// therefore also counts longer lines that contain it.
inline int CountLines(const std::string& text) {
  int n = 0;
  for (const std::string& l : Lines()) n += l.find(text) != std::string::npos;
  return n;
}

class ModesTest : public ::testing::Test {
 protected:
  // The arena comes first, and a failed ASSERT leaves SetUp at once and skips the test body. The
  // recorders are emptied last, so a test starts with no lines or sounds from the set-up itself.
  void SetUp() override {
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    Career_Reset();
    SkaterManager_StaticInit();
    GameMode = GAMEMODE_CAREER;
    LevelIndex = 2;
    PlayerCount = 1;
    PlayerSkaters[0] = PlayerSkaters[1] = nullptr;
    SfxVolume = 16384;
    SFX_SetSoundCalls(&kCalls);
    Debug_SetSink(Sink);
    Sounds().clear();
    Lines().clear();
    VoiceCalls().clear();
  }
  void TearDown() override {
    Debug_SetSink(nullptr);
    SFX_SetSoundCalls(nullptr);
  }
};

}  // namespace modestest
