/*
 * These tests drive the file layer, its pack files and its single global load state against real
 * files that the fixture writes to a host folder. A case writes host files and packs, creates the
 * pack manager if it needs one, then opens and loads by name and checks the bytes, the load state,
 * the logged messages, the open handle count and the heap use. FileIOData and GlobalPREManager are
 * shared globals, so the order of calls within a case matters. Messages pile up until ClearLines,
 * which is why it comes before a check that must see just the newest ones.
 */
#include <cstring>

#include "game/engine/reloc.h"
#include "tests/fileio/fileio_fixture.h"

// Both hashes agree on lower-case input, but only FileIO_HashName folds case. A module name must
// therefore be given in the same case everywhere, while "ABC" and "abc" name the same file.
TEST(FileIOHash, NameHashAndModuleChecksum) {
  EXPECT_EQ(FileIO_HashName("abc"), 0xC982A9EEu);
  EXPECT_EQ(FileIO_HashName("ABC"), 0xC982A9EEu);
  EXPECT_EQ(FileIO_HashName(""), 0xFFFFFFFFu);
  EXPECT_EQ(Reloc_NameChecksum("abc"), 0xC982A9EEu);
  EXPECT_NE(Reloc_NameChecksum("ABC"), 0xC982A9EEu);  // no case change
  EXPECT_EQ(Reloc_NameChecksum(""), 0xFFFFFFFFu);
}

using FileIO = FileIOFixture;

// A pack answers only for names short enough. "abcdefghijk.bin" has 15 characters and comes from
// the pack, while "abcdefghijkl.bin" has 16 and comes from the host although the pack holds it
// too. A .bmp name goes to the host in either case, and for a name in two packs the lower slot
// wins. Host and pack copies carry different text, so each result shows which source was used.
TEST_F(FileIO, PackRulesByNameLengthBitmapAndSlot) {
  // 15 and 16 characters, a bitmap, and a name two packs hold.
  WriteData("abcdefghijk.bin", "host15");
  WriteData("abcdefghijkl.bin", "host16");
  WriteData("title.bmp", "hostbmp");
  WriteData("dup.txt", "hostdup");
  WritePack("one.pre", {{"abcdefghijk.bin", Bytes("pack15")},
                        {"abcdefghijkl.bin", Bytes("pack16")},
                        {"Title.BMP", Bytes("packbmp")},
                        {"dup.txt", Bytes("first")}});
  WritePack("two.pre", {{"dup.txt", Bytes("second")}, {"only2.txt", Bytes("two")}});
  PRE_CreateManager();
  GlobalPREManager->LoadPRE("one.pre", 1);
  GlobalPREManager->LoadPRE("two.pre", 1);
  EXPECT_EQ(GlobalPREManager->IsLoaded("one.pre"), 1);
  EXPECT_EQ(GlobalPREManager->IsLoaded("two.pre"), 1);

  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"abcdefghijk.bin", "pack15"}, {"ABCDEFGHIJK.BIN", "pack15"}, {"abcdefghijkl.bin", "host16"},
      {"title.bmp", "hostbmp"},      {"TITLE.BMP", "hostbmp"},      {"dup.txt", "first"},
      {"only2.txt", "two"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadText(c.name), c.expected) << c.name;

  // Unloading the lower slot lets the other pack answer.
  GlobalPREManager->UnloadPRE("one.pre");
  EXPECT_EQ(LoadText("dup.txt"), "second");
  ClearLines();
  // Unloading a pack that is no longer loaded is reported and otherwise harmless to the handle
  // count.
  GlobalPREManager->UnloadPRE("one.pre");
  EXPECT_TRUE(Saw("PRE file is not loaded"));
  EXPECT_EQ(OpenHandles(), 0);
}

// Loading one pack name repeatedly takes a new slot each time, so a single small pack is enough to
// fill the table. The refused load must leave the slots byte for byte as they were and must not
// keep a buffer on heap 1.
TEST_F(FileIO, SeventeenthPackIsRefused) {
  WritePack("p.pre", {{"x.txt", Bytes("x")}});
  PRE_CreateManager();
  for (int i = 0; i < PRE_SLOTS; ++i) GlobalPREManager->LoadPRE("p.pre", 1);
  PRESlot before[PRE_SLOTS];
  std::memcpy(before, GlobalPREManager->mSlots, sizeof before);
  uint32_t used = HeapUsedBytes[1];
  ClearLines();
  GlobalPREManager->LoadPRE("p.pre", 1);
  EXPECT_TRUE(Saw("out of PREManager slots"));
  EXPECT_EQ(std::memcmp(before, GlobalPREManager->mSlots, sizeof before), 0);
  EXPECT_EQ(HeapUsedBytes[1], used);
  GlobalPREManager->Dump("full");
  EXPECT_TRUE(Saw("Not all slots are empty!!!"));
  // The manager can be deleted while packs are still loaded. The global pointer becomes null, so a
  // second delete finds nothing and only reports it.
  PRE_DeleteManager();
  EXPECT_EQ(GlobalPREManager, nullptr);
  ClearLines();
  PRE_DeleteManager();
  EXPECT_TRUE(Saw("no PRE Manager to delete"));
}

TEST_F(FileIO, PackEntryLoadsWithoutHostRead) {
  WritePack("p.pre", {{"seven.dat", Bytes("1234567")}});
  PRE_CreateManager();
  GlobalPREManager->LoadPRE("p.pre", 1);
  ASSERT_EQ(FileIO_Open("seven.dat"), 7);
  // The open returned the size, 7, from the pack entry, so there is no host handle to read from or
  // close.
  EXPECT_EQ(FileIOData.handle, -1);
  EXPECT_EQ(OpenHandles(), 0);
  alignas(4) char dest[8] = {};
  FileIO_Load(dest);
  // A pack load is finished when FileIO_Load returns, unlike a host load, which stays in the
  // loading state until a further step. The later Sync must cope with having nothing to wait for.
  EXPECT_EQ(FileIO_GetLoadState(), FILEIO_IDLE);
  EXPECT_EQ(std::string(dest, 7), "1234567");
  FileIO_Sync();
  EXPECT_EQ(FileIO_GetLoadState(), FILEIO_IDLE);
  EXPECT_EQ(FileIOData.fromPack, 0);
}

// A pack is a little-endian entry count, then for each entry a zero-terminated name padded to four
// bytes, a four-byte size and the data. The rows break one of these at a time, and the search must
// stop at the buffer's end whatever the count or size says. With a count of 0x7FFFFFFF and the
// single entry "b", looking for "a" has to end after that entry.
TEST_F(FileIO, EmptyAndHostilePacksFindNothing) {
  auto pack = [](std::vector<uint8_t> b) { return b; };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"count 0", pack({0, 0, 0, 0, 'a', 0, 0, 0, 1, 0, 0, 0, 'z', 0, 0, 0})},
      {"negative count", pack({0xFF, 0xFF, 0xFF, 0xFF, 'a', 0, 0, 0, 1, 0, 0, 0, 'z', 0, 0, 0})},
      {"huge count, one entry", pack({0xFF, 0xFF, 0xFF, 0x7F, 'b', 0, 0, 0, 1, 0, 0, 0, 'z', 0, 0, 0})},
      {"name never ends", pack({1, 0, 0, 0, 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a'})},
      {"size past the end", pack({1, 0, 0, 0, 'a', 0, 0, 0, 0xF0, 0xFF, 0xFF, 0x7F, 'z', 0, 0, 0})},
      {"size word cut", pack({1, 0, 0, 0, 'a', 0, 0, 0, 1, 0})},
      {"short header", pack({1, 0})},
  };
  for (const Case& c : cases) {
    // The odd start value shows that a failed search leaves the caller's size untouched.
    int32_t size = -5;
    // Exactly the pack's bytes on the host heap, so a walk past them is caught.
    std::vector<uint8_t> bytes = c.bytes;
    EXPECT_EQ(PRE_FindInBuffer(bytes.data(), uint32_t(bytes.size()), "a", &size), nullptr) << c.what;
    EXPECT_EQ(size, -5) << c.what;
  }
  // The wanted entry comes second, so the walk has to step over another one first. Its data must
  // start at a multiple of four from the pack's beginning.
  std::vector<uint8_t> good = PreWriter_Build({{"b", Bytes("")}, {"a", Bytes("xyz")}});
  int32_t size = 0;
  const uint8_t* p = PRE_FindInBuffer(good.data(), uint32_t(good.size()), "a", &size);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(Text(p, 3), "xyz");
  EXPECT_EQ((p - good.data()) % 4, 0);
}

TEST_F(FileIO, AddBufferTakesOverAPack) {
  std::vector<uint8_t> bytes = PreWriter_Build({{"k.txt", Bytes("kept")}});
  // The block comes from the game heap because the manager keeps using it after AddBuffer. The
  // test does not free it once it is handed over.
  auto* block = static_cast<uint8_t*>(Mem_Alloc(uint32_t(bytes.size()), 1, 1));
  std::memcpy(block, bytes.data(), bytes.size());
  PRE_CreateManager();
  GlobalPREManager->AddBuffer(block, "mine");
  EXPECT_EQ(LoadText("K.TXT"), "kept");
  ClearLines();
  // AddBuffer objects to a name it already holds, whereas LoadPRE accepts the same name again.
  GlobalPREManager->AddBuffer(block, "mine");
  EXPECT_TRUE(Saw("File mine is already loaded"));
  GlobalPREManager->AddBuffer(nullptr, "x");
  EXPECT_TRUE(Saw("No PREBuffer"));
}

TEST_F(FileIO, FiveByteFileShrinksToEightByteBlock) {
  WriteData("five.bin", "12345");
  int32_t size = 0;
  void* p = FileIO_OpenLoad("five.bin", 1, &size);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(size, 5);
  // The block is the size rounded up to four bytes, 5 to 8. Callers must take the length from the
  // size output, since the block size would include three bytes that are not file data.
  EXPECT_EQ(Mem_AllocSize(p), 8u);
  EXPECT_EQ(Text(p, 5), "12345");
  Mem_Free(p);
  EXPECT_EQ(OpenHandles(), 0);
}

// The bytes are in place after the first step, but the handle stays open until the second. A
// caller that stops after FileIO_Load would keep the handle and leave the state at loading.
TEST_F(FileIO, HostLoadTakesTwoSteps) {
  WriteData("two.bin", "abcdefgh");
  ASSERT_EQ(FileIO_Open("two.bin"), 8);
  EXPECT_EQ(OpenHandles(), 1);
  alignas(4) char dest[8] = {};
  FileIO_Load(dest);  // the first step reads
  EXPECT_EQ(std::string(dest, 8), "abcdefgh");
  EXPECT_EQ(FileIO_GetLoadState(), FILEIO_LOADING);
  EXPECT_EQ(OpenHandles(), 1);
  FileIO_Continue();  // the second closes
  EXPECT_EQ(FileIO_GetLoadState(), FILEIO_IDLE);
  EXPECT_EQ(OpenHandles(), 0);
  EXPECT_EQ(FileIO_LoadFailed(), 0);
}

TEST_F(FileIO, MissingFileFailsWithoutHanging) {
  EXPECT_EQ(FileIO_Open("nothere.bin"), -1);
  EXPECT_TRUE(Saw("PClseek failed for nothere.bin"));
  alignas(4) char dest[8] = {};
  // Loading after a failed open must still settle: Sync returns, the state is idle and the failure
  // flag is the only sign that nothing was read.
  FileIO_Load(dest);
  FileIO_Sync();
  EXPECT_EQ(FileIO_LoadFailed(), 1);
  EXPECT_EQ(FileIO_GetLoadState(), FILEIO_IDLE);

  uint32_t used = HeapUsedBytes[1];
  ClearLines();
  EXPECT_EQ(FileIO_OpenLoad("nothere.bin", 1), nullptr);
  EXPECT_TRUE(Saw("Bad Size returned from FileIO_Open"));
  EXPECT_EQ(FileIO_OpenLoad(nullptr, 1), nullptr);
  EXPECT_TRUE(Saw("NULL Name passed to FileIO_OpenLoad"));
  WriteData("empty.bin", "");
  EXPECT_EQ(FileIO_OpenLoad("empty.bin", 1), nullptr);
  EXPECT_EQ(HeapUsedBytes[1], used);

  // A missing pack leaves its slot free.
  PRE_CreateManager();
  // Measured again now that the manager exists, so that whatever it takes for itself is not
  // counted against the failed load.
  used = HeapUsedBytes[1];
  GlobalPREManager->LoadPRE("nopack.pre", 1);
  EXPECT_EQ(GlobalPREManager->IsLoaded("nopack.pre"), 0);
  EXPECT_EQ(GlobalPREManager->mSlots[0].buffer, nullptr);
  EXPECT_EQ(HeapUsedBytes[1], used);
  EXPECT_EQ(OpenHandles(), 0);
}

// 2,000,000 bytes and more are reported, then loaded whole while the arena
// holds them; a file the arena cannot hold ends the game with its message.
TEST_F(FileIO, LargeFileIsReportedAndLoaded) {
  // One byte over the limit, with different first and last bytes so that a load cut short at
  // either end would show.
  std::string big(size_t(FILEIO_MAX_FILE_SIZE) + 1, 'x');
  big[0] = 'a';
  big.back() = 'z';
  WriteData("big.bin", big);
  int32_t size = 0;
  void* p = FileIO_OpenLoad("big.bin", 1, &size);
  EXPECT_TRUE(Saw("Bad Size returned from FileIO_Open"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(size, FILEIO_MAX_FILE_SIZE + 1);
  EXPECT_EQ(Text(p, size), big);
  EXPECT_EQ(OpenHandles(), 0);
  Mem_Free(p);

  ClearLines();
  WriteData("small.bin", "abc");
  p = FileIO_OpenLoad("small.bin", 1, &size);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(Saw("Bad Size returned from FileIO_Open"));
  Mem_Free(p);

  WriteData("huge.bin", std::string(size_t(MEM_ARENA_SIZE) + 4096, 'x'));
  // The exit check runs the statement in a child process, so ending the game there does not end
  // the test run.
  EXPECT_EXIT(FileIO_OpenLoad("huge.bin", 1), ::testing::ExitedWithCode(1), "Out of game memory");
}

TEST_F(FileIO, SubDirectoryAndNamesAreCutToFit) {
  Write("data/skatedit/tex.bmp", "sub");
  FileIO_SetSubDir("skatedit\\");
  EXPECT_STREQ(FileIO_GetSubDir(), "skatedit\\");
  EXPECT_EQ(LoadText("tex.bmp"), "sub");
  EXPECT_EQ(FileIO_Exists("tex.bmp"), 1);
  EXPECT_EQ(FileIO_Exists("none.bmp"), 0);

  ClearLines();
  // The name is cut to leave room for its terminator. A missing backslash is likewise just
  // reported.
  FileIO_SetSubDir("averyveryverylongfolder\\");
  EXPECT_TRUE(Saw("Too many characters in sub directory name"));
  EXPECT_EQ(std::strlen(FileIO_GetSubDir()), size_t(FILEIO_SUBDIR_SIZE - 1));
  FileIO_SetSubDir("noslash");
  EXPECT_TRUE(Saw("Last character in subdir name needs to be a backslash"));
  FileIO_SetSubDir("");

  std::string longName(200, 'q');
  EXPECT_EQ(FileIO_Open(longName.c_str()), -1);
  EXPECT_EQ(std::strlen(FileIOData.currentName), size_t(FILEIO_NAME_SIZE - 1));
  EXPECT_LT(std::strlen(FileIOData.path), size_t(FILEIO_PATH_SIZE));
}

// Ownership by the spooler produces a message, not a refusal: the open and load still run, and the
// bytes arrive in dest.
TEST_F(FileIO, CallsWhileTheSpoolerOwnsAccessAreReported) {
  WriteData("a.bin", "aaaa");
  SpoolerOwnsFileIO = 1;
  FileIO_Open("a.bin");
  EXPECT_TRUE(Saw("Can't call FileIO_Open for a.bin, spooler is using it"));
  alignas(4) char dest[4];
  FileIO_Load(dest);
  EXPECT_TRUE(Saw("Can't call FileIO_Load, spooler is using it"));
  FileIO_Sync();
  EXPECT_TRUE(Saw("Can't call FileIO_Sync, spooler is using it"));
  SpoolerOwnsFileIO = 0;
  EXPECT_EQ(std::string(dest, 4), "aaaa");
}

TEST_F(FileIO, ReopeningBeforeTheLoadEndsKeepsNoHandle) {
  WriteData("a.bin", "aaaa");
  WriteData("b.bin", "bbbb");
  // Twice as many opens as there are handles, so an open that did not release the previous handle
  // would run the table dry before b.bin is tried.
  for (int i = 0; i < 2 * PC_MAX_HANDLES; ++i) FileIO_Open("a.bin");
  EXPECT_LE(OpenHandles(), 1);
  EXPECT_EQ(LoadText("b.bin"), "bbbb");
  EXPECT_EQ(OpenHandles(), 0);
}

TEST_F(FileIO, DemoPackFromTheContentTool) {
  // The pack is written by the content tool and read by the game's manager, so the two must agree
  // on the format.
  DemoContext ctx{root, root};
  ASSERT_TRUE(PreWriter_WriteDemo(ctx));
  PRE_CreateManager();
  GlobalPREManager->LoadPRE("demo.pre", 1);
  ASSERT_EQ(GlobalPREManager->IsLoaded("demo.pre"), 1);
  EXPECT_EQ(LoadText("PACKINFO.TXT"), "Zorvane2 demo data pack\r\n");
  EXPECT_EQ(FileIO_Open("frontend.dat"), 5);
  EXPECT_EQ(FileIOData.fromPack, 1);
  // This file was opened but never loaded, so it is closed explicitly.
  FileIO_Close();
}
