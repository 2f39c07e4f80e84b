// The archive tool against the tests' own writer, byte for byte, and the
// game's host files reading back what both wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/config/config.h"
#include "pc/files/pcfile.h"
#include "pc/files/pkr.h"
#include "tests/files/files_fixture.h"
#include "tests/files/mini_pkr.h"

namespace {

using minipkr::Bytes;

Bytes Noise(size_t n, uint32_t seed) {
  Bytes b(n);
  for (uint8_t& c : b) {
    seed = seed * 1103515245u + 12345u;
    c = uint8_t(seed >> 16);
  }
  return b;
}

// A folder of two directories: runs that every kind packs, runs past the
// word-run limit, noise no kind packs, text only zlib packs well, a tie
// (runs exactly as long as the file), an empty file and names without an
// extension or in mixed case.
std::vector<minipkr::File> Folder() {
  Bytes runs(300, 7);
  runs.insert(runs.end(), 1000, 0);
  runs.push_back(1);
  Bytes longRun(70000, 9);
  longRun.insert(longRun.end(), 5, 2);
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i % 17) + " of the test text\n";
  Bytes wave;
  for (int i = 0; i < 4000; ++i) wave.push_back(uint8_t((i * 37) % 251));
  return {
      {"data/", "runs.bin", runs, minipkr::BYTE_RUNS},
      {"data/", "long.raw", longRun, minipkr::WORD_RUNS},
      {"data/", "noise.bin", Noise(5000, 1), minipkr::ZLIB},
      {"data/", "Mixed.TXT", Bytes(text.begin(), text.end()), minipkr::ZLIB},
      {"data/", "tie.txt", Bytes{'a', 'a', 'b', 'b'}, minipkr::BYTE_RUNS},
      {"data/", "short.run", Bytes{'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'b', 'b', 'b', 'b', 'b', 'b'}, minipkr::WORD_RUNS},
      {"data/", "noext", Noise(33, 2), minipkr::WORD_RUNS},
      {"data/", "empty.dat", Bytes{}, minipkr::BYTE_RUNS},
      {"audio/", "s.wav", Noise(4, 3), minipkr::ZLIB},
      {"audio/", "tone.raw", wave, minipkr::NONE},
      {"audio/", "sweep.raw", wave, minipkr::ZLIB},
  };
}

const char* KindName(int32_t k) {
  switch (k) {
    case minipkr::NONE: return "NONE";
    case minipkr::OPT: return "OPT";
    case minipkr::BYTE_RUNS: return "BIBD";
    case minipkr::WORD_RUNS: return "WIBD";
    default: return "ZLIB";
  }
}

// 0..3 for the stored kinds none, byte runs, word runs, zlib.
int KindSlot(int32_t k) { return k == minipkr::NONE ? 0 : k + 1; }

class MiniWriter : public HostFilesFixture {
 protected:
  std::string tool;
  void SetUp() override {
    tool = std::string(ZV2_BINARY_DIR) + "/respack";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "respack not built";
    HostFilesFixture::SetUp();
    for (const minipkr::File& f : Folder()) WriteBytes("stage/" + f.dir + f.name, f.data.data(), f.data.size());
  }
  void TearDown() override {
    if (root.empty()) return;  // skipped before the fixture was set up
    ConfigFile.Clear();
    HostFilesFixture::TearDown();
  }
  // Runs the tool in the stage folder; its exit code, or -1.
  int Run(const std::string& args) {
    std::string cmd = "cd '" + root + "/stage' && '" + tool + "' " + args + " >'" + root + "/tool.log' 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Log() const {
    Bytes b = Read("tool.log");
    return std::string(b.begin(), b.end());
  }
};

// Each file added with its own kind gives the same bytes from both writers,
// whatever the alignment.
TEST_F(MiniWriter, ToolOutputMatchesForFixedKinds) {
  for (uint32_t align : {4u, 1u, 16u, 2048u}) {
    SCOPED_TRACE(align);
    std::string args = "../tool.pkr";
    if (align != 4) args += " /align:" + std::to_string(align);
    for (const minipkr::File& f : Folder()) args += std::string(" /ac:") + KindName(f.kind) + " '" + f.dir + f.name + "'";
    args += " /nosum";
    std::filesystem::remove(root + "/tool.pkr");
    ASSERT_EQ(Run(args), 0) << Log();
    std::vector<minipkr::Stored> table;
    Bytes want = minipkr::Build(Folder(), align, &table);
    Bytes got = Read("tool.pkr");
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "first difference at byte " << i;
    // The folder really holds every case it is meant to.
    for (const minipkr::Stored& s : table) {
      if (s.name == "noise.bin" || s.name == "s.wav" || s.name == "noext") {
        EXPECT_EQ(s.kind, minipkr::NONE) << s.name;
      }
      if (s.name == "tie.txt") {
        EXPECT_EQ(s.kind, minipkr::BYTE_RUNS);
      }
      if (s.name == "empty.dat") {
        EXPECT_EQ(s.storedSize, 0u);
      }
      EXPECT_EQ(s.offset % align, 0u) << s.name;
    }
  }
}

// With the smallest kind chosen per file, and folders given whole.
TEST_F(MiniWriter, ToolOutputMatchesForChosenKinds) {
  ASSERT_EQ(Run("../tool.pkr /c:opt /a audio data /nosum"), 0) << Log();
  std::vector<minipkr::File> files = Folder();
  for (minipkr::File& f : files) f.kind = minipkr::OPT;
  std::vector<minipkr::Stored> table;
  EXPECT_EQ(Read("tool.pkr"), minipkr::Build(files, 4, &table));
  bool seen[4] = {};
  for (const minipkr::Stored& s : table) seen[KindSlot(s.kind)] = true;
  for (bool b : seen) EXPECT_TRUE(b) << "every kind but OPT is chosen for some file";
}

// The game reads every entry, of every kind, back to the file it came from.
TEST_F(MiniWriter, HostFilesReadEveryKindBack) {
  std::vector<minipkr::Stored> table;
  Bytes arc = minipkr::Build(Folder(), 16, &table);
  WriteBytes("all.pkr", arc.data(), arc.size());
  Config_Open();  // no configuration file: the data folder is the program folder
  ASSERT_EQ(PCinit(), 0);
  ASSERT_EQ(std::string(ArchivePath), std::string(ExeFolder) + "\\all.pkr");
  bool kinds[4] = {};
  for (const minipkr::File& f : Folder()) {
    std::string path = f.dir.substr(0, f.dir.size() - 1) + "\\" + f.name;
    SCOPED_TRACE(path);
    int h = PCopen(path.c_str(), PC_READ_GAME);
    ASSERT_GE(h, 0);
    EXPECT_EQ(HostFileTable[h].kind, PC_SLOT_ARCHIVE);
    EXPECT_EQ(PClseek(h, 0, 2), int32_t(f.data.size()));
    EXPECT_EQ(PClseek(h, 0, 0), 0);
    // In pieces, so the position carries from read to read.
    Bytes got;
    uint8_t buf[1000];
    int32_t n;
    while ((n = PCread(h, buf, sizeof buf)) > 0) got.insert(got.end(), buf, buf + n);
    EXPECT_EQ(got, f.data);
    EXPECT_EQ(PCclose(h), 0);
    for (const minipkr::Stored& s : table)
      if (s.dir == f.dir && s.name == f.name) kinds[KindSlot(s.kind)] = true;
  }
  for (bool b : kinds) EXPECT_TRUE(b);
}

}  // namespace
