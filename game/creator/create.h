// The custom skaters being edited or played.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

class CustomSkater : public CClass {
 public:
  // Checksum of the texture shown on the deck of the skater's board.
  uint32_t mDeckTextureChecksum = 0;
};

// The working custom skater of each player; null when the player has none.
extern CustomSkater* WorkingCustomSkaters[2];

constexpr int32_t CUSTOM_NAME_SIZE = 33;

// One custom skater as the career block stores it (128 bytes); only the
// fields read outside the creator are named.
struct CustomSkaterRecord {
  char mName[CUSTOM_NAME_SIZE];  // NUL-terminated
  int8_t mPoints;      // unspent creation points
  int8_t mNewSkater;   // non-zero while stats are bought with creation points
  uint8_t mCreator35[2];
  uint8_t mStance;     // 0: shown and played mirrored
  int8_t mInUse;       // 0 or 1; anything else marks a corrupt career
  uint8_t mCreator39[5];
  int32_t mStatBonus[10];  // little-endian; the low byte is added to the stat
  uint8_t mCreator84[44];
};
static_assert(sizeof(CustomSkaterRecord) == 128);

// Re-initialises every custom-skater record of the career block.
void Create_ResetAllRecords();
