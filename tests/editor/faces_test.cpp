// Wall faces of source models, the faces a neighbour covers, the outline
// clipping behind it and the models written with the park lights.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorPieces2.h"
#include "game/editor/FaceRemoval.h"
#include "game/editor/GenObjs.h"
#include "game/engine/mem.h"
#include "tests/editor/editor_fixture.h"
#include "tests/engine_basics/report_capture.h"
#include "tools/content/psx_writer.h"

namespace {

// A box as every model is drawn: each face seen from outside.
std::vector<uint8_t> ParkBox(int16_t w, int16_t h, int16_t d) {
  return psxw::ModelBytes(psxw::BoxModel(0, int16_t(-h), int16_t(-d), w, 0, 0, 0x808080, -1, 0));
}

class Faces : public EditorFixture {
 protected:
  std::vector<uint8_t*> blocks;
  std::vector<SourceRecord*> records;
  void SetUp() override {
    EditorFixture::SetUp();
    FaceRemoval_AllocBuffer();
    GenObjs_ResetFaceBlocks(1);
    GenObjs_AllocThemeBuffers();
  }
  void TearDown() override {
    for (uint8_t* b : blocks) Mem_Free(b);
    for (SourceRecord* r : records) Editor_FreeZeroed(r);
    GenObjs_FreeThemeBuffers();
    GenObjs_FreeFaceBlocks();
    FaceRemoval_FreeBuffer();
    EditorFixture::TearDown();
  }
  // A source record of id 5 (an ordinary piece) with that box.
  SourceRecord* Source(int16_t w, int16_t h, int16_t d, int32_t id = 5) {
    const std::vector<uint8_t> bytes = ParkBox(w, h, d);
    uint8_t* b = static_cast<uint8_t*>(Mem_Alloc(uint32_t(bytes.size()), 1, 1));
    std::memcpy(b, bytes.data(), bytes.size());
    blocks.push_back(b);
    SourceRecord* r = static_cast<SourceRecord*>(Editor_NewZeroed(sizeof(SourceRecord)));
    GenObjs_BuildModelFaces(r, b, id);
    records.push_back(r);
    return r;
  }
  static GenModel* At(SourceRecord* r, int32_t x, int32_t y, int32_t z) {
    GenModel* m = GenObjs_NewModel(r, 0);
    m->mX = int16_t(x);
    m->mY = int16_t(y);
    m->mZ = int16_t(z);
    return m;
  }
  // Compares every face pair of a model and its neighbour n across the given
  // side, as the neighbour list does: n's wall looking back at a first.
  static void Trim(GenModel* a, GenModel* n, int32_t side) {
    for (GenFace* f1 = n->mFaces; f1; f1 = f1->mNext)
      for (GenFace* f2 = a->mFaces; f2; f2 = f2->mNext) GenObjs_RemoveSharedFaces(n, a, f1, f2, side);
  }
  static int32_t Hidden(GenModel* m) {
    int32_t n = 0;
    for (GenFace* f = m->mFaces; f; f = f->mNext) n += f->mVisible ? 0 : 1;
    return n;
  }
  static GenFace* FaceWithFacing(GenModel* m, int32_t facing) {
    for (GenFace* f = m->mFaces; f; f = f->mNext)
      if (GenObjs_Facing(f->mSource->mSideCode, m->mRotation) == facing) return f;
    return nullptr;
  }
};

TEST_F(Faces, SourceAnalysisSizesAndWallFaces) {
  SourceRecord* r = Source(680, 170, 340);
  EXPECT_EQ(r->mWidth, 2);
  EXPECT_EQ(r->mDepth, 1);
  EXPECT_EQ(r->mHeight, 1);
  EXPECT_EQ(r->mRealHeight, 1);
  EXPECT_EQ(r->mEdge[0], 0);
  EXPECT_EQ(r->mEdge[1], 680);
  EXPECT_EQ(r->mEdge[2], 0);
  EXPECT_EQ(r->mEdge[3], 340);
  EXPECT_EQ(r->mFaceCount, 4);  // top and bottom are no walls
  // A riser three levels high, 337 wide (raised to a whole cell).
  SourceRecord* riser = Source(677, 510, 337, 72);
  EXPECT_EQ(riser->mWidth, 2);
  EXPECT_EQ(riser->mDepth, 1);
  EXPECT_EQ(riser->mHeight, 3);
  // A non-riser counts one level whatever its height.
  SourceRecord* tall = Source(340, 510, 340);
  EXPECT_EQ(tall->mHeight, 1);
  EXPECT_EQ(tall->mRealHeight, 3);
  // Free-standing pieces get no wall faces.
  SourceRecord* crate = Source(340, 170, 340, 21);
  EXPECT_EQ(crate->mFaceCount, 0);
}

TEST_F(Faces, FacingFollowsTheRotation) {
  // Worked by hand from the rule, side codes 0..3 at rotations 0..3.
  const int32_t expect[4][4] = {{0, 1, 2, 3}, {3, 0, 1, 2}, {2, 3, 0, 1}, {1, 2, 3, 0}};
  for (int32_t rot = 0; rot < 4; rot++)
    for (uint8_t s = 0; s < 4; s++) EXPECT_EQ(GenObjs_Facing(s, rot), expect[rot][s]) << int(s) << " " << rot;
}

TEST_F(Faces, AWallsFacingIsTheWayItsDrawnSideLooks) {
  // A box 340 x 170 x 340 from (0, -170, -340) to (340, 0, 0), drawn from
  // outside: facing 0 is its wall at x 0, 1 at z 0, 2 at x 340, 3 at z -340.
  SourceRecord* r = Source(340, 170, 340);
  ASSERT_EQ(r->mFaceCount, 4);
  const uint8_t* model = r->mModel;
  const int32_t axis[4] = {0, 2, 0, 2}, at[4] = {0, 0, 340, -340};
  int32_t seen = 0;
  for (const WallFace* w = r->mFaces; w; w = w->mNext) {
    const int32_t f = GenObjs_Facing(w->mSideCode, 0);
    for (int32_t k = 0; k < 4; k++) {
      const uint8_t* v = model + 28 + 8 * w->mSourceFace[4 + k];
      EXPECT_EQ(int16_t(v[2 * axis[f]] | v[2 * axis[f] + 1] << 8), at[f]) << "facing " << f;
    }
    seen |= 1 << f;
  }
  EXPECT_EQ(seen, 15);
}

TEST_F(Faces, TwoEqualBlocksSideBySideLoseBothTouchingFaces) {
  SourceRecord* r = Source(340, 170, 340);
  GenModel* a = At(r, 0, 0, 0);
  GenModel* b = At(r, 340, 0, 0);  // past a's width
  Trim(a, b, 0);
  EXPECT_EQ(Hidden(a), 1);
  EXPECT_EQ(Hidden(b), 1);
  // a's wall looking to +x and b's looking to -x.
  EXPECT_FALSE(FaceWithFacing(a, 2)->mVisible);
  EXPECT_FALSE(FaceWithFacing(b, 0)->mVisible);
  EXPECT_TRUE(FaceWithFacing(a, 0)->mVisible);
  // Along z: the neighbour past a's depth lies further down z.
  GenModel* c = At(r, 0, 0, -340);
  Trim(a, c, 1);
  EXPECT_EQ(Hidden(a), 2);
  EXPECT_EQ(Hidden(c), 1);
  for (GenModel* m : {a, b, c}) GenObjs_DeleteModel(m);
}

TEST_F(Faces, ATallerNeighbourHidesTheLowFaceAndKeepsItsOwn) {
  GenModel* low = At(Source(340, 170, 340), 0, 0, 0);
  GenModel* high = At(Source(340, 510, 340), 340, 0, 0);
  Trim(low, high, 0);
  EXPECT_FALSE(FaceWithFacing(low, 2)->mVisible);
  GenFace* tall = FaceWithFacing(high, 0);
  EXPECT_TRUE(tall->mVisible);
  EXPECT_EQ(tall->mArea, 340 * 510 - 340 * 170);
  GenObjs_DeleteModel(low);
  GenObjs_DeleteModel(high);
}

TEST_F(Faces, CoverLimits) {
  struct Case {
    const char* what;
    int16_t w, h;       // the covered face (of the second block)
    int16_t coverH;     // height of the first block, which covers it
    int32_t gapX;       // distance between the planes
    bool visible;
  };
  const Case cases[] = {
      {"300 left: hidden", 20, 20, 5, 0, false},     // 20 x 15 uncovered
      {"320 left: shown", 20, 20, 4, 0, true},       // 20 x 16
      {"under 1/32 left: hidden", 340, 340, 330, 0, false},  // 3400 < 115600 >> 5
      {"over 1/32 left: shown", 340, 340, 329, 0, true},     // 3740
      {"planes 2 apart: shown", 20, 20, 20, 2, true},
      {"planes 1 apart: hidden", 20, 20, 20, 1, false},
  };
  for (const Case& c : cases) {
    // The cover sits at the bottom of the face (y grows downwards).
    GenModel* cover = At(Source(c.w, c.h, c.w), 0, 0, 0);
    GenModel* face = At(Source(c.w, c.h, c.w), c.w + c.gapX, 0, 0);
    GenModel* small = At(Source(c.w, c.coverH, c.w), 0, 0, 0);
    Trim(small, face, 0);
    EXPECT_EQ(FaceWithFacing(face, 0)->mVisible != 0, c.visible) << c.what;
    for (GenModel* m : {cover, face, small}) GenObjs_DeleteModel(m);
  }
}

TEST_F(Faces, AFaceCoveredInTwoStepsIsHiddenAfterTheSecond) {
  GenModel* wall = At(Source(340, 340, 680), 340, 0, 0);  // its facing-0 face spans z -680..0
  GenModel* first = At(Source(340, 340, 340), 0, 0, 0);
  GenModel* second = At(Source(340, 340, 340), 0, 0, -340);
  Trim(first, wall, 0);
  GenFace* f = FaceWithFacing(wall, 0);
  EXPECT_TRUE(f->mVisible);
  EXPECT_EQ(f->mArea, 340 * 340);
  Trim(second, wall, 0);
  EXPECT_FALSE(f->mVisible);
  for (GenModel* m : {wall, first, second}) GenObjs_DeleteModel(m);
}

TEST_F(Faces, NeighbourListTrimsAndSkipsUnchangedPairs) {
  SourceRecord* r = Source(340, 170, 340);
  GenModel* a = At(r, 0, 0, 0);
  GenModel* b = At(r, 340, 0, 0);
  GenModel* c = At(r, 0, 0, -340);
  a->mNeighbours[0] = c;  // past the depth first
  a->mNeighbours[1] = b;
  a->mNeighbourCount = 2;
  a->mNeighboursPastDepth = 1;
  GenObjs_AddNeighbour(a);
  EXPECT_EQ(Hidden(a), 2);
  EXPECT_EQ(Hidden(b), 1);
  EXPECT_EQ(Hidden(c), 1);
  // Nothing changed: no comparison, even after the faces come back.
  for (GenModel* m : {a, b, c}) {
    GenObjs_RestoreFaces(m);
    m->mFlags = 0;
  }
  GenObjs_AddNeighbour(a);
  EXPECT_EQ(Hidden(a), 0);
  // A new mark compares every pair again.
  b->mFlags = GENMODEL_CHANGED | GENMODEL_NEW;
  GenObjs_AddNeighbour(a);
  EXPECT_EQ(Hidden(a), 1);
  EXPECT_EQ(Hidden(b), 1);
  // A filler is never trimmed.
  b->mIsFiller = 1;
  GenObjs_RestoreFaces(a);
  GenObjs_RestoreFaces(b);
  GenObjs_AddNeighbour(a);
  EXPECT_EQ(Hidden(b), 0);
  for (GenModel* m : {a, b, c}) GenObjs_DeleteModel(m);
}

TEST_F(Faces, WrittenModelsLeaveHiddenFacesOutForPlay) {
  SourceRecord* r = Source(340, 170, 340);
  GenModel* a = At(r, 0, 0, 0);
  GenModel* b = At(r, 340, 0, 0);
  Trim(a, b, 0);
  const int32_t edit = GenObjs_ModelSize(a, 0);
  const int32_t play = GenObjs_ModelSize(a, 1);
  const int32_t faceBytes = 32;  // the content library's untextured face record
  EXPECT_EQ(edit, 28 + 8 * (8 + 14) + 6 * faceBytes);
  EXPECT_EQ(play, edit - faceBytes);
  std::vector<uint8_t> out(size_t(edit) + 64, 0xEE);
  EXPECT_EQ(GenObjs_WriteModel(a, out.data(), 1), play);
  EXPECT_EQ(out[size_t(play)], 0xEE);  // nothing past its size
  EXPECT_EQ(out[6], 5);
  EXPECT_EQ(GenObjs_WriteModel(a, out.data(), 0), edit);
  EXPECT_EQ(out[6], 6);
  // Every written face carries 0x800; the hidden one lost its display bits.
  int32_t cleared = 0;
  const uint8_t* f = out.data() + 28 + 8 * 22;
  for (int32_t i = 0; i < 6; i++, f += faceBytes) {
    const uint16_t flags = uint16_t(f[0] | f[1] << 8);
    EXPECT_TRUE(flags & 0x800);
    if (!(flags & 0xC0)) cleared++;
  }
  EXPECT_EQ(cleared, 1);
  GenObjs_DeleteModel(a);
  GenObjs_DeleteModel(b);
}

// The editor's cursor on b shows the hidden walls of the piece left of it
// (side 0): a's wall that looks at b, the one at x 340.
TEST_F(Faces, TheWireModelShowsTheHiddenWallThatLooksAtTheCursor) {
  SourceRecord* r = Source(340, 170, 340);
  GenModel* a = At(r, 0, 0, 0);
  GenModel* b = At(r, 340, 0, 0);
  Trim(a, b, 0);
  std::vector<uint8_t> out(size_t(GenObjs_ModelSize(a, 0)));
  GenObjs_WriteModel(a, out.data(), 0);
  const std::vector<uint8_t> before = out;
  // Where the faces that gained the display flag stand on x.
  auto shown = [&] {
    std::vector<int32_t> xs;
    const uint8_t* src = r->mModel + 28 + 8 * 22;
    const size_t first = 28 + 8 * 22;
    for (size_t i = 0; i < 6; i++, src += 32) {
      if (!(out[first + 32 * i] & 0x80) || (before[first + 32 * i] & 0x80)) continue;
      const uint8_t* v = r->mModel + 28 + 8 * src[4];
      xs.push_back(int16_t(v[0] | v[1] << 8));
    }
    return xs;
  };
  GenObjs_BuildWireModel(a, 1, b, 0);
  EXPECT_EQ(shown(), std::vector<int32_t>{340});
  GenObjs_BuildWireModel(a, 0, b, 0);
  EXPECT_TRUE(shown().empty());
  // From the other side nothing of a is hidden.
  GenObjs_BuildWireModel(a, 1, b, 2);
  EXPECT_TRUE(shown().empty());
  GenObjs_DeleteModel(a);
  GenObjs_DeleteModel(b);
}

TEST_F(Faces, RotationTurnsBoxAndVertices) {
  SourceRecord* r = Source(680, 170, 340);
  GenModel* m = At(r, 0, 0, 0);
  m->mRotation = 1;
  std::vector<uint8_t> out(size_t(GenObjs_ModelSize(m, 0)));
  GenObjs_WriteModel(m, out.data(), 0);
  auto s16 = [&](size_t at) { return int16_t(out[at] | out[at + 1] << 8); };
  // (x, z) -> (-z, x): x from 0..680, z from -340..0 become x 0..340, z 0..680.
  EXPECT_EQ(s16(12), 340);
  EXPECT_EQ(s16(14), 0);
  EXPECT_EQ(s16(20), 680);
  EXPECT_EQ(s16(22), 0);
  // Vertex 1 (680, -170, -340) becomes (340, -170, 680).
  EXPECT_EQ(s16(28 + 8), 340);
  EXPECT_EQ(s16(28 + 8 + 4), 680);
  GenObjs_DeleteModel(m);
}

TEST_F(Faces, LightsOfASixtyBySixParkAndTheTables) {
  SetGrid(4);
  GenerateThemeNumber = 0;
  GenObjs_AllocThemeBuffers();
  ASSERT_EQ(ParkLights.mCount, 6);
  const int32_t columns[6] = {1, 9, 26, 34, 48, 56};
  for (int32_t i = 0; i < 6; i++) {
    EXPECT_EQ(ParkLights.mLights[i].mX, (columns[i] - 30) * 340) << i;
    EXPECT_EQ(ParkLights.mLights[i].mZ, 0) << i;  // the middle row
  }
  // Falloff 11: r[1023] = 1023 * 256 / 1024; r[512] = (1023 - 562) * 256 / 1024; r[0] below 0.
  EXPECT_EQ(ParkLights.mRamp[1023], 255);
  EXPECT_EQ(ParkLights.mRamp[512], 115);
  EXPECT_EQ(ParkLights.mRamp[0], 0);
  // Contrast 30: c[0] = 8960 / 100, c[128] = 128, c[255] = 16610 / 100.
  EXPECT_EQ(ParkLights.mContrastTable[0], 89);
  EXPECT_EQ(ParkLights.mContrastTable[128], 128);
  EXPECT_EQ(ParkLights.mContrastTable[255], 166);
  // Standing on a light saturates it.
  EXPECT_EQ(GenObjs_LightCorner((1 - 30) * 340, 0), 166);
  SetGrid(0);
  GenerateThemeNumber = 2;
  GenObjs_AllocThemeBuffers();
  EXPECT_EQ(ParkLights.mCount, 1);
  EXPECT_EQ(ParkLights.mContrast, 40);
  EXPECT_EQ(GenObjs_ThemeMaterial(1, 1), 12);
  EXPECT_EQ(GenObjs_ThemeMaterial(14, 3), 2);
  EXPECT_EQ(GenObjs_ThemeMaterial(3, 3), 3);
}

TEST_F(Faces, FaceListIsTakenInRotationAndGivenBack) {
  EXPECT_EQ(GenObjs_FreeFaces(), 2200);
  SourceRecord* r = Source(340, 170, 340);
  GenModel* a = At(r, 0, 0, 0);
  EXPECT_EQ(GenObjs_FreeFaces(), 2196);
  GenObjs_DeleteModel(a);
  EXPECT_EQ(GenObjs_FreeFaces(), 2200);
  ReportCapture reports;
  std::vector<GenModel*> many;
  for (int32_t i = 0; i < 561; i++) many.push_back(At(r, 0, 0, 0));
  EXPECT_TRUE(reports.Has("out of faces"));
  EXPECT_EQ(many.back()->mFaceCount, 0);
  EXPECT_EQ(GenObjs_FreeFaces(), -40);  // 2240 taken; only -39..-1 reads as 0
  GenObjs_DeleteModel(many.back());
  many.pop_back();
  GenObjs_DeleteModel(many.back());
  many.pop_back();
  EXPECT_EQ(GenObjs_FreeFaces(), 0);  // -36
  GenObjs_DeleteModel(At(r, 0, 0, 0));
  for (GenModel* m : many) GenObjs_DeleteModel(m);
}

TEST_F(Faces, GapCurtainAndKillModels) {
  SourceRecord* r = Source(340, 170, 340);
  GenModel* m = At(r, 0, 0, 0);
  m->mColumn = 12;
  m->mRow = 12;
  m->mSlot = 1;
  m->mWidth = 1;
  m->mDepth = 1;
  GapPiece piece{};
  piece.mModel = m;
  GenObjs_SetGapLine(&piece, 0, 1, 2);
  // Grid 24: L = 0, R = 340, T = 0, B = -340; side 0: x = R, z from B - 340 to T + 680.
  EXPECT_EQ(piece.mLine[0][0], 340);
  EXPECT_EQ(piece.mLine[0][2], -680);
  EXPECT_EQ(piece.mLine[1][2], 680);
  EXPECT_EQ(piece.mLine[0][1], -170 + 16);
  EXPECT_EQ(GenObjs_GapPieceSize(), 2148);
  std::vector<uint8_t> out(2148);
  piece.mComplete = 1;
  GenObjs_SetGapPieceVisible(&piece, 1);
  EXPECT_EQ(GenObjs_WriteGapPiece(&piece, out.data()), 2148);
  EXPECT_EQ(out[0] | out[1] << 8, 0x418);
  EXPECT_EQ(out[2], 49);
  EXPECT_EQ(out[6], 72);
  GenObjs_SetGapPieceVisible(&piece, 0);
  GenObjs_WriteGapPiece(&piece, out.data());
  EXPECT_EQ(out[0] | out[1] << 8, 0x438);
  // Last face: row 5, column 5, second of its pair: corners 41, 40, 48, 47, word 400, complete 2.
  const uint8_t* last = out.data() + 2148 - 16;
  EXPECT_EQ(last[4], 41);
  EXPECT_EQ(last[7], 47);
  EXPECT_EQ(last[12] | last[13] << 8, 400);
  EXPECT_EQ(last[14], 2);
  KillRecord k{};
  EXPECT_EQ(GenObjs_KillModelSize(), 84);
  std::vector<uint8_t> kill(84);
  EXPECT_EQ(GenObjs_WriteKillModel(&k, kill.data()), 84);
  EXPECT_EQ(kill[0], 0x38);
  EXPECT_EQ(kill[8] | kill[9] << 8 | kill[10] << 16, (170 + 680) << 12);
  GenObjs_DeleteModel(m);
}

TEST(FaceRemoval, OutlinesAreaCrossingsAndTheNearlyParallelMend) {
  ASSERT_NE(Mem_SetUpTestArena(), nullptr);
  FaceRemoval_AllocBuffer();
  auto ring = [](std::initializer_list<std::pair<int32_t, int32_t>> pts) {
    OutlinePoint* first = nullptr;
    OutlinePoint* last = nullptr;
    for (auto [a, h] : pts) {
      OutlinePoint* p = FaceRemoval_NewPoint();
      p->mAlong = a;
      p->mHeight = h;
      if (last) last->mNext = p; else first = p;
      last = p;
    }
    last->mNext = first;
    return first;
  };
  EXPECT_EQ(FaceRemoval_PolygonArea(ring({{0, 0}, {100, 0}, {100, 50}, {0, 50}})), 5000);
  EXPECT_EQ(FaceRemoval_PolygonArea(ring({{0, 0}, {0, 50}, {100, 50}, {100, 0}})), 5000);
  FaceRemoval_Reset();
  // Two squares overlapping by a quarter (2500); crossings are found to
  // 1/1024 of their segment, so a sliver of one unit may come with them.
  OutlinePoint* a = ring({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  OutlinePoint* b = ring({{50, 50}, {150, 50}, {150, 150}, {50, 150}});
  EXPECT_NEAR(FaceRemoval_MergeOutlines(a, b), 2500, 50);
  // Planes more than 1 apart share nothing.
  FaceRemoval_Reset();
  a = ring({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  b = ring({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  b->mPlane = 2;
  EXPECT_EQ(FaceRemoval_MergeOutlines(a, b), 0);
  FaceRemoval_Reset();
  OutlinePoint* p = ring({{0, 0}, {100, 100}});
  OutlinePoint* q = ring({{0, 100}, {100, 0}});
  OutlinePoint* out[2] = {};
  ASSERT_EQ(FaceRemoval_IntersectSegments(p, q, out), 1);
  EXPECT_NEAR(out[0]->mAlong, 50, 1);
  EXPECT_NEAR(out[0]->mHeight, 50, 1);
  EXPECT_EQ(out[0]->mState, 1);
  // Nearly parallel segments that cross with den = 15: the fraction's
  // divisor den >> 4 is 0; no crossing is made.
  FaceRemoval_Reset();
  p = ring({{0, 0}, {100, 1}});
  q = ring({{95, 1}, {10, 0}});
  ReportCapture reports;
  EXPECT_EQ(FaceRemoval_IntersectSegments(p, q, out), 0);
  // Pool limit: the 41st point sets the overflow flag.
  FaceRemoval_Reset();
  for (int32_t i = 0; i < 40; i++) FaceRemoval_NewPoint();
  EXPECT_FALSE(FaceRemoval_Overflowed());
  EXPECT_NE(FaceRemoval_NewPoint(), nullptr);
  EXPECT_TRUE(FaceRemoval_Overflowed());
  for (int32_t i = 0; i < 7; i++) FaceRemoval_NewPoint();
  EXPECT_EQ(FaceRemoval_NewPoint(), nullptr);
  FaceRemoval_FreeBuffer();
}

}  // namespace
