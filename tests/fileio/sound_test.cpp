/*
 * These tests check the sound effect, music and movie table code without playing anything. A table
 * of functions records each back end call as text such as "play(144,8192,8192)", and the cases
 * compare that text in order. The game code reaches the recorder through g_rec, while volumes,
 * level, player count and the Redbook state are globals that SetUp resets. Take empties the
 * record, so an expectation covers just the calls made since the previous one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/mem.h"
#include "game/engine/music.h"
#include "game/engine/sfx.h"
#include "game/frontend/front.h"
#include "game/skater/career.h"
#include "game/skater/mech.h"
#include "game/world/main.h"
#include "pc/debug.h"

namespace {

// A recording stand-in of the sound back end.
struct Recorder {
  std::vector<std::string> calls;
  std::vector<int> loadedIds;
  // Two volumes in one word, left in the low half and right in the high half. The game multiplies
  // them by four, so 0x0FFF becomes 16380.
  int32_t volumes = 0x0FFF0FFF;
  // Each play returns this same handle; it does not advance.
  int nextHandle = 5;
};
Recorder* g_rec = nullptr;
std::vector<std::string> g_lines;

std::string Fmt(const char* name, int a) { return std::string(name) + "(" + std::to_string(a) + ")"; }
std::string Fmt(const char* name, int a, int b, int c) {
  return std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + ")";
}

// The entries are matched to SoundCalls by position, so their order must follow that struct. They
// are plain functions without captures, which is why they go through g_rec.
const SoundCalls kRecording = {
    [](int b) { g_rec->calls.push_back(Fmt("load", b)); },
    [](int b) { g_rec->calls.push_back(Fmt("unload", b)); },
    [](int id, int l, int r) {
      g_rec->calls.push_back(Fmt("play", id, l, r));
      return SoundHandle(g_rec->nextHandle);
    },
    [](SoundHandle h, int l, int r) { g_rec->calls.push_back(Fmt("volume", h, l, r)); },
    [](SoundHandle h) { g_rec->calls.push_back(Fmt("stop", h)); },
    [] { g_rec->calls.push_back("stopall"); },
    [] { g_rec->calls.push_back("pauseall"); },
    [] { g_rec->calls.push_back("resumeall"); },
    [](int id) {
      for (int i : g_rec->loadedIds)
        if (i == id) return true;
      return false;
    },
    [](const CVector&, int32_t, int32_t) { return g_rec->volumes; },
    [](int l, int r) { g_rec->calls.push_back("musicvol(" + std::to_string(l) + "," + std::to_string(r) + ")"); },
    [](const char* n) { g_rec->calls.push_back(std::string("music(") + n + ")"); },
    [](int f) { g_rec->calls.push_back(Fmt("pausemusic", f)); },
    [] { g_rec->calls.push_back("stopmusic"); },
};

// Roster row 3 alone has the alternative voice, so a skater with index 3 gets substitutions and
// one with index 4 does not.
uint32_t AltVoiceRow(int32_t row) { return row == 3 ? ROSTER_ALT_VOICE : 0; }

class SoundCallsTest : public ::testing::Test {
 protected:
  Recorder rec;
  void SetUp() override {
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    g_rec = &rec;
    SFX_SetSoundCalls(&kRecording);
    SFX_SetRosterFlags(AltVoiceRow);
    g_lines.clear();
    Debug_SetSink([](const char* t) { g_lines.push_back(t); });
    SfxVolume = 16384;
    SfxCommonBank = SfxLevelBank = -1;
    MusicVolume = 126;
    MusicFadeLevel = 255;
    Redbook = RedbookState{};
    PlayerCount = 1;
    LevelIndex = 0;
    InShell = 0;
    UpdatingSkater = nullptr;
    Redbook_Init();
  }
  // The hooks are removed before g_rec is cleared, since the recorder belongs to the test object
  // and is gone after the case.
  void TearDown() override {
    Debug_SetSink(nullptr);
    SFX_SetSoundCalls(nullptr);
    SFX_SetRosterFlags(nullptr);
    UpdatingSkater = nullptr;
    PlayerCount = 1;
    g_rec = nullptr;
  }
  bool Saw(const std::string& text) const {
    for (const std::string& l : g_lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> Take() {
    std::vector<std::string> c = rec.calls;
    rec.calls.clear();
    return c;
  }
  using Calls = std::vector<std::string>;
};

}  // namespace

// The played volume is volume * SfxVolume / 16384, rounded down: 8192 * 8190 / 16384 = 4095, and
// 16383 * 16380 / 16384 = 16379. Each play also puts SfxStartWord back to 0, so a start value
// holds for one sound.
TEST_F(SoundCallsTest, EffectVolumeIsScaled) {
  rec.loadedIds = {144};
  struct Case {
    int32_t sfxVolume, volume;
    const char* played;
  } cases[] = {
      {16384, 8192, "play(144,8192,8192)"},
      {8190, 8192, "play(144,4095,4095)"},
      {0, 16383, "play(144,0,0)"},
      {16380, 16383, "play(144,16379,16379)"},
  };
  for (const Case& c : cases) {
    SfxVolume = c.sfxVolume;
    SfxStartWord = 9;
    EXPECT_EQ(SFX_Play(144, c.volume, 0), 5);
    EXPECT_EQ(Take(), Calls{c.played});
    EXPECT_EQ(SfxStartWord, 0);
  }
  // Both a negative id and a sound that is not loaded give -1 and never reach the back end.
  EXPECT_EQ(SFX_Play(-1, 8192, 0), -1);
  EXPECT_EQ(SFX_Play(145, 8192, 0), -1);
  EXPECT_TRUE(Saw("\t\tPlaying unloaded sound 145\r\n"));
  EXPECT_TRUE(Take().empty());
}

// Substitution needs two players and an updating skater whose roster row has the flag; with one of
// these absent the id passes through. Some ids are silenced and return 0. Id 30 is not among the
// loaded ones and still gives 0, not -1, so silencing is decided before the loaded check.
TEST_F(SoundCallsTest, TwoPlayerVoiceSubstitutions) {
  rec.loadedIds = {28, 29, 183, 384, 393, 394, 395, 385, 186, 100};
  CVesk* alt = new CVesk;
  CVesk* plain = new CVesk;
  alt->mSkaterIndex = 3;
  plain->mSkaterIndex = 4;
  struct Case {
    int32_t players;
    CVesk* skater;
    int32_t id;
    int32_t played;  // -2: nothing, SFX_Play gives 0
  } cases[] = {
      {2, alt, 29, -2},      {2, alt, 30, -2},   {2, alt, 183, 394}, {2, alt, 28, 393}, {2, alt, 186, 395},
      {2, alt, 384, 385},    {2, alt, 100, 100}, {2, plain, 183, 183}, {2, plain, 29, 29},
      {1, alt, 183, 183},    {1, alt, 29, 29},   {2, nullptr, 183, 183},
  };
  for (const Case& c : cases) {
    PlayerCount = c.players;
    UpdatingSkater = c.skater;
    SoundHandle h = SFX_Play(c.id, 8192, 0);
    Calls calls = Take();
    if (c.played == -2) {
      EXPECT_EQ(h, 0) << c.id;
      EXPECT_TRUE(calls.empty()) << c.id;
    } else {
      EXPECT_EQ(calls, Calls{Fmt("play", c.played, 8192, 8192)}) << c.players << " " << c.id;
    }
  }
  UpdatingSkater = nullptr;
  delete alt;
  delete plain;
}

TEST_F(SoundCallsTest, PositionalVolumes) {
  SfxVolume = 16384;
  rec.volumes = 0x0FFF0FFF;  // within the near range
  // The recorder ignores the position and answers with rec.volumes, so that word alone decides how
  // near the sound is. Id 7 is not in loadedIds and plays all the same, because this path does not
  // ask.
  EXPECT_EQ(SFX_PlayAtPosition(7, CVector{500 << 12, 0, 0}, 0), 5);
  EXPECT_EQ(Take(), Calls{"play(7,16380,16380)"});
  // Half the effect volume halves the positional one: 0x0FFF * 4 = 16380 becomes 8190.
  SfxVolume = 8192;
  EXPECT_EQ(SFX_PlayAtPosition(7, CVector{}, 0), 5);
  EXPECT_EQ(Take(), Calls{"play(7,8190,8190)"});
  rec.volumes = 0;  // beyond the far range: silent, a handle all the same
  EXPECT_EQ(SFX_PlayAtPosition(7, CVector{9000 << 12, 0, 0}, 0), 5);
  EXPECT_EQ(Take(), Calls{"play(7,0,0)"});
  // An invalid id gives 0 here, where SFX_Play gives -1.
  EXPECT_EQ(SFX_PlayAtPosition(-1, CVector{}, 0), 0);
  // Left low, right high; the behind bit is not used.
  SfxVolume = 16384;
  // The left half 0x0001 becomes 4 and the right half 0x0800 becomes 8192. The top bit must be
  // masked off before the right volume is scaled.
  rec.volumes = int32_t(0x80000000u | (0x0800u << 16) | 0x0001u);
  SFX_SetVoicePosition(12, CVector{});
  EXPECT_EQ(Take(), Calls{"volume(12,4,8192)"});
  SFX_SetVoicePosition(-1, CVector{});
  // Volumes set directly are limited to 16383. The calls with voice -1 around this one must leave
  // no record.
  SFX_SetVoiceVolumes(12, 20000, 8192);
  EXPECT_EQ(Take(), Calls{"volume(12,16383,8192)"});
  SFX_SetVoiceVolumes(-1, 1, 1);
  SFX_StopVoice(-1);
  SFX_StopVoice(12);
  EXPECT_EQ(Take(), Calls{"stop(12)"});
  EXPECT_EQ(SFX_GetVoicePitch(-1), 0xFFFF);
  EXPECT_EQ(SFX_GetVoicePitch(3), 0);
}

TEST_F(SoundCallsTest, BanksOpenAndClose) {
  SFX_OpenShellBank("shell.vab");
  SFX_OpenShellBank("vrelo7.vab");
  EXPECT_EQ(SfxCommonBank, 1);
  // SfxCommonBank holds one bank number, so closing acts on the bank opened last, and a second
  // close finds -1 and does nothing.
  SFX_CloseShellBank();
  EXPECT_EQ(Take(), (Calls{"load(0)", "load(1)", "unload(1)"}));
  EXPECT_EQ(SfxCommonBank, -1);
  SFX_CloseShellBank();
  EXPECT_TRUE(Take().empty());

  g_lines.clear();
  SFX_OpenLevelBank("nowhere");
  EXPECT_TRUE(Take().empty());
  ASSERT_EQ(g_lines.size(), 2u);
  EXPECT_EQ(g_lines[0], "\t\tNO SOUNDS SET LOADED for nowhere!!!!\r\n");
  EXPECT_EQ(g_lines[1], "\tATTEMPT TO OPEN VAB: nowhere.vab\r\n");
  SFX_OpenLevelBank("JAM");
  SFX_OpenLevelBank("jam");  // names are exact: the open bank is loaded again
  EXPECT_EQ(Take(), (Calls{"load(17)", "load(17)"}));
  SFX_OpenLevelBank("depot");
  SFX_CloseLevelBank();
  EXPECT_EQ(Take(), (Calls{"load(4)", "unload(4)"}));
  SFX_OpenShellBank("unknown.vab");
  EXPECT_TRUE(Saw("\tATTEMPT TO OPEN VAB: unknown.vab\r\n"));
  SFX_OpenShellBank("shell.vab");
  // Voices are stopped before the bank is unloaded, so none is still playing from it.
  SFX_StopAllAndCloseBank();
  EXPECT_EQ(Take(), (Calls{"load(0)", "stopall", "unload(0)"}));
  SFX_PauseAll();
  SFX_ResumeAll();
  EXPECT_EQ(Take(), (Calls{"pauseall", "pausemusic(1)", "resumeall", "pausemusic(0)"}));
}

// The file number is group * 5 + index. Group 3 with index 1 gives 16, and group 0 with index 5
// names the same file as group 1 with index 0.
TEST_F(SoundCallsTest, TrackNames) {
  struct Case {
    int32_t group, index;
    const char* name;
  } cases[] = {{3, 1, "QEVX16.ogg"}, {0, 5, "QEVX05.ogg"}, {1, 0, "QEVX05.ogg"}, {0, 3, "QEVX03.ogg"}, {3, 5, "QEVX20.ogg"}};
  for (const Case& c : cases) {
    char name[MUSIC_NAME_SIZE];
    Redbook_TrackName(c.group, c.index, name);
    EXPECT_STREQ(name, c.name);
  }
}

// The playlist is group 3, indices 1 to 5. Stepping forward from 5 returns to 1, and stepping back
// from 1 goes to 5, so index 0 is never reached.
TEST_F(SoundCallsTest, PlaylistWrapsBothWays) {
  Redbook_PlayTrack(3, 5);
  Take();
  Redbook_NextTrack(1);
  EXPECT_EQ(Take(), (Calls{"music(QEVX16.ogg)", "musicvol(126,126)"}));
  EXPECT_EQ(Redbook.group, 3);
  EXPECT_EQ(Redbook.index, 1);
  Redbook_NextTrack(-1);
  EXPECT_EQ(Take(), (Calls{"music(QEVX20.ogg)", "musicvol(126,126)"}));
  EXPECT_EQ(Redbook.index, 5);
  Redbook_PlayTrack(3, 2);
  EXPECT_EQ(Redbook_GetTrackNumber(), 2);
  SongPosition pos{};
  // The position goes into the caller's struct, and the front end's global copy holds the same
  // value.
  Redbook_GetSongPosition(&pos);
  EXPECT_EQ(pos.group, 3);
  EXPECT_EQ(pos.index, 2);
  EXPECT_EQ(pos.position, 8904 * 5);
  EXPECT_EQ(FrontSongPosition.position, 8904 * 5);
  // From an ambience track, the playlist begins at track 16.
  Redbook_PlayTrack(0, 2);
  Take();
  Redbook_NextTrack(1);
  EXPECT_EQ(Take().front(), "music(QEVX16.ogg)");
}

// With music volume 0, asking for the next track starts the level's ambience track instead, and
// its loudness follows the effect volume.
TEST_F(SoundCallsTest, AmbienceTrackWhenMusicIsOff) {
  MusicVolume = 0;
  SfxVolume = 8192;
  // 8192 * 255 / 16383 is 127 after rounding down, and the full fade level of 255 leaves it
  // unchanged.
  int32_t v = (8192 * 255 / 16383) * 255 / 255;
  std::string vol = "musicvol(" + std::to_string(v) + "," + std::to_string(v) + ")";
  LevelIndex = 3;
  Redbook_NextTrack(1);
  // Starting the track first sends the music volume, which is 0, and the ambience volume then
  // replaces it. The order of the two calls matters.
  EXPECT_EQ(Take(), (Calls{"music(QEVX03.ogg)", "musicvol(0,0)", vol}));
  LevelIndex = 12;
  Redbook_NextTrack(1);
  // Level 12 starts no track and only sends the volume.
  EXPECT_EQ(Take(), Calls{vol});
  g_lines.clear();
  LevelIndex = 8;
  Redbook_NextTrack(1);
  EXPECT_TRUE(Saw("Bad XA length"));
  EXPECT_TRUE(Saw("Invalid sector length"));
  // The length messages do not stop the track from being played.
  EXPECT_EQ(Take().front(), "music(QEVX08.ogg)");
  InShell = 1;
  LevelIndex = 3;
  Redbook_NextTrack(1);
  EXPECT_TRUE(Take().empty());
}

TEST_F(SoundCallsTest, FadeAndVolume) {
  Redbook_ApplyVolume();
  EXPECT_EQ(Take(), Calls{"musicvol(126,126)"});
  MusicVolume = 255;
  // This call begins a fade. The 85 updates take the level from 255 to 0, which is 3 per update,
  // and each update sends a volume. Playing a track afterwards restores the full level and ends
  // the fade.
  Redbook_ResetVolume();
  Redbook.paused = 1;  // the fade runs while paused too
  for (int i = 0; i < 85; ++i) Redbook_Update();
  Calls calls = Take();
  ASSERT_EQ(calls.size(), 85u);
  EXPECT_EQ(calls.back(), "musicvol(0,0)");
  EXPECT_EQ(MusicFadeLevel, 0);
  Redbook_PlayTrack(3, 1);
  EXPECT_EQ(MusicFadeLevel, 255);
  EXPECT_EQ(Redbook.fading, 0);
}

TEST_F(SoundCallsTest, PauseStopAndInvalidGroup) {
  Redbook_SetPaused(1);
  // Repeating the current pause state sends nothing to the back end.
  Redbook_SetPaused(1);
  Redbook_SetPaused(0);
  EXPECT_EQ(Take(), (Calls{"pausemusic(1)", "pausemusic(0)"}));
  Redbook_Stop();
  // Stopping also leaves the music paused, so both calls are expected in this order.
  EXPECT_EQ(Take(), (Calls{"stopmusic", "pausemusic(1)"}));
  g_lines.clear();
  EXPECT_EQ(Redbook_PlayTrack(4, 0), 0);
  EXPECT_EQ(Redbook_PlayTrack(-1, 0), 0);
  EXPECT_TRUE(Saw("Invalid group number"));
  EXPECT_TRUE(Take().empty());
  // The update turns an ambience track into the playlist once the timer ran out.
  Redbook_PlayTrack(0, 1);
  Take();
  // Thirty updates pass without a call and the next one starts the playlist, so the timer has to
  // run out before the switch.
  for (int i = 0; i < 30; ++i) Redbook_Update();
  EXPECT_TRUE(Take().empty());
  Redbook_Update();
  EXPECT_EQ(Take().front(), "music(QEVX16.ogg)");
}

TEST_F(SoundCallsTest, SongPositionRestore) {
  Redbook_PlayTrack(3, 2);
  Take();
  SongPosition same{3, 2, 99};
  // When group and index already match, only the position is taken over and the music is not
  // restarted.
  Redbook_SetSongPosition(&same);
  EXPECT_EQ(Redbook.position, 99);
  EXPECT_TRUE(Take().empty());
  SongPosition other{3, 4, 0};
  Redbook_SetSongPosition(&other);
  // Another track means a full stop, then a start: 3 * 5 + 4 = 19. The pause left by the stop is
  // cleared by starting the track, without a separate resume call.
  EXPECT_EQ(Take(), (Calls{"stopmusic", "pausemusic(1)", "music(QEVX19.ogg)", "musicvol(126,126)"}));
  EXPECT_EQ(Redbook.paused, 0);
  g_lines.clear();
  Redbook_SetSongPosition(nullptr);
  EXPECT_TRUE(Saw("No song position"));
}

TEST(MovieTable, LayoutAndStepping) {
  int kinds[7] = {};
  for (const MovieRow& r : MovieTable) {
    // Checked first because the kind indexes an array of seven on the next line. A failed
    // assertion leaves the test at once.
    ASSERT_LT(r.kind, 7);
    ++kinds[r.kind];
    // Two bytes per pixel, so a 176 by 48 movie needs 16896 bytes a frame.
    EXPECT_EQ(r.frameBytes, uint32_t(r.width) * r.height * 2);
    EXPECT_EQ(r.word48, 48u);
    EXPECT_EQ(r.word1, 1u);
    EXPECT_EQ(r.word128, 128u);
  }
  EXPECT_EQ(kinds[0], 3);
  EXPECT_EQ(kinds[3], 13);
  EXPECT_EQ(kinds[6], 1);
  EXPECT_EQ(kinds[1], 14);
  EXPECT_EQ(kinds[4], 3);
  EXPECT_EQ(kinds[5], 1);
  for (int r = 4; r <= 15; ++r) {
    EXPECT_EQ(MovieTable[r].width, 176);
    EXPECT_EQ(MovieTable[r].height, 48);
    EXPECT_EQ(MovieTable[r].fullScreen, 0);
  }
  MovieCurrentRow = 2;
  GameFmv_NextTrack(0);
  EXPECT_EQ(CurrentMovie.row, 2);
  EXPECT_EQ(MovieCurrentRow, 2);
  // A negative argument names a row directly: -(-6) - 1 = 5, whatever the current row is.
  GameFmv_NextTrack(-6);  // row 5
  EXPECT_EQ(CurrentMovie.row, 5);
  EXPECT_EQ(CurrentMovie.width, 176);
  EXPECT_EQ(GameFmv_SetAbort(), 1);
}
