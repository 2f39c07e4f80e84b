#include "game/skater/video.h"

int16_t ReplaySkaterCount = 0;

int32_t Video_IsReplaying() { return 0; }
