// Replay recording and playback.
#pragma once
#include <cstdint>

// 1 while a recorded replay plays back.
int32_t Video_IsReplaying();
// Skater count of the loaded replay; 0 when none is loaded.
extern int16_t ReplaySkaterCount;

class CVesk;
// 0 idle, 1 recording, 2 playing back.
int32_t Video_Mode();
void Video_RecordSkater(CVesk* skater);
void Video_PlaySkater(CVesk* skater);
