// Left and right loudness of a sound at a world position, heard from the
// camera of the view being processed.
#include <gtest/gtest.h>

#include <cstring>

#include "game/engine/m3d.h"
#include "game/engine/utils.h"
#include "pc/fixmath.h"

namespace {

class SoundVolumes : public ::testing::Test {
 protected:
  void SetUp() override {
    Math_InitAtanTable();
    std::memset(&camera_, 0, sizeof camera_);
    for (int i = 0; i < 3; ++i) camera_.view[i][i] = 4096;
    saved_ = M3dRenderState.camera;
    M3dRenderState.camera = &camera_;
  }
  void TearDown() override { M3dRenderState.camera = saved_; }
  static CVector At(int32_t x, int32_t y, int32_t z) { return CVector{x * 4096, y * 4096, z * 4096}; }
  static int32_t Left(int32_t v) { return v & 0xFFFF; }
  static int32_t Right(int32_t v) { return (v >> 16) & 0x7FFF; }
  M3dCamera camera_{};
  M3dCamera* saved_ = nullptr;
};

TEST_F(SoundVolumes, NearIsFullAndFarIsSilent) {
  EXPECT_EQ(Utils_GetSoundVolumes(At(500, 0, 0), 1024, 8192), 0x0FFF0FFF);
  EXPECT_EQ(Utils_GetSoundVolumes(At(0, 0, -8192), 1024, 8192), 0);
  EXPECT_EQ(Utils_GetSoundVolumes(At(0, 9000, 0), 1024, 8192), 0);
  // The listener is the camera, wherever it stands.
  camera_.position[0] = 10000;
  EXPECT_EQ(Utils_GetSoundVolumes(At(10500, 0, 0), 1024, 8192), 0x0FFF0FFF);
  EXPECT_EQ(Utils_GetSoundVolumes(At(500, 0, 0), 1024, 8192), 0);
}

TEST_F(SoundVolumes, SidesAheadAndBehind) {
  const int32_t v = (8192 - 3000) * 4095 / 8192;
  // Straight to the right: the left side is all but silent.
  const int32_t right = Utils_GetSoundVolumes(At(3000, 0, 0), 1024, 8192);
  EXPECT_EQ(Right(right), v);
  EXPECT_EQ(Left(right), v - ((v * 4095) >> 12));
  EXPECT_EQ(right & int32_t(0x80000000u), 0);
  const int32_t left = Utils_GetSoundVolumes(At(-3000, 0, 0), 1024, 8192);
  EXPECT_EQ(Left(left), v);
  EXPECT_LE(Right(left), 1);
  const int32_t ahead = Utils_GetSoundVolumes(At(0, 0, 3000), 1024, 8192);
  EXPECT_EQ(ahead, v | v << 16);
  const int32_t behind = Utils_GetSoundVolumes(At(0, 0, -3000), 1024, 8192);
  EXPECT_NE(behind & int32_t(0x80000000u), 0);
  EXPECT_NEAR(Left(behind), v - (v >> 4), 8);
  EXPECT_NEAR(Right(behind), v - (v >> 4), 8);
}

TEST_F(SoundVolumes, TheViewTurnsTheSides) {
  // A camera turned a half turn: what lies at +x in the world is on its left.
  camera_.view[0][0] = -4096;
  camera_.view[2][2] = -4096;
  const int32_t v = (8192 - 3000) * 4095 / 8192;
  const int32_t r = Utils_GetSoundVolumes(At(3000, 0, 0), 1024, 8192);
  EXPECT_EQ(Left(r), v);
  EXPECT_LE(Right(r), 1);
}

TEST_F(SoundVolumes, WithoutACameraEverythingIsFull) {
  M3dRenderState.camera = nullptr;
  EXPECT_EQ(Utils_GetSoundVolumes(At(3000, 0, 0), 1024, 8192), 0x0FFF0FFF);
}

}  // namespace
