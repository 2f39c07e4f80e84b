/*
 * Exercises the host file calls (open, seek, read, write, create, delete, list) on a small archive
 * and loose files built anew for each test. SetUp packs entries of several stored kinds, spoils
 * one of them and adds loose files beside the archive. The tests then open files by game path and
 * compare the handle number, the slot kind in HostFileTable, the bytes and the debug text.
 * Handles, paths and the cached archive directory are global state, which the base fixture resets
 * around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/config/config.h"
#include "pc/files/pcfile.h"
#include "pc/files/pkr.h"
#include "pc/platform/filemap.h"
#include "tests/files/files_fixture.h"
#include "tools/content/pkr_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

class HostFiles : public HostFilesFixture {
 protected:
  void SetUp() override {
    HostFilesFixture::SetUp();
    Bytes arc = pkrw::Build({
        {"DATA/", "x.bin", Text("archive copy"), pkrw::KIND_NONE},
        {"data/", "runs.bin", Bytes(600, 3), pkrw::KIND_BYTES},
        {"data/", "words.bin", Bytes(90000, 4), pkrw::KIND_WORDS},
        {"data/", "zl.bin", Bytes(4000, 5), pkrw::KIND_ZLIB},
        {"data/", "bad.bin", Bytes(4000, 6), pkrw::KIND_ZLIB},
    });
    // Damage bad.bin's zlib stream: the data-folder copy must serve it.
    PkrResRecord rec;
    // The archive goes to disk intact first, so that the reader itself can tell where bad.bin
    // lies. The offset it gives counts from the start of the file and therefore indexes arc
    // directly.
    WriteBytes("all.pkr", arc.data(), arc.size());
    ASSERT_EQ(Pkr_FindResource(ArchivePath, "data/", "bad.bin", &rec), 0);
    // Only a byte of the stored data changes. The directory record stays as it was, so the entry
    // is still found and the trouble appears when its data is unpacked.
    arc[rec.offset + 3] ^= 0xFF;
    WriteBytes("all.pkr", arc.data(), arc.size());
    // The lookup above may have left the directory of the first archive cached; closing it makes
    // the next open read the rewritten file.
    Pkr_CloseDirectory();
    Write("data/bad.bin", "loose bad");
    Write("data/Loose.TXT", "loose file");
  }
  // Reads from the current position in a single call. The buffer exceeds the largest entry, 90000
  // bytes, and an error result becomes an empty vector.
  Bytes ReadAll(int h) {
    Bytes out(200000);
    int n = PCread(h, out.data(), int(out.size()));
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
  }
};

}  // namespace

TEST_F(HostFiles, GameFilesComeFromTheArchiveFirstThenTheDataFolder) {
  struct Case {
    const char* path;
    int8_t kind;
    Bytes want;
  } cases[] = {
      {"data\\X.BIN", PC_SLOT_ARCHIVE, Text("archive copy")},
      {"Data\\runs.bin", PC_SLOT_ARCHIVE, Bytes(600, 3)},
      {"data\\WORDS.bin", PC_SLOT_ARCHIVE, Bytes(90000, 4)},
      {"data\\zl.bin", PC_SLOT_ARCHIVE, Bytes(4000, 5)},
      {"data\\bad.bin", PC_SLOT_HOST, Text("loose bad")},
      {"data\\loose.txt", PC_SLOT_HOST, Text("loose file")},
  };
  // The spoiled bad.bin must already come back as a host slot here, so the fallback to the loose
  // copy is settled in PCopen and not at the first read.
  for (const Case& c : cases) {
    int h = PCopen(c.path, PC_READ_GAME);
    ASSERT_GE(h, 0) << c.path;
    EXPECT_EQ(HostFileTable[h].kind, c.kind) << c.path;
    // A seek answers the new position, so origin 2 with offset 0 yields the file size. Without the
    // seek back to 0, ReadAll would start at the end and get nothing.
    EXPECT_EQ(PClseek(h, 0, 2), int(c.want.size())) << c.path;
    EXPECT_EQ(PClseek(h, 0, 0), 0) << c.path;
    EXPECT_EQ(ReadAll(h), c.want) << c.path;
    EXPECT_EQ(PCclose(h), 0);
  }
  DebugCapture cap;
  EXPECT_EQ(PCopen("data\\foo.bin", PC_READ_GAME), -1);
  EXPECT_TRUE(cap.Saw("\t\tPCopen of data\\foo.bin failed\r\n"));
  // Starting a new capture empties the shared list, so the foo.bin message above does not count.
  // Misses in these three folders must fail without any debug line.
  DebugCapture quiet;
  EXPECT_EQ(PCopen("NewTex\\1234ABCD.PVR", PC_READ_GAME), -1);
  EXPECT_EQ(PCopen("newbmp\\x.bmp", PC_READ_GAME), -1);
  EXPECT_EQ(PCopen("music\\QEV01.ogg", PC_READ_GAME), -1);
  EXPECT_TRUE(DebugCapture::Lines().empty());
  PkrResRecord rec;
  EXPECT_EQ(PCfile_FindInArchive("DATA\\ZL.BIN", &rec), 0);
  EXPECT_EQ(rec.size, 4000u);
  // This lookup covers the archive alone: loose.txt opens through PCopen above, yet is not found
  // here.
  EXPECT_EQ(PCfile_FindInArchive("data\\loose.txt", &rec), -1);
  EXPECT_EQ(PCfile_FindInArchive("data\\zl.bin", nullptr), -1);
}

TEST_F(HostFiles, ArchiveHandleSeekReadAndWrite) {
  int h = PCopen("data\\x.bin", PC_READ_GAME);
  ASSERT_GE(h, 0);
  const int size = 12;
  char buf[100];
  // Ten back from the end of 12 is position 2, which skips "ar" and leaves "chive copy".
  EXPECT_EQ(PClseek(h, -10, 2), size - 10);
  EXPECT_EQ(PCread(h, buf, 100), 10);
  EXPECT_EQ(std::string(buf, 10), "chive copy");
  EXPECT_EQ(PCread(h, buf, 100), 0);
  // Moving past the end is allowed and gives 12 + 5 = 17; a read there answers 0 bytes, not an
  // error.
  EXPECT_EQ(PClseek(h, 5, 2), size + 5);
  EXPECT_EQ(PCread(h, buf, 1), 0);
  EXPECT_EQ(PClseek(h, -100, 0), size + 5);  // before the start: refused
  EXPECT_EQ(PClseek(h, 2, 0), 2);
  EXPECT_EQ(PClseek(h, 3, 1), 5);
  // Origin 9 is none of the three known ones, so the position stays at 5.
  EXPECT_EQ(PClseek(h, 1, 9), 5);
  DebugCapture cap;
  // A refused write answers 0 rather than the -1 of a bad handle; the full read below shows that
  // the data is untouched.
  EXPECT_EQ(PCwrite(h, "zz", 2), 0);
  EXPECT_TRUE(cap.Saw("PKRFILES are read only"));
  EXPECT_EQ(PClseek(h, 0, 0), 0);
  EXPECT_EQ(ReadAll(h), Text("archive copy"));
  EXPECT_EQ(PCfile_GetArchiveOffset(h), HostFileTable[h].archiveOffset);
  EXPECT_NE(PCfile_GetArchiveOffset(h), 0u);
  EXPECT_EQ(PCclose(h), 0);
  EXPECT_EQ(PCclose(h), -1);
}

TEST_F(HostFiles, BadHandlesReport) {
  struct Case {
    int (*call)(int);
    const char* text;
  } cases[] = {
      {[](int h) { return PClseek(h, 0, 0); }, "\t\tPClseek with fd = -1\r\n"},
      {[](int h) { char b; return PCread(h, &b, 1); }, "\t\tPCread with fd = -1\r\n"},
      {[](int h) { return PCwrite(h, "b", 1); }, "\t\tPCwrite with fd = -1\r\n"},
      {[](int h) { return PCclose(h); }, "\t\tPCclose with fd = -1\r\n"},
  };
  // Handle 3 is a slot that is merely free, while -1 is no index at all. The expected text says -1
  // for each of them, whatever number was passed.
  for (const Case& c : cases)
    for (int h : {-1, 3, 10, 99}) {
      DebugCapture cap;
      EXPECT_EQ(c.call(h), -1);
      EXPECT_TRUE(cap.Saw(c.text)) << c.text << h;
    }
}

TEST_F(HostFiles, TenHandlesAtMost) {
  int hs[PC_MAX_HANDLES];
  // Archive and loose files alternate to show that both draw on the same table, and that the
  // lowest free slot is handed out first.
  for (int i = 0; i < PC_MAX_HANDLES; ++i) {
    hs[i] = PCopen(i % 2 ? "data\\x.bin" : "data\\loose.txt", PC_READ_GAME);
    EXPECT_EQ(hs[i], i);
  }
  DebugCapture cap;
  // Running out of slots is silent, unlike a missing file, which leaves a debug line.
  EXPECT_EQ(PCopen("data\\x.bin", PC_READ_GAME), -1);
  EXPECT_EQ(PCcreate("new.sav"), -1);
  EXPECT_EQ(PCfile_AllocHandle(), -1);
  EXPECT_TRUE(DebugCapture::Lines().empty());
  EXPECT_EQ(PCclose(hs[4]), 0);
  // Slot 4 is the only one free, so the next open has to reuse it.
  EXPECT_EQ(PCopen("data\\x.bin", PC_READ_GAME), 4);
}

TEST_F(HostFiles, CreateAppendsAndModesOpenInTheProgramFolder) {
  Write("keep.sav", "old");
  int h = PCcreate("KEEP.SAV");
  ASSERT_GE(h, 0);
  // The seek to the start does not move the write: a handle from PCcreate adds at the end, which
  // gives "oldnew".
  EXPECT_EQ(PClseek(h, 0, 0), 0);
  EXPECT_EQ(PCwrite(h, "new", 3), 3);
  EXPECT_EQ(PCclose(h), 0);
  EXPECT_EQ(Read("keep.sav"), Text("oldnew"));
  // PC_UPDATE needs an existing file, whereas PC_APPEND below creates it.
  EXPECT_EQ(PCopen("absent.sav", PC_UPDATE), -1);
  h = PCopen("absent.sav", PC_APPEND);
  ASSERT_GE(h, 0);
  PCclose(h);
  EXPECT_TRUE(Exists("absent.sav"));
  h = PCopen("keep.sav", PC_UPDATE);
  ASSERT_GE(h, 0);
  EXPECT_EQ(PClseek(h, 0, 2), 6);
  PCclose(h);
  EXPECT_EQ(PCopen("keep.sav", 3), -1);
  // Nonzero means deleted and 0 means there was nothing to delete, the reverse of Card_DeleteFile,
  // which answers 0 on success.
  EXPECT_NE(PCfile_Delete("Keep.sav"), 0);
  EXPECT_FALSE(Exists("keep.sav"));
  EXPECT_EQ(PCfile_Delete("keep.sav"), 0);
  // Paths that do not fit a path buffer fail instead of being cut.
  EXPECT_EQ(PCopen(std::string(300, 'a').c_str(), PC_APPEND), -1);
}

TEST_F(HostFiles, InitClosesWhatIsOpenAndSetsThePaths) {
  Config_Open();  // no configuration file here: the install folders fall back
  int a = PCopen("data\\x.bin", PC_READ_GAME);
  int b = PCopen("data\\loose.txt", PC_READ_GAME);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  // Both handles are left open on purpose, because PCinit itself has to free their slots.
  EXPECT_EQ(PCinit(), 0);
  for (const HostFileSlot& s : HostFileTable) EXPECT_EQ(s.kind, PC_SLOT_FREE);
  EXPECT_STREQ(DataPath, ExeFolder);
  EXPECT_EQ(std::string(ArchivePath), std::string(ExeFolder) + "\\all.pkr");
  EXPECT_STREQ(Pkr_CachedName(), ArchivePath);
  EXPECT_EQ(PCinit(), 0);
  int h = PCopen("data\\x.bin", PC_READ_GAME);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(HostFileTable[h].kind, PC_SLOT_ARCHIVE);
  // No sum is pinned, as an archive built by the test has no fixed sum to match. The check passes
  // despite the spoiled bad.bin, so it does not require every entry to unpack.
  Pkr_SetSumPin(0, 0);
  EXPECT_TRUE(PKR_VerifyArchive());
  PCfile_Shutdown();
  EXPECT_STREQ(Pkr_CachedName(), "");
}

TEST_F(HostFiles, ListFilesCountsAndNeverPassesTheStorage) {
  const char* pattern = "*.prk";
  std::string none = Game("nothing\\*.prk");
  // The result is one more than the number of names stored: 1 for no match, 4 for three names and
  // 5 for a full list of four.
  EXPECT_EQ(Win_ListFiles(none.c_str(), nullptr, 10, nullptr, 0), 1);
  for (const char* n : {"a.prk", "B.PRK", "c.Prk", "skip.txt"}) Write(n, "p");
  std::vector<char> storage(10 * PC_LIST_NAME_SIZE);
  char* names[10] = {};
  std::string pat = Game(pattern);
  EXPECT_EQ(Win_ListFiles(pat.c_str(), names, 10, storage.data(), 0), 4);
  // Matching ignores case but the order does not: "B" sorts before "a" by character code.
  EXPECT_STREQ(names[0], "B.PRK");
  EXPECT_STREQ(names[1], "a.prk");
  EXPECT_STREQ(names[2], "c.Prk");
  // Long names (31 characters or more) take no place of their own.
  for (int i = 0; i < 12; ++i) Write(std::string(40, char('k' + i)) + ".prk", "p");
  for (int i = 0; i < 6; ++i) Write("p" + std::to_string(i) + ".prk", "p");
  // Nine short names now compete for four places. The 64 extra bytes filled with 'G' reveal any
  // write beyond the room for those four.
  std::vector<char> small(4 * PC_LIST_NAME_SIZE + 64, 'G');
  char* four[4] = {};
  EXPECT_EQ(Win_ListFiles(pat.c_str(), four, 4, small.data(), 1), 5);
  for (size_t i = 4 * PC_LIST_NAME_SIZE; i < small.size(); ++i) ASSERT_EQ(small[i], 'G');
  for (char* n : four) EXPECT_LT(std::strlen(n), 31u);
}

TEST_F(HostFiles, OnlyRegularFilesOpen) {
  // A FIFO (which would block an open until a writer came), a folder and a
  // device, each where a game file, a save and the configuration belong:
  // every one answers as missing, at once.
  std::filesystem::create_directories(std::filesystem::path(root) / "data");
  struct Case {
    const char* what;
    std::string make;
  } cases[] = {
      {"fifo", "mkfifo '%s'"},
      {"folder", "mkdir '%s'"},
      {"device", "ln -s /dev/zero '%s'"},
  };
  for (const Case& c : cases) {
    for (const char* rel : {"data/y.bin", "x.sav", "ZV2_OPT.CFG", "arc.pkr"}) {
      const std::string path = (std::filesystem::path(root) / rel).string();
      std::string cmd = c.make;
      cmd.replace(cmd.find("%s"), 2, path);
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    // The objects made above occupy these paths, so even the modes that would create a missing
    // file must refuse.
    EXPECT_EQ(PCopen("data\\y.bin", PC_READ_GAME), -1) << c.what;
    EXPECT_EQ(PCopen("x.sav", PC_UPDATE), -1) << c.what;
    EXPECT_EQ(PCopen("x.sav", PC_APPEND), -1) << c.what;
    EXPECT_EQ(PCcreate("x.sav"), -1) << c.what;
    EXPECT_EQ(Win_FileExists(ExeFolder, "x.sav"), 0) << c.what;
    EXPECT_FALSE(CIniFile().Load(Game("ZV2_OPT.CFG").c_str())) << c.what;
    HostFileMapping m;
    EXPECT_FALSE(HostFileMap_Open((std::filesystem::path(root) / "arc.pkr").string(), &m)) << c.what;
    Pkr_SetSumPin(4096, 0);
    EXPECT_FALSE(Pkr_VerifyFile(Game("arc.pkr").c_str())) << c.what;
    // The fixture does not reset the pin, so it is put back here.
    Pkr_SetSumPin(0, 0);
    // A refused open must also give its slot back; a leak would show in this loop.
    for (int i = 0; i < PC_MAX_HANDLES; ++i) EXPECT_EQ(HostFileTable[i].kind, PC_SLOT_FREE) << c.what;
    // The names must be free again before the next kind is made. For the device only the link
    // goes, not its target.
    for (const char* rel : {"data/y.bin", "x.sav", "ZV2_OPT.CFG", "arc.pkr"}) std::filesystem::remove(std::filesystem::path(root) / rel);
  }
}

TEST_F(HostFiles, AskingWhetherAGameFileOpensAgreesWithOpeningIt) {
  const char* paths[] = {"data\\X.BIN", "data\\bad.bin", "data\\LOOSE.txt", "data\\foo.bin", "data", "NewTex\\1.PVR", ""};
  for (const char* p : paths) {
    DebugCapture asked;
    const int32_t can = PCfile_CanOpenGame(p);
    // Copied now, since the next capture clears the shared list.
    const std::vector<std::string> askedLines = DebugCapture::Lines();
    DebugCapture opened;
    const int h = PCopen(p, PC_READ_GAME);
    EXPECT_EQ(can, h >= 0 ? 1 : 0) << p;
    EXPECT_EQ(askedLines, DebugCapture::Lines()) << p;
    if (h >= 0) PCclose(h);
    // PCfile_AllocHandle finds a free slot without taking it, so 0 on every round means that
    // neither call left a handle behind.
    EXPECT_EQ(PCfile_AllocHandle(), 0) << "nothing is kept open: " << p;
  }
  // With every handle taken, nothing opens.
  int hs[PC_MAX_HANDLES];
  for (int& h : hs) h = PCopen("data\\x.bin", PC_READ_GAME);
  // The file is there, but opening it would need a slot, so the answer has to be no until the
  // handles are closed.
  EXPECT_EQ(PCfile_CanOpenGame("data\\loose.txt"), 0);
  for (int h : hs) PCclose(h);
  EXPECT_EQ(PCfile_CanOpenGame("data\\loose.txt"), 1);
}
