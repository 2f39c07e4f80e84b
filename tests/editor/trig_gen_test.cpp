// The generated park's trigger file: node bytes and their padding, rail
// kinds by theme, restarts, rails, trick objects, gaps with the park's gap
// list, kill points, and the file the level reader takes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/editor/TrigGen.h"
#include "game/engine/vector.h"
#include "game/world/rail.h"
#include "game/world/trig.h"
#include "tests/editor/level_fixture.h"

namespace {

uint16_t U16At(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Node objects live in the game heap.
class FakeNodes : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(Mem_SetUpTestArena(), nullptr); }
};

// Each node written at a 4-byte boundary and at 2 past one.
TEST_F(FakeNodes, BytesAndPaddingByPlacement) {
  RailPoint point{};
  point.mX = 100;
  point.mY = -170;
  point.mZ = -40;
  point.mKind = 3;
  struct Case {
    const char* what;
    FakeNode* node;
    int32_t reserved, alignedBytes, offsetBytes;
  };
  FakeRailNode* rail = new FakeRailNode(&point);
  rail->SetLinks(7, -1);
  FakeRailNode* rail2 = new FakeRailNode(&point);
  rail2->SetLinks(-1, -1);
  const Case cases[] = {
      // type, count, pad, 3 x s32, 3 words, 6-byte name, 202 and 2 words, end
      {"restart", new FakeRestartNode(12, 0, 12, 1, 0, -1, 0x727272), 38, 36, 38},
      // type, count, link, pad, 3 x s32, kind, end: (1 + pad + 10) words
      {"rail, one link", rail, 26, 24, 22},
      {"rail, no link", rail2, 26, 20, 22},
      {"terminator", new FakeTerminatorNode(), 2, 2, 2},
      {"trick object", new FakeTrickobNode(9), 12, 10, 12},
      {"gap", new FakeGapNode(5, 6, 2703), 22, 20, 22},
      {"kill", new FakeKillNode(0, 11), 16, 16, 14},
  };
  alignas(8) uint8_t buf[64];
  for (const Case& c : cases) {
    EXPECT_EQ(c.node->GetSize(), c.reserved) << c.what;
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(c.node->Write(buf), c.alignedBytes) << c.what;
    EXPECT_EQ(c.node->mSlack, c.reserved - c.alignedBytes) << c.what;
    EXPECT_EQ(c.node->Write(buf + 2), c.offsetBytes) << c.what;
    EXPECT_LE(c.offsetBytes, c.reserved) << c.what;
    delete c.node;
  }
}

TEST_F(FakeNodes, FieldsAsWritten) {
  GridWidth = GridHeight = 24;
  alignas(8) uint8_t buf[64] = {};
  // Headings 0..3 give 3072, 2048, 1024, 0; the position of a cell's middle.
  const uint16_t headings[4] = {3072, 2048, 1024, 0};
  for (int32_t h = 0; h < 4; h++) {
    FakeRestartNode n(20, 2, 4, h, 1, -1, 0x3C3C30);
    ASSERT_EQ(n.Write(buf), 36);
    EXPECT_EQ(U16At(buf), NODE_RESTART);
    EXPECT_EQ(U32At(buf + 4), uint32_t((20 - 12) * 340 + 170));
    EXPECT_EQ(int32_t(U32At(buf + 8)), -170 * 2 - 1);
    EXPECT_EQ(int32_t(U32At(buf + 12)), (12 - 4) * 340 - 170);
    EXPECT_EQ(U16At(buf + 18), headings[h]);
    EXPECT_STREQ(reinterpret_cast<const char*>(buf + 22), "RE_2P");
    EXPECT_EQ(U16At(buf + 28), 202);
    EXPECT_EQ(U16At(buf + 30), 0x3C);
    EXPECT_EQ(U16At(buf + 32), 0x3C30);
    EXPECT_EQ(U16At(buf + 34), 0xFFFF);
  }
  FakeRestartNode horse(0, 0, 0, 0, 0, 5, 0);
  EXPECT_STREQ(horse.mName, "HO_F");
  FakeRestartNode first(0, 0, 0, 0, 0, -1, 0);
  EXPECT_STREQ(first.mName, "HO_1P");
  // The gap's second checksum starts on a 4-byte boundary of the buffer.
  FakeGapNode gap(5, 6, 2709);
  ASSERT_EQ(gap.Write(buf + 2), 22);
  EXPECT_EQ(U16At(buf + 2), NODE_COMMANDPOINT);
  EXPECT_EQ(U32At(buf + 8), 5u);
  EXPECT_EQ(U16At(buf + 12), 201);
  EXPECT_EQ(U32At(buf + 16), 6u);
  EXPECT_EQ(U16At(buf + 20), 2709);
  FakeKillNode kill(0, 11);
  ASSERT_EQ(kill.Write(buf), 16);
  EXPECT_EQ(U16At(buf + 2), 1);
  EXPECT_EQ(U16At(buf + 4), 0);
  EXPECT_EQ(U32At(buf + 8), 11u);
  EXPECT_EQ(U16At(buf + 12), 152);
}

TEST_F(FakeNodes, RailKindsByTheme) {
  const int32_t expect[3][4] = {{0, 1, 0, 1}, {2, 1, 2, 1}, {0, 2, 0, 2}};
  for (int32_t kind = 13; kind <= 15; kind++)
    for (int32_t theme = 0; theme < 4; theme++)
      EXPECT_EQ(TrigGen_ThemeRailKind(kind, theme), expect[kind - 13][theme]) << kind << " " << theme;
  EXPECT_EQ(TrigGen_ThemeRailKind(3, 1), 3);
  EXPECT_EQ(TrigGen_ThemeRailKind(12, 2), 12);
}

class TrigGen : public LevelBuild {
 protected:
  static std::string Name(uint32_t node) {
    const char* s = Trig_String(Trig_RestartName(node));
    return s ? s : "";
  }
  static CVector Pos(uint32_t node) {
    CVector v{};
    Trig_GetPosition(v, node);
    return v;
  }
  static uint32_t ChecksumAt(uint32_t node) {
    const uint32_t links = Trig_GetLinksPointer(node);
    return (links + 2 + 2u * Trig_LinkCount(links) + 3) & ~3u;
  }
  static uint32_t ChecksumOf(uint32_t node) {
    const uint8_t* w = Trig_Bytes(ChecksumAt(node), 4);
    return w ? U32At(w) : 0;
  }
  // The command list behind a command point's checksum.
  static uint32_t ListOf(uint32_t node) { return ChecksumAt(node) + 4; }
};

TEST_F(TrigGen, SmallParkRestartsRailsGapsAndKills) {
  Put(20, 4, 0, 114);     // player 1's start
  Put(10, 10, 0, 5);      // quarter pipes with a gap between them
  Put(12, 10, 0, 5);
  Put(4, 20, 0, 44);      // two rails end to end
  Put(5, 20, 0, 44);
  Put(16, 16, 0, 84);     // a pit
  ParkMap.mGaps[3] = ParkGap{{10, 12}, {0, 0}, {10, 10}, {0, 2}, {0, 0}, {0, 0}, 23, "Quarter to quarter", 4};
  const GapRow untouched = ParkGapList[2];
  ASSERT_EQ(Editor_GenerateLevel(&g, 1), 1);
  ASSERT_NE(TrigFileData, nullptr);
  ASSERT_EQ(std::memcmp(TrigFileData, "_TRG", 4), 0);
  EXPECT_EQ(U32At(TrigFileData + 4), 2u);
  const uint32_t count = NumNodes;
  // Restarts: the placed start, then player 2 at the centre two columns on.
  EXPECT_EQ(Name(0), "HO_1P");
  EXPECT_EQ(Pos(0).x, ((20 - 12) * 340 + 170) * 4096);
  EXPECT_EQ(Pos(0).z, ((12 - 4) * 340 - 170) * 4096);
  EXPECT_EQ(Name(1), "RE_2P");
  EXPECT_EQ(Pos(1).x, ((14 - 12) * 340 + 170) * 4096);
  EXPECT_EQ(Pos(1).y, (-170 * 5 - 1) * 4096);  // nothing there: level 5
  EXPECT_EQ(Pos(1).z, (0 * 340 - 170) * 4096);
  CSVector angles{};
  ASSERT_TRUE(Trig_RestartAngles(1, angles));
  EXPECT_EQ(angles.y, 2048);  // heading 1
  // One string of three rail points: 2 -> 3 -> 4, the first point's piece
  // gets a trick object, and the last ends the string.
  for (uint32_t n = 2; n <= 4; n++) EXPECT_EQ(Trig_NodeType(n), NODE_RAIL) << n;
  const uint32_t l2 = Trig_GetLinksPointer(2);
  ASSERT_EQ(Trig_LinkCount(l2), 2);
  EXPECT_EQ(Trig_Link(l2, 0), 3);
  const uint16_t trickob = Trig_Link(l2, 1);
  EXPECT_EQ(Trig_NodeType(trickob), NODE_TRICKOB);
  EXPECT_GE(trickob, 5);
  const uint32_t l4 = Trig_GetLinksPointer(4);
  for (uint32_t k = 0; k < Trig_LinkCount(l4); k++) EXPECT_NE(Trig_NodeType(Trig_Link(l4, k)), NODE_RAIL);
  // The last node is the terminator; before it the kill point, linked to
  // node 0, and the gap's two command points.
  EXPECT_EQ(Trig_NodeType(count - 1), NODE_TERMINATOR);
  const uint32_t kill = count - 2;
  EXPECT_EQ(Trig_NodeType(kill), NODE_COMMANDPOINT);
  EXPECT_EQ(Trig_Link(Trig_GetLinksPointer(kill), 0), 0);
  ASSERT_NE(g->mKills, nullptr);
  EXPECT_EQ(ChecksumOf(kill), uint32_t(g->mKills->mItem + 1));
  const uint32_t gap0 = count - 4, gap1 = count - 3;
  const GapPiece* piece = g->mGapPieces;
  ASSERT_NE(piece, nullptr);
  ASSERT_NE(piece->mOther, nullptr);
  EXPECT_EQ(ChecksumOf(gap0), uint32_t(piece->mItem + 1));
  EXPECT_EQ(ChecksumOf(gap1), uint32_t(piece->mOther->mItem + 1));
  uint16_t id = 0;
  ASSERT_TRUE(Trig_ListGapId(ListOf(gap0), &id));
  EXPECT_EQ(id, 2703);
  const uint8_t* end = Trig_Bytes((ListOf(gap0) + 2 + 3) & ~3u, 4);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(U32At(end), uint32_t(piece->mOther->mItem + 1));
  // Trick objects: one a generated model, checksums 1..6, before the gaps.
  for (uint32_t k = 0; k < 6; k++) {
    EXPECT_EQ(Trig_NodeType(gap0 - 6 + k), NODE_TRICKOB);
    EXPECT_EQ(ChecksumOf(gap0 - 6 + k), k + 1);
  }
  // The park's gap list: row 3 from the gap, row 2 as it was.
  EXPECT_EQ(ParkGapList[3].mId, 2703);
  EXPECT_EQ(ParkGapList[3].mFlags, 23);
  EXPECT_EQ(ParkGapList[3].mScore, GapPointValues[4]);
  EXPECT_STREQ(ParkGapList[3].mName, "[Quarter to quarter]");
  EXPECT_STREQ(ParkGapList[2].mName, untouched.mName);
  EXPECT_EQ(ParkGapList[2].mScore, 250);
  EXPECT_EQ(ParkGapList[PARK_GAP_LIST_ROWS].mId, GAP_ID_END);
}

}  // namespace

namespace {

TEST_F(TrigGen, HorseWithoutAStartBeginsWithPlayerTwo) {
  GameMode = GAMEMODE_HORSE;
  Put(3, 3, 0, 116);
  Put(6, 6, 0, 116);
  Put(14, 12, 0, uint16_t(EditorIds.mWallPiece));  // under player 2's default start
  ASSERT_EQ(Editor_GenerateLevel(&g, 1), 1);
  ASSERT_NE(TrigFileData, nullptr);
  EXPECT_EQ(Name(0), "RE_2P");
  EXPECT_EQ(Name(1), "HO_A");
  EXPECT_EQ(Name(2), "HO_B");
  EXPECT_EQ(Pos(1).x, ((3 - 12) * 340 + 170) * 4096);
  // One level above the wall piece.
  const GenModel* wall = LevelGen_ModelAt(g, 14, 12, 0);
  ASSERT_NE(wall, nullptr);
  ASSERT_GT(wall->mSource->mRealHeight, 0);
  EXPECT_EQ(Pos(0).y, (-170 * (wall->mSource->mRealHeight + 1) - 1) * 4096);
  // The reader finds them as the level's restarts.
  Trig_SetupRestartMenu();
  EXPECT_EQ(HorseRestartCount, 2);
}

TEST_F(TrigGen, ANewGeneratorGivesTheHeldRegionBack) {
  g = LevelGen_NewGenerator(0);
  GenerateThemeNumber = -1;
  GridSizeIndex = -1;
  LevelGen_LoadTheme(g, 0, 1, 0);
  int32_t region = -1;
  ASSERT_EQ(LevelGen_BuildLevel(g, &region, 1), 1);
  LevelGen_DeleteGenerator(g);
  g = nullptr;
  // The park built for play while the editor's region is still held.
  ASSERT_EQ(Editor_GenerateLevel(&g, 1), 1);
  int32_t named = 0;
  for (const SpoolRegion& r : SpoolRegions) named += std::strcmp(r.name, "edit") == 0;
  EXPECT_EQ(named, 1);
  EXPECT_EQ(ParkMap.mGeneratedRegion, region);
}

}  // namespace
