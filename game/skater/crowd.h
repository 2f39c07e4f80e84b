// The crowd: a looped ambience whose left and right volumes drift, and its
// reactions to landed combos and crashes.
#pragma once
#include <cstdint>

struct CrowdState {
  int32_t mVoice = -1;
  int32_t mLeft = 0, mRight = 0;
  int32_t mTargetLeft = 0, mTargetRight = 0;
  int32_t mPendingCheers = 0;
};
extern CrowdState Crowd;

void CrowdSfx_Start();
void CrowdSfx_Stop();
void CrowdSfx_Update();
void CrowdSfx_PlayScaledReaction(int32_t points);
void CrowdSfx_PlayScoreReaction(int32_t score);
void CrowdSfx_PlayCheer(int32_t speed);
void CrowdSfx_PlayPendingCheer(int32_t volume);
void CrowdSfx_Null();
// Moves value 100 toward target (onto it when nearer); 0 when it was there.
int32_t CrowdSfx_Drift(int32_t* value, int32_t target);
