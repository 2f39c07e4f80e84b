// The loading pictures of the levels that show no goal checklist: the three
// competition levels "data\q7bgd7.bmp" (level 2), "data\q7bgd8.bmp" (5) and
// "data\q7bgd9.bmp" (7), and the two secret levels "data\q7bgd12.bmp"
// (level 8) and "data\q7bgd11.bmp" (9); each 512 x 240, 8-bit, titled.
#pragma once
#include "tools/content/demo.h"

bool LevelPicWriter_WriteDemo(const DemoContext& ctx);
