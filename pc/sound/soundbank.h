// The built-in table of sound banks: 19 banks of 66 rows, each row naming the
// sample an effect id plays in that bank. A row with id -1 ends its bank.
#pragma once
#include <cstdint>

constexpr int SOUND_BANKS = 19;
constexpr int SOUND_BANK_ROWS = 66;
constexpr int SOUND_NAME_SIZE = 32;

struct SoundEffectEntry {
  int32_t id;                   // 0..399; -1 ends the bank
  float volumeScale;            // multiplies the effect's volume
  int32_t pitch;                // 60 = the sample's own rate of 44100 Hz
  char name[SOUND_NAME_SIZE];   // sample file name without folder and extension; "" = no sample
  uint8_t loop;                 // 0: looping is switched off at each start
  int32_t slot;                 // run time: the slot holding the sample, -1 = none
};

extern SoundEffectEntry SoundBankTable[SOUND_BANKS][SOUND_BANK_ROWS];
