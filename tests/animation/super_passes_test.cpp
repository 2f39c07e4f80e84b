// The older chain and part renderers on the posed two-part model, and what a
// second dark pass leaves behind for the models drawn after it.
#include "game/editor/EditorGlobal.h"
#include "game/skater/career.h"
#include "tests/animation/super_render.h"

namespace {

// Corner positions of every polygon, in the order drawn.
std::vector<int32_t> Corners(const std::vector<ModelPolygon>& polys) {
  std::vector<int32_t> out;
  for (const ModelPolygon& p : polys) {
    out.push_back(p.count);
    for (int i = 0; i < p.count; ++i) {
      out.push_back(p.v[i].x);
      out.push_back(p.v[i].y);
    }
  }
  return out;
}

float CentreX(const ModelPolygon& p) {
  float x = 0;
  for (int i = 0; i < p.count; ++i) x += p.v[i].x / 4096.0f;
  return p.count ? x / float(p.count) : 0;
}

}  // namespace

// The unlit model is drawn by the older pair exactly where the current pair
// draws it, frame by frame and in every form.
TEST_F(SuperRender, OlderPairDrawsThePose) {
  struct Form {
    int32_t region;
    uint16_t anim;
  } forms[] = {{raw, 0}, {raw, 1}, {zip, 0}};
  for (const Form& f : forms) {
    CSuper* s = NewSuper(f.region, f.anim);
    s->mAngles = {0, 256, 0};
    for (int16_t frame = 0; frame < int16_t(animw::DEMO_FRAMES); frame += 3) {
      s->mFrame = frame;
      const std::vector<ModelPolygon> now = Render(s);
      const std::vector<ModelPolygon> old = Render(s, M3d_RenderSuperList2);
      ASSERT_FALSE(old.empty()) << frame;
      EXPECT_EQ(Corners(old), Corners(now)) << "region " << f.region << " anim " << f.anim << " frame " << frame;
    }
  }
}

TEST_F(SuperRender, OlderPairHidesPartsThatDrawNothingAndDrawsOnePass) {
  CSuper* s = NewSuper(raw, 0, 4);
  const size_t both = Render(s, M3d_RenderSuperList2).size();
  s->mHiddenParts = 1;
  const size_t arm = Render(s, M3d_RenderSuperList2).size();
  ASSERT_GT(arm, 0u);
  EXPECT_LT(arm, both);
  s->mHiddenParts = 0;

  // A body whose model draws nothing counts as hidden for the older pair
  // only; the current pair hands it to the drawer as it is.
  uint8_t* body = Spool_ModelAt(raw, 0);
  ASSERT_NE(body, nullptr);
  const uint16_t flags = uint16_t(body[0] | body[1] << 8);
  body[0] = uint8_t(flags | MODEL_DRAWS_NOTHING);
  EXPECT_EQ(Render(s, M3d_RenderSuperList2).size(), arm);
  EXPECT_EQ(Render(s).size(), both);
  body[0] = uint8_t(flags);

  // No second pass; the draw-control bit still stops the drawing.
  s->mItemFlags |= ITEM_SECOND_DARK_PASS;
  EXPECT_EQ(Render(s, M3d_RenderSuperList2).size(), both);
  EXPECT_EQ(Render(s).size(), 2 * both);
  s->mItemFlags &= uint16_t(~ITEM_SECOND_DARK_PASS);
  s->mDrawControl = 0x80000000u;
  EXPECT_TRUE(Render(s, M3d_RenderSuperList2).empty());
  s->mDrawControl = 0;

  // A plain item in the chain is passed over; the super behind it is drawn.
  CItem plain;
  plain.mRegion = uint8_t(raw);
  plain.mNext = s;
  EXPECT_EQ(Render(reinterpret_cast<CSuper*>(&plain), M3d_RenderSuperList2).size(), both);
}

// A super drawn twice (the dark pass) ahead of another: the one behind it,
// and the next chain drawn, take exactly the colours they have when drawn
// alone, without the override colour, and the model-flag word is as it was.
TEST_F(SuperRender, ModelAfterADarkPassTakesItsOwnColours) {
  GlobalModelFlag = 0;
  OverrideColour = 0x00FF00;
  CSuper* dark = NewSuper(raw, 0, 4);
  CSuper* after = NewSuper(raw, 0, 4);
  dark->mPos.x = -200 * 4096;
  after->mPos.x = 200 * 4096;
  dark->mItemFlags |= ITEM_SECOND_DARK_PASS;

  const std::vector<ModelPolygon> alone = Render(after);
  const std::vector<ModelPolygon> darkAlone = Render(dark);
  ASSERT_FALSE(alone.empty());
  dark->mNext = after;
  const std::vector<ModelPolygon> chain = Render(dark);
  dark->mNext = nullptr;
  ASSERT_EQ(chain.size(), darkAlone.size() + alone.size());

  std::vector<uint32_t> want, got;
  for (const ModelPolygon& p : alone) want.push_back(p.v[0].colour);
  for (const ModelPolygon& p : chain) {
    if (CentreX(p) < 320.0f) continue;
    got.push_back(p.v[0].colour);
    EXPECT_EQ(p.flags & 0x30000000u, 0u) << "override colour asked for";
  }
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
  EXPECT_EQ(GlobalModelFlag, 0u);

  // And in the next chain drawn after the dark pass.
  const std::vector<ModelPolygon> next = Render(after);
  ASSERT_EQ(next.size(), alone.size());
  for (size_t i = 0; i < next.size(); i++) {
    EXPECT_EQ(next[i].v[0].colour, alone[i].v[0].colour) << i;
    EXPECT_EQ(next[i].flags, alone[i].flags) << i;
  }
  EXPECT_EQ(M3dEffectWord, 0xFFFFu);
  OverrideColour = 0;
}
