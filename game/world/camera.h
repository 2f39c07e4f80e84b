// The game camera, and the second seeded random generator.
#pragma once
#include <cstdint>

#include "game/engine/item.h"

class CVesk;

// Nonzero while the debug free-look mode is on; the game clock holds then.
extern uint32_t ClockHold;

constexpr int32_t CAMERA_MODE_FOLLOW = 1;
// Until the camera modes exist the camera hangs this many units behind its
// skater and above it.
constexpr int32_t CAMERA_BEHIND = 290;
constexpr int32_t CAMERA_ABOVE = 108;

// The camera of a skater, linked into CameraList. Until the camera modes
// exist it follows its skater from behind and holds the settings the trigger
// commands write.
class CCamera : public CBody {
 public:
  explicit CCamera(CVesk* target = nullptr);
  ~CCamera() override;
  void AI() override;

  void Reset();
  void SetMode(int32_t mode);
  void SetSideFeelers(int32_t value);
  void SetSideFeelers2(int32_t value);
  void SetSidePush(int32_t value);
  void SetSideValue2(int32_t value);
  void SetParamTransition(int32_t value, int32_t frames);

  CVesk* mTarget = nullptr;
  int32_t mMode = CAMERA_MODE_FOLLOW;
  int16_t mPitchBySpeedY = 0;
  int16_t mHeightBySpeedY = 0;
  CBody* mTripod = nullptr;
  CBody* mLookBody = nullptr;
  int32_t mYawOffset = 0;
};

void Camera_SetMode(CCamera* camera, int32_t mode);
// 1 while the first camera of CameraList shows a competition.
int32_t Camera_CompetitionMode();

// The generator of the competitions, the logos and the save-name letters:
// the engine's algorithm on a state of its own.
void Rand_Seed(int32_t seed);
// Next value in 0..n-1.
int32_t Rand_Range(int32_t n);
// Seeded at start-up.
constexpr int32_t RAND_STARTUP_SEED = 652973;
