// Level decoration the trigger file makes: background models shown and
// hidden by number, and point lights that keep a wobbling glow alive while
// the player skater is near.
#pragma once
#include <cstdint>

#include "game/engine/item.h"
#include "game/world/bit.h"

// Live backgrounds; the next background takes the count as its id.
extern uint16_t BackgroundCount;

class CBackground : public CBody {
 public:
  // The turn vector the command passes is not kept: backgrounds do not turn.
  CBackground(uint32_t checksum, const CSVector& turn);
  ~CBackground() override;
  void AI() override;

  uint16_t mId = 0;
  CSVector mTurn{};
};

void Background_Show(uint16_t id);
void Background_Hide(uint16_t id);

class CLight : public CNonRenderedBit {
 public:
  // words: range, radius, ring radius, wobble, then six colour words (low bytes).
  CLight(const CVector& pos, uint16_t node, const uint16_t (&words)[10]);
  ~CLight() override;
  void Update() override;
  // Switches the light on; Off switches it off. The on flag is the bit's
  // visible byte, which the box hiding of objects also writes.
  void Trigger() { mVisible = 1; }
  void Off() { mVisible = 0; }

  int32_t mRadius = 0;
  int32_t mRingRadius = 0;
  uint8_t mColours[6] = {};
  int32_t mWobble = 0;
  int32_t mRange = 0;
  CWobblyGlow* mGlow = nullptr;

 private:
  void DropGlow();
};

// Creates the light of a node of type 500 or 501 from its ten words.
CLight* Light_CreateFromNode(uint16_t node);
// The first live light of the node, or null.
CLight* Light_FindOfNode(uint16_t node);
