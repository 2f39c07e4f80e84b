#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/host_run.h"
#include "pc/WinMain.h"
#include "pc/config/config.h"
#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/wince.h"
#include "tools/content/config_writer.h"

namespace fs = std::filesystem;

namespace {

// A well-formed archive holding nothing: magic, alignment 4, no directories,
// no resources.
void WriteEmptyArchive(const std::string& path) {
  WriteFileBytes(path, {'P', 'K', 'R', '2', 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

// A host folder as the program names it: absolute, with backslashes.
std::string GameForm(std::string folder) {
  for (char& c : folder)
    if (c == '/') c = '\\';
  return folder;
}

std::vector<std::string> g_lines;
void Capture(const char* t) { g_lines.emplace_back(t); }

constexpr uint64_t kFloor = 29360128;

// WinMain runs in this process on a temporary program folder, with the
// free memory and the message boxes under the test's control.
struct WinMainTest : ::testing::Test {
  std::string root;
  void SetUp() override {
    root = hostrun::MakeRoot("zv2win");
    Host_Options().root = root;
    Host_Options().headless = true;
    Host_Options().frames = 2;  // the main program's frame loop ends by itself
    hostrun::ResetHost();
    g_lines.clear();
    Debug_SetSink(Capture);
  }
  void TearDown() override {
    Debug_SetSink(nullptr);
    hostrun::ReleaseHost();
    Host_Options().root.clear();
    Host_Options().frames = -1;
    hostrun::DropRoot(root);
  }
  std::string Cfg() const { return root + "/ZV2_OPT.CFG"; }
  int Run() { return WinMain(nullptr, nullptr, u"", 1); }
  std::string BoxText(size_t i = 0) const { return WinCE_WideToUtf8(WinCE_MessageBoxes().at(i).text); }
  std::string BoxCaption(size_t i = 0) const { return WinCE_WideToUtf8(WinCE_MessageBoxes().at(i).caption); }
};

std::string LowMemoryText(int freeMb) {
  return "There is insufficient memory available to run Zorvane 2.\nThe application requires 28 mb, and this device "
         "has " +
         std::to_string(freeMb) +
         " mb free.  Read the Memory Considerations in the readme.txt file for remedies.";
}

TEST_F(WinMainTest, AConfigurationOverTheLimitIsReportedAsTooLarge) {
  {
    std::ofstream f(Cfg(), std::ios::binary);
    f.write("\xFF\xFE", 2);
  }
  fs::resize_file(Cfg(), (16u << 20) + 2);
  EXPECT_EQ(Run(), 1);
  ASSERT_EQ(WinCE_MessageBoxes().size(), 1u);
  EXPECT_EQ(BoxCaption(), "File Error");
  EXPECT_EQ(BoxText(), "Initialization file too large.");
  EXPECT_EQ(WinCE_MessageBoxes()[0].type, MB_ICONERROR);
}

TEST_F(WinMainTest, MissingConfigurationStopsStartUp) {
  EXPECT_EQ(Run(), 1);
  ASSERT_EQ(WinCE_MessageBoxes().size(), 1u);
  EXPECT_EQ(BoxCaption(), "Missing File Error");
  EXPECT_EQ(BoxText(), "Initialization file missing.");
  EXPECT_EQ(WinCE_MessageBoxes()[0].type, MB_ICONERROR);
  EXPECT_EQ(WinCE_CloseAppsCalls(), 0);
  // Stopped before the host files and the version were touched.
  for (const std::string& l : g_lines) EXPECT_EQ(l.find("PKRPATH"), std::string::npos) << l;
}

TEST_F(WinMainTest, BadArchiveStopsStartUp) {
  const std::pair<const char*, std::vector<uint8_t>> archives[] = {
      {"missing", {}},
      {"not an archive", {'J', 'U', 'N', 'K', 0, 0, 0, 0}},
      {"tables past the end", {'P', 'K', 'R', '2', 4, 0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0}},
  };
  for (const auto& [name, bytes] : archives) {
    SCOPED_TRACE(name);
    WinCE_ClearMessageBoxes();
    WriteFileBytes(Cfg(), Utf16Le("\r\n[VERSION]\r\nVERSION=Ver. 1.0.6\r\n"));
    fs::remove(root + "/all.pkr");
    if (!bytes.empty()) WriteFileBytes(root + "/all.pkr", bytes);
    EXPECT_EQ(Run(), 1);
    ASSERT_EQ(WinCE_MessageBoxes().size(), 1u);
    EXPECT_EQ(BoxCaption(), "Corrupt Data File");
    EXPECT_EQ(BoxText(),
              "The \"all.pkr\" file is corrupt.  Please re-install ZV2QX or consider drag-copying the \"all.pkr\" "
              "from the installation CD to the game directory.");
    EXPECT_EQ(WinCE_MessageBoxes()[0].type, MB_ICONERROR);
  }
}

struct MemoryCase {
  const char* name;
  uint64_t before;
  int64_t after;  // -1: unchanged by closing programs
  bool stops;
  int shownMb;
};

TEST_F(WinMainTest, MemoryCheck) {
  const MemoryCase cases[] = {
      {"plenty", 1ull << 30, -1, false, 0},
      {"exactly the floor", kFloor, -1, false, 0},
      {"just below, still short", kFloor - 1, -1, true, 27},
      {"short, freed enough", 20ull << 20, static_cast<int64_t>(kFloor), false, 0},
      {"short, freed some", 10ull << 20, static_cast<int64_t>(kFloor - (1 << 20)), true, 27},
      {"nothing free", 0, -1, true, 0},
      {"far beyond 4 GB", 9ull << 30, -1, false, 0},
  };
  for (const MemoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    WinCE_ResetMemory();
    WinCE_ClearMessageBoxes();
    WinCE_SetFreeMemory(c.before);
    if (c.after >= 0) WinCE_SetFreeMemoryAfterCloseApps(static_cast<uint64_t>(c.after));
    // No configuration file: a run that passes the memory check stops at it.
    EXPECT_EQ(Run(), 1);
    ASSERT_EQ(WinCE_MessageBoxes().size(), 1u);
    if (c.stops) {
      EXPECT_EQ(BoxCaption(), "Low Memory");
      EXPECT_EQ(BoxText(), LowMemoryText(c.shownMb));
      EXPECT_EQ(WinCE_MessageBoxes()[0].type, MB_ICONERROR);
    } else {
      EXPECT_EQ(BoxCaption(), "Missing File Error");
    }
    bool asked = c.before < kFloor;
    EXPECT_EQ(WinCE_CloseAppsCalls(), asked ? 1 : 0);
    if (asked) {
      EXPECT_EQ(WinCE_LastCloseAppsRequest(), kFloor);
    }
  }
}

TEST_F(WinMainTest, OldVersionRewritesTheFile) {
  fs::create_directories(root + "/data");
  WriteEmptyArchive(root + "/data/all.pkr");
  WriteFileBytes(Cfg(), Utf16Le("[VERSION]\r\nVERSION=Ver. 1.0.0\r\n[INSTALL]\r\nDATAPATH=" + root +
                       "/data\r\n[KEYBOARD]\r\nJUMP=Up\r\n"));
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(WinCE_MessageBoxes().empty());
  EXPECT_TRUE(Config_VersionWasReset());
  std::vector<uint8_t> head = Utf16Le("\r\n[VERSION]\r\nVERSION=Ver. 1.0.6\r\n");
  std::vector<uint8_t> got = ReadFileBytes(Cfg());
  ASSERT_GE(got.size(), head.size());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), got.begin()));
  CIniFile back;
  ASSERT_TRUE(back.Load(Cfg().c_str()));
  // The reset dropped the install folders: the game's file start-up, which
  // reads the folders again, finds none and writes the defaults.
  std::u16string v;
  EXPECT_FALSE(back.GetValue(u"INSTALL", u"DATAPATH", v) && v == WinCE_Utf8ToWide(root + "/data"));
  EXPECT_FALSE(back.GetValue(u"KEYBOARD", u"JUMP", v) && v == u"Up");
  back.Clear();
  // The folder was read before the reset: the host's first report of it.
  std::string first;
  for (const std::string& l : g_lines)
    if (first.empty() && l.rfind("PKRPATH: ", 0) == 0) first = l;
  EXPECT_EQ(first, "PKRPATH: " + root + "/data\r\n");
  bool shutDown = false;
  for (const std::string& l : g_lines) shutDown = shutDown || l == "WINMAIN_ShutDown \n";
  EXPECT_TRUE(shutDown);
}

TEST_F(WinMainTest, CurrentVersionKeepsSettingsAndWritesFolders) {
  WriteFileBytes(Cfg(), Utf16Le("[VERSION]\r\nVERSION=Ver. 1.0.6\r\n[VIDEO]\r\nGAMMA=3\r\n"));
  WriteEmptyArchive(root + "/All.PKR");
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(Config_VersionWasReset());
  CIniFile back;
  ASSERT_TRUE(back.Load(Cfg().c_str()));
  std::u16string v;
  ASSERT_TRUE(back.GetValue(u"VIDEO", u"GAMMA", v));
  EXPECT_EQ(v, u"3");
  ASSERT_TRUE(back.GetValue(u"INSTALL", u"DATAPATH", v));
  EXPECT_EQ(WinCE_WideToUtf8(v), GameForm(root));
  // No music anywhere: the unchecked last fall-back.
  ASSERT_TRUE(back.GetValue(u"INSTALL", u"MUSPATH", v));
  EXPECT_EQ(WinCE_WideToUtf8(v), GameForm(root) + "\\Setup\\Data\\Music");
  back.Clear();
  EXPECT_EQ(std::string(ExeFolder), GameForm(root));
}

TEST_F(WinMainTest, DemoConfigurationStartsCleanly) {
  DemoContext ctx{root, root + "/stage"};
  ASSERT_TRUE(Content_DemoConfig(ctx));
  WriteEmptyArchive(root + "/all.pkr");
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(WinCE_MessageBoxes().empty());
  EXPECT_FALSE(Config_VersionWasReset());
  EXPECT_EQ(std::string(DataPath), GameForm(root));
}

TEST(WinCE, ModuleFileNameFollowsTheProgramFolder) {
  Host_Options().root = "/tmp/some/where/";
  char16_t buf[260];
  uint32_t n = GetModuleFileNameW(nullptr, buf, 260);
  std::string path = WinCE_WideToUtf8(std::u16string(buf, n));
  EXPECT_EQ(path.rfind("\\tmp\\some\\where\\", 0), 0u) << path;
  EXPECT_EQ(path.find('/'), std::string::npos);
  // Cut to the buffer, terminated.
  char16_t small[6];
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 6), 5u);
  EXPECT_EQ(small[5], 0);
  Host_Options().root.clear();
  n = GetModuleFileNameW(nullptr, buf, 260);
  path = WinCE_WideToUtf8(std::u16string(buf, n));
  std::string exeFolder = Host_ExecutableFolder();
  for (char& c : exeFolder)
    if (c == '/') c = '\\';
  EXPECT_EQ(path.rfind(exeFolder + "\\", 0), 0u) << path;
}

TEST(WinCE, WideConversions) {
  const char* texts[] = {"", "plain", "caf\xc3\xa9", "\xf0\x9f\x98\x80 x", "a\xe2\x82\xac"};
  for (const char* t : texts) EXPECT_EQ(WinCE_WideToUtf8(WinCE_Utf8ToWide(t)), t);
  EXPECT_EQ(WinCE_Utf8ToWide("\xff" "a"), u"\uFFFDa");
  EXPECT_EQ(WinCE_Utf8ToWide("\xc3"), u"\uFFFD");
  EXPECT_EQ(WinCE_WideToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
  char16_t w[8];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, w, 8), 4);
  EXPECT_EQ(std::u16string(w), u"abc");
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, w, 3), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
  char m[8];
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"xy", -1, m, 8, nullptr, nullptr), 3);
  EXPECT_STREQ(m, "xy");
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"xy", 1, m, 8, nullptr, nullptr), 1);
}

TEST(WinCE, RealMemoryStatusAndTicks) {
  WinCE_ResetMemory();
  MEMORYSTATUS s;
  GlobalMemoryStatus(&s);
  EXPECT_GT(s.dwTotalPhys, 0u);
  EXPECT_LE(s.dwAvailPhys, s.dwTotalPhys);
  uint32_t t0 = GetTickCount();
  Sleep(2);
  EXPECT_GE(GetTickCount() - t0, 1u);
}

// The built program on an empty folder: the box on stderr and exit code 1.
TEST(WinMainProgram, EmptyFolderExitsWithOne) {
  std::string exe = std::string(ZV2_BINARY_DIR) + "/zorvane2";
  if (!fs::exists(exe)) GTEST_SKIP() << "zorvane2 not built";
  char tmpl[] = "/tmp/zv2runXXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string err = dir + ".err";
  std::string cmd = "SDL_VIDEODRIVER=dummy '" + exe + "' --root '" + dir + "' 2>'" + err + "'";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream f(err);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Missing File Error"), std::string::npos) << text;
  EXPECT_NE(text.find("Initialization file missing."), std::string::npos) << text;
  // The failed start leaves nothing behind, so the next one fails the same way.
  EXPECT_TRUE(fs::is_empty(dir));
  status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::remove(err, ec);
}


// SIGTERM to a headless run of the demo: the frame loop ends, the teardown
// writes the last frame out and the program exits with 0.
TEST(WinMainProgram, SigtermEndsAHeadlessRunInOrder) {
  const std::string bin = ZV2_BINARY_DIR;
  if (!fs::exists(bin + "/zorvane2") || !fs::exists(bin + "/zv2content")) GTEST_SKIP() << "programs not built";
  char tmpl[] = "/tmp/zv2termXXXXXX";
  const std::string dir = mkdtemp(tmpl);
  ASSERT_EQ(std::system(("'" + bin + "/zv2content' '" + dir + "/demo' >/dev/null 2>&1").c_str()), 0);
  // timeout only guards against a run that ignores the signal; it passes
  // the TERM on to the program. The GL driver is unloaded at exit, so in a
  // sanitizer build its leaks name no module a suppression could match: the
  // exit code is checked without the leak report.
  const std::string cmd = "cd '" + dir + "' && (SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 timeout -s KILL 60 '" +
                          bin + "/zorvane2' --root demo --headless --screenshot shot.png >out.txt 2>&1 & p=$!; " +
                          "sleep 3; kill -TERM $p; wait $p; echo $? >rc.txt)";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream rc(dir + "/rc.txt");
  int code = -1;
  rc >> code;
  const std::vector<uint8_t> out = ReadFileBytes(dir + "/out.txt");
  EXPECT_EQ(code, 0) << std::string(out.begin(), out.end());
  EXPECT_TRUE(fs::exists(dir + "/shot.png"));
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// A short run of the demo ends with code 0 and, in a sanitizer build, with
// no leak report: the game links the leak settings the tests link.
TEST(WinMainProgram, AShortDemoRunExitsCleanly) {
  const std::string bin = ZV2_BINARY_DIR;
  if (!fs::exists(bin + "/zorvane2") || !fs::exists(bin + "/zv2content")) GTEST_SKIP() << "programs not built";
  char tmpl[] = "/tmp/zv2shortXXXXXX";
  const std::string dir = mkdtemp(tmpl);
  ASSERT_EQ(std::system(("'" + bin + "/zv2content' '" + dir + "/demo' >/dev/null 2>&1").c_str()), 0);
  const std::string cmd = "cd '" + dir + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 120 '" + bin +
                          "/zorvane2' --root demo --frames 20 >out.txt 2>&1";
  const int status = std::system(cmd.c_str());
  const std::vector<uint8_t> out = ReadFileBytes(dir + "/out.txt");
  const std::string text(out.begin(), out.end());
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  EXPECT_EQ(text.find("Sanitizer"), std::string::npos) << text;
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
