// The spool queue, regions, environments and shared texture records.
#include "tests/models/models_fixture.h"

using Spool = ModelsFixture;

// Follows regions from request to release. A request claims a region and a queue entry at once,
// and loading then proceeds as the queue and file I/O are run, either frame by frame with Frames
// or to the end with Spool_Sync. The tests check the state in between, then the lists and counts
// that regions share: texture records, palettes, environment slots and sequences. Clearing a
// region has to undo its part in each of these without harming the regions still loaded.
TEST_F(Spool, QueuedFileLoadsOverThreeFrames) {
  WriteModel("alpha", Small(0x11));
  const int32_t r = Spool_PSX("alpha", 0, 0, 1);
  ASSERT_GE(r, 0);
  EXPECT_EQ(SpoolRegions[r].state, SPOOL_STATE_LOADING);
  Spool_ProcessQueue();  // open and start the read
  FileIO_Continue();
  EXPECT_EQ(SpoolRegions[r].state, SPOOL_STATE_LOADING);
  Spool_ProcessQueue();  // the read has ended
  FileIO_Continue();
  EXPECT_EQ(SpoolRegions[r].state, SPOOL_STATE_LOADING);
  Spool_ProcessQueue();  // process
  EXPECT_EQ(SpoolRegions[r].state, SPOOL_STATE_PROCESSED);
  EXPECT_EQ(Spool_ModelCount(r), 1u);
  EXPECT_EQ(SpoolRegions[r].itemCount, 1u);
  EXPECT_EQ(Spool_GetModel(0xAB000001u, r), 0);
  EXPECT_EQ(Spool_GetItemModel(&SpoolRegions[r].items[0]), Spool_ModelAt(r, 0));
  EXPECT_EQ(QueuedEntries(), 0);
}

TEST_F(Spool, LoadedOrQueuedFileIsNotQueuedAgain) {
  WriteModel("alpha", Small(0x11));
  const int32_t r = Spool_PSX("alpha", 0, 0, 1);
  EXPECT_EQ(Spool_PSX("alpha", 0, 0, 1), r);
  EXPECT_EQ(Spool_PSX("ALPHA", 0, 0, 1), r);  // both lookups ignore case
  // Three requests share one entry, so the file is read once.
  EXPECT_EQ(QueuedEntries(), 1);
  Spool_Sync();
  EXPECT_EQ(Spool_PSX("Alpha", 0, 0, 1), r);
  EXPECT_EQ(QueuedEntries(), 0);
  EXPECT_EQ(Used(), 1);
}

TEST_F(Spool, TwentyFirstRegionFailsAndLongNamesAreCut) {
  for (int i = 0; i < MAXPSXS; i++) {
    const std::string n = "f" + std::to_string(i);
    Write("data/" + n + ".psx", "raw bytes");
    ASSERT_GE(Spool_PSX(n.c_str(), 2, 0, 1), 0) << i;
    if (i % 10 == 9) Spool_Sync();  // keep the 20-entry queue from filling
  }
  // Every region holds a name although the queue is empty, so it is the region table that refuses
  // this file.
  EXPECT_EQ(Spool_PSX("extra", 0, 0, 1), -1);
  EXPECT_TRUE(Saw("Too many PSX files loaded, increase MAXPSXS in spool.h"));
  Spool_Sync();
  Spool_ClearAll();
  const int32_t r = Spool_PSX("abcdefghij", 0, 0, 1);
  ASSERT_GE(r, 0);
  EXPECT_TRUE(Saw("File name too long in Spool_PSX"));
  // Names are cut to eight characters; the queue entry adds the extension to the cut name, so that
  // is the file looked for.
  EXPECT_STREQ(SpoolRegions[r].name, "abcdefgh");
  EXPECT_STREQ(SpoolQueue[SpoolQueueHead].name, "abcdefgh.psx");
}

TEST_F(Spool, QueueOverflowRefusesWithoutOverwriting) {
  // The test never runs the queue, so these names need no files behind them.
  for (int i = 0; i < SPOOL_QUEUE_SIZE; i++) ASSERT_GE(Spool_PSX(("q" + std::to_string(i)).c_str(), 2, 0, 1), 0);
  // 20 regions and 20 entries are all taken now; clear two regions' names so
  // that only the queue is full.
  const std::string first = SpoolQueue[0].name;
  SpoolRegions[18].name[0] = 0;
  EXPECT_EQ(Spool_PSX("late", 0, 0, 1), -1);
  EXPECT_TRUE(Saw("Spool queue overflow"));
  // With every entry waiting, one more write would replace a pending request. The name taken
  // before the call shows that entry 0 was left alone.
  EXPECT_EQ(SpoolQueue[0].name, first);
  EXPECT_EQ(SpoolRegions[18].name[0], 0);  // no region was claimed
}

TEST_F(Spool, SharedTextureRecordOutlivesTheFirstFile) {
  WriteModel("one", Small(0x5151, 0x7001));
  WriteModel("two", Small(0x5151, 0x7002));
  const int32_t a = Spool_PSX("one", 0, 0, 1);
  const int32_t b = Spool_PSX("two", 0, 0, 1);
  Spool_Sync();
  TextureRecord* rec = Spool_FindTexture(0x5151);
  ASSERT_NE(rec, nullptr);
  // Both files name checksum 0x5151, so they share one record, counted once for each region.
  EXPECT_EQ(rec->usage, 2);
  EXPECT_EQ(rec->loaded, 1);
  // Entry 0 of the list is the count. Loading replaces the checksums behind it with references to
  // the records.
  EXPECT_EQ(GameMem_Ptr<TextureRecord>(SpoolRegions[b].textureList[1]), rec);
  ClearRegion(a, 1, 0);
  ASSERT_EQ(Spool_FindTexture(0x5151), rec);
  EXPECT_EQ(rec->usage, 1);
  EXPECT_EQ(rec->loaded, 1);
  // The texture's texels and its palette's colours are their own, not the freed image's.
  const D3DTexture* tex = Tex_OwnerTexture(rec);
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->width, 8);
  ASSERT_NE(tex->pixels, nullptr);
  EXPECT_FALSE(GameMem_Contains(tex->pixels, 1));
  // Two 4-bit texels of value 3 share a byte.
  EXPECT_EQ(tex->pixels[0], 0x33);
  PaletteRecord* pal = GameMem_Ptr<PaletteRecord>(rec->palette);
  ASSERT_NE(pal, nullptr);
  EXPECT_NE(pal->ownedColours, nullptr);
  uint16_t colours[16];
  Pal_GetColours(pal, colours);
  // 0x1234 from the file with the top bit set at load.
  EXPECT_EQ(colours[0], 0x9234);
  ClearRegion(b, 1, 0);
  EXPECT_EQ(Spool_FindTexture(0x5151), nullptr);
  EXPECT_EQ(PaletteList, nullptr);
  EXPECT_EQ(TextureMemory, 0);
}

TEST_F(Spool, ThreeEnvironmentsReplaceTheNamedSlot) {
  WriteModel("enva", Small(0x21));
  WriteModel("envb", Small(0x22));
  WriteModel("envc", Small(0x23));
  const int32_t a = Spool_PSX("enva", 1, 0, 1);
  // The region is claimed at once: a second request finds it.
  EXPECT_EQ(Spool_PSX("enva", 1, 0, 1), a);
  const int32_t b = Spool_PSX("envb", 1, 0, 1);
  EXPECT_NE(a, b);
  Spool_Sync();
  EXPECT_EQ(EnviroSlots[0], a);
  EXPECT_EQ(EnviroSlots[1], b);
  EXPECT_EQ(EnviroItemList, &SpoolRegions[b].items[0]);
  // The newest environment goes first, and its last item leads on to the older one. Small has one
  // item, so that is items[0].
  EXPECT_EQ(SpoolRegions[b].items[0].mNext, &SpoolRegions[a].items[0]);
  EXPECT_EQ(EnviroChecksums[1], SpoolRegions[b].modelChecksums);
  // Both slots are taken, so this chooses the one the next environment replaces. Region a is
  // emptied and filled again under its old index, and its items move to the head of the list.
  EnviroReplaceSlot = 0;
  Spool_PSX("envc", 1, 0, 1);
  Spool_Sync();
  EXPECT_EQ(EnviroSlots[0], a);  // the slot keeps its region
  EXPECT_STREQ(SpoolRegions[a].name, "envc");
  EXPECT_EQ(EnviroSlots[1], b);
  EXPECT_EQ(Spool_FindRegion("enva"), -1);
  EXPECT_EQ(Used(), 2);
  EXPECT_EQ(EnviroItemList, &SpoolRegions[a].items[0]);
  EXPECT_EQ(SpoolRegions[a].items[0].mNext, &SpoolRegions[b].items[0]);
  Spool_ClearEnviros();
  EXPECT_EQ(EnviroItemList, nullptr);
  EXPECT_EQ(Used(), 0);
}

TEST_F(Spool, ClearingALoadingRegionCancelsItsLoad) {
  WriteModel("load", Small(0x31));
  WriteModel("done", Small(0x32));
  const int32_t done = Spool_PSX("done", 0, 0, 1);
  Spool_Sync();
  const int32_t loading = Spool_PSX("load", 0, 0, 1);
  Frames(1);  // its read is pending
  ClearRegion(loading, 1, 0);
  EXPECT_EQ(SpoolRegions[loading].name[0], 0);
  EXPECT_EQ(SpoolRegions[loading].data, nullptr);
  EXPECT_EQ(QueuedEntries(), 0);
  // Gives the cancelled read time to finish. Had it still been delivered, the state would have
  // moved on from LOADING.
  Frames(3);
  EXPECT_EQ(SpoolRegions[loading].state, SPOOL_STATE_LOADING);
  EXPECT_EQ(SpoolRegions[loading].name[0], 0);
  // A loaded region frees everything and is reset for reuse.
  ClearRegion(done, 1, 0);
  const SpoolRegion& r = SpoolRegions[done];
  EXPECT_EQ(r.items, nullptr);
  EXPECT_EQ(r.modelTable, nullptr);
  EXPECT_EQ(r.state, 0);
  EXPECT_EQ(r.heap, 1);
  ClearRegion(done, 1, 0);  // a free record: nothing happens
  // -1 is what a failed load returns, so passing that result on must do no harm.
  ClearRegion(-1, 1, 0);
}

TEST_F(Spool, DirectLoadFreesOnlyItsImage) {
  WriteModel("direct", Small(0x41));
  const int32_t r = Spool_LoadModelPSX("direct", 0);
  ASSERT_GE(r, 0);
  EXPECT_EQ(SpoolRegions[r].state, SPOOL_STATE_DIRECT);
  // A second direct load returns the region already held.
  EXPECT_EQ(Spool_LoadModelPSX("direct", 0), r);
  ClearRegion(r, 1, 0);
  EXPECT_EQ(SpoolRegions[r].name[0], 0);
  EXPECT_EQ(SpoolRegions[r].items, nullptr);
  EXPECT_EQ(Spool_LoadModelPSX("missing", 0), -1);
  // The missing file must not leave a claimed region behind.
  EXPECT_EQ(Used(), 0);
}

TEST_F(Spool, SpoolerModelKindEndToEnd) {
  WriteModel("spoolme", Small(0x51));
  Spooler_Create();
  ASSERT_NE(GlobalSpooler, nullptr);
  ASSERT_GE(GlobalSpooler->AddFile("spoolme.psx", 0, 1, -1), 0);
  GlobalSpooler->Start();
  // The limit of 10 updates turns a stuck load into a failed test instead of an endless loop.
  for (int i = 0; i < 10 && !GlobalSpooler->IsDone(); i++) GlobalSpooler->Update();
  ASSERT_TRUE(GlobalSpooler->IsFileLoaded("spoolme"));
  const int32_t r = Spool_FindRegion("spoolme");
  ASSERT_GE(r, 0);
  EXPECT_NE(SpoolRegions[r].data, nullptr);
  EXPECT_EQ(SpoolRegions[r].keepTextures, 1);
  // Stopping the spooler also releases the regions it loaded.
  GlobalSpooler->KillAll();
  EXPECT_EQ(Spool_FindRegion("spoolme"), -1);
  EXPECT_EQ(Used(), 0);
}

TEST_F(Spool, SequencesAreFoundAndForgotten) {
  psxw::File f;
  f.textureChecksums = {0x61, 0x62};
  psxw::Palette p;
  p.checksum = 0x7061;
  p.colours.assign(16, 0x0421);
  f.palettes16.push_back(p);
  for (uint32_t i = 0; i < 2; i++) {
    psxw::Texture t;
    t.palette = 0x7061;
    // The position in textureChecksums, which ties this texture to 0x61 or 0x62.
    t.index = i;
    t.width = t.height = 4;
    t.texels.assign(16, 1);
    f.textures.push_back(t);
  }
  f.chunks.push_back(psxw::SequencerChunk({{"water", {{0, 0}, {0, 1}}}, {"LAVAFLOW", {{0, 1}}}}));
  WriteModel("seq", f);
  const int32_t r = Spool_PSX("seq", 0, 0, 1);
  Spool_Sync();
  uint8_t* frames = Spool_FindSequence("WATER");
  ASSERT_NE(frames, nullptr);
  uint32_t owner;
  // The frame's second word is a reference to its texture record; the first frame of \"water\"
  // uses texture 0.
  std::memcpy(&owner, frames + 4, 4);
  EXPECT_EQ(GameMem_Ptr<TextureRecord>(owner), Spool_FindTexture(0x61));
  EXPECT_EQ(Spool_FindTexture(0x61)->tpage & 0x20, 0x20);
  EXPECT_NE(Spool_FindSequence("lavaflow"), nullptr);
  // The whole name has to match, in either case; a prefix finds nothing.
  EXPECT_EQ(Spool_FindSequence("lava"), nullptr);
  ClearRegion(r, 1, 0);
  // Sequences leave the list with their region, so no entry is left pointing to its textures.
  EXPECT_EQ(SequenceList, nullptr);
  EXPECT_EQ(Spool_FindSequence("water"), nullptr);
}
