#include "game/skater/crowd.h"

#include "game/engine/sfx.h"
#include "game/engine/utils.h"
#include "game/skater/roster.h"
#include "game/skater/skaterdata.h"
#include "game/world/main.h"
#include "pc/debug.h"

CrowdState Crowd;

namespace {

bool CrowdLevel() { return LevelIndex >= 0 && LevelIndex < NUM_LEVELS && LevelTable[LevelIndex].mCrowd != 0; }
bool CareerCrowd() { return CrowdLevel() && GameMode == GAMEMODE_CAREER; }
bool OnePlayerCrowd() { return CrowdLevel() && PlayerCount == 1; }
int32_t Min16384(int64_t v) { return v > 16384 ? 16384 : int32_t(v); }
int32_t Clamp(int64_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : int32_t(v); }

}  // namespace

int32_t CrowdSfx_Drift(int32_t* value, int32_t target) {
  if (*value == target) return 0;
  const int32_t d = target - *value;
  if (d <= 100 && d >= -100)
    *value = target;
  else
    *value += d > 0 ? 100 : -100;
  return 1;
}

void CrowdSfx_Start() {
  if (!CareerCrowd()) return;
  Crowd.mPendingCheers = 0;
  Crowd.mVoice = SFX_Play(44, 0, 0);
  Debug_Printf("Pitch = %d \n", SFX_GetVoicePitch(Crowd.mVoice));
  Crowd.mLeft = Crowd.mRight = Crowd.mTargetLeft = Crowd.mTargetRight = 0;
}

void CrowdSfx_Stop() {
  if (!CareerCrowd()) return;
  if (Crowd.mVoice != -1) SFX_StopVoice(Crowd.mVoice);
  Crowd.mVoice = -1;
}

void CrowdSfx_Update() {
  if (!CareerCrowd()) return;
  if (Crowd.mVoice != -1) {
    int32_t moved = CrowdSfx_Drift(&Crowd.mLeft, Crowd.mTargetLeft);
    if (!moved) moved = CrowdSfx_Drift(&Crowd.mRight, Crowd.mTargetRight);
    if (!moved) {
      if (Utils_Rand(30) == 0) {
        Crowd.mTargetLeft = Utils_Rand(8192);
        Crowd.mTargetRight = Utils_Rand(8192);
      }
    } else {
      SFX_SetVoiceVolumes(Crowd.mVoice, Crowd.mLeft * 2 / 3, Crowd.mRight * 2 / 3);
    }
  }
  if (Crowd.mPendingCheers > 0 && Utils_Rand(50) == 0) {
    CrowdSfx_PlayPendingCheer(Crowd.mPendingCheers * 8192);
    Crowd.mPendingCheers--;
  }
}

void CrowdSfx_PlayScaledReaction(int32_t points) {
  if (points == 0 || !OnePlayerCrowd()) return;
  if (Level_IsCompetition(LevelIndex) && points > 15000) SFX_Play(222, Min16384(int64_t(points) * 2048 / 6250), 0);
  if (GameMode != GAMEMODE_CAREER) return;
  if (Crowd.mPendingCheers) {
    if (points < 100)
      Crowd.mPendingCheers--;
    else
      Crowd.mPendingCheers = 0;
  }
  const int32_t v = Min16384(int64_t(points) * 16384 / 10000);
  const int32_t picked = Utils_Rand(2) ? 285 : 48;
  if (v >= 2049) {
    SFX_Play(picked, v, 0);
    SFX_Play(46, v, 0);
    if (points >= 8000) SFX_Play(49, v, 0);
  } else if (points >= 400) {
    SFX_Play(46, v * 4, 0);
  }
}

void CrowdSfx_PlayScoreReaction(int32_t score) {
  if (!OnePlayerCrowd()) return;
  if (Level_IsCompetition(LevelIndex) && score > 15000) SFX_Play(223, Min16384(int64_t(score) * 2048 / 6250), 0);
  if (GameMode != GAMEMODE_CAREER) return;
  Crowd.mPendingCheers = score < 100 ? Crowd.mPendingCheers + 2 : 0;
  const int64_t raw = int64_t(score) * 16384 / 5000;
  const int32_t v = Clamp(raw, 4096, 16384);
  if (raw >= 4096) SFX_Play(46, v / 2, 0);
  SFX_Play(Utils_Rand(2) ? 50 : 47, v, 0);
}

void CrowdSfx_PlayCheer(int32_t speed) {
  if (!CareerCrowd()) return;
  Crowd.mPendingCheers++;
  SFX_Play(49, Clamp(int64_t(speed) * 16384 / 80, 2048, 16384), 0);
}

void CrowdSfx_PlayPendingCheer(int32_t) {
  if (!CareerCrowd()) return;
  Utils_Rand(20);
  Utils_Rand(20);
  // The console's cheer went through a silent entry: a pending cheer is quiet.
  SFX_ReturnZero(50);
}

void CrowdSfx_Null() {}
