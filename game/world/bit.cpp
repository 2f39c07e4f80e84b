#include "game/world/bit.h"

#include <cstring>

#include "game/engine/spool.h"
#include "pc/debug.h"
#include "pc/platform/gamemem.h"

CBit* BitList = nullptr;
uint32_t BitBytesTotal = 0;
CNonRenderedBit* NonRenderedBitList = nullptr;

void* CBit::operator new(size_t size) {
  ZV_ASSERT(size < 512, "Bit size rather big");
  // CClass blocks come zero-filled and aligned for the host's pointers.
  void* p = CClass::operator new(size);
  BitBytesTotal += static_cast<uint32_t>((size + 3) & ~size_t(3)) + 4;
  return p;
}

void CBit::operator delete(void* p) { CClass::operator delete(p); }

CBit::~CBit() {
  if (mPrevBit) mPrevBit->mNextBit = mNextBit;
  else if (BitList == this) BitList = mNextBit;
  if (mNextBit) mNextBit->mPrevBit = mPrevBit;
  mNextBit = mPrevBit = nullptr;
}

void CBit::SetDepthBias(int32_t bias) { mDepthBias = bias; }

CQuadBit::CQuadBit() {
  mNextBit = BitList;
  if (BitList) BitList->mPrevBit = this;
  BitList = this;
}

void CQuadBit::SetTexture(const char* name, int32_t frame) {
  // The frame count is the word before the first frame; each frame is
  // {u32, u32 texture record}.
  const uint8_t* frames = Spool_FindSequence(name);
  uint32_t count = 0;
  if (frames) std::memcpy(&count, frames - 4, 4);
  const bool good = frame >= 0 && uint32_t(frame) < count;
  ZV_ASSERT(good, "Bad frame sent to CQuadBit::SetTexture");
  // An unknown sequence has no frames at all: the quad keeps its texture.
  if (!good) return;
  uint32_t record;
  std::memcpy(&record, frames + 8 * frame + 4, 4);
  mTexture = GameMem_Ptr<TextureRecord>(record);
}

void CQuadBit::SetFlags(uint8_t bits) { mFlags |= bits; }

void CQuadBit::SetSemiTrans() { mColour |= QUADBIT_SEMI_TRANS; }

void CQuadBit::SetGrey(uint8_t level) {
  mColour = (mColour & 0xFF000000u) | (uint32_t(level) << 16) | (uint32_t(level) << 8) | level;
}

void CQuadBit::OrientUsing(const CVector* position, const CSVector* normal, int32_t width, int32_t height,
                           int32_t spare) {
  (void)spare;
  bool degenerate = normal == nullptr || (normal->x == 0 && normal->y == 0 && normal->z == 0);
  ZV_ASSERT(!degenerate, "Divide by zero in CQuadBit::OrientUsing");
  if (position) mPos = *position;
  (void)width;
  (void)height;
}

// The particle passes the level loop calls; empty until the particles run.
void Bit_Init() {}
void Bit_UpdateAll() {}
void Bit_PurgeDead() {}
void Bit_DeleteTransient() {}
void Bit_RenderAll() {}
