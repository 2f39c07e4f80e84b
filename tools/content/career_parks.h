// The career's parks beside the demo park: one environment file and one
// trigger file per level of the level table (rows 1..12), each built from
// the park kit's pieces with a layout, texture set and sky of its own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/demo.h"

struct CareerParkFiles {
  std::string name;  // data/<name>.psx and data/<name>.trg
  std::vector<uint8_t> psx, trg;
  int32_t faces = 0;
  std::vector<uint16_t> gaps;  // the gap ids its trigger file uses
  int counts = 0;              // objects of the level's count goal
};

// Every career park, built in memory; throws on a layout the formats cannot hold.
std::vector<CareerParkFiles> CareerParks_Build();

// Demo step: data/<name>.psx and data/<name>.trg for every career park.
bool CareerParks_WriteDemo(const DemoContext& ctx);
