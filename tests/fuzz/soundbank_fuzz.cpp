// Arbitrary bytes as every sample of a sound bank: the first byte picks the
// bank, the whole input is each sample file; the bank loads, plays each of
// its effects, mixes and unloads.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pc/platform/fsound.h"
#include "pc/sound/sound.h"
#include "pc/sound/soundbank.h"

namespace {
std::vector<uint8_t> g_file;
struct Open {
  bool used = false;
  size_t pos = 0;
} g_handles[8];

// The name is ignored, so each file opened through the hooks holds the same bytes; -1 when all
// eight slots are taken.
int FOpen(const char*, int) {
  for (int i = 0; i < 8; ++i)
    if (!g_handles[i].used) {
      g_handles[i] = {true, 0};
      return i;
    }
  return -1;
}
int FSeek(int h, int off, int whence) {
  if (h < 0 || h >= 8) return -1;
  const long base = whence == 0 ? 0 : whence == 1 ? long(g_handles[h].pos) : long(g_file.size());
  // Clamped at zero but not at the end: with 10 bytes, -12 from the end gives 0 and +5 gives 15,
  // where a read returns 0.
  g_handles[h].pos = size_t(std::max(0L, base + off));
  return int(g_handles[h].pos);
}
int FRead(int h, void* buf, int count) {
  if (h < 0 || h >= 8 || count <= 0) return 0;
  Open& o = g_handles[h];
  // Testing the position first keeps the unsigned subtraction from wrapping after a seek past the
  // end.
  const size_t n = o.pos >= g_file.size() ? 0 : std::min(size_t(count), g_file.size() - o.pos);
  if (n) std::memcpy(buf, g_file.data() + o.pos, n);
  o.pos += n;
  return int(n);
}
int FClose(int h) {
  if (h >= 0 && h < 8) g_handles[h] = {};
  return 0;
}
const SoundFileHooks kHooks = {FOpen, FSeek, FRead, FClose};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A static's initialiser, so the device switch and the hooks are set on the first input only.
  static bool once = [] {
    FSOUND_Mixer_UseDevice(false);
    Sound_SetFileHooks(&kHooks);
    return true;
  }();
  (void)once;
  if (size < 1 || size > (1u << 20)) return 0;
  // Filled before the bank loads, since the hooks read from this buffer.
  g_file.assign(data, data + size);
  const int bank = data[0] % SOUND_BANKS;
  Sound_LoadBank(bank);
  // A negative id ends the bank's rows early.
  for (int row = 0; row < SOUND_BANK_ROWS && SoundBankTable[bank][row].id >= 0; ++row)
    Sound_PlayEffect(SoundBankTable[bank][row].id, 8192, 8192);
  int16_t out[512];
  FSOUND_Mixer_Pull(out, 256);
  Sound_StopAll();
  Sound_UnloadBank(bank);
  Sound_Shutdown();
  return 0;
}
