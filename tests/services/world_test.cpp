/*
 * Checks small world and front-end behaviour: random draws, the skater's part lookup, quad
 * defaults and memory accounting, the stylus fed by the mouse, clean-up and the screen flash.
 * Tests that create game objects use HeapTest, which sets up an arena first. Where debug text
 * matters, a Capture gathers it through the sink, and its scope decides which calls are covered.
 * The stylus test changes the global screen size and restores it at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/utils.h"
#include "game/frontend/Menu.h"
#include "game/frontend/front.h"
#include "game/skater/mech.h"
#include "game/world/bit.h"
#include "game/world/camera.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "pc/wingl.h"

namespace {

// The anonymous namespace keeps this pointer separate from one of the same name in another test
// source.
std::vector<std::string>* g_lines = nullptr;
void Sink(const char* text) {
  if (g_lines) g_lines->push_back(text);
}
struct Capture {
  std::vector<std::string> lines;
  Capture() {
    g_lines = &lines;
    Debug_SetSink(Sink);
  }
  ~Capture() {
    Debug_SetSink(nullptr);
    g_lines = nullptr;
  }
  bool Has(const std::string& t) const {
    for (const auto& l : lines)
      if (l.find(t) != std::string::npos) return true;
    return false;
  }
};

TEST(RandRange, FollowsTheGameSequence) {
  struct Case {
    int32_t seed;
    int32_t values[5];
  } cases[] = {{0, {98, 5, 1, 79, 74}}, {12345, {49, 16, 41, 99, 27}}};
  for (const Case& c : cases) {
    Rand_Seed(c.seed);
    for (int32_t v : c.values) EXPECT_EQ(Rand_Range(100), v) << c.seed;
  }
  // A state of its own: draws of the engine's generator between two of its
  // own do not move it.
  Rand_Seed(0);
  Utils_SeedRand(0);
  // Both generators start from seed 0 and give 98 then 5, each at its own pace. Shared state would
  // make the second Rand_Range draw return a later value.
  EXPECT_EQ(Rand_Range(100), 98);
  EXPECT_EQ(Utils_Rand(100), 98);
  EXPECT_EQ(Utils_Rand(100), 5);
  EXPECT_EQ(Rand_Range(100), 5);
  EXPECT_EQ(Rand_Range(100), 1);
  // The upper bound is excluded, so a range of 1 can give nothing but 0.
  for (int i = 0; i < 20; i++) EXPECT_EQ(Rand_Range(1), 0);
}

class HeapTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(Mem_SetUpTestArena(), nullptr); }
};

TEST_F(HeapTest, PartIndexFindsTheRenderOrder) {
  CVesk* skater = new CVesk;
  EXPECT_NE(skater->mSkaterMarker, 0u);
  // Fills the order backwards, slot i holding part 18 - i, so part 16 sits in slot 2 and part 0 in
  // slot 18.
  for (int32_t i = 0; i < RENDER_ORDER_COUNT; i++) skater->mRenderOrder[i] = static_cast<uint8_t>(18 - i);
  {
    Capture cap;
    // With the flag off the lookup still answers correctly, but it also reports.
    EXPECT_EQ(skater->GetPartIndex(16), 2);
    EXPECT_TRUE(cap.Has("mUseAnimOrder is not true"));
  }
  skater->mUseAnimOrder = 1;
  {
    Capture cap;
    EXPECT_EQ(skater->GetPartIndex(16), 2);
    EXPECT_EQ(skater->GetPartIndex(0), 18);
    EXPECT_TRUE(cap.lines.empty());
    // A missing part returns 0, which is also a valid slot; the report is what tells them apart.
    EXPECT_EQ(skater->GetPartIndex(40), 0);
    EXPECT_TRUE(cap.Has("Part 40 not found"));
  }
  skater->AI();
  EXPECT_EQ(UpdatingSkater, nullptr);
  delete skater;
}

TEST_F(HeapTest, QuadBitDefaultsAndSetters) {
  const int32_t before = BitBytesInUse;
  CQuadBit* quad = new CQuadBit;
  // The count covers the size rounded up to 4 bytes, plus 4 more: an object of 90 bytes would add
  // 92 + 4 = 96.
  EXPECT_EQ(BitBytesInUse - before, int32_t(((sizeof(CQuadBit) + 3) & ~size_t(3)) + 4));
  EXPECT_EQ(QuadBitList, quad);
  EXPECT_EQ(quad->mQuadColour, 0x2C808080u);
  quad->SetFlags(4);
  // Flags accumulate: 4 and then 1 give 5.
  quad->SetFlags(1);
  EXPECT_EQ(quad->mQuadFlags, 5u);
  quad->SetSemiTrans();
  // Only the top byte changes, 0x2C to 0x2E; SetGrey then replaces the three low bytes and keeps
  // it.
  EXPECT_EQ(quad->mQuadColour, 0x2E808080u);
  quad->SetGrey(0x40);
  EXPECT_EQ(quad->mQuadColour, 0x2E404040u);
  quad->SetDepthBias(32);
  EXPECT_EQ(quad->mDepthBias, 32);
  delete quad;
  EXPECT_EQ(QuadBitList, nullptr);
  EXPECT_EQ(BitBytesInUse, before);
  {
    Capture cap;
    EXPECT_FALSE(cap.Has("Bit size rather big"));
    void* big = CBit::operator new(512);
    EXPECT_NE(big, nullptr);
    EXPECT_TRUE(cap.Has("Bit size rather big"));
    // The size is passed back so that the byte count returns to its earlier value.
    CBit::operator delete(big, 512);
  }
  EXPECT_EQ(BitBytesInUse, before);
}

TEST(Stylus, MousePositionAndTap) {
  uint32_t w = ScreenWidth, h = ScreenHeight;
  ScreenWidth = 640;
  ScreenHeight = 480;
  MenuPc_ResetStylus();
  EXPECT_EQ(StylusLayerActive, 1);
  Capture cap;
  MenuPc_ShowMousePos(320, 240, 1);
  // The window is scaled to 512 by 240: 320 * 512 / 640 = 256 and 240 * 240 / 480 = 120. The last
  // pixel, 639,479, rounds down to 511,239.
  EXPECT_EQ(Stylus.mX, 256);
  EXPECT_EQ(Stylus.mY, 120);
  EXPECT_EQ(Stylus.mMoved, 1);
  EXPECT_EQ(Stylus.mTap, 0);
  MenuPc_ShowMousePos(320, 240, 0);
  EXPECT_EQ(Stylus.mMoved, 1);  // a lift is a change
  // A tap is the change from pressed to released, so the next call with the button still up clears
  // it.
  EXPECT_EQ(Stylus.mTap, 1);
  EXPECT_TRUE(cap.Has("Mouse Pos: 256,120"));
  MenuPc_ShowMousePos(639, 479, 0);
  EXPECT_EQ(Stylus.mTap, 0);
  EXPECT_EQ(Stylus.mX, 511);
  EXPECT_EQ(Stylus.mY, 239);
  MENUPC_Close();
  EXPECT_EQ(StylusLayerActive, 0);
  EXPECT_TRUE(cap.Has("MENUPC_Close()\n"));
  ScreenWidth = w;
  ScreenHeight = h;
  Stylus = {};
}

TEST(Main, CleanupRestoresTheSuspendDistance) {
  SuspendDistance = 5;
  Init_Cleanup(CLEANUP_RESTART);
  EXPECT_EQ(SuspendDistance, 13000u);
}

TEST(Front, ClearUnplugTimerEndsTheFlash) {
  ScreenFlashState.framesLeft = 12;
  Front_ClearUnplugTimer();
  EXPECT_EQ(ScreenFlashState.framesLeft, 0);
}

}  // namespace
