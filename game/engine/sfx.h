// Sound effects: the console sound library's calls (open a bank by name,
// play an effect id at a volume, move a voice's loudness with its source,
// stop, pause, resume) mapped onto the sound back end. Game thread only.
#pragma once
#include <cstdint>

#include "game/engine/vector.h"
#include "pc/sound/sound.h"

// Master effects volume 0..16384; 16384 leaves volumes unchanged.
extern int32_t SfxVolume;
extern int32_t SfxCommonBank;  // -1 when none is open
extern int32_t SfxLevelBank;   // -1 when none is open
// Cleared each time SFX_Play hands an effect on; scripted objects copy it.
extern int32_t SfxStartWord;
extern uint8_t SfxFlag;

// Effect ids swapped for the alternative voice while two players share a bank.
constexpr int32_t SFX_NO_SOUND = -2;  // the request plays nothing and SFX_Play gives 0
int32_t SFX_AltVoiceId(int32_t id);

void SFX_Init();
void SFX_OpenShellBank(const char* name);
void SFX_OpenLevelBank(const char* name);
void SFX_CloseShellBank();
void SFX_CloseLevelBank();

SoundHandle SFX_Play(int32_t id, int32_t volume, int32_t pitch);
SoundHandle SFX_PlayAtPosition(int32_t id, const CVector& position, int32_t pitch);
void SFX_SetVoicePosition(SoundHandle handle, const CVector& position);
void SFX_SetVoiceVolumes(SoundHandle handle, int32_t left, int32_t right);
void SFX_StopVoice(SoundHandle handle);
void SFX_StopAll();
void SFX_StopAllAndCloseBank();
void SFX_PauseAll();
void SFX_ResumeAll();

// Stand-ins that keep the console calls' places.
int32_t SFX_GetVoicePitch(SoundHandle handle);
int32_t SFX_ReturnZero(int32_t x);
void SFX_EmptyStub(int32_t a, int32_t b);
void SFX_ScriptStub(int32_t x);
void SFX_VSyncHook();
void SFX_ClearFlag();
void SFX_SetVoiceVolume(int32_t a, int32_t b);

// The calls sound effects and music make below themselves. Tests install a
// recording stand-in; null restores the sound back end and the listener
// volumes of the world utilities.
struct SoundCalls {
  void (*loadBank)(int bank);
  void (*unloadBank)(int bank);
  SoundHandle (*playEffect)(int id, int left, int right);
  void (*setVoiceVolume)(SoundHandle handle, int left, int right);
  void (*stopSample)(SoundHandle handle);
  void (*stopAll)();
  void (*pauseAll)();
  void (*resumeAll)();
  // Whether the id has an entry in the back end's effect map.
  bool (*effectLoaded)(int id);
  // Packed volumes of a source for the current listener (left low, right high).
  int32_t (*sourceVolumes)(const CVector& position, int32_t nearRange, int32_t farRange);
  void (*setMusicVolume)(int left, int right);
  void (*playMusic)(const char* name);
  void (*pauseMusic)(int flag);
  void (*stopMusic)();
};
void SFX_SetSoundCalls(const SoundCalls* calls);
// Test seam: the flag word of a skater roster row (null: SkaterRoster).
void SFX_SetRosterFlags(uint32_t (*rowFlags)(int32_t row));
const SoundCalls& SFX_Calls();
