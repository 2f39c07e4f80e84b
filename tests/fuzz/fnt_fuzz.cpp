// Hostile font files: the bytes go through the font reader; a font it takes
// then prints and fits texts in a mapping, pitch, justification and scale
// that the input picks, into a real ordering table, and is unloaded. Inputs
// with the low bit of their first byte set are first laid out as a font
// whose records and blocks agree (sizes, ascents, colours and pixels from
// the input), so that printing sees many fonts.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/db.h"
#include "game/engine/mem.h"
#include "game/engine/palette.h"
#include "game/frontend/font.h"
#include "pc/d3dtexpcport.h"

namespace {
void Put32(std::vector<uint8_t>& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> LaidOut(const uint8_t* data, size_t size) {
  size_t k = 1;
  auto next = [&]() -> uint8_t { return size > 1 ? data[k++ % size] : 0; };
  const uint32_t n = 1 + (data[0] >> 1) % 80;
  std::vector<uint32_t> widths, heights;
  std::vector<uint8_t> out;
  Put32(out, n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t w = 1 + next() % 40, h = 1 + next() % 40;
    widths.push_back(w);
    heights.push_back(h);
    Put32(out, (w + 3) / 4);
    Put32(out, h);
    Put32(out, next());
    Put32(out, w);
  }
  for (int i = 0; i < 32; ++i) out.push_back(next());
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t units = (widths[i] + 3) / 4 * heights[i];
    for (uint32_t b = 0; b < units * 2; ++b) out.push_back(next());
    if (units & 1) out.insert(out.end(), 2, 0);
  }
  return out;
}
}  // namespace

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
  std::vector<uint8_t> bytes(data, data + size);
  if (size && (data[0] & 1)) bytes = LaidOut(data, size);
  // The reader takes the bytes from a block of the heap, as a load does.
  auto* block = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>((bytes.size() + 3) & ~size_t{3}) + 4, 1, 1));
  if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  Font* font = Font_AddSlot(block, static_cast<uint32_t>(bytes.size()), "fuzz.fnt");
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
  const uint8_t pick = size > 1 ? data[size - 1] : 0;
  const uint32_t mode = pick & 3, variant = (pick >> 2) % 6;
  font->SetMapping(mode);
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
  Font_Unload("fuzz.fnt");
  Tex_FreeEverything();
  return 0;
}
