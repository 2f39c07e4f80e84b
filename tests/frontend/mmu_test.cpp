/*
 * Tests the memory card manager and the save header against real files in a test folder. Most
 * tests follow the manager's own order: a first CheckResult makes the card ready, Scan builds the
 * file list, AddBuffer attaches memory, and then Save, Load or Delete works on an index into that
 * list. The manager shares globals with the rest of the game, such as the card result, the
 * remembered files and the pending park, so the fixture resets them before each test. The last
 * tests load files made by the save writer tool and pass careers on to the check that keeps or
 * forgets them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/engine/mem.h"
#include "game/frontend/mmu.h"
#include "game/skater/career.h"
#include "game/world/main.h"
#include "pc/files/card.h"
#include "pc/files/pcfile.h"
#include "pc/platform/gamemem.h"
#include "tests/files/files_fixture.h"
#include "tools/content/save_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A save file as the layout gives it: header with the title, then the data.
Bytes SaveBytes(const std::string& title, const Bytes& data) {
  // The header takes 512 zeroed bytes, so a title under 64 characters is terminated by the fill.
  // One of 64 or more is cut to 64 and has no terminator, which the title test uses.
  Bytes b(512, 0);
  b[0] = 'S';
  b[1] = 'C';
  b[2] = 0x12;
  b[3] = 1;
  std::memcpy(&b[4], title.data(), title.size() < 64 ? title.size() : 64);
  b.resize(512 + data.size());
  // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (!data.empty()) std::memcpy(b.data() + 512, data.data(), data.size());
  return b;
}

Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  // i * 7 alone repeats every 256 bytes. Adding i >> 8 shifts each following run by one, so byte
  // 256 is seed + 1 where byte 0 is seed, and data copied to the wrong block shows up.
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7 + (i >> 8));
  return b;
}

// Gives each test a fresh folder, game memory and card state, and owns the manager that Ready
// creates.
class Mmu : public HostFilesFixture {
 protected:
  void SetUp() override {
    HostFilesFixture::SetUp();
    ASSERT_TRUE(GameMem_Init());
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    // These globals live as long as the program, so without a reset a file remembered by one test
    // would show up in the next.
    CardHandle = -1;
    CardResult = CardError = 0;
    RememberedCareerFile = {};
    RememberedParkFile = {};
    SavedThisLevel = 0;
    MMU_SuppressRemember = 0;
    LastLoadedFileName[0] = 0;
    PendingParkSave = {nullptr, 0};
    GameMode = 0;
  }
  void TearDown() override {
    // The manager goes first, while the folder and the game memory it may use still exist.
    delete mgr;
    mgr = nullptr;
    // -1 lifts the write limit. Both switches are cleared here too, in case a test ended before it
    // could do so itself.
    PCfile_SetWriteRoomForTest(-1);
    PCfile_SetReadOnlyForTest(false);
    // Pending card work is finished before the base fixture takes the folder down.
    Card_FinishPending();
    HostFilesFixture::TearDown();
  }
  // A manager whose first check has run, as the screens use it.
  MemoryCardManager* Ready() {
    // Also makes Ready usable several times in one test: each call starts over with an empty file
    // list and no buffers.
    delete mgr;
    mgr = new MemoryCardManager();
    uint8_t changed = 9;
    // A new manager reports that no card is present until this check has run, so a scan belongs
    // after it.
    mgr->CheckResult(&changed);
    EXPECT_EQ(mgr->GetCardState(), CARD_STATE_READY);
    return mgr;
  }
  void Career(const std::string& file, const std::string& title, uint8_t seed = 1) {
    // 7680 bytes of data and the 512-byte header make 8192, a file of exactly one block.
    Bytes b = SaveBytes(title, Pattern(7680, seed));
    WriteBytes(file, b.data(), b.size());
  }
  MemoryCardManager* mgr = nullptr;
};

TEST(MmuHeader, BuildsTheLayoutByteForByte) {
  // Three frames with different contents, so each slot in the header shows which one was copied
  // into it.
  uint8_t f1[128], f2[128], f3[128];
  for (int i = 0; i < 128; ++i) {
    f1[i] = uint8_t(i);
    f2[i] = uint8_t(0x80 + i);
    f3[i] = uint8_t(0xFF - i);
  }
  uint16_t pal[16];
  for (int i = 0; i < 16; ++i) pal[i] = uint16_t(0x7C00 + i * 0x101);
  SaveFileHeader h;
  // Filled with a value other than zero, so the checks on title and reserved bytes prove that the
  // builder clears them.
  std::memset(&h, 0xEE, sizeof h);
  MMU_BuildHeader(&h, 1, 2, f1, f2, f3, pal);
  const auto* b = reinterpret_cast<const uint8_t*>(&h);
  EXPECT_EQ(b[0], 0x53);
  EXPECT_EQ(b[1], 0x43);
  // The low digit is the number of icon frames: 0x12 for two, and 0x11 for one further down.
  EXPECT_EQ(b[2], 0x12);
  EXPECT_EQ(b[3], 1);
  for (int i = 4; i < 96; ++i) EXPECT_EQ(b[i], 0) << i;  // title and reserved
  for (int i = 0; i < 16; ++i) {
    // Palette entries are stored low byte first: 0x7C00 becomes 00 7C at offset 96.
    EXPECT_EQ(b[96 + 2 * i], uint8_t(pal[i] & 0xFF)) << i;
    EXPECT_EQ(b[97 + 2 * i], uint8_t(pal[i] >> 8)) << i;
  }
  EXPECT_EQ(0, std::memcmp(b + 128, f1, 128));
  EXPECT_EQ(0, std::memcmp(b + 256, f2, 128));
  EXPECT_EQ(0, std::memcmp(b + 384, f1, 128));  // only two frames are distinct
  MMU_BuildHeader(&h, 1, 1, f1, f2, f3, pal);
  // The same header is built again in place, so the unused slots must be overwritten with frame 1
  // and not keep the frames from the call before.
  EXPECT_EQ(b[2], 0x11);
  EXPECT_EQ(0, std::memcmp(b + 256, f1, 128));
  MMU_BuildHeader(&h, 1, 3, f1, f2, f3, pal);
  EXPECT_EQ(0, std::memcmp(b + 384, f3, 128));
}

TEST(MmuHeader, BlocksForEveryTypeAreOne) {
  // 0 and 9 are not save types, yet they get the same answer.
  for (uint32_t t : {1u, 2u, 3u, 0u, 9u}) EXPECT_EQ(MMU_GetBlocksForType(t, 1), 1) << t;
  GameMode = GAMEMODE_HORSE;
  EXPECT_EQ(MMU_GetBlocksForType(SAVE_TYPE_REPLAY, 1), 1);
  // This test has no fixture to reset the mode, so it does so itself.
  GameMode = 0;
}

TEST_F(Mmu, CheckResultMapsTheCardStatus) {
  struct Case {
    int32_t result, error;
    uint32_t state;
    uint8_t changed;
  } cases[] = {
      {CARD_RESULT_SUCCESS, 0, CARD_STATE_READY, 0}, {CARD_RESULT_FAILURE, 1, CARD_STATE_NO_CARD, 0},
      {CARD_RESULT_FAILURE, 2, CARD_STATE_BAD, 0},   {CARD_RESULT_FAILURE, 4, CARD_STATE_UNFORMATTED, 0},
      {CARD_RESULT_FAILURE, 3, CARD_STATE_NEW, 1},   {CARD_RESULT_FAILURE, 77, CARD_STATE_NEW, 1},  // unchanged
  };
  MemoryCardManager* m = Ready();
  for (const Case& c : cases) {
    // Both flags are raised before each case, so a cleared one is visible. Only error 3, a new
    // card, may clear them: the remembered files belong to the card that was there before.
    RememberedCareerFile.flag = RememberedParkFile.flag = 1;
    CardResult = c.result;
    CardError = uint8_t(c.error);
    // 5 is neither 0 nor 1, so the comparison fails if the call leaves it unwritten.
    uint8_t changed = 5;
    // An unknown error writes nothing, so this case presets the value it expects back. Its state
    // is likewise the one left by the case before, which is why it must come right after error 3.
    if (c.error == 77) changed = 1;
    m->CheckResult(&changed);
    EXPECT_EQ(m->GetCardState(), c.state) << c.error;
    EXPECT_EQ(changed, c.changed) << c.error;
    EXPECT_EQ(RememberedCareerFile.flag, c.error == 3 ? 0 : 1) << c.error;
    EXPECT_EQ(RememberedParkFile.flag, c.error == 3 ? 0 : 1) << c.error;
  }
  // A finished read is marked done; the state stays.
  CardResult = CARD_RESULT_READFILE;
  CardError = 0;
  uint8_t changed = 7;
  m->CheckResult(&changed);
  EXPECT_EQ(changed, 7);
  EXPECT_EQ(CardResult, CARD_RESULT_SUCCESS);
}

TEST_F(Mmu, FreshManagerIsNoCardUntilChecked) {
  // Made directly, because Ready would already have run the first check.
  auto* m = new MemoryCardManager();
  EXPECT_EQ(m->GetCardState(), CARD_STATE_NO_CARD);
  EXPECT_EQ(m->GetFileCount(), 0);
  EXPECT_EQ(CardResult, CARD_RESULT_FAILURE);
  delete m;
}

TEST_F(Mmu, ScanKeepsSaveFilesByPrefixAndCountsEveryFile) {
  MemoryCardManager* m = Ready();
  EXPECT_EQ(m->Scan(SAVE_TYPE_ANY), 0);
  EXPECT_EQ(m->GetFileCount(), 0);
  // An empty card has 15 blocks.
  EXPECT_EQ(m->GetFreeBlocks(), 15);

  Career("ZRVN2 CAREER- A.SAV", "ZRVN2 CAREER- Alpha");
  // The prefix of a file name is matched without regard to case.
  Career("zrvn2 career- b.sav", "ZRVN2 CAREER- Beta");
  Career("XZRVN2 CAREER- C.SAV", "ZRVN2 CAREER- Gamma");  // prefix after its first character
  Career("ZRVN2 REPLAY- R.SAV", "ZRVN2 REPLAY- Run");
  Career("ZRVN2 PARK- P.SAV", "ZRVN2 PARK- Bowl");
  Write("OTHER.SAV", std::string(600, 'x'));
  Write("NOTSAVE.TXT", "x");
  EXPECT_EQ(m->Scan(SAVE_TYPE_ANY), 0);
  EXPECT_EQ(m->GetFileCount(), 4);
  // Free blocks count each .SAV file, listed or not: the four known saves, the one with a leading
  // X and OTHER.SAV make six. The text file does not count.
  EXPECT_EQ(m->GetFreeBlocks(), 15 - 6);
  struct Row {
    const char* file;
    uint32_t type;
    const char* title;
  } rows[] = {{"ZRVN2 CAREER- A.SAV", 1, "Alpha"},
              {"zrvn2 career- b.sav", 1, "Beta"},
              {"ZRVN2 REPLAY- R.SAV", 2, "Run"},
              {"ZRVN2 PARK- P.SAV", 3, "Bowl"}};
  for (const Row& r : rows) {
    // Rows are looked up by name because the order of the list is not part of the test.
    const int32_t i = m->FindFile(r.file);
    ASSERT_GE(i, 0) << r.file;
    EXPECT_EQ(m->GetFileType(i), r.type) << r.file;
    EXPECT_STREQ(m->GetDisplayName(i), r.title) << r.file;
    char text[16] = "?";
    int32_t blocks = -1;
    m->GetDescription(i, text, &blocks);
    EXPECT_EQ(blocks, 1);
    EXPECT_STREQ(text, MMU_TypeWord(r.type));
  }
  EXPECT_EQ(m->FindFile("XZRVN2 CAREER- C.SAV"), -1);
  EXPECT_EQ(m->CountFilesOfType(SAVE_TYPE_CAREER), 2);
  EXPECT_EQ(m->Scan(SAVE_TYPE_CAREER), 0);
  // Scanning for one type shortens the list but not the block count, which still covers all six
  // files.
  EXPECT_EQ(m->GetFileCount(), 2);
  EXPECT_EQ(m->GetFreeBlocks(), 9);
  EXPECT_EQ(m->Scan(SAVE_TYPE_REPLAY), 0);
  EXPECT_EQ(m->GetFileCount(), 1);

  EXPECT_TRUE(m->TitleExists("Run"));
  // Titles, unlike file names, are compared with regard to case.
  EXPECT_FALSE(m->TitleExists("run"));
  // Index 0 is the only file in the list, and it is the one left out, so its own title does not
  // count as taken.
  EXPECT_FALSE(m->TitleExistsElsewhere("Run", 0));
  EXPECT_FALSE(m->TitleExists(nullptr));
}

TEST_F(Mmu, ScanTitlesAreBoundedWhateverTheHeaderHolds) {
  // The prefix has 14 characters, and 18 more make a title of 32, the longest that Save accepts.
  std::string full32 = "ZRVN2 CAREER- " + std::string(18, 'N');
  Career("ZRVN2 CAREER- 1.SAV", full32);
  Career("ZRVN2 CAREER- 2.SAV", std::string(64, 'Q'));  // no terminator
  Career("ZRVN2 CAREER- 3.SAV", "ZRVN");                 // shorter than its prefix
  Write("ZRVN2 CAREER- 4.SAV", "tiny");                   // no whole header
  MemoryCardManager* m = Ready();
  // One file that cannot be read makes the whole scan answer -1, so it is removed before the
  // titles are checked.
  EXPECT_EQ(m->Scan(SAVE_TYPE_ANY), -1);  // the short file's header read fails
  std::filesystem::remove(std::filesystem::path(root) / "ZRVN2 CAREER- 4.SAV");
  EXPECT_EQ(m->Scan(SAVE_TYPE_ANY), 0);
  EXPECT_STREQ(m->GetDisplayName(m->FindFile("ZRVN2 CAREER- 1.SAV")), std::string(18, 'N').c_str());
  // Without a terminator the name must still end, here after 32 characters.
  EXPECT_EQ(std::strlen(m->GetDisplayName(m->FindFile("ZRVN2 CAREER- 2.SAV"))), 32u);
  // A title shorter than the prefix gives an empty name; cutting 14 characters off it blindly
  // would read past its end.
  EXPECT_STREQ(m->GetDisplayName(m->FindFile("ZRVN2 CAREER- 3.SAV")), "");
}

TEST_F(Mmu, FifteenFilesFillTheCardAndASixteenthIsNotListed) {
  for (int i = 0; i < 16; ++i) Write("F" + std::to_string(100 + i) + ".SAV", "x");
  Career("ZRVN2 CAREER- A.SAV", "ZRVN2 CAREER- A");
  MemoryCardManager* m = Ready();
  EXPECT_EQ(m->Scan(SAVE_TYPE_ANY), 0);
  // Seventeen files would need more than 15 blocks; the count stops at 0 and does not go negative.
  EXPECT_EQ(m->GetFreeBlocks(), 0);
  // The career is listed only if it comes among the files that fit, and that depends on the order
  // the folder gives them in. Both 0 and 1 are therefore right.
  EXPECT_LE(m->GetFileCount(), 1);
}

TEST_F(Mmu, SaveAndLoadRoundTripAndRemember) {
  // Saving and loading must work the same with the suppress switch on; only the remembered file
  // and SavedThisLevel may differ.
  for (uint8_t suppress : {0, 1}) {
    SCOPED_TRACE(int(suppress));
    // Without this the second round would be refused, because a new save may not land on an
    // existing file.
    std::filesystem::remove(std::filesystem::path(root) / "ZRVN2 CAREER- Tony.SAV");
    RememberedCareerFile = {};
    SavedThisLevel = 0;
    MMU_SuppressRemember = suppress;
    Bytes data = Pattern(7680, 3);
    MemoryCardManager* m = Ready();
    ASSERT_EQ(m->Scan(SAVE_TYPE_ANY), 0);
    m->AddBuffer(data.data(), uint32_t(data.size()));
    // An index equal to the file count means a new file; a smaller one overwrites that entry.
    ASSERT_TRUE(m->Save("Tony", m->GetFileCount(), SAVE_TYPE_CAREER));
    Bytes file = Read("ZRVN2 CAREER- Tony.SAV");
    ASSERT_EQ(file.size(), 8192u);
    SaveFileHeader expect{};
    MMU_BuildHeader(&expect, 1, 2, MMU_IconFrame(1, 0), MMU_IconFrame(1, 1), nullptr, MMU_IconPalette(1));
    // The title goes in after the build, since building the header clears it.
    std::strcpy(expect.title, "ZRVN2 CAREER- Tony");
    EXPECT_EQ(0, std::memcmp(file.data(), &expect, 512));
    EXPECT_EQ(Bytes(file.begin() + 512, file.end()), data);
    EXPECT_EQ(SavedThisLevel, suppress ? 0 : 1);
    EXPECT_EQ(RememberedCareerFile.flag, suppress ? 0 : 1);
    if (!suppress) {
      EXPECT_STREQ(RememberedCareerFile.name, "ZRVN2 CAREER- Tony.SAV");
    }

    // Cleared so that the flag checked at the end can only come from the load, not from the save
    // above.
    RememberedCareerFile = {};
    MemoryCardManager* l = Ready();
    ASSERT_EQ(l->Scan(SAVE_TYPE_CAREER), 0);
    Bytes back(7680, 0);
    l->AddBuffer(back.data(), uint32_t(back.size()));
    const int32_t i = l->FindFile("ZRVN2 CAREER- Tony.SAV");
    ASSERT_GE(i, 0);
    EXPECT_STREQ(l->GetDisplayName(i), "Tony");
    ASSERT_TRUE(l->Load(i, SAVE_TYPE_CAREER));
    EXPECT_EQ(back, data);
    EXPECT_STREQ(LastLoadedFileName, "ZRVN2 CAREER- Tony.SAV");
    EXPECT_EQ(RememberedCareerFile.flag, suppress ? 0 : 1);
  }
}

TEST_F(Mmu, OverwriteKeepsTheFileNameAndTakesTheNewTitle) {
  Career("ZRVN2 CAREER- Old.SAV", "ZRVN2 CAREER- Old");
  Bytes data = Pattern(7680, 9);
  MemoryCardManager* m = Ready();
  ASSERT_EQ(m->Scan(SAVE_TYPE_ANY), 0);
  m->AddBuffer(data.data(), uint32_t(data.size()));
  // Index 0 is the existing file: its name stays and only the title in its header changes, so file
  // name and title may differ from now on.
  ASSERT_TRUE(m->Save("Newer", 0, SAVE_TYPE_CAREER));
  Bytes file = Read("ZRVN2 CAREER- Old.SAV");
  ASSERT_EQ(file.size(), 8192u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&file[4]), "ZRVN2 CAREER- Newer");
  EXPECT_FALSE(Exists("ZRVN2 CAREER- Newer.SAV"));
  // The old contents are kept under this name while an overwrite runs, and nothing of it may
  // remain afterwards.
  EXPECT_FALSE(Exists("ZRVN2 CAREER- Old.SAV~"));
  ASSERT_EQ(m->Scan(SAVE_TYPE_ANY), 0);
  EXPECT_STREQ(m->GetDisplayName(0), "Newer");
}

TEST_F(Mmu, FailedSaveKeepsTheOldFileWhole) {
  struct Case {
    // 1000 bytes of room take the header and part of the data, so the write breaks off halfway; -1
    // sets no limit.
    const char* what;
    int64_t room;
    bool readOnly;
    bool overwrite;
  } cases[] = {{"no room for the data", 1000, false, true},
               {"no room at all", 0, false, true},
               {"read-only folder", -1, true, true},
               {"no room, new file", 1000, false, false}};
  for (const Case& c : cases) {
    // Written afresh in each round, so a case does not depend on what the one before left behind.
    Career("ZRVN2 CAREER- Keep.SAV", "ZRVN2 CAREER- Keep", 5);
    const Bytes old = Read("ZRVN2 CAREER- Keep.SAV");
    Bytes data = Pattern(7680, 11);
    MemoryCardManager* m = Ready();
    ASSERT_EQ(m->Scan(SAVE_TYPE_ANY), 0);
    m->AddBuffer(data.data(), uint32_t(data.size()));
    PCfile_SetWriteRoomForTest(c.room);
    PCfile_SetReadOnlyForTest(c.readOnly);
    EXPECT_FALSE(m->Save(c.overwrite ? "Keep" : "Fresh", c.overwrite ? 0 : m->GetFileCount(), SAVE_TYPE_CAREER))
        << c.what;
    // Called while the limits still apply, so work left over from the failed save cannot succeed
    // afterwards.
    Card_FinishPending();
    PCfile_SetWriteRoomForTest(-1);
    PCfile_SetReadOnlyForTest(false);
    EXPECT_EQ(Read("ZRVN2 CAREER- Keep.SAV"), old) << c.what;
    EXPECT_FALSE(Exists("ZRVN2 CAREER- Keep.SAV~")) << c.what;
    EXPECT_FALSE(Exists("ZRVN2 CAREER- Fresh.SAV")) << c.what;
    // A failed save must not count as one: nothing is remembered and the level is not marked as
    // saved.
    EXPECT_EQ(RememberedCareerFile.flag, 0) << c.what;
    EXPECT_EQ(SavedThisLevel, 0) << c.what;
  }
}

TEST_F(Mmu, NamesThatLeaveTheFolderOrLandOnAnotherFileAreRefused) {
  // The title differs from the file name on purpose, so the refusal of "Taken" can only come from
  // the name of the file.
  Career("ZRVN2 CAREER- Taken.SAV", "ZRVN2 CAREER- Someone");
  const Bytes taken = Read("ZRVN2 CAREER- Taken.SAV");
  Bytes data = Pattern(7680, 2);
  MemoryCardManager* m = Ready();
  ASSERT_EQ(m->Scan(SAVE_TYPE_ANY), 0);
  m->AddBuffer(data.data(), uint32_t(data.size()));
  // In turn: a path to the parent folder, a subfolder, a drive, an empty name, a name already in
  // use and one of 19 characters, one more than fits after the prefix.
  for (const char* bad : {"..\\x", "a/b", "c:x", "", "Taken", "ABCDEFGHIJKLMNOPQRS"}) {
    EXPECT_FALSE(m->Save(bad, m->GetFileCount(), SAVE_TYPE_CAREER)) << bad;
  }
  EXPECT_FALSE(m->Save(nullptr, m->GetFileCount(), SAVE_TYPE_CAREER));
  EXPECT_EQ(Read("ZRVN2 CAREER- Taken.SAV"), taken);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root).parent_path() / "x.SAV"));
  // The folder still holds just the one file, so no refused name left anything behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 1);
  // 18 characters fill the title exactly.
  EXPECT_TRUE(m->Save("ABCDEFGHIJKLMNOPQR", m->GetFileCount(), SAVE_TYPE_CAREER));
}

TEST_F(Mmu, BuffersAreCheckedBeforeUse) {
  MemoryCardManager* m = Ready();
  ASSERT_EQ(m->Scan(SAVE_TYPE_ANY), 0);
  // A save with no buffer attached has nothing to write and is refused.
  EXPECT_FALSE(m->Save("NoBuf", 0, SAVE_TYPE_CAREER));
  Bytes odd(100);
  m->AddBuffer(odd.data(), 100);
  EXPECT_FALSE(m->Save("Odd", m->GetFileCount(), SAVE_TYPE_CAREER));
  EXPECT_FALSE(Exists("ZRVN2 CAREER- Odd.SAV"));
  Bytes b(128);
  for (int i = 0; i < 4; ++i) m->AddBuffer(b.data(), 128);
  EXPECT_EQ(m->GetBufferCount(), 4);
  // An index outside the list loads or deletes nothing.
  EXPECT_FALSE(m->Load(3, SAVE_TYPE_CAREER));
  EXPECT_FALSE(m->Delete(-1));
  EXPECT_EQ(m->GetFileType(20), 0u);
}

TEST_F(Mmu, LoadOfAShortFileFails) {
  // The header is whole, so the scan lists the file; the load then finds 1000 of the 7680 bytes
  // and must fail without remembering it.
  Bytes b = SaveBytes("ZRVN2 CAREER- Cut", Pattern(1000, 1));
  WriteBytes("ZRVN2 CAREER- Cut.SAV", b.data(), b.size());
  MemoryCardManager* m = Ready();
  ASSERT_EQ(m->Scan(SAVE_TYPE_ANY), 0);
  Bytes back(7680);
  m->AddBuffer(back.data(), 7680);
  EXPECT_FALSE(m->Load(0, SAVE_TYPE_CAREER));
  EXPECT_EQ(RememberedCareerFile.flag, 0);
}

TEST_F(Mmu, DeleteRemovesTheFile) {
  Career("ZRVN2 CAREER- Gone.SAV", "ZRVN2 CAREER- Gone");
  MemoryCardManager* m = Ready();
  ASSERT_EQ(m->Scan(SAVE_TYPE_ANY), 0);
  EXPECT_TRUE(m->Delete(0));
  // A new scan shows that the file is gone from the card and not just from the list.
  EXPECT_EQ(m->Scan(SAVE_TYPE_ANY), 0);
  EXPECT_EQ(m->GetFileCount(), 0);
  EXPECT_FALSE(Exists("ZRVN2 CAREER- Gone.SAV"));
  EXPECT_TRUE(m->Format());
}

TEST_F(Mmu, NewestFileByModificationTime) {
  MemoryCardManager* m = Ready();
  ASSERT_EQ(m->Scan(SAVE_TYPE_CAREER), 0);
  EXPECT_EQ(m->FindNewestFile(), -1);
  const auto now = std::filesystem::file_time_type::clock::now();
  const char* names[] = {"ZRVN2 CAREER- A.SAV", "ZRVN2 CAREER- B.SAV", "ZRVN2 CAREER- C.SAV"};
  const int ages[] = {300, 10, 200};
  for (int i = 0; i < 3; ++i) {
    Career(names[i], std::string("ZRVN2 CAREER- ") + char('A' + i));
    // The times are set by hand, as files written one after another may be too close to tell
    // apart. B, 10 seconds old, is the newest.
    std::filesystem::last_write_time(std::filesystem::path(root) / names[i], now - std::chrono::seconds(ages[i]));
  }
  ASSERT_EQ(m->Scan(SAVE_TYPE_CAREER), 0);
  ASSERT_EQ(m->GetFileCount(), 3);
  EXPECT_EQ(m->FindNewestFile(), m->FindFile("ZRVN2 CAREER- B.SAV"));
  // No scan follows, so the answer can only be right if times are read from the files on each
  // call.
  std::filesystem::last_write_time(std::filesystem::path(root) / names[2], now + std::chrono::seconds(5));
  EXPECT_EQ(m->FindNewestFile(), m->FindFile("ZRVN2 CAREER- C.SAV"));
  // Files that went away since the scan are skipped; none left gives -1.
  for (const char* n : names) std::filesystem::remove(std::filesystem::path(root) / n);
  EXPECT_EQ(m->FindNewestFile(), -1);
}

TEST_F(Mmu, ParkSaveAnswersWhatHappened) {
  Bytes park = Pattern(7680, 4);
  MemoryCardManager* m = Ready();
  // A park does not go through AddBuffer: Save takes it from this global and writes it without a
  // header as a .PRK file.
  PendingParkSave = {park.data(), uint32_t(park.size())};
  EXPECT_TRUE(m->Save("Bowl", 0, SAVE_TYPE_PARK));
  EXPECT_STREQ(LastParkName, "Bowl");
  EXPECT_EQ(PendingParkSave.size, 0u);
  EXPECT_EQ(Read("Bowl.PRK"), park);
  // The successful save emptied the pending park, so it has to be set again for the failing one.
  PendingParkSave = {park.data(), uint32_t(park.size())};
  PCfile_SetReadOnlyForTest(true);
  EXPECT_FALSE(m->Save("Ramp", 0, SAVE_TYPE_PARK));
  PCfile_SetReadOnlyForTest(false);
  EXPECT_FALSE(Exists("Ramp.PRK"));
}

TEST_F(Mmu, ALoadedCareerThatWasResetForgetsItsFile) {
  Career_Reset();
  Bytes good(CAREER_SAVE_SIZE, 0);
  Career_WriteSaveImage(good.data());
  struct Case {
    const char* what;
    Bytes image;
    bool kept;
  } cases[] = {{"valid", good, true}, {"short", Bytes(good.begin(), good.begin() + 100), false}};
  Bytes old = good;
  old[0] ^= 0x01;  // another version word
  // Three images, one kept and two turned down. Load has already remembered the file by the time
  // the contents are judged, so a rejected image must clear that flag again, or a later save could
  // go to a file whose career was never taken over.
  for (const Case& c : {cases[0], cases[1], Case{"old version", old, false}}) {
    RememberedCareerFile.flag = 1;
    std::strcpy(RememberedCareerFile.name, "ZRVN2 CAREER- X.SAV");
    const CareerLoadResult r = MMU_AcceptLoadedCareer(c.image.data(), c.image.size());
    EXPECT_EQ(r == CAREER_LOAD_KEPT, c.kept) << c.what;
    EXPECT_EQ(RememberedCareerFile.flag, c.kept ? 1 : 0) << c.what;
  }
}

}  // namespace

namespace {

// Reuses the card fixture for files made by the save writer tool, so writer and loader are checked
// against each other.
class MmuFiles : public Mmu {
 protected:
  void Put(const std::string& file, const Bytes& b) { WriteBytes(file, b.data(), b.size()); }
};

TEST_F(MmuFiles, WrittenCareerFilesLoadAndAreChecked) {
  Career_Reset();
  Bytes image(CAREER_SAVE_SIZE, 0);
  Career_WriteSaveImage(image.data());
  Bytes old = image;
  // The version is stored low byte first, so these two bytes are its lower half, 0x1400.
  old[0] = 0x00;
  old[1] = 0x14;  // version 0x101400
  Bytes custom = image;
  custom[savew::CUSTOM_IN_USE_AT] = 2;
  struct Case {
    const char* name;
    Bytes image;
    bool loads;
    CareerLoadResult result;
  } cases[] = {{"Valid", image, true, CAREER_LOAD_KEPT},
               {"Old", old, true, CAREER_LOAD_OLD},
               {"Custom", custom, true, CAREER_LOAD_CORRUPT},
               {"Short", Bytes(image.begin(), image.begin() + 4000), false, CAREER_LOAD_SHORT}};
  for (const Case& c : cases) {
    const std::string file = std::string("ZRVN2 CAREER- ") + c.name + ".SAV";
    Put(file, savew::Career(c.name, c.image));
    MemoryCardManager* m = Ready();
    ASSERT_EQ(m->Scan(SAVE_TYPE_CAREER), 0);
    const int32_t i = m->FindFile(file.c_str());
    ASSERT_GE(i, 0) << c.name;
    EXPECT_STREQ(m->GetDisplayName(i), c.name);
    Bytes back(CAREER_SAVE_SIZE, 0);
    m->AddBuffer(back.data(), CAREER_SAVE_SIZE);
    RememberedCareerFile = {};
    EXPECT_EQ(m->Load(i, SAVE_TYPE_CAREER), c.loads) << c.name;
    // A failed load left nothing in the buffer worth judging, so the remaining checks are skipped.
    if (!c.loads) continue;
    EXPECT_EQ(RememberedCareerFile.flag, 1) << c.name;
    EXPECT_EQ(MMU_AcceptLoadedCareer(back.data(), back.size()), c.result) << c.name;
    EXPECT_EQ(RememberedCareerFile.flag, c.result == CAREER_LOAD_KEPT ? 1 : 0) << c.name;
  }
}

TEST_F(MmuFiles, WrittenReplaysAndForeignFiles) {
  Bytes p1 = Pattern(savew::REPLAY_BYTES, 1), p2 = Pattern(savew::REPLAY_BYTES, 2);
  Put("ZRVN2 REPLAY- One.SAV", savew::Replay("One", {p1}));
  Put("ZRVN2 REPLAY- Two.SAV", savew::Replay("Two", {p1, p2}));
  Put("HOLIDAY.SAV", Pattern(3000, 5));
  EXPECT_EQ(Read("ZRVN2 REPLAY- One.SAV").size(), 524288u);
  // Two skaters share one header: 512 + 2 * 523776 = 1048064, while one gives 512 + 523776 =
  // 524288.
  EXPECT_EQ(Read("ZRVN2 REPLAY- Two.SAV").size(), 1048064u);
  MemoryCardManager* m = Ready();
  ASSERT_EQ(m->Scan(SAVE_TYPE_ANY), 0);
  EXPECT_EQ(m->GetFileCount(), 2);
  // Each file counts as one block whatever its real size, and the foreign file counts too: 15 - 3
  // = 12.
  EXPECT_EQ(m->GetFreeBlocks(), 12);
  EXPECT_EQ(m->CountFilesOfType(SAVE_TYPE_REPLAY), 2);
  // The second buffer starts as 0xAA, so the zeros after a replay with one skater must come from
  // the load.
  Bytes a(savew::REPLAY_BYTES), b(savew::REPLAY_BYTES, 0xAA);
  ASSERT_NE(MMU_LoadIntoBuffer(a.data(), b.data(), "ZRVN2 REPLAY- One.SAV"), 0);
  EXPECT_EQ(a, p1);
  EXPECT_EQ(b, Bytes(savew::REPLAY_BYTES, 0));  // one skater: the second block is cleared
  ASSERT_NE(MMU_LoadIntoBuffer(a.data(), b.data(), "ZRVN2 REPLAY- Two.SAV"), 0);
  EXPECT_EQ(b, p2);
}

}  // namespace
