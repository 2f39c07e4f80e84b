// The career checklist screen's files: the background "data\q7bgd6.bmp"
// (512 x 240), the prompt buttons "data\QevPlay.bmp" and "data\QevBack.bmp"
// (64 x 24, magenta transparent), all 8-bit, and the goal font
// "data\q7goal.fnt" (the full mapping). The tick mark "q7_scrib.bmp" comes
// with the demo bitmaps.
#pragma once
#include "tools/content/bmp_writer.h"
#include "tools/content/demo.h"

BmpImage ChecklistWriter_Background();
bool ChecklistWriter_WriteDemo(const DemoContext& ctx);
