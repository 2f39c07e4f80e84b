// Cheats: the 17 cheat records of the career block with their switching and
// launch effects, the game-wide cheat flags and the button-sequence entry.
#pragma once
#include <cstdint>

constexpr int32_t NUM_CHEATS = 17;

enum : int32_t {
  CHEAT_EXTRA_COSTUME = 0,
  CHEAT_GUEST = 1,
  CHEAT_HIDDEN = 2,
  CHEAT_SKIP_RESTART = 3,
  CHEAT_KID = 4,
  CHEAT_BALANCE = 5,
  CHEAT_SPECIAL = 6,
  CHEAT_STUD = 7,
  CHEAT_WEIGHT = 8,
  CHEAT_WIREFRAME = 9,
  CHEAT_SLOW = 10,
  CHEAT_BIG_HEAD = 11,
  CHEAT_SIM = 12,
  CHEAT_SMOOTH = 13,
  CHEAT_MOON = 14,
  CHEAT_DISCO = 15,
  CHEAT_FLIP = 16,
};
constexpr int32_t CHEAT_WEIGHT_DEFAULT = 100;

// Cheat kinds.
enum : int32_t { CHEATKIND_CHARACTER = 0, CHEATKIND_SWITCH = 1, CHEATKIND_VALUE = 2 };

// Cheat flags: cleared by Career_ResetSession unless said.
extern int32_t CheatAllLevelsOpen;
extern int32_t CheatSkipToRestart;
extern int32_t CheatKidMode;
extern int32_t CheatStatOverride;  // 0, or the stat value 5..10 or 13
extern int32_t CheatScoreTimes10;
extern int32_t CheatSkateTeamNames;
extern int32_t CamNoProbeFlag;
extern int32_t CheatBloodOn;       // 1 after a session reset
extern int32_t CheatPanelOn;       // 1 after a session reset
// Only the button sequences change these three; a session reset keeps them.
extern int32_t CheatSpeedUp;
extern int32_t CheatLowGravity;
extern int32_t CamNoLagFlag;
// The level-flip flag is LevelFlipFlag, the disco flag TrickObDisco.

// The in-level front end's "end the run with this score" service, used by
// one button sequence; null until the front end installs it.
extern void (*CheatEndRunHook)(int32_t score);

int32_t Career_GetCheat(int32_t cheat);
void Career_UnlockCheat(int32_t cheat, int32_t roster);
int32_t Career_IsCheatOpen(int32_t cheat);
int32_t Career_GetCheatValue(int32_t cheat);
int32_t Career_GetCheatSkater(int32_t cheat);
void Career_SetCheat(int32_t cheat, int32_t value, int32_t applyNow);
void Career_ToggleCheat(int32_t cheat, int32_t applyNow);
// The roster skater whose finished career the unlock check records.
extern int32_t CheatUnlockSkater;
int32_t Career_CheatForSkater();
int32_t Career_CountOpenCheats();
int32_t Career_CanEarnCheat();
const char* Career_GetCheatName(int32_t cheat);
int32_t Cheat_GetKind(int32_t cheat);
void Career_UnlockCheatSkaters();
// Clears the session-owned flags (Career_ResetSession calls it).
void Cheat_ResetSessionFlags();

// Effects at the start of every game (before the level loads) and after
// the level is loaded.
void Cheat_ApplyLaunchEffects();
void Cheat_ApplyLoadedEffects();

// The button-sequence entry.
constexpr int32_t CHEAT_TRACKED_BUTTONS = 8;
struct CheatHashes {
  uint32_t mA;
  uint32_t mB;
};
extern CheatHashes CheatSequence;
// Mixes one tracked button's constants into the running hashes.
void Cheat_MixHash(CheatHashes* h, uint32_t constA, uint32_t constB);
// Called while the designated button of player 1's pad is held; returns 1
// when the press matched an entry.
int32_t Cheat_CheckSequence(int32_t inLevel);
// The callers clear the hashes when the button is let go.
void Cheat_ClearSequence();
// The pad button the callers hold for the entry.
constexpr int32_t CHEAT_HOLD_BUTTON = 5;  // L2
