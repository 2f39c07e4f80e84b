// Until the scoring exists the panel keeps no stack: tricks score nothing.
#include "game/skater/panel.h"

void Panel_Init(Panel* panel, CVesk* owner) {
  if (panel == nullptr) return;
  *panel = Panel{};
  panel->mOwner = owner;
}
void Panel_AddTrick(Panel*, const char*, int32_t, int32_t, int32_t, int32_t) {}
void Panel_TweakTrick(Panel*, int32_t) {}
void Panel_LandCombo(Panel*) {}
void Panel_BailCombo(Panel*) {}
void Panel_RefreshMessage(Panel*) {}
void Panel_ClearTrickFlags(Panel*) {}
int32_t Panel_GetComboScore(const Panel*) { return 0; }
int32_t Panel_GetGroupSpin(const Panel*) { return 0; }
