// The demo folder as zv2content writes it: the program starts on it without a
// box, and the files it reads come through PCopen from every stored kind of
// the archive, or from the data folder where the archive lacks them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/WinMain.h"
#include "pc/config/config.h"
#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/files/pkr.h"
#include "pc/files/rescomp.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/wince.h"
#include "pc/platform/window.h"
#include "tests/files/files_fixture.h"
#include "tests/support/host_run.h"

namespace {

std::vector<std::string> g_debug;

class DemoFolder : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    const std::string tool = std::string(ZV2_BINARY_DIR) + "/zv2content";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "zv2content not built";
    const std::string cmd = "'" + tool + "' '" + root + "' >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    hostrun::ResetHost();
    g_debug.clear();
  }
  void TearDown() override {
    Debug_SetSink(nullptr);
    for (int i = 0; i < PC_MAX_HANDLES; ++i)
      if (HostFileTable[i].kind != PC_SLOT_FREE) PCclose(i);
    Pkr_CloseDirectory();
    hostrun::ReleaseHost();
    Host_Options().frames = -1;
    FilesFixture::TearDown();
  }
};

}  // namespace

TEST_F(DemoFolder, StartsAndReadsEveryKindAndTheDataFolder) {
  // The program itself: every start-up step passes, and nothing it reads at
  // start (the title bitmap, the shell samples, the park) fails.
  Host_Options().headless = true;
  Host_Options().frames = 3;
  Host_Options().screenshot.clear();
  Window_ResetForTest();
  Debug_SetSink([](const char* t) { g_debug.emplace_back(t); });
  ::testing::internal::CaptureStdout();
  const uint32_t savesBefore = Config_SavesForTest();
  const int result = WinMain(nullptr, nullptr, u"", 1);
  const uint32_t saves = Config_SavesForTest() - savesBefore;
  const std::string out = ::testing::internal::GetCapturedStdout();
  Debug_SetSink(nullptr);
  EXPECT_EQ(result, 0);
  // On an unchanged configuration: the host files write the three install
  // folders back when they start, and the game's file access starts them
  // once more (the seventh save comes at exit). The archive check writes
  // nothing.
  EXPECT_EQ(saves, 6u);
  int pkrLines = 0;
  for (const std::string& l : g_debug) pkrLines += l.rfind("PKRPATH:", 0) == 0;
  EXPECT_EQ(pkrLines, 2);
  EXPECT_TRUE(WinCE_MessageBoxes().empty());
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  for (const std::string& l : g_debug) {
    // The level load queues the common item and particle models, which
    // come with the content of those objects.
    if (l.find("items.psx") != std::string::npos || l.find("bits.psx") != std::string::npos) continue;
    EXPECT_EQ(l.find("PCopen of"), std::string::npos) << l;
    EXPECT_EQ(l.find("Corrupt"), std::string::npos) << l;
  }

  // The same files as that run opens them, on the host files it set up.
  ConfigFile.Clear();
  ASSERT_TRUE(Win_GetExeFolder(ExeFolder));
  ASSERT_TRUE(Config_Open());
  ASSERT_EQ(PCinit(), 0);
  struct Case {
    const char* path;   // as the game asks for it
    const char* stage;  // the file the content tool packed
    int32_t kind;       // stored kind; 99 for a file the archive lacks
  } cases[] = {
      {"audio\\selectU.wav", "stage/audio/selectU.wav", RESCOMP_NONE},
      {"data\\q7bgd0.bmp", "stage/data/q7bgd0.bmp", RESCOMP_BIBD},
      {"audio\\cashreg.wav", "stage/audio/cashreg.wav", RESCOMP_WIBD},
      {"data\\park.psx", "stage/data/park.psx", RESCOMP_ZLIB},
      {"audio\\tick2.wav", "stage/audio/tick2.wav", 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::vector<uint8_t> want = Read(c.stage);
    ASSERT_FALSE(want.empty());
    PkrResRecord rec{};
    const bool inArchive = PCfile_FindInArchive(c.path, &rec) == 0;
    EXPECT_EQ(inArchive, c.kind != 99);
    if (inArchive) {
      EXPECT_EQ(rec.kind, c.kind);
      EXPECT_EQ(rec.size, want.size());
    }
    const int32_t h = PCopen(c.path, PC_READ_GAME);
    ASSERT_GE(h, 0);
    EXPECT_EQ(HostFileTable[h].kind, inArchive ? PC_SLOT_ARCHIVE : PC_SLOT_HOST);
    std::vector<uint8_t> got(want.size() + 16);
    EXPECT_EQ(PCread(h, got.data(), int32_t(got.size())), int32_t(want.size()));
    got.resize(want.size());
    EXPECT_EQ(got, want);
    PCclose(h);
  }
  PCfile_Shutdown();
}

TEST_F(DemoFolder, ACutArchiveStopsTheStartAsCorrupt) {
  // With no sum pinned the check still reads every record: the demo archive
  // cut to a third has records past its end.
  const std::filesystem::path arc = std::filesystem::path(root) / "all.pkr";
  std::filesystem::resize_file(arc, std::filesystem::file_size(arc) / 3);
  Host_Options().headless = true;
  Host_Options().frames = 3;
  Window_ResetForTest();
  EXPECT_EQ(WinMain(nullptr, nullptr, u"", 1), 1);
  ASSERT_EQ(WinCE_MessageBoxes().size(), 1u);
  EXPECT_EQ(WinCE_MessageBoxes()[0].caption, u"Corrupt Data File");
  EXPECT_EQ(WinCE_MessageBoxes()[0].type, MB_ICONERROR);
}
