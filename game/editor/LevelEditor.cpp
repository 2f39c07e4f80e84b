#include "game/editor/LevelEditor.h"

#include <cmath>
#include <initializer_list>

#include "game/editor/EditorGlobal.h"
#include "game/editor/LevelGen.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"

int32_t Editor_ParkEditorEntry(void*, int32_t* result) {
  Editor_LoadModule();
  const int32_t r = Editor_CallModule(0, nullptr);
  Editor_UnloadModule();
  if (result) *result = r;
  return r;
}

// The screen is not built yet: it backs out at once.
int32_t Editor_RunLevelEditor() { return -1; }

EditorCamera::EditorCamera()
    : mViews{{340, 568, 1545}, {340, 455, 2645}, {0, 455, 3645}, {0, 1024, 4300}} {}

void EditorCamera::NextView() {
  mView = (mView + 1) % EDITOR_VIEWS;
  mAdjusting = 0;
  mChanged = 1;
}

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
      mTurnTo = (mHeading & ~1023) + 1024;
      SFX_Play(151, 8192, 0);
    }
  }
  if (mAdjusting) {
    View& v = mViews[mView];
    if (pad.buttons[PAD_LEFT].held) v.mOffset = (v.mOffset - 32) & 0xFFF, mAdjusted = 1;
    if (pad.buttons[PAD_RIGHT].held) v.mOffset = (v.mOffset + 32) & 0xFFF, mAdjusted = 1;
    if (pad.buttons[PAD_UP].held) v.mPitch = v.mPitch + 32 > 1024 ? 1024 : v.mPitch + 32, mAdjusted = 1;
    if (pad.buttons[PAD_DOWN].held) v.mPitch = v.mPitch - 32 < 128 ? 128 : v.mPitch - 32, mAdjusted = 1;
    if (!select.held) {
      mAdjusting = 0;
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
        const int32_t inside = sign * (edge - c);  // how far inside the line
        if (inside >= 0 && inside < 30) c = edge + sign * 2;
      }
    }
  }
  mSignX = mPos[0] < mTarget[0] ? -1 : 1;
  mSignZ = mPos[2] < mTarget[2] ? -1 : 1;
}
