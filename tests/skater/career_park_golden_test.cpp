// Golden runs on two of the career parks, the whole program with the demo
// trick set under the manual clock: on Old Town the skater pushes up to the
// kicker before the first canal, ollies off it over the water and scores
// the canal gap; on Campus it starts on the terrace, ollies onto the quad
// rail down the middle flight with the grind key held, grinds it to the
// foot of the stairs and scores the rail's gap. Every frame is compared
// with tests/skater/golden/park_*.txt, exactly; ZV2_RECORD_GOLDEN=1 writes
// them afresh (after their key frames were checked by hand), ZV2_TRACE_RUN=1
// prints every frame.
#include <set>

#include "game/world/shatter.h"
#include "game/world/trig.h"
#include "tests/skater/golden_run.h"

namespace {

using golden::SetKey;
constexpr int32_t KEY_JUMP = golden::kJumpKey, KEY_GRIND = golden::kGrindKey;

using Frame = golden::GrindFrame;

struct ParkRun {
  std::vector<Frame> frames;
  std::set<std::string> gaps;  // gap names the panel showed
  std::function<void(int32_t, CVesk*)> keys;
};
ParkRun g_run;

void Hook(int32_t frame) {
  CVesk* s = PlayerSkaters[0];
  if (s == nullptr) return;
  const Panel& p = s->mPanel;
  for (int32_t i = 0; i < p.mStackCount; i++)
    if (p.mStack[i].mName && p.mStack[i].mName[0] == '[') g_run.gaps.insert(p.mStack[i].mName);
  g_run.frames.push_back(golden::RecordGrind(s));
  if (getenv("ZV2_TRACE_RUN")) std::fprintf(stderr, "%d: %s\n", frame, golden::GrindLine(g_run.frames.back()).c_str());
  if (g_run.keys) g_run.keys(frame, s);
}

class CareerParkGolden : public ::testing::Test {
 protected:
  levelrun::Program program;
  void SetUp() override {
    g_run = ParkRun{};
    Main_SetFrameHook(Hook);
  }
  void TearDown() override {
    Main_SetFrameHook(nullptr);
    Keys_ResetForTest();
    g_run = ParkRun{};
  }
  void Launch(int32_t level, int frames) {
    program.launch.level = level;
    Keys_ResetForTest();
    FrontFrameCount = 0;
    levelrun::Content c{false, true, trgw::DemoParkTrg()};
    c.tricks = true;
    c.parks = true;
    EXPECT_EQ(program.Run(c, frames), 0);
  }
  static void Check(const std::string& name) { golden::CheckGrind(name, g_run.frames); }
};

TEST_F(CareerParkGolden, OldTownOlliesOffTheKickerOverTheCanalAndScoresItsGap) {
  constexpr int JUMP_AT = 44;
  g_run.keys = [](int32_t frame, CVesk* s) {
    if (frame == 0) {
      Settings.mPlayers[0].mAutokick = 1;
      // In line with the kicker right of the bridge, short of it.
      s->mPos.x = s->mOldPos.x = s->mPostFrigPos.x = 1200 * 4096;
    }
    SetKey(KEY_JUMP, frame >= JUMP_AT - 8 && frame < JUMP_AT);
  };
  Launch(6, 110);
  const std::vector<Frame>& f = g_run.frames;
  ASSERT_EQ(f.size(), 110u);
  // Into the air before the canal (z -2000), down beyond it (z -1500).
  int up = -1, down = -1;
  for (size_t i = 0; i < f.size(); i++) {
    if (up < 0 && f[i].state == PHYS_AIR) up = int(i);
    if (up >= 0 && down < 0 && f[i].state == PHYS_GROUND) down = int(i);
  }
  ASSERT_GE(up, 0) << "never left the ground";
  ASSERT_GT(down, up) << "never landed";
  EXPECT_LT(f[up].z, -2000 * 4096);
  EXPECT_GT(f[down].z, -1500 * 4096);
  EXPECT_NEAR(f[down].y, f[0].y, 5 * 4096);  // back on the cobbles
  EXPECT_TRUE(g_run.gaps.count("[CANAL GAP 1]")) << "the canal gap was not scored";
  EXPECT_GT(f.back().score, 0);
  Check("park_canal_ollie");
}

TEST_F(CareerParkGolden, CampusGrindsTheQuadRailDownTheStairsAndScoresItsGap) {
  constexpr int JUMP_AT = 40;
  g_run.keys = [](int32_t frame, CVesk* s) {
    if (frame == 0) {
      Settings.mPlayers[0].mAutokick = 1;
      Trig_FindRestart("de_library");
      Trig_ExecuteRestart();
    }
    SetKey(KEY_GRIND, frame >= JUMP_AT - 10 && frame < JUMP_AT + 60);
    SetKey(KEY_JUMP, frame >= JUMP_AT - 8 && frame < JUMP_AT);
    golden::LeanAgainstTheFall(s);
  };
  Launch(1, 120);
  const std::vector<Frame>& f = g_run.frames;
  ASSERT_EQ(f.size(), 120u);
  const auto [first, last, landed] = golden::FindGrind(f);
  ASSERT_GE(first, 0) << "never grinded";
  for (int i = first; i <= last; i++) EXPECT_EQ(f[i].state, PHYS_RAIL) << i;
  // On the rail at x = -320, from the top of the flight (z 1500) to its foot (z 900).
  EXPECT_EQ(f[first].x, -320 * 4096);
  EXPECT_GT(f[first].z, 1300 * 4096);
  EXPECT_LT(f[last].z, 1000 * 4096);
  ASSERT_GT(landed, last);
  EXPECT_TRUE(g_run.gaps.count("[QUAD RAIL SMITH]")) << "the rail's gap was not scored";
  EXPECT_GT(f.back().score, 0);
  Check("park_handrail_grind");
}

// Not a golden run: from the restart before Old Town's shop window the
// skater pushes off through it, and the window breaks where it stands.
TEST_F(CareerParkGolden, OldTownShopWindowBreaksWhenRiddenThrough) {
  g_run.keys = [](int32_t frame, CVesk*) {
    if (frame == 0) {
      Settings.mPlayers[0].mAutokick = 1;
      Trig_FindRestart("de_window");
      Trig_ExecuteRestart();
      ShatterCentre = CVector{};
    }
  };
  Launch(6, 90);
  const std::vector<Frame>& f = g_run.frames;
  ASSERT_EQ(f.size(), 90u);
  EXPECT_GT(f.back().x, -2000 * 4096);  // through the window's line
  EXPECT_NEAR(ShatterCentre.x >> 12, -2200, 20);
  EXPECT_NEAR(ShatterCentre.z >> 12, -510, 200);
}

// Not a golden run: in a career game on Metro City the skater ollies onto
// the hydrant bar in line with the start, grind held, and the hydrant hunt
// counts one.
TEST_F(CareerParkGolden, MetroGrindsTheFirstHydrantAndTheCountGoalCountsIt) {
  constexpr int JUMP_AT = 26;
  static int32_t counted = -1;
  counted = -1;
  g_run.keys = [](int32_t frame, CVesk* s) {
    if (frame == 0) Settings.mPlayers[0].mAutokick = 1;
    SetKey(KEY_GRIND, frame >= JUMP_AT - 10 && frame < JUMP_AT + 30);
    SetKey(KEY_JUMP, frame >= JUMP_AT - 8 && frame < JUMP_AT);
    counted = s->mPanel.mCollectCount;
  };
  program.launch.mode = GAMEMODE_CAREER;
  Launch(3, 90);
  const std::vector<Frame>& f = g_run.frames;
  ASSERT_EQ(f.size(), 90u);
  int first = -1;
  for (size_t i = 0; i < f.size() && first < 0; i++)
    if (f[i].state == PHYS_RAIL) first = int(i);
  ASSERT_GE(first, 0) << "never grinded";
  EXPECT_EQ(f[first].z, -150 * 4096);  // on the bar's rail
  EXPECT_EQ(counted, 1);
}

}  // namespace
