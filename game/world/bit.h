// Particles ("bits"): the root class, the 13 lists with the allocator and
// its accounting, the per-frame update and the two deletion passes, the
// level start-up with its texture sequences, the spark settings, and the
// classes that move, animate, fade and die: sprites, ribbons, world quads
// (object shadows), pixels and sparks, glows, chunks, glass.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/engine/vector.h"

struct TextureRecord;

class CBit {
 public:
  CBit();
  virtual ~CBit();
  // The per-frame step; the root's does nothing.
  virtual void Update() {}

  // Heap 0, must succeed, zero-filled; "Bit size rather big" at 512 bytes or more.
  static void* operator new(size_t size);
  // Lowers BitBytesInUse by what the allocation added.
  static void operator delete(void* p, size_t size);

  void Kill() { mDead = 1; }
  void SetPos(const CVector& pos) { mPos = pos; }
  // Subtracted from the depth before the ordering-table slot is chosen.
  void SetDepthBias(int32_t bias) { mDepthBias = static_cast<int16_t>(bias); }
  void Move();

  CBit* mPrev{};
  CBit* mNext{};
  int16_t mAge{};
  int16_t mLifetime{};
  CVector mPos{};
  CVector mVel{};
  CVector mAccel{};
  uint8_t mDamping[3]{};
  uint8_t mDead{};
  int16_t mDepthBias{};
  // While set, the clean-up of transient particles leaves this one to its owner.
  uint8_t mKeep{};
  uint8_t mPrimLen{};
};

// v - (v >> shift) as the damping steps use it; a shift of 32 or more gives
// the sign, as the arithmetic shift of a 32-bit word by that much would.
inline int32_t Bit_DampShift(int32_t v, uint32_t shift) { return shift >= 31 ? (v < 0 ? -1 : 0) : v >> shift; }

// The lists, by index.
enum : int32_t {
  BITLIST_NONRENDERED = 0,
  BITLIST_FLAT = 1,
  BITLIST_LINKED2ENDED = 2,
  BITLIST_PIXEL = 3,
  BITLIST_POLYLINE = 4,
  BITLIST_GPOLYLINE = 5,
  BITLIST_QUAD = 6,
  BITLIST_GENPOLY = 7,
  BITLIST_CHUNK = 8,
  BITLIST_GLOW = 9,
  BITLIST_GLASS = 10,
  BITLIST_GLINE = 11,
  BITLIST_SPECIALDISPLAY = 12,
  BIT_LIST_COUNT = 13,
};
extern CBit* BitList[BIT_LIST_COUNT];
extern CBit*& NonRenderedBitList;
extern CBit*& FlatBitList;
extern CBit*& Linked2EndedBitList;
extern CBit*& PixelList;
extern CBit*& PolyLineList;
extern CBit*& GPolyLineList;
extern CBit*& QuadBitList;
extern CBit*& GenPolyList;
extern CBit*& ChunkBitList;
extern CBit*& GlowList;
extern CBit*& GlassBitList;
extern CBit*& GLineList;
extern CBit*& SpecialDisplayList;

// Constructed, not yet destroyed bits. Spark bursts create nothing at 250 or more.
extern int32_t LiveBitCount;
constexpr int32_t BIT_BURST_CEILING = 250;
// Bytes held by bits and the arrays they allocate; zeroed when the heap is built.
extern int32_t BitBytesInUse;
// Cleared by the creators of lights while they build one and set again after;
// nothing reads it.
extern uint8_t BitCreationFlag;

// One frame of a texture sequence (8 bytes in the loaded sequencer chunk);
// the u32 before the first frame holds the count.
struct BitSequenceFrame {
  int8_t xOffset, yOffset;
  uint8_t width, height;
  uint32_t texture;  // game memory offset of the frame's texture record
};
static_assert(sizeof(BitSequenceFrame) == 8);
enum : int32_t { BITSEQ_SHADOW = 0, BITSEQ_SMOKE = 1, BITSEQ_RIBBON = 2, BITSEQ_BUTTONS = 3 };
extern BitSequenceFrame* BitSequences[4];
// Frames of a sequence (the word before its first frame); 0 for none.
uint32_t Bit_SequenceFrameCount(const BitSequenceFrame* sequence);

// Spark settings read by every new CSpark.
extern CSVector SparkDirection;
extern CSVector SparkSpread;
extern uint32_t SparkSize;
extern uint8_t SparkColour[3];
extern uint8_t SparkFade[3];
extern uint8_t SparkSemiTrans;

void Bit_StaticInit();
void Bit_LinkToList(CBit* bit, CBit** head);
void Bit_UnlinkFromList(CBit* bit, CBit** head);
void Bit_UpdateList(CBit* head);
void Bit_UpdateAll();
void Bit_DeleteListDead(CBit** head);
void Bit_PurgeDead();
void Bit_DeleteListTransient(CBit** head);
void Bit_DeleteTransient();
void Bit_Init();

// Arrays a bit allocates for itself (heap 0, must succeed), counted in BitBytesInUse.
void* Bit_AllocArray(uint32_t bytes);
void Bit_FreeArray(void* p, uint32_t bytes);

void Bit_SetSparkVelocity(const CSVector& angles);
void Bit_SetSparkSpread(const CSVector& spread);
void Bit_SetSparkSize(uint32_t size);
void Bit_SetSparkColour(uint8_t r, uint8_t g, uint8_t b);
void Bit_SetSparkFade(uint8_t r, uint8_t g, uint8_t b);
void Bit_RandomSparkVelocity(CVector& out, int32_t speed);

uint32_t Colour_Darken(uint32_t word, uint32_t v);
// Projects a world position for the current view; stores the packed screen
// point and returns the view depth. No part of the game calls these three.
int32_t Bit_WorldToScreen(const CVector& pos, uint32_t* out);
void Bit_RandomVelocity(CBit* bit, int32_t n);
void Bit_SpawnSparkBurst(const CVector& pos);

// ---- Sprites, shadows and ribbons ----

// An updated, not drawn bit (lights, ribbons, smoke generators). The kind
// byte (2 = light) and visibility are read by the box hiding of objects.
class CNonRenderedBit : public CBit {
 public:
  CNonRenderedBit();
  ~CNonRenderedBit() override;
  uint8_t mKind = 0;
  uint8_t mVisible = 0;
  uint16_t mNode = 0;
};

class CSpecialDisplay : public CBit {
 public:
  CSpecialDisplay();
  ~CSpecialDisplay() override;
  virtual void Draw() {}
};

// Colour word bits.
constexpr uint32_t BIT_SEMI_TRANS = 1u << 25;
constexpr uint32_t FT4_DEFAULT_COLOUR = 0x2C808080u;

// mFlags bits of the textured bits.
enum : uint8_t {
  FT4_MIRROR = 0x01,
  FT4_ORDER = 0x02,
  FT4_BIG = 0x08,
  FT4_FIRST_SEGMENT = 0x10,
  FT4_CLOSING_SEGMENT = 0x20,
};

// Textured bits: a texture sequence with frame animation, a colour, a size
// and fade and shrink steps. Not listed itself.
class CFT4Bit : public CBit {
 public:
  CFT4Bit();

  void SetTexture(const char* name);
  void SetTextureIndex(int32_t index);
  void SetFrame(int32_t index);
  void RandomFrame();
  int32_t GetFrame() const { return mFrameIndex; }
  void StepFrame();
  void StepFrameLoop();
  void StepFrameBack();
  void SetAnimSpeed(int32_t speed) { mAnimSpeed = static_cast<int16_t>(speed); }
  void SetSize(int32_t size) { mSize = static_cast<int16_t>(size); }
  int32_t GetSize() const { return mSize; }
  void SetFadeStep(int32_t step) { mFadeStep = static_cast<int16_t>(step); }
  void SetShrinkStep(int32_t step) { mShrinkStep = static_cast<int16_t>(step); }
  void SetFlags(uint8_t mask) { mFlags |= mask; }
  void ClearFlags(uint8_t mask) { mFlags &= static_cast<uint8_t>(~mask); }
  void ToggleFlags(uint8_t mask) { mFlags ^= mask; }
  uint8_t TestFlags(uint8_t mask) const { return mFlags & mask; }
  void SetSemiTrans() { mColour |= BIT_SEMI_TRANS; }
  void ClearSemiTrans() { mColour &= ~BIT_SEMI_TRANS; }
  void SetRGB(uint8_t r, uint8_t g, uint8_t b);
  void SetGrey(uint8_t v) { SetRGB(v, v, v); }
  uint32_t GetRGB() const { return mColour & 0xFFFFFFu; }
  int32_t FadeColour(int32_t kill);
  int32_t Shrink(int32_t kill);

  int16_t mFadeStep{};
  int16_t mShrinkStep{};
  uint32_t mColour{};
  BitSequenceFrame* mSequence{};
  // The current frame; null when the index lies outside the sequence or no
  // sequence is loaded, and then nothing is drawn.
  BitSequenceFrame* mFrame{};
  uint8_t mFlags{};
  uint8_t mFrameCount{};
  int8_t mFrameIndex{};
  uint8_t mFrameFrac{};
  int16_t mAnimSpeed{};
  int16_t mSize{};

 protected:
  void Follow();
  void SetSequence(BitSequenceFrame* sequence);
};

// A sprite facing the screen.
class CFlatBit : public CFT4Bit {
 public:
  CFlatBit();
  ~CFlatBit() override;
  void SetRotation(int32_t angle) { mRotation = static_cast<int16_t>(angle); }

  int16_t mRotation{};
  uint32_t mScaleXY{};
  uint8_t mFixedSlot{};
  uint8_t mSemiMode{};
  uint16_t mClut{};
};

class CSimpleAnim : public CFlatBit {
 public:
  CSimpleAnim(const CVector& pos, const char* texture, int32_t size, int32_t semiTrans, uint32_t killAtEnd,
              int32_t endFrame);
  CSimpleAnim(const CVector& pos, int32_t sequence, int32_t size, int32_t semiTrans, uint32_t killAtEnd,
              int32_t endFrame);
  void Update() override;

  uint32_t mKillAtEnd{};
  int32_t mEndFrame{};

 private:
  void Finish(int32_t size, int32_t semiTrans, uint32_t killAtEnd, int32_t endFrame);
};

class CMotionBlur : public CFlatBit {
 public:
  CMotionBlur(const CVector& pos, const CVector& vel, const char* texture, int32_t size, int32_t shrinkStep,
              int32_t fadeStep);
  void Update() override;

 protected:
  void Step(int32_t kill);
};

class CMotionBlurImmortal : public CMotionBlur {
 public:
  using CMotionBlur::CMotionBlur;
  void Update() override;
};

class CFrag : public CFlatBit {
 public:
  CFrag(const CVector& pos, uint8_t r, uint8_t g, uint8_t b, int32_t sequence, int32_t size, int32_t semiTrans,
        int32_t speed, int32_t gravity, int32_t lifetime);
  void Update() override;
};

// A textured strip segment between two ends.
class CLinked2EndedBit : public CFT4Bit {
 public:
  CLinked2EndedBit();
  ~CLinked2EndedBit() override;
  CVector mEndA{};
  CVector mEndB{};
};

class CRibbonBit : public CLinked2EndedBit {
 public:
  void Update() override;
};

// A ring of points fed by its owner and the segments that span them.
class CRibbon : public CNonRenderedBit {
 public:
  CRibbon(const CVector& pos, int32_t segments, int32_t spacing, const char* texture, const char* firstTexture,
          int32_t size, int32_t semiTrans);
  ~CRibbon() override;

  void AddPoint(const CVector& point);
  void SetRGB(uint8_t r, uint8_t g, uint8_t b);
  void SetSize(int32_t size);

  int32_t mSegCount{};
  int32_t mSpacing{};
  int32_t mRingSize{};
  int32_t mRingHead{};
  CVector* mRing{};
  CRibbonBit** mSegments{};
  uint32_t mReleased{};
};

class CSmokeTrail : public CRibbon {
 public:
  CSmokeTrail(const CVector& pos, int32_t segments, uint8_t r, uint8_t g, uint8_t b);
  void Update() override;
};

constexpr uint32_t QUADBIT_DEFAULT_COLOUR = 0x2C808080u;
constexpr uint32_t QUADBIT_SEMI_TRANS = BIT_SEMI_TRANS;
constexpr uint32_t QUADBIT_SUBTRACTIVE = 0x04;

// A quad lying in the world (object shadows); mPos is corner 0.
class CQuadBit : public CBit {
 public:
  CQuadBit();
  ~CQuadBit() override;

  // Frame `frame` of a sequence by index into BitSequences or by name;
  // "Bad frame sent to CQuadBit::SetTexture" and nothing changed otherwise.
  void SetTexture(int32_t sequence, int32_t frame);
  void SetTexture(const char* name, int32_t frame);
  void SetTextureRecord(TextureRecord* record) { mQuadTexture = record; }
  void SetTextureByChecksum(uint32_t checksum);
  void SetCorners(const CVector& c0, const CVector& c1, const CVector& c2, const CVector& c3);
  void SetSemiTrans() { mQuadColour |= BIT_SEMI_TRANS; }
  void ClearSemiTrans() { mQuadColour &= ~BIT_SEMI_TRANS; }
  void SetGrey(uint8_t v) { SetRGB(v, v, v); }
  void SetRGB(uint8_t r, uint8_t g, uint8_t b);
  void SetFlags(uint32_t mask) { mQuadFlags |= mask; }
  void ClearFlags(uint32_t mask) { mQuadFlags &= ~mask; }
  // Lays the quad across the direction at the centre, 2 width by 2 height;
  // "Divide by zero in CQuadBit::OrientUsing" for a degenerate direction.
  void OrientUsing(const CVector& centre, const CSVector& direction, int32_t width, int32_t height);

  CVector mCorner1{};
  CVector mCorner2{};
  CVector mCorner3{};
  uint32_t mQuadColour{};
  TextureRecord* mQuadTexture{};
  uint32_t mQuadFlags{};
};

// ---- Sparks, glows, chunks and glass ----

class CPixel : public CBit {
 public:
  CPixel();
  ~CPixel() override;
  uint32_t mTileLen{};
  uint32_t mTileColour{};
  uint32_t mTileSize{};
};

class CSpark : public CPixel {
 public:
  CSpark(const CVector& pos, int32_t speed, int32_t gravity, int32_t lifetimeRange);
  void Update() override;
  uint8_t mSparkFade[3]{};
  int32_t mFloor{};
};

struct GlowSpoke {
  int32_t radius;
  uint32_t colour;
};

class CGlow : public CBit {
 public:
  CGlow(int32_t halfSpokes, int32_t rings);
  CGlow(const CVector& pos, int32_t innerRadius, int32_t ringRadius, uint8_t cr, uint8_t cg, uint8_t cb, uint8_t ir,
        uint8_t ig, uint8_t ib);
  ~CGlow() override;

  void SetInnerRadius(int32_t r);
  void SetOddRadii(int32_t r);
  void SetEvenRadii(int32_t r);
  void SetRingRadius(int32_t ring, int32_t r);
  void SetCentreColour(uint8_t r, uint8_t g, uint8_t b);
  void SetInnerColour(uint8_t r, uint8_t g, uint8_t b);
  void SetRingColour(int32_t ring, uint8_t r, uint8_t g, uint8_t b);
  void SetSpokeColour(int32_t spoke, uint8_t r, uint8_t g, uint8_t b);
  void DarkenCentre(uint32_t v);
  void DarkenInner(uint32_t v);

  GlowSpoke* mInner{};
  GlowSpoke* mRings{};
  uint32_t mSpokes{};
  uint32_t mRingCount{};
  uint32_t mCentreColour{};
  uint16_t mAngleStep{};
  uint8_t mHollow{};
  int16_t mStartAngle{};
  uint32_t mSpokeMask{};

 private:
  void Build(uint32_t spokes, uint32_t rings);
};

class CWobblyGlow : public CGlow {
 public:
  CWobblyGlow(const CVector& pos, int32_t radius, int32_t ringRadius, int32_t wobble, uint8_t cr, uint8_t cg,
              uint8_t cb, uint8_t ir, uint8_t ig, uint8_t ib);
  void Update() override;
  int32_t mWobbleSpeed[8]{};
  int32_t mWobblePhase[8]{};
  int32_t mWobbleAmp{};
  int32_t mWobbleBase{};
};

class CChunkBit : public CBit {
 public:
  CChunkBit(const CSVector& p0, const CSVector& p1, const CSVector& p2);
  ~CChunkBit() override;
  void Transform();
  void SetUV(uint32_t palette, uint32_t page, uint8_t u0, uint8_t v0, uint8_t u1, uint8_t v1, uint8_t u2, uint8_t v2);
  void SetColours(uint8_t r, uint8_t g, uint8_t b);
  void SetTexWindow(uint32_t word) { mTexWindow = word; }

  CSVector mLocal[4]{};
  CVector mCorners[4]{};
  CSVector mAngles{};
  uint32_t mUV0{};
  uint32_t mUV1{};
  uint16_t mUV2{};
  uint32_t mFaceColour[4]{};
  uint32_t mTexWindow{};
  TextureRecord* mTexture{};
};

class CGlassBit : public CBit {
 public:
  CGlassBit(const CVector& pos, const CVector& vel, int32_t floor, uint8_t r, uint8_t g, uint8_t b, int32_t spreadX,
            int32_t spreadY, int32_t spreadZ);
  ~CGlassBit() override;
  void Update() override;

  CVector mCorner[3]{};
  int32_t mFloor{};
  uint8_t mBaseColour[3]{};
  uint8_t mShownColour[3]{};
  uint8_t mFadeStep{};
};

// A general polygon; nothing creates one and the renderer does not draw it.
class CGenPoly : public CBit {
 public:
  CGenPoly(const CSVector& p0, const CSVector& p1, const CSVector& p2, const CSVector& p3);
  CGenPoly(const CSVector& p0, const CSVector& p1, const CSVector& p2);
  ~CGenPoly() override;
  void SetUV3(uint32_t palette, uint32_t page, uint8_t u0, uint8_t v0, uint8_t u1, uint8_t v1, uint8_t u2,
              uint8_t v2);
  void SetUV4(uint32_t palette, uint32_t page, uint8_t u0, uint8_t v0, uint8_t u1, uint8_t v1, uint8_t u2, uint8_t v2,
              uint8_t u3, uint8_t v3);
  void SetColour(uint32_t colour);
  void SetColours3(uint32_t c0, uint32_t c1, uint32_t c2);
  void SetColours4(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3);
  void Transform();

  uint32_t mGouraud{};
  CSVector mLocal[4]{};
  CVector mPoints[4]{};
  CSVector mAngles{};
  uint8_t mUV[4][2]{};
  uint16_t mPalette{};
  uint16_t mPage{};
  uint32_t mColours[4]{};

 private:
  void Points(int n, const CSVector* p);
};
