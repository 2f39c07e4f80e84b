// Park editor state shared with the renderer and the park files.
#pragma once
#include <cstdint>

constexpr int PARK_NAME_SIZE = 32;
extern char ParkName[PARK_NAME_SIZE];
// 1 while ParkName is the default name.
extern uint8_t ParkNameIsDefault;
// Cleared by Editor_SetParkName with its flag set.
extern uint8_t ParkNameState;
void Editor_SetParkName(const char* name, int32_t flag);

// Colour word for render flag 0x200 (0: default red).
extern uint32_t OverrideColour;
// Bit 0 turns the environment-map draw on.
extern uint32_t EnvMapMode;
// Depth offset and plane height of the environment-map draw.
extern float EnvMapValues[2];
extern int16_t DefaultLodDistance;
