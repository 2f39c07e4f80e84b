// The park editor's camera: pad directions turned by quadrant, the quarter
// turn, the views and their adjusting with Select held.
#include <gtest/gtest.h>

#include "game/editor/EditorGlobal.h"
#include "game/editor/LevelEditor.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"

namespace {

class Camera : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    for (PadButton& b : PadRecords[0].buttons) b = PadButton{};
    GridWidth = GridHeight = 24;
  }
  void TearDown() override {
    for (PadButton& b : PadRecords[0].buttons) b = PadButton{};
  }
  static void Hold(int32_t button, bool on) { PadRecords[0].buttons[button].held = on ? 1 : 0; }
};

TEST_F(Camera, RemapDirectionByQuadrant) {
  struct Case {
    int32_t heading;
    uint32_t in, out;
  };
  const Case cases[] = {
      {0, EDITOR_DIR_LEFT, EDITOR_DIR_LEFT},      {3584, EDITOR_DIR_UP, EDITOR_DIR_UP},
      {511, EDITOR_DIR_DOWN | EDITOR_DIR_RIGHT, EDITOR_DIR_DOWN | EDITOR_DIR_RIGHT},
      // 512..1535: (dx, dz) -> (dz, -dx)
      {512, EDITOR_DIR_LEFT, EDITOR_DIR_DOWN},    {1024, EDITOR_DIR_UP, EDITOR_DIR_LEFT},
      {1535, EDITOR_DIR_RIGHT, EDITOR_DIR_UP},
      // 1536..2559: (-dx, -dz)
      {1536, EDITOR_DIR_LEFT | EDITOR_DIR_UP, EDITOR_DIR_RIGHT | EDITOR_DIR_DOWN},
      // 2560..3583: (-dz, dx)
      {2560, EDITOR_DIR_LEFT, EDITOR_DIR_UP},     {3583, EDITOR_DIR_DOWN, EDITOR_DIR_LEFT},
      {0, 0, 0},
  };
  EditorCamera* cam = new EditorCamera();
  cam->mView = 2;  // offset 0
  for (const Case& c : cases) {
    cam->mHeading = c.heading;
    EXPECT_EQ(cam->RemapDirection(c.in), c.out) << c.heading << " " << c.in;
  }
  // The view's offset counts with the heading: view 1 is 340 on.
  cam->mView = 1;
  cam->mHeading = 200;
  EXPECT_EQ(cam->RemapDirection(EDITOR_DIR_LEFT), EDITOR_DIR_DOWN);
  delete cam;
}

TEST_F(Camera, QuarterTurnViewsAndAdjusting) {
  EditorCamera* cam = new EditorCamera();
  EXPECT_EQ(cam->mView, 1);
  // Square: 128 a frame up to the next multiple of 1024, then it stops.
  PadRecords[0].buttons[PAD_SQUARE].pressed = 1;
  for (int32_t f = 0; f < 8; f++) cam->Update();
  EXPECT_EQ(cam->mHeading, 1024);
  EXPECT_EQ(cam->mTurnTo, -1);
  cam->Update();
  EXPECT_EQ(cam->mHeading, 1024);
  // Select tapped without adjusting: the next view.
  Hold(PAD_SELECT, true);
  cam->Update();
  Hold(PAD_SELECT, false);
  cam->Update();
  EXPECT_EQ(cam->mView, 2);
  // Held with the arrows: the view adjusts and stays.
  Hold(PAD_SELECT, true);
  Hold(PAD_UP, true);
  for (int32_t f = 0; f < 40; f++) cam->Update();
  EXPECT_EQ(cam->mViews[2].mPitch, 1024);  // up to 1024 at most
  Hold(PAD_UP, false);
  Hold(PAD_DOWN, true);
  for (int32_t f = 0; f < 40; f++) cam->Update();
  EXPECT_EQ(cam->mViews[2].mPitch, 128);  // down to 128 at least
  Hold(PAD_DOWN, false);
  Hold(PAD_LEFT, true);
  cam->Update();
  EXPECT_EQ(cam->mViews[2].mOffset, 4096 - 32);
  Hold(PAD_LEFT, false);
  Hold(PAD_SELECT, false);
  cam->Update();
  EXPECT_EQ(cam->mView, 2);
  EXPECT_EQ(cam->mAdjusting, 0);
  // Four views, round again.
  for (int32_t i = 0; i < 3; i++) cam->NextView();
  EXPECT_EQ(cam->mView, 1);
  delete cam;
}

TEST_F(Camera, KeptOffTheGridEdges) {
  EditorCamera* cam = new EditorCamera();
  cam->mView = 3;  // straight down: the camera is over the target
  cam->mTarget[0] = 12 * 340 - 10;  // 10 units inside the right edge
  cam->mTarget[2] = 0;
  cam->Place();
  EXPECT_EQ(cam->mPos[0], 12 * 340 + 2);
  cam->mTarget[0] = -(12 * 340 + 1020) + 5;
  cam->Place();
  EXPECT_EQ(cam->mPos[0], -(12 * 340 + 1020) - 2);
  cam->mTarget[0] = 100;
  cam->Place();
  EXPECT_EQ(cam->mPos[0], 100);
  delete cam;
}

}  // namespace
