/*
 * Checks the career block, the global Career, through reset, load, save and progress calls, often
 * by comparing raw bytes at fixed offsets. Each test starts after the fixture has run
 * Career_InitSettings and then Career_Reset, so a field the test leaves alone holds its reset
 * value. The live choices sit in Settings and TheSkaterManager: storing the settings or preparing
 * a save brings them into the block, and Career_CheckLoaded mends a loaded block and carries its
 * values back out. The offsets are the layout of the save image, so moving a member of Career
 * breaks these tests even if the code still agrees with itself.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "game/engine/pad.h"
#include "game/skater/tricktable.h"
#include "tests/career/career_fixture.h"
#include "tools/content/trickset.h"
#include "tools/content/tricks_writer.h"

namespace {

// Expected bytes of a span: a repeated 32-bit word, a text, or zeros.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out;
  // Low byte first, the order in which U32 reads a word back: 0x101500 becomes 00 15 10 00.
  for (uint32_t w : words)
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(w >> (8 * i)));
  return out;
}
// Pads the text with zeros up to size. The terminator is not copied, so a text of exactly size
// characters leaves no zero at its end, which the 16-letter cases below rely on. A text longer
// than size would write past the vector.
std::vector<uint8_t> Text(const char* text, size_t size) {
  std::vector<uint8_t> out(size, 0);
  std::memcpy(out.data(), text, std::strlen(text));
  return out;
}
std::vector<uint8_t> Zeros(size_t size) { return std::vector<uint8_t>(size, 0); }

// The length of the stretch is the length of bytes, so a missing value in a table row silently
// shortens what is compared.
struct Span {
  int32_t offset;
  std::vector<uint8_t> bytes;
};

}  // namespace

// Bytes 4 to 6099 are left to the progress and high-score tests, and 6688 to 7199 to
// ResetKeepsCustomRecordsAndTail.
TEST_F(CareerTest, ResetLaysTheBlockOutByteForByte) {
  std::vector<uint8_t> cheats = Zeros(68);
  // A cheat takes four bytes, so 17 of them fill the 68. Cheat 8 starts at 32 and its value lies
  // at 34, which is byte 6446 of the block.
  cheats[8 * 4 + 2] = 100;  // the weight cheat's value byte
  const Span spans[] = {
      {0, Words({0x101500})},
      {6100, Zeros(156)},
      {6256, Zeros(2)},                 // both players on skater 0
      {6258, Zeros(2)},                 // in costume 0
      {6260, Zeros(2)},                 // deck 0
      {6262, Zeros(2)},
      {6264, {1, 1}},                   // trucks
      {6266, Zeros(6)},
      {6272, Words({12})},
      {6276, Words({6})},
      {6280, Words({0, 0})},
      {6288, Zeros(124)},
      {6412, cheats},
      {6480, Words({0, 1, 2, 3, 0, 1, 2, 3})},
      {6512, Words({1, 1})},
      {6520, Words({1, 1})},
      {6528, Zeros(32)},
      {6560, Text("AAA", 4)},
      {6564, Zeros(8)},
      {6572, Zeros(8)},
      {6580, Zeros(80)},
      {6660, Words({1})},
      {6664, Words({1})},
      {6668, Words({5})},
      {6672, Text("HORSE", 16)},
      {7200, {0, 0}},                   // deck owners: the skaters themselves
      {7202, Zeros(2)},
      {7204, Words({0})},
      {7261, Zeros(7)},
  };
  for (const Span& s : spans) {
    // Copied into a vector so that a mismatch prints both byte lists. EXPECT rather than ASSERT
    // lets the remaining spans be checked in the same run.
    const std::vector<uint8_t> got(Bytes() + s.offset, Bytes() + s.offset + s.bytes.size());
    EXPECT_EQ(got, s.bytes) << "at " << s.offset;
  }
}

// A progress record is 260 bytes and the first starts at offset 4, after the version word. The
// checks cover its bytes 0 to 203: zeros up to 51, the deck word at 52, ten stats from 56 to 65,
// then zeros again.
TEST_F(CareerTest, ResetProgressRecordsHoldStatsAndDecks) {
  for (int32_t r = 0; r < NUM_ROSTER_ROWS; r++) {
    const uint8_t* p = Bytes() + 4 + 260 * r;
    // Rows 13 to 16 belong to the four custom skaters. Their deck word has its ten lowest bits set
    // (1023), while the others have only bit 0, which is why ResetGivesUnownedDecksBack can keep
    // deck 0 but not deck 3.
    const bool custom = r >= 13 && r <= 16;
    EXPECT_EQ(U32(4 + 260 * r + 52), custom ? 1023u : 1u) << r;
    for (int k = 0; k < NUM_STATS; k++) EXPECT_EQ(p[56 + k], SkaterRoster[r].mStats[k]) << r << " stat " << k;
    // Goals, medals, cash, goal words, script flags and cash icons start empty; so do the tricks
    // owned, as no trick table is loaded here (with one, below, the default tricks are owned).
    for (int o = 0; o < 52; o++) EXPECT_EQ(p[o], 0) << r << " byte " << o;
    for (int o = 66; o < 204; o++) EXPECT_EQ(p[o], 0) << r << " byte " << o;
  }
}

TEST_F(CareerTest, AResetWithTheTrickTableGivesEachSkaterItsDefaultTricks) {
  // The demo set gives every roster table 14 base tricks and one special:
  // a reset owns exactly those 15 for each skater, as its default key table
  // lists them. (Without a table, above, it owns none.)
  const tricksw::TrickSet set = trickset::Demo();
  const std::vector<uint8_t> image = tricksw::Write(set);
  auto* block = static_cast<uint8_t*>(Mem_Alloc(uint32_t(image.size()), 1, 1));
  std::memcpy(block, image.data(), image.size());
  ASSERT_TRUE(GTricks_Adopt(block, int32_t(image.size())));
  // The reset has to come after the table is adopted: the one in SetUp ran without a table and
  // gave no tricks.
  Career_Reset();
  for (int32_t r = 0; r < NUM_ROSTER_ROWS; r++) {
    const SkaterProgress* p = Career_GetSkaterProgress(r);
    int32_t owned = 0;
    for (int32_t t = 0; t < 128; t++) owned += Career_HasTrick(p, t);
    EXPECT_EQ(owned, int32_t(set.roster[0].size())) << r;
  }
  // The table is global and would outlast this test; ResetProgressRecordsHoldStatsAndDecks expects
  // the trick bytes to be zero, which holds only with no table loaded.
  Physics_UnloadGTricks();
}

// Custom skater 1 is roster row 14, and its ten stats are bytes 56 to 65 of that record. Bonus
// 0x0302 adds 2 to the base of 5, giving 7; the high byte 3 must not leak into the sum. Row 13
// shows that a neighbour keeps its plain 5.
TEST_F(CareerTest, CustomStatBonusesAddTheirLowByte) {
  Career.mCustom[1].mStatBonus[0] = 0x0302;  // low byte 2
  Career.mCustom[1].mStatBonus[9] = 1;
  Career_Reset();
  EXPECT_EQ(Bytes()[4 + 260 * 14 + 56], 5 + 2);
  EXPECT_EQ(Bytes()[4 + 260 * 14 + 65], 5 + 1);
  EXPECT_EQ(Bytes()[4 + 260 * 13 + 56], 5);
}

TEST_F(CareerTest, ResetKeepsCustomRecordsAndTail) {
  // Patterns that differ from byte to byte show a moved block as well as a cleared one. The second
  // fill starts at 7261, so the seven bytes up to 7267, which a reset does clear, are not zero
  // beforehand.
  for (int32_t i = 6688; i < 7200; i++) Bytes()[i] = uint8_t(i * 7);
  for (int32_t i = 7261; i < CAREER_BLOCK_SIZE; i++) Bytes()[i] = uint8_t(i * 13);
  for (int32_t i = 0; i < NUM_CUSTOM_SKATERS; i++) Career.mCustom[i].mInUse = 0;  // no custom trick loads
  // The snapshots are taken after the in-use bytes were changed, as those lie inside the custom
  // records being compared.
  std::vector<uint8_t> custom(Bytes() + 6688, Bytes() + 7200);
  std::vector<uint8_t> tail(Bytes() + 7268, Bytes() + CAREER_BLOCK_SIZE);
  Career_Reset();
  EXPECT_EQ(std::vector<uint8_t>(Bytes() + 6688, Bytes() + 7200), custom);
  EXPECT_EQ(std::vector<uint8_t>(Bytes() + 7268, Bytes() + CAREER_BLOCK_SIZE), tail);
  EXPECT_EQ(std::vector<uint8_t>(Bytes() + 7261, Bytes() + 7268), Zeros(7));
}

// Each level has eight entries of eight bytes: three initials, the skater's row, then the score as
// a 32-bit word. Scores fall by 5000 per entry and rise by 20000 per level.
TEST_F(CareerTest, DefaultHighScores) {
  for (int32_t level = 0; level < NUM_LEVELS; level++) {
    for (int32_t e = 0; e < 8; e++) {
      const uint8_t* h = Bytes() + 5204 + 64 * level + 8 * e;
      EXPECT_EQ(U32(5204 + 64 * level + 8 * e + 4), uint32_t(level * 20000 + 40000 - 5000 * e)) << level << " " << e;
      // Read as signed, so a byte of 0x80 or more turns negative and fails the range check. The
      // two ASSERTs must stay ahead of the roster lookups, which use the value as an index.
      const int8_t skater = int8_t(h[3]);
      ASSERT_GE(skater, 0);
      ASSERT_LT(skater, NUM_ROSTER_ROWS);
      EXPECT_NE(SkaterRoster[skater].mAvailable, 0u);
      EXPECT_EQ(SkaterRoster[skater].mFlags & 0x22u, 0u) << int(skater);
      bool listed = false;
      for (const auto& in : DefaultInitials) listed = listed || std::memcmp(in, h, 3) == 0;
      EXPECT_TRUE(listed);
    }
  }
  // Worked ends of the formula: level 0, entry 7 is 40000 - 35000 = 5000; level 13, entry 0 is
  // 260000 + 40000 = 300000, and its entry 7 is 35000 less.
  EXPECT_EQ(U32(5204 + 7 * 8 + 4), 5000u);
  EXPECT_EQ(U32(5204 + 13 * 64 + 4), 300000u);
  EXPECT_EQ(U32(5204 + 13 * 64 + 7 * 8 + 4), 265000u);
}

TEST_F(CareerTest, ResetLogsAndClearsTheSavedFlag) {
  // SetUp clears the captured lines after its own reset, so a second reset is needed to see the
  // message.
  Career_Reset();
  EXPECT_TRUE(Saw("Copying Initial Stats\n"));
  EXPECT_EQ(LevelIndex, 0);
}

// ---- Loading -------------------------------------------------------------------

TEST_F(CareerTest, CorruptCustomRecordResetsCustomSkatersToo) {
  std::strcpy(Career.mCustom[2].mName, "KEEPME");
  Career.mCustom[2].mInUse = 1;
  // An in-use byte of 2 in record 0 condemns the whole load: intact record 2 and the progress go
  // too. The same value in record 1 is only mended, as HostileFieldsFallBackToTheirResetValues
  // shows.
  Career.mCustom[0].mInUse = 2;
  Career.mProgress[3].mCash = 777;
  EXPECT_EQ(Career_CheckLoaded(), CAREER_LOAD_CORRUPT);
  EXPECT_TRUE(Saw("Corrupt career file. Your custom skaters are gone. Too bad."));
  // Each record is a new one again, unused, with its default name.
  EXPECT_STREQ(Career.mCustom[2].mName, "Skater C");
  EXPECT_EQ(Career.mCustom[2].mInUse, 0);
  EXPECT_EQ(Career.mCustom[2].mNewSkater, 1);
  EXPECT_EQ(Career.mCustom[0].mInUse, 0);
  EXPECT_EQ(Career.mProgress[3].mCash, 0);
  EXPECT_EQ(Career.mVersion, CAREER_VERSION);
}

TEST_F(CareerTest, OldVersionKeepsCustomSkaters) {
  std::strcpy(Career.mCustom[2].mName, "KEEPME");
  Career.mCustomTricks[100] = 0x5A;
  // Any progress is dropped for this older version, yet the custom records and their trick
  // configurations stay. The message prints the version in hexadecimal.
  Career.mVersion = 0x101400;
  Career.mProgress[3].mCash = 777;
  EXPECT_EQ(Career_CheckLoaded(), CAREER_LOAD_OLD);
  EXPECT_TRUE(Saw("Old career format 101400. Please resave"));
  EXPECT_STREQ(Career.mCustom[2].mName, "KEEPME");
  EXPECT_EQ(Career.mCustomTricks[100], 0x5A);
  EXPECT_EQ(Career.mProgress[3].mCash, 0);
}

// One bad field must not cost the player the load: the result stays CAREER_LOAD_KEPT, the field is
// mended and at least one line is logged. Most values go back to the reset value instead of the
// nearest legal one, so a volume of -1 becomes 6, not 0. The custom name is the exception: it
// keeps its first 15 letters and gets a terminator.
TEST_F(CareerTest, HostileFieldsFallBackToTheirResetValues) {
  struct Case {
    int32_t offset;
    std::vector<uint8_t> bad;
    std::vector<uint8_t> mended;
  } cases[] = {
      {6256, {20}, {0}},                     // player 1's skater
      {6257, {0x80}, {0}},                   // player 2's skater
      {6258, {9}, {0}},                      // costume
      {6259, {3}, {0}},                      // skater 0 has no fourth costume
      {6260, {8}, {0}},                      // deck of a regular owner
      {7200, {20}, {0}},                     // deck owner
      {6264, {3}, {1}},                      // truck
      {6480, Words({4}), Words({0})},        // button map
      {6508, Words({0xFFFFFFFF}), Words({3})},
      {6280, Words({6}), Words({0})},        // handicap
      {6284, Words({uint32_t(-6)}), Words({0})},
      {6272, Words({13}), Words({12})},      // effects volume
      {6276, Words({uint32_t(-1)}), Words({6})},
      {5204 + 3, {20}, {0}},                 // a high-score skater
      {5204 + 13 * 64 + 7 * 8 + 3, {0xFF}, {0}},
      {6668, Words({11}), Words({5})},       // HORSE length
      {6668, Words({0}), Words({5})},
      {6668, Words({4}), Words({5})},        // not the word's length
      {6672, Text("ABCDEFGHIJKLMNOP", 16), Text("HORSE", 16)},
      {6560, {'A', 'B', 'C', 'D'}, Text("AAA", 4)},  // initials
      {6688 + 128 + 38, {2}, {0}},           // custom record 1's in-use byte
      {6688 + 3 * 128 + 38, {0xFF}, {0}},
      {6688 + 2 * 128, Text("ABCDEFGHIJKLMNOP", 16), Text("ABCDEFGHIJKLMNO", 16)},  // a name fills its 16 bytes
  };
  for (const Case& c : cases) {
    // A fresh block for each case keeps an earlier bad value from hiding or causing a later
    // result. The reset logs lines itself, so they are cleared before the load whose messages are
    // checked.
    Career_Reset();
    std::memcpy(Bytes() + c.offset, c.bad.data(), c.bad.size());
    Lines().clear();
    EXPECT_EQ(Career_CheckLoaded(), CAREER_LOAD_KEPT) << c.offset;
    EXPECT_EQ(std::vector<uint8_t>(Bytes() + c.offset, Bytes() + c.offset + c.mended.size()), c.mended) << c.offset;
    EXPECT_FALSE(Lines().empty()) << c.offset;
  }
}

TEST_F(CareerTest, GoodFieldsLoadQuietly) {
  Career.mPlayerSkater[0] = 5;
  Career.mPlayerCostume[0] = 1;
  Career.mPlayerSkater[1] = 14;
  Career.mPlayerDeckOwner[1] = 14;
  Career.mPlayerDeck[1] = 19;  // a custom skater's extra deck
  Career.mButtonMap[1][0] = 3;
  Career.mHandicap[0] = -5;
  // Ten letters without a terminator: the reset padded HORSE with zeros to 16 bytes, so the byte
  // after the word is already zero. The length must equal the word's, or it would be mended.
  std::memcpy(Career.mHorseWord, "SKATEBOARD", 10);
  Career.mHorseLength = 10;
  EXPECT_EQ(Career_CheckLoaded(), CAREER_LOAD_KEPT);
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(Lines().empty()) << Lines().front();
  EXPECT_EQ(TheSkaterManager.GetSkaterId(0), 5);
  EXPECT_EQ(TheSkaterManager.GetCostume(0), 1);
  EXPECT_EQ(TheSkaterManager.GetSkaterId(1), 14);
  EXPECT_EQ(Settings.mPlayerChoice[1].mDeck, 19);
  EXPECT_EQ(Settings.mSkaterChoice[14].mDeck, 19);
  EXPECT_EQ(Settings.mSkaterChoice[14].mDeckOwner, 14);
  EXPECT_EQ(Settings.mSkaterChoice[5].mDeckOwner, 0);  // the player's stored owner
  EXPECT_EQ(Settings.mSkaterChoice[6].mDeckOwner, 6);
  EXPECT_EQ(Settings.mPlayers[1].mButtonMap[0], 3);
  EXPECT_STREQ(Settings.mHorseWord, "SKATEBOARD");
  EXPECT_EQ(Settings.mHorseLength, 10);
}

// Row 18 is locked after a reset, so a stored choice of it is refused. The costume goes back to 0
// along with the skater and is not carried over to the replacement.
TEST_F(CareerTest, LockedHiddenSkaterFallsBackToSkaterZero) {
  Career.mPlayerSkater[0] = 18;
  Career.mPlayerCostume[0] = 1;
  EXPECT_EQ(Career_CheckLoaded(), CAREER_LOAD_KEPT);
  EXPECT_EQ(TheSkaterManager.GetSkaterId(0), 0);
  EXPECT_EQ(TheSkaterManager.GetCostume(0), 0);
}

TEST_F(CareerTest, LoadRestoresRosterWordsThenUnlocksCheatCharacters) {
  // Opens rows beyond what the block has earned, so the load must first put the roster words back
  // and only then unlock. In the other order rows 17 and 18 would end up locked again; without the
  // restore, row 19 would stay open.
  Roster_UnlockByFlag(0xFFFFFFFF);
  Career.mCheats[2].mUnlocked = 1;
  Career.mUnlocks = UNLOCK_ALL_GAPS;
  EXPECT_EQ(Career_CheckLoaded(), CAREER_LOAD_KEPT);
  EXPECT_EQ(SkaterRoster[17].mAvailable, 1u);  // cheat 2's character
  EXPECT_EQ(SkaterRoster[18].mAvailable, 1u);  // the all-gaps character
  EXPECT_EQ(SkaterRoster[19].mAvailable, 0u);
  EXPECT_EQ(SkaterRoster[0].mFlags, 0x208u);
}

TEST_F(CareerTest, SaveLoadSaveGivesTheSameBytes) {
  TheSkaterManager.SetSkater(0, 7);
  TheSkaterManager.SetCostume(0, 1, 0);
  TheSkaterManager.SetSkater(1, 3);
  Settings.mSfxLevel = 4;
  std::strcpy(Settings.mInitials, "ZZT");
  Career.mProgress[7].mCash = 12345;
  Career.mUnlocks = 8;
  Career_PrepareSave();
  std::array<uint8_t, CAREER_SAVE_SIZE> first{}, second{};
  // A non-zero fill makes the check below meaningful: the bytes past the block are zero only if
  // Career_WriteSaveImage writes them.
  first.fill(0xEE);
  Career_WriteSaveImage(first.data());
  for (int32_t i = CAREER_BLOCK_SIZE; i < CAREER_SAVE_SIZE; i++) ASSERT_EQ(first[i], 0) << i;
  EXPECT_EQ(first[6256], 7);
  EXPECT_EQ(first[6258], 1);
  EXPECT_EQ(first[6257], 3);

  // Repeats the set-up order of the fixture so that no live choice survives. What the managers
  // hold after the load can then only come from the image.
  SkaterManager_StaticInit();
  Career_InitSettings();
  Career_Reset();
  EXPECT_EQ(Career_ReadSaveImage(first.data(), first.size()), CAREER_LOAD_KEPT);
  EXPECT_EQ(TheSkaterManager.GetSkaterId(0), 7);
  EXPECT_EQ(TheSkaterManager.GetCostume(0), 1);
  EXPECT_EQ(Settings.mSfxLevel, 4);
  Career_PrepareSave();
  Career_WriteSaveImage(second.data());
  EXPECT_EQ(first, second);
}

// An image shorter than the block is refused before any byte is copied, and the block is reset
// instead: the cash of 5 is gone and the version is the current one, not 0xABABABAB.
TEST_F(CareerTest, ShortImageIsNotCopied) {
  std::vector<uint8_t> few(100, 0xAB);
  Career.mProgress[2].mCash = 5;
  EXPECT_EQ(Career_ReadSaveImage(few.data(), few.size()), CAREER_LOAD_SHORT);
  EXPECT_EQ(Career.mVersion, CAREER_VERSION);
  EXPECT_EQ(Career.mProgress[2].mCash, 0);
}

// ---- Settings ------------------------------------------------------------------

TEST_F(CareerTest, HorseWordClearsAfterTheWordUpToItsField) {
  // Storing copies the word with its terminator, then clears from 6672 + length through 6682.
  // Length 3 clears 6675 to 6682, length 10 only 6682, and from 11 on the start lies past the end,
  // so nothing more is cleared.
  struct Case {
    const char* word;
    int32_t length;
    int32_t clearedFrom, clearedTo;  // inclusive; none when from > to
  } cases[] = {{"ABC", 3, 6675, 6682}, {"ABCDEFGHIJ", 10, 6682, 6682}, {"ABC", 11, 1, 0}, {"ABC", 15, 1, 0}};
  for (const Case& c : cases) {
    // The 0xEE fill tells a byte that was written as zero from one that was left alone.
    std::memset(Bytes() + 6672, 0xEE, 16);
    std::memset(Settings.mHorseWord, 0, sizeof Settings.mHorseWord);
    std::strcpy(Settings.mHorseWord, c.word);
    Settings.mHorseLength = c.length;
    Career_StoreSettings();
    const int32_t end = 6672 + int32_t(std::strlen(c.word));
    for (int32_t o = 6672; o < end; o++) EXPECT_EQ(Bytes()[o], uint8_t(c.word[o - 6672])) << o;
    EXPECT_EQ(Bytes()[end], 0) << c.length;  // the word's terminator
    for (int32_t o = end + 1; o < 6688; o++) {
      const bool cleared = o >= c.clearedFrom && o <= c.clearedTo;
      EXPECT_EQ(Bytes()[o], cleared ? 0 : 0xEE) << "length " << c.length << " at " << o;
    }
  }
}

TEST_F(CareerTest, StoreSettingsCopiesLiveSettingsAndMixerVolumes) {
  Settings.mSfxLevel = 12;
  Settings.mMusicLevel = 12;
  Settings.mPlayers[1].mAutokick = 0;
  Settings.mPlayers[0].mVibration = 0;
  Settings.mTrickTips = 0;
  // In order: skater, deck, deck owner, truck. They land in player 2's bytes at 6257, 6261, 7201
  // and 6265.
  Settings.mPlayerChoice[1] = {9, 4, 9, 2};
  Career_StoreSettings();
  // Storing also works out the mixer volumes from the levels: 12 gives 16380 (12 * 1365) for
  // effects and 252 (12 * 21) for music.
  EXPECT_EQ(Settings.mSfxVolume, 16380);
  EXPECT_EQ(Settings.mMusicVolume, 252);
  EXPECT_EQ(U32(6276), 12u);
  EXPECT_EQ(U32(6512 + 4), 0u);
  EXPECT_EQ(U32(6520), 0u);
  EXPECT_EQ(U32(6660), 0u);
  EXPECT_EQ(Bytes()[6257], 9);
  EXPECT_EQ(Bytes()[6261], 4);
  EXPECT_EQ(Bytes()[7201], 9);
  EXPECT_EQ(Bytes()[6265], 2);
}

// A map entry is indexed by button and names the action. With player 1's map, button 0 drives
// action 3, so actions[3] points at buttons[0] of the same pad record.
TEST_F(CareerTest, ButtonMapPointsActionsAtButtons) {
  const int32_t map[2][4] = {{3, 2, 1, 0}, {1, 0, 3, 2}};
  for (int p = 0; p < 2; p++)
    for (int b = 0; b < 4; b++) Settings.mPlayers[p].mButtonMap[b] = map[p][b];
  Career_StoreSettings();
  for (int p = 0; p < 2; p++)
    for (int b = 0; b < 4; b++) EXPECT_EQ(PadRecords[p].actions[map[p][b]], &PadRecords[p].buttons[b]);
}

TEST_F(CareerTest, ResetGivesUnownedDecksBack) {
  Settings.mSkaterChoice[4] = {0, 3, 4, 1};    // deck 3 of its own, not owned
  Settings.mSkaterChoice[6] = {0, 0, 2, 2};    // deck 0 of skater 2: owned
  // Player 1 is on skater 6 with stale deck values 7, 7 and 0. The reset takes them from skater
  // 6's own choice, which gives deck 0, owner 2 and truck 2.
  Settings.mPlayerChoice[0] = {6, 7, 7, 0};
  Career_Reset();
  EXPECT_EQ(Settings.mSkaterChoice[4].mDeck, 0);
  EXPECT_EQ(Settings.mSkaterChoice[4].mDeckOwner, 4);
  EXPECT_EQ(Settings.mSkaterChoice[6].mDeckOwner, 2);
  EXPECT_EQ(Settings.mPlayerChoice[0].mDeck, 0);
  EXPECT_EQ(Settings.mPlayerChoice[0].mDeckOwner, 2);
  EXPECT_EQ(Settings.mPlayerChoice[0].mTruck, 2);
  EXPECT_EQ(Bytes()[7200], 2);
}

// ---- Progress and tricks ---------------------------------------------------------

TEST_F(CareerTest, BadProgressIndexReadsRowZero) {
  EXPECT_EQ(Career_GetSkaterProgress(20), &Career.mProgress[0]);
  EXPECT_EQ(Career_GetSkaterProgress(-1), &Career.mProgress[0]);
  EXPECT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Career_GetSkaterProgress(19), &Career.mProgress[19]);
}

// Covers binding special tricks to button slots. The old trick of the wanted slot is freed before
// the new one is checked, so a call that fails because the trick is bound elsewhere still leaves
// that slot empty. A trick of -1 only unbinds, and succeeds even if nothing was bound.
TEST_F(CareerTest, FindTrickSlot) {
  auto config = [](std::array<uint8_t, 5> tricks, std::array<uint8_t, 5> slots) {
    TrickConfig c;
    // Fills the whole structure, ordinary slots included, so that the memcmp below also catches a
    // stray write outside the two special lists.
    std::memset(&c, TRICK_NONE, sizeof c);
    std::memcpy(c.mSpecialTricks, tricks.data(), 5);
    std::memcpy(c.mSpecialSlots, slots.data(), 5);
    return c;
  };
  const uint8_t N = TRICK_NONE;
  struct Case {
    const char* what;
    TrickConfig before;
    int32_t slot, trick;
    int32_t result;
    TrickConfig after;
  } cases[] = {
      {"bind into the first free entry", config({7, N, N, N, N}, {1, N, N, N, N}), 4, 9, 1,
       config({7, 9, N, N, N}, {1, 4, N, N, N})},
      {"rebinding a slot frees its old trick first", config({7, 8, N, N, N}, {1, 4, N, N, N}), 4, 9, 1,
       config({7, 9, N, N, N}, {1, 4, N, N, N})},
      {"a trick bound elsewhere fails, the slot is freed", config({7, 8, N, N, N}, {1, 4, N, N, N}), 4, 7, 0,
       config({7, N, N, N, N}, {1, N, N, N, N})},
      {"all five used", config({1, 2, 3, 4, 5}, {10, 11, 12, 13, 14}), 20, 6, 0,
       config({1, 2, 3, 4, 5}, {10, 11, 12, 13, 14})},
      {"unbind", config({1, 2, N, N, N}, {10, 11, N, N, N}), 11, -1, 1, config({1, N, N, N, N}, {10, N, N, N, N})},
      {"unbind a slot with nothing bound", config({1, N, N, N, N}, {10, N, N, N, N}), 30, -1, 1,
       config({1, N, N, N, N}, {10, N, N, N, N})},
      {"a bad trick index", config({N, N, N, N, N}, {N, N, N, N, N}), 3, 128, 0,
       config({N, N, N, N, N}, {N, N, N, N, N})},
  };
  for (Case& c : cases) {
    EXPECT_EQ(Career_FindTrickSlot(&c.before, c.slot, c.trick), c.result) << c.what;
    EXPECT_EQ(std::memcmp(&c.before, &c.after, sizeof c.after), 0) << c.what;
  }
  EXPECT_TRUE(Saw("Bad trick index 128"));
  TrickConfig c = config({7, 9, N, N, N}, {1, 4, N, N, N});
  int32_t slot = 0;
  EXPECT_EQ(Career_FindButtonSlot(&c, 9, &slot), 1);
  EXPECT_EQ(slot, 4);
  // A trick that is not bound returns 0 and still writes the output, as 255.
  EXPECT_EQ(Career_FindButtonSlot(&c, 3, &slot), 0);
  EXPECT_EQ(slot, 255);
}

TEST_F(CareerTest, TricksOwnedAndBought) {
  SkaterProgress* p = Career_GetSkaterProgress(2);
  p->mCash = 100;
  // A price above the cash changes nothing; 60 out of 100 leaves 40.
  EXPECT_EQ(Career_GiveTrick(p, 40, 150), 0);
  EXPECT_EQ(Career_HasTrick(p, 40), 0);
  EXPECT_EQ(Career_GiveTrick(p, 40, 60), 1);
  EXPECT_EQ(p->mCash, 40);
  EXPECT_EQ(Career_HasTrick(p, 40), 1);
  // Owned tricks are bits in 32-bit words from byte 172 of the record. Trick 40 is 32 + 8, so it
  // is bit 0 of the sixth byte.
  EXPECT_EQ(Bytes()[4 + 260 * 2 + 172 + 5], 1);  // bit 8 of word 1
  EXPECT_EQ(Career_HasTrick(p, 127), 0);
  EXPECT_EQ(Career_HasTrick(p, 128), 0);
  EXPECT_TRUE(Saw("Bad trick index 128"));
  TrickConfig config{};
  Career_SetAssignedTrick(&config, 42, 17);
  // Slot 42 is the last one, so 43 is refused with a message.
  Career_SetAssignedTrick(&config, 43, 17);
  EXPECT_EQ(config.mSlots[42], 17);
  EXPECT_TRUE(Saw("Assignable trick out of range"));
}

TEST_F(CareerTest, CustomTrickConfigsMoveThroughTheirSlots) {
  // Row 16 is custom skater 3 (13 + 3). The reference points into the live record, so the fills
  // and the loads below work on the same bytes.
  TrickConfig& live = Career_GetSkaterProgress(16)->mTricks;
  for (int i = 0; i < 53; i++) reinterpret_cast<uint8_t*>(&live)[i] = uint8_t(i + 1);
  Career_SaveCustomTrickConfig(3);
  EXPECT_EQ(Bytes()[7272 + 88 * 3], 1);
  EXPECT_EQ(Bytes()[7272 + 88 * 3 + 52], 53);
  std::memset(&live, 0, sizeof live);
  // Loading does nothing while the record is not in use, so the cleared live configuration stays
  // zero until the flag is set.
  Career.mCustom[3].mInUse = 0;
  Career_LoadCustomTrickConfig(3);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(&live)[0], 0);
  Career.mCustom[3].mInUse = 1;
  Career_LoadCustomTrickConfig(3);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(&live)[52], 53);
}

TEST_F(CareerTest, CompleteSkater) {
  EXPECT_EQ(Career_IsSkaterComplete(0), 0);
  Career_CompleteSkater(0);
  const SkaterProgress* p = Career_GetSkaterProgress(0);
  EXPECT_EQ(p->mTotalCash, 900000);
  EXPECT_EQ(p->mCash, 500000);
  EXPECT_EQ(p->mGoals[2], 0x9C00);
  EXPECT_EQ(p->mGoals[3], 0x03FF);
  EXPECT_EQ(p->mGoals[8], 0);
  EXPECT_EQ(p->mCashIcons[7][0], 0xFFFFFFFFu);
  EXPECT_EQ(p->mCashIcons[7][1], 0u);
  EXPECT_EQ(p->mScriptFlags[7], 255);
  EXPECT_EQ(p->mScriptFlags[8], 0);
  // Completing one skater raises this notice; completing all of them leaves skater 5 without it.
  EXPECT_EQ(p->mNotices, 0x40);
  EXPECT_EQ(Career_IsSkaterComplete(0), 1);
  Career_CompleteAllSkaters();
  EXPECT_EQ(Career_GetSkaterProgress(5)->mNotices, 0);
  EXPECT_EQ(Career_IsSkaterComplete(19), 1);
}
