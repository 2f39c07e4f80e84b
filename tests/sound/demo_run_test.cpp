// The demo content as the game meets it: the configuration, the host files
// with the archive, then the shell bank and a track, mixed by the audio
// device's own thread where one opens (the dummy driver in tests).
#include <SDL.h>

#include "pc/platform/hostopts.h"
#include "tests/sound/sound_fixture.h"
#include "tools/content/config_writer.h"
#include "tools/content/pkr_writer.h"

using namespace soundtest;

namespace {

class SoundDemoRun : public SoundFixture {};

TEST_F(SoundDemoRun, ShellBankAndMusicPlayWithoutErrors) {
  DemoContext ctx{dir + "/demo", dir + "/demo/stage"};
  ASSERT_TRUE(Content_MakeDirs(ctx.stageDir));
  ASSERT_TRUE(Content_DemoConfig(ctx));
  ASSERT_TRUE(SoundWriter_WriteDemo(ctx));
  ASSERT_TRUE(Content_PackArchive(ctx));
  std::string savedRoot = Host_Options().root;
  Host_Options().root = ctx.outDir;
  ASSERT_TRUE(Win_GetExeFolder(ExeFolder));
  ASSERT_TRUE(Config_Open());
  ASSERT_EQ(PCinit(), 0);
  Sound_SetFileHooks(nullptr);
  FSOUND_Mixer_UseDevice(true);
  ::testing::internal::CaptureStdout();
  Sound_LoadBank(0);
  Sound_PlayMusic("QEVX16.ogg");
  SoundHandle h = Sound_PlayEffect(144, 8192, 8192);
  SDL_Delay(100);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "");
  EXPECT_TRUE(Sound_IsInitialised());
  EXPECT_NE(h, -1);
  SoundMusicState m = Sound_GetMusicState();
  EXPECT_TRUE(m.streamOpen);
  EXPECT_TRUE(FSOUND_IsPlaying(m.channel));
  Sound_StopMusic();
  Sound_UnloadBank(0);
  Sound_Shutdown();
  PCfile_Shutdown();
  Host_Options().root = savedRoot;
}

}  // namespace
