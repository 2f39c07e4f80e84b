// Animation control of animated model objects: starting, cycling and
// stepping the frame position, and the table of parts driven by name.
#pragma once
#include <cstdint>

#include "game/engine/item.h"

// Played instead of an animation number the region's table does not hold.
constexpr uint32_t ANIM_FALLBACK = 46;

// Plays anim from frame `from` to frame `to` (-1: the last frame). With hold
// above 0 it then swings between `to` and `hold`; otherwise it stops at `to`.
void RunAnim(CSuper* super, uint32_t anim, int32_t from, int32_t to, int32_t hold);
// Loops anim from frame 0 in the given direction (+1, -1; 0 holds frame 0).
void CycleAnim(CSuper* super, uint32_t anim, int32_t direction);
// One frame's step of the frame position.
void Ob_StepAnim(CSuper* super);

void Ob_SetRenderOrder(CSuper* super, uint32_t renderId, uint32_t order);
void Ob_MatchAnimParts(CSuper* super, const char* const* animPartNames, int32_t animPartCount,
                       const char* const* modelPartNames, int32_t modelPartCount);
int32_t Ob_IsAngleInRange(const CSuper* super, uint32_t id, int32_t angle);
// Sets up part tweening for the current frame over a part list (see m3dutils).
void Ob_AnimateSuper(CSuper* super, void* partList);

// Entries of the super's region animation table: 0 when the region holds none.
uint32_t Anim_TableCount(const CSuper* super);
// Frame count of one animation (the caller checks anim < the table's count).
uint32_t Anim_FrameCount(const CSuper* super, uint32_t anim);
