/*
 * Decodes PVRTC 2-bit blocks into 8-bit RGBA. Each 8 by 4 block holds a word of modulation bits
 * and a word with two colours. The decoder first puts the blocks into row order, then works out a
 * weight from 0 to 8 for each pixel, and last blends both colours smoothly between blocks and
 * mixes them by that weight. Weights and colours reach across block borders, so all blocks must be
 * read before any pixel is written.
 */
#include "pc/device/pvrtc.h"

#include <cstddef>
#include <vector>

namespace {
struct Rgba {
  int r, g, b, a;  // 8 bits each
};

// Repeating the top bits in the low ones stretches the range fully: 31 becomes 255 and 16 becomes
// 132. The two helpers below do the same to reach 5 bits.
int Expand5(int v) { return (v << 3) | (v >> 2); }
int Expand4To5(int v) { return (v << 1) | (v >> 3); }
int Expand3To5(int v) { return (v << 2) | (v >> 1); }

Rgba ColourB(uint32_t word) {
  if (word & 0x80000000u)
    return {Expand5((word >> 26) & 31), Expand5((word >> 21) & 31), Expand5((word >> 16) & 31), 255};
  // Three alpha bits become four with a zero at the end, so 7 gives 14 and then 238; only the
  // opaque form reaches 255.
  int a = static_cast<int>((word >> 28) & 7) << 1;
  return {Expand5(Expand4To5((word >> 24) & 15)), Expand5(Expand4To5((word >> 20) & 15)),
          Expand5(Expand4To5((word >> 16) & 15)), (a << 4) | a};
}

// Blue has one bit less than in ColourB, because bit 0 of the word is the block's modulation flag.
Rgba ColourA(uint32_t word) {
  if (word & 0x8000u)
    return {Expand5((word >> 10) & 31), Expand5((word >> 5) & 31), Expand5(Expand4To5((word >> 1) & 15)), 255};
  int a = static_cast<int>((word >> 12) & 7) << 1;
  return {Expand5(Expand4To5((word >> 8) & 15)), Expand5(Expand4To5((word >> 4) & 15)),
          Expand5(Expand3To5((word >> 1) & 7)), (a << 4) | a};
}

uint32_t Log2(uint32_t v) {
  uint32_t n = 0;
  while (v > 1) {
    v >>= 1;
    ++n;
  }
  return n;
}

const int kWeights2[4] = {0, 3, 5, 8};
}  // namespace

// In a grid 4 wide and 2 high, minBits is 1; block (3, 1) interleaves to 3, and the left-over x
// bit adds 4, giving 7. The scheme relies on sides that are powers of two.
uint32_t Pvrtc_BlockIndex(uint32_t bx, uint32_t by, uint32_t bw, uint32_t bh) {
  // Interleave the low bits (y in the even positions), then the larger
  // dimension's remaining bits above them.
  uint32_t minBits = Log2(bw < bh ? bw : bh);
  uint32_t index = 0;
  for (uint32_t i = 0; i < minBits; ++i) {
    index |= ((by >> i) & 1u) << (2 * i);
    index |= ((bx >> i) & 1u) << (2 * i + 1);
  }
  uint32_t rest = bw > bh ? (bx >> minBits) : (by >> minBits);
  return index | (rest << (2 * minBits));
}

void Pvrtc2_Decode(const uint8_t* data, uint32_t size, uint32_t w, uint32_t h, uint8_t* rgba) {
  if (!rgba || w == 0 || h == 0) return;
  const uint32_t pw = w < 16 ? 16 : w, ph = h < 8 ? 8 : h;
  const uint32_t bw = pw / 8, bh = ph / 4;
  const uint32_t nblocks = bw * bh;
  std::vector<uint32_t> mod(nblocks), col(nblocks);
  for (uint32_t by = 0; by < bh; ++by) {
    for (uint32_t bx = 0; bx < bw; ++bx) {
      uint64_t off = static_cast<uint64_t>(Pvrtc_BlockIndex(bx, by, bw, bh)) * 8;
      uint32_t m = 0, c = 0;
      // A block beyond the data keeps zero words, which decode to transparent black.
      if (data && off + 8 <= size) {
        const uint8_t* p = data + off;
        m = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
        c = p[4] | p[5] << 8 | p[6] << 16 | static_cast<uint32_t>(p[7]) << 24;
      }
      mod[by * bw + bx] = m;
      col[by * bw + bx] = c;
    }
  }

  // Modulation weights (0..8) for every pixel of the padded image; -1 marks
  // a pixel whose weight comes from its neighbours; mode holds that rule
  // (1 both directions, 2 vertical, 3 horizontal).
  std::vector<int> weight(static_cast<std::size_t>(pw) * ph, 0);
  std::vector<uint8_t> mode(nblocks, 0);
  for (uint32_t b = 0; b < nblocks; ++b) {
    uint32_t bits = mod[b];
    uint32_t bx = b % bw, by = b / bw;
    bool punch = (col[b] & 1u) != 0;
    if (punch) {
      mode[b] = 1;
      // Bits 0 and 20 are the low halves of the stored weights for pixels (0, 0) and (4, 2). When
      // they serve as flags, each is replaced by a copy of its upper bit, so those pixels can only
      // weigh 0 or 8.
      if (bits & 1u) {
        mode[b] = (bits & (1u << 20)) ? 2 : 3;
        bits = (bits & (1u << 21)) ? (bits | (1u << 20)) : (bits & ~(1u << 20));
      }
      bits = (bits & 2u) ? (bits | 1u) : (bits & ~1u);
    }
    for (uint32_t y = 0; y < 4; ++y) {
      for (uint32_t x = 0; x < 8; ++x) {
        uint32_t i = y * 8 + x;
        int wgt;
        // Without the flag there is one bit per pixel. With it, 16 two-bit weights cover the even
        // squares of a checkerboard: pixel (3, 1) has i = 11 and reads bits 10 and 11.
        if (!punch)
          wgt = (bits >> i) & 1u ? 8 : 0;
        else if (((x + y) & 1u) == 0)
          wgt = kWeights2[(bits >> ((i >> 1) * 2)) & 3u];
        else
          wgt = -1;
        weight[(by * 4 + y) * pw + bx * 8 + x] = wgt;
      }
    }
  }
  // Coordinates wrap at the edges; adding the size before the second remainder keeps -1 from
  // staying negative.
  auto at = [&](int x, int y) {
    x = (x % static_cast<int>(pw) + static_cast<int>(pw)) % static_cast<int>(pw);
    y = (y % static_cast<int>(ph) + static_cast<int>(ph)) % static_cast<int>(ph);
    int v = weight[static_cast<std::size_t>(y) * pw + x];
    return v < 0 ? 0 : v;
  };
  std::vector<int> filled(weight);
  for (uint32_t y = 0; y < ph; ++y) {
    for (uint32_t x = 0; x < pw; ++x) {
      if (weight[y * pw + x] >= 0) continue;
      int xi = static_cast<int>(x), yi = static_cast<int>(y);
      int h2 = at(xi - 1, yi) + at(xi + 1, yi);
      int v2 = at(xi, yi - 1) + at(xi, yi + 1);
      uint8_t m = mode[(y / 4) * bw + x / 8];
      // With 3 and 8 beside the pixel and 0 and 5 above and below, the modes give (5 + 1) / 2 = 3
      // vertically, (11 + 1) / 2 = 6 horizontally and (16 + 2) / 4 = 4 for both.
      filled[y * pw + x] = m == 2 ? (v2 + 1) / 2 : m == 3 ? (h2 + 1) / 2 : (h2 + v2 + 2) / 4;
    }
  }

  // The two colours of each block stand at its centre; a pixel blends the
  // four nearest blocks' colours bilinearly (the image wraps round).
  std::vector<Rgba> ca(nblocks), cb(nblocks);
  for (uint32_t b = 0; b < nblocks; ++b) {
    ca[b] = ColourA(col[b]);
    cb[b] = ColourB(col[b]);
  }
  for (uint32_t y = 0; y < h; ++y) {
    int yy = static_cast<int>(y) - 2;
    // Rounds down where plain division would round towards zero. Row 0 has yy = -2, which gives
    // by0 = -1 and fy = 2, halfway between the last block row and the first.
    int by0 = (yy >= 0 ? yy : yy - 3) / 4;
    int fy = yy - by0 * 4;
    uint32_t r0 = static_cast<uint32_t>((by0 + static_cast<int>(bh)) % static_cast<int>(bh));
    uint32_t r1 = (r0 + 1) % bh;
    for (uint32_t x = 0; x < w; ++x) {
      int xx = static_cast<int>(x) - 4;
      int bx0 = (xx >= 0 ? xx : xx - 7) / 8;
      int fx = xx - bx0 * 8;
      uint32_t c0 = static_cast<uint32_t>((bx0 + static_cast<int>(bw)) % static_cast<int>(bw));
      uint32_t c1 = (c0 + 1) % bw;
      const uint32_t q[4] = {r0 * bw + c0, r0 * bw + c1, r1 * bw + c0, r1 * bw + c1};
      // The four factors always add up to 32, hence the division by 32 below. At a block's centre,
      // fx and fy are 0 and its own colour gets all 32.
      const int k[4] = {(8 - fx) * (4 - fy), fx * (4 - fy), (8 - fx) * fy, fx * fy};
      int a[4] = {0, 0, 0, 0}, bb[4] = {0, 0, 0, 0};
      for (int n = 0; n < 4; ++n) {
        const Rgba& pa = ca[q[n]];
        const Rgba& pb = cb[q[n]];
        a[0] += pa.r * k[n], a[1] += pa.g * k[n], a[2] += pa.b * k[n], a[3] += pa.a * k[n];
        bb[0] += pb.r * k[n], bb[1] += pb.g * k[n], bb[2] += pb.b * k[n], bb[3] += pb.a * k[n];
      }
      int m = filled[y * pw + x];
      uint8_t* out = rgba + (static_cast<std::size_t>(y) * w + x) * 4;
      for (int n = 0; n < 4; ++n) {
        int va = (a[n] + 16) / 32, vb = (bb[n] + 16) / 32;
        // The weight is the share of the second colour in eighths: 100 and 200 with m = 3 give
        // (500 + 600 + 4) / 8 = 138.
        out[n] = static_cast<uint8_t>((va * (8 - m) + vb * m + 4) / 8);
      }
    }
  }
}
