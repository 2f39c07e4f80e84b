// Texture sets from "cretex.bin": groups, flags, shared texture entries,
// the hidden heads, stepping, and files that break the rules.
#include <algorithm>
#include <string>

#include "tests/creator/creator_fixture.h"

namespace {

cretexw::File GroupsFile() {
  cretexw::File f;
  f.heads = {
      {"h0", "face_aa1.bmp", "", "first tone"},
      {"h1", "FACE_AA1.bmp", "cap_xx0.bmp", "same face, a cap"},
      {"h2", "face_bb2.bmp", "", "second tone"},
      {"h3", "face_cc2.bmp", "", "hidden", 1},
      {"h4", "face_dd1.bmp", "", "first tone again"},
  };
  f.torsos = {
      {"t0", 1, "tors_aa0.bmp", "arm_aa0.bmp", "", "x", "member before any root"},
      {"t1", 0, "tors_bb0.bmp", "arm_bb0.bmp", "skin_aa1.bmp", "x", "root with skin"},
      {"t2", 1, "tors_cc0.bmp", "arm_bb0.bmp", "", "x", "member"},
      {"t3", 1, "tors_bb0.bmp", "arm_bb0.bmp", "", "x", "member sharing the root's torso"},
  };
  f.pairs = {{"Shorts", 1}, {"long", 0}, {"long", 1}};
  f.trousers = {
      {"shorts", "thigh_a0.bmp", "list name lower-cased"},
      {"Shorts", "thigh_b0.bmp", "record name is not"},
      {"long", "thigh_c0.bmp", "last pair wins"},
      {"none", "thigh_d0.bmp", "no pair"},
  };
  f.legs = {{"shin_aa0.bmp", "legs"}};
  f.shoes = {{"shoelaa0.bmp", "shoes"}};
  return f;
}

std::string PartName(const TextureSet* s, int part) { return s->mParts[part]->mName; }

}  // namespace

TEST_F(CreatorTest, SetsTakeTheirGroupsFlagsAndPartsFromTheFile) {
  WriteCretex(GroupsFile());
  db = new CreateTextureSetDatabase();
  struct Row {
    int32_t id, root, kind, parts, second, hidden;
  } rows[] = {
      {0, -1, 0, 1, 0, 0}, {1, 0, 0, 2, 1, 0},  {2, -1, 0, 1, 0, 0}, {3, 2, 0, 1, 0, 1},  // runs of equal digits
      {4, -1, 0, 1, 0, 0},                                                                  // digit 1 again: new group
      {5, -1, 1, 3, 0, 0}, {6, -1, 1, 4, 1, 0}, {7, 6, 1, 3, 0, 0}, {8, 6, 1, 3, 0, 0},     // torsos
      {9, -1, 4, 1, 1, 0}, {10, -1, 4, 1, 0, 0}, {11, -1, 4, 1, 1, 0}, {12, -1, 4, 1, 0, 0},  // trousers
      {13, -1, 5, 1, 0, 0}, {14, -1, 6, 1, 0, 0},
      {15, 2, 0, 1, 0, 1}, {16, 2, 0, 2, 1, 1}, {17, 2, 0, 1, 0, 1},  // hidden heads in group 2
  };
  ASSERT_EQ(db->mTextureSetCount, int32_t(std::size(rows)));
  for (const Row& r : rows) {
    const TextureSet* s = db->FindSet(r.id);
    ASSERT_NE(s, nullptr) << r.id;
    EXPECT_EQ(s->mRoot, r.root) << r.id;
    EXPECT_EQ(s->mKind, r.kind) << r.id;
    EXPECT_EQ(s->mPartCount, r.parts) << r.id;
    EXPECT_EQ(s->mSecondPart, r.second) << r.id;
    EXPECT_EQ(s->mHidden, r.hidden) << r.id;
  }
  // One entry per name in any case; the cap is the head's second part.
  EXPECT_EQ(db->FindSet(0)->mParts[0], db->FindSet(1)->mParts[0]);
  EXPECT_EQ(PartName(db->FindSet(1), 0), "face_aa1.bmp");
  EXPECT_EQ(PartName(db->FindSet(1), 1), "cap_xx0.bmp");
  // The hand is every torso's last part and one shared entry.
  EXPECT_EQ(PartName(db->FindSet(6), 3), "handopn1.bmp");
  EXPECT_EQ(PartName(db->FindSet(5), 2), "handopn1.bmp");
  EXPECT_EQ(db->FindSet(5)->mParts[2], db->FindSet(6)->mParts[3]);
  EXPECT_EQ(PartName(db->FindSet(6), 2), "skin_aa1.bmp");
  // Members' torsos are half-palette, and so is the root's when a member shares it.
  EXPECT_EQ(db->FindSet(5)->mParts[0]->mHalfPalette, 1);
  EXPECT_EQ(db->FindSet(7)->mParts[0]->mHalfPalette, 1);
  EXPECT_EQ(db->FindSet(6)->mParts[0]->mHalfPalette, 1);
  EXPECT_EQ(db->FindSet(6)->mParts[1]->mHalfPalette, 0);
  EXPECT_STREQ(db->FindSet(13)->mName, "DUMMY");
  // The texture list is sorted and indexed in order of first use.
  const CreateTextureDatabase& t = db->mTextures;
  for (int32_t i = 1; i < t.mTextureCount; i++) EXPECT_LT(std::string(t.mTextures[i - 1]->mName), t.mTextures[i]->mName);
  EXPECT_EQ(db->FindSet(0)->mParts[0]->mIndex, 0);
  EXPECT_EQ(db->FindSet(1)->mParts[1]->mIndex, 1);
  EXPECT_TRUE(Saw("mTextureSetCount = 18\n"));
}

TEST_F(CreatorTest, LookupsAndSteppingWalkGroupsAndSkipHiddenSets) {
  WriteCretex(GroupsFile());
  db = new CreateTextureSetDatabase();
  EXPECT_EQ(db->FindByKind(0), 0);
  EXPECT_EQ(db->FindByKind(2), 5);  // the first torso
  EXPECT_EQ(db->FindByKind(3), -1);
  EXPECT_EQ(db->FindByKind(6), 14);
  EXPECT_EQ(db->FindSet(99), nullptr);
  EXPECT_EQ(db->FindRoot(-1, 8), 6);
  EXPECT_EQ(db->FindRoot(6, 8), 8);
  struct Step {
    int32_t root, current, step, expected;
  } steps[] = {
      {-1, 0, 1, 2},   {-1, 2, 1, 4},  {-1, 4, 1, 0},    // head roots, wrapping past the hidden heads
      {-1, 0, -1, 4},                                   // -1 from position 0 wraps to the end
      {0, 0, 1, 1},    {0, 1, 1, 0},                    // a group's members, then its root
      {2, 2, 1, 2},                                     // only hidden members: no move
      {-1, 12, 1, 9},  {-1, 9, -1, 12},                 // kinds without groups
      {-1, 14, 1, 14},                                  // a single candidate
      {6, 6, 1, 7},    {6, 8, 1, 6},
  };
  for (const Step& s : steps)
    EXPECT_EQ(db->StepSet(s.root, s.current, s.step), s.expected) << s.root << " " << s.current << " " << s.step;
  // No step ever lands on a hidden head.
  int32_t id = 0;
  for (int i = 0; i < 50; i++) {
    id = db->StepSet(-1, id, 1);
    EXPECT_EQ(db->FindSet(id)->mHidden, 0);
  }
}

TEST_F(CreatorTest, BadFilesAreReadSafely) {
  // Missing: an empty database every lookup survives.
  db = new CreateTextureSetDatabase();
  EXPECT_TRUE(Saw("No file"));
  EXPECT_EQ(db->mTextureSetCount, 0);
  EXPECT_EQ(db->FindByKind(0), -1);
  EXPECT_EQ(db->StepSet(-1, -1, 1), -1);
  delete db;
  db = nullptr;

  // Cut inside a torso record: the sections end there, the hidden heads follow.
  std::vector<uint8_t> b = cretexw::Write(GroupsFile());
  const std::string cut = "arm_bb0.bmp";
  const auto at = std::search(b.begin(), b.end(), cut.begin(), cut.end());
  ASSERT_NE(at, b.end());
  b.erase(at + 3, b.end());
  WriteBytes("data/cretex.bin", b.data(), b.size());
  db = new CreateTextureSetDatabase();
  EXPECT_EQ(db->mTextureSetCount, 5 + 1 + 3);  // heads, the first torso, hidden heads
  EXPECT_EQ(db->FindByKind(4), -1);
  delete db;
  db = nullptr;

  // Long names and descriptions are cut; a twelfth trousers pair is dropped.
  cretexw::File f;
  f.heads = {{"abcdefghijklmnopq", "face_aa1.bmp", "", "a description of thirty chars"}};
  for (int i = 0; i < 11; i++) f.pairs.push_back({"p" + std::to_string(i), 0});
  f.pairs.push_back({"twelve", 1});
  f.pairs.push_back({"p3", 1});
  f.trousers = {{"twelve", "thigh_a0.bmp", "t"}, {"p3", "thigh_b0.bmp", "t"}};
  WriteCretex(f);
  ClearLines();
  db = new CreateTextureSetDatabase();
  EXPECT_STREQ(db->FindSet(0)->mName, "abcdefghijklmno");
  EXPECT_STREQ(db->FindSet(0)->mDescription, "a description of thirty");
  EXPECT_EQ(db->FindSet(1)->mSecondPart, 0);
  EXPECT_EQ(db->FindSet(2)->mSecondPart, 0);
  delete db;
  db = nullptr;

  // Limits: 384 sets, 256 textures.
  cretexw::File many;
  for (int i = 0; i < 400; i++) many.shoes.push_back({"shoelaa0.bmp", "s"});
  WriteCretex(many);
  ClearLines();
  db = new CreateTextureSetDatabase();
  EXPECT_EQ(db->mTextureSetCount, TEXTURE_SETS);
  EXPECT_TRUE(Saw("Too many texture sets"));
  delete db;
  db = nullptr;
  cretexw::File wide;
  for (int i = 0; i < 300; i++) wide.shoes.push_back({"sh" + std::to_string(1000 + i) + "0.bmp", "s"});
  WriteCretex(wide);
  ClearLines();
  db = new CreateTextureSetDatabase();
  EXPECT_EQ(db->mTextures.mTextureCount, TEXTURE_ENTRIES);
  EXPECT_EQ(db->mTextureSetCount, TEXTURE_ENTRIES);
  EXPECT_TRUE(Saw("Too many textures"));
  for (int32_t i = 0; i < db->mTextureSetCount; i++) EXPECT_NE(db->mTextureSets[i].mParts[0], nullptr);
}

TEST_F(CreatorTest, TheDemoHasATextureFileForEveryNameASkaterCanAskFor) {
  DemoDb();
  const std::vector<std::string> files = cretexw::TextureFiles(cretexw::Demo());
  auto has = [&](const std::string& n) { return std::find(files.begin(), files.end(), n) != files.end(); };
  int32_t hidden = 0;
  for (int32_t i = 0; i < db->mTextureSetCount; i++) {
    const TextureSet& s = db->mTextureSets[i];
    hidden += s.mHidden;
    for (int32_t p = 0; p < s.mPartCount; p++) {
      std::string name = s.mParts[p]->mName;
      ASSERT_GT(name.size(), 7u);
      for (char length : {'l', 's'}) {
        if (s.mKind == SET_KIND_SHOES) name[4] = length;
        for (char tone : {'1', '2', '3'}) {
          std::string file = name;
          if (file[7] != '0') file[7] = tone;
          EXPECT_TRUE(has(file)) << file;
        }
      }
    }
  }
  EXPECT_EQ(hidden, 3);
  // The hidden heads take the three highest ids and sit in the second tone's group.
  for (int32_t id = db->mTextureSetCount - 3; id < db->mTextureSetCount; id++) {
    EXPECT_EQ(db->FindSet(id)->mHidden, 1);
    EXPECT_EQ(db->FindSet(id)->mRoot, 3);
  }
  // Every head names a head variant of the default body.
  for (int32_t i = 0; i < db->mTextureSetCount; i++) {
    const TextureSet& s = db->mTextureSets[i];
    if (s.mKind != SET_KIND_HEAD) continue;
    EXPECT_TRUE(std::string(s.mName) == "plain" || std::string(s.mName) == "capped" || std::string(s.mName) == "beard")
        << s.mName;
  }
}
