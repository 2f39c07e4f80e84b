/*
 * Paints the demo's particle images in code and packs them into one model file with two 16-colour
 * palettes. DemoBits adds the palettes, then for each sequence fills textures with palette indices
 * and records frames that refer to those textures by number; the gathered sequences become a
 * single chunk at the end. Texture numbers are written by hand and run on from one sequence to the
 * next, so they must keep matching the order in which the textures are appended.
 */
#include "tools/content/bits_writer.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace psxw {

namespace {

constexpr uint32_t kGreyPalette = 0xB1700001u;
constexpr uint32_t kButtonPalette = 0xB1700002u;

// Index 0 is black, which draws nothing additively or subtractively.
Palette Ramp() {
  Palette p;
  p.checksum = kGreyPalette;
  for (int i = 0; i < 16; i++) {
    // Spreads 16 steps over the 5-bit range: 0 gives 0, 1 gives 3 and 15 gives 31, so the last
    // entry is full white.
    const uint16_t g = uint16_t(i * 2 + (i ? 1 : 0));
    p.colours.push_back(uint16_t(g | g << 5 | g << 10));
  }
  return p;
}

Palette Buttons() {
  Palette p;
  p.checksum = kButtonPalette;
  const uint16_t c[16] = {0,      0x7FFF, 0x001F, 0x03E0, 0x7C00, 0x7C1F, 0x03FF, 0x4210,
                          0x2108, 0x6318, 0x0010, 0x0200, 0x4000, 0x4010, 0x0210, 0x7FE0};
  p.colours.assign(c, c + 16);
  return p;
}

Texture Blank(uint32_t index, uint32_t palette, uint16_t w, uint16_t h) {
  Texture t;
  t.colours = 16;
  t.palette = palette;
  t.index = index;
  t.width = w;
  t.height = h;
  t.texels.assign(size_t(w) * h, 0);
  return t;
}

// A round blob brightest at (cx, cy), falling to 0 at radius r.
void Blob(Texture& t, double cx, double cy, double r, double peak) {
  for (uint32_t y = 0; y < t.height; y++)
    for (uint32_t x = 0; x < t.width; x++) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / r;
      if (d >= 1) continue;
      // The fall-off follows the square of the distance: with peak 15, a texel halfway out gets 15
      // * 0.75, rounded to 11.
      const int v = int(std::lround(peak * (1 - d * d)));
      uint8_t& texel = t.texels[size_t(y) * t.width + x];
      // Overlapping blobs keep the brighter value instead of adding up, so the order of drawing
      // does not matter.
      if (v > texel) texel = uint8_t(v > 15 ? 15 : v);
    }
}

uint32_t FrameWord(int8_t x, int8_t y, uint8_t w, uint8_t h) {
  // Going through uint8_t keeps a negative offset's sign bits out of the higher bytes: (-16, -16,
  // 32, 32) packs to 0x2020F0F0.
  return uint32_t(uint8_t(x)) | uint32_t(uint8_t(y)) << 8 | uint32_t(w) << 16 | uint32_t(h) << 24;
}

}  // namespace

File DemoBits() {
  File f;
  f.palettes16.push_back(Ramp());
  f.palettes16.push_back(Buttons());
  std::vector<Sequence> seqs;

  // SHADOW: one soft blob.
  Texture shadow = Blank(0, kGreyPalette, 32, 32);
  Blob(shadow, 16, 16, 16, 15);
  f.textures.push_back(shadow);
  seqs.push_back({"SHADOW", {{FrameWord(-16, -16, 32, 32), 0}}});

  // SMOKE: four puffs of two to four lumps each.
  Sequence smoke{"SMOKE", {}};
  for (uint32_t k = 0; k < 4; k++) {
    Texture t = Blank(1 + k, kGreyPalette, 32, 32);
    Blob(t, 16, 16, 10 + 1.5 * k, 12);
    // The bound is inclusive, giving 2, 3, 4 and 2 lumps for k = 0 to 3. A lump reaches at most 7
    // + 8 = 15 from the middle, inside the 32-texel square.
    for (uint32_t j = 0; j <= k % 3 + 1; j++) {
      const double a = (k * 1.7 + j * 2.3);
      Blob(t, 16 + 7 * std::cos(a), 16 + 7 * std::sin(a), 8, 10 - k);
    }
    f.textures.push_back(t);
    smoke.frames.push_back({FrameWord(-16, -16, 32, 32), 1 + k});
  }
  seqs.push_back(smoke);

  // ribbon: a strip bright along its middle, the second frame with a seam of light.
  Sequence ribbon{"ribbon", {}};
  for (uint32_t k = 0; k < 2; k++) {
    Texture t = Blank(5 + k, kGreyPalette, 16, 32);
    for (uint32_t y = 0; y < 32; y++)
      for (uint32_t x = 0; x < 16; x++) {
        // Columns 7 and 8 get 14 and the outer columns 1; the seam's extra 3 is capped at 15
        // below.
        const int across = 15 - int(std::lround(std::fabs(x + 0.5 - 8) * 15 / 8));
        const int seam = (k == 1 && (y / 4) % 2 == 0) ? 3 : 0;
        const int v = across + seam;
        t.texels[y * 16 + x] = uint8_t(v < 0 ? 0 : (v > 15 ? 15 : v));
      }
    f.textures.push_back(t);
    ribbon.frames.push_back({FrameWord(-8, -16, 16, 32), 5 + k});
  }
  seqs.push_back(ribbon);

  // Buttons: a ring, a cross, a square and a triangle on a dark disc.
  Sequence buttons{"Buttons", {}};
  for (uint32_t k = 0; k < 4; k++) {
    Texture t = Blank(7 + k, kButtonPalette, 16, 16);
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) {
        const double dx = x + 0.5 - 8, dy = y + 0.5 - 8, r = std::hypot(dx, dy);
        uint8_t v = r < 7.5 ? 8 : 0;
        bool mark = false;
        if (k == 0) mark = r > 3 && r < 5;
        if (k == 1) mark = (std::fabs(dx - dy) < 1.2 || std::fabs(dx + dy) < 1.2) && r < 5;
        if (k == 2) mark = std::fabs(dx) < 4 && std::fabs(dy) < 4 && (std::fabs(dx) > 2.8 || std::fabs(dy) > 2.8);
        // The half-width grows by 0.6 a row from the apex, and only its outer 1.4 is marked, which
        // leaves the triangle hollow.
        if (k == 3) mark = dy > -4 && dy < 3 && std::fabs(dx) < (dy + 4) * 0.6 && std::fabs(dx) > (dy + 4) * 0.6 - 1.4;
        if (mark) v = uint8_t(2 + k);
        t.texels[size_t(y) * 16 + x] = v;
      }
    f.textures.push_back(t);
    buttons.frames.push_back({FrameWord(-8, -8, 16, 16), 7 + k});
  }
  seqs.push_back(buttons);

  // One checksum per texture, in texture order.
  for (uint32_t i = 0; i < f.textures.size(); i++) f.textureChecksums.push_back(0xB1700100u + i);
  f.chunks.push_back(SequencerChunk(seqs));
  return f;
}

}  // namespace psxw

bool BitsWriter_WriteDemo(const DemoContext& ctx) {
  const std::vector<uint8_t> bits = psxw::Write(psxw::DemoBits());
  return Content_WriteFile(ctx.stageDir + "/data/bits.psx", bits.data(), bits.size());
}
