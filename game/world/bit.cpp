/*
 * Creates, moves and deletes the small short-lived effects: animated sprites, ribbons, quads,
 * sparks, glows, debris and glass. The constructors of the drawable kinds put the object into the
 * list of its kind and the destructors take it out, so being listed lasts as long as the object.
 * Bit_UpdateAll calls Update on the live bits; those marked dead stay listed until Bit_PurgeDead
 * deletes them. Sparks take their look from global settings that must be set before they are
 * created. Memory use and the number of live bits are tallied in two globals.
 */
#include "game/world/bit.h"

#include <cstring>

#include "game/engine/mem.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "pc/fixmath.h"
#include "pc/geocop.h"
#include "pc/matrix.h"
#include "pc/platform/gamemem.h"

// The names below are references to slots of this array, so a loop over BitList also covers the
// lists used by name.
CBit* BitList[BIT_LIST_COUNT] = {};
CBit*& NonRenderedBitList = BitList[BITLIST_NONRENDERED];
CBit*& FlatBitList = BitList[BITLIST_FLAT];
CBit*& Linked2EndedBitList = BitList[BITLIST_LINKED2ENDED];
CBit*& PixelList = BitList[BITLIST_PIXEL];
CBit*& PolyLineList = BitList[BITLIST_POLYLINE];
CBit*& GPolyLineList = BitList[BITLIST_GPOLYLINE];
CBit*& QuadBitList = BitList[BITLIST_QUAD];
CBit*& GenPolyList = BitList[BITLIST_GENPOLY];
CBit*& ChunkBitList = BitList[BITLIST_CHUNK];
CBit*& GlowList = BitList[BITLIST_GLOW];
CBit*& GlassBitList = BitList[BITLIST_GLASS];
CBit*& GLineList = BitList[BITLIST_GLINE];
CBit*& SpecialDisplayList = BitList[BITLIST_SPECIALDISPLAY];

int32_t LiveBitCount = 0;
int32_t BitBytesInUse = 0;
uint8_t BitCreationFlag = 1;
BitSequenceFrame* BitSequences[4] = {};

CSVector SparkDirection{};
CSVector SparkSpread{};
uint32_t SparkSize = 1;
uint8_t SparkColour[3] = {128, 128, 128};
uint8_t SparkFade[3] = {4, 4, 4};
uint8_t SparkSemiTrans = 1;

namespace {

// Rounds up to a multiple of 4: 13 becomes 16 and 16 stays 16. Allocation and release both use it,
// so their entries in BitBytesInUse cancel out.
uint32_t Rounded(size_t size) { return static_cast<uint32_t>((size + 3) & ~size_t(3)); }

void Damp(CVector& v, const uint8_t* shift) {
  v.x -= Bit_DampShift(v.x, shift[0]);
  v.y -= Bit_DampShift(v.y, shift[1]);
  v.z -= Bit_DampShift(v.z, shift[2]);
}

uint32_t WithRGB(uint32_t word, uint8_t r, uint8_t g, uint8_t b) {
  return (word & 0xFF000000u) | uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

uint8_t Sub0(uint8_t byte, uint32_t v) { return v > byte ? 0 : static_cast<uint8_t>(byte - v); }

// Sub0 on each byte of a word at once: a byte less its own step, 0 below.
using Bytes4 = uint8_t __attribute__((vector_size(4)));
// The comparison works on four separate bytes, so no borrow passes into the neighbouring colour.
// Where a byte is smaller than its step it is subtracted from itself: 200 less 8 gives 192, but 5
// less 8 gives 0.
inline uint32_t Sub0Bytes(uint32_t word, uint32_t steps) {
  Bytes4 a, b;
  std::memcpy(&a, &word, 4);
  std::memcpy(&b, &steps, 4);
  a -= a < b ? a : b;
  std::memcpy(&word, &a, 4);
  return word;
}

// A colour word's three colour bytes less one step each, the top byte kept;
// a step of 255 or more leaves 0.
inline uint32_t FadeBytes(uint32_t word, uint32_t step) { return Sub0Bytes(word, (step > 255 ? 255 : step) * 0x010101u); }

}  // namespace

// ---- Root, allocation, lists ----

void* CBit::operator new(size_t size) {
  ZV_ASSERT(size < 512, "Bit size rather big");
  // Object blocks of heap 0: zero-filled and aligned for the host's pointers.
  void* p = Mem_NewObject(Rounded(size));
  BitBytesInUse += static_cast<int32_t>(Rounded(size)) + 4;
  return p;
}

void CBit::operator delete(void* p, size_t size) {
  if (p == nullptr) return;
  BitBytesInUse -= static_cast<int32_t>(Rounded(size)) + 4;
  Mem_DeleteObject(p);
}

CBit::CBit() {
  mPos = mVel = mAccel = CVector{0, 0, 0};
  mDamping[0] = mDamping[1] = mDamping[2] = 1;
  // The script command for sparks in baddy.cpp compares this count with a ceiling before it makes
  // more.
  ++LiveBitCount;
}

CBit::~CBit() { --LiveBitCount; }

// The position uses the velocity from before this call; acceleration and then damping act on the
// velocity afterwards. A bit at rest with an acceleration therefore stays in place on its first
// call and can move from the second on.
void CBit::Move() {
  mPos.x += mVel.x;
  mPos.y += mVel.y;
  mPos.z += mVel.z;
  mVel.x += mAccel.x;
  mVel.y += mAccel.y;
  mVel.z += mAccel.z;
  Damp(mVel, mDamping);
}

// For tables that belong to a bit. The block does not remember its size for the tally, so
// Bit_FreeArray has to be given the same byte count.
void* Bit_AllocArray(uint32_t bytes) {
  void* p = Mem_NewObject(bytes);
  BitBytesInUse += static_cast<int32_t>(Rounded(bytes)) + 4;
  return p;
}

void Bit_FreeArray(void* p, uint32_t bytes) {
  if (p == nullptr) return;
  BitBytesInUse -= static_cast<int32_t>(Rounded(bytes)) + 4;
  Mem_DeleteObject(p);
}

// New bits go to the front. A bit created while its own list is being updated lies behind the walk
// and gets its first update in the next pass.
void Bit_LinkToList(CBit* bit, CBit** head) {
  bit->mNext = *head;
  bit->mPrev = nullptr;
  if (*head != nullptr) (*head)->mPrev = bit;
  *head = bit;
}

void Bit_UnlinkFromList(CBit* bit, CBit** head) {
  if (bit->mPrev != nullptr) bit->mPrev->mNext = bit->mNext;
  if (bit->mNext != nullptr) bit->mNext->mPrev = bit->mPrev;
  if (*head == bit) *head = bit->mNext;
  bit->mPrev = bit->mNext = nullptr;
}

// The next pointer is read after Update, so an Update must not delete its own bit; it marks it
// dead and leaves the deletion to Bit_PurgeDead.
void Bit_UpdateList(CBit* head) {
  for (CBit* bit = head; bit != nullptr;) {
    if (!bit->mDead) bit->Update();
    bit = bit->mNext;
  }
}

void Bit_UpdateAll() {
  // The order is fixed here and differs from the plain array order used for purging. A new list
  // needs an entry too: a missing one would be filled with 0, and list 0 would be updated twice.
  static constexpr int32_t kOrder[BIT_LIST_COUNT] = {
      BITLIST_PIXEL,        BITLIST_FLAT,     BITLIST_GLASS,     BITLIST_GENPOLY,  BITLIST_CHUNK,
      BITLIST_QUAD,         BITLIST_GLOW,     BITLIST_NONRENDERED, BITLIST_LINKED2ENDED, BITLIST_POLYLINE,
      BITLIST_GPOLYLINE,    BITLIST_GLINE,    BITLIST_SPECIALDISPLAY};
  for (int32_t list : kOrder) Bit_UpdateList(BitList[list]);
}

void Bit_DeleteListDead(CBit** head) {
  for (CBit* bit = *head; bit != nullptr;) {
    // Saved before the deletion, because the destructor clears the links and the memory is then
    // released.
    CBit* next = bit->mNext;
    if (bit->mDead) delete bit;
    bit = next;
  }
}

void Bit_PurgeDead() {
  for (CBit*& head : BitList) Bit_DeleteListDead(&head);
}

// Spares bits with mKeep set, such as ribbon segments, which another object owns and deletes
// itself.
void Bit_DeleteListTransient(CBit** head) {
  for (CBit* bit = *head; bit != nullptr;) {
    CBit* next = bit->mNext;
    if (!bit->mKeep) delete bit;
    bit = next;
  }
}

void Bit_DeleteTransient() {
  for (CBit*& head : BitList) Bit_DeleteListTransient(&head);
}

// Forgets the lists without deleting their bits, so it may run only when no bits are left or their
// heap has been reset. The order of the names fixes the indexes 0 to 3 that SetTextureIndex and
// CQuadBit::SetTexture take.
void Bit_Init() {
  for (CBit*& head : BitList) head = nullptr;
  LiveBitCount = 0;
  static const char* const kNames[4] = {"SHADOW", "SMOKE", "ribbon", "Buttons"};
  for (int i = 0; i < 4; ++i) BitSequences[i] = reinterpret_cast<BitSequenceFrame*>(Spool_FindSequence(kNames[i]));
}

// The count is stored in the four bytes just in front of the first frame. A null sequence counts
// as having no frames, which spares callers a separate test.
uint32_t Bit_SequenceFrameCount(const BitSequenceFrame* sequence) {
  if (sequence == nullptr) return 0;
  uint32_t count;
  std::memcpy(&count, reinterpret_cast<const uint8_t*>(sequence) - 4, 4);
  return count;
}

// ---- Spark settings ----

void Bit_StaticInit() {
  SparkDirection = CSVector{0, 0, 0};
  SparkSpread = CSVector{0, 0, 0};
}

void Bit_SetSparkVelocity(const CSVector& angles) { SparkDirection = angles; }
void Bit_SetSparkSpread(const CSVector& spread) { SparkSpread = spread; }

void Bit_SetSparkSize(uint32_t size) {
  ZV_ASSERT(size < 16, "Daft spark size");
  // Stores the size in both halves of the word: 3 becomes 0x00030003. CSpark looks only at the low
  // four bits to recognise size 1.
  SparkSize = size | size << 16;
}

void Bit_SetSparkColour(uint8_t r, uint8_t g, uint8_t b) {
  SparkColour[0] = r;
  SparkColour[1] = g;
  SparkColour[2] = b;
}

void Bit_SetSparkFade(uint8_t r, uint8_t g, uint8_t b) {
  SparkFade[0] = r;
  SparkFade[1] = g;
  SparkFade[2] = b;
}

// Subtracting half the spread centres the random part on SparkDirection. An axis whose spread is 0
// keeps its angle exactly and draws no random number. The work is done on a copy, so the shared
// direction does not wander from spark to spark.
void Bit_RandomSparkVelocity(CVector& out, int32_t speed) {
  CSVector angles = SparkDirection;
  int16_t* a[3] = {&angles.x, &angles.y, &angles.z};
  const int16_t s[3] = {SparkSpread.x, SparkSpread.y, SparkSpread.z};
  for (int k = 0; k < 3; ++k) {
    if (s[k] != 0) *a[k] = static_cast<int16_t>(*a[k] + Utils_Rand(s[k]) - (s[k] >> 1));
  }
  Utils_VectorFromAngles(out, speed, angles);
}

// ---- Helpers ----

uint32_t Colour_Darken(uint32_t word, uint32_t v) {
  uint32_t out = word & 0xFF000000u;
  for (int k = 0; k < 3; ++k) out |= uint32_t(Sub0(static_cast<uint8_t>(word >> (8 * k)), v)) << (8 * k);
  return out;
}

void Bit_RandomVelocity(CBit* bit, int32_t n) {
  // Drawing from 2n + 1 values and taking n off centres the speed on 0; the factor 4096 turns
  // whole units into the fixed-point form of mVel.
  bit->mVel.x = (Utils_Rand(2 * n + 1) - n) * 4096;
  bit->mVel.y = (Utils_Rand(2 * n + 1) - n) * 4096;
  bit->mVel.z = (Utils_Rand(2 * n + 1) - n) * 4096;
}

void Bit_SpawnSparkBurst(const CVector& pos) {
  for (int i = 0; i < 10; ++i) {
    // Checked before each spark, so the burst ends early and leaves about 10000 bytes of the heap
    // to others.
    if (Mem_GetFreeBytes(1) <= 10000) break;
    new CSpark(pos, 10, 0, 10);
  }
}

// ---- Bare classes ----

CNonRenderedBit::CNonRenderedBit() { Bit_LinkToList(this, &NonRenderedBitList); }
CNonRenderedBit::~CNonRenderedBit() { Bit_UnlinkFromList(this, &NonRenderedBitList); }

CSpecialDisplay::CSpecialDisplay() { Bit_LinkToList(this, &SpecialDisplayList); }
CSpecialDisplay::~CSpecialDisplay() { Bit_UnlinkFromList(this, &SpecialDisplayList); }

// ---- Textured bits ----

CFT4Bit::CFT4Bit() {
  mColour = FT4_DEFAULT_COLOUR;
  mAnimSpeed = 128;
  mSize = 400;
}

// Keeps mFrame in step with mFrameIndex and has to follow each change of the index or the
// sequence. An index outside the sequence gives null instead of a pointer past its end, which
// happens after StepFrame has run over the last frame.
void CFT4Bit::Follow() {
  const bool inside = mSequence != nullptr && mFrameIndex >= 0 && mFrameIndex < mFrameCount;
  mFrame = inside ? mSequence + mFrameIndex : nullptr;
}

void CFT4Bit::SetSequence(BitSequenceFrame* sequence) {
  mSequence = sequence;
  mFrameCount = static_cast<uint8_t>(Bit_SequenceFrameCount(sequence));
  mFrameIndex = 0;
  mFrameFrac = 0;
  Follow();
}

void CFT4Bit::SetTexture(const char* name) {
  SetSequence(reinterpret_cast<BitSequenceFrame*>(Spool_FindSequence(name)));
}

void CFT4Bit::SetTextureIndex(int32_t index) {
  SetSequence(index >= 0 && index < 4 ? BitSequences[index] : nullptr);
}

void CFT4Bit::SetFrame(int32_t index) {
  mFrameIndex = static_cast<int8_t>(index);
  mFrameFrac = 0;
  Follow();
}

void CFT4Bit::RandomFrame() {
  mFrameIndex = static_cast<int8_t>(Utils_Rand(mFrameCount));
  Follow();
}

// Index and fraction form one number with 8 fraction bits. From frame 2 and fraction 200, with
// FrameStep 256 and speed 128, the sum is 512 + 200 + 128 = 840, that is frame 3 and fraction 72.
// The end is not checked here; callers decide whether to loop, hold or kill.
void CFT4Bit::StepFrame() {
  const int32_t a = mFrameIndex * 256 + mFrameFrac + ((FrameStep * mAnimSpeed) >> 8);
  mFrameFrac = static_cast<uint8_t>(a & 0xFF);
  mFrameIndex = static_cast<int8_t>(a >> 8);
  Follow();
}

void CFT4Bit::StepFrameLoop() {
  StepFrame();
  if (mFrameIndex >= mFrameCount) {
    // Restarts at frame 0 however far the step overshot, but keeps the fraction, so slow
    // animations do not stutter at the seam.
    mFrameIndex = 0;
    Follow();
  }
}

// Going below frame 0 gives a negative index: from frame 0 and fraction 0, a step of 128 leaves
// index -1 and fraction 128, and the index then becomes the last frame.
void CFT4Bit::StepFrameBack() {
  const int32_t a = mFrameIndex * 256 + mFrameFrac - ((FrameStep * mAnimSpeed) >> 8);
  mFrameFrac = static_cast<uint8_t>(a & 0xFF);
  mFrameIndex = static_cast<int8_t>(a >> 8);
  if (mFrameIndex < 0) mFrameIndex = static_cast<int8_t>(mFrameCount - 1);
  Follow();
}

void CFT4Bit::SetRGB(uint8_t r, uint8_t g, uint8_t b) { mColour = WithRGB(mColour, r, g, b); }

// Returns 1 only when the colour was already black on entry. With a step of 8, a value of 16 goes
// to 8 and then to 0, both calls returning 0, and the third call reports the end and kills the bit
// if asked to.
int32_t CFT4Bit::FadeColour(int32_t kill) {
  if ((mColour & 0xFFFFFFu) == 0) {
    if (kill) Kill();
    return 1;
  }
  mColour = FadeBytes(mColour, static_cast<uint32_t>(static_cast<int32_t>(mFadeStep)));
  return 0;
}

// Works like FadeColour: the call that reaches 0 still returns 0 and the next one reports it. From
// 400 with a step of 150 the sizes are 250, 100 and 0, because the result is held at 0.
int32_t CFT4Bit::Shrink(int32_t kill) {
  if (mSize == 0) {
    if (kill) Kill();
    return 1;
  }
  const int32_t s = mSize - mShrinkStep;
  mSize = static_cast<int16_t>(s < 0 ? 0 : s);
  return 0;
}

CFlatBit::CFlatBit() {
  mScaleXY = 0x10001000u;
  mSemiMode = 0x20;
  Bit_LinkToList(this, &FlatBitList);
}

CFlatBit::~CFlatBit() { Bit_UnlinkFromList(this, &FlatBitList); }

CSimpleAnim::CSimpleAnim(const CVector& pos, const char* texture, int32_t size, int32_t semiTrans,
                         uint32_t killAtEnd, int32_t endFrame) {
  mPos = pos;
  SetTexture(texture);
  Finish(size, semiTrans, killAtEnd, endFrame);
}

CSimpleAnim::CSimpleAnim(const CVector& pos, int32_t sequence, int32_t size, int32_t semiTrans, uint32_t killAtEnd,
                         int32_t endFrame) {
  mPos = pos;
  SetTextureIndex(sequence);
  Finish(size, semiTrans, killAtEnd, endFrame);
}

void CSimpleAnim::Finish(int32_t size, int32_t semiTrans, uint32_t killAtEnd, int32_t endFrame) {
  SetSize(size);
  if (semiTrans) SetSemiTrans();
  mKillAtEnd = killAtEnd;
  // Needs mFrameCount, so the texture must be set before Finish. -1 stands for the last frame; -2
  // is stored unchanged and tells Update to hold the last frame.
  mEndFrame = endFrame == -1 ? mFrameCount - 1 : endFrame;
}

// With mKillAtEnd the bit dies on reaching mEndFrame: eight frames and the default end make that
// frame 7. An unknown texture has no frames, so its default end is -1 and the bit dies at its
// first update. Without mKillAtEnd the animation starts again at 0, or stays on the last frame if
// mEndFrame is -2.
void CSimpleAnim::Update() {
  StepFrame();
  if (mKillAtEnd) {
    if (mFrameIndex >= mEndFrame) Kill();
  } else if (mFrameIndex >= mFrameCount) {
    SetFrame(mEndFrame == -2 ? mFrameCount - 1 : 0);
  }
}

CMotionBlur::CMotionBlur(const CVector& pos, const CVector& vel, const char* texture, int32_t size,
                         int32_t shrinkStep, int32_t fadeStep) {
  mPos = pos;
  mVel = vel;
  SetTexture(texture);
  SetSemiTrans();
  SetSize(size);
  SetShrinkStep(shrinkStep);
  SetFadeStep(fadeStep);
}

// Shrinking comes first, and a bit that already has size 0 is neither faded nor animated. The kill
// argument is the whole difference between the two classes below: the immortal one stays listed
// after it has vanished.
void CMotionBlur::Step(int32_t kill) {
  mPos.x += mVel.x;
  mPos.y += mVel.y;
  mPos.z += mVel.z;
  if (Shrink(kill)) return;
  if (FadeColour(kill)) return;
  StepFrameLoop();
}

void CMotionBlur::Update() { Step(1); }
void CMotionBlurImmortal::Update() { Step(0); }

CFrag::CFrag(const CVector& pos, uint8_t r, uint8_t g, uint8_t b, int32_t sequence, int32_t size, int32_t semiTrans,
             int32_t speed, int32_t gravity, int32_t lifetime) {
  mPos = pos;
  SetTextureIndex(sequence);
  if (semiTrans) SetSemiTrans();
  SetRGB(r, g, b);
  SetSize(size);
  mVel.x = (Utils_Rand(2 * speed + 1) - speed) * 4096;
  // World y grows downwards, so the minus sign throws the fragment upwards, while a positive
  // gravity pulls it back.
  mVel.y = -(Utils_Rand(speed) * 4096);
  mVel.z = (Utils_Rand(2 * speed + 1) - speed) * 4096;
  mAccel.y = gravity;
  mDamping[0] = mDamping[1] = mDamping[2] = 3;
  mLifetime = static_cast<int16_t>(Utils_Rand(lifetime));
}

// Advances one picture per update, whatever the animation speed, and stays on the last one. The
// age is raised before the comparison, so a random lifetime of 0 still ends the fragment at its
// first update.
void CFrag::Update() {
  Move();
  if (mFrameIndex < mFrameCount - 1) SetFrame(mFrameIndex + 1);
  ++mAge;
  if (static_cast<uint16_t>(mAge) >= static_cast<uint16_t>(mLifetime)) Kill();
}

CLinked2EndedBit::CLinked2EndedBit() { Bit_LinkToList(this, &Linked2EndedBitList); }
CLinked2EndedBit::~CLinked2EndedBit() { Bit_UnlinkFromList(this, &Linked2EndedBitList); }

void CRibbonBit::Update() { StepFrameLoop(); }

// ---- Ribbons ----

CRibbon::CRibbon(const CVector& pos, int32_t segments, int32_t spacing, const char* texture,
                 const char* firstTexture, int32_t size, int32_t semiTrans) {
  mPos = pos;
  mSegCount = segments < 0 ? 0 : segments;
  mSpacing = spacing - 1;
  mRingSize = mSegCount * mSpacing + 1;
  // At least one entry is kept, because AddPoint writes to the ring and divides by its size even
  // when there are no segments.
  if (mRingSize < 1) mRingSize = 1;
  mRing = static_cast<CVector*>(Bit_AllocArray(static_cast<uint32_t>(mRingSize) * sizeof(CVector)));
  for (int32_t i = 0; i < mRingSize; ++i) mRing[i] = pos;
  mSegments = static_cast<CRibbonBit**>(Bit_AllocArray(static_cast<uint32_t>(mSegCount) * sizeof(CRibbonBit*)));
  for (int32_t i = mSegCount - 1; i >= 0; --i) {
    CRibbonBit* seg = new CRibbonBit;
    // The ribbon owns its segments. Without this mark Bit_DeleteTransient would delete them and
    // the ribbon's destructor would delete them again.
    seg->mKeep = 1;
    seg->SetTexture(texture);
    seg->SetSize(size);
    if (semiTrans) seg->SetSemiTrans();
    mSegments[i] = seg;
  }
  if (mSegCount > 0) {
    mSegments[0]->SetFlags(FT4_FIRST_SEGMENT);
    mSegments[0]->SetTexture(firstTexture);
  }
}

// The byte counts are worked out again from mSegCount and mRingSize, so neither may change during
// the ribbon's life.
CRibbon::~CRibbon() {
  for (int32_t i = 0; i < mSegCount; ++i) delete mSegments[i];
  Bit_FreeArray(mSegments, static_cast<uint32_t>(mSegCount) * sizeof(CRibbonBit*));
  Bit_FreeArray(mRing, static_cast<uint32_t>(mRingSize) * sizeof(CVector));
}

// Overwrites the oldest point, then walks back through the ring from the newest, giving the last
// segment the freshest stretch. With 4 segments, mSpacing 2, 9 entries and the head at 0, the end
// points are entries 0, 7, 5, 3 and 1, where 1 is the oldest.
void CRibbon::AddPoint(const CVector& point) {
  mRingHead = (mRingHead + 1) % mRingSize;
  mRing[mRingHead] = point;
  int32_t j = mRingHead;
  for (int32_t i = mSegCount - 1; i >= 0; --i) {
    mSegments[i]->mEndB = mRing[j];
    // The remainder of a negative number is negative in C++, so the ring size is added and a
    // second remainder taken: from 0 back by 2 in a ring of 9 gives -2, then 7.
    j = ((j - mSpacing) % mRingSize + mRingSize) % mRingSize;
    mSegments[i]->mEndA = mRing[j];
  }
}

void CRibbon::SetRGB(uint8_t r, uint8_t g, uint8_t b) {
  for (int32_t i = 0; i < mSegCount; ++i) mSegments[i]->SetRGB(r, g, b);
}

void CRibbon::SetSize(int32_t size) {
  for (int32_t i = 0; i < mSegCount; ++i) mSegments[i]->SetSize(size);
}

CSmokeTrail::CSmokeTrail(const CVector& pos, int32_t segments, uint8_t r, uint8_t g, uint8_t b)
    : CRibbon(pos, segments, 2, "Ribbon", "Ribbon", 400, 1) {
  for (int32_t i = 0; i < mSegCount; ++i) {
    // k counts back from the newest segment, which gets the full colour. With 4 segments and a
    // value of 128 the shades from newest to oldest are 128, 96, 64 and 32. The division by
    // mSegCount is reached only inside the loop, so a trail without segments does no harm.
    const int32_t k = mSegCount - 1 - i;
    auto shade = [&](uint8_t c) { return static_cast<uint8_t>(c - k * (c / mSegCount)); };
    mSegments[i]->SetRGB(shade(r), shade(g), shade(b));
    mSegments[i]->SetFadeStep(8);
  }
}

// Keeps its colours until mReleased is set, then fades all segments on each update and ends once
// all were found black.
void CSmokeTrail::Update() {
  if (!mReleased) return;
  bool allBlack = true;
  for (int32_t i = 0; i < mSegCount; ++i) {
    // Called with 0 so that a black segment is not marked dead: Bit_PurgeDead would delete it
    // while mSegments still points to it.
    if (!mSegments[i]->FadeColour(0)) allBlack = false;
  }
  if (allBlack) Kill();
}

// ---- World quads ----

CQuadBit::CQuadBit() {
  mQuadColour = QUADBIT_DEFAULT_COLOUR;
  Bit_LinkToList(this, &QuadBitList);
}

CQuadBit::~CQuadBit() { Bit_UnlinkFromList(this, &QuadBitList); }

namespace {
void QuadFrame(CQuadBit* quad, const BitSequenceFrame* sequence, int32_t frame) {
  // A null sequence has a count of 0 and fails this test, so it is not dereferenced further down.
  const bool good = frame >= 0 && static_cast<uint32_t>(frame) < Bit_SequenceFrameCount(sequence);
  ZV_ASSERT(good, "Bad frame sent to CQuadBit::SetTexture");
  // An unknown sequence has no frames at all: the quad keeps its texture.
  if (!good) return;
  quad->mQuadTexture = GameMem_Ptr<TextureRecord>(sequence[frame].texture);
}
}  // namespace

void CQuadBit::SetTexture(int32_t sequence, int32_t frame) {
  QuadFrame(this, sequence >= 0 && sequence < 4 ? BitSequences[sequence] : nullptr, frame);
}

void CQuadBit::SetTexture(const char* name, int32_t frame) {
  QuadFrame(this, reinterpret_cast<BitSequenceFrame*>(Spool_FindSequence(name)), frame);
}

void CQuadBit::SetTextureByChecksum(uint32_t checksum) { mQuadTexture = Spool_FindTexture(checksum); }

void CQuadBit::SetCorners(const CVector& c0, const CVector& c1, const CVector& c2, const CVector& c3) {
  mPos = c0;
  mCorner1 = c1;
  mCorner2 = c2;
  mCorner3 = c3;
}

void CQuadBit::SetRGB(uint8_t r, uint8_t g, uint8_t b) { mQuadColour = WithRGB(mQuadColour, r, g, b); }

// Finds two axes at right angles to the direction and to each other, then sets the corners at
// centre plus or minus both. Width and height are thus half the side lengths. For the direction
// (0, 0, 4096), a is (0, -4096, 0) and b is (16777216, 0, 0).
void CQuadBit::OrientUsing(const CVector& centre, const CSVector& direction, int32_t width, int32_t height) {
  const int64_t dx = direction.x, dy = direction.y, dz = direction.z;
  // Two squared 16-bit components can add up to 2^31, one more than 32 bits hold, so values are
  // clamped instead of changing sign.
  auto cut = [](int64_t v) {
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
  };
  const CVector a{0, cut(-dz), cut(dy)};
  const CVector b{cut(dy * dy + dz * dz), cut(-dx * dy), cut(-dx * dz)};
  const int32_t la = Vec_Length(a), lb = Vec_Length(b);
  ZV_ASSERT(la != 0 && lb != 0, "Divide by zero in CQuadBit::OrientUsing");
  // A direction along the x axis makes both helper vectors zero. The quad then keeps its earlier
  // corners.
  if (la == 0 || lb == 0) return;
  // Components times a size pass 32 bits before the division.
  auto scale = [&](int32_t v, int32_t size, int32_t len) { return cut(int64_t(v) * size / len); };
  const CVector as{scale(a.x, width, la), scale(a.y, width, la), scale(a.z, width, la)};
  const CVector bs{scale(b.x, height, lb), scale(b.y, height, lb), scale(b.z, height, lb)};
  auto corner = [&](int32_t sa, int32_t sb) {
    return CVector{centre.x + sa * as.x + sb * bs.x, centre.y + sa * as.y + sb * bs.y,
                   centre.z + sa * as.z + sb * bs.z};
  };
  // The corners run in zigzag order, not round the edge: 0 to 1 and 2 to 3 lie along a, 0 to 2 and
  // 1 to 3 along b.
  mPos = corner(-1, -1);
  mCorner1 = corner(1, -1);
  mCorner2 = corner(-1, 1);
  mCorner3 = corner(1, 1);
}

// ---- Pixels and sparks ----

CPixel::CPixel() { Bit_LinkToList(this, &PixelList); }
CPixel::~CPixel() { Bit_UnlinkFromList(this, &PixelList); }

// Copies the global settings, so later changes to them do not touch sparks already in flight. The
// primitive code goes into the top byte and the colour into the lower three: size 1,
// semi-transparent and 128 for each colour gives 0x6A808080.
CSpark::CSpark(const CVector& pos, int32_t speed, int32_t gravity, int32_t lifetimeRange) {
  uint32_t code;
  if ((SparkSize & 0xF) == 1) {
    code = 0x68;
    mTileLen = 2u << 24;
    mTileSize = 1;
  } else {
    code = 0x60;
    mTileLen = 3u << 24;
    mTileSize = SparkSize;
  }
  if (SparkSemiTrans) code |= 0x02;
  mTileColour = code << 24 | uint32_t(SparkColour[0]) | uint32_t(SparkColour[1]) << 8 | uint32_t(SparkColour[2]) << 16;
  for (int k = 0; k < 3; ++k) mSparkFade[k] = SparkFade[k];
  mPos = pos;
  Bit_RandomSparkVelocity(mVel, speed);
  mAccel.y = gravity;
  mDamping[0] = mDamping[1] = mDamping[2] = 3;
  mLifetime = static_cast<int16_t>(Utils_Rand(lifetimeRange));
}

void CSpark::Update() {
  const CVector n{mPos.x + mVel.x, mPos.y + mVel.y, mPos.z + mVel.z};
  // An mFloor of 0 means there is no floor. A spark that would pass below it is set onto the floor
  // while x, z and the velocity stay as they are, so it rests there until its lifetime ends.
  if (mFloor != 0 && n.y > mFloor) {
    mPos.y = mFloor;
  } else {
    mPos = n;
    auto step = [](int32_t v, int32_t a) {
      const int32_t s = v + a;
      // Acceleration is added first and an eighth of the sum is then lost: a speed of 800 without
      // acceleration becomes 700.
      return s - (s >> 3);
    };
    mVel = CVector{step(mVel.x, mAccel.x), step(mVel.y, mAccel.y), step(mVel.z, mAccel.z)};
  }
  ++mAge;
  if (static_cast<uint16_t>(mLifetime) <= static_cast<uint16_t>(mAge)) Kill();
  // The step for the top byte is 0, so fading leaves the primitive code alone.
  mTileColour = Sub0Bytes(mTileColour, mSparkFade[0] | uint32_t(mSparkFade[1]) << 8 | uint32_t(mSparkFade[2]) << 16);
}

// ---- Glows ----

void CGlow::Build(uint32_t spokes, uint32_t rings) {
  mSpokes = spokes;
  // A full circle is 4096 angle units, so 8 spokes lie 512 apart. Without spokes the step is 0,
  // which avoids a division by zero.
  mAngleStep = static_cast<uint16_t>(spokes ? 4096 / spokes : 0);
  mRingCount = rings;
  // One block for both tables; it starts zeroed, so a glow drawn before its
  // creator sets radii and colours shows nothing rather than heap filler.
  auto* block = static_cast<GlowSpoke*>(Bit_AllocArray((spokes + spokes * rings) * sizeof(GlowSpoke)));
  mInner = block;
  // The ring table starts right behind the inner spokes, and ring i, spoke j is found at i *
  // spokes + j. Only mInner may be freed, as mRings points into the same block.
  mRings = block + spokes;
  for (uint32_t i = 0; i < spokes * rings; ++i) mRings[i].colour = 0x3A000000u;
  mCentreColour = 0x32000000u;
  mSpokeMask = 0xFFFFFFFFu;
}

CGlow::CGlow(int32_t halfSpokes, int32_t rings) {
  // Doubling keeps the number of spokes even, so SetOddRadii and SetEvenRadii alternate all the
  // way round. Negative counts become 0.
  Build(static_cast<uint32_t>(halfSpokes < 0 ? 0 : 2 * halfSpokes), static_cast<uint32_t>(rings < 0 ? 0 : rings));
  Bit_LinkToList(this, &GlowList);
}

CGlow::CGlow(const CVector& pos, int32_t innerRadius, int32_t ringRadius, uint8_t cr, uint8_t cg, uint8_t cb,
             uint8_t ir, uint8_t ig, uint8_t ib) {
  Build(8, 1);
  mAngleStep = 512;
  Bit_LinkToList(this, &GlowList);
  mPos = pos;
  SetInnerRadius(innerRadius);
  SetCentreColour(cr, cg, cb);
  SetInnerColour(ir, ig, ib);
  SetRingRadius(0, ringRadius);
  // The outer ring is black, so the colour fades out towards the edge.
  SetRingColour(0, 0, 0, 0);
  mSpokeMask = 0xFFFFFFFFu;
}

CGlow::~CGlow() {
  // Has to give the same byte count as Build, so mSpokes and mRingCount must stay unchanged.
  Bit_FreeArray(mInner, (mSpokes + mSpokes * mRingCount) * sizeof(GlowSpoke));
  Bit_UnlinkFromList(this, &GlowList);
}

void CGlow::SetInnerRadius(int32_t r) {
  for (uint32_t j = 0; j < mSpokes; ++j) mInner[j].radius = r;
}

void CGlow::SetOddRadii(int32_t r) {
  for (uint32_t j = 1; j < mSpokes; j += 2) mInner[j].radius = r;
}

void CGlow::SetEvenRadii(int32_t r) {
  for (uint32_t j = 0; j < mSpokes; j += 2) mInner[j].radius = r;
}

void CGlow::SetRingRadius(int32_t ring, int32_t r) {
  if (ring < 0 || static_cast<uint32_t>(ring) >= mRingCount) return;
  for (uint32_t j = 0; j < mSpokes; ++j) mRings[ring * mSpokes + j].radius = r;
}

void CGlow::SetCentreColour(uint8_t r, uint8_t g, uint8_t b) { mCentreColour = WithRGB(mCentreColour, r, g, b); }

void CGlow::SetInnerColour(uint8_t r, uint8_t g, uint8_t b) {
  for (uint32_t j = 0; j < mSpokes; ++j) mInner[j].colour = WithRGB(0, r, g, b);
}

void CGlow::SetRingColour(int32_t ring, uint8_t r, uint8_t g, uint8_t b) {
  if (ring < 0 || static_cast<uint32_t>(ring) >= mRingCount) return;
  for (uint32_t j = 0; j < mSpokes; ++j) mRings[ring * mSpokes + j].colour = WithRGB(0x3A000000u, r, g, b);
}

// Colours one spoke from the inner radius out through all rings; an unknown spoke is ignored, as
// in the ring setters.
void CGlow::SetSpokeColour(int32_t spoke, uint8_t r, uint8_t g, uint8_t b) {
  if (spoke < 0 || static_cast<uint32_t>(spoke) >= mSpokes) return;
  mInner[spoke].colour = WithRGB(0, r, g, b);
  for (uint32_t i = 0; i < mRingCount; ++i) mRings[i * mSpokes + spoke].colour = WithRGB(0x3A000000u, r, g, b);
}

void CGlow::DarkenCentre(uint32_t v) { mCentreColour = Colour_Darken(mCentreColour, v); }

void CGlow::DarkenInner(uint32_t v) {
  for (uint32_t j = 0; j < mSpokes; ++j) mInner[j].colour = Colour_Darken(mInner[j].colour, v);
}

CWobblyGlow::CWobblyGlow(const CVector& pos, int32_t radius, int32_t ringRadius, int32_t wobble, uint8_t cr,
                         uint8_t cg, uint8_t cb, uint8_t ir, uint8_t ig, uint8_t ib)
    : CGlow(pos, radius, ringRadius, cr, cg, cb, ir, ig, ib) {
  mWobbleBase = radius;
  // The wobble is given in 256ths of the radius: a radius of 100 and a wobble of 64 give an
  // amplitude of 25, so the spokes swing between 75 and 125. The product is formed in 64 bits so
  // that large radii do not overflow.
  mWobbleAmp = static_cast<int32_t>(int64_t(radius) * wobble / 256);
  for (int j = 0; j < 8; ++j) {
    mWobblePhase[j] = Utils_Rand(4096);
    mWobbleSpeed[j] = Utils_Rand(50) + 50;
  }
}

void CWobblyGlow::Update() {
  const MathTrigTable& trig = Math_TrigTable();
  // Read once: the radii's stores could otherwise be taken to change them.
  const uint32_t n = mSpokes < 8 ? mSpokes : 8;
  const int64_t amp = mWobbleAmp;
  const int32_t base = mWobbleBase;
  GlowSpoke* inner = mInner;
  for (uint32_t j = 0; j < n; ++j) {
    const int32_t phase = mWobblePhase[j] + mWobbleSpeed[j];
    mWobblePhase[j] = phase;
    // The phase itself is not wrapped; the mask cuts it to the 4096 entries of the sine table,
    // where 4096 stands for 1. Each spoke has its own phase and speed, so they do not move
    // together.
    inner[j].radius = base + static_cast<int32_t>(amp * trig.sin[phase & 4095] / 4096);
  }
}

// ---- Chunks ----

CChunkBit::CChunkBit(const CSVector& p0, const CSVector& p1, const CSVector& p2) {
  mPrimLen = 6;
  mLocal[0] = p0;
  mLocal[1] = p1;
  mLocal[2] = p2;
  const int64_t e1[3] = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
  const int64_t e2[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
  // The cross product in whole units, as a 20.12 vector for the normalizer.
  auto fixed = [](int64_t v) {
    v *= 4096;
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
  };
  const CVector cross{fixed(e1[1] * e2[2] - e1[2] * e2[1]), fixed(e1[2] * e2[0] - e1[0] * e2[2]),
                      fixed(e1[0] * e2[1] - e1[1] * e2[0])};
  CVector n{};
  Utils_Normalize(n, cross);
  const int32_t t = Utils_Rand(96) + 128;
  // Wide products: the normal of a piece too big for the 16-bit lengths is
  // not a unit vector.
  mLocal[3] = CSVector{static_cast<int16_t>((int64_t(n.x) * t) >> 12), static_cast<int16_t>((int64_t(n.y) * t) >> 12),
                       static_cast<int16_t>((int64_t(n.z) * t) >> 12)};
  Bit_LinkToList(this, &ChunkBitList);
}

CChunkBit::~CChunkBit() { Bit_UnlinkFromList(this, &ChunkBitList); }

namespace {
// Loads the shared coprocessor registers with the rotation and with the position in whole units,
// then converts point by point. The previous rotation and translation are lost, so code that needs
// them must load them again.
void TransformPoints(const CSVector& angles, const CVector& pos, const CSVector* local, CVector* out, int n) {
  const int16_t a[3] = {angles.x, angles.y, angles.z};
  int16_t m[3][3];
  Matrix_FromAngles(a, m);
  GeoCopRegisterFile& R = GeoCopRegisters;
  std::memcpy(R.rotMatrix, m, sizeof m);
  R.translation[0] = pos.x >> 12;
  R.translation[1] = pos.y >> 12;
  R.translation[2] = pos.z >> 12;
  for (int k = 0; k < n; ++k) {
    R.vector0 = {local[k].x, local[k].y, local[k].z, 0};
    GeoCop_RotTimesV0PlusTransB();
    out[k] = CVector{R.accum1, R.accum2, R.accum3};
  }
}
}  // namespace

void CChunkBit::Transform() { TransformPoints(mAngles, mPos, mLocal, mCorners, 4); }

void CChunkBit::SetUV(uint32_t palette, uint32_t page, uint8_t u0, uint8_t v0, uint8_t u1, uint8_t v1, uint8_t u2,
                      uint8_t v2) {
  mUV0 = uint32_t(u0) | uint32_t(v0) << 8 | palette << 16;
  mUV1 = uint32_t(u1) | uint32_t(v1) << 8 | page << 16;
  mUV2 = static_cast<uint16_t>(u2 | v2 << 8);
}

// Face 0 has the full colour and the other three a randomly darker one. One factor serves all
// three channels, so the hue stays: with k at 2048, a value of 200 becomes 100.
void CChunkBit::SetColours(uint8_t r, uint8_t g, uint8_t b) {
  mFaceColour[0] = WithRGB(0, r, g, b);
  for (int f = 1; f < 4; ++f) {
    const int32_t k = Utils_Rand(4096);
    mFaceColour[f] = WithRGB(0, static_cast<uint8_t>((r * k) >> 12), static_cast<uint8_t>((g * k) >> 12),
                             static_cast<uint8_t>((b * k) >> 12));
  }
}

// ---- Glass ----

CGlassBit::CGlassBit(const CVector& pos, const CVector& vel, int32_t floor, uint8_t r, uint8_t g, uint8_t b,
                     int32_t spreadX, int32_t spreadY, int32_t spreadZ) {
  for (CVector& c : mCorner) {
    c.x = pos.x + (Utils_Rand(2 * spreadX + 1) - spreadX) * 4096;
    c.y = pos.y + (Utils_Rand(2 * spreadY + 1) - spreadY) * 4096;
    c.z = pos.z + (Utils_Rand(2 * spreadZ + 1) - spreadZ) * 4096;
  }
  mVel = vel;
  mFloor = floor;
  // The base colour is kept apart from the shown one, so a glint can replace the shown colour for
  // one update without disturbing the fade.
  mBaseColour[0] = mShownColour[0] = r >> 2;
  mBaseColour[1] = mShownColour[1] = g >> 2;
  mBaseColour[2] = mShownColour[2] = b >> 2;
  mLifetime = static_cast<int16_t>(Utils_Rand(30) + 30);
  mFadeStep = 4;
  Bit_LinkToList(this, &GlassBitList);
}

CGlassBit::~CGlassBit() { Bit_UnlinkFromList(this, &GlassBitList); }

void CGlassBit::Update() {
  for (CVector& c : mCorner) {
    c.x += mVel.x;
    c.y += mVel.y;
    c.z += mVel.z;
  }
  // The first corner alone decides whether the piece has hit the floor.
  if (mCorner[0].y > mFloor) {
    // mAge counts bounces here, not updates. On the first two the corners are scattered slightly
    // above the floor and the piece jumps back; after that the vertical speed is set to 0.
    if (mAge < 2) {
      for (CVector& c : mCorner) c.y = mFloor - Utils_Rand(50) * 4096;
      ++mAge;
      // The minus applies before the shift, so about a quarter of the speed returns upwards: 30000
      // becomes -40000 >> 2 = -10000.
      mVel.y = -(mVel.y + 10000) >> 2;
    } else {
      mVel.y = 0;
    }
    mVel.x /= 2;
    mVel.z /= 2;
  } else {
    mVel.y += 10000;
  }
  // Glints appear at random only until the second bounce; afterwards the base colour is shown.
  if (mAge < 2 && Utils_Rand(5) == 0) {
    mShownColour[0] = 48;
    mShownColour[1] = 48;
    mShownColour[2] = 64;
  } else {
    for (int k = 0; k < 3; ++k) mShownColour[k] = mBaseColour[k];
  }
  if (mLifetime != 0) {
    --mLifetime;
  } else {
    // Fading starts when the lifetime has run out. A base value is at most 255 >> 2 = 63, so with
    // a step of 4 the piece is black and killed after 16 updates at the latest.
    for (uint8_t& c : mBaseColour) c = Sub0(c, mFadeStep);
  }
  if (mBaseColour[0] == 0 && mBaseColour[1] == 0 && mBaseColour[2] == 0) Kill();
}

// ---- General polygons ----

void CGenPoly::Points(int n, const CSVector* p) {
  // The length also records the shape: Transform takes 6 as four points and 5 as three.
  mPrimLen = static_cast<uint8_t>(n == 4 ? 6 : 5);
  for (int k = 0; k < n; ++k) mLocal[k] = p[k];
  Bit_LinkToList(this, &GenPolyList);
}

CGenPoly::CGenPoly(const CSVector& p0, const CSVector& p1, const CSVector& p2, const CSVector& p3) {
  const CSVector p[4] = {p0, p1, p2, p3};
  Points(4, p);
}

CGenPoly::CGenPoly(const CSVector& p0, const CSVector& p1, const CSVector& p2) {
  const CSVector p[3] = {p0, p1, p2};
  Points(3, p);
}

CGenPoly::~CGenPoly() { Bit_UnlinkFromList(this, &GenPolyList); }

void CGenPoly::SetUV3(uint32_t palette, uint32_t page, uint8_t u0, uint8_t v0, uint8_t u1, uint8_t v1, uint8_t u2,
                      uint8_t v2) {
  SetUV4(palette, page, u0, v0, u1, v1, u2, v2, 0, 0);
}

void CGenPoly::SetUV4(uint32_t palette, uint32_t page, uint8_t u0, uint8_t v0, uint8_t u1, uint8_t v1, uint8_t u2,
                      uint8_t v2, uint8_t u3, uint8_t v3) {
  const uint8_t uv[4][2] = {{u0, v0}, {u1, v1}, {u2, v2}, {u3, v3}};
  std::memcpy(mUV, uv, sizeof mUV);
  mPalette = static_cast<uint16_t>(palette);
  mPage = static_cast<uint16_t>(page);
}

// Clears mGouraud for a single colour, whereas the setters with several colours set it; the last
// call decides how the polygon is shaded.
void CGenPoly::SetColour(uint32_t colour) {
  for (uint32_t& c : mColours) c = colour;
  mGouraud = 0;
}

// The fourth colour has no corner in a triangle and is set to 0.
void CGenPoly::SetColours3(uint32_t c0, uint32_t c1, uint32_t c2) { SetColours4(c0, c1, c2, 0); }

void CGenPoly::SetColours4(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
  mColours[0] = c0;
  mColours[1] = c1;
  mColours[2] = c2;
  mColours[3] = c3;
  mGouraud = 1;
}

void CGenPoly::Transform() { TransformPoints(mAngles, mPos, mLocal, mPoints, mPrimLen == 6 ? 4 : 3); }

