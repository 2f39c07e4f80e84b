// Console library stand-ins. Each area has its own section; append new areas
// at the end of the file.
#include "pc/zvstub.h"

#include <cstring>

#include "pc/debug.h"
#include "pc/geocop.h"

// ---- Segment and box rejection ----

namespace {

constexpr GeoCopRegisterFile& R = GeoCopRegisters;

void SetExtentDiagonal(int32_t dx, int32_t dy, int32_t dz) {
  R.rotMatrix[0][0] = static_cast<int16_t>(dx);
  R.rotMatrix[1][1] = static_cast<int16_t>(dy);
  R.rotMatrix[2][2] = static_cast<int16_t>(dz);
}

void OuterWith(int32_t x, int32_t y, int32_t z, int32_t* c) {
  R.result1 = static_cast<int16_t>(x);
  R.result2 = static_cast<int16_t>(y);
  R.result3 = static_cast<int16_t>(z);
  GeoCop_OuterProductNoShift();
  c[0] = R.accum1;
  c[1] = R.accum2;
  c[2] = R.accum3;
}

int32_t Sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

void ZVSTUB_SegmentToBox(const int32_t* segment, int32_t* start, int32_t* end, int32_t* flags) {
  for (int i = 0; i < 3; ++i) {
    start[i] = segment[i] >> 12;
    end[i] = segment[3 + i] >> 12;
  }
  *flags = 0;
  ZVSTUB_OrderSegmentBox(start, end, flags);
}

void ZVSTUB_OrderSegmentBox(int32_t* start, int32_t* end, int32_t* flags) {
  for (int i = 0; i < 3; ++i) {
    if (end[i] < start[i]) {
      int32_t t = start[i];
      start[i] = end[i];
      end[i] = t;
      *flags ^= 1 << i;
    }
  }
  SetExtentDiagonal(Sub(end[0], start[0]), Sub(end[1], start[1]), Sub(end[2], start[2]));
}

void ZVSTUB_ModelBoxForSegment(const void* model, int32_t sx, int32_t sy, int32_t sz, int32_t ex,
                               int32_t ey, int32_t ez, int32_t ox, int32_t oy, int32_t oz,
                               int32_t flags, int32_t* boxMin, int32_t* boxMax) {
  uint32_t box[3];
  std::memcpy(box, static_cast<const unsigned char*>(model) + 12, sizeof box);
  const int32_t start[3] = {sx, sy, sz}, end[3] = {ex, ey, ez}, offset[3] = {ox, oy, oz};
  for (int i = 0; i < 3; ++i) {
    int32_t lo = static_cast<int16_t>(box[i] >> 16);
    int32_t hi = static_cast<int16_t>(box[i] & 0xFFFFu);
    boxMin[i] = offset[i] + lo - 2;
    boxMax[i] = offset[i] + hi + 2;
    if (flags & (1 << i)) {
      int32_t s = start[i] + end[i];
      int32_t mn = s - boxMax[i];
      boxMax[i] = s - boxMin[i];
      boxMin[i] = mn;
    }
  }
}

int32_t ZVSTUB_SegmentHitsBox(int32_t sx, int32_t sy, int32_t sz, int32_t ex, int32_t ey,
                              int32_t ez, int32_t minX, int32_t minY, int32_t minZ, int32_t maxX,
                              int32_t maxY, int32_t maxZ, int32_t dx, int32_t dy, int32_t dz) {
  SetExtentDiagonal(dx, dy, dz);
  if (!(ex > minX && ey > minY && ez > minZ)) return 0;
  const int32_t ux = Sub(maxX, sx), uy = Sub(maxY, sy), uz = Sub(maxZ, sz);
  if (ux < 0 || uy < 0 || uz < 0) return 0;
  int32_t c[3];
  OuterWith(ux, uy, uz, c);
  const int32_t wx = Sub(minX, sx), wy = Sub(minY, sy), wz = Sub(minZ, sz);
  int32_t p[3];
  if (c[0] < 0 && c[1] < 0) {
    OuterWith(ux, wy, wz, p);
    return p[1] >= 0 && p[2] <= 0;
  }
  if (c[0] < 0) {
    OuterWith(wx, wy, uz, p);
    return p[0] >= 0 && p[1] <= 0;
  }
  if (c[2] < 0) {
    OuterWith(wx, uy, wz, p);
    return p[0] <= 0 && p[2] >= 0;
  }
  OuterWith(ux, wy, wz, p);
  return p[1] >= 0 && p[2] <= 0;
}

// ---- Routines never ported: they only report ----
// The line numbers are the ones the report has always carried.

namespace {
void ReportUnimplemented(int line) {
  Debug_Printf("Unimplemented Function!  Line:%d  %s\n", line, ".\\pc\\zvstub");
}
}  // namespace

void ZVSTUB_Unimplemented() { ReportUnimplemented(881); }
void ZVSTUB_Unimplemented1715() { ReportUnimplemented(1715); }
void ZVSTUB_Unimplemented1727() { ReportUnimplemented(1727); }
void ZVSTUB_Unimplemented1733() { ReportUnimplemented(1733); }
void ZVSTUB_Unimplemented1776() { ReportUnimplemented(1776); }
void ZVSTUB_Unimplemented1788() { ReportUnimplemented(1788); }
int32_t ZVSTUB_Unimplemented1833() { ReportUnimplemented(1833); return 0; }
int32_t ZVSTUB_Unimplemented1840() { ReportUnimplemented(1840); return 0; }
int32_t ZVSTUB_Unimplemented1847() { ReportUnimplemented(1847); return 0; }
int32_t ZVSTUB_Unimplemented1854() { ReportUnimplemented(1854); return 0; }
int32_t ZVSTUB_Unimplemented1861() { ReportUnimplemented(1861); return 0; }
int32_t ZVSTUB_Unimplemented1868() { ReportUnimplemented(1868); return 0; }
int32_t ZVSTUB_Unimplemented1875() { ReportUnimplemented(1875); return 0; }
int32_t ZVSTUB_Unimplemented1882() { ReportUnimplemented(1882); return 0; }

// ---- Empty operations ----

void Stub_Nothing(int32_t, int32_t) {}
void ZVSTUB_Empty0() {}
void ZVSTUB_Empty1() {}
void ZVSTUB_Empty2() {}
