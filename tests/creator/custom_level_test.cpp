// A custom skater reaches play: the whole program loads the demo level with
// custom skater 0 in the first slot, the level load builds it on its own
// copy of the default body, the game skater wears it, and the clean-up
// frees it with the textures it kept.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/creator/create.h"
#include "game/engine/spool.h"
#include "game/skater/mech.h"
#include "game/skater/skaterman.h"
#include "pc/debug.h"
#include "pc/platform/png.h"
#include "tests/support/level_run.h"
#include "tools/content/trg_writer.h"

namespace {

std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}
void Keep(const char* text) { Lines().emplace_back(text); }
int Count(const std::string& text) {
  int n = 0;
  for (const std::string& s : Lines()) n += s.find(text) != std::string::npos;
  return n;
}

struct Seen {
  std::string shot;
  std::string region;
  int32_t kept = 0;
  std::map<uint32_t, int> usage;
  bool wearing = false;
  int16_t scale = 0;
} g_seen;

void Hook(int32_t frame) {
  if (frame != 40) return;
  const CustomSkater* c = PlayerCustomSkaters[0];
  const CVesk* s = PlayerSkaters[0];
  if (c == nullptr || s == nullptr) return;
  g_seen.region = SpoolRegions[c->mBuildRegion].name;
  g_seen.wearing = s->mRegion == c->mBuildRegion;
  g_seen.scale = s->mScale[0];
  g_seen.kept = c->mKeptCount;
  for (int32_t i = 0; i < c->mKeptCount; i++) {
    const TextureRecord* t = Spool_FindTexture(c->mKept[i]);
    g_seen.usage[c->mKept[i]] = t ? t->usage : -1;
  }
  Png_WriteCapturedFrame(g_seen.shot);
}

}  // namespace

TEST(CustomLevel, ACustomSkaterIsBuiltWornAndFreed) {
  levelrun::Program program;
  levelrun::Content content;
  content.creator = true;
  content.trg = trgw::DemoParkTrg();
  g_seen = Seen{};
  g_seen.shot = std::string(ZV2_BINARY_DIR) + "/custom_level.png";
  const int32_t row = SkaterManager_FindCustomSkater(0);
  ASSERT_GE(row, 0);
  SkaterManager_SetSkater(row, 0);
  Main_SetFrameHook(Hook);
  Lines().clear();
  Debug_SetSink(&Keep);
  Host_Options().screenshot = program.root + "/last.png";
  EXPECT_EQ(program.Run(content, 60), 0);
  Debug_SetSink(nullptr);
  Main_SetFrameHook(nullptr);
  SkaterManager_SetSkater(0, 0);
  // Player 0's first custom region: digit 1.
  EXPECT_EQ(g_seen.region, "CUSTOM1");
  EXPECT_TRUE(g_seen.wearing);
  EXPECT_GT(g_seen.kept, 0);
  for (const auto& [checksum, usage] : g_seen.usage) EXPECT_GE(usage, 1) << std::hex << checksum;
  EXPECT_EQ(Count("No custom skater"), 0);
  EXPECT_EQ(Count("Could not load texture"), 0);
  EXPECT_EQ(Count("Could not find region"), 0);
  // The clean-up freed it, each kept texture lowered once.
  EXPECT_EQ(PlayerCustomSkaters[0], nullptr);
  EXPECT_EQ(Count("No usage"), 0);
  EXPECT_EQ(Count("No texture"), 0);
}
