// Sound effects over the sound back end.
#include "game/engine/sfx.h"

#include <cstring>

#include "game/engine/music.h"
#include "game/engine/utils.h"
#include "game/skater/career.h"
#include "game/skater/mech.h"
#include "game/world/main.h"
#include "pc/debug.h"

// Turns requests for sounds by bank name, effect id or world position into calls on the table
// g_calls points at, which is either the sound back end or a substitute. Volumes are scaled by
// SfxVolume on the way, with 16384 as unity. Opening a bank looks its name up in a fixed table and
// remembers the index until the matching close. Handles returned by the play calls are what the
// voice calls take, and those ignore a handle of -1.
int32_t SfxVolume = 16384;
int32_t SfxCommonBank = -1;
int32_t SfxLevelBank = -1;
int32_t SfxStartWord = 0;
uint8_t SfxFlag = 0;

namespace {

struct BankName {
  const char* name;
  int32_t bank;
};

const BankName kCommonBanks[] = {
    {"shell.vab", 0},
    {"vrelo7.vab", 1},
    {"vrelo7g.vab", 2},
    {"vrelo7p.vab", 3},
};

const BankName kLevelBanks[] = {
    {"depot", 4},   {"campus", 5}, {"port", 6},    {"metro", 7},  {"shore", 8},  {"rg", 9},
    {"oldtown", 10}, {"arena", 11}, {"b1", 12},     {"heaven", 13}, {"sked", 14}, {"ware", 15},
    {"comp", 16},   {"JAM", 17},
};

// The match is exact, case included: "JAM" is found and "jam" is not.
template <size_t N>
const BankName* FindBank(const BankName (&table)[N], const char* name) {
  if (!name) return nullptr;
  for (const BankName& b : table)
    if (std::strcmp(b.name, name) == 0) return &b;
  return nullptr;
}

bool BackEndEffectLoaded(int id) { return id >= 0 && id < SOUND_EFFECT_IDS && SoundEffectMap[id] != nullptr; }

int32_t ListenerVolumes(const CVector& position, int32_t nearRange, int32_t farRange) {
  return Utils_GetSoundVolumes(position, nearRange, farRange);
}

// The members are filled by position, so this order must follow the declaration of SoundCalls.
const SoundCalls kBackEnd = {
    Sound_LoadBank,   Sound_UnloadBank, Sound_PlayEffect, Sound_SetVoiceVolume, Sound_StopSample,
    Sound_StopAll,    Sound_PauseAll,   Sound_ResumeAll,  BackEndEffectLoaded,  ListenerVolumes,
    Sound_SetMusicVolume, Sound_PlayMusic, Sound_PauseMusic, Sound_StopMusic,
};
// SFX_SetSoundCalls turns null into the back end, so calls through this pointer need no null test.
const SoundCalls* g_calls = &kBackEnd;

uint32_t RosterFlags(int32_t row) { return SkaterRoster[row].mFlags; }
uint32_t (*g_rowFlags)(int32_t) = RosterFlags;

// A packed 12-bit volume on the console's 14-bit scale, scaled by SfxVolume.
int32_t PositionalVolume(uint32_t twelveBits) {
  // Only the low 12 bits count, so callers may pass the packed word whole for the left side and
  // shifted by 16 for the right. 0x800 becomes 8192, and with SfxVolume at 8192 the result is
  // 4096.
  int32_t v = int32_t(twelveBits & 0xFFF) * 4;
  if (v > 16383) v = 16383;
  return int16_t((SfxVolume * v) >> 14);
}

}  // namespace

void SFX_SetSoundCalls(const SoundCalls* calls) { g_calls = calls ? calls : &kBackEnd; }
const SoundCalls& SFX_Calls() { return *g_calls; }
void SFX_SetRosterFlags(uint32_t (*rowFlags)(int32_t row)) { g_rowFlags = rowFlags ? rowFlags : RosterFlags; }

int32_t SFX_AltVoiceId(int32_t id) {
  switch (id) {
    case 28: return 393;
    case 29:
    case 30: return SFX_NO_SOUND;
    case 181:
    case 182:
    case 183:
    case 184: return 394;
    case 185:
    case 186:
    case 187: return 395;
    case 384: return 385;
    default: return id;
  }
}

void SFX_Init() {}

void SFX_OpenShellBank(const char* name) {
  // An unknown name leaves the index as it was, so loadBank is skipped only if no shell bank was
  // open; otherwise the earlier index is handed over again.
  if (const BankName* b = FindBank(kCommonBanks, name)) SfxCommonBank = b->bank;
  if (SfxCommonBank == -1) {
    Debug_Printf("\tATTEMPT TO OPEN VAB: %s\r\n", name ? name : "");
    return;
  }
  Debug_Printf("\tVAB OPENED: %s, %i\r\n", name ? name : "", SfxCommonBank);
  g_calls->loadBank(SfxCommonBank);
}

void SFX_OpenLevelBank(const char* name) {
  if (const BankName* b = FindBank(kLevelBanks, name))
    SfxLevelBank = b->bank;
  else
    Debug_Printf("\t\tNO SOUNDS SET LOADED for %s!!!!\r\n", name ? name : "");
  if (SfxLevelBank == -1) {
    Debug_Printf("\tATTEMPT TO OPEN VAB: %s.vab\r\n", name ? name : "");
    return;
  }
  Debug_Printf("\tVAB OPENED: %s.vab, %i\r\n", name ? name : "", SfxLevelBank);
  g_calls->loadBank(SfxLevelBank);
}

namespace {
void CloseBank(int32_t& bank) {
  if (bank == -1) return;
  Debug_Printf("\tVAB CLOSED: %i\r\n", bank);
  g_calls->unloadBank(bank);
  // Marking the bank closed makes a second close do nothing.
  bank = -1;
}
}  // namespace

void SFX_CloseShellBank() { CloseBank(SfxCommonBank); }
void SFX_CloseLevelBank() { CloseBank(SfxLevelBank); }

SoundHandle SFX_Play(int32_t id, int32_t volume, int32_t pitch) {
  // The row range is checked before g_rowFlags, which by default indexes the roster directly. The
  // swap comes ahead of the tests below, so those see the replacement id.
  if (PlayerCount == 2 && UpdatingSkater && UpdatingSkater->mSkaterIndex >= 0 &&
      UpdatingSkater->mSkaterIndex < NUM_ROSTER_ROWS &&
      (g_rowFlags(UpdatingSkater->mSkaterIndex) & ROSTER_ALT_VOICE)) {
    id = SFX_AltVoiceId(id);
    if (id == SFX_NO_SOUND) return 0;
  }
  // This and an unloaded effect both give -1, while a silenced alternative voice gives 0.
  if (id == -1) return -1;
  int32_t scaled = int16_t((SfxVolume * volume) >> 14);
  if (!g_calls->effectLoaded(id)) {
    Debug_Printf("\t\tPlaying unloaded sound %i\r\n", id);
    return -1;
  }
  SfxStartWord = 0;
  return g_calls->playEffect(id, scaled, scaled);
}

SoundHandle SFX_PlayAtPosition(int32_t id, const CVector& position, int32_t pitch) {
  if (id == -1) return 0;
  // Unlike SFX_Play, this path neither swaps voices nor asks whether the effect is loaded, and
  // SfxStartWord stays as it was.
  uint32_t packed = uint32_t(g_calls->sourceVolumes(position, 1024, 8192));
  return g_calls->playEffect(id, PositionalVolume(packed), PositionalVolume(packed >> 16));
}

void SFX_SetVoicePosition(SoundHandle handle, const CVector& position) {
  if (handle == -1) return;
  uint32_t packed = uint32_t(g_calls->sourceVolumes(position, 1024, 8192));
  g_calls->setVoiceVolume(handle, PositionalVolume(packed), PositionalVolume(packed >> 16));
}

void SFX_SetVoiceVolumes(SoundHandle handle, int32_t left, int32_t right) {
  if (handle == -1) return;
  // Only the upper end is limited; 16384 itself becomes 16383.
  if (left >= 16384) left = 16383;
  if (right >= 16384) right = 16383;
  g_calls->setVoiceVolume(handle, (SfxVolume * left) >> 14, (SfxVolume * right) >> 14);
}

void SFX_StopVoice(SoundHandle handle) {
  if (handle == -1) return;
  g_calls->stopSample(handle);
}

void SFX_StopAll() { g_calls->stopAll(); }

void SFX_StopAllAndCloseBank() {
  g_calls->stopAll();
  // The level bank stays open.
  SFX_CloseShellBank();
}

void SFX_PauseAll() {
  g_calls->pauseAll();
  Redbook_SetPaused(1);
}

void SFX_ResumeAll() {
  g_calls->resumeAll();
  Redbook_SetPaused(0);
}

int32_t SFX_GetVoicePitch(SoundHandle handle) { return handle == -1 ? 0xFFFF : 0; }
int32_t SFX_ReturnZero(int32_t) { return 0; }
void SFX_EmptyStub(int32_t, int32_t) {}
void SFX_ScriptStub(int32_t) {}
void SFX_VSyncHook() {}
void SFX_ClearFlag() { SfxFlag = 0; }

void SFX_SetVoiceVolume(int32_t a, int32_t b) {
  Debug_Printf("\t\tSFX_SetVoiceVolume(%i,%i) not implemented\r\n", a, b);
}
