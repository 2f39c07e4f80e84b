// The park editor screen (module entry 0): a 3D view of the park being
// built, a cursor piece moved over the grid, the orbit camera, the HUD and
// the editor's menus.
#pragma once
#include <cstdint>

#include "game/engine/m3d.h"
#include "game/engine/mem.h"

class CItem;
class EditorHud;
class Font;
class NameControl;
class ParkLoader;
class Sprite2;
class TextMenuWrapper;
class tDialogBox;
struct GenModel;
struct LevelGenerator;
struct SourceRecord;

// The shell's park-editor module: entry 0 between the module hooks; its
// result goes through the result slot and is returned.
int32_t Editor_ParkEditorEntry(void* parameter, int32_t* result);
// Runs the editor screen until it is left (0), or -1 when the park could
// not be built.
int32_t Editor_RunLevelEditor();

// The park editor's orbit camera: four views, each with its own heading
// offset, pitch and distance, a base heading turned by quarter turns, and
// the views adjusted while Select is held.
constexpr int32_t EDITOR_VIEWS = 4;
enum : uint32_t { EDITOR_DIR_LEFT = 1, EDITOR_DIR_RIGHT = 2, EDITOR_DIR_UP = 4, EDITOR_DIR_DOWN = 8 };

class EditorCamera : public CClass {
 public:
  EditorCamera();
  // One frame of pad 1 (held and pressed flags) and the position.
  void Update();
  void NextView();
  // Pad directions turned to the grid as the camera sees it.
  uint32_t RemapDirection(uint32_t bits) const;
  // The camera placed around the target at the view's distance.
  void Place();
  // The render camera looking from the position at the target.
  void Aim(M3dCamera* camera) const;

  struct View {
    int32_t mOffset, mPitch, mDistance;
  };
  View mViews[EDITOR_VIEWS];
  int32_t mView = 1;
  int32_t mHeading = 0;  // base heading, a multiple of 1024 once turned
  int32_t mTurnTo = -1;  // the heading a quarter turn stops at; -1 idle
  uint8_t mAdjusting = 0, mAdjusted = 0, mChanged = 0;
  int32_t mTarget[3] = {};
  int32_t mPos[3] = {};
  int32_t mSignX = 0, mSignZ = 0;
};

constexpr int32_t CURSOR_MODELS = 4;
constexpr int32_t CURSOR_GRID_SIDE = 8;
constexpr int32_t CURSOR_ANIM_FRAMES = 4;

// The piece the player places: its cell, footprint, turn, display models
// and the base indicator grid.
class EditorCursor : public CClass {
 public:
  explicit EditorCursor(LevelGenerator* generator);
  ~EditorCursor() override;

  void SetPiece(int32_t id);
  void Rotate(int32_t turns);
  void SetCell(int32_t column, int32_t level, int32_t row);
  void Step(uint32_t bits);
  // Footprint, clamping, base level, display models, base grid.
  void MoveTo();
  // 1 placed, 0 refused.
  int32_t Place();
  // 1 when something was removed.
  int32_t Erase();
  // One end of a gap on the model under the cursor: gap -1 starts a new
  // one. 1 on success, the gap's number in outGap.
  int32_t SelectGapEnd(int32_t gap, int32_t* outGap);
  void EraseGap();
  // The gap on the model under the cursor (its end in outEnd), or -1.
  int32_t GapAt(int32_t* outEnd);
  GenModel* TopModel();
  void BuildBaseGrid();
  void ShowSideOutlines(int32_t on);
  // One frame of the move animation.
  void Animate();
  void Draw();
  // The camera's side of the cursor; the display models face it.
  void SetQuadrant(int32_t signX, int32_t signZ);
  const SourceRecord* Source() const;

  LevelGenerator* mGen;
  int32_t mPiece = -1;
  int32_t mColumn = 0, mLevel = 0, mRow = 0;
  int32_t mOriginColumn = 0, mOriginRow = 0;
  int32_t mWidth = 1, mDepth = 1;
  int32_t mRotation = 0;
  int32_t mBase = 0;
  uint8_t mParkFull = 0;  // set by the editor's park-full check
  uint8_t mOutlined = 0;
  int32_t mSignX = 1, mSignZ = 1;
  CItem* mModels[CURSOR_MODELS] = {};
  int32_t mModelCount = 0;
  CItem* mGrid[CURSOR_GRID_SIDE * CURSOR_GRID_SIDE] = {};
  int32_t mGridCount = 0;
  int32_t mAnim = 0;
  int32_t mFrom[4] = {}, mTo[4] = {};  // x, y, z, heading
  int32_t mPos[4] = {};
};

// Editor modes.
enum : int32_t {
  EDITOR_BUILD = 0,
  EDITOR_GAP_PIECE = 1,
  EDITOR_MENU_FROM_BUILD = 2,
  EDITOR_MENU_FROM_GAP = 3,
  EDITOR_GAP_ADJUST = 4,
  EDITOR_PAD_REMOVED = 5,
};
// Menu states.
enum : uint32_t {
  EMENU_NONE = 0,
  EMENU_MAIN = 1,
  EMENU_SAVE = 2,
  EMENU_LOAD = 3,
  EMENU_DELETE = 4,
  EMENU_LEAVE = 5,
  EMENU_THEME = 6,
  EMENU_SIZE = 7,
  EMENU_ERASE_QUESTION = 8,
  EMENU_QUIT_QUESTION = 12,
  EMENU_GAP = 13,
  EMENU_GAP_NAME = 14,
  EMENU_GAP_POINTS = 15,
  EMENU_GAP_TYPE = 16,
  EMENU_GAP_ADJUST = 17,
};

class LevelEditor : public CClass {
 public:
  LevelEditor();
  ~LevelEditor() override;

  // 1 once the editor is to be left.
  int32_t Update();
  void Draw();
  void HandleInput();
  void HandleBuildInput();
  void PlacePiece();
  void ErasePiece();
  void HandleGapAdjust();
  void RunMenu();
  // The stylus over the editor: drags move the cursor, taps on the top HUD
  // lines change set and piece.
  int32_t HandleStylus();
  // Re-reads the park-full state into the cursor and the hint.
  void CheckParkFull();
  // The fog pulled in and the screen darkened behind a menu.
  void DimForMenu();
  void Rebuild(int32_t rebuild);

  int32_t mMode = EDITOR_BUILD;
  int32_t mSavedMode = EDITOR_BUILD;
  uint32_t mMenuState = EMENU_NONE;
  uint32_t mPrevMenuState = EMENU_NONE;
  uint32_t mMenuBuilt = EMENU_NONE;  // the state the open menu was made for
  TextMenuWrapper* mMenu = nullptr;
  tDialogBox* mPadDialog = nullptr;
  ParkLoader* mLoader = nullptr;
  NameControl* mName = nullptr;
  uint8_t* mBuffer = nullptr;  // the save image or the load buffer
  uint32_t mBufferSize = 0;
  // The park as it was before a load, for a file that turns out unreadable.
  uint8_t* mKept = nullptr;
  uint32_t mKeptSize = 0;
  uint8_t mCardOpen = 0;
  // Requests carried out by Update.
  uint8_t mParkLoaded = 0, mNewPark = 0, mThemeChange = 0;
  int32_t mLoadedTheme = 0, mLoadedSize = 0, mNewSize = 0, mNewTheme = 0;
  uint8_t mClearScores = 0;
  int32_t mChosenSize = 0;
  int32_t mGapCreating = -1;
  int32_t mGapAdjusting = -1, mGapEnd = 0;
  EditorHud* mHud = nullptr;
  LevelGenerator* mGen = nullptr;
  EditorCamera* mCamera = nullptr;
  EditorCursor* mCursor = nullptr;
  int32_t mRegion = -1;
  CItem* mItems = nullptr;
  int32_t mRepeat = 0;
  uint8_t mParkFull = 0;
  uint8_t mBuilt = 0;  // 0 when no region was free for the park
  M3dCamera mView3d{};
  M3dViewport mViewport{};
  Font* mFonts[3] = {};
  bool mLoadedFonts[3] = {};
  Sprite2* mGapSprite = nullptr;
  // The stylus drag.
  uint8_t mDragging = 0;
  int32_t mDragRef[2] = {0, 0};
  // Menu texts made at run time.
  char mTitle[40] = {};
  char mPointTexts[16][8] = {};
};

// The editor while its screen runs (tests and the renderer).
extern LevelEditor* TheLevelEditor;
// The host cursor position the drag reads (window pixels); a test seam
// over the host's mouse.
int32_t LevelEditor_CursorX();
int32_t LevelEditor_CursorY();
