// The bitmaps of the video options, the control set-up and the two-player
// screens: their backgrounds and window panels, the reset prompt, the left
// and right arrows and the console prompt buttons those screens name.
#pragma once
#include <string>
#include <vector>

#include "tools/content/bmp_writer.h"
#include "tools/content/demo.h"

// The files this writer adds under "data/" ("qev/" names in their folder).
extern const std::vector<std::string> SetupWriter_Bitmaps;

bool SetupWriter_WriteDemo(const DemoContext& ctx);
