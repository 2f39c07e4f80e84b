// The follow camera over the kicker on the demo park, the skater riding by
// itself: through the take-off, the flight and the landing the eye stays
// above the skater's feet, and after the landing the frame shows the skater
// in front of it, with nothing of the level drawn over it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/frontend/front.h"
#include "game/frontend/settings.h"
#include "game/skater/mech.h"
#include "game/skater/physics.h"
#include "game/world/camera.h"
#include "game/world/main.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/png.h"
#include "tests/support/level_run.h"
#include "tests/support/png_read.h"
#include "tools/content/trg_writer.h"

namespace {

struct Frame {
  int32_t eyeY, feetY, state;
};
struct Seen {
  std::vector<Frame> frames;
  std::string shot;
  int shotFrame = -1;
  int landed = -1;
} g_seen;

void Hook(int32_t frame) {
  CVesk* s = PlayerSkaters[0];
  if (s == nullptr || s->mCamera == nullptr) return;
  if (frame == 0) Settings.mPlayers[0].mAutokick = 1;
  g_seen.frames.push_back(Frame{CameraViews[0].eye[1], s->mPos.y >> 12, s->mPhysicsState});
  // The picture of a frame is taken at the next frame's hook.
  if (frame == g_seen.shotFrame) Png_WriteCapturedFrame(g_seen.shot);
}

// Pixels of the skater's shirt (warm orange) in a box of the picture.
int ShirtPixels(const std::vector<uint8_t>& rgba, int width, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) {
      const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
      if (p[0] > 180 && p[1] > 70 && p[1] < 160 && p[2] < 120 && p[0] > p[1] + 60) n++;
    }
  return n;
}

TEST(LandingCamera, EyeAboveTheFeetAndTheSkaterInViewThroughAJump) {
  levelrun::Program program;
  g_seen = Seen{};
  const char* keep = std::getenv("ZV2_CAMERA_SHOT");
  g_seen.shot = keep ? keep : program.root + "/landed.png";
  g_seen.shotFrame = 91;
  Main_SetFrameHook(Hook);
  FrontFrameCount = 0;
  Host_Options().screenshot = program.root + "/last.png";
  const int rc = program.Run(levelrun::Content{false, true, trgw::DemoParkTrg(), true, true, true}, 100);
  Main_SetFrameHook(nullptr);
  ASSERT_EQ(rc, 0);
  const std::vector<Frame>& f = g_seen.frames;
  ASSERT_GE(f.size(), 95u);
  // Over the kicker by itself: up into the air and down again.
  int up = -1, down = -1;
  for (size_t i = 0; i < f.size(); i++) {
    if (up < 0 && f[i].state == PHYS_AIR) up = int(i);
    if (up >= 0 && down < 0 && f[i].state == PHYS_GROUND) down = int(i);
  }
  ASSERT_GT(up, 0);
  ASSERT_GT(down, up);
  ASSERT_LT(down, 85);
  // The eye at least 100 units above the feet on every frame (y points
  // down), in the air and on the ground after it.
  for (size_t i = 10; i < f.size(); i++) EXPECT_LT(f[i].eyeY, f[i].feetY - 100) << "frame " << i;

  const RgbaImage img = ReadPngRgba(g_seen.shot);
  ASSERT_FALSE(img.rgba.empty());
  const int w = int(img.w), h = int(img.h);
  // The skater rides straight on, a little below the middle of the view.
  EXPECT_GT(ShirtPixels(img.rgba, w, w / 2 - 60, h / 2 - 40, w / 2 + 60, h / 2 + 120), 50);
}

}  // namespace
