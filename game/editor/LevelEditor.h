// The park editor screen (module entry 0).
#pragma once
#include <cstdint>

// The shell's park-editor module: entry 0 between the module hooks; its
// result goes through the result slot and is returned.
int32_t Editor_ParkEditorEntry(void* parameter, int32_t* result);
// Runs the editor screen until it is left; -1 back.
int32_t Editor_RunLevelEditor();
