/*
 * Checks the 2D image code from bitmap to packet. Most tests encode a small bitmap, build a sprite
 * from a file or from memory, draw it, and read the resulting packet bytes back from the ordering
 * table. Positions are given in a virtual 512 x 240 space, which lands on the 640 x 480 screen as
 * x * 640 / 512 and y * 2. Other tests cover refused bitmaps, texture ownership, argument reports,
 * stylus hits and the loaders that bypass sprites. Messages caught by the capture show that a bad
 * input was reported as well as handled.
 */
#include "tests/images/image_fixture.h"

#include "game/frontend/front.h"
#include "pc/pcinput.h"

namespace {

struct Corner {
  int16_t x, y;
  uint8_t u, v;
};
// Vertex i of a textured quad starts at byte 8 + 8 * i: x and y as 16-bit values, then u and v as
// single bytes. An unrotated sprite stores its corners as top left, top right, bottom left, bottom
// right.
Corner QuadCorner(const uint8_t* p, int i) {
  static const int kAt[4] = {8, 16, 24, 32};
  Corner c;
  std::memcpy(&c.x, p + kAt[i], 2);
  std::memcpy(&c.y, p + kAt[i] + 2, 2);
  c.u = p[kAt[i] + 4];
  c.v = p[kAt[i] + 5];
  return c;
}

}  // namespace

TEST_F(ImageTest, AnchoredScaledSpriteLandsAtItsVirtualAndScreenPosition) {
  WriteBmp("logo.bmp", Picture(64, 32));
  auto* s = new Sprite2("logo.bmp", 0, 0, 0);
  ASSERT_NE(s->Texture(), nullptr);
  EXPECT_EQ(s->mWidth, 64);
  EXPECT_EQ(s->mHeight, 32);
  EXPECT_EQ(s->Texture()->width, 64);
  EXPECT_EQ(s->Texture()->height, 32);
  // Anchor 1 centres the sprite on x, and a scale of 4096 means full size. Here the width is 64 *
  // 8192 / 4096 = 128, so the left edge is 256 - 64 = 192. The vertical anchor stays 0, so y is
  // the top edge.
  s->mHAnchor = 1;
  s->mScale = 8192;
  s->Draw(256, 100, 0);
  EXPECT_EQ(s->mLastLeft, 192);
  EXPECT_EQ(s->mLastTop, 100);
  EXPECT_EQ(s->GetScaledWidth(), 128);

  auto packets = Packets(0);
  ASSERT_EQ(packets.size(), 1u);
  const uint8_t* p = packets[0];
  EXPECT_EQ(p[7], 0x2D);  // textured quad, raw texels (modulate 0)
  EXPECT_EQ(p[4], 128);
  // Virtual 192..320 x 100..164 on the 640 x 480 screen.
  const Corner expect[4] = {{240, 200, 0, 0}, {400, 200, 63, 0}, {240, 328, 0, 31}, {400, 328, 63, 31}};
  // The x values come from 192 * 640 / 512 = 240 and 320 * 640 / 512 = 400, the y values from 100
  // * 2 and 164 * 2. The far u and v are 63 and 31, the last texel and not the size.
  for (int i = 0; i < 4; ++i) {
    Corner c = QuadCorner(p, i);
    EXPECT_EQ(c.x, expect[i].x) << i;
    EXPECT_EQ(c.y, expect[i].y) << i;
    EXPECT_EQ(c.u, expect[i].u) << i;
    EXPECT_EQ(c.v, expect[i].v) << i;
  }
  EXPECT_EQ(F32(p, 40), -1.0f);
  // The packet stores the offset of the sprite's own texture link, not a texture pointer. The
  // texture is looked up through that link, so the sprite has to stay alive while the packet is in
  // use.
  EXPECT_EQ(U32(p, 44), GameMem_Offset(&s->mTexLink));
  EXPECT_EQ(Tex_OwnerTexture(GameMem_Pointer(U32(p, 44), 28)), s->Texture());
  delete s;
}

TEST_F(ImageTest, AnchorsPickTheCornerTheGivenPointIs) {
  WriteBmp("logo.bmp", Picture(64, 32));
  auto* s = new Sprite2("logo.bmp", 0, 0, 0);
  struct Case {
    uint8_t h, v;
    int32_t left, top;
  };
  // For a 64 x 32 sprite at (300, 200), anchor 0 keeps the point, 1 subtracts half the size (300 -
  // 32 = 268, 200 - 16 = 184) and 2 subtracts all of it (236, 168). A value beyond 2, such as 7,
  // acts like 2.
  const Case cases[] = {{0, 0, 300, 200}, {1, 1, 268, 184}, {2, 2, 236, 168}, {7, 0, 236, 200}};
  for (const Case& c : cases) {
    s->mHAnchor = c.h;
    s->mVAnchor = c.v;
    s->Draw(300, 200, 0);
    EXPECT_EQ(s->mLastLeft, c.left) << int(c.h);
    EXPECT_EQ(s->mLastTop, c.top) << int(c.v);
  }
  delete s;
}

TEST_F(ImageTest, CodeAndTexturePageFollowTheImageFlags) {
  WriteBmp("logo.bmp", Picture(16, 16));
  auto* s = new Sprite2("logo.bmp", 0, 0, 0);
  struct Case {
    uint8_t semi, modulate, mode, code;
    uint16_t page;
  };
  // The code is 0x2C, plus 2 for semi-transparency, plus 1 when modulation is off. The page is
  // 0x80 with the blend mode shifted left by 5, so mode 3 gives 0x80 + 0x60 = 0xE0.
  const Case cases[] = {{0, 0, 0, 0x2D, 0x80}, {1, 0, 1, 0x2F, 0xA0}, {0, 1, 2, 0x2C, 0xC0}, {1, 1, 3, 0x2E, 0xE0}};
  for (const Case& c : cases) {
    s->mSemiTrans = c.semi;
    s->mModulate = c.modulate;
    s->mSemiMode = c.mode;
    s->Draw(10, 10, 0);
    // Earlier cases leave their packets in the list, and the front one belongs to the draw just
    // made.
    const uint8_t* p = Packets(0).front();
    EXPECT_EQ(p[7], c.code);
    // The page fills the last two bytes of the second vertex, which starts at byte 16.
    EXPECT_EQ(static_cast<uint16_t>(S16(p, 22)), c.page);
  }
  delete s;
}

TEST_F(ImageTest, BackLayerLinksAtTheTablesLastEntry) {
  WriteBmp("logo.bmp", Picture(16, 16));
  auto* s = new Sprite2("logo.bmp", 0, 0, 0);
  ASSERT_EQ(OTLength, 4098);
  // A last argument of 1 selects the highest entry. The links run from high entries to low ones,
  // so its packets come before everything at entry 0.
  s->Draw(0, 0, 1);
  EXPECT_EQ(Packets(OTLength - 1).size(), 1u);
  EXPECT_TRUE(Packets(0).empty());
  // The draw area command takes the same layer argument and joins the sprite in that entry.
  Image_SetDrawArea(10, 20, 100, 50, 1);
  EXPECT_EQ(Packets(OTLength - 1).size(), 2u);
  delete s;
}

TEST_F(ImageTest, RotatedSpriteAtAngleZeroIsSquashedToFiveEighths) {
  WriteBmp("wheel.bmp", Picture(64, 64));
  auto* r = new RotateSprite("wheel.bmp", 0, 0, 0);
  ASSERT_EQ(r->mAspect, 1);
  r->Draw(100, 50, 0);
  EXPECT_EQ(r->mLastLeft, 0);  // a rotated draw keeps the last position
  auto packets = Packets(0);
  ASSERT_EQ(packets.size(), 1u);
  Corner c[4];
  for (int i = 0; i < 4; ++i) c[i] = QuadCorner(packets[0], i);
  // Axis-aligned: the top edge is level, the left edge upright.
  EXPECT_EQ(c[0].y, c[1].y);
  EXPECT_EQ(c[0].x, c[2].x);
  EXPECT_EQ(c[0].x, 125);  // 640 x 100 >> 9
  EXPECT_EQ(c[0].y, 100);
  // The game's cosine of 0 is 4095: the height is 0.625 x 64 less a fraction.
  const int32_t edge = (2560 * 4095) >> 12;
  // Follows the fixed-point steps with 12 fraction bits. The edge is 2559, so (204800 + 64 * 2559)
  // >> 12 = 89, and 89 - 50 = 39 instead of the exact 40. Doubling for the screen comes last,
  // which gives 78.
  const int32_t height = (((50 << 12) + 64 * edge) >> 12) - 50;
  EXPECT_EQ(height, 39);
  EXPECT_EQ(c[2].y - c[0].y, height * 2);
  EXPECT_EQ(c[3].u, 63);
  EXPECT_EQ(c[3].v, 63);

  // With the aspect flag off the squash is gone, leaving only the loss from the cosine: (204800 +
  // 64 * 4095) >> 12 = 113, or 226 on the screen.
  r->mAspect = 0;
  r->Draw(100, 50, 0);
  Corner d = QuadCorner(Packets(0).front(), 3);
  EXPECT_EQ(d.y, (((50 << 12) + 64 * 4095) >> 12) * 2);
  EXPECT_FALSE(Saw("illegal rotation value"));
  // 4096 is a full turn and is already reported as illegal, while 0 is accepted without a message.
  r->Draw(100, 50, 4096);
  EXPECT_TRUE(Saw("illegal rotation value"));
  delete r;
}

TEST_F(ImageTest, QuarterTurnSwapsTheEdges) {
  WriteBmp("wheel.bmp", Picture(32, 16));
  auto* r = new RotateSprite("wheel.bmp", 0, 0, 0);
  // Turns the squash off so that only the rotation shapes the quad. The angle 1024 is a quarter of
  // the 4096 units in a turn.
  r->mAspect = 0;
  r->Draw(100, 100, 1024);
  Corner c[4];
  for (int i = 0; i < 4; ++i) c[i] = QuadCorner(Packets(0).front(), i);
  // The x edge now runs up the screen, the y edge to the right.
  EXPECT_LT(c[1].y, c[0].y);
  EXPECT_GT(c[2].x, c[0].x);
  // Allows one pixel because the sine and cosine are rounded integers.
  EXPECT_NEAR(c[1].x, c[0].x, 1);
  delete r;
}

TEST_F(ImageTest, FullScreenRectangleCoversTheDevice) {
  Image_DrawRect(0, 0, 512, 240, 10, 20, 30);
  Image_DrawTransparentRect(0, 0, 256, 120, 1, 2, 3);
  auto packets = Packets(0);
  ASSERT_EQ(packets.size(), 2u);
  // The rectangle drawn first lies behind the newer one in the list, so it is the second element.
  const uint8_t* opaque = packets[1];
  EXPECT_EQ(opaque[7], 0x28);
  EXPECT_EQ(opaque[4], 10);
  EXPECT_EQ(opaque[5], 20);
  EXPECT_EQ(opaque[6], 30);
  const int16_t expect[8] = {0, 0, 640, 0, 0, 480, 640, 480};
  // An untextured quad packs its vertices four bytes apart from byte 8, with no u and v between
  // them. The float that a textured quad keeps at byte 40 therefore sits at byte 24.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(S16(opaque, 8 + 2 * i), expect[i]) << i;
  EXPECT_EQ(F32(opaque, 24), -1.0f);
  EXPECT_EQ(packets[0][7], 0x2A);
  // Bytes 20 and 22 are the last corner: 256 * 640 / 512 = 320 and 120 * 2 = 240.
  EXPECT_EQ(S16(packets[0], 20), 320);
  EXPECT_EQ(S16(packets[0], 22), 240);
}

TEST_F(ImageTest, NothingIsAddedOnceThePrimitiveAreaIsFull) {
  WriteBmp("logo.bmp", Picture(16, 16));
  auto* s = new Sprite2("logo.bmp", 0, 0, 0);
  uint8_t* saved = PrimPtr;
  // Puts the write position past the limit, so each of the three calls below has to notice the
  // lack of room itself. The old position is put back before the sprite is deleted.
  PrimPtr = PrimLimit + 4;
  Image_DrawRect(0, 0, 10, 10, 1, 1, 1);
  Image_SetDrawArea(0, 0, 10, 10, 0);
  s->Draw(5, 5, 0);
  EXPECT_TRUE(Packets(0).empty());
  EXPECT_EQ(s->mLastLeft, 5);  // the position is still stored
  PrimPtr = saved;
  delete s;
}

TEST_F(ImageTest, DrawAreaAddsTheBuffersOffset) {
  DB_Swap();  // the first buffer: offset 0
  const int32_t offsets[2] = {pDoubleBuffer->drawAreaYOffset, 0};
  // Unlike the quads, the area keeps its x, width and height as given, without scaling to the
  // screen. Only y changes, by the offset of the current buffer.
  Image_SetDrawArea(8, 16, 100, 50, 0);
  const uint8_t* p = Packets(0).front();
  EXPECT_EQ(p[7], 0xE3);
  EXPECT_EQ(S16(p, 8), 8);
  EXPECT_EQ(S16(p, 10), 16 + offsets[0]);
  EXPECT_EQ(S16(p, 12), 100);
  EXPECT_EQ(S16(p, 14), 50);
  DB_Swap();
  Image_SetDrawArea(8, 16, 100, 50, 0);
  // Packets reads through pDoubleBuffer, so after the swap it looks at the other buffer's table.
  EXPECT_EQ(S16(Packets(0).front(), 10), 16 + pDoubleBuffer->drawAreaYOffset);
  EXPECT_NE(offsets[0], pDoubleBuffer->drawAreaYOffset);
}

TEST_F(ImageTest, FourBitBitmapGivesSizeButNoTexture) {
  WriteBmp("pad4.bmp", Picture(24, 12, 4));
  // The texture count shows whether a load registered anything. A 4-bit bitmap sets the size and
  // depth of the image, but the count has to stay as it was.
  const int32_t before = TexListCount;
  auto* s = new Sprite2("pad4.bmp", 0, 0, 0);
  EXPECT_TRUE(Saw("No D3D Texture Loaded!!!"));
  EXPECT_EQ(s->mWidth, 24);
  EXPECT_EQ(s->mHeight, 12);
  EXPECT_EQ(s->mDepthCode, IMAGE_DEPTH_4);
  EXPECT_EQ(s->Texture(), nullptr);
  EXPECT_EQ(TexListCount, before);
  s->Draw(0, 0, 0);  // still adds a packet
  EXPECT_EQ(Packets(0).size(), 1u);
  delete s;
  EXPECT_TRUE(Saw("Attempt to free NULL D3DTexture"));
}

TEST_F(ImageTest, MissingFileLeavesAnEmptySprite) {
  // Construction still succeeds when the file is missing. The size stays 0, which the width check
  // then reports, and the object is deleted as usual.
  auto* s = new Sprite2("nothere.bmp", 0, 0, 0);
  EXPECT_TRUE(Saw("File nothere.bmp not found"));
  EXPECT_TRUE(Saw("Unlikely width value 0"));
  EXPECT_EQ(s->mWidth, 0);
  EXPECT_EQ(s->Texture(), nullptr);
  delete s;
}

TEST_F(ImageTest, BadBitmapsAreRefused) {
  const std::vector<uint8_t> good = Bmp_Encode(Picture(16, 8));
  // Returns a copy of the good file with one header field overwritten, low byte first. For
  // example, 70000 is 0x11170 and is stored as 70 11 01 00.
  auto with = [&](uint32_t at, uint32_t value, int bytes) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Each entry breaks one property of a valid 16 x 8 file. The value 0xFFFFFFF0 reads as -16 when
  // signed, and a pixel offset of 20 would point into the headers.
  const Case cases[] = {
      {"short", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
      {"truncated pixels", std::vector<uint8_t>(good.begin(), good.end() - 20)},
      {"pixel offset past the end", with(BMP_PIXEL_OFFSET, 0x7FFFFFF0u, 4)},
      {"pixel offset inside the header", with(BMP_PIXEL_OFFSET, 20, 4)},
      {"negative width", with(BMP_WIDTH, 0xFFFFFFF0u, 4)},
      {"zero height", with(BMP_HEIGHT, 0, 4)},
      {"huge width", with(BMP_WIDTH, 70000, 4)},
      {"too many colours", with(BMP_COLOURS_USED, 100000, 4)},
      {"compressed", with(BMP_COMPRESSION, 1, 4)},
      {"odd depth", with(BMP_BITS_PER_PIXEL, 3, 2)},
  };
  for (const Case& c : cases) {
    WriteRaw("bad.bmp", c.bytes);
    uint8_t* pixels = nullptr;
    int32_t w = -1, h = -1, bpp = -1;
    uint16_t clut = 0;
    const int32_t before = TexListCount;
    EXPECT_EQ(Image_LoadBmp("bad.bmp", &pixels, &w, &h, &clut, &bpp), 0) << c.what;
    // A refused file must leave no half-made texture behind, neither pending for the next image
    // nor counted in the list.
    EXPECT_EQ(PendingImageTexture, nullptr) << c.what;
    EXPECT_EQ(TexListCount, before) << c.what;
    // Gives the same bytes straight to the checker, which must agree with the loader.
    EXPECT_FALSE(Image_CheckBmp(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), "x")) << c.what;
  }
  EXPECT_TRUE(Saw("screwy BMP file size"));
  // The unpatched file passes, so the refusals above come from the changed bytes.
  EXPECT_TRUE(Image_CheckBmp(good.data(), static_cast<uint32_t>(good.size()), "x"));
}

TEST_F(ImageTest, UploadOfAnotherSizeReportsAndStillUploads) {
  WriteBmp("logo.bmp", Picture(32, 16));
  auto* s = new Sprite2("logo.bmp", 0, 0, 0);
  D3DTexture* first = s->Texture();
  ASSERT_NE(first, nullptr);
  const std::vector<uint8_t> other = Bmp_Encode(Picture(40, 20));
  // Size mismatches are reported but do not stop the upload. The new texture takes the size of the
  // data, 40 x 20, so texture and image sizes can differ afterwards.
  s->Upload(other.data(), static_cast<uint32_t>(other.size()));
  EXPECT_TRUE(Saw("data width 40 does not match image width 32"));
  EXPECT_TRUE(Saw("data height 20 does not match image height 16"));
  ASSERT_NE(s->Texture(), nullptr);
  EXPECT_EQ(s->Texture()->width, 40);
  EXPECT_EQ(s->mWidth, 32);  // the image keeps its size
  delete s;
}

TEST_F(ImageTest, SpriteFromMemoryAndDeletionFreeTheTexture) {
  const std::vector<uint8_t> bmp = Bmp_Encode(Picture(16, 16));
  const int32_t before = TexListCount;
  Sprite2* s = Sprite2::Sprite2FromMemory(bmp.data(), 0, 0, 0, static_cast<uint32_t>(bmp.size()));
  EXPECT_EQ(TexListCount, before + 1);
  // The texture points back at the sprite's link. Packets refer to that same link.
  EXPECT_EQ(s->Texture()->owner, &s->mTexLink);
  delete s;
  EXPECT_EQ(TexListCount, before);
  RotateSprite* r = RotateSprite::RotateSpriteFromMemory(bmp.data(), 0, 0, 0, static_cast<uint32_t>(bmp.size()));
  // The aspect correction is on by default here too, as for a sprite loaded by file name.
  EXPECT_EQ(r->mAspect, 1);
  delete r;
  EXPECT_EQ(TexListCount, before);
  Sprite2* v = Sprite2::Sprite2FromVram(1, 2, 3, 4);
  EXPECT_TRUE(Saw("USING VRAM Based sprite"));
  delete v;
}

TEST_F(ImageTest, InitChecksItsArguments) {
  struct Case {
    int32_t w, h, sw, sh, bpp;
    const char* report;
  };
  const Case cases[] = {
      {640, 10, 0, 0, 8, "Unlikely width value 640"},   {10, 480, 0, 0, 8, "Unlikely height value 480"},
      {10, 10, 700, 0, 8, "Unlikely slice_width value"}, {10, 10, 0, -1, 8, "Unlikely slice_height value"},
      {10, 10, 3, 0, 8, "8 bit slicedimage must have even width"}, {10, 10, 0, 0, 2, "Unsupported bpp value"},
  };
  for (const Case& c : cases) {
    // Lines are collected across cases, so they are cleared to keep a report from an earlier case
    // from satisfying this one.
    DebugCapture::Lines().clear();
    // Bad arguments are reported, yet an object is still returned and must be deleted.
    SlicedImage2* s = SlicedImage2::SlicedImage2FromData(nullptr, c.w, c.h, c.sw, c.sh, c.bpp, 0);
    EXPECT_TRUE(Saw(c.report)) << c.report;
    delete s;
  }
  // A slice width of 0 asks for the default, which is 255 for this 4-bit image.
  SlicedImage2* s = SlicedImage2::SlicedImage2FromData(nullptr, 10, 10, 0, 0, 4, 0);
  EXPECT_EQ(s->mSliceWidth, 255);
  EXPECT_EQ(s->GetBitsPerPixel(), 4);
  delete s;
}

TEST_F(ImageTest, StylusHitUsesTheLastDrawnRectangle) {
  WriteBmp("button.bmp", Picture(32, 16));
  auto* s = new Sprite2("button.bmp", 0, 0, 0);
  s->mStylusButton = 0x0040;
  s->Draw(100, 50, 0);
  InjectedPadButton = 0;
  Stylus = StylusState{};
  struct Case {
    int32_t x, y, hit;
  };
  // The drawn rectangle is 100..132 by 50..66 and both ends count as inside, so (132, 66) hits
  // while 133 and 67 miss. The stylus is compared in virtual coordinates, not screen pixels.
  const Case cases[] = {{100, 50, 1}, {132, 66, 1}, {133, 60, 0}, {99, 60, 0}, {120, 67, 0}};
  for (const Case& c : cases) {
    Stylus.mX = c.x;
    Stylus.mY = c.y;
    EXPECT_EQ(s->CheckStylusHit(), c.hit) << c.x << "," << c.y;
  }
  EXPECT_EQ(InjectedPadButton, 0);  // no tap yet
  Stylus.mX = 110;
  Stylus.mY = 60;
  // Resting on the image already counts as a hit, but its button is injected only with a tap.
  Stylus.mTap = 1;
  EXPECT_EQ(s->CheckStylusHit(), 1);
  EXPECT_EQ(InjectedPadButton, 0x0040);
  delete s;
}

TEST_F(ImageTest, BitmapIntoModelTextureByChecksum) {
  // The record has to exist first, because the loader looks it up by checksum and attaches the
  // texture to it.
  TextureRecord* rec = Spool_NewTexture(0xABCD1234u);
  const std::vector<uint8_t> bmp8 = Bmp_Encode(Picture(32, 32));
  Image_LoadBmpTexture(0xABCD1234u, bmp8.data(), "deck.bmp", static_cast<uint32_t>(bmp8.size()));
  D3DTexture* t = Tex_OwnerTexture(rec);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width, 32);

  Image_LoadBmpTexture(0x11111111u, bmp8.data(), "deck.bmp", static_cast<uint32_t>(bmp8.size()));
  EXPECT_TRUE(Saw("Could not find texture 11111111"));
  Image_LoadBmpTexture(0xABCD1234u, nullptr, "deck.bmp");
  EXPECT_TRUE(Saw("No data buffer"));

  TextureRecord* rec4 = Spool_NewTexture(0x4444u);
  const std::vector<uint8_t> bmp4 = Bmp_Encode(Picture(32, 32, 4));
  Image_LoadBmpTexture(0x4444u, bmp4.data(), "deck4.bmp", static_cast<uint32_t>(bmp4.size()));
  EXPECT_TRUE(Saw("Loading 4-bit BMP deck4.bmp. This will fail"));
  EXPECT_EQ(Tex_OwnerTexture(rec4), nullptr);
  // The record can still be found after the failed 4-bit load; it just owns no texture.
  EXPECT_EQ(Image_FindTexture(0x4444u), rec4);
}

TEST_F(ImageTest, EightBitLoaderCopiesRowsTopDown) {
  BmpImage im = Picture(6, 3);
  // Placed at index 5 so that the padding check below has a known answer.
  im.palette[5] = 0xFF00FF;  // the key colour
  WriteBmp("font.bmp", im);
  uint8_t* pixels = nullptr;
  int32_t stride = 0, height = 0;
  uint16_t clut = 0;
  ASSERT_EQ(Bmp8_Load("font.bmp", &pixels, &stride, &height, &clut), 1);
  // Rows are padded to a multiple of four bytes, so a width of 6 gives a stride of 8.
  EXPECT_EQ(stride, 8);
  EXPECT_EQ(height, 3);
  // Shows the row order: the bottom row starts with index (0 + 2) = 2, so a copy made bottom-up
  // would have 2 here.
  EXPECT_EQ(pixels[0], 0);
  EXPECT_EQ(pixels[8 + 1], 2);  // row 1, column 1
  EXPECT_EQ(pixels[6], 5);      // padding takes the key colour's index
  // The loader hands the buffer to the caller, who frees it with Mem_Free.
  Mem_Free(pixels);
  WriteBmp("font4.bmp", Picture(6, 3, 4));
  EXPECT_EQ(Bmp8_Load("font4.bmp", &pixels, &stride, &height, &clut), 0);
  EXPECT_TRUE(Saw("Not 8 bits per pixel, is 4 bits per pixel"));
}
