// The trick table's load checks, its ownership and the extra-anim list; the
// trick database and the rebuild of the player tables.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/skater/career.h"
#include "game/skater/skaterman.h"
#include "tests/skater/trick_fixture.h"
#include "tools/content/trickset.h"

namespace sktest {
namespace {

using tricksw::Layout;
using tricksw::ReadLayout;
using tricksw::TrickSet;
using tricksw::Write;

class TableTest : public TrickTest {};

// Writes the low byte first, so -2 is stored as FE FF. The vector is not grown: at + 1 must
// already lie inside it.
void Put16(std::vector<uint8_t>& b, int32_t at, int32_t v) {
  b[size_t(at)] = uint8_t(v & 0xFF);
  b[size_t(at) + 1] = uint8_t((v >> 8) & 0xFF);
}
int32_t Get16(const std::vector<uint8_t>& b, int32_t at) { return int16_t(b[size_t(at)] | b[size_t(at) + 1] << 8); }

TEST_F(TableTest, TheDemoSetLoadsAndPointsItsSectionsIntoTheImage) {
  ASSERT_TRUE(Load(trickset::Demo()));
  const Layout l = ReadLayout(image_);
  for (int s = 0; s < GTRICKS_SECTIONS; s++) EXPECT_EQ(GTricks.mSections[s], GTricks.mImage + l.section[s]);
  EXPECT_EQ(GTricks.mBailCount, trickset::BAIL_TYPES);
  EXPECT_EQ(Physics_LoadGTricks(), 0);  // loaded already: the owner stays the owner
  Physics_UnloadGTricks();
  EXPECT_EQ(GTricks.mImage, nullptr);
  EXPECT_EQ(GTricks.mSections[GTRICKS_ALL], nullptr);
}

TEST_F(TableTest, DamagedFilesAreRefusedAndLeaveNoTable) {
  const std::vector<uint8_t> good = Write(trickset::Demo());
  const Layout l = ReadLayout(good);
  // The first word of section 0 leads to a roster table, whose own first word is a button count;
  // the first word of section 1 leads to a script. Two of the damage functions write at these
  // offsets.
  const int32_t roster0 = Get16(good, l.section[0]);
  const int32_t script0 = Get16(good, l.section[1]);
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>&, const Layout&, int32_t, int32_t);
  };
  // Each damage breaks one rule of an otherwise good file. The section moved to 10 bytes before
  // the end still starts inside the file, so a check of the start alone would let it pass. The
  // script without an end loses the last byte of the file to a TRICK_WAIT.
  const Case cases[] = {
      {"negative section", [](std::vector<uint8_t>& b, const Layout&, int32_t, int32_t) { Put16(b, 4, -2); }},
      {"section past the end",
       [](std::vector<uint8_t>& b, const Layout&, int32_t, int32_t) { Put16(b, 6, int32_t(b.size()) - 10); }},
      {"five buttons", [](std::vector<uint8_t>& b, const Layout&, int32_t r, int32_t) { Put16(b, r, 5); }},
      {"script outside",
       [](std::vector<uint8_t>& b, const Layout& l, int32_t, int32_t) { Put16(b, l.section[1] + 10, 32000); }},
      {"script without an end",
       [](std::vector<uint8_t>& b, const Layout&, int32_t, int32_t) { b.back() = TRICK_WAIT; }},
      {"jump outside",
       [](std::vector<uint8_t>& b, const Layout&, int32_t, int32_t s) {
         // The opcode takes one byte and its 16-bit target the two after it. Both are set, because
         // otherwise the old bytes after the opcode would be taken as the target.
         b[size_t(s)] = TRICK_GOTO;
         Put16(b, s + 1, 31000);
       }},
      {"truncated", [](std::vector<uint8_t>& b, const Layout&, int32_t, int32_t) { b.resize(12); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    c.damage(bad, l, roster0, script0);
    Reports().clear();
    EXPECT_FALSE(LoadBytes(bad)) << c.what;
    EXPECT_EQ(GTricks.mImage, nullptr) << c.what;
    EXPECT_EQ(CountReports("Bad trick table"), 1) << c.what;
  }
}

TEST_F(TableTest, ExtraAnimsStopAtThreeHundred) {
  // The reset leaves the default list in force but counts none of it: 175 is an extra anim while
  // ExtraAnimCount is 0.
  Physics_ResetExtraAnims();
  EXPECT_EQ(Physics_IsExtraAnim(175), 1);  // the default list
  EXPECT_EQ(Physics_IsExtraAnim(13), 0);
  // Equal numbers are not merged: 299 calls with the same 300 take 299 places and leave one free.
  for (int i = 0; i < 299; i++) Physics_AddExtraAnim(300);
  EXPECT_EQ(CountReports("over 300 extra anims"), 0);
  Physics_AddExtraAnim(400);  // the 300th: stored, reported
  EXPECT_EQ(CountReports("over 300 extra anims"), 1);
  EXPECT_EQ(Physics_IsExtraAnim(400), 1);
  Physics_AddExtraAnim(401);  // the 301st: not stored
  EXPECT_EQ(Physics_IsExtraAnim(401), 0);
  EXPECT_EQ(ExtraAnimCount, 300);
  Physics_AddExtraAnim(501);
  EXPECT_EQ(CountReports("Invalid anim (501)"), 1);
  Physics_ResetExtraAnims();
  EXPECT_EQ(Physics_IsExtraAnim(400), 0);
}

TEST_F(TableTest, CollectingFollowsTheLinearWalkOnly) {
  TrickSet set;
  // The walk goes through a from its first command to END. It takes 300, passes over the GOSUB
  // without entering b, and takes 301, so an anim that is reached only through a call is not
  // collected.
  set.code = "a: ANIM 300\nGOSUB b\nANIM 301\nEND\nb: ANIM 302\nRETURN\nc: END\n";
  // Two entries share script a and the third has a script without anims, which gives 2 + 2 + 0 =
  // 4: a script is walked again for each entry that names it.
  set.roster[0] = {{{B_UP, B_FLIP}, "a", 0}, {{B_DOWN, B_FLIP}, "a", 0}, {{B_LEFT, B_FLIP}, "c", 0}};
  set.grindDefault = "c";
  set.bails = {"c"};
  ASSERT_TRUE(Load(set));
  Physics_ResetExtraAnims();
  Physics_CollectTableAnims(GTricks_At(GTricks_RosterTable(0)));
  EXPECT_EQ(ExtraAnimCount, 4);  // 300 and 301 twice; 302 lies behind the call
  EXPECT_EQ(Physics_IsExtraAnim(301), 1);
  EXPECT_EQ(Physics_IsExtraAnim(302), 0);
  Physics_ResetExtraAnims();
  Physics_CollectTableAnims(GTricks_At(GTricks_RosterTable(1)));  // empty table
  EXPECT_EQ(ExtraAnimCount, 0);
}

TEST_F(TableTest, BailTypesBeyondTheSectionTakeTypeZero) {
  ASSERT_TRUE(Load(trickset::Demo()));
  // A type past the bail section gets the script of type 0 and a report. Types 0 and 1 differ in
  // this set, so the match comes from the fallback and not from one script shared by all types.
  EXPECT_EQ(GTricks_BailScript(21), GTricks_BailScript(0));
  EXPECT_EQ(CountReports("Bail type 21 has no script"), 1);
  EXPECT_NE(GTricks_BailScript(1), GTricks_BailScript(0));
}

// ---- the database ----

TEST(TrickDbName, BracesAndPrefixes) {
  struct Case {
    const char* in;
    int grind;
    const char* out;
  };
  // Braces go with or without the grind flag. The fs or bs prefix goes only for a grind and only
  // at the front, where a space may stand before it. One leading space then remains, and a prefix
  // after other letters, as in ab fs x, is kept.
  const Case cases[] = {
      {"{fs nosegrind}", 1, "nosegrind"}, {"{fs nosegrind}", 0, "fs nosegrind"},
      {" bs crooked", 1, " crooked"},     {"ab fs x", 1, "ab fs x"},
      {"{a}{b}", 0, "ab"},                {"bs ", 1, ""},
  };
  for (const Case& c : cases) {
    char text[64];
    std::strcpy(text, c.in);
    TrickDB_CleanName(text, c.grind);
    EXPECT_STREQ(text, c.out) << c.in;
  }
}

class DbTest : public TrickTest {};

TEST_F(DbTest, RecordsFromTheScripts) {
  TrickSet set;
  set.code =
      "g: NAME \"{FS Smith}\"\nEND\n"
      "f: NAME \"Kickflip\"\nDBNAME \"Kick Flip\"\nEND\n"
      "c: NAME \"Two Costs\"\nCOST 5\nCOST 7\nFLAGS 0x1000\nEND\n"
      "l: NAME \"Lip\"\nEND\n";
  // Five entries give four records, since a record belongs to a script and f is named twice. The
  // last button sets the category, grind, flip or grab, unless 0x4000 makes the entry a lip trick.
  set.allTricks = {{{B_UP, B_GRIND}, "g", 0x800},
                   {{B_LEFT, B_FLIP}, "f", 0},
                   {{B_LEFT, B_FLIP}, "f", 0x8000},
                   {{B_DOWN, B_GRAB}, "c", 0},
                   {{B_RIGHT, B_GRIND}, "l", 0x4000}};
  set.grindDefault = "g";
  set.bails = {"g"};
  ASSERT_TRUE(Load(set));
  TrickDatabase db;
  ASSERT_EQ(db.GetCount(), 4);
  EXPECT_STREQ(db.GetTrick(0)->mName, "smith");
  EXPECT_EQ(db.GetTrick(0)->mCost, 123);
  EXPECT_EQ(db.GetTrick(0)->mFlags, TRICKF_GRIND);
  EXPECT_STREQ(db.GetTrick(1)->mName, "kick flip");  // a later DBNAME replaces the name
  // The plain entry comes first and the 0x8000 one second. They end in one record that is special,
  // with a report that the trick is listed both ways.
  EXPECT_EQ(db.GetTrick(1)->mFlags, TRICKF_FLIP | TRICKF_SPECIAL);
  EXPECT_EQ(db.GetTrick(1)->mKeyFlags, 0x8000);
  EXPECT_EQ(CountReports("both normal AND special"), 1);
  // The later COST wins, 7 over 5, and the repeat is reported. FLAGS 0x1000 in the script shows up
  // as TRICKF_FIRST beside the category.
  EXPECT_EQ(db.GetTrick(2)->mCost, 7);
  EXPECT_EQ(db.GetTrick(2)->mFlags, TRICKF_GRAB | TRICKF_FIRST);
  EXPECT_EQ(CountReports("Cost listed 2 times for two costs"), 1);
  EXPECT_EQ(db.GetTrick(3)->mFlags, TRICKF_LIP);  // a lip trick, not a grind
  EXPECT_EQ(db.FindIndex(Id("l")), 3);
  EXPECT_EQ(db.GetTrick(4), nullptr);
  EXPECT_EQ(CountReports("Out of range index 4"), 1);
  // The loaded image now holds the lower-cased name the panel shows.
  EXPECT_STREQ(reinterpret_cast<const char*>(GTricks_At(Id("f") + 1)), "kickflip");
}

TEST_F(DbTest, LongNamesAndTooManyRecordsAreCut) {
  TrickSet set;
  // All 130 entries use the same buttons but have scripts of their own, so none of them merge. 128
  // records fit and the other two are reported one by one. The name of 40 letters is cut to 31
  // characters and its terminator.
  for (int i = 0; i < 130; i++) {
    const std::string l = "t" + std::to_string(i);
    set.code += l + ": NAME \"" + (i == 0 ? std::string(40, 'x') : l) + "\"\nEND\n";
    set.allTricks.push_back({{B_UP, B_FLIP}, l, 0});
  }
  set.grindDefault = "t0";
  set.bails = {"t0"};
  ASSERT_TRUE(Load(set));
  TrickDatabase db;
  EXPECT_EQ(db.GetCount(), 128);
  EXPECT_EQ(std::strlen(db.GetTrick(0)->mName), 31u);
  EXPECT_EQ(CountReports("Name too long"), 1);
  EXPECT_EQ(CountReports("Too many tricks in database"), 2);
}

// Categories of the entries of a rebuilt player table, in order.
std::vector<int> TableCategories(TrickDatabase& db, int32_t section) {
  std::vector<int> out;
  int32_t off = GTricks_SectionOffset(section);
  // An entry is its count n, n button words, the script offset and one more word, n + 3 words in
  // all; a count of 0 ends the table. Offsets are in bytes: with n = 2 the script stands at off +
  // 6 and the next entry at off + 10.
  for (int32_t n = GTricks_Word(off); n != 0; n = GTricks_Word(off)) {
    const TrickRecord* r = db.Find(GTricks_Word(off + 2 + 2 * n));
    out.push_back(r ? r->mFlags : -1);
    off += 2 * (n + 3);
  }
  return out;
}

TEST_F(DbTest, RebuildPutsTheCategoriesInPriorityOrder) {
  ASSERT_TRUE(Load(trickset::Demo()));
  TrickDatabase db;
  for (int r = 0; r < NUM_ROSTER_ROWS; r++) {
    TrickDB_GiveDefaultTricks(&db, r, 0);
    TrickDB_BuildSkaterTricks(&db, r, 0);
  }
  TheSkaterManager.SetSkater(0, 0);
  PlayerCount = 1;
  TrickDB_Build();
  const std::vector<int> cats = TableCategories(db, GTRICKS_PLAYER1);
  // Rank of each entry: grinds, specials, ground, lips, then flips and grabs.
  auto rank = [](int f) {
    // The order of these tests matters, because a trick may carry several flags: TRICKF_FIRST
    // beats the others, and a special grind counts as a special. Entries of equal rank may stand
    // in any order.
    if (f & TRICKF_FIRST) return 0;
    if (f & TRICKF_SPECIAL) return 2;
    if (f & TRICKF_GRIND) return 1;
    if (f & TRICKF_GROUND) return 3;
    if (f & TRICKF_LIP) return 4;
    return 5;
  };
  ASSERT_FALSE(cats.empty());
  for (size_t i = 1; i < cats.size(); i++) EXPECT_LE(rank(cats[i - 1]), rank(cats[i])) << i;
  EXPECT_EQ(std::count_if(cats.begin(), cats.end(), [](int f) { return (f & TRICKF_GROUND) != 0; }), 2);
  // With one player only the first buffer is written.
  EXPECT_EQ(GTricks_Word(GTricks_SectionOffset(GTRICKS_PLAYER2)), 0);
}

TEST_F(DbTest, AssignedSlotsReplaceTheKeyTableAndGroupsOrderTheFlips) {
  ASSERT_TRUE(Load(trickset::Demo()));
  TrickDatabase db;
  TrickDB_BuildSkaterTricks(&db, 0, 0);
  TrickConfig& config = Career_GetSkaterProgress(0)->mTricks;
  // Row 6 is Up, Flip: the key table's Impossible sits there; assign Hardflip.
  const int32_t hard = db.FindIndex(Id("hardflip"));
  Career_SetAssignedTrick(&config, 6, hard);
  TheSkaterManager.SetSkater(0, 0);
  TrickDB_Build();
  int32_t off = GTricks_SectionOffset(GTRICKS_PLAYER1);
  std::vector<int> groups;
  bool found = false;
  for (int32_t n = GTricks_Word(off); n != 0; n = GTricks_Word(off)) {
    int16_t b[4] = {};
    for (int k = 0; k < n; k++) b[k] = GTricks_Word(off + 2 + 2 * k);
    const int32_t row = TrickDB_MatchSlot(n, b);
    if (row == 6) found = GTricks_Word(off + 2 + 2 * n) == Id("hardflip");
    // Rows below 6, and entries without a slot, which give -1, take no part in the group check.
    // For the rest mGroup may stay equal or rise, but not fall.
    if (row >= 6) groups.push_back(ButtonSlotTable[row].mGroup);
    off += 2 * (n + 3);
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(std::is_sorted(groups.begin(), groups.end()));
}

TEST_F(DbTest, SlotTables) {
  EXPECT_EQ(TrickDB_GetSlotCount(), 30);
  EXPECT_EQ(TrickDB_GetSlotButtonCount(22), 3);
  EXPECT_EQ(TrickDB_GetSlotButton(7, 0), B_UPRIGHT);
  EXPECT_EQ(TrickDB_GetSlotButton(7, 2), 0);
  EXPECT_EQ(CountReports("Out of range press index"), 1);
  const int16_t upRightGrind[] = {B_UP, B_RIGHT, B_GRIND};
  const int16_t rightLeftGrind[] = {B_RIGHT, B_LEFT, B_GRIND};
  const int16_t leftDownGrab[] = {B_LEFT, B_DOWN, B_GRAB};
  const int16_t upDownFlip[] = {B_UP, B_DOWN, B_FLIP};
  EXPECT_EQ(TrickDB_MatchSpecial(3, upRightGrind), 0);
  EXPECT_EQ(TrickDB_MatchSpecial(3, rightLeftGrind), 5);
  EXPECT_EQ(TrickDB_MatchSpecial(3, leftDownGrab), 35);
  EXPECT_EQ(TrickDB_MatchSpecial(3, upDownFlip), 13);
  // These buttons are special 13 but match no slot, as the two lookups use different tables. The
  // array holds three values, so a count of 5 has to be refused before the buttons are read.
  EXPECT_EQ(TrickDB_MatchSlot(3, upDownFlip), -1);
  EXPECT_EQ(TrickDB_MatchSlot(5, upDownFlip), -1);
  EXPECT_EQ(CountReports("Unlikely NumButtons (5)"), 1);
}

TEST_F(DbTest, FourButtonEntriesAndOverfullTablesStayInTheirStorage) {
  TrickSet set;
  set.code = "a: NAME \"A\"\nEND\n";
  set.allTricks = {{{B_UP, B_DOWN, B_LEFT, B_FLIP}, "a", 0}, {{B_DOWN, B_DOWN, B_LEFT}, "a", 0}};
  for (int i = 0; i < 150; i++) set.roster[0].push_back({{B_DOWN, B_DOWN, B_LEFT}, "a", 0});
  set.roster[0].push_back({{B_UP, B_DOWN, B_LEFT, B_FLIP}, "a", 0});
  set.grindDefault = "a";
  set.bails = {"a"};
  ASSERT_TRUE(Load(set));
  TrickDatabase db;
  ASSERT_EQ(db.GetCount(), 1);
  TrickDB_Build();
  // 150 entries of 6 words do not fit 512 words: 85 do, with the end word.
  int32_t off = GTricks_SectionOffset(GTRICKS_PLAYER1), n = 0;
  while (GTricks_Word(off) != 0) {
    off += 2 * (GTricks_Word(off) + 3);
    n++;
  }
  // 85 entries take 510 words and the end word makes 511; an 86th would bring the entries alone to
  // 516.
  EXPECT_EQ(n, 85);
  EXPECT_EQ(CountReports("Trick table is too big"), 1);
  EXPECT_EQ(CountReports("Too many buttons"), 1);
  EXPECT_EQ(GTricks_Word(GTricks_SectionOffset(GTRICKS_PLAYER2)), 0);  // untouched
}

}  // namespace
}  // namespace sktest
