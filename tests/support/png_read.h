// A written PNG read back as RGBA rows, top row first, through libpng rather
// than the program's own code.
#pragma once
#include <png.h>

#include <cstdint>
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
