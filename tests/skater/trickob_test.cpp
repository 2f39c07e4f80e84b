// Trick objects: graffiti tags and steals, goal objects in the career, the
// link pulses and the once-a-combo sounds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/engine/spool.h"
#include "game/world/rail.h"
#include "game/world/trickob.h"
#include "game/world/trig.h"
#include "pc/D3dTimer.h"
#include "tests/skater/skater_fixture.h"
#include "tools/content/trg_writer.h"

namespace {

using sktest::CountReports;
using sktest::SkaterTest;

// Hits two trick objects built in memory and checks their owner, score, tint and links. An item
// leads to its object by checksum: its model index picks a checksum from the region, and the
// trigger node with the same checksum belongs to the object. The trigger file must be installed
// before the objects and rails are made from its nodes. Regions, the item list and the trigger
// data are globals, which TearDown restores or frees.
constexpr int kRegion = 7;
constexpr uint32_t kTagSum = 0x7A670001u, kGoalSum = 0x7A670002u;

class TrickObTest : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    savedRegion_ = SpoolRegions[kRegion];
    // The region gets a pointer to the second word, so the 2, the number of models, lies just in
    // front of the table.
    table_ = {2, 0, 0};
    sums_ = {kTagSum, kGoalSum};
    SpoolRegions[kRegion].modelTable = &table_[1];
    SpoolRegions[kRegion].modelChecksums = sums_.data();
    SpoolRegions[kRegion].state = 0;
    for (int i = 0; i < 2; i++) {
      items_[i] = new CItem();
      items_[i]->mRegion = kRegion;
      items_[i]->mModelIndex = uint16_t(i);
    }
    items_[0]->mNext = items_[1];
    savedEnviro_ = EnviroItemList;
    EnviroItemList = items_[0];
    TrickObDisco = 0;
    // 1 TRICKOB, 2 GOALOB linked to the rail 3 -> 4 that starts disabled.
    trgw::File f;
    // Nodes are numbered in the order they are added, from 0, so this one takes 0 and the trick
    // objects become 1 and 2.
    f.Add(trgw::AutoexecNode(trgw::CommandList()));
    f.Add(trgw::TrickObNode({}, kTagSum, trgw::CommandList()));
    f.Add(trgw::TrickObNode({3}, kGoalSum, trgw::CommandList(), trgw::NODE_GOALOB));
    f.Add(trgw::RailNode({4}, {0, -40, 0}, {0x40}));
    f.Add(trgw::RailNode({}, {0, -40, 400}, {0}));
    const std::vector<uint8_t> bytes = f.Write();
    auto* block = static_cast<uint8_t*>(Mem_Alloc(uint32_t(bytes.size()), 0, 1));
    std::memcpy(block, bytes.data(), bytes.size());
    ASSERT_TRUE(Trig_Install(block, uint32_t(bytes.size()), "test"));
    // The pointers are not kept: a new object is found through TrickObList and freed by
    // TrickOb_DeleteAll.
    new CTrickOb(1, 0);
    new CTrickOb(2, 0);
    Rail_Init();
  }
  void TearDown() override {
    TrickOb_DeleteAll();
    Rail_DeleteAll();
    Trig_Free();
    // The list is pointed away from the two items before they are deleted.
    EnviroItemList = savedEnviro_;
    for (CItem* i : items_) delete i;
    SpoolRegions[kRegion] = savedRegion_;
    SkaterTest::TearDown();
  }
  static CTrickOb* Record(int node) {
    for (CTrickOb* t = TrickObList; t; t = t->mNext)
      if (t->mNode == node) return t;
    return nullptr;
  }

  SpoolRegion savedRegion_{};
  std::vector<uint32_t> table_, sums_;
  CItem* items_[2] = {};
  CItem* savedEnviro_ = nullptr;
};

// Node 1 has no links and node 2 has one, so the checksum lies at a different distance from the
// start of each.
TEST_F(TrickObTest, TheChecksumComesFromBehindTheLinks) {
  EXPECT_EQ(Record(1)->mChecksum, kTagSum);
  EXPECT_EQ(Record(2)->mChecksum, kGoalSum);
}

TEST_F(TrickObTest, AHigherScoreStealsAGraffitiTag) {
  GameMode = GAMEMODE_GRAFFITI;
  CVesk* first = MakeSkater();
  CVesk* second = MakeSkater(500, 0);
  // Owners are numbered by player slot plus one, so the order in which the skaters are made
  // decides who is 1 and who is 2.
  ASSERT_EQ(PlayerSkaters[0], first);
  first->mOtherSkater = second;
  second->mOtherSkater = first;
  CTrickOb* t = Record(1);
  TrickOb_Hit(items_[0], second, 2000);
  EXPECT_EQ(t->mOwner, 2);
  EXPECT_EQ(t->mScore, 2000);
  EXPECT_NE(items_[0]->mItemFlags & ITEM_TINTED, 0);
  TrickOb_Hit(items_[0], first, 1500);  // lower: nothing changes
  EXPECT_EQ(t->mOwner, 2);
  EXPECT_EQ(t->mScore, 2000);
  EXPECT_EQ(first->mGraffitiSteals, 0);
  TrickOb_Hit(items_[0], first, 2500);
  EXPECT_EQ(t->mOwner, 1);
  EXPECT_EQ(t->mScore, 2500);
  EXPECT_EQ(first->mGraffitiSteals, 1);
  EXPECT_EQ(CountReports("blue steals!"), 1);
  // Even a higher score leaves a tag unchanged when the skater already owns it.
  TrickOb_Hit(items_[0], first, 9000);  // its own tag again
  EXPECT_EQ(t->mScore, 2500);
}

TEST_F(TrickObTest, AGoalObjectFlashesInTheCareerAndPulsesItsLinks) {
  GameMode = GAMEMODE_CAREER;
  CVesk* s = MakeSkater();
  ASSERT_NE(RailList, nullptr);
  TrickOb_Hit(items_[0], s, -1);  // a TRICKOB ignores -1
  EXPECT_EQ(Record(1)->mTagged, 0);
  // The rail starts disabled and the ignored hit leaves it so; the goal object's link to node 3
  // then enables it.
  EXPECT_EQ(RailList->mEnabled, 0);
  TrickOb_Hit(items_[1], s, -1);
  EXPECT_EQ(Record(2)->mTagged, 1);
  EXPECT_NE(items_[1]->mItemFlags & ITEM_TINTED, 0);
  EXPECT_EQ(RailList->mEnabled, 1);
}

TEST_F(TrickObTest, OnlyTheFirstTagOfACombosSoundsIsPlayed) {
  GameMode = GAMEMODE_GRAFFITI;
  CVesk* s = MakeSkater();
  TrickObTagSoundDue = TrickObStealSoundDue = 1;
  TrickOb_Hit(items_[0], s, 100);
  EXPECT_EQ(TrickObTagSoundDue, 0u);
  // The first hit claims a tag without an owner, so only the tag sound's flag is used up.
  EXPECT_EQ(TrickObStealSoundDue, 1u);  // no steal yet
}

TEST_F(TrickObTest, GraffitiTagsPulseInTheOwnersColour) {
  GameMode = GAMEMODE_GRAFFITI;
  CVesk* s = MakeSkater();
  TrickOb_Hit(items_[0], s, 2500);
  // A full pulse takes 130 / 4 = 32.5 ticks, so 40 cover the rise, the fall and the restart. At
  // 10, p is 40 and blue 104; at 20, 80 folds to 50 and blue is 114.
  for (int f = 0; f < 40; f++) {
    TickCounters.game.store(uint32_t(f));
    TrickOb_UpdateColours();
    // Score above 2000: n = 65, p = (4t) mod 130 folded at 65, blue = p + 64.
    int p = (4 * f) % 130;
    if (p > 65) p = 130 - p;
    EXPECT_EQ((items_[0]->mColour >> 16) & 0xFF, uint32_t(p + 64)) << f;
    EXPECT_EQ(items_[0]->mColour & 0xFFFF, 0x2020u);
  }
}

}  // namespace
