// World utilities: the game's seeded random numbers, directions, angles and
// distances between 20.12 positions, string helpers, and the stand-ins of the
// console's per-frame hooks. Game thread only.
#pragma once
#include <cstdint>

#include "game/engine/vector.h"

// ---- random numbers ----

struct RandStateWords {
  uint32_t w0, w1, w2;
};
extern RandStateWords RandState;  // all 0 until the first seed

// Every level, the level clean-up and a loaded game begin with this seed.
constexpr int32_t UTILS_LEVEL_SEED = 312921176;

void Utils_SeedRand(int32_t seed);
// 0..n-1 for n up to 32768.
int32_t Utils_Rand(int32_t n);
void Utils_Shuffle(uint16_t* values, int32_t n);

// ---- directions, angles and lengths (positions 20.12, angles 4096 a turn) ----

void Utils_RotateVectorY(CVector& out, const CVector& in, int32_t angle);
void Utils_RotateVectorYCoarse(CVector& out, const CVector& in, int32_t angle);
// in / its whole-unit length; zero stays zero.
void Utils_Normalize(CVector& out, const CVector& in);
// angles: pitch, heading, roll.
void Utils_VectorFromAngles(CVector& out, int32_t length, const CSVector& angles);
// Whole-unit distances.
int32_t Utils_Distance(const CVector& a, const CVector& b);
int32_t Utils_DistanceXZ(const CVector& a, const CVector& b);
// Largest + half the middle + a quarter of the smallest axis difference.
int32_t Utils_ApproxDistance(const CVector& a, const CVector& b);
// Cosine (4.12) of the angle at b; 10000 when a or c is over 40000 units away.
int32_t Utils_CosAngleAt(const CVector& a, const CVector& b, const CVector& c);
// Pitch and heading from one point to another; returns the horizontal distance.
int32_t Utils_GetAnglesTo(CSVector& out, const CVector& from, const CVector& to);
void Utils_GetTurnStep(const CSVector& current, CSVector& first, CSVector& second, const CSVector& target,
                       int32_t rate);
class CItem;
// The target's distance (whole units, at least 1) when it lies within range
// of the object and within the heading and pitch limits of where it faces;
// else 0.
int32_t Utils_IsInViewCone(const CItem* object, const CItem* target, int32_t headingLimit, int32_t pitchLimit,
                           int32_t range);
// 12-bit angle (0..2048) of a 4.12 cosine.
int32_t Utils_AcosAngle(int32_t c);
int32_t Utils_Clamp(int32_t value, int32_t minimum, int32_t maximum);
int32_t Utils_TriangleRamp(int32_t x, int32_t period, int32_t peak);
void Utils_BlendVectorBySine(CVector& out, const CVector& a, const CVector& b, int32_t angle);
// Returns the sine used.
int32_t Utils_BlendBySine(int32_t& out, int32_t a, int32_t b, int32_t angle);
// Wraps an angle difference into -2048..2048.
int32_t Utils_WrapAngleDifference(int32_t d);

// ---- frame hooks ----

struct AreaEvent {
  CVector pos;
  int32_t values[3];
  int32_t priority;
};
constexpr int AREA_EVENT_MAX = 3;
struct AreaEventRecords {
  AreaEvent events[AREA_EVENT_MAX];
  int32_t count;
};
extern AreaEventRecords AreaEventTable;

// A semi-transparent flat quad packet (code 0x2A): link, colour and code,
// four corners, depth.
struct FlashQuad {
  uint32_t tag;
  uint8_t r, g, b, code;
  int16_t x0, y0, x1, y1, x2, y2, x3, y3;
  int32_t depth;
};

struct ScreenFlashRecord {
  int32_t framesLeft;
  int32_t framesAtStart;
  int32_t mode;  // 0 colour cycle, 1 and 2 diagonal wipes
  FlashQuad quad;
};
extern ScreenFlashRecord ScreenFlashState;

// The console's vertical-blank hook: counts a tick in the total and game
// counters (the game one unless paused), runs the pending render and the
// sound hook, and steps the screen flash while ScreenFlashEnabled is set.
// The host's timer advances the counters instead, so nothing calls it.
extern uint32_t ScreenFlashEnabled;  // 1 at start
// Ticks the flash step has counted while a file load was pending, and not.
extern uint32_t ScreenFlashLoadingTicks;
extern uint32_t ScreenFlashIdleTicks;
void Utils_VSyncCallback();

void Utils_VSync(int32_t count);
void Utils_ResetFrameWord();
void Utils_StartScreenFlash(int32_t frames, int32_t mode);
void Utils_StopScreenFlash();
void Utils_UpdateScreenFlash();
void Utils_StaticInit();
void Utils_Empty();

// ---- sound ----

// Packed volumes of a source for the listener, the camera of the view being
// processed (left in bits 0..11, right in 16..27, bit 31 behind): full within
// nearRange units, silent from farRange. With no view camera every source
// plays at full volume on both sides.
int32_t Utils_GetSoundVolumes(const CVector& position, int32_t nearRange, int32_t farRange);

// ---- strings (only 'A' to 'Z' change case) ----

// First case-insensitive occurrence of needle; null for none or an empty needle.
char* Str_FindNoCase(const char* haystack, const char* needle);
void Str_ToLower(char* text);
int32_t Str_IsBlank(const char* c);
// n -1 or 0 compares the whole strings.
int32_t Str_EqualNoCase(const char* a, const char* b, int32_t n);
// Copies source to destination; returns the position just past the source's terminator.
const char* Str_CopyEnd(const char* source, char* destination);

// ---- collision tests (over the zone grid and the environment objects) ----

class CItem;
class CBody;

// 1 when nothing of the level blocks the line from a to b (faces with mode
// bit 22 do not block).
int32_t Utils_HasLineOfSight(const CVector& a, const CVector& b);
// The y of the ground met by a vertical probe from `above` units over the
// position to `below` units under it (y grows downwards), when the face is a
// floor no steeper than about 41 degrees; else -1. Since -1 is also a valid
// height, callers that must tell pass `found` (true when ground was met).
int32_t Utils_GetGroundHeight(const CVector& position, int32_t above, int32_t below, bool* found = nullptr);
// The object of the list whose sphere the line from a to b meets first, else
// the environment object whose faces it hits (bit-22 faces toggled); or null.
CItem* Utils_FindObjectOnLine(const CVector& a, const CVector& b, CBody* list);
