// The headless program on the whole demo content: the skater's camera stands
// behind and above the skater in the level loop, and the frame shows the
// skater in front of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/frontend/front.h"
#include "game/skater/mech.h"
#include "game/world/camera.h"
#include "game/world/main.h"
#include "pc/platform/png.h"
#include "tests/support/level_run.h"
#include "tests/support/png_read.h"
#include "tools/content/anim_writer.h"
#include "tools/content/logo_writer.h"
#include "tools/content/skater_writer.h"
#include "tools/content/trg_writer.h"

namespace {

struct Seen {
  std::string shot;
  int shotFrame = -1;
  int frames = 0;
  bool behind = true, above = true, cameraSeen = false;
};
Seen g_seen;

void Hook(int32_t frame) {
  Seen& s = g_seen;
  s.frames = frame + 1;
  const CVesk* sk = PlayerSkaters[0];
  if (sk && sk->mCamera && frame >= 15) {
    const CCamera* c = sk->mCamera;
    s.cameraSeen = true;
    const CameraViewRecord& v = CameraViews[0];
    // Behind: the eye lies against the skater's travel (-mForward).
    const int64_t along = int64_t(v.eye[0] - (sk->mPos.x >> 12)) * -sk->mForward.x +
                          int64_t(v.eye[2] - (sk->mPos.z >> 12)) * -sk->mForward.z;
    s.behind = s.behind && along < 0;
    s.above = s.above && v.eye[1] < (sk->mPos.y >> 12);
    (void)c;
  }
  if (frame == s.shotFrame) Png_WriteCapturedFrame(s.shot);
}

TEST(LevelCamera, FollowsBehindAndAboveTheSkater) {
  levelrun::Program program;
  const DemoContext ctx{program.root, program.root + "/stage"};
  ASSERT_TRUE(Content_MakeDirs(ctx.stageDir));
  ASSERT_TRUE(TrgWriter_WriteDemo(ctx));
  ASSERT_TRUE(SkaterWriter_WriteDemo(ctx));
  ASSERT_TRUE(AnimWriter_WriteDemo(ctx));
  ASSERT_TRUE(LogoWriter_WriteDemo(ctx));
  g_seen = Seen{};
  const char* keep = std::getenv("ZV2_CAMERA_SHOT");
  g_seen.shot = keep ? keep : program.root + "/camera.png";
  g_seen.shotFrame = 60;
  Main_SetFrameHook(Hook);
  // The frame limit counts the front end's frames from here.
  FrontFrameCount = 0;
  Host_Options().screenshot = program.root + "/last.png";
  const int rc = program.Run(levelrun::Content{false, true, {}}, 70);
  Main_SetFrameHook(nullptr);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(g_seen.frames, 70);
  EXPECT_TRUE(g_seen.cameraSeen);
  EXPECT_TRUE(g_seen.behind);
  EXPECT_TRUE(g_seen.above);

  const RgbaImage img = ReadPngRgba(g_seen.shot);
  ASSERT_FALSE(img.rgba.empty());
  // The skater stands near the middle of the picture: the columns there hold
  // more distinct colours than the plain ground at the bottom corners.
  auto distinct = [&](int x0, int y0, int x1, int y1) {
    std::vector<uint32_t> seen;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2) {
        const uint8_t* p = img.At(x, y);
        const uint32_t c = uint32_t(p[0] >> 4) << 8 | uint32_t(p[1] >> 4) << 4 | uint32_t(p[2] >> 4);
        bool known = false;
        for (uint32_t k : seen) known = known || k == c;
        if (!known) seen.push_back(c);
      }
    return seen.size();
  };
  EXPECT_GT(distinct(280, 200, 360, 360), distinct(0, 400, 80, 480));
}

}  // namespace
