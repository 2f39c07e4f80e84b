// The fonts a screen's pack carries in place of the data folder's copies.
// The data folder's front-end fonts are drawn twice as large for the screens
// that print them at half scale; a screen that prints one of them at full or
// near-full scale in rows or panels its layout fixes gets a plain-size copy
// in its pack, which is searched before the data folder while it is loaded.
#pragma once
#include <string>
#include <vector>

#include "tools/content/pre_writer.h"

// The entries to add to the named pack (none for other packs).
std::vector<PreEntry> ScreenFonts_ForPack(const std::string& pack);
