/*
 * Checks the shared engine helpers: random numbers, distances and angles, ramps, vector turns, the
 * screen flash, the vertical sync callback, view cones and string routines. Positions are fixed
 * point with 4096 to a whole unit, and angles count 4096 to a full turn. Much of this code works
 * on globals, so tests seed the generator, fill the arctangent table or start a flash before they
 * look at results. Tests that drive the sync callback hold a VSyncState, which puts the globals it
 * saved back at the end.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/item.h"
#include "game/engine/utils.h"
#include "game/frontend/front.h"
#include "game/world/camera.h"
#include "pc/D3dTimer.h"
#include "game/world/main.h"
#include "pc/fixmath.h"

namespace {

TEST(Rand, SequencesForTwoSeeds) {
  struct Case {
    int32_t seed;
    std::vector<int32_t> values;
  };
  // Exact values pin the generator: a change to its step or to the scaling into a range breaks
  // them. Each case seeds again, so it does not depend on draws made before.
  const Case cases[] = {{0, {98, 5, 1, 79, 74}}, {12345, {49, 16, 41, 99, 27}}};
  for (const Case& c : cases) {
    Utils_SeedRand(c.seed);
    std::vector<int32_t> got;
    for (size_t i = 0; i < c.values.size(); ++i) got.push_back(Utils_Rand(100));
    EXPECT_EQ(got, c.values) << c.seed;
  }
}

TEST(Rand, RangeAndSharedState) {
  Utils_SeedRand(UTILS_LEVEL_SEED);
  // The upper bound is excluded, so a range of 1 leaves 0 as the only result.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Utils_Rand(1), 0);
  for (int i = 0; i < 200; ++i) {
    const int32_t v = Utils_Rand(32768);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 32768);
  }
}

TEST(Rand, ShuffleKeepsTheValues) {
  Utils_SeedRand(7);
  uint16_t v[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  Utils_Shuffle(v, 10);
  int sum = 0;
  for (uint16_t x : v) sum += x;
  // Swapping entries keeps the sum 0 + 1 + ... + 9 = 45; a lost or overwritten value would
  // normally change it.
  EXPECT_EQ(sum, 45);
}

// One whole unit in fixed point; the distance helpers below return whole units.
constexpr int32_t U = 4096;

TEST(Utils, Distances) {
  const CVector a{0, 0, 0};
  // The quick estimate gives 14 where the true length of (3, 4, 12) is 13. Callers that need the
  // exact figure use Utils_Distance.
  EXPECT_EQ(Utils_ApproxDistance(a, CVector{3 * U, 4 * U, 12 * U}), 14);
  EXPECT_EQ(Utils_ApproxDistance(CVector{12 * U, -3 * U, 4 * U}, a), 14);
  EXPECT_EQ(Utils_Distance(a, CVector{3 * U, 4 * U, 12 * U}), 13);
  // The height difference of 100 is ignored: 3 and 4 give 5.
  EXPECT_EQ(Utils_DistanceXZ(a, CVector{3 * U, 100 * U, 4 * U}), 5);
  EXPECT_EQ(Utils_Distance(a, a), 0);
}

TEST(Utils, AnglesTo) {
  // The angle lookups read this table, so it has to be filled before the first call.
  Math_InitAtanTable();
  struct Case {
    CVector to;
    int16_t pitch, heading;
    int32_t h;
  };
  // Heading 0 looks along -z, 1024 along -x, 2048 along +z and 3072 along +x. The return value is
  // the horizontal distance, hence 0 for a target straight above or below, where the heading
  // settles at 1024.
  const Case cases[] = {
      {{0, 0, -10 * U}, 0, 0, 10},
      {{10 * U, 0, 0}, 0, 3072, 10},
      {{-10 * U, 0, 0}, 0, 1024, 10},
      {{0, 0, 10 * U}, 0, 2048, 10},
      {{0, 10 * U, 0}, 1024, 1024, 0},
      {{0, -10 * U, 0}, 3072, 1024, 0},
  };
  for (const Case& c : cases) {
    // Starts at 1 so that the z check proves the call writes a 0 there.
    CSVector out{1, 1, 1};
    EXPECT_EQ(Utils_GetAnglesTo(out, CVector{0, 0, 0}, c.to), c.h);
    EXPECT_EQ(out.x, c.pitch) << c.to.x << "," << c.to.y << "," << c.to.z;
    EXPECT_EQ(out.y, c.heading) << c.to.x << "," << c.to.y << "," << c.to.z;
    EXPECT_EQ(out.z, 0);
  }
  CSVector out{};
  Utils_GetAnglesTo(out, CVector{0, 0, 0}, CVector{10 * U, 10 * U, -10 * U});
  EXPECT_NEAR(out.y, 3584, 8);  // halfway between -z and +x
}

TEST(Utils, RampsClampAndAcos) {
  // The ramp climbs to its peak at half the length and falls back to 0: 25 of 50 steps up to 60 is
  // 30, and 75 mirrors it. Positions outside the length give 0.
  EXPECT_EQ(Utils_TriangleRamp(25, 100, 60), 30);
  EXPECT_EQ(Utils_TriangleRamp(75, 100, 60), 30);
  EXPECT_EQ(Utils_TriangleRamp(100, 100, 60), 0);
  EXPECT_EQ(Utils_TriangleRamp(-1, 100, 60), 0);
  EXPECT_EQ(Utils_TriangleRamp(50, 100, 60), 60);
  // Half of a length of 1 is 0 in whole numbers; the result must still be 0.
  EXPECT_EQ(Utils_TriangleRamp(0, 1, 60), 0);
  EXPECT_EQ(Utils_Clamp(5, 10, 20), 10);
  EXPECT_EQ(Utils_Clamp(25, 10, 20), 20);
  EXPECT_EQ(Utils_Clamp(15, 10, 20), 15);
  EXPECT_EQ(Utils_AcosAngle(4096), 0);
  EXPECT_EQ(Utils_AcosAngle(0), 1024);
  EXPECT_EQ(Utils_AcosAngle(-4096), 2048);
  // A cosine above 4096, which stands for 1.0, is treated as 1.0 and gives angle 0.
  EXPECT_EQ(Utils_AcosAngle(9000), 0);
}

TEST(Utils, RotateAndDirections) {
  CVector out{};
  Utils_RotateVectorY(out, CVector{10 * U, 5, 0}, 0);
  EXPECT_EQ(out.y, 5);
  EXPECT_NEAR(out.x, 10 * U, 16);
  Utils_RotateVectorY(out, CVector{10 * U, 0, 0}, 1024);
  EXPECT_NEAR(out.z, -10 * U, 16);
  EXPECT_NEAR(out.x, 0, 16);
  // A zero vector has no direction and comes back as zero.
  Utils_Normalize(out, CVector{0, 0, 0});
  EXPECT_TRUE(Vec_Equal(out, CVector{0, 0, 0}));
  Utils_Normalize(out, CVector{3 * U, 0, 4 * U});
  // The length is 5 units, and the division truncates: 12288 / 5 = 2457.
  EXPECT_TRUE(Vec_Equal(out, CVector{3 * U / 5, 0, 4 * U / 5}));
  Utils_VectorFromAngles(out, 4096, CSVector{0, 0, 0});  // heading 0 points along -z
  EXPECT_EQ(out.x, 0);
  EXPECT_EQ(out.y, 0);
  EXPECT_LT(out.z, 0);
}

TEST(Utils, TurnStep) {
  CSVector first{5, 5, 5}, second{9, 9, 9};
  Utils_GetTurnStep(CSVector{100, 4000, 0}, first, second, CSVector{100, 4000, 0}, 128);
  EXPECT_EQ(first.x, 0);
  EXPECT_EQ(first.y, 0);
  // With no turn to make, only the first output is written; the second keeps its 9.
  EXPECT_EQ(second.x, 9);
  // From 4000 to 100 the short way crosses 0, a turn of 196 and not -3900. The pitch gives 256 *
  // 128 >> 8 = 128.
  Utils_GetTurnStep(CSVector{0, 4000, 0}, first, second, CSVector{256, 100, 0}, 128);
  EXPECT_EQ(second.x, 128);
  EXPECT_EQ(second.y, 98);  // 196 * 128 >> 8
}

TEST(Utils, ScreenFlash) {
  Utils_StartScreenFlash(12, 1);
  EXPECT_EQ(ScreenFlashState.framesLeft, 12);
  EXPECT_EQ(ScreenFlashState.framesAtStart, 12);
  EXPECT_EQ(ScreenFlashState.mode, 1);
  Utils_StopScreenFlash();
  EXPECT_EQ(ScreenFlashState.framesLeft, 0);
  Utils_StartScreenFlash(4, 0);
  Utils_UpdateScreenFlash();
  EXPECT_EQ(ScreenFlashState.framesLeft, 3);
  EXPECT_EQ(ScreenFlashState.quad.code, 0x2A);
  EXPECT_EQ(ScreenFlashState.quad.b, 8);  // 3 mod 3 = 0: blue
  EXPECT_EQ(ScreenFlashState.quad.x3, 512);
  // Set to a non-zero count so that the reset can be seen.
  AreaEventTable.count = 2;
  Utils_ResetFrameWord();
  EXPECT_EQ(AreaEventTable.count, 0);
}

TEST(Utils, ScreenFlashWipeAndColourCycle) {
  // Mode 0 cycles blue, red, green as the count runs down.
  Utils_StartScreenFlash(3, 0);
  const uint8_t want[3][3] = {{8, 0, 0}, {0, 8, 0}, {0, 0, 8}};  // left 2 red, 1 green, 0 blue
  for (const auto& rgb : want) {
    Utils_UpdateScreenFlash();
    EXPECT_EQ(ScreenFlashState.quad.r, rgb[0]);
    EXPECT_EQ(ScreenFlashState.quad.g, rgb[1]);
    EXPECT_EQ(ScreenFlashState.quad.b, rgb[2]);
  }
  EXPECT_EQ(ScreenFlashState.framesLeft, 0);
  // Mode 2: 100 frames, span 68; after 40 frames the last tile reached has
  // 68 * (x + y) / 752 < 40, the farthest along the last row walked.
  Utils_StartScreenFlash(100, 2);
  for (int i = 0; i < 40; ++i) Utils_UpdateScreenFlash();
  EXPECT_EQ(ScreenFlashState.framesLeft, 60);
  const FlashQuad& q = ScreenFlashState.quad;
  EXPECT_EQ(q.r, 8);
  EXPECT_EQ(68 * (q.x0 + q.y0) / 752 < 40, true);
  EXPECT_EQ(q.x3 - q.x0, 16);
  EXPECT_EQ(q.y3 - q.y0, 16);
  // 224 is the last row of 16-line tiles on a 240-line screen; 752 is 512 + 240, the largest x +
  // y.
  EXPECT_EQ(q.y0, 224);
  EXPECT_EQ(q.x0, 208);  // 68 * (208 + 224) / 752 = 39; the next tile gives 40
  Utils_StopScreenFlash();
}

// Guards the globals that the sync callback reads. The timer is reset at both ends, the four flags
// are restored, but the render flags are zeroed and not put back. A test that changes anything
// else has to restore it itself.
struct VSyncState {
  VSyncState() {
    D3DTimer_ResetForTest();
    saved = {GamePaused, ClockHold, ScreenFlashEnabled, static_cast<uint32_t>(FileIOData.loadState)};
  }
  ~VSyncState() {
    GamePaused = saved[0];
    ClockHold = saved[1];
    ScreenFlashEnabled = saved[2];
    FileIOData.loadState = static_cast<int32_t>(saved[3]);
    for (DoubleBuffer& b : DoubleBuffers) b.RenderNow = b.Rendering = 0;
    Utils_StopScreenFlash();
    D3DTimer_ResetForTest();
  }
  // Holds paused, clock hold, flash enabled and load state, in that order; the destructor relies
  // on the positions.
  std::array<uint32_t, 4> saved;
};

TEST(Utils, VSyncCallbackCountsTicksUnlessPaused) {
  VSyncState keep;
  struct Case {
    uint32_t paused, hold;
    uint32_t gameStep;
  };
  // Either flag alone stops the game count, while the total count goes on.
  const Case cases[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  for (const Case& c : cases) {
    GamePaused = c.paused;
    ClockHold = c.hold;
    // Counters are compared as differences, so their starting values do not matter.
    const uint32_t total = TickCounters.total, game = TickCounters.game;
    Utils_VSyncCallback();
    EXPECT_EQ(TickCounters.total - total, 1u);
    EXPECT_EQ(TickCounters.game - game, c.gameStep) << c.paused << c.hold;
  }
}

TEST(Utils, VSyncCallbackRunsThePendingRenderAndTheFlash) {
  VSyncState keep;
  for (DoubleBuffer& b : DoubleBuffers) b.RenderNow = b.Rendering = 0;
  DoubleBuffer& b = DoubleBuffers[1];
  // VSyncState does not cover this pointer, so it is kept here and put back on the last line.
  OTEntry* table = b.orderingTable;
  b.orderingTable = nullptr;  // nothing to walk
  b.RenderNow = 1;
  ScreenFlashEnabled = 1;
  Utils_StartScreenFlash(5, 0);
  Utils_VSyncCallback();
  // The callback takes the pending request: RenderNow drops and Rendering rises in its place.
  EXPECT_EQ(b.RenderNow, 0u);
  EXPECT_EQ(b.Rendering, 1u);
  EXPECT_EQ(ScreenFlashState.framesLeft, 4);
  ScreenFlashEnabled = 0;
  Utils_VSyncCallback();
  // With the flash disabled the callback leaves the remaining frames alone.
  EXPECT_EQ(ScreenFlashState.framesLeft, 4);
  b.orderingTable = table;
}

TEST(Utils, FlashStepCountsLoadingAndIdleTicks) {
  VSyncState keep;
  ScreenFlashEnabled = 1;
  const uint32_t loading = ScreenFlashLoadingTicks, idle = ScreenFlashIdleTicks;
  FileIOData.loadState = FILEIO_IDLE;
  Utils_VSyncCallback();
  Utils_UpdateScreenFlash();  // counted with no flash running too
  FileIOData.loadState = FILEIO_LOADING;
  Utils_VSyncCallback();
  // One idle tick came from the callback and one from the direct call.
  EXPECT_EQ(ScreenFlashIdleTicks - idle, 2u);
  EXPECT_EQ(ScreenFlashLoadingTicks - loading, 1u);
  ScreenFlashEnabled = 0;
  Utils_VSyncCallback();
  EXPECT_EQ(ScreenFlashLoadingTicks - loading, 1u);
}

TEST(Utils, ViewCone) {
  Math_InitAtanTable();  // filled at start-up
  CItem eye, target;
  eye.mPos = {0, 0, 0};
  eye.mAngles = {0, 0, 0};  // facing -z (heading 0)
  struct Case {
    CVector at;
    int16_t eyeHeading, eyePitch;
    int32_t hLimit, pLimit, range;
    int32_t want;
  };
  const int32_t U = 4096;
  // A hit returns the horizontal distance in whole units and a miss returns 0. Heading differences
  // wrap: 4090 to 0 is 6, so a limit of 6 passes.
  const Case cases[] = {
      {{0, 0, -100 * U}, 0, 0, 100, 100, 500, 100},     // straight ahead
      {{0, 0, -100 * U}, 0, 0, 100, 100, 99, 0},        // out of range
      {{0, 0, -100 * U}, 0, 0, 100, 100, 100, 100},     // range is inclusive
      {{100 * U, 0, 0}, 0, 0, 100, 100, 500, 0},        // heading 3072: a quarter turn off
      {{100 * U, 0, 0}, 3072, 0, 100, 100, 500, 100},   // facing it
      {{100 * U, 0, 0}, -1024, 0, 0, 100, 500, 100},    // same heading below 0
      {{0, 0, 100 * U}, 2000, 0, 48, 0, 500, 100},      // heading 2048 vs 2000: 48
      {{0, 0, 100 * U}, 2000, 0, 47, 0, 500, 0},
      {{0, 0, -100 * U}, 4090, 0, 6, 0, 500, 100},      // wraps across 0
      {{0, 100 * U, -100 * U}, 0, 0, 0, 100, 500, 0},   // pitch 512 beyond a limit of 100
      {{0, 0, 0}, 1024, -1024, 0, 0, 0, 1},             // same place: 1, not 0
  };
  for (const Case& c : cases) {
    target.mPos = c.at;
    eye.mAngles = {c.eyePitch, c.eyeHeading, 0};
    EXPECT_EQ(Utils_IsInViewCone(&eye, &target, c.hLimit, c.pLimit, c.range), c.want)
        << c.at.x / U << " " << c.at.y / U << " " << c.at.z / U << " h" << c.eyeHeading;
  }
  // Looking down at a target below and ahead: the pitch limit is inclusive.
  target.mPos = {0, 100 * U, -100 * U};
  CSVector to{};
  Utils_GetAnglesTo(to, eye.mPos, target.mPos);
  // Aims exactly 20 off the measured pitch, so a limit of 20 sees the target and 19 does not. The
  // result is 100, not the slanted 141, as height is left out.
  eye.mAngles = {static_cast<int16_t>(to.x - 20), 0, 0};
  EXPECT_EQ(Utils_IsInViewCone(&eye, &target, 0, 20, 500), 100);
  EXPECT_EQ(Utils_IsInViewCone(&eye, &target, 0, 19, 500), 0);
  EXPECT_EQ(Utils_IsInViewCone(nullptr, &target, 100, 100, 100), 0);
}

TEST(Str, EqualNoCase) {
  struct Case {
    const char* a;
    const char* b;
    int32_t n;
    int32_t want;
  };
  // A length of -1 compares whole strings, and 0 never matches. Two nulls are equal, one null is
  // not. The bracket and brace differ by the same 0x20 as upper and lower case letters, so this
  // shows that folding is limited to letters.
  const Case cases[] = {
      {"Park", "pARk", -1, 1}, {"Park", "Parks", 4, 1}, {"Park", "Parks", -1, 0}, {"Park", "Parks", 0, 0},
      {nullptr, nullptr, -1, 1}, {"a", nullptr, -1, 0}, {nullptr, "a", 3, 0},  {"abc", "abd", 2, 1},
      {"ab", "ab", 10, 1},       {"[", "{", -1, 0},    {"", "", -1, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Str_EqualNoCase(c.a, c.b, c.n), c.want) << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
}

TEST(Str, FindLowerBlankCopy) {
  const char* text = "hello.PSX";
  EXPECT_EQ(Str_FindNoCase(text, "psx"), text + 6);
  // An empty search text finds nothing, unlike strstr, which would return the start.
  EXPECT_EQ(Str_FindNoCase(text, ""), nullptr);
  EXPECT_EQ(Str_FindNoCase(text, "psxx"), nullptr);
  EXPECT_EQ(Str_FindNoCase(text, "HELLO"), text);
  char buf[] = "MiXeD [Case] 42";
  Str_ToLower(buf);
  EXPECT_STREQ(buf, "mixed [case] 42");
  EXPECT_EQ(Str_IsBlank(" "), 1);
  EXPECT_EQ(Str_IsBlank("\t"), 1);
  EXPECT_EQ(Str_IsBlank("x"), 0);
  const char* src = "abc\0next";
  char dst[8];
  // The result points past the terminator: three letters and the zero make src + 4, where the next
  // string of a packed list begins.
  EXPECT_EQ(Str_CopyEnd(src, dst), src + 4);
  EXPECT_STREQ(dst, "abc");
}

}  // namespace
