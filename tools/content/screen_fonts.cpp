#include "tools/content/screen_fonts.h"

#include "tools/content/fnt_writer.h"
#include "tools/content/frontend_writer.h"

namespace {

struct PackFonts {
  const char* pack;
  std::vector<const char*> fonts;
};

// Level select: prompts and lock reasons at 4096, the level name at 4096 and
// the skater name's two lines, 10 apart, at 3584. Stats and trick editors:
// the cash panel's values at 4096 on rows 12 apart, on their own screens and
// as the creator's pages. Skate shop: the cash and cost values at 4096 on
// rows 12 apart.
const PackFonts kPackFonts[] = {
    {"levelsel.pre", {"q7font1.fnt", "q7font2.fnt"}},
    {"statedit.pre", {"q7font3.fnt"}},
    {"tricksel.pre", {"q7font3.fnt"}},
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
