#include "game/editor/EditorGlobal.h"

char ParkName[PARK_NAME_SIZE] = "";
uint8_t ParkNameIsDefault = 1;
uint8_t ParkNameState = 0;
uint32_t OverrideColour = 0;
uint32_t EnvMapMode = 0;
float EnvMapValues[2] = {0.0f, 0.0f};
int16_t DefaultLodDistance = 6000;

void Editor_SetParkName(const char* name, int32_t flag) {
  (void)name;
  (void)flag;
}
