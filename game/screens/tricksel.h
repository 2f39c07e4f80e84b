// The trick editor screen: the current skater's model and name beside the
// tricks page.
#pragma once
#include <cstdint>

#include "game/screens/statedit.h"

class TrickWindow;

class TrickEditor : public StatsEditor {
 public:
  TrickEditor();

  TrickWindow* mTrickWindow = nullptr;
};

// The screen while TrickSel_Main runs; null otherwise.
extern TrickEditor* TheTrickEditor;

int32_t TrickSel_Main();
// Writes TrickSel_Main's result through the result slot and returns it.
int32_t TrickSel_ModuleEntry(void* parameter, int32_t* result);
