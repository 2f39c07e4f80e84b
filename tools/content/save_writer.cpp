#include "tools/content/save_writer.h"

#include <cstring>

#include "game/creator/cre_texset.h"
#include "game/creator/create.h"
#include "game/engine/mem.h"
#include "game/skater/career.h"
#include "pc/platform/gamemem.h"
#include "tools/content/cretex_writer.h"

namespace savew {

const char* const CAREER_PREFIX = "ZRVN2 CAREER- ";
const char* const REPLAY_PREFIX = "ZRVN2 REPLAY- ";

namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v & 0xFF);
  b[at + 1] = uint8_t(v >> 8);
}

}  // namespace

std::vector<uint8_t> Bytes(const std::string& title, const std::vector<std::vector<uint8_t>>& buffers) {
  std::vector<uint8_t> b(HEADER_BYTES, 0);
  b[0] = 'S';
  b[1] = 'C';
  b[2] = 0x12;
  b[3] = 1;
  const size_t n = title.size() < 63 ? title.size() : 63;
  std::memcpy(&b[4], title.data(), n);
  // A grey ramp and a plain checker: the game draws its own icons.
  for (int i = 0; i < 16; ++i) Put16(b, 96 + 2 * size_t(i), uint16_t(i * 2 * (1 + 32 + 1024)));
  for (int f = 0; f < 3; ++f)
    for (int i = 0; i < 128; ++i) b[128 + 128 * size_t(f) + size_t(i)] = (i / 8 + (f == 1)) % 2 ? 0x21 : 0x12;
  for (const auto& buf : buffers) b.insert(b.end(), buf.begin(), buf.end());
  return b;
}

std::vector<uint8_t> Career(const std::string& name, const std::vector<uint8_t>& image) {
  return Bytes(CAREER_PREFIX + name, {image});
}

std::vector<uint8_t> Replay(const std::string& name, const std::vector<std::vector<uint8_t>>& players) {
  return Bytes(REPLAY_PREFIX + name, players);
}

}  // namespace savew

bool SaveWriter_WriteDemo(const DemoContext& ctx) {
  // The reset runs the game's own code, which works in the game memory.
  if (!GameMem_Init() || Mem_SetUpTestArena() == nullptr) return false;
  // A fresh career as the game saves one: the settings it holds are stored
  // into it first (a reset alone leaves the HORSE word and initials empty).
  // The shell gives every custom slot a fresh record before any career is
  // made; a career saved by the game always carries them.
  auto* sets = new CreateTextureSetDatabase();
  const std::vector<uint8_t> cretex = cretexw::Write(cretexw::Demo());
  sets->Parse(cretex.data(), uint32_t(cretex.size()));
  CreateTextureSetDatabase* const cached = CachedTextureSetDatabase;
  CachedTextureSetDatabase = sets;
  Career_InitSettings();
  Create_ResetAllRecords();
  CachedTextureSetDatabase = cached;
  delete sets;
  Career_Reset();
  Career_StoreSettings();
  std::vector<uint8_t> image(savew::CAREER_BYTES, 0);
  Career_WriteSaveImage(image.data());
  const std::vector<uint8_t> file = savew::Career("DEMO", image);
  return Content_WriteFile(ctx.outDir + "/" + savew::CAREER_PREFIX + "DEMO.SAV", file.data(), file.size());
}
