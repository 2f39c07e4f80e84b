// Screen flash and fade sequences, and the colour post-effects on packets of
// the ordering table.
#include "game/engine/flash.h"
#include "game/engine/post.h"
#include "pc/debug.h"
#include "pc/wingl.h"
#include "tests/animation/effects_fixture.h"

namespace {

// Runs the screen flash, the fade and the colour post-effects against a small ordering table, then
// reads back the packets linked into it. Both fixtures reset the global effect state after the
// base setup, because that state outlives a test. In the flash tests a frame is a draw followed by
// an update, so the starting colour is seen before the first step. The post tests link packets
// into the walked entry and check the colour bytes that the effect rewrites in place.
class Flash : public EffectsFixture {
 protected:
  void SetUp() override {
    EffectsFixture::SetUp();
    Flash_Reset();
    ScreenWidth = 640;
    ScreenHeight = 480;
  }
  // The red byte drawn this frame, or -1 when nothing is drawn.
  int32_t DrawnRed(int32_t entry) {
    // Nothing clears the entry between calls, so packets pile up and only growth shows that this
    // call drew. New packets go to the front: c[0] is the mode and c[1] the quad, whatever older
    // frames left behind them.
    const size_t before = Chain(entry).size();
    Flash_Draw();
    std::vector<uint8_t*> c = Chain(entry);
    if (c.size() == before) return -1;
    EXPECT_EQ(c.size(), before + 2);
    EXPECT_EQ(c[1][7], 0x2A);
    return c[1][4];
  }
};

TEST_F(Flash, FlashFadesAwayOverItsFrames) {
  Flash_Start(255, 0, 0, 4, 10, 1);
  std::vector<int32_t> seen;
  for (int frame = 0; frame < 6; frame++) {
    seen.push_back(DrawnRed(1));
    Flash_Update();
  }
  // Each frame takes off a quarter of 255: 255, 191.25, 127.5 and 63.75, cut to whole bytes.
  EXPECT_EQ(seen, (std::vector<int32_t>{255, 191, 127, 63, -1, -1}));
  EXPECT_EQ(FlashState.priority, 0);
}

TEST_F(Flash, PacketsAreAdditiveQuadOverTheWholeScreen) {
  Flash_Start(10, 20, 30, 2, 0, 1);
  Flash_Draw();
  std::vector<uint8_t*> c = Chain(1);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(Word(c[0], 4), FLASH_MODE_ADD) << "the mode comes first in the walk";
  const uint8_t* q = c[1];
  EXPECT_EQ(q[4], 10);
  EXPECT_EQ(q[5], 20);
  EXPECT_EQ(q[6], 30);
  int16_t xy[8];
  std::memcpy(xy, q + 8, sizeof xy);
  // The quad reaches slightly past the screen: x is 328960 >> 9 = 642 and y is 115680 / 240 = 482.
  EXPECT_EQ(xy[2], (640 * 514) >> 9);
  EXPECT_EQ(xy[5], (480 * 241) / 240);
  float z;
  std::memcpy(&z, q + 24, 4);
  EXPECT_EQ(z, -1.0f);
  // The quad is allocated first and the mode right behind its 28 bytes; linking the mode last puts
  // it ahead in the walk.
  EXPECT_EQ(c[0], q + 28);
  EXPECT_EQ(PrimPtr, prims + FLASH_PACKET_BYTES);
}

TEST_F(Flash, ZeroFramesOrLowerPriorityChangeNothing) {
  Flash_Start(255, 0, 0, 0, 10, 1);
  EXPECT_EQ(DrawnRed(1), -1);
  Flash_Start(0, 255, 0, 8, 10, 1);
  // Priority 5 loses to the running 10, while an equal priority further down replaces the colour.
  Flash_Start(255, 0, 0, 8, 5, 1);
  EXPECT_EQ(FlashState.colour[1], 255u << 16);
  Flash_Start(0, 0, 255, 8, 10, 1);
  EXPECT_EQ(FlashState.colour[2], 255u << 16);
  EXPECT_EQ(FlashState.colour[1], 0u);
}

TEST_F(Flash, FadeGrowsToBlackAndHolds) {
  Flash_FadeOut(32, 1);
  EXPECT_FALSE(Flash_IsIdle());
  for (int i = 1; i <= 32; i++) {
    Flash_Update();
    if (i < 32) {
      // The step is exactly 522240, so after 16 updates the colour is 0x7F8000, a red byte of 127.
      EXPECT_EQ(FlashState.colour[0], uint32_t(i) * (0xFF0000u / 32)) << i;
    }
  }
  EXPECT_TRUE(Flash_IsIdle());
  for (int i = 0; i < 3; i++) {
    Flash_Update();
    EXPECT_EQ(DrawnRed(1), 255);
    EXPECT_EQ(Word(Chain(1)[0], 4), FLASH_MODE_SUBTRACT);
  }
  // Only a flash of priority 255 gets in, and it keeps the fade's mode.
  Flash_Start(0, 255, 0, 4, 200, 1);
  EXPECT_EQ(FlashState.colour[1], 0xFF0000u);
  Flash_Reset();
  EXPECT_EQ(DrawnRed(1), -1);
}

TEST_F(Flash, FadeOverNoFramesIsBlackAtOnce) {
  Flash_FadeOut(0, 0);
  EXPECT_TRUE(Flash_IsIdle());
  EXPECT_EQ(DrawnRed(0), 255);
  Flash_FadeOut(-3, 0);
  EXPECT_EQ(FlashState.colour[2], 0xFF0000u);
}

TEST_F(Flash, FullPrimitiveAreaAddsNothing) {
  Flash_Start(255, 0, 0, 4, 0, 1);
  // With 40 bytes left neither packet is added and the pointer stays put; 44 bytes are enough for
  // both.
  PrimPtr = PrimLimit - 40;
  EXPECT_EQ(DrawnRed(1), -1);
  EXPECT_EQ(PrimPtr, PrimLimit - 40);
  PrimPtr = PrimLimit - 44;
  EXPECT_EQ(DrawnRed(1), 255);
}

class Post : public EffectsFixture {
 protected:
  void SetUp() override {
    EffectsFixture::SetUp();
    PostState = PostStateRecord{};
  }
  // A flat packet with its colour, linked into the walked entry.
  uint8_t* AddPacket(uint8_t r, uint8_t g, uint8_t b, uint8_t code = 0x28) {
    uint8_t* p = static_cast<uint8_t*>(DB_AllocPrim(28));
    // Clearing has to come before the linking, which stores the chain link in the first four
    // bytes.
    std::memset(p, 0, 28);
    p[4] = r;
    p[5] = g;
    p[6] = b;
    p[7] = code;
    FixedPoly_AddPrim(&table[POST_WALK_ENTRY], p);
    return p;
  }
};

TEST_F(Post, FadeReturnsFromTheTargetColour) {
  std::vector<int> reds;
  for (int frame = 0; frame < 6; frame++) {
    // Each frame starts with an empty entry and a rewound area, so the effect meets one packet in
    // its unchanged colour.
    table[POST_WALK_ENTRY].link = 0;
    PrimPtr = prims;
    uint8_t* p = AddPacket(0, 100, 200);
    // A length of 2 gives four coloured updates, while the length of 0 used further down gives the
    // full target colour at once.
    if (frame == 0) Post_StartFade(2, 255, 0, 0);
    Post_Update();
    reds.push_back(p[4]);
    if (frame == 1) {
      EXPECT_EQ(p[5], 100 - (100 * 3 >> 2));
    }
  }
  // All, three quarters, half, a quarter of the way; then nothing.
  EXPECT_EQ(reds, (std::vector<int>{255, 191, 127, 63, 0, 0}));
}

TEST_F(Post, BrightnessStepsDownToBlack) {
  uint8_t* p = AddPacket(200, 100, 50);
  uint8_t* entryLike = AddPacket(9, 9, 9, 0);  // code 0: left alone
  Post_StartBrightness();
  Post_StepBrightness();
  EXPECT_EQ(p[4], 200);
  Post_StepBrightness();
  // The first step scales by 128/128 and the second by 120/128, so 200 becomes 187. The packet is
  // not refreshed, so later steps scale what is already darkened.
  EXPECT_EQ(p[4], (120 * 200) >> 7);
  for (int i = 0; i < 20; i++) Post_StepBrightness();
  EXPECT_EQ(p[4], 0);
  EXPECT_EQ(PostState.brightnessOn, 0);
  EXPECT_EQ(entryLike[4], 9);
}

TEST_F(Post, LinkOutsideTheSpaceIsReportedAndEndsTheWalk) {
  // The sink is a plain function pointer, so its lambda cannot capture and the list has to be
  // static.
  static std::vector<std::string> lines;
  lines.clear();
  Debug_SetSink([](const char* t) { lines.push_back(t); });
  uint8_t* p = AddPacket(1, 2, 3);
  const uint32_t bad = GameMem_Size() + 64;
  // The link is overwritten after the packet joins the chain, so the walk colours this packet
  // before it meets the bad link.
  std::memcpy(p, &bad, 4);
  Post_StartFade(0, 50, 50, 50);
  Post_Update();
  Debug_SetSink(nullptr);
  EXPECT_EQ(p[4], 50);
  bool saw = false;
  for (const std::string& l : lines) saw = saw || l.find("eh?") != std::string::npos;
  EXPECT_TRUE(saw);
  EXPECT_STREQ(AssertFile, "post");
  EXPECT_EQ(AssertLine, 79u);
}

}  // namespace
