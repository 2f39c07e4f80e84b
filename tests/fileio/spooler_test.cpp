/*
 * These tests follow the spooler, which loads a list of files in the background of a running
 * screen. Files are added, Start takes hold of file access, each Update completes one file, and
 * access is given back when the list is done or paused. Finished buffers stay with the spooler
 * until one is taken or the spooler frees them. The last test covers the separate function that
 * works out a loading order around a starting index.
 */
#include "tests/fileio/fileio_fixture.h"

using SpoolerTest = FileIOFixture;

// Only ".PSX" and ".psx" make a model entry, and its extension is then dropped from the stored
// name; ".Psx" or the no-processing flag keeps the file plain. Stored names are cut to 18
// characters. Lookups compare with the stored form, so a model is found as "level", not
// "level.PSX".
TEST_F(SpoolerTest, KindsAndNamesOfListedFiles) {
  Spooler_Create();
  Spooler& s = *GlobalSpooler;
  struct Case {
    const char* name;
    int32_t noProcessing;
    uint32_t kind;
    const char* stored;
  } cases[] = {
      {"level.PSX", 0, SPOOL_KIND_MODEL, "level"},
      {"level2.psx", 0, SPOOL_KIND_MODEL, "level2"},
      {"level3.psx", 1, SPOOL_KIND_PLAIN, "level3.psx"},
      {"level4.Psx", 0, SPOOL_KIND_PLAIN, "level4.Psx"},
      {"a23456789012345678901.bin", 0, SPOOL_KIND_PLAIN, "a23456789012345678"},
  };
  for (const Case& c : cases) {
    int32_t i = s.AddFile(c.name, c.noProcessing, 1, -1);
    ASSERT_GE(i, 0);
    EXPECT_EQ(s.mEntries[i].kind, c.kind) << c.name;
    EXPECT_STREQ(s.mEntries[i].name, c.stored) << c.name;
    EXPECT_TRUE(s.HasFile(c.stored));
  }
  ClearLines();
  s.AddFile("noext", 0, 1, -1);
  EXPECT_TRUE(Saw("irregular file name noext"));
  s.AddFile("x.bin", 0, 7, -1);
  EXPECT_TRUE(Saw("Unrecognized heap"));
}

// AddFile returns the entry's index and accepts the same name repeatedly. Once the table is full
// it returns -1 and leaves the count alone.
TEST_F(SpoolerTest, SixtyFifthFileIsNotAdded) {
  Spooler_Create();
  for (int i = 0; i < SPOOLER_MAX_FILES; ++i) EXPECT_EQ(GlobalSpooler->AddFile("f.bin", 0, 1, -1), i);
  EXPECT_EQ(GlobalSpooler->AddFile("g.bin", 0, 1, -1), -1);
  EXPECT_TRUE(Saw("Too many spooled items"));
  EXPECT_EQ(GlobalSpooler->mCount, SPOOLER_MAX_FILES);
  EXPECT_FALSE(GlobalSpooler->HasFile("g.bin"));
}

TEST_F(SpoolerTest, LoadsInOrderAndHandsBuffersOver) {
  WriteData("a.bin", "AAAA");
  WriteData("b.bin", "BBBBBB");
  WriteData("c.bin", "CC");
  // Taken before the spooler exists, so the last check covers the spooler itself as well as its
  // buffers.
  uint32_t used = HeapUsedBytes[1];
  Spooler_Create();
  Spooler& s = *GlobalSpooler;
  for (const char* n : {"a.bin", "b.bin", "c.bin"}) s.AddFile(n, 0, 1, -1);
  EXPECT_FALSE(s.IsDone());
  s.Start();
  EXPECT_EQ(s.mState, SPOOLER_LOADING);
  EXPECT_EQ(SpoolerOwnsFileIO, 1u);
  // One file completes per update, in listed order.
  const char* names[] = {"a.bin", "b.bin", "c.bin"};
  for (int step = 0; step < 3; ++step) {
    s.Update();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.IsLoaded(i), i <= step) << "step " << step << " file " << i;
  }
  EXPECT_TRUE(s.IsDone());
  EXPECT_EQ(s.mState, SPOOLER_IDLE);
  EXPECT_EQ(SpoolerOwnsFileIO, 0u);
  EXPECT_TRUE(s.IsFileLoaded(names[1]));
  // Taking a buffer passes ownership to the caller, who must free it. The entry then no longer
  // counts as loaded, so a second take gives null.
  uint8_t* b = s.TakeFileBuffer("b.bin");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Text(b, 6), "BBBBBB");
  ClearLines();
  EXPECT_FALSE(s.IsFileLoaded("b.bin"));
  EXPECT_TRUE(Saw("file b.bin not in spool queue"));
  EXPECT_EQ(s.TakeFileBuffer("b.bin"), nullptr);
  EXPECT_TRUE(Saw("file b.bin not available for consumption"));
  Mem_Free(b);
  // The buffers not taken are freed with the spooler.
  Spooler_Destroy();
  EXPECT_EQ(HeapUsedBytes[1], used);
  EXPECT_EQ(OpenHandles(), 0);
}

// The last argument is a minimum block size, with -1 for none. A pad equal to the file size is
// fine, a smaller one is reported and the block still holds the whole file, and a larger one
// enlarges the block. A missing file is reported and skipped, so the entry after it still loads.
TEST_F(SpoolerTest, PadSizesAndMissingFiles) {
  WriteData("eight.bin", "12345678");
  Spooler_Create();
  Spooler& s = *GlobalSpooler;
  int32_t same = s.AddFile("eight.bin", 0, 1, 8);
  int32_t small = s.AddFile("eight.bin", 0, 1, 4);
  int32_t missing = s.AddFile("gone.bin", 0, 1, -1);
  int32_t large = s.AddFile("eight.bin", 0, 1, 64);
  ClearLines();
  s.Start();
  EXPECT_FALSE(Saw("Specified pad size"));
  // The loop is bounded so that a spooler that got stuck would fail the next check instead of
  // hanging the run.
  for (int i = 0; i < 10 && !s.IsDone(); ++i) s.Update();
  EXPECT_TRUE(s.IsDone());
  EXPECT_EQ(s.mState, SPOOLER_IDLE);
  EXPECT_TRUE(Saw("Specified pad size is smaller than actual file size for eight.bin"));
  EXPECT_TRUE(Saw("file gone.bin not found"));
  EXPECT_TRUE(s.IsLoaded(same));
  EXPECT_TRUE(s.IsLoaded(small));
  EXPECT_FALSE(s.IsLoaded(missing));
  EXPECT_TRUE(s.IsLoaded(large));
  EXPECT_GE(Mem_AllocSize(s.mEntries[same].buffer), 8u);
  EXPECT_GE(Mem_AllocSize(s.mEntries[small].buffer), 8u);  // never smaller than the file
  EXPECT_GE(Mem_AllocSize(s.mEntries[large].buffer), 64u);
  EXPECT_EQ(Text(s.mEntries[small].buffer, 8), "12345678");
  EXPECT_EQ(SpoolerOwnsFileIO, 0u);
}

TEST_F(SpoolerTest, FinishCurrentPausesOrEnds) {
  WriteData("a.bin", "aaaa");
  WriteData("b.bin", "bbbb");
  Spooler_Create();
  Spooler& s = *GlobalSpooler;
  s.AddFile("a.bin", 0, 1, -1);
  s.AddFile("b.bin", 0, 1, -1);
  s.Start();
  // The file in progress is completed first. With b.bin still waiting the spooler pauses and gives
  // up file access; after Resume the same call completes the last file and ends in idle.
  s.FinishCurrent();
  EXPECT_EQ(s.mState, SPOOLER_PAUSED);
  EXPECT_EQ(SpoolerOwnsFileIO, 0u);
  EXPECT_TRUE(s.IsLoaded(0));
  EXPECT_FALSE(s.IsLoaded(1));
  // File access is free for the screen while paused.
  WriteData("own.bin", "own!");
  EXPECT_EQ(LoadText("own.bin"), "own!");
  s.FinishCurrent();  // nothing pending while paused
  EXPECT_FALSE(s.IsLoaded(1));
  s.Resume();
  EXPECT_EQ(s.mState, SPOOLER_LOADING);
  s.FinishCurrent();
  EXPECT_EQ(s.mState, SPOOLER_IDLE);
  EXPECT_TRUE(s.IsLoaded(1));
  s.KillAll();
  EXPECT_EQ(s.mCount, 0);
  EXPECT_EQ(OpenHandles(), 0);
}

TEST_F(SpoolerTest, KillAllWhileLoadingFinishesAndFrees) {
  WriteData("a.bin", "aaaa");
  Spooler_Create();
  // Taken after creation this time, because KillAll empties the list but keeps the spooler itself.
  uint32_t used = HeapUsedBytes[1];
  GlobalSpooler->AddFile("a.bin", 0, 1, -1);
  GlobalSpooler->AddFile("a.bin", 0, 1, -1);
  GlobalSpooler->Start();
  GlobalSpooler->KillAll();
  EXPECT_EQ(GlobalSpooler->mState, SPOOLER_IDLE);
  EXPECT_EQ(SpoolerOwnsFileIO, 0u);
  EXPECT_EQ(HeapUsedBytes[1], used);
  EXPECT_EQ(OpenHandles(), 0);
  ClearLines();
  Spooler_Create();
  EXPECT_TRUE(Saw("Spool Manager already created"));
  delete GlobalSpooler;  // the second one; the first leaks by design of the call
  GlobalSpooler = nullptr;
}

// The order spreads out from the start, next index before previous, wrapping at both ends. For 5
// and 0 it is 0, then 1 and 4, then 2 and 3. With an even count the last step meets the same index
// from both sides and writes it once: 4 and 2 give 2, 3, 1, 0.
TEST(SpoolerOrder, NeighbourOrder) {
  struct Case {
    int32_t n, start;
    std::vector<int32_t> order;
  } cases[] = {
      {5, 0, {0, 1, 4, 2, 3}},
      {4, 2, {2, 3, 1, 0}},
      {1, 0, {0}},
      {6, 5, {5, 0, 4, 1, 3, 2}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> out(size_t(c.n) + 1, -7);
    Spooler_BuildNeighbourOrder(out.data(), c.n, c.start);
    std::vector<int32_t> want = c.order;
    want.push_back(-7);  // nothing written past n
    EXPECT_EQ(out, want) << c.n << "," << c.start;
  }
}
