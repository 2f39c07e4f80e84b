#include "tools/content/screen_fonts.h"

#include "tools/content/fnt_writer.h"
#include "tools/content/frontend_writer.h"

namespace {

struct PackFonts {
  const char* pack;
  std::vector<const char*> fonts;
};

// Level select: prompts and lock reasons at 4096, the level name at 4096 and
// the skater name's two lines, 10 apart, at 3584. Skate shop: the cash and
// cost values at 4096 on rows 12 apart. Creator: its stats and trick pages'
// cash values at 4096 on rows 12 apart. (The stats and trick editors' own
// packs are written with the front end's fonts.)
const PackFonts kPackFonts[] = {
    {"levelsel.pre", {"q7font1.fnt", "q7font2.fnt"}},
    {"equipsel.pre", {"q7font2.fnt"}},
    {"create.pre", {"q7font3.fnt"}},
};

}  // namespace

std::vector<PreEntry> ScreenFonts_ForPack(const std::string& pack) {
  std::vector<PreEntry> out;
  for (const PackFonts& p : kPackFonts)
    if (pack == p.pack)
      for (const char* name : p.fonts) out.push_back(PreEntry{name, Fnt_Encode(FrontendWriter_FullFont(name, 1))});
  return out;
}
