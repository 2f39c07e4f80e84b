// Trick objects: scenery items named by TRICKOB and GOALOB nodes that react
// when a skater lands a combo that touched them: graffiti tags in the
// player's colour that a higher score steals, goal objects that flash in the
// career, and pulses to the node's other links.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

class CItem;
class CVesk;

class CTrickOb : public CClass {
 public:
  CTrickOb(int32_t node, int32_t delayLevel);
  ~CTrickOb() override;

  uint32_t mChecksum = 0;
  uint16_t mNode = 0;
  uint8_t mTagged = 0;
  uint8_t mOwner = 0;  // 1 the first player skater, 2 the other
  uint16_t mScore = 0;
  CTrickOb* mNext = nullptr;
  CItem* mItem = nullptr;
};

extern CTrickOb* TrickObList;
// The disco cheat: trick objects pulse in colours.
extern uint32_t TrickObDisco;
extern uint32_t TrickObPulsing;
extern int32_t TrickObLastPlayer;
extern int32_t TrickObLastScore;
// Set by the combo landing: only its first tag and first steal sound.
extern uint32_t TrickObTagSoundDue;
extern uint32_t TrickObStealSoundDue;

void TrickOb_ClearList();
void TrickOb_DeleteAll();
void TrickOb_Hit(CItem* item, CVesk* skater, int32_t score);
void TrickOb_TagGraffiti(int32_t node);
// A replayed hit: trick object `index` of the list, for player 1 or 2,
// without the sounds and scores of the run.
void TrickOb_ReplayHit(int32_t index, int32_t player);
void TrickOb_OnTrick(int32_t node);
void TrickOb_UpdateColours();
// Hits every environment item for the first skater while TrickObDisco is set.
void TrickOb_ProcessAll();
