/*
 * Runs the park editor's screen: a frame loop reads the pad, updates the editor, then draws the
 * park, cursor, gap labels and menus. Input goes through a mode machine that either moves the
 * cursor and changes the cell map or runs one menu state at a time. Edits change the map and
 * generator first; the region's models are then rebuilt and the cursor is placed again, because
 * its height comes from the new stack tops. Menu choices that replace the park or theme only set
 * flags, which the next part of the same update carries out. The camera follows the cursor's
 * animated position, so the cursor must be animated before the camera is placed.
 */
#include "game/editor/LevelEditor.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorHud.h"
#include "game/editor/EditorPieces2.h"
#include "game/editor/LevelGen.h"
#include "game/editor/ParkLoader.h"
#include "game/engine/db.h"
#include "game/engine/image.h"
#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/palette.h"
#include "game/engine/psx.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/Menu.h"
#include "game/frontend/commonfe.h"
#include "game/frontend/create_ui.h"
#include "game/frontend/font.h"
#include "game/frontend/loadscreen.h"
#include "game/frontend/menupc.h"
#include "game/frontend/mmu.h"
#include "game/frontend/textwin.h"
#include "game/frontend/uitext.h"
#include "game/skater/career.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/debug.h"
#include "pc/pcinput.h"
#include "pc/wingl.h"

// Set by Editor_RunLevelEditor once the constructor has returned, and cleared by the destructor if
// it still points at that object.
LevelEditor* TheLevelEditor = nullptr;

// The editor lives in a module that is loaded just for the call. The result is returned and, when
// the pointer is given, also stored through it.
int32_t Editor_ParkEditorEntry(void*, int32_t* result) {
  Editor_LoadModule();
  const int32_t r = Editor_CallModule(0, nullptr);
  Editor_UnloadModule();
  if (result) *result = r;
  return r;
}

int32_t LevelEditor_CursorX() { return InputStylusState.x; }
int32_t LevelEditor_CursorY() { return InputStylusState.y; }

namespace {
constexpr int32_t VOLUME = 8192;
constexpr int32_t PAD1 = 0;  // "pad 1" is the first pad
constexpr const char* FONT_NAMES[3] = {"ingame1.fnt", "q7tricks.fnt", "q7font2.fnt"};
constexpr const char* MENU_FONT = "ingame1.fnt";
// In the same order as GAP_TYPE_TEXTS. The values serve as menu ids too, so a selection can be
// stored in a gap's mKind without translation.
constexpr int32_t GAP_KINDS[4] = {23, 29, 71, 51};

void Sound(int32_t id) { SFX_Play(id, VOLUME, 0); }

PadRecord& Pad1() { return PadRecords[PAD1]; }
bool Pressed(int32_t button) { return Pad1().buttons[button].pressed != 0; }
bool Held(int32_t button) { return Pad1().buttons[button].held != 0; }
// Reads a press and clears it, so that neither a later reader in this frame nor the next frame
// acts on it again. Pressed only looks.
bool Take(int32_t button) {
  PadButton& b = Pad1().buttons[button];
  if (!b.pressed) return false;
  b.pressed = 0;
  return true;
}
bool PadMissing() { return Pad1().type == 0; }

// Gives null for a cell outside the grid, for a missing map and for a missing row, so callers can
// probe neighbours without range checks of their own.
ParkCell* MapCell(int32_t column, int32_t row) {
  if (ParkMap.mGridTab == nullptr || column < 0 || row < 0 || column >= GridWidth || row >= GridHeight) return nullptr;
  ParkCell* r = ParkMap.mGridTab[row];
  return r ? &r[column] : nullptr;
}

// The slot the next piece goes into: a count of 1 is bare ground and gives 0, a count of 3 gives
// 2. Cells outside the grid also give 0, so a caller that must tell them from ground has to test
// MapCell itself.
int32_t StackTop(int32_t column, int32_t row) {
  const ParkCell* c = MapCell(column, row);
  return c ? c->mSlotCount - 1 : 0;
}
}  // namespace

// ---- The camera ---------------------------------------------------------

EditorCamera::EditorCamera()
    : mViews{{340, 568, 1545}, {340, 455, 2645}, {0, 455, 3645}, {0, 1024, 4300}} {}

void EditorCamera::NextView() {
  mView = (mView + 1) % EDITOR_VIEWS;
  mAdjusting = 0;
  mChanged = 1;
}

// Select has two uses. Held with a direction it adjusts the current view; released without any
// adjustment it steps to the next view. Turning and adjusting both end in Place, which derives the
// position from heading, offset, pitch and distance.
void EditorCamera::Update() {
  PadRecord& pad = PadRecords[0];
  PadButton& select = pad.buttons[PAD_SELECT];
  PadButton& square = pad.buttons[PAD_SQUARE];
  if (!mAdjusting) {
    if (select.held) {
      mAdjusting = 1;
      mAdjusted = 0;
    } else if (square.pressed && mTurnTo < 0) {
      square.pressed = 0;
      // Rounds down to a quarter turn and adds one. From 3072 the target is 4096; eight updates of
      // 128 reach it and the mask below stores it as 0. A negative mTurnTo means no turn is
      // running, so a second press during a turn is not taken.
      mTurnTo = (mHeading & ~1023) + 1024;
      SFX_Play(151, 8192, 0);
    }
  }
  if (mAdjusting) {
    View& v = mViews[mView];
    if (pad.buttons[PAD_LEFT].held) v.mOffset = (v.mOffset - 32) & 0xFFF, mAdjusted = 1;
    if (pad.buttons[PAD_RIGHT].held) v.mOffset = (v.mOffset + 32) & 0xFFF, mAdjusted = 1;
    // Pitch stays between 128 and 1024, where 1024 is a quarter turn and looks straight down. The
    // comma keeps mAdjusted under the same if, and it is set even when the limit holds the value.
    if (pad.buttons[PAD_UP].held) v.mPitch = v.mPitch + 32 > 1024 ? 1024 : v.mPitch + 32, mAdjusted = 1;
    if (pad.buttons[PAD_DOWN].held) v.mPitch = v.mPitch - 32 < 128 ? 128 : v.mPitch - 32, mAdjusted = 1;
    if (!select.held) {
      mAdjusting = 0;
      // Drops a square press made while adjusting, which would otherwise start a turn on the next
      // update.
      square.pressed = 0;
      if (!mAdjusted) NextView();
    }
  }
  if (mTurnTo >= 0) {
    mHeading += 128;
    if (mHeading >= mTurnTo) {
      mHeading = mTurnTo & 0xFFF;
      mTurnTo = -1;
    }
  }
  Place();
}

// Turns screen directions into grid directions for the nearest quarter of the view. With a heading
// of 1024, left gives dx -1, so x is 0 and z is 1: the cursor moves down a row. If opposite bits
// are both set, left wins over right and up over down.
uint32_t EditorCamera::RemapDirection(uint32_t bits) const {
  int32_t dx = (bits & EDITOR_DIR_LEFT) ? -1 : (bits & EDITOR_DIR_RIGHT) ? 1 : 0;
  int32_t dz = (bits & EDITOR_DIR_UP) ? -1 : (bits & EDITOR_DIR_DOWN) ? 1 : 0;
  const int32_t h = (mHeading + mViews[mView].mOffset) & 0xFFF;
  int32_t x = dx, z = dz;
  if (h >= 512 && h < 1536) {
    x = dz;
    z = -dx;
  } else if (h >= 1536 && h < 2560) {
    x = -dx;
    z = -dz;
  } else if (h >= 2560 && h < 3584) {
    x = -dz;
    z = dx;
  }
  return (x < 0 ? EDITOR_DIR_LEFT : x > 0 ? EDITOR_DIR_RIGHT : 0u) |
         (z < 0 ? EDITOR_DIR_UP : z > 0 ? EDITOR_DIR_DOWN : 0u);
}

// Puts the camera on a sphere around the target. World y grows downwards, so subtracting the sine
// part raises the camera; at pitch 1024 the flat distance rounds to 0 and the camera is right
// above the target.
void EditorCamera::Place() {
  const View& v = mViews[mView];
  const double turn = 2.0 * 3.14159265358979 / 4096.0;
  const double yaw = double((mHeading + v.mOffset) & 0xFFF) * turn, pitch = double(v.mPitch) * turn;
  const double flat = std::cos(pitch) * v.mDistance;
  mPos[0] = mTarget[0] - int32_t(std::lround(std::sin(yaw) * flat));
  mPos[1] = mTarget[1] - int32_t(std::lround(std::sin(pitch) * v.mDistance));
  mPos[2] = mTarget[2] - int32_t(std::lround(std::cos(yaw) * flat));
  // Kept out of thin bands inside the grid's edges and 1020 units beyond
  // them, where the camera would sit on a wall's plane.
  const int32_t half[2] = {GridWidth * PARK_CELL_UNITS / 2, GridHeight * PARK_CELL_UNITS / 2};
  for (int32_t axis = 0; axis < 2; axis++) {
    int32_t& c = mPos[axis == 0 ? 0 : 2];
    for (const int32_t line : {half[axis], half[axis] + 1020}) {
      for (const int32_t sign : {1, -1}) {
        const int32_t edge = sign * line;
        // Positive on the grid's side of the line for either sign. With a line at 5000, a
        // coordinate of 4980 is 20 inside and moves to 5002; -4980 likewise moves to -5002.
        const int32_t inside = sign * (edge - c);  // how far inside the line
        if (inside >= 0 && inside < 30) c = edge + sign * 2;
      }
    }
  }
  // The side of the target the camera is on. LevelEditor::Update compares these with the cursor's
  // copies and passes them on when they differ.
  mSignX = mPos[0] < mTarget[0] ? -1 : 1;
  mSignZ = mPos[2] < mTarget[2] ? -1 : 1;
}

// Builds the view matrix from position and target in 4096ths, the scale Draw divides out again for
// the gap labels. Place must have run since the target last moved.
void EditorCamera::Aim(M3dCamera* camera) const {
  // Columns: right, down and forward (world y grows downwards).
  double f[3] = {double(mTarget[0] - mPos[0]), double(mTarget[1] - mPos[1]), double(mTarget[2] - mPos[2])};
  double len = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  // A camera on its target has no direction; it then looks along +z instead of dividing by zero.
  if (len < 1) {
    f[0] = 0, f[1] = 0, f[2] = 1, len = 1;
  }
  for (double& c : f) c /= len;
  // right = down x forward with down (0, 1, 0).
  double r[3] = {f[2], 0.0, -f[0]};
  double rl = std::sqrt(r[0] * r[0] + r[2] * r[2]);
  // Looking straight down, forward has no horizontal part and cannot give a right vector. Right is
  // then +x, which makes the down column (0, 0, -1).
  if (rl < 1e-6) {
    r[0] = 1, r[2] = 0, rl = 1;
  }
  r[0] /= rl, r[2] /= rl;
  // down = forward x right.
  const double d[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
  for (int32_t k = 0; k < 3; k++) {
    camera->orientation[k][0] = int16_t(std::lround(r[k] * 4096));
    camera->orientation[k][1] = int16_t(std::lround(d[k] * 4096));
    camera->orientation[k][2] = int16_t(std::lround(f[k] * 4096));
    camera->position[k] = mPos[k];
  }
}

// ---- The cursor -----------------------------------------------------------

EditorCursor::EditorCursor(LevelGenerator* generator) : mGen(generator) {}

// Both arrays own their items. The mNext links between them are only for drawing.
EditorCursor::~EditorCursor() {
  for (CItem*& m : mModels) {
    delete m;
    m = nullptr;
  }
  for (CItem*& m : mGrid) {
    delete m;
    m = nullptr;
  }
}

// Null when there is no generator or the piece id lies outside the loaded records. Callers must
// allow for it; MoveTo then treats the cursor as a single cell.
const SourceRecord* EditorCursor::Source() const {
  if (mGen == nullptr || mPiece < 0 || mPiece >= mGen->mSourceCount || mPiece >= LEVELGEN_SOURCES) return nullptr;
  return &mGen->mSources[mPiece];
}

// Outlines have to go off before the piece changes, since ShowSideOutlines finds its models
// through the current footprint. With the new footprint in place, models under the old one would
// stay outlined. Rotate and SetCell keep the same order.
void EditorCursor::SetPiece(int32_t id) {
  if (mOutlined) ShowSideOutlines(0);
  mPiece = id;
  MoveTo();
}

void EditorCursor::Rotate(int32_t turns) {
  if (mOutlined) ShowSideOutlines(0);
  // The mask also wraps negative turns: -1 from rotation 0 gives 3.
  mRotation = (mRotation + turns) & 3;
  MoveTo();
}

void EditorCursor::SetCell(int32_t column, int32_t level, int32_t row) {
  if (mOutlined) ShowSideOutlines(0);
  mColumn = column;
  mLevel = level;
  mRow = row;
  MoveTo();
}

void EditorCursor::Step(uint32_t bits) {
  const SourceRecord* s = Source();
  // MoveTo pulls a sunken piece back to an even origin, so single steps to the right would stick:
  // origin 4 would go to 5 and straight back to 4. Steps of two avoid that.
  const int32_t step = s && (s->mFlags & PIECE_SUNKEN) ? 2 : 1;
  int32_t c = mColumn, r = mRow;
  if (bits & EDITOR_DIR_LEFT) c -= step;
  if (bits & EDITOR_DIR_RIGHT) c += step;
  if (bits & EDITOR_DIR_UP) r -= step;
  if (bits & EDITOR_DIR_DOWN) r += step;
  SetCell(c, mLevel, r);
}

void EditorCursor::SetQuadrant(int32_t signX, int32_t signZ) {
  mSignX = signX;
  mSignZ = signZ;
}

// Recomputes everything that follows from piece, rotation and cell: footprint, origin, base level,
// display items, the slide's target, the base grid and the gap highlight. Run it again after any
// change to the stacks. It does not touch outlines, so callers switch them off first.
void EditorCursor::MoveTo() {
  const SourceRecord* s = Source();
  int32_t w = 1, d = 1;
  if (s) LevelGen_Footprint(s, mRotation, &w, &d);
  // A footprint wider than the grid could not meet both edge limits below, and the second shift
  // would leave a negative origin.
  if (w > GridWidth) w = GridWidth;
  if (d > GridHeight) d = GridHeight;
  mWidth = w;
  mDepth = d;
  const int32_t c = mColumn, r = mRow;
  // When one side is odd and the other even, the rounding depends on the rotation, so the piece
  // turns about a fixed corner. A 2x1 piece at cell (5, 5) covers columns 4-5 of row 5, then rows
  // 4-5 of column 5, then columns 4-5 of row 4, then rows 4-5 of column 4: all within the same 2x2
  // block.
  if ((w % 2) == (d % 2) || mRotation == 0) {
    mOriginColumn = c - w / 2;
    mOriginRow = r - d / 2;
  } else if (mRotation == 1) {
    mOriginColumn = c - w / 2;
    mOriginRow = r - (d + 1) / 2;
  } else if (mRotation == 2) {
    mOriginColumn = c - (w + 1) / 2;
    mOriginRow = r - (d + 1) / 2;
  } else {
    mOriginColumn = c - (w + 1) / 2;
    mOriginRow = r - d / 2;
  }
  // Concerns a footprint that misses the grid altogether. One that is partly outside is normal
  // after a step and is pulled in below.
  EDITOR_CHECK(mOriginColumn + w > 0 && mOriginRow + d > 0 && mOriginColumn < GridWidth && mOriginRow < GridHeight,
               "cursor is out of bounds");
  // Shifted with the cell until the footprint lies inside the grid.
  auto shift = [&](int32_t dc, int32_t dr) {
    // The cell moves with the origin, so the offset between them holds and the next step starts
    // from where the piece really is.
    mOriginColumn += dc, mColumn += dc;
    mOriginRow += dr, mRow += dr;
  };
  while (mOriginColumn < 0) shift(1, 0);
  while (mOriginColumn + w > GridWidth) shift(-1, 0);
  while (mOriginRow < 0) shift(0, 1);
  while (mOriginRow + d > GridHeight) shift(0, -1);
  // Sunken pieces start on even columns and rows. Shifting down cannot leave the grid again, as an
  // odd origin is at least 1.
  if (s && (s->mFlags & PIECE_SUNKEN)) {
    if (mOriginColumn & 1) shift(-1, 0);
    if (mOriginRow & 1) shift(0, -1);
  }
  EDITOR_CHECK(mOriginRow >= 0 && mOriginRow < PARK_ROWS_MAX, "invalid z index into GridTab");
  mBase = 0;
  for (int32_t rr = mOriginRow; rr < mOriginRow + d; rr++)
    for (int32_t cc = mOriginColumn; cc < mOriginColumn + w; cc++) {
      const int32_t top = StackTop(cc, rr);
      if (top > mBase) mBase = top;
    }
  // The piece rests on the highest stack below it, so the level given to SetCell does not survive
  // this line.
  mLevel = mBase;
  // Display models: the piece and, for a riser, the filler under it.
  for (CItem*& m : mModels) {
    delete m;
    m = nullptr;
  }
  mModelCount = 0;
  if (s && mGen && mGen->mMainRegion >= 0) {
    // The second id stays -1 unless the piece is a riser, and the loop skips it. The filler's size
    // is picked from the footprint: 1x1, 2x2, or the middle kind for other shapes.
    int32_t ids[2] = {mPiece, -1};
    if (s->mFlags & PIECE_RISER) {
      if (w == 1 && d == 1) ids[1] = EditorIds.mFixed[0][4];
      else if (w == 2 && d == 2) ids[1] = EditorIds.mFixed[2][4];
      else ids[1] = EditorIds.mFixed[1][4];
    }
    for (const int32_t id : ids) {
      if (id < 0 || id >= mGen->mSourceCount) continue;
      CItem* it = new CItem();
      it->mRegion = uint8_t(mGen->mMainRegion);
      it->mModelIndex = uint16_t(id);
      it->mItemFlags = ITEM_NO_FOG;
      mModels[mModelCount++] = it;
    }
    // Draw hands only the first item to the renderer, so the second must hang on its mNext.
    for (int32_t i = 0; i + 1 < mModelCount; i++) mModels[i]->mNext = mModels[i + 1];
  }
  // Where Place puts it: the footprint's low-x, far-z corner.
  static const int32_t xEdge[4] = {0, 2, 1, 3};
  static const int32_t zEdge[4] = {2, 1, 3, 0};
  const int32_t rot = mRotation & 3;
  // mEdge holds -min x, max x, max z and -min z. Unturned, adding -min x puts the model's lowest x
  // on the cell line and subtracting max z puts its highest z on the far line. After one quarter
  // turn x becomes -z and z becomes x, so the same two distances are max z and max x, entries 2
  // and 1; the tables list this for each rotation.
  const int32_t ex = s ? s->mEdge[xEdge[rot]] : PARK_CELL_UNITS / 2;
  const int32_t ez = s ? s->mEdge[zEdge[rot]] : PARK_CELL_UNITS / 2;
  const int32_t slot = mBase;
  // The slide starts from where the piece is drawn now, so a move made during another slide does
  // not jump.
  std::memcpy(mFrom, mPos, sizeof mFrom);
  // The grid is centred on the world origin. Columns grow towards +x but rows grow towards -z, and
  // levels rise towards -y.
  mTo[0] = (mOriginColumn - GridWidth / 2) * PARK_CELL_UNITS + ex;
  mTo[1] = -slot * PARK_LEVEL_UNITS;
  mTo[2] = (GridHeight / 2 - mOriginRow) * PARK_CELL_UNITS - ez;
  // The generator turns a piece's (x, z) to (-z, x) a quarter turn; the
  // renderer's turn of the item does that for -1024.
  mTo[3] = ((4 - rot) << 10) + 4096;
  // With a start heading of 0 the start is copied from the target and the piece appears in place
  // without a slide. Otherwise the loops below pick the near way round: from 5120 (rotation 3) to
  // 8192 (rotation 0) is 3072, over half a turn, so the target becomes 4096, a turn of 1024 the
  // other way.
  if (mFrom[3] == 0) std::memcpy(mFrom, mTo, sizeof mFrom);
  // The shortest way round to the new heading.
  while (mTo[3] - mFrom[3] > 2048) mTo[3] -= 4096;
  while (mFrom[3] - mTo[3] > 2048) mTo[3] += 4096;
  mAnim = CURSOR_ANIM_FRAMES;
  BuildBaseGrid();
  if (mGen) {
    GenModel* under = mPiece == EditorIds.mGapPiece ? TopModel() : nullptr;
    LevelGen_SetGapHighlight(mGen, under);
  }
}

// Counts down before blending, so the last step has no share of mFrom left and lands exactly on
// mTo. Side outlines come on only there; while the cursor keeps moving, MoveTo restarts the count
// and they stay off.
void EditorCursor::Animate() {
  if (mAnim > 0) {
    mAnim--;
    for (int32_t k = 0; k < 4; k++) mPos[k] = mTo[k] + (mFrom[k] - mTo[k]) * mAnim / CURSOR_ANIM_FRAMES;
    if (mAnim == 0 && !mOutlined) ShowSideOutlines(1);
  } else {
    std::memcpy(mPos, mTo, sizeof mPos);
  }
  // The running heading can lie outside one turn after the shortest-way adjustment; the mask
  // brings it back before it goes into 16 bits.
  const int32_t heading = mPos[3] & 0xFFF;
  for (int32_t i = 0; i < mModelCount; i++) {
    CItem* it = mModels[i];
    it->mPos = CVector{mPos[0] * 4096, mPos[1] * 4096, mPos[2] * 4096};
    it->mAngles.y = int16_t(heading);
  }
}

// Puts a crate item on each footprint cell at the base level, to show which cells carry the piece.
// It depends on the origin, size and base that MoveTo has just set, so it must run after them.
void EditorCursor::BuildBaseGrid() {
  for (CItem*& m : mGrid) {
    delete m;
    m = nullptr;
  }
  mGridCount = 0;
  const SourceRecord* s = Source();
  if (s == nullptr || !(s->mFlags & PIECE_BASE_GRID) || mGen == nullptr || mGen->mMainRegion < 0) return;
  EDITOR_CHECK(mWidth < 9 && mDepth < 9, "base indicator grid too small");
  const int32_t crate = EditorIds.mFixed[0][0];
  for (int32_t r = 0; r < mDepth && r < CURSOR_GRID_SIDE; r++)
    for (int32_t c = 0; c < mWidth && c < CURSOR_GRID_SIDE; c++) {
      CItem* it = new CItem();
      it->mRegion = uint8_t(mGen->mMainRegion);
      it->mModelIndex = uint16_t(crate);
      const int32_t cc = mOriginColumn + c, rr = mOriginRow + r;
      // The cells at the highest stack top are the marked ones.
      it->mItemFlags = ITEM_NO_FOG | (StackTop(cc, rr) == mBase ? ITEM_TINTED : 0);
      it->mColour = 0x00408040;
      it->mPos = CVector{((cc - GridWidth / 2) * PARK_CELL_UNITS + PARK_CELL_UNITS / 2) * 4096,
                         -mBase * PARK_LEVEL_UNITS * 4096, ((GridHeight / 2 - rr) * PARK_CELL_UNITS - PARK_CELL_UNITS / 2) * 4096};
      if (mGridCount > 0) mGrid[mGridCount - 1]->mNext = it;
      mGrid[mGridCount++] = it;
    }
}

// Walks the models in the footprint and switches their facing walls and the 0x400 model flag.
// Switching off must find the same models as switching on, so neither the footprint nor the park
// may change in between; Place, Erase and Rebuild therefore switch it off first.
void EditorCursor::ShowSideOutlines(int32_t on) {
  mOutlined = uint8_t(on != 0);
  if (mGen == nullptr) return;
  const bool off = mOriginColumn >= GridWidth || mOriginRow >= GridHeight || mOriginColumn + mWidth <= 0 ||
                   mOriginRow + mDepth <= 0;
  EDITOR_CHECK(!off, "bad cursor location");
  if (off) return;
  GenModel* seen[64] = {};
  int32_t count = 0;
  for (int32_t r = mOriginRow; r < mOriginRow + mDepth; r++)
    for (int32_t c = mOriginColumn; c < mOriginColumn + mWidth; c++) {
      if (c < 0 || r < 0 || c >= GridWidth || r >= GridHeight) continue;
      for (int32_t l = 0; l <= StackTop(c, r) && l < PARK_SLOTS; l++) {
        GenModel* m = LevelGen_ModelAt(mGen, c, r, l);
        if (m == nullptr || m->mSource == nullptr || (m->mSource->mFlags & PIECE_RISER)) continue;
        // A model covering several cells or levels is met once for each of them; the list keeps it
        // from being handled again.
        bool done = false;
        for (int32_t i = 0; i < count; i++) done = done || seen[i] == m;
        if (done) continue;
        if (count < 64) seen[count++] = m;
        LevelGen_ShowFacingWalls(mGen, m, on);
        if (on)
          m->mModelFlags = uint16_t(m->mModelFlags | 0x400);
        else
          m->mModelFlags = uint16_t(m->mModelFlags & ~0x400);
        // mModelFlags counts the next time the model is written. The copy already in the model
        // file has its own flags in the first two bytes, low byte first, so changing both shows
        // the outline without a rebuild.
        if (m->mWritten) {
          const uint16_t f = uint16_t(m->mWritten[0] | m->mWritten[1] << 8);
          const uint16_t nf = on ? uint16_t(f | 0x400) : uint16_t(f & ~0x400);
          m->mWritten[0] = uint8_t(nf);
          m->mWritten[1] = uint8_t(nf >> 8);
        }
        LevelGen_HideCoveredFillers(mGen, m, on);
      }
    }
}

// Looks at the cursor's own cell, not the whole footprint. Gap ends are chosen through this.
GenModel* EditorCursor::TopModel() {
  if (mGen == nullptr) return nullptr;
  for (int32_t l = PARK_SLOTS - 1; l >= 0; l--)
    if (GenModel* m = LevelGen_ModelAt(mGen, mColumn, mRow, l)) return m;
  return nullptr;
}

// Returns 1 when the piece was placed and 0 when it was refused. The refusals come before the
// first change, so a 0 leaves the park as it was. The models are not rebuilt here: the caller
// follows with Rebuild and MoveTo.
int32_t EditorCursor::Place() {
  const SourceRecord* s = Source();
  // 1. Room left.
  if (mParkFull) return 0;
  // 2. Six horse points at most.
  if (mPiece == EditorIds.mHorsePoint && mGen && mGen->mHorseCount >= LEVELGEN_HORSE_POINTS) return 0;
  // 3. The stack.
  const int32_t level = StackTop(mOriginColumn, mOriginRow);
  const int32_t riserHeight = s && (s->mFlags & PIECE_RISER) ? s->mHeight : 0;
  // A riser lifts the free slot by its height: from level 3 with height 2 the new top is 5, and
  // that slot must still exist.
  if (level + riserHeight >= PARK_SLOTS) return 0;
  // 4. An even, free base.
  for (int32_t r = mOriginRow; r < mOriginRow + mDepth; r++)
    for (int32_t c = mOriginColumn; c < mOriginColumn + mWidth; c++) {
      // The cell is tested first because StackTop gives 0 outside the grid, which would pass for
      // even ground.
      if (MapCell(c, r) == nullptr || StackTop(c, r) != level) return 0;
      if (mGen && LevelGen_ModelAt(mGen, c, r, level)) return 0;
    }
  // 5.
  EDITOR_CHECK(s != nullptr, "what the hell model is this?");
  if (s == nullptr || mGen == nullptr) return 0;
  const int32_t slot = level;
  // 6. Sunken pieces sit on the ground.
  if ((s->mFlags & PIECE_SUNKEN) && slot != 0) return 0;
  // 7. Pool sides must fit their neighbours.
  struct Side {
    int32_t column, row, mine, theirs;
  };
  // One cell beside the origin is tested on each side. The last two numbers are the facing sides
  // of the two pieces, 2 against 0 and 1 against 3, before GetPoolLink applies each piece's own
  // rotation.
  const Side sides[4] = {{mOriginColumn - 1, mOriginRow, 2, 0},
                         {mOriginColumn + mWidth, mOriginRow, 0, 2},
                         {mOriginColumn, mOriginRow - 1, 1, 3},
                         {mOriginColumn, mOriginRow + mDepth, 3, 1}};
  for (const Side& side : sides) {
    GenModel* n = LevelGen_ModelAt(mGen, side.column, side.row, slot);
    // Only a neighbour that starts in the same slot counts. A tall model that merely reaches up to
    // this level has no side to match here.
    if (n == nullptr || n->mSlot != slot || n->mSource == nullptr) continue;
    const uint8_t a = GetPoolLink(mPiece, side.mine, mRotation);
    const uint8_t b = GetPoolLink(n->mSource->mId, side.theirs, n->mRotation);
    if (!EditorPieces_ConnectionsMatch(a, b)) return 0;
  }
  // 8. Placed.
  if (mOutlined) ShowSideOutlines(0);
  LevelGen_PlacePieceModel(mGen, mOriginColumn, mOriginRow, slot, mRotation, mPiece);
  if (ParkCell* cell = MapCell(mOriginColumn, mOriginRow)) {
    // Slot 0 with height 1 gives 1, the count of bare ground, so nothing changes; height 3 gives
    // 3. A height of 0 counts as one slot. Just the origin cell is updated here, and its count is
    // never lowered.
    const int32_t top = slot + (s->mHeight > 0 ? s->mHeight : 1);
    if (top > cell->mSlotCount) cell->mSlotCount = uint8_t(top > PARK_SLOTS ? PARK_SLOTS : top);
  }
  // A riser becomes new ground, so all its cells get one count above its top. Height 2 on slot 0
  // gives 3, and StackTop then offers slot 2. The slots inside it are marked empty except the
  // origin's first, which stays as LevelGen_PlacePieceModel left it.
  if (s->mFlags & PIECE_RISER) {
    for (int32_t r = mOriginRow; r < mOriginRow + mDepth; r++)
      for (int32_t c = mOriginColumn; c < mOriginColumn + mWidth; c++) {
        ParkCell* cell = MapCell(c, r);
        if (cell == nullptr) continue;
        const int32_t count = slot + s->mHeight + 1;
        cell->mSlotCount = uint8_t(count > PARK_SLOTS ? PARK_SLOTS : count);
        for (int32_t k = slot; k < slot + s->mHeight && k < PARK_SLOTS; k++)
          if (!(c == mOriginColumn && r == mOriginRow && k == slot)) cell->mId[k] = PARK_EMPTY_ID;
      }
  }
  return 1;
}

// Tries each cell of the footprint without force, and goes round again with force only if nothing
// was removed. Returns the number of removals; the caller has to rebuild when it is not 0.
int32_t EditorCursor::Erase() {
  if (mGen == nullptr) return 0;
  if (mOutlined) ShowSideOutlines(0);
  int32_t removed = 0;
  for (int32_t force = 0; force < 2 && removed == 0; force++)
    for (int32_t r = mOriginRow; r < mOriginRow + mDepth; r++)
      for (int32_t c = mOriginColumn; c < mOriginColumn + mWidth; c++) {
        // A riser leaves the raised stack counts of its other cells behind:
        // they go back with it, or crates would stand where it was.
        GenModel* top = nullptr;
        for (int32_t l = PARK_SLOTS - 1; l >= 0 && top == nullptr; l--) top = LevelGen_ModelAt(mGen, c, r, l);
        // Column, row, width, depth and raised count of a riser, copied now because the model may
        // not be used after the removal. A first entry of -1 means there is no riser to undo.
        int32_t fp[5] = {-1, 0, 0, 0, 0};
        if (top && top->mSource && (top->mSource->mFlags & PIECE_RISER))
          fp[0] = top->mColumn, fp[1] = top->mRow, fp[2] = top->mWidth, fp[3] = top->mDepth,
          fp[4] = top->mSlot + top->mHeight + 1;
        int32_t slot = 0;
        if (!LevelGen_RemovePieceModel(mGen, c, r, &slot, force)) continue;
        removed++;
        // Other cells are lowered only if they still have the count the riser gave them, such as 3
        // for height 2 on slot 0. The riser's own origin is always set.
        if (fp[0] >= 0)
          for (int32_t rr = fp[1]; rr < fp[1] + fp[3]; rr++)
            for (int32_t cc = fp[0]; cc < fp[0] + fp[2]; cc++)
              if (ParkCell* cell = MapCell(cc, rr))
                if (cell->mSlotCount == fp[4] || (cc == fp[0] && rr == fp[1])) cell->mSlotCount = uint8_t(slot + 1);
      }
  MoveTo();
  return removed;
}

// Puts a gap end on the top model under the cursor. A gap of -1 starts a new gap, an index adds to
// that one. Returns 0 with outGap untouched when there is no model, it is a marker, it already
// carries a gap end or LevelGen_SetGap refuses.
int32_t EditorCursor::SelectGapEnd(int32_t gap, int32_t* outGap) {
  GenModel* m = TopModel();
  if (m == nullptr || m->mSource == nullptr || (m->mSource->mFlags & PIECE_MARKER)) return 0;
  if (m->mGap != nullptr) return 0;
  if (gap >= 0 && gap < PARK_GAPS && ParkMap.mGaps) {
    // The second end may not sit on the model that holds the first.
    const ParkGap& g = ParkMap.mGaps[gap];
    if (g.mColumn[0] == m->mColumn && g.mRow[0] == m->mRow && g.mSlot[0] == m->mSlot) return 0;
  }
  const int32_t n = LevelGen_SetGap(gap, m->mColumn, m->mSlot, m->mRow);
  if (n < 0) return 0;
  if (outGap) *outGap = n;
  return 1;
}

void EditorCursor::EraseGap() {
  if (GenModel* m = TopModel()) LevelGen_RemoveGapsAt(m->mColumn, m->mSlot, m->mRow);
}

// Returns the gap's index or -1, and the end as 0 or 1, which is the index into the gap's per-end
// arrays. outEnd is not written when there is no gap.
int32_t EditorCursor::GapAt(int32_t* outEnd) {
  GenModel* m = TopModel();
  if (m == nullptr || m->mGap == nullptr) return -1;
  if (outEnd) *outEnd = m->mGap->mFirstEnd ? 0 : 1;
  return m->mGap->mGap;
}

// The face display of a sunken piece is a change in the source model itself, so it is switched on
// for this one draw and off again right after.
void EditorCursor::Draw() {
  if (mModelCount == 0) return;
  const SourceRecord* s = Source();
  const bool sunken = s && (s->mFlags & PIECE_SUNKEN) && s->mModel;
  if (sunken) GenObjs_SetFaceDisplay(const_cast<uint8_t*>(s->mModel), 1);
  M3d_RenderSuper(mModels[0]);
  if (sunken) GenObjs_SetFaceDisplay(const_cast<uint8_t*>(s->mModel), 0);
  if (mGridCount > 0) {
    const int32_t crate = EditorIds.mFixed[0][0];
    // The crate's flags and the global override colour are changed just for the grid and then put
    // back, since other items draw with the same model and colour.
    uint8_t* model = mGen && mGen->mMainRegion >= 0 ? Spool_ModelAt(mGen->mMainRegion, uint32_t(crate)) : nullptr;
    uint16_t kept = 0;
    if (model) {
      kept = uint16_t(model[0] | model[1] << 8);
      const uint16_t f = uint16_t(kept | 0x400);
      model[0] = uint8_t(f), model[1] = uint8_t(f >> 8);
    }
    const uint32_t colour = OverrideColour;
    OverrideColour = 128;
    M3d_RenderSuper(mGrid[0]);
    OverrideColour = colour;
    if (model) model[0] = uint8_t(kept), model[1] = uint8_t(kept >> 8);
  }
}

// ---- The editor -----------------------------------------------------------

namespace {
constexpr const char* MAIN_TEXTS[8] = {"Continue", "Test Play", "New Park", "Set Theme",
                                       "Save",     "Load",      "Delete",   "Exit Editor"};
// Matched by position with MAIN_TEXTS. RunMenu switches on these ids, so entries can be reordered
// if both arrays change together.
constexpr int32_t MAIN_IDS[8] = {2, 4, 7, 6, 1, 3, 8, 0};
constexpr int32_t THEME_IDS[4] = {0, 1, 2, 3};
constexpr int32_t SIZE_IDS[5] = {0, 1, 2, 3, 4};
// The first entry is the question itself, which has no answer id; yes is 0 and no is 1. GAP_IDS
// gives its title line -1 in the same way.
constexpr int32_t YES_NO_IDS[3] = {-1, 0, 1};
constexpr const char* GAP_TEXTS[6] = {"", "Name Gap", "Set Point Value", "Set Gap Type", "Adjust", "Done"};
constexpr int32_t GAP_IDS[6] = {-1, 0, 1, 3, 2, 4};
constexpr const char* GAP_TYPE_TEXTS[4] = {"Air gap", "Rail gap", "Manual gap", "Wallride gap"};

void ClearParkScores() {
  for (HighScoreEntry& e : Career.mHighScores[PARK_LEVEL_INDEX]) {
    std::memcpy(e.mInitials, "AAA", 3);
    e.mScore = 0;
  }
}
}  // namespace

// The generator must come before the cursor, which keeps a pointer to it. The cursor then needs
// its cell and piece and one Animate call before its position can serve as the camera's target. A
// failed build does not stop the constructor: mBuilt stays 0 and Editor_RunLevelEditor has to test
// it.
LevelEditor::LevelEditor() {
  Spool_FreeUnusedPalettes();
  Pal_FreeUnused();
  Debug_Printf("Welcome to the Level Editor, address %x\n", unsigned(reinterpret_cast<uintptr_t>(this) & 0xFFFFFFFFu));
  for (int32_t i = 0; i < 3; i++) {
    mFonts[i] = Font_Get(FONT_NAMES[i]);
    // Remembers which fonts were loaded here, so the destructor leaves fonts that were already
    // present to their owners.
    if (mFonts[i] == nullptr) {
      mFonts[i] = Font_Load(FONT_NAMES[i]);
      mLoadedFonts[i] = mFonts[i] != nullptr;
    }
  }
  if (mFonts[0]) mFonts[0]->SetColour(128, 128, 128);
  mGapSprite = new Sprite2("q7gap.bmp", 0, 0, 0);
  mHud = new EditorHud();
  mCamera = new EditorCamera();
  mBuilt = uint8_t(Editor_GenerateLevel(&mGen, 0) != 0);
  mCursor = new EditorCursor(mGen);
  mHud->SetTheme(GenerateThemeNumber);
  mHud->SetGridSize(GridSizeIndex);
  mHud->ShowSet(0);
  mHud->SetMaxAvailableMemory(GenerateThemeNumber, GridSizeIndex);
  mParkFull = 0;
  mRegion = ParkMap.mGeneratedRegion;
  mItems = mRegion >= 0 && mRegion < MAXPSXS ? SpoolRegions[mRegion].items : nullptr;
  if (mBuilt) EDITOR_CHECK(mItems != nullptr, "pItemList is NULL");
  Debug_Printf("mRegion is %d\n", int(mRegion));
  mCursor->SetCell(GridWidth / 2, 0, GridHeight / 2);
  mCursor->SetPiece(mHud->CurrentModelId());
  mCursor->Animate();
  std::memcpy(mCamera->mTarget, mCursor->mPos, sizeof mCamera->mTarget);
  mCamera->Place();
  // -1 means no gap has a first end waiting for its second.
  mGapCreating = -1;
  Pad_ClearPressed(&Pad1());
  mRepeat = 0;
  mViewport = M3dViewport{uint16_t(ScreenWidth), uint16_t(ScreenHeight), 0, 0, 10, 30000, 4096, 0, 0, 0};
  CheckParkFull();
}

// The cursor goes before the generator it points to, and the generated region is cleared after
// both. Menus, loader, card screen and buffers may still be open if the loop was left early, so
// they are released here too.
LevelEditor::~LevelEditor() {
  if (TheLevelEditor == this) TheLevelEditor = nullptr;
  delete mCamera;
  delete mCursor;
  LevelGen_DeleteGenerator(mGen);
  mGen = nullptr;
  LevelGen_ClearGeneratedRegion(1);
  EnviroItemList = nullptr;
  EnviroSlots[0] = EnviroSlots[1] = -1;
  delete mHud;
  delete mGapSprite;
  for (int32_t i = 0; i < 3; i++)
    if (mLoadedFonts[i]) Font_Unload(FONT_NAMES[i]);
  delete mMenu;
  delete mPadDialog;
  delete mLoader;
  delete mName;
  if (mCardOpen) MMU_FreeIngameScreen(2);
  Mem_Free(mBuffer);
  Mem_Free(mKept);
}

// Takes the outlines off while the written models they changed still exist. They return at the end
// of the slide started by the next MoveTo. The region can change in the build, so mItems is read
// again and an older copy of it must not be used.
void LevelEditor::Rebuild(int32_t rebuild) {
  if (mGen == nullptr) return;
  if (mCursor->mOutlined) mCursor->ShowSideOutlines(0);
  LevelGen_BuildLevel(mGen, &mRegion, rebuild);
  mItems = mRegion >= 0 && mRegion < MAXPSXS ? SpoolRegions[mRegion].items : nullptr;
  EDITOR_CHECK(mItems != nullptr, "pItemList is NULL");
}

void LevelEditor::DimForMenu() {
  LevelGen_SetDrawDistance(mGen, 1);
  Main_DrawDarkenOverlay();
}

// Call this after any change to the park. The cursor gets its own copy because its Place refuses
// on it.
void LevelEditor::CheckParkFull() {
  mParkFull = uint8_t(mHud->CheckParkFull());
  mCursor->mParkFull = mParkFull;
  if (mParkFull) mHud->ShowHint(EDITOR_HINT_FULL, nullptr);
}

// Returns 1 when the editor should close. Input runs first, so a park, theme or size chosen in a
// menu is put in place in the same call, after RunMenu has deleted the menu.
int32_t LevelEditor::Update() {
  if (mRepeat > 0) mRepeat--;
  HandleInput();
  if (mMenuState == EMENU_LEAVE) return 1;
  if (mParkLoaded) {
    mParkLoaded = 0;
    mGapCreating = -1;
    // The new grid may be smaller. Cell (0, 0) fits any size, so the cursor cannot be outside it
    // when SetPiece places it again; the middle is set once the new size is known.
    mCursor->SetCell(0, 0, 0);
    LevelGen_LoadTheme(mGen, mLoadedTheme, mLoadedSize, 0);
    // The loaded image sits in the cell map memory of its size.
    mHud->SetMaxAvailableMemory(GenerateThemeNumber, GridSizeIndex);
    Rebuild(1);
    mHud->SetTheme(GenerateThemeNumber);
    mHud->SetGridSize(GridSizeIndex);
    mHud->SetPiece(0);
    mCursor->SetPiece(mHud->CurrentModelId());
    mCursor->SetCell(GridWidth / 2, 0, GridHeight / 2);
    CheckParkFull();
  }
  if (mNewPark) {
    mNewPark = 0;
    // A half-made gap belongs to the old park and is forgotten, as it is after loading.
    mGapCreating = -1;
    mCursor->SetCell(0, 0, 0);
    LevelGen_LoadTheme(mGen, GenerateThemeNumber, mNewSize, 1);
    mHud->SetTheme(GenerateThemeNumber);
    mHud->SetGridSize(GridSizeIndex);
    mHud->SetPiece(0);
    mCursor->SetPiece(mHud->CurrentModelId());
    mHud->SetMaxAvailableMemory(GenerateThemeNumber, GridSizeIndex);
    Rebuild(1);
    CheckParkFull();
    Editor_SetParkName(UiTextTable[UITEXT_UNSAVED_PARK], 1);
    mCursor->SetCell(GridWidth / 2, 0, GridHeight / 2);
  }
  // The grid size stays the same, so the cursor can keep its cell. The piece is set again because
  // the theme brings other source models.
  if (mThemeChange) {
    mThemeChange = 0;
    LevelGen_LoadTheme(mGen, mNewTheme, GridSizeIndex, 0);
    mHud->SetTheme(GenerateThemeNumber);
    mHud->SetGridSize(GridSizeIndex);
    mHud->SetMaxAvailableMemory(GenerateThemeNumber, GridSizeIndex);
    Rebuild(1);
    mCursor->SetPiece(mHud->CurrentModelId());
  }
  LevelGen_TuneDrawDistance(mGen);
  if (mCamera->mSignX != mCursor->mSignX || mCamera->mSignZ != mCursor->mSignZ)
    mCursor->SetQuadrant(mCamera->mSignX, mCamera->mSignZ);
  if (mGen) LevelGen_FlashGaps(mGen, mCursor->mPiece == EditorIds.mGapPiece);
  // This frame's cursor position becomes the camera's target; the other order would leave the
  // camera one frame behind.
  mCursor->Animate();
  std::memcpy(mCamera->mTarget, mCursor->mPos, sizeof mCamera->mTarget);
  mCamera->Update();
  mHud->Update();
  return 0;
}

// Runs the current mode and decides the next one. A missing pad interrupts any mode, and the one
// kept in mSavedMode resumes when the pad is back.
void LevelEditor::HandleInput() {
  if (PadMissing() && mMode != EDITOR_PAD_REMOVED) {
    mSavedMode = mMode;
    mMode = EDITOR_PAD_REMOVED;
  }
  switch (mMode) {
    case EDITOR_BUILD:
    case EDITOR_GAP_PIECE: {
      mHud->SetLayout(1);
      HandleBuildInput();
      if (Take(PAD_START)) {
        DimForMenu();
        mPrevMenuState = EMENU_NONE;
        mMenuState = EMENU_MAIN;
        mMode = EDITOR_MENU_FROM_BUILD;
        break;
      }
      const bool gapPiece = mCursor->mPiece == EditorIds.mGapPiece;
      // The build mode follows the piece on the cursor. HandleBuildInput may already have switched
      // to the gap menu, so only the two build modes are tested and that switch stands.
      if (mMode == EDITOR_BUILD && gapPiece) mMode = EDITOR_GAP_PIECE;
      else if (mMode == EDITOR_GAP_PIECE && !gapPiece) mMode = EDITOR_BUILD;
      if (mMode == EDITOR_GAP_PIECE && mGapCreating < 0) {
        int32_t end = 0;
        const int32_t gap = mCursor->GapAt(&end);
        if (gap >= 0 && ParkMap.mGaps) mHud->ShowHint(EDITOR_HINT_EDIT, ParkMap.mGaps[gap].mName);
        else mHud->ShowHint(mParkFull ? EDITOR_HINT_FULL : EDITOR_HINT_FIRST_PIECE, nullptr);
      }
      if (mMode != EDITOR_GAP_PIECE && !mParkFull) mHud->HideHint();
      else if (mMode != EDITOR_GAP_PIECE && mParkFull) mHud->ShowHint(EDITOR_HINT_FULL, nullptr);
      break;
    }
    case EDITOR_MENU_FROM_BUILD:
    case EDITOR_MENU_FROM_GAP:
      mHud->SetLayout(mCardOpen || mLoader || mName ? 3 : 0);
      RunMenu();
      if (mMenuState == EMENU_NONE) {
        LevelGen_SetDrawDistance(mGen, 0);
        // The press that closed the menu would otherwise place or erase a piece on the next
        // update.
        Pad_ClearPressed(&Pad1());
        mMode = mMode == EDITOR_MENU_FROM_BUILD ? EDITOR_BUILD : EDITOR_GAP_PIECE;
      } else if (mMenuState == EMENU_GAP_ADJUST) {
        // Adjusting happens in the 3D view, so the menu state is emptied and the mode takes over.
        // Leaving that mode opens the gap menu again.
        LevelGen_SetDrawDistance(mGen, 0);
        mMenuState = EMENU_NONE;
        mMode = EDITOR_GAP_ADJUST;
      }
      mHud->HideHint();
      break;
    case EDITOR_GAP_ADJUST:
      mHud->SetLayout(2);
      EDITOR_CHECK(mGapAdjusting >= 0, "do not have a gap piece to adjust");
      HandleGapAdjust();
      if (Pressed(PAD_CROSS) || Pressed(PAD_TRIANGLE)) {
        DimForMenu();
        Pad_ClearPressed(&Pad1());
        mMode = EDITOR_MENU_FROM_GAP;
        mPrevMenuState = EMENU_NONE;
        mMenuState = EMENU_GAP;
      }
      break;
    case EDITOR_PAD_REMOVED:
      mHud->SetLayout(3);
      // Still run without a pad, so an open menu closes and a card screen or loader gets its
      // cancel. When the pad returns, the saved menu mode finds no state and goes back to
      // building, or finds the main menu.
      RunMenu();
      if (mPadDialog == nullptr) mPadDialog = new tDialogBox(mFonts[0], "Please Reinsert&Controller 1", 256, 100);
      if (!PadMissing()) {
        delete mPadDialog;
        mPadDialog = nullptr;
        mMode = mSavedMode;
      }
      break;
    default: break;
  }
}

// Presses are taken one by one. Cross is tried before triangle, and if both are down the triangle
// press is not read in this call.
void LevelEditor::HandleBuildInput() {
  HandleStylus();
  if (Take(PAD_CIRCLE)) {
    mCursor->Rotate(1);
    Sound(151);
  }
  if (Take(PAD_CROSS)) {
    PlacePiece();
  } else if (Take(PAD_TRIANGLE)) {
    ErasePiece();
  }
  const struct {
    int32_t button, set, piece;
  } steps[4] = {{PAD_L1, 1, 0}, {PAD_L2, -1, 0}, {PAD_R1, 0, 1}, {PAD_R2, 0, -1}};
  for (const auto& s : steps) {
    if (!Take(s.button)) continue;
    if (s.set) mHud->SetSet(s.set);
    if (s.piece) mHud->SetPiece(s.piece);
    mCursor->SetPiece(mHud->CurrentModelId());
    Sound(144);
  }
  uint32_t bits = 0;
  const struct {
    int32_t button;
    uint32_t bit;
  } dirs[4] = {{PAD_LEFT, EDITOR_DIR_LEFT}, {PAD_RIGHT, EDITOR_DIR_RIGHT}, {PAD_UP, EDITOR_DIR_UP},
               {PAD_DOWN, EDITOR_DIR_DOWN}};
  // A press is taken: the pad keeps its flag until a reader clears it, and
  // a tap would otherwise step on every frame.
  for (const auto& d : dirs)
    if (Take(d.button) || (Held(d.button) && mRepeat == 0)) bits |= d.bit;
  // With Select held the directions belong to the camera. They were still taken above, so they do
  // not move the cursor later. Update lowers mRepeat before input, so a repeat of 4 lets a held
  // direction step every fourth frame, while a new press steps at once.
  if (bits && !Held(PAD_SELECT)) {
    mRepeat = 4;
    mCursor->Step(mCamera->RemapDirection(bits));
    if (mHud->HintKind() == EDITOR_HINT_TAKEN) mHud->ShowHint(EDITOR_HINT_SECOND_PIECE, nullptr);
  }
}

// In build mode it places the piece; with the gap piece it sets the first or second end of a gap,
// or opens the menu of the gap already there. A successful change is followed by Rebuild and then
// MoveTo, which lifts the cursor onto the new stack.
void LevelEditor::PlacePiece() {
  if (mMode == EDITOR_BUILD) {
    if (mCursor->Place()) {
      // Placing an ordinary piece abandons a gap that has only its first end. It is freed before
      // the rebuild, so the build sees it as gone.
      if (mGapCreating >= 0 && ParkMap.mGaps) {
        ParkMap.mGaps[mGapCreating].mKind = GAP_KIND_FREE;
        mGapCreating = -1;
        mHud->HideHint();
      }
      Sound(234);
      Rebuild(0);
      mCursor->MoveTo();
    } else {
      Sound(146);
    }
  } else if (mMode == EDITOR_GAP_PIECE) {
    int32_t end = 0;
    const int32_t under = mCursor->GapAt(&end);
    // Noted before the selection is tried, since a model that already holds an end is refused
    // there and its gap is then the one the menu edits.
    if (under >= 0) {
      mGapAdjusting = under;
      mGapEnd = end;
    }
    int32_t gap = -1;
    if (mCursor->SelectGapEnd(mGapCreating, &gap)) {
      Sound(234);
      if (mGapCreating < 0) {
        mGapCreating = gap;
        Rebuild(0);
        mHud->ShowHint(EDITOR_HINT_SECOND_PIECE, nullptr);
      } else {
        // Both ends exist now. The second, end 1, becomes the one to adjust and the gap menu opens
        // at once for name, points and type.
        Rebuild(0);
        mGapAdjusting = gap;
        mGapEnd = 1;
        mGapCreating = -1;
        DimForMenu();
        mMode = EDITOR_MENU_FROM_GAP;
        mPrevMenuState = EMENU_NONE;
        mMenuState = EMENU_GAP;
      }
      mCursor->MoveTo();
    } else if (under >= 0 && mGapCreating < 0) {
      DimForMenu();
      mMode = EDITOR_MENU_FROM_GAP;
      mPrevMenuState = EMENU_NONE;
      mMenuState = EMENU_GAP;
    } else if (mGapCreating >= 0) {
      mHud->ShowHint(EDITOR_HINT_TAKEN, nullptr);
      Sound(146);
    } else {
      Sound(146);
    }
  } else {
    ZV_ASSERT(0, "faulty state; cursor: %i", int(mMode));
  }
  CheckParkFull();
}

// In gap mode only gap ends are removed and the model stays; a gap waiting for its second end is
// given up as well.
void LevelEditor::ErasePiece() {
  if (mMode == EDITOR_BUILD) {
    if (mCursor->Erase()) {
      Rebuild(0);
      mCursor->MoveTo();
      Sound(396);
    } else {
      Sound(146);
    }
  } else if (mMode == EDITOR_GAP_PIECE) {
    mCursor->EraseGap();
    mGapCreating = -1;
    Rebuild(0);
    mCursor->MoveTo();
  }
  CheckParkFull();
  if (!mParkFull && mMode == EDITOR_BUILD) mHud->HideHint();
}

// Changes which side of a piece the gap's line is on and how far it runs past the piece. end
// refers to mGapEnd, so switching ends here lasts beyond the call.
void LevelEditor::HandleGapAdjust() {
  if (mGapAdjusting < 0 || mGapAdjusting >= PARK_GAPS || ParkMap.mGaps == nullptr || mGen == nullptr) return;
  ParkGap& gap = ParkMap.mGaps[mGapAdjusting];
  int32_t& end = mGapEnd;
  GenModel* model = LevelGen_ModelAt(mGen, gap.mColumn[end], gap.mRow[end], gap.mSlot[end]);
  EDITOR_CHECK(model != nullptr, "could not obtain pointer to EditorOutModel");
  if (model == nullptr) return;
  // Both are taken before the test, so pressing L1 and R1 together switches once and leaves
  // nothing for the next update.
  const bool l1 = Take(PAD_L1), r1 = Take(PAD_R1);
  if (l1 || r1) {
    Sound(144);
    end = 1 - end;
    mCursor->SetCell(gap.mColumn[end], gap.mSlot[end], gap.mRow[end]);
    return;
  }
  bool changed = false;
  int32_t side = gap.mSide[end], start = gap.mEdgeStart[end], stop = gap.mEdgeEnd[end];
  if (Take(PAD_CIRCLE)) {
    side = (side + 1) % 4;
    // The extensions are measured along the side, so they start again from 0 on the new one.
    start = stop = 0;
    changed = true;
  }
  const int32_t dir = Held(PAD_SELECT) ? MENU_DIR_NONE : Menu_GetPadDirection(PAD1, 0, 6);
  int32_t ns = start, ne = stop;
  if (dir == MENU_DIR_LEFT) ns++;
  else if (dir == MENU_DIR_RIGHT) ns--;
  else if (dir == MENU_DIR_UP) ne++;
  else if (dir == MENU_DIR_DOWN) ne--;
  // The line may not leave the grid. On side 0 the start extends towards higher rows and the stop
  // towards lower ones: a piece in row 2 refuses a stop of 3, because 2 - 3 is below 0. Side 2
  // swaps the two, and sides 1 and 3 do the same with columns.
  if (ns != start || ne != stop) {
    const int32_t c = model->mColumn, r = model->mRow, w = model->mWidth, d = model->mDepth;
    bool past = false;
    switch (side) {
      case 0: past = r + d + ns > GridHeight || r - ne < 0; break;
      case 1: past = c + w + ns > GridWidth || c - ne < 0; break;
      case 2: past = r - ns < 0 || r + d + ne > GridHeight; break;
      default: past = c - ns < 0 || c + w + ne > GridWidth; break;
    }
    if (!past) {
      start = ns;
      stop = ne;
      changed = true;
    }
  }
  if (!changed) return;
  Sound(287);
  gap.mSide[end] = uint8_t(side);
  // An extension holds 0 to 3; a step to -1 or 4 leaves the stored value as it is.
  if (start >= 0 && start <= 3) gap.mEdgeStart[end] = uint8_t(start);
  if (stop >= 0 && stop <= 3) gap.mEdgeEnd[end] = uint8_t(stop);
  LevelGen_UpdateGapPieces(mGen, mGapAdjusting, end);
  Rebuild(0);
}

// Turns the pointer into pad buttons, so clicks and drags take the same path as the pad. Returns 1
// only when the stylus is over one of the two selection boxes.
int32_t LevelEditor::HandleStylus() {
  const int32_t x = LevelEditor_CursorX(), y = LevelEditor_CursorY();
  if (mDragging) {
    // Each movement away from the reference point injects directions and puts the pointer back in
    // the middle, so a long drag cannot run into the screen's edge. Sideways there is one pixel of
    // play.
    if (Stylus.mDown && !Stylus.mTap) {
      uint32_t mask = 0;
      if (x < mDragRef[0] - 1) mask |= PADW_LEFT;
      if (x > mDragRef[0] + 1) mask |= PADW_RIGHT;
      if (y < mDragRef[1]) mask |= PADW_UP;
      if (y > mDragRef[1]) mask |= PADW_DOWN;
      if (mask) {
        Input_SetCursorPos(320, 240);
        mDragRef[0] = 320;
        mDragRef[1] = 240;
        Input_InjectPadButton(uint16_t(mask));
      }
      return 0;
    }
    mDragging = 0;
    Input_SetCursorPos(320, 240);
    mDragRef[0] = 320;
    mDragRef[1] = 240;
    return 0;
  }
  const int32_t sx = Stylus.mX, sy = Stylus.mY;
  // Two boxes, x 15-240 and 272-497, both y 16-46 and split at 31. A tap at (300, 20) is in the
  // upper half of the second box and gives R1, which HandleBuildInput reads as the next piece.
  for (int32_t box = 0; box < 2; box++) {
    const int32_t left = box == 0 ? 15 : 272;
    if (sx < left || sx > left + 225 || sy < 16 || sy > 46) continue;
    Stylus.mHit = 1;
    if (Stylus.mTap) {
      const bool upper = sy < 31;
      Input_InjectPadButton(uint16_t(box == 0 ? (upper ? PADW_L1 : PADW_L2) : (upper ? PADW_R1 : PADW_R2)));
    }
    return 1;
  }
  if (Stylus.mDown && sx >= 64 && sx <= 424 && sy >= 64 && sy <= 188) mDragging = 1;
  return 0;
}

namespace {
// Replaces the menu the pointer refers to. A negative highlight leaves the menu's own starting
// entry.
void SetMenu(TextMenuWrapper*& menu, const char* const* texts, const int32_t* ids, int32_t count, int32_t highlight) {
  delete menu;
  menu = new TextMenuWrapper(texts, ids, count, MENU_FONT, 0);
  menu->mPad = PAD1;
  if (highlight >= 0 && menu->mMenu) menu->mMenu->HighlightId(highlight);
}
}  // namespace

// Handles one menu state per call. go only records the next state, and the rest of the function
// still works with the state it started in, so nothing of the next menu is built until the next
// call.
void LevelEditor::RunMenu() {
  if (mMode == EDITOR_PAD_REMOVED) {
    // The pads are gone: an open menu closes.
    if (mMenu || mName) {
      delete mMenu;
      mMenu = nullptr;
      delete mName;
      mName = nullptr;
      mMenuState = EMENU_NONE;
      mMenuBuilt = EMENU_NONE;
    }
    // A card screen or loader must go on to its state below, where the missing pad counts as a
    // cancel and its buffers are freed.
    if (mCardOpen == 0 && mLoader == nullptr) return;
  }
  const uint32_t state = mMenuState;
  auto go = [&](uint32_t next) {
    mPrevMenuState = state;
    mMenuState = next;
  };
  // mMenuBuilt names the state whose objects exist. It differs on the first call in a state, which
  // is when each case sets itself up. It is cleared at the end on every change, so coming back to
  // a state builds it afresh.
  const bool entering = mMenuBuilt != state;
  if (entering) {
    delete mMenu;
    mMenu = nullptr;
    mMenuBuilt = state;
  }
  ParkGap* gap = mGapAdjusting >= 0 && mGapAdjusting < PARK_GAPS && ParkMap.mGaps ? &ParkMap.mGaps[mGapAdjusting]
                                                                                : nullptr;
  switch (state) {
    case EMENU_MAIN: {
      if (entering) SetMenu(mMenu, MAIN_TEXTS, MAIN_IDS, 8, -1);
      if (!mMenu->HandleButtons()) break;
      switch (mMenu->GetSelection()) {
        case 2: go(EMENU_NONE); break;
        case 4:
          TestPlayActive = 1;
          ShellTwoPlayers = 0;
          go(EMENU_LEAVE);
          break;
        case 7: go(EMENU_SIZE); break;
        case 6: go(EMENU_THEME); break;
        case 1:
          // Scores made on another layout do not go into the new save: the save state clears them
          // before writing the image.
          mClearScores = 1;
          go(EMENU_SAVE);
          break;
        case 3: go(EMENU_LOAD); break;
        case 8: go(EMENU_DELETE); break;
        case 0:
          TestPlayActive = 0;
          go(EMENU_QUIT_QUESTION);
          break;
        default: go(EMENU_NONE); break;
      }
      break;
    }
    case EMENU_SAVE: {
      if (entering) {
        if (mClearScores) ClearParkScores();
        mClearScores = 0;
        Mem_Free(mBuffer);
        mBuffer = nullptr;
        // The save image must stay allocated while the card screen works on it, so it is freed
        // only when that screen reports a result. 0 means still busy, 1 done, anything else given
        // up.
        mBufferSize = uint32_t(LevelGen_WriteParkSave(&mBuffer));
        MMU_InitSaveParkScreen(mBuffer, mBufferSize, 1, 0);
        mCardOpen = 1;
      }
      const int32_t r = PadMissing() ? 2 : MMU_UpdateIngameScreen();
      if (r == 0) break;
      if (r == 1) {
        char name[64] = {};
        MMU_GetLastParkName(name, sizeof name);
        Editor_SetParkName(name, 0);
        // Coming from the quit question, a finished save also leaves the editor. The test runs
        // before go overwrites mPrevMenuState.
        go(mPrevMenuState == EMENU_QUIT_QUESTION ? EMENU_LEAVE : EMENU_NONE);
      } else {
        go(EMENU_MAIN);
      }
      MMU_FreeIngameScreen(r == 1 ? 1 : 2);
      mCardOpen = 0;
      Mem_Free(mBuffer);
      mBuffer = nullptr;
      mBufferSize = 0;
      break;
    }
    case EMENU_LOAD: {
      if (entering) {
        Mem_Free(mBuffer);
        mBuffer = static_cast<uint8_t*>(Mem_Alloc(PARK_IMAGE_MAX_BYTES, 1, 1));
        mBufferSize = PARK_IMAGE_MAX_BYTES;
        delete mLoader;
        mLoader = new ParkLoader(1, mBuffer, mBufferSize, PAD1);
        Mem_Free(mKept);
        mKept = nullptr;
        // A copy of the park as it is now, taken before the loader's first Process call can change
        // the cell memory.
        mKeptSize = uint32_t(LevelGen_WriteParkSave(&mKept));
      }
      const int32_t r = PadMissing() ? 2 : mLoader->Process();
      if (r == 0) break;
      if (r == 1) {
        int32_t size = 0, theme = 0;
        if (LevelGen_ReadParkSave(mBuffer, mBufferSize, &size, &theme)) {
          mLoadedSize = size;
          mLoadedTheme = theme;
          // Update does the actual change of theme and grid; size and theme wait in members until
          // then.
          mParkLoaded = 1;
        } else {
          // The loader read the file through the cell memory: a refused
          // image would leave its bytes as the park. The park comes back.
          int32_t keptSize = 0, keptTheme = 0;
          LevelGen_ReadParkSave(mKept, mKeptSize, &keptSize, &keptTheme);
        }
        go(EMENU_NONE);
      } else {
        go(EMENU_MAIN);
      }
      delete mLoader;
      mLoader = nullptr;
      Mem_Free(mBuffer);
      mBuffer = nullptr;
      mBufferSize = 0;
      Mem_Free(mKept);
      mKept = nullptr;
      mKeptSize = 0;
      break;
    }
    case EMENU_DELETE: {
      if (entering) {
        delete mLoader;
        mLoader = new ParkLoader(1, nullptr, 0, PAD1);
        mLoader->OpenDialog(1);
      }
      const int32_t r = PadMissing() ? 2 : mLoader->Process();
      if (r == 0) break;
      go(r == 1 ? EMENU_NONE : EMENU_MAIN);
      delete mLoader;
      mLoader = nullptr;
      break;
    }
    case EMENU_LEAVE: break;
    case EMENU_THEME: {
      if (entering) SetMenu(mMenu, ParkThemeNames, THEME_IDS, 4, GenerateThemeNumber);
      if (!mMenu->HandleButtons()) break;
      const int32_t sel = mMenu->GetSelection();
      if (sel >= 0 && sel < PARK_THEMES) {
        mNewTheme = sel;
        mThemeChange = 1;
        go(EMENU_NONE);
      } else {
        go(EMENU_MAIN);
      }
      break;
    }
    case EMENU_SIZE: {
      if (entering) SetMenu(mMenu, ParkGridSizeNames, SIZE_IDS, 5, GridSizeIndex);
      if (!mMenu->HandleButtons()) break;
      const int32_t sel = mMenu->GetSelection();
      if (sel >= 0 && sel < PARK_GRID_SIZES) {
        // Only remembered here. It becomes mNewSize when the erase question is answered with yes,
        // so backing out costs nothing.
        mChosenSize = sel;
        go(EMENU_ERASE_QUESTION);
      } else {
        go(EMENU_MAIN);
      }
      break;
    }
    case EMENU_ERASE_QUESTION:
    case EMENU_QUIT_QUESTION: {
      if (entering) {
        static const char* texts[3] = {};
        texts[0] = state == EMENU_ERASE_QUESTION ? "Erase current park?" : "Save park before quitting?";
        texts[1] = UiTextTable[UITEXT_YES];
        texts[2] = UiTextTable[UITEXT_NO];
        // Erasing starts on "no", so a hasty press does not lose the park.
        SetMenu(mMenu, texts, YES_NO_IDS, 3, state == EMENU_ERASE_QUESTION ? 1 : -1);
      }
      if (!mMenu->HandleButtons()) break;
      const int32_t sel = mMenu->GetSelection();
      // Any answer other than yes or no returns to the menu the question came from, the size list
      // or the main menu.
      if (state == EMENU_ERASE_QUESTION) {
        if (sel == 0) {
          mNewSize = mChosenSize;
          mNewPark = 1;
          go(EMENU_NONE);
        } else if (sel == 1) {
          go(EMENU_NONE);
        } else {
          go(EMENU_SIZE);
        }
      } else {
        if (sel == 0) {
          mClearScores = 1;
          go(EMENU_SAVE);
        } else if (sel == 1) {
          go(EMENU_LEAVE);
        } else {
          go(EMENU_MAIN);
        }
      }
      break;
    }
    case EMENU_GAP: {
      if (entering) {
        std::snprintf(mTitle, sizeof mTitle, "[%s]", gap ? gap->mName : "");
        const char* texts[6];
        for (int32_t i = 0; i < 6; i++) texts[i] = GAP_TEXTS[i];
        texts[0] = mTitle;
        SetMenu(mMenu, texts, GAP_IDS, 6, -1);
      }
      if (!mMenu->HandleButtons()) break;
      switch (mMenu->GetSelection()) {
        case 0: go(EMENU_GAP_NAME); break;
        case 1: go(EMENU_GAP_POINTS); break;
        case 3: go(EMENU_GAP_TYPE); break;
        case 2: go(EMENU_GAP_ADJUST); break;
        default: go(EMENU_NONE); break;
      }
      break;
    }
    case EMENU_GAP_NAME: {
      if (entering) {
        delete mName;
        mName = new NameControl(mFonts[0], PARK_GAP_NAME_SIZE - 3, 256, 60, 256, 110, 1, 1, 1, 1, 0);
        mName->SetPrompt("Enter gap name", 256, 40);
        if (gap) mName->SetName(gap->mName);
      }
      const int32_t r = mName->HandleInput(Menu_GetPadDirection(PAD1, 0, 6));
      if (r == 0) break;
      // Cut to 24 characters and to the size of the gap's name, with a terminator in either case.
      // A cancelled entry keeps the old name.
      if (r == 1 && gap) std::snprintf(gap->mName, sizeof gap->mName, "%.24s", mName->GetName());
      delete mName;
      mName = nullptr;
      go(EMENU_GAP);
      break;
    }
    case EMENU_GAP_POINTS: {
      if (entering) {
        const char* texts[16];
        int32_t ids[16];
        for (int32_t i = 0; i < 16; i++) {
          std::snprintf(mPointTexts[i], sizeof mPointTexts[i], "%d", int(GapPointValues[i]));
          texts[i] = mPointTexts[i];
          ids[i] = i;
        }
        SetMenu(mMenu, texts, ids, 16, gap ? int32_t(gap->mPointValueIndex) : -1);
      }
      if (!mMenu->HandleButtons()) break;
      const int32_t sel = mMenu->GetSelection();
      // The index is stored, not the points; Draw looks the value up in GapPointValues.
      if (gap && sel >= 0 && sel < 16) gap->mPointValueIndex = uint32_t(sel);
      go(EMENU_GAP);
      break;
    }
    case EMENU_GAP_TYPE: {
      if (entering) {
        int32_t highlight = -1;
        for (int32_t k : GAP_KINDS)
          if (gap && gap->mKind == k) highlight = k;
        SetMenu(mMenu, GAP_TYPE_TEXTS, GAP_KINDS, 4, highlight);
      }
      if (!mMenu->HandleButtons()) break;
      const int32_t sel = mMenu->GetSelection();
      // The id is the gap kind itself. A negative selection keeps the old kind.
      if (gap && sel >= 0) gap->mKind = uint8_t(sel);
      go(EMENU_GAP);
      break;
    }
    case EMENU_GAP_ADJUST: break;
    default: break;
  }
  // Not updated once the state has changed, as the menu is about to be deleted.
  if (mMenu && mMenuState == state && mMenuBuilt == state) mMenu->Update();
  if (mMenuState != state && mMenu) {
    delete mMenu;
    mMenu = nullptr;
  }
  if (mMenuState != state) mMenuBuilt = EMENU_NONE;
}

// Draws the park first and the flat layers over it, dialogs last. It relies on Update having
// placed the camera.
void LevelEditor::Draw() {
  mCamera->Aim(&mView3d);
  mViewport.right = uint16_t(ScreenWidth);
  mViewport.bottom = uint16_t(ScreenHeight);
  if (pDoubleBuffer && pDoubleBuffer->orderingTable) {
    M3d_BeginViewport(&mView3d, &mViewport, pDoubleBuffer->orderingTable);
    M3d_RenderSuper(mItems);
    mCursor->Draw();
    M3d_EndViewport();
  }
  // The gaps' names and points over their pieces.
  for (GapPiece* p = mGen ? mGen->mGapPieces : nullptr; p; p = p->mNext) {
    // Both ends are in the list, so labelling only the first prints each gap's name once.
    if (!p->mFirstEnd) continue;
    if (p->mGap < 0 || p->mGap >= PARK_GAPS || ParkMap.mGaps == nullptr) {
      ZV_ASSERT(0, "screwy gap id");
      continue;
    }
    const ParkGap& g = ParkMap.mGaps[p->mGap];
    double w[3];
    for (int32_t k = 0; k < 3; k++) w[k] = (p->mLine[0][k] + p->mLine[1][k]) / 2.0 - mView3d.position[k];
    // The midpoint of the gap's line, relative to the camera, is measured against the right, down
    // and forward columns, giving camera coordinates.
    double c[3];
    for (int32_t a = 0; a < 3; a++)
      c[a] = (w[0] * mView3d.orientation[0][a] + w[1] * mView3d.orientation[1][a] + w[2] * mView3d.orientation[2][a]) /
             4096.0;
    // Skips what is behind or very near the camera, which also keeps the division below away from
    // zero and negative depths.
    if (c[2] < 50) continue;
    // Projects onto the 512 x 240 text screen around its middle. Camera coordinates (100, 50, 400)
    // give 256 + 64 = 320 and 120 + 20 = 140.
    const int32_t sx = int32_t(256 + c[0] * 256 / c[2]), sy = int32_t(120 + c[1] * 160 / c[2]);
    if (sx < 0 || sx > 512 || sy < 0 || sy > 240) continue;
    char label[48];
    const uint32_t points = g.mPointValueIndex < 16 ? GapPointValues[g.mPointValueIndex] : 0;
    std::snprintf(label, sizeof label, "%s: %d", g.mName, int(points));
    if (mFonts[0]) mFonts[0]->Print(sx, sy, label, 0);
    if (mGapSprite) mGapSprite->Draw(sx - 8, sy - 20, 0);
  }
  mHud->Draw();
  if (mLoader) mLoader->Display();
  if (mCardOpen && MMU_IsIngameScreenActive()) MMU_DrawIngameScreen();
  if (mMenu && mMenu->mMenu) mMenu->mMenu->Draw();
  if (mName) mName->Draw(0, 0);
  if (mPadDialog) mPadDialog->Draw();
}

// ---- The screen -----------------------------------------------------------

int32_t Editor_RunLevelEditor() {
  // Owns the editor from creation to deletion. Returns 0 after a normal session and -1 when the
  // park could not be built, in which case the frame loop never starts.
  LevelEditor* editor = new LevelEditor();
  TheLevelEditor = editor;
  ParkEditorLoading = 0;
  if (!editor->mBuilt) {
    // No room for the park's level: back to the main menu.
    ZV_ASSERT(0, "the park could not be built");
    delete editor;
    LoadScreen_Release();
    TestPlayActive = 0;
    return -1;
  }
  LoadScreen_ShowChecklist();
  Utils_StopScreenFlash();
  Input_SetMode(INPUT_MODE_EDITOR);
  MenuPc_ResetStylus();
  FE_LastFrameTick = TickCounters.total.load(std::memory_order_relaxed);
  for (;;) {
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    if (FE_CountFrame()) break;
    DB_Swap();
    Main_GetCurrentOT();
    Pad_ReadAll();
    FE_FadeSample();
    // Leaving skips the draw. The pad is read earlier in the loop, so each update sees the buttons
    // of its own frame.
    if (editor->Update() == 1) break;
    editor->Draw();
    M3d_EndViewport();
    FE_PaceAndDraw();
    if (FrontEnd2_CheckQuitCombo()) break;
  }
  // The editor frees its menus and region first; the menu support closes and input returns to the
  // front end's mode after that.
  delete editor;
  MENUPC_Close();
  Input_SetMode(INPUT_MODE_FRONTEND);
  return 0;
}
