// The player skater: the world object a player steers through a level, with
// every field the physics, the trick code, the panel and the replay share.
#pragma once
#include <cstdint>

#include "game/engine/item.h"
#include "game/engine/pad.h"
#include "game/skater/panel.h"
#include "game/skater/roster.h"
#include "game/world/dust.h"
#include "pc/matrix.h"

class CCamera;
struct CollisionLine;

constexpr int32_t VESK_MAX_PARTS = 32;
// Render order of the board.
constexpr int32_t VESK_BOARD_ORDER = 16;
// Super-flag bits: bit 0 draws from mMatrix, bit 1 mirrors the model.
constexpr uint32_t VESK_SUPER_MATRIX = 1;
constexpr uint32_t VESK_MIRRORED = 2;

constexpr int32_t VESK_GAP_SLOTS = 20;
constexpr int32_t VESK_BUTTON_RING = 32;
constexpr int32_t VESK_TRICK_ITEMS = 40;
constexpr int32_t HISTORY_SIZE = 100;

// Stats, in tenths of a stat point.
enum : int32_t {
  STAT_AIR = 0,
  STAT_HANG_TIME = 1,
  STAT_OLLIE = 2,
  STAT_SPEED = 3,
  STAT_SPIN = 4,
  STAT_LANDING = 5,
  STAT_SWITCH = 6,
  STAT_RAIL_BAL = 7,
  STAT_LIP_BAL = 8,
  STAT_MANUALS = 9,
};

struct GapSlot {
  int32_t mEndChecksum;  // 0: the slot is free
  int32_t mGapRow;
};

// A gap waiting for the grind or the manual to last: its row and the trigger
// node whose links it pulses; row -1 for none.
struct PendingGap {
  int32_t mRow;
  int32_t mNode;
};

struct ButtonRingEntry {
  int32_t mCode;  // 0: empty or consumed
  int32_t mTime;
  int32_t mPressed;  // 1 a press, 0 a release
};

struct HistoryEntry {
  uint32_t mHash;
  int16_t mCount;
};

class CVesk : public CSuper {
 public:
  CVesk();
  ~CVesk() override;

  void OnSuspend() override;
  int32_t Kill() override;
  void AI() override;
  int32_t Hit(int32_t damage, const CVector* direction, CBody* source) override;
  void OnTouchBaddy();

  void BindModel(const char* fileName);
  void ReadAnalogAxes();
  void SetPanelPlayer(int32_t player);

  // Orientation helpers.
  void ResetOrientation();
  void SaveMatrix();
  void LoadMatrix();
  void MatrixToAngles();
  int32_t FlipDirection();
  void StopSpin();
  void ApplyTrickRotation();
  void RestoreTrickRotation();

  int32_t GetStat(int32_t stat);
  void InitDeckStats();
  // Render id (0..18) whose render-order entry is `order`; 0 when none.
  int32_t GetPartIndex(int32_t order);

  // Physics main loop and state machine.
  void MainPhysicsLoop();
  void SetPhysicsState(int32_t state);
  void DoPhysicsByState();
  void UberFrig(int32_t x, int32_t y, int32_t z, const char* message);
  void CheckTriggerZones();
  void CheckTimeLimit();
  void StepFlipRotation();
  void DoBailDrag();
  void CheckUpright();
  void StraightenUp();
  void ChooseVertAir(CollisionLine* hit);
  void LeaveRail();
  void TickGrindPoints();
  void EmitGrindSparks();
  int32_t GetPadDirection();

  // Ground.
  void DoPhysicsOnGround();
  void DoPushing();
  void DoBraking();
  void StepAirTurn();
  void SlopeSteer(int32_t strength);
  void MoveTo(int32_t x, int32_t y, int32_t z);
  void CheckSideWalls();
  int32_t Bounce(int32_t side, int32_t distance, int32_t bump);
  void BounceOffWall(const CSVector& n, int32_t bumpAngle);
  void CheckStepOff();
  void ToggleNollie();
  void TerrainEffects();
  void OnVertLaunch();

  // Manuals.
  void StartPendingManual(int32_t resetSpin);
  void DoManualBalance();
  void EndManual();

  // Steering, jumps and drops.
  void Ollie();
  void ResetUpright();
  void IntegrateRotation();
  void RotateAboutUp(int32_t angle, int32_t carryVelocity, int32_t velocityOffset = 0);
  void UpdateTurnAnim();
  void PlaySlideSound();
  void LimitSpeed();
  void CollidePlayers();
  void RollOffEdge();
  int32_t ChargeLimit();
  // Upward (negative) speed of a take-off with the given charge; the ollie
  // stat's form when ollieForm is set, whatever the ground.
  int32_t JumpSpeed(int32_t charge, int32_t ollieForm);
  void TakeOff();
  void StepAxisRotation();
  // Spin steps of the spin buttons; true while some remain (no steering).
  bool StepSpinSteps();
  void StepFlipInput();
  void TrackGrindButton();

  // Air, landing and bails.
  void DoPhysicsInAir();
  void AlignToSurface();
  void ResolvePendingFlips();
  void Bail(int32_t type, int32_t nextType);
  void CheckBigDrop(const CSVector& n);
  void CheckLandUpsideDown(const CSVector& n);
  void BailIfTrickUnfinished();

  // Trick bookkeeping and the animation calls.
  void ResetTrickState();
  void AddTrick(const char* name, int32_t points, int32_t type, int32_t flags);
  void TweakTrick(int32_t rate);
  void LandCombo();
  void DropCombo();
  void CancelCombo();
  int32_t CountHalfTurns();
  int32_t GetBalanceTolerance();
  void AddTrickItem(CItem* item);
  void Vibrate(int32_t strength, int32_t on, int32_t frames);
  void PlayAnim(int32_t anim);
  void PlayAnimFrom(int32_t anim, int32_t first);
  void PlayAnimRange(int32_t anim, int32_t first, int32_t last);
  void PlayAnimEx(int32_t anim, int32_t first, int32_t last, int32_t then);

  // Trick scripts, pad tricks, rails, lips.
  void StartTrickScript(uint32_t script);
  void DoPadTricks();
  void StepRailType();
  void TryGrind();
  // Puts the skater on the proposed rail; vert when it climbs a vert face.
  void StartGrind(int32_t vert);
  void StartGrindTrick(int32_t n);
  void DoPhysicsOnRail();
  void RailTrickOb(int32_t node);
  // The rail gap of a lip trick: the gap of the trick object a rail node
  // before the lip links to.
  void WalkRailNodes();
  void PlayRailExitSound();
  void Handplant();
  void DoPhysicsOnWall();
  void DoFootplant();
  void DoPhysicsOnLip();

  // Effects.
  void CheckWaterSplash();
  void FindGround();
  // A blood splat of `amount` drops from the head (part 0 and others) or
  // the body (part 1), asked for now and emitted by the next drawn frame.
  void RequestBloodSplat(int32_t part, int32_t amount);
  void EmitBloodSplat();
  void UpdateGroundLight(const CollisionLine* line);
  void ApplyLightTint() override;
  // One frame of the colour fade; a new fade toward (r, g, b).
  void StepColourFade();
  void SetColourFade(int32_t r, int32_t g, int32_t b, int32_t step, int32_t nextStep);

  // Engine-facing parts of the model (drawn through the renderer).
  int32_t mSpecialParts[2] = {-1, -1};  // parts drawn with part flag 0x100; -1 none
  uint8_t mPartRemap[VESK_MAX_PARTS] = {};

  // ---- Base-class fields as the skater uses them ----
  CVector mVel{};
  CVector mAccel{};
  CVector mOldPos{};
  CVector mShadowPos{};
  CSVector mShadowNormal{};
  uint8_t mNaturalStance = 0;

  // ---- Identity and links ----
  Panel mPanel{};
  Dust mDust{};
  CCamera* mCamera = nullptr;
  CVesk* mOtherSkater = nullptr;
  CBody* mLastCar = nullptr;
  int32_t mSkaterIndex = 0;
  int32_t mPlayerIndex = 0;
  PadRecord* mPad = nullptr;
  int32_t mTimeLimitEnd = 0;

  // ---- Motion and frame history ----
  CVector mOldVel{};
  CVector mPrevPos{};
  CVector mPostFrigPos{};
  CVector mStepStartPos{};
  CVector mGravity{};
  int16_t mGravityPercent = 100;
  int32_t mSpeedCap = 0;
  int32_t mOverSpeed = 0;
  int32_t mBoostFrames = 0;
  CVector mSlopeForce{};
  int32_t mSlopeTurn = 0;
  int32_t mTeleported = 0;
  int32_t mJumpLocked = 0;
  int32_t mGrindLock = 0;

  // ---- Orientation ----
  MatrixRecord mMatrix{};
  MatrixRecord mPrevMatrix{};
  CVector mForward{}, mSide{}, mUp{};
  CVector mSmoothedNormal{};
  CSVector mGroundHitNormal{};
  int32_t mGroundTime = 0;
  MatrixRecord mSavedMatrix{};
  CVector mSavedPos{};
  int32_t mFlipTurns = 0, mFlipAngle = 0, mFlipRate = 0;

  // ---- Physics state ----
  int32_t mPhysicsState = 0;
  int32_t mPrevPhysicsState = 0;
  int32_t mVertFlag = 0;
  int32_t mAirCount = 0;
  int32_t mState3Time = 0;
  int32_t mLandTime = 0;
  int32_t mVertTilt = 0;
  int32_t mSnapAllowance = 0;
  int32_t mTerrain = 0;
  int32_t mPushHoldTime = 0;
  int32_t mPushCooldown = 0;
  int32_t mPushSoundDue = 0;
  int32_t mBrakeMode = 0;
  int32_t mStepOff = 0;
  int32_t mWallBumpTimer = 0;
  int32_t mLandTolerance = 0;
  int32_t mDropHeight = 0;
  int32_t mClimb = 0;
  int32_t mUprightTime = 0, mUprightY = 0;
  int32_t mGroundY = 0;
  GapSlot mGapSlots[VESK_GAP_SLOTS] = {};
  int32_t mSpecialMeter = 0, mSpecialActive = 0;
  int32_t mSlopeLock = 0;      // slope-steer direction lock: 0 none, 1 or 2
  int32_t mSlopeLockTime = 0;  // and its clock stamp
  int32_t mPushSoundWord = 0;  // the sound of the last push

  // ---- Manuals ----
  int32_t mInManual = 0;
  int32_t mManualTilt = 0, mManualTiltRate = 0, mManualTime = 0, mManualBonus = 0;
  int32_t mManualReleased = 0;
  CVector mManualStartPos{};
  int32_t mHeldTrick = 0;  // points per frame of the held trick (TweakTrick)
  int32_t mManualFriction = 0;
  int32_t mManualStartArg = 0;
  PendingGap mPendingManualGap{-1, -1};
  int32_t mManualCount = 0;

  // ---- Rails ----
  int32_t mOnRail = 0, mGrindFound = 0, mDontStickTimer = 0, mRegrabDelay = 0;
  int32_t mLastGrindRail = 0;
  int32_t mGrindTime = 0, mGrindBalance = 0, mGrindBalanceRate = 0, mGrindCount = 0, mGrindClock = 0;
  PendingGap mPendingGrindGap{-1, -1};
  int32_t mRegrabRail = 0;
  CVector mGrindDir{};
  // The grind search's result: best score, rail (its start node), segment
  // start node, closest point, direction sign and ledge side
  // (0 none, 1 left, 2 right).
  int32_t mGrindScore = 0, mGrindRail = 0, mGrindNode = 0;
  CVector mGrindPoint{};
  int32_t mGrindDirSign = 0, mGrindLedge = 0;
  // Left, Right and the stick centred since the grind began; which way along
  // the rail the body faces (+1 or -1); where the grind began.
  int32_t mGrindInputReleased = 0, mGrindFacing = 1;
  CVector mGrindStartPos{};
  // Where the held-trick points of the grind were last added.
  CVector mGrindPointsPos{};
  // Grinds started: two tallies kept for the statistics (nothing reads them).
  int32_t mGrindStatCounts[2] = {};

  // ---- Career progress of the run ----
  int32_t mGoalCounter = 0;
  // Gap-list rows waiting for the combo to land; -1 when none.
  int32_t mPendingGoalGap = -1, mPendingTrickGap = -1;
  // Graffiti: objects tagged and stolen.
  int32_t mGraffitiTags = 0, mGraffitiSteals = 0;

  // ---- Bails ----
  int32_t mBailing = 0, mBailType = 0, mBailCount = 0;
  int32_t mTrickBailCount = 0, mSidewaysLandCount = 0;
  int32_t mWallrideTime = 0;
  int32_t mGrindReleaseTime = 0;  // clock of the last frame the grind button was held
  int32_t mHoverFrames = 0;       // fly mode: frames the hover button has been held

  // ---- Jumps, turns and spins ----
  int32_t mOllieCharge = 0, mOllieChargeAtTakeOff = 0;
  int32_t mCrouching = 0, mOllieRequested = 0, mAirborne = 0, mAirStartFrame = 0;
  int32_t mTakeOffSpeed = 0, mTakeOffFrame = 0;
  int32_t mOllieCount = 0, mShortOllieCount = 0;
  int32_t mNollie = 0, mNolliePose = 0, mNollieTakeOff = 0, mFakieTakeOff = 0, mWallieTakeOff = 0;
  int32_t mTurnRate = 0, mAppliedTurn = 0, mTurning = 0, mBrakeTurn = 0;
  int32_t mLastNoSteerFrame = 0, mSlideSoundPlayed = 0;
  int32_t mSpinSteps = 0, mSpinAngle = 0, mHalfTurns = 0, mSpinLocked = 0, mNoSpinCount = 0;
  int32_t mPitchStep = 0;
  int32_t mAxisRate[3] = {}, mAxisLeft[3] = {}, mAxisDone[3] = {};
  int32_t mVertLipFlag = 0, mVertLipAtTakeOff = 0;
  int32_t mSlopeSteerTime = 0;
  int32_t mStraightenInAir = 0;

  // ---- Trick scripts and combos ----
  int32_t mScriptRunning = 0, mTrickInProgress = 0, mScriptEnded = 0, mTrickAdded = 0, mComboFlag = 0;
  int32_t mTricksAllowed = 0;
  uint32_t mDropScript = 0, mTakeOffScript = 0, mGrindTrickScript = 0, mGroundTrickScript = 0;
  int32_t mAirTrickCount = 0;
  int32_t mLandBailType = 0, mGrindBailType = 0;
  int32_t mBalanceTime = 0, mBalanceLimit = 0;
  int32_t mBailSlideDivisor = 0;
  int32_t mPendingFlipMark = 0, mPendingMirror = 0, mPendingTurnAround = 0;
  ButtonRingEntry mButtonRing[VESK_BUTTON_RING] = {};
  int32_t mButtonRingNext = 0;
  int16_t mScriptHold = 0;
  int32_t mScriptByte = 0;
  int32_t mSpinButtonUsed = 0, mPerfect = 0, mSloppy = 0;
  CItem* mTrickItems[VESK_TRICK_ITEMS] = {};
  int32_t mTrickItemCount = 0;
  int32_t mTrickParts[3] = {};
  int32_t mHistoryCount = 0;

  // ---- Statistics read by the trick tips ----
  int32_t mRailBailCount = 0, mRampEntryCount = 0;
  int32_t mTipStats[2] = {};

  // ---- Stats ----
  int16_t mBaseStats[NUM_STATS] = {};
  int8_t mDeckWeight = 0, mDeckSpeed = 0, mDeckDurability = 0, mDeckTurning = 0;

  // ---- Appearance and effects ----
  int32_t mLight[3] = {}, mLightTarget[3] = {}, mTint[3] = {};
  int32_t mAmbientTint = 0;
  LightRecord mLightRecord{};
  const LightRecord* mLightSource = nullptr;
  // The colour fade: the current colour, its target, the step a frame and
  // the step of the fade back out (0: none).
  uint8_t mFadeColour[3] = {}, mFadeTarget[3] = {}, mFadeStep = 0, mFadeNextStep = 0;
  // The body's colour override while the fade shows: colour and mode bits,
  // mode and strength.
  uint32_t mColourOverride = 0;
  int16_t mColourOverrideMode = 0, mColourOverrideStrength = 0;
  int32_t mBloodPending = 0, mBloodPart = 0, mBloodAmount = 0;
  int32_t mOwnShadow = 0;
  int16_t* mOwnShadowRecord = nullptr;
  uint8_t* mOwnShadowColour = nullptr;
  int32_t mShadowProbeY = 0;
  int16_t mGroundFrames = 0;
  int32_t mWallVoice = -1;
  int32_t mLoopVoices[2] = {-1, -1};
  int32_t mWindVoice = -1;
  // The terrain the rolling loop was started for, its volume and pitch
  // percentages, and the last volume and pitch given to rolling or wind.
  int32_t mRollTerrain = 0, mRollVolume = 100, mRollPitch = 100;
  int32_t mVoiceVolume = 0, mVoicePitch = 0;
  int32_t mLandSound1Played = 0, mLandSound2Played = 0;

  // ---- Input ----
  int8_t mAnalogX = 0, mAnalogY = 0;

  // ---- Trick scripts and pad detection ----
  uint32_t mScriptPtr = 0;    // game-memory address of the next command
  uint32_t mGosubReturn = 0;  // 0: no call pending
  const char* mTrickName = "Trick";
  int16_t mTrickPoints = 123;
  int32_t mTrickButton = 0;
  uint32_t mTrickPressFrame = 0;
  int32_t mGrindGraceFrames = 0;
  int32_t mGrindEntry[8] = {};
  int32_t mGrindSoundAlt = 0;
  int32_t mGrindTerrain = 0;  // rail type of the last grind search
  CVector mLipPos{};          // where the rail code last met a lip
  int32_t mLipSoundTrace = 0;
  int32_t mRailFlip = 1;
  uint8_t mButtonState[17] = {};
  struct QueuedTrick {
    uint32_t mScript;
    uint32_t mQueued;
    int32_t mButton;
    uint32_t mPressed;
  } mAirTrickQueue[10] = {};
  int32_t mAirTrickHead = 0;
  int32_t mGrindTrickLip = 0;
  uint32_t mGrindRequestFrame = 0;
  uint32_t mGroundTrickFrame = 0;
  int32_t mSwitchStance = 0;  // the stance the panel shows: 1 switch, 2 nollie switch

  void RecordPad();
  void RecordButton(int32_t code, int32_t pressed);
  int32_t FindPress(int32_t from, int32_t skip, uint32_t window, int32_t stop, int32_t noDiagonals);
  void ConsumePress(int32_t code, int32_t pressed);
  uint32_t LastPressFrame(int32_t code, int32_t skip);
  int32_t PressedTogether(int32_t code1, int32_t code2, uint32_t n);
  int32_t PressedWithin(int32_t code1, int32_t code2, uint32_t n);
  int32_t ButtonPressedSince();
  void DetectButtonTrick();
  void StartOrQueueTrick(uint32_t script, int32_t last, uint32_t pressTime, int32_t lip, int32_t ground,
                         int32_t special);
  void RunQueuedTrick();
};

// The skater whose per-frame operation is running (the sound-effect calls
// play its voice); null otherwise.
extern CVesk* UpdatingSkater;
// Live skaters.
extern int32_t LiveSkaterCount;

// The trick-name history of the run.
void Mech_ClearHistory();
int32_t Mech_AddToHistory(const char* name, int32_t seed);
void Mech_RemoveFromHistory(const char* name, int32_t seed);
int32_t Mech_FindInHistory(const char* name, int32_t seed);
int32_t Mech_GetHistoryCount(const char* name, int32_t seed);
uint32_t Mech_HashName(const char* text, int32_t seed);
extern HistoryEntry TotalTrickStore[HISTORY_SIZE];

void Mech_SetPartFlags(CVesk* skater);
void Mech_ClearPartFlags(CVesk* skater);

// Scales a skater model's body: mode 0 by percent, 1 kid scaling, 2 big head.
void Fatten(CItem* item, int32_t percent, int32_t inverse, int32_t mode);

// Stat tables (per stat 0..9).
extern const int16_t StatSwitchPenalty[NUM_STATS];
extern const int16_t StatSpecialBonus[NUM_STATS];
extern const int16_t StatCap[NUM_STATS];
extern const int16_t StatKidBonus[NUM_STATS];
extern const int16_t StatKidCap[NUM_STATS];

// The level light table: the record of a level index, the default in
// custom parks and for unknown indexes.
const LightRecord* Mech_LevelLight(int32_t level);
int32_t Mech_StepToward(int32_t value, int32_t target, int32_t step);
// Signed distance of P from the line A to B; 0 when A and B coincide.
int32_t Mech_PointLineDistance(int32_t px, int32_t py, int32_t ax, int32_t ay, int32_t bx, int32_t by);
void Mech_IntersectLines(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                         int32_t* x, int32_t* y, int32_t* num, int32_t* den);
// Brightness (0..255) of a gouraud face of `model` at the skater's place,
// from its corners' colours in the region's colour table (u32 entries, red
// low); positions are whole units relative to the skater.
int32_t Mech_GouraudBrightness(const uint8_t* face, const uint8_t* model, uint32_t modelBytes, const uint8_t* colours,
                               uint32_t colourCount, const CVector& itemPos, const CVector& skaterPos);

// Gathers the skater animations of the loaded skater models.
void Physics_CollectSkaterAnims();
