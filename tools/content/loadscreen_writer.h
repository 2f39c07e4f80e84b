// The loading screen's bitmaps: "data\loadingg.bmp", behind the rules of a
// game mode and the park editor's controls (a dark panel on the left where
// the caption lines go), and "data\loadingt.bmp", shown while a replay
// loads; both 512 x 240, 8-bit; and the pictures of the career levels
// without a checklist: "q7bgd7.bmp", "q7bgd8.bmp", "q7bgd9.bmp" (the
// competitions of levels 2, 5 and 7), "q7bgd12.bmp" and "q7bgd11.bmp"
// (levels 8 and 9).
#pragma once
#include "tools/content/bmp_writer.h"
#include "tools/content/demo.h"

BmpImage LoadScreenWriter_Rules();
BmpImage LoadScreenWriter_Replay();
BmpImage LoadScreenWriter_LevelPicture(int32_t level);
bool LoadScreenWriter_WriteDemo(const DemoContext& ctx);
// The caption fonts "q7font1.fnt" and "q7skata1.fnt" as the front end's
// writer makes them, for content without the front end's files.
bool LoadScreenWriter_WriteCaptionFonts(const DemoContext& ctx);
