// Career progress while a level is played: goals, gaps, cash icons, goal
// items, stat points and which levels are open. Everything lasting goes into
// the current skater's progress record and the career block's gap bits; the
// run state (CareerRun) is reset at every level start.
//
// A gap is named by its row in the loaded gap list (TrigGapList).
#pragma once

#include <cstdint>

#include "game/frontend/message.h"

struct SkaterProgress;

// Power-up kinds the career counts.
constexpr int32_t POWERUP_CASH_FIRST = 24, POWERUP_CASH_LAST = 26, POWERUP_GOAL_ITEM = 33;
constexpr int32_t CASH_ICON_MASK_BITS = 64;
constexpr int32_t LEVEL_GAP_BITS = 96;

// ---- Goals ----
int32_t Career_HasGoal(int32_t goal);
int32_t Career_GotGoalThisRun(int32_t goal);
int32_t Career_CountLevelGoals(const SkaterProgress* progress, int32_t level);
int32_t Career_CountCurrentLevelGoals();
int32_t Career_FindGoalByType(uint32_t kind);
int32_t Career_HasGoalOfType(uint32_t kind);
void Career_AwardGoal(int32_t goal);
void Career_GiveGoal(uint32_t kind);
void Career_CheckScoreGoals();
void Career_CheckLevelComplete();

// ---- Gaps ----
int32_t Career_IsGapInLevel(int32_t row);
int32_t Career_IsGoalGap(int32_t row);
int32_t Career_IsTrickGap(int32_t row);
int32_t Career_GapIndex(int32_t row);
int32_t Career_GoalGapIndex(int32_t row);
int32_t Career_TrickGapIndex(int32_t row);
int32_t Career_HasGap(int32_t row);
void Career_SetGap(int32_t row);
void Career_GotGap(int32_t row);
void Career_CountGoalGap(int32_t row);
void Career_GotTrickGap(int32_t row);
int32_t Career_CountAllGaps();
int32_t Career_HasAllGaps();

// ---- Cash icons and goal items ----
int32_t Career_GetMoneyNodeIndex(int32_t node);
int32_t Career_IsMoneyNodeCollected(int32_t node);
void Career_CollectCash(int32_t node, int32_t amount);
int32_t Career_CountMoneyCollected();
void Career_CountGoalItem();

// ---- Stats ----
int32_t Career_StatPointPrice();
int32_t Career_BuyStatPoint(int32_t stat, int32_t price);
int32_t Career_SellStatPoint(int32_t stat);

// ---- Levels ----
void Career_AwardMedal(int32_t level, int32_t medalBit);
int32_t Career_CountMedals(const SkaterProgress* progress);
int32_t Career_CountGolds(const SkaterProgress* progress);
int32_t Career_IsLevelOpenFor(int32_t level, const SkaterProgress* progress);
int32_t Career_IsLevelOpen(int32_t level, int32_t mode);
int32_t Career_LevelUnlockCost(int32_t level);

// ---- Level start ----
void Career_StartLevel();
// The current level's goal checklist as the loading screen of a career
// level: prompts by layout (0 play and back, 1 back, 2 play), two frames;
// the loading screen's wait then shows it until play or back.
void Career_ShowChecklist(int32_t layout);
