// World objects: the base class chain, the object lists walked once a frame,
// suspension of distant objects, deferred deletion, shadows and colour fades.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/engine/vector.h"
#include "pc/geocop.h"
#include "pc/matrix.h"

class CItem;
class CBody;
class CQuadBit;

// The light record the renderer uses for an item: light directions (three
// rows, 4.12), light colours (row r for colour channel r), back colour.
struct LightRecord {
  int16_t directions[9];
  int16_t colours[9];
  int32_t back[3];
};
extern const LightRecord DefaultLightRecord;

// mItemFlags bits.
enum : uint16_t {
  ITEM_HIDDEN_VIEW0 = 0x0001,
  ITEM_ANIMATED = 0x0002,
  ITEM_TWEENED = 0x0004,
  ITEM_SECOND_DARK_PASS = 0x0008,
  ITEM_HIDDEN_VIEW1 = 0x0040,
  ITEM_LIT = 0x0080,
  ITEM_SCALED = 0x0200,
  ITEM_TINTED = 0x0400,
  ITEM_SEMI_TRANS = 0x0800,
  ITEM_ALWAYS_CULLED = 0x1000,
  ITEM_NO_FOG = 0x2000,
  ITEM_CULLED = 0x8000,
};

// mFlags bits of a body.
enum : uint16_t {
  BODY_SUSPENDED = 0x0001,
  BODY_SUSPENDABLE = 0x0002,
  BODY_SHADOW = 0x0008,
  BODY_TARGET = 0x0010,  // set for bodies; script-only objects clear it
  BODY_KILLED = 0x0040,
  BODY_MARKED = 0x0080,  // killed and seen by a pass: deleted by the next
};

// mSavedColour bits.
constexpr uint32_t SAVED_COLOUR_MASK = 0x00FFFFFF;
constexpr uint32_t SAVED_COLOUR_VALID = 1u << 24;
constexpr uint32_t SAVED_COLOUR_TINTED = 1u << 25;

constexpr uint32_t NEUTRAL_COLOUR = 0x808080;

// A placed model. Every world object is allocated zeroed from heap 0.
class CItem {
 public:
  CItem();
  virtual ~CItem();

  static void* operator new(size_t size);
  static void operator delete(void* p);
  // Arrays of environment items: the element count stands in front.
  static void* operator new[](size_t size);
  static void operator delete[](void* p);

  void Show();
  void Hide();

  uint16_t mItemFlags = 0;
  uint16_t mItemWord = 0;  // collision stamp
  CVector mPos{};           // 20.12
  CSVector mAngles{};       // 4096 steps to a turn
  uint16_t mModelIndex = 0;
  uint8_t mLightRGB[3] = {};  // depth biases of the face groups
  uint8_t mRegion = 0;        // spool region, 255 for none
  CItem* mNext = nullptr;
  uint32_t mColour = 0;  // 0x00BBGGRR, 128 neutral; used while ITEM_TINTED
  int16_t mScale[3] = {4096, 4096, 4096};
  uint32_t mBlendMode = 0;
  CItem* mPrev = nullptr;
  uint32_t mSavedColour = 0;
  uint32_t mItemSpare = 0;
  const LightRecord* mLightMatrix = &DefaultLightRecord;
  uint16_t mFadeFrames = 0;
  int16_t mFadeStep[3] = {};
};

// An item that lives in an object list.
class CSimpleBody : public CItem {
 public:
  CSimpleBody();
  ~CSimpleBody() override;

  virtual void OnSuspend();

  void ClearFlag10();  // clears BODY_TARGET

  CVector mVelocity{};
  CVector mVector2{};
  CBody** mHomeList = nullptr;  // where a suspended object returns to
  uint16_t mFrameFlags = 0;
  uint16_t mFlags = 0;
};

// A body with per-frame operations and a shadow.
class CBody : public CSimpleBody {
 public:
  CBody();
  ~CBody() override;

  void OnSuspend() override;
  // Sets the killed bit; returns whether it was already set.
  virtual int32_t Kill();
  // The per-frame operation.
  virtual void AI();
  virtual void PreUpdate();
  virtual void ApplyLightTint();
  virtual int32_t Hit(int32_t damage, const CVector* direction, CBody* source);

  // Fields below marked "derived" are set here and used by derived classes.
  uint8_t mColourA[3] = {1, 1, 1};  // derived
  CSVector mVectorA{};              // derived
  CSVector mVectorB{};              // derived
  uint8_t mColourB[3] = {1, 1, 1};  // derived
  CSVector mVectorC{};              // derived
  uint8_t mFlags2 = 0;
  uint32_t mSkaterMarker = 0;  // non-zero only for a skater
  CVector mGroundPos{};
  CSVector mGroundNormal{};
  CQuadBit* mShadow = nullptr;
  uint16_t mShadowSize = 50;
  int16_t mHeightAboveGround = 0;
  int16_t mShadowFadeHeight = 300;
  uint16_t mWordA = 50;      // derived
  uint16_t mWordB = 65535;   // derived
  uint32_t mSkaterDistance = 0;  // approximate, to the nearest player skater
  CVector mVectorD{};        // derived
  uint16_t mCollisionRadius = 0;  // whole units
  uint16_t mNode = 0xFFFF;        // trigger node the object was made from
};

class CSimpleSuper : public CBody {
 public:
  CSimpleSuper();
  ~CSimpleSuper() override;
};

// Animation modes of a super.
enum : uint8_t {
  ANIM_PLAY = 0,
  ANIM_LOOP = 1,
  ANIM_HELD = 2,
  ANIM_PINGPONG = 3,
  ANIM_BOUNCE = 4,
};

constexpr int32_t ANIM_RATE_NORMAL = 0x14000;
constexpr int32_t RENDER_ORDER_COUNT = 19;

// An animated model object.
class CSuper : public CSimpleSuper {
 public:
  CSuper();
  ~CSuper() override;

  void SetAnimRate(int32_t rate);

  uint32_t mMirrorFlags = 0;
  uint32_t mHiddenParts = 0;
  uint32_t mSkaterWords[2] = {};
  void* CalculationOrder = nullptr;
  void* mDecodeBuffer = nullptr;
  uint16_t mRootPart = 0;
  uint8_t mDecodedAnim = 0;
  int8_t mDecodedFrame = 0;

  // Animation state.
  int16_t mFrame = 0;
  uint16_t mAnim = 0;
  uint8_t mAnimMode = ANIM_PLAY;
  int16_t mPingPongFrom = 0;
  int16_t mPingPongTo = 0;
  int16_t mPingPongStart = 0;
  int8_t mAnimDir = 0;
  int8_t mAnimEnd = 0;
  int8_t mAnimHold = 0;
  uint16_t mFrameFraction = 0;
  uint8_t mFrameCount = 1;
  uint8_t mAnimDone = 1;
  int32_t mAnimRate = ANIM_RATE_NORMAL;
  int16_t mAngleRangeFrom = 0;
  int16_t mAngleRangeTo = 0;
  uint16_t mAngleRangeId = 0;
  int8_t mAngleRangeSign = 0;
  int16_t mBounceFrame = 0;

  MatrixRecord mObjectMatrix{};
  CompactTransform* mTweenTransforms = nullptr;
  void* mTweenPartTable = nullptr;
  void* mTweenPartList = nullptr;
  void* mPartList = nullptr;
  uint32_t mDrawControl = 0;
  uint32_t mUseAnimOrder = 0;
  uint8_t mRenderOrder[RENDER_ORDER_COUNT] = {};
  uint8_t mSuperFlag = 1;
};

// The object lists.
extern CBody* MechList;  // the skaters
extern CBody* CameraList;
extern CBody* BaddyList;  // scripted objects and cars
extern CBody* BackgroundList;
extern CBody* EnvironmentalObjectList;  // environment objects and platforms
extern CBody* PowerUpList;
extern CBody* SuspendedList;

extern uint32_t SuspendDistance;
constexpr uint32_t SUSPEND_DISTANCE_DEFAULT = 13000;

extern CVector ZeroVector;
extern CSVector ZeroShortVector;

// Allocation of every world object: heap 0, must succeed, zero-filled.
void* Ob_NewZeroed(uint32_t size);
void* Ob_NewZeroedB(uint32_t size);
void Ob_Delete(void* p);
void Ob_DeleteB(void* p);

// Item helpers.
void Ob_SetModel(CItem* item, const char* fileName);
const uint8_t* Ob_ReadPosition(CItem* item, const uint8_t* record);
const uint8_t* Ob_ReadAngles(CItem* item, const uint8_t* record);
void Ob_SetColourFade(CItem* item, int32_t frames, int32_t r, int32_t g, int32_t b);
void Ob_StepColourFade(CItem* item);

// Body helpers.
int32_t Ob_IsKilled(const CSimpleBody* body);
int32_t Ob_SetOrClearFlag(CBody* body, int32_t mode, uint8_t bits);
void Ob_EnableShadow(CBody* body);
void Ob_DisableShadow(CBody* body);
void Ob_UpdateShadow(CBody* body);

// Lists and passes.
void Ob_LinkToList(CBody* object, CBody** list);
void Ob_UnlinkFromList(CBody* object, CBody** list);
void Ob_Suspend(CBody* object, CBody** list);
void Ob_Unsuspend(CBody* object);
void Ob_WakeSuspended();
void Ob_ClearFrameFlags(CBody* first);
void Ob_ProcessList(CBody** list);
void Ob_ProcessSimpleList(CBody** list);
void Ob_Process(CBody* body);
