// The skater select's and the level select's content: the roster faces and
// their fallbacks, the style and stance icons, the preview, biography and
// video frames, the scroll marker, the two backgrounds, the crosshair, the
// versus and goal badges, the 14 level pictures and thumbnails with the
// placeholder thumbnail and the level select's own copies of two fonts (in
// "levelsel.pre"), and the globe and memory-card models.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/bmp_writer.h"
#include "tools/content/demo.h"
#include "tools/content/psx_writer.h"

// Thumbnail size of the goal window (every thumbnail and the placeholder):
// the window at y 46 ends above the goal percentage's badge and text, which
// sit on y 106 and are drawn under it.
constexpr int32_t LEVELSEL_THUMB_W = 128, LEVELSEL_THUMB_H = 48;
// Level picture size of the video window.
constexpr int32_t LEVELSEL_PICTURE_W = 176, LEVELSEL_PICTURE_H = 48;

BmpImage LevelSelWriter_Face(int32_t id);
// The skater preview's icons 0..6: custom, pro, street, vert, all-round,
// regular, goofy.
BmpImage LevelSelWriter_Icon(int32_t icon);
BmpImage LevelSelWriter_Thumbnail(int32_t level);
// The skater select's background "q7bgd1.bmp" (512 x 240) with the stat names.
BmpImage LevelSelWriter_SkaterBackground();
psxw::File LevelSelWriter_Globe();
psxw::File LevelSelWriter_MemCard();
// The bitmaps "levelsel.pre" holds.
std::vector<std::string> LevelSelWriter_PackBitmaps();

bool LevelSelWriter_WriteDemo(const DemoContext& ctx);
