/*
 * Keeps the running combo of a skater, turns it into text and score, and draws the in-level
 * display. Panel_AddTrick pushes tricks on the stack in the skater's Panel, and
 * Panel_RefreshMessage rebuilds the text lines from it. Landing pays the stack into mLandedTotal,
 * which Panel_CountScore then moves into mShownScore a step per frame; a bail empties the stack
 * unpaid. Panel_DrawAll is the frame's entry and also advances state: it runs the flash and letter
 * countdowns, the score count and the hand-over between text effects, so skipping it stalls them.
 * Fonts and sprites come from Panel_Init() with no arguments, while the overload taking a Panel
 * prepares one skater.
 */
#include "game/skater/panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/engine/db.h"
#include "game/engine/image.h"
#include "game/engine/sfx.h"
#include "game/frontend/font.h"
#include "game/frontend/front.h"
#include "game/frontend/message.h"
#include "game/frontend/uitext.h"
#include "game/engine/utils.h"
#include "game/skater/career.h"
#include "game/skater/goals.h"
#include "game/skater/roster.h"
#include "game/skater/skaterdata.h"
#include "game/skater/cheats.h"
#include "game/skater/goals.h"
#include "game/skater/roster.h"
#include "game/skater/mech.h"
#include "game/skater/physics.h"
#include "game/skater/tag.h"
#include "game/skater/texteffect.h"
#include "game/skater/tricktips.h"
#include "game/skater/video.h"
#include "game/world/main.h"
#include "game/skater/roster.h"
#include "pc/D3dTimer.h"
#include "pc/device/d3dpresent.h"
#include "pc/debug.h"
#include "pc/wingl.h"
#include "pc/fixedPoly.h"

// Percent paid for the first, second, third, fourth and later occurrences of a trick;
// Panel_GetTrickPoints indexes it with occurrences - 1, held to 0..4, so a ninth repeat still pays
// 10.
const int32_t RepeatPercent[5] = {100, 75, 50, 25, 10};
// Frames the collected letters stay up: 40 after a pickup, held at 30 in the pause menu state, and
// counted down by Panel_DrawLetters.
int32_t LetterDisplayTime = 0;

namespace {

constexpr int32_t TEMP_BUFFER = 192;

// Callers multiply in 64 bits and cut here, so a huge score sticks at the int32 limit instead of
// wrapping negative.
int32_t Cut32(int64_t v) { return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : int32_t(v)); }

// Joins texts into dst, cut to size - 1 bytes.
void Join(char* dst, size_t size, std::initializer_list<const char*> parts) {
  // The size must be at least 1, since the terminator is written even when no text fits. No part
  // may lie inside dst, because dst is overwritten while the parts are still being read; callers
  // that extend a line go through a second buffer for this reason.
  size_t n = 0;
  for (const char* p : parts) {
    for (; *p != '\0' && n + 1 < size; p++) dst[n++] = *p;
  }
  dst[n] = '\0';
}
void SetLine(char* line, const char* text) { Join(line, PANEL_LINE, {text}); }

// The trick gap of a landed combo counts when one of its tricks carries the
// trick word of the level's trick-gap goal.
void LandTrickGap(const Panel* panel, int32_t row) {
  // Reads the trick names still on the stack, so Panel_LandCombo has to call this before it clears
  // mStackCount.
  const char* name = Gap_RowName(row);
  Debug_Printf("Landed, mpGapTrick = %s\n", name);
  const int32_t n = Career_FindGoalByType(GOAL_TRICK_GAP);
  ZV_ASSERT(n >= 0, "Trick gap found %s, but no matching goal", name);
  if (n < 0 || LevelIndex < 0 || LevelIndex >= NUM_LEVELS) return;
  const char* word = LevelTable[LevelIndex].mGoals[n].mExtra;
  ZV_ASSERT(word != nullptr, "NULL Trick name for trick gap");
  if (word == nullptr) return;
  for (int32_t i = 0; i < panel->mStackCount; i++) {
    // One matching trick is enough: the return keeps a combo with two matching tricks from
    // reporting the gap twice.
    if (Str_FindNoCase(panel->mStack[i].mName, word) != nullptr) {
      Career_GotTrickGap(row);
      return;
    }
  }
}

// Holds the text of the last collect message, which is also the key used to delete that message;
// it must stay unchanged until Panel_AdvanceCollectCounter has removed the old one.
char CollectText[64];

}  // namespace

// Bonus for s half turns, in halves of the trick's points on top of the basic two halves. Two half
// turns give 2, so the trick pays (2 + 2) / 2 = 2 times its points; from six on the formula takes
// over, with 6 giving 14 and 7 giving 18. Negative counts are treated as none.
int32_t Panel_SpinFactor(int32_t s) {
  static const int32_t low[6] = {0, 1, 2, 4, 6, 10};
  if (s < 0) s = 0;
  return s < 6 ? low[s] : 4 * s - 10;
}

// The multiplier is counted in halves so that long combos can grow by half steps: 3 tricks give 6
// (x3), 14 give 28 (x14), 15 give 29 (x14.5). Users of the result must divide by 2.
int32_t Panel_ComboMultiplier(int32_t count) { return count < 15 ? 2 * count : 28 + (count - 14); }

void Panel_Init(Panel* panel, CVesk* owner) {
  if (panel == nullptr) return;
  // Wipes the effect pointers too, so a panel already in use has to go through Panel_Free first or
  // its three effects are lost.
  std::memset(panel, 0, sizeof *panel);
  panel->mOwner = owner;
  panel->mTrickFontScale = 3008;
  panel->mMessageEffect = new FallingTextEffect();
  panel->mTrickEffect = new TrickTextEffect();
  panel->mRandomMessageEffect = new FallingTextEffect();
  panel->mCurrentEffect = nullptr;
}

void Panel_Free(Panel* panel) {
  if (panel == nullptr) return;
  delete panel->mMessageEffect;
  delete panel->mTrickEffect;
  delete panel->mRandomMessageEffect;
  // Cleared pointers make a second Panel_Free harmless and let the drawing code see that the
  // effects are gone.
  panel->mMessageEffect = panel->mRandomMessageEffect = nullptr;
  panel->mTrickEffect = nullptr;
  panel->mCurrentEffect = nullptr;
}

int32_t Panel_TextWidth(const Panel* panel, const char* text) {
  // Without the font nothing is drawn, so every text fits.
  if (PanelTrickFont == nullptr) return 0;
  // The trick font is shared by all panel text, so its scale is changed only for the measurement
  // and then put back. A panel scale of 0 counts as 4096.
  const int32_t kept = PanelTrickFont->mScale;
  PanelTrickFont->mScale = panel->mTrickFontScale ? panel->mTrickFontScale : 4096;
  const int32_t w = PanelTrickFont->GetStringWidth(text);
  PanelTrickFont->mScale = kept;
  return w;
}

// Adds a trick to the combo and settles which entry owns the half turns made so far. The counted
// argument decides whether repeats lower the trick's value; the kind decides how its spin is
// grouped later.
void Panel_AddTrick(Panel* panel, const char* name, int32_t points, int32_t kind, int32_t counted, int32_t flags) {
  if (panel == nullptr || panel->mOwner == nullptr) return;
  CVesk* s = panel->mOwner;
  ZV_ASSERT(panel->mStackCount < PANEL_STACK, "out of trick queue slots");
  if (panel->mStackCount >= PANEL_STACK) {
    // A full stack drops its oldest trick and moves the others down one, leaving the last slot for
    // the new one. The dropped trick's points leave the combo, and the multiplier stays at that of
    // a full stack.
    std::memmove(&panel->mStack[0], &panel->mStack[1], sizeof(PanelTrick) * (PANEL_STACK - 1));
    panel->mStackCount = PANEL_STACK - 1;
  }
  if (CheatScoreTimes10) points = Cut32(int64_t(points) * 10);
  ZV_ASSERT(points > 0, "Trick with zero points");
  // A switch stance of 1 or 2 pays a fifth more, after the score cheat: 500 points become 5000
  // with the cheat and then 6000.
  if (s->mSwitchStance) points = Cut32(int64_t(points) * 120 / 100);
  if (panel->mStackCount == 0) {
    Video_StartPanelEvent(s);
    // A new combo starts while the last one may still be counting up. The rest is paid at once
    // (4000 shown and 1500 left become 5500), because Panel_DrawTrickLine expects either a stack
    // or a landed total, not both.
    panel->mShownScore = int32_t(uint32_t(panel->mShownScore) + panel->mLandedTotal);
    panel->mLandedTotal = 0;
    panel->mFlashTime = 0;
  }
  const int32_t k = panel->mStackCount;
  PanelTrick& e = panel->mStack[k];
  e = PanelTrick{name ? name : "", points, 0, 0, 0, 0, 0, 0};
  // Turns made since the previous air trick belong to that trick, so they are fixed there and the
  // counter restarts for the new one. With no air trick before it, a held trick such as one begun
  // after a spin takes the turns itself.
  if (k > 0 && panel->mStack[k - 1].mKind == PANEL_AIR) {
    panel->mStack[k - 1].mSpin = s->CountHalfTurns();
    s->mHalfTurns = 0;
  } else if (kind == PANEL_HELD) {
    s->mHalfTurns = s->CountHalfTurns();
    e.mSpin = s->mHalfTurns;
  }
  // Switch means that the mirroring of the model differs from the natural stance, so a naturally
  // mirrored skater is in switch when not mirrored.
  e.mSwitch = ((s->mMirrorFlags & VESK_MIRRORED) ? 1 : 0) != s->mNaturalStance ? 1 : 0;
  // The seed packs stance and spin, with stance in the lowest bit: a switch trick with two half
  // turns gives 1 + 2 * 2 = 5. The same name with another stance or spin therefore gets another
  // seed, and the count returned here is what later lowers the points.
  e.mOccurrences = Mech_AddToHistory(e.mName, e.mSwitch + 2 * e.mSpin);
  e.mKind = kind;
  e.mCounted = counted;
  e.mFlags = flags;
  // The count must be raised before the effect starts, since Panel_StartTrickEffect gives up on an
  // empty stack and refreshes the text from the entries.
  panel->mStackCount = k + 1;
  Panel_StartTrickEffect(panel);
}

void Panel_StartTrickEffect(Panel* panel) {
  // Tells Panel_BailCombo that there is a combo text on screen to drop; landing clears it.
  panel->mRefreshPending = 1;
  // Stops the fall of an earlier dropped combo, or the lines of the new trick would be drawn
  // falling.
  if (panel->mMessageEffect) panel->mMessageEffect->Disable();
  ZV_ASSERT(panel->mStackCount != 0, "Why wouldn't there be a trick here?");
  if (panel->mStackCount == 0) return;
  if (panel->mTrickEffect) panel->mTrickEffect->Start();
  panel->mCurrentEffect = panel->mTrickEffect;
  Panel_RefreshMessage(panel);
}

void Panel_TweakTrick(Panel* panel, int32_t points) {
  if (panel == nullptr || panel->mStackCount == 0) return;
  PanelTrick& top = panel->mStack[panel->mStackCount - 1];
  // The points go into the base value, so spin, repeat and combo factors apply to them as well
  // when the score is worked out.
  top.mPoints = Cut32(int64_t(top.mPoints) + points);
  Panel_RefreshMessage(panel);
}

// Sums the spin of the group around entry i. A group ends with a held trick and begins right after
// the previous one. With air 1, air 2, held 0, air 1 on the stack, entries 0 to 2 each give 3 and
// entry 3 gives 1. An index outside the stack means the newest entry.
int32_t Panel_GetGroupSpin(const Panel* panel, int32_t i) {
  if (panel == nullptr || panel->mStackCount == 0) return 0;
  if (i < 0 || i >= panel->mStackCount) i = panel->mStackCount - 1;
  int32_t start = i;
  while (start > 0 && panel->mStack[start - 1].mKind != PANEL_HELD) start--;
  int32_t sum = 0;
  for (int32_t j = start; j < panel->mStackCount; j++) {
    sum += panel->mStack[j].mSpin;
    if (panel->mStack[j].mKind == PANEL_HELD) break;
  }
  return sum;
}

// Gives the group's spin to its first entry and 0 to the rest, so the text names the degrees once
// per group. The score differs here: Panel_GetTrickPoints applies the group's spin to each entry.
int32_t Panel_GetEntrySpin(const Panel* panel, int32_t i) {
  if (panel == nullptr || i < 0 || i >= panel->mStackCount) return 0;
  if (panel->mStack[i].mKind == PANEL_NO_SPIN) return 0;
  if (i == 0 || panel->mStack[i - 1].mKind == PANEL_HELD) return Panel_GetGroupSpin(panel, i);
  return 0;
}

int32_t Panel_SumSpins(const Panel* panel) {
  int32_t sum = 0;
  for (int32_t i = 0; panel && i < panel->mStackCount; i++) sum += panel->mStack[i].mSpin;
  return sum;
}

// Adds up the combo before its multiplier. A 500 point trick in a group of two half turns, done
// for the second time, pays 500 * 4 / 2 = 1000 and then 75 percent of it, 750. The divisions drop
// fractions at each step, so changing their order changes scores.
int32_t Panel_GetTrickPoints(const Panel* panel) {
  if (panel == nullptr) return 0;
  int64_t total = 0;
  for (int32_t i = 0; i < panel->mStackCount; i++) {
    const PanelTrick& e = panel->mStack[i];
    // Tricks that are not counted are treated as first occurrences and keep their full value.
    int32_t r = e.mCounted ? e.mOccurrences : 1;
    ZV_ASSERT(r >= 0, "Trick nout found in TotalTrickStore, in History");
    r -= 1;
    // A trick taken back out of the history counts -1 times: the first row.
    if (r < 0) r = 0;
    if (r > 4) r = 4;
    const int32_t s = Panel_GetGroupSpin(panel, i);
    int64_t term = int64_t(e.mPoints) * (Panel_SpinFactor(s) + 2) / 2;
    term = term * RepeatPercent[r] / 100;
    total += term;
  }
  const CVesk* s = panel->mOwner;
  // The landing quality changes the total only when the skater has half turns on the counter: 750
  // becomes 1125 for a perfect landing and 562 for a sloppy one.
  if (s != nullptr && s->mHalfTurns != 0) {
    if (s->mPerfect) total = total * 150 / 100;
    if (s->mSloppy) total = total * 75 / 100;
  }
  return Cut32(total);
}

int32_t Panel_GetComboScore(const Panel* panel) {
  if (panel == nullptr) return 0;
  // The multiplier is in halves, hence the final division: 1000 trick points from 3 tricks pay
  // 1000 * 6 / 2 = 3000.
  return Cut32(int64_t(Panel_GetTrickPoints(panel)) * Panel_ComboMultiplier(panel->mStackCount) / 2);
}

void Panel_LandCombo(Panel* panel) {
  if (panel == nullptr) return;
  panel->mMessageNext = 0;
  panel->mRefreshPending = 0;
  if (panel->mStackCount == 0) {
    // Landing with no tricks still records an event with the unchanged landed total, but leaves
    // the tallies, the best combo and the pending gaps alone.
    Video_RecordPanelEvent(panel->mOwner, int32_t(panel->mLandedTotal));
    return;
  }
  panel->mTricksLanded = uint16_t(panel->mTricksLanded + panel->mStackCount);
  // Must be worked out before mStackCount is cleared below, as it reads the stack.
  const uint32_t v = uint32_t(Panel_GetComboScore(panel));
  panel->mLandedTotal += v;
  panel->mLastComboScore = v;
  if (v > panel->mBestComboScore) {
    panel->mBestComboScore = v;
    panel->mBestComboTricks = uint16_t(panel->mStackCount);
    // The lines still hold the text of this combo, because landing empties the stack without
    // refreshing the message.
    std::memcpy(panel->mBestComboText, panel->mLines, sizeof panel->mLines);
  }
  if (CVesk* s = panel->mOwner) {
    if (s->mPendingTrickGap >= 0) LandTrickGap(panel, s->mPendingTrickGap);
    s->mPendingTrickGap = -1;
    if (s->mPendingGoalGap >= 0) {
      const int32_t row = s->mPendingGoalGap;
      // The row is cleared before the call, so the gap is no longer pending while the career code
      // runs.
      s->mPendingGoalGap = -1;
      Career_CountGoalGap(row);
    }
  }
  panel->mStackCount = 0;
  // Panel_CountScore waits for this time to reach 0, and Panel_DrawTrickLine counts it down only
  // while the score display is on. With the display off it has to start at 0, or the landed points
  // would never be added.
  panel->mFlashTime = Career.mScoreDisplay ? 40 : 0;
  // In these two modes the counter restarts for each scoring combo, so it counts up to the last
  // combo instead of a running total.
  if ((GameMode == GAMEMODE_PRACTICE || GameMode == GAMEMODE_SKATE) && panel->mLastComboScore != 0)
    panel->mShownScore = 0;
  Video_RecordPanelEvent(panel->mOwner, int32_t(panel->mLandedTotal));
}

void Panel_BailCombo(Panel* panel) {
  if (panel == nullptr) return;
  panel->mBails = uint16_t(panel->mBails + 1);
  // The lost value is recorded as a negative number and needs the stack, so this comes before the
  // stack is emptied.
  Video_RecordPanelEvent(panel->mOwner, -Panel_GetComboScore(panel));
  if (panel->mRefreshPending) {
    panel->mRefreshPending = 0;
    // The dropped combo shrinks back, turns red, then falls.
    if (panel->mTrickEffect == nullptr || !panel->mTrickEffect->CheckFinished()) {
      if (panel->mTrickEffect) panel->mTrickEffect->Restart();
      // Asks Panel_DrawTextEffect to start the falling effect once the trick effect has finished,
      // and makes Panel_DrawTrickLine keep showing mComboShown until then.
      panel->mMessageNext = 1;
    }
  }
  // Outside these two modes a failed trick is taken back out of the history, so it does not make
  // the next try worth less. In practice and skate it stays counted.
  if (GameMode != GAMEMODE_PRACTICE && GameMode != GAMEMODE_SKATE) {
    for (int32_t i = 0; i < panel->mStackCount; i++) {
      const PanelTrick& e = panel->mStack[i];
      Mech_RemoveFromHistory(e.mName, e.mSwitch + 2 * e.mSpin);
    }
  }
  // The text lines are left as they are, because the falling effect still has to draw them.
  panel->mStackCount = 0;
}

void Panel_ClearTrickFlags(Panel* panel) {
  if (panel == nullptr) return;
  // Lets the first half turn of the next combo restart the trick effect in Panel_DrawTrickLine.
  panel->mSpinShown = 0;
  CVesk* s = panel->mOwner;
  // A gap landed into a manual or a wallride still waits for its combo.
  if (s != nullptr && !s->mInManual && s->mPhysicsState != PHYS_RAIL && s->mPhysicsState != PHYS_WALLRIDE) {
    s->mPendingTrickGap = -1;
    s->mPendingGoalGap = -1;
  }
}

void Panel_RefreshMessage(Panel* panel) {
  if (panel == nullptr) return;
  for (char* line : panel->mLines) line[0] = '\0';
  // Set before any measuring, since Panel_TextWidth uses this scale to decide where lines break.
  panel->mTrickFontScale = (PlayerCount == 1 || GameMode == GAMEMODE_HORSE) ? 3008 : 2368;
  if (panel->mStackCount == 0) return;
  CVesk* s = panel->mOwner;
  PanelTrick& top = panel->mStack[panel->mStackCount - 1];
  if (s != nullptr && top.mKind == PANEL_AIR && top.mSpin != s->mHalfTurns) {
    const bool vert = s->mPhysicsState == PHYS_VERT || s->mPrevPhysicsState == PHYS_VERT;
    // On a vert ramp a single half turn with no other spin in the combo is not credited: one half
    // turn leaves the spin at 0, the second sets it to 2.
    if (!(vert && s->mHalfTurns <= 1 && Panel_SumSpins(panel) <= 0)) top.mSpin = s->mHalfTurns;
  }
  char prefix[64] = "";
  if (s != nullptr && s->mPerfect) {
    Join(prefix, sizeof prefix, {"~", UiTextTable[UITEXT_PERFECT], "]"});
  } else if (s != nullptr && s->mSloppy) {
    Join(prefix, sizeof prefix, {"|", UiTextTable[UITEXT_SLOPPY], "]"});
  }
  char prefixGap[96];
  // Used for measuring only: the room that the landing word and a possible \"... + \" will take on
  // the top line.
  Join(prefixGap, sizeof prefixGap, {prefix, " ... + "});
  int32_t k = 2;
  int32_t w = PANEL_LINE_WIDTH;
  for (int32_t i = panel->mStackCount - 1; i >= 0; i--) {
    const PanelTrick& e = panel->mStack[i];
    char* line = panel->mLines[k];
    ZV_ASSERT(std::strlen(e.mName) + std::strlen(line) < size_t(TEMP_BUFFER), "TEMP BUFFER TOO SMALL");
    // The opener of a group shows the group's spin, as the score counts it.
    const int32_t spin = Panel_GetEntrySpin(panel, i);
    char t[TEMP_BUFFER];
    if (spin != 0) {
      std::snprintf(t, sizeof t, "%d %s", int(spin * 180), e.mName);
    } else {
      Join(t, sizeof t, {e.mName});
    }
    if (i != panel->mStackCount - 1) {
      // Older tricks go in front of the text already on the line. The result needs its own buffer,
      // because t is one of the parts being joined.
      char joined[TEMP_BUFFER];
      Join(joined, sizeof joined, {t, " + ", line});
      std::memcpy(t, joined, sizeof t);
    }
    if (prefix[0] != '\0' && (k == 0 || i == 0)) w -= Panel_TextWidth(panel, prefixGap);
    if (Panel_TextWidth(panel, t) <= w) {
      SetLine(line, t);
      continue;
    }
    ZV_ASSERT(std::strlen(line) < size_t(PANEL_LINE), "Too long");
    // The trick does not fit, so it starts the line above, and the line below stays as it was.
    k -= 1;
    if (k < 0) {
      // No line is left: the top line gets \"... + \" in front and the remaining older tricks are
      // not named, though they still score. Setting k back to 0 lets the landing word below go on
      // that line.
      char old[PANEL_LINE];
      SetLine(old, panel->mLines[0]);
      char more[TEMP_BUFFER];
      Join(more, sizeof more, {"... + ", old});
      SetLine(panel->mLines[0], more);
      k = 0;
      break;
    }
    // The trailing plus links this line to the one below it; a lone trick that is too wide has
    // nothing to link to.
    const char* plus = panel->mStackCount > 1 ? " +" : "";
    char next[TEMP_BUFFER];
    if (spin != 0) {
      std::snprintf(next, sizeof next, "%d %s%s", int(spin * 180), e.mName, plus);
    } else {
      Join(next, sizeof next, {e.mName, plus});
    }
    SetLine(panel->mLines[k], next);
  }
  // At this point k is the topmost line in use, so the landing word is read first.
  if (prefix[0] != '\0') {
    char withPrefix[TEMP_BUFFER];
    Join(withPrefix, sizeof withPrefix, {prefix, " ", panel->mLines[k]});
    SetLine(panel->mLines[k], withPrefix);
  }
}

// Marks letter n (0..4) as collected and returns 1 when the set is complete. The letters are kept
// on the first player's panel whoever picks them up. A number outside the range marks nothing but
// still shows the letters and repeats the check.
int32_t Panel_GotSkateLetter(int32_t n) {
  LetterDisplayTime = 40;
  CVesk* first = PlayerSkaters[0];
  if (first == nullptr) return 0;
  if (n >= 0 && n < 5) first->mPanel.mLetters[n] = 1;
  for (uint8_t l : first->mPanel.mLetters) {
    if (!l) return 0;
  }
  Career_GiveGoal(GOAL_LETTERS);
  return 1;
}

void Panel_AdvanceCollectCounter() {
  if (GameMode != GAMEMODE_CAREER) return;
  const int32_t n = Career_FindGoalByType(GOAL_COUNT);
  CVesk* first = PlayerSkaters[0];
  if (n < 0 || first == nullptr || LevelIndex < 0 || LevelIndex >= NUM_LEVELS) return;
  const GoalRecord& goal = LevelTable[LevelIndex].mGoals[n];
  Panel& p = first->mPanel;
  // With a goal of 5, the first four calls show \"1 OF 5\" to \"4 OF 5\"; the fifth gives the goal
  // without a counter message and sets the count to 99.
  if (p.mCollectCount + 1 >= goal.mValue) {
    p.mCollectCount = 99;
    Career_GiveGoal(GOAL_COUNT);
    return;
  }
  p.mCollectCount += 1;
  // The old message has to be deleted before the buffer is rewritten, as its text is the key.
  Mess_DeleteById(CollectText);
  std::snprintf(CollectText, sizeof CollectText, "%d OF %d %s", int(p.mCollectCount), int(goal.mValue),
                goal.mExtra ? goal.mExtra : "");
  Mess_Add(CollectText, MESS_STYLE_GOAL, 1, 0, 0);
}

void Panel_ShowStealMessage(Panel* panel) {
  if (panel == nullptr || panel->mOwner == nullptr) return;
  int16_t x = 0, y = 0;
  Panel_GetViewportOffset(panel->mPlayerNum, &x, &y);
  // The in-level message programs come with the front end: the standard one
  // until then.
  Mess_Add(UiTextTable[panel->mOwner->mPlayerIndex == 0 ? UITEXT_BLUE_STEALS : UITEXT_RED_STEALS], MESS_STYLE_GOAL, 0,
           x, y);
}

int32_t Panel_HasSecondSkater() { return MechList != nullptr && MechList->mNext != nullptr ? 1 : 0; }

void Panel_PickRandomMessage(Panel* panel) {
  if (panel == nullptr) return;
  int32_t messages = 0;
  if (LevelIndex >= 0 && LevelIndex < NUM_LEVELS && LevelTable[LevelIndex].mMessages != nullptr)
    while (LevelTable[LevelIndex].mMessages[messages] != nullptr) messages++;
  // Two players share the screen: shorter lists on these levels.
  if (PlayerCount > 1 && GameMode != GAMEMODE_HORSE) {
    // These lengths replace the counted one without checking the list. Panel_DrawRandomMessage
    // walks the list to its end, so a number past it shows nothing.
    if (LevelIndex == 7 || LevelIndex == 9) messages = 3;
    if (CustomParkActive) messages = 4;
  }
  if (messages <= 0) return;
  // Stored one higher than the list index, because 0 means that no message is showing.
  panel->mRandomMessage = Utils_Rand(messages) + 1;
  if (panel->mRandomMessageEffect) {
    panel->mRandomMessageEffect->Start();
    FallingTextEffect_SetMode(panel->mRandomMessageEffect, 0);
  }
}

// ---- the logic of the panel drawing ----

void Panel_UpdateSwitchStance(CVesk* s) {
  if (Video_IsReplaying()) return;
  if (s->mPhysicsState == PHYS_AIR || s->mPhysicsState == PHYS_VERT) return;
  if (int32_t(FrameStepWhole - s->mLandTime) <= (FrameStep * 15) >> 8) return;
  s->mSwitchStance = ((s->mMirrorFlags & VESK_MIRRORED) ? 1 : 0) != s->mNaturalStance ? 1 : 0;
  if (s->mNollie && s->mSwitchStance) s->mSwitchStance = 2;
}

void Panel_CountScore(CVesk* s) {
  Panel& p = s->mPanel;
  if (p.mLandedTotal == 0 || p.mFlashTime != 0) return;
  if (GameMode == GAMEMODE_GRAFFITI) {
    // Graffiti mode shows tags in place of points, so landed points are thrown away.
    p.mLandedTotal = 0;
    return;
  }
  // The step shrinks with what is left, so large scores run fast and slow down at the end. For
  // 1060 the steps are 100 once, 25 for 38 frames, then the last 10, which makes 40 frames.
  uint32_t step = p.mLandedTotal;
  if (p.mLandedTotal > 100000) {
    step = 2500;
  } else if (p.mLandedTotal > 10000) {
    step = 1000;
  } else if (p.mLandedTotal > 1000) {
    step = 100;
  } else if (p.mLandedTotal > 25) {
    step = 25;
  }
  p.mLandedTotal -= step;
  uint32_t shown = uint32_t(p.mShownScore) + step;
  // A score past the top stays there instead of wrapping to 0.
  if (shown > 0x70000000u) shown = 0x70000000u;
  p.mShownScore = int32_t(shown);
}


// ---- the in-level display ----

Sprite2* SwitchIconSprite = nullptr;
Sprite2* NollieIconSprite = nullptr;
Sprite2* NollieSwitchIconSprite = nullptr;
Sprite2* DropIconSprite = nullptr;
Sprite2* ScorePanelSprite = nullptr;
Sprite2* SpecialBarSprite = nullptr;
int32_t LetterSlideX = 532;
int32_t TimeBeepThreshold = 0;
int32_t ReplayPromptTime = -1;
Font* PanelTimeFont = nullptr;
Font* PanelScoreFont = nullptr;
Font* PanelTrickFont = nullptr;
Font MessageFont;

namespace {

struct IconFile {
  Sprite2** sprite;
  const char* name;
};
const IconFile Icons[] = {{&SwitchIconSprite, "q7switch.bmp"},
                          {&NollieIconSprite, "q7icon8.bmp"},
                          {&NollieSwitchIconSprite, "q7icon9.bmp"},
                          {&DropIconSprite, "q7icon10.bmp"}};
const char* const PanelFonts[] = {"time.fnt", "score.fnt", "q7tricks.fnt"};

uint32_t GameTick() { return TickCounters.game.load(std::memory_order_relaxed); }

// Panel positions are given on a screen 512 wide and 240 high and scaled to the real one: x 256
// lands in the middle of any width. The products are made in 64 bits so large sizes cannot
// overflow.
int32_t HostX(int32_t x) { return int32_t((int64_t(ScreenWidth) * x) >> 9); }
int32_t HostY(int32_t y) { return int32_t(int64_t(ScreenHeight) * y / 240); }

void Put16(uint8_t* p, int32_t at, int32_t v) {
  const int16_t s = int16_t(v);
  std::memcpy(p + at, &s, 2);
}
void PutDepth(uint8_t* p, int32_t at) {
  const float depth = -1.0f;
  std::memcpy(p + at, &depth, 4);
}

// One flat line in host pixels into slot 0; false when there was no room.
bool HostLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  if (pDoubleBuffer == nullptr || pDoubleBuffer->orderingTable == nullptr) return false;
  auto* p = static_cast<uint8_t*>(DB_AddPrim(0, 20));
  if (p == nullptr) return false;
  // The primitive code shares its word with the colour and takes the top byte, so whatever the
  // caller had there is dropped.
  const uint32_t word = (colour & 0xFFFFFFu) | (uint32_t(PRIM_LINEF2) << 24);
  std::memcpy(p + 4, &word, 4);
  Put16(p, 8, x0);
  Put16(p, 10, y0);
  Put16(p, 12, x1);
  Put16(p, 14, y1);
  PutDepth(p, 16);
  return true;
}

void DrawSprite(Sprite2* sprite, int32_t x, int32_t y) {
  if (sprite == nullptr) {
    ZV_ASSERT(false, "No sprite");
    return;
  }
  sprite->Draw(x, y, 0);
}

// Neutral 128 in all channels, except in graffiti mode, where the first player is tinted blue and
// the other red by lowering the remaining channels to 80.
void Tint(CVesk* s, uint8_t* r, uint8_t* g, uint8_t* b) {
  *r = *g = *b = 128;
  if (GameMode != GAMEMODE_GRAFFITI) return;
  if (s->mPlayerIndex != 0) {
    *g = *b = 80;
  } else {
    *r = *g = 80;
  }
}

void PrintIn(Font* font, int32_t x, int32_t y, const char* text) {
  if (font != nullptr) font->Print(x, y, text, 0);
}

// A text in the trick font over the whole screen, under a text effect (which
// does nothing while it is not running).
void PrintWithEffect(TextEffect* effect, int32_t x, int32_t y, const char* text) {
  if (PanelTrickFont == nullptr) return;
  TextEffects_DrawBackdrop(effect);
  // The effect changes the shared font while bound, so each bind needs its unbind before any other
  // text is printed.
  if (effect) effect->BindFont(PanelTrickFont);
  PanelTrickFont->mScale = 4096;
  PanelTrickFont->Print(x, y, text, 0);
  if (effect) effect->UnbindFont(PanelTrickFont);
}

}  // namespace

void Panel_Init() {
  PanelTimeFont = Font_Load(PanelFonts[0]);
  PanelScoreFont = Font_Load(PanelFonts[1]);
  PanelTrickFont = Font_Load(PanelFonts[2]);
  // The time and score fonts hold only the digits and ":".
  if (PanelTimeFont) PanelTimeFont->SetMapping(FONT_MAP_DIGITS);
  if (PanelScoreFont) PanelScoreFont->SetMapping(FONT_MAP_DIGITS);
  Mess_SetFont("ingame1.fnt", 2, 2, -1);
  if (PanelTrickFont != nullptr) {
    // A copy, so its own scale and spacing do not disturb the trick font.
    MessageFont = *Font_Get(PanelFonts[2]);
    MessageFont.mScale = 4096;
    MessageFont.mSpacing = 2;
  } else {
    MessageFont = Font();
  }
  for (const IconFile& icon : Icons) {
    if (*icon.sprite != nullptr) {
      ZV_ASSERT(false, "Sprite should be empty");
      // An occupied slot keeps its sprite; loading over it would lose the old one.
      continue;
    }
    *icon.sprite = new Sprite2(icon.name, 0, 64, 64);
  }
  TextEffects_LoadBloodSprite();
}

void Panel_Shutdown() {
  // A font whose file was missing or bad never took a slot.
  for (const char* name : PanelFonts)
    if (Font_IsLoaded(name)) Font_Unload(name);
  // The drawing code tests these pointers, so text calls after shutdown print nothing instead of
  // using freed fonts.
  PanelTimeFont = PanelScoreFont = PanelTrickFont = nullptr;
  MessageFont = Font();
  if (Font_IsLoaded("ingame1.fnt")) Mess_FreeFont();
  for (const IconFile& icon : Icons) {
    if (*icon.sprite == nullptr) {
      ZV_ASSERT(false, "Sprite does not exist");
      continue;
    }
    delete *icon.sprite;
    *icon.sprite = nullptr;
  }
  // The level's two sprites end with the game as well.
  delete ScorePanelSprite;
  delete SpecialBarSprite;
  ScorePanelSprite = SpecialBarSprite = nullptr;
  delete PausedSprite;
  PausedSprite = nullptr;
  TextEffects_FreeBloodSprite();
}

void Panel_GetViewportOffset(int32_t mode, int16_t* x, int16_t* y) {
  if (x == nullptr) ZV_ASSERT(false, "null pointer to offset x");
  if (y == nullptr) ZV_ASSERT(false, "null pointer to offset y");
  if (mode != 0 && mode != 1) {
    ZV_ASSERT(false, "Invalid viewport");
    // An unknown mode leaves x and y untouched, which is why callers set them to 0 first.
    return;
  }
  if (x) *x = 0;
  if (y) *y = 0;
}

// The extra argument thickens the line by that many real pixels, to the right for upright lines
// and downward for level ones: 3 gives four pixels. The test uses the scaled positions, and
// slanted lines stay one pixel thick.
void Panel_DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t extra) {
  const int32_t hx0 = HostX(x0), hy0 = HostY(y0), hx1 = HostX(x1), hy1 = HostY(y1);
  if (!HostLine(hx0, hy0, hx1, hy1, colour)) return;
  if (hx0 == hx1) {
    for (int32_t i = 1; i <= extra; ++i)
      if (!HostLine(hx0 + i, hy0, hx1 + i, hy1, colour)) return;
  } else if (hy0 == hy1) {
    for (int32_t i = 1; i <= extra; ++i)
      if (!HostLine(hx0, hy0 + i, hx1, hy1 + i, colour)) return;
  }
}

uint8_t* Panel_DrawRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b, int32_t slot) {
  if (pDoubleBuffer == nullptr || pDoubleBuffer->orderingTable == nullptr) return nullptr;
  auto* p = static_cast<uint8_t*>(DB_AddPrim(slot, PRIMSIZE_F4));
  if (p == nullptr) return nullptr;
  p[4] = uint8_t(r);
  p[5] = uint8_t(g);
  p[6] = uint8_t(b);
  p[7] = PRIM_F4;
  // Corners run top left, top right, bottom left, bottom right. Each corner is scaled on its own,
  // so rectangles that share an edge on the panel also meet on the real screen.
  const int32_t cx[4] = {x, x + w, x, x + w}, cy[4] = {y, y, y + h, y + h};
  for (int32_t i = 0; i < 4; ++i) {
    Put16(p, 8 + 4 * i, HostX(cx[i]));
    Put16(p, 10 + 4 * i, HostY(cy[i]));
  }
  PutDepth(p, 24);
  return p;
}

uint8_t* Panel_DrawGradientRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r1, int32_t g1, int32_t b1,
                                int32_t r2, int32_t g2, int32_t b2, int32_t slot) {
  if (pDoubleBuffer == nullptr || pDoubleBuffer->orderingTable == nullptr) return nullptr;
  auto* p = static_cast<uint8_t*>(DB_AddPrim(slot, PRIMSIZE_G4));
  if (p == nullptr) return nullptr;
  const int32_t cx[4] = {x, x + w, x, x + w}, cy[4] = {y, y, y + h, y + h};
  for (int32_t i = 0; i < 4; ++i) {
    // The first colour given is the right edge and the second the left one.
    const bool left = (i & 1) == 0;
    uint8_t* c = p + 4 + 8 * i;
    c[0] = uint8_t(left ? r2 : r1);
    c[1] = uint8_t(left ? g2 : g1);
    c[2] = uint8_t(left ? b2 : b1);
    // A corner takes 8 bytes, colour then position; the primitive code belongs in the first
    // corner's colour word alone.
    if (i == 0) c[3] = PRIM_G4;
    Put16(c, 4, HostX(cx[i]));
    Put16(c, 6, HostY(cy[i]));
  }
  PutDepth(p, 36);
  return p;
}

void Panel_DrawArrow(int32_t value, int32_t range, int32_t h, int32_t x, int32_t y, uint32_t colour,
                     uint32_t marker) {
  // Places the marker from the middle of the scale, positive values downward: 50 of 100 with h 20
  // sits 10 below. A range of 0 keeps it in the middle, and values beyond the range run past the
  // ends.
  const int32_t d = range != 0 ? int32_t(int64_t(value) * h / range) : 0;
  Panel_DrawLine(x, y + d, x + 10, y + d, marker, 3);
  Panel_DrawLine(x, y - h, x, y + h, colour, 3);
  Panel_DrawLine(x, y - h, x + 6, y - h, colour, 3);
  Panel_DrawLine(x, y, x + 6, y, colour, 3);
  Panel_DrawLine(x, y + h, x + 6, y + h, colour, 3);
  // The shadow is the colour with each channel divided by 8; the mask removes the bits that the
  // shift moved in from the channel above.
  const uint32_t s = (colour >> 3) & 0x1F1F1Fu;
  Panel_DrawLine(x + 2, y - h + 1, x + 2, y + h + 1, s, 3);
  Panel_DrawLine(x + 2, y - h + 1, x + 8, y - h + 1, s, 3);
  Panel_DrawLine(x + 2, y + 1, x + 7, y + 2, s, 3);
  Panel_DrawLine(x + 2, y + h + 1, x + 8, y + h + 1, s, 3);
}

// Does nothing outside graffiti mode, so callers set their normal colour first and let this
// replace it.
void Panel_SetGraffitiColour(CVesk* s) {
  if (GameMode != GAMEMODE_GRAFFITI) return;
  uint8_t r, g, b;
  Tint(s, &r, &g, &b);
  Mess_SetColour(r, g, b);
  if (PanelTrickFont) PanelTrickFont->SetColour(r, g, b);
}

void Panel_DrawScore(CVesk* s, int32_t x, int32_t y) {
  const bool always = Career_GetCheat(CHEAT_SPECIAL) != 0;
  // 3072000 is 750 in 12-bit fixed point, which fills the active bar to its full 120. Writing it
  // each frame keeps the special from running out.
  if (always) s->mSpecialMeter = s->mSpecialActive = 3072000;
  if (GameMode == GAMEMODE_HORSE) {
    if (!always) {
      s->mSpecialActive = 0;
      // A meter of -1 stands for no special at all, and no bar is drawn for it.
      s->mSpecialMeter = -1;
    }
    Front_DrawHorseLetters(HorseLetters);
    return;
  }
  if (!Video_IsReplaying()) {
    if (s->mSpecialMeter != -1) {
      if (s->mSpecialActive >= 4096) {
        // The active bar brightens from 0 to 234 over 40 ticks and starts again. It is full at
        // 750, while the filling bar below is full at 3000, so a meter of 1500 is 60 wide.
        const int32_t c = int32_t(GameTick() % 40) * 6;
        Panel_DrawGradientRect(x - 1, y + 10, (s->mSpecialActive >> 12) * 120 / 750, 3, c, c, 50, c, c, 50, 0);
      } else if ((s->mSpecialMeter >> 12) != 0) {
        Panel_DrawGradientRect(x - 1, y + 10, (s->mSpecialMeter >> 12) * 120 / 3000, 3, 0, 150, 0, 0, 150, 50, 0);
      }
    }
    uint8_t r, g, b;
    Tint(s, &r, &g, &b);
    for (Sprite2* sprite : {ScorePanelSprite, SpecialBarSprite}) {
      if (sprite == nullptr) continue;
      sprite->mRed = r;
      sprite->mGreen = g;
      sprite->mBlue = b;
    }
    if (ScorePanelSprite) ScorePanelSprite->Draw(x, y - 20, 0);
    if (SpecialBarSprite) SpecialBarSprite->Draw(x - 4, y, 0);
  }
  // Stands before the replay return so landed points go on counting during a replay, and after the
  // horse return, where no score is counted.
  Panel_CountScore(s);
  if (Video_IsReplaying()) return;
  if (GameMode == GAMEMODE_CAREER && !Level_IsCompetition(LevelIndex)) Career_CheckScoreGoals();
  if (PanelScoreFont) {
    PanelScoreFont->SetColour(128, 128, 128);
    PanelScoreFont->mSpacing = (PlayerCount == 1 || GameMode == GAMEMODE_HORSE) ? 2 : 1;
  }
  int32_t value = s->mPanel.mShownScore;
  if (GameMode == GAMEMODE_GRAFFITI) {
    Panel_SetGraffitiColour(s);
    value = s->mGraffitiTags;
  }
  char text[24];
  std::snprintf(text, sizeof text, "%ld", long(value));
  PrintIn(PanelScoreFont, x + 125, y - 4, text);
}

// Time runs at 3600 units a minute and 60 a second, with part seconds dropped: 3725 gives 1:02.
// Negative times show 0:00.
void Panel_FormatTime(int32_t t, char* out, int32_t size) {
  const int32_t v = t < 0 ? 0 : t;
  std::snprintf(out, size_t(size), "%ld:%02ld", long(v / 3600), long((v % 3600) / 60));
}

// Takes the multiplier in halves: 4 prints \" x2\" and 29 prints \" x14.5\". Single value (2 or
// less) leaves the text empty.
void Panel_FormatMultiplier(int32_t m, char* out, int32_t size) {
  if (size <= 0) return;
  out[0] = '\0';
  if (m <= 2) return;
  if (m % 2 == 0) std::snprintf(out, size_t(size), " x%d", m / 2);
  else std::snprintf(out, size_t(size), " x%d.5", m / 2);
}

void Panel_DrawTime(CVesk* s, int32_t x, int32_t y) {
  if (GameMode == GAMEMODE_PRACTICE || GameMode == GAMEMODE_SKATE) return;
  if (GameMode == GAMEMODE_HORSE && s->mTimeLimitEnd == 0) return;
  if (Video_IsReplaying()) return;
  const int32_t t = s->mTimeLimitEnd - FrameStepWhole;
  const int32_t v = t < 0 ? 0 : t;
  const int32_t minutes = v / 3600, seconds = (v % 3600) / 60;
  char text[24];
  Panel_FormatTime(t, text, sizeof text);
  if (PanelTimeFont) {
    PanelTimeFont->SetColour(128, 48, 48);
    PanelTimeFont->mScale = 4096;
  }
  if (GameMode == GAMEMODE_HORSE) {
    // In the last seconds the clock is left out for half of each blink period: 15 of 30 ticks
    // here, 30 of 60 in the other modes.
    if (!(minutes == 0 && seconds < 4 && GameTick() % 30 < 15)) PrintIn(PanelTimeFont, x, y, text);
    return;
  }
  if (!(minutes == 0 && seconds < 11 && GameTick() % 60 < 30)) PrintIn(PanelTimeFont, x, y, text);
  // The clock is the it-skater's in tag, else the first player's.
  if (GameMode == GAMEMODE_TAG ? s != Tag_It() : s->mPlayerIndex != 0) return;
  if (t < 1 || t >= 600) {
    // Rearms the warning for the last 600 units. Each beep then lowers the threshold by a tenth,
    // at least 10, so after 600 the beeps wait for 540 and 486 and come ever closer together.
    TimeBeepThreshold = 600;
  } else if (t < TimeBeepThreshold) {
    SFX_Play(22, 8192, 0);
    TimeBeepThreshold -= std::max(TimeBeepThreshold / 10, 10);
  }
}

void Panel_DrawTrickLine(CVesk* s, int32_t x, int32_t y) {
  if (!Career.mScoreDisplay) return;
  Panel& panel = s->mPanel;
  int32_t m = 0, p = 0;
  if (panel.mStackCount != 0) {
    if (panel.mFlashTime != 0) ZV_ASSERT(false, "Flashing whilst something on stack");
    m = Panel_ComboMultiplier(panel.mStackCount);
    // Shows half a step less for a single half turn on vert.
    if (s->mPhysicsState == PHYS_VERT && Panel_SumSpins(&panel) == 1) m -= 1;
    p = Panel_GetTrickPoints(&panel);
  }
  if (panel.mLandedTotal != 0) {
    if (p != 0) ZV_ASSERT(false, "Points on stack, and in mLandedTotal");
    p = int32_t(panel.mLandedTotal);
  }
  // A dropped combo keeps its value up while it falls.
  const bool keep = panel.mMessageNext != 0 ||
                    (panel.mCurrentEffect != nullptr && panel.mCurrentEffect == panel.mMessageEffect);
  const int32_t v = keep ? int32_t(panel.mComboShown) : p;
  if (p != 0 || keep) {
    if (PanelTrickFont) {
      PanelTrickFont->SetColour(128, 128, 128);
      Panel_SetGraffitiColour(s);
      // With a multiplier to follow, the points end at x and the multiplier begins there; without
      // one the points are centred.
      PanelTrickFont->mHJustify = m > 2 ? FONT_JUSTIFY_RIGHT : FONT_JUSTIFY_CENTRE;
      PanelTrickFont->mScale = 4096;
    }
    char text[32];
    if (!Video_IsReplaying()) {
      std::snprintf(text, sizeof text, "%ld", long(v));
      PrintWithEffect(panel.mMessageEffect, x, y, text);
    }
    // This countdown, here or in the branch without points, is what releases Panel_CountScore
    // after a landing.
    if (panel.mFlashTime > 0) panel.mFlashTime -= 1;
    if (m > 2) {
      Panel_FormatMultiplier(m, text, sizeof text);
      if (PanelTrickFont) {
        PanelTrickFont->SetColour(128, 128, 128);
        Panel_SetGraffitiColour(s);
        PanelTrickFont->mHJustify = FONT_JUSTIFY_LEFT;
      }
      if (!Video_IsReplaying()) PrintWithEffect(panel.mMessageEffect, x, y, text);
    }
  } else if (panel.mFlashTime > 0) {
    panel.mFlashTime -= 1;
  }
  // Saved in each frame with points up. After a bail p is 0, so the last value of the combo
  // survives here for the falling text.
  if (p != 0) panel.mComboShown = uint32_t((int64_t(m) * p) >> 1);
  // Another half turn replays the trick effect, which also refreshes the line with the new number
  // of degrees.
  if (panel.mStackCount != 0 && s->mHalfTurns > panel.mSpinShown) {
    Panel_StartTrickEffect(&panel);
    panel.mSpinShown = s->mHalfTurns;
  }
}

void Panel_DrawTextEffect(Panel* panel, CVesk* s, int32_t x, int32_t y) {
  if (Video_IsReplaying() || !Career.mScoreDisplay || PanelTrickFont == nullptr) return;
  PanelTrickFont->SetColour(128, 128, 128);
  Panel_SetGraffitiColour(s);
  PanelTrickFont->mHJustify = FONT_JUSTIFY_CENTRE;
  TextEffect* current = panel->mCurrentEffect;
  TextEffects_DrawBackdrop(current);
  if (current == nullptr) return;  // with no effect the message lines are not drawn
  if (current != panel->mTrickEffect && current != panel->mMessageEffect) {
    ZV_ASSERT(false, "Unrecognized text effect");
    return;
  }
  current->BindFont(PanelTrickFont);
  const int32_t gap = (PlayerCount > 1 && GameMode != GAMEMODE_HORSE) ? 3 : 5;
  for (int32_t i = PANEL_LINES - 1; i >= 1; --i) {
    const char* line = panel->mLines[i];
    if (line[0] == '\0') continue;
    PanelTrickFont->Print(x, y, line, 0);
    // Lines are printed from the bottom up, so each one raises y by its own height and the gap;
    // empty lines take no room.
    y -= gap + PanelTrickFont->GetStringHeight(line);
  }
  FallingTextEffect_UpdateBlood(panel->mMessageEffect);
  if (panel->mLines[0][0] != '\0') PanelTrickFont->Print(x, y, panel->mLines[0], 0);
  current->UnbindFont(PanelTrickFont);
  // The switch-over: a dropped combo's trick effect hands the lines to the
  // falling message effect once it has shrunk back; that one ends the lines.
  if (current == panel->mTrickEffect && current->CheckFinished() && panel->mMessageNext) {
    // Reached only after a bail. A trick effect that finishes without mMessageNext stays current,
    // so the lines remain on screen.
    panel->mMessageEffect->Start();
    panel->mMessageNext = 0;
    FallingTextEffect_SetOption(panel->mMessageEffect, PanelTrickFont->mScale);
    panel->mCurrentEffect = panel->mMessageEffect;
  } else if (current == panel->mMessageEffect && current->CheckFinished()) {
    panel->mCurrentEffect = nullptr;
  }
}

void Panel_DrawRandomMessage(CVesk* s, int32_t x, int32_t y) {
  // Leaving before the update freezes the message during a pause, and it goes on from the same
  // point afterwards.
  if (ReplayPaused || GamePaused || s->mPanel.mRandomMessage == 0) return;
  Panel& panel = s->mPanel;
  int16_t ox = 0, oy = 0;
  Panel_GetViewportOffset(panel.mPlayerNum, &ox, &oy);
  const char* const* list =
      (LevelIndex >= 0 && LevelIndex < NUM_LEVELS) ? LevelTable[LevelIndex].mMessages : nullptr;
  // The index was drawn from the list's length; a shorter list shows nothing.
  const char* text = nullptr;
  for (int32_t i = 0; list != nullptr && list[i] != nullptr; ++i)
    if (i == panel.mRandomMessage - 1) text = list[i];
  FallingTextEffect* effect = panel.mRandomMessageEffect;
  if (effect) effect->Update();
  if (text != nullptr && PanelTrickFont != nullptr) {
    TextEffects_DrawBackdrop(effect);
    if (effect) effect->BindFont(PanelTrickFont);
    PanelTrickFont->mScale = (PlayerCount > 1 && GameMode != GAMEMODE_HORSE) ? 3072 : 4096;
    PanelTrickFont->Print(x + ox, y + oy, text, 0);
    if (effect) effect->UnbindFont(PanelTrickFont);
  }
  if (effect == nullptr || text == nullptr || effect->CheckFinished()) panel.mRandomMessage = 0;
}

void Panel_DrawReplayPrompts() {
  if (!Video_IsReplaying() || ShellDemoMode != 0) return;
  if (GState == GSTATE_VIDEOSCREEN || GState == GSTATE_ENDHEATREPLAY || GState == GSTATE_ENDHEATJUDGES ||
      GState == GSTATE_ENDHEATLADDER)
    return;
  PPC_KeepBacklightOn();
  // Worked out once, from the first FrameStep seen: 90 frames at a step of 256. The prompts show
  // for that long in highlight 0 and throughout highlight 1.
  if (ReplayPromptTime == -1) ReplayPromptTime = (FrameStep * 90) >> 8;
  const uint32_t played = Video_FramesPlayed();
  const bool show = (VideoCurrentHighlight == 0 && played < uint32_t(ReplayPromptTime)) || VideoCurrentHighlight == 1;
  if (!show) return;
  Mess_SetColour(128, 128, 128);
  Mess_SetScale(188);
  Mess_SetJustify(0);
  Mess_DrawString(256, 220, "{SoftB to frame advance}", 0);
  Mess_DrawString(256, 210, "{SoftD to exit   SoftA to pause}", 0);
}

void Panel_DrawSwitchIcon(CVesk* s, int32_t x, int32_t y) {
  if (Video_IsReplaying()) return;
  Panel_UpdateSwitchStance(s);
  if (s->mNollie) {
    if (s->mSwitchStance != 0) {
      DrawSprite(NollieSwitchIconSprite, x, y);
      // Panel_UpdateSwitchStance may have held its old value in the air, so a stance of 1 is
      // raised to 2 here to match the icon.
      s->mSwitchStance = 2;
    } else {
      DrawSprite(NollieIconSprite, x, y);
    }
  } else if (s->mSwitchStance != 0) {
    DrawSprite(SwitchIconSprite, x, y);
  }
}

void Panel_DrawDropWarning(CVesk* s, int32_t x, int32_t y) {
  if (s->mPhysicsState != PHYS_AIR || s->mVertFlag != 0 || Career_GetCheat(CHEAT_MOON) != 0 || CheatLowGravity != 0)
    return;
  // Climb and drop height are 12-bit fixed point and the tolerance is in whole units, hence the
  // shift before comparing.
  if (!(s->mLandTolerance < (s->mClimb + s->mDropHeight) >> 12)) return;
  if (pDoubleBuffer == nullptr || pDoubleBuffer->orderingTable == nullptr) return;
  // One slot further back than the other sprites.
  pDoubleBuffer->orderingTable += 1;
  DrawSprite(DropIconSprite, x, y);
  // Put back at once, as later primitives are placed from this same pointer.
  pDoubleBuffer->orderingTable -= 1;
}

void Panel_DrawLetters() {
  if (Panel_HasSecondSkater() || LetterDisplayTime == 0 || MechList == nullptr) return;
  // The letters slide in by 4 a frame from 532 to 480. In the last nine frames they slide out,
  // from 486 to 518, and the next pickup starts from there.
  if (LetterSlideX >= 483 && LetterDisplayTime > 10) LetterSlideX -= 4;
  if (LetterDisplayTime < 10) LetterSlideX = 522 - 4 * LetterDisplayTime;
  LetterDisplayTime -= 1;
  Mess_SetColour(int32_t(GameTick() % 20) * 12, 100, 100);
  Mess_SetJustify(1);
  Mess_SetScale(255);
  static const char* const Letters[5] = {"S", "K", "A", "T", "E"};
  const Panel& first = static_cast<CVesk*>(MechList)->mPanel;
  for (int32_t i = 0; i < 5; ++i)
    if (first.mLetters[i]) Mess_DrawString(LetterSlideX, 80 + 25 * i, Letters[i], 0);
}

void Panel_DrawAll() {
  if (!CheatPanelOn) return;
  Panel_DrawReplayPrompts();
  Tag_Draw();
  for (CItem* b = MechList; b != nullptr; b = b->mNext) {
    CVesk* s = static_cast<CVesk*>(b);
    Panel& panel = s->mPanel;
    // Both effects move on before anything is drawn, and this also happens while the game is
    // paused.
    if (panel.mMessageEffect) panel.mMessageEffect->Update();
    if (panel.mTrickEffect) panel.mTrickEffect->Update();
    Panel_DrawRandomMessage(s, 256, 80);
    Panel_DrawLetters();
    if (GamePaused) break;
    // Refilled each frame in this state, so the letters stay visible and leave normally once the
    // menu closes.
    if (GState == GSTATE_PAUSEDMENU) LetterDisplayTime = 30;
    if (panel.mPlayerNum > 1) {
      ZV_ASSERT(false, "bad mPlayerNum");
      ZV_ASSERT(false, "Obsolete viewport mode");
      continue;
    }
    TrickTips_Draw();
    Panel_DrawSwitchIcon(s, 430, 5);
    Panel_DrawDropWarning(s, 200, 80);
    // Comes before the text effect, since it may restart the trick effect and rebuild the lines,
    // and before Panel_DrawScore, whose count can begin in the very frame the flash time runs out.
    Panel_DrawTrickLine(s, 256, 224);
    Panel_DrawTextEffect(&panel, s, 256, 205);
    Panel_DrawTime(s, GameMode == GAMEMODE_TAG ? 220 : 256, 48);
    Panel_DrawScore(s, 25, 45);
  }
}
