/*
 * Keeps two layers of cheat state: entries stored in the career block, and global flags that hold
 * only for the session. Career_SetCheat writes the stored value first, then raises or drops the
 * matching flag and, when asked, reshapes the loaded skaters. At a launch the flags are rebuilt
 * from the stored values by Cheat_ApplyLaunchEffects, and Cheat_ApplyLoadedEffects redoes the
 * model changes once skaters exist. Button presses take another route: Cheat_CheckSequence folds
 * each press into a running hash, compares it with values computed at compile time and performs
 * the matching action, which may toggle a stored cheat or a session flag.
 */
#include "game/skater/cheats.h"

#include <array>
#include <cstring>

#include "game/engine/m3d.h"
#include "game/engine/pad.h"
#include "game/skater/career.h"
#include "game/skater/physics.h"
#include "game/skater/skaterman.h"
#include "game/world/main.h"
#include "game/world/trickob.h"
#include "pc/debug.h"

int32_t CheatAllLevelsOpen = 0;
int32_t CheatSkipToRestart = 0;
int32_t CheatKidMode = 0;
// Zero means no override. The STUD cheat and the stat sequences share this one variable, so the
// latest of them wins and switching STUD off clears whatever value is there.
int32_t CheatStatOverride = 0;
int32_t CheatScoreTimes10 = 0;
int32_t CheatSkateTeamNames = 0;
int32_t CamNoProbeFlag = 0;
// Blood and panel start at 1, unlike the flags around them; Cheat_ResetSessionFlags has to put
// back these same values.
int32_t CheatBloodOn = 1;
int32_t CheatPanelOn = 1;
int32_t CheatSpeedUp = 0;
int32_t CheatLowGravity = 0;
int32_t CamNoLagFlag = 0;
int32_t CheatUnlockSkater = 0;
// Must start at the same zero pair as HashOf, otherwise no typed sequence could reach its stored
// value.
CheatHashes CheatSequence = {0, 0};
// Null until something installs it; Perform tests it before calling.
void (*CheatEndRunHook)(int32_t score) = nullptr;

namespace {

// Scales are in units of 1/4096, so 2900 gives about 0.71 of full size.
constexpr int32_t KID_SCALE = 2900;
constexpr int32_t FULL_SCALE = 4096;
constexpr int32_t FATTEN_HEADS = -120;

// Indexed by cheat number, so the order must follow the numbering that the career block's entries
// use.
const char* const kCheatNames[NUM_CHEATS] = {
    "Dex Undercover", "Captain Nova", "Officer Grubb", "skip to restart", "Kid mode", "Perfect balance",
    "Always special", "STUD", "Weight", "Wireframe", "Slow-Quib", "Big head", "Sim mode", "Smooth",
    "Moon physics", "Disco mode", "Level flip",
};

// The character rows that cheats 0, 1 and 2 make available.
constexpr uint32_t kCharacterFlags[3] = {ROSTER_EXTRA_COSTUME, ROSTER_HIDDEN_C, ROSTER_HIDDEN_A};

bool InRange(int32_t cheat) { return cheat >= 0 && cheat < NUM_CHEATS; }

// Reports a bad index but still returns a valid reference, to entry 0. Callers must therefore test
// InRange before using or changing the result, or they would act on cheat 0.
CheatEntry& Entry(int32_t cheat) {
  const bool ok = InRange(cheat);
  ZV_ASSERT(ok, "Out of range cheat %d", cheat);
  return Career.mCheats[ok ? cheat : 0];
}

// Empty player slots are skipped, so the callback gets no null pointer.
template <class F>
void ForEachSkater(F f) {
  for (CVesk* s : PlayerSkaters) {
    if (s) f(s);
  }
}

void SetScale(CVesk* s, int32_t v) {
  for (int16_t& c : s->mScale) c = static_cast<int16_t>(v);
}

// A row outside the roster has no flags to read and counts as scaled.
bool IsUnscaledRow(const CVesk* s) {
  const int32_t row = s->mSkaterIndex;
  return row >= 0 && row < NUM_ROSTER_ROWS && (SkaterRoster[row].mFlags & ROSTER_NOT_SCALED) != 0;
}

// Flags change whether or not apply is set; only work on loaded skaters and trick objects depends
// on it. Cheats without a case need nothing here, as their stored value alone carries the state.
void SwitchOn(int32_t cheat, int32_t apply) {
  switch (cheat) {
    case CHEAT_KID:
      // Kid mode and big head both reshape the heads, so the one already on is undone first. The
      // nested call passes 0 and so ends in SwitchOff, which never calls back, keeping the
      // recursion one level deep.
      if (Career.mCheats[CHEAT_BIG_HEAD].mValue) Career_SetCheat(CHEAT_BIG_HEAD, 0, apply);
      CheatKidMode = 1;
      if (apply) {
        ForEachSkater([](CVesk* s) {
          if (IsUnscaledRow(s)) return;
          SetScale(s, KID_SCALE);
          Fatten(s, FATTEN_HEADS, 0, 1);
        });
      }
      break;
    case CHEAT_STUD: CheatStatOverride = 10; break;
    case CHEAT_BIG_HEAD:
      if (Career.mCheats[CHEAT_KID].mValue) Career_SetCheat(CHEAT_KID, 0, apply);
      if (apply) ForEachSkater([](CVesk* s) { Fatten(s, FATTEN_HEADS, 0, 2); });
      break;
    case CHEAT_DISCO:
      TrickObDisco = 1;
      if (apply) TrickOb_ProcessAll();
      break;
    case CHEAT_FLIP: LevelFlipFlag = 1; break;
    default: break;
  }
}

// The Fatten calls repeat the amount and last argument used when switching on, with the third
// argument changed from 0 to 1. Each pair must stay matched for the change to be undone.
void SwitchOff(int32_t cheat, int32_t apply) {
  switch (cheat) {
    // Has no counterpart in SwitchOn: the flag is raised by Cheat_ApplyLaunchEffects, so switching
    // on waits for a launch while switching off acts at once.
    case CHEAT_SKIP_RESTART: CheatSkipToRestart = 0; break;
    case CHEAT_KID:
      CheatKidMode = 0;
      if (apply) {
        ForEachSkater([](CVesk* s) {
          SetScale(s, FULL_SCALE);
          Fatten(s, FATTEN_HEADS, 1, 1);
        });
      }
      break;
    case CHEAT_STUD: CheatStatOverride = 0; break;
    case CHEAT_WIREFRAME: M3dWireframeFlag = 0; break;
    case CHEAT_BIG_HEAD:
      if (apply) ForEachSkater([](CVesk* s) { Fatten(s, FATTEN_HEADS, 1, 2); });
      break;
    case CHEAT_DISCO: TrickObDisco = 0; break;
    case CHEAT_FLIP: LevelFlipFlag = 0; break;
    default: break;
  }
}

// ---- Button sequences ------------------------------------------------------

// The tracked buttons of player 1's pad, by letter, and the constants each
// mixes into the hashes.
constexpr char kLetters[CHEAT_TRACKED_BUTTONS + 1] = "TSCXLRUD";
// Index i must mean the same button in kLetters, here and in both constant tables; S and
// PAD_SQUARE, for instance, are both at 1. The order also decides which button counts when several
// are pressed together.
constexpr int32_t kButtons[CHEAT_TRACKED_BUTTONS] = {PAD_TRIANGLE, PAD_SQUARE, PAD_CIRCLE, PAD_CROSS,
                                                     PAD_LEFT,     PAD_RIGHT,  PAD_UP,     PAD_DOWN};
constexpr uint32_t kConstA[CHEAT_TRACKED_BUTTONS] = {0x3C6EF372u, 0xA54FF53Au, 0x510E527Fu, 0x9B05688Cu,
                                                     0x1F83D9ABu, 0x5BE0CD19u, 0x6A09E667u, 0xBB67AE85u};
constexpr uint32_t kConstB[CHEAT_TRACKED_BUTTONS] = {0x428A2F98u, 0x71374491u, 0xB5C0FBCFu, 0xE9B5DBA5u,
                                                     0x3956C25Bu, 0x59F111F1u, 0x923F82A4u, 0xAB1C5ED5u};

// One step per press. Rotating and multiplying between presses makes the result depend on their
// order, not just on which buttons were used. The arithmetic relies on unsigned wraparound, so the
// fields must stay unsigned. Starting from zero, the first press leaves mA as a times the
// multiplier.
constexpr CheatHashes Mixed(CheatHashes h, uint32_t a, uint32_t b) {
  h.mA = ((h.mA << 5) | (h.mA >> 27)) ^ a;
  h.mA *= 0x9E3779B1u;
  h.mB = (h.mB + b) * 0x85EBCA77u;
  h.mB ^= h.mB >> 13;
  return h;
}

// Runs the same steps on letters that the pad check runs on buttons, so both reach equal values. A
// letter missing from kLetters is skipped silently, which would leave a shorter sequence than the
// one written.
constexpr CheatHashes HashOf(const char* seq) {
  CheatHashes h{0, 0};
  for (const char* p = seq; *p; ++p) {
    for (int32_t i = 0; i < CHEAT_TRACKED_BUTTONS; i++)
      if (kLetters[i] == *p) h = Mixed(h, kConstA[i], kConstB[i]);
  }
  return h;
}

enum Action : int32_t {
  ACT_END_RUN,
  ACT_SPEED_UP,
  ACT_LOW_GRAVITY,
  ACT_NO_LAG,
  ACT_COMPLETE_ALL,
  ACT_CASH,
  ACT_FATTEN_150,
  ACT_FATTEN_67,
  ACT_NO_PROBE,
  ACT_ALL_LEVELS,
  ACT_TOGGLE_CHEAT,  // value: the cheat
  ACT_STAT_OVERRIDE, // value: the stat
  ACT_COMPLETE_PLAYER,
  ACT_ALL_GAPS,
  ACT_TEAM_NAMES,
  ACT_ALL_SKATERS,
  ACT_BLOOD,
  ACT_SCORE_10,
};

struct SequenceEntry {
  const char* mSequence;
  Action mAction;
  int32_t mValue;
  bool mCheckSecond;  // the big unlocks also need the second hash
};

constexpr SequenceEntry kEntries[] = {
    {"SLDRLDLD", ACT_END_RUN, 0, false},         {"RLSLXTXS", ACT_SPEED_UP, 0, false},
    {"XDUURRUT", ACT_LOW_GRAVITY, 0, false},     {"RRRSRRCT", ACT_NO_LAG, 0, false},
    {"TLRDCUSR", ACT_COMPLETE_ALL, 0, true},     {"CDXXXLXR", ACT_CASH, 0, false},
    {"RCRTDURU", ACT_FATTEN_150, 0, false},      {"CXCSRCDX", ACT_FATTEN_67, 0, false},
    {"DDXLLLXX", ACT_NO_PROBE, 0, false},        {"RRLDDCTU", ACT_ALL_LEVELS, 0, true},
    {"UDRRDSUL", ACT_TOGGLE_CHEAT, 14, false},   {"TSUDTXTR", ACT_TOGGLE_CHEAT, 4, false},
    {"XXXLUUXC", ACT_TOGGLE_CHEAT, 11, false},   {"XSTSDXRX", ACT_TOGGLE_CHEAT, 6, false},
    {"RXRSUSXD", ACT_TOGGLE_CHEAT, 16, false},   {"DXLSURDU", ACT_TOGGLE_CHEAT, 7, false},
    {"RXCTRCLC", ACT_TOGGLE_CHEAT, 5, false},    {"CRDTTTRX", ACT_TOGGLE_CHEAT, 10, false},
    {"UDSUSRDS", ACT_TOGGLE_CHEAT, 9, false},    {"TDUUUTXL", ACT_TOGGLE_CHEAT, 12, false},
    {"CSDLTDSS", ACT_TOGGLE_CHEAT, 13, false},   {"TCUTCDUU", ACT_TOGGLE_CHEAT, 15, false},
    {"TLLCXXSL", ACT_TOGGLE_CHEAT, 3, false},    {"DDDSUSCD", ACT_STAT_OVERRIDE, 5, false},
    {"CSXRXDDD", ACT_STAT_OVERRIDE, 6, false},   {"LXCCTRRX", ACT_STAT_OVERRIDE, 7, false},
    {"XTTRRXUC", ACT_STAT_OVERRIDE, 8, false},   {"RUUXLTLU", ACT_STAT_OVERRIDE, 9, false},
    {"STSCSXDL", ACT_STAT_OVERRIDE, 13, false},  {"LXLRXXRR", ACT_COMPLETE_PLAYER, 0, true},
    {"DSRTCXUC", ACT_ALL_GAPS, 0, true},         {"XCSDDLLC", ACT_TEAM_NAMES, 0, false},
    {"DLDTRDST", ACT_ALL_SKATERS, 0, true},      {"TSCLSXRT", ACT_BLOOD, 0, false},
    {"LUDDRXXS", ACT_SCORE_10, 0, false},
};
constexpr size_t NUM_ENTRIES = sizeof kEntries / sizeof kEntries[0];

struct StoredValues {
  uint32_t mA[NUM_ENTRIES];
  uint32_t mB[NUM_ENTRIES];
};
// Evaluated at compile time, so editing an entry or a mixing constant updates the stored values
// with no table to maintain by hand.
constexpr StoredValues Stored() {
  StoredValues v{};
  for (size_t i = 0; i < NUM_ENTRIES; i++) {
    const CheatHashes h = HashOf(kEntries[i].mSequence);
    v.mA[i] = h.mA;
    v.mB[i] = h.mB;
  }
  return v;
}
constexpr StoredValues kStored = Stored();

// Cheat_CheckSequence stops at the first entry whose first hash matches, so a later entry with an
// equal mA could never run. Such a clash stops the build.
constexpr bool Distinct() {
  for (size_t i = 0; i < NUM_ENTRIES; i++)
    for (size_t j = i + 1; j < NUM_ENTRIES; j++)
      if (kStored.mA[i] == kStored.mA[j]) return false;
  return true;
}
static_assert(Distinct(), "two sequences share a stored value");

void Toggle(int32_t& flag) { flag = flag ? 0 : 1; }

void Perform(const SequenceEntry& e, int32_t inLevel) {
  switch (e.mAction) {
    case ACT_END_RUN:
      if (inLevel && CheatEndRunHook) CheatEndRunHook(100000);
      break;
    case ACT_SPEED_UP: Toggle(CheatSpeedUp); break;
    case ACT_LOW_GRAVITY: Toggle(CheatLowGravity); break;
    case ACT_NO_LAG: Toggle(CamNoLagFlag); break;
    case ACT_COMPLETE_ALL: Career_CompleteAllSkaters(); break;
    case ACT_CASH: {
      SkaterProgress* p = Career_GetSkaterProgress(TheSkaterManager.GetCurrentSkaterId());
      // Both totals rise together, so the money available to spend stays covered by the money
      // earned.
      p->mTotalCash += 5000;
      p->mCash += 5000;
      break;
    }
    case ACT_FATTEN_150:
    case ACT_FATTEN_67:
      if (inLevel) {
        const int32_t percent = e.mAction == ACT_FATTEN_150 ? 150 : 67;
        ForEachSkater([percent](CVesk* s) { Fatten(s, percent, 0, 0); });
      }
      break;
    case ACT_NO_PROBE: Toggle(CamNoProbeFlag); break;
    case ACT_ALL_LEVELS: Toggle(CheatAllLevelsOpen); break;
    // In the menus inLevel is 0, so only the stored value and flags change; the models follow when
    // Cheat_ApplyLoadedEffects runs.
    case ACT_TOGGLE_CHEAT: Career_ToggleCheat(e.mValue, inLevel); break;
    case ACT_STAT_OVERRIDE:
      // Entering the active value again clears it, while another value replaces it: with 5 active,
      // 7 gives 7, and a second 7 gives 0.
      CheatStatOverride = CheatStatOverride == e.mValue ? 0 : e.mValue;
      break;
    case ACT_COMPLETE_PLAYER:
      if (GameMode == GAMEMODE_CAREER) Career_CompleteSkater(Get_Selected_Skater(0));
      break;
    case ACT_ALL_GAPS:
      // Fills all 96 gap bits of levels 0 to 10; the rows for levels 11 and 12 keep their
      // contents.
      for (int32_t level = 0; level <= 10; level++) {
        for (uint32_t& w : Career.mGapBits[level]) w = 0xFFFFFFFFu;
      }
      break;
    case ACT_TEAM_NAMES: Toggle(CheatSkateTeamNames); break;
    case ACT_ALL_SKATERS:
      // Changes the roster table in memory, not the career block, and only outside a level.
      if (!inLevel) {
        for (SkaterRosterRow& row : SkaterRoster) {
          row.mAvailable = 1;
          row.mFlags &= ~(ROSTER_TWO_COSTUMES | ROSTER_THREE_COSTUMES);
        }
      }
      break;
    case ACT_BLOOD: Toggle(CheatBloodOn); break;
    case ACT_SCORE_10: Toggle(CheatScoreTimes10); break;
  }
}

}  // namespace

// ---- Records -----------------------------------------------------------------

int32_t Career_GetCheat(int32_t cheat) {
  const CheatEntry& e = Entry(cheat);
  if (!InRange(cheat)) return 0;
  // HORSE is played without cheats, but for the one that it needs at 100.
  if (GameMode == GAMEMODE_HORSE) return cheat == CHEAT_WEIGHT ? CHEAT_WEIGHT_DEFAULT : 0;
  return e.mValue;
}

// Out of range: reported, and no cheat reads as open or on.
int32_t Career_IsCheatOpen(int32_t cheat) {
  const CheatEntry& e = Entry(cheat);
  return InRange(cheat) ? e.mUnlocked : 0;
}
// Unlike Career_GetCheat, this returns the stored value in HORSE as well.
int32_t Career_GetCheatValue(int32_t cheat) {
  const CheatEntry& e = Entry(cheat);
  return InRange(cheat) ? e.mValue : 0;
}
int32_t Career_GetCheatSkater(int32_t cheat) {
  const CheatEntry& e = Entry(cheat);
  return InRange(cheat) ? e.mEarnedBy : 0;
}

void Career_UnlockCheat(int32_t cheat, int32_t roster) {
  CheatEntry& e = Entry(cheat);
  if (!InRange(cheat)) return;
  e.mUnlocked = 1;
  // A custom skater is recorded as the first row of its run of custom rows.
  if (roster >= 0 && roster < NUM_ROSTER_ROWS) {
    // If rows 3 to 6 were custom, roster 5 would step back to 3. A roster number outside the table
    // skips this and is stored as given, narrowed to eight bits.
    while (roster > 0 && (SkaterRoster[roster].mFlags & ROSTER_CUSTOM) &&
           (SkaterRoster[roster - 1].mFlags & ROSTER_CUSTOM))
      roster--;
  }
  e.mEarnedBy = static_cast<int8_t>(roster);
  // The table is not in flag order: cheat 1 opens the ROSTER_HIDDEN_C rows and cheat 2 the
  // ROSTER_HIDDEN_A rows.
  if (cheat >= 0 && cheat < 3) Roster_UnlockByFlag(kCharacterFlags[cheat]);
}

// Does not ask whether the cheat is unlocked; that is left to the caller. The value is narrowed to
// a byte before the comparison, so 256 counts as 0. An unchanged value returns early, so effects
// are not applied twice.
void Career_SetCheat(int32_t cheat, int32_t value, int32_t applyNow) {
  CheatEntry& e = Entry(cheat);
  if (!InRange(cheat)) return;
  const uint8_t v = static_cast<uint8_t>(value);
  if (e.mValue == v) return;
  e.mValue = v;
  if (v)
    SwitchOn(cheat, applyNow);
  else
    SwitchOff(cheat, applyNow);
}

void Career_ToggleCheat(int32_t cheat, int32_t applyNow) {
  // An index out of range reads entry 0 here, but Career_SetCheat then drops the request.
  Career_SetCheat(cheat, Entry(cheat).mValue ? 0 : 1, applyNow);
}

// Hidden-row flags are tested first, then row 0, then custom rows. Other skaters get the lowest
// locked cheat from CHEAT_HIDDEN up: if that one is open and the next is not, the next is chosen.
int32_t Career_CheatForSkater() {
  const int32_t s = CheatUnlockSkater;
  const uint32_t flags = (s >= 0 && s < NUM_ROSTER_ROWS) ? SkaterRoster[s].mFlags : 0;
  int32_t cheat = -1;
  if (flags & ROSTER_HIDDEN_A)
    cheat = CHEAT_MOON;
  else if (flags & ROSTER_HIDDEN_B)
    cheat = CHEAT_DISCO;
  else if (flags & ROSTER_HIDDEN_C)
    cheat = CHEAT_FLIP;
  else if (s == 0)
    cheat = CHEAT_EXTRA_COSTUME;
  else if (flags & ROSTER_CUSTOM)
    cheat = CHEAT_GUEST;
  else {
    for (int32_t c = CHEAT_HIDDEN; c < NUM_CHEATS && cheat < 0; c++)
      if (!Career.mCheats[c].mUnlocked) cheat = c;
    if (cheat < 0) cheat = NUM_CHEATS - 1;
  }
  ZV_ASSERT(!Career.mCheats[cheat].mUnlocked, "Cheat %d already unlocked", cheat);
  return cheat;
}

int32_t Career_CountOpenCheats() {
  int32_t n = 0;
  for (const CheatEntry& e : Career.mCheats) n += e.mUnlocked ? 1 : 0;
  return n;
}

int32_t Career_CanEarnCheat() {
  // A skater who was already complete has mWasComplete set and earns nothing more.
  return GameMode == GAMEMODE_CAREER && Career_IsSkaterComplete(Get_Selected_Skater(0)) && !CareerRun.mWasComplete
             ? 1
             : 0;
}

const char* Career_GetCheatName(int32_t cheat) {
  if (!InRange(cheat)) {
    ZV_ASSERT(0, "Unknown cheat");
    return "?";
  }
  return kCheatNames[cheat];
}

int32_t Cheat_GetKind(int32_t cheat) {
  if (cheat >= 0 && cheat < 3) return CHEATKIND_CHARACTER;
  return cheat == CHEAT_WEIGHT ? CHEATKIND_VALUE : CHEATKIND_SWITCH;
}

// Derives roster availability again from the unlocks in the career block. The ROSTER_HIDDEN_B rows
// have no cheat among the first three and hang on the all-gaps bit instead.
void Career_UnlockCheatSkaters() {
  for (int32_t c = 0; c < 3; c++) {
    if (Career.mCheats[c].mUnlocked) Roster_UnlockByFlag(kCharacterFlags[c]);
  }
  if (Career.mUnlocks & UNLOCK_ALL_GAPS) Roster_UnlockByFlag(ROSTER_HIDDEN_B);
}

// Stored cheat values are left alone, so the launch effects can raise their flags again
// afterwards.
void Cheat_ResetSessionFlags() {
  CheatAllLevelsOpen = 0;
  CheatSkipToRestart = 0;
  CheatKidMode = 0;
  LevelFlipFlag = 0;
  TrickObDisco = 0;
  CheatStatOverride = 0;
  CheatScoreTimes10 = 0;
  CheatSkateTeamNames = 0;
  CamNoProbeFlag = 0;
  CheatBloodOn = 1;
  CheatPanelOn = 1;
}

// ---- Game launch -----------------------------------------------------------------

void Cheat_ApplyLaunchEffects() {
  if (Career_GetCheat(CHEAT_STUD)) CheatStatOverride = 10;
  if (Career_GetCheat(CHEAT_SKIP_RESTART)) CheatSkipToRestart = 1;
  if (Career_GetCheat(CHEAT_DISCO)) TrickObDisco = 1;
  if (Career_GetCheat(CHEAT_FLIP)) LevelFlipFlag = 1;
  // Has to come last, since it overrides the disco flag that the stored cheat may just have
  // raised.
  if (GameMode == GAMEMODE_GRAFFITI) TrickObDisco = 0;
}

void Cheat_ApplyLoadedEffects() {
  // The stored value is cleared first: switching on needs a change.
  if (Career_GetCheat(CHEAT_BIG_HEAD)) {
    Debug_Printf("%d:  Setting initial big head\n", FrameStepWhole);
    Career.mCheats[CHEAT_BIG_HEAD].mValue = 0;
    // Clearing kid mode directly keeps SwitchOn from undoing a shape these models never had. It
    // also means big head wins if both were stored, because the kid test below then reads 0.
    Career.mCheats[CHEAT_KID].mValue = 0;
    Career_SetCheat(CHEAT_BIG_HEAD, 1, 1);
  }
  if (Career_GetCheat(CHEAT_KID)) {
    Debug_Printf("%d:  Setting initial kids\n", FrameStepWhole);
    Career.mCheats[CHEAT_KID].mValue = 0;
    Career_SetCheat(CHEAT_KID, 1, 1);
  }
  const int32_t weight = Career_GetCheat(CHEAT_WEIGHT);
  // In HORSE Career_GetCheat returns the default weight, so this does nothing.
  if (weight != CHEAT_WEIGHT_DEFAULT) ForEachSkater([weight](CVesk* s) { Fatten(s, weight, 0, 0); });
}

// ---- Button sequences --------------------------------------------------------

void Cheat_MixHash(CheatHashes* h, uint32_t constA, uint32_t constB) {
  if (h) *h = Mixed(*h, constA, constB);
}

void Cheat_ClearSequence() { CheatSequence = {0, 0}; }

// Returns 1 when the first hash matches an entry, otherwise 0. The hash covers every press since
// Cheat_ClearSequence, not just the latest eight, so one stray press spoils the attempt until it
// is cleared. A match does not clear it either.
int32_t Cheat_CheckSequence(int32_t inLevel) {
  if (GameMode == GAMEMODE_HORSE) return 0;
  const PadRecord& pad = PadRecords[0];
  int32_t pressed = -1;
  // Takes at most one button per call; others pressed at the same moment are not mixed in.
  for (int32_t i = 0; i < CHEAT_TRACKED_BUTTONS && pressed < 0; i++)
    if (pad.buttons[kButtons[i]].pressed) pressed = i;
  if (pressed < 0) return 0;
  Cheat_MixHash(&CheatSequence, kConstA[pressed], kConstB[pressed]);
  for (size_t i = 0; i < NUM_ENTRIES; i++) {
    if (kStored.mA[i] != CheatSequence.mA) continue;
    // A match on the first hash alone still returns 1, but the action is not performed.
    if (kEntries[i].mCheckSecond && kStored.mB[i] != CheatSequence.mB) return 1;
    Perform(kEntries[i], inLevel);
    return 1;
  }
  return 0;
}
