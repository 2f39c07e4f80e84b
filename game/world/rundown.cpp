// The end of a run: the skaters come to rest, step off and wait while the
// cameras circle them, then the end-of-level menu opens; the two-player
// result counters; the pads kept quiet meanwhile.
#include "game/engine/music.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/frontend/front.h"
#include "game/skater/mech.h"
#include "game/skater/physics.h"
#include "game/skater/tag.h"
#include "game/skater/video.h"
#include "game/world/camera.h"
#include "game/world/main.h"
#include "pc/debug.h"

int32_t RunOverState = 0;
int32_t RunOverCountdown = 0;
int32_t RunOverSpin = 0;
int32_t ResultWins[2] = {}, ResultLosses[2] = {}, ResultStreak[2] = {}, ResultBest[2] = {};

namespace {

bool AtRest(const CVesk* s) {
  return s->mPhysicsState == PHYS_STOPPED || (s->mPhysicsState == PHYS_GROUND && s->mInManual == 0);
}

bool AllAtRest() {
  for (const CVesk* s : PlayerSkaters)
    if (s != nullptr && !AtRest(s)) return false;
  return true;
}

// Points landed but not yet counted into the shown score.
uint32_t PendingPoints(const CVesk* s) { return s->mPanel.mLandedTotal; }

}  // namespace

void Main_UpdateScoreCounters() {
  Redbook_ResetVolume();
  // The two skaters' scores of a run: in graffiti the tag counts the panels
  // show; in tag a win for the skater who is not it when the run ends.
  // Other modes leave the counters alone.
  CVesk* a = PlayerSkaters[0];
  CVesk* b = PlayerSkaters[1];
  if (a != nullptr && b != nullptr && (GameMode == GAMEMODE_GRAFFITI || GameMode == GAMEMODE_TAG)) {
    int32_t score[2], best[2];
    if (GameMode == GAMEMODE_GRAFFITI) {
      score[0] = best[0] = a->mGraffitiTags;
      score[1] = best[1] = b->mGraffitiTags;
    } else {
      score[0] = Tag_Winner() == a ? 1 : 0;
      score[1] = 1 - score[0];
      best[0] = int32_t(uint32_t(a->mPanel.mShownScore) + a->mPanel.mLandedTotal);
      best[1] = int32_t(uint32_t(b->mPanel.mShownScore) + b->mPanel.mLandedTotal);
    }
    if (score[0] != score[1]) {
      const int32_t w = score[0] > score[1] ? 0 : 1, l = 1 - w;
      ResultWins[w] += 1;
      ResultLosses[l] += 1;
      ResultStreak[w] = ResultStreak[w] < 0 ? 1 : ResultStreak[w] + 1;
      ResultStreak[l] = -ResultStreak[w];
      for (int32_t p = 0; p < 2; p++)
        if (best[p] > ResultBest[p]) ResultBest[p] = best[p];
    }
  }
  if (RunOverState == 0) {
    RunOverCountdown = 80;
    RunOverState = 1;
    RunOverSpin = 64;
    if (PlayerSkaters[1] != nullptr) PlayerSkaters[1]->mTurnRate = 0;
  }
}

void Main_IdleAnims() {
  if (!AllAtRest()) return;
  if (RunOverState == 1) {
    for (CVesk* s : PlayerSkaters) {
      if (s == nullptr || s->mPhysicsState != PHYS_STOPPED) continue;
      if (s->mAnim == 0) {
        Debug_Printf("Running ANIM_STEPOFFBOARD\n");
        s->PlayAnim(93);
      } else if ((s->mAnim == 93 || s->mAnim == 95) && s->mAnimDone) {
        Debug_Printf("Running ANIM_BORED\n");
        s->PlayAnim(95);
      }
    }
  }
  if (GameMode == GAMEMODE_HORSE && RunOverState == 1 && RunOverCountdown < 60 &&
      (PadRecords[0].buttons[PAD_CROSS].held || PadRecords[1].buttons[PAD_CROSS].held))
    RunOverCountdown = 1;
  if (RunOverState != 1) return;
  RunOverCountdown -= 1;
  if (RunOverCountdown > 0) return;
  Video_CloseStreams();
  if (GameMode != GAMEMODE_HORSE) {
    bool waiting = false;
    for (int32_t i = 0; i < 2; i++) {
      CVesk* s = PlayerSkaters[i];
      if (s == nullptr || PendingPoints(s) == 0) continue;
      waiting = true;
      const PadRecord& pad = PadRecords[i];
      bool held = false;
      for (int32_t b = 0; b <= 3; b++) held = held || pad.buttons[b].held != 0;
      if (held) {
        s->mPanel.mShownScore = int32_t(uint32_t(s->mPanel.mShownScore) + s->mPanel.mLandedTotal);
        s->mPanel.mLandedTotal = 0;
      }
    }
    if (waiting) {
      // Held at the end until the points are banked, without the spin.
      RunOverCountdown = 1;
      RunOverSpin = 0;
      return;
    }
  }
  for (CVesk* s : PlayerSkaters) {
    if (s == nullptr) continue;
    for (int32_t& v : s->mLoopVoices) {
      if (v >= 0) SFX_StopVoice(v);
      v = -1;
    }
  }
  RunOverState = 0;
  Front_SwitchOnEndLevelMenu();
}

void Main_CheckPause() {
  if (RunOverState != 1 || GamePaused) return;
  for (int32_t i = 0; i < 2; i++) {
    const CVesk* s = PlayerSkaters[i];
    if (s == nullptr || !(s->mPhysicsState == PHYS_GROUND || s->mPhysicsState == PHYS_STOPPED) || s->mInManual)
      continue;
    // The skater is stopped by its brake; the grab button stays as it is.
    const uint8_t grab = PadRecords[i].buttons[PAD_CIRCLE].held;
    Pad_Reset(i);
    PadRecords[i].buttons[PAD_CIRCLE].held = grab;
    PadRecords[i].buttons[PAD_DOWN].held = 1;
  }
}

void Main_SpinCameras() {
  if (GamePaused || GameMode == GAMEMODE_HORSE || RunOverState != 1 || RunOverCountdown >= 40 || !AllAtRest())
    return;
  for (CVesk* s : PlayerSkaters)
    if (s != nullptr && s->mCamera != nullptr) s->mCamera->mYawOffset += RunOverSpin;
}
