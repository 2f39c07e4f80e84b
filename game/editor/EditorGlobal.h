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

// The last value given to Editor_ToggleHighFaces (0 or 1); 0 for a newly
// built level.
extern uint8_t EditorHighFaces;
// Once a frame from the game view: high 0 while the viewing camera is less
// than 10 units down (y below 40960), else 1; region the park's spool
// region. Acts in a generated park when high changes: the park's sunken
// pieces move with it (with the park generator; until then only the state).
void Editor_ToggleHighFaces(int32_t high, int32_t region);
void Editor_ResetHighFaces();

// The park map's memory: allocated while the shell runs, freed during a game
// on a normal level (least placeholders: only the state).
void Editor_AllocParkMap();
void Editor_FreeParkMap();
