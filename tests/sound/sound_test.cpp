// The back end: banks and slots, voices, the volume and pitch rules, music.
#include "tests/sound/sound_fixture.h"

using namespace soundtest;

namespace {

// Checks the sound back end from bank loading down to mixed output, with the FSOUND_Test_ calls
// counting live samples, streams and bad frees. A test usually loads a bank, which also opens the
// library, plays by effect id, then looks at the slot or channel behind the returned handle or at
// the peak of what Pull mixes. Banks, slots, the music state and the library's test settings are
// globals, so order matters within a test: unloading one bank closes the library for them all.
// Time passes for voices and streams only as Pull is called.
class SoundTest : public SoundFixture {};

// Gives -1 both for an id no loaded bank has mapped and for a mapped row whose sample got no slot.
// The id indexes the map unchecked, so it must be in range.
int SlotOfId(int id) { return SoundEffectMap[id] ? SoundEffectMap[id]->slot : -1; }
// A handle packs the slot in its low 16 bits and the voice in the high 16: 0x00030005 is voice 3
// of slot 5. A refused play's -1 would unpack to slot 65535, so check the handle first.
int ChannelOf(SoundHandle h) { return SoundSampleSlots[h & 0xFFFF].voices[(h >> 16) & 0xFFFF]; }

TEST_F(SoundTest, SharedSampleOneReadTwoSlotsOneRelease) {
  Sound_LoadBank(1);
  ASSERT_TRUE(Sound_IsInitialised());
  // Two rows name this file, yet it is read once; the slots differ while their sample pointer is
  // the same.
  EXPECT_EQ(Mem().opens[Key("audio\\cess11.wav")], 1);
  int a = SlotOfId(176), b = SlotOfId(177);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(SoundSampleSlots[a].sample, SoundSampleSlots[b].sample);
  // Freeing one slot leaves the other's sample playable.
  Sound_FreeSample(a);
  EXPECT_EQ(SoundSampleSlots[a].sample, nullptr);
  SoundHandle h = Sound_PlayEffect(177, 8192, 8192);
  ASSERT_NE(h, -1);
  EXPECT_GT(PeakOf(Pull(64)), 0);
  Sound_UnloadBank(1);
  EXPECT_EQ(FSOUND_Test_SampleCount(), 0);
  // Two slots held one sample, so a release that went slot by slot without checking for sharing
  // would show up here as a second free.
  EXPECT_EQ(FSOUND_Test_BadFrees(), 0);
  EXPECT_FALSE(Sound_IsInitialised());
}

TEST_F(SoundTest, DistinctNamesLoadOnceAcrossBanks) {
  Sound_LoadBank(15);
  Sound_LoadBank(16);  // both begin with rollconcrete2
  EXPECT_EQ(Mem().opens[Key("audio\\rollconcrete2.wav")], 1);
  const SoundEffectEntry& first = SoundBankTable[15][0];
  EXPECT_EQ(first.id, 0);
  EXPECT_FLOAT_EQ(first.volumeScale, 0.2f);
  EXPECT_EQ(first.pitch, 100);
  EXPECT_EQ(SoundEffectMap[0], &SoundBankTable[16][0]);  // the later bank defines the id
  Sound_Shutdown();
  EXPECT_EQ(FSOUND_Test_SampleCount(), 0);
  EXPECT_EQ(FSOUND_Test_BadFrees(), 0);
  Sound_Shutdown();  // a second shutdown does nothing
}

TEST_F(SoundTest, NinthVoiceRefusedThenFinishedVoiceReused) {
  Sound_LoadBank(0);
  std::vector<SoundHandle> h;
  // Voices are handed out from 0 upwards, and the handle's high half shows which one was taken.
  for (int i = 0; i < 8; ++i) {
    h.push_back(Sound_PlayEffect(144, 8192, 8192));
    ASSERT_NE(h.back(), -1);
    EXPECT_EQ(h.back() >> 16, i);
    EXPECT_EQ(h.back() & 0xFFFF, SlotOfId(144));
  }
  // With all eight voices of the slot busy the play is refused; no sounding voice is cut off to
  // make room.
  EXPECT_EQ(Sound_PlayEffect(144, 8192, 8192), -1);
  Sound_StopVoice(h[3], 3);
  // The lowest free voice is taken: 3 is the only one free here, and after the pull below all are
  // free, so 0 is.
  EXPECT_EQ(Sound_PlayEffect(144, 8192, 8192) >> 16, 3);
  Pull(4000);  // every 0.05 s voice ends
  EXPECT_EQ(Sound_PlayEffect(144, 8192, 8192) >> 16, 0);
}

TEST_F(SoundTest, VolumeRule) {
  // The expected values follow one rule: the louder side times the scale, divided by 32, cut to a
  // whole number and held to 0..255. For 1000 at scale 6 that is 6000 / 32 = 187.5, so 187.
  // Scaling comes before the limit: 16383 at 0.2 gives 102, where limiting to 255 first would give
  // 51.
  struct Case {
    int left, right;
    float scale;
    int volume;
  } cases[] = {{100, 9000, 1.0f, 255}, {-5, 64, 1.0f, 2},    {4096, 4096, 1.0f, 128}, {8160, 0, 1.0f, 255},
               {8159, 0, 1.0f, 254},   {0, 0, 1.0f, 0},      {8192, 8192, 0.5f, 128}, {1000, 10, 6.0f, 187},
               {16383, 0, 0.2f, 102},  {-100, -1, 1.0f, 0},  {16383, 16383, 0.0f, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(Sound_LibraryVolume(c.left, c.right, c.scale), c.volume) << c.left << "," << c.right << "*" << c.scale;
  // Through the library: ids 176 and 177 share a sample at scales 1.0 and 0.5.
  Sound_LoadBank(1);
  SoundHandle a = Sound_PlayEffect(176, 4096, 4096);
  SoundHandle b = Sound_PlayEffect(177, 4096, 4096);
  ASSERT_NE(a, -1);
  ASSERT_NE(b, -1);
  EXPECT_NE(a & 0xFFFF, b & 0xFFFF);
  // 4096 / 32 is 128, and the 0.5 scale of id 177 halves it to 64 although the sample is shared,
  // so the scale belongs to the row.
  EXPECT_EQ(FSOUND_Test_Volume(ChannelOf(a)), 128);
  EXPECT_EQ(FSOUND_Test_Volume(ChannelOf(b)), 64);
  Sound_SetVoiceVolume(a, 100, 9000);  // not looping: restarts on voice 0
  EXPECT_EQ(FSOUND_Test_Volume(SoundSampleSlots[a & 0xFFFF].voices[0]), 255);
}

// What a mix made right after a sample started would play.
int g_peakAtStart = -1;
// Runs as the start hook, inside the play call itself, so its result has to be left in a global
// for the test to read afterwards.
void MixAtStart(int) { g_peakAtStart = PeakOf(Pull(64)); }

TEST_F(SoundTest, NoMixHearsAnEffectBeforeItsVolumeIsSet) {
  Sound_LoadBank(0);
  FSOUND_Test_SetStartHook(MixAtStart);
  // Game volume 20 is library volume 0; 8192 is full volume. Either way
  // the mix between the start and the volume hears nothing.
  for (int volume : {20, 8192}) {
    // Reset to -1, which no peak check accepts, so a start that did not reach the hook fails
    // instead of passing on an old 0.
    g_peakAtStart = -1;
    SoundHandle h = Sound_PlayEffect(144, volume, volume);
    ASSERT_NE(h, -1);
    EXPECT_EQ(g_peakAtStart, 0) << volume;
    EXPECT_EQ(PeakOf(Pull(64)) > 0, volume > 20) << volume;
    Sound_StopSample(h);  // the voice's old channel would still be heard
    g_peakAtStart = -1;
    // Restarting a voice through its existing handle is a separate entry point and must keep the
    // same silence until the volume is set.
    Sound_PlayEffectVoice(h, volume, volume);
    EXPECT_EQ(g_peakAtStart, 0) << volume;
    EXPECT_EQ(PeakOf(Pull(64)) > 0, volume > 20) << volume;
    Sound_StopSample(h);
  }
  FSOUND_Test_SetStartHook(nullptr);
}

TEST_F(SoundTest, ZeroVolumesGiveHandleAndStoppedVoice) {
  Sound_LoadBank(0);
  // An inaudible effect still yields a handle, unlike a refused one, so the caller can raise its
  // volume later; only the channel is stopped.
  SoundHandle h = Sound_PlayEffect(144, 0, -3);
  ASSERT_NE(h, -1);
  EXPECT_FALSE(FSOUND_IsPlaying(ChannelOf(h)));
  EXPECT_EQ(PeakOf(Pull(64)), 0);
}

TEST_F(SoundTest, EffectsWithoutSampleOrLibrary) {
  EXPECT_EQ(Sound_PlayEffect(144, 8192, 8192), -1);  // not initialised
  // With anyAudio off only the registered file can be read, so selectD loads and selectU, named by
  // the same bank, fails.
  Mem().anyAudio = false;
  Mem().files[Key("audio\\selectD.wav")] = ToneWav(3000, 1000);
  ::testing::internal::CaptureStdout();
  Sound_LoadBank(0);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\t\tERROR!!!! Loading WAV file audio\\selectU.wav!!!\r\n"), std::string::npos);
  EXPECT_NE(Sound_PlayEffect(144, 8192, 8192), -1);
  ASSERT_NE(SoundEffectMap[145], nullptr);  // the id is mapped, the row has no slot
  EXPECT_EQ(SoundEffectMap[145]->slot, -1);
  EXPECT_EQ(Sound_PlayEffect(145, 8192, 8192), -1);
  EXPECT_EQ(Sound_PlayEffect(-1, 8192, 8192), -1);
  EXPECT_EQ(Sound_PlayEffect(400, 8192, 8192), -1);
  EXPECT_EQ(Sound_PlayEffect(176, 8192, 8192), -1);  // bank 1 not loaded
  // Handles that name no slot are ignored.
  Sound_StopSample(-1);
  Sound_SetVoiceVolume(200, 1, 1);
  // Handle 0 does unpack to slot 0; what is out of range here is voice 9, past the eight a slot
  // has. These calls have no expectation of their own: they only have to return.
  Sound_StopVoice(0, 9);
}

TEST_F(SoundTest, BankRangeAndUnloadClosesLibrary) {
  // Bank 19 opens the library without reading a file, which is why the music tests use it when
  // they need no effects.
  Sound_LoadBank(19);
  EXPECT_TRUE(Sound_IsInitialised());
  EXPECT_TRUE(Mem().opens.empty());
  Sound_LoadBank(0);
  Sound_LoadBank(4);
  EXPECT_NE(Sound_PlayEffect(144, 8192, 8192), -1);
  // Bank 0 is still wanted, but unloading bank 4 closes the whole library, so 144 stays unplayable
  // until its bank is loaded again.
  Sound_UnloadBank(4);
  EXPECT_FALSE(Sound_IsInitialised());
  EXPECT_EQ(Sound_PlayEffect(144, 8192, 8192), -1);
  Sound_LoadBank(0);
  EXPECT_NE(Sound_PlayEffect(144, 8192, 8192), -1);
}

TEST_F(SoundTest, TooManySlots) {
  ::testing::internal::CaptureStdout();
  // Every named row of both banks takes a slot of its own.
  size_t named = 0;
  for (int bank : {2, 3})
    for (const SoundEffectEntry& row : SoundBankTable[bank]) {
      // An id of -1 ends a bank's table. A row with an empty name keeps its id but needs no slot.
      if (row.id == -1) break;
      if (row.name[0] != '\0') ++named;
    }
  // Makes sure the limit is really passed, and keeps the unsigned subtraction in the count check
  // below from wrapping.
  ASSERT_GT(named, size_t(SOUND_SLOTS));
  Sound_LoadBank(2);
  Sound_LoadBank(3);
  std::string out = ::testing::internal::GetCapturedStdout();
  size_t n = 0;
  for (size_t p = out.find("\tERROR! Too many sound effects, "); p != std::string::npos;
       p = out.find("\tERROR! Too many sound effects, ", p + 1))
    ++n;
  // One message is printed for each row left without a slot, not one for the bank.
  EXPECT_EQ(n, named - SOUND_SLOTS);
  EXPECT_EQ(Mem().opens[Key("audio\\landhard.wav")], 1);
}

TEST_F(SoundTest, PitchToFrequency) {
  // Frequency is linear in pitch, not by semitone: 44100 * pitch / 60, so 55 gives 40425. It stops
  // rising at 88200, so 200 gives the same as 120.
  struct Case {
    int pitch;
    unsigned freq;
  } cases[] = {{60, 44100}, {55, 40425}, {65, 47775}, {40, 29400}, {120, 88200}, {200, 88200}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(Sound_PitchFrequency(c.pitch), c.freq) << c.pitch;
  Sound_LoadBank(7);
  SoundHandle h = Sound_PlayEffect(111, 8192, 8192);
  ASSERT_NE(h, -1);
  // Puts the voice at its row's own pitch; 40425 Hz is the result of pitch 55.
  Sound_ResetVoicePitch(h);
  EXPECT_EQ(FSOUND_GetFrequency(ChannelOf(h)), 40425);
  SoundHandle g = Sound_PlayEffect(110, 8192, 8192);
  Sound_ResetVoicePitch(g);
  EXPECT_EQ(Sound_GetVoicePitch(g), 60);
  Sound_Shutdown();
  // The handle outlives the library here, and asking about it must give 0 rather than reach a
  // closed channel.
  EXPECT_EQ(Sound_GetVoicePitch(g), 0);
}

TEST_F(SoundTest, LoopingFlagAndPause) {
  Sound_LoadBank(0);
  Mem().files[Key("audio\\zrvnshell4.wav")] = ToneWav(6000, 500, true);
  // Bank 0 already holds the earlier sample, so it must be unloaded and loaded again for the
  // looping file to be read.
  Sound_UnloadBank(0);
  Sound_LoadBank(0);
  SoundHandle h = Sound_PlayEffect(157, 1000, 1000);  // scale 6: 187
  ASSERT_NE(h, -1);
  const int slot = h & 0xFFFF;
  EXPECT_EQ(SoundSampleSlots[slot].flags & SOUND_SLOT_LOOPING, SOUND_SLOT_LOOPING);
  Pull(5000);  // ten times its length: still looping
  EXPECT_TRUE(FSOUND_IsPlaying(ChannelOf(h)));
  Sound_PauseAll();
  EXPECT_EQ(PeakOf(Pull(256)), 0);
  Sound_ResumeAll();
  EXPECT_GT(PeakOf(Pull(256)), 0);
  // A looping voice keeps its channel at volume 0, whereas one that does not loop is stopped.
  Sound_SetVoiceVolume(h, 0, 0);  // looping: silenced, kept
  EXPECT_TRUE(FSOUND_IsPlaying(ChannelOf(h)));
  Sound_StopAll();
  EXPECT_FALSE(FSOUND_IsPlaying(ChannelOf(h)));
  EXPECT_EQ(SoundSampleSlots[slot].flags & SOUND_SLOT_LOOPING, 0u);
  // Out of earshot and stopped: audible again restarts it on voice 0.
  Sound_SetVoiceVolume(h, 500, 500);
  EXPECT_TRUE(FSOUND_IsPlaying(SoundSampleSlots[slot].voices[0]));
}

TEST_F(SoundTest, InitRetriesAndGivesUp) {
  // Ten failures still leave one attempt that succeeds; the eleven set further down use up every
  // attempt, and the library stays closed.
  FSOUND_Test_FailInit(10);
  Sound_LoadBank(19);
  EXPECT_TRUE(Sound_IsInitialised());  // the eleventh attempt
  EXPECT_TRUE(Said("Sound System Initialized!"));
  Sound_Shutdown();
  Lines().clear();
  FSOUND_Test_FailInit(11);
  ::testing::internal::CaptureStdout();
  Sound_LoadBank(0);  // every row then fails to load
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("\t\tERROR!!!! Loading WAV file audio\\selectD.wav!!!\r\n"),
            std::string::npos);
  EXPECT_FALSE(Sound_IsInitialised());
  EXPECT_TRUE(Said("Unable to initialize Sound system!"));
  EXPECT_EQ(Sound_PlayEffect(144, 8192, 8192), -1);
  Lines().clear();
  // Two failures defeat both the first memory set-up and the fallback to the library's own memory.
  // With one failure, as below, the fallback succeeds.
  FSOUND_Test_FailMemorySystem(2);
  Sound_Init();
  EXPECT_FALSE(Sound_IsInitialised());
  EXPECT_TRUE(Said("No memory available!"));
  FSOUND_Test_FailMemorySystem(1);  // the library's own memory then
  Sound_Init();
  EXPECT_TRUE(Sound_IsInitialised());
}

TEST_F(SoundTest, ReloadList) {
  Sound_AddReloadBank(4);
  Sound_AddReloadBank(0);
  // A bank already listed is not added twice, so the third entry stays at -1, the mark of a free
  // entry.
  Sound_AddReloadBank(4);
  EXPECT_EQ(SoundReloadList[0], 4);
  EXPECT_EQ(SoundReloadList[1], 0);
  EXPECT_EQ(SoundReloadList[2], -1);
  Sound_ReloadBanks();
  EXPECT_NE(Sound_PlayEffect(144, 8192, 8192), -1);
  Sound_UnloadBank(4);
  // Unloading takes the bank off the list but leaves a gap: bank 0 stays at index 1 instead of
  // moving down.
  EXPECT_EQ(SoundReloadList[0], -1);
  Sound_RemoveReloadBank(0);
  EXPECT_EQ(SoundReloadList[1], -1);
}

// --- Music ---

TEST_F(SoundTest, MusicFromArchiveAndFromFolder) {
  Sound_LoadBank(19);
  std::vector<uint8_t> t16 = Track(16), t17 = Track(17);
  // One track is only in the archive and the other only in the folder, so fromArchive shows which
  // source was really used.
  WriteArchive({{"QEVX16.ogg", t16}});
  WriteFile("music/QEVX17.ogg", t17);
  Sound_PlayMusic("QEVX16.ogg");
  SoundMusicState m = Sound_GetMusicState();
  ASSERT_TRUE(m.streamOpen);
  EXPECT_TRUE(m.fromArchive);
  ASSERT_GE(m.channel, 0);
  EXPECT_EQ(FSOUND_Test_Volume(m.channel), 255);
  EXPECT_GT(PeakOf(Pull(8000)), 1000);
  Sound_SetMusicVolume(100, 26);
  // The two music volumes are added, 100 + 26 = 126, with none of the division by 32 that effects
  // get. The level also carries over to the next track.
  EXPECT_EQ(FSOUND_Test_Volume(m.channel), 126);
  Sound_PlayMusic("QEVX17.ogg");
  m = Sound_GetMusicState();
  ASSERT_TRUE(m.streamOpen);
  EXPECT_FALSE(m.fromArchive);
  EXPECT_STREQ(m.trackName, "QEVX17.ogg");
  EXPECT_EQ(FSOUND_Test_Volume(m.channel), 126);
  EXPECT_GT(PeakOf(Pull(8000)), 1000);
  EXPECT_EQ(FSOUND_Test_StreamCount(), 1);
  ::testing::internal::CaptureStdout();
  Sound_PlayMusic("QEVX99.ogg");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Unable to play :QEVX99.ogg ");
  // A track that cannot be opened still ends the one before it, so a failed play leaves silence,
  // not the old music.
  EXPECT_FALSE(Sound_GetMusicState().streamOpen);
  EXPECT_EQ(FSOUND_Test_StreamCount(), 0);
  EXPECT_EQ(PeakOf(Pull(4000)), 0);
}

TEST_F(SoundTest, PackedArchiveMusicIsNeverStreamedRaw) {
  Sound_LoadBank(19);
  std::vector<uint8_t> t = Track(16);
  // A zlib-kind entry: its stored bytes are not an Ogg stream of the unpacked size.
  WriteArchive({{"QEVX16.ogg", t, 2, uint32_t(t.size() * 2)}});
  ::testing::internal::CaptureStdout();
  Sound_PlayMusic("QEVX16.ogg");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Unable to play :QEVX16.ogg ");
  WriteFile("music/QEVX16.ogg", t);
  // The archive still lists the packed entry, so this play has to pass over it and reach the copy
  // in the folder.
  Sound_PlayMusic("QEVX16.ogg");
  SoundMusicState m = Sound_GetMusicState();
  EXPECT_TRUE(m.streamOpen);
  EXPECT_FALSE(m.fromArchive);
}

TEST_F(SoundTest, PauseAndResumeAtSavedPosition) {
  Sound_LoadBank(0);
  WriteArchive({{"QEVX16.ogg", Track(16, 3)}});
  Sound_PlayMusic("QEVX16.ogg");
  for (int i = 0; i < 10; ++i) Pull(3200);  // one second
  Sound_PauseMusic(1);
  SoundMusicState m = Sound_GetMusicState();
  EXPECT_TRUE(m.streamOpen);
  EXPECT_GE(m.channel, 0);  // keeps its number
  EXPECT_FALSE(FSOUND_IsPlaying(m.channel));
  unsigned saved = m.savedPosition;
  // Ten pulls of 3200 make one second of output, and the position counts the track's own samples,
  // 22050 a second. The margin of 200 allows for how far ahead the stream has been read.
  EXPECT_NEAR(double(saved), 22050.0, 200.0);
  EXPECT_EQ(PeakOf(Pull(3200)), 0);
  Sound_PauseMusic(0);
  m = Sound_GetMusicState();
  ASSERT_TRUE(FSOUND_IsPlaying(m.channel));
  ASSERT_TRUE(m.streamOpen);
  // Pause again at once: the position has not gone back to the start.
  Sound_PauseMusic(1);
  EXPECT_GE(Sound_GetMusicState().savedPosition, saved);
  // Nothing is pulled between the resume and this pause, so the position may move by a few samples
  // at most.
  EXPECT_LE(Sound_GetMusicState().savedPosition, saved + 4);
  // Replacing a paused stream leaves no stream behind.
  Sound_PlayMusic("QEVX16.ogg");
  EXPECT_EQ(FSOUND_Test_StreamCount(), 1);
}

TEST_F(SoundTest, UnloadKeepsMusicValidAndResumesIt) {
  Sound_LoadBank(0);
  WriteArchive({{"QEVX16.ogg", Track(16, 3)}});
  Sound_PlayMusic("QEVX16.ogg");
  for (int i = 0; i < 10; ++i) Pull(3200);
  Sound_UnloadBank(0);
  EXPECT_EQ(FSOUND_Test_StreamCount(), 0);
  // Unlike a pause, an unload closes the stream; only the saved position and the track's name are
  // left to resume from.
  EXPECT_FALSE(Sound_GetMusicState().streamOpen);
  unsigned saved = Sound_GetMusicState().savedPosition;
  EXPECT_GT(saved, 20000u);
  Sound_LoadBank(0);  // the library is back: so is the track, where it was
  SoundMusicState m = Sound_GetMusicState();
  ASSERT_TRUE(m.streamOpen);
  ASSERT_TRUE(FSOUND_IsPlaying(m.channel));
  EXPECT_GT(PeakOf(Pull(3200)), 1000);
  Sound_PauseMusic(1);
  EXPECT_GE(Sound_GetMusicState().savedPosition, saved);
  // Stopped while put away, it stays stopped.
  Sound_PauseMusic(0);
  Sound_UnloadBank(0);
  // Stopping with the library closed must also cancel the pending resume, or the next bank load
  // would bring the track back.
  Sound_StopMusic();
  Sound_LoadBank(0);
  EXPECT_FALSE(Sound_GetMusicState().streamOpen);
  EXPECT_EQ(Sound_GetMusicState().channel, -1);
}

TEST_F(SoundTest, PausedMusicClosedByUnloadStartsAgainByName) {
  Sound_LoadBank(0);
  WriteFile("music/QEVX17.ogg", Track(17, 3));
  Sound_PlayMusic("QEVX17.ogg");
  for (int i = 0; i < 10; ++i) Pull(3200);
  Sound_PauseMusic(1);
  Sound_UnloadBank(0);
  Sound_LoadBank(0);
  // Music that was paused at the unload is not reopened by the load; it waits for the resume call,
  // which starts it from the beginning.
  EXPECT_FALSE(Sound_GetMusicState().streamOpen);
  Sound_PauseMusic(0);
  SoundMusicState m = Sound_GetMusicState();
  ASSERT_TRUE(m.streamOpen);
  ASSERT_TRUE(FSOUND_IsPlaying(m.channel));
  Sound_PauseMusic(1);
  EXPECT_LT(Sound_GetMusicState().savedPosition, 100u);  // from the beginning
}

}  // namespace

namespace {

// The demo content through the host files: every named row of every bank
// loads, and a skating bank with any level bank fits the slots and the pool.
TEST_F(SoundTest, DemoSamplesLoadThroughHostFiles) {
  DemoContext ctx{dir + "/out", dir + "/out/stage"};
  ASSERT_TRUE(SoundWriter_WriteDemo(ctx));
  // Null hooks send file reads to the host's files instead of the fixture's in-memory ones.
  Sound_SetFileHooks(nullptr);
  char savedData[sizeof(DataPath)];
  std::memcpy(savedData, DataPath, sizeof(DataPath));
  std::snprintf(DataPath, sizeof(DataPath), "%s", ctx.stageDir.c_str());
  ArchivePath[0] = '\0';
  ::testing::internal::CaptureStdout();
  for (int bank = 0; bank < SOUND_BANKS; ++bank) {
    // Each pass ends with an unload that closes the library, so bank 3 has to be loaded again
    // before every level bank.
    if (bank >= 4) Sound_LoadBank(3);
    Sound_LoadBank(bank);
    for (const SoundEffectEntry& row : SoundBankTable[bank]) {
      if (row.id == -1) break;
      if (row.name[0]) {
        EXPECT_GE(row.slot, 0) << "bank " << bank << " " << row.name;
      }
    }
    Sound_UnloadBank(bank);
  }
  // Empty output means that no file failed to load and no row ran out of slots.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  // DataPath is a global, so it is put back by hand. The checks since it was changed are EXPECTs,
  // which do not leave the test early and skip this.
  std::memcpy(DataPath, savedData, sizeof(DataPath));
  for (const char* track : {"QEVX16.ogg", "QEVX17.ogg"}) {
    EXPECT_TRUE(std::filesystem::exists(ctx.stageDir + "/music/" + track)) << track;
    EXPECT_TRUE(std::filesystem::exists(ctx.outDir + "/Music/" + track)) << track;
  }
}

}  // namespace
