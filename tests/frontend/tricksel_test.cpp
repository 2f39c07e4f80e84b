// The tricks page: the slots of each category, the trick list's order,
// buying through the dialog, the specials limit, a special bound elsewhere,
// configuration bytes a saved career may hold, and leaving.
#include <algorithm>
#include <cstring>

#include "game/engine/sfx.h"
#include "game/frontend/textwin.h"
#include "game/screens/trickwin.h"
#include "game/skater/career.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/skater/trickdb.h"
#include "game/skater/tricktable.h"
#include "tools/content/trickset.h"
#include "tools/content/tricks_writer.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

// The tests read the recorded sounds through this reference, so it always shows the fixture's
// current list.
std::vector<int>& Played = PlayedSounds();

// Drives a real trick window through pad presses, over a small database written by hand. Menu ids
// are the database index plus 100, so trick 9 is id 109. Career ownership and the configuration
// bytes use the plain index.
class TricksPage : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    FreshCareer();
    RecordSounds();
    // The career record of skater 1 is the one Progress() returns, so the same skater is chosen
    // before the window is built.
    TheSkaterManager.SetCurrentSlot(0);
    SkaterManager_SetSkater(1, 0);
    window = new TrickWindow(0, 0);
    TrickDatabase* db = window->mDatabase;
    // Resetting the count drops what the window had loaded, so that the entries added below get
    // the indices 0 to 11 the tests rely on.
    db->mCount = 0;
    // Index: 0 kickflip $200, 1 heelflip free, 2 indy $100, 3 impossible $100,
    // 4 melon free, 5 rock to fakie (lip) $50, 6..11 specials $300 (9 a lip special).
    db->Add("kickflip", 0x200, 200, 100, 0);
    db->Add("heelflip", 0x200, 0, 101, 0);
    db->Add("indy", 0x100, 100, 102, 0);
    db->Add("impossible", 0x200, 100, 103, 0);
    db->Add("melon", 0x100, 0, 104, 0);
    db->Add("rock to fakie", 0x4000, 50, 105, 0);
    // Specials carry 0x8000. The fourth, index 9 and id 109, also has the lip bits 0x4000 and
    // 0x0800; the others have the flip bit 0x200.
    for (int i = 0; i < 6; i++)
      db->Add(("special " + std::to_string(i)).c_str(), uint16_t(i == 3 ? 0xC800 : 0x8200), 300, int16_t(106 + i), 0);
    Config() = TrickConfig{};
    // 255 is the mark of an empty entry, the same value UnassignSlot writes. Zero would not do,
    // because 0 is a real trick index.
    std::memset(&Config(), 255, sizeof(TrickConfig));
  }
  // The window goes first, while the sound calls, roster and skater manager it was built on are
  // still in place; the base fixture is torn down last.
  void TearDown() override {
    delete window;
    SFX_SetSoundCalls(nullptr);
    Roster_RestoreFlags();
    SkaterManager_StaticInit();
    FrontendTest::TearDown();
  }
  // This is the window's live configuration. A test that changes it after the menus are built must
  // have them built again to see the change.
  TrickConfig& Config() { return *window->mConfig; }
  SkaterProgress* Progress() { return Career_GetSkaterProgress(1); }
  // The list ends at the first null or at MENU_SLOTS, so a full array needs no closing null.
  static std::vector<int32_t> Ids(MenuItem* const* items) {
    std::vector<int32_t> out;
    for (int i = 0; i < MENU_SLOTS && items[i]; i++) out.push_back(items[i]->mId);
    return out;
  }
  // The window must be showing its categories. An ASSERT in a helper leaves only the helper, so
  // the calling test continues and reports its own failures too.
  void EnterCategory(int32_t id) {
    window->mCategoryMenu->HighlightId(id);
    Press(0, PAD_CROSS);
    EXPECT_EQ(window->HandleInput(), 0);
    ASSERT_EQ(window->mState, TRICKWIN_SLOTS);
  }
  // The window must be showing its slots, and the slot must be one its category offers. The same
  // holds for the specials, whose slot ids are key numbers.
  void EnterSlot(int32_t slot) {
    window->mSlotMenu->HighlightId(slot);
    Press(0, PAD_CROSS);
    window->HandleInput();
    ASSERT_EQ(window->mState, TRICKWIN_TRICKS);
  }
  // Confirms trick `id` in the trick menu.
  void Pick(int32_t id) {
    // No state is checked here because the outcome depends on the trick: an owned one goes
    // straight back to the slots, an unowned one opens the dialog, and one that costs too much
    // leaves the list open.
    window->mTrickMenu->HighlightId(id);
    Press(0, PAD_CROSS);
    window->HandleInput();
  }
  void Answer(int32_t yes) {
    ASSERT_NE(window->mDialog, nullptr);
    // The selection is set directly, 1 for yes, and then confirmed with the pad like any other
    // choice.
    window->mDialog->SetSelection(yes);
    Press(0, PAD_CROSS);
    window->HandleInput();
  }
  std::string Column(int32_t slot) {
    // The slot is looked up by id, since its place in the menu differs between categories. The
    // text comes from the second column. A slot that is not offered gives "?", which cannot be
    // mistaken for "Empty".
    for (int i = 0; i < MENU_SLOTS && window->mSlotItems[i]; i++)
      if (window->mSlotItems[i]->mId == slot)
        return dynamic_cast<ColumnTextMenuItem*>(window->mSlotItems[i])->mColumns[1].text;
    return "?";
  }
  TrickWindow* window = nullptr;
};

// Both ends are included: Range(6, 13) has eight values.
std::vector<int32_t> Range(int32_t a, int32_t b) {
  std::vector<int32_t> v;
  for (int32_t i = a; i <= b; i++) v.push_back(i);
  return v;
}

}  // namespace

TEST_F(TricksPage, EachCategoryOffersItsSlots) {
  struct Case {
    int32_t category;
    std::vector<int32_t> slots;
  };
  // Flips and grabs each have two blocks of slots that are not adjacent: 6 to 13 with 22 to 25,
  // and 14 to 21 with 26 to 29. The second block is appended so that the order matches the menu.
  std::vector<int32_t> flip = Range(6, 13), grab = Range(14, 21);
  for (int32_t s : Range(22, 25)) flip.push_back(s);
  for (int32_t s : Range(26, 29)) grab.push_back(s);
  std::vector<int32_t> specials = Range(0, 35);
  const Case cases[] = {{6, flip}, {7, grab}, {9, Range(0, 3)}, {10, specials}};
  for (const Case& c : cases) {
    // The category is set directly and the menus rebuilt, which shows the slots without going
    // through the category menu.
    window->mCategory = c.category;
    window->BuildConfigMenus();
    std::vector<int32_t> want = c.slots;
    want.push_back(-1);  // "Done"
    EXPECT_EQ(Ids(window->mSlotItems), want) << c.category;
  }
  char glyphs[8];
  // Special keys and ordinary button slots live in different tables but share this formatter. Each
  // combo here is three letters, which with the terminator fits the eight bytes.
  TrickWin_FormatCombo(&SpecialComboTable[0], glyphs, sizeof glyphs);
  EXPECT_STREQ(glyphs, "GFA");
  TrickWin_FormatCombo(&SpecialComboTable[12], glyphs, sizeof glyphs);
  EXPECT_STREQ(glyphs, "GFD");
  TrickWin_FormatCombo(&SpecialComboTable[35], glyphs, sizeof glyphs);
  EXPECT_STREQ(glyphs, "EHB");
  TrickWin_FormatCombo(&ButtonSlotTable[22], glyphs, sizeof glyphs);
  EXPECT_STREQ(glyphs, "GGD");
}

TEST_F(TricksPage, TheFlipListShowsFlipsThenGrabsEachByCost) {
  EnterCategory(6);
  EnterSlot(6);
  // Flips: heelflip $0, impossible $100, kickflip $200; grabs: melon $0, indy $100.
  EXPECT_EQ(Ids(window->mTrickItems), (std::vector<int32_t>{101, 103, 100, 104, 102, -1}));
  // Grabs first in the grab list.
  Press(0, PAD_TRIANGLE);
  // The first back goes from the tricks to the slots, the second from the slots to the categories,
  // where EnterCategory can work again.
  window->HandleInput();
  Press(0, PAD_TRIANGLE);
  window->HandleInput();
  EnterCategory(7);
  EnterSlot(14);
  EXPECT_EQ(Ids(window->mTrickItems), (std::vector<int32_t>{104, 102, 101, 103, 100, -1}));
  // Sorting keeps equal costs in their order.
  MenuItem* items[4] = {reinterpret_cast<MenuItem*>(1), reinterpret_cast<MenuItem*>(2),
                        reinterpret_cast<MenuItem*>(3), reinterpret_cast<MenuItem*>(4)};
  // Items and costs belong together by position. The item pointers are mere numbers, so the sort
  // may move them but never look into them. Items 2 and 4 cost 0 and come first in their old
  // order, then 1 and 3 at 50.
  uint16_t costs[4] = {50, 0, 50, 0};
  TrickWindow::SortTrickItemsByCost(items, costs, 4);
  EXPECT_EQ(items[0], reinterpret_cast<MenuItem*>(2));
  EXPECT_EQ(items[1], reinterpret_cast<MenuItem*>(4));
  EXPECT_EQ(items[2], reinterpret_cast<MenuItem*>(1));
  EXPECT_EQ(items[3], reinterpret_cast<MenuItem*>(3));
}

TEST_F(TricksPage, AnUnownedFreeTrickOpensTheDialogAtNoCost) {
  // With no cash at all, only a trick that costs nothing can pass the check before the dialog.
  Progress()->mCash = 0;
  EnterCategory(6);
  EnterSlot(6);
  Pick(101);
  EXPECT_EQ(window->mState, TRICKWIN_DIALOG);
  ASSERT_NE(window->mDialog, nullptr);
  EXPECT_STREQ(window->mDialog->mLines[0], "Spend $0 on heelflip?");
  Answer(1);
  EXPECT_EQ(window->mState, TRICKWIN_SLOTS);
  // The menu works with id 101, while the career and the slot hold the database index, 1.
  EXPECT_TRUE(Career_HasTrick(Progress(), 1));
  EXPECT_EQ(Config().mSlots[6], 1);
  // Owned: assigned at once on another slot.
  window->mSlotMenu->HighlightId(7);
  EnterSlot(7);
  Pick(101);
  EXPECT_EQ(window->mState, TRICKWIN_SLOTS);
  EXPECT_EQ(Config().mSlots[7], 1);
  // Too little cash: refused before the dialog.
  EnterSlot(8);
  // The kickflip costs 200 and the cash is 0. The list stays open so that another trick can be
  // chosen, and the refusal is told by a sound and the cash message.
  Pick(100);
  EXPECT_EQ(window->mState, TRICKWIN_TRICKS);
  EXPECT_EQ(window->mDialog, nullptr);
  EXPECT_EQ(Played.back(), 146);
  EXPECT_EQ(window->mBuyWindow->mCounts[TRICKMSG_CASH], 2);
}

TEST_F(TricksPage, ASixthSpecialShowsTheWarningAndSpendsNothing) {
  Progress()->mCash = 1000;
  for (int i = 0; i < 5; i++) {
    // A special takes a pair of entries at the same position, one for the trick and one for its
    // key. There are five pairs, and this fills them all. Index 9 is left out so that it can be
    // the sixth.
    Config().mSpecialTricks[i] = uint8_t(6 + (i < 3 ? i : i + 1));  // 6, 7, 8, 10, 11
    Config().mSpecialSlots[i] = uint8_t(24 + i);
  }
  // The mask includes bits 6, 7, 8, 10 and 11, so the bound specials count as owned. Bit 9 stays
  // clear, which is what makes picking 109 open the buying dialog.
  Progress()->mTricksOwned[0] |= 0x1DC0u;
  EnterCategory(10);
  EnterSlot(30);
  // Special 3 is lip-type: offered on keys ending in A only.
  const std::vector<int32_t> onB = Ids(window->mTrickItems);
  EXPECT_EQ(std::count(onB.begin(), onB.end(), 109), 0);
  Press(0, PAD_TRIANGLE);
  window->HandleInput();
  ASSERT_EQ(window->mState, TRICKWIN_SLOTS);
  window->mSlotMenu->HighlightId(0);  // an A key
  EnterSlot(0);
  Pick(109);
  EXPECT_EQ(window->mState, TRICKWIN_DIALOG);
  // The limit is tested after the yes but before any payment. The 300 is affordable out of 1000,
  // so the unchanged cash and the trick still not owned show that the limit stopped the purchase.
  Answer(1);
  EXPECT_EQ(window->mState, TRICKWIN_WARNING);
  EXPECT_EQ(Progress()->mCash, 1000);
  EXPECT_FALSE(Career_HasTrick(Progress(), 9));
  // One confirm closes the warning and returns to the slots, not to the trick list.
  Press(0, PAD_CROSS);
  window->HandleInput();
  EXPECT_EQ(window->mState, TRICKWIN_SLOTS);
}

TEST_F(TricksPage, ASpecialBoundToAnotherKeyBlinksThatKey) {
  Config().mSpecialTricks[0] = 6;
  Config().mSpecialSlots[0] = 24;
  Progress()->mTricksOwned[0] |= 1u << 6;
  window->mCategory = 10;
  window->BuildConfigMenus();
  // The highlighted key decides where AssignTrick binds. Trick 6 sits on key 24 while key 25 is
  // highlighted, so the call must refuse and leave the binding alone.
  window->mSlotMenu->HighlightId(25);
  // (reports are not checked here)
  EXPECT_FALSE(window->AssignTrick(6));
  EXPECT_EQ(Config().mSpecialSlots[0], 24);
  char glyphs[8];
  TrickWin_FormatCombo(&SpecialComboTable[24], glyphs, sizeof glyphs);
  // The buy window names the key that already holds the trick, not the one the player has chosen.
  EXPECT_STREQ(window->mBuyWindow->mGlyphs->GetText(), glyphs);
  // Shown five times, hidden between.
  int shows = 0;
  bool shown = false;
  for (int frame = 0; frame < 200; frame++) {
    window->mBuyWindow->Update();
    const bool now = !window->mBuyWindow->mAssigned->mHidden;
    // Only the change from hidden to shown is counted, so a message that stays up for many frames
    // counts once. The 200 frames are enough for all five showings and the return of the cash
    // display.
    if (now && !shown) shows++;
    shown = now;
  }
  EXPECT_EQ(shows, 5);
  EXPECT_TRUE(window->mBuyWindow->mAssigned->mHidden);
  EXPECT_FALSE(window->mBuyWindow->mCash->mHidden);
  // On its own key it is rebound in place; a free key takes a new special.
  window->mSlotMenu->HighlightId(24);
  EXPECT_TRUE(window->AssignTrick(6));
  window->mSlotMenu->HighlightId(25);
  EXPECT_TRUE(window->AssignTrick(7));
  // The first pair is still in use, so the new special goes to the second. The pairs fill in order
  // of binding, not by key number.
  EXPECT_EQ(Config().mSpecialTricks[1], 7);
  EXPECT_EQ(Config().mSpecialSlots[1], 25);
  // This clears the binding of the highlighted key, 25; the pair is marked free by 255 in its
  // trick entry.
  window->UnassignSlot();
  EXPECT_EQ(Config().mSpecialTricks[1], 255);
}

TEST_F(TricksPage, ConfigurationBytesPastTheTablesShowAsEmpty) {
  // The database has 12 tricks, so 200 must be caught before it is used as an index.
  Config().mSlots[6] = 200;  // past the database
  Config().mSpecialTricks[0] = 7;
  // The trick of this pair is real and its key is not: keys run from 0 to 35. It must therefore
  // show on no key at all.
  Config().mSpecialSlots[0] = 50;  // no such key
  EnterCategory(6);
  EXPECT_EQ(Column(6), "Empty");
  window->mSlotMenu->HighlightId(6);
  // Reading the highlighted slot applies the same bound and gives null, so callers have to allow
  // for a slot without a trick.
  EXPECT_EQ(window->GetSlotTrick(), nullptr);
  Press(0, PAD_TRIANGLE);
  window->HandleInput();
  EnterCategory(10);
  for (int32_t k = 0; k < 36; k++) EXPECT_EQ(Column(k), "Empty") << k;
}

TEST_F(TricksPage, BackLeavesAndContinueIsDone) {
  Press(0, PAD_TRIANGLE);
  // HandleInput returns 2 for leaving with back, 1 for leaving with continue and 0 to stay.
  // Neither exit changes the state, so the test can go on with the same window.
  EXPECT_EQ(window->HandleInput(), 2);
  window->mCategoryMenu->HighlightId(11);
  Press(0, PAD_CROSS);
  EXPECT_EQ(window->HandleInput(), 1);
  // Back in the slot menu returns to the categories.
  EnterCategory(9);
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(window->HandleInput(), 0);
  EXPECT_EQ(window->mState, TRICKWIN_CATEGORIES);
}

namespace {

// Translucent 32/32/32 rectangles over the whole screen in this frame.
int32_t Darkenings() {
  int32_t n = 0;
  // The quad must start at or before the corner, be at least 500 wide and at least twice as wide
  // as high. A 512 by 240 rectangle passes, since 512 is not below 480. A true condition adds 1 to
  // the count.
  for (const drawlist::Prim& p : drawlist::OfKind(drawlist::Record(), drawlist::Kind::FlatQuad))
    n += p.semiTrans && p.r == 32 && p.g == 32 && p.b == 32 && p.x <= 0 && p.y <= 0 && p.w >= 500 &&
         p.w >= 2 * p.h;
  return n;
}

}  // namespace

TEST_F(TricksPage, TheDialogAndTheWarningDarkenTheScreen) {
  Progress()->mCash = 1000;
  for (int i = 0; i < 5; i++) {
    Config().mSpecialTricks[i] = uint8_t(6 + (i < 3 ? i : i + 1));
    Config().mSpecialSlots[i] = uint8_t(24 + i);
  }
  // The dialog font with glyphs, so the warning draws its text.
  Font* dialogFont = AddFont(TestFont(49), "q7font1.fnt");
  ASSERT_NE(dialogFont, nullptr);
  // The window holds its own Font object, not a pointer, so the test font is copied into it.
  window->mDialogFont = *dialogFont;
  window->mWarning->SetText(UiTextTable[24]);
  EnterCategory(10);
  EnterSlot(0);
  NewFrame();
  window->Draw(0, 0);
  EXPECT_EQ(Darkenings(), 0);
  Pick(109);
  ASSERT_EQ(window->mState, TRICKWIN_DIALOG);
  NewFrame();
  window->Draw(0, 0);
  // The dialog's own and the window's.
  EXPECT_EQ(Darkenings(), 2);
  // The answer closes the dialog and takes its darkening away. The window's own stays for the
  // warning, so the count falls from 2 to 1.
  Answer(1);
  ASSERT_EQ(window->mState, TRICKWIN_WARNING);
  NewFrame();
  window->Draw(0, 0);
  EXPECT_EQ(Darkenings(), 1);
  // The warning's text lies in front of the darkening.
  const std::vector<drawlist::Prim> list = drawlist::Record();
  // Later entries in the record lie in front. Both positions start at -1, so a darkening that was
  // never drawn fails the first check instead of passing the comparison.
  int32_t dark = -1, lastGlyph = -1;
  for (size_t i = 0; i < list.size(); i++) {
    const drawlist::Prim& p = list[i];
    if (p.kind == drawlist::Kind::FlatQuad && p.semiTrans && p.r == 32 && p.w >= 500) dark = int32_t(i);
    if (p.kind == drawlist::Kind::TexturedQuad) lastGlyph = int32_t(i);
  }
  ASSERT_GE(dark, 0);
  EXPECT_GT(lastGlyph, dark);
  Press(0, PAD_CROSS);
  window->HandleInput();
  NewFrame();
  window->Draw(0, 0);
  EXPECT_EQ(Darkenings(), 0);
}

namespace {

// Runs on the demo trick table as the content tools write it, loaded into the game, with a
// database filled from it. Its tests check that the demo data offers enough variety for the tricks
// page.
class DemoTrickTable : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    BackUpRoster();
    const std::vector<uint8_t> image = tricksw::Write(trickset::Demo());
    // The image vector ends with this function, so its bytes are copied into a block from the
    // game's own allocator. GTricks_Adopt takes that block over, and TearDown unloads the table
    // instead of freeing the block here.
    auto* block = static_cast<uint8_t*>(Mem_Alloc(uint32_t(image.size()), 1, 1));
    std::memcpy(block, image.data(), image.size());
    ASSERT_TRUE(GTricks_Adopt(block, int32_t(image.size())));
    // The database reads the table as it is built, so it must come after the table is in place.
    db = new TrickDatabase();
  }
  void TearDown() override {
    delete db;
    Physics_UnloadGTricks();
    Roster_RestoreFlags();
    FrontendTest::TearDown();
  }
  // The last roster row carrying `flag`.
  static int32_t RowWith(uint32_t flag) {
    int32_t row = -1;
    for (int32_t i = 0; i < NUM_ROSTER_ROWS; i++)
      if (SkaterRoster[i].mFlags & flag) row = i;
    return row;
  }
  TrickDatabase* db = nullptr;
};

}  // namespace

TEST_F(DemoTrickTable, EveryCategoryHasFreeAndPricedTricks) {
  struct Category {
    const char* name;
    uint16_t flag;
    bool special;
  };
  const Category categories[] = {
      {"flip", 0x200, false}, {"grab", 0x100, false}, {"lip", 0x4000, false}, {"special", 0x8000, true}};
  for (const Category& c : categories) {
    int32_t free = 0, priced = 0;
    for (int32_t i = 0; i < db->GetCount(); i++) {
      const TrickRecord* t = db->GetTrick(i);
      // A special can also carry a plain category bit: 0x8200 has both the special and the flip
      // bit. Such a trick counts as a special here and not as a flip.
      if (!(t->mFlags & c.flag) || ((t->mFlags & 0x8000) != 0) != c.special) continue;
      (t->mCost == 0 ? free : priced)++;
    }
    EXPECT_GT(free, 0) << c.name;
    EXPECT_GT(priced, 0) << c.name;
  }
  // A free trick is written as one, not left at the database's default price.
  for (int32_t i = 0; i < db->GetCount(); i++) EXPECT_NE(db->GetTrick(i)->mCost, 123) << db->GetTrick(i)->mName;
}

TEST_F(DemoTrickTable, SpecialsFillAllFiveKeysWithLipOnesAmongThem) {
  // Roster skater 1 may have more specials than the five entries hold, some
  // for the keys ending in A (lip-type) and some for the others.
  int32_t lipType = 0, other = 0;
  for (int32_t i = 0; i < db->GetCount(); i++) {
    const TrickRecord* t = db->GetTrick(i);
    // Either of the bits in 0x4800 makes a special lip-type. Tricks that skater 1 may not use are
    // left out, since the page would not offer them.
    if (!(t->mFlags & 0x8000) || !TrickWin_IsTrickAllowed(1, t->mFlags)) continue;
    ((t->mFlags & 0x4800) ? lipType : other)++;
  }
  EXPECT_GE(lipType, 2);
  EXPECT_GE(other, 2);
  // With more than five to choose from, the limit of five bound specials can really be reached in
  // the demo content.
  EXPECT_GT(lipType + other, 5);
}

TEST_F(DemoTrickTable, SomeTricksWaitForTheirHiddenSkater) {
  // A trick flagged 0x20, 0x40 or 0x80 shows once the hidden skater flagged
  // 0x40, 0x80 or 0x100 is unlocked; 0x88 only for that last skater.
  struct Rule {
    uint16_t trickFlags;
    uint32_t rosterFlag;
  };
  const Rule rules[] = {{0x20, 0x40}, {0x40, 0x80}, {0x80, 0x100}, {0x88, 0x100}};
  for (const Rule& r : rules) {
    const int32_t row = RowWith(r.rosterFlag);
    ASSERT_GE(row, 0);
    const TrickRecord* found = nullptr;
    // The masked bits must match exactly, so a trick flagged 0x88 is not taken for the rule of
    // 0x80.
    for (int32_t i = 0; i < db->GetCount() && !found; i++)
      if ((db->GetTrick(i)->mFlags & 0xF8) == r.trickFlags) found = db->GetTrick(i);
    ASSERT_NE(found, nullptr) << r.trickFlags;
    // Availability is switched off and on for the same row and trick, so nothing else can explain
    // the change in the answer. TearDown restores the roster.
    SkaterRoster[row].mAvailable = 0;
    EXPECT_FALSE(TrickWin_IsTrickAllowed(row, found->mFlags)) << found->mName;
    SkaterRoster[row].mAvailable = 1;
    EXPECT_TRUE(TrickWin_IsTrickAllowed(row, found->mFlags)) << found->mName;
    // The hidden skater is unlocked at this point. Skater 1 may then use the first three kinds as
    // well, but never the 0x88 one.
    EXPECT_EQ(TrickWin_IsTrickAllowed(1, found->mFlags), r.trickFlags != 0x88) << found->mName;
  }
}
