/*
 * Reads the GL colour buffer into a top-down RGBA vector, keeps one such frame with its size, and
 * writes it through libpng on request. Capture and writing are separate steps, so a frame can be
 * saved after GL has moved on.
 */
#include "pc/platform/png.h"

#include <png.h>

#include <cstdio>

#include "pc/platform/gl.h"

namespace {
std::vector<uint8_t> g_frame;
uint32_t g_frameW = 0, g_frameH = 0;
bool g_hold = false;
}  // namespace

bool Png_WriteRGBA(const std::string& path, uint32_t w, uint32_t h, const uint8_t* rgba) {
  if (!rgba || w == 0 || h == 0) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(f);
    return false;
  }
  // libpng reports errors by jumping back here, so this one branch cleans up for all the png calls
  // below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Widened to size_t first, so the row offset does not wrap at 32 bits.
  for (uint32_t y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(y) * w * 4));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the buffered bytes, so a full disk may show up only here.
  return std::fclose(f) == 0;
}

std::vector<uint8_t> Png_ReadFrame(uint32_t w, uint32_t h) {
  std::vector<uint8_t> up(static_cast<size_t>(w) * h * 4);
  std::vector<uint8_t> down(up.size());
  // Packs rows without padding, which the row size below relies on.
  Gl_PixelStorei(GL_PACK_ALIGNMENT, 1);
  Gl_ReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE, up.data());
  const size_t row = static_cast<size_t>(w) * 4;
  for (uint32_t y = 0; y < h; ++y) {
    // With h = 3, output row 0 comes from GL row 2.
    const uint8_t* s = up.data() + (h - 1 - y) * row;
    std::copy(s, s + row, down.data() + y * row);
  }
  return down;
}

void Png_CaptureFrame(uint32_t w, uint32_t h) {
  // A hold set before anything was captured still lets the first frame in.
  if (g_hold && !g_frame.empty()) return;
  g_frame = Png_ReadFrame(w, h);
  g_frameW = w;
  g_frameH = h;
}

bool Png_HasCapturedFrame() { return !g_frame.empty(); }

bool Png_WriteCapturedFrame(const std::string& path) {
  if (g_frame.empty()) return false;
  return Png_WriteRGBA(path, g_frameW, g_frameH, g_frame.data());
}

void Png_HoldCapturedFrame(bool hold) { g_hold = hold; }

void Png_DropCapturedFrame() {
  g_hold = false;
  g_frame.clear();
  g_frameW = g_frameH = 0;
}
