/*
 * Checks how a level's placeholder textures are matched with logos. The digit before the period in
 * a logo name gives its width class: types 0 to 3 stand for 32, 64, 96 and 128 texels. A list is
 * chosen from the players' roster rows, merged when there are two players, and then walked in a
 * circle so that placeholders of one width get successive logos. A load hook records what is asked
 * for, which lets the tests compare names and folders. The last test ties the built-in names to
 * the files that the content writer makes.
 */
#include <string>
#include <vector>

#include "game/engine/DynamicLogo.h"
#include "game/engine/utils.h"
#include "game/skater/career.h"
#include "game/skater/skaterman.h"
#include "tests/images/image_fixture.h"
#include "tools/content/logo_writer.h"

namespace {

struct Load {
  uint32_t checksum;
  std::string name;
  std::string subDir;
};
std::vector<Load>& Loads() {
  static std::vector<Load> loads;
  return loads;
}
// Reads the sub-folder at the moment of the call, because the replacement code puts the old one
// back when it is done. The hook is a plain function, so its results go into a static list.
void RecordLoad(uint32_t checksum, const char* name) {
  Loads().push_back({checksum, name, FileIO_GetSubDir()});
}

class LogoTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    Loads().clear();
    DynamicLogo_SetLoadHook(RecordLoad);
    // A value other than the logo folder, so tests can see that it is restored after a
    // replacement.
    FileIO_SetSubDir("shell\\");
    TheSkaterManager.mSlots[0].mSkaterId = 0;
    TheSkaterManager.mSlots[1].mSkaterId = 1;
  }
  void TearDown() override {
    // Removed before the next test, as the hook is global and would otherwise go on recording.
    DynamicLogo_SetLoadHook(nullptr);
    FileIO_SetSubDir("");
    ImageTest::TearDown();
  }
  // A placeholder texture record whose horizontal corners span `width`.
  static TextureRecord* Placeholder(uint32_t checksum, int32_t width) {
    TextureRecord* t = Spool_NewTexture(checksum);
    // The width is read back as the distance between the corners plus one, so 32 is stored as 0
    // and 31. The corners are bytes, which limits the width to 256.
    t->u0 = t->u2 = 0;
    t->u1 = t->u3 = static_cast<uint8_t>(width - 1);
    return t;
  }
};

}  // namespace

TEST_F(LogoTest, TypeIsTheDigitBeforeThePeriod) {
  struct Case {
    const char* name;
    int32_t type, has;
  };
  // Type t matches the digit t + 1. With two periods the first one counts, so a2.b3.bmp is type 1
  // and not type 2. A name with nothing before the period has no type, and one with no period is
  // judged by its last character.
  const Case cases[] = {{"orka1.bmp", 0, 1}, {"orka1.bmp", 1, 0}, {"x4.bmp", 3, 1}, {"a2.b3.bmp", 1, 1},
                        {"a2.b3.bmp", 2, 0}, {".bmp", 0, 0},     {"", 0, 0},       {"tall3", 2, 1}};
  for (const Case& c : cases) EXPECT_EQ(DynamicLogo_HasType(c.name, c.type), c.has) << c.name << " " << c.type;
  EXPECT_TRUE(Saw("Replacement texture tall3 missing period"));
}

TEST_F(LogoTest, FindNextWrapsAndTestsTheEntryItCameBackTo) {
  const char* list[] = {"a2.bmp", "b1.bmp", "c1.bmp", "d3.bmp", nullptr};
  // The only 64-texel logo is the first entry: found from itself.
  EXPECT_EQ(DynamicLogo_FindNext(list, list, 1), &list[0]);
  EXPECT_EQ(DynamicLogo_FindNext(&list[0], &list[0], 1), &list[0]);
  // The search starts after the given position, so it finds b1 and goes on to c1 from there.
  EXPECT_EQ(DynamicLogo_FindNext(list, list, 0), &list[1]);
  EXPECT_EQ(DynamicLogo_FindNext(&list[1], &list[1], 0), &list[2]);
  EXPECT_EQ(DynamicLogo_FindNext(&list[2], &list[1], 0), &list[1]);  // past the end, back to the wrap start
  EXPECT_EQ(DynamicLogo_FindNext(list, list, 2), &list[3]);
  EXPECT_EQ(DynamicLogo_FindNext(list, list, 3), nullptr);  // no 128-texel logo
  // A null position quietly finds nothing, whereas a null wrap start is also reported.
  EXPECT_EQ(DynamicLogo_FindNext(nullptr, list, 0), nullptr);
  EXPECT_FALSE(Saw("NULL pStart"));
  EXPECT_EQ(DynamicLogo_FindNext(list, nullptr, 0), nullptr);
  EXPECT_TRUE(Saw("NULL pStart in DynamicLogo_FindNext"));
  DynamicLogo_FindNext(list, list, 4);
  EXPECT_TRUE(Saw("Illegal Type (4) in DynamicLogo_FindNext"));
  // A position before the wrap start is never met again: the walk still ends.
  EXPECT_EQ(DynamicLogo_FindNext(&list[0], &list[2], 3), nullptr);
  const char* empty[] = {nullptr};
  EXPECT_EQ(DynamicLogo_FindNext(empty, empty, 0), nullptr);
}

TEST_F(LogoTest, TwoPlayerListsMergeAlternately) {
  const char* a[] = {"a1.bmp", "a2.bmp", "a3.bmp", "a4.bmp", nullptr};
  const char* b[] = {"b1.bmp", "b2.bmp", "b3.bmp", "b4.bmp", "b5.bmp", "b6.bmp", nullptr};
  // One slot more than the maximum, for the null that ends the list.
  const char* out[LOGO_MERGED_MAX + 1];
  // The lists take turns until the shorter one runs out after four logos, then b5 and b6 follow: 4
  // + 6 = 10.
  ASSERT_EQ(DynamicLogo_MergeLists(a, b, out), 10);
  const char* expect[] = {"a1.bmp", "b1.bmp", "a2.bmp", "b2.bmp", "a3.bmp",
                          "b3.bmp", "a4.bmp", "b4.bmp", "b5.bmp", "b6.bmp"};
  for (int i = 0; i < 10; ++i) EXPECT_STREQ(out[i], expect[i]) << i;
  EXPECT_EQ(out[10], nullptr);
  // A null list counts as empty.
  EXPECT_EQ(DynamicLogo_MergeLists(nullptr, b, out), 6);
  EXPECT_STREQ(out[0], "b1.bmp");

  // Together these lists hold 140 names, more than the output has room for. The merge stops at the
  // limit and still writes the ending null.
  std::vector<const char*> longList(70, "l1.bmp");
  longList.push_back(nullptr);
  EXPECT_EQ(DynamicLogo_MergeLists(longList.data(), longList.data(), out), LOGO_MERGED_MAX);
  EXPECT_EQ(out[LOGO_MERGED_MAX], nullptr);
}

TEST_F(LogoTest, ListChoiceFollowsPlayersAndRosterFlags) {
  static const char* const own[] = {"own1.bmp", nullptr};
  static const char* const other[] = {"oth1.bmp", "oth2.bmp", nullptr};
  auto row = [](uint32_t flags, const char* const* logos) {
    SkaterRosterRow r{};
    r.mFlags = flags;
    r.mLogos = logos;
    return r;
  };
  // Covers the choices for one player: a row without the flag, one with it, and one with no logos
  // at all.
  const SkaterRosterRow roster[4] = {row(0, own), row(0, other), row(ROSTER_OWN_LOGOS, own), row(0, nullptr)};
  const char* merged[LOGO_MERGED_MAX + 1];
  PlayerCount = 1;
  struct Case {
    int32_t skater;
    LogoList list;
  };
  // Only row 2 carries the flag, so only it gets its own list. Skater 0 gets the first built-in
  // list and the others fall back to the second.
  const Case cases[] = {{0, LogoBuiltInLists[0]}, {1, LogoBuiltInLists[1]}, {2, own}, {3, LogoBuiltInLists[1]}};
  for (const Case& c : cases) {
    TheSkaterManager.mSlots[0].mSkaterId = c.skater;
    EXPECT_EQ(DynamicLogo_ChooseList(roster, 4, merged), c.list) << c.skater;
  }
  TheSkaterManager.mSlots[0].mSkaterId = 9;
  // An id beyond the four rows is reported and treated like a skater without a special list.
  EXPECT_EQ(DynamicLogo_ChooseList(roster, 4, merged), LogoBuiltInLists[1]);
  EXPECT_TRUE(Saw("Illegal skater id 9 for logos"));

  PlayerCount = 2;
  // With two players the rows' lists are merged even though neither row has the flag.
  TheSkaterManager.mSlots[0].mSkaterId = 0;
  TheSkaterManager.mSlots[1].mSkaterId = 1;
  LogoList m = DynamicLogo_ChooseList(roster, 4, merged);
  // The result is the caller's own buffer, which must outlive any use of the list.
  ASSERT_EQ(m, merged);
  EXPECT_STREQ(m[0], "own1.bmp");
  EXPECT_STREQ(m[1], "oth1.bmp");
  EXPECT_STREQ(m[2], "oth2.bmp");
  EXPECT_EQ(m[3], nullptr);
}

TEST_F(LogoTest, BuiltInListsHoldFiveLogosOfEachWidth) {
  for (const auto& list : LogoBuiltInLists) {
    int count[4] = {};
    int n = 0;
    for (; list[n]; ++n)
      for (int t = 0; t < 4; ++t) count[t] += DynamicLogo_HasType(list[n], t);
    EXPECT_EQ(n, LOGO_BUILTIN_LIST_SIZE);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(count[t], 5);
  }
  int placeholders = 0;
  while (LogoPlaceholderChecksums[placeholders]) ++placeholders;
  EXPECT_EQ(placeholders, 12);
}

TEST_F(LogoTest, PlaceholdersTakeConsecutiveLogosOfTheirWidth) {
  // The first entry, w1.bmp, is a 32-texel logo too, but the walk begins after it and reaches the
  // other three before it could return.
  const char* list[] = {"w1.bmp", "a1.bmp", "m2.bmp", "b1.bmp", "c1.bmp", "n2.bmp", "x3.bmp", "y4.bmp", nullptr};
  Placeholder(0x608D2937, 32);
  Placeholder(0x1151121A, 64);
  Placeholder(0xE80D5664, 32);
  Placeholder(0x80AE04A6, 100);  // reported, taken as 32
  Placeholder(0x5F5B1AE8, 128);
  Placeholder(0x8F9C07C3, 96);
  Placeholder(0x72F76064, 64);
  // The walk starts at a random logo; a fixed seed makes a failure repeatable.
  Utils_SeedRand(1234);
  DynamicLogo_ReplaceFromList(list);
  EXPECT_TRUE(Saw("Illegal width (100) in Placeholder texture 80ae04a6"));
  ASSERT_EQ(Loads().size(), 7u);
  for (const Load& l : Loads()) EXPECT_EQ(l.subDir, "logos\\");
  EXPECT_STREQ(FileIO_GetSubDir(), "shell\\");

  auto nameOf = [&](uint32_t cs) {
    for (const Load& l : Loads())
      if (l.checksum == cs) return l.name;
    return std::string();
  };
  // 32-texel placeholders in table order get consecutive 32-texel logos of the
  // cycle that starts after the first entry (a1, b1, c1).
  const std::vector<std::string> cycle32 = {"a1.bmp", "b1.bmp", "c1.bmp"};
  const std::string first = nameOf(0x608D2937);
  // Finds where the cycle began instead of assuming it, then checks the order from there. If the
  // first logo was c1, the next two must be a1 and b1.
  size_t at = 0;
  while (at < cycle32.size() && cycle32[at] != first) ++at;
  ASSERT_LT(at, cycle32.size()) << first;
  EXPECT_EQ(nameOf(0xE80D5664), cycle32[(at + 1) % 3]);
  EXPECT_EQ(nameOf(0x80AE04A6), cycle32[(at + 2) % 3]);
  // Type 1: the cycle is m2 and n2 (after the first entry), alternating.
  EXPECT_NE(nameOf(0x1151121A), nameOf(0x72F76064));
  // Only one listed logo has this width, so the random start cannot change the result.
  EXPECT_EQ(nameOf(0x5F5B1AE8), "y4.bmp");
  EXPECT_EQ(nameOf(0x8F9C07C3), "x3.bmp");
}

TEST_F(LogoTest, OnlyFirstEntryOfAWidthServesEveryPlaceholder) {
  // The one 64-texel logo is the first entry, which the walk reaches only by wrapping round. It
  // has to serve both placeholders of that width.
  const char* list[] = {"solo2.bmp", "a1.bmp", "b1.bmp", nullptr};
  Placeholder(0x608D2937, 64);
  Placeholder(0x2CBC3CD0, 64);
  Placeholder(0x177367BF, 96);  // no 96-texel logo: left alone
  DynamicLogo_ReplaceFromList(list);
  ASSERT_EQ(Loads().size(), 2u);
  EXPECT_EQ(Loads()[0].name, "solo2.bmp");
  EXPECT_EQ(Loads()[1].name, "solo2.bmp");
}

TEST_F(LogoTest, LevelWithoutPlaceholdersLoadsNothing) {
  // This checksum is not in the placeholder table, so the texture is left alone.
  Spool_NewTexture(0x12345678);
  PlayerCount = 1;
  DynamicLogo_ReplaceAll();
  EXPECT_TRUE(Loads().empty());
  EXPECT_STREQ(FileIO_GetSubDir(), "shell\\");
}

TEST_F(LogoTest, ReplaceAllUsesTheHouseListForARosterWithoutLogos) {
  Placeholder(0x477B70C5, 128);
  PlayerCount = 1;
  TheSkaterManager.mSlots[0].mSkaterId = 3;
  DynamicLogo_ReplaceAll();
  ASSERT_EQ(Loads().size(), 1u);
  // The start is random, so the test checks the width class and the list instead of one name.
  EXPECT_EQ(DynamicLogo_HasType(Loads()[0].name.c_str(), 3), 1);
  bool inList = false;
  for (int i = 0; LogoBuiltInLists[1][i]; ++i) inList |= Loads()[0].name == LogoBuiltInLists[1][i];
  EXPECT_TRUE(inList);
}

TEST_F(LogoTest, DemoContentHoldsEveryHouseLogoAtItsWidth) {
  const std::vector<std::string> names = LogoWriter_Names();
  for (const auto& list : LogoBuiltInLists)
    for (int i = 0; list[i]; ++i) {
      bool found = false;
      // Every name in the built-in lists must be among those the writer produces.
      for (const std::string& n : names) found |= n == list[i];
      EXPECT_TRUE(found) << list[i];
    }
  DemoContext ctx{root, root + "/stage"};
  ASSERT_TRUE(LogoWriter_WriteDemo(ctx));
  // Each logo loads as an 8-bit sprite of its class's width.
  const std::vector<uint8_t> bytes = Read("stage/data/logos/tund3.bmp");
  ASSERT_FALSE(bytes.empty());
  EXPECT_TRUE(Image_CheckBmp(bytes.data(), static_cast<uint32_t>(bytes.size()), "tund3.bmp"));
  Sprite2* s = Sprite2::Sprite2FromMemory(bytes.data(), 0, 0, 0, static_cast<uint32_t>(bytes.size()));
  // The digit 3 stands for type 2, and 32 * (2 + 1) = 96.
  EXPECT_EQ(s->mWidth, 96);
  EXPECT_NE(s->Texture(), nullptr);
  delete s;
}
