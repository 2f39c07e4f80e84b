// Music state over the back end's one stream, and the movie table.
#include "game/engine/music.h"

#include <cstdio>
#include <cstring>

#include "game/engine/fileio.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/frontend/front.h"
#include "game/world/main.h"
#include "pc/debug.h"

// Each start is the previous start plus the longest length in the previous group's row of
// MusicTrackLengths: 4502 + 4402 = 8904 for the last one. A change to the lengths can therefore
// require a change here.
const int32_t MusicGroupStarts[MUSIC_GROUPS] = {0, 2251, 4502, 8904};

// An entry of -1 marks an empty slot: Redbook_NextTrack steps over it and Redbook_PlayTrack
// asserts on it. The other lengths are not used for timing here.
const int32_t MusicTrackLengths[MUSIC_GROUPS][MUSIC_TRACKS_PER_GROUP] = {
    {2245, 2112, 1800, 2041, 2055, 1692, 2251, 1802},
    {2251, 2250, 2251, -1, -1, -1, -1, -1},
    {3748, 4072, 3862, 4301, 2765, 3088, 3052, 4402},
    {3914, 3337, 3934, 2877, 3938, 4340, 2635, -1},
};

int32_t MusicVolume = 126;
int32_t MusicFadeLevel = 255;
RedbookState Redbook = {};

namespace {

// Counted in calls of Redbook_Update: after a start or stop, 30 unpaused updates pass before it
// considers changing tracks.
constexpr int32_t kStartTimer = 30;
// Taken off once per Redbook_ApplyVolume call during a fade, so a full fade from 255 takes 85
// calls.
constexpr int32_t kFadeStep = 3;
uint8_t g_flagA = 0;
uint8_t g_flagB = 0;

// The multiplier is 5 although a group has 8 slots, so numbers are not unique: (2, 5) and (3, 0)
// both give 15 and name the same file. Code that needs the exact slot must keep group and index,
// not the number.
int32_t TrackNumber(int32_t group, int32_t index) { return group * 5 + index; }

bool ValidTrack(int32_t group, int32_t index) {
  return group >= 0 && group < MUSIC_GROUPS && index >= 0 && index < MUSIC_TRACKS_PER_GROUP;
}

}  // namespace

void Redbook_TrackName(int32_t group, int32_t index, char* out) {
  std::snprintf(out, MUSIC_NAME_SIZE, "%s%02i%s", "QEVX", int(TrackNumber(group, index)), ".ogg");
}

void Redbook_Init() {
  Redbook.position = 0;
  Redbook.paused = 0;
  Redbook.enabled = 1;
  Redbook.startTimer = kStartTimer;
  Redbook.group = 0;
  Redbook.index = 0;
}

// Besides setting the volume this advances a running fade, so extra calls make the fade faster.
// The fading flag stays set once the level reaches 0; Redbook_PlayTrack clears it. With volume 126
// and level 129 the stream gets 126 * 129 / 255 = 63 on both sides.
void Redbook_ApplyVolume() {
  ZV_ASSERT(MusicVolume <= 255, "Bad XA vol");
  if (Redbook.fading) {
    MusicFadeLevel -= kFadeStep;
    if (MusicFadeLevel < 0) MusicFadeLevel = 0;
  }
  int32_t v = MusicVolume * MusicFadeLevel / 255;
  if (v > 255) v = 255;
  SFX_Calls().setMusicVolume(v, v);
}

// The back end is given the file and the track is recorded before the enabled check, so a 0 return
// does not mean that nothing was started. 1 means that the volume was also applied and the start
// timer rearmed.
int32_t Redbook_PlayTrack(int32_t group, int32_t index) {
  // A group or index outside the tables plays nothing.
  if (!ValidTrack(group, index)) {
    ZV_ASSERT(0, "Invalid group number");
    return 0;
  }
  char name[MUSIC_NAME_SIZE];
  Redbook_TrackName(group, index, name);
  SFX_Calls().playMusic(name);
  ZV_ASSERT(MusicTrackLengths[group][index] != -1, "Invalid sector length");
  Redbook.group = group;
  Redbook.index = index;
  if (!Redbook.enabled) return 0;
  Redbook.paused = 0;
  Debug_Printf("XAPLAY WAS CALLED %d %d\n", group, index);
  // The fade is cancelled before Redbook_ApplyVolume runs below; otherwise the new track would
  // start at the faded level and keep sinking.
  Redbook.fading = 0;
  MusicFadeLevel = 255;
  // The position depends on the group alone: group 3 gives 8904 * 5 = 44520.
  Redbook.position = MusicGroupStarts[group] * 5;
  FrontSongPosition = SongPosition{Redbook.group, Redbook.index, Redbook.position};
  // While the spooler or a movie is active the volume and the timer are left as they were.
  if (!Spool_IsBusy() && !SpoolerOwnsFileIO && !MoviePlaying) {
    Redbook_ApplyVolume();
    Redbook.startTimer = kStartTimer;
    return 1;
  }
  return 0;
}

// With music on, this searches for the neighbouring playlist track in the direction of step's
// sign. With music off, it ignores step and picks the ambience from LevelIndex.
void Redbook_NextTrack(int32_t step) {
  if (MusicVolume != 0) {
    int32_t d = step < 0 ? -1 : 1;
    int32_t g = Redbook.group, i = Redbook.index;
    // The tables always hold a playlist track; the bound only guards them.
    for (int32_t tries = 0; tries < MUSIC_GROUPS * MUSIC_TRACKS_PER_GROUP * 2; ++tries) {
      i += d;
      // Indices run 0 to 5 here, so slots 6 and 7 are not visited. The playlist is then (3, 1) to
      // (3, 5), tracks 16 to 20. Going forward from (3, 5), the walk wraps to (0, 0), passes the
      // lower-numbered tracks and stops at (3, 1) on the 20th try, well within the bound of 64.
      if (i > 5) {
        i = 0;
        ++g;
      } else if (i < 0) {
        i = 5;
        --g;
      }
      if (g >= MUSIC_GROUPS) g = 0;
      if (g < 0) g = MUSIC_GROUPS - 1;
      if (MusicTrackLengths[g][i] != -1 && TrackNumber(g, i) >= MUSIC_FIRST_PLAYLIST_TRACK) {
        Redbook_PlayTrack(g, i);
        return;
      }
    }
    return;
  }
  int32_t level = LevelIndex;
  // Clamping keeps the table lookup below in range. Level 7 gives group 1, index 2, which is track
  // 7 again.
  if (level > 10) level = 10;
  if (level < 0) level = 0;
  int32_t g = level / 5, i = level % 5;
  ZV_ASSERT(MusicTrackLengths[g][i] != -1, "Bad XA length");
  if (LevelIndex < 10 && !InShell) Redbook_PlayTrack(g, i);
  if (!InShell) {
    // This must follow Redbook_PlayTrack, which can set the stream volume from MusicVolume, and
    // that is 0 on this path. Ambience follows the effects volume instead, scaled from 0..16383 to
    // 0..255: 8192 becomes 127 before the fade is applied.
    int32_t v = (SfxVolume * 255 / 16383) * MusicFadeLevel / 255;
    SFX_Calls().setMusicVolume(v, v);
  }
}

void Redbook_Update() {
  // Done before the enabled and paused checks, so a fade goes on while the music is paused.
  if (Redbook.fading) Redbook_ApplyVolume();
  if (!Redbook.enabled || Redbook.paused) return;
  if (Redbook.startTimer != 0) {
    --Redbook.startTimer;
    return;
  }
  if (InShell) return;
  int32_t n = TrackNumber(Redbook.group, Redbook.index);
  // Reacts to the player turning music on or off: ambience gives way to the playlist, or the
  // playlist to ambience. Once the track matches the setting neither condition holds, so the track
  // is not restarted on each update.
  if (MusicVolume != 0 && n < MUSIC_FIRST_PLAYLIST_TRACK)
    Redbook_NextTrack(1);
  else if (MusicVolume == 0 && LevelIndex < 10 && n >= MUSIC_FIRST_PLAYLIST_TRACK)
    Redbook_NextTrack(1);
}

// Starts a fade from full level; the following Redbook_Update calls lower it until a new track is
// played.
void Redbook_ResetVolume() {
  MusicFadeLevel = 255;
  Redbook.fading = 1;
}

void Redbook_GetSongPosition(SongPosition* out) {
  ZV_ASSERT(out != nullptr, "No song position");
  if (!out) return;
  *out = SongPosition{Redbook.group, Redbook.index, Redbook.position};
}

void Redbook_SetSongPosition(const SongPosition* in) {
  ZV_ASSERT(in != nullptr, "No song position");
  if (!in) return;
  // For the track already selected just the stored position changes; the stream is not touched or
  // restarted.
  if (in->group == Redbook.group && in->index == Redbook.index) {
    Redbook.position = in->position;
    return;
  }
  SFX_Calls().stopMusic();
  Redbook.startTimer = kStartTimer;
  if (!Redbook.paused) {
    SFX_Calls().pauseMusic(1);
    Redbook.paused = 1;
  }
  Redbook_PlayTrack(in->group, in->index);
}

// Numbers the playlist from 1: track 16 gives 1 and track 20 gives 5. Ambience tracks give
// negative results, such as -15 for track 0.
int32_t Redbook_GetTrackNumber() { return TrackNumber(Redbook.group, Redbook.index) - 15; }

void Redbook_SetPaused(int32_t flag) {
  if (flag == Redbook.paused) return;
  SFX_Calls().pauseMusic(flag);
  Redbook.paused = flag;
}

void Redbook_Stop() {
  SFX_Calls().stopMusic();
  Redbook.startTimer = kStartTimer;
  // The paused flag also makes Redbook_Update return early, so it cannot pick a new track while
  // stopped.
  Redbook_SetPaused(1);
}

int32_t Redbook_SetFlagA() {
  g_flagA = 1;
  return 1;
}

int32_t Redbook_SetFlagB() {
  g_flagB = 1;
  return 1;
}

// ---- movies ----

namespace {

constexpr uint16_t kFullW = 320, kFullH = 240;
constexpr uint16_t kSmallW = 176, kSmallH = 48;

// A full-screen row needs 320 * 240 * 2 = 153600 bytes per frame, too many for 16 bits, hence the
// 32-bit product; a small one needs 176 * 48 * 2 = 16896.
constexpr MovieRow Row(const char* file, uint16_t kind, bool full, uint16_t frames) {
  uint16_t w = full ? kFullW : kSmallW, h = full ? kFullH : kSmallH;
  return MovieRow{file, "", kind, w, h, frames, uint32_t(w) * h * 2, 48, uint8_t(full ? 1 : 0), 1, 128};
}

}  // namespace

// Rows are addressed by position from GameFmv_NextTrack and MovieCurrentRow, so reordering them
// changes which movie a number selects.
const MovieRow MovieTable[MOVIE_ROWS] = {
    Row("\\LOGO1.STR;1", 0, true, 240),   Row("\\LOGO2.STR;1", 0, true, 240),
    Row("\\INTRO.STR;1", 0, true, 1800),  Row("\\LEVELS.STR;1", 3, true, 600),
    Row("\\LEVEL01.STR;1", 3, false, 150), Row("\\LEVEL02.STR;1", 3, false, 150),
    Row("\\LEVEL03.STR;1", 3, false, 150), Row("\\LEVEL04.STR;1", 3, false, 150),
    Row("\\LEVEL05.STR;1", 3, false, 150), Row("\\LEVEL06.STR;1", 3, false, 150),
    Row("\\LEVEL07.STR;1", 3, false, 150), Row("\\LEVEL08.STR;1", 3, false, 150),
    Row("\\LEVEL09.STR;1", 3, false, 150), Row("\\LEVEL10.STR;1", 3, false, 150),
    Row("\\LEVEL11.STR;1", 3, false, 150), Row("\\LEVEL12.STR;1", 3, false, 150),
    Row("\\BAILS.STR;1", 6, true, 900),   Row("\\SKATE01.STR;1", 1, true, 900),
    Row("\\SKATE02.STR;1", 1, true, 900), Row("\\SKATE03.STR;1", 1, true, 900),
    Row("\\SKATE04.STR;1", 1, true, 900), Row("\\SKATE05.STR;1", 1, true, 900),
    Row("\\SKATE06.STR;1", 1, true, 900), Row("\\SKATE07.STR;1", 1, true, 900),
    Row("\\SKATE08.STR;1", 1, true, 900), Row("\\SKATE09.STR;1", 1, true, 900),
    Row("\\SKATE10.STR;1", 1, true, 900), Row("\\SKATE11.STR;1", 1, true, 900),
    Row("\\SKATE12.STR;1", 1, true, 900), Row("\\SKATE13.STR;1", 1, true, 900),
    Row("\\CUSTOM.STR;1", 1, true, 900),  Row("\\HIDDEN1.STR;1", 4, true, 600),
    Row("\\HIDDEN2.STR;1", 4, true, 600), Row("\\HIDDEN3.STR;1", 4, true, 600),
    Row("\\ENDING.STR;1", 5, true, 1200),
};

MovieRecord CurrentMovie = {};
int32_t MovieCurrentRow = 2;
uint8_t MovieChannels[MOVIE_CHANNELS][12] = {};
uint8_t MoviePlaying = 0;

namespace {
uint8_t g_movieAbort = 0;
}

void GameFmv_NextTrack(int32_t n) {
  if (MoviePlaying) {
    ZV_ASSERT(0, "Track change when active");
    return;
  }
  int32_t row;
  if (n < 0) {
    // Negative numbers name a row directly and leave MovieCurrentRow alone: -1 is row 0, -35 is
    // row 34, and -36 is rejected.
    row = -1 - n;
    if (row >= MOVIE_ROWS) return;  // no such row
  } else {
    row = MovieCurrentRow;
    int32_t next = MovieCurrentRow + 1;
    while (next < MOVIE_ROWS && MovieTable[next].width != 96) ++next;
    MovieCurrentRow = next < MOVIE_ROWS ? next : 2;
  }
  const MovieRow& r = MovieTable[row];
  CurrentMovie = MovieRecord{uint8_t(row), r.width, r.height, r.frames, r.frameBytes, r.word48, r.fullScreen, r.word128};
}

void GameFmv_StaticInit() { std::memset(MovieChannels, 0, sizeof MovieChannels); }
void GameFmv_Update(int32_t) {}
void GameFmv_Stop() {}
void GameFmv_Start(int32_t) {}
void GameFmv_PlayMovie(int32_t) {}

int32_t GameFmv_SetAbort() {
  g_movieAbort = 1;
  return 1;
}
