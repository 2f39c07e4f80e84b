// The skate shop headless: the price table, affording and buying, the name
// line, the barrel's faces and turns, the picture spooler's priorities, limit
// and cancel, the truck's states and its choice stored without a confirm, the
// board stats without a deck, a hostile career, and the drawn screen.
#include <bit>
#include <cstring>

#include "game/engine/fileio.h"
#include "game/engine/sfx.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/menupc.h"
#include "pc/pcinput.h"
#include "game/frontend/settings.h"
#include "game/screens/EquipSel.h"
#include "game/skater/career.h"
#include "game/skater/roster.h"
#include "tests/frontend/frontend_fixture.h"
#include "tools/content/shop_writer.h"

namespace {

std::vector<int>& Played = PlayedSounds();

class EquipTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    for (const char* name : {"q7font1.fnt", "q7font2.fnt", "q7menu1.fnt"}) ASSERT_NE(AddFont(TestFont(49), name), nullptr);
    DemoContext ctx{root, root};
    ASSERT_TRUE(ShopWriter_WriteDemo(ctx));
    Career_Reset();
    RecordSounds();
    EquipSkater = 0;
    EquipDeckSet = 0;
    EquipDeck = 0;
    EquipTruck = 0;
    EquipPlayer = 0;
    EquipBuyMode = 1;
  }
  void TearDown() override {
    SFX_SetSoundCalls(nullptr);
    Career_Reset();
    FrontendTest::TearDown();
  }
  static void ClearAll() {
    for (PadRecord& p : PadRecords) p = PadRecord{};
  }
  static SkaterProgress& P(int32_t s) { return *Career_GetSkaterProgress(s); }
  // Frames until the barrel rests and its spooler is idle.
  static void Settle(DeckDisplay& d) {
    for (int32_t i = 0; i < 200 && (!d.AtRest() || d.mSpooler->mState != 0 || i < 2); ++i) d.Update();
  }
};

constexpr int32_t kCustom = 13;  // the first custom-skater slot of the roster

TEST_F(EquipTest, PricesByOwnedDecks) {
  ASSERT_TRUE(SkaterRoster[kCustom].mFlags & ROSTER_CUSTOM);
  ASSERT_FALSE(SkaterRoster[3].mFlags & ROSTER_CUSTOM);
  struct Case {
    int32_t set;
    uint32_t mask;
    int32_t deck;
    int32_t price;
  };
  const Case cases[] = {
      {3, 0x7, 3, 750},         {3, 0x1, 1, 250},         {3, 0x7, 2, 0},  // owned: free
      {3, 0x0, 0, 0},           {kCustom, 0x1FF, 9, 0},   {kCustom, 0x3FF, 10, 250},
      {kCustom, 0x7FF, 11, 500}, {kCustom, 0x0, 0, 0},    {kCustom, 0xFFFFF, 5, 0},
      // Bits above 19 do not count.
      {3, 0xFFF00001, 1, 250},
  };
  for (const Case& c : cases) {
    P(c.set).mDecksOwned = c.mask;
    EXPECT_EQ(EquipSel_DeckPrice(c.set, c.deck), c.price) << c.set << "," << std::hex << c.mask << "," << c.deck;
  }
  // A custom slot starts with ten decks: its next one costs 250.
  Career_Reset();
  EXPECT_EQ(P(kCustom).mDecksOwned, 1023u);
  EXPECT_EQ(EquipSel_DeckPrice(kCustom, 10), 250);
}

TEST_F(EquipTest, OnlyTheOwnSetIsBoughtAndCashNeverGoesBelowZero) {
  EquipSkater = 3;
  P(3).mDecksOwned = 0x7;
  P(3).mCash = 749;
  EXPECT_EQ(EquipSel_CanAffordDeck(3, 3), 0);
  P(3).mCash = 750;
  EXPECT_EQ(EquipSel_CanAffordDeck(3, 3), 1);
  P(4).mCash = 100000;
  P(4).mDecksOwned = 1;
  EXPECT_EQ(EquipSel_CanAffordDeck(4, 1), 0);  // another skater's set
  EquipSel_BuyDeck(3, 3);
  EXPECT_EQ(P(3).mCash, 0);
  EXPECT_EQ(P(3).mDecksOwned, 0xFu);
  // Too dear: nothing changes.
  EquipSel_BuyDeck(3, 4);
  EXPECT_EQ(P(3).mCash, 0);
  EXPECT_EQ(P(3).mDecksOwned, 0xFu);
  EXPECT_EQ(EquipSel_OwnsDeck(3, 40), 0);
  EXPECT_EQ(EquipSel_CountOwnedDecks(), 4);
}

TEST_F(EquipTest, TheNameLineReadsLockTextsOrTheDeckName) {
  EquipSkater = 0;
  P(0).mDecksOwned = 0x1;
  P(10).mDecksOwned = 0x1;
  char first[16];
  EquipSel_GetFirstName(10, first, sizeof first);
  char with[64];
  std::snprintf(with, sizeof with, "unlock with %s", first);
  EXPECT_EQ(std::strchr(first, ' '), nullptr);
  EXPECT_LE(std::strlen(first), 10u);
  struct Case {
    uint8_t buy;
    int32_t set, deck;
    std::string text;
  };
  const Case cases[] = {
      {1, 10, 3, with},                               // another set's deck not owned
      {1, 10, 0, SkaterRoster[10].mDecks[0].mName},   // another set's deck its owner owns
      {0, 0, 2, "unlock in career mode"},             // own set, not buying
      {1, 0, 2, SkaterRoster[0].mDecks[2].mName},     // own set, buying
      {0, 0, 0, SkaterRoster[0].mDecks[0].mName},
  };
  for (const Case& c : cases) {
    EquipBuyMode = c.buy;
    DeckNameScreenElement name;
    name.SetDeck(c.set, c.deck);
    // Slides out, then the text changes.
    for (int32_t i = 0; i < 60 && name.mPhase != 1; ++i) {
      name.Update();
      name.SetDeck(c.set, c.deck);
    }
    EXPECT_EQ(name.mPhase, 1);
    EXPECT_EQ(std::string(name.mName->GetText()), c.text) << c.set << "," << c.deck;
  }
}

TEST_F(EquipTest, ATwentyDeckSetShowsEighteenNineteenZeroOneTwoAroundDeckZero) {
  EquipSkater = kCustom;
  EquipDeckSet = kCustom;
  EquipDeck = 0;
  DeckDisplay d;
  ASSERT_EQ(d.mRows[0].set, kCustom);
  EXPECT_EQ(d.mRows[0].count, 20);
  EXPECT_EQ(d.mRowCount, 14);  // its own set, then sets 0..12
  d.Update();
  const int32_t expected[5] = {18, 19, 0, 1, 2};  // faces 3, 4, 0, 1, 2
  for (int32_t s = -2; s <= 2; ++s) {
    const int32_t face = (s + 5) % 5;
    DeckImage* p = d.mRows[0].pictures[expected[s + 2]];
    EXPECT_TRUE(p->mOnFace) << s;
    EXPECT_EQ(p->mChecksum, DeckFaceChecksums[face]) << s;
  }
  int32_t onFace = 0;
  for (int32_t r = 0; r < d.mRowCount; ++r)
    for (int32_t k = 0; k < d.mRows[r].count; ++k) onFace += d.mRows[r].pictures[k]->mOnFace;
  EXPECT_EQ(onFace, 5);
}

TEST_F(EquipTest, TheBarrelTurnsThePressedWayAndRowsWrap) {
  EquipSkater = 0;  // sets 0 and 10 share the brand
  DeckDisplay d;
  d.SetActive(1);
  ASSERT_EQ(d.mRowCount, 2);
  EXPECT_EQ(d.mSingleRow, 0);
  Settle(d);
  // Right five times brings face 0 back, every step forward.
  for (int32_t i = 0; i < 5; ++i) {
    const int32_t before = d.mCurrentAngle;
    d.HandleDirection(EQUIP_RIGHT);
    Settle(d);
    EXPECT_EQ((d.mCurrentAngle - before + 4096) % 4096, (DeckFaceAngles[(i + 1) % 5] - DeckFaceAngles[i] + 4096) % 4096);
  }
  EXPECT_EQ(d.mFrontFace, 0);
  EXPECT_EQ(d.mDeckIndex, 5);
  EXPECT_EQ(EquipDeck, 5);
  // Down past the last row shows the first again; a row keeps its deck.
  d.HandleDirection(EQUIP_DOWN);
  Settle(d);
  EXPECT_EQ(d.mCurrentRow, 1);
  EXPECT_EQ(EquipDeckSet, 10);
  EXPECT_EQ(d.mDeckIndex, 0);
  d.HandleDirection(EQUIP_LEFT);
  Settle(d);
  EXPECT_EQ(d.mDeckIndex, 7);
  d.HandleDirection(EQUIP_DOWN);
  Settle(d);
  EXPECT_EQ(d.mCurrentRow, 0);
  EXPECT_EQ(d.mDeckIndex, 5);
  d.HandleDirection(EQUIP_UP);
  Settle(d);
  EXPECT_EQ(d.mCurrentRow, 1);
  EXPECT_EQ(d.mDeckIndex, 7);
  EXPECT_EQ(Played, (std::vector<int>{151, 151, 151, 151, 151, 144, 151, 144, 144}));
}

TEST_F(EquipTest, OneRowIgnoresUpAndDown) {
  EquipSkater = 1;
  EquipDeckSet = 1;
  SkaterRoster[11].mDecks[0].mBitmap = "dk1ZZ0.bmp";  // another brand for set 11
  DeckDisplay d;
  SkaterRoster[11].mDecks[0].mBitmap = "dk11_0.bmp";
  EXPECT_EQ(d.mRowCount, 1);
  EXPECT_EQ(d.mSingleRow, 1);
  d.HandleDirection(EQUIP_DOWN);
  d.HandleDirection(EQUIP_UP);
  EXPECT_TRUE(Played.empty());
  EXPECT_EQ(d.mTargetRow, 0);
}

TEST_F(EquipTest, SpoolerPrioritiesLimitAndTiesInArrivalOrder) {
  EquipSkater = 0;
  DeckDisplay d;
  d.mFirstFrame = 0;
  d.RefreshImages(0);
  // One load runs; the rest queued nearest first.
  DeckSpooler& s = *d.mSpooler;
  ASSERT_NE(s.mActive, nullptr);
  DeckImage* active = s.mActive->picture;
  EXPECT_EQ(active, d.mRows[0].pictures[0]);  // the front deck, priority 0
  std::vector<int32_t> priorities;
  std::vector<DeckImage*> order;
  for (DeckSpooler::Node* n = s.mHead; n; n = n->next) {
    priorities.push_back(n->picture->mDeckDistance + 2 * n->picture->mRowDistance);
    order.push_back(n->picture);
  }
  // Decks 1 and 7 at 1; 2, 6 and the other row's front at 2; and so on.
  ASSERT_GE(priorities.size(), 4u);
  EXPECT_EQ(priorities[0], 1);
  EXPECT_EQ(priorities[1], 1);
  EXPECT_EQ(order[0], d.mRows[0].pictures[1]);
  EXPECT_EQ(order[1], d.mRows[0].pictures[7]);
  EXPECT_EQ(order[2], d.mRows[0].pictures[2]);
  EXPECT_EQ(order[3], d.mRows[0].pictures[6]);
  EXPECT_EQ(order[4], d.mRows[1].pictures[0]);
  for (size_t i = 1; i < priorities.size(); ++i) EXPECT_LE(priorities[i - 1], priorities[i]);
  // A cancel keeps the running load, which is handed over.
  s.Cancel();
  EXPECT_EQ(s.mState, 2);
  EXPECT_EQ(s.mHead, nullptr);
  ASSERT_NE(s.mActive, nullptr);
  s.Add(active);  // the loading picture is not queued twice
  EXPECT_EQ(s.mHead, nullptr);
  for (int32_t k = 1; k < 8; ++k) s.Add(d.mRows[0].pictures[k]);
  s.PopNext();
  EXPECT_EQ(s.mState, 1);
  EXPECT_EQ(s.mActive->picture, active);
  for (int32_t i = 0; i < 50 && s.mState != 0; ++i) s.Poll();
  EXPECT_TRUE(active->mLoaded);
  for (int32_t k = 1; k < 8; ++k) EXPECT_TRUE(d.mRows[0].pictures[k]->mLoaded) << k;
}

TEST_F(EquipTest, TheSpoolerHoldsTwentyFourAndDropsAMissingFile) {
  EquipSkater = kCustom;
  EquipDeckSet = kCustom;
  DeckDisplay d;
  // One missing picture file: reported, dropped, the rest load.
  std::snprintf(d.mRows[0].pictures[1]->mFileName, 16, "%s", "nothere.bmp");
  d.Update();
  Settle(d);
  int32_t loaded = 0;
  for (int32_t r = 0; r < d.mRowCount; ++r)
    for (int32_t k = 0; k < d.mRows[r].count; ++k) loaded += d.mRows[r].pictures[k]->mLoaded;
  // The 24 nearest requests, one of them missing.
  EXPECT_EQ(loaded, 23);
  EXPECT_FALSE(d.mRows[0].pictures[1]->mLoaded);
  // Ties: equal priorities keep their order of arrival.
  DeckImage a{}, b{}, c{};
  a.mDeckDistance = 1;
  b.mDeckDistance = 1;
  c.mDeckDistance = 0;
  c.mRowDistance = 1;  // priority 2
  EXPECT_EQ(DeckSpooler_ComparePriority(&a, &b), 1);
  EXPECT_EQ(DeckSpooler_ComparePriority(&c, &a), 0);
}

TEST_F(EquipTest, AnUnownedFaceKeepsThePlaceholderUntilBought) {
  EquipSkater = 0;
  P(0).mDecksOwned = 0x1;
  DeckDisplay d;
  d.Update();
  Settle(d);
  DeckImage* one = d.mRows[0].pictures[1];
  EXPECT_TRUE(one->mLoaded);
  EXPECT_TRUE(one->mOnFace);
  EXPECT_FALSE(one->mRealPicture);
  EXPECT_TRUE(d.mRows[0].pictures[0]->mRealPicture);
  EquipSel_BuyDeck(0, 1);
  d.ClearImageSlot(0, 1);
  d.Update();
  EXPECT_TRUE(one->mRealPicture);
}

TEST_F(EquipTest, TruckStatesAndTheChoiceStoredEveryFrame) {
  EquipTruck = 0;
  EquipSkater = 2;
  TruckDisplay t;
  EXPECT_EQ(t.mSingleRow, 1);
  std::vector<int32_t> states;
  auto frame = [&]() {
    t.Update();
    if (states.empty() || states.back() != t.mAnimState) states.push_back(t.mAnimState);
  };
  for (int32_t i = 0; i < 10; ++i) frame();
  EXPECT_EQ(t.mSpin, 160);
  t.HandleDirection(EQUIP_LEFT);  // 0 wraps to 2
  EXPECT_EQ(t.mChosen, 2);
  EXPECT_EQ(Played, (std::vector<int>{287}));
  // Stored at once, without a confirm.
  frame();
  EXPECT_EQ(Career.mPlayerTruck[0], 2);
  EXPECT_EQ(Settings.mPlayerChoice[0].mTruck, 2);
  EXPECT_EQ(Settings.mSkaterChoice[2].mTruck, 2);
  for (int32_t i = 0; i < 300 && !(states.size() > 1 && t.mAnimState == 0); ++i) frame();
  EXPECT_EQ(states, (std::vector<int32_t>{0, 1, 2, 3, 4, 0}));
  EXPECT_EQ(t.mShown, 2);
  EXPECT_EQ(t.mVerticalOffset, -75);
  t.HandleDirection(EQUIP_UP);  // nothing
  EXPECT_EQ(t.mChosen, 2);
}

TEST_F(EquipTest, BoardStatsWithoutADeckReadDeckZero) {
  EquipSkater = 3;
  EquipDeckSet = 3;
  EquipDeck = 2;
  P(3).mDecksOwned = 0;
  BoardStatsScreenElement stats;
  stats.Update();
  EXPECT_EQ(stats.mBars[0]->mMinimum, int32_t(SkaterRoster[3].mDecks[0].mBoardStats[0]));
  // Owning 2: the bars show deck 1, the dots up to deck 2 preview the next.
  P(3).mDecksOwned = 0x3;
  stats.Update();
  EXPECT_EQ(stats.mBars[1]->mMinimum, int32_t(SkaterRoster[3].mDecks[1].mBoardStats[1]));
  EXPECT_EQ(stats.mBars[1]->mValue,
            std::max(int32_t(SkaterRoster[3].mDecks[2].mBoardStats[1]), stats.mBars[1]->mMinimum));
  Career.mPlayerTruck[0] = 2;
  EXPECT_EQ(EquipSel_GetBoardStat(3, 3, 0), 5);
  EXPECT_EQ(EquipSel_GetBoardStat(4, 3, 1), int32_t(SkaterRoster[3].mDecks[1].mBoardStat4));
  EXPECT_EQ(EquipSel_GetBoardStat(7, 3, 1), 0);
}

TEST_F(EquipTest, TheScreenChoosesBuysAndSwitchesToTrucks) {
  EquipSkater = 0;
  P(0).mDecksOwned = 0x1;
  P(0).mCash = 1000;
  EquipScreen screen;
  screen.Update();
  // Deck 0 owned: confirm chooses it.
  Press(0, PAD_CROSS);
  screen.Update();
  ClearAll();
  EXPECT_EQ(screen.mDone, 1);
  EXPECT_EQ(Settings.mPlayerChoice[0].mDeck, 0);
  int32_t result = 0;
  EXPECT_EQ(screen.CheckExit(&result), 1);
  EXPECT_EQ(result, 1);
  screen.mDone = 0;
  // Deck 1: the question, yes, bought; choosing it needs another confirm.
  Press(0, PAD_RIGHT);
  screen.Update();
  ClearAll();
  for (int32_t i = 0; i < 100 && !screen.mModel->mDecks->AtRest(); ++i) screen.Update();
  ASSERT_EQ(EquipDeck, 1);
  Press(0, PAD_CROSS);
  screen.Update();
  ClearAll();
  ASSERT_EQ(screen.mDialogOpen, 1u);
  EXPECT_EQ(screen.mDone, 0);
  // The back button is ignored while the question is open.
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(screen.CheckExit(&result), 0);
  ClearAll();
  screen.mDialog->SetSelection(1);
  Press(0, PAD_CROSS);
  screen.Update();
  ClearAll();
  EXPECT_EQ(screen.mDialogOpen, 0u);
  EXPECT_EQ(P(0).mCash, 750);
  EXPECT_TRUE(EquipSel_OwnsDeck(0, 1));
  EXPECT_EQ(screen.mDone, 0);
  // The right face button goes to the trucks; confirm there comes back.
  Press(0, PAD_CIRCLE);
  screen.Update();
  ClearAll();
  EXPECT_EQ(screen.mMode, 1u);
  EXPECT_EQ(screen.mPrompts[5]->mTargetY, 220);
  Press(0, PAD_CROSS);
  screen.Update();
  ClearAll();
  EXPECT_EQ(screen.mMode, 0u);
  EXPECT_EQ(screen.mDone, 0);
  // Back leaves with -1.
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(screen.CheckExit(&result), 1);
  EXPECT_EQ(result, -1);
}

TEST_F(EquipTest, TheDrawnShopShowsTheBarrelPanelsLogoAndCash) {
  EquipSkater = 0;
  P(0).mCash = 1234;
  EquipScreen screen;
  for (int32_t i = 0; i < 40; ++i) {
    NewFrame();
    screen.Update();
    screen.DrawAll();
  }
  const std::vector<drawlist::Prim> all = drawlist::Record();
  // The barrel's faces turned towards the camera, drawn by the model renderer.
  int32_t faces = 0;
  for (const drawlist::Prim& p : all) {
    if (getenv("ZV2_SHOW_PRIMS")) std::printf("prim entry %d kind %d at %d,%d %dx%d\n", p.entry, int(p.kind), p.x, p.y, p.w, p.h);
    if (p.kind == drawlist::Kind::DxPoly && p.entry > 0) ++faces;
  }
  EXPECT_GE(faces, 3);
  // The logo of the set on the barrel has come in from the right.
  ASSERT_NE(screen.mLogos[0], nullptr);
  EXPECT_LT(screen.mLogos[0]->mCurrentX, 480);
  EXPECT_EQ(screen.mCash->mCash->mTarget, 1234);
  // The name line has glided in with the front deck's name.
  EXPECT_STREQ(screen.mName->mName->GetText(), SkaterRoster[0].mDecks[0].mName);
  EXPECT_EQ(screen.mName->mName->mCurrentX, 0);
  EXPECT_EQ(screen.mName->mCurrentX, 61);
}

TEST_F(EquipTest, AHostileCareerIsMendedOnLoadingBeforeTheShopReadsIt) {
  uint8_t image[CAREER_SAVE_SIZE];
  Career_WriteSaveImage(image);
  auto* block = reinterpret_cast<CareerBlock*>(image);
  block->mPlayerDeckOwner[0] = 200;  // -56 as the shop's signed byte
  block->mPlayerDeck[0] = 0x80;      // -128
  block->mPlayerTruck[0] = 77;
  block->mPlayerDeckOwner[1] = 19;
  block->mPlayerDeck[1] = 25;
  Career_ReadSaveImage(image, sizeof image);
  for (int32_t player = 0; player < 2; ++player) {
    EquipSel_ReadChoices(player);
    EXPECT_GE(EquipDeckSet, 0);
    EXPECT_LT(EquipDeckSet, NUM_ROSTER_ROWS);
    EXPECT_GE(EquipDeck, 0);
    EXPECT_LT(EquipDeck, (SkaterRoster[EquipDeckSet].mFlags & ROSTER_CUSTOM) ? CUSTOM_DECKS : ROSTER_DECKS);
    EXPECT_GE(EquipTruck, 0);
    EXPECT_LE(EquipTruck, 2);
    // The barrel and the truck are built on what was read.
    EquipSkater = EquipDeckSet;
    DeckDisplay d;
    d.Update();
    EXPECT_EQ(EquipDeckSet, d.mRows[d.mCurrentRow].set);
    TruckDisplay t;
    EXPECT_EQ(t.mChosen, EquipTruck);
  }
}

TEST_F(EquipTest, TappedArrowsAreTheirPressesAndALoadKeepsThePads) {
  EquipScreen screen;
  for (int32_t i = 0; i < 3; ++i) {
    NewFrame();
    screen.Update();
    screen.DrawAll();
  }
  // The left arrow is drawn at (left + 30, middle) of the model view.
  Stylus = StylusState{};
  Stylus.mX = 370 - 125 + 30;
  Stylus.mY = 112;
  Stylus.mTap = 1;
  InjectedPadButton = 0;
  screen.mModel->mBlink = 40;
  NewFrame();
  screen.DrawAll();
  screen.CheckStylusHit();
  EXPECT_EQ(InjectedPadButton, 0x8000);
  Stylus = StylusState{};
  InjectedPadButton = 0;
  // The file layer reads the pads while it steps a load; the shop's presses
  // of this frame stay.
  DeckSpooler& s = *screen.mModel->mDecks->mSpooler;
  screen.mModel->mDecks->RefreshImages(0);
  ASSERT_EQ(s.mState, 1);
  Press(0, PAD_CROSS);
  s.Poll();
  EXPECT_EQ(PadRecords[0].buttons[PAD_CROSS].pressed, 1);
  ClearAll();
}

}  // namespace
