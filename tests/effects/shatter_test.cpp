// Breakable faces: cutting faces into pieces, glass shards, whole items,
// the breaking sound, the heap guard, the environment entry and bad faces.
#include <gtest/gtest.h>

#include <set>

#include "game/engine/mem.h"
#include "game/skater/video.h"
#include "game/world/effects.h"
#include "game/world/shatter.h"
#include "tests/effects/effects_fixture.h"

namespace {

using fxtest::Count;
using fxtest::FaceSpec;
using fxtest::Kind;

// Results are read from the global bit lists, ChunkBitList for pieces and GlassBitList for shards.
// A test that counts twice has to empty them with Bit_DeleteTransient in between, or the first
// burst is counted again.
class ShatterTest : public fxtest::EffectsTest {
 protected:
  int Pieces() const { return Count(ChunkBitList); }
  int Shards() const { return Count(GlassBitList); }
  // The faces (by their x = k * 1000) that the live pieces came from.
  static std::set<int> PieceFaces() {
    std::set<int> faces;
    // Positions hold 4096 per unit, so the division gives whole units, and adding 500 rounds to
    // the nearest thousand. A piece at x = 2970 gives 3470 / 1000 = 3, so pieces lying a little to
    // either side of a face's origin still name that face.
    for (CBit* b = ChunkBitList; b != nullptr; b = b->mNext) faces.insert((b->mPos.x / 4096 + 500) / 1000);
    return faces;
  }
  // A seed whose first Utils_Rand(9) gives t.
  static uint32_t SeedForCut(int32_t t) {
    // The search uses up the draw it tests, so the caller must seed again with the returned value
    // before the code under test draws. There is no upper bound: t has to be within 0 to 8 or the
    // loop does not end.
    for (uint32_t s = 1;; ++s) {
      Utils_SeedRand(s);
      if (Utils_Rand(9) == t) return s;
    }
  }
};

// Squared length of the cross product of two edges, which is four times the squared area. It is
// exactly 0 when the corners lie on one line, so no tolerance or square root is needed. Corners
// (0,0,0), (100,0,0), (0,-60,0) give z = -6000 and a result of 36000000.
int64_t Area2(const CChunkBit* c) {
  const CSVector& a = c->mLocal[0];
  const CSVector& b = c->mLocal[1];
  const CSVector& d = c->mLocal[2];
  const int64_t e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {d.x - a.x, d.y - a.y, d.z - a.z};
  const int64_t x = e1[1] * e2[2] - e1[2] * e2[1], y = e1[2] * e2[0] - e1[0] * e2[2], z = e1[0] * e2[1] - e1[1] * e2[0];
  return x * x + y * y + z * z;
}

TEST_F(ShatterTest, AnItemThatDoesNotBreakWholeIsLeftAloneWithoutAFace) {
  const int32_t region = LoadFile(fxtest::FacesFile({fxtest::FacesModel({{}, {Kind::Glass}}, 0, 0xF00D0001u)}));
  CItem* item = Item(region, 0);
  // The model has no MODEL_SHATTERS_WHOLE flag, so asking for the whole item does nothing, whether
  // the item is given directly or found by its checksum.
  Exp_ShatterEnvItem(item, nullptr, EXP_SHATTER_WHOLE);
  Exp_ShatterEnvItemByNode(0xF00D0001u, EXP_SHATTER_WHOLE);
  EXPECT_EQ(Pieces() + Shards(), 0);
  EXPECT_EQ(Second(Face(item, 0)), 0x0008);
  EXPECT_EQ(item->mItemFlags & ITEM_HIDDEN_VIEW0, 0);
  // Given a face, only that face breaks, and loses its draw bits.
  Exp_ShatterEnvItem(item, Face(item, 1), 0);
  EXPECT_EQ(Shards(), 30);
  EXPECT_EQ(Second(Face(item, 1)), SHATTER_BROKEN);
  EXPECT_EQ(Flags(Face(item, 1)) & 0x01C0, 0);
  EXPECT_EQ(Second(Face(item, 0)), 0x0008);
  EXPECT_EQ(item->mItemFlags & ITEM_HIDDEN_VIEW0, 0);
}

TEST_F(ShatterTest, ADepthOneCutGivesTwoPiecesAndAnEndCutOneOfZeroArea) {
  // With a zero normal the corners are not pushed out of the plane, so a piece cut to no width
  // keeps an area of exactly 0. The centre lies well off the face, away from where the pieces
  // start.
  ShatterNormal = CSVector{};
  ShatterCentre = Units(-500, -500, -500);
  const CVector p0 = Units(0, 0, 0), p1 = Units(100, 0, 0), p2 = Units(0, -60, 0);
  const ShatterUV uv[3] = {{0, 0}, {16, 0}, {0, 16}};
  // The cut is drawn from 0 to 8. Both ends put it on a corner, which leaves one of the two pieces
  // flat, while 4 cuts in the middle and gives two real triangles.
  for (int32_t t : {0, 8, 4}) {
    SCOPED_TRACE(t);
    Utils_SeedRand(SeedForCut(t));
    // The texture record is made on the first pass and reused afterwards, as is the depth 0 call
    // after the loop.
    Shatter_SplitFace(p0, p1, p2, uv[0], uv[1], uv[2], 0, 1, records.empty() ? Record(0, 0, 16, 16) : records[0]);
    ASSERT_EQ(Pieces(), 2);
    int flat = 0;
    for (CBit* b = ChunkBitList; b != nullptr; b = b->mNext) flat += Area2(static_cast<CChunkBit*>(b)) == 0;
    EXPECT_EQ(flat, t == 4 ? 0 : 1);
    Bit_DeleteTransient();
  }
  // Depth 0 is one piece.
  Shatter_SplitFace(p0, p1, p2, uv[0], uv[1], uv[2], 0, 0, records[0]);
  EXPECT_EQ(Pieces(), 1);
}

TEST_F(ShatterTest, APieceCarriesTheFacesTextureColourAndWindow) {
  ShatterNormal = CSVector{0, 0, 4096};
  ShatterCentre = CVector{};
  ShatterColour[0] = 90, ShatterColour[1] = 60, ShatterColour[2] = 30;
  ShatterPalette = 0x1234, ShatterPage = 0x0101;
  TextureRecord* t = Record(0, 0, 16, 16);
  Shatter_SplitFace(Units(30, 0, 0), Units(60, 0, 0), Units(30, -30, 0), {1, 2}, {3, 4}, {5, 6}, 0xE2001234u, 0, t);
  ASSERT_EQ(Pieces(), 1);
  auto* p = static_cast<CShatterBit*>(ChunkBitList);
  EXPECT_EQ(p->mTexture, t);
  EXPECT_EQ(p->mTexWindow, 0xE2001234u);
  // Each word packs v above u in its low half: (1, 2) becomes 0x0201. The upper half of the first
  // word carries the palette and that of the second the page.
  EXPECT_EQ(p->mUV0, 0x12340201u);
  EXPECT_EQ(p->mUV1, 0x01010403u);
  EXPECT_EQ(p->mUV2, 0x0605u);
  // Red is the lowest byte: 90, 60, 30 are 0x5A, 0x3C, 0x1E. The top byte is masked off because it
  // is not part of the colour.
  EXPECT_EQ(p->mFaceColour[0] & 0xFFFFFF, 0x1E3C5Au);
  // Centred on its corners' mean (40, -10, 0); corners moved along the normal
  // by a 16-bit product: -8 to 7 units.
  EXPECT_EQ(p->mPos.x, Units(40, 0, 0).x);
  EXPECT_EQ(p->mPos.y, Units(0, -10, 0).y);
  EXPECT_EQ(p->mLocal[0].x, -10);
  EXPECT_EQ(p->mLocal[1].x, 20);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(p->mLocal[k].z >= -8 && p->mLocal[k].z <= 7) << p->mLocal[k].z;
  // Launched away from the centre and upwards, never downwards, tumbling
  // about one axis, for 45 to 74 frames.
  EXPECT_LE(p->mVel.y, 0);
  // The inequality of the two tests is an exclusive or: exactly one of the x and y spins is zero.
  EXPECT_TRUE((p->mSpin.x == 0) != (p->mSpin.y == 0));
  EXPECT_TRUE(p->mLifetime >= 45 && p->mLifetime < 75);
  int frames = 0;
  // The limit of 100 keeps a piece that fails to die from hanging the test.
  while (!p->mDead && frames < 100) {
    const CVector before = p->mPos, vel = p->mVel;
    p->Update();
    ++frames;
    if (!p->mDead) {
      // The move uses the velocity from before this frame's gravity, so the order inside Update
      // matters. Positive y is down, and 20500 is about 5 units per frame added each time. The
      // frame in which the piece dies is left out.
      EXPECT_EQ(p->mPos.y, before.y + vel.y);
      EXPECT_EQ(p->mVel.y, vel.y + 20500);
    }
  }
  // One frame more than the lifetime range at both ends: 45 gives 46 updates and 74 gives 75.
  EXPECT_TRUE(frames >= 46 && frames <= 75) << frames;
}

TEST_F(ShatterTest, APieceStartingOnTheCentreDiesAtOnce) {
  ShatterCentre = Units(7, 8, 9);
  const CSVector local[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
  auto* p = new CShatterBit(local, Units(7, 8, 9));
  // On the centre the offset is zero and gives no direction to launch along. One unit away in x is
  // enough for the next piece to live.
  EXPECT_TRUE(p->mDead);
  auto* q = new CShatterBit(local, Units(8, 8, 9));
  EXPECT_FALSE(q->mDead);
}

TEST_F(ShatterTest, AWholeItemSpawnsForItsFirstSixBreakingFacesOnly) {
  // Faces 0, 1 glass, 2 not breakable, 3..10 textured, 11 glass.
  std::vector<FaceSpec> faces = {{Kind::Glass}, {Kind::Glass}, {Kind::Textured, 0}};
  for (int i = 0; i < 8; ++i) faces.push_back({Kind::Textured});
  faces.push_back({Kind::Glass});
  const int32_t region = LoadFile(fxtest::FacesFile({fxtest::FacesModel(faces, MODEL_SHATTERS_WHOLE, 0xF00D0002u)}));
  CItem* item = Item(region, 0);
  // The limit of six is used up by the textured faces 3 to 8. Glass faces 0 and 1 spawn before
  // that without counting towards it, 30 shards each. Faces 9, 10 and the glass face 11 come too
  // late and spawn nothing, yet are still marked broken below.
  EXPECT_EQ(Shatter_ShatterItem(item, 1, 1), 1);
  EXPECT_EQ(Shards(), 60);
  EXPECT_EQ(PieceFaces(), (std::set<int>{3, 4, 5, 6, 7, 8}));
  // Every breakable face is broken and undrawn, the others untouched.
  for (uint32_t k = 0; k < faces.size(); ++k) {
    SCOPED_TRACE(k);
    if (k == 2) {
      EXPECT_EQ(Second(Face(item, k)), 0);
      EXPECT_NE(Flags(Face(item, k)) & 0x00C0, 0);
    } else {
      EXPECT_EQ(Second(Face(item, k)), SHATTER_BROKEN);
      EXPECT_EQ(Flags(Face(item, k)) & 0x01C0, 0);
    }
  }
  EXPECT_EQ(item->mItemFlags & ITEM_HIDDEN_VIEW0, ITEM_HIDDEN_VIEW0);
  // Broken faces do not break again.
  Bit_DeleteTransient();
  // The return value tells whether anything broke. With each breakable face already marked
  // SHATTER_BROKEN, a second call finds nothing to do and returns 0.
  EXPECT_EQ(Shatter_ShatterItem(item, 1, 1), 0);
  EXPECT_EQ(Pieces() + Shards(), 0);
}

TEST_F(ShatterTest, TwoWindowsInOneFramePlayOneSound) {
  const psxw::Model a = fxtest::FacesModel({{Kind::Glass}, {}}, MODEL_SHATTERS_WHOLE, 0xF00D0003u);
  const psxw::Model b = fxtest::FacesModel({{Kind::Glass}}, MODEL_SHATTERS_WHOLE, 0xF00D0004u);
  LoadFile(fxtest::FacesFile({a, b}));
  Exp_ShatterEnvItemByNode(0xF00D0003u, EXP_SHATTER_WHOLE);
  Exp_ShatterEnvItemByNode(0xF00D0004u, EXP_SHATTER_WHOLE);
  EXPECT_EQ(Shards(), 60);
  // The breaks only request the sound and Shatter_Update plays it. The second update shows that
  // the first one used the request up.
  Shatter_Update();
  Shatter_Update();
  EXPECT_EQ(fxtest::Played(), (std::vector<int>{SHATTER_SOUND}));
}

TEST_F(ShatterTest, WithTheHeapNearlyFullFacesBreakAndNothingSpawns) {
  const int32_t region = LoadFile(fxtest::FacesFile(
      {fxtest::FacesModel({{Kind::Glass}, {}, {Kind::Untextured}}, MODEL_SHATTERS_WHOLE, 0xF00D0005u)}));
  CItem* item = Item(region, 0);
  // Set after the load, because Mem_Alloc and Mem_Free update this flag from the used bytes and
  // could clear it again.
  HeapNearlyFull = 1;
  EXPECT_EQ(Shatter_ShatterItem(item, 1, 1), 1);
  EXPECT_EQ(Pieces() + Shards(), 0);
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(Second(Face(item, k)), SHATTER_BROKEN);
  EXPECT_EQ(Flags(Face(item, 0)) & 0x01C0, 0);
  EXPECT_EQ(item->mItemFlags & ITEM_HIDDEN_VIEW0, ITEM_HIDDEN_VIEW0);
  Shatter_Update();
  EXPECT_TRUE(fxtest::Played().empty());
}

TEST_F(ShatterTest, ShardsSpreadOverTheFaceAndFallToTheFloorBelow) {
  const int32_t region =
      LoadFile(fxtest::FacesFile({fxtest::FacesModel({{Kind::Untextured, 0x0008, 0x8040C0}}, 0, 0xF00D0006u)}));
  CItem* item = Item(region, 0);
  // The result 2 stands for a burst into shards, 1 for a face broken in another way and 0 for a
  // face left alone. The colour 0x8040C0 is stored with red lowest, hence 0xC0, 0x40, 0x80 in
  // ShatterColour.
  EXPECT_EQ(Shatter_ShatterFace(item, Face(item, 0), 0, 1, 1, 1), 2);
  EXPECT_EQ(ShatterColour[0], 0xC0);
  EXPECT_EQ(ShatterColour[1], 0x40);
  EXPECT_EQ(ShatterColour[2], 0x80);
  ASSERT_EQ(Shards(), 30);
  for (CBit* b = GlassBitList; b != nullptr; b = b->mNext) {
    auto* g = static_cast<CGlassBit*>(b);
    // Nothing below in this world: no floor.
    EXPECT_EQ(g->mFloor, 0x7FFFFFFF);
    EXPECT_EQ(g->mBaseColour[0], 0xC0 >> 2);
  }
  EXPECT_EQ(ShatterSoundPending, 1u);
}

TEST_F(ShatterTest, WhileAReplayFastForwardsFacesBreakButNoShardsFly) {
  const int32_t region =
      LoadFile(fxtest::FacesFile({fxtest::FacesModel({{Kind::Untextured, 0x0008, 0x8040C0}}, 0, 0xF00D0016u)}));
  CItem* item = Item(region, 0);
  VideoFastForwarding = 1;
  const int32_t r = Shatter_ShatterFace(item, Face(item, 0), 0, 1, 1, 1);
  // Put back before the checks so that the setting cannot leak into later tests. The result is
  // still 2, as with shards, so callers see no difference during a fast forward.
  VideoFastForwarding = 0;
  EXPECT_EQ(r, 2);
  EXPECT_EQ(Second(Face(item, 0)), SHATTER_BROKEN);
  EXPECT_EQ(Shards(), 0);
}

TEST_F(ShatterTest, OnlyBreakableSkipsOtherFacesAndWithoutSpawnNothingFlies) {
  const int32_t region = LoadFile(
      fxtest::FacesFile({fxtest::FacesModel({{Kind::Textured, 0}, {Kind::Glass}, {Kind::Textured}}, 0, 0xF00D0007u)}));
  CItem* item = Item(region, 0);
  // The third argument limits the call to faces marked breakable, the fourth makes it mark the
  // face as broken, and the last lets pieces or shards spawn. Face 0 has no breakable mark, so it
  // is refused here and accepted once the third argument is 0.
  EXPECT_EQ(Shatter_ShatterFace(item, Face(item, 0), 1, 1, 1, 1), 0);
  EXPECT_EQ(Shatter_ShatterFace(item, Face(item, 1), 1, 1, 1, 0), 1);
  EXPECT_EQ(Shatter_ShatterFace(item, Face(item, 2), 1, 1, 1, 0), 1);
  EXPECT_EQ(Pieces() + Shards(), 0);
  EXPECT_EQ(Flags(Face(item, 1)) & 0x01C0, 0);
  EXPECT_EQ(Flags(Face(item, 2)) & 0x01C0, 0);
  // Not only breakable: any face breaks, its flags untouched.
  EXPECT_EQ(Shatter_ShatterFace(item, Face(item, 0), 0, 0, 1, 1), 1);
  EXPECT_GE(Pieces(), 2);
  EXPECT_EQ(Second(Face(item, 0)), 0);
}

TEST_F(ShatterTest, ATexturedFaceWithoutItsTextureRecordBurstsIntoShards) {
  const int32_t region = LoadFile(fxtest::FacesFile({fxtest::FacesModel({{}}, 0, 0xF00D0008u)}));
  CItem* item = Item(region, 0);
  uint8_t* face = Face(item, 0);
  // Clears the face's reference to its texture record. Pieces need that record, so the face falls
  // back to shards and returns 2 instead of 1.
  std::memset(face + 16, 0, 4);
  EXPECT_EQ(Shatter_ShatterFace(item, face, 1, 1, 1, 1), 2);
  EXPECT_EQ(Pieces(), 0);
  EXPECT_EQ(Shards(), 30);
}

TEST_F(ShatterTest, AFaceNamingRecordsItsModelLacksIsReportedAndLeftAlone) {
  struct Case {
    const char* what;
    int byte;
    uint8_t value;
  };
  for (const Case& c : {Case{"corner", 6, 200}, Case{"normal offset", 13, 0x40}, Case{"gouraud colour", 0, 0}}) {
    SCOPED_TRACE(c.what);
    const int32_t region = LoadFile(fxtest::FacesFile({fxtest::FacesModel({{Kind::Glass}}, 0, 0xF00D0010u)}));
    CItem* item = Item(region, 0);
    uint8_t* face = Face(item, 0);
    // Byte 0 is not patched itself: it selects the case that needs two bytes changed together.
    if (c.byte == 0) {
      face[1] |= 0x08;   // gouraud, colour indices 0x80 and up of a model without a colour table
      face[8] = 0x80;
    } else {
      face[c.byte] = c.value;
    }
    // Read after the face has been altered, so the comparison shows only what the call did. The
    // face must be checked before any flag is written.
    const uint16_t flags = Flags(face);
    // Without this, the message from an earlier case would satisfy the check in a later one.
    DebugCapture::Lines().clear();
    EXPECT_EQ(Shatter_ShatterFace(item, face, 1, 1, 1, 1), 0);
    EXPECT_TRUE(Saw("Bad face sent to Shatter_ShatterFace"));
    EXPECT_EQ(Shards(), 0);
    EXPECT_EQ(Flags(face), flags);
    EXPECT_EQ(Second(face), 0x0008);
    // Each pass loads a model with the same checksum, so the region, the item list and the
    // environment slots are emptied to start the next one from nothing.
    ClearRegion(region, 1, 0);
    EnviroItemList = nullptr;
    EnviroSlots[0] = EnviroSlots[1] = -1;
  }
}

TEST_F(ShatterTest, OnlyLoadedEnvironmentItemsBreakThroughTheEntry) {
  const psxw::File file = fxtest::FacesFile({fxtest::FacesModel({{Kind::Glass}}, MODEL_SHATTERS_WHOLE, 0xF00D0011u)});
  // Not an environment: not in the list, left alone.
  const int32_t loose = LoadFile(file, false);
  Exp_ShatterEnvItem(Item(loose, 0), nullptr, EXP_SHATTER_WHOLE);
  EXPECT_EQ(Shards(), 0);
  EXPECT_EQ(Second(Face(Item(loose, 0), 0)), 0x0008);
  // An environment item whose region is spooling out.
  const int32_t region = LoadFile(file);
  CItem* item = Item(region, 0);
  SpoolRegions[region].state = SPOOL_STATE_LOADING;
  Exp_ShatterEnvItem(item, nullptr, EXP_SHATTER_WHOLE);
  EXPECT_TRUE(Saw("Eh? Env item spooled out??"));
  EXPECT_EQ(Shards(), 0);
  SpoolRegions[region].state = SPOOL_STATE_PROCESSED;
  // Another value than the whole-item one leaves it alone too.
  Exp_ShatterEnvItem(item, nullptr, 5);
  EXPECT_EQ(Shards(), 0);
  // The same item breaks as soon as its region is processed and the value is right, which shows
  // that the refused calls above left it unchanged.
  Exp_ShatterEnvItem(item, nullptr, EXP_SHATTER_WHOLE);
  EXPECT_EQ(Shards(), 30);
}

}  // namespace
