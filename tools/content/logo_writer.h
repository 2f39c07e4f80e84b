// The sponsor-logo bitmaps of the demo content: ten house brands in the four
// logo widths (32, 64, 96 and 128 texels), 8-bit, in "data\logos\".
#pragma once
#include <string>
#include <vector>

#include "tools/content/bmp_writer.h"
#include "tools/content/demo.h"

// "<brand><class>.bmp" for every brand and width class 1..4.
std::vector<std::string> LogoWriter_Names();
// The logo of one brand (0..9) and width class (1..4).
BmpImage LogoWriter_Logo(int brand, int widthClass);
bool LogoWriter_WriteDemo(const DemoContext& ctx);
