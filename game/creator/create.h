// The custom skaters being edited or played.
#pragma once
#include <cstdint>

class CustomSkater {
 public:
  uint32_t mDeckTextureChecksum = 0;
};

// The working custom skater of each player; null when the player has none.
extern CustomSkater* WorkingCustomSkaters[2];
