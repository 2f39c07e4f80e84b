// The demo level's banks (the skating bank 1 and the depot bank 4) hold
// every sound its skater, tricks and objects can ask for, each written as a
// short, audible sample of its own.
#include "tests/sound/sound_fixture.h"

#include <stdlib.h>

#include <set>

#include "pc/sound/soundbank.h"

using namespace soundtest;

namespace {

class DemoBanks : public SoundFixture {};

struct Asked {
  int id;
  const char* why;
};

// What the demo park's skater, trick table and objects play, read from the
// call sites for its terrains (0 concrete, 3 dirt, 5 grass, 6 gravel; rails
// 0 and 1), its one-player modes and its objects (taxi, kicked crate).
const Asked kAsked[] = {
    {0, "rolling, concrete"},    {33, "rolling, dirt"},     {61, "rolling, grass"},   {72, "rolling, gravel"},
    {34, "push"},                {7, "wind"},               {2, "brake"},             {174, "step off"},
    {175, "step off"},           {176, "brake skid"},       {177, "brake skid"},      {179, "air"},
    {180, "ollie"},              {188, "perfect"},          {189, "sloppy"},          {231, "lip"},
    {232, "lip, metal"},         {43, "land roll"},         {28, "grunt"},            {29, "grunt"},
    {30, "grunt"},               {6, "land"},               {202, "land, soft"},      {5, "land / grind start"},
    {213, "grind start, metal"}, {214, "grind start, metal"}, {11, "grind loop"},     {206, "grind loop"},
    {12, "grind loop, metal"},   {209, "grind loop, metal"}, {16, "rail exit"},       {15, "wallride"},
    {22, "time beep"},           {101, "bail script"},      {20, "letter"},           {18, "cash"},
    {316, "goal item"},          {161, "gap"},              {380, "goal done"},       {42, "window shatter"},
    {113, "taxi engine"},        {110, "taxi horn"},        {111, "taxi horn"},       {112, "taxi horn"},
    {114, "taxi brake"},         {115, "taxi crash"},       {116, "taxi crash"},      {117, "taxi crash"},
    {118, "taxi crash"},         {332, "car hit"},          {48, "car hit"},          {40, "car hit"},
    {330, "car bump"},           {331, "car bump"},         {47, "car bump"},         {104, "crate kick"},
    {102, "crate bounce"},       {103, "crate bounce"},
};

TEST_F(DemoBanks, HoldEverySoundTheDemoAsksFor) {
  Sound_LoadBank(1);
  Sound_LoadBank(4);
  for (const Asked& a : kAsked) EXPECT_NE(SoundEffectMap[a.id], nullptr) << a.id << " (" << a.why << ")";
  Sound_Shutdown();
}

// What every skater plays on every level, whatever its voice or the number
// of players: concrete rolling, pushes, landings, grinds, tricks, pickups.
TEST_F(DemoBanks, EveryLevelWithEverySkatingBankHoldsTheSkatersSounds) {
  const std::set<int> objects = {33, 61, 72, 380, 42, 113, 110, 111, 112, 114, 115, 116, 117, 118,
                                 332, 48, 40, 330, 331, 47, 104, 102, 103};
  for (int common : {1, 2, 3})
    for (int level = 4; level <= 17; level++) {
      Sound_LoadBank(common);
      Sound_LoadBank(level);
      for (const Asked& a : kAsked) {
        if (objects.count(a.id)) continue;
        EXPECT_NE(SoundEffectMap[a.id], nullptr)
            << "banks " << common << " and " << level << ": " << a.id << " (" << a.why << ")";
      }
      Sound_Shutdown();
    }
}

TEST_F(DemoBanks, EverySampleIsShortAudibleAndItsOwn) {
  std::set<std::vector<int16_t>> seen;
  std::set<std::string> names;
  for (int bank : {1, 4})
    for (const SoundEffectEntry& row : SoundBankTable[bank]) {
      if (row.id == -1) break;
      const std::string name(row.name, strnlen(row.name, sizeof(row.name)));
      if (!names.insert(name).second) continue;
      const std::vector<int16_t> pcm = SoundWriter_SynthEffect(name, row.loop != 0);
      ASSERT_FALSE(pcm.empty()) << name;
      EXPECT_LE(pcm.size(), 44100u) << name;  // at most a second
      int peak = 0;
      for (int16_t v : pcm) peak = std::max(peak, std::abs(int(v)));
      EXPECT_GT(peak, 1000) << name;
      EXPECT_TRUE(seen.insert(pcm).second) << name << " sounds like another sample";
    }
}

TEST(DemoMusic, EveryTrackThePlaylistCanNameIsShipped) {
  // The playlist steps through tracks 16..20 (group 3, indexes 1..5) and
  // wraps; level 0's ambience is track 0.
  // A folder of its own: other test runs on the machine write theirs too.
  std::string pattern = ::testing::TempDir() + "zv2_demo_musicXXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string root = pattern;
  ASSERT_TRUE(SoundWriter_WriteDemo(DemoContext{root, root + "/stage"}));
  for (const char* name : {"QEVX16.ogg", "QEVX17.ogg", "QEVX18.ogg", "QEVX19.ogg", "QEVX20.ogg", "QEVX00.ogg"}) {
    EXPECT_TRUE(std::filesystem::exists(root + "/Music/" + name)) << name;
    EXPECT_TRUE(std::filesystem::exists(root + "/stage/music/" + name)) << name;
  }
  std::filesystem::remove_all(root);
}

}  // namespace
