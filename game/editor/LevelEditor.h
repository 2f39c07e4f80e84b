// The park editor screen (module entry 0).
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

// The shell's park-editor module: entry 0 between the module hooks; its
// result goes through the result slot and is returned.
int32_t Editor_ParkEditorEntry(void* parameter, int32_t* result);
// Runs the editor screen until it is left; -1 back.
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
