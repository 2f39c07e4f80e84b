// The part database over the default body and the model build: groups,
// variants, the front-end animation's parts, the caps, then the copy of one
// variant per group into the build region and the seam stitching.
#include <algorithm>
#include <map>

#include "game/creator/create_stitch.h"
#include "tests/creator/creator_fixture.h"
#include "tools/content/body_writer.h"

namespace {

uint16_t G16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
const uint8_t* Vert(const uint8_t* m, uint32_t i) { return m + 28 + 8 * i; }

class Body : public CreatorTest {
 protected:
  // Loads the body (or a changed one) as "qz7def<digit>" with its part lists.
  int32_t LoadBody(const psxw::File& f, int digit = 2) {
    WriteModel("qz7def", f);
    WriteData("qz7def.psh", bodyw::DefaultBodyPartList());
    WriteData("anims_fe.psh", bodyw::AnimPartList());
    const int32_t r = Spool_PSX("qz7def", SPOOL_MODE_MODEL, 0, 1);
    Spool_Sync();
    if (r >= 0) std::snprintf(SpoolRegions[r].name, SPOOL_NAME_SIZE, "qz7def%d", digit);
    return r;
  }
  // A skater of record `record` over the loaded body, build region made.
  CustomSkater* Skater(int32_t digit = 2, int32_t record = 2) {
    CustomSkater* s = new CustomSkater(digit, 0, nullptr);
    skaters.push_back(s);
    s->CreateBuildRegion(record);
    return s;
  }
  void TearDown() override {
    for (CustomSkater* s : skaters) delete s;
    CreatorTest::TearDown();
  }
  const uint8_t* BuildModel(CustomSkater* s, int32_t slot) {
    return GameMem_Ptr<uint8_t>(s->GetBuildRegionRecord()->modelTable[slot]);
  }
  // Every vertex of the build in model order: {slot, vertex}.
  static std::vector<std::pair<int, uint32_t>> Stitches(CustomSkater* s, const Body* self) {
    std::vector<std::pair<int, uint32_t>> out;
    for (int k = 0; k < BUILD_PARTS; k++) {
      const uint8_t* m = self->BuildModelC(s, k);
      if (!m) continue;
      for (uint32_t i = 0; i < G16(m + 2); i++)
        if (G16(Vert(m, i) + 6) & VERTEX_STITCH) out.emplace_back(k, i);
    }
    return out;
  }
  const uint8_t* BuildModelC(CustomSkater* s, int32_t slot) const {
    return GameMem_Ptr<uint8_t>(s->GetBuildRegionRecord()->modelTable[slot]);
  }
  std::vector<CustomSkater*> skaters;
};

// The model index of a variant's part in the default body.
int ModelIndex(const std::string& variant, const std::string& part) {
  int i = 0;
  for (const bodyw::Variant& v : bodyw::Variants())
    for (const std::string& p : bodyw::GroupParts(v.group)) {
      if (v.name == variant && p == part) return i;
      i++;
    }
  return -1;
}

}  // namespace

TEST_F(Body, PartGroupsVariantsAndAnimationParts) {
  CustomSkaterPartDatabase db(3, 0);  // no region "qz7def3"
  EXPECT_TRUE(Saw("Could not find region qz7def3"));
  struct Group {
    const char* part;
    int32_t group;
  } groups[] = {{"head", 0}, {"chest", 1}, {"left_hand", 1}, {"pelvis", 2}, {"right_shoe", 2},
                {"board", 3}, {"back_wheel", 3}, {"thigh", -1}, {"Head", -1}};
  for (const Group& g : groups) EXPECT_EQ(db.FindBodyGroup(g.part), g.group) << g.part;
  EXPECT_TRUE(Saw("Part not found"));

  char p0[] = "head", p1[] = "chest", p2[] = "head", p3[] = "thigh", p4[] = "stomach", p5[] = "chest";
  char v0[] = "big", v1[] = "tee", v2[] = "small", v3[] = "tee", v4[] = "tee", v5[] = "Tee";
  char* names[] = {p0, p1, p2, p3, p4, p5};
  char* variants[] = {v0, v1, v2, v3, v4, v5};
  ClearLines();
  db.SetPartNames(names, variants, 6);
  EXPECT_EQ(db.mPartCount, 6);
  const int32_t want[6][2] = {{0, 0}, {1, 0}, {0, 1}, {-1, -1}, {1, 0}, {1, 1}};  // group, variant
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(db.mParts[i].mGroup, want[i][0]) << i;
    EXPECT_EQ(db.mParts[i].mVariant, want[i][1]) << i;
  }
  EXPECT_TRUE(Saw("invalid body group"));
  EXPECT_EQ(db.mVariantCounts[0], 2);
  EXPECT_EQ(db.mVariantCounts[1], 2);  // case-sensitive: "Tee" is its own
  EXPECT_EQ(db.FindVariant("small", 0), 1);
  EXPECT_EQ(db.FindVariant("tee", 0), -1);

  // The highest front-end part that contains the name, in any case.
  char a0[] = "anims_head", a1[] = "chest", a2[] = "HEAD_TOP";
  char* anims[19] = {};
  char filler[19][8];
  for (int i = 0; i < 19; i++) {
    std::snprintf(filler[i], sizeof filler[i], "x%d", i);
    anims[i] = filler[i];
  }
  anims[2] = a0;
  anims[5] = a1;
  anims[11] = a2;
  ClearLines();
  db.SetAnimNames(anims, 19);
  EXPECT_EQ(db.mParts[0].mAnimPart, 11);
  EXPECT_EQ(db.mParts[1].mAnimPart, 5);
  EXPECT_EQ(db.mParts[4].mAnimPart, -1);
  EXPECT_TRUE(Saw("Invalid anim index for stomach"));
  EXPECT_FALSE(Saw("Wrong number of parts"));
  db.SetAnimNames(anims, 18);
  EXPECT_TRUE(Saw("Wrong number of parts"));

  // At most 16 variants a group.
  std::vector<std::string> vn;
  std::vector<char*> np, vp;
  char head[] = "head";
  for (int i = 0; i < 18; i++) vn.push_back("v" + std::to_string(i));
  for (int i = 0; i < 18; i++) {
    np.push_back(head);
    vp.push_back(vn[size_t(i)].data());
  }
  ClearLines();
  db.SetPartNames(np.data(), vp.data(), 18);
  EXPECT_TRUE(Saw("Too many groups"));
  EXPECT_EQ(db.mVariantCounts[0], 16);
  EXPECT_EQ(db.mParts[17].mVariant, -1);
}

TEST_F(Body, TheDefaultBodyDescribesItsParts) {
  const int32_t rr = LoadBody(bodyw::DefaultBody());
  ASSERT_GE(rr, 0);
  CustomSkaterPartDatabase* db = new CustomSkaterPartDatabase(2, 0);
  EXPECT_EQ(db->mPartCount, 44);
  EXPECT_EQ(db->mVariantCounts[0], 3);
  EXPECT_EQ(db->mVariantCounts[1], 3);
  EXPECT_EQ(db->mVariantCounts[2], 2);
  EXPECT_EQ(db->mVariantCounts[3], 1);
  EXPECT_STREQ(db->mVariantNames[2][1], "noshirt");
  const CustomPartRecord& head = db->mParts[ModelIndex("capped", "head")];
  EXPECT_STREQ(head.mName, "head");
  EXPECT_EQ(head.mVariant, 1);
  EXPECT_EQ(head.mAnimPart, 15);
  EXPECT_EQ(head.mChecksumCount, 2);  // face and cap
  EXPECT_EQ(db->mParts[ModelIndex("board", "board")].mAnimPart, ANIM_PART_BOARD);
  EXPECT_EQ(db->mParts[ModelIndex("board", "front_wheel")].mChecksumCount, 0);
  EXPECT_EQ(db->mParts[ModelIndex("pants", "left_thigh")].mChecksumCount, 1);
  EXPECT_NE(db->mParts[ModelIndex("pants", "left_thigh")].mChecksums[0],
            db->mParts[ModelIndex("shorts", "left_thigh")].mChecksums[0]);
  // Deleting the database clears the source region.
  delete db;
  EXPECT_LT(Spool_FindRegion("qz7def2"), 0);
}

TEST_F(Body, BuildKeepsOneVariantPerGroupAndStitchesTheSeams) {
  ASSERT_GE(LoadBody(bodyw::DefaultBody()), 0);
  CustomSkater* s = Skater();
  ASSERT_GE(s->GetRegion(), 0);
  EXPECT_STREQ(s->GetBuildRegionRecord()->name, "CUSTOM2");
  EXPECT_EQ(s->GetBuildRegionRecord()->modelTable[-1], uint32_t(BUILD_PARTS));
  EXPECT_FALSE(Saw("Inappropriate part count"));
  // Fixed slots first, the rest in source order; the animation parts follow.
  EXPECT_EQ(s->mAnimParts[0], 0);   // pelvis
  EXPECT_EQ(s->mAnimParts[1], 1);   // stomach
  EXPECT_EQ(s->mAnimParts[3], 15);  // head
  // The seams: four stitches on the pelvis, then four on the chest; the
  // stomach's and the head's seam vertices are their ghosts.
  const auto stitches = Stitches(s, this);
  ASSERT_EQ(stitches.size(), 8u);
  for (size_t n = 0; n < 8; n++) EXPECT_EQ(stitches[n], std::make_pair(n < 4 ? 0 : 2, uint32_t(8 + n % 4))) << n;
  for (int slot : {1, 3}) {
    const uint8_t* m = BuildModel(s, slot);
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(G16(Vert(m, i) + 6), 0) << slot << " " << i;  // the box is untouched
    for (uint32_t i = 8; i < 12; i++) {
      const uint8_t* v = Vert(m, i);
      EXPECT_EQ(G16(v + 6) & VERTEX_GHOST, VERTEX_GHOST);
      EXPECT_EQ(int16_t(G16(v)), 8 * int16_t((slot == 1 ? 0 : 4) + (i - 8))) << slot << " " << i;
      EXPECT_EQ(G16(v + 2), 0);
      const uint8_t* n = m + 28 + 8 * G16(m + 2) + 8 * i;  // its normal
      EXPECT_EQ(G16(n), G16(v));
      EXPECT_EQ(G16(n + 6) & VERTEX_GHOST, VERTEX_GHOST);
    }
  }
  // The source keeps its vertices; the unchosen variants are hidden there.
  const SpoolRegion& src = SpoolRegions[Spool_FindRegion("qz7def2")];
  EXPECT_EQ(G16(Spool_ModelAt(int32_t(&src - SpoolRegions), uint32_t(ModelIndex("capped", "head")))) & 0x20, 0x20);
  EXPECT_EQ(G16(Spool_ModelAt(int32_t(&src - SpoolRegions), uint32_t(ModelIndex("plain", "head")))) & 0x20, 0);
  EXPECT_EQ(G16(Vert(Spool_ModelAt(int32_t(&src - SpoolRegions), uint32_t(ModelIndex("plain", "head"))), 8) + 6), 0);

  // Another variant rebuilds; a variant no model bears leaves the group out.
  s->mVariants[0] = 2;
  s->ResetParts();
  EXPECT_EQ(Stitches(s, this).size(), 8u);
  s->mVariants[0] = 7;
  ClearLines();
  s->ResetParts();
  EXPECT_TRUE(Saw("Inappropriate part count (18)"));
}

TEST_F(Body, StitchDistanceSharedStitchesAndRenumberedGhosts) {
  psxw::File f = bodyw::DefaultBody();
  psxw::Model& head = f.models[size_t(ModelIndex("plain", "head"))];
  // Seam vertex 8 moved 9 units on every axis: still stitched. Vertex 9
  // moved 10 on x only: not. A copy of vertex 10 at its place: a second
  // ghost of the same stitch.
  head.vertices[8].x = int16_t(head.vertices[8].x + 9);
  head.vertices[8].y = int16_t(head.vertices[8].y + 9);
  head.vertices[8].z = int16_t(head.vertices[8].z - 9);
  head.vertices[9].x = int16_t(head.vertices[9].x + 10);
  psxw::Vertex twin = head.vertices[10];
  head.vertices.push_back(twin);
  psxw::Vertex tn;
  head.normals.insert(head.normals.begin() + 12, tn);
  for (psxw::Face& face : head.faces) face.normal = uint16_t(face.normal + 1);
  // A ghost already in the body: the right hand's stitch behind a hidden
  // head's, referred to by the left hand.
  f.models[size_t(ModelIndex("capped", "head"))].vertices[0].flags = VERTEX_STITCH;
  f.models[size_t(ModelIndex("tshirt", "right_hand"))].vertices[3].flags = VERTEX_STITCH;
  psxw::Vertex& ghost = f.models[size_t(ModelIndex("tshirt", "left_hand"))].vertices[5];
  ghost = psxw::Vertex{0, 1, 0, VERTEX_GHOST};  // the file holds the stitch number in y
  ASSERT_GE(LoadBody(f), 0);
  CustomSkater* s = Skater();
  const auto stitches = Stitches(s, this);
  // Pelvis 4, chest 3 (one seam vertex lost its partner), right hand 1.
  std::vector<std::pair<int, uint32_t>> chest;
  for (const auto& st : stitches)
    if (st.first == 2) chest.push_back(st);
  ASSERT_EQ(chest.size(), 3u);
  const uint8_t* h = BuildModel(s, 3);
  // Chest stitches are numbers 4, 5, 6; the head's ghosts refer to them.
  std::map<uint32_t, int> ghostOf;
  for (uint32_t i = 8; i < 13; i++) {
    const uint8_t* v = Vert(h, i);
    if (G16(v + 6) & VERTEX_GHOST) ghostOf[i] = int16_t(G16(v)) / 8;
  }
  EXPECT_EQ(ghostOf.count(8), 1u);   // 9 apart: stitched
  EXPECT_EQ(ghostOf.count(9), 0u);   // 10 apart: not
  ASSERT_EQ(ghostOf.count(10), 1u);
  ASSERT_EQ(ghostOf.count(12), 1u);
  EXPECT_EQ(ghostOf[10], ghostOf[12]);  // two ghosts, one stitch
  for (const auto& [vertex, number] : ghostOf) {
    ASSERT_LT(size_t(number), stitches.size());
    EXPECT_EQ(stitches[size_t(number)].first, 2) << vertex;
  }
  // The left hand's ghost now names the right hand's stitch in the build's numbering.
  int rightHandSlot = -1, leftHandSlot = -1;
  for (int k = 4; k < BUILD_PARTS; k++) {
    if (s->mAnimParts[k] == 8) rightHandSlot = k;
    if (s->mAnimParts[k] == 5) leftHandSlot = k;
  }
  ASSERT_GE(rightHandSlot, 0);
  ASSERT_GE(leftHandSlot, 0);
  const uint8_t* lh = BuildModel(s, leftHandSlot);
  const int number = int16_t(G16(Vert(lh, 5))) / 8;
  ASSERT_LT(size_t(number), stitches.size());
  EXPECT_EQ(stitches[size_t(number)], std::make_pair(rightHandSlot, 3u));
}

TEST_F(Body, ThePelvisTextureIsTheOneTheThighDoesNotWear) {
  psxw::File f = bodyw::DefaultBody();
  // The chosen pelvis wears its own texture and, on one side, the thigh's.
  const int pelvis = ModelIndex("shorts", "pelvis"), thigh = ModelIndex("shorts", "left_thigh");
  const uint32_t own = f.models[size_t(pelvis)].faces[0].texture;
  const uint32_t thighs = f.models[size_t(thigh)].faces[0].texture;
  f.models[size_t(pelvis)].faces[5].texture = thighs;
  ASSERT_GE(LoadBody(f), 0);
  CustomSkater* s = Skater();
  ClearLines();
  const uint32_t found = s->FindPelvisChecksum();
  EXPECT_EQ(found, f.textureChecksums[own]);
  EXPECT_EQ(s->mPelvisChecksum, found);
  EXPECT_FALSE(Saw("is not unique"));
  // Against a part no model bears, both pass and the last found, the thigh's, would be taken.
  EXPECT_EQ(s->FindUniqueChecksum("pelvis", "thigh", nullptr), f.textureChecksums[thighs]);
  EXPECT_TRUE(Saw("Texture to replace in pelvis but not in thigh is not unique"));
  ClearLines();
  EXPECT_EQ(s->FindUniqueChecksum("hip", "left_thigh", nullptr), 0u);
  EXPECT_TRUE(Saw("No checksums found in part hip"));
}

namespace {

// The build region's 19 models, byte for byte, as one FNV-1a hash.
uint32_t BuildHash(CustomSkater* s) {
  uint32_t h = 2166136261u;
  const SpoolRegion* r = s->GetBuildRegionRecord();
  for (int k = 0; k < BUILD_PARTS; k++) {
    const uint8_t* m = GameMem_Ptr<uint8_t>(r->modelTable[k]);
    const uint32_t size = m ? Stitch_GetModelSize(m) : 0;
    for (uint32_t i = 0; i < size; i++) h = (h ^ m[i]) * 16777619u;
    h = (h ^ size) * 16777619u;
  }
  return h;
}

}  // namespace

// Every variant choice of the default body, built on a fresh skater, rebuilt
// forwards and backwards over the others: the same bytes each way, and the
// bytes recorded from the plain nested-walk build (a guard for speed work on
// the build: a change that moves one of these is a change of result).
TEST_F(Body, EveryVariantChoiceBuildsTheRecordedBytes) {
  ASSERT_GE(LoadBody(bodyw::DefaultBody()), 0);
  struct Choice {
    int32_t head, torso, legs;
    uint32_t hash;
  };
  const Choice choices[] = {
#include "tests/creator/build_hashes.inc"
  };
  CustomSkater* rebuilt = Skater();
  ClearLines();  // its first build takes the record's look
  for (int pass = 0; pass < 2; pass++) {
    for (size_t n = 0; n < std::size(choices); n++) {
      const Choice& c = choices[pass ? std::size(choices) - 1 - n : n];
      rebuilt->mVariants[0] = c.head, rebuilt->mVariants[1] = c.torso, rebuilt->mVariants[2] = c.legs;
      rebuilt->mVariants[3] = 0;
      rebuilt->Build();
      EXPECT_EQ(BuildHash(rebuilt), c.hash) << c.head << c.torso << c.legs << " pass " << pass;
    }
  }
  for (CustomSkater* s : skaters) delete s;
  skaters.clear();
  for (const Choice& c : choices) {
    ASSERT_GE(LoadBody(bodyw::DefaultBody()), 0);  // a skater's end clears its source
    CustomSkater* fresh = new CustomSkater(2, 0, nullptr);
    fresh->mVariants[0] = c.head, fresh->mVariants[1] = c.torso, fresh->mVariants[2] = c.legs;
    fresh->mVariants[3] = 0;
    fresh->CreateBuildRegion(2);
    fresh->Build();
    EXPECT_EQ(BuildHash(fresh), c.hash) << c.head << c.torso << c.legs << " fresh";
    delete fresh;
  }
  EXPECT_FALSE(Saw("Inappropriate part count"));
}
