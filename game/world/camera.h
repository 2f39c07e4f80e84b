// The game camera: a body on CameraList that follows its skater.
#pragma once
#include <cstdint>

#include "game/engine/item.h"

class CVesk;

// Nonzero while the debug free-look mode is on; the game clock holds then.
extern uint32_t ClockHold;

constexpr int32_t CAMERA_MODE_FOLLOW = 1;

class CCamera : public CBody {
 public:
  explicit CCamera(CVesk* target);
  ~CCamera() override;
  void AI() override;

  CVesk* mTarget = nullptr;
  int32_t mMode = CAMERA_MODE_FOLLOW;
};

// The follow distance of the camera: units behind the skater and above it.
constexpr int32_t CAMERA_BEHIND = 290;
constexpr int32_t CAMERA_ABOVE = 108;

void Camera_SetMode(CCamera* camera, int32_t mode);
// 1 while the first camera of CameraList shows a competition.
int32_t Camera_CompetitionMode();
