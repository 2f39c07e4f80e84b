// The score panel of a player skater: shown score, banked total, trick stack.
#pragma once
#include <cstdint>

class CVesk;

struct Panel {
  CVesk* mOwner;
  int32_t mPlayer;      // 0 for the head of MechList, else 1
  int32_t mScore;       // the shown score
  int32_t mTotal;       // the banked run total
  int32_t mStackCount;  // entries on the trick stack
};

void Panel_Init(Panel* panel, CVesk* owner);
void Panel_AddTrick(Panel* panel, const char* name, int32_t points, int32_t type, int32_t sign, int32_t flags);
void Panel_TweakTrick(Panel* panel, int32_t points);
void Panel_LandCombo(Panel* panel);
void Panel_BailCombo(Panel* panel);
void Panel_RefreshMessage(Panel* panel);
void Panel_ClearTrickFlags(Panel* panel);
int32_t Panel_GetComboScore(const Panel* panel);
int32_t Panel_GetGroupSpin(const Panel* panel);
