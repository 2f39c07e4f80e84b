// Generated park models: the wall faces of the theme's source models, the
// faces a touching neighbour covers, the models written into the generated
// model file with the park lights, gap curtains and pit models; and the
// rail strings of the pieces, joined across pieces for play.
#pragma once
#include <cstdint>

#include "game/editor/FaceRemoval.h"

// ---- Wall faces -------------------------------------------------------

struct WallFace {
  uint8_t mSideCode;  // bit 0: 0 constant x, 1 constant z; bit 1: winding
  uint8_t mCorners;   // 3 or 4
  WallFace* mNext;
  const uint8_t* mSourceFace;
  int16_t mCorner[5][3];  // along, height, across; the first again after the last
};

constexpr int32_t FACE_BLOCK_RECORDS = 100;
constexpr int32_t FACE_BLOCKS = 100;
struct ModelFaceBlock {
  int32_t mCount;
  WallFace mFaces[FACE_BLOCK_RECORDS];
};

constexpr int32_t GEN_FACE_ENTRIES = 2240;
constexpr int32_t GEN_FACE_BUDGET = 2200;
constexpr int32_t AREA_UNMEASURED = -8888;
constexpr int32_t AREA_FREE = -9999;
struct GenFace {
  int32_t mArea;  // uncovered area; -8888 unmeasured, -9999 free entry
  uint8_t mVisible;
  uint8_t mFacing;  // 255 until first compared
  WallFace* mSource;
  GenFace* mNext;
};

struct RailPoint;
struct RailString;

// One per source model of the theme's main file.
struct SourceRecord {
  uint8_t mId;
  uint8_t mFlags;
  int32_t mWidth, mHeight, mDepth;  // footprint in cells, height in levels
  int32_t mRealHeight;              // levels the model really rises
  int16_t mEdge[4];                 // -min x, max x, max z, -min z
  int16_t mMaxY;
  int32_t mPos[3];                  // the source item's position, whole units
  const uint8_t* mModel;
  WallFace* mFaces;
  int32_t mFaceCount;
  RailString* mRails;
};

struct GapPiece;

enum : uint32_t {
  GENMODEL_CHANGED = 0x01,
  GENMODEL_NEW = 0x02,
  GENMODEL_REMOVE = 0x04,
  GENMODEL_VISITED = 0x08,
};

constexpr int32_t GEN_MAX_NEIGHBOURS = 128;
struct GenModel {
  int32_t mColumn, mSlot, mRow;
  int32_t mWidth, mHeight, mDepth;  // after rotation
  int32_t mRotation;
  int16_t mX, mY, mZ;               // whole units
  SourceRecord* mSource;
  int32_t mId;                      // row x 100 + column, 0 when placed alone
  uint32_t mFlags;
  int32_t mItem;
  uint8_t mIsFiller;
  int32_t mNeighbourCount;
  int32_t mNeighboursPastDepth;
  GenModel* mNeighbours[GEN_MAX_NEIGHBOURS];
  GapPiece* mGap;
  GenModel* mNext;
  GenFace* mFaces;
  int32_t mFaceCount;       // wall faces (generated face entries)
  int32_t mSourceFaces;     // faces of the source model
  int32_t mWrittenFaces;    // faces the last size or write counted
  uint32_t mBrightness;     // the editor's highlight: brightness and colour
  uint32_t mHighlight;
  uint8_t* mWritten;        // the model as last written into the model file
  uint16_t mModelFlags;     // model-file flags added when written (0x20 | 0x02 hide it)
};

struct GapPiece {
  uint8_t mFirstEnd;
  GenModel* mModel;
  GapPiece* mOther;
  int32_t mGap;
  int32_t mItem;
  int32_t mSide, mEdgeStart, mEdgeEnd;
  uint8_t mHighlight;
  uint8_t mComplete;
  uint8_t mVisible;
  int32_t mLine[2][3];  // the line's two end points (x, y, z)
  int32_t mDelta[3];
  GapPiece* mNext;
};

struct KillRecord {
  int32_t mX, mZ;
  int32_t mItem;
  KillRecord* mNext;
};

// ---- Pools -------------------------------------------------------------

void GenObjs_ResetFaceBlocks(int32_t firstUse);
void GenObjs_FreeFaceBlocks();
WallFace* GenObjs_TakeFaceBlock();
// Generated face entries (2240, taken in rotation).
void GenObjs_AllocFaceList();
void GenObjs_FreeFaceList();
GenFace* GenObjs_TakeFace();
void GenObjs_GiveFacesBack(GenModel* model);
// 2200 minus the entries taken; -39..-1 reads as 0.
int32_t GenObjs_FreeFaces();

void* Editor_NewObject(uint32_t size);

// ---- Models ------------------------------------------------------------

// Sizes, offsets and wall faces of a source model.
void GenObjs_BuildModelFaces(SourceRecord* record, const uint8_t* model, int32_t index);
// A generated model of a source record (faces taken from the face list).
GenModel* GenObjs_NewModel(SourceRecord* record, int32_t id);
void GenObjs_DeleteModel(GenModel* model);
// While open (one build), deleted models are kept for the next new ones
// instead of going back to the heap; closing frees what is left, so the heap
// keeps as many free bytes as without it.
void GenObjs_OpenModelPool();
void GenObjs_CloseModelPool();
// Facing 0..3 of a wall face in a model turned by rotation: the way its drawn
// side looks, 0 towards -x, 1 towards +z, 2 towards +x, 3 towards -z.
int32_t GenObjs_Facing(uint8_t sideCode, int32_t rotation);
// All wall faces visible again, their areas unmeasured.
void GenObjs_RestoreFaces(GenModel* model);
void GenObjs_AddNeighbour(GenModel* model);
// Face 1 (of model 1) looks towards `side`, face 2 (of model 2) back at it.
void GenObjs_RemoveSharedFaces(GenModel* model1, GenModel* model2, GenFace* face1, GenFace* face2, int32_t side);
// While open (one trimming pass), the cover two faces give each other is
// kept by their source faces, side and the models' offset: the outlines of
// a pair are the same up to a shift, and the measure does not see a shift.
void GenObjs_OpenCoverCache();
void GenObjs_CloseCoverCache();
int32_t GenObjs_ModelSize(GenModel* model, int32_t forPlay);
// True when one of the model's wall faces is hidden (a write for play leaves
// it out); a model hiding none is sized by its source alone.
bool GenObjs_HidesWalls(const GenModel* model);
// Writes at most GenObjs_ModelSize bytes; returns the bytes written.
int32_t GenObjs_WriteModel(GenModel* model, uint8_t* dest, int32_t forPlay);
// As GenObjs_WriteModel, with the size GenObjs_ModelSize gave for the model
// as it is now.
int32_t GenObjs_WriteModelSized(GenModel* model, uint8_t* dest, int32_t forPlay, int32_t size);
void GenObjs_BuildWireModel(GenModel* model, int32_t on, GenModel* other, int32_t side);
void GenObjs_SetFaceDisplay(uint8_t* model, int32_t on);
void GenObjs_SetBrightness(GenModel* model, int32_t on, int32_t level);

// ---- Gap curtains and pits --------------------------------------------

void GenObjs_SetGapLine(GapPiece* piece, int32_t side, int32_t edgeStart, int32_t edgeEnd);
int32_t GenObjs_GapPieceSize();
int32_t GenObjs_WriteGapPiece(GapPiece* piece, uint8_t* dest);
void GenObjs_SetGapPieceVisible(GapPiece* piece, int32_t on);
int32_t GenObjs_KillModelSize();
int32_t GenObjs_WriteKillModel(KillRecord* record, uint8_t* dest);

// ---- Theme buffers and park lights ------------------------------------

struct ParkLight {
  int32_t mX, mZ;
};
struct ParkLightSet {
  int32_t mCount;
  int32_t mContrast;
  int32_t mStrength;
  int32_t mFalloff;
  ParkLight mLights[8];
  int32_t mRamp[1024];
  int32_t mContrastTable[256];
};
extern ParkLightSet ParkLights;
void GenObjs_AllocThemeBuffers();
void GenObjs_FreeThemeBuffers();
// The theme's value for a material field (unchanged when not substituted).
int32_t GenObjs_ThemeMaterial(int32_t material, int32_t theme);
// Colour byte of a corner at world (x, z).
uint8_t GenObjs_LightCorner(int32_t x, int32_t z);
// While open (the models of one build being written, the lights fixed),
// each corner's light is worked out once.
void GenObjs_OpenLightCache();
void GenObjs_CloseLightCache();

// ---- Rail strings ------------------------------------------------------

struct RailPoint {
  int16_t mX, mY, mZ;  // whole world units
  RailPoint* mNext;    // none at the end of an open string; a loop's last leads to its first
  int32_t mTrickId;    // the generated model the point came from
  int32_t mKind;       // rail kind of the source node
  uint8_t mShared;
};

struct RailString {
  int16_t mMin[3], mMax[3];
  RailPoint* mFirst;
  RailString* mNext;
  uint8_t mLoop;
  int32_t mCount;
};

struct RailStringList {
  RailString* mFirst;
  uint32_t mTick;
};

RailPoint* RailPoint_New(int32_t x, int32_t y, int32_t z, int32_t kind, int32_t trickId);
void RailString_AddPoint(RailString* s, RailPoint* p, int32_t close);
int32_t Countpoints(RailString* s);
void RailString_Place(RailString* s, const RailString* src, int32_t x, int32_t y, int32_t z, int32_t rotation,
                      int32_t trickId);
void RailString_OrientLoop(RailString* s);
void RailString_Reverse(RailString* s);
void RailString_FreePoints(RailString* s);
// Same point: x, y and z each within 6 units.
bool GenObjs_SamePoint(const RailPoint* a, const RailPoint* b);
int32_t GenObjs_IsStraight(const RailPoint* a, const RailPoint* b, const RailPoint* c, int32_t limit);
int32_t GenObjs_TryJoin(RailString* a, RailString* b, int32_t mode);
int32_t GenObjs_JoinLoops(RailString* a, RailString* b);
int32_t GenObjs_JoinNonLoops(RailString* a, RailString* b);
int32_t GenObjs_FindSharedRun(RailPoint* x, RailPoint* y, int32_t xCount, int32_t yCount, RailPoint** xFirst,
                              RailPoint** xLast, RailPoint** yFirst, RailPoint** yLast);
RailString* GenObjs_SplitSharedRun(RailString* s);
int32_t GenObjs_JoinStrings(RailString* a, RailString* b, RailString** rest);
RailString* GenObjs_FindContinuation(RailString* a, RailString* b);
int32_t GenObjs_KillString(RailString* s, RailString* fragment, RailString** rest);

void RailList_Append(RailStringList* list, RailString* s);
RailString* RailList_TakeFirst(RailStringList* list);
RailString* RailList_NewString(RailStringList* list);
void RailList_FreeStrings(RailString* first);
// Merges A into B (mode 0 loops, 1 open strings); a bounded number of passes.
void GenObjs_MergeRails(RailStringList* a, RailStringList* b, int32_t mode);
// Every generated model's strings placed in the world and joined; the
// returned list belongs to the caller (RailList_FreeStrings).
RailString* GenObjs_BuildRails(GenModel* models);
