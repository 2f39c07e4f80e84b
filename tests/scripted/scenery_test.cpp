// Backgrounds shown and hidden by id, and lights that glow near the skater.
#include "tests/scripted/scripted_fixture.h"

using namespace scripted;

namespace {

class SceneryTest : public ScriptedTest {
 protected:
  // A light 100 units above the origin. Only the range varies between tests; the other words are
  // fixed.
  static CLight* Light(uint16_t range, uint16_t node = 0) {
    const uint16_t words[10] = {range, 40, 60, 16, 255, 220, 160, 120, 90, 60};
    return new CLight(U(0, -100, 0), node, words);
  }
};

// A new background takes the number already alive as its id. With a gone only b is left, so c gets
// 1, the id b already has.
TEST_F(SceneryTest, BackgroundIdsCountTheLiveOnes) {
  auto* a = new CBackground(0, CSVector{});
  auto* b = new CBackground(0, CSVector{});
  EXPECT_EQ(a->mId, 0);
  EXPECT_EQ(b->mId, 1);
  delete a;
  auto* c = new CBackground(0, CSVector{});
  EXPECT_EQ(c->mId, 1);
}

TEST_F(SceneryTest, HidingASharedIdHidesOnlyTheNewestAndShowingShowsIt) {
  auto* a = new CBackground(0, CSVector{});
  auto* b = new CBackground(0, CSVector{});
  delete a;
  auto* c = new CBackground(0, CSVector{});  // id 1, like b
  // Two backgrounds now answer to id 1; only c, the newer, may change.
  Background_Hide(1);
  EXPECT_TRUE(c->mItemFlags & ITEM_HIDDEN_VIEW0);
  EXPECT_FALSE(b->mItemFlags & ITEM_HIDDEN_VIEW0);
  Background_Show(1);
  EXPECT_FALSE(c->mItemFlags & ITEM_HIDDEN_VIEW0);
  Background_Hide(7);  // no such id: nothing
}

TEST_F(SceneryTest, BackgroundsDoNotTurn) {
  auto* a = new CBackground(0, CSVector{10, 20, 30});
  Frame();
  // The 20 given as the y angle is dropped rather than kept or added to.
  EXPECT_EQ(a->mAngles.y, 0);
}

TEST_F(SceneryTest, ALightGlowsWithinRangeAndTurnsWithTheSkater) {
  CLight* l = Light(500);
  CVesk* s = NewSkater(0, U(2000, 0, 0));
  // The glow is made and removed in the bit update, so each move of the skater needs one before
  // the check.
  Bit_UpdateAll();
  EXPECT_EQ(l->mGlow, nullptr);
  s->mPos = U(300, 0, 100);
  Bit_UpdateAll();
  ASSERT_NE(l->mGlow, nullptr);
  EXPECT_TRUE(l->mGlow->mKeep);
  // d = 300 + 100 / 2 = 350.
  EXPECT_EQ(l->mGlow->mStartAngle, 350 * 10 / 16);
  s->mPos = U(600, 0, 0);
  Bit_UpdateAll();
  EXPECT_EQ(l->mGlow, nullptr);
}

TEST_F(SceneryTest, ARangeOfZeroNeverGlows) {
  CLight* l = Light(0);
  // The skater stands exactly at the light, so even distance 0 does not count as within a range of
  // 0.
  NewSkater(0, U(0, -100, 0));
  Bit_UpdateAll();
  EXPECT_EQ(l->mGlow, nullptr);
}

TEST_F(SceneryTest, ALightSwitchedOffByAKillLosesItsGlow) {
  trgw::File f;
  const uint16_t words[10] = {500, 40, 60, 16, 255, 220, 160, 120, 90, 60};
  const uint16_t light = f.Add(trgw::LightNode({0, -100, 0}, words));
  f.Add(trgw::MarkerNode({light}, {0, 0, 0}));
  Load(f);
  CLight* l = Light_FindOfNode(light);
  ASSERT_NE(l, nullptr);
  NewSkater(0, U(10, 0, 0));
  Bit_UpdateAll();
  ASSERT_NE(l->mGlow, nullptr);
  // Node 1 is the marker linked to the light. The kill switches the light off but does not delete
  // it, so l can still be read afterwards.
  SendKillFromNode(1, 0);
  Bit_UpdateAll();
  EXPECT_EQ(l->mGlow, nullptr);
  EXPECT_EQ(l->mVisible, 0);
}

TEST_F(SceneryTest, APulsedLightIsMadeByItsPulse) {
  trgw::File f;
  const uint16_t words[10] = {500, 40, 60, 16, 255, 220, 160, 120, 90, 60};
  const uint16_t light = f.Add(trgw::LightNode({0, -100, 0}, words, trgw::NODE_PULSED_LIGHT));
  Load(f);
  // Loading alone must not create a light for this node type; the pulse does, from the same ten
  // words: the range is the first and the first colour the fifth.
  EXPECT_EQ(Light_FindOfNode(light), nullptr);
  Trig_SendPulseToNode(light);
  CLight* l = Light_FindOfNode(light);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->mRange, 500);
  EXPECT_EQ(l->mColours[0], 255);
}

}  // namespace
