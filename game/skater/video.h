// Replay recording and playback.
#pragma once
#include <cstdint>

// 1 while a recorded replay plays back.
int32_t Video_IsReplaying();
// Skater count of the loaded replay; 0 when none is loaded.
extern int16_t ReplaySkaterCount;
