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
