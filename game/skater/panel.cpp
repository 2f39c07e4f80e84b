#include "game/skater/panel.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/frontend/front.h"
#include "game/frontend/uitext.h"
#include "game/engine/utils.h"
#include "game/skater/career.h"
#include "game/skater/cheats.h"
#include "game/skater/mech.h"
#include "game/skater/physics.h"
#include "game/skater/video.h"
#include "game/world/main.h"
#include "pc/debug.h"

const int32_t RepeatPercent[5] = {100, 75, 50, 25, 10};
int32_t LetterDisplayTime = 0;

namespace {

constexpr int32_t TEMP_BUFFER = 192;
// Glyph advance of the trick font at scale 4096 until the fonts draw.
constexpr int32_t GLYPH_WIDTH = 16;

int32_t Cut32(int64_t v) { return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : int32_t(v)); }

// Joins texts into dst, cut to size - 1 bytes.
void Join(char* dst, size_t size, std::initializer_list<const char*> parts) {
  size_t n = 0;
  for (const char* p : parts) {
    for (; *p != '\0' && n + 1 < size; p++) dst[n++] = *p;
  }
  dst[n] = '\0';
}
void SetLine(char* line, const char* text) { Join(line, PANEL_LINE, {text}); }

}  // namespace

int32_t Panel_SpinFactor(int32_t s) {
  static const int32_t low[6] = {0, 1, 2, 4, 6, 10};
  if (s < 0) s = 0;
  return s < 6 ? low[s] : 4 * s - 10;
}

int32_t Panel_ComboMultiplier(int32_t count) { return count < 15 ? 2 * count : 28 + (count - 14); }

void Panel_Init(Panel* panel, CVesk* owner) {
  if (panel == nullptr) return;
  std::memset(panel, 0, sizeof *panel);
  panel->mOwner = owner;
  panel->mTrickFontScale = 3008;
}

int32_t Panel_TextWidth(const Panel* panel, const char* text) {
  const int32_t scale = panel->mTrickFontScale ? panel->mTrickFontScale : 4096;
  return int32_t(std::strlen(text)) * GLYPH_WIDTH * scale / 4096;
}

void Panel_AddTrick(Panel* panel, const char* name, int32_t points, int32_t kind, int32_t counted, int32_t flags) {
  if (panel == nullptr || panel->mOwner == nullptr) return;
  CVesk* s = panel->mOwner;
  ZV_ASSERT(panel->mStackCount < PANEL_STACK, "out of trick queue slots");
  if (panel->mStackCount >= PANEL_STACK) {
    std::memmove(&panel->mStack[0], &panel->mStack[1], sizeof(PanelTrick) * (PANEL_STACK - 1));
    panel->mStackCount = PANEL_STACK - 1;
  }
  if (CheatScoreTimes10) points = Cut32(int64_t(points) * 10);
  ZV_ASSERT(points > 0, "Trick with zero points");
  if (s->mSwitchStance) points = Cut32(int64_t(points) * 120 / 100);
  if (panel->mStackCount == 0) {
    panel->mShownScore = int32_t(uint32_t(panel->mShownScore) + panel->mLandedTotal);
    panel->mLandedTotal = 0;
    panel->mFlashTime = 0;
  }
  const int32_t k = panel->mStackCount;
  PanelTrick& e = panel->mStack[k];
  e = PanelTrick{name ? name : "", points, 0, 0, 0, 0, 0, 0};
  if (k > 0 && panel->mStack[k - 1].mKind == PANEL_AIR) {
    panel->mStack[k - 1].mSpin = s->CountHalfTurns();
    s->mHalfTurns = 0;
  } else if (kind == PANEL_HELD) {
    s->mHalfTurns = s->CountHalfTurns();
    e.mSpin = s->mHalfTurns;
  }
  e.mSwitch = ((s->mMirrorFlags & VESK_MIRRORED) ? 1 : 0) != s->mNaturalStance ? 1 : 0;
  e.mOccurrences = Mech_AddToHistory(e.mName, e.mSwitch + 2 * e.mSpin);
  e.mKind = kind;
  e.mCounted = counted;
  e.mFlags = flags;
  panel->mStackCount = k + 1;
  Panel_StartTrickEffect(panel);
}

void Panel_StartTrickEffect(Panel* panel) {
  panel->mRefreshPending = 1;
  ZV_ASSERT(panel->mStackCount != 0, "Why wouldn't there be a trick here?");
  if (panel->mStackCount == 0) return;
  Panel_RefreshMessage(panel);
}

void Panel_TweakTrick(Panel* panel, int32_t points) {
  if (panel == nullptr || panel->mStackCount == 0) return;
  PanelTrick& top = panel->mStack[panel->mStackCount - 1];
  top.mPoints = Cut32(int64_t(top.mPoints) + points);
  Panel_RefreshMessage(panel);
}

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

int32_t Panel_GetTrickPoints(const Panel* panel) {
  if (panel == nullptr) return 0;
  int64_t total = 0;
  for (int32_t i = 0; i < panel->mStackCount; i++) {
    const PanelTrick& e = panel->mStack[i];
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
  if (s != nullptr && s->mHalfTurns != 0) {
    if (s->mPerfect) total = total * 150 / 100;
    if (s->mSloppy) total = total * 75 / 100;
  }
  return Cut32(total);
}

int32_t Panel_GetComboScore(const Panel* panel) {
  if (panel == nullptr) return 0;
  return Cut32(int64_t(Panel_GetTrickPoints(panel)) * Panel_ComboMultiplier(panel->mStackCount) / 2);
}

void Panel_LandCombo(Panel* panel) {
  if (panel == nullptr) return;
  panel->mMessageNext = 0;
  panel->mRefreshPending = 0;
  if (panel->mStackCount == 0) return;
  panel->mTricksLanded = uint16_t(panel->mTricksLanded + panel->mStackCount);
  const uint32_t v = uint32_t(Panel_GetComboScore(panel));
  panel->mLandedTotal += v;
  panel->mLastComboScore = v;
  if (v > panel->mBestComboScore) {
    panel->mBestComboScore = v;
    panel->mBestComboTricks = uint16_t(panel->mStackCount);
    std::memcpy(panel->mBestComboText, panel->mLines, sizeof panel->mLines);
  }
  panel->mStackCount = 0;
  panel->mFlashTime = Career.mScoreDisplay ? 40 : 0;
  if ((GameMode == GAMEMODE_PRACTICE || GameMode == GAMEMODE_SKATE) && panel->mLastComboScore != 0)
    panel->mShownScore = 0;
}

void Panel_BailCombo(Panel* panel) {
  if (panel == nullptr) return;
  panel->mBails = uint16_t(panel->mBails + 1);
  if (panel->mRefreshPending) {
    panel->mRefreshPending = 0;
    panel->mMessageNext = 1;
  }
  if (GameMode != GAMEMODE_PRACTICE && GameMode != GAMEMODE_SKATE) {
    for (int32_t i = 0; i < panel->mStackCount; i++) {
      const PanelTrick& e = panel->mStack[i];
      Mech_RemoveFromHistory(e.mName, e.mSwitch + 2 * e.mSpin);
    }
  }
  panel->mStackCount = 0;
}

void Panel_ClearTrickFlags(Panel* panel) {
  if (panel != nullptr) panel->mSpinShown = 0;
}

void Panel_RefreshMessage(Panel* panel) {
  if (panel == nullptr) return;
  for (char* line : panel->mLines) line[0] = '\0';
  panel->mTrickFontScale = (PlayerCount == 1 || GameMode == GAMEMODE_HORSE) ? 3008 : 2368;
  if (panel->mStackCount == 0) return;
  CVesk* s = panel->mOwner;
  PanelTrick& top = panel->mStack[panel->mStackCount - 1];
  if (s != nullptr && top.mKind == PANEL_AIR && top.mSpin != s->mHalfTurns) {
    const bool vert = s->mPhysicsState == PHYS_VERT || s->mPrevPhysicsState == PHYS_VERT;
    if (!(vert && s->mHalfTurns <= 1 && Panel_SumSpins(panel) <= 0)) top.mSpin = s->mHalfTurns;
  }
  char prefix[64] = "";
  if (s != nullptr && s->mPerfect) {
    Join(prefix, sizeof prefix, {"~", UiTextTable[UITEXT_PERFECT], "]"});
  } else if (s != nullptr && s->mSloppy) {
    Join(prefix, sizeof prefix, {"|", UiTextTable[UITEXT_SLOPPY], "]"});
  }
  char prefixGap[96];
  Join(prefixGap, sizeof prefixGap, {prefix, " ... + "});
  int32_t k = 2;
  int32_t w = PANEL_LINE_WIDTH;
  for (int32_t i = panel->mStackCount - 1; i >= 0; i--) {
    const PanelTrick& e = panel->mStack[i];
    char* line = panel->mLines[k];
    ZV_ASSERT(std::strlen(e.mName) + std::strlen(line) < size_t(TEMP_BUFFER), "TEMP BUFFER TOO SMALL");
    const int32_t spin = Panel_GetEntrySpin(panel, i);
    char t[TEMP_BUFFER];
    if (spin != 0) {
      std::snprintf(t, sizeof t, "%d %s", int(e.mSpin * 180), e.mName);
    } else {
      Join(t, sizeof t, {e.mName});
    }
    if (i != panel->mStackCount - 1) {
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
    k -= 1;
    if (k < 0) {
      char old[PANEL_LINE];
      SetLine(old, panel->mLines[0]);
      char more[TEMP_BUFFER];
      Join(more, sizeof more, {"... + ", old});
      SetLine(panel->mLines[0], more);
      k = 0;
      break;
    }
    const char* plus = panel->mStackCount > 1 ? " +" : "";
    char next[TEMP_BUFFER];
    if (spin != 0) {
      std::snprintf(next, sizeof next, "%d %s%s", int(e.mSpin * 180), e.mName, plus);
    } else {
      Join(next, sizeof next, {e.mName, plus});
    }
    SetLine(panel->mLines[k], next);
  }
  if (prefix[0] != '\0') {
    char withPrefix[TEMP_BUFFER];
    Join(withPrefix, sizeof withPrefix, {prefix, " ", panel->mLines[k]});
    SetLine(panel->mLines[k], withPrefix);
  }
}

int32_t Panel_GotSkateLetter(int32_t n) {
  LetterDisplayTime = 40;
  CVesk* first = PlayerSkaters[0];
  if (first == nullptr) return 0;
  if (n >= 0 && n < 5) first->mPanel.mLetters[n] = 1;
  for (uint8_t l : first->mPanel.mLetters) {
    if (!l) return 0;
  }
  return 1;
}

int32_t Panel_HasSecondSkater() { return MechList != nullptr && MechList->mNext != nullptr ? 1 : 0; }

void Panel_PickRandomMessage(Panel* panel, int32_t messages) {
  if (panel == nullptr || messages <= 0) return;
  panel->mRandomMessage = Utils_Rand(messages) + 1;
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
    p.mLandedTotal = 0;
    return;
  }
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
  if (shown > 0x70000000u) shown = 0;
  p.mShownScore = int32_t(shown);
}

void Panel_DrawAll() {
  if (!CheatPanelOn) return;
  for (CItem* b = MechList; b != nullptr; b = b->mNext) {
    CVesk* s = static_cast<CVesk*>(b);
    if (GamePaused) break;
    if (s->mPanel.mFlashTime > 0) s->mPanel.mFlashTime--;
    Panel_UpdateSwitchStance(s);
    Panel_CountScore(s);
  }
}
