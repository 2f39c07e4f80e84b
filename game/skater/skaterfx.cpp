// The skater's lighting, shadow, water and blood effects. Until they exist the
// skater keeps its level light and draws the shadow of its body.
#include "game/skater/mech.h"

void CVesk::CheckWaterSplash() {}

void CVesk::FindGround() {
  mShadowPos = mPos;
  mShadowNormal = {0, -4096, 0};
}

void CVesk::UpdateGroundLight(const CollisionLine*) {}

void CVesk::ApplyLightTint() {}
