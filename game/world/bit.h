// Particles: the base particle, free quads (shadows among them) and the
// particles that are updated but not drawn.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/engine/mem.h"
#include "game/engine/vector.h"

struct TextureRecord;

class CBit : public CClass {
 public:
  CBit() = default;
  ~CBit() override;

  // Heap 0, must succeed, zero-filled; "Bit size rather big" at 512 bytes or more.
  static void* operator new(size_t size);
  static void operator delete(void* p);

  // Subtracted from the depth before the ordering-table slot is chosen.
  void SetDepthBias(int32_t bias);

  CBit* mNextBit = nullptr;
  CBit* mPrevBit = nullptr;
  int32_t mDepthBias = 0;
  // While set, the clean-up of transient particles leaves this one alone.
  uint8_t mKeep = 0;
};

// Head of the particles that are updated and drawn every frame.
extern CBit* BitList;
// Bytes handed out to particles.
extern uint32_t BitBytesTotal;

constexpr uint32_t QUADBIT_DEFAULT_COLOUR = 0x2C808080;
constexpr uint32_t QUADBIT_SEMI_TRANS = 1u << 25;

class CQuadBit : public CBit {
 public:
  CQuadBit();

  // Frame `frame` of the texture sequence of that name.
  void SetTexture(const char* name, int32_t frame);
  void SetFlags(uint8_t bits);
  void SetSemiTrans();
  void SetGrey(uint8_t level);
  // Lays the quad at the position in the plane of the normal, width x height.
  void OrientUsing(const CVector* position, const CSVector* normal, int32_t width, int32_t height, int32_t spare);

  CVector mPos{};
  CVector mCorners[4]{};
  uint32_t mColour = QUADBIT_DEFAULT_COLOUR;
  // The texture of the sequence frame last set; null until one is.
  TextureRecord* mTexture = nullptr;
  uint8_t mFlags = 0;
};

// A particle that is updated but not drawn.
class CNonRenderedBit : public CClass {
 public:
  CNonRenderedBit* mNext = nullptr;
  CVector mPos{};  // 20.12
  uint8_t mKind = 0;
  uint8_t mVisible = 0;
};
extern CNonRenderedBit* NonRenderedBitList;
