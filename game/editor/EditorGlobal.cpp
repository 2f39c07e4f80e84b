#include "game/editor/EditorGlobal.h"

#include <cstdio>

#include "game/frontend/front.h"

char ParkName[PARK_NAME_SIZE] = "";
uint8_t ParkNameIsDefault = 1;
uint8_t ParkNameState = 0;
uint32_t OverrideColour = 0;
uint32_t EnvMapMode = 0;
float EnvMapValues[2] = {0.0f, 0.0f};
int16_t DefaultLodDistance = 6000;

// The default name comes from the text table, which is not loaded here.
static const char* const DEFAULT_PARK_NAME = "";

void Editor_SetParkName(const char* name, int32_t flag) {
  if (name != nullptr) {
    snprintf(ParkName, sizeof ParkName, "%s", name);
    ParkNameIsDefault = 0;
  } else {
    snprintf(ParkName, sizeof ParkName, "%s", DEFAULT_PARK_NAME);
    ParkNameIsDefault = 1;
  }
  if (flag) ParkNameState = 0;
}

uint8_t EditorHighFaces = 0;

void Editor_ToggleHighFaces(int32_t high, int32_t region) {
  (void)region;
  if (!CustomParkActive || static_cast<uint8_t>(high != 0) == EditorHighFaces) return;
  EditorHighFaces = static_cast<uint8_t>(high != 0);
}

void Editor_ResetHighFaces() { EditorHighFaces = 0; }

#include "pc/debug.h"

static uint8_t ParkMapState = 0;

void Editor_AllocParkMap() {
  ZV_ASSERT(ParkMapState == 0, "map already in memory");
  ParkMapState = 1;
  Editor_SetParkName(nullptr, 1);
}

void Editor_FreeParkMap() {
  ZV_ASSERT(ParkMapState != 0, "map already freed");
  ParkMapState = 0;
}
