// The card screen over a temporary program folder: saving a career into the
// empty slot, overwriting, deleting, loading, the quick re-save, the cancel
// paths and the answers the callers get, full cards and bad files; the data
// folder's replay readers and the replay writer.
#include <filesystem>
#include <string>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/engine/sfx.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/create_ui.h"
#include "game/frontend/mmu.h"
#include "game/screens/MainMenu.h"
#include "game/skater/career.h"
#include "game/skater/video.h"
#include "pc/files/card.h"
#include "pc/files/pcfile.h"
#include "tests/frontend/frontend_fixture.h"
#include "tools/content/save_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
std::vector<int>& Played = PlayedSounds();

class CardScreenTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    ASSERT_NE(AddFont(FntWriter_DemoFull(1, 0xF0F0F0), "q7tricks.fnt"), nullptr);
    ASSERT_NE(AddFont(FntWriter_DemoFull(1, 0xF0F0F0), "q7font2.fnt"), nullptr);
    ResetCards();
    RememberedParkFile = {};
    SavedThisLevel = 0;
    LastLoadedFileName[0] = 0;
    PendingParkSave = {nullptr, 0};
    CareerNotLoaded = 1;
    GState = 0;
    Career_Reset();
    RecordSounds();
  }
  void TearDown() override {
    if (MMU_IsIngameScreenActive()) MMU_FreeIngameScreen(2);
    SFX_SetSoundCalls(nullptr);
    PCfile_SetWriteRoomForTest(-1);
    PCfile_SetReadOnlyForTest(false);
    Card_FinishPending();
    FrontendTest::TearDown();
  }
  // One frame as a caller runs it: the answer, and the drawing while it is 0.
  static int32_t Frame() {
    NewFrame();
    const int32_t a = MMU_UpdateIngameScreen();
    if (a == 0) MMU_DrawIngameScreen();
    return a;
  }
  // Frames until the screen answers (at most n); 0 if it never does.
  static int32_t RunUntilAnswer(int32_t n) {
    for (int32_t i = 0; i < n; ++i)
      if (const int32_t a = Frame()) return a;
    return 0;
  }
  static void RunUntilState(uint32_t state, int32_t n = 20) {
    for (int32_t i = 0; i < n && S()->mState != state; ++i) ASSERT_EQ(Frame(), 0) << "state " << S()->mState;
    ASSERT_EQ(S()->mState, state);
  }
  static MemoryCardScreen* S() { return MMU_GetScreen(); }
  static std::string Message() {
    std::string s;
    for (int32_t i = 0; i < S()->mMessage->mLineCount; ++i) s += std::string(i ? "&" : "") + S()->mMessage->mLines[i];
    return s;
  }
  static std::vector<int32_t> RowIds() {
    std::vector<int32_t> ids;
    if (!S()->mList) return ids;
    for (int32_t i = 0; i < S()->mList->mCount; ++i) ids.push_back(S()->mList->mItems[i]->mId);
    return ids;
  }
  void CareerFile(const std::string& name, const Bytes& image) {
    const Bytes b = savew::Career(name, image);
    WriteBytes(std::string("ZRVN2 CAREER- ") + name + ".SAV", b.data(), b.size());
  }
  static Bytes CareerImage() {
    Bytes image(CAREER_SAVE_SIZE, 0);
    Career_WriteSaveImage(image.data());
    return image;
  }
  Bytes SavedImage(const std::string& file) const {
    const Bytes b = Read(file);
    return b.size() >= 512 ? Bytes(b.begin() + 512, b.end()) : Bytes();
  }
};

TEST_F(CardScreenTest, SaveIntoTheEmptySlotWritesTheFileWhole) {
  Career.mGapBits[0][0] = 12345;
  const Bytes expected = [] {
    Career_PrepareSave();
    return CareerImage();
  }();
  MMU_InitSaveCareerScreen(40, 41, 1);
  ASSERT_TRUE(MMU_IsIngameScreenActive());
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(S()->mState, CARD_SCREEN_LIST);
  EXPECT_EQ(RowIds(), (std::vector<int32_t>{0}));  // the empty slot only
  EXPECT_TRUE(MMU_IsBackPromptShown());
  EXPECT_TRUE(MMU_IsAcceptPromptShown());
  EXPECT_STREQ(S()->mBanner->GetText(), "select a file to save");
  EXPECT_STREQ(S()->mBlocksFree->GetText(), "slots free: 15");
  Press(0, PAD_CROSS);
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(S()->mState, CARD_SCREEN_NAME);
  EXPECT_STREQ(S()->mName->GetName(), "CAREER A");
  Press(0, PAD_CROSS);  // END
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(S()->mState, CARD_SCREEN_SAVING);
  EXPECT_STREQ(CardSavingName, "CAREER A");
  RunUntilState(CARD_SCREEN_SAVED);
  EXPECT_EQ(Message(), "save successful");
  EXPECT_TRUE(MMU_IsAcceptPromptShown());
  // 45 frames, then done.
  int32_t frames = 0;
  int32_t answer = 0;
  while ((answer = Frame()) == 0 && frames < 100) ++frames;
  EXPECT_EQ(answer, 1);
  EXPECT_GE(frames, 45);
  EXPECT_EQ(MMU_FreeIngameScreen(answer), 41u);
  EXPECT_FALSE(MMU_IsIngameScreenActive());
  const std::string file = "ZRVN2 CAREER- CAREER A.SAV";
  ASSERT_TRUE(Exists(file));
  EXPECT_FALSE(Exists(file + "~"));
  EXPECT_EQ(Read(file).size(), 8192u);
  EXPECT_EQ(SavedImage(file), expected);
  EXPECT_EQ(RememberedCareerFile.flag, 1);
  EXPECT_STREQ(RememberedCareerFile.name, file.c_str());
}

TEST_F(CardScreenTest, OverwriteAsksThenKeepsTheFileNameAndTakesTheNewBlock) {
  Career.mGapBits[0][0] = 1;
  CareerFile("CAREER A", CareerImage());
  Career.mGapBits[0][0] = 777;
  MMU_InitSaveCareerScreen(1, 2, 1);
  Frame();
  ASSERT_EQ(RowIds(), (std::vector<int32_t>{0, 1}));
  Press(0, PAD_CROSS);
  Frame();
  ASSERT_EQ(S()->mState, CARD_SCREEN_OVERWRITE_QUESTION);
  EXPECT_EQ(std::string(S()->mDialog->mLines[0]) + "&" + S()->mDialog->mLines[1],
            "Do you want to overwrite&[CAREER A]?");
  EXPECT_FALSE(MMU_IsBackPromptShown());
  // Back in a question is the answer no: the list again, the screen stays.
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(S()->mState, CARD_SCREEN_LIST);
  Press(0, PAD_CROSS);
  Frame();
  ASSERT_EQ(S()->mState, CARD_SCREEN_OVERWRITE_QUESTION);
  Press(0, PAD_UP);  // from no to yes
  Frame();
  Press(0, PAD_CROSS);
  Frame();
  ASSERT_EQ(S()->mState, CARD_SCREEN_NAME);
  EXPECT_STREQ(S()->mName->GetName(), "CAREER A");  // its own name is allowed
  Press(0, PAD_CROSS);
  Frame();
  ASSERT_EQ(S()->mState, CARD_SCREEN_SAVING);
  RunUntilState(CARD_SCREEN_SAVED);
  Press(0, PAD_CROSS);
  EXPECT_EQ(Frame(), 0);  // the confirm sets the result, answered next frame
  EXPECT_EQ(Frame(), 1);
  MMU_FreeIngameScreen(1);
  Career_PrepareSave();
  EXPECT_EQ(SavedImage("ZRVN2 CAREER- CAREER A.SAV"), CareerImage());
}

TEST_F(CardScreenTest, DeleteAsksThenRemovesTheFileAndScansAgain) {
  CareerFile("CAREER A", CareerImage());
  CareerFile("CAREER B", CareerImage());
  MMU_InitSaveCareerScreen(1, 2, 1);
  Frame();
  ASSERT_EQ(RowIds().size(), 3u);
  // On the empty slot the delete button is refused.
  Press(0, PAD_DOWN);
  Frame();
  Press(0, PAD_DOWN);
  Frame();
  ASSERT_EQ(S()->Highlighted(), 2);
  Played.clear();
  Press(0, PAD_SQUARE);
  Frame();
  EXPECT_EQ(S()->mState, CARD_SCREEN_LIST);
  EXPECT_EQ(Played, (std::vector<int>{189}));
  Press(0, PAD_UP);
  Frame();
  const int32_t index = S()->Highlighted();
  const std::string file = S()->mManager.GetFileName(index);
  Press(0, PAD_SQUARE);
  Frame();
  ASSERT_EQ(S()->mState, CARD_SCREEN_DELETE_QUESTION);
  Press(0, PAD_CROSS);  // no
  Frame();
  EXPECT_EQ(S()->mState, CARD_SCREEN_LIST);
  EXPECT_TRUE(Exists(file));
  Press(0, PAD_SQUARE);
  Frame();
  Press(0, PAD_UP);
  Frame();
  Press(0, PAD_CROSS);  // yes
  Frame();
  RunUntilState(CARD_SCREEN_DELETED);
  EXPECT_FALSE(Exists(file));
  EXPECT_NE(Message().find("Deleted"), std::string::npos);
  RunUntilState(CARD_SCREEN_LIST, 60);
  EXPECT_EQ(RowIds().size(), 2u);  // one file and the empty slot
}

TEST_F(CardScreenTest, LoadTakesTheCareerAndCancelLeavesItUntouched) {
  Career.mGapBits[0][0] = 4242;
  Career_PrepareSave();
  CareerFile("MINE", CareerImage());
  Career_Reset();
  // Cancelled: back in the list answers 2 at once and the block stays.
  MMU_InitLoadCareerScreen(1, 1, 0);
  Frame();
  ASSERT_EQ(S()->mState, CARD_SCREEN_LIST);
  EXPECT_STREQ(S()->mBanner->GetText(), "select a file to load");
  Press(0, PAD_TRIANGLE);
  Played.clear();
  EXPECT_EQ(Frame(), 2);
  EXPECT_EQ(Played, (std::vector<int>{176}));
  MMU_FreeIngameScreen(2);
  EXPECT_EQ(Career.mGapBits[0][0], 0);
  EXPECT_EQ(CareerNotLoaded, 1);

  MMU_InitLoadCareerScreen(1, 1, 0);
  Frame();
  Press(0, PAD_CROSS);
  Frame();
  ASSERT_EQ(S()->mState, CARD_SCREEN_LOADING);
  EXPECT_EQ(RunUntilAnswer(10), 1);
  MMU_FreeIngameScreen(1);
  EXPECT_EQ(Career.mGapBits[0][0], 4242);
  EXPECT_EQ(CareerNotLoaded, 0);
  EXPECT_EQ(RememberedCareerFile.flag, 1);
  EXPECT_STREQ(RememberedCareerFile.name, "ZRVN2 CAREER- MINE.SAV");
}

TEST_F(CardScreenTest, LoadWithoutFilesSaysSoAndRowsOfOtherTypesCannotBeChosen) {
  MMU_InitLoadCareerScreen(1, 1, 0);
  Frame();
  EXPECT_EQ(S()->mState, CARD_SCREEN_NO_FILES);
  EXPECT_EQ(Message(), "No saved CAREER Files");
  EXPECT_TRUE(MMU_IsBackPromptShown());
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(Frame(), 2);
  MMU_FreeIngameScreen(2);
  // A replay beside a career: a save lists both, the replay row is refused.
  CareerFile("A", CareerImage());
  const Bytes replay = savew::Replay("RUN", {Bytes(REPLAY_FILE_BLOCK, 0)});
  WriteBytes("ZRVN2 REPLAY- RUN.SAV", replay.data(), replay.size());
  MMU_InitSaveCareerScreen(1, 2, 1);
  Frame();
  ASSERT_EQ(RowIds().size(), 3u);
  const int32_t replayRow = S()->mManager.GetFileType(0) == SAVE_TYPE_REPLAY ? 0 : 1;
  if (replayRow == 1) Press(0, PAD_DOWN);
  Frame();
  Played.clear();
  Press(0, PAD_CROSS);
  Frame();
  EXPECT_EQ(S()->mState, CARD_SCREEN_LIST);
  EXPECT_EQ(Played, (std::vector<int>{189}));
}

TEST_F(CardScreenTest, NameEntryBackReturnsToTheListAndSavedBackIsDone) {
  MMU_InitSaveCareerScreen(7, 8, 1);
  Frame();
  Press(0, PAD_CROSS);
  Frame();
  ASSERT_EQ(S()->mState, CARD_SCREEN_NAME);
  // The in-level front end draws accept and back beside the name entry.
  EXPECT_FALSE(MMU_IsAcceptPromptShown());
  GState = 18;
  Frame();
  EXPECT_TRUE(MMU_IsAcceptPromptShown());
  EXPECT_TRUE(MMU_IsBackPromptShown());
  GState = 0;
  // In the name entry the caller's back never answers; the entry's own does.
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(S()->mState, CARD_SCREEN_LIST);
  Press(0, PAD_CROSS);
  Frame();
  Press(0, PAD_CROSS);
  Frame();
  RunUntilState(CARD_SCREEN_SAVED);
  // Back on "save successful": the save is done, so is the screen.
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(Frame(), 1);
  EXPECT_EQ(MMU_FreeIngameScreen(1), 8u);
  // The shell's quit check takes a screen still up with it.
  MMU_InitSaveCareerScreen(7, 8, 1);
  ShellQuitRequest = 1;
  EXPECT_TRUE(FrontEnd2_CheckQuitCombo());
  EXPECT_FALSE(MMU_IsIngameScreenActive());
  FrontEnd2_ClearQuit();
}

TEST_F(CardScreenTest, QuickResaveGoesStraightToSavingUnlessTheFileIsGone) {
  CareerFile("OLD", CareerImage());
  RememberedCareerFile.flag = 1;
  std::snprintf(RememberedCareerFile.name, sizeof RememberedCareerFile.name, "%s", "ZRVN2 CAREER- OLD.SAV");
  Career.mGapBits[0][0] = 99;
  MMU_InitSaveCareerScreen(1, 2, 1);
  Frame();
  EXPECT_EQ(S()->mState, CARD_SCREEN_SAVING);
  EXPECT_STREQ(CardSavingName, "OLD");
  EXPECT_EQ(RunUntilAnswer(80), 1);
  MMU_FreeIngameScreen(1);
  Career_PrepareSave();
  EXPECT_EQ(SavedImage("ZRVN2 CAREER- OLD.SAV"), CareerImage());

  std::filesystem::remove(std::filesystem::path(root) / "ZRVN2 CAREER- OLD.SAV");
  MMU_InitSaveCareerScreen(1, 2, 1);
  Frame();
  EXPECT_EQ(S()->mState, CARD_SCREEN_LIST);
  EXPECT_EQ(RememberedCareerFile.flag, 0);
}

TEST_F(CardScreenTest, FullCardsDefaultNamesAndNamesThatExist) {
  // 15 foreign files: nothing listed and no room.
  for (int32_t i = 0; i < 15; ++i) Write("F" + std::to_string(i) + ".SAV", std::string(8192, 'x'));
  MMU_InitSaveCareerScreen(1, 2, 1);
  Frame();
  EXPECT_EQ(S()->mState, CARD_SCREEN_NO_ROOM);
  EXPECT_EQ(Message(), "Insufficient free");
  EXPECT_TRUE(MMU_IsBackPromptShown());
  MMU_FreeIngameScreen(2);
  // One of them a career: the list, without the empty slot.
  std::filesystem::remove(std::filesystem::path(root) / "F0.SAV");
  CareerFile("ONLY", CareerImage());
  MMU_InitSaveCareerScreen(1, 2, 1);
  Frame();
  EXPECT_EQ(S()->mState, CARD_SCREEN_LIST);
  EXPECT_EQ(RowIds(), (std::vector<int32_t>{0}));
  MMU_FreeIngameScreen(2);
  for (int32_t i = 1; i < 15; ++i) std::filesystem::remove(std::filesystem::path(root) / ("F" + std::to_string(i) + ".SAV"));
  std::filesystem::remove(std::filesystem::path(root) / "ZRVN2 CAREER- ONLY.SAV");

  // CAREER A, B and D: the empty slot proposes CAREER C.
  for (const char* n : {"CAREER A", "CAREER B", "CAREER D"}) CareerFile(n, CareerImage());
  MMU_InitSaveCareerScreen(1, 2, 1);
  Frame();
  ASSERT_EQ(RowIds().size(), 4u);
  Press(0, PAD_UP);  // wraps to the empty slot
  Frame();
  ASSERT_EQ(S()->Highlighted(), 3);
  Press(0, PAD_CROSS);
  Frame();
  ASSERT_EQ(S()->mState, CARD_SCREEN_NAME);
  EXPECT_STREQ(S()->mName->GetName(), "CAREER C");
  // Another file's title: "already exists", then back to the name.
  S()->mName->SetName("CAREER B");
  Press(0, PAD_CROSS);
  Frame();
  ASSERT_EQ(S()->mState, CARD_SCREEN_NAME_EXISTS);
  EXPECT_NE(Message().find("already exists."), std::string::npos);
  Press(0, PAD_CROSS);
  Frame();
  EXPECT_EQ(S()->mState, CARD_SCREEN_NAME);
  // A file of that name under another title: also "already exists", and
  // the file is not touched.
  const Bytes other = savew::Career("SOMETHING ELSE", CareerImage());
  WriteBytes("ZRVN2 CAREER- X.SAV", other.data(), other.size());
  S()->mName->SetName("X");
  Press(0, PAD_CROSS);
  Frame();
  EXPECT_EQ(S()->mState, CARD_SCREEN_NAME_EXISTS);
  EXPECT_EQ(Read("ZRVN2 CAREER- X.SAV"), other);
}

TEST_F(CardScreenTest, FailedSaveKeepsTheOldFileAndSaysSo) {
  Career.mGapBits[0][0] = 5;
  CareerFile("KEEP", CareerImage());
  const Bytes before = Read("ZRVN2 CAREER- KEEP.SAV");
  Career.mGapBits[0][0] = 6;
  RememberedCareerFile.flag = 1;
  std::snprintf(RememberedCareerFile.name, sizeof RememberedCareerFile.name, "%s", "ZRVN2 CAREER- KEEP.SAV");
  MMU_InitSaveCareerScreen(1, 2, 1);
  PCfile_SetWriteRoomForTest(1000);
  Frame();
  RunUntilState(CARD_SCREEN_FAILED);
  EXPECT_EQ(Message(), "save failed");
  PCfile_SetWriteRoomForTest(-1);
  Press(0, PAD_CROSS);
  Frame();
  EXPECT_EQ(Frame(), 2);
  MMU_FreeIngameScreen(2);
  EXPECT_EQ(Read("ZRVN2 CAREER- KEEP.SAV"), before);
}

TEST_F(CardScreenTest, BadFilesEndInLoadFailed) {
  // A career the check resets: "load failed", the file is not remembered.
  Bytes custom = CareerImage();
  custom[savew::CUSTOM_IN_USE_AT] = 2;
  CareerFile("BAD", custom);
  MMU_InitLoadCareerScreen(1, 1, 0);
  Frame();
  Press(0, PAD_CROSS);
  Frame();
  RunUntilState(CARD_SCREEN_FAILED);
  EXPECT_EQ(Message(), "load failed");
  EXPECT_EQ(RememberedCareerFile.flag, 0);
  Press(0, PAD_CROSS);
  Frame();
  EXPECT_EQ(Frame(), 2);
  MMU_FreeIngameScreen(2);
  EXPECT_EQ(CareerNotLoaded, 1);
  std::filesystem::remove(std::filesystem::path(root) / "ZRVN2 CAREER- BAD.SAV");

  // A replay header out of range: "load failed" and the restart data stays.
  Bytes block(REPLAY_FILE_BLOCK, 0);
  block[44] = 9;  // skater count
  const Bytes replay = savew::Replay("ODD", {block});
  WriteBytes("ZRVN2 REPLAY- ODD.SAV", replay.data(), replay.size());
  std::memset(GVideoRestart, 0x5A, sizeof GVideoRestart);
  MMU_InitLoadReplayScreen(1);
  Frame();
  Press(0, PAD_CROSS);
  Frame();
  RunUntilState(CARD_SCREEN_FAILED);
  EXPECT_EQ(Message(), "load failed");
  Press(0, PAD_CROSS);
  Frame();
  MMU_FreeIngameScreen(Frame());
  for (uint8_t b : GVideoRestart) ASSERT_EQ(b, 0x5A);
}

TEST_F(CardScreenTest, ReplayLoadCopiesTheHeaderFields) {
  Bytes block(REPLAY_FILE_BLOCK, 0);
  VideoHeader h{};
  h.mNumFrames = 321;
  h.mNumSkaters = 1;
  h.mLevel = 3;
  h.mGame = 1;
  Video_WriteHeader(block.data(), 0, h);
  const Bytes replay = savew::Replay("RUN", {block});
  WriteBytes("ZRVN2 REPLAY- RUN.SAV", replay.data(), replay.size());
  std::memset(GVideoRestart, 0, sizeof GVideoRestart);
  MMU_InitLoadReplayScreen(1);
  Frame();
  Press(0, PAD_CROSS);
  Frame();
  ASSERT_EQ(RunUntilAnswer(10), 1);
  MMU_FreeIngameScreen(1);
  VideoHeader back{};
  Video_ReadHeader(GVideoRestart, &back);
  EXPECT_EQ(back.mNumFrames, 321u);
  EXPECT_EQ(back.mNumSkaters, 1);
  EXPECT_EQ(back.mLevel, 3);
  EXPECT_EQ(back.mGame, 1);
  char name[64];
  MMU_GetLastReplayName(name, sizeof name);
  EXPECT_STREQ(name, "ZRVN2 REPLAY- RUN.SAV");
}

TEST_F(CardScreenTest, ParkLoadFillsOnlyTheCallersBuffer) {
  Bytes park(300);
  for (size_t i = 0; i < park.size(); ++i) park[i] = uint8_t(i * 3 + 1);
  Bytes data(384, 0);
  std::copy(park.begin(), park.end(), data.begin());
  Bytes file(8192, 0);
  file[0] = 'S';
  file[1] = 'C';
  std::memcpy(&file[4], "ZRVN2 PARK- BOWL", 16);
  std::memcpy(&file[512], data.data(), data.size());
  WriteBytes("ZRVN2 PARK- BOWL.SAV", file.data(), file.size());
  Bytes target(300 + 84, 0xEE);  // 84 guard bytes past the 300 asked for
  MMU_InitLoadParkScreen(target.data(), 300);
  Frame();
  Press(0, PAD_CROSS);
  Frame();
  ASSERT_EQ(RunUntilAnswer(10), 1);
  MMU_FreeIngameScreen(1);
  EXPECT_EQ(Bytes(target.begin(), target.begin() + 300), park);
  for (size_t i = 300; i < target.size(); ++i) ASSERT_EQ(target[i], 0xEE) << i;
}

TEST_F(CardScreenTest, ReplayFilesOfTheDataFolderAndTheReplayWriter) {
  // Missing and short files: no skaters, nothing copied.
  std::memset(GVideoRestart, 0x11, sizeof GVideoRestart);
  EXPECT_EQ(Card_LoadReplayFromCD("DemoA.rec"), 0);
  Write("data/short.rec", std::string(100, 'x'));
  EXPECT_EQ(Card_LoadReplayFromCD("short.rec"), 0);
  for (uint8_t b : GVideoRestart) ASSERT_EQ(b, 0x11);
  Bytes header(VIDEO_HEADER_SIZE, 0);
  header[44] = 2;
  header[50] = 4;
  header[48] = 7;  // a costume: not copied
  Write("data/DemoB.rec", std::string(header.begin(), header.end()));
  EXPECT_EQ(Card_LoadReplayFromCD("DemoB.rec"), 2);
  EXPECT_EQ(GVideoRestart[44], 2);
  EXPECT_EQ(GVideoRestart[50], 4);
  EXPECT_EQ(GVideoRestart[48], 0x11);

  // The writer: both blocks through a file beside the old one.
  Bytes one(REPLAY_FILE_BLOCK, 0xA1), two(REPLAY_FILE_BLOCK, 0xB2);
  uint8_t* kept[2] = {GVInfo[0].mBlockStart, GVInfo[1].mBlockStart};
  GVInfo[0].mBlockStart = nullptr;
  GVInfo[1].mBlockStart = nullptr;
  EXPECT_EQ(MMU_WriteReplayBuffers("demo.rec"), 0);
  GVInfo[0].mBlockStart = one.data();
  Write("demo.rec", "old");
  EXPECT_EQ(MMU_WriteReplayBuffers("..\\x.rec"), 0);
  EXPECT_EQ(MMU_WriteReplayBuffers("demo.rec"), 1);
  EXPECT_EQ(Read("demo.rec").size(), size_t(REPLAY_FILE_BLOCK));
  GVInfo[1].mBlockStart = two.data();
  EXPECT_EQ(MMU_WriteReplayBuffers("demo.rec"), 1);
  const Bytes both = Read("demo.rec");
  ASSERT_EQ(both.size(), size_t(2 * REPLAY_FILE_BLOCK));
  EXPECT_EQ(both[REPLAY_FILE_BLOCK + 1000], 0xB2);
  EXPECT_FALSE(Exists("demo.rec~"));
  // A write that fails keeps the old file.
  PCfile_SetWriteRoomForTest(4096);
  EXPECT_EQ(MMU_WriteReplayBuffers("demo.rec"), 0);
  PCfile_SetWriteRoomForTest(-1);
  EXPECT_EQ(Read("demo.rec"), both);
  GVInfo[0].mBlockStart = kept[0];
  GVInfo[1].mBlockStart = kept[1];
}

TEST_F(CardScreenTest, ParkSaveTakesTheParkNameAndAsksBeforeOverwritingAPark) {
  Bytes park(2560, 0);
  for (size_t i = 12; i < park.size(); ++i) park[i] = uint8_t(i);
  std::snprintf(ParkName, sizeof ParkName, "%s", "MY.PARK");
  MMU_InitSaveParkScreen(park.data(), uint32_t(park.size()), 1, 0);
  Frame();
  ASSERT_EQ(S()->mState, CARD_SCREEN_NAME);
  EXPECT_STREQ(S()->mName->GetName(), "MY PARK");
  Press(0, PAD_CROSS);
  Frame();
  ASSERT_EQ(S()->mState, CARD_SCREEN_SAVING);
  EXPECT_EQ(RunUntilAnswer(80), 1);
  EXPECT_EQ(MMU_FreeIngameScreen(1), 14u);
  EXPECT_EQ(Read("MY PARK.PRK"), park);
  EXPECT_EQ(ParkQuickResave, 0u);

  // The park is there now: the overwrite question; no returns to the name,
  // and backing out of the name entry ends the screen as cancelled.
  MMU_InitSaveParkScreen(park.data(), uint32_t(park.size()), 1, 0);
  Frame();
  Press(0, PAD_CROSS);
  Frame();
  ASSERT_EQ(S()->mState, CARD_SCREEN_OVERWRITE_QUESTION);
  Press(0, PAD_CROSS);  // no
  Frame();
  ASSERT_EQ(S()->mState, CARD_SCREEN_NAME);
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(S()->mState, CARD_SCREEN_FAILED);
  EXPECT_EQ(Frame(), 2);
  EXPECT_EQ(MMU_FreeIngameScreen(2), 5u);
  // The cancelled park save is not pending for the next screen: a career
  // save lists its files under their own titles.
  EXPECT_EQ(PendingParkSave.size, 0u);
  CareerFile("MINE", CareerImage());
  MMU_InitSaveCareerScreen(1, 2, 1);
  Frame();
  EXPECT_EQ(S()->mState, CARD_SCREEN_LIST);
  EXPECT_STREQ(S()->mManager.GetDisplayName(0), "MINE");
}

}  // namespace
