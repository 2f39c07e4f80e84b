// The player skater object: construction, its once-a-frame operation, the
// orientation helpers, stats, the trick-name history and body scaling.
#include "game/skater/mech.h"
#include "game/world/powerup.h"

#include <cstring>

#include "game/engine/anim.h"
#include "game/engine/collide.h"
#include "game/engine/m3d.h"
#include "game/engine/mem.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/frontend/front.h"
#include "game/skater/career.h"
#include "game/skater/physics.h"
#include "game/skater/physmath.h"
#include "game/skater/skaterdata.h"
#include "game/skater/video.h"
#include "game/world/camera.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "pc/fixmath.h"

// Builds skaters and runs them through a frame: input, physics, water, touch tests, the shadow
// probe and landing sounds, or replay playback instead. Orientation is kept twice, as mMatrix and
// as three axis vectors, so whoever changes one must copy it over with SaveMatrix or LoadMatrix.
// Stats start from what InitDeckStats stores and are adjusted in GetStat on each query. The trick
// history is one shared store whose count sits in a skater chosen through UpdatingSkater. Fatten
// rewrites the vertices of loaded models, so a scaling has to be undone before the next.
CVesk* UpdatingSkater = nullptr;
// Raised by the constructor and lowered by the destructor; its value during construction also
// picks the pad.
int32_t LiveSkaterCount = 0;
HistoryEntry TotalTrickStore[HISTORY_SIZE] = {};

// How much, in percent, of the switch-stance loss a stat suffers in GetStat; 100 takes the whole
// loss.
const int16_t StatSwitchPenalty[NUM_STATS] = {50, 50, 100, 20, 50, 100, 100, 80, 100, 100};
// GetStat adds 30 percent of these while the special is full: 100 adds 30 and 10 adds 3.
const int16_t StatSpecialBonus[NUM_STATS] = {30, 10, 100, 50, 20, 100, 100, 100, 100, 100};
// Applied before the switch loss and the kid bonus, so a final stat can end up above it.
const int16_t StatCap[NUM_STATS] = {100, 100, 130, 110, 100, 130, 100, 130, 130, 130};
const int16_t StatKidBonus[NUM_STATS] = {100, 30, 0, 0, 0, 60, 100, 120, 100, 150};
const int16_t StatKidCap[NUM_STATS] = {100, 100, 130, 110, 100, 160, 100, 200, 130, 200};

// Skaters keep a copy of their level light.
static const LightRecord* LevelLightFor(int32_t level) { return Mech_LevelLight(level); }

// Reads the game mode, level, player count and cheat settings, so those must be set before a
// skater is made.
CVesk::CVesk() {
  mSkaterMarker = 1;
  mRegion = 255;  // no model until one is bound
  for (int32_t i = 0; i < VESK_MAX_PARTS; i++) mPartRemap[i] = static_cast<uint8_t>(i);
  Panel_Init(&mPanel, this);
  // -1 marks a voice as not playing; the destructor tests the loop voices for it.
  mWallVoice = -1;
  mLoopVoices[0] = mLoopVoices[1] = -1;
  mWindVoice = -1;
  mGravityPercent = 100;
  mAnimRate = ANIM_RATE_NORMAL;

  // Run length in game-clock units.
  if (GameMode == GAMEMODE_CAREER && Level_IsCompetition(LevelIndex)) mTimeLimitEnd = 3630;
  else if (GameMode == GAMEMODE_HORSE) mTimeLimitEnd = 630;
  else mTimeLimitEnd = 7230;
  // These modes replace the length chosen just above with the one from the settings.
  if (GameMode == GAMEMODE_TRICK || GameMode == GAMEMODE_GRAFFITI || GameMode == GAMEMODE_TAG)
    mTimeLimitEnd = Settings_RunLength();

  mItemFlags |= ITEM_SCALED;
  const int16_t s = KidModeFlag() ? 2900 : 4096;
  mScale[0] = mScale[1] = mScale[2] = s;

  mSpeedCap = 190902;
  mMirrorFlags |= VESK_SUPER_MATRIX;
  mLastGrindRail = -1;
  // This resets the count of whichever skater HistoryCount picks, which need not be this one, so
  // its own count is set as well.
  Mech_ClearHistory();
  mHistoryCount = 0;
  mGroundHitNormal = {0, -4096, 0};
  ResetOrientation();

  Ob_LinkToList(this, &MechList);
  LiveSkaterCount++;
  ZV_ASSERT(LiveSkaterCount < 3, "3 or more CVesks");
  mFlags &= uint16_t(~BODY_SUSPENDABLE);
  // The count already includes this skater, so the first one alive gets pad 0 and the next pad 1.
  mPad = LiveSkaterCount <= 1 ? &PadRecords[0] : &PadRecords[1];
  mColourB[0] = 5;
  mColourB[1] = 1;
  mColourB[2] = 5;

  // The source stays shared and unchanged; mLightRecord is this skater's copy, which the ground
  // light rescales. The value 256 below is neutral.
  mLightSource = CustomParkActive ? &DefaultLightRecord : LevelLightFor(LevelIndex);
  mLightRecord = *mLightSource;
  mLight[0] = mLightTarget[0] = mAmbientTint = 256;
  for (int32_t& t : mTint) t = 256;
  // Points into this object, so a plain copy of a skater would still refer to the old one's
  // record.
  mLightMatrix = &mLightRecord;

  if (PlayerCount == 1 && !CamNoProbeFlag) {
    mOwnShadow = 1;
    // The skater owns both blocks and the destructor frees them. Either allocation may fail, hence
    // the null tests here and where the colour is written.
    mOwnShadowRecord = static_cast<int16_t*>(Mem_Alloc(16, 0, 1));
    if (mOwnShadowRecord) {
      std::memset(mOwnShadowRecord, 0, 16);
      mOwnShadowRecord[1] = -4096;
    }
    mOwnShadowColour = static_cast<uint8_t*>(Mem_Alloc(8, 0, 1));
    if (mOwnShadowColour) std::memset(mOwnShadowColour, 0, 8);
    if (mOwnShadowColour) mOwnShadowColour[0] = mOwnShadowColour[1] = mOwnShadowColour[2] = 128;
  } else {
    Ob_EnableShadow(this);
  }
  if (CameraList != nullptr) static_cast<CCamera*>(CameraList)->mMode = 1;
}

CVesk::~CVesk() {
  // HistoryCount follows this pointer, so it must not outlive the skater.
  if (UpdatingSkater == this) UpdatingSkater = nullptr;
  for (int32_t& v : mLoopVoices) {
    if (v != -1) {
      SFX_StopVoice(v);
      v = -1;
    }
  }
  if (mOwnShadowRecord) Mem_Free(mOwnShadowRecord);
  if (mOwnShadowColour) Mem_Free(mOwnShadowColour);
  mOwnShadowRecord = nullptr;
  mOwnShadowColour = nullptr;
  // Unlinks just when the skater is still in the list, so one already removed is not unlinked
  // twice.
  for (CItem* p = MechList; p != nullptr; p = p->mNext) {
    if (p == this) {
      Ob_UnlinkFromList(this, &MechList);
      break;
    }
  }
  LiveSkaterCount--;
  // HistoryCount and Fatten look through these slots, so a stale pointer here would be followed
  // later.
  for (CVesk*& p : PlayerSkaters) {
    if (p == this) p = nullptr;
  }
}

void CVesk::OnSuspend() {}

// Marks the skater dead and hides him in both views without freeing anything. Returns 0 the first
// time and 1 if he was already killed.
int32_t CVesk::Kill() {
  if (mFlags & BODY_KILLED) return 1;
  mFlags |= BODY_KILLED;
  mItemFlags |= ITEM_HIDDEN_VIEW0 | ITEM_HIDDEN_VIEW1;
  return 0;
}

int32_t CVesk::Hit(int32_t, const CVector*, CBody*) { return 1; }

void CVesk::OnTouchBaddy() {}

void CVesk::BindModel(const char* fileName) { Ob_SetModel(this, fileName); }

void CVesk::ReadAnalogAxes() {
  if (mPad == nullptr) return;
  mAnalogY = mPad->axes[PAD_AXIS_LEFT_V];
  int32_t x = mPad->axes[PAD_AXIS_LEFT_H];
  if (LevelFlipFlag && PlayerCount == 1) x = -x;
  // Flipping -128 gives 128, which does not fit the signed byte, so the value is negated and
  // limited as a wider integer first.
  if (x > 127) x = 127;
  if (x < -127) x = -127;
  mAnalogX = static_cast<int8_t>(x);
}

// The panel number comes from whether this skater heads MechList; the argument is just range
// checked. The skater must therefore be linked already.
void CVesk::SetPanelPlayer(int32_t player) {
  ZV_ASSERT(player < 2, "player num out of bounds");
  mPanel.mPlayerNum = (MechList == this) ? 0 : 1;
}

void CVesk::ResetOrientation() {
  std::memset(&mMatrix, 0, sizeof mMatrix);
  // With heights growing downward, -4096 in the middle makes mUp point up. Negating all three axes
  // also makes the frame a mirrored one, which MatrixToAngles has to undo.
  for (int32_t i = 0; i < 3; i++) mMatrix.m[i][i] = -4096;
  SaveMatrix();
  mPrevMatrix = mMatrix;
  mGroundTime = 0;
  mSmoothedNormal = mUp;
  mGroundNormal = {int16_t(mUp.x), int16_t(mUp.y), int16_t(mUp.z)};
}

// The axes are the matrix's columns, not its rows. Call this after changing mMatrix; LoadMatrix
// goes the other way after changing the axes.
void CVesk::SaveMatrix() {
  mSide = {mMatrix.m[0][0], mMatrix.m[1][0], mMatrix.m[2][0]};
  mUp = {mMatrix.m[0][1], mMatrix.m[1][1], mMatrix.m[2][1]};
  mForward = {mMatrix.m[0][2], mMatrix.m[1][2], mMatrix.m[2][2]};
}

void CVesk::LoadMatrix() {
  const CVector* axes[3] = {&mSide, &mUp, &mForward};
  for (int32_t c = 0; c < 3; c++) {
    mMatrix.m[0][c] = int16_t(axes[c]->x);
    mMatrix.m[1][c] = int16_t(axes[c]->y);
    mMatrix.m[2][c] = int16_t(axes[c]->z);
  }
}

void CVesk::MatrixToAngles() {
  int16_t m[3][3];
  std::memcpy(m, mMatrix.m, sizeof m);
  // Negating the up column turns the mirrored frame into a plain rotation, which angles can
  // express. It is done on a copy, so mMatrix keeps its form.
  for (int32_t r = 0; r < 3; r++) m[r][1] = int16_t(-m[r][1]);
  Phys_MatrixToAngles(m, &mAngles);
}

// Turns the skater half round about mUp when he moves along mForward, so that mForward ends up
// against the velocity. Returns 1 if it turned him, and 0 when it is blocked or the speed along
// mForward is too low.
int32_t CVesk::FlipDirection() {
  if (mAnim == 34 || mPendingMirror || mPendingTurnAround) return 0;
  const int32_t f = Vector_Dot12(&mForward.x, &mVel.x);
  if (f <= 20480) return 0;
  mSide = {int16_t(-mSide.x), int16_t(-mSide.y), int16_t(-mSide.z)};
  mForward = {int16_t(-mForward.x), int16_t(-mForward.y), int16_t(-mForward.z)};
  for (int32_t r = 0; r < 3; r++) {
    mMatrix.m[r][0] = int16_t((&mSide.x)[r]);
    mMatrix.m[r][2] = int16_t((&mForward.x)[r]);
  }
  // Toggling this with the turn records the change of stance, which GetStat compares with the
  // natural one.
  mMirrorFlags ^= VESK_MIRRORED;
  return 1;
}

void CVesk::StopSpin() { mSpinSteps = 0; }

// Puts the trick's visible rotation into the matrix and position for a moment.
// RestoreTrickRotation must follow, or physics would go on from the rotated pose.
void CVesk::ApplyTrickRotation() {
  mSavedMatrix = mMatrix;
  mSavedPos = mPos;
  if (mFlipTurns || mAxisDone[0] || mAxisDone[2]) {
    // Angles count 4096 to a turn, so the mask wraps them, negative ones included.
    const int16_t angles[3] = {int16_t((mFlipTurns ? mFlipAngle : mAxisDone[0]) & 0xFFF), 0,
                               int16_t(mAxisDone[2] & 0xFFF)};
    int16_t r[3][3];
    Matrix_FromAnglesZYX(angles, r);
    int16_t oldM[3][3];
    std::memcpy(oldM, mMatrix.m, sizeof oldM);
    Matrix_Multiply(mMatrix.m, oldM, r);
    // A point 70 units along mUp is mapped by the old and the new matrix, and mPos moves by the
    // difference. That point stays still, so the body turns about it rather than about mPos.
    const int32_t pivot[3] = {0, 70 * 4096, 0};
    int32_t before[3], after[3];
    Phys_MatrixApply(oldM, pivot, before);
    Phys_MatrixApply(mMatrix.m, pivot, after);
    mPos.x += before[0] - after[0];
    mPos.y += before[1] - after[1];
    mPos.z += before[2] - after[2];
  }
  if (mManualTilt != 0) {
    // Takes about 8 percent of the tilt: 500 gives 50 * 80 / 100 = 40, and -500 gives -40, which
    // wraps to 4056.
    Matrix_RotateX((mManualTilt / 10 * 80 / 100) & 4095, mMatrix.m);
    SaveMatrix();
  }
  M3d_BuildObjectMatrix(this);
}

// Goes back to the pose saved by the last ApplyTrickRotation, and refreshes the axes because the
// tilt may have changed them.
void CVesk::RestoreTrickRotation() {
  mMatrix = mSavedMatrix;
  mPos = mSavedPos;
  SaveMatrix();
}

// The order matters: base, cheat override, special bonus, cap, switch loss, kid bonus with its own
// cap, then the tag change. A bad index gives 0.
int32_t CVesk::GetStat(int32_t stat) {
  ZV_ASSERT(stat >= 0 && stat < NUM_STATS, "Illegal Stat index %d\n", stat);
  if (stat < 0 || stat >= NUM_STATS) return 0;
  int32_t v;
  if (PlayerCount != 2) {
    v = mBaseStats[stat] + 10 * Skater_ProgressStat(mSkaterIndex, stat);
  } else {
    // Two-player stats ignore deck bonuses and career progress and do not start below 30.
    v = 10 * Settings_Handicap(mPlayerIndex) + 10 * Roster_StatByte(mSkaterIndex, stat) + 20;
    if (v < 30) v = 30;
  }
  if (CheatStatOverride != 0) v = 10 * CheatStatOverride;
  if (mSpecialActive >= 4096 || Career_GetCheat(6)) v += StatSpecialBonus[stat] * 30 / 100;
  if (v > StatCap[stat]) v = StatCap[stat];
  if (stat == STAT_SWITCH) {
    if (v > 100 || KidModeFlag()) v = 100;
  } else {
    // Both sides are reduced to 0 or 1 first, since the flag is a bit in a mask and could not be
    // compared directly.
    const bool switchStance = ((mMirrorFlags & VESK_MIRRORED) ? 1 : 0) != (mNaturalStance ? 1 : 0);
    if (switchStance) {
      // Calls itself one level deep: the switch stat takes the other branch and does not get here
      // again.
      const int32_t sw = GetStat(STAT_SWITCH);
      // A switch stat of 100 costs nothing. With 50, a stat of 100 falls to 75, and a penalty of
      // 50 percent takes half of that loss, rounded down to 12, leaving 88.
      v = v + StatSwitchPenalty[stat] * (((50 * sw + 5000) * v / 10000) - v) / 100;
    }
    if (KidModeFlag()) {
      v += StatKidBonus[stat];
      if (v > StatKidCap[stat]) v = StatKidCap[stat];
    }
  }
  if (GameMode == GAMEMODE_TAG) v = Tag_StatMod(this, stat, v);
  // Set last, so no cap or loss above reduces it.
  if (stat == STAT_SPIN && Career_GetCheat(12)) v = 250;
  return v;
}

void CVesk::InitDeckStats() {
  mDeckWeight = mDeckSpeed = mDeckDurability = 1;
  mDeckTurning = int8_t(Settings_Turning(mPlayerIndex));
  // The low 20 bits hold one deck each. Their number, not their positions, chooses the deck below.
  const uint32_t owned = Skater_DecksOwned(mSkaterIndex) & 0xFFFFF;
  int32_t count = 0;
  for (int32_t i = 0; i < 20; i++) count += (owned >> i) & 1;
  ZV_ASSERT(count > 0, "No Decks");
  if (count > 0) {
    int8_t deck[3];
    // Uses the last deck by count, so three owned decks select index 2. Ratings under 1 are
    // ignored because the fields start at 1.
    const int8_t* stats = Physics_GetDeckStats(mSkaterIndex, count - 1, deck);
    {
      if (stats[0] > mDeckWeight) mDeckWeight = stats[0];
      if (stats[1] > mDeckSpeed) mDeckSpeed = stats[1];
      if (stats[2] > mDeckDurability) mDeckDurability = stats[2];
    }
  }
  Debug_Printf("Durability = %d\nSpeed = %d\nWeight = %d\nTurning = %d\n", mDeckDurability, mDeckSpeed,
               mDeckWeight, mDeckTurning);
  // Cleared first so that calling this again does not add the bonuses twice.
  for (int16_t& s : mBaseStats) s = 0;
  const int32_t sp = mDeckSpeed;
  // Levels pay out alternately: a deck speed of 3 gives 10 to speed and 10 to air, and 5 gives 20
  // to both. Weight does the same for ollie and hang time.
  if (sp > 1) mBaseStats[STAT_SPEED] += 10;
  if (sp > 2) mBaseStats[STAT_AIR] += 10;
  if (sp > 3) mBaseStats[STAT_SPEED] += 10;
  if (sp > 4) mBaseStats[STAT_AIR] += 10;
  const int32_t w = mDeckWeight;
  if (w > 1) mBaseStats[STAT_OLLIE] += 10;
  if (w > 2) mBaseStats[STAT_HANG_TIME] += 10;
  if (w > 3) mBaseStats[STAT_OLLIE] += 10;
  if (w > 4) mBaseStats[STAT_HANG_TIME] += 10;
  // Durability 1 adds nothing and 4 adds (40 - 10) / 2 = 15.
  if (mDeckDurability > 0) mBaseStats[STAT_LANDING] = int16_t((10 * mDeckDurability - 10) / 2);
}

// Looks mRenderOrder up backwards, from a place in the order to the part that holds it. If nothing
// matches it asserts and gives part 0.
int32_t CVesk::GetPartIndex(int32_t order) {
  ZV_ASSERT(mUseAnimOrder != 0, "mUseAnimOrder is not true");
  for (int32_t id = 0; id < RENDER_ORDER_COUNT; id++) {
    if (mRenderOrder[id] == order) return id;
  }
  ZV_ASSERT(0, "Part %d not found", order);
  return 0;
}

// One frame of the skater. Nothing changes while the game is paused.
void CVesk::AI() {
  if (GamePaused) return;
  const bool small = mRegion < MAXPSXS && SpoolRegions[mRegion].fattenState == 1;
  const int16_t s = small ? 2900 : 4096;
  mScale[0] = mScale[1] = mScale[2] = s;
  if (Camera_CompetitionMode()) {
    // Pushes the end of the run ahead on each frame, so the full time is left when this mode ends.
    mTimeLimitEnd = FrameStepWhole + 3630;
    return;
  }
  // The history functions find their count through this, so it is set before physics and cleared
  // on each way out from here on.
  UpdatingSkater = this;
  // The locks hold the clock value at which they were set, with 0 for unlocked, and lapse after
  // more than 10 units.
  if (mJumpLocked != 0 && FrameStepWhole - mJumpLocked > 10) mJumpLocked = 0;
  if (mGrindLock != 0 && FrameStepWhole - mGrindLock > 10) mGrindLock = 0;
  const GVInfoRecord* replay = Video_InfoOf(this);
  ZV_ASSERT(replay->mBlockStart != nullptr, "GVInfo? has NULL pBlockStart");
  if (replay->mMode == VIDEO_MODE_RECORD) {
    if (!Camera_CompetitionMode()) {
      // The recording gets the pose with the trick rotation in it, while physics below continues
      // from the plain one.
      ApplyTrickRotation();
      Video_Record(this);
      RestoreTrickRotation();
    }
  } else if (replay->mMode == VIDEO_MODE_PLAY) {
    // Playback replaces the rest of the frame, so input, physics, touch tests and sounds do not
    // run.
    Video_Play(this);
    UpdatingSkater = nullptr;
    return;
  }
  mItemSpare = 0x404040;
  ReadAnalogAxes();
  MainPhysicsLoop();
  CheckWaterSplash();
  if (mFlags2 & 2) mGroundFrames = 0;
  else mGroundFrames = int16_t(mGroundFrames + 1);

  CVector hit{};
  // Tests the whole path from the old position to the new, so a fast skater does not pass over
  // something between two frames.
  if (M3dColij_CollideSegment(mOldPos, mPos, &hit, BaddyList, this, 4096) != nullptr) OnTouchBaddy();
  if (CBody* p = M3dColij_CollideSegment(mOldPos, mPos, &hit, PowerUpList, this, 4096)) PowerUp_TryCollect(p, this);

  // In state 0 with almost no change in height, the last probe still holds and the shadow just
  // slides along. Otherwise the ground is probed again and this height remembered.
  if (mPhysicsState == 0 && Math_Abs(mPos.y - mShadowProbeY) < 65) {
    mShadowPos.x = mPos.x;
    mShadowPos.z = mPos.z;
  } else {
    mShadowProbeY = mPos.y;
    FindGround();
  }
  if (mHeightAboveGround < 0) mHeightAboveGround = 0;
  // Plays once, after frame 15 of the animation; the flag stops the later frames from repeating
  // it.
  if (mAnim == 93 && mFrame > 15 && !mLandSound1Played) {
    mLandSound1Played = 1;
    Physics_PlayTerrainSound1(this, mTerrain);
  }
  if (mAnim == 94 && mFrame > 15 && !mLandSound2Played) {
    mLandSound2Played = 1;
    Physics_PlayTerrainSound2(this, mTerrain);
  }
  UpdatingSkater = nullptr;
}

// ---- trick-name history ----

uint32_t Mech_HashName(const char* text, int32_t seed) {
  // Just the lowest bit of the seed counts, so a name has two possible hashes: "A" gives 65 with
  // seed 0 and 67 with seed 1.
  uint32_t h = uint32_t(seed) & 1;
  if (text == nullptr) return h;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    // Rotates left by one before mixing in the next byte, so the order of the letters matters and
    // no bits are shifted out.
    h = ((h << 1) | (h >> 31)) ^ *p;
  }
  return h;
}

static int32_t& HistoryCountWord() {
  static int32_t fallback = 0;
  return fallback;
}

// The count in use lives in the skater being updated, else in a module word.
static int32_t& HistoryCount() {
  // Outside a skater's update the first player's count is used, and with no player the module
  // word.
  CVesk* s = UpdatingSkater ? UpdatingSkater : (PlayerSkaters[0] ? PlayerSkaters[0] : nullptr);
  return s ? s->mHistoryCount : HistoryCountWord();
}

void Mech_ClearHistory() {
  HistoryCount() = 0;
  std::memset(TotalTrickStore, 0, sizeof TotalTrickStore);
}

// Compares hashes, as the names are not stored; two names with equal hashes count as the same
// trick. Returns -1 if there is none.
int32_t Mech_FindInHistory(const char* name, int32_t seed) {
  const uint32_t h = Mech_HashName(name, seed);
  const int32_t n = HistoryCount();
  for (int32_t i = 0; i < n && i < HISTORY_SIZE; i++) {
    if (TotalTrickStore[i].mHash == h) return i;
  }
  return -1;
}

// Returns how often the trick has now been added, this time included, so a new one gives 1.
int32_t Mech_AddToHistory(const char* name, int32_t seed) {
  const int32_t i = Mech_FindInHistory(name, seed);
  if (i >= 0) {
    TotalTrickStore[i].mCount = int16_t(TotalTrickStore[i].mCount + 1);
    return TotalTrickStore[i].mCount;
  }
  int32_t& n = HistoryCount();
  const uint32_t h = Mech_HashName(name, seed);
  if (n >= HISTORY_SIZE) {
    ZV_ASSERT(0, "History buffer overflow");
    // A full store reuses the first entry and leaves the count at its limit, so nothing is written
    // past the end.
    TotalTrickStore[0] = {h, 1};
    return 1;
  }
  if (n < 0) n = 0;
  TotalTrickStore[n] = {h, 1};
  n++;
  return 1;
}

void Mech_RemoveFromHistory(const char* name, int32_t seed) {
  const int32_t i = Mech_FindInHistory(name, seed);
  ZV_ASSERT(i >= 0, "Error removing %s, not in history", name ? name : "");
  if (i < 0) return;
  ZV_ASSERT(TotalTrickStore[i].mCount != 0, "Zero count in removal of %d", i);
  // The entry stays in place with a lower count, even at 0, so the other indices do not move and a
  // later add finds it again.
  TotalTrickStore[i].mCount = int16_t(TotalTrickStore[i].mCount - 1);
}

int32_t Mech_GetHistoryCount(const char* name, int32_t seed) {
  const int32_t i = Mech_FindInHistory(name, seed);
  return i < 0 ? 0 : TotalTrickStore[i].mCount;
}

// ---- part flags ----

void Mech_SetPartFlags(CVesk* skater) {
  if (skater == nullptr) return;
  // The low byte of an entry is the part number. Numbers from 32 up are skipped because the mask
  // has 32 bits and a wider shift is undefined.
  for (int32_t p : skater->mTrickParts) {
    const int32_t n = p & 0xFF;
    if (n < 32) skater->mHiddenParts |= 1u << n;
  }
}

// Clears the bits of the parts now in mTrickParts, so that list must not change between setting
// and clearing.
void Mech_ClearPartFlags(CVesk* skater) {
  if (skater == nullptr) return;
  for (int32_t p : skater->mTrickParts) {
    const int32_t n = p & 0xFF;
    if (n < 32) skater->mHiddenParts &= ~(1u << n);
  }
}

// ---- body scaling ----

static const int16_t FattenNone[19] = {100, 100, 20, 100, 100, 20, 100, 100, 100, 20, 100, 100, 20, 100, 100, 10, 0, 0, 0};
// The share, in percent, of the size change that a part takes, by its place in the order; over 100
// exaggerates it.
static const int16_t FattenKid[19] = {80, 100, 100, 100, 100, 100, 100, 80, 80, 100, 100, 100, 100, 100, 100, 250, 190, 190, 190};

// Changes the vertices in the region's own model data, so whatever else uses that region changes
// too. The roster rows that do not bleed are left out.
void Fatten(CItem* item, int32_t percent, int32_t inverse, int32_t mode) {
  if (item == nullptr) return;
  for (CVesk* s : PlayerSkaters) {
    if (s != nullptr && s == item && (Roster_Flags(s->mSkaterIndex) & 0x100)) return;
  }
  Debug_Printf("%d:  Fatten(%d, %d, %d)\n", GameFrameCount, percent, inverse, mode);
  if (item->mRegion >= MAXPSXS) return;
  SpoolRegion& region = SpoolRegions[item->mRegion];
  if (!inverse) {
    // An earlier scaling is undone before the new one, or the two would multiply. The inner call
    // is an inverse one, so this goes no deeper.
    if (region.fattenState == 1) Fatten(item, 120, 1, 1);
    else if (region.fattenState == 2) Fatten(item, 250, 1, 2);
    region.fattenState = uint8_t(mode);
  } else {
    region.fattenState = 0;
  }
  int32_t pct;
  int16_t table[19];
  if (mode == 1) {
    pct = 120;
    std::memcpy(table, FattenKid, sizeof table);
  } else if (mode == 2) {
    pct = 250;
    for (int16_t& t : table) t = 0;
    table[15] = 100;
  } else {
    pct = percent < 0 ? -percent : percent;
    std::memcpy(table, FattenNone, sizeof table);
  }
  const CSuper* super = static_cast<const CSuper*>(item);
  const uint32_t count = Spool_ModelCount(item->mRegion);
  for (uint32_t i = 0; i < count; i++) {
    uint8_t* model = const_cast<uint8_t*>(Spool_ModelAt(item->mRegion, i));
    if (model == nullptr) continue;
    // The part's place in the animation part order.
    int32_t place = (super->mUseAnimOrder && i < RENDER_ORDER_COUNT) ? super->mRenderOrder[i] : int32_t(i);
    if (place < 0 || place >= 19) continue;
    // A factor in thousandths: 120 percent with a share of 80 gives 200 * 80 / 100 + 1000 = 1160,
    // and a share of 0 gives 1000, no change.
    int32_t f = (10 * pct - 1000) * table[place] / 100 + 1000;
    // A factor of 0 would flatten the part for good and make the inverse divide by zero.
    if (f == 0) f = 1000;
    const uint32_t nv = uint32_t(model[2]) | uint32_t(model[3]) << 8;
    uint8_t* v = model + 28;
    for (uint32_t k = 0; k < nv; k++, v += 8) {
      const uint16_t flags = uint16_t(v[6] | v[7] << 8);
      // Vertices with either flag keep their place in both directions, so scaling and inverse
      // touch the same set.
      if (flags & (0x2 | 0x10)) continue;
      auto scale = [&](int off) {
        int16_t c = int16_t(uint16_t(v[off] | v[off + 1] << 8));
        if (!inverse) {
          c = int16_t(int32_t(c) * f / 1000);
        } else {
          // Divided back by f, rounding away from zero: what the scaling cut
          // off is restored, so a scaling and its inverse leave no drift.
          const int32_t num = int32_t(c) * 1000;
          // With f at 1160, a coordinate of 7 was scaled to 8; 8000 / 1160 is 6 with a remainder,
          // which rounds out to 7 again.
          int32_t q = num / f;
          if (num % f != 0) q += num > 0 ? 1 : -1;
          c = int16_t(q);
        }
        v[off] = uint8_t(c & 0xFF);
        v[off + 1] = uint8_t((uint16_t(c) >> 8) & 0xFF);
      };
      scale(0);
      scale(4);
      // The middle coordinate changes for place 15 alone; other parts grow in width and depth but
      // keep their length.
      if (place == 15) scale(2);
    }
  }
}
