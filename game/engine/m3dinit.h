// 3D set-up: screen aspect and fog distances of the model renderer.
#pragma once
#include <cstdint>

// Screen size and projection scales from the device screen (arguments unused).
void M3d_SetAspect(int32_t width, int32_t height);
// Far clip = start + range (a power of two); fog start and shift settings.
void M3d_SetFog(int32_t unused, int32_t start, int32_t range);
