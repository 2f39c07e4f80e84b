// The two-part demo model drawn by parts through the renderer in its raw,
// keyed and compressed forms: the arm's screen position follows the frames.
// Frames are written as PNG files (a flat fill of each device polygon).
#include "game/engine/anim.h"
#include "tests/animation/super_render.h"

TEST_F(SuperRender, ArmFollowsTheFramesInEveryForm) {
  struct Form {
    const char* name;
    int32_t* region;
    uint16_t anim;
  } forms[] = {{"raw", &raw, 0}, {"keyed", &raw, 1}, {"compressed", &zip, 0}};
  std::vector<std::vector<Shot>> shots;
  for (const Form& f : forms) {
    CSuper* s = NewSuper(*f.region, f.anim);
    s->mHiddenParts = 1;  // the body is transformed but not drawn
    std::vector<Shot> v;
    for (int16_t frame = 0; frame < int16_t(animw::DEMO_FRAMES); frame++) {
      s->mFrame = frame;
      v.push_back(Measure(Render(s)));
      // The arm's box shows the camera three of its six sides.
      EXPECT_EQ(v.back().polys, 3) << f.name << " frame " << frame << ": the arm alone";
    }
    shots.push_back(v);
  }
  const size_t half = animw::DEMO_FRAMES / 2;
  for (size_t k = 0; k < shots.size(); k++) {
    for (size_t f = 1; f <= half; f++) EXPECT_GT(shots[k][f].cx, shots[k][f - 1].cx) << forms[k].name << " " << f;
    for (size_t f = half + 1; f < animw::DEMO_FRAMES; f++) {
      EXPECT_LT(shots[k][f].cx, shots[k][f - 1].cx) << forms[k].name << " " << f;
    }
  }
  // One arm: the three forms put it in the same place (the centre of its
  // sides towards the camera, which weighs the near corners more: 2.5 pixels).
  for (size_t f = 0; f < animw::DEMO_FRAMES; f++) {
    EXPECT_NEAR(shots[1][f].cx, shots[0][f].cx, 2.5f) << "keyed frame " << f;
    EXPECT_NEAR(shots[2][f].cx, shots[0][f].cx, 2.5f) << "compressed frame " << f;
    EXPECT_NEAR(shots[2][f].cy, shots[0][f].cy, 2.5f) << "compressed frame " << f;
  }
}

TEST_F(SuperRender, PngFramesOfTheTwoPartModel) {
  const std::string dir = std::string(ZV2_BINARY_DIR) + "/animation_frames";
  ASSERT_TRUE(Content_MakeDirs(dir));
  const char* names[] = {"raw", "keyed", "zip"};
  const int32_t regions[] = {raw, raw, zip};
  const uint16_t anims[] = {0, 1, 0};
  for (int k = 0; k < 3; k++) {
    CSuper* s = NewSuper(regions[k], anims[k]);
    s->mAngles = {0, 256, 0};
    for (int16_t frame = 0; frame < int16_t(animw::DEMO_FRAMES); frame += 4) {
      s->mFrame = frame;
      const std::vector<ModelPolygon> polys = Render(s);
      // Each of the two boxes shows the camera two or three of its sides.
      EXPECT_GE(polys.size(), 4u);
      EXPECT_LE(polys.size(), 6u);
      WritePng(dir + "/" + names[k] + "_" + std::to_string(frame) + ".png", polys);
    }
  }
}

TEST_F(SuperRender, NoPoseMeansNothingDrawn) {
  CSuper* s = NewSuper(raw, 9);  // no such animation
  EXPECT_TRUE(Render(s).empty());
  EXPECT_TRUE(Saw("Bad anim number in pSuper"));
  CSuper* gone = NewSuper(7);  // an empty region
  gone->mItemFlags |= ITEM_ANIMATED;
  EXPECT_TRUE(Render(gone).empty());
}

TEST_F(SuperRender, PrecomputedTransformsAndDrawControl) {
  CSuper* s = NewSuper(raw, 0, 4);
  EXPECT_FALSE(Render(s).empty());
  s->mDrawControl = 0x80000000u;
  EXPECT_TRUE(Render(s).empty());
  s->mDrawControl = 0;
  // Precomputed transforms stand in for the animation.
  s->mHiddenParts = 1;
  s->mItemFlags |= ITEM_TWEENED;
  s->mTweenTransforms = static_cast<CompactTransform*>(Mem_Alloc(2 * sizeof(CompactTransform), 0, 1));
  for (int p = 0; p < 2; p++) {
    s->mTweenTransforms[p] = {};
    for (int k = 0; k < 3; k++) s->mTweenTransforms[p].m[k][k] = 4096;
    s->mTweenTransforms[p].t[0] = int16_t(p * 200 * animw::DEMO_PART_UNIT);
  }
  const Shot moved = Measure(Render(s));
  EXPECT_GT(moved.cx, 320.0f + 150.0f) << "part 1 pushed 200 units right";
}

TEST_F(SuperRender, ARenderOrderGivesEachPartItsAnimationPart) {
  // Record 0 at the centre, record 1 200 units right; the arm (part 1) drawn alone.
  CSuper* s = NewSuper(raw, 0, 4);
  s->mHiddenParts = 1;
  s->mItemFlags |= ITEM_TWEENED;
  s->mTweenTransforms = static_cast<CompactTransform*>(Mem_Alloc(2 * sizeof(CompactTransform), 0, 1));
  for (int p = 0; p < 2; p++) {
    s->mTweenTransforms[p] = {};
    for (int k = 0; k < 3; k++) s->mTweenTransforms[p].m[k][k] = 4096;
    s->mTweenTransforms[p].t[0] = int16_t(p * 200 * animw::DEMO_PART_UNIT);
  }
  struct Row {
    int order;  // the arm's animation part; -1 no order set
    bool right;
  } rows[] = {{-1, true}, {1, true}, {0, false}, {18, true}};  // 18: no such record, its own
  for (const Row& r : rows) {
    s->mUseAnimOrder = 0;
    for (uint8_t& o : s->mRenderOrder) o = 0;
    s->mRenderOrder[0] = 0;
    if (r.order >= 0) Ob_SetRenderOrder(s, 1, uint32_t(r.order));
    const Shot shot = Measure(Render(s));
    EXPECT_GT(shot.polys, 0) << r.order;
    if (r.right) EXPECT_GT(shot.cx, 320.0f + 150.0f) << r.order;
    else EXPECT_LT(shot.cx, 320.0f + 50.0f) << r.order;
  }
}
