// Dust clouds: the emitter each player skater carries.
#pragma once
#include <cstdint>

class Dust {
 public:
  // Once a frame from the skater's physics.
  void Update();
  // A cloud of the kind (0 landing, 1 bail, 2 brake) on the terrain type.
  void Start(int32_t terrain, int32_t kind);

  int32_t mActive = 0;
};
