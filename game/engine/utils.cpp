/*
 * Keeps the game's seeded random sequence and works out angles, distances and blends in fixed
 * point, with positions in 20.12 and sines in 4.12 at 4096 a turn. Positions are mostly reduced to
 * whole units before they are multiplied, so that products fit 32 bits, and the results feed the
 * view cone, turning and sound volume helpers. The collision tests fill in a line, set it up and
 * then hand it to the collider, with global flags raised just for that call. The random state, the
 * screen flash record and the coprocessor registers are shared and unlocked, so the code counts on
 * one thread.
 */
#include "game/engine/utils.h"

#include <cmath>
#include <utility>
#include <cstdlib>
#include <cstring>

#include "game/engine/collide.h"
#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/item.h"
#include "game/engine/m3d.h"
#include "game/engine/sfx.h"
#include "game/frontend/front.h"
#include "game/world/camera.h"
#include "pc/D3dTimer.h"
#include "pc/fixmath.h"
#include "pc/geocop.h"

RandStateWords RandState;
AreaEventRecords AreaEventTable;
ScreenFlashRecord ScreenFlashState;
uint32_t ScreenFlashEnabled = 1;
uint32_t ScreenFlashLoadingTicks;
uint32_t ScreenFlashIdleTicks;

namespace {

// These wrap on overflow by working in unsigned, since signed overflow is undefined in C++.
inline int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) + uint32_t(b)); }
inline int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) - uint32_t(b)); }
inline int32_t Mul(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) * uint32_t(b)); }
inline int32_t Abs(int32_t a) { return a < 0 ? Sub(0, a) : a; }
// The shift rounds towards minus infinity, so a difference of -1 gives -1 whole unit while +1
// gives 0.
inline int32_t Whole(int32_t a, int32_t b) { return Sub(a, b) >> 12; }
// A zero divisor gives 0 here, unlike the Div of vector.cpp, which keeps the value. The -1 case is
// apart because the lowest int32 divided by -1 overflows.
inline int32_t Div(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return Sub(0, a);
  return a / b;
}

// Squares whole-unit values (cut to 16 bits) on the coprocessor; returns the sum.
int32_t SquaredOnCoprocessor(int32_t a, int32_t b, int32_t c) {
  GeoCopRegisters.result1 = static_cast<int16_t>(a);
  GeoCopRegisters.result2 = static_cast<int16_t>(b);
  GeoCopRegisters.result3 = static_cast<int16_t>(c);
  GeoCop_SquareResults();
  return Add(Add(GeoCopRegisters.accum1, GeoCopRegisters.accum2), GeoCopRegisters.accum3);
}

inline bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
inline char Lower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// ---- random numbers ----

void Utils_SeedRand(int32_t seed) {
  RandState.w0 = 314159265u;
  RandState.w1 = 178453311u;
  RandState.w2 = static_cast<uint32_t>(seed);
}

// Scales the low 16 bits of the new value to the range instead of taking a remainder: with n = 10,
// low bits of 0x8000 give 32768 * 10 >> 16 = 5. An n of 0 gives 0 but still advances the state.
int32_t Utils_Rand(int32_t n) {
  RandStateWords& s = RandState;
  const uint32_t v = s.w2 * s.w0 + s.w1;
  // 64-bit so that n past 32768 still lands in range.
  const int32_t result = static_cast<int32_t>((int64_t(v & 0xFFFF) * n) >> 16);
  const int32_t sv = static_cast<int32_t>(v);
  // w0 must be mixed from its old value and v before w2 takes v. The shifts are signed, so
  // changing them to unsigned would change every later draw.
  s.w0 = (s.w0 ^ v) + static_cast<uint32_t>(sv >> 4);
  s.w1 = s.w1 + static_cast<uint32_t>(sv >> 3) - 0x10101010u;
  s.w2 = v;
  return result;
}

// Each slot swaps with one drawn from the whole array, possibly itself. This takes exactly n
// draws, so the length also decides where the random sequence stands afterwards.
void Utils_Shuffle(uint16_t* values, int32_t n) {
  if (!values) return;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t j = Utils_Rand(n);
    const uint16_t t = values[i];
    values[i] = values[j];
    values[j] = t;
  }
}

// ---- directions, angles and lengths ----

void Utils_RotateVectorY(CVector& out, const CVector& in, int32_t angle) {
  const int32_t c = Math_CosFixed(angle), s = Math_SinFixed(angle);
  // Dropping 3 bits before the product and 9 after it makes up the 12 of the sine scale and leaves
  // room for inputs 8 times larger. The result is built apart, so out may be the same vector as
  // in.
  const int32_t x = in.x >> 3, z = in.z >> 3;
  const CVector r = {Add(Mul(c, x), Mul(s, z)) >> 9, in.y, Sub(Mul(c, z), Mul(s, x)) >> 9};
  out = r;
}

void Utils_RotateVectorYCoarse(CVector& out, const CVector& in, int32_t angle) {
  const int32_t c = Math_CosFixed(angle), s = Math_SinFixed(angle);
  // Whole units times a 4.12 sine are already 20.12, so no shift follows. This gives up the
  // fraction of x and z for a wider range than Utils_RotateVectorY.
  const int32_t x = in.x >> 12, z = in.z >> 12;
  const CVector r = {Add(Mul(c, x), Mul(s, z)), in.y, Sub(Mul(c, z), Mul(s, x))};
  out = r;
}

// Dividing 20.12 parts by a whole-unit length leaves a vector about 4096 long: (12288, 0, 16384)
// has length 5 and becomes (2457, 0, 3276). Each axis must fit 16 bits in whole units for the
// length to hold.
void Utils_Normalize(CVector& out, const CVector& in) {
  const int32_t len = Math_SqrtInt(SquaredOnCoprocessor(in.x >> 12, in.y >> 12, in.z >> 12));
  if (len == 0) {
    out = {0, 0, 0};
    return;
  }
  out = {Div(in.x, len), Div(in.y, len), Div(in.z, len)};
}

// Takes a whole-unit length and gives a 20.12 vector. Pitch and heading 0 point along -z and
// positive pitch adds to y, the same convention as Utils_GetAnglesTo; roll has no effect.
void Utils_VectorFromAngles(CVector& out, int32_t length, const CSVector& angles) {
  const int32_t p = angles.x & 4095, h = angles.y & 4095;
  const int32_t flat = Mul(Math_CosFixed(p), length) >> 12;
  out = {Mul(Sub(0, flat), Math_SinFixed(h)), Mul(length, Math_SinFixed(p)), Mul(Sub(0, flat), Math_CosFixed(h))};
}

// The sum of squares fits a signed 32-bit word up to a distance of 46340 units.
int32_t Utils_Distance(const CVector& a, const CVector& b) {
  const int32_t dx = Whole(a.x, b.x), dy = Whole(a.y, b.y), dz = Whole(a.z, b.z);
  return Math_SqrtInt(Add(Add(Mul(dx, dx), Mul(dy, dy)), Mul(dz, dz)));
}

int32_t Utils_DistanceXZ(const CVector& a, const CVector& b) {
  const int32_t dx = Whole(a.x, b.x), dz = Whole(a.z, b.z);
  return Math_SqrtInt(Add(Mul(dx, dx), Mul(dz, dz)));
}

// Needs no root: differences of 4, 3 and 0 units give 4 + 1.5 + 0, cut to 5. The fraction is
// dropped last, after the halves and quarters are added.
int32_t Utils_ApproxDistance(const CVector& a, const CVector& b) {
  int32_t d[3] = {Abs(Sub(a.x, b.x)), Abs(Sub(a.y, b.y)), Abs(Sub(a.z, b.z))};
  // Largest first, smallest last.
  if (d[0] < d[1]) std::swap(d[0], d[1]);
  if (d[1] < d[2]) std::swap(d[1], d[2]);
  if (d[0] < d[1]) std::swap(d[0], d[1]);
  return Add(Add(d[0], d[1] >> 1), d[2] >> 2) >> 12;
}

int32_t Utils_CosAngleAt(const CVector& a, const CVector& b, const CVector& c) {
  const uint32_t d1 = static_cast<uint32_t>(Utils_ApproxDistance(b, a));
  const uint32_t d2 = static_cast<uint32_t>(Utils_ApproxDistance(b, c));
  // The distances are compared unsigned, so one that wrapped to a negative value is refused as too
  // far as well.
  if (d1 > 40000 || d2 > 40000) return 10000;
  if (d1 == 0 || d2 == 0) return 0;  // no angle at a point that coincides with b
  const int32_t dot = Add(Add(Mul(Whole(a.x, b.x), Whole(c.x, b.x)), Mul(Whole(a.y, b.y), Whole(c.y, b.y))),
                          Mul(Whole(a.z, b.z), Whole(c.z, b.z)));
  const uint32_t q = (static_cast<uint32_t>(dot) / d1) << 12;
  return static_cast<int32_t>(q / d2);
}

int32_t Utils_GetAnglesTo(CSVector& out, const CVector& from, const CVector& to) {
  // A whole-unit difference has at most 20 bits, so the later multiplication by 4096 still fits
  // 32.
  const int32_t dx = Whole(to.x, from.x), dy = Whole(to.y, from.y), dz = Whole(to.z, from.z);
  int32_t heading;
  // The arctangent of a ratio covers half a turn, so the sign of dz picks the half. With dx = 0, a
  // target towards -z gets heading 0 and one towards +z gets 2048. With dz = 0 the ratio does not
  // exist and the heading is a fixed quarter turn.
  if (dz < 0)
    heading = Math_AtanLookup(Div(Mul(dx, 4096), dz));
  else if (dz > 0)
    heading = 2048 - Math_AtanLookup(Div(Mul(dx, 4096), -dz));
  else
    heading = dx <= 0 ? 1024 : -1024;
  const int32_t h = Math_SqrtInt(Add(Mul(dx, dx), Mul(dz, dz)));
  int32_t pitch;
  if (h > 0) {
    const uint32_t uh = static_cast<uint32_t>(h);
    // The division is unsigned, so its numerator must not be negative: an upward difference is
    // negated first and the sign is put back on the angle.
    if (dy > 0)
      pitch = Math_AtanLookup(static_cast<int32_t>(static_cast<uint32_t>(Mul(dy, 4096)) / uh));
    else
      pitch = -Math_AtanLookup(static_cast<int32_t>(static_cast<uint32_t>(Mul(Sub(0, dy), 4096)) / uh));
  } else {
    pitch = dy > 0 ? 1024 : -1024;
  }
  out = {static_cast<int16_t>(pitch & 4095), static_cast<int16_t>(heading & 4095), 0};
  return h;
}

// Corrects by one turn at most, so d must lie within -6144..6144. A difference of 4000 becomes
// -96, the short way round; both -2048 and 2048 stay as they are.
int32_t Utils_WrapAngleDifference(int32_t d) {
  if (d < -2048) d += 4096;
  if (d > 2048) d -= 4096;
  return d;
}

int32_t Utils_IsInViewCone(const CItem* object, const CItem* target, int32_t headingLimit, int32_t pitchLimit,
                           int32_t range) {
  if (!object || !target) return 0;
  CSVector to{};
  const int32_t d = Utils_GetAnglesTo(to, object->mPos, target->mPos);
  // A target straight above or below has distance 0 and still has to pass both angle limits, with
  // heading 1024 and pitch 1024 or 3072.
  if (d > range) return 0;
  if (Abs(Utils_WrapAngleDifference(to.y - object->mAngles.y)) > headingLimit) return 0;
  if (Abs(Utils_WrapAngleDifference(to.x - object->mAngles.x)) > pitchLimit) return 0;
  return d == 0 ? 1 : d;
}

// Writes one output or the other: on target, x and y of first become 0 and second is left alone;
// otherwise second gets rate / 256 of the shortest turn and first is left alone. A difference of
// -96 at rate 64 gives a step of -24. Callers must have both filled in beforehand; z is not
// touched.
void Utils_GetTurnStep(const CSVector& current, CSVector& first, CSVector& second, const CSVector& target,
                       int32_t rate) {
  const int32_t d0 = Utils_WrapAngleDifference(target.x - current.x);
  const int32_t d1 = Utils_WrapAngleDifference(target.y - current.y);
  if (d0 == 0 && d1 == 0) {
    first.x = 0;
    first.y = 0;
    return;
  }
  second.x = static_cast<int16_t>(Mul(rate, d0) >> 8);
  second.y = static_cast<int16_t>(Mul(rate, d1) >> 8);
}

int32_t Utils_AcosAngle(int32_t c) {
  // acos is only defined on -1..1.
  if (c > 4096) c = 4096;
  if (c < -4096) c = -4096;
  // Turns radians into 4096 a turn and cuts the fraction: a cosine of 2048 is 60 degrees and gives
  // 682.
  return static_cast<int32_t>(std::acos(c / 4096.0) * 4096.0 / 6.283185307179586);
}

// The maximum is applied last, so it wins if the two limits are crossed.
int32_t Utils_Clamp(int32_t value, int32_t minimum, int32_t maximum) {
  if (value < minimum) value = minimum;
  if (value > maximum) value = maximum;
  return value;
}

// Rises to the peak in the middle of the period and falls again: with period 100 and peak 200, x =
// 25 gives 100, 50 gives 200 and 75 gives 100. Outside the period the result is 0, which also
// covers periods of 0 or less.
int32_t Utils_TriangleRamp(int32_t x, int32_t period, int32_t peak) {
  if (x < 0 || x >= period) return 0;
  const int32_t half = period / 2;
  if (half == 0) return 0;  // a period of 1 has no slope to ramp along
  return x < half ? Mul(x, peak) / half : Mul(period - x, peak) / half;
}

// The weight of b is the sine squared, so angle 0 gives a and 1024 gives b, with a soft start and
// end. Dividing after each product keeps the numbers small, but a difference must stay under
// 524288, which is 128 units in 20.12.
void Utils_BlendVectorBySine(CVector& out, const CVector& a, const CVector& b, int32_t angle) {
  const int32_t s = Math_SinFixed(angle);
  auto blend = [s](int32_t p, int32_t q) { return Add(p, Mul(Mul(Sub(q, p), s) / 4096, s) / 4096); };
  out = {blend(a.x, b.x), blend(a.y, b.y), blend(a.z, b.z)};
}

// Runs the other way from Utils_BlendVectorBySine: angle 0 gives b and 1024 gives a.
int32_t Utils_BlendBySine(int32_t& out, int32_t a, int32_t b, int32_t angle) {
  const int32_t s = Math_SinFixed(angle);
  out = Add(b, Mul(s, Mul(Sub(a, b), s) / 4096) / 4096);
  return s;
}

// ---- frame hooks ----

void Utils_VSync(int32_t) {}

void Utils_VSyncCallback() {
  // A relaxed load and a store are not an atomic increment, so the counters need a single writer.
  TickCounters.total.store(TickCounters.total.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  DB_RenderPending();
  SFX_VSyncHook();
  if (!GamePaused && !ClockHold)
    TickCounters.game.store(TickCounters.game.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  if (ScreenFlashEnabled) Utils_UpdateScreenFlash();
}

// The events themselves stay in the table; the count alone is cleared.
void Utils_ResetFrameWord() { AreaEventTable.count = 0; }

void Utils_StartScreenFlash(int32_t frames, int32_t mode) {
  // The length is stored twice because the wipes need the elapsed frames, which is the start
  // length minus what is left.
  ScreenFlashState.framesLeft = frames;
  ScreenFlashState.framesAtStart = frames;
  ScreenFlashState.mode = mode;
}

void Utils_StopScreenFlash() {
  ScreenFlashState.framesLeft = 0;
  Front_ClearUnplugTimer();
}

namespace {
// The corners run top left, top right, bottom left, bottom right, not round the edge. The link and
// depth of the packet are left as they were.
void PlaceQuad(FlashQuad& q, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
  q.code = 0x2A;
  q.r = r;
  q.g = g;
  q.b = b;
  q.x0 = static_cast<int16_t>(x);
  q.y0 = static_cast<int16_t>(y);
  q.x1 = static_cast<int16_t>(x + w);
  q.y1 = static_cast<int16_t>(y);
  q.x2 = static_cast<int16_t>(x);
  q.y2 = static_cast<int16_t>(y + h);
  q.x3 = static_cast<int16_t>(x + w);
  q.y3 = static_cast<int16_t>(y + h);
}
}  // namespace

// The console drew the quad from its vertical-blank callback; on the handheld
// nothing calls this, and the quad is only laid out.
void Utils_UpdateScreenFlash() {
  ScreenFlashRecord& f = ScreenFlashState;
  // Counted ahead of the early return, so these ticks advance with no flash running too.
  if (FileIO_GetLoadState() != FILEIO_IDLE)
    ++ScreenFlashLoadingTicks;
  else
    ++ScreenFlashIdleTicks;
  if (f.framesLeft <= 0) return;
  --f.framesLeft;
  if (f.mode == 0) {
    // The count has already been lowered: with 9 frames left k is 0 and the quad is blue, then 8
    // gives red and 7 gives green.
    const int32_t k = f.framesLeft % 3;
    PlaceQuad(f.quad, 0, 0, 512, 240, k == 2 ? 8 : 0, k == 1 ? 8 : 0, k == 0 ? 8 : 0);
    return;
  }
  const int32_t elapsed = f.framesAtStart - f.framesLeft;
  // Ends the wipe some frames early so that the full cover holds for a while: 128 frames in mode 1
  // give a span of 32, and the furthest tile, at x + y = 720, is reached once 31 frames have
  // passed. A start length under the hold makes the span negative and covers all tiles at once.
  const int32_t span = f.framesAtStart - (f.mode == 1 ? 96 : 32);
  const uint8_t level = f.mode == 2 ? 8 : 0;
  for (int32_t y = 0; y < 240; y += 16)
    for (int32_t x = 0; x < 512; x += 16)
      if (span * (x + y) / (512 + 240) < elapsed) PlaceQuad(f.quad, x, y, 16, 16, level, level, level);
}

void Utils_StaticInit() {
  for (AreaEvent& e : AreaEventTable.events) e.pos = {0, 0, 0};
}

void Utils_Empty() {}

// ---- strings ----

char* Str_FindNoCase(const char* haystack, const char* needle) {
  if (!haystack || !needle || !*needle) return nullptr;
  const char first = Lower(*needle);
  for (const char* h = haystack; *h; ++h) {
    if (Lower(*h) != first) continue;
    const char* a = h;
    const char* b = needle;
    while (*a && *b && Lower(*a) == Lower(*b)) {
      ++a;
      ++b;
    }
    // Only a needle read to its end counts; a haystack that ends first leaves *b set. The result
    // points into the caller's haystack, so it may be written through only if that text is
    // writable.
    if (!*b) return const_cast<char*>(h);
  }
  return nullptr;
}

void Str_ToLower(char* text) {
  if (!text) return;
  for (; *text; ++text) *text = Lower(*text);
}

int32_t Str_IsBlank(const char* c) { return c && (*c == ' ' || *c == '\t') ? 1 : 0; }

int32_t Str_EqualNoCase(const char* a, const char* b, int32_t n) {
  // Two nulls count as equal, one null does not.
  if (!a || !b) return !a && !b ? 1 : 0;
  const bool whole = n <= 0;
  for (int32_t i = 0; whole || i < n; ++i) {
    // The mismatch test comes first, so a terminator in a means that b ended at the same place and
    // nothing past either end is read.
    if (Lower(a[i]) != Lower(b[i])) return 0;
    if (!a[i]) return 1;
  }
  return 1;
}

// The returned position lets a caller walk strings packed back to back. The destination must have
// room for the terminator too.
const char* Str_CopyEnd(const char* source, char* destination) {
  if (!source || !destination) return source;
  do {
    *destination++ = *source;
  } while (*source++);
  return source;
}

// ---- sound ----

int32_t Utils_GetSoundVolumes(const CVector& position, int32_t nearRange, int32_t farRange) {
  const M3dCamera* camera = M3dRenderState.camera;
  if (camera == nullptr) return 0x0FFF0FFF;
  // The camera position is in whole units and is raised to 20.12 to match the source.
  const CVector listener{Mul(camera->position[0], 4096), Mul(camera->position[1], 4096),
                         Mul(camera->position[2], 4096)};
  const int32_t d = Utils_ApproxDistance(position, listener);
  if (d <= nearRange) return 0x0FFF0FFF;
  if (d >= farRange) return 0;
  // The fade is measured from the source, not from nearRange: with ranges 200 and 1000 the volume
  // is 4095 at 200 units and 3271 at 201. The product is 64-bit because large ranges would
  // overflow.
  int32_t v = static_cast<int32_t>((static_cast<int64_t>(farRange) - d) * 4095 / farRange);
  const int32_t rel[3] = {Sub(position.x >> 12, camera->position[0]), Sub(position.y >> 12, camera->position[1]),
                          Sub(position.z >> 12, camera->position[2])};
  // Overwrites the shared rotation and result registers, so a caller cannot keep values there
  // across this call.
  std::memcpy(GeoCopRegisters.rotMatrix, camera->view, sizeof camera->view);
  GeoCopRegisters.result1 = static_cast<int16_t>(rel[0]);
  GeoCopRegisters.result2 = static_cast<int16_t>(rel[1]);
  GeoCopRegisters.result3 = static_cast<int16_t>(rel[2]);
  GeoCop_RotTimesResults();
  const int32_t rx = GeoCopRegisters.result1, rz = GeoCopRegisters.result3;
  // A source right on the camera's vertical axis has no direction to pan by.
  if (rx == 0 && rz == 0) return v | (v << 16);
  // Makes 0 straight ahead, 1024 fully right and 3072 fully left. Between 1024 and 3072 the source
  // is behind and loses a sixteenth, so 3200 becomes 3000.
  const int32_t a = (1024 - Math_Atan2(rz, rx)) & 4095;
  uint32_t behind = 0;
  if (a > 1024 && a < 3072) {
    v -= v >> 4;
    behind = 0x80000000u;
  }
  int32_t left = v, right = v;
  const int32_t s = Math_SinFixed(a);
  // Only the side facing away is lowered: at 512 and volume 3000, left drops to about 879 and
  // right stays. In the other half the sine is negative, so adding it lowers the right side.
  if (a < 2048) {
    left = v - ((v * s) >> 12);
  } else {
    right = v + ((v * s) >> 12);
  }
  return static_cast<int32_t>((static_cast<uint32_t>(left) & 0xFFFFu) | (static_cast<uint32_t>(right) << 16) | behind);
}

// ---- collision tests ----

int32_t Utils_HasLineOfSight(const CVector& a, const CVector& b) {
  // This flag is global and must be back at 0 before returning, or later collision queries would
  // run as sight tests.
  ColLineOfSight = 1;
  CollisionLine line{};
  line.start = a;
  line.end = b;
  M3dColij_SetupLine(&line);
  M3dZone_Collide(&line, 1);
  ColLineOfSight = 0;
  return line.hitItem == nullptr ? 1 : 0;
}

int32_t Utils_GetGroundHeight(const CVector& position, int32_t above, int32_t below, bool* found) {
  CollisionLine line{};
  // y grows downwards, so the probe starts at the smaller y.
  line.start = CVector{position.x, Sub(position.y, Mul(above, 4096)), position.z};
  line.end = CVector{position.x, Add(position.y, Mul(below, 4096)), position.z};
  M3dColij_SetupLine(&line);
  // Cleared after the setup, so the collider sees 0 whatever the setup left there.
  line.reportTriggers = 0;
  M3dZone_Collide(&line, 1);
  // An upward normal has negative y, and 3072 / 4096 is 0.75, the cosine of about 41 degrees. A
  // steeper face met first ends the search; the probe does not look for a floor beneath it.
  const bool ground = line.hitItem != nullptr && line.hitNormal.y <= -3072;
  if (found != nullptr) *found = ground;
  return ground ? line.hitPoint.y : -1;
}

CItem* Utils_FindObjectOnLine(const CVector& a, const CVector& b, CBody* list) {
  CVector scratch{};
  // A hit in the list wins outright, even if an environment object is nearer, because the second
  // test is then skipped.
  if (CBody* hit = M3dColij_CollideSegment(a, b, &scratch, list, nullptr, 4096)) return hit;
  static CollisionLine line;
  // The line is static and therefore reset on every call, or an old hitItem could be returned. It
  // also makes the function unfit for nested calls.
  line = CollisionLine{};
  line.start = a;
  line.end = b;
  M3dColij_SetupLine(&line);
  ColFlag22Toggle = 1;
  M3dColij_CollideList(EnvironmentalObjectList, &line);
  ColFlag22Toggle = 0;
  return line.hitItem;
}
