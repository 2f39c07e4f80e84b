// The creator select and save screens: choosing a slot, deleting a skater,
// loading one from another career file (a file that is not a usable career,
// a load left half way), the copy of a loaded skater, the save screen's
// answers, and headless pictures of both screens.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/creator/cre_texset.h"
#include "game/creator/create.h"
#include "game/creator/cresave.h"
#include "game/creator/cresel.h"
#include "game/engine/m3d.h"
#include "game/engine/PRE.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/engine/utils.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/front.h"
#include "game/frontend/mmu.h"
#include "game/frontend/settings.h"
#include "game/skater/career.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "pc/files/card.h"
#include "pc/fixedPoly.h"
#include "pc/pcinput.h"
#include "pc/platform/png.h"
#include "tests/frontend/frontend_fixture.h"
#include "tests/support/png_read.h"
#include "tools/content/cresel_writer.h"
#include "tools/content/cretex_writer.h"
#include "tools/content/fnt_writer.h"
#include "tools/content/frontend_writer.h"
#include "tools/content/save_writer.h"
#include "tools/content/shell_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Runs the creator select and save screens frame by frame, mostly on the screen objects themselves
// and once through the module entry with scripted pads. The select screen loads another career
// file into the live Career and keeps ours in mBackup, so the main rule checked here is that
// backing out, a refused file or deleting the screen brings Career back byte for byte. A finished
// copy or delete instead changes both Career and mBackup, and so it stays. HandleInput asks for a
// state in mNextState, and a further frame makes it mState, which is why many steps run a Frame
// before they answer a dialog.
std::vector<int>& Played = PlayedSounds();

// A raw copy of the whole career block, so that comparing two of them catches a change in any byte
// and not just in the fields a test thinks of.
Bytes BlockBytes() {
  Bytes b(CAREER_BLOCK_SIZE);
  std::memcpy(b.data(), &Career, b.size());
  return b;
}

// The field is cleared first so that a short name leaves no tail of a longer one. A name that
// fills the field gets no terminator, which the row test uses on purpose.
void Name(int32_t slot, const char* name, int8_t inUse) {
  CustomSkaterRecord& r = Career.mCustom[slot];
  std::memset(r.mName, 0, sizeof r.mName);
  std::memcpy(r.mName, name, std::min(std::strlen(name), sizeof r.mName));
  r.mInUse = inUse;
}

class CreatorSelectTest : public FrontendTest {
 protected:
  // Owned by the fixture. CachedTextureSetDatabase points to the same object while a test runs.
  CreateTextureSetDatabase* db = nullptr;

  void SetUp() override {
    FrontendTest::SetUp();
    StartPictures();
    DemoContext ctx{root, root};
    ASSERT_TRUE(FrontendWriter_WriteDemo(ctx));
    ASSERT_TRUE(ShellWriter_WriteDemo(ctx));
    ASSERT_TRUE(FntWriter_WriteDemo(ctx));
    // The texture sets are written as bytes by hand here, beside the files the demo writers made.
    const Bytes cretex = cretexw::Write(cretexw::Demo());
    WriteBytes("data/cretex.bin", cretex.data(), cretex.size());
    for (const char* f : {"mainf.fnt", "q7font2.fnt", "q7font1.fnt", "q7tricks.fnt"})
      ASSERT_NE(Font_Load(f), nullptr) << f;
    ResetCards();
    SkaterManager_StaticInit();
    Career_InitSettings();
    Career_Reset();
    db = new CreateTextureSetDatabase();
    CachedTextureSetDatabase = db;
    Create_ResetAllRecords();
    RecordSounds();
  }
  void TearDown() override {
    // A test that stopped at a failed ASSERT may have left the card screen up.
    if (MMU_IsIngameScreenActive()) MMU_FreeIngameScreen(2);
    SFX_SetSoundCalls(nullptr);
    Host_Options().screenshot.clear();
    FixedPoly_ResetForTest();
    Card_FinishPending();
    delete db;
    db = nullptr;
    // Cleared along with the delete above, or the cached pointer would lead the next test to a
    // freed object.
    CachedTextureSetDatabase = WorkingTextureSetDatabase = nullptr;
    SkaterManager_StaticInit();
    FrontendTest::TearDown();
  }
  void CareerFile(const std::string& name, const Bytes& image) {
    const Bytes b = savew::Career(name, image);
    WriteBytes("ZRVN2 CAREER- " + name + ".SAV", b.data(), b.size());
  }
  // Made from the live Career, so what a file holds is settled when this is called and not when
  // the file is written.
  static Bytes Image() {
    Bytes image(CAREER_SAVE_SIZE, 0);
    Career_WriteSaveImage(image.data());
    return image;
  }
  // Counts the save files in root, which shows whether a save really reached the card or was
  // declined.
  int32_t SaveFiles() const {
    int32_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(root))
      n += e.path().extension() == ".SAV" ? 1 : 0;
    return n;
  }
  // Gives back the answer of HandleInput, taken before Update and Draw. A press made before the
  // call is seen by this frame, and the state it asks for is current when the frame is over.
  static int32_t Frame(CreateSelectScreen& s) {
    NewFrame();
    const int32_t r = s.HandleInput();
    s.Update();
    s.Draw(0, 0);
    return r;
  }
  // Frames of the card screen: confirm on its second frame (the first file
  // row), until the screen has left the card state.
  static void RunCard(CreateSelectScreen& s, uint32_t cardState) {
    // Both states are tested because they differ for a while at either end: on the way in
    // mNextState is set first, on the way out mState lags behind. The limit of 30 ends a card
    // screen that hangs, so callers check the state afterwards.
    for (int32_t i = 0; i < 30 && (s.mState == cardState || s.mNextState == cardState); ++i) {
      NewFrame();
      if (i == 1) Press(0, PAD_CROSS);
      s.HandleInput();
      s.Update();
      s.Draw(0, 0);
    }
  }
  // The drawn picture, dropped once written.
  static RgbaImage Shot(const std::string& name) {
    // Dropping the frame lets one test take several pictures without a later one showing an
    // earlier screen.
    const RgbaImage im = DrawnPicture(name);
    Png_DropCapturedFrame();
    return im;
  }
  static std::string Lines(const TextBox* box) {
    std::string s;
    // A missing dialog gives an empty string, so a test fails on the text instead of crashing.
    for (int32_t i = 0; box && i < box->mLineCount; ++i) s += std::string(i ? "&" : "") + box->mLines[i];
    return s;
  }
  // Finds a row by its id, since headings share the array with the choices. The search ends at the
  // first empty entry, and "?" stands for an id that has no row. The rows have to be text items
  // for the cast to hold.
  static std::string RowText(MenuItem* const* rows, int32_t id) {
    for (int32_t i = 0; i < MENU_SLOTS && rows[i]; ++i)
      if (rows[i]->mId == id) return static_cast<TextMenuItem*>(rows[i])->GetText();
    return "?";
  }
  // The foreign career "OTHER": slot 0 "ZED" with its own look, stats,
  // tricks and trick block; slot 2 "YOU"; slots 1 and 3 empty; gap bits
  // and player skaters of its own.
  Bytes ForeignCareer() {
    // The foreign career is built in the live Career, because Image reads from there. Ours is kept
    // here and put back at the end, so a caller may set up its own career before or after this
    // call.
    const Bytes ours(reinterpret_cast<const uint8_t*>(&Career),
                     reinterpret_cast<const uint8_t*>(&Career) + CAREER_BLOCK_SIZE);
    Name(0, "ZED", 1);
    Career.mCustom[0].mColours[0] = 7;
    Career.mCustom[0].mTextureSets[4] = 3;
    Career.mCustom[0].mAge = 33;
    // Slots 1 and 3 keep a name but are not in use. The screens have to show them as empty by the
    // flag and not by the name.
    Name(1, "Skater B", 0);
    Name(2, "YOU", 1);
    Name(3, "Skater D", 0);
    SkaterProgress& p = *Career_GetSkaterProgress(SkaterManager_FindCustomSkater(0));
    // Gives the stats the values 1 to 9 over and over: 1 for k 0, 9 for k 8 and 1 again for k 9.
    // No stat is 0, so one that was not copied stands out.
    for (int32_t k = 0; k < NUM_STATS; ++k) p.mStats[k] = int8_t(1 + k % 9);
    p.mTricks.mSlots[4] = 17;
    p.mCash = 4321;
    for (int32_t b = 0; b < CUSTOM_TRICK_SLOT; ++b) Career.mCustomTricks[b] = uint8_t(0x40 + b);
    Career.mGapBits[0][0] = 0xF0F0;
    // A player skater of its own, so a test can tell if loading the file changed who player 0 is.
    Career.mPlayerSkater[0] = 3;
    // Has to be taken before the next line puts our career back.
    Bytes image = Image();
    std::memcpy(&Career, ours.data(), ours.size());
    return image;
  }
  // Our career: "ANNA" in slot 0, "BOB" in slot 1, slots 2 and 3 empty.
  void OurCareer() {
    // Slots 2 and 3 are not touched and stay as the reset in SetUp left them, so they are empty.
    Name(0, "ANNA", 1);
    Name(1, "BOB", 1);
    Career.mGapBits[0][0] = 0x11;
  }
};

// Checks the row texts and then the answers on the slot list: 1 for a chosen slot, 2 for back and
// 0 when the screen goes on. HandleInput is called without a frame here, so mState stays on the
// list between the presses.
TEST_F(CreatorSelectTest, RowsAndTheChoiceOfASlot) {
  OurCareer();
  // Sixteen characters fill the field. The row may show fifteen of them and must not read on into
  // the next field, so the W is missing below.
  Name(3, "FIFTEENCHARSxyzW", 1);  // no terminator inside the field
  auto* s = new CreateSelectScreen();
  Frame(*s);
  // The heading is a row too, with the id -1.
  EXPECT_EQ(RowText(s->mSlotRows, -1), "Custom Skater Roster");
  EXPECT_EQ(RowText(s->mSlotRows, 0), "Skater 1: ANNA");
  EXPECT_EQ(RowText(s->mSlotRows, 1), "Skater 2: BOB");
  EXPECT_EQ(RowText(s->mSlotRows, 2), "Skater 3: <--EMPTY-->");
  EXPECT_EQ(RowText(s->mSlotRows, 3), "Skater 4: FIFTEENCHARSxyz");
  EXPECT_EQ(RowText(s->mSlotRows, CRESEL_ROW_BACK), "Back");
  EXPECT_EQ(s->mSlotMenu->GetHighlightedId(), 0);
  // An empty slot answers 1 at once, no question, and becomes player 0's.
  s->mSlotMenu->HighlightId(2);
  Played.clear();
  Press(0, PAD_CROSS);
  EXPECT_EQ(s->HandleInput(), 1);
  EXPECT_EQ(Played, (std::vector<int>{145}));
  EXPECT_EQ(s->mDialog, nullptr);
  EXPECT_EQ(s->mNextState, uint32_t(CRESEL_LIST));
  EXPECT_EQ(TheSkaterManager.mSlots[0].mCustomIndex, 2);
  // So does an occupied one.
  s->mSlotMenu->HighlightId(1);
  Press(0, PAD_CROSS);
  EXPECT_EQ(s->HandleInput(), 1);
  EXPECT_EQ(TheSkaterManager.mSlots[0].mCustomIndex, 1);
  // Back: on the row (145) and with the back button (147).
  s->mSlotMenu->HighlightId(CRESEL_ROW_BACK);
  Played.clear();
  Press(0, PAD_CROSS);
  EXPECT_EQ(s->HandleInput(), 2);
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(s->HandleInput(), 2);
  EXPECT_EQ(Played, (std::vector<int>{145, 147}));
  // Delete and load refused on Back; delete refused on an empty slot.
  Played.clear();
  Press(0, PAD_SQUARE);
  EXPECT_EQ(s->HandleInput(), 0);
  Press(0, PAD_CIRCLE);
  EXPECT_EQ(s->HandleInput(), 0);
  s->mSlotMenu->HighlightId(2);
  Press(0, PAD_SQUARE);
  EXPECT_EQ(s->HandleInput(), 0);
  // One refusal for each of the three presses: delete on Back, load on Back and delete on an empty
  // slot.
  EXPECT_EQ(Played, (std::vector<int>{146, 146, 146}));
  EXPECT_EQ(s->mNextState, uint32_t(CRESEL_LIST));
  delete s;
}

TEST_F(CreatorSelectTest, DeleteResetsTheRecordAndOffersTheSave) {
  OurCareer();
  // Player 0 starts on skater 5, so the 0 found after the delete is a real change.
  TheSkaterManager.SetSkater(0, 5);
  auto* s = new CreateSelectScreen();
  Frame(*s);
  s->mSlotMenu->HighlightId(1);
  Played.clear();
  Press(0, PAD_SQUARE);
  EXPECT_EQ(s->HandleInput(), 0);
  EXPECT_EQ(Played, (std::vector<int>{145}));
  EXPECT_EQ(Lines(s->mDialog), "Do you want to delete&[BOB]?");
  EXPECT_EQ(s->mNextState, uint32_t(CRESEL_DELETE));
  // The question has only been asked for so far. This frame makes the delete state current, and
  // the answer below is read there.
  Frame(*s);
  ASSERT_EQ(s->mState, uint32_t(CRESEL_DELETE));
  // Selection 1 is yes. A dialog opens on 0, which is no, so a confirm without this line declines.
  s->mDialog->SetSelection(1);
  Press(0, PAD_CROSS);
  Frame(*s);
  const CustomSkaterRecord& r = Career.mCustom[1];
  EXPECT_STREQ(r.mName, "Skater B");
  EXPECT_EQ(r.mInUse, 0);
  EXPECT_EQ(r.mNewSkater, 1);
  EXPECT_EQ(r.mPoints, 5);
  EXPECT_STREQ(Career.mCustom[0].mName, "ANNA");
  EXPECT_EQ(TheSkaterManager.GetSkaterId(0), 0);
  EXPECT_EQ(Lines(s->mDialog), "Delete successful.&Update career file?");
  EXPECT_EQ(s->mNextState, uint32_t(CRESEL_SAVE_QUESTION));
  // The backup now holds the reset record.
  EXPECT_EQ(std::memcmp(&s->mBackup, &Career, sizeof Career), 0);
  Frame(*s);
  ASSERT_EQ(s->mState, uint32_t(CRESEL_SAVE_QUESTION));
  // No: the reset record stays, nothing is written.
  Press(0, PAD_CROSS);
  // The first frame takes the answer and the second brings the slot list with its new row texts.
  Frame(*s);
  Frame(*s);
  EXPECT_EQ(s->mState, uint32_t(CRESEL_LIST));
  EXPECT_STREQ(Career.mCustom[1].mName, "Skater B");
  EXPECT_EQ(SaveFiles(), 0);
  EXPECT_EQ(RowText(s->mSlotRows, 1), "Skater 2: <--EMPTY-->");
  delete s;
}

TEST_F(CreatorSelectTest, YesToTheSaveQuestionSavesThroughTheCardScreen) {
  OurCareer();
  auto* s = new CreateSelectScreen();
  Frame(*s);
  s->mSlotMenu->HighlightId(0);
  Press(0, PAD_SQUARE);
  Frame(*s);
  s->mDialog->SetSelection(1);
  Press(0, PAD_CROSS);
  // This frame deletes the skater and asks for the save question; the next one makes that question
  // current so it can be answered.
  Frame(*s);
  Frame(*s);
  s->mDialog->SetSelection(1);
  Press(0, PAD_CROSS);
  Frame(*s);
  ASSERT_TRUE(MMU_IsIngameScreenActive());
  EXPECT_EQ(MMU_GetScreen()->mType, uint32_t(SAVE_TYPE_CAREER));
  EXPECT_EQ(MMU_GetScreen()->mAction, 1u);
  EXPECT_EQ(s->mNextState, uint32_t(CRESEL_SAVING));
  // Backing out of the card screen asks the same question again.
  Frame(*s);
  Press(0, PAD_TRIANGLE);
  // Waits for the card screen to hand back control, four frames at most. The loop looks at
  // mNextState because that changes first.
  for (int32_t i = 0; i < 4 && s->mNextState == CRESEL_SAVING; ++i) Frame(*s);
  EXPECT_FALSE(MMU_IsIngameScreenActive());
  EXPECT_EQ(s->mNextState, uint32_t(CRESEL_SAVE_QUESTION));
  EXPECT_EQ(Lines(s->mDialog), "Delete successful.&Update career file?");
  delete s;
}

TEST_F(CreatorSelectTest, AnAbandonedLoadLeavesTheCareerByteForByte) {
  // ForeignCareer puts the live Career back when it is done, so the file holds ZED and YOU while
  // OurCareer still starts from a reset career.
  CareerFile("OTHER", ForeignCareer());
  OurCareer();
  const Bytes before = BlockBytes();
  // Each way back out of a loaded file's list; the second over an occupied
  // slot, through the warning.
  for (const bool backButton : {true, false}) {
    auto* s = new CreateSelectScreen();
    Frame(*s);
    // Slot 2 is empty and goes straight to the card screen. Slot 1 holds BOB, who would be
    // overwritten, so that way leads through the warning.
    s->mSlotMenu->HighlightId(backButton ? 2 : 1);
    Played.clear();
    Press(0, PAD_CIRCLE);
    Frame(*s);
    EXPECT_EQ(Played, (std::vector<int>{145}));
    if (!backButton) {
      ASSERT_EQ(s->mState, uint32_t(CRESEL_LOAD_WARNING));
      EXPECT_EQ(Lines(s->mDialog), "Are you sure?");
      EXPECT_EQ(s->mDialog->mY, 140);
      Frame(*s);
      EXPECT_STREQ(s->mWarning[3]->GetText(), "[BOB].");
      EXPECT_EQ(s->mWarning[0]->mHidden, 0u);
      s->mDialog->SetSelection(1);
      Press(0, PAD_CROSS);
      // One frame takes the yes and the next finishes the change to the loading state.
      Frame(*s);
      Frame(*s);
    }
    ASSERT_EQ(s->mState, uint32_t(CRESEL_LOADING));
    ASSERT_TRUE(MMU_IsIngameScreenActive());
    RunCard(*s, CRESEL_LOADING);
    ASSERT_EQ(s->mState, uint32_t(CRESEL_LOADED_LIST));
    // These rows come from the foreign career, which lies in Career while the list is shown. Slot
    // 1 reads as empty although its name is "Skater B".
    EXPECT_EQ(RowText(s->mLoadRows, 0), "ZED");
    EXPECT_EQ(RowText(s->mLoadRows, 1), "<--EMPTY-->");
    EXPECT_EQ(RowText(s->mLoadRows, 2), "YOU");
    EXPECT_EQ(RowText(s->mLoadRows, 3), "?");  // three rows only
    if (backButton) {
      Press(0, PAD_TRIANGLE);
    } else {
      s->mLoadMenu->HighlightId(CRESEL_ROW_BACK);
      Press(0, PAD_CROSS);
    }
    Frame(*s);
    // Our career has to be back as soon as the list is left, before the card screen is shown
    // again.
    EXPECT_EQ(BlockBytes(), before);
    // The card screen again; leaving it gives the slot list.
    ASSERT_TRUE(MMU_IsIngameScreenActive());
    Frame(*s);
    Press(0, PAD_TRIANGLE);
    for (int32_t i = 0; i < 4 && s->mState != CRESEL_LIST; ++i) Frame(*s);
    EXPECT_EQ(s->mState, uint32_t(CRESEL_LIST));
    EXPECT_EQ(BlockBytes(), before);
    delete s;
  }
  // The loaded file is not remembered as the career's.
  EXPECT_EQ(RememberedCareerFile.flag, 0);
}

TEST_F(CreatorSelectTest, CopySkaterMovesRecordTricksAndProgressAndResetsTheEquipment) {
  const Bytes image = ForeignCareer();
  CareerFile("OTHER", image);
  // The image begins with the career block itself, so its first bytes can be read as one.
  CareerBlock foreign;
  std::memcpy(&foreign, image.data(), sizeof foreign);
  OurCareer();
  // Progress is kept by roster skater and not by custom slot, so slots 0 and 2 are turned into
  // roster indexes here. The copy goes from one to the other in mProgress.
  const int32_t from = SkaterManager_FindCustomSkater(0), to = SkaterManager_FindCustomSkater(2);
  ASSERT_NE(from, to);
  // The equipment starts away from what the reset gives, with truck 2 here and truck 0 for player
  // 0 against the expected 1. Player 1 is on another skater and must keep deck 4 and truck 2.
  Settings.mSkaterChoice[to] = {0, 3, 5, 2};
  Settings.mPlayerChoice[0] = {to, 2, 7, 0};
  Settings.mPlayerChoice[1] = {1, 4, 1, 2};
  // Taken before the screen exists, to compare the parts the copy must leave alone.
  const CareerBlock ours = Career;
  auto* s = new CreateSelectScreen();
  Frame(*s);
  s->mSlotMenu->HighlightId(2);
  Press(0, PAD_CIRCLE);
  Frame(*s);
  RunCard(*s, CRESEL_LOADING);
  ASSERT_EQ(s->mState, uint32_t(CRESEL_LOADED_LIST));
  // The player's skaters are not the loaded file's.
  EXPECT_EQ(TheSkaterManager.GetSkaterId(0), 0);
  // An empty row is refused.
  s->mLoadMenu->HighlightId(1);
  Played.clear();
  Press(0, PAD_CROSS);
  // Row 1 is empty, so the press is refused and the list stays up for the next choice.
  Frame(*s);
  EXPECT_EQ(Played, (std::vector<int>{146}));
  EXPECT_EQ(s->mState, uint32_t(CRESEL_LOADED_LIST));
  s->mLoadMenu->HighlightId(0);
  Played.clear();
  Press(0, PAD_CROSS);
  Frame(*s);
  EXPECT_EQ(Played, (std::vector<int>{145}));
  EXPECT_EQ(std::memcmp(&Career.mCustom[2], &foreign.mCustom[0], sizeof(CustomSkaterRecord)), 0);
  // Trick blocks are kept by custom slot, so slot 0's block at the start of the array lands two
  // blocks further on.
  EXPECT_EQ(std::memcmp(Career.mCustomTricks + 2 * CUSTOM_TRICK_SLOT, foreign.mCustomTricks, CUSTOM_TRICK_SLOT), 0);
  EXPECT_EQ(std::memcmp(&Career.mProgress[to], &foreign.mProgress[from], sizeof(SkaterProgress)), 0);
  EXPECT_EQ(Career.mProgress[to].mCash, 4321);
  // Everything else is ours.
  EXPECT_EQ(Career.mGapBits[0][0], 0x11u);
  EXPECT_EQ(std::memcmp(&Career.mCustom[0], &ours.mCustom[0], sizeof(CustomSkaterRecord)), 0);
  // The foreign progress was read at this same index. Ours has to be back there after the copy.
  EXPECT_EQ(std::memcmp(&Career.mProgress[from], &ours.mProgress[from], sizeof(SkaterProgress)), 0);
  // The backup has to take in the copied skater, since deleting the screen after an unfinished
  // load restores from it.
  EXPECT_EQ(std::memcmp(&s->mBackup, &Career, sizeof Career), 0);
  // Slot 2's roster skater: deck 0 of its own set and the middle truck.
  const SkaterChoice& own = Settings.mSkaterChoice[to];
  EXPECT_EQ(own.mDeck, 0);
  EXPECT_EQ(own.mDeckOwner, to);
  EXPECT_EQ(own.mTruck, 1);
  EXPECT_EQ(Settings.mPlayerChoice[0].mDeck, 0);
  EXPECT_EQ(Settings.mPlayerChoice[0].mDeckOwner, to);
  EXPECT_EQ(Settings.mPlayerChoice[0].mTruck, 1);
  EXPECT_EQ(Settings.mPlayerChoice[1].mDeck, 4);
  EXPECT_EQ(Settings.mPlayerChoice[1].mTruck, 2);
  EXPECT_EQ(Lines(s->mDialog), "[ZED] has been loaded.&Update career file?");
  EXPECT_EQ(s->mNextState, uint32_t(CRESEL_SAVE_QUESTION));
  delete s;
}

TEST_F(CreatorSelectTest, CopySkaterIndexesAndTheShortLastTrickBlock) {
  OurCareer();
  auto* s = new CreateSelectScreen();
  const Bytes before = BlockBytes();
  // Slots run from 0 to 3. The pairs test a source below the range, a target above it and a source
  // above it, and nothing may be written before the refusal.
  for (const auto& [from, to] : std::vector<std::pair<int, int>>{{-1, 0}, {0, 4}, {4, 1}}) {
    EXPECT_EQ(s->CopySkater(from, to), -1) << from << " " << to;
    EXPECT_EQ(BlockBytes(), before);
  }
  // Slot 3's block is cut short by the end of the career block: 84 bytes.
  std::memset(Career.mCustomTricks, 0x77, CUSTOM_TRICK_SLOT);
  // No file is loaded here, so the copy runs inside our own career, from slot 0 to slot 3. It
  // answers with the roster skater of the target slot.
  EXPECT_EQ(s->CopySkater(0, 3), SkaterManager_FindCustomSkater(3));
  const uint8_t* tail = reinterpret_cast<const uint8_t*>(&Career) + 7272 + 3 * CUSTOM_TRICK_SLOT;
  EXPECT_EQ(tail[0], 0x77);
  // The last byte of the career block, index 83 of the 84 that are left for slot 3. A copy of a
  // full block would run past it.
  EXPECT_EQ(tail[CAREER_BLOCK_SIZE - 7272 - 3 * CUSTOM_TRICK_SLOT - 1], 0x77);
  delete s;
}

TEST_F(CreatorSelectTest, AFileThatIsNotAUsableCareerIsNotListed) {
  // Each case spoils a single byte of an otherwise good file. The slot records are 128 bytes
  // apart, so slot 3's in-use byte lies 384 after slot 0's, and 0xFF reads as -1 in the signed
  // field.
  struct Case {
    const char* what;
    uint32_t offset;
    uint8_t value;
  } cases[] = {
      {"old version word", 1, 0x14},
      {"slot 0 in use 2", savew::CUSTOM_IN_USE_AT, 2},
      {"slot 3 in use 7", savew::CUSTOM_IN_USE_AT + 3 * 128, 7},
      {"slot 1 in use -1", savew::CUSTOM_IN_USE_AT + 128, 0xFF},
  };
  OurCareer();
  const Bytes before = BlockBytes();
  for (const Case& c : cases) {
    Bytes image = ForeignCareer();
    image[c.offset] = c.value;
    // The file of the last case is removed first so that the card holds one career.
    std::filesystem::remove(std::filesystem::path(root) / "ZRVN2 CAREER- OTHER.SAV");
    CareerFile("OTHER", image);
    auto* s = new CreateSelectScreen();
    Frame(*s);
    s->mSlotMenu->HighlightId(2);
    Press(0, PAD_CIRCLE);
    Frame(*s);
    // Cleared after the load was chosen, so a 146 found below comes from refusing the file.
    Played.clear();
    RunCard(*s, CRESEL_LOADING);
    EXPECT_EQ(s->mState, uint32_t(CRESEL_LIST)) << c.what;
    EXPECT_FALSE(MMU_IsIngameScreenActive()) << c.what;
    EXPECT_NE(std::find(Played.begin(), Played.end(), 146), Played.end()) << c.what;
    EXPECT_EQ(BlockBytes(), before) << c.what;
    delete s;
  }
}

// Deletes the screen at three points of a load. Our career has to come back at the first two,
// while the third comes after the copy and keeps it.
TEST_F(CreatorSelectTest, LeavingTheScreenDuringALoadRestoresTheCareer) {
  CareerFile("OTHER", ForeignCareer());
  OurCareer();
  const Bytes before = BlockBytes();
  // Left from the loaded file's list (as the hold-to-quit check ends it).
  auto* s = new CreateSelectScreen();
  Frame(*s);
  s->mSlotMenu->HighlightId(3);
  Press(0, PAD_CIRCLE);
  Frame(*s);
  RunCard(*s, CRESEL_LOADING);
  ASSERT_EQ(s->mState, uint32_t(CRESEL_LOADED_LIST));
  // Shows that the foreign career really lies in Career now. Without this the check after the
  // delete would also pass if nothing had been loaded.
  ASSERT_NE(BlockBytes(), before);
  delete s;
  EXPECT_EQ(BlockBytes(), before);
  // Left while the card screen has loaded but not yet been freed.
  s = new CreateSelectScreen();
  Frame(*s);
  s->mSlotMenu->HighlightId(3);
  Press(0, PAD_CIRCLE);
  Frame(*s);
  // Runs the card screen directly and not through the select screen, so the file is loaded while
  // the select screen has not yet seen the result.
  for (int32_t i = 0; i < 30 && MMU_GetScreen() && MMU_GetScreen()->mResult == 0; ++i) {
    NewFrame();
    if (i == 1) Press(0, PAD_CROSS);
    MMU_UpdateIngameScreen();
    MMU_DrawIngameScreen();
  }
  ASSERT_NE(BlockBytes(), before);
  // Freed by the test, as the select screen never got to do it. The delete that follows has to
  // restore the career all the same.
  MMU_FreeIngameScreen(2);
  delete s;
  EXPECT_EQ(BlockBytes(), before);
  // A finished copy stays.
  s = new CreateSelectScreen();
  Frame(*s);
  s->mSlotMenu->HighlightId(3);
  Press(0, PAD_CIRCLE);
  Frame(*s);
  RunCard(*s, CRESEL_LOADING);
  // The list opens on row 0, so this confirm copies ZED.
  Press(0, PAD_CROSS);
  Frame(*s);
  ASSERT_EQ(s->mNextState, uint32_t(CRESEL_SAVE_QUESTION));
  delete s;
  EXPECT_STREQ(Career.mCustom[3].mName, "ZED");
}

// The whole module, pads scripted: a load into slot 3, and the hold-to-quit
// check while the loaded file's skaters are listed.
TEST_F(CreatorSelectTest, TheModuleLeftByTheQuitCheckDuringALoadGivesTheCareerBack) {
  CareerFile("OTHER", ForeignCareer());
  OurCareer();
  const Bytes before = BlockBytes();
  // The hook is a lambda that captures nothing, so what it counts has to be static. Both are set
  // again below because statics keep their values if the test is run more than once in a process.
  static int32_t reads;
  static bool listed;
  reads = 0;
  listed = false;
  Pad_SetWordsHook([](uint32_t words) -> uint32_t {
    // The screen exists only while the module runs; before and after that the pads pass through
    // unchanged.
    CreateSelectScreen* s = TheCreateSelect;
    if (!s) return words;
    // Presses three frames apart, released between.
    if (++reads % 3 != 0) return words;
    switch (s->mState) {
      case CRESEL_LIST:
        // Slot 3 is empty in our career, so the load starts without the warning, which this script
        // has no case for.
        s->mSlotMenu->HighlightId(3);
        return words | PADW_CIRCLE;
      case CRESEL_LOADING:
        return words | PADW_CROSS;
      case CRESEL_LOADED_LIST:
        // Proves that the quit came while the foreign career was loaded, and not earlier.
        listed = true;
        FrontEnd2_SetQuit();
        return words;
      default:
        return words;
    }
  });
  // Ends the module after 200 frames if the quit has no effect, so that a failure cannot hang the
  // run.
  Host_Options().frames = FrontFrameCount + 200;
  // A start value the module has to overwrite, as 0 is expected.
  int32_t result = 7;
  const int32_t r = CreSel_ModuleEntry(nullptr, &result);
  Host_Options().frames = -1;
  Pad_SetWordsHook(nullptr);
  // The flag has to be down before the save module runs below, or that run could end on it and not
  // on its frame limit.
  FrontEnd2_ClearQuit();
  Utils_StopScreenFlash();
  EXPECT_TRUE(listed);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(TheCreateSelect, nullptr);
  EXPECT_FALSE(MMU_IsIngameScreenActive());
  EXPECT_EQ(HostScreenId, 0u);
  EXPECT_EQ(BlockBytes(), before);
  // The end of a run backs out.
  Host_Options().frames = FrontFrameCount + 3;
  // Nothing is pressed, so the limit of three frames is what ends this run, and the module answers
  // as if the player had gone back.
  EXPECT_EQ(CreSave_ModuleEntry(nullptr, &result), -1);
  EXPECT_EQ(result, -1);
  Host_Options().frames = -1;
}

TEST_F(CreatorSelectTest, DescriptorPairs) {
  ScreenModuleInfo info{};
  CreSel_FillModuleInfo(&info);
  EXPECT_EQ(info.entry, &CreSel_ModuleEntry);
  int x = 0;
  // The function hands back the pointer it was given, whatever that points to.
  EXPECT_EQ(info.identity(&x), &x);
  ScreenModuleInfo save{};
  CreSave_FillModuleInfo(&save);
  EXPECT_EQ(save.entry, &CreSave_ModuleEntry);
  EXPECT_EQ(save.identity(&x), &x);
  EXPECT_EQ(save.unused[0], 0u);
  EXPECT_EQ(save.unused[1], 0u);
}

// ---- the save screen ----

TEST_F(CreatorSelectTest, SaveScreenAnswers) {
  auto* s = new CreateSaveScreen();
  // One frame of the save screen, with the answer of HandleInput. This screen changes mState
  // within the frame of the press, so the checks can follow at once.
  auto frame = [&]() {
    NewFrame();
    const int32_t r = s->HandleInput();
    s->Update();
    s->Draw(0, 0);
    return r;
  };
  EXPECT_STREQ(s->mRows[0]->GetText(), "Save skater into career file");
  EXPECT_STREQ(s->mRows[1]->GetText(), "Continue without saving");
  EXPECT_EQ(s->mMenu->GetHighlightedId(), CRESAVE_ROW_SAVE);
  Played.clear();
  Press(0, PAD_DOWN);
  frame();
  EXPECT_EQ(s->mMenu->GetHighlightedId(), CRESAVE_ROW_CONTINUE);
  // Continue without saving: the warning, on "no".
  Press(0, PAD_CROSS);
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(s->mState, uint32_t(CRESAVE_WARNING));
  EXPECT_EQ(s->mDialog->mMenu->GetHighlightedId(), 0);
  // The whole warning is shown: no line is longer than the font prints.
  std::string all;
  // Joins the lines with spaces, so the full text is compared wherever it was wrapped. The length
  // is checked for each line because a longer one would be cut when printed.
  for (int32_t i = 0; i < s->mDialog->mLineCount; ++i) {
    EXPECT_LE(std::strlen(s->mDialog->mLines[i]), size_t(FONT_MAX_PRINT_CHARS)) << i;
    all += std::string(i ? " " : "") + s->mDialog->mLines[i];
  }
  EXPECT_EQ(all, "Warning: Unsaved skaters will be lost if you quit the game without saving. Continue?");
  // The warning stands on "no", so this confirm goes back to the menu, with the highlight still on
  // Continue.
  Press(0, PAD_CROSS);
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(s->mState, uint32_t(CRESAVE_MENU));
  Press(0, PAD_CROSS);
  frame();
  s->mDialog->SetSelection(1);
  Press(0, PAD_CROSS);
  EXPECT_EQ(frame(), 1);
  // In order: down, Continue, "no", Continue again, "yes". The warning's answers sound 180 and the
  // menu's choices 145.
  EXPECT_EQ(Played, (std::vector<int>{144, 145, 180, 145, 180}));
  // Save: the card screen, prompts hidden; backing out comes back to the menu.
  s->mState = CRESAVE_MENU;
  // The answer above left the screen in its warning, so the state is set by hand to use the same
  // object again.
  s->mMenu->HighlightId(CRESAVE_ROW_SAVE);
  Press(0, PAD_CROSS);
  EXPECT_EQ(frame(), 0);
  ASSERT_TRUE(MMU_IsIngameScreenActive());
  EXPECT_EQ(MMU_GetScreen()->mAction, 1u);
  EXPECT_EQ(s->mState, uint32_t(CRESAVE_CARD));
  EXPECT_EQ(s->mBackPrompt->mHidden, 1u);
  EXPECT_EQ(CardCancelState, 18u);
  EXPECT_EQ(CardDoneState, 18u);
  frame();
  Press(0, PAD_TRIANGLE);
  for (int32_t i = 0; i < 4 && s->mState == CRESAVE_CARD; ++i) EXPECT_EQ(frame(), 0);
  EXPECT_EQ(s->mState, uint32_t(CRESAVE_MENU));
  EXPECT_FALSE(MMU_IsIngameScreenActive());
  // The prompts are shown again by the first menu frame after the card screen has gone.
  frame();
  EXPECT_EQ(s->mBackPrompt->mHidden, 0u);
  // Saved into a new file: finished.
  Press(0, PAD_CROSS);
  frame();
  int32_t r = 0;
  for (int32_t i = 0; i < 120 && r == 0; ++i) {
    // Confirms are spread over the run because the card screen takes more than a single press to
    // finish a save. The loop ends with the first answer other than 0, and 120 is just its limit.
    if (i == 1 || i == 3 || i == 60) Press(0, PAD_CROSS);
    r = frame();
  }
  EXPECT_EQ(r, 1);
  // Root held no save file before, so the one found here was written by this save.
  EXPECT_EQ(SaveFiles(), 1);
  // Back.
  s->mState = CRESAVE_MENU;
  Played.clear();
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(frame(), 2);
  EXPECT_EQ(Played, (std::vector<int>{147}));
  delete s;
}

TEST_F(CreatorSelectTest, PicturesOfTheSelectScreen) {
  OurCareer();
  auto* s = new CreateSelectScreen();
  // Lets the screen run for 30 frames before it is measured, so the picture is not of its first
  // moments.
  for (int32_t i = 0; i < 30; ++i) Frame(*s);
  const std::vector<drawlist::Prim> glyphs = Glyphs();
  // Title, four slots and Back about the middle (device pixels).
  EXPECT_GT(drawlist::CountIn(glyphs, 100, 100, 440, 260), 60u) << drawlist::Describe(glyphs);
  RgbaImage im = Shot("creator_select.png");
  ASSERT_EQ(im.w, 640u);
  EXPECT_GT(BrightIn(im, 150, 60, 212, 120, 110), 100);
  EXPECT_GT(BrightIn(im, 40, 210, 440, 25, 110), 50);
  // The load warning over an occupied slot: four lines and the question.
  s->mSlotMenu->HighlightId(1);
  Press(0, PAD_CIRCLE);
  for (int32_t i = 0; i < 20; ++i) Frame(*s);
  ASSERT_EQ(s->mState, uint32_t(CRESEL_LOAD_WARNING));
  // The four warning lines (device pixels), the question and its answers.
  const std::vector<drawlist::Prim> warning = Glyphs();
  EXPECT_GT(drawlist::CountIn(warning, 160, 140, 320, 110), 50u) << drawlist::Describe(warning);
  im = Shot("creator_select_warning.png");
  EXPECT_GT(BrightIn(im, 180, 130, 152, 50, 110), 30);
  delete s;
}

TEST_F(CreatorSelectTest, ThePackHoldsTheScreensFonts) {
  ASSERT_TRUE(CreselWriter_WriteDemo(DemoContext{root, root}));
  PRE_CreateManager();
  GlobalPREManager->LoadPRE("cresel.pre", 1);
  ASSERT_EQ(GlobalPREManager->IsLoaded("cresel.pre"), 1);
  for (const char* name : CreselWriter_Fonts) {
    int32_t size = 0;
    // The size comes from the pack, so the comparison below also catches a font that was packed
    // too short or too long.
    const uint8_t* data = GlobalPREManager->FindFile(name, &size);
    ASSERT_NE(data, nullptr) << name;
    // The packed font has to equal the loose file in data byte for byte, so it makes no difference
    // which of them a screen reads.
    EXPECT_EQ(Bytes(data, data + size), Read(std::string("data/") + name)) << name;
  }
  GlobalPREManager->UnloadPRE("cresel.pre");
  PRE_DeleteManager();
}

TEST_F(CreatorSelectTest, PicturesOfTheSaveScreen) {
  auto* s = new CreateSaveScreen();
  // The answer of HandleInput is not looked at here, since these frames only bring the screen to
  // where its picture is taken.
  auto frames = [&](int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      NewFrame();
      s->HandleInput();
      s->Update();
      s->Draw(0, 0);
    }
  };
  frames(30);
  RgbaImage im = Shot("creator_save.png");
  // Two rows about the middle, three prompts at the foot.
  EXPECT_GT(BrightIn(im, 80, 95, 352, 50, 110), 100);
  EXPECT_GT(BrightIn(im, 40, 210, 440, 25, 110), 50);
  s->mMenu->HighlightId(CRESAVE_ROW_CONTINUE);
  Press(0, PAD_CROSS);
  // The press is taken in the first of these frames. The others draw the warning, which stays up
  // because nothing answers it.
  frames(10);
  ASSERT_EQ(s->mState, uint32_t(CRESAVE_WARNING));
  im = Shot("creator_save_warning.png");
  EXPECT_GT(BrightIn(im, 20, 95, 472, 40, 110), 100);
  delete s;
}

}  // namespace
