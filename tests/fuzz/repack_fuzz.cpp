// The skater select's model compaction on hostile model files, and the
// costume part list it reads beside each: a file the compaction accepts
// must still hold together afterwards, and no part order leaves its range.
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/engine/mem.h"
#include "game/engine/psx.h"
#include "game/screens/player_spool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = Mem_SetUpTestArena() != nullptr;
  if (!ready || size == 0) return 0;
  // As the spooler reads it: padded with zeros to the model buffer's size.
  if (size <= PLAYER_MODEL_PAD) {
    std::vector<uint8_t> buffer(data, data + size);
    buffer.resize(PLAYER_MODEL_PAD, 0);
    const uint32_t used = PlayerSel_RepackModel(buffer.data(), uint32_t(buffer.size()));
    if (used > PLAYER_MODEL_PAD) __builtin_trap();
    PsxLayout l{};
    if (used != 0 && !Psx_ReadLayout(buffer.data(), used, &l)) __builtin_trap();
  }
  // The same bytes as the costume's ".psh", matched against itself as the
  // animation's part names.
  std::vector<char> text(data, data + size);
  text.push_back(0);
  char* names[PLAYER_PART_NAMES] = {};
  int32_t count = 0;
  Spool_ParsePartList(text.data(), uint32_t(text.size()), "xsk00a", names, nullptr, &count, PLAYER_PART_NAMES);
  if (count < 0 || count > PLAYER_PART_NAMES) __builtin_trap();
  static PlayerSpool* spool = new PlayerSpool();
  spool->MatchPartNames(3, names, count, names, count);
  for (uint32_t order : spool->mEntries[3].partOrder)
    if (order >= uint32_t(PLAYER_PART_NAMES)) __builtin_trap();
  return 0;
}
