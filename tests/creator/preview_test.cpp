// Records 0..3 from a seeded generator, record 2 built into "CUSTOM2" over
// "qz7def2", and the build drawn with the front-end animation as the menus
// show it, part for part where a roster skater's parts are drawn.
#include <set>

#include "game/creator/cre_texset.h"
#include "game/creator/create.h"
#include "game/engine/anim.h"
#include "game/engine/mem.h"
#include "game/engine/psx.h"
#include "game/engine/utils.h"
#include "game/skater/career.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/skater/trickdb.h"
#include "tests/animation/super_render.h"
#include "tools/content/body_writer.h"
#include "tools/content/cretex_writer.h"
#include "tools/content/skater_writer.h"

namespace {

class CustomPreview : public SuperRender {
 protected:
  void SetUp() override {
    SuperRender::SetUp();
    static const bool backedUp = (Roster_BackupFlags(), true);
    (void)backedUp;
    std::memset(static_cast<void*>(&Career), 0, sizeof Career);
    SkaterManager_StaticInit();
    Career_InitSettings();
    Career_Reset();
    WorkingTextureSetDatabase = CachedTextureSetDatabase = nullptr;
  }
  void TearDown() override {
    Roster_RestoreFlags();
    SkaterManager_StaticInit();
    SuperRender::TearDown();
  }

  // Record 2 built over the default body; the front-end animation lent to
  // its region as the skater select lends it.
  CustomSkater* BuildRecordTwo() {
    const std::vector<uint8_t> cretex = cretexw::Write(cretexw::Demo());
    WriteBytes("data/cretex.bin", cretex.data(), cretex.size());
    db = new CreateTextureSetDatabase();
    TrickDatabase* tricks = new TrickDatabase();
    Utils_SeedRand(UTILS_LEVEL_SEED);
    for (int32_t i = 0; i < 4; i++) Create_InitRecord(i, db, tricks);
    delete tricks;
    const CustomSkaterRecord& rec = Career.mCustom[2];
    EXPECT_STREQ(rec.mName, "Skater C");

    WriteData("qz7def.psh", bodyw::DefaultBodyPartList());
    WriteData("anims_fe.psh", bodyw::AnimPartList());
    const int32_t source = Load("qz7def", bodyw::DefaultBody());
    EXPECT_GE(source, 0);
    if (source < 0) return nullptr;
    std::strcpy(SpoolRegions[source].name, "qz7def2");

    // The record's head, torso and trousers sets choose the variants.
    CustomSkater* s = new CustomSkater(2, 0, nullptr);
    s->ReadRecordLook(2);
    const int32_t kinds[3][2] = {{0, GROUP_HEAD}, {2, GROUP_UPPER}, {4, GROUP_LOWER}};
    for (int g = 0; g < 3; g++) {
      const TextureSet* set = Create_RecordSet(db, &rec, kinds[g][0]);
      EXPECT_NE(set, nullptr);
      if (set == nullptr) continue;
      s->mVariants[kinds[g][1]] = s->mPartDatabase->FindVariant(set->mName, kinds[g][1]);
      EXPECT_GE(s->mVariants[kinds[g][1]], 0) << set->mName;
    }
    s->CreateBuildRegion(2);
    SpoolRegion* build = s->GetBuildRegionRecord();
    EXPECT_NE(build, nullptr);
    if (build == nullptr) return s;
    EXPECT_STREQ(build->name, "CUSTOM2");
    EXPECT_EQ(build->modelTable[-1], uint32_t(BUILD_PARTS));
    anims = Load("anims_fe", skaterw::AnimationFile());
    EXPECT_GE(anims, 0);
    if (anims >= 0) {
      build->animations = SpoolRegions[anims].animations;
      build->hierarchy = SpoolRegions[anims].hierarchy;
    }
    return s;
  }

  // The object dressed as the menus dress it, standing in the idle's first frame.
  CSuper* Dress(CustomSkater* s) {
    CSuper* body = NewSuper(s->GetRegion(), 0, 0);
    Create_BuildSkater(s, body);
    body->mAnim = 0;
    body->mFrame = 0;
    body->mPos = {0, 0, 0};
    return body;
  }

  // A roster costume on the same animation, its parts matched by name as
  // the skater select matches them.
  CSuper* Roster() {
    WriteData("Xsk00a.psh", skaterw::PartList("Xsk00a"));
    const int32_t r = Load("Xsk00a", skaterw::CostumeModel(0x2040C0, false, 0xC5A00000u));
    EXPECT_GE(r, 0);
    if (r < 0 || anims < 0) return nullptr;
    SpoolRegions[r].animations = SpoolRegions[anims].animations;
    SpoolRegions[r].hierarchy = SpoolRegions[anims].hierarchy;
    CSuper* o = NewSuper(r, 0, 0);
    char* animNames[32] = {};
    char* modelNames[32] = {};
    int32_t animCount = 0, modelCount = 0;
    char* a = Spool_LoadPartList("anims_fe", animNames, nullptr, &animCount, 32);
    char* m = Spool_LoadPartList("Xsk00a", modelNames, nullptr, &modelCount, 32);
    EXPECT_EQ(animCount, 19);
    EXPECT_EQ(modelCount, 19);
    if (a && m) Ob_MatchAnimParts(o, animNames, animCount, modelNames, modelCount);
    Mem_Free(a);
    Mem_Free(m);
    o->mPos = {0, 0, 0};
    return o;
  }

  // The polygons of one part alone.
  std::vector<ModelPolygon> RenderPart(CSuper* o, int32_t part) {
    o->mHiddenParts = ~(1u << part);
    std::vector<ModelPolygon> polys = Render(o);
    o->mHiddenParts = 0;
    return polys;
  }

  // The screen rectangle a part covers, left, top, right, bottom (textured
  // faces split into more polygons than flat ones: the rectangle does not
  // change).
  struct Box {
    float v[4] = {1e9f, 1e9f, -1e9f, -1e9f};
  };
  static Box Bounds(const std::vector<ModelPolygon>& polys) {
    Box b;
    for (const ModelPolygon& p : polys)
      for (int i = 0; i < p.count; i++) {
        const float x = p.v[i].x / 4096.0f, y = p.v[i].y / 4096.0f;
        b.v[0] = std::min(b.v[0], x);
        b.v[1] = std::min(b.v[1], y);
        b.v[2] = std::max(b.v[2], x);
        b.v[3] = std::max(b.v[3], y);
      }
    return b;
  }

  CreateTextureSetDatabase* db = nullptr;
  int32_t anims = -1;
};

}  // namespace

TEST_F(CustomPreview, RecordTwoIsBuiltAndDrawn) {
  CustomSkater* s = BuildRecordTwo();
  ASSERT_NE(s, nullptr);
  ASSERT_GE(anims, 0);
  // Every front-end part is there once.
  std::set<int32_t> parts(s->mAnimParts, s->mAnimParts + BUILD_PARTS);
  EXPECT_EQ(parts.size(), size_t(BUILD_PARTS));

  CSuper* body = Dress(s);
  cam.position[1] = -40;
  cam.position[2] = -170;
  const std::vector<ModelPolygon> polys = Render(body);
  // Boxes show at most three sides each; the wheels draw too.
  EXPECT_GE(polys.size(), size_t(BUILD_PARTS));
  WritePng(std::string(ZV2_BINARY_DIR) + "/custom2.png", polys);
  const Box b = Bounds(polys);
  // Standing upright, inside the screen.
  EXPECT_GT(b.v[3] - b.v[1], b.v[2] - b.v[0]);
  EXPECT_GE(b.v[0], 0.0f);
  EXPECT_LE(b.v[2], 640.0f);
  EXPECT_GE(b.v[1], 0.0f);
  EXPECT_LE(b.v[3], 480.0f);
  delete s;
  delete db;
}

TEST_F(CustomPreview, EveryBuiltPartIsDrawnWhereTheRosterSkatersPartIs) {
  CustomSkater* s = BuildRecordTwo();
  ASSERT_NE(s, nullptr);
  ASSERT_GE(anims, 0);
  Career.mCustom[2].mWeight = 100;  // no fattening: the boxes stay the roster's
  CSuper* body = Dress(s);
  CSuper* roster = Roster();
  ASSERT_NE(roster, nullptr);
  cam.position[1] = -40;
  cam.position[2] = -170;
  // The body and the roster costume share each part's box and joint; the
  // wheels are shaped apart. Part j of the animation is roster model j.
  for (int32_t slot = 0; slot < BUILD_PARTS; slot++) {
    const int32_t part = s->mAnimParts[slot];
    ASSERT_GE(part, 0);
    if (part > ANIM_PART_BOARD) continue;
    const Box built = Bounds(RenderPart(body, slot));
    const Box shown = Bounds(RenderPart(roster, part));
    ASSERT_GT(shown.v[2], shown.v[0]) << bodyw::AnimParts[part];
    for (int k = 0; k < 4; k++) EXPECT_NEAR(built.v[k], shown.v[k], 1.0f) << bodyw::AnimParts[part] << " edge " << k;
  }
  delete s;
  delete db;
}
