// The player skater and its physics.
#pragma once
#include <cstdint>

#include "game/engine/item.h"

constexpr int32_t VESK_MAX_PARTS = 32;
// Render order of the board.
constexpr int32_t VESK_BOARD_ORDER = 16;

class CVesk : public CSuper {
 public:
  CVesk();
  ~CVesk() override;

  void AI() override;

  // Render id (0..18) whose render-order entry is `order`; 0 when none.
  int32_t GetPartIndex(int32_t order);

  int32_t mRosterIndex = 0;  // row in SkaterRoster
  // Parts drawn with part flag 0x100; -1 for none.
  int32_t mSpecialParts[2] = {-1, -1};
  // Which animation transform each part takes.
  uint8_t mPartRemap[VESK_MAX_PARTS] = {};
  // Orientation from the physics, used while mirror bit 0 is set.
  MatrixRecord mPhysicsMatrix{};
};

// The skater whose per-frame operation is running; null otherwise.
extern CVesk* UpdatingSkater;

void Physics_CollectSkaterAnims();

// Scales a skater model's body: mode 0 by percent, 1 kid scaling, 2 big head.
void Fatten(CItem* item, int32_t percent, int32_t inverse, int32_t mode);
