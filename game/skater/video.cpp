#include "game/skater/video.h"

int16_t ReplaySkaterCount = 0;

int32_t Video_IsReplaying() { return 0; }

// Until replays exist nothing records or plays.
int32_t Video_Mode() { return 0; }
void Video_RecordSkater(CVesk*) {}
void Video_PlaySkater(CVesk*) {}
