// The demo bitmaps as the image loader meets them: 4-, 8- and 24-bit files
// that hold together, an 8-bit sprite with its texture and a 4-bit one that
// keeps its size without a texture.
#include "tests/images/image_fixture.h"

namespace {

TEST_F(ImageTest, DemoBitmapsOfEveryDepthLoad) {
  DemoContext ctx{root, root};
  ASSERT_TRUE(BmpWriter_WriteDemo(ctx));
  struct Want {
    const char* name;
    int bits;
    int32_t width, height;
  } wants[] = {{"q7bgd0.bmp", 8, 512, 240}, {"q7_scrib.bmp", 8, 16, 16}, {"q7bgd24.bmp", 24, 64, 64},
               {"q7pad4.bmp", 4, 24, 12}};
  for (const Want& w : wants) {
    const std::vector<uint8_t> bytes = Read(std::string("data/") + w.name);
    ASSERT_GE(bytes.size(), 54u) << w.name;
    EXPECT_EQ(bytes[0], 'B') << w.name;
    EXPECT_EQ(bytes[1], 'M') << w.name;
    EXPECT_EQ(bytes[28] | bytes[29] << 8, w.bits) << w.name;
    EXPECT_EQ(int32_t(bytes[18] | bytes[19] << 8), w.width) << w.name;
    EXPECT_EQ(int32_t(bytes[22] | bytes[23] << 8), w.height) << w.name;
    EXPECT_TRUE(Image_CheckBmp(bytes.data(), uint32_t(bytes.size()), w.name)) << w.name;
  }

  auto* tick = new Sprite2("q7_scrib.bmp", 0, 0, 0);
  EXPECT_EQ(tick->mWidth, 16);
  EXPECT_EQ(tick->mHeight, 16);
  EXPECT_NE(tick->Texture(), nullptr);
  EXPECT_FALSE(Saw("No D3D Texture Loaded!!!"));
  delete tick;

  auto* panel = new Sprite2("q7pad4.bmp", 0, 0, 0);
  EXPECT_TRUE(Saw("No D3D Texture Loaded!!!"));
  EXPECT_EQ(panel->mWidth, 24);
  EXPECT_EQ(panel->mHeight, 12);
  EXPECT_EQ(panel->mDepthCode, IMAGE_DEPTH_4);
  EXPECT_EQ(panel->Texture(), nullptr);
  delete panel;
}

}  // namespace
