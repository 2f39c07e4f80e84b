// Records 0..3 from a seeded generator, record 2 built into "CUSTOM2" over
// "qz7def2", and the build drawn in its rest pose to a PNG.
#include <set>

#include "game/creator/cre_texset.h"
#include "game/creator/create.h"
#include "game/engine/utils.h"
#include "game/skater/career.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/skater/trickdb.h"
#include "tests/animation/super_render.h"
#include "tools/content/body_writer.h"
#include "tools/content/cretex_writer.h"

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
};

}  // namespace

TEST_F(CustomPreview, RecordTwoIsBuiltAndDrawn) {
  const std::vector<uint8_t> cretex = cretexw::Write(cretexw::Demo());
  WriteBytes("data/cretex.bin", cretex.data(), cretex.size());
  CreateTextureSetDatabase* db = new CreateTextureSetDatabase();
  TrickDatabase* tricks = new TrickDatabase();
  Utils_SeedRand(UTILS_LEVEL_SEED);
  for (int32_t i = 0; i < 4; i++) Create_InitRecord(i, db, tricks);
  delete tricks;
  const CustomSkaterRecord& rec = Career.mCustom[2];
  EXPECT_STREQ(rec.mName, "Skater C");

  WriteData("qz7def.psh", bodyw::DefaultBodyPartList());
  WriteData("anims_fe.psh", bodyw::AnimPartList());
  const int32_t source = Load("qz7def", bodyw::DefaultBody());
  ASSERT_GE(source, 0);
  std::strcpy(SpoolRegions[source].name, "qz7def2");

  // The record's head, torso and trousers sets choose the variants.
  CustomSkater* s = new CustomSkater(2, 0, nullptr);
  s->ReadRecordLook(2);
  const int32_t kinds[3][2] = {{0, GROUP_HEAD}, {2, GROUP_UPPER}, {4, GROUP_LOWER}};
  std::string chosen[3];
  for (int g = 0; g < 3; g++) {
    const TextureSet* set = Create_RecordSet(db, &rec, kinds[g][0]);
    ASSERT_NE(set, nullptr);
    chosen[g] = set->mName;
    s->mVariants[kinds[g][1]] = s->mPartDatabase->FindVariant(set->mName, kinds[g][1]);
    EXPECT_GE(s->mVariants[kinds[g][1]], 0) << set->mName;
  }
  s->CreateBuildRegion(2);
  SpoolRegion* build = s->GetBuildRegionRecord();
  ASSERT_NE(build, nullptr);
  EXPECT_STREQ(build->name, "CUSTOM2");
  ASSERT_EQ(build->modelTable[-1], uint32_t(BUILD_PARTS));
  // Every front-end part is there once.
  std::set<int32_t> parts(s->mAnimParts, s->mAnimParts + BUILD_PARTS);
  EXPECT_EQ(parts.size(), size_t(BUILD_PARTS));

  // A one-frame rest pose for the build's parts, held in an image of its own.
  std::vector<animw::Transform> pose(BUILD_PARTS);
  for (int32_t k = 0; k < BUILD_PARTS; k++) ASSERT_TRUE(bodyw::Joint(bodyw::AnimParts[s->mAnimParts[k]], pose[k].t));
  const psxw::Chunk chunk = psxw::AnimChunk({animw::RawAnim({pose})}, false);
  const uint32_t bytes = uint32_t(8 + chunk.payload.size());
  auto* image = static_cast<uint8_t*>(Mem_Alloc(bytes, 1, 1));
  const uint32_t head[2] = {chunk.tag, uint32_t(chunk.payload.size())};
  std::memcpy(image, head, 8);
  std::memcpy(image + 8, chunk.payload.data(), chunk.payload.size());
  build->data = image;
  build->size = bytes;
  build->animations = image + 8;

  CSuper* body = NewSuper(s->GetRegion(), 0, 0);
  body->mPos = {0, 0, 0};
  cam.position[1] = -40;
  cam.position[2] = -170;
  const std::vector<ModelPolygon> polys = Render(body);
  // Boxes show at most three sides each; the wheels draw too.
  EXPECT_GE(polys.size(), size_t(BUILD_PARTS));
  WritePng(std::string(ZV2_BINARY_DIR) + "/custom2.png", polys);
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const ModelPolygon& p : polys)
    for (int i = 0; i < p.count; i++) {
      minX = std::min(minX, p.v[i].x / 4096.0f);
      maxX = std::max(maxX, p.v[i].x / 4096.0f);
      minY = std::min(minY, p.v[i].y / 4096.0f);
      maxY = std::max(maxY, p.v[i].y / 4096.0f);
    }
  // Standing upright, inside the screen.
  EXPECT_GT(maxY - minY, maxX - minX);
  EXPECT_GE(minX, 0.0f);
  EXPECT_LE(maxX, 640.0f);
  EXPECT_GE(minY, 0.0f);
  EXPECT_LE(maxY, 480.0f);

  build->animations = nullptr;
  build->data = nullptr;
  build->size = 0;
  Mem_Free(image);
  delete s;
  delete db;
}
