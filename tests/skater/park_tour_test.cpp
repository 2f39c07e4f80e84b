// The whole timed run over the park's mechanics, and the replay it recorded.
//
// The golden run: over the kicker with an ollie, up the quarter pipe into
// vert air with a grab, a manual, a grind along the bent rail's straight
// through its gap, a wallride left with a wallie, then a stop until the
// clock runs out and the wind-down ends the run. Its frames are compared with park_tour.txt.
//
// The recorder's save of the run's first part is checked in beside it
// (park_tour.sav) with the log of its playback (park_tour_replay.txt): the
// file is loaded as a saved replay is and every played frame, the live
// pickups and scripted objects and the camera point are compared with the
// log. The golden run guards the physics; the checked-in replay guards the
// stream's format, the recorder (its bytes must be the ones the run writes)
// and the player across builds.
#include <cstring>
#include <fstream>
#include <iterator>

#include "game/engine/item.h"
#include "game/frontend/mmu.h"
#include "game/skater/mech.h"
#include "game/skater/video.h"
#include "game/world/trig.h"
#include "tests/skater/golden_run.h"

namespace {

using golden::FirstFrame;
using golden::FullLine;
using golden::kGrabKey;
using golden::kGrindKey;
using golden::kJumpKey;
using golden::SetKey;
using golden::Step;

// Where each part of the tour starts (frames of the run).
constexpr int32_t kManualAt = 420, kGrindAt = 620, kWallAt = 750, kSaveAt = 900;
constexpr int kTourFrames = 3720;

std::string GoldenPath(const char* name) { return std::string(ZV2_SOURCE_DIR) + "/tests/skater/golden/" + name; }

void Restart(CVesk*) {
  Keys_ResetForTest();
  Trig_FindRestart("start");
  Trig_ExecuteRestart();
}

// The recorder's save file of the run so far: its 512-byte card header, then
// the saved part of the buffer with the replay header.
std::vector<uint8_t> SaveRecording(CVesk* s) {
  Video_EndStream(s);
  uint8_t* block = GVInfo[0].mBlockStart;
  Video_WriteHeader(block, 0);
  std::vector<uint8_t> file(512 + VIDEO_SAVE_SIZE, 0);
  std::memcpy(file.data() + 512, block, VIDEO_SAVE_SIZE);
  return file;
}

std::vector<uint8_t> g_saved;

void TourKeys(int32_t f, CVesk* s) {
  if (f < kManualAt) {
    // A little left over a letter, up the kicker with an ollie, on to the
    // quarter pipe; Right with Grab (an Indy) in the vert air.
    SetKey(VK_UP, f < 20);
    SetKey(VK_LEFT, f >= 2 && f < 6);
    SetKey(kJumpKey, f >= 30 && f < 42);
    SetKey(VK_RIGHT, f >= 152 && f < 156);
    SetKey(kGrabKey, f >= 154 && f < 164);
    return;
  }
  if (f < kGrindAt) {
    const int32_t t = f - kManualAt;
    if (t == 0) Restart(s);
    // Up, Down: the manual; Up held a while leans it back.
    SetKey(VK_UP, (t >= 10 && t < 12) || (t >= 40 && t < 48));
    SetKey(VK_DOWN, t >= 13 && t < 15);
    return;
  }
  if (f < kWallAt) {
    const int32_t t = f - kGrindAt;
    if (t == 0) {
      Restart(s);
      // In line with the bent rail's straight (x = 600, from z = -2200).
      s->mPos.x = s->mOldPos.x = s->mPostFrigPos.x = 600 * 4096;
      s->mPos.z = s->mOldPos.z = s->mPostFrigPos.z = -2800 * 4096;
    }
    SetKey(kGrindKey, t >= 10 && t < 100);
    SetKey(kJumpKey, t >= 12 && t < 20);
    // On the rail the player leans against the fall.
    const bool rail = s->mPhysicsState == PHYS_RAIL;
    const bool leanLeft = s->mGrindBalance + 8 * s->mGrindBalanceRate < 0;
    SetKey(VK_RIGHT, rail && leanLeft == (s->mGrindFacing > 0));
    SetKey(VK_LEFT, rail && leanLeft != (s->mGrindFacing > 0));
    return;
  }
  const int32_t t = f - kWallAt;
  if (t == 0) Restart(s);
  // Toward the wallride wall, an ollie with the grind key held meets it; a
  // second jump leaves it.
  SetKey(VK_RIGHT, t >= 10 && t < 30);
  SetKey(VK_LEFT, t >= 86 && t < 92);
  SetKey(kJumpKey, (t >= 94 && t < 102) || (t >= 120 && t < 123));
  SetKey(kGrindKey, t >= 102 && t < 150);
  if (f == kSaveAt) g_saved = SaveRecording(s);
  // Then Autokick off and the brake: at rest until the clock runs out.
  if (f == kSaveAt + 5) Settings.mPlayers[0].mAutokick = 0;
  SetKey(VK_DOWN, f >= kSaveAt + 5);
}

class ParkTour : public golden::GoldenTest {};

TEST_F(ParkTour, AWholeTimedRunOverTheParksMechanics) {
  g_saved.clear();
  run.keys = TourKeys;
  const std::vector<Step> steps = Run(kTourFrames, true);
  ASSERT_GE(steps.size(), size_t(kTourFrames));

  // Key frames worked out from the rules, not from the code.
  // The ollie off the kicker lands along its travel: Perfect.
  const int air = FirstFrame(steps, 30, [](const Step& s) { return s.state == PHYS_AIR; });
  ASSERT_GT(air, 30);
  const int down = FirstFrame(steps, size_t(air), [](const Step& s) { return s.state == PHYS_GROUND; });
  ASSERT_GT(down, air);
  EXPECT_EQ(steps[size_t(down)].perfect, 1);
  // The Indy in vert air: one trick of 200 points on the panel.
  const int vert = FirstFrame(steps, 0, [](const Step& s) { return s.state == PHYS_VERT; });
  ASSERT_GT(vert, down);
  const int grab = FirstFrame(steps, size_t(vert), [](const Step& s) { return s.stack == 1; });
  ASSERT_GT(grab, vert);
  ASSERT_LT(grab, kManualAt);
  EXPECT_EQ(steps[size_t(grab)].points, 200);
  // The manual: balanced, no bail.
  const int manual = FirstFrame(steps, kManualAt, [](const Step& s) { return s.manual != 0; });
  ASSERT_GT(manual, kManualAt);
  ASSERT_LT(manual, kGrindAt);
  for (int f = kManualAt; f < kGrindAt; f++) EXPECT_EQ(steps[size_t(f)].bailing, 0) << f;
  // The grind locks on the straight at x = 600.
  const int rail = FirstFrame(steps, kGrindAt, [](const Step& s) { return s.state == PHYS_RAIL; });
  ASSERT_GT(rail, kGrindAt);
  ASSERT_LT(rail, kWallAt);
  EXPECT_EQ(steps[size_t(rail)].x, 600 * 4096);
  // The wallride: on the wall at x 2900, its up axis the wall's normal (-x).
  const int ride = FirstFrame(steps, kWallAt, [](const Step& s) { return s.state == PHYS_WALLRIDE; });
  ASSERT_GT(ride, kWallAt);
  ASSERT_LT(ride, kSaveAt);
  EXPECT_NEAR(steps[size_t(ride)].x, 2870 * 4096, 10 * 4096);
  EXPECT_LT(steps[size_t(ride)].ux, -4000);
  // The run's 7230 units of game clock, two a frame: over at frame 3615;
  // the wind-down's countdown runs out, the end-of-run screens open and the
  // game waits for a button: the level does not end.
  const int over = FirstFrame(steps, 0, [](const Step& s) { return s.runOver != 0; });
  EXPECT_NEAR(over, 3615, 2);
  const int end = FirstFrame(steps, size_t(over), [](const Step& s) { return s.runOver == 0; });
  ASSERT_GT(end, over);
  EXPECT_LE(steps[size_t(end) - 1].countdown, 1);
  for (size_t f = size_t(end); f < steps.size(); f++) EXPECT_EQ(steps[f].endCode, 0) << f;
  for (size_t i = 0; i < size_t(over); i++) EXPECT_EQ(steps[i].bails, 0) << i;

  Check("park_tour", steps, FullLine);

  // The recorder wrote the checked-in replay, byte for byte.
  ASSERT_EQ(g_saved.size(), size_t(512 + VIDEO_SAVE_SIZE));
  const std::string path = GoldenPath("park_tour.sav");
  if (getenv("ZV2_RECORD_GOLDEN")) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(g_saved.data()), std::streamsize(g_saved.size()));
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << path;
  const std::vector<uint8_t> kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(kept.size(), g_saved.size());
  size_t first = 0;
  while (first < kept.size() && kept[first] == g_saved[first]) first++;
  EXPECT_EQ(first, kept.size()) << "the recording differs from byte " << first;
}

// ---- the checked-in replay played back ----

struct Played {
  int32_t x, y, z, ax, ay, az, state, anim, frame, pickups, objects, point;
};

std::string PlayedLine(const Played& p) {
  char b[200];
  std::snprintf(b, sizeof b, "%d %d %d | %d %d %d | %d %d %d | %d %d %d", p.x, p.y, p.z, p.ax, p.ay, p.az, p.state,
                p.anim, p.frame, p.pickups, p.objects, p.point);
  return b;
}

int32_t LiveIn(CBody* list) {
  int32_t n = 0;
  for (CItem* p = list; p != nullptr && n < 10000; p = p->mNext)
    if (!(static_cast<CBody*>(p)->mFlags & BODY_KILLED)) n++;
  return n;
}

std::vector<Played> g_played;

void PlayHook(int32_t) {
  CVesk* s = PlayerSkaters[0];
  if (s == nullptr || !Video_IsReplaying()) return;
  const VideoFrame& f = GVInfo[0].mLast;
  g_played.push_back(Played{s->mPos.x >> 12, s->mPos.y >> 12, s->mPos.z >> 12, f.mAng[0], f.mAng[1], f.mAng[2],
                            s->mPhysicsState, s->mAnim, s->mFrame, LiveIn(PowerUpList), LiveIn(BaddyList),
                            GVInfo[0].mCam.mCurrent});
}

class TourReplay : public ::testing::Test {
 protected:
  levelrun::Program program;
  void SetUp() override {
    g_played.clear();
    Main_SetFrameHook(PlayHook);
  }
  void TearDown() override {
    Main_SetFrameHook(nullptr);
    Keys_ResetForTest();
    ShellReplayLoaded = 0;
    ReplayPlayback = 0;
    LastLoadedFileName[0] = 0;
  }
};

TEST_F(TourReplay, TheCheckedInReplayPlaysAsItsLogSays) {
  {
    std::ifstream in(GoldenPath("park_tour.sav"), std::ios::binary);
    ASSERT_TRUE(in.good());
    std::ofstream out(program.root + "/TOUR.SAV", std::ios::binary);
    out << in.rdbuf();
  }
  // Loaded as the player's chosen save: the level's demo load hands it to
  // the replay's loader.
  ShellReplayLoaded = 1;
  std::snprintf(LastLoadedFileName, sizeof LastLoadedFileName, "%s", "TOUR.SAV");
  Keys_ResetForTest();
  FrontFrameCount = 0;
  levelrun::Content c{false, true, trgw::DemoParkTrg()};
  c.tricks = true;
  EXPECT_EQ(program.Run(c, kSaveAt + 10), 0);
  // The recording holds frames 0 to kSaveAt: the last one is taken at its start.
  ASSERT_EQ(g_played.size(), size_t(kSaveAt) + 1);

  // Key frames from the tour's own moves: the grind on the rail at x = 600,
  // the wallride on the wall at x 2900, the kicker's command point making
  // its object, and the camera cutting between points.
  bool grind = false, wall = false;
  int32_t cuts = 0;
  for (size_t k = 0; k < g_played.size(); k++) {
    const Played& p = g_played[k];
    if (p.state == PHYS_RAIL && p.x == 600) grind = true;
    if (p.state == PHYS_WALLRIDE && std::abs(p.x - 2870) <= 10) wall = true;
    if (k > 0 && p.point != g_played[k - 1].point) cuts++;
  }
  EXPECT_TRUE(grind);
  EXPECT_TRUE(wall);
  EXPECT_GT(g_played[size_t(kManualAt) - 1].objects, g_played.front().objects);
  EXPECT_GE(cuts, 2);

  std::vector<std::string> lines;
  for (const Played& p : g_played) lines.push_back(PlayedLine(p));
  golden::CheckLines("park_tour_replay", lines);
}

}  // namespace
