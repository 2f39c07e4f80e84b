// Replay recording and playback: the replay header, the two skaters'
// stream records and the highlight index the level start reads.
#pragma once
#include <cstdint>

class CVesk;

// 1 while a recorded replay plays back.
int32_t Video_IsReplaying();
// Skater count of the loaded replay; 0 when none is loaded.
extern int16_t ReplaySkaterCount;

constexpr uint32_t VIDEO_BLOCK_SIZE = 524288;
constexpr uint32_t VIDEO_HEADER_SIZE = 640;
constexpr uint32_t VIDEO_HIGHLIGHTS = 5;
constexpr uint32_t VIDEO_HEADER_SKATERS = 44;  // s16; negated once loaded
constexpr uint32_t VIDEO_HEADER_SKATER2 = 47;  // u8
constexpr int32_t VIDEO_LAST_FRAME = 0x7FFFFFFF;

// The replay header bytes.
extern uint8_t GVideoRestart[VIDEO_HEADER_SIZE];
// The header's second-skater byte, sign-extended.
extern int32_t VideoSecondSkater;

struct VideoHighlight {
  int16_t mStart;
  int16_t mEnd;
  int32_t mScore;
};
// One skater's stream: its block, length, highlights and mode (0 idle, 1
// recording, 2 playing back) over a frame range.
struct VideoStream {
  uint8_t* mBlock;
  uint32_t mLength;
  VideoHighlight mHighlights[VIDEO_HIGHLIGHTS];
  int32_t mMode;
  int32_t mFrom, mTo;
};
extern VideoStream VideoStreams[2];
// 0 records the run, negative plays from the start, n > 0 from highlight n.
extern int32_t VideoHighlightIndex;
extern int32_t VideoCurrentHighlight;
// A replay the shell loaded from a save file waits to be played.
extern uint8_t ShellReplayLoaded;

// 0 idle, 1 recording, 2 playing back.
int32_t Video_Mode();
void Video_RecordSkater(CVesk* skater);
// A trick object hit by a player: its place in the trick-object list.
void Video_RecordTrickOb(int32_t player, int32_t index);
void Video_PlaySkater(CVesk* skater);
// Starts a skater's stream in a mode over a frame range.
void Video_StartStream(int32_t skater, int32_t mode, int32_t from, int32_t to);
void Video_RestartAtHighlight(int32_t highlight);
// Plays the replay the shell loaded; 0 on success, -1 when it failed.
int32_t Video_StartLoadedReplay();
// Level start: starts recording or playback of the skaters' streams.
void Video_Startup();
