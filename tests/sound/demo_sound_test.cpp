// The headless program on the demo content, with its sound: the shell bank
// loaded at start-up, the playlist track streaming from the archive, the
// select sound on Cross, and the music stopped before the bank is closed.
// The sound calls pass through a recorder on their way to the back end, and
// a frame hook looks at the back end while the program runs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/engine/sfx.h"
#include "game/world/demo.h"
#include "pc/WinMain.h"
#include "pc/config/config.h"
#include "pc/debug.h"
#include "pc/pcinput.h"
#include "pc/platform/fsound.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/wince.h"
#include "pc/platform/window.h"
#include "pc/sound/sound.h"
#include "tools/content/bmp_writer.h"
#include "tools/content/config_writer.h"
#include "tools/content/demo.h"
#include "tools/content/pkr_writer.h"
#include "tools/content/psx_writer.h"
#include "tools/content/sound_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCrossFrame = 3;  // the hook presses Cross here; the next frame reads it
constexpr int kFrames = 8;

std::vector<std::string> g_calls;  // the sound calls in order
std::vector<std::string> g_lines;  // every diagnostic line

void Sink(const char* text) { g_lines.emplace_back(text); }

// What the frame hook saw.
struct Seen {
  int frames = 0;
  bool initialised = false;
  int32_t commonBank = -2;
  bool bankRowsLoaded = false;
  int liveSamples = -1;
  SoundMusicState music{};
  std::string trackName;
  bool musicPlaying = false;
  bool effectBeforeCross = true;  // a voice of the select sound had a channel
  int effectChannel = -1;         // after Cross
  bool effectPlaying = false;
  int effectVolume = -1;
} g_seen;

const SoundEffectEntry* CrossRow() { return SoundEffectMap[DEMO_CROSS_EFFECT]; }

int SlotVoiceChannel() {
  const SoundEffectEntry* row = CrossRow();
  if (!row || row->slot < 0 || row->slot >= SOUND_SLOTS) return -1;
  for (int32_t v : SoundSampleSlots[row->slot].voices)
    if (v != -1) return v;
  return -1;
}

// Bank 0's rows, in the table's terms.
bool AllBankRowsLoaded() {
  for (const SoundEffectEntry& row : SoundBankTable[0]) {
    if (row.id == -1) break;
    if (row.name[0] == '\0') continue;
    if (row.slot < 0 || SoundEffectMap[row.id] == nullptr) return false;
  }
  return true;
}
float CrossScale() {
  for (const SoundEffectEntry& row : SoundBankTable[0])
    if (row.id == DEMO_CROSS_EFFECT) return row.volumeScale;
  return 0.0f;
}
int DistinctBankSamples() {
  std::set<std::string> names;
  for (const SoundEffectEntry& row : SoundBankTable[0]) {
    if (row.id == -1) break;
    if (row.name[0]) names.insert(row.name);
  }
  return static_cast<int>(names.size());
}

void Hook(int frame) {
  g_seen.frames = frame + 1;
  if (frame == 0) {
    g_seen.initialised = Sound_IsInitialised();
    g_seen.commonBank = SfxCommonBank;
    g_seen.bankRowsLoaded = AllBankRowsLoaded();
    g_seen.liveSamples = FSOUND_Test_SampleCount();
    g_seen.music = Sound_GetMusicState();
    g_seen.trackName = g_seen.music.trackName ? g_seen.music.trackName : "";
    g_seen.musicPlaying = FSOUND_IsPlaying(g_seen.music.channel);
  }
  if (frame == kCrossFrame) {
    g_seen.effectBeforeCross = SlotVoiceChannel() != -1;
    Input_InjectPadButton(PADW_CROSS);
  }
  if (frame == kCrossFrame + 1) {
    g_seen.effectChannel = SlotVoiceChannel();
    g_seen.effectPlaying = FSOUND_IsPlaying(g_seen.effectChannel);
    g_seen.effectVolume = FSOUND_Test_Volume(g_seen.effectChannel);
    // The music plays on.
    g_seen.musicPlaying = g_seen.musicPlaying && FSOUND_IsPlaying(Sound_GetMusicState().channel);
  }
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
  for (const char* bad : {"ASSERT", "ERROR", "Error", "Unable", "unloaded", "ATTEMPT", "NO SOUNDS", "not implemented"})
    if (line.find(bad) != std::string::npos) return true;
  return false;
}

class DemoSoundRun : public ::testing::Test {
 protected:
  std::string root;
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    char tmpl[] = "/tmp/zv2demosndXXXXXX";
    root = mkdtemp(tmpl);
    WinCE_ResetMemory();
    WinCE_SetFreeMemory(256ull << 20);
    WinCE_ClearMessageBoxes();
    WinCE_SetMessageBoxDisplay(false);
    ConfigFile.Clear();
    ConfigVersionReset = 0;
    Sound_Shutdown();
    Sound_SetFileHooks(nullptr);
    FSOUND_Mixer_UseDevice(true);
    SFX_SetSoundCalls(&kRecorder);
    g_calls.clear();
    g_lines.clear();
    g_seen = Seen{};
    Debug_SetSink(Sink);
    Demo_SetFrameHook(Hook);
  }
  void TearDown() override {
    Demo_SetFrameHook(nullptr);
    Debug_SetSink(nullptr);
    SFX_SetSoundCalls(nullptr);
    Host_Options().root.clear();
    Host_Options().headless = false;
    Host_Options().frames = -1;
    ConfigFile.Clear();
    ConfigVersionReset = 0;
    WinCE_ResetMemory();
    WinCE_ClearMessageBoxes();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // The demo content packed into the archive, then the program.
  void Run(bool withSound) {
    DemoContext ctx{root, root + "/stage"};
    ASSERT_TRUE(Content_MakeDirs(ctx.stageDir));
    ASSERT_TRUE(Content_DemoConfig(ctx));
    if (withSound) {
      ASSERT_TRUE(SoundWriter_WriteDemo(ctx));
    }
    ASSERT_TRUE(BmpWriter_WriteDemo(ctx));
    ASSERT_TRUE(PsxWriter_WriteDemo(ctx));
    ASSERT_TRUE(Content_PackArchive(ctx));
    Host_Options().root = root;
    Host_Options().headless = true;
    Host_Options().frames = kFrames;
    Host_Options().screenshot.clear();
    // The close message a finished run posts to itself is still queued: a
    // program ends there, a test starts the next one from a clean desk.
    Window_ResetForTest();
    ::testing::internal::CaptureStdout();
    const int result = WinMain(nullptr, nullptr, u"", 1);
    out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(WinCE_MessageBoxes().empty());
  }
  std::string out;
};

TEST_F(DemoSoundRun, ShellBankMusicAndCrossEffect) {
  const int badFrees = FSOUND_Test_BadFrees();
  Run(true);
  ASSERT_EQ(g_seen.frames, kFrames);

  // Start-up: the shell bank with one sample per distinct name.
  EXPECT_TRUE(g_seen.initialised);
  EXPECT_EQ(g_seen.commonBank, 0);
  EXPECT_TRUE(g_seen.bankRowsLoaded);
  EXPECT_EQ(g_seen.liveSamples, DistinctBankSamples());

  // The playlist track streams from the archive at the music volume
  // (126 on both sides).
  EXPECT_TRUE(g_seen.music.streamOpen);
  EXPECT_NE(g_seen.music.channel, -1);
  EXPECT_TRUE(g_seen.music.fromArchive);
  EXPECT_EQ(g_seen.trackName, "QEVX16.ogg");
  EXPECT_EQ(g_seen.music.volume, 252);
  EXPECT_TRUE(g_seen.musicPlaying);

  // Nothing before Cross; then the select sound at its row's loudness.
  EXPECT_FALSE(g_seen.effectBeforeCross);
  EXPECT_NE(g_seen.effectChannel, -1);
  EXPECT_TRUE(g_seen.effectPlaying);
  EXPECT_EQ(g_seen.effectVolume, Sound_LibraryVolume(DEMO_CROSS_VOLUME, DEMO_CROSS_VOLUME, CrossScale()));
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(),
                       "playEffect " + std::to_string(DEMO_CROSS_EFFECT) + " 8192 8192"),
            1);

  // The calls in order: bank, track and its volume at start; at the end the
  // music stopped (and paused), then every sound, then the bank.
  const std::vector<std::string> start = {"loadBank 0", "playMusic QEVX16.ogg", "setMusicVolume 126 126"};
  ASSERT_GE(g_calls.size(), start.size());
  EXPECT_EQ(std::vector<std::string>(g_calls.begin(), g_calls.begin() + 3), start);
  const std::vector<std::string> end = {"stopMusic", "pauseMusic 1", "stopAll", "unloadBank 0"};
  ASSERT_GE(g_calls.size(), end.size());
  EXPECT_EQ(std::vector<std::string>(g_calls.end() - 4, g_calls.end()), end);

  // Everything let go by the end, each sample once.
  EXPECT_FALSE(Sound_IsInitialised());
  EXPECT_EQ(FSOUND_Test_SampleCount(), 0);
  EXPECT_EQ(FSOUND_Test_StreamCount(), 0);
  EXPECT_EQ(FSOUND_Test_BadFrees(), badFrees);
  EXPECT_EQ(Sound_GetMusicState().channel, -1);
  EXPECT_FALSE(Sound_GetMusicState().streamOpen);

  // No error reports, and the sound messages of a good run.
  EXPECT_EQ(out, "");
  for (const std::string& line : g_lines) EXPECT_FALSE(IsErrorLine(line)) << line;
  auto said = [](const char* text) { return std::find(g_lines.begin(), g_lines.end(), text) != g_lines.end(); };
  EXPECT_TRUE(said("Sound System Initialized!"));
  EXPECT_TRUE(said("\tVAB OPENED: shell.vab, 0\r\n"));
  EXPECT_TRUE(said("XAPLAY WAS CALLED 3 1\n"));
  EXPECT_TRUE(said("\tVAB CLOSED: 0\r\n"));
}

TEST_F(DemoSoundRun, RunsTwiceInOneProcessWithoutReports) {
  // A second start in the same process: the pads are only cleared, and the
  // bank, track and effect come back the same.
  Run(true);
  g_calls.clear();
  g_lines.clear();
  g_seen = Seen{};
  ConfigFile.Clear();
  ConfigVersionReset = 0;
  Run(true);
  EXPECT_EQ(g_seen.frames, kFrames);
  EXPECT_TRUE(g_seen.bankRowsLoaded);
  EXPECT_TRUE(g_seen.musicPlaying);
  EXPECT_NE(g_seen.effectChannel, -1);
  EXPECT_EQ(out, "");
  for (const std::string& line : g_lines) EXPECT_FALSE(IsErrorLine(line)) << line;
}

TEST_F(DemoSoundRun, MissingSamplesAndTrackAreReportedAndTheRunGoesOn) {
  // Content without the sound step: each row and the track are reported by
  // the back end, nothing plays, and the program still ends cleanly.
  Run(false);
  EXPECT_EQ(g_seen.frames, kFrames);
  EXPECT_TRUE(g_seen.initialised);
  EXPECT_EQ(g_seen.liveSamples, 0);
  EXPECT_FALSE(g_seen.music.streamOpen);
  EXPECT_EQ(g_seen.effectChannel, -1);
  EXPECT_NE(out.find("\t\tERROR!!!! Loading WAV file audio\\selectD.wav!!!\r\n"), std::string::npos);
  EXPECT_NE(out.find("Unable to play :QEVX16.ogg "), std::string::npos);
  EXPECT_FALSE(Sound_IsInitialised());
  EXPECT_EQ(FSOUND_Test_StreamCount(), 0);
}

}  // namespace
