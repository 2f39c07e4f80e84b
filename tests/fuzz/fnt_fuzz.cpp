// Hostile font files: the bytes go through the font reader; a font it takes
// then prints and fits texts in every mapping, pitch and justification into
// a real ordering table, and is unloaded.
#include <cstdint>
#include <cstring>
#include <string>

#include "game/engine/db.h"
#include "game/engine/mem.h"
#include "game/engine/palette.h"
#include "game/frontend/font.h"
#include "pc/d3dtexpcport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    if (Mem_SetUpTestArena() == nullptr) return 0;
    Pal_Init(256, 80);
    DB_Init(0, 0, 1, 0);
    ready = true;
  }
  if (size > 1000000) return 0;
  FontSlots = FontSlotsRecord{};
  // The reader takes the bytes from a block of the heap, as a load does.
  auto* block = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>((size + 3) & ~size_t{3}) + 4, 1, 1));
  if (size) std::memcpy(block, data, size);
  Font* font = Font_AddSlot(block, static_cast<uint32_t>(size), "fuzz.fnt");
  Mem_Free(block);
  if (!font) return 0;

  // Texts: every character the tables know, one past the print limit, and
  // the input's own last bytes.
  std::string own;
  for (size_t i = size > 100 ? size - 100 : 0; i < size; ++i) own.push_back(data[i] ? static_cast<char>(data[i]) : ' ');
  const std::string texts[] = {
      "AZaz09:?!.,-%+'#/$_ []{}<>|~^*@",
      std::string(100, 'W'),
      own,
      "[~|]}>",
      "   ",
  };
  for (uint32_t mode = 0; mode < 4; ++mode) {
    font->SetMapping(mode);
    for (uint32_t variant = 0; variant < 6; ++variant) {
      DB_Swap();
      font->mFixedPitch = variant & 1;
      font->mHJustify = variant % 3;
      font->mVJustify = variant % 4;
      font->mScale = variant == 5 ? 0 : 4096 * static_cast<int32_t>(variant + 1) / 2;
      for (const std::string& t : texts) {
        font->Print(256, 120, t.c_str(), static_cast<int32_t>(variant & 1));
        font->GetStringWidth(t.c_str());
        font->GetStringHeight(t.c_str());
        font->GetFixedPitchWidth(t.c_str());
        // 127 characters at most: the longest text the work buffer takes.
        char fit[FONT_FIT_MAX_TEXT + 8];
        std::snprintf(fit, sizeof fit, "%.*s", FONT_FIT_MAX_TEXT - 1, (t + t + t).c_str());
        Font_FitText(font, fit, static_cast<int32_t>(variant * 40));
        std::snprintf(fit, sizeof fit, "%s", t.substr(0, 3).c_str());
        Font_FitText(font, fit, 0);
      }
    }
  }
  Font_Unload("fuzz.fnt");
  Tex_FreeEverything();
  return 0;
}
