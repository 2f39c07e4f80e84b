// The level generator over the content library's theme "SkEd1": the theme
// load, filler blocks, pieces placed and removed, gaps, neighbours, hidden
// faces and the rails of a hand-made park.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorPieces2.h"
#include "game/editor/LevelGen.h"
#include "game/engine/mem.h"
#include "game/frontend/front.h"
#include "tests/editor/edited_park.h"
#include "tests/models/models_fixture.h"
#include "tools/content/demo.h"
#include "tools/content/park_writer.h"
#include "tools/content/theme_writer.h"
#include "tools/content/trg_writer.h"

namespace {

class Generator : public ModelsFixture {
 protected:
  LevelGenerator* g = nullptr;
  void SetUp() override {
    ModelsFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartEditedPark(root));
  }
  void TearDown() override {
    LevelGen_DeleteGenerator(g);
    if (ParkMap.mState) Editor_FreeParkMap();
    ModelsFixture::TearDown();
  }
  void Load(int32_t forPlay, int32_t size = 1) {
    g = LevelGen_NewGenerator(forPlay);
    GenerateThemeNumber = -1;
    GridSizeIndex = -1;
    LevelGen_LoadTheme(g, 0, size, 1);
  }
  static ParkCell& Cell(int32_t c, int32_t r) { return ParkMap.mGridTab[r][c]; }
  static void Put(int32_t c, int32_t r, int32_t slot, uint16_t id, uint8_t rot = 0) { PutInSlot(c, r, slot, id, rot); }
  // The generator's build steps up to the trim, then the trim.
  void BuildUntrimmed() {
    LevelGen_FillFloorTab(g);
    LevelGen_BuildMapModels(g);
    LevelGen_DropRemovedModels(g);
    LevelGen_BuildNeighbourLists(g);
    LevelGen_BuildFillerModels(g);
    LevelGen_BuildGapPieces(g);
    LevelGen_BuildKillRecords(g);
  }
  void Build() {
    BuildUntrimmed();
    LevelGen_TrimModels(g);
  }
  static int32_t Count(const GenModel* m) {
    int32_t n = 0;
    for (; m; m = m->mNext) n++;
    return n;
  }
  static int32_t CountId(const GenModel* m, int32_t id) {
    int32_t n = 0;
    for (; m; m = m->mNext) n += m->mSource->mId == id;
    return n;
  }
  static GenFace* FaceFacing(GenModel* m, int32_t facing) {
    for (GenFace* f = m->mFaces; f; f = f->mNext)
      if (GenObjs_Facing(f->mSource->mSideCode, m->mRotation) == facing) return f;
    return nullptr;
  }
};

TEST_F(Generator, ThemeLoadNamesTheLevelAndBuildsTheSourceRecords) {
  Load(0);
  EXPECT_STREQ(D3DLevelName, "Ed1");
  EXPECT_EQ(GenerateThemeNumber, 0);
  ASSERT_GE(g->mMainRegion, 0);
  EXPECT_EQ(g->mSourceCount, 151);
  EXPECT_EQ(g->mWallItemCount, 4);
  EXPECT_GE(g->mLightRegion, 0);
  // "low quad" riser 72 is 2 x 2 and one level; "high double" riser 77 is 2 x 1 and three.
  EXPECT_EQ(g->mSources[72].mWidth, 2);
  EXPECT_EQ(g->mSources[72].mDepth, 2);
  EXPECT_EQ(g->mSources[77].mWidth, 2);
  EXPECT_EQ(g->mSources[77].mDepth, 1);
  EXPECT_EQ(g->mSources[77].mHeight, 3);
  EXPECT_EQ(g->mSources[5].mFaceCount, 4);
  // The rail pieces carry their strings; the spine box its closed square.
  ASSERT_NE(g->mSources[44].mRails, nullptr);
  EXPECT_EQ(g->mSources[44].mRails->mCount, 2);
  EXPECT_EQ(g->mSources[44].mRails->mFirst->mX, 0);
  EXPECT_EQ(g->mSources[44].mRails->mFirst->mNext->mX, 340);
  ASSERT_NE(g->mSources[27].mRails, nullptr);
  EXPECT_EQ(g->mSources[27].mRails->mLoop, 1);
  EXPECT_EQ(g->mSources[27].mRails->mCount, 4);
  EXPECT_EQ(g->mSources[5].mRails, nullptr);
  // Every open rail stays open (none is read as coming back to node 0).
  ASSERT_NE(g->mSources[26].mRails, nullptr);
  EXPECT_EQ(g->mSources[26].mRails->mLoop, 0);
  EXPECT_FALSE(Saw("messed up rail loop"));
  LevelGen_LoadTheme(g, 3, 1, 1);
  EXPECT_STREQ(D3DLevelName, "Ed4");
  D3DLevelName[0] = 0;
}

TEST_F(Generator, FloorTabPasses) {
  Load(0);
  // An empty 24 x 24 park: 144 pillars at level 0.
  Build();
  EXPECT_EQ(Count(g->mModels), 0);
  EXPECT_EQ(Count(g->mFillers), 144);
  EXPECT_EQ(CountId(g->mFillers, 118), 144);
  LevelGen_EmptyLists(g);
  // Floor pieces (0x02) clear their cells: what is left of two squares
  // pairs into trashcans, along a row (rotation 0) and down a column (3).
  Put(0, 1, 0, 90);
  Put(1, 1, 0, 90);
  Put(3, 0, 0, 90);
  Put(3, 1, 0, 90);
  // A riser two levels high under a quarter pipe at slot 2.
  Put(6, 6, 0, 75);
  Put(6, 6, 2, 2);
  LevelGen_FillFloorTab(g);
  const ParkCell* f = &g->mFloorTab[0];
  EXPECT_EQ(f[0].mId[0], 23);
  EXPECT_EQ(f[0].mRotation[0], 0);
  EXPECT_EQ(f[1].mId[0], 0xFFFF);
  EXPECT_EQ(f[2].mId[0], 23);
  EXPECT_EQ(f[2].mRotation[0], 3);
  EXPECT_EQ(f[24 + 2].mId[0], 0xFFFF);
  EXPECT_EQ(f[24 + 0].mId[0], 0xFFFF);  // the floor piece's own level
  const ParkCell& r = f[6 * 24 + 6];
  EXPECT_EQ(r.mId[1], 0xFFFF);  // filled by the riser
  EXPECT_EQ(r.mId[2], 36);      // the editor keeps the sawhorse under a ramp
  LevelGen_DeleteGenerator(g);
  g = LevelGen_NewGenerator(1);
  GenerateThemeNumber = -1;  // as every level build does, so that the theme loads
  LevelGen_LoadTheme(g, 0, 1, 0);
  LevelGen_FillFloorTab(g);
  EXPECT_EQ(g->mFloorTab[6 * 24 + 6].mId[2], 0xFFFF);  // play: none under a ramp above ground
}

TEST_F(Generator, PlacingAndRemovingPieces) {
  Load(0);
  Build();
  // Rotations 1 and 3 swap the footprint: "low double" riser 71 is 2 x 1.
  GenModel* m = LevelGen_PlacePieceModel(g, 4, 4, 0, 1, 71);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->mWidth, 1);
  EXPECT_EQ(m->mDepth, 2);
  EXPECT_EQ(LevelGen_ModelAt(g, 4, 5, 0), m);
  EXPECT_EQ(LevelGen_ModelAt(g, 5, 4, 0), nullptr);
  GenModel* m3 = LevelGen_PlacePieceModel(g, 8, 4, 0, 3, 71);
  EXPECT_EQ(m3->mWidth, 1);
  EXPECT_EQ(m3->mDepth, 2);
  GenModel* m0 = LevelGen_PlacePieceModel(g, 8, 8, 0, 2, 71);
  EXPECT_EQ(m0->mWidth, 2);
  EXPECT_EQ(m0->mDepth, 1);
  // Its box lies against the cell's left and far edges: x from (4 - 12) x 340, z down from (12 - 4) x 340.
  EXPECT_EQ(m->mX, (4 - 12) * 340);
  EXPECT_EQ(m->mZ, (12 - 4) * 340 - 680);
  // A riser needs force.
  int32_t slot = 0;
  EXPECT_EQ(LevelGen_RemovePieceModel(g, 4, 4, &slot, 0), 0);
  EXPECT_EQ(LevelGen_ModelAt(g, 4, 4, 0), m);
  EXPECT_EQ(LevelGen_RemovePieceModel(g, 4, 4, &slot, 1), 1);
  EXPECT_EQ(LevelGen_ModelAt(g, 4, 5, 0), nullptr);
  EXPECT_EQ(Cell(4, 4).mId[0], 0xFFFF);
  EXPECT_TRUE(m->mFlags & GENMODEL_REMOVE);
  // A second player-1 start replaces the first.
  LevelGen_PlacePieceModel(g, 1, 1, 0, 0, 114);
  LevelGen_PlacePieceModel(g, 3, 7, 0, 2, 114);
  EXPECT_EQ(Cell(1, 1).mId[0], 0xFFFF);
  EXPECT_EQ(Cell(3, 7).mId[0], 114);
  EXPECT_EQ(g->mStarts[0].mPresent, 1);
  EXPECT_EQ(g->mStarts[0].mColumn, 3);
  EXPECT_EQ(g->mStarts[0].mHeading, 1);
  // Removing a piece removes the gaps that end on it.
  LevelGen_PlacePieceModel(g, 10, 10, 0, 0, 5);
  LevelGen_PlacePieceModel(g, 14, 10, 0, 0, 5);
  const int32_t gap = LevelGen_SetGap(-1, 10, 0, 10);
  EXPECT_EQ(gap, 0);
  EXPECT_EQ(ParkMap.mGaps[0].mKind, GAP_KIND_UNFINISHED);
  EXPECT_EQ(LevelGen_SetGap(0, 14, 0, 10), 0);
  EXPECT_EQ(ParkMap.mGaps[0].mKind, 23);
  EXPECT_EQ(ParkMap.mGaps[0].mSide[0], 0);  // dx 4 > dz 0, dx >= 0
  EXPECT_EQ(ParkMap.mGaps[0].mSide[1], 2);
  slot = 0;
  EXPECT_EQ(LevelGen_RemovePieceModel(g, 14, 10, &slot, 0), 1);
  EXPECT_EQ(ParkMap.mGaps[0].mKind, GAP_KIND_FREE);
  // The removed models leave the list at the next build.
  LevelGen_DropRemovedModels(g);
  for (GenModel* q = g->mModels; q; q = q->mNext) EXPECT_FALSE(q->mFlags & GENMODEL_REMOVE);
}

TEST_F(Generator, HandMadeParkHidesTouchingFacesAndJoinsRails) {
  // Risers, quarter pipes side by side, a pool, two rails end to end and a gap.
  Put(2, 2, 0, 34);
  Put(2, 2, 1, 2);
  Put(10, 10, 0, 5);
  Put(12, 10, 0, 5);
  Put(2, 16, 0, 98);
  Put(4, 20, 0, 44);
  Put(5, 20, 0, 44);
  Put(20, 4, 0, 114);
  Put(16, 16, 0, 84);
  ParkMap.mGaps[3] = ParkGap{{10, 12}, {0, 0}, {10, 10}, {0, 2}, {0, 0}, {0, 0}, 23, "Quarter to quarter", 4};
  g = LevelGen_NewGenerator(1);
  GenerateThemeNumber = -1;
  GridSizeIndex = -1;
  // The park's cells stay: the theme load does not clear them.
  LevelGen_LoadTheme(g, 0, 1, 0);
  Build();
  EXPECT_EQ(Count(g->mModels), 9);
  // The quarter pipes' touching walls are hidden, the outer ones not.
  GenModel* left = LevelGen_ModelAt(g, 10, 10, 0);
  GenModel* right = LevelGen_ModelAt(g, 12, 10, 0);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  ASSERT_EQ(left->mNeighbourCount, 1);
  EXPECT_EQ(left->mNeighboursPastDepth, 0);
  EXPECT_EQ(left->mNeighbours[0], right);
  // The left pipe's wall looking to +x, the right one's looking to -x.
  EXPECT_FALSE(FaceFacing(left, 2)->mVisible);
  EXPECT_FALSE(FaceFacing(right, 0)->mVisible);
  EXPECT_TRUE(FaceFacing(left, 0)->mVisible);
  EXPECT_TRUE(FaceFacing(right, 2)->mVisible);
  // For play the hidden faces are left out of the written models.
  EXPECT_LT(GenObjs_ModelSize(left, 1), GenObjs_ModelSize(left, 0));
  // The start is recorded, the pit gets its kill record, the gap its two pieces.
  EXPECT_EQ(g->mStarts[0].mPresent, 1);
  ASSERT_NE(g->mKills, nullptr);
  EXPECT_EQ(g->mKills->mX, (16 - 12) * 340);
  ASSERT_NE(g->mGapPieces, nullptr);
  ASSERT_NE(g->mGapPieces->mNext, nullptr);
  EXPECT_EQ(g->mGapPieces->mModel, left);
  EXPECT_EQ(g->mGapPieces->mOther, g->mGapPieces->mNext);
  EXPECT_EQ(g->mGapPieces->mComplete, 1);
  EXPECT_EQ(g->mGapPieces->mLine[0][0], (12 - 12) * 340);  // side 0 of the left pipe: x = R
  // The two rails run on as one string of three points.
  CreateRails(g);
  ASSERT_NE(g->mRails, nullptr);
  EXPECT_EQ(g->mRails->mNext, nullptr);
  EXPECT_EQ(g->mRails->mCount, 3);
  EXPECT_EQ(g->mRails->mMax[0] - g->mRails->mMin[0], 680);
  // Fillers: the riser fills level 0 of its cell; the pool's floor (0x02) clears its own.
  EXPECT_EQ(LevelGen_FillerAt(g, 2, 2, 1), nullptr);
  EXPECT_EQ(LevelGen_RemainingBudget(), 4000);
}

}  // namespace

namespace {

// A face is drawn, and hit, from the side that sees its corners 0, 1, 2 turn
// so that (1 - 0) x (2 - 0) points away (y grows downwards); its normal
// looks the same way.
TEST_F(Generator, ThemeWallsLookOutOfRaisedPiecesAndIntoSunkenOnes) {
  const psxw::File theme = themew::Theme(0);
  // A quarter pipe, a riser, a rail, a pool side and a bowl.
  for (const int32_t id : {5, 34, 44, 89, 83}) {
    const psxw::Model& m = theme.models[size_t(id)];
    const bool sunken = EditorPieces_Find(id) & 0x08;
    int32_t walls = 0;
    for (const psxw::Face& f : m.faces) {
      const psxw::Vertex& a = m.vertices[f.v[0]];
      const psxw::Vertex& b = m.vertices[f.v[1]];
      const psxw::Vertex& c = m.vertices[f.v[2]];
      const int64_t u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
      const int64_t n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      if (n[1] != 0) continue;  // a top or a bottom
      walls++;
      // The way the drawn side looks, and the way out of the box's middle.
      const int64_t look[2] = {-n[0], -n[2]};
      const int64_t mx = (m.vertices[0].x + m.vertices[7].x) / 2, mz = (m.vertices[0].z + m.vertices[7].z) / 2;
      const int64_t out[2] = {a.x - mx, a.z - mz};
      const int64_t away = look[0] * out[0] + look[1] * out[1];
      EXPECT_EQ(away > 0, !sunken) << "piece " << id;
      const psxw::Vertex& normal = m.normals[f.normal];
      EXPECT_GT(look[0] * normal.x + look[1] * normal.z, 0) << "piece " << id;
    }
    EXPECT_EQ(walls, 4) << "piece " << id;
  }
}

TEST_F(Generator, ThemeTriggerWalksAndTheModelCountLimit) {
  Load(0);
  // A rail that runs 0 -> 1 -> 2 and back to 1, never to its start.
  trgw::File t;
  t.Add(trgw::RailNode({1, 3}, {0, -100, 0}, {13}));
  t.Add(trgw::RailNode({2}, {100, -100, 0}, {13}));
  t.Add(trgw::RailNode({1}, {200, -100, 0}, {13}));
  t.Add(trgw::TrickObNode({}, themew::ModelChecksum(0, 5), {}));
  const std::vector<uint8_t> bytes = t.Write();
  WriteBytes("data/looped.trg", bytes.data(), bytes.size());
  RailList_FreeStrings(g->mSources[5].mRails);
  g->mSources[5].mRails = nullptr;
  ClearLines();
  LevelGen_ReadThemeTriggers(g, "looped");
  ASSERT_NE(g->mSources[5].mRails, nullptr);
  EXPECT_LE(g->mSources[5].mRails->mCount, 5);  // one step per node at most
  EXPECT_TRUE(Saw("does not end"));
  // The source item stands at x 5000: points are relative to it.
  EXPECT_EQ(g->mSources[5].mRails->mFirst->mX, -5000);
  // A theme file of 251 models is refused.
  psxw::File big;
  for (int32_t i = 0; i < 251; i++) big.models.push_back(psxw::BoxModel(0, -10, 0, 10, 0, 10, 0x808080, -1, uint32_t(i + 1)));
  WriteModel("big", big);
  ClearLines();
  LevelGen_LoadSourceModels(g, "big");
  EXPECT_TRUE(Saw("too many source models"));
  EXPECT_EQ(g->mSourceCount, 0);
}

TEST_F(Generator, ParkImagesOfTheContentLibraryRead) {
  parkw::Image im;
  im.version = 20004;
  im.sizeIndex = 4;
  im.theme = 2;
  im.cells.resize(360);
  im.cells[61].ids[0] = 16;  // low quad
  im.cells[61].slots = 1;
  im.cells[61].rotations[0] = 3;
  im.gaps[1].kind = 7;
  im.gaps[1].column[1] = 3;
  im.gaps[1].name = "Old";
  const std::vector<uint8_t> b = parkw::Write(im);
  EXPECT_EQ(b.size(), 3328u);
  std::vector<uint8_t> copy = b;
  int32_t size = -1, theme = -1;
  ASSERT_EQ(LevelGen_ReadParkSave(copy.data(), uint32_t(copy.size()), &size, &theme), 1);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(theme, 2);
  EXPECT_EQ(ParkMap.mCells[61].mId[0], 5);
  EXPECT_EQ(ParkMap.mCells[61].mRotation[0], 3);
  EXPECT_EQ(ParkMap.mGaps[1].mKind, 7);
  EXPECT_STREQ(ParkMap.mGaps[1].mName, "Old");
}

}  // namespace

namespace {

struct FaceState {
  int32_t area;
  uint8_t visible, facing;
  bool operator==(const FaceState& o) const { return area == o.area && visible == o.visible && facing == o.facing; }
};

std::vector<FaceState> Faces(const LevelGenerator* g) {
  std::vector<FaceState> out;
  for (const GenModel* list : {g->mModels, g->mFillers})
    for (const GenModel* m = list; m; m = m->mNext)
      for (const GenFace* f = m->mFaces; f; f = f->mNext) out.push_back({f->mArea, f->mVisible, f->mFacing});
  return out;
}

TEST_F(Generator, TrimmingARepeatingParkHidesWhatEachPairAloneWould) {
  // Pieces of many kinds, turned every way, on risers and side by side: the
  // same pairs meet again and again across the grid.
  Load(1);
  const uint16_t ids[] = {5, 2, 17, 18, 26, 44, 9, 16, 51, 24, 83, 89, 90, 106, 103};
  for (int32_t r = 0; r < 24; r += 2)
    for (int32_t c = 0; c < 24; c += 2) {
      // Runs of one piece along each row band; every third column on risers.
      const uint16_t id = ids[(r / 2 + (c >= 12 ? 7 : 0)) % 15];
      const uint8_t rot = uint8_t((r / 2 + c / 12) & 3);
      if ((c / 2) % 3 == 0) {
        Put(c, r, 0, 72);
        Put(c, r, 1, id, rot);
      } else {
        Put(c, r, 0, id, rot);
      }
    }
  Build();
  const std::vector<FaceState> cached = Faces(g);
  int32_t hidden = 0;
  for (const FaceState& f : cached) hidden += f.visible == 0;
  EXPECT_GT(hidden, 100);
  // Again, each model trimmed against its neighbours one pair at a time.
  LevelGen_EmptyLists(g);
  BuildUntrimmed();
  for (GenModel* m = g->mModels; m; m = m->mNext) GenObjs_AddNeighbour(m);
  const std::vector<FaceState> alone = Faces(g);
  ASSERT_EQ(alone.size(), cached.size());
  for (size_t i = 0; i < alone.size(); i++) EXPECT_TRUE(alone[i] == cached[i]) << "face " << i;
  // Every model written with the corners' lights kept for the pass (and
  // models alike copied from the first one written) is the model written
  // corner by corner, for play and for the editor; so is a write cut short
  // by its limit, and the written face counts agree.
  for (const int32_t forPlay : {1, 0}) {
    std::vector<std::vector<uint8_t>> plain, cut;
    std::vector<int32_t> faces;
    for (GenModel* list : {g->mModels, g->mFillers})
      for (GenModel* m = list; m; m = m->mNext) {
        std::vector<uint8_t> bytes(size_t(GenObjs_ModelSize(m, forPlay)));
        GenObjs_WriteModel(m, bytes.data(), forPlay);
        plain.push_back(bytes);
        faces.push_back(m->mWrittenFaces);
        std::vector<uint8_t> part(bytes.size(), 0xAB);
        part.resize(size_t(GenObjs_WriteModelSized(m, part.data(), forPlay, int32_t(bytes.size()) - 1)));
        cut.push_back(part);
      }
    GenObjs_OpenLightCache();
    size_t k = 0;
    for (GenModel* list : {g->mModels, g->mFillers})
      for (GenModel* m = list; m; m = m->mNext, k++) {
        std::vector<uint8_t> bytes(size_t(GenObjs_ModelSize(m, forPlay)));
        EXPECT_EQ(GenObjs_WriteModel(m, bytes.data(), forPlay), int32_t(bytes.size()));
        EXPECT_TRUE(bytes == plain[k]) << "model " << k << " for play " << forPlay;
        EXPECT_EQ(m->mWrittenFaces, faces[k]) << "model " << k;
        EXPECT_EQ(m->mWritten, bytes.data());
        std::vector<uint8_t> part(bytes.size(), 0xAB);
        part.resize(size_t(GenObjs_WriteModelSized(m, part.data(), forPlay, int32_t(bytes.size()) - 1)));
        EXPECT_TRUE(part == cut[k]) << "model " << k << " cut short";
      }
    GenObjs_CloseLightCache();
    EXPECT_EQ(k, plain.size());
  }
}

TEST_F(Generator, ModelPoolHandsBackClearedModelsAndClosingFreesThem) {
  Load(1);
  const uint32_t free0 = Mem_GetFreeBytes(0), free1 = Mem_GetFreeBytes(1);
  SourceRecord* r = &g->mSources[5];
  GenObjs_OpenModelPool();
  GenModel* a = GenObjs_NewModel(r, 7);
  ASSERT_NE(a, nullptr);
  a->mColumn = 3;
  a->mNeighbourCount = 2;
  GenObjs_DeleteModel(a);
  GenModel* b = GenObjs_NewModel(r, 9);
  EXPECT_EQ(b, a);  // the pooled block again
  EXPECT_EQ(b->mColumn, 0);
  EXPECT_EQ(b->mNeighbourCount, 0);
  EXPECT_EQ(b->mId, 9);
  EXPECT_EQ(b->mItem, -1);
  EXPECT_EQ(b->mSource, r);
  GenObjs_DeleteModel(b);
  GenObjs_CloseModelPool();
  EXPECT_EQ(Mem_GetFreeBytes(0), free0);
  EXPECT_EQ(Mem_GetFreeBytes(1), free1);
  // Closed, a deleted model goes straight back to the heap.
  GenModel* c = GenObjs_NewModel(r, 1);
  GenObjs_DeleteModel(c);
  EXPECT_EQ(Mem_GetFreeBytes(0), free0);
  EXPECT_EQ(Mem_GetFreeBytes(1), free1);
}

}  // namespace
