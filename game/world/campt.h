// Camera points: trigger nodes around a level between which a replay's
// cameras cut, following the skater from a framing or watching it from the
// point with a zoom by distance.
#pragma once
#include <cstdint>

class CVesk;

constexpr int32_t CAMPT_MAX = 70;
// Setting-word bits: follow point, fixed point, zoom with distance; the low
// byte is the zoom value.
constexpr uint32_t CAMPT_FOLLOW = 0x800;
constexpr uint32_t CAMPT_FIXED = 0x400;
constexpr uint32_t CAMPT_ZOOM = 0x100;
// Farthest point a camera cuts to, in whole units.
constexpr int32_t CAMPT_RANGE = 9000;

extern int16_t CamPtList[CAMPT_MAX];
extern int32_t CamPtCount;
extern uint32_t CamPtSetting[CAMPT_MAX];

// Appends a camera-point node (type 13).
void CamPt_Add(int32_t node);
// The replay director of one skater, once a playback frame.
void CamPt_Update(CVesk* skater);
// Empties the list and puts back the standard preset.
void CamPt_Reset();
void CamPt_Clear();
