// Texture scroll and wobble of listed faces, colour pulses between keys, the
// checks on bad references and counts; hook points and the 3D icon.
#include "game/engine/anim.h"
#include "game/engine/icon3d.h"
#include "game/engine/m3d.h"
#include "game/engine/wibble.h"
#include "tests/animation/anim_fixture.h"

namespace {

class Wibble : public AnimFixture {
 protected:
  void SetUp() override {
    AnimFixture::SetUp();
    M3dRenderState.prevTick = M3dRenderState.curTick = 0;
    M3dWibblePhase = 0;
  }
  static psxw::Chunk Raw(uint32_t tag, const std::vector<uint8_t>& b) { return {tag, b}; }
  static void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  }
  static void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
  }
  // One entry over the first n faces of item 0: corners (10, 20), wibble bytes w.
  static std::vector<uint8_t> WibblePacket(int16_t uSpeed, int16_t vSpeed, int32_t wibbleSpeed, uint32_t n,
                                           uint8_t wu = 0, uint8_t wv = 0, uint32_t ref = 12) {
    std::vector<uint8_t> b;
    Put32(b, ref);
    Put16(b, uint16_t(uSpeed));
    Put16(b, uint16_t(vSpeed));
    Put32(b, uint32_t(wibbleSpeed));
    Put16(b, n);
    Put16(b, 0);
    for (uint32_t f = 0; f < n; f++)
      for (int c = 0; c < 4; c++) b.insert(b.end(), {uint8_t(10 + c), uint8_t(20 + c), wu, wv});
    Put32(b, 0);
    return b;
  }
  int32_t LoadWith(std::vector<psxw::Chunk> chunks, uint16_t faceFlags = 0x00A1) {
    psxw::File f = Small(0x51000001u);
    for (psxw::Face& face : f.models[0].faces) face.flags = faceFlags;
    f.chunks = std::move(chunks);
    return Load("wib", f);
  }
  static const uint8_t* Face(int32_t region, uint32_t k) {
    const uint8_t* m = Spool_ModelAt(region, 0);
    const uint8_t* face = m + 28 + 8 * ((m[2] | m[3] << 8) + (m[4] | m[5] << 8));
    for (uint32_t i = 0; i < k; i++) face += face[2] | face[3] << 8;
    return face;
  }
};

TEST_F(Wibble, ScrollMovesTheUBytes) {
  const int32_t r = LoadWith({Raw(psxw::TAG_WIBBLE, WibblePacket(4096, -8192, 0, 2))});
  ASSERT_GE(r, 0);
  M3dRenderState.curTick = 10;  // 10 texels right, 20 up
  M3d_UpdateTextureWibble(r);
  for (uint32_t k = 0; k < 2; k++) {
    const uint8_t* f = Face(r, k);
    for (int c = 0; c < 4; c++) {
      EXPECT_EQ(f[20 + 2 * c], 10 + c + 10) << "face " << k << " corner " << c;
      EXPECT_EQ(f[21 + 2 * c], uint8_t(20 + c - 20)) << "face " << k << " corner " << c;
    }
  }
  // The third face is not listed.
  EXPECT_EQ(Face(r, 2)[20], 0);
  EXPECT_FALSE(Saw("Scrolling a non-tiled texture"));
}

TEST_F(Wibble, WobbleOffsetsComeFromTheTable) {
  const uint8_t none[4] = {0, 0, 0x05, 0x00};
  EXPECT_EQ(M3d_GetWibbleOffsetA(none), 0) << "amplitude 0";
  M3dWibblePhase = 7;
  const uint8_t corner[4] = {0, 0, 0x35, 0x21};
  EXPECT_EQ(M3d_GetWibbleOffsetA(corner), WibbleTable[3][(7 + 20) & 63]);
  EXPECT_EQ(M3d_GetWibbleOffsetB(corner), WibbleTable[2][(7 + 4) & 63]);
}

TEST_F(Wibble, CulledItemAndBadFacesAreLeftAlone) {
  const int32_t r = LoadWith({Raw(psxw::TAG_WIBBLE, WibblePacket(4096, 0, 0, 8))});
  ASSERT_GE(r, 0);
  SpoolRegions[r].items[0].mItemFlags |= ITEM_CULLED;
  M3dRenderState.curTick = 10;
  M3d_UpdateTextureWibble(r);
  EXPECT_EQ(Face(r, 0)[20], 0);
  SpoolRegions[r].items[0].mItemFlags &= uint16_t(~ITEM_CULLED);
  // More faces than the model has: only its own are written.
  M3d_UpdateTextureWibble(r);
  EXPECT_TRUE(Saw("Texture wibble of 8 faces on a model of 6"));
  EXPECT_EQ(Face(r, 5)[20], 20);
}

TEST_F(Wibble, UntexturedFacesAreNotWritten) {
  const int32_t r = LoadWith({Raw(psxw::TAG_WIBBLE, WibblePacket(4096, 0, 0, 1))}, 0x0000);
  ASSERT_GE(r, 0);
  std::vector<uint8_t> before(Face(r, 1), Face(r, 1) + 16);
  M3dRenderState.curTick = 10;
  M3d_UpdateTextureWibble(r);
  EXPECT_TRUE(Saw("Wibbling a non-textured face"));
  EXPECT_EQ(std::vector<uint8_t>(Face(r, 1), Face(r, 1) + 16), before) << "the next face was overwritten";
}

TEST_F(Wibble, BadItemReferenceIsSkipped) {
  const int32_t r = LoadWith({Raw(psxw::TAG_WIBBLE, WibblePacket(4096, 0, 0, 1))});
  ASSERT_GE(r, 0);
  uint8_t* ref = SpoolRegions[r].textureWibble;
  ref[0] = 12 + 36;  // item 1 of a one-item file
  M3dRenderState.curTick = 10;
  M3d_UpdateTextureWibble(r);
  EXPECT_TRUE(Saw("Bad item reference 48 in texture-wibble packet"));
  EXPECT_EQ(Face(r, 0)[20], 0);
}

class Pulse : public Wibble {
 protected:
  // Records: index, key count, key, time, then keys {r, g, b, interval}.
  int32_t LoadPulse(const std::vector<uint8_t>& records, uint32_t colours = 4) {
    std::vector<uint32_t> table(colours, 0x00112233u);
    return LoadWith({psxw::ColourChunk(table), Raw(psxw::TAG_PULSE, records)});
  }
  static const uint8_t* Entry(int32_t r, int k) { return SpoolRegions[r].colours + 4 * k; }
};

TEST_F(Pulse, BetweenTwoKeys) {
  const int32_t r = LoadPulse({2, 2, 0, 0, 200, 100, 0, 10, 40, 20, 240, 20});
  ASSERT_GE(r, 0);
  M3dRenderState.prevTick = 100;
  M3dRenderState.curTick = 125;
  M3d_UpdateColourPulse(r);
  const uint8_t* rec = SpoolRegions[r].colourPulse;
  EXPECT_EQ(rec[2], 1);
  EXPECT_EQ(rec[3], 15);
  const uint8_t* e = Entry(r, 2);
  // Key 1 + (key 0 - key 1) * 15 / 20.
  EXPECT_NEAR(e[0], 40 + (200 - 40) * 15 / 20, 1);
  EXPECT_NEAR(e[1], 20 + (100 - 20) * 15 / 20, 1);
  EXPECT_NEAR(e[2], 240 + (0 - 240) * 15 / 20, 1);
  EXPECT_EQ(e[3], 0);
  EXPECT_EQ(Entry(r, 1)[0], 0x33) << "other entries untouched";
  // A second view in the same tick does not move it.
  M3dRenderState.prevTick = 125;
  M3d_UpdateColourPulse(r);
  EXPECT_EQ(rec[3], 15);
  // The counter went backwards (a level start): one tick.
  M3dRenderState.curTick = 3;
  M3d_UpdateColourPulse(r);
  EXPECT_EQ(rec[3], 16);
}

TEST_F(Pulse, BadRecordsAreSkipped) {
  // No keys; an index past a 4-entry table; all intervals 0 (would never settle).
  const int32_t r = LoadPulse({1, 0, 0, 0, 9, 1, 0, 0, 1, 2, 3, 5, 0, 2, 0, 0, 50, 50, 50, 0, 60, 60, 60, 0});
  ASSERT_GE(r, 0);
  M3dRenderState.prevTick = 0;
  M3dRenderState.curTick = 1000000;
  M3d_UpdateColourPulse(r);
  EXPECT_TRUE(Saw("Zero list length"));
  EXPECT_TRUE(Saw("Colour pulse of entry 9 beyond a table of 4"));
  EXPECT_TRUE(Saw("Zero interval"));
  EXPECT_EQ(Entry(r, 1)[0], 0x33);
  EXPECT_LE(SpoolRegions[r].colourPulse[4 + 8 + 3], 1);
}

TEST_F(Pulse, WithoutAColourTableNothingIsWritten) {
  const int32_t r = LoadWith({Raw(psxw::TAG_PULSE, {0, 1, 0, 0, 1, 2, 3, 4})});
  ASSERT_GE(r, 0);
  M3dRenderState.curTick = 5;
  M3d_UpdateColourPulse(r);
  EXPECT_TRUE(Saw("Pulsing a non-existent colour table"));
  M3d_UpdateColourPulse(-1);
  M3d_UpdateColourPulse(255);
}

using Hooks = AnimFixture;

TEST_F(Hooks, HookFollowsThePartOneSixteenthOfTheWay) {
  const int32_t r = Load("animdemo", animw::DemoRawFile());
  ASSERT_GE(r, 0);
  CSuper* s = NewSuper(r, 0, 8);
  s->mPos = {1000 << 12, 0, 2000 << 12};
  M3d_BuildObjectMatrix(s);
  static uint8_t table[4 + 2 * sizeof(HookPoint)];
  const HookPoint hooks[2] = {{0, 0, 0, 0}, {16, 0, 0, 1}};
  std::memcpy(table + 4, hooks, sizeof hooks);
  M3dUtils_SetRegionHooks(s, table);
  int16_t a, x, y;
  animw::DemoArm(8, &a, &x, &y);
  int32_t out[3];
  M3dUtils_GetHookPos(out, s, 1);
  const CompactTransform* pose = Decomp_GetAnimTransform(s);
  // The hook's world point, in whole units: object position + the part's
  // transform of the point through the object's near-identity matrix.
  const int32_t wx = 1000 + ((pose[1].m[0][0] * 16) >> 12) + x;
  EXPECT_NEAR(out[0], (1000 << 12) + (((wx << 12) - (1000 << 12)) >> 4), 2 << 12);
  EXPECT_GT(out[0], 1000 << 12);
  // Mirrored: x goes the other way; the matrix is put back.
  const MatrixRecord before = s->mObjectMatrix;
  s->mMirrorFlags = 2;
  int32_t mirrored[3];
  M3dUtils_GetHookPos(mirrored, s, 1);
  EXPECT_LT(mirrored[0], 1000 << 12);
  EXPECT_EQ(std::memcmp(&before, &s->mObjectMatrix, sizeof before), 0);
  // A bad part number is reported and leaves the object's position.
  HookPoint bad{0, 0, 0, 5};
  M3dUtils_GetDynamicHookPosition(out, s, &bad);
  EXPECT_TRUE(Saw("Bad part number sent to M3dUtils_GetDynamicHookPosition"));
  EXPECT_EQ(out[0], 1000 << 12);
}

TEST(Geometry, SmallCases) {
  int32_t v[3] = {0, 0, 0};
  M3dUtils_NormaliseVector(v);
  EXPECT_EQ(v[0], 4096);
  int32_t w[3] = {100000, 0, 0};
  M3dUtils_NormaliseVector(w);
  EXPECT_EQ(w[0], 4096);
  const int16_t id[3][3] = {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}};
  int16_t angles[3] = {1, 1, 1};
  M3dUtils_MatrixToAngles(angles, id);
  EXPECT_EQ(angles[0], 0);
  EXPECT_EQ(angles[1], 0);
  EXPECT_EQ(angles[2], 0);
  // Parallel segments: both parameters 4096 at the far ends.
  const int32_t a0[3] = {0, 0, 0}, a1[3] = {100 << 12, 0, 0};
  const int32_t b0[3] = {0, 10 << 12, 0}, b1[3] = {100 << 12, 10 << 12, 0};
  int32_t p1[3], p2[3], t1 = 0, t2 = 0;
  EXPECT_EQ(M3dUtils_CollideRailLine(a0, a1, b0, b1, p1, &t1, p2, &t2), 10);
  EXPECT_EQ(t1, 4096);
  EXPECT_EQ(t2, 4096);
  EXPECT_EQ(p1[0], a1[0]);
  EXPECT_EQ(p2[1], b1[1]);
  // Crossing segments meet halfway along each.
  const int32_t c0[3] = {50 << 12, -50 << 12, 5 << 12}, c1[3] = {50 << 12, 50 << 12, 5 << 12};
  EXPECT_EQ(M3dUtils_CollideRailLine(a0, a1, c0, c1, p1, &t1, p2, &t2), 5);
  EXPECT_NEAR(t1, 2048, 8);
  EXPECT_NEAR(t2, 2048, 8);
}

TEST_F(Wibble, IconStandsBelowTheCameraAxis) {
  psxw::File f = Small(0x51000002u);
  f.models[0].checksum = ICON3D_MODEL_CHECKSUM;
  ASSERT_GE(Load("items", f), 0);
  CIcon3d* icon = new CIcon3d(0, 0);
  EXPECT_EQ(icon->mPos.y, -0x14000);
  EXPECT_EQ(icon->mAngles.x, 384);
  EXPECT_EQ(icon->mScale[1], 1024);
  EXPECT_TRUE(icon->mItemFlags & ITEM_SCALED);
  EXPECT_EQ(icon->mRegion, uint8_t(Spool_FindRegion("items")));
  EXPECT_EQ(icon->mModelIndex, 0);
  delete icon;
}

}  // namespace

namespace {

using PartWalk = AnimFixture;

TEST_F(PartWalk, AnimateSuperFillsTheTweenTransforms) {
  const int32_t r = Load("animdemo", animw::DemoRawFile());
  ASSERT_GE(r, 0);
  CSuper* s = NewSuper(r, 0, 6);
  s->mItemFlags |= ITEM_TWEENED;
  // u16 spare, u16 count, then {part, parent part, 6 spare, parent entry}.
  static uint8_t list[4 + 2 * 12] = {0, 0, 2, 0, 0, 0, 0, 0};
  list[4 + 12] = 1;  // entry 1: part 1, parent part 0
  Ob_AnimateSuper(s, list);
  ASSERT_NE(s->mTweenTransforms, nullptr);
  EXPECT_EQ(s->mPartList, static_cast<void*>(list));
  EXPECT_EQ(list[4 + 10], 0);       // part 0's parent is entry 0
  EXPECT_EQ(list[4 + 12 + 10], 0);  // part 1's parent is entry 0
  const CompactTransform* pose = Decomp_GetAnimTransform(s);
  EXPECT_EQ(std::memcmp(&s->mTweenTransforms[1], &pose[1], sizeof(CompactTransform)), 0);
  // The object's matrix was built from its angles and position.
  EXPECT_EQ(s->mObjectMatrix.t[0], 0);
  // With an offset in the tween part table the part moves by it.
  int16_t* e = static_cast<int16_t*>(s->mTweenPartTable) + 6;
  e[3] = 160;
  Ob_AnimateSuper(s, list);
  EXPECT_NEAR(s->mTweenTransforms[1].t[0], pose[1].t[0] + 160, 2);
  M3dUtils_FreeTweenBuffer(s);
  EXPECT_EQ(s->mTweenTransforms, nullptr);
}

}  // namespace
