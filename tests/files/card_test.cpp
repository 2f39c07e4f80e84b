#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "pc/files/card.h"
#include "pc/platform/gamemem.h"
#include "tests/files/files_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

class Card : public HostFilesFixture {
 protected:
  void SetUp() override {
    HostFilesFixture::SetUp();
    CardHandle = -1;
    CardResult = CardError = 0;
  }
  void TearDown() override {
    PCfile_SetWriteRoomForTest(-1);
    PCfile_SetReadOnlyForTest(false);
    Card_FinishPending();
    HostFilesFixture::TearDown();
  }
  int32_t Status(int32_t error = 0) {
    int32_t r = -1, e = -1;
    EXPECT_EQ(Card_GetStatus(0, &r, &e), 1);
    EXPECT_EQ(e, error);
    return r;
  }
  // The save sequence of the save-file manager: delete the old file (when
  // there is one), create it, write the header and then the data in order.
  // Answers the first step that failed (0: none).
  int Save(const char* name, const Bytes& header, const Bytes& data, bool replace) {
    if (replace && Card_DeleteFile(0, name) != 0) return 1;
    if (Card_CreateFile(0, name, 1) != 0) return 2;
    if (Card_WriteFile(0, name, header.data(), 0, int32_t(header.size())) != 1) return 3;
    for (size_t at = 0; at < data.size(); at += 512)
      if (Card_WriteFile(0, name, data.data() + at, int32_t(512 + at), 512) != 1) return 4;
    return 0;
  }
  // The same sequence as the save-file manager runs it: the card status is
  // fetched before each card operation, and the first `steps` operations
  // only are made (-1: all). Answers the failed step as Save does.
  int SyncedSave(const char* name, const Bytes& header, const Bytes& data, int steps = -1) {
    int done = 0;
    auto next = [&]() {
      int32_t r, e;
      Card_GetStatus(0, &r, &e);
      return steps < 0 || done++ < steps;
    };
    if (!next()) return -1;
    if (Card_DeleteFile(0, name) != 0) return 1;
    if (!next()) return -1;
    if (Card_CreateFile(0, name, 1) != 0) return 2;
    if (!next()) return -1;
    if (Card_WriteFile(0, name, header.data(), 0, int32_t(header.size())) != 1) return 3;
    for (size_t at = 0; at < data.size(); at += 512) {
      if (!next()) return -1;
      if (Card_WriteFile(0, name, data.data() + at, int32_t(512 + at), 512) != 1) return 4;
    }
    return 0;
  }
};

Bytes Sectors(int n, uint8_t seed) {
  Bytes b(size_t(n) * 128);
  for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(seed + i);
  return b;
}

}  // namespace

TEST_F(Card, SectorRulesAndResultCodes) {
  Bytes data = Sectors(4, 1);
  EXPECT_EQ(Card_WriteFile(0, "BESLES.SAV", data.data(), 0, 100), 0);  // not whole sectors
  EXPECT_EQ(Status(CARD_ERROR_IO), CARD_RESULT_WRITEFILE);
  EXPECT_EQ(Read("BESLES.SAV").size(), 0u);
  EXPECT_EQ(Card_WriteFile(0, "BESLES.SAV", data.data(), 0, 512), 1);
  EXPECT_EQ(Status(), CARD_RESULT_WRITEFILE);
  EXPECT_EQ(Read("BESLES.SAV"), data);
  Bytes back(512);
  EXPECT_EQ(Card_ReadFile(0, "besles.sav", back.data(), 0, 512), 1);
  EXPECT_EQ(Status(), CARD_RESULT_READFILE);
  EXPECT_EQ(back, data);
  struct Case {
    int32_t offset, length;
  } fails[] = {{0, 100}, {0, 640}, {384, 256}, {1024, 128}};  // odd length, short reads, past the end
  for (const Case& c : fails) {
    CardResult = 0;
    EXPECT_EQ(Card_ReadFile(0, "BESLES.SAV", back.data(), c.offset, c.length), 0) << c.offset << "+" << c.length;
    EXPECT_EQ(Status(CARD_ERROR_IO), CARD_RESULT_READFILE);
  }
  EXPECT_EQ(Card_ReadFile(0, "missing.sav", back.data(), 0, 128), 0);
  EXPECT_EQ(Status(CARD_ERROR_IO), CARD_RESULT_READFILE);
  EXPECT_EQ(CardHandle, -1);

  ASSERT_EQ(Card_OpenFile(0, "BESLES.SAV", PC_UPDATE), 0);
  EXPECT_EQ(Card_ReadData(back.data(), 128, 128), 1);
  EXPECT_EQ(Status(), CARD_RESULT_READDATA);
  EXPECT_EQ(Card_CloseFile(), 0);
  EXPECT_EQ(Card_OpenFile(0, "nope.sav", PC_UPDATE), 5);
  EXPECT_EQ(Card_ReportSuccess(), 1);
  EXPECT_EQ(Status(), CARD_RESULT_SUCCESS);
  EXPECT_EQ(Card_ReportFailure(), 0);
  EXPECT_EQ(Status(), CARD_RESULT_FAILURE);
  EXPECT_EQ(Card_DeleteFile(0, "besles.SAV"), 0);
  EXPECT_EQ(Card_DeleteFile(0, "besles.SAV"), 5);
  EXPECT_FALSE(Exists("BESLES.SAV"));
  EXPECT_EQ(Card_ReturnZero(), 0);
  EXPECT_EQ(Card_ReturnOne(), 1);
  EXPECT_EQ(Card_SectorAddress(0, 0x3F0, 2), 63 + 128);
  uint8_t info[16];
  std::memset(info, 0x55, sizeof info);
  Card_ClearFileInfo(info);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(info[i], i == 7 ? 0xE0 : 0) << i;
}

TEST_F(Card, CreateKeepsAndWritesAppendInOrder) {
  EXPECT_EQ(Card_CreateFile(0, "A.SAV", 3), 0);
  Bytes h = Sectors(4, 9), d = Sectors(2, 50);
  EXPECT_EQ(Card_WriteFile(0, "A.SAV", h.data(), 0, 512), 1);
  EXPECT_EQ(Card_WriteFile(0, "A.SAV", d.data(), 512, 256), 1);
  EXPECT_FALSE(Exists("A.SAV"));  // a save shows once it is whole
  EXPECT_EQ(Status(), CARD_RESULT_WRITEFILE);
  Card_Nothing();
  Bytes all = h;
  all.insert(all.end(), d.begin(), d.end());
  EXPECT_EQ(Read("A.SAV"), all);
  EXPECT_EQ(Card_CreateFile(0, "A.SAV", 3), 0);
  EXPECT_EQ(Read("A.SAV"), all);
}

TEST_F(Card, AFailedSaveKeepsTheOldFileWhole) {
  // A 4 KB save, then a replacement of the same size under each fault: a
  // disk that fills after some blocks or at once, and a read-only folder.
  const Bytes oldHeader = Sectors(4, 1), oldData = Sectors(28, 7);
  ASSERT_EQ(Save("C.SAV", oldHeader, oldData, false), 0);
  Bytes old = oldHeader;
  old.insert(old.end(), oldData.begin(), oldData.end());
  EXPECT_EQ(Status(), CARD_RESULT_WRITEFILE);
  Card_Nothing();
  ASSERT_EQ(Read("C.SAV"), old);

  struct Case {
    const char* what;
    int64_t room;  // bytes the disk still takes, -1: no limit
    bool readOnly;
    int failedStep;
  } cases[] = {
      {"disk full after the header and two blocks", 512 + 1024 + 100, false, 4},
      {"disk full at the first write", 0, false, 3},
      {"read-only folder", -1, true, 1},
  };
  const Bytes newHeader = Sectors(4, 100), newData = Sectors(28, 200);
  for (const Case& c : cases) {
    CardResult = CardError = 0;
    PCfile_SetWriteRoomForTest(c.room);
    PCfile_SetReadOnlyForTest(c.readOnly);
    EXPECT_EQ(Save("C.SAV", newHeader, newData, true), c.failedStep) << c.what;
    if (c.failedStep > 1) {
      EXPECT_EQ(Status(CARD_ERROR_IO), CARD_RESULT_WRITEFILE) << c.what;
    }
    Card_Nothing();
    PCfile_SetWriteRoomForTest(-1);
    PCfile_SetReadOnlyForTest(false);
    EXPECT_EQ(Read("C.SAV"), old) << c.what;
    EXPECT_FALSE(Exists("C.SAV~")) << c.what;
  }
  // With room again the replacement takes the old file's place whole.
  ASSERT_EQ(Save("C.SAV", newHeader, Sectors(4, 200), true), 0);
  EXPECT_EQ(Status(), CARD_RESULT_WRITEFILE);
  Card_Nothing();
  Bytes now = newHeader;
  const Bytes d = Sectors(4, 200);
  now.insert(now.end(), d.begin(), d.end());
  EXPECT_EQ(Read("C.SAV"), now);
  EXPECT_FALSE(Exists("C.SAV~"));
}

TEST_F(Card, AStatusFetchBeforeEachOperationCommitsNothing) {
  const Bytes oldHeader = Sectors(4, 1), oldData = Sectors(28, 7);
  ASSERT_EQ(Save("C.SAV", oldHeader, oldData, false), 0);
  Card_Nothing();
  Bytes old = oldHeader;
  old.insert(old.end(), oldData.begin(), oldData.end());
  ASSERT_EQ(Read("C.SAV"), old);

  struct Case {
    const char* what;
    int64_t room;  // bytes the disk still takes, -1: no limit
    bool readOnly;
    int failedStep;  // 1 delete, 3 header, 4 data
  } cases[] = {
      {"disk full after the header and two blocks", 512 + 1024 + 100, false, 4},
      {"disk full after the header", 512, false, 4},
      {"disk full at the first write", 0, false, 3},
      {"read-only folder", -1, true, 1},
  };
  const Bytes newHeader = Sectors(4, 100), newData = Sectors(28, 200);
  for (const Case& c : cases) {
    CardResult = CardError = 0;
    PCfile_SetWriteRoomForTest(c.room);
    PCfile_SetReadOnlyForTest(c.readOnly);
    EXPECT_EQ(SyncedSave("C.SAV", newHeader, newData), c.failedStep) << c.what;
    EXPECT_EQ(Read("C.SAV"), old) << c.what;
    Status(c.failedStep == 1 ? 0 : CARD_ERROR_IO);
    Card_Nothing();
    PCfile_SetWriteRoomForTest(-1);
    PCfile_SetReadOnlyForTest(false);
    EXPECT_EQ(Read("C.SAV"), old) << c.what;
    EXPECT_FALSE(Exists("C.SAV~")) << c.what;
  }

  // A whole save waits for the next operation on another file, a read of
  // its own file or shutdown; status fetches leave the old file in place.
  ASSERT_EQ(SyncedSave("C.SAV", newHeader, newData), 0);
  Status();
  Status();
  EXPECT_EQ(Read("C.SAV"), old);
  Bytes now = newHeader;
  now.insert(now.end(), newData.begin(), newData.end());
  Bytes back(512);
  EXPECT_EQ(Card_ReadFile(0, "C.SAV", back.data(), 0, 512), 1);
  EXPECT_EQ(back, newHeader);
  EXPECT_EQ(Read("C.SAV"), now);
  ASSERT_EQ(SyncedSave("C.SAV", oldHeader, oldData), 0);
  EXPECT_EQ(Card_DeleteFile(0, "OTHER.SAV"), 5);  // another file: the save lands first
  EXPECT_EQ(Read("C.SAV"), old);
}

TEST_F(Card, ADeleteThatCannotBeDoneFails) {
  Write("D.SAV", "keep");
  PCfile_SetReadOnlyForTest(true);
  EXPECT_EQ(Card_DeleteFile(0, "D.SAV"), 5);
  Card_Nothing();
  PCfile_SetReadOnlyForTest(false);
  EXPECT_EQ(Read("D.SAV"), Bytes({'k', 'e', 'e', 'p'}));
  EXPECT_EQ(Card_DeleteFile(0, "D.SAV"), 0);
  Status();
  EXPECT_TRUE(Exists("D.SAV"));  // a status fetch carries out nothing
  Card_Nothing();
  EXPECT_FALSE(Exists("D.SAV"));
  EXPECT_FALSE(Exists("D.SAV~"));
}

TEST_F(Card, AKilledSaveLeavesTheOldSaveWhole) {
  // The process ends after each step of the manager's save sequence in turn,
  // fetching the status before every step; only a finished save that reached
  // the next operation replaces the old file.
  const Bytes oldHeader = Sectors(4, 1), oldData = Sectors(28, 7);
  ASSERT_EQ(Save("K.SAV", oldHeader, oldData, false), 0);
  Card_Nothing();
  Bytes old = oldHeader;
  old.insert(old.end(), oldData.begin(), oldData.end());
  const Bytes newHeader = Sectors(4, 100), newData = Sectors(28, 200);
  Bytes now = newHeader;
  now.insert(now.end(), newData.begin(), newData.end());
  const int allSteps = 3 + int(newData.size() / 512);
  for (int steps = 0; steps <= allSteps + 1; ++steps) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      SyncedSave("K.SAV", newHeader, newData, steps > allSteps ? -1 : steps);
      if (steps > allSteps) Card_Nothing();
      ::raise(SIGKILL);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status)) << steps;
    EXPECT_EQ(Read("K.SAV"), steps > allSteps ? now : old) << "killed after " << steps << " steps";
  }
  EXPECT_FALSE(Exists("K.SAV~"));
}

TEST_F(Card, TypedNamesStayInTheProgramFolder) {
  Bytes data = Sectors(1, 0);
  for (const char* bad : {"..\\x.sav", "../x.sav", "a\\b.sav", "c:x.sav", "/tmp/x.sav", "..", ""}) {
    EXPECT_EQ(Card_WriteFile(0, bad, data.data(), 0, 128), 0) << bad;
    EXPECT_EQ(Card_DeleteFile(0, bad), 5) << bad;
    EXPECT_EQ(Card_OpenFile(0, bad, PC_APPEND), 5) << bad;
    EXPECT_EQ(Park_Exists(bad), 0) << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root).parent_path() / "x.sav"));
}

TEST_F(Card, ListingFillsAtMostTheEntries) {
  ASSERT_TRUE(GameMem_Init());
  auto* entries = static_cast<CardDirEntry*>(GameMem_Carve(sizeof(CardDirEntry) * 16));
  ASSERT_NE(entries, nullptr);
  int32_t count = 77;
  Card_ListFiles(0, "*.SAV", entries, &count, 0, 15);
  EXPECT_EQ(count, 77);  // nothing matches: the count stays
  for (int i = 0; i < 20; ++i) {
    char n[16];
    std::snprintf(n, sizeof n, "S%02d.sav", i);
    Write(n, "x");
  }
  std::memset(&entries[15], 'G', sizeof(CardDirEntry));
  EXPECT_EQ(Card_ListFiles(0, "*.SAV", entries, &count, 0, 15), 0);
  EXPECT_EQ(count, 15);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(entries[i].size, CARD_BLOCK_SIZE);
    EXPECT_EQ(entries[i].next, i < 14 ? GameMem_Offset(&entries[i + 1]) : 0u);
  }
  EXPECT_STREQ(entries[0].name, "S00.sav");
  EXPECT_STREQ(entries[14].name, "S14.sav");
  for (size_t i = 0; i < sizeof(CardDirEntry); ++i) EXPECT_EQ(reinterpret_cast<uint8_t*>(&entries[15])[i], 'G');
  EXPECT_EQ(Card_ListFiles(0, "*.SAV", entries, &count, 10, 15), 0);
  EXPECT_EQ(count, 15);
  EXPECT_STREQ(entries[10].name, "S00.sav");
}

// A park save image: version 20005, its grid size index and theme, then
// `fill` up to size bytes.
Bytes ParkImage(uint32_t sizeIndex, size_t size, uint8_t fill) {
  Bytes b(size, fill);
  const uint32_t head[3] = {20005, sizeIndex, 1};
  for (int w = 0; w < 3; ++w)
    for (int i = 0; i < 4 && size_t(w * 4 + i) < size; ++i) b[size_t(w * 4 + i)] = uint8_t(head[w] >> (8 * i));
  return b;
}

TEST_F(Card, AParkFileShorterThanItsImageLoadsNothing) {
  // The image holds 436 + 8 bytes a cell of its grid size (16 x 16, 24 x 24,
  // 30 x 30, 30 x 18, 60 x 6): an empty file, one cut inside the header or
  // inside its cells, or one whose grid size is none of the five is no park.
  struct Case {
    const char* what;
    Bytes bytes;
    bool loads;
  } cases[] = {
      {"empty", Bytes(), false},
      {"cut in the header", ParkImage(0, 10, 5), false},
      {"16 x 16 cut", ParkImage(0, 436 + 8 * 256 - 1, 5), false},
      {"16 x 16 whole", ParkImage(0, 436 + 8 * 256, 5), true},
      {"24 x 24 cut", ParkImage(1, 436 + 8 * 576 - 1, 5), false},
      {"24 x 24 in its buffer", ParkImage(1, 5120, 5), true},
      {"30 x 30 cut", ParkImage(2, 436 + 8 * 900 - 1, 5), false},
      {"30 x 30 whole", ParkImage(2, 436 + 8 * 900, 5), true},
      {"30 x 18 cut", ParkImage(3, 436 + 8 * 540 - 1, 5), false},
      {"60 x 6 whole", ParkImage(4, 436 + 8 * 360, 5), true},
      {"grid size 5", ParkImage(5, 7680, 5), false},
  };
  for (const Case& c : cases) {
    WriteBytes("Cut.PRK", c.bytes.data(), c.bytes.size());
    std::strcpy(ParkName, "before");
    Bytes buf(PARK_LOAD_LIMIT, 0xEE);
    DebugCapture debug;
    EXPECT_EQ(ZVSTUB_LoadCustomLevel("Cut", 1, 0, buf.data()), c.loads) << c.what;
    if (c.loads) {
      EXPECT_EQ(Bytes(buf.begin(), buf.begin() + long(c.bytes.size())), c.bytes) << c.what;
      EXPECT_STREQ(ParkName, "Cut") << c.what;
    } else {
      EXPECT_EQ(buf, Bytes(PARK_LOAD_LIMIT, 0xEE)) << c.what;
      EXPECT_STREQ(ParkName, "before") << c.what;
      EXPECT_TRUE(debug.Saw("is no park image")) << c.what;
    }
  }
}

TEST_F(Card, ParkThatCannotBeReadLoadsNothing) {
  // A folder of a park's name is no park file.
  std::filesystem::create_directory(std::filesystem::path(root) / "Dir.PRK");
  std::strcpy(ParkName, "before");
  Bytes buf(PARK_LOAD_LIMIT, 0xEE);
  DebugCapture debug;
  EXPECT_FALSE(ZVSTUB_LoadCustomLevel("Dir", 1, 0, buf.data()));
  EXPECT_EQ(buf, Bytes(PARK_LOAD_LIMIT, 0xEE));
  EXPECT_STREQ(ParkName, "before");
}

TEST_F(Card, ParkSaveResaveAndLoad) {
  Bytes first = ParkImage(2, 9000, 1), second = ParkImage(0, 2560, 2);
  ZVSTUB_SaveCustomLevel("MyPark", 0, first.data(), uint32_t(first.size()));
  EXPECT_EQ(Park_Exists("MyPark"), 1);
  EXPECT_EQ(Park_Exists("myPARK.xyz"), 1);
  EXPECT_EQ(Read("MyPark.PRK"), first);
  ZVSTUB_SaveCustomLevel("MyPark", 0, second.data(), uint32_t(second.size()));
  EXPECT_EQ(Read("MyPark.PRK"), second);  // replaced, not appended
  EXPECT_FALSE(Exists("MyPark.PRK~"));
  Bytes buf(PARK_LOAD_LIMIT + 16, 0xEE);
  EXPECT_TRUE(ZVSTUB_LoadCustomLevel("MyPark.old", 1, 0, buf.data()));
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 2560), second);
  EXPECT_EQ(buf[2560], 0xEE);
  EXPECT_STREQ(ParkName, "MyPark.old");
  // At most the 7680-byte image is read: the caller's buffer holds no more.
  ZVSTUB_SaveCustomLevel("Big", 1, first.data(), uint32_t(first.size()));
  EXPECT_TRUE(Exists("!Big.PRK"));
  std::fill(buf.begin(), buf.end(), 0xEE);
  EXPECT_TRUE(ZVSTUB_LoadCustomLevel("Big", 1, 1, buf.data()));
  EXPECT_EQ(buf[7679], 1);
  EXPECT_EQ(buf[7680], 0xEE);
  EXPECT_FALSE(ZVSTUB_LoadCustomLevel("Nothing", 1, 0, buf.data()));
  ZVSTUB_DeleteCustomLevel("Big", 1);
  EXPECT_FALSE(Exists("!Big.PRK"));
  EXPECT_EQ(Park_Exists("Big"), 0);
  char name[PARK_FILE_NAME_SIZE] = "abc.def.g";
  EXPECT_STREQ(Park_SetExtension(name, ".PRK"), "abc.PRK");
  std::string longName(70, 'n');
  ZVSTUB_SaveCustomLevel(longName.c_str(), 0, second.data(), 10);
  EXPECT_EQ(Park_Exists(longName.c_str()), 0);
}
