// The shell's content: the main menu's background, wheel, pointer and exit
// prompt, the credits' background with "credits.txt" and "music.txt", and
// the data packs the shell loads around its screens.
#pragma once
#include <string>
#include <vector>

#include "tools/content/bmp_writer.h"
#include "tools/content/demo.h"

// The wheel: 256 x 256, 8-bit; row r's label drawn in palette band
// 200 + 8 x ((6 - r) mod 7) at the row's angle, so that turning the wheel by
// the row's angle brings the label to the top.
BmpImage ShellWriter_Wheel();
// A 512 x 240 8-bit picture: a gradient from `top` to `bottom` with the
// title large in its middle (letters, digits and ?!:.,-%+'#/$_).
BmpImage ShellWriter_TitledPicture(uint32_t top, uint32_t bottom, const char* title);
// The credits texts (CR LF lines).
std::string ShellWriter_CreditsText();
std::string ShellWriter_MusicText();
// The packs and the bitmap names each holds.
struct ShellPack {
  const char* name;
  std::vector<std::string> bitmaps;
};
extern const std::vector<ShellPack> ShellWriter_Packs;

bool ShellWriter_WriteDemo(const DemoContext& ctx);
