// The front end's fonts and bitmaps: the menu, title and prompt fonts (the
// 49 glyphs of the full mapping), the biography and goal fonts (75 glyphs,
// lower case from glyph 49), the menu arrows, the dot rows of the stat bars,
// the career window and its medals, and the handheld prompt buttons.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/demo.h"
#include "tools/content/fnt_writer.h"

// The full mapping's 49 glyphs followed by "a".."z" (glyphs 49..74), the
// lower case a shorter copy of the capitals.
FntFont FrontendWriter_LowerFont(int32_t zoom, uint32_t rgb);
int32_t FrontendWriter_FontZoom(const std::string& name);
// One of the full fonts in its own colour, drawn `zoom` times.
FntFont FrontendWriter_FullFont(const std::string& name, int32_t zoom);

// The fonts loaded by the front end (file names without folder).
extern const std::vector<std::string> FrontendWriter_FullFonts;
extern const std::vector<std::string> FrontendWriter_LowerFonts;
// The handheld prompt buttons this writer adds.
extern const std::vector<std::string> FrontendWriter_PromptBitmaps;
// The fonts the stats and trick screens load, which their data packs
// "statedit.pre" and "tricksel.pre" hold.
extern const std::vector<std::string> FrontendWriter_StatsFonts;
extern const std::vector<std::string> FrontendWriter_TricksFonts;

// "qevsymbol.fnt": the full mapping with "A".."L" drawn as the pad
// directions and trick buttons of a key combination.
FntFont FrontendWriter_SymbolFont();

bool FrontendWriter_WriteDemo(const DemoContext& ctx);
