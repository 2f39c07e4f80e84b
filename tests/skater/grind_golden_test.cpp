// Golden run of a grind: the whole program on the demo park with the demo
// trick set, under the manual clock. The skater rolls up to the bent rail,
// ollies onto it with the grind key held, grinds its straight, follows the
// 40 degree bend, leaves at the 60 degree one and lands. Every frame is
// compared with tests/skater/golden/grind_bend.txt, exactly;
// ZV2_RECORD_GOLDEN=1 writes it afresh (after its key frames were checked by
// hand).
#include "tests/skater/golden_run.h"

namespace {

using golden::SetKey;
constexpr int32_t KEY_JUMP = golden::kJumpKey, KEY_GRIND = golden::kGrindKey;
constexpr int JUMP_AT = 20;

using Frame = golden::GrindFrame;

std::vector<Frame> g_frames;


void Hook(int32_t frame) {
  CVesk* s = PlayerSkaters[0];
  if (s == nullptr) return;
  if (frame == 0) {
    Settings.mPlayers[0].mAutokick = 1;
    // In line with the bent rail's straight (x = 600, from z = -2200), short of it.
    s->mPos.x = s->mOldPos.x = s->mPostFrigPos.x = 600 * 4096;
    s->mPos.z = s->mOldPos.z = s->mPostFrigPos.z = -2800 * 4096;
  }
  g_frames.push_back(golden::RecordGrind(s));
  SetKey(KEY_GRIND, frame >= JUMP_AT - 10 && frame < JUMP_AT + 80);
  SetKey(KEY_JUMP, frame >= JUMP_AT - 8 && frame < JUMP_AT);
  golden::LeanAgainstTheFall(s);
}

class GrindGolden : public ::testing::Test {
 protected:
  levelrun::Program program;
  void SetUp() override {
    g_frames.clear();
    Main_SetFrameHook(Hook);
  }
  void TearDown() override {
    Main_SetFrameHook(nullptr);
    Keys_ResetForTest();
  }
  std::vector<Frame> Run(int frames) {
    g_frames.clear();
    Keys_ResetForTest();
    FrontFrameCount = 0;
    levelrun::Content c{false, true, trgw::DemoParkTrg()};
    c.tricks = true;
    EXPECT_EQ(program.Run(c, frames), 0);
    return g_frames;
  }
  static void Check(const std::string& name, const std::vector<Frame>& frames) { golden::CheckGrind(name, frames); }
};

TEST_F(GrindGolden, OlliesOntoTheStraightGrindsFollowsTheFirstBendAndLeavesAtTheSecond) {
  const std::vector<Frame> f = Run(130);
  ASSERT_EQ(f.size(), 130u);
  const auto [first, last, landed] = golden::FindGrind(f);
  ASSERT_GE(first, 0) << "never grinded";
  // One grind, no fall: on the rail from its lock to its end.
  for (int i = first; i <= last; i++) EXPECT_EQ(f[i].state, PHYS_RAIL) << i;
  // Locked on the straight, 25 units over the rail (40 up).
  EXPECT_EQ(f[first].x, 600 * 4096);
  EXPECT_EQ(f[first].y, -65 * 4096);
  EXPECT_LT(f[first].z, -1800 * 4096);
  // Past the first bend (z -1800) onto the second segment, and off before
  // the third: the last rail frame lies between the bends, right of x = 600.
  EXPECT_GT(f[last].z, -1800 * 4096);
  EXPECT_LE(f[last].z, -1494 * 4096);
  EXPECT_GT(f[last].x, 600 * 4096);
  EXPECT_LE(f[last].x, 857 * 4096);
  // The grind trick went onto the panel and gained held points on the way.
  EXPECT_GE(f[last].stack, 1);
  EXPECT_GT(f[last].points, f[first].points);
  // Into the air at the bend, then down on the floor; the combo lands.
  EXPECT_EQ(f[last + 1].state, PHYS_AIR);
  ASSERT_GT(landed, last);
  EXPECT_GT(f.back().score, 0);
  Check("grind_bend", f);
}

}  // namespace
