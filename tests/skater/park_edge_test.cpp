// The park's open edges: a skater riding at the level box's edge with
// Autokick is turned back by a wall instead of rolling off it, where the
// safety net kept putting it back on the edge, between ground and air, for
// as long as the run lasted.
#include "game/skater/physmath.h"
#include "tests/skater/golden_run.h"
#include "tools/content/park.h"

namespace {

using namespace golden;

class ParkEdge : public GoldenTest {};

struct Start {
  const char* where;
  int32_t x, z;    // whole units
  int32_t fx, fz;  // the skater's forward axis; it rides the other way
};
Start g_start;

TEST_F(ParkEdge, ASkaterRidingAtAnEdgeStaysInTheParkAndRidesOn) {
  const Start starts[] = {
      {"+x, beyond the wallride wall", 2500, 1200, -4096, 0},
      {"-x, beyond quarter pipe 2", -2500, 2000, 4096, 0},
      {"-z, beside the back wall", 2500, -2500, 0, 4096},
      {"+z, beside quarter pipe 1", -2500, 2500, 0, -4096},
  };
  for (const Start& start : starts) {
    g_start = start;
    run.keys = [](int32_t f, CVesk* s) {
      if (f != 0) return;
      s->mPos.x = s->mOldPos.x = s->mPostFrigPos.x = g_start.x * 4096;
      s->mPos.z = s->mOldPos.z = s->mPostFrigPos.z = g_start.z * 4096;
      s->mForward = {g_start.fx, 0, g_start.fz};
      s->mUp = {0, -4096, 0};
      s->mSide = Phys_Cross(s->mForward, s->mUp);
      s->LoadMatrix();
    };
    const std::vector<Step> steps = Run(400);
    ASSERT_EQ(steps.size(), 400u) << start.where;

    // Never past the box's edge, where there is no floor.
    constexpr int32_t inner = park::MAX * 4096;
    int switches = 0;
    for (size_t i = 0; i < steps.size(); i++) {
      const Step& s = steps[i];
      ASSERT_TRUE(std::abs(s.x) < inner && std::abs(s.z) < inner) << start.where << ", frame " << i;
      if (i > 0 && (s.state == PHYS_AIR) != (steps[i - 1].state == PHYS_AIR)) switches++;
    }
    if (getenv("ZV2_TRACE_RUN")) std::fprintf(stderr, "%s: %d switches\n", start.where, switches);
    // Between ground and air only now and then (a bank, a bump), not frame
    // after frame against the edge.
    EXPECT_LT(switches, 12) << start.where;
  }
}

}  // namespace
