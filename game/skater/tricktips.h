// The career's trick tips: a monitor of the player skater's trouble counters
// and the pads that puts three-line hints on the screen, each at most twice
// a career save.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

constexpr int32_t NUM_TRICK_TIPS = 22;
constexpr int32_t TRICK_TIP_TIME = 200;
constexpr uint32_t TRICK_TIP_SPACING = 600;

struct TrickTipEntry {
  int32_t mKind;  // 0 offered at a level start; 1, 2 shown by a trigger
  int32_t mValue;
  const char* mLines[3];
};
extern const TrickTipEntry TrickTipTable[NUM_TRICK_TIPS];

class CTrickTipMonitor : public CClass {
 public:
  void Reset();
  void Update();
  void Draw(int32_t x, int32_t y);
  void ShowTip(int32_t n);
  int32_t SelectTip(int32_t occurrence);
  int32_t MaskWord(int32_t n);

  uint32_t mUpdateCount = 0;
  uint32_t mLastTipUpdate = 0;
  const char* mHeading = nullptr;  // null: no tip up
  const char* mLines[3] = {};
  int32_t mTime = 0;
  int32_t mLastShortOllies = 0, mLastRailBails = 0, mLastRampEntries = 0, mLastStatWord = 0;
  int32_t mShortOllieRises = 0, mRailBailRises = 0, mRampEntryRises = 0, mStatWordRises = 0;
  int32_t mUpHeld = 0;
};

extern CTrickTipMonitor* TrickTipMonitor;

void TrickTips_StaticInit();
void TrickTips_Reset();
void TrickTips_Update();
void TrickTips_Draw();
