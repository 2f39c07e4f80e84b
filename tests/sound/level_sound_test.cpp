// The headless program on the demo content with its sound, running the real
// level loop: the shell bank opened at start-up and let go at the game's
// launch, the level's common bank in its place, the level's AUTOEXEC list
// playing one of its sounds, the playlist track streaming from the archive
// through the level, and at the end the music stopped before every sound and
// the bank. The sound calls pass through a recorder on their way to the back
// end, and a level-loop frame hook looks at the back end while it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/engine/sfx.h"
#include "game/frontend/front.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "pc/platform/fsound.h"
#include "pc/sound/sound.h"
#include "tests/support/level_run.h"
#include "tools/content/trg_writer.h"

namespace {

#include "pc/sound/soundbank.h"

constexpr int32_t kLevelBank = 1;  // vrelo7.vab, one player
constexpr int32_t kSelectVolume = 8192;
constexpr int kFrames = 8;

std::vector<std::string> g_calls;  // the sound calls in order
std::vector<std::string> g_lines;  // every diagnostic line

void Sink(const char* text) { g_lines.emplace_back(text); }

struct Seen {
  int frames = 0;
  bool initialised = false;
  int32_t commonBank = -2;
  int32_t levelBank = -2;
  bool bankRowsLoaded = false;
  int liveSamples = -1;
  SoundMusicState music{};
  std::string trackName;
  bool musicPlaying = false;
  int effectChannel = -1;
  bool effectPlaying = false;
  int effectVolume = -1;
} g_seen;

// The first effect of the level's common bank that has a sample and does
// not loop.
int32_t FirstLevelEffect() {
  for (const SoundEffectEntry& row : SoundBankTable[kLevelBank]) {
    if (row.id == -1) break;
    if (row.name[0] && !row.loop) return row.id;
  }
  return -1;
}
const int32_t kSelectEffect = FirstLevelEffect();

const SoundEffectEntry* CrossRow() { return SoundEffectMap[kSelectEffect]; }

int SlotVoiceChannel() {
  const SoundEffectEntry* row = CrossRow();
  if (!row || row->slot < 0 || row->slot >= SOUND_SLOTS) return -1;
  for (int32_t v : SoundSampleSlots[row->slot].voices)
    if (v != -1) return v;
  return -1;
}

// Bank 0's rows, in the table's terms.
bool AllBankRowsLoaded() {
  for (const SoundEffectEntry& row : SoundBankTable[kLevelBank]) {
    if (row.id == -1) break;
    if (row.name[0] == '\0') continue;
    if (row.slot < 0 || SoundEffectMap[row.id] == nullptr) return false;
  }
  return true;
}
float CrossScale() {
  for (const SoundEffectEntry& row : SoundBankTable[kLevelBank])
    if (row.id == kSelectEffect) return row.volumeScale;
  return 0.0f;
}
// Samples are loaded once per distinct name over the open banks.
int DistinctBankSamples(std::initializer_list<int32_t> banks) {
  std::set<std::string> names;
  for (int32_t bank : banks) {
    if (bank < 0) continue;
    for (const SoundEffectEntry& row : SoundBankTable[bank]) {
      if (row.id == -1) break;
      if (row.name[0]) names.insert(row.name);
    }
  }
  return static_cast<int>(names.size());
}

void Hook(int32_t frame) {
  g_seen.frames = frame + 1;
  if (frame == 0) {
    g_seen.initialised = Sound_IsInitialised();
    g_seen.commonBank = SfxCommonBank;
    g_seen.levelBank = SfxLevelBank;
    g_seen.bankRowsLoaded = AllBankRowsLoaded();
    g_seen.liveSamples = FSOUND_Test_SampleCount();
    g_seen.music = Sound_GetMusicState();
    g_seen.trackName = g_seen.music.trackName ? g_seen.music.trackName : "";
    g_seen.musicPlaying = FSOUND_IsPlaying(g_seen.music.channel);
    g_seen.effectChannel = SlotVoiceChannel();
    g_seen.effectPlaying = FSOUND_IsPlaying(g_seen.effectChannel);
    g_seen.effectVolume = FSOUND_Test_Volume(g_seen.effectChannel);
  }
  if (frame == kFrames - 1)
    g_seen.musicPlaying = g_seen.musicPlaying && FSOUND_IsPlaying(Sound_GetMusicState().channel);
}

// ---- The recorder in front of the sound back end ----

void RecLoadBank(int bank) {
  g_calls.push_back("loadBank " + std::to_string(bank));
  Sound_LoadBank(bank);
}
void RecUnloadBank(int bank) {
  g_calls.push_back("unloadBank " + std::to_string(bank));
  Sound_UnloadBank(bank);
}
SoundHandle RecPlayEffect(int id, int left, int right) {
  g_calls.push_back("playEffect " + std::to_string(id) + " " + std::to_string(left) + " " + std::to_string(right));
  return Sound_PlayEffect(id, left, right);
}
void RecSetVoiceVolume(SoundHandle h, int left, int right) { Sound_SetVoiceVolume(h, left, right); }
void RecStopSample(SoundHandle h) { Sound_StopSample(h); }
void RecStopAll() {
  g_calls.push_back("stopAll");
  Sound_StopAll();
}
void RecPauseAll() {
  g_calls.push_back("pauseAll");
  Sound_PauseAll();
}
void RecResumeAll() {
  g_calls.push_back("resumeAll");
  Sound_ResumeAll();
}
bool RecLoaded(int id) { return id >= 0 && id < SOUND_EFFECT_IDS && SoundEffectMap[id] != nullptr; }
int32_t RecVolumes(const CVector&, int32_t, int32_t) { return 0; }
void RecSetMusicVolume(int left, int right) {
  g_calls.push_back("setMusicVolume " + std::to_string(left) + " " + std::to_string(right));
  Sound_SetMusicVolume(left, right);
}
void RecPlayMusic(const char* name) {
  g_calls.push_back(std::string("playMusic ") + (name ? name : ""));
  Sound_PlayMusic(name);
}
void RecPauseMusic(int flag) {
  g_calls.push_back("pauseMusic " + std::to_string(flag));
  Sound_PauseMusic(flag);
}
void RecStopMusic() {
  g_calls.push_back("stopMusic");
  Sound_StopMusic();
}
const SoundCalls kRecorder = {RecLoadBank,   RecUnloadBank,     RecPlayEffect,  RecSetVoiceVolume, RecStopSample,
                              RecStopAll,    RecPauseAll,       RecResumeAll,   RecLoaded,         RecVolumes,
                              RecSetMusicVolume, RecPlayMusic, RecPauseMusic, RecStopMusic};

bool IsErrorLine(const std::string& line) {
  for (const char* bad : {"ASSERT", "ERROR", "Error", "Unable", "unloaded", "NO SOUNDS", "not implemented"})
    if (line.find(bad) != std::string::npos) return true;
  return false;
}

bool IsSoundLine(const std::string& line) {
  for (const char* word : {"VAB", "WAV", "sound", "Sound", "XA", "ogg"})
    if (line.find(word) != std::string::npos) return true;
  return false;
}

std::vector<uint8_t> ParkTrg() {
  trgw::File f;
  trgw::CommandList boot;
  boot.SpoolEnvironment("park").SetRestart("start").PlaySound(static_cast<int16_t>(kSelectEffect));
  f.Add(trgw::AutoexecNode(boot));
  f.Add(trgw::RestartNode({}, trgw::Vec{0, -200, -2000}, trgw::Angles{0, 2048, 0}, "start", {}));
  return f.Write();
}

class LevelSoundRun : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Sound_Shutdown();
    Sound_SetFileHooks(nullptr);
    FSOUND_Mixer_UseDevice(true);
    SFX_SetSoundCalls(&kRecorder);
    g_calls.clear();
    g_lines.clear();
    g_seen = Seen{};
    Debug_SetSink(Sink);
    Main_SetFrameHook(Hook);
  }
  void TearDown() override {
    Main_SetFrameHook(nullptr);
    Debug_SetSink(nullptr);
    SFX_SetSoundCalls(nullptr);
  }
  void Run(bool withSound) {
    FrontFrameCount = 0;
    ::testing::internal::CaptureStdout();
    const int result = program.Run(levelrun::Content{withSound, true, ParkTrg()}, kFrames);
    out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(WinCE_MessageBoxes().empty());
  }
  levelrun::Program program;
  std::string out;
};

TEST_F(LevelSoundRun, ShellBankTriggerEffectAndMusic) {
  const int badFrees = FSOUND_Test_BadFrees();
  Run(true);
  ASSERT_EQ(g_seen.frames, kFrames);

  // In the level: its common bank with one sample per distinct name.
  ASSERT_NE(kSelectEffect, -1);
  EXPECT_TRUE(g_seen.initialised);
  EXPECT_EQ(g_seen.commonBank, kLevelBank);
  EXPECT_TRUE(g_seen.bankRowsLoaded);
  EXPECT_EQ(g_seen.liveSamples, DistinctBankSamples({g_seen.commonBank, g_seen.levelBank}));

  // The level's first playlist track streams from the archive at the music
  // volume (126 on both sides) and plays through the level.
  EXPECT_TRUE(g_seen.music.streamOpen);
  EXPECT_TRUE(g_seen.music.fromArchive);
  EXPECT_EQ(g_seen.trackName, "QEVX16.ogg");
  EXPECT_EQ(g_seen.music.volume, 252);
  EXPECT_TRUE(g_seen.musicPlaying);

  // The AUTOEXEC list's PlaySound, at its row's loudness.
  EXPECT_NE(g_seen.effectChannel, -1);
  EXPECT_TRUE(g_seen.effectPlaying);
  EXPECT_EQ(g_seen.effectVolume, Sound_LibraryVolume(kSelectVolume, kSelectVolume, CrossScale()));
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(),
                       "playEffect " + std::to_string(kSelectEffect) + " 8192 8192"),
            1);

  // The shell bank at start-up, let go at the launch before the level's
  // bank comes; the level's music stopped before its bank is let go.
  auto at = [](const std::string& call) {
    return std::find(g_calls.begin(), g_calls.end(), call) - g_calls.begin();
  };
  const auto n = static_cast<ptrdiff_t>(g_calls.size());
  ASSERT_LT(at("loadBank 0"), n);
  ASSERT_LT(at("unloadBank 0"), n);
  ASSERT_LT(at("loadBank 1"), n);
  ASSERT_LT(at("playMusic QEVX16.ogg"), n);
  ASSERT_LT(at("unloadBank 1"), n);
  EXPECT_LT(at("loadBank 0"), at("unloadBank 0"));
  EXPECT_LT(at("unloadBank 0"), at("loadBank 1"));
  EXPECT_LT(at("loadBank 1"), at("playMusic QEVX16.ogg"));
  const auto lastStop = n - 1 - (std::find(g_calls.rbegin(), g_calls.rend(), "stopMusic") - g_calls.rbegin());
  const auto playAt = at("playMusic QEVX16.ogg");
  const auto stopAfterPlay = std::find(g_calls.begin() + playAt, g_calls.end(), "stopMusic") - g_calls.begin();
  EXPECT_LT(stopAfterPlay, at("unloadBank 1"));
  EXPECT_LE(stopAfterPlay, lastStop);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "unloadBank 1"), 1);

  // Everything let go by the end, each sample once.
  EXPECT_FALSE(Sound_IsInitialised());
  EXPECT_EQ(FSOUND_Test_SampleCount(), 0);
  EXPECT_EQ(FSOUND_Test_StreamCount(), 0);
  EXPECT_EQ(FSOUND_Test_BadFrees(), badFrees);
  EXPECT_FALSE(Sound_GetMusicState().streamOpen);

  // No sound reports: every sound the run asks for is in the level's banks.
  for (const std::string& line : g_lines) {
    EXPECT_EQ(line.find("Playing unloaded sound"), std::string::npos) << line;
    if (IsSoundLine(line)) {
      EXPECT_FALSE(IsErrorLine(line)) << line;
    }
  }
  auto said = [](const char* text) { return std::find(g_lines.begin(), g_lines.end(), text) != g_lines.end(); };
  EXPECT_TRUE(said("\tVAB OPENED: shell.vab, 0\r\n"));
  EXPECT_TRUE(said("\tVAB OPENED: vrelo7.vab, 1\r\n"));
  EXPECT_TRUE(said("\tVAB OPENED: depot.vab, 4\r\n"));
  EXPECT_TRUE(said("\tVAB CLOSED: 0\r\n"));
}

TEST_F(LevelSoundRun, MissingSamplesAndTrackAreReportedAndTheRunGoesOn) {
  Run(false);
  EXPECT_EQ(g_seen.frames, kFrames);
  EXPECT_TRUE(g_seen.initialised);
  EXPECT_EQ(g_seen.liveSamples, 0);
  EXPECT_FALSE(g_seen.music.streamOpen);
  EXPECT_EQ(g_seen.effectChannel, -1);
  EXPECT_NE(out.find("Unable to play :QEVX16.ogg "), std::string::npos);
  EXPECT_FALSE(Sound_IsInitialised());
  EXPECT_EQ(FSOUND_Test_StreamCount(), 0);
}

}  // namespace
