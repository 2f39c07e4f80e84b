// A written PNG read back as RGBA rows, top row first, through libpng rather
// than the program's own code.
#pragma once
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

struct RgbaImage {
  uint32_t w = 0, h = 0;
  std::vector<uint8_t> rgba;  // empty when the file could not be read
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4]; }
};

inline RgbaImage ReadPngRgba(const std::string& path) {
  RgbaImage im;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return im;
  img.format = PNG_FORMAT_RGBA;
  im.rgba.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, im.rgba.data(), 0, nullptr)) {
    png_image_free(&img);
    return RgbaImage{};
  }
  im.w = img.width;
  im.h = img.height;
  return im;
}

// Pixels of a box (end exclusive) that pass a test.
template <typename F>
int CountPixels(const RgbaImage& im, int x0, int y0, int x1, int y1, F test) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += test(im.At(x, y)) ? 1 : 0;
  return n;
}

// Pixels of a box on the virtual screen (512 x 240, shown at 640 x 480) that
// pass a test; what lies off the picture counts for nothing.
template <typename F>
int32_t CountInScreenBox(const RgbaImage& im, int32_t x, int32_t y, int32_t w, int32_t h, F test) {
  int32_t n = 0;
  for (int32_t py = y * 2; py < (y + h) * 2; ++py)
    for (int32_t px = x * 640 / 512; px < (x + w) * 640 / 512; ++px) {
      if (px < 0 || py < 0 || px >= int32_t(im.w) || py >= int32_t(im.h)) continue;
      if (test(im.At(px, py))) ++n;
    }
  return n;
}

// Pixels of a virtual-screen box brighter than `level` in some channel.
inline int32_t BrightIn(const RgbaImage& im, int32_t x, int32_t y, int32_t w, int32_t h, int32_t level) {
  return CountInScreenBox(im, x, y, w, h,
                          [level](const uint8_t* p) { return p[0] > level || p[1] > level || p[2] > level; });
}

// Pixels of a virtual-screen box within `within` of the colour on every channel.
inline int32_t NearIn(const RgbaImage& im, int32_t x, int32_t y, int32_t w, int32_t h, int r, int g, int b,
                      int within) {
  return CountInScreenBox(im, x, y, w, h, [=](const uint8_t* p) {
    return std::abs(p[0] - r) < within && std::abs(p[1] - g) < within && std::abs(p[2] - b) < within;
  });
}
