// Bits made of lines: chains of flat or gouraud segments and single gouraud
// lines. The particle renderer draws them from these fields.
#pragma once
#include <cstdint>

#include "game/world/bit.h"

// 16 bytes: a 20.12 position and the colour word of the segment ending here.
struct LinePoint {
  int32_t x, y, z;
  uint32_t colour;
};

class CPolyLine : public CBit {
 public:
  explicit CPolyLine(int32_t count);
  ~CPolyLine() override;

  uint8_t mFixedSlot{};
  int32_t mCount{};
  LinePoint* mPoints{};
  CVector mStart{};
};

class CGPolyLine : public CBit {
 public:
  explicit CGPolyLine(int32_t count);
  ~CGPolyLine() override;

  int32_t mCount{};
  LinePoint* mPoints{};
  CVector mStart{};
  uint32_t mStartColour{};
  uint8_t mFixedSlot{};
};

class CGLine : public CBit {
 public:
  CGLine();
  ~CGLine() override;

  uint32_t mColour0{};
  uint32_t mColour1{};
  CVector mEnd0{};
  CVector mEnd1{};
};

class CBody;

// A short streak thrown off a body (grinds, car plants).
class CGrindSpark : public CGLine {
 public:
  CGrindSpark(CBody* body, const CVector& local, int32_t speed, int32_t gravity, int32_t life);

  CVector mLocal{};
  CBody* mBody{};
};
