#include "game/world/lines.h"

#include "pc/debug.h"

namespace {
LinePoint* NewPoints(int32_t count, uint32_t colour) {
  const uint32_t n = count > 0 ? static_cast<uint32_t>(count) : 0;
  auto* points = static_cast<LinePoint*>(Bit_AllocArray(n * sizeof(LinePoint)));
  for (uint32_t i = 0; i < n; ++i) points[i] = {0, 0, 0, colour};
  return points;
}
uint32_t PointBytes(int32_t count) { return (count > 0 ? static_cast<uint32_t>(count) : 0) * sizeof(LinePoint); }
}  // namespace

CPolyLine::CPolyLine(int32_t count) {
  mPoints = NewPoints(count, 0x40FFFFFFu);
  mCount = count > 0 ? count : 0;
  Bit_LinkToList(this, &PolyLineList);
}

CPolyLine::~CPolyLine() {
  Bit_FreeArray(mPoints, PointBytes(mCount));
  Bit_UnlinkFromList(this, &PolyLineList);
}

CGPolyLine::CGPolyLine(int32_t count) {
  ZV_ASSERT(count > 0 && count < 100, "Bad numsegs sent to gpolyline constructor");
  mPoints = NewPoints(count, 0x50FFFFFFu);
  mCount = count > 0 ? count : 0;
  mStartColour = 0x50FFFFFFu;
  Bit_LinkToList(this, &GPolyLineList);
}

CGPolyLine::~CGPolyLine() {
  Bit_FreeArray(mPoints, PointBytes(mCount));
  Bit_UnlinkFromList(this, &GPolyLineList);
}

CGLine::CGLine() {
  mColour0 = 0x50808080u;
  mColour1 = 0x55808080u;
  Bit_LinkToList(this, &GLineList);
}

CGLine::~CGLine() { Bit_UnlinkFromList(this, &GLineList); }

// Until the streaks move they go at once.
CGrindSpark::CGrindSpark(CBody* body, const CVector& local, int32_t, int32_t, int32_t) : mLocal(local), mBody(body) {
  Kill();
}
