/*
 * Shows short playing tips in career mode, chosen from a table and drawn as a heading with up to
 * three lines. Update watches the pads and the skater's counters and asks ShowTip for a tip;
 * ShowTip applies the spacing, the setting, the level mask and the career record, then stores the
 * text that Draw shows and counts down. The free functions at the end pass calls to one static
 * monitor.
 */
#include "game/skater/tricktips.h"

#include "game/engine/item.h"
#include "game/engine/pad.h"
#include "game/frontend/front.h"
#include "game/frontend/message.h"
#include "game/frontend/settings.h"
#include "game/skater/career.h"
#include "game/skater/competition.h"
#include "game/skater/mech.h"
#include "game/skater/roster.h"
#include "game/skater/video.h"
#include "game/world/main.h"
#include "pc/debug.h"

// The position is the tip number: Update asks for tips by index, and the career and level masks
// hold one bit per index. Moving an entry changes what both refer to.
const TrickTipEntry TrickTipTable[NUM_TRICK_TIPS] = {
    {0, 1, {"HOLD JUMP TO", "CROUCH AND", "GO FASTER"}},
    {2, 1, {"DONT HOLD FORWARD", "UNLESS YOU WANT", "TO LEAVE RAMPS"}},
    {2, 1, {"HOLD JUMP", "LONGER TO", "OLLIE HIGHER"}},
    {2, 1, {"RELEASE JUMP AT", "THE TOP OF RAMPS", "FOR BIG AIR"}},
    {2, 1, {"HOLD FORWARD TO", "GET OVER POOL LIP", nullptr}},
    {1, 2, {"USE LEFT AND", "RIGHT TO BALANCE", "WHILE GRINDING"}},
    {2, 1, {"PRESS JUMP WHILE", "GRINDING TO", "OLLIE OUT"}},
    {0, 1, {"PRESS JUMP AT", "IMPACT TO", "LAND BIG DROPS"}},
    {0, 1, {"HIT BUTTONS", "TO GET UP", "FASTER"}},
    {0, 1, {"TAP UP THEN", "DOWN TO", "MANUAL"}},
    {0, 1, {"SCORE POINTS", "TO FILL YOUR", "SPECIAL BAR"}},
    {0, 1, {"TRY SPECIAL", "TRICKS WHEN", "POWERED UP"}},
    {0, 1, {"EARN MONEY", "BY COMPLETING", "LEVEL GOALS"}},
    {0, 1, {"SPEND CASH ON", "STATS, TRICKS", "AND DECKS"}},
    {0, 1, {"BUY STATS", "TO INCREASE", "YOUR SKILLS"}},
    {0, 1, {"HOLD UP TO", "ROLL OVER", "HUMPS, RAMPS"}},
    {0, 1, {"TAP NOLLIE", "THEN JUMP TO", "NOLLIE"}},
    {0, 1, {"DOUBLE TAP", "UP THEN JUMP", "TO BONELESS"}},
    {0, 1, {"USE SWITCH", "TRICKS FOR", "HIGHER SCORES"}},
    {0, 1, {"OLLIE INTO WALL", "AND HIT GRIND", "TO WALLRIDE"}},
    {0, 1, {"HOLD GRIND", "AND DIRECTION", "FOR LIP TRICKS"}},
    {0, 1, {"USE THE SPIN", "BUTTONS TO", "SPIN FASTER"}},
};

namespace {
// A static object: it outlives any arena the game sets up.
CTrickTipMonitor TheTrickTipMonitor;
}  // namespace
CTrickTipMonitor* TrickTipMonitor = &TheTrickTipMonitor;

namespace {

// One rise per update however much the counter grew.
bool Rose(int32_t value, int32_t* lastSeen) {
  // A counter that falls leaves lastSeen alone, so it must pass its old peak before it counts as a
  // rise again.
  if (value <= *lastSeen) return false;
  *lastSeen = value;
  return true;
}

}  // namespace

// The ramp-entry mark and its rise count are carried over; every other field returns to its
// initial value.
void CTrickTipMonitor::Reset() {
  const int32_t rampLast = mLastRampEntries, rampRises = mRampEntryRises;
  *this = CTrickTipMonitor{};
  mLastRampEntries = rampLast;
  mRampEntryRises = rampRises;
}

// Each mask word holds 32 tips: tip 35 is bit 3 of word 1.
int32_t CTrickTipMonitor::MaskWord(int32_t n) {
  if (n >= 0 && n < 32) return 0;
  if (n >= 32 && n < 64) return 1;
  ZV_ASSERT(0, "trick tip mask out of bounds");
  return 0;
}

// Picks the first tip of kind 0 that the career has not shown, or -1 when none is left. The level
// mask and the setting are left to ShowTip.
int32_t CTrickTipMonitor::SelectTip(int32_t occurrence) {
  if (occurrence == 0) {
    for (int32_t n = 0; n < NUM_TRICK_TIPS; n++) {
      if (TrickTipTable[n].mKind != 0) continue;
      const int32_t w = MaskWord(n);
      if (!(Career.mTipsShown[w] & (1u << (n - 32 * w)))) return n;
    }
    return -1;
  }
  if (occurrence == 1 || occurrence == 2) return -1;
  ZV_ASSERT(0, "bad tip occurance");
  return -1;
}

void CTrickTipMonitor::ShowTip(int32_t n) {
  // Past the table the request is dropped after its report.
  if (n >= NUM_TRICK_TIPS) {
    ZV_ASSERT(0, "bad trick tip number");
    return;
  }
  if (n < 0) return;
  // The first update passes without the spacing test, so the opening tip can appear at once.
  if (mUpdateCount > 0 && mLastTipUpdate + TRICK_TIP_SPACING > mUpdateCount) return;
  // Noted before the tests below, so a tip they drop still delays the next one.
  mLastTipUpdate = mUpdateCount;
  const int32_t w = MaskWord(n);
  const uint32_t bit = 1u << (n - 32 * w);
  if (!Settings.mTrickTips) return;
  if (LevelIndex >= 0 && LevelIndex < NUM_LEVELS && (LevelTable[LevelIndex].mTipMask[w] & bit)) return;
  // Read before the bit is set, to tell the first showing from the second. The first is headed
  // TIP, the second REMEMBER, and later requests show nothing.
  const uint32_t once = Career.mTipsShown[w];
  Career.mTipsShown[w] |= bit;
  if (Career.mTipsShownTwice[w] & bit) return;
  if (once & bit) {
    mHeading = "REMEMBER: ";
    Career.mTipsShownTwice[w] |= bit;
  } else {
    mHeading = "TIP: ";
  }
  for (int32_t k = 0; k < 3; k++) mLines[k] = TrickTipTable[n].mLines[k];
  mTime = TRICK_TIP_TIME;
}

void CTrickTipMonitor::Update() {
  if (Competition_IsActive() || Video_IsReplaying() || ShellDemoMode || GameMode != GAMEMODE_CAREER ||
      CareerRun.mHighestOpenLevel >= 4)
    return;
  CVesk* skater = static_cast<CVesk*>(MechList);
  // Has to run before the count goes up, because ShowTip skips its spacing test while the count is
  // 0.
  if (mUpdateCount == 0) ShowTip(SelectTip(0));
  mUpdateCount++;

  if (PadRecords[0].buttons[PAD_UP].held || PadRecords[1].buttons[PAD_UP].held)
    mUpHeld++;
  else
    mUpHeld = 0;
  // Either pad counts, and a single update without up on both starts over. The tip is asked for on
  // the 151st update in a row.
  if (mUpHeld > 150) {
    ShowTip(1);
    mUpHeld = 0;
  }
  if (!skater) return;
  // Nothing raises this statistics word yet; its tip waits for one.
  const int32_t statWord = 0;
  if (Rose(statWord, &mLastStatWord) && ++mStatWordRises % 3 == 0 && mRampEntryRises < 3) ShowTip(3);
  if (Rose(skater->mRampEntryCount, &mLastRampEntries)) mRampEntryRises++;
  // Rose must come first in the condition, so that the tally grows just on a rise. The tally
  // restarts at five even if ShowTip drops the tip.
  if (Rose(skater->mShortOllieCount, &mLastShortOllies) && ++mShortOllieRises == 5) {
    ShowTip(2);
    mShortOllieRises = 0;
  }
  if (Rose(skater->mRailBailCount, &mLastRailBails) && ++mRailBailRises == 3) {
    ShowTip(5);
    mRailBailRises = 0;
  }
}

void CTrickTipMonitor::Draw(int32_t x, int32_t y) {
  if (!mHeading) return;
  const int32_t t = mTime;
  // The text slides in over the first ten draws and out over the last nine. With x = 20 it starts
  // at -380, moves 40 a draw and rests at 20 from the eleventh; at t = 9 it is back at -20.
  if (TRICK_TIP_TIME - t < 10)
    x = int16_t(x + 40 * (TRICK_TIP_TIME - t) - 400);
  else if (t < 10)
    x = int16_t(x + 40 * t - 400);
  Mess_SetJustify(1);
  Mess_SetColour(128, 128, 0);
  Mess_SetScale(220);
  const int32_t step = 20 * Mess_GetScale() / 220;
  Mess_DrawString(x, y, mHeading, 0);
  for (int32_t k = 0; k < 3; k++)
    if (mLines[k]) Mess_DrawString(x, y + (k + 1) * step, mLines[k], 0);
  // Time runs per draw, not per update. Clearing the heading at 0 makes later draws return at
  // once.
  if (--mTime <= 0) {
    mHeading = nullptr;
    for (const char*& line : mLines) line = nullptr;
    mTime = 0;
  }
}

// Unlike Reset, this clears the ramp-entry fields too.
void TrickTips_StaticInit() { TheTrickTipMonitor = CTrickTipMonitor{}; }

void TrickTips_Reset() { TrickTipMonitor->Reset(); }

void TrickTips_Update() { TrickTipMonitor->Update(); }

void TrickTips_Draw() { TrickTipMonitor->Draw(20, 100); }
