// The library on its own: WAV reading, the mixer, channels and streams.
#include <SDL.h>

#include <gmock/gmock.h>

#include "game/engine/mem.h"

#include "tests/sound/sound_fixture.h"

using namespace soundtest;

namespace {

class FsoundTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    ASSERT_TRUE(FSOUND_Init(32000, 32, 0));
  }
  FSOUND_SAMPLE* Load(const std::vector<uint8_t>& wav) {
    return FSOUND_Sample_Load(FSOUND_FREE, reinterpret_cast<const char*>(wav.data()),
                              FSOUND_LOADMEMORY | FSOUND_8BITS | FSOUND_MONO, 0, int(wav.size()));
  }
};

void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

TEST(FsoundWav, FormatsAndLoopPoints) {
  struct Case {
    int bits, channels, rate;
    bool loop;
  } cases[] = {{8, 1, 22050, false}, {16, 1, 44100, true}, {8, 2, 11025, true}, {16, 2, 32000, false}};
  for (const Case& c : cases) {
    WavSpec spec;
    spec.bits = c.bits;
    spec.channels = c.channels;
    spec.rate = c.rate;
    spec.loop = c.loop;
    spec.loopStart = 10;
    spec.loopEnd = 89;
    std::vector<uint8_t> wav = SoundWriter_MakeWav(spec, std::vector<int16_t>(size_t(100 * c.channels), 256));
    FSOUND_WavInfo info;
    ASSERT_TRUE(FSOUND_ParseWav(wav.data(), wav.size(), &info)) << c.bits << "/" << c.channels;
    EXPECT_EQ(info.bits, c.bits);
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.rate, c.rate);
    EXPECT_EQ(info.frames, 100u);
    EXPECT_EQ(info.loop, c.loop);
    if (c.loop) {
      EXPECT_EQ(info.loopStart, 10u);
      EXPECT_EQ(info.loopEnd, 90u);  // one past the stored inclusive end
    }
  }
}

TEST(FsoundWav, DamagedImagesAreRefusedOrCut) {
  const std::vector<uint8_t> good = ToneWav(100, 50, true);
  FSOUND_WavInfo info;
  // fmt chunk claiming more than the file holds.
  std::vector<uint8_t> b = good;
  Set32(b, 16, 0xFFFFFF00u);
  EXPECT_FALSE(FSOUND_ParseWav(b.data(), b.size(), &info));
  // fmt too short for a format.
  b = good;
  Set32(b, 16, 8);
  EXPECT_FALSE(FSOUND_ParseWav(b.data(), b.size(), &info));
  // Not PCM, 24-bit, three channels.
  for (auto [at, v] : {std::pair<size_t, uint16_t>{20, 3}, {34, 24}, {22, 3}}) {
    b = good;
    b[at] = uint8_t(v);
    b[at + 1] = 0;
    EXPECT_FALSE(FSOUND_ParseWav(b.data(), b.size(), &info)) << at;
  }
  // A data chunk cut by the file end keeps the frames that are there.
  b = good;
  b.resize(44 + 60);  // header + 30 frames of 16-bit
  ASSERT_TRUE(FSOUND_ParseWav(b.data(), b.size(), &info));
  EXPECT_EQ(info.frames, 30u);
  EXPECT_FALSE(info.loop);
  // A sampler loop that leaves the data is dropped.
  b = good;
  Set32(b, b.size() - 12, 5000);
  ASSERT_TRUE(FSOUND_ParseWav(b.data(), b.size(), &info));
  EXPECT_FALSE(info.loop);
  // Too short, wrong tags, null.
  EXPECT_FALSE(FSOUND_ParseWav(good.data(), 11, &info));
  b = good;
  b[8] = 'X';
  EXPECT_FALSE(FSOUND_ParseWav(b.data(), b.size(), &info));
  EXPECT_FALSE(FSOUND_ParseWav(nullptr, 100, &info));
}

TEST_F(FsoundTest, SilenceLevelAndEnd) {
  EXPECT_EQ(PeakOf(Pull(256)), 0);
  FSOUND_SAMPLE* s = Load(ToneWav(16000, 320, false, 16, 1, 32000));
  ASSERT_NE(s, nullptr);
  int ch = FSOUND_PlaySound(FSOUND_FREE, s);
  ASSERT_GE(ch, 0);
  std::vector<int16_t> mix = Pull(100);
  EXPECT_EQ(mix[20], 16000);
  EXPECT_EQ(mix[21], 16000);  // mono goes to both sides
  ASSERT_TRUE(FSOUND_SetVolume(ch, 128));
  mix = Pull(100);
  EXPECT_NEAR(mix[20], 16000 * 128 / 255, 1);
  Pull(200);  // past the 320 frames
  EXPECT_FALSE(FSOUND_IsPlaying(ch));
  EXPECT_EQ(PeakOf(Pull(64)), 0);
  // 8-bit data is centred on 128.
  FSOUND_SAMPLE* s8 = Load(ToneWav(int16_t(64 << 8), 400, false, 8, 1, 32000));
  ASSERT_GE(FSOUND_PlaySound(FSOUND_FREE, s8), 0);
  EXPECT_EQ(Pull(10)[4], 64 << 8);
}

TEST_F(FsoundTest, FullScaleSquareWaveInterpolates) {
  // A 16-bit square wave between both limits at 24000 Hz into the 32000 Hz
  // mix: each mixed frame lies 3/4 of a source frame further on, so the
  // values between neighbours are s[n] + (s[n+1] - s[n]) * fraction.
  WavSpec spec;
  spec.bits = 16;
  spec.channels = 1;
  spec.rate = 24000;
  std::vector<int16_t> pcm(400);
  for (size_t n = 0; n < pcm.size(); ++n) pcm[n] = n % 2 ? int16_t(32767) : int16_t(-32768);
  FSOUND_SAMPLE* s = Load(SoundWriter_MakeWav(spec, pcm));
  ASSERT_NE(s, nullptr);
  ASSERT_GE(FSOUND_PlaySound(FSOUND_FREE, s), 0);
  const std::vector<int16_t> mix = Pull(16);
  // Frame i: source position 0.75 i. Fraction 0 gives the sample itself,
  // else 0.25, 0.5 or 0.75 of the 65535 step between the neighbours.
  struct Case {
    int frame;
    int expect;
  } cases[] = {{0, -32768}, {1, 16383}, {2, 0}, {3, -16384}, {4, 32767}, {5, -16384}, {6, 0}, {7, 16383}};
  for (const Case& c : cases) {
    EXPECT_NEAR(mix[size_t(2 * c.frame)], c.expect, 1) << c.frame;
    EXPECT_EQ(mix[size_t(2 * c.frame + 1)], mix[size_t(2 * c.frame)]) << c.frame;
  }
}

TEST_F(FsoundTest, LoopRepeatsUntilSwitchedOff) {
  FSOUND_SAMPLE* s = Load(ToneWav(12000, 100, true, 16, 1, 32000));
  int ch = FSOUND_PlaySound(FSOUND_FREE, s);
  std::vector<int16_t> mix = Pull(1000);  // ten times the sample's length
  EXPECT_TRUE(FSOUND_IsPlaying(ch));
  EXPECT_EQ(mix[2 * 950], 12000);
  ASSERT_TRUE(FSOUND_SetLoopMode(ch, FSOUND_LOOP_OFF));
  Pull(200);
  EXPECT_FALSE(FSOUND_IsPlaying(ch));
}

TEST_F(FsoundTest, FrequencyPausedAndStaleHandles) {
  FSOUND_SAMPLE* s = Load(ToneWav(9000, 1000, false, 16, 1, 32000));
  int ch = FSOUND_PlaySound(FSOUND_FREE, s);
  EXPECT_EQ(FSOUND_GetFrequency(ch), 32000);
  ASSERT_TRUE(FSOUND_SetFrequency(ch, 64000));  // twice the speed: over in 500 frames
  Pull(400);
  ASSERT_TRUE(FSOUND_SetPaused(ch, true));
  EXPECT_EQ(PeakOf(Pull(500)), 0);
  EXPECT_TRUE(FSOUND_IsPlaying(ch));  // paused still holds the channel
  ASSERT_TRUE(FSOUND_SetPaused(ch, false));
  Pull(200);
  EXPECT_FALSE(FSOUND_IsPlaying(ch));
  // The channel's next sound gets another handle; the old one reaches nothing.
  int again = FSOUND_PlaySound(FSOUND_FREE, s);
  EXPECT_NE(again, ch);
  EXPECT_EQ(again & 0xFF, ch & 0xFF);
  EXPECT_FALSE(FSOUND_StopSound(ch));
  EXPECT_NE(FSOUND_GetError(), 0);
  EXPECT_TRUE(FSOUND_IsPlaying(again));
}

TEST_F(FsoundTest, ThirtyTwoChannelsThenRefused) {
  FSOUND_SAMPLE* s = Load(ToneWav(100, 1000, true));
  for (int i = 0; i < 32; ++i) ASSERT_GE(FSOUND_PlaySound(FSOUND_FREE, s), 0) << i;
  EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, s), -1);
  EXPECT_EQ(FSOUND_GetError(), FSOUND_ERR_CHANNEL);
  FSOUND_Sample_Free(s);  // frees its channels with it
  EXPECT_EQ(FSOUND_Test_SampleCount(), 0);
  EXPECT_EQ(PeakOf(Pull(32)), 0);
}

TEST_F(FsoundTest, PoolLimitsSampleMemory) {
  FSOUND_Close();
  static char pool[65536];
  ASSERT_TRUE(FSOUND_SetMemorySystem(pool, sizeof(pool), nullptr, nullptr, nullptr));
  ASSERT_TRUE(FSOUND_Init(32000, 32, 0));
  EXPECT_NE(Load(ToneWav(1, 20000)), nullptr);   // 40000 bytes
  EXPECT_EQ(Load(ToneWav(1, 20000)), nullptr);   // would pass 64 KB
  EXPECT_EQ(FSOUND_GetError(), FSOUND_ERR_MEMORY);
  EXPECT_FALSE(FSOUND_SetMemorySystem(nullptr, 0, nullptr, nullptr, nullptr));  // not while running
}

TEST_F(FsoundTest, StreamOverByteRangeLoopsAndSeeks) {
  std::vector<uint8_t> ogg = Track(3, 1);
  ASSERT_FALSE(ogg.empty());
  // Junk before and after the track.
  std::vector<uint8_t> file(333 + ogg.size() + 100, 0xAB);
  std::memcpy(file.data() + 333, ogg.data(), ogg.size());
  WriteFile("range.bin", file);
  std::string path = dir + "/range.bin";
  WriteFile("junk.ogg", std::vector<uint8_t>(5000, 0x5A));
  EXPECT_EQ(FSOUND_Stream_Open((dir + "/junk.ogg").c_str(), 0x52, 0, 0), nullptr);
  EXPECT_EQ(FSOUND_GetError(), FSOUND_ERR_FILE_FORMAT);
  EXPECT_EQ(FSOUND_Stream_Open((dir + "/none.ogg").c_str(), 0x52, 0, 0), nullptr);
  EXPECT_EQ(FSOUND_GetError(), FSOUND_ERR_FILE_NOTFOUND);
  EXPECT_EQ(FSOUND_Stream_Open(path.c_str(), 0x52, 333, int(file.size())), nullptr);  // range passes the end
  FSOUND_STREAM* st = FSOUND_Stream_Open(path.c_str(), 0x52, 333, int(ogg.size()));
  ASSERT_NE(st, nullptr);
  int ch = FSOUND_Stream_Play(FSOUND_FREE, st);
  ASSERT_GE(ch, 0);
  EXPECT_GT(PeakOf(Pull(3200)), 1000);
  // 22050 Hz track mixed at 32000: 3.5 s of mixing loops the 1 s track.
  for (int i = 0; i < 35; ++i) Pull(3200);
  EXPECT_TRUE(FSOUND_IsPlaying(ch));
  unsigned pos = FSOUND_Stream_GetPosition(st);
  EXPECT_LT(pos, 22050u);
  ASSERT_TRUE(FSOUND_Stream_SetPosition(st, 11025));
  EXPECT_EQ(FSOUND_Stream_GetPosition(st), 11025u);
  ASSERT_TRUE(FSOUND_Stream_Stop(st));
  EXPECT_FALSE(FSOUND_IsPlaying(ch));
  EXPECT_EQ(FSOUND_Stream_GetPosition(st), 0u);
  EXPECT_FALSE(FSOUND_Stream_SetPosition(st, 10000000));
  ASSERT_TRUE(FSOUND_Stream_Close(st));
  EXPECT_FALSE(FSOUND_Stream_Stop(st));
  EXPECT_EQ(FSOUND_Test_StreamCount(), 0);
}

TEST_F(FsoundTest, CloseFreesEverything) {
  Load(ToneWav(1, 100));
  std::vector<uint8_t> ogg = Track(1, 1);
  WriteFile("t.ogg", ogg);
  ASSERT_NE(FSOUND_Stream_Open((dir + "/t.ogg").c_str(), 0x52, 0, 0), nullptr);
  FSOUND_Close();
  EXPECT_EQ(FSOUND_Test_SampleCount(), 0);
  EXPECT_EQ(FSOUND_Test_StreamCount(), 0);
  EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, nullptr), -1);
  EXPECT_EQ(FSOUND_GetError(), FSOUND_ERR_UNINITIALIZED);
}

TEST(FsoundDevice, CallbackThreadMixesWithoutErrors) {
  // With the dummy driver a device may open; either way the calls work.
  FSOUND_Mixer_UseDevice(true);
  ASSERT_TRUE(FSOUND_Init(32000, 32, 0));
  std::vector<uint8_t> wav = ToneWav(5000, 3200, true);
  FSOUND_SAMPLE* s = FSOUND_Sample_Load(FSOUND_FREE, reinterpret_cast<const char*>(wav.data()),
                                        FSOUND_LOADMEMORY, 0, int(wav.size()));
  ASSERT_NE(s, nullptr);
  int ch = FSOUND_PlaySound(FSOUND_FREE, s);
  EXPECT_TRUE(FSOUND_IsPlaying(ch));
  SDL_Delay(50);
  EXPECT_TRUE(FSOUND_IsPlaying(ch));  // it loops
  FSOUND_Close();
  EXPECT_FALSE(FSOUND_Mixer_HasDevice());
}

TEST(FsoundDevice, AFatalExitWhileTheCallbackMixesEndsWithItsReportOnly) {
  // The game runs out of memory while the audio thread mixes: the run ends
  // with the report and its exit code, and the exit tears nothing down under
  // the callback (which the sanitizer build would report).
  for (int run = 0; run < 3; ++run) {
    EXPECT_EXIT(
        {
          ASSERT_NE(Mem_SetUpTestArena(), nullptr);
          FSOUND_Mixer_UseDevice(true);
          FSOUND_Init(32000, 32, 0);
          std::vector<uint8_t> wav = ToneWav(5000, 3200, true);
          FSOUND_SAMPLE* s = FSOUND_Sample_Load(FSOUND_FREE, reinterpret_cast<const char*>(wav.data()),
                                                FSOUND_LOADMEMORY, 0, int(wav.size()));
          for (int i = 0; i < 8; ++i) FSOUND_PlaySound(FSOUND_FREE, s);
          SDL_Delay(20);
          Mem_Alloc(MEM_ARENA_SIZE, 1, 1);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE),
        ::testing::MatchesRegex("Out of game memory: no free block for a request of [0-9]+ bytes from heap 1 "
                                "\\([0-9]+ bytes free\\)\\.\n"))
        << run;
  }
}

}  // namespace
