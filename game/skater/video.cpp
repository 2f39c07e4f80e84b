#include "game/skater/video.h"

#include "game/engine/utils.h"
#include "game/skater/mech.h"
#include "game/world/main.h"
#include "pc/debug.h"

int16_t ReplaySkaterCount = 0;
uint8_t GVideoRestart[VIDEO_HEADER_SIZE] = {};
int32_t VideoSecondSkater = 0;
VideoStream VideoStreams[2] = {};
int32_t VideoHighlightIndex = 0;
int32_t VideoCurrentHighlight = 0;
uint8_t ShellReplayLoaded = 0;

int32_t Video_IsReplaying() { return 0; }

// Until replays exist the streams only keep their mode: nothing records or plays.
int32_t Video_Mode() { return 0; }
void Video_RecordSkater(CVesk*) {}
void Video_RecordTrickOb(int32_t, int32_t) {}
void Video_PlaySkater(CVesk*) {}

void Video_StartStream(int32_t skater, int32_t mode, int32_t from, int32_t to) {
  if (skater < 0 || skater > 1) return;
  VideoStreams[skater].mMode = mode;
  VideoStreams[skater].mFrom = from;
  VideoStreams[skater].mTo = to;
}

void Video_RestartAtHighlight(int32_t) {}

int32_t Video_StartLoadedReplay() { return -1; }

void Video_Startup() {
  if (VideoHighlightIndex == 0) {
    ZV_ASSERT(PlayerSkaters[0] != nullptr, "No skaters when starting replay in Video_Startup()");
    for (int32_t i = 0; i < 2; i++)
      if (PlayerSkaters[i]) Video_StartStream(i, 1, 1, VIDEO_LAST_FRAME);
    // The stream blocks come with the replay recorder; until then there is
    // none to check.
    return;
  }
  if (VideoHighlightIndex < 0) {
    VideoCurrentHighlight = 0;
    VideoHighlightIndex = 0;
    for (int32_t i = 0; i < 2; i++)
      if (PlayerSkaters[i]) Video_StartStream(i, 2, 1, VIDEO_LAST_FRAME);
  } else {
    const int32_t n = VideoHighlightIndex;
    VideoCurrentHighlight = n;
    const VideoHighlight& h = VideoStreams[0].mHighlights[(n - 1) % int32_t(VIDEO_HIGHLIGHTS)];
    for (int32_t i = 0; i < 2; i++)
      if (PlayerSkaters[i]) Video_StartStream(i, 2, h.mStart, h.mEnd);
    Video_RestartAtHighlight(n);
  }
  RunOverState = 0;
  Utils_StopScreenFlash();
  for (CVesk* s : PlayerSkaters)
    if (s) s->mTimeLimitEnd = FrameStepWhole + 216030;
}
