// Every level of the career, rows 0..12, launched as a CAREER game through
// the stand-in front end on the demo content with the career parks: each
// loads with no missing file, model or sound, starts its skater on the
// ground, shows the pickups its goals need, stays well inside the level
// heap, and looks unlike every other level. The pictures go to the folder
// ZV2_SHOTS names (else into the run folder, kept with ZV2_KEEP_RUN=1).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/frontend/front.h"
#include "game/skater/mech.h"
#include "game/skater/physics.h"
#include "game/skater/roster.h"
#include "game/world/car.h"
#include "game/world/main.h"
#include "game/world/powerup.h"
#include "pc/debug.h"
#include "pc/platform/hostopts.h"
#include "tests/support/level_run.h"
#include "tests/support/png_read.h"
#include "tools/content/bits_writer.h"
#include "tools/content/career_parks.h"
#include "tools/content/trg_writer.h"

namespace {

std::vector<std::string> g_lines;
void Keep(const char* t) { g_lines.emplace_back(t); }

struct Seen {
  int frames = 0;
  int32_t level = -1;
  int32_t stateAt20 = -1;
  CVector startPos{}, posAt20{};
  uint32_t freeHeap1 = 0;
  std::map<int32_t, int> pickups;  // live pickups by type, at frame 20
  int32_t cars = 0;
  int itemsWithoutModel = 0;
};
Seen g_seen;

void Hook(int32_t) {
  g_seen.frames++;
  g_seen.level = LevelIndex;
  CVesk* s = PlayerSkaters[0];
  if (g_seen.frames == 1) {
    g_seen.freeHeap1 = Mem_GetFreeBytes(1);
    if (s) g_seen.startPos = s->mPos;
  }
  if (g_seen.frames == 20) {
    g_seen.cars = CarCount;
    if (s) {
      g_seen.stateAt20 = s->mPhysicsState;
      g_seen.posAt20 = s->mPos;
    }
    for (CBody* b = PowerUpList; b != nullptr; b = static_cast<CBody*>(b->mNext)) {
      auto* p = dynamic_cast<CPowerUp*>(b);
      if (p && !(p->mFlags & BODY_KILLED) && !(p->mItemFlags & ITEM_HIDDEN_VIEW0)) {
        g_seen.pickups[p->mType]++;
        // A goal item whose model the park lacks is drawn from no region.
        if (p->mType == 33 && p->mRegion == 255) g_seen.itemsWithoutModel++;
      }
    }
  }
}

// Reports that a level lacks something it asked for.
bool IsMissingReport(const std::string& l) {
  for (const char* t : {"not found", "NO SOUNDS", "Unable", "ERROR", "ATTEMPT TO OPEN", "missing", "Missing",
                        "Bad ", "Did not find", "not in the environment", "Too many", "Playing unloaded sound"})
    if (l.find(t) != std::string::npos) return true;
  return false;
}

bool HasGoal(int32_t row, uint32_t kind) {
  for (const GoalRecord& g : LevelTable[row].mGoals)
    if (g.mKind == kind) return true;
  return false;
}

TEST(CareerParks, EveryLevelLoadsStartsOnTheGroundShowsItsGoalsAndLooksItsOwn) {
  constexpr int kLevels = 13, kFrames = 300;
  std::string dir;
  std::vector<std::string> shots;
  std::vector<Seen> seen;
  levelrun::Program program;
  dir = std::getenv("ZV2_SHOTS") ? std::getenv("ZV2_SHOTS") : program.root;
  for (int32_t level = 0; level < kLevels; level++) {
    SCOPED_TRACE(LevelTable[level].mName);
    program.launch.mode = GAMEMODE_CAREER;
    program.launch.level = level;
    program.launch.players = 1;
    g_seen = Seen{};
    g_lines.clear();
    Debug_SetSink(Keep);
    Main_SetFrameHook(Hook);
    FrontFrameCount = 0;
    const std::string shot = dir + "/level" + std::to_string(level) + ".png";
    std::remove(shot.c_str());
    Host_Options().screenshot = shot;
    levelrun::Content content;
    content.sound = true;
    content.tricks = true;
    content.hud = true;
    content.parks = true;
    content.trg = trgw::DemoParkTrg();
    content.bits = true;  // the particle textures
    EXPECT_EQ(program.Run(content, kFrames), 0);
    Main_SetFrameHook(nullptr);
    Debug_SetSink(nullptr);
    Host_Options().screenshot.clear();
    std::set<std::string> reports;
    for (const std::string& l : g_lines)
      if (IsMissingReport(l)) reports.insert(l);
    for (const std::string& l : reports) ADD_FAILURE() << l;
    EXPECT_EQ(g_seen.level, level);
    EXPECT_GE(g_seen.frames, kFrames - 5);
    EXPECT_EQ(g_seen.stateAt20, PHYS_GROUND);
    // Still by its start: no fall through the floor, no launch.
    EXPECT_LT(std::abs(g_seen.posAt20.y - g_seen.startPos.y) >> 12, 120);
    // A fifth of the level heap or more stays free with the park loaded.
    EXPECT_GT(g_seen.freeHeap1, 1u << 20) << g_seen.freeHeap1;
    std::printf("level %2d %-16s heap 1 free %7u\n", level, LevelTable[level].mName, g_seen.freeHeap1);
    // The pickups its goals need; levels 10..12 have none at all.
    const bool pickups = level < 10;
    const int letters = g_seen.pickups[5] + g_seen.pickups[4] + g_seen.pickups[6] + g_seen.pickups[15] +
                        g_seen.pickups[10];
    EXPECT_EQ(letters, pickups && HasGoal(level, GOAL_LETTERS) ? 5 : 0);
    EXPECT_EQ(g_seen.pickups[33], pickups && HasGoal(level, GOAL_ITEMS) ? 5 : 0);
    EXPECT_EQ(g_seen.itemsWithoutModel, 0);
    EXPECT_EQ(g_seen.pickups[16], pickups && HasGoal(level, GOAL_TAPE) ? 1 : 0);
    // The taxis: the demo corner's and Metro City's traffic.
    EXPECT_EQ(g_seen.cars, level == 0 || level == 3 ? 1 : 0);
    shots.push_back(shot);
    seen.push_back(g_seen);
  }
  // Each level's picture differs from every other's.
  std::vector<RgbaImage> images;
  for (const std::string& s : shots) {
    images.push_back(ReadPngRgba(s));
    ASSERT_FALSE(images.back().rgba.empty()) << s;
  }
  for (size_t a = 0; a < images.size(); a++)
    for (size_t b = a + 1; b < images.size(); b++) {
      ASSERT_EQ(images[a].rgba.size(), images[b].rgba.size());
      double sum = 0;
      for (size_t i = 0; i < images[a].rgba.size(); i++)
        if (i % 4 != 3) sum += std::abs(int(images[a].rgba[i]) - int(images[b].rgba[i]));
      const double mean = sum / (images[a].rgba.size() / 4 * 3);
      EXPECT_GT(mean, 8.0) << "levels " << a << " and " << b;
    }
}

}  // namespace
