// Music tracks and the movie table. Tracks are named by (group, index); the
// track number group * 5 + index names a streamed file such as QEVX16.ogg.
// Tracks 0..9 are the levels' ambience, tracks 16..20 the playlist.
// Game thread only.
#pragma once
#include <cstdint>

struct SongPosition {
  int32_t group;
  int32_t index;
  int32_t position;
};

constexpr int32_t MUSIC_GROUPS = 4;
constexpr int32_t MUSIC_TRACKS_PER_GROUP = 8;
constexpr int32_t MUSIC_FIRST_PLAYLIST_TRACK = 16;
constexpr int32_t MUSIC_NAME_SIZE = 16;

extern const int32_t MusicGroupStarts[MUSIC_GROUPS];
extern const int32_t MusicTrackLengths[MUSIC_GROUPS][MUSIC_TRACKS_PER_GROUP];

// The player's music volume 0..255; 0 means music off (the ambience plays).
extern int32_t MusicVolume;
// 0..255, lowered by a fade.
extern int32_t MusicFadeLevel;

struct RedbookState {
  uint8_t enabled;
  int32_t paused;
  int32_t startTimer;
  int32_t fading;
  int32_t group;
  int32_t index;
  int32_t position;
};
extern RedbookState Redbook;

// "QEVX%02i.ogg" of the track number; out holds MUSIC_NAME_SIZE bytes.
void Redbook_TrackName(int32_t group, int32_t index, char* out);

void Redbook_Init();
int32_t Redbook_PlayTrack(int32_t group, int32_t index);
void Redbook_NextTrack(int32_t step);
void Redbook_Update();
void Redbook_ApplyVolume();
void Redbook_ResetVolume();
void Redbook_GetSongPosition(SongPosition* out);
void Redbook_SetSongPosition(const SongPosition* in);
int32_t Redbook_GetTrackNumber();
void Redbook_SetPaused(int32_t flag);
void Redbook_Stop();
int32_t Redbook_SetFlagA();
int32_t Redbook_SetFlagB();

// ---- movies: the table stays as data; nothing plays ----

constexpr int32_t MOVIE_ROWS = 35;
constexpr int32_t MOVIE_CHANNELS = 8;

struct MovieRow {
  const char* fileName;
  const char* label;
  uint16_t kind;
  uint16_t width;
  uint16_t height;
  uint16_t frames;
  uint32_t frameBytes;  // width * height * 2
  uint32_t word48;
  uint8_t fullScreen;
  uint32_t word1;
  uint32_t word128;
};
extern const MovieRow MovieTable[MOVIE_ROWS];

struct MovieRecord {
  uint8_t row;
  uint16_t width;
  uint16_t height;
  uint16_t frames;
  uint32_t frameBytes;
  uint32_t word48;
  uint8_t fullScreen;
  uint32_t word128;
};
extern MovieRecord CurrentMovie;
extern int32_t MovieCurrentRow;
extern uint8_t MovieChannels[MOVIE_CHANNELS][12];
extern uint8_t MoviePlaying;  // always 0 in this build

void GameFmv_NextTrack(int32_t n);
void GameFmv_StaticInit();
void GameFmv_Update(int32_t channel);
void GameFmv_Stop();
void GameFmv_Start(int32_t channel);
void GameFmv_PlayMovie(int32_t n);
int32_t GameFmv_SetAbort();
