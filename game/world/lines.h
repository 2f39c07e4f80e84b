// Bits made of lines: chains of flat or gouraud segments, single gouraud
// lines, the grind sparks that streak off a moving body, and the smoke
// generator. The particle renderer draws them from these fields.
#pragma once
#include <cstdint>

#include "game/world/bit.h"

class CBody;

// 16 bytes: a 20.12 position and the colour word of the segment ending here.
struct LinePoint {
  int32_t x, y, z;
  uint32_t colour;
};

class CPolyLine : public CBit {
 public:
  explicit CPolyLine(int32_t count);
  ~CPolyLine() override;

  // The start on a, the points evenly towards b (the last on b up to the rounding).
  void Spread(const CVector& a, const CVector& b);
  void SetSemiTrans();
  void ClearSemiTrans();

  uint8_t mFixedSlot{};
  int32_t mCount{};
  LinePoint* mPoints{};
  CVector mStart{};
};

class CGPolyLine : public CBit {
 public:
  explicit CGPolyLine(int32_t count);
  ~CGPolyLine() override;

  void Spread(const CVector& a, const CVector& b);
  void SetSemiTrans();
  void ClearSemiTrans();
  void SetPointSemiTrans(int32_t point);
  void ClearPointSemiTrans(int32_t point);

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

// A short orange streak that flies from a point relative to a body and is
// carried along with it.
class CGrindSpark : public CGLine {
 public:
  CGrindSpark(CBody* body, const CVector& local, int32_t speed, int32_t gravity, int32_t life);
  void Update() override;

  CVector mLocal{};
  CBody* mBody{};
};

// Emits rising smoke puffs at its position for `duration` frames (0xFFFF: for ever).
class CSmokeGenerator : public CNonRenderedBit {
 public:
  CSmokeGenerator(const CVector& pos, int32_t duration, int32_t puffs, uint8_t r, uint8_t g, uint8_t b,
                  int32_t riseBase, int32_t riseRange, int32_t sizeBase, int32_t sizeRange);
  void Update() override;

  int32_t mPuffs{};
  uint8_t mColour[3]{};
  int32_t mRiseBase{};
  int32_t mRiseRange{};
  int32_t mSizeBase{};
  int32_t mSizeRange{};
};
