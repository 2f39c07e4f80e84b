// Traffic cars: scripted objects that drive a loop of road nodes for ever,
// with an engine sound, a horn for skaters ahead, and a collision that plants
// a skater landing on the roof or knocks a skater down.
#pragma once
#include <cstdint>

#include "game/world/baddy.h"

class CVesk;

// Live cars; each new car takes the count as its index.
extern int32_t CarCount;
// Engine volume percentage, set by every car.
extern int32_t CarEngineVolume;
// Road height above the node positions.
constexpr int32_t CAR_ROAD_HEIGHT = 0x6E000;

class CCar : public CBaddy {
 public:
  CCar(uint32_t record, uint16_t node, int32_t type);
  ~CCar() override;

  void AI() override;
  int32_t ExecuteCommand(uint16_t word) override;

  void Honk(const CVector& n);
  void CheckSkater();
  void HitSkater(CVesk* skater, const MatrixRecord& matrix, const int16_t box[6]);
  static int32_t AngleDiff(int32_t from, int32_t to);

  uint32_t mRoadNode = 0;
  uint32_t mCarIndex = 0;
  uint32_t mHonked = 0;
  // Set when the road cannot be followed: the car stays where it is.
  uint8_t mStuck = 0;
  // Direction of the segment driven last (4.12).
  CVector mHeadingN{};

 private:
  void Drive();
};

// The single link of a road node, or TRIG_NO_NODE (reported) when the node
// has none or its link is not a node of the file.
uint16_t Car_RoadLink(uint32_t node, const char* message);
