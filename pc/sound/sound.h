// The sound back end: the sample pool, the built-in banks loaded into 128
// sample slots of eight voices each, effects by id with the game's volume
// rule, and one looping music stream from the archive or the music folder.
// Game thread only.
#pragma once
#include <cstdint>
#include <cstdio>

#include "pc/platform/fsound.h"
#include "pc/sound/soundbank.h"

// A voice: slot in the low 16 bits, voice 0..7 in the high 16; -1 = none.
using SoundHandle = int32_t;

constexpr int SOUND_SLOTS = 128;
constexpr int SOUND_VOICES = 8;
constexpr int SOUND_EFFECT_IDS = 400;
constexpr int SOUND_RELOAD_BANKS = 5;
constexpr uint32_t SOUND_POOL_SIZE = 4194304;
constexpr int SOUND_TRACK_NAME_SIZE = 128;
constexpr uint32_t SOUND_SLOT_LOOPING = 0x1;  // a looping voice was started and not stopped

struct SoundSampleSlot {
  FSOUND_SAMPLE* sample;  // null = slot free
  int32_t voices[SOUND_VOICES];
  uint32_t flags;
  SoundEffectEntry* entry;  // the row whose load filled the slot
};

extern SoundEffectEntry* SoundEffectMap[SOUND_EFFECT_IDS];
extern SoundSampleSlot SoundSampleSlots[SOUND_SLOTS];
extern int32_t SoundReloadList[SOUND_RELOAD_BANKS];

void Sound_Init();
void Sound_Shutdown();
bool Sound_IsInitialised();

void Sound_LoadBank(int bank);
void Sound_UnloadBank(int bank);
int Sound_LoadWav(const char* path);
void Sound_FreeSample(int slot);
void Sound_AddReloadBank(int bank);
void Sound_RemoveReloadBank(int bank);
void Sound_ReloadBanks();

// Volumes on the game's 0..16383 scale.
SoundHandle Sound_PlayEffect(int id, int left, int right);
void Sound_PlayEffectVoice(SoundHandle handle, int left, int right);
void Sound_SetVoiceVolume(SoundHandle handle, int left, int right);
void Sound_StopVoice(SoundHandle handle, int voice);
void Sound_StopSample(SoundHandle handle);
void Sound_PauseSample(SoundHandle handle);
void Sound_ResumeSample(SoundHandle handle);
void Sound_StopAll();
void Sound_PauseAll();
void Sound_ResumeAll();
void Sound_ResetVoicePitch(SoundHandle handle);
int Sound_GetVoicePitch(SoundHandle handle);

// The library volume 0..255 for game volumes and a row's scale (no panning).
int Sound_LibraryVolume(int left, int right, float scale);
// The frequency for a row's pitch (60 = 44100 Hz), at most 88200 Hz.
unsigned Sound_PitchFrequency(int pitch);

void Sound_SetMusicVolume(int left, int right);
// name: a track file name such as "QEVX16.ogg".
void Sound_PlayMusic(const char* name);
void Sound_PauseMusic(int flag);
void Sound_ResumeMusic();
void Sound_StopMusic();

// Music state, for the host and tests.
struct SoundMusicState {
  int channel;        // -1 = none
  bool streamOpen;
  unsigned savedPosition;
  int volume;
  const char* trackName;
  bool fromArchive;   // the open stream reads an archive entry
};
SoundMusicState Sound_GetMusicState();

// The debugging log (nothing calls it).
void SoundLog_Open(FILE** slot);
void SoundLog_Print(FILE** slot, const char* format, ...) __attribute__((format(printf, 2, 3)));
void SoundLog_Close(FILE** slot);

// Test seam: how samples are read (default: the host files, archive first).
struct SoundFileHooks {
  int (*open)(const char* path, int mode);
  int (*lseek)(int handle, int offset, int whence);
  int (*read)(int handle, void* buffer, int count);
  int (*close)(int handle);
};
void Sound_SetFileHooks(const SoundFileHooks* hooks);  // null: the host files
