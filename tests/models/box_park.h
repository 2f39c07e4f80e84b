// A small park of boxes for the model tests: a floor, a ramp, a rail and four
// walls, seven items over a 4 x 4 zone grid, two textures and a colour table.
// y grows downwards; the floor's top is at 0.
#pragma once
#include <vector>

#include "tools/content/psx_writer.h"

inline psxw::File BoxPark() {
  psxw::File f;
  f.textureChecksums = {0x5A110001u, 0x5A110002u};
  psxw::Palette p16;
  p16.checksum = 0x9A110001u;
  for (int i = 0; i < 16; i++) p16.colours.push_back(uint16_t(0x0421 * (i + 1) / 2));
  f.palettes16.push_back(p16);
  psxw::Palette p256;
  p256.checksum = 0x9A110002u;
  for (int i = 0; i < 256; i++) p256.colours.push_back(uint16_t(0x1000 | i));
  f.palettes256.push_back(p256);
  psxw::Texture checker;
  checker.colours = 16;
  checker.palette = p16.checksum;
  checker.index = 0;
  checker.width = checker.height = 32;
  for (uint32_t y = 0; y < 32; y++)
    for (uint32_t x = 0; x < 32; x++) checker.texels.push_back(((x / 8 + y / 8) & 1) ? 12 : 4);
  f.textures.push_back(checker);
  psxw::Texture gradient;
  gradient.colours = 256;
  gradient.palette = p256.checksum;
  gradient.index = 1;
  gradient.width = 64;
  gradient.height = 32;
  for (uint32_t y = 0; y < 32; y++)
    for (uint32_t x = 0; x < 64; x++) gradient.texels.push_back(uint8_t(x * 4));
  f.textures.push_back(gradient);

  f.models.push_back(psxw::BoxModel(-2000, 0, -2000, 2000, 64, 2000, 0x606060, 0, 0xF1000001u));  // floor
  f.models.push_back(psxw::BoxModel(-300, -200, -400, 300, 0, 400, 0x806040, 1, 0xF1000002u));    // ramp
  f.models.push_back(psxw::BoxModel(-600, -60, -8, 600, -48, 8, 0xA0A0A0, -1, 0xF1000003u));      // rail
  f.models.push_back(psxw::BoxModel(-2000, -400, -32, 2000, 0, 32, 0x404080, 0, 0xF1000004u));    // wall
  f.models.push_back(psxw::BoxModel(-32, -400, -2000, 32, 0, 2000, 0x404080, 0, 0xF1000005u));    // wall
  // Opaque faces are stored with 0x0080 clear; the loader's fix-up toggles it on.
  for (psxw::Model& m : f.models)
    for (psxw::Face& face : m.faces) face.flags &= uint16_t(~0x0080u);
  const int32_t at[7][4] = {{0, 0, 0, 0},     {1, 800, 0, 600},  {2, -700, 0, -500}, {3, 0, 0, -2000},
                            {3, 0, 0, 2000}, {4, -2000, 0, 0}, {4, 2000, 0, 0}};
  for (const auto& a : at) {
    psxw::Item it;
    it.model = uint16_t(a[0]);
    it.pos[0] = a[1] << 12;
    it.pos[1] = a[2] << 12;
    it.pos[2] = a[3] << 12;
    f.items.push_back(it);
  }
  // Each item in every cell its box reaches.
  const int32_t lo = -2048, hi = 2048, n = 4, cell = (hi - lo) / n;
  std::vector<std::vector<uint32_t>> cells(size_t(n * n));
  for (uint32_t i = 0; i < f.items.size(); i++) {
    const psxw::Model& m = f.models[f.items[i].model];
    const int32_t px = f.items[i].pos[0] >> 12, pz = f.items[i].pos[2] >> 12;
    const int32_t ax = px + int16_t(m.box[0] >> 16), bx = px + int16_t(m.box[0] & 0xFFFF);
    const int32_t az = pz + int16_t(m.box[2] >> 16), bz = pz + int16_t(m.box[2] & 0xFFFF);
    for (int32_t z = 0; z < n; z++)
      for (int32_t x = 0; x < n; x++) {
        const int32_t cx0 = lo + x * cell, cz0 = lo + z * cell;
        if (bx >= cx0 && ax <= cx0 + cell && bz >= cz0 && az <= cz0 + cell) cells[size_t(z * n + x)].push_back(i);
      }
  }
  f.chunks.push_back(psxw::ZoneChunk(lo << 12, lo << 12, hi << 12, hi << 12, n, n, cells));
  f.chunks.push_back(psxw::ColourChunk({0x808080, 0x404040, 0xC0C0C0}));
  return f;
}
