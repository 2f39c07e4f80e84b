// The park editor's bitmaps: the set and piece arrows "qevEdArrows.bmp", the
// gap label "q7gap.bmp" and the build prompts, each showing its word.
#pragma once
#include <string>

#include "tools/content/bmp_writer.h"
#include "tools/content/demo.h"

// Up and down arrows with a bar on their left side (turned by half a turn,
// the bar is on the right and the arrows stay as they are).
BmpImage EditorWriter_Arrows();
// A button-like badge with upper-case text in the demo font.
BmpImage EditorWriter_Badge(const std::string& text, uint32_t rgb, int32_t w, int32_t h);

bool EditorWriter_WriteDemo(const DemoContext& ctx);
