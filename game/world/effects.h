// Small effects: the ripple ring on water around a wading skater, the entry
// through which trigger commands break environment items, and the blood
// holder.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"
#include "game/engine/vector.h"
#include "game/world/lines.h"

class CItem;

// An expanding ring of flat segments that fades to black and dies at its
// maximum radius.
class CFlatRipple : public CPolyLine {
 public:
  CFlatRipple(const CVector& centre, int32_t maxRadius, uint8_t r, uint8_t g, uint8_t b, int32_t points,
              int32_t growth);
  void Update() override;

  uint8_t mColour[3]{};
  int32_t mMaxRadius{};
  int32_t mRadius{};
  int32_t mGrowth{};
  int32_t mPhase{};
};

constexpr int32_t EXP_SHATTER_WHOLE = 0xFFFF;

// Breaks an environment item: with a face, that face of an item whose model
// does not break whole; without one, every breakable face of an item whose
// model does, when value is EXP_SHATTER_WHOLE.
void Exp_ShatterEnvItem(CItem* item, uint8_t* face, int32_t value);
void Exp_ShatterEnvItemByNode(uint32_t checksum, int32_t value);

constexpr int32_t BLOOD_SLOTS = 20;

// Owns up to 20 objects and deletes them with itself.
class Blood : public CClass {
 public:
  Blood();
  Blood(const Blood&) = delete;
  Blood& operator=(const Blood&) = delete;
  ~Blood() override;
  void DeleteAll();
  static void RandomOffset(CVector& v, int32_t range);

  CClass* mObjects[BLOOD_SLOTS] = {};
  int32_t mCount = 0;
  int32_t mValue = 0;
};
