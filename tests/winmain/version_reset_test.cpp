// A start-up on a configuration of another version rewrites the whole file:
// the version, the video settings and the initial key bindings, then the
// install folders that the file access writes back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/host_run.h"
#include "game/screens/video.h"
#include "pc/WinMain.h"
#include "pc/config/config.h"
#include "pc/pcinput.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/wince.h"

namespace fs = std::filesystem;

namespace {

std::string Backslashed(std::string s) {
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

struct VersionReset : ::testing::Test {
  std::string root;
  void SetUp() override {
    root = hostrun::MakeRoot("zv2ver");
    Host_Options().root = root;
    Host_Options().headless = true;
    Host_Options().frames = 2;
    hostrun::ResetHost();
    // The settings a fresh program holds before reading any file.
    VidMenu_ResetForTest();
    Input_ResetForTest();
  }
  void TearDown() override {
    hostrun::ReleaseHost();
    Host_Options().root.clear();
    Host_Options().frames = -1;
    Input_ResetForTest();
    hostrun::DropRoot(root);
  }
};

TEST_F(VersionReset, WholeFileIsRewrittenByteForByte) {
  // An empty, well-formed archive beside the file.
  WriteFileBytes(root + "/all.pkr", {'P', 'K', 'R', '2', 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const char* olds[] = {"Ver. 1.0.5", "0.0", "Ver. 1.0.6x"};
  for (const char* old : olds) {
    SCOPED_TRACE(old);
    ConfigFile.Clear();
    ConfigVersionReset = 0;
    VidMenu_ResetForTest();
    Input_ResetForTest();
    // Settings and bindings of the old file are all dropped.
    WriteFileBytes(root + "/ZV2_OPT.CFG",
          Utf16Le(std::string("\r\n[VERSION]\r\nVERSION=") + old +
                "\r\n\r\n[VIDEO]\r\nGAMMA=7\r\nQUALITY=High\r\n\r\n[JOYPAD]\r\nJUMP=9\r\n\r\n[KEYBOARD]\r\n"
                "JUMP=SoftD\r\nCAMERA=Home\r\n\r\n[EXTRA]\r\nK=V\r\n"));
    ASSERT_EQ(WinMain(nullptr, nullptr, u"", 1), 0);
    EXPECT_TRUE(Config_VersionWasReset());
    EXPECT_TRUE(WinCE_MessageBoxes().empty());
    const std::string folder = Backslashed(root);
    const std::string want =
        "\r\n[VERSION]\r\nVERSION=Ver. 1.0.6\r\n"
        "\r\n[VIDEO]\r\nRENDERER=Hardware\r\nRESOLUTION=640x480\r\nGAMMA=0\r\nQUALITY=Normal\r\nFOGSCALE=150\r\n"
        "\r\n[JOYPAD]\r\nJUMP=1\r\nGRIND=4\r\nGRAB=2\r\nKICK=0\r\nSPINLEFT=3\r\nNOLLIE=6\r\nSPINRIGHT=5\r\n"
        "SWITCH=7\r\nPAUSE=-1\r\nCAMERA=-1\r\n"
        "\r\n[KEYBOARD]\r\nJUMP=Enter\r\nGRIND=SoftC,A\r\nGRAB=SoftA,S\r\nKICK=SoftB,D\r\nSPINLEFT=Wireless\r\n"
        "NOLLIE=Home\r\nSPINRIGHT=Calendar\r\nSWITCH=Contacts\r\nUP=Up\r\nDOWN=Down\r\nLEFT=Left\r\n"
        "RIGHT=Right\r\nPAUSE=Record\r\nCAMERA=Messaging\r\n";
    // The file access writes the folders again when the main program starts it.
    const std::string install = "\r\n[INSTALL]\r\nDATAPATH=" + folder + "\r\nMUSPATH=" + folder +
                                "\\Setup\\Data\\Music\r\nMOVPATH=" + folder + "\\Setup\\Med\\Movies\r\n";
    std::vector<uint8_t> got = ReadFileBytes(root + "/ZV2_OPT.CFG");
    EXPECT_TRUE(got == Utf16Le(want) || got == Utf16Le(want + install)) << WinCE_WideToUtf8(std::u16string(
        reinterpret_cast<const char16_t*>(got.data() + 2), got.size() >= 2 ? (got.size() - 2) / 2 : 0));
  }
}

}  // namespace
