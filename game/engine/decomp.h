// Animation decode: the pose of an animated object (one CompactTransform per
// model part) from its region's animation chunk, raw or compressed. The
// compressed form is decoded once per animation into the object's decode
// buffer and posed through the part hierarchy once per frame.
#pragma once
#include <cstdint>

#include "pc/geocop.h"

class CSuper;
struct SpoolRegion;

// One part in one frame of a decoded animation.
struct SEulerPivot {
  int16_t angles[3];
  int16_t pivot[3];  // offset from the parent part, whole units
};
static_assert(sizeof(SEulerPivot) == 12);

// The animation table entry: low half the frame count, high half the key
// step of a raw animation.
constexpr uint32_t ANIM_FRAMES_MASK = 0xFFFF;

// A part number in CalculationOrder with this bit is not reached from the
// root and is posed on its own.
constexpr uint16_t DECOMP_ORPHAN = 0x8000;

// The pose of the current animation and frame; null for a bad object,
// animation or frame, data that does not fit its chunk, or a chunk that is not
// an animation chunk.
const CompactTransform* Decomp_GetAnimTransform(CSuper* super);

// Decodes one channel packet: writes F values at out, out + stride, ...
// Bytes at or past end are never read; returns the next packet, or null when
// the packet would run past end (the values are then undefined).
const uint8_t* Decomp_DecodePacket(const uint8_t* packet, int16_t* out, int32_t stride, int32_t frames,
                                   const uint8_t* end);

// Payload bytes of the region's animation chunk that lie inside its image;
// 0 when the chunk does not.
uint32_t Decomp_AnimChunkBytes(const SpoolRegion& region);
