// Breakable faces: a textured opaque face is cut into spinning chunks (some
// trailing smoke), a glass or untextured face bursts into falling shards.
// Whole items can break at once; at most one breaking sound plays a frame.
#pragma once
#include <cstdint>

#include "game/engine/vector.h"
#include "game/world/bit.h"

class CItem;
struct TextureRecord;

// Face record bits the module reads and changes.
enum : uint16_t {
  SHATTER_FACE_TEXTURED = 0x0001,
  SHATTER_FACE_TRIANGLE = 0x0010,
  SHATTER_FACE_WINDOW = 0x0020,
  SHATTER_FACE_GLASS = 0x0040,
  SHATTER_FACE_DRAW_80 = 0x0080,
  SHATTER_FACE_DRAW_100 = 0x0100,
  SHATTER_FACE_GOURAUD = 0x0800,
};
// Second flag word (bytes 14..15 of a face).
enum : uint16_t { SHATTER_BROKEN = 0x0001, SHATTER_BREAKABLE = 0x0008 };
// Model header flag of items that break whole.
constexpr uint16_t MODEL_SHATTERS_WHOLE = 0x0002;
constexpr int32_t SHATTER_SOUND = 42;
constexpr int32_t SHATTER_SPAWNING_FACES = 6;

// Set per face before its pieces are made.
extern CSVector ShatterNormal;
extern uint8_t ShatterColour[3];
extern uint16_t ShatterPalette;
extern uint16_t ShatterPage;
extern CVector ShatterCentre;
extern uint32_t ShatterSoundPending;

// One (u, v) texel pair.
struct ShatterUV {
  uint8_t u, v;
};

// 1 when any face of the item broke.
int32_t Shatter_ShatterItem(CItem* item, int32_t onlyBreakable, int32_t hide);
// 0 nothing broke, 1 broken (chunks or nothing spawned), 2 glass shards spawned.
// A face that does not lie in the item's model or names records the model
// does not have is reported and left alone (0).
int32_t Shatter_ShatterFace(CItem* item, uint8_t* face, int32_t depth, int32_t onlyBreakable, int32_t hide,
                            int32_t spawn);
void Shatter_SplitFace(const CVector& p0, const CVector& p1, const CVector& p2, ShatterUV uv0, ShatterUV uv1,
                       ShatterUV uv2, uint32_t window, int32_t depth, TextureRecord* texture);
void Shatter_SpawnBit(int32_t count, const CVector& p0, const CVector& p1, const CVector& p2, const CSVector& normal,
                      uint8_t r, uint8_t g, uint8_t b);
// Once a frame: the pending breaking sound.
void Shatter_Update();
void Shatter_StaticInit();

class CSmokeTrail;

// A tumbling textured piece of a broken face.
class CShatterBit : public CChunkBit {
 public:
  CShatterBit(const CSVector* local, const CVector& pos);
  ~CShatterBit() override;
  void Launch(const CVector& pos);
  void Update() override;

  CSVector mSpin{};
  CSmokeTrail* mTrail{};
};
