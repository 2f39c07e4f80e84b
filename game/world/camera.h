// The game camera: the follow, tripod, fixed, competition and death modes,
// shake and lens changes, the view record it publishes each frame, the
// stored camera positions, and the second seeded random generator.
#pragma once
#include <cstdint>

#include "game/engine/item.h"
#include "game/engine/vector.h"
#include "pc/matrix.h"

class CVesk;

// Nonzero while the debug free-look mode is on; the game clock holds then.
extern uint32_t ClockHold;

// Camera modes.
constexpr int32_t CAMERA_MODE_FOLLOW = 1;
constexpr int32_t CAMERA_MODE_TRIPOD = 2;
constexpr int32_t CAMERA_MODE_COMPETITION = 23;
constexpr int32_t CAMERA_MODE_DEATH = 24;
constexpr int32_t CAMERA_MODE_BIG_AIR = 25;

// Item kind word of a camera.
constexpr uint32_t CAMERA_ITEM_KIND = 99;

// Frames of the competition fly-in and of the death-camera sweep.
constexpr int32_t CAMERA_SHOW_FRAMES = 130;
constexpr int32_t CAMERA_DEATH_FRAMES = 30;

struct CameraPreset {
  int16_t height, pitch, distance;
  const char* name;
};
constexpr int32_t NUM_CAMERA_PRESETS = 5;
extern const CameraPreset CameraPresetTable[NUM_CAMERA_PRESETS];
extern int32_t CamPresetIndex;
// The live preset: set from the view toggle by the render step each frame.
extern int32_t CamPresetHeight, CamPresetPitch, CamPresetDistance;
// Rebuilt from the live preset by every camera update; the follow logic adds
// to them during the frame. CamDistance in whole units, CamPitch an angle,
// CamOffset a 20.12 vector.
extern int32_t CamDistance, CamPitch;
extern CVector CamOffset;

enum EShakeType : int32_t { SHAKE_HEAVY = 0, SHAKE_ROLL = 1, SHAKE_LIGHT_ROLL = 2 };
struct CameraShake {
  int16_t amp[3];  // about X, Y and Z, angle units
  uint8_t decay[3];
  int16_t speed[3];  // angle units per game frame
};
extern CameraShake CamShakePreset[3];

extern int32_t CameraCount;
// Viewport of the camera being updated; the renderers read it.
extern int32_t CurViewport;

// What a camera publishes for its viewport each frame: eye and look point
// in whole units, and the view matrix (camera to world, columns X, Y, Z; the
// translation is the eye).
struct CameraViewRecord {
  int32_t eye[3];
  int32_t look[3];
  MatrixRecord matrix;
};
constexpr int32_t NUM_CAMERA_VIEWS = 2;
extern CameraViewRecord CameraViews[NUM_CAMERA_VIEWS];

// A stored camera position relative to a body, with interpolation.
class CamPos : public CClass {
 public:
  CamPos();
  // Rotation x, y, z, w (normalised), distance and offset in whole units.
  CamPos(int16_t rx, int16_t ry, int16_t rz, int16_t rw, int16_t distance, int16_t ox, int16_t oy, int16_t oz);
  ~CamPos() override;

  void Evaluate();
  // t a 12-bit fraction below 4096.
  static void Interpolate(CamPos& a, CamPos& b, int32_t t, CamPos& out);
  void BuildMatrix();
  void GetMatrix(MatrixRecord& out) const;
  void GetPosition(int32_t out[3]) const;
  void GetSpareVector(CVector& out) const;

  uint8_t mTrack = 0;
  CBody* mBody = nullptr;
  CVector mBase{};
  uint8_t mRelative = 0;
  CQuat mRotation{0, 0, 0, 4096};
  CVector mOffset{};
  int16_t mDistance = 0;
  CQuat mSpareRotation{0, 0, 0, 4096};
  CVector mSpareVector{};
  CBody* mLookBody = nullptr;
  CVector mSpareVector2{};
  CQuat mResultRotation{0, 0, 0, 4096};
  int32_t mResultPos[3] = {};
  MatrixRecord mMatrix{};
};

// An animated parameter bound to a frame counter; the camera's only holds
// an identity orientation.
template <typename T>
struct AnimParam {
  T value{};
  const uint32_t* frames = nullptr;
};

class CCamera : public CBody {
 public:
  explicit CCamera(CBody* tripod, uint16_t viewport = 0);
  ~CCamera() override;
  void AI() override;

  void SetMode(int32_t mode);
  int32_t IsCompetitionMode() const;
  void SetCompetitionMode();
  void SetTripod(CBody* body);
  void Reset();
  void Snap();
  void Shake(const CVector* position, int32_t type);
  void SetParamTransition(int32_t value, int32_t frames);
  int32_t GetLens() const;
  void UpdateViewport();
  void SetSideFeelers(int32_t value);
  void SetSideFeelers2(int32_t value);
  void SetSidePush(int32_t value);
  void SetSideValue2(int32_t value);

  void FollowUpdate();
  void TripodUpdate();
  void FollowLogic(int32_t rate);
  void FollowPosition();
  void CompetitionCam();
  void DeathCam();
  // The follow rate of the frame (clears a pending reset).
  int32_t ChooseRate();
  void SaveFeeler(int32_t i);
  int32_t GetFeeler(int32_t i) const;

  uint16_t mViewport = 0;
  CamPos mCamPos[4];
  CBody* mTripod = nullptr;
  uint8_t mTrackTripod = 0;
  CVector mPrevTarget{};
  uint8_t mSnap = 0;
  CVector mTarget{};
  CBody* mLookBody = nullptr;
  uint8_t mTrackLook = 0;
  CVector mPrevLook{};
  CVector mLook{};
  int32_t mLens = 12;
  int16_t mLensFrames = 0;
  int32_t mLensStep = 0;
  uint8_t mRampHold = 0;
  int16_t mPitchBySpeedY = 0;
  int16_t mHeightBySpeedY = 0;
  CQuat mOrient{0, 0, 0, 4096};
  CQuat mDesired{0, 0, 0, 4096};
  CQuat mPrevOrient{0, 0, 0, 4096};
  CQuat mHeldOrient{0, 0, 0, 4096};
  uint8_t mHolding = 0;
  uint8_t mResetPending = 0;
  int32_t mSideFeelers = -1;
  int32_t mSideFeelers2 = -1;
  int16_t mSidePush = 512;
  int16_t mSideValue2 = 784;
  int16_t mDropSide = 1384;
  int16_t mShakeAmp[3] = {};
  uint8_t mShakeDecay[3] = {};
  int16_t mShakeSpeed[3] = {};
  int32_t mMode = CAMERA_MODE_FOLLOW;
  uint32_t mFrames = 0;
  AnimParam<CQuat> mAnimOrient{};
  int16_t mFeeler[5] = {};
  int16_t mPrevFeeler[5] = {};
  uint8_t mProbePhase = 0;
  int32_t mProbeCycle = 0;
  int32_t mGroundDist = 0;
  int32_t mShowFrame = 0;
  uint8_t mShowSkip = 0;
  CVector mShowEnd{};
  int32_t mDeathFrame = 0;
  CVector mDeathEnd{}, mDeathStart{};
  CQuat mDeathFrom{0, 0, 0, 4096}, mDeathTo{0, 0, 0, 4096};
  int32_t mYawOffset = 0;
  CVector mHeading{}, mPrevHeading{};
  int32_t mDistance = 0;
  uint8_t mRamp = 0;
  int32_t mAirFrames = 0;
  int32_t mSettle = 0;
  int32_t mAirSpeed = 0;
  int32_t mResetCount = 0;
  int32_t mSinceRamp = 1000;
  int32_t mLiftAccum = 0, mLiftFrames = 0;
  int32_t mRampCount = 0;
  CVector mRawHeading{0, 0, 4096};
  uint32_t mSpeedMph = 0;
  int32_t mSpeedHistory[6] = {};
  CVector mEyeOffset{};
  CQuat mViewOrient{0, 0, 0, 4096};
  CVector mWallEye{};
  int32_t mLooseFrames = 0;
  uint32_t mItemKind = CAMERA_ITEM_KIND;

 private:
  void BuildBasis(const CVector& up);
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
