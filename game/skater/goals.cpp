#include "game/skater/goals.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/frontend/font.h"
#include "game/frontend/front.h"
#include "game/frontend/loadscreen.h"
#include "game/frontend/message.h"
#include "game/frontend/uitext.h"
#include "game/skater/career.h"
#include "game/skater/mech.h"
#include "game/skater/skaterman.h"
#include "game/skater/video.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/d3dsprite.h"
#include "pc/debug.h"
#include "pc/wingl.h"

namespace {

constexpr int32_t GOAL_SOUND = 380, GOAL_SOUND_VOLUME = 8192;
constexpr uint16_t GOAL_BITS = 0x3FF, MEDAL_BITS = 0x1C00;
// More rows than either gap list holds: a list without its end row stops here.
constexpr int32_t MAX_GAP_ROWS = 1024;

SkaterProgress* Current() { return Career_GetSkaterProgress(TheSkaterManager.GetCurrentSkaterId()); }

bool ProgressLevel(int32_t level) { return level >= 0 && level < CAREER_LEVELS; }
bool TableLevel(int32_t level) { return level >= 0 && level < NUM_LEVELS; }
bool IsCompetition(int32_t level) { return TableLevel(level) && (LevelTable[level].mCompetition & 0xFF) != 0; }

const GoalRecord* Goal(int32_t n) {
  if (!TableLevel(LevelIndex) || n < 0 || n >= LEVEL_GOALS) return nullptr;
  return &LevelTable[LevelIndex].mGoals[n];
}

// The gap-list row, or false past the list's end row.
bool Row(int32_t row, GapRow& out) {
  if (TrigGapList == nullptr || row < 0 || row >= MAX_GAP_ROWS) return false;
  for (int32_t r = 0; r <= row; r++)
    if (TrigGapList[r].mId == GAP_ID_END) return false;
  out = TrigGapList[row];
  return true;
}

const char* RowName(const GapRow& g) {
  static char name[GAP_NAME_SIZE + 1];
  std::memcpy(name, g.mName, GAP_NAME_SIZE);
  name[GAP_NAME_SIZE] = 0;
  return name;
}

bool InLevel(const GapRow& g) {
  if (!TableLevel(LevelIndex)) return false;
  const int32_t id = static_cast<int16_t>(g.mId) % 10000;
  return id >= LevelTable[LevelIndex].mGapLow && id <= LevelTable[LevelIndex].mGapHigh;
}

// Position of the row among the level's rows that pass the filter; -1 when
// the row itself does not.
template <typename F>
int32_t IndexAmong(int32_t row, F pass) {
  GapRow g;
  if (!Row(row, g) || !pass(g)) return -1;
  int32_t index = 0;
  for (int32_t r = 0; r < row; r++) {
    GapRow o;
    if (!Row(r, o)) break;
    if (pass(o)) index++;
  }
  return index;
}

bool IsGoal(const GapRow& g) { return g.mKind == GAPKIND_GOAL && InLevel(g); }
bool IsTrick(const GapRow& g) { return g.mKind == GAPKIND_TRICK && InLevel(g); }

void Show(const char* text) { Mess_Add(text, MESS_STYLE_GOAL, 1, 0, 0); }

// The number of a cash-icon node and whether it has a bit of the mask.
int32_t IconBit(int32_t node) {
  const int32_t n = Career_GetMoneyNodeIndex(node);
  return n < CASH_ICON_MASK_BITS ? n : -1;
}

uint32_t PowerUpWordOffset(int32_t node) {
  if (node < 0 || node >= NumNodes) return 0;
  return Trig_NodeOffset(static_cast<uint32_t>(node)) + 2;
}

int32_t CountCashIconsDue() { return CareerRun.mCashIcons < CASH_ICON_MASK_BITS ? CareerRun.mCashIcons : CASH_ICON_MASK_BITS; }

int32_t StatSum(const int8_t* stats) {
  int32_t s = 0;
  for (int32_t i = 0; i < NUM_STATS; i++) s += stats[i];
  return s;
}

CustomSkaterRecord* CustomOf(int32_t id) {
  if (id < 0 || id >= NUM_ROSTER_ROWS || (SkaterRoster[id].mFlags & 2) == 0) return nullptr;
  const int32_t c = SkaterManager_GetCustomIndex(id);
  return (c >= 0 && c < NUM_CUSTOM_SKATERS) ? &Career.mCustom[c] : nullptr;
}

bool StatIndexOk(int32_t stat) {
  ZV_ASSERT(stat >= 0 && stat < NUM_STATS, "Stat index out of range");
  return stat >= 0 && stat < NUM_STATS;
}

}  // namespace

// ---- Goals ----

int32_t Career_HasGoal(int32_t goal) {
  ZV_ASSERT(goal >= 0 && goal < LEVEL_GOALS, "Invalid Goal number");
  if (goal < 0 || goal >= LEVEL_GOALS || !ProgressLevel(LevelIndex)) return 0;
  return (Current()->mGoals[LevelIndex] >> goal) & 1;
}

int32_t Career_GotGoalThisRun(int32_t goal) {
  if (goal < 0 || goal >= LEVEL_GOALS) return 0;
  return (CareerRun.mGoalsThisRun >> goal) & 1;
}

int32_t Career_CountLevelGoals(const SkaterProgress* progress, int32_t level) {
  ZV_ASSERT(progress != nullptr, "No character progress");
  if (progress == nullptr || !ProgressLevel(level)) return 0;
  return std::popcount(static_cast<uint32_t>(progress->mGoals[level] & GOAL_BITS));
}

int32_t Career_CountCurrentLevelGoals() { return Career_CountLevelGoals(Current(), LevelIndex); }

int32_t Career_FindGoalByType(uint32_t kind) {
  for (int32_t n = 0; n < LEVEL_GOALS; n++) {
    const GoalRecord* g = Goal(n);
    if (g != nullptr && g->mKind == kind) return n;
  }
  return -1;
}

int32_t Career_HasGoalOfType(uint32_t kind) {
  const int32_t n = Career_FindGoalByType(kind);
  return n < 0 ? 0 : Career_HasGoal(n);
}

void Career_AwardGoal(int32_t goal) {
  ZV_ASSERT(GameMode == GAMEMODE_CAREER, "Awarding tapes when not in career mode");
  ZV_ASSERT(goal >= 0 && goal < LEVEL_GOALS, "Invalid Goal number");
  ZV_ASSERT(ProgressLevel(LevelIndex), "Invalid Level Number");
  if (goal < 0 || goal >= LEVEL_GOALS || !ProgressLevel(LevelIndex)) return;
  SkaterProgress* p = Current();
  const bool held = (p->mGoals[LevelIndex] >> goal) & 1;
  ZV_ASSERT(!held, "Giving tape we've already got");
  // A goal held already pays nothing again.
  if (held) return;
  const GoalRecord* g = Goal(goal);
  SFX_Play(GOAL_SOUND, GOAL_SOUND_VOLUME, 0);
  if (g->mText != nullptr) Show(g->mText);
  CareerRun.mGoalsThisRun |= 1u << goal;
  p->mGoals[LevelIndex] = static_cast<uint16_t>(p->mGoals[LevelIndex] | (1u << goal));
  int32_t count = 0;
  for (int32_t level = 0; level < CAREER_LEVELS; level++)
    if (!IsCompetition(level)) count += std::popcount(static_cast<uint32_t>(p->mGoals[level] & GOAL_BITS));
  p->mGoalCount = static_cast<uint8_t>(count);
  if (PlayerSkaters[0] != nullptr) PlayerSkaters[0]->mGoalCounter++;
  p->mTotalCash += g->mCash;
  p->mCash += g->mCash;
  Career_CheckLevelComplete();
}

void Career_GiveGoal(uint32_t kind) {
  const int32_t n = Career_FindGoalByType(kind);
  ZV_ASSERT(n >= 0, "Giving illegal goal type %d", static_cast<int>(kind));
  if (n >= 0) Career_AwardGoal(n);
}

void Career_CheckScoreGoals() {
  const CVesk* s = PlayerSkaters[0];
  if (s == nullptr) return;
  // The run's score: what is shown and what is still counting into it.
  const int64_t score = static_cast<int64_t>(s->mPanel.mShownScore) + s->mPanel.mLandedTotal;
  for (int32_t n = 0; n < LEVEL_GOALS; n++) {
    const GoalRecord* g = Goal(n);
    if (g != nullptr && g->mKind == GOAL_SCORE && g->mValue <= score && !Career_HasGoal(n)) Career_AwardGoal(n);
  }
}

void Career_CheckLevelComplete() {
  if (CountCashIconsDue() > Career_CountMoneyCollected()) return;
  if (IsCompetition(LevelIndex)) {
    if (ProgressLevel(LevelIndex)) Current()->mGoals[LevelIndex] |= GOALBIT_COMPLETE;
    return;
  }
  if (Career_FindGoalByType(GOAL_ALL) >= 0 && !Career_HasGoalOfType(GOAL_ALL) && Career_CountCurrentLevelGoals() == 9)
    Career_GiveGoal(GOAL_ALL);
}

// ---- Gaps ----

int32_t Career_IsGapInLevel(int32_t row) {
  GapRow g;
  return Row(row, g) && InLevel(g) ? 1 : 0;
}
int32_t Career_IsGoalGap(int32_t row) {
  GapRow g;
  return Row(row, g) && IsGoal(g) ? 1 : 0;
}
int32_t Career_IsTrickGap(int32_t row) {
  GapRow g;
  return Row(row, g) && IsTrick(g) ? 1 : 0;
}

static const char* NameOfRow(int32_t row) {
  GapRow g;
  return Row(row, g) ? RowName(g) : "";
}

int32_t Career_GapIndex(int32_t row) {
  const int32_t i = IndexAmong(row, InLevel);
  ZV_ASSERT(i >= 0, "Gap %s not found ???", NameOfRow(row));
  return i < 0 ? 0 : i;
}
int32_t Career_GoalGapIndex(int32_t row) {
  const int32_t i = IndexAmong(row, IsGoal);
  ZV_ASSERT(i >= 0, "Gap %s not a goal gap", NameOfRow(row));
  return i < 0 ? 0 : i;
}
int32_t Career_TrickGapIndex(int32_t row) {
  const int32_t i = IndexAmong(row, IsTrick);
  ZV_ASSERT(i >= 0, "Gap %s not in this level", NameOfRow(row));
  return i < 0 ? 0 : i;
}

int32_t Career_HasGap(int32_t row) {
  const int32_t i = IndexAmong(row, InLevel);
  if (i < 0 || i >= LEVEL_GAP_BITS || !ProgressLevel(LevelIndex)) return 0;
  return (Career.mGapBits[LevelIndex][i / 32] >> (i % 32)) & 1;
}

void Career_SetGap(int32_t row) {
  const int32_t i = IndexAmong(row, InLevel);
  if (i < 0 || !ProgressLevel(LevelIndex)) return;
  if (i >= LEVEL_GAP_BITS) {
    ZV_ASSERT(0, "Gap %s past the level's 96 gaps", NameOfRow(row));
    return;
  }
  Career.mGapBits[LevelIndex][i / 32] |= 1u << (i % 32);
}

void Career_GotGap(int32_t row) {
  if ((LevelIndex >= 10 && LevelIndex <= 12) || CustomParkActive) return;
  GapRow g;
  if (!Row(row, g) || !InLevel(g)) {
    ZV_ASSERT(0, "Gap %s not in this level", NameOfRow(row));
    return;
  }
  if (GameMode == GAMEMODE_CAREER || GameMode == GAMEMODE_PRACTICE || GameMode == GAMEMODE_SINGLE) Career_SetGap(row);
  if (GameMode != GAMEMODE_CAREER || PlayerSkaters[0] == nullptr) return;
  CVesk* s = PlayerSkaters[0];
  if (IsGoal(g)) {
    const int32_t i = Career_GoalGapIndex(row);
    if (i < 32 && ((CareerRun.mGoalGapsLanded >> i) & 1) == 0 && !Career_HasGoalOfType(GOAL_GAPS)) {
      if (s->mPendingGoalGap >= 0) Career_CountGoalGap(s->mPendingGoalGap);
      s->mPendingGoalGap = row;
      Debug_Printf("Remembering we did the %s goal gap for trick\n", RowName(g));
    }
  } else if (IsTrick(g)) {
    const int32_t i = Career_TrickGapIndex(row);
    if (i < 32 && ((CareerRun.mTrickGapsLanded >> i) & 1) == 0 && !Career_HasGoalOfType(GOAL_TRICK_GAP))
      s->mPendingTrickGap = row;
  }
}

void Career_CountGoalGap(int32_t row) {
  const int32_t i = Career_GoalGapIndex(row);
  if (i >= 32) return;
  CareerRun.mGoalGapsLanded |= 1u << i;
  const int32_t landed = std::popcount(CareerRun.mGoalGapsLanded);
  if (landed == CareerRun.mGoalGaps) {
    Career_GiveGoal(GOAL_GAPS);
    return;
  }
  const int32_t n = Career_FindGoalByType(GOAL_GAPS);
  const char* extra = n >= 0 && Goal(n)->mExtra ? Goal(n)->mExtra : "";
  Mess_DeleteById(CareerRun.mGoalGapText);
  std::snprintf(CareerRun.mGoalGapText, sizeof CareerRun.mGoalGapText, "%d of %d %s", landed, CareerRun.mGoalGaps,
                extra);
  Show(CareerRun.mGoalGapText);
}

void Career_GotTrickGap(int32_t row) {
  GapRow g;
  const bool found = Row(row, g);
  ZV_ASSERT(found && InLevel(g), "Gap %s not in this level", NameOfRow(row));
  ZV_ASSERT(found && IsTrick(g), "Gap %s not a trick gap", NameOfRow(row));
  if (!found) return;
  const int32_t i = IndexAmong(row, IsTrick);
  const bool landed = i >= 0 && i < 32 && ((CareerRun.mTrickGapsLanded >> i) & 1) != 0;
  const bool held = Career_HasGoalOfType(GOAL_TRICK_GAP) != 0;
  if (i >= 0 && i < 32 && !landed && !held) {
    CareerRun.mTrickGapsLanded |= 1u << i;
    const int32_t count = std::popcount(CareerRun.mTrickGapsLanded);
    if (count == CareerRun.mTrickGaps) {
      Career_GiveGoal(GOAL_TRICK_GAP);
      return;
    }
    Mess_DeleteById(CareerRun.mTrickGapText);
    std::snprintf(CareerRun.mTrickGapText, sizeof CareerRun.mTrickGapText, "%d of %d Trick Gaps", count,
                  CareerRun.mTrickGaps);
    Show(CareerRun.mTrickGapText);
    return;
  }
  const int id = g.mId;
  if (landed) ZV_ASSERT(0, "Gap %d %s awarded twice", id, RowName(g));
  if (held) ZV_ASSERT(0, "Gap %d %s awarded when already got it", id, RowName(g));
  ZV_ASSERT(0, "Unhandled Problem with trick gap goal %d %s\n", id, RowName(g));
}

int32_t Career_CountAllGaps() {
  int32_t n = 0;
  for (int32_t level = 0; level <= 7; level++)
    for (uint32_t w : Career.mGapBits[level]) n += std::popcount(w);
  return n;
}

int32_t Career_HasAllGaps() { return Career_CountAllGaps() >= CareerRun.mAllGapsCount ? 1 : 0; }

// ---- Cash icons and goal items ----

int32_t Career_GetMoneyNodeIndex(int32_t node) {
  ZV_ASSERT(node >= 0 && node < NumNodes, "Bad Node number %d", static_cast<int>(node));
  if (node < 0 || node >= NumNodes) return 0;
  const bool pickup = Trig_NodeType(static_cast<uint32_t>(node)) == NODE_PICKUP;
  ZV_ASSERT(pickup, "Attemting to award non-powerup as money");
  const uint8_t* w = pickup ? Trig_Bytes(PowerUpWordOffset(node), 2) : nullptr;
  return w ? w[1] : 0;
}

int32_t Career_IsMoneyNodeCollected(int32_t node) {
  ZV_ASSERT(LevelIndex >= 0 && LevelIndex < CAREER_LEVELS, "bad moneymask");
  const int32_t bit = IconBit(node);
  if (bit < 0 || !ProgressLevel(LevelIndex)) return 0;
  return (Current()->mCashIcons[LevelIndex][bit / 32] >> (bit % 32)) & 1;
}

void Career_CollectCash(int32_t node, int32_t amount) {
  if (Video_IsReplaying()) return;
  ZV_ASSERT(LevelIndex >= 0 && LevelIndex < CAREER_LEVELS, "bad moneymask");
  const int32_t bit = IconBit(node);
  if (!ProgressLevel(LevelIndex)) return;
  SkaterProgress* p = Current();
  if (bit >= 0) p->mCashIcons[LevelIndex][bit / 32] |= 1u << (bit % 32);
  p->mTotalCash += amount;
  p->mCash += amount;
  Career_CheckLevelComplete();
  if (Career_CountMoneyCollected() == CountCashIconsDue() &&
      (IsCompetition(LevelIndex) || !Career_HasGoalOfType(GOAL_ALL)))
    Show("Cash Icons Cleared");
}

int32_t Career_CountMoneyCollected() {
  if (!ProgressLevel(LevelIndex)) return 0;
  const uint32_t* m = Current()->mCashIcons[LevelIndex];
  return std::popcount(m[0]) + std::popcount(m[1]);
}

void Career_CountGoalItem() {
  CareerRun.mGoalItems++;
  const int32_t n = Career_FindGoalByType(GOAL_ITEMS);
  if (n < 0) return;
  if (CareerRun.mGoalItems == CareerRun.mGoalItemsInLevel) {
    Career_AwardGoal(n);
    return;
  }
  Mess_DeleteById(CareerRun.mGoalItemText);
  std::snprintf(CareerRun.mGoalItemText, sizeof CareerRun.mGoalItemText, "%d of %d %s", CareerRun.mGoalItems,
                CareerRun.mGoalItemsInLevel, Goal(n)->mExtra ? Goal(n)->mExtra : "");
  Show(CareerRun.mGoalItemText);
}

// ---- Stats ----

int32_t Career_StatPointPrice() {
  const int32_t id = TheSkaterManager.GetCurrentSkaterId();
  const int32_t baseRow = SkaterManager_FindCustomSkater(0);
  int32_t base = 0;
  if (baseRow >= 0 && baseRow < NUM_ROSTER_ROWS)
    for (int32_t i = 0; i < NUM_STATS; i++) base += SkaterRoster[baseRow].mStats[i];
  int32_t over = StatSum(Current()->mStats) - base;
  if (const CustomSkaterRecord* c = CustomOf(id)) over += c->mPoints;
  return 50 * (over - 5) + 50;
}

int32_t Career_BuyStatPoint(int32_t stat, int32_t price) {
  if (!StatIndexOk(stat)) return 0;
  SkaterProgress* p = Current();
  if (p->mStats[stat] >= 10) return 0;
  const int32_t id = TheSkaterManager.GetCurrentSkaterId();
  CustomSkaterRecord* c = CustomOf(id);
  if (c != nullptr && SkaterManager_IsNewCustom(id)) {
    if (c->mPoints <= 0) return 0;
    c->mPoints--;
    c->mStatBonus[stat]++;
  } else {
    if (p->mCash < price) return 0;
    p->mCash -= price;
  }
  p->mStats[stat]++;
  return 1;
}

int32_t Career_SellStatPoint(int32_t stat) {
  if (!StatIndexOk(stat)) return 0;
  SkaterProgress* p = Current();
  if (p->mStats[stat] < 1) return 0;
  const int32_t id = TheSkaterManager.GetCurrentSkaterId();
  CustomSkaterRecord* c = CustomOf(id);
  if (c != nullptr && SkaterManager_IsNewCustom(id)) {
    if (c->mPoints >= 5) return 0;
    c->mPoints++;
    c->mStatBonus[stat]--;
    p->mStats[stat]--;
    return 1;
  }
  p->mStats[stat]--;
  p->mCash += Career_StatPointPrice();
  return 1;
}

// ---- Levels ----

void Career_AwardMedal(int32_t level, int32_t medalBit) {
  ZV_ASSERT(GameMode == GAMEMODE_CAREER, "Awarding medal when not in career mode");
  ZV_ASSERT(ProgressLevel(level), "Invalid Level Number");
  if (!ProgressLevel(level) || medalBit < 0 || medalBit > 15) return;
  SkaterProgress* p = Current();
  p->mGoals[level] = static_cast<uint16_t>(p->mGoals[level] | (1u << medalBit));
  p->mGolds = static_cast<uint8_t>(Career_CountGolds(p));
}

int32_t Career_CountMedals(const SkaterProgress* progress) {
  int32_t n = 0;
  for (int32_t level = 0; level < CAREER_LEVELS; level++)
    if (IsCompetition(level) && (progress->mGoals[level] & MEDAL_BITS)) n++;
  return n;
}

int32_t Career_CountGolds(const SkaterProgress* progress) {
  int32_t n = 0;
  for (int32_t level = 0; level < CAREER_LEVELS; level++)
    if (IsCompetition(level) && (progress->mGoals[level] & GOALBIT_GOLD)) n++;
  return n;
}

int32_t Career_IsLevelOpenFor(int32_t level, const SkaterProgress* progress) {
  if (CheatAllLevelsOpen) return 1;
  if (level < 0) return 1;
  if (level >= 10 && level <= 12) {
    static const int32_t gate[3] = {2, 5, 7};
    return (progress->mGoals[gate[level - 10]] & GOALBIT_GOLD) ? 1 : 0;
  }
  if (level > LEVEL_CUSTOM_PARK) return 0;
  const int32_t medals = Career_CountMedals(progress);
  for (int32_t j = 0; j <= level; j++) {
    const LevelTableRow& r = LevelTable[j];
    if (r.mMedalsToOpen > 0 ? medals < r.mMedalsToOpen : progress->mTotalCash < r.mCashToOpen) return 0;
  }
  return 1;
}

static int32_t OpenForAnySkater(int32_t level) {
  for (int32_t row = 0; row < NUM_ROSTER_ROWS; row++)
    if (Career_IsLevelOpenFor(level, Career_GetSkaterProgress(row))) return 1;
  return 0;
}

int32_t Career_IsLevelOpen(int32_t level, int32_t mode) {
  if (CheatAllLevelsOpen) return 1;
  if (level == 8 && (Career.mUnlocks & UNLOCK_ALL_GOLDS)) return 1;
  if (level == 9 && (Career.mUnlocks & UNLOCK_CAREER_DONE)) return 1;
  switch (mode) {
    case GAMEMODE_CAREER: return Career_IsLevelOpenFor(level, Current());
    case GAMEMODE_PRACTICE:
    case GAMEMODE_SINGLE:
    case GAMEMODE_SKATE: return OpenForAnySkater(level);
    default: return (level >= 0 && level <= 3) ? 1 : OpenForAnySkater(level);
  }
}

int32_t Career_HighestOpenLevel(int32_t mode, int32_t withExtraLevels) {
  if (CheatAllLevelsOpen) return 12;
  for (int32_t level = 12; level >= 0; level--) {
    if (level >= 10 && !withExtraLevels) continue;
    if (Career_IsLevelOpen(level, mode)) return level;
  }
  return 0;
}

int32_t Career_LevelUnlockCost(int32_t level) {
  if (Career_IsLevelOpenFor(level, Current())) return 0;
  if (!TableLevel(level)) return 0;
  const LevelTableRow& r = LevelTable[level];
  return r.mMedalsToOpen > 0 ? -r.mMedalsToOpen : r.mCashToOpen;
}

// ---- Level start ----

void Career_StartLevel() {
  const SkaterProgress* p = Current();
  CareerRun = CareerRunState{};
  CareerRun.mStartCash = p->mTotalCash;
  CareerRun.mHighestOpenLevel = Career_HighestOpenLevel(GAMEMODE_CAREER, 0);
  CareerRun.mWasComplete = Career_IsSkaterComplete(TheSkaterManager.GetCurrentSkaterId());
  if (TrigGapList != nullptr) {
    for (int32_t r = 0; r < MAX_GAP_ROWS; r++) {
      GapRow g;
      if (!Row(r, g)) break;
      const int32_t id = static_cast<int16_t>(g.mId) % 10000;
      const bool secret = (id >= LevelTable[8].mGapLow && id <= LevelTable[8].mGapHigh) ||
                          (id >= LevelTable[9].mGapLow && id <= LevelTable[9].mGapHigh);
      if (id >= 0 && !secret) CareerRun.mAllGapsCount++;
      if (InLevel(g)) {
        CareerRun.mLevelGaps++;
        if (g.mKind == GAPKIND_GOAL) CareerRun.mGoalGaps++;
        if (g.mKind == GAPKIND_TRICK) CareerRun.mTrickGaps++;
      }
    }
  }
  ZV_ASSERT(CareerRun.mLevelGaps <= LEVEL_GAP_BITS, " over 96 gaps (%d)", static_cast<int>(CareerRun.mLevelGaps));
  for (int32_t n = 0; n < NumNodes; n++) {
    if (Trig_NodeType(static_cast<uint32_t>(n)) != NODE_PICKUP) continue;
    const uint32_t at = PowerUpWordOffset(n);
    if (Trig_Bytes(at, 2) == nullptr) continue;
    const int32_t kind = TrigFileData[at];
    if (kind >= POWERUP_CASH_FIRST && kind <= POWERUP_CASH_LAST) {
      // The number is a byte: icons past the 256th share number 255.
      TrigFileData[at + 1] = static_cast<uint8_t>(CareerRun.mCashIcons < 255 ? CareerRun.mCashIcons : 255);
      CareerRun.mCashIcons++;
    } else if (kind == POWERUP_GOAL_ITEM) {
      CareerRun.mGoalItemsInLevel++;
    }
  }
}

// ---- The checklist ----

namespace {

// A font for the checklist, and whether this screen loaded it (a font the
// level already holds stays loaded).
struct ChecklistFont {
  Font* font = nullptr;
  bool own = false;
  explicit ChecklistFont(const char* name) {
    own = Font_IsLoaded(name) == 0;
    font = own ? Font_Load(name) : Font_Get(name);
  }
};

void PrintJustified(const Font* font, uint32_t justify, int32_t x, int32_t y, const char* text) {
  if (font == nullptr) return;
  Font f = *font;
  f.mHJustify = justify;
  f.Print(x, y, text, 0);
}

}  // namespace

void Career_ShowChecklist(int32_t layout) {
  const ChecklistFont goal("q7goal.fnt"), tricks("q7tricks.fnt");
  int32_t size = 0;
  auto* bitmap = static_cast<uint8_t*>(FileIO_OpenLoad("q7bgd6.bmp", 1, &size));
  D3DSprite* background = nullptr;
  if (bitmap && D3DDevice) background = new D3DSprite(bitmap, "q7bgd6.bmp", 1, static_cast<uint32_t>(size));
  else if (bitmap) Mem_Free(bitmap);
  auto* tick = new Sprite2("q7_scrib.bmp", 0, 64, 64);
  // The loading screen's wait keeps the screen (and deletes it).
  LoadScreen_SetChecklist(background, tick, "q7bgd6.bmp");
  LoadScreen_CreatePrompts(layout);
  const LevelTableRow* level = LevelIndex >= 0 && LevelIndex < NUM_LEVELS ? &LevelTable[LevelIndex] : nullptr;
  char line[LEVEL_NAME_SIZE + 16];
  for (int32_t frame = 0; frame < 2; frame++) {
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    DB_Swap();
    Pad_ReadAll();
    if (background) background->Draw(pDoubleBuffer->orderingTable, 0, 0);
    if (level != nullptr) {
      std::snprintf(line, sizeof line, "%.*s Checklist", int(strnlen(level->mName, sizeof level->mName)),
                    level->mName);
      PrintJustified(goal.font, FONT_JUSTIFY_CENTRE, 256, 45, line);
      for (int32_t n = 0; n < LEVEL_GOALS; n++) {
        const GoalRecord& g = level->mGoals[n];
        const int32_t y = 60 + 16 * n;
        if (Career_HasGoal(n)) tick->Draw(115, 50 + 16 * n, 0);
        const char* text = g.mChecklistText ? g.mChecklistText : g.mText;
        PrintJustified(goal.font, FONT_JUSTIFY_LEFT, 130, y, text ? text : "");
        std::snprintf(line, sizeof line, "$%d", int(g.mCash));
        PrintJustified(goal.font, FONT_JUSTIFY_RIGHT, 422, y, line);
      }
    }
    PrintJustified(tricks.font, FONT_JUSTIFY_CENTRE, 255, 240 - 10, UiTextTable[UITEXT_LOADING]);
    DB_Draw();
  }
  if (goal.own && goal.font) Font_Unload("q7goal.fnt");
  if (tricks.own && tricks.font) Font_Unload("q7tricks.fnt");
}
