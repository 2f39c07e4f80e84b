// WAV images from outside: the parser and the sample decoder must stay in bounds.
#include <cstddef>
#include <cstdint>

#include "pc/platform/fsound.h"

// Parses the input as a WAV image, then loads it as a sample and mixes it without an audio device.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool init = [] {
    FSOUND_Mixer_UseDevice(false);
    return FSOUND_Init(32000, 32, 0);
  }();
  FSOUND_WavInfo info;
  FSOUND_ParseWav(data, size, &info);
  if (init && size > 0 && size < (1u << 24)) {
    FSOUND_SAMPLE* s = FSOUND_Sample_Load(FSOUND_FREE, reinterpret_cast<const char*>(data), FSOUND_LOADMEMORY, 0,
                                          int(size));
    if (s) {
      int ch = FSOUND_PlaySound(FSOUND_FREE, s);
      int16_t out[512];
      FSOUND_Mixer_Pull(out, 256);
      // About 22 times the 32000 Hz mixing rate, so the second pull moves through the sample in
      // large steps.
      FSOUND_SetFrequency(ch, 705600);
      FSOUND_Mixer_Pull(out, 256);
      FSOUND_Sample_Free(s);
    }
  }
  return 0;
}
