// Model-file writer.
#include "tools/content/psx_writer.h"

#include "tools/content/items_writer.h"

#include <algorithm>
#include <cstring>

#include "tools/content/scripted_content.h"

namespace psxw {
namespace {

// A growing little-endian byte buffer. Alignment counts from the buffer's own start, so it holds
// for the file only when the buffer is the whole file or is appended at an aligned position.
struct Out {
  std::vector<uint8_t> b;
  void u8(uint8_t v) { b.push_back(v); }
  void u16(uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back(uint8_t(v >> (8 * i)));
  }
  void bytes(const std::vector<uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); }
  void align() {
    while (b.size() & 3) b.push_back(0);
  }
  // Patches a word that was reserved earlier, used for offsets not known until later data has been
  // placed; it does not grow the buffer.
  void put32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (8 * i));
  }
  uint32_t pos() const { return uint32_t(b.size()); }
};

std::vector<uint8_t> PackTexels(const Texture& t) {
  std::vector<uint8_t> out;
  if (t.colours == 16) {
    // Two texels share a byte, and the width is first rounded up to a multiple of 4 so that a row
    // fills whole half-words: 10 texels become 12, in 6 bytes.
    const uint32_t row = ((t.width + 3u) & ~3u) / 2;
    out.assign(size_t(row) * t.height, 0);
    for (uint32_t y = 0; y < t.height; y++) {
      for (uint32_t x = 0; x < t.width; x++) {
        const size_t i = size_t(y) * t.width + x;
        const uint8_t v = i < t.texels.size() ? uint8_t(t.texels[i] & 15) : 0;
        // The left texel of a pair goes in the low four bits. Texels missing from the vector read
        // as 0.
        out[y * row + x / 2] |= uint8_t((x & 1) ? v << 4 : v);
      }
    }
  } else {
    // One byte per texel, with rows padded to an even length: a width of 5 takes 6 bytes.
    const uint32_t row = (t.width + 1u) & ~1u;
    out.assign(size_t(row) * t.height, 0);
    for (uint32_t y = 0; y < t.height; y++) {
      for (uint32_t x = 0; x < t.width; x++) {
        const size_t i = size_t(y) * t.width + x;
        out[y * row + x] = i < t.texels.size() ? t.texels[i] : 0;
      }
    }
  }
  return out;
}

}  // namespace

std::vector<uint8_t> ModelBytes(const Model& m) {
  Out o;
  o.u16(m.flags);
  // The counts are stored in 16 bits, so a model must stay within 65535 vertices, normals and
  // faces.
  o.u16(uint16_t(m.vertices.size()));
  o.u16(uint16_t(m.normals.size()));
  o.u16(uint16_t(m.faces.size()));
  o.u32(uint32_t(m.radius));
  for (uint32_t w : m.box) o.u32(w);
  o.u16(uint16_t(m.lodDistance));
  o.u16(m.nextLod);
  for (const Vertex& v : m.vertices) {
    o.u16(uint16_t(v.x));
    o.u16(uint16_t(v.y));
    o.u16(uint16_t(v.z));
    o.u16(v.flags);
  }
  for (const Vertex& n : m.normals) {
    o.u16(uint16_t(n.x));
    o.u16(uint16_t(n.y));
    o.u16(uint16_t(n.z));
    o.u16(n.flags);
  }
  for (const Face& f : m.faces) {
    // The face is built in its own buffer so that it can be brought to exactly the length it
    // declares.
    Out r;
    r.u16(f.flags);
    r.u16(f.size);
    for (uint8_t v : f.v) r.u8(v);
    r.u32(f.colour);
    r.u16(f.normal);
    r.u16(f.word14);
    r.u32(f.texture);
    for (uint8_t c : f.uv) r.u8(c);
    r.u32(f.window);
    // Cuts or zero-fills the record to f.size. A smaller size drops fields from the end, the
    // window first, while a larger one adds zeros.
    r.b.resize(f.size, 0);
    o.bytes(r.b);
  }
  return o.b;
}

std::vector<uint8_t> Write(const File& f) {
  Out o;
  o.u32(f.version);
  o.u32(0);  // chunk list offset, filled below
  o.u32(uint32_t(f.items.size()));
  for (const Item& it : f.items) {
    o.u16(it.flags);
    o.u16(it.word);
    for (int32_t p : it.pos) o.u32(uint32_t(p));
    for (int16_t a : it.angles) o.u16(uint16_t(a));
    o.u16(it.model);
    for (uint8_t l : it.light) o.u8(l);
    o.u8(it.region);
    o.u32(it.spare);
    o.u32(it.colour);
  }
  o.u32(uint32_t(f.models.size()));
  // Remembers where the offset table starts; its words are zero until each model's position is
  // known.
  const size_t table = o.pos();
  for (size_t i = 0; i < f.models.size(); i++) o.u32(0);
  for (size_t i = 0; i < f.models.size(); i++) {
    o.align();
    o.put32(table + 4 * i, o.pos());
    o.bytes(ModelBytes(f.models[i]));
  }
  o.align();
  // Fills the second header word now that the models are out and the chunk list's position is
  // known.
  o.put32(4, o.pos());
  for (const Chunk& c : f.chunks) {
    // The padding is added to a copy before the size is taken, so the stored size covers it and
    // the next tag stays aligned.
    std::vector<uint8_t> p = c.payload;
    while (p.size() & 3) p.push_back(0);
    o.u32(c.tag);
    o.u32(uint32_t(p.size()));
    o.bytes(p);
  }
  // This word stands where another chunk's tag would, ending the list; the model checksums follow
  // it in model order.
  o.u32(0xFFFFFFFFu);
  for (const Model& m : f.models) o.u32(m.checksum);
  o.u32(uint32_t(f.textureChecksums.size()));
  for (uint32_t c : f.textureChecksums) o.u32(c);
  o.u32(uint32_t(f.palettes16.size()));
  for (const Palette& p : f.palettes16) {
    o.u32(p.checksum);
    // Exactly 16 colours are written whatever the palette holds: extra ones are dropped and
    // missing ones become 0. The 256-colour palettes below work the same way.
    for (size_t i = 0; i < 16; i++) o.u16(i < p.colours.size() ? p.colours[i] : 0);
  }
  o.u32(uint32_t(f.palettes256.size()));
  for (const Palette& p : f.palettes256) {
    o.u32(p.checksum);
    for (size_t i = 0; i < 256; i++) o.u16(i < p.colours.size() ? p.colours[i] : 0);
  }
  o.u32(uint32_t(f.textures.size()));
  // Textures use the same reserve-and-patch scheme as the models, with offsets from the start of
  // the file.
  const size_t texTable = o.pos();
  for (size_t i = 0; i < f.textures.size(); i++) o.u32(0);
  for (size_t i = 0; i < f.textures.size(); i++) {
    const Texture& t = f.textures[i];
    o.align();
    o.put32(texTable + 4 * i, o.pos());
    o.u32(t.flags);
    o.u32(t.colours);
    o.u32(t.palette);
    o.u32(t.index);
    o.u16(t.width);
    o.u16(t.height);
    o.bytes(PackTexels(t));
  }
  // Texel rows can end on a half-word, so the last texture may need padding to leave the file a
  // multiple of 4 long.
  o.align();
  return o.b;
}

Chunk ZoneChunk(int32_t minX, int32_t minZ, int32_t maxX, int32_t maxZ, int32_t nx, int32_t nz,
                const std::vector<std::vector<uint32_t>>& cells) {
  Out o;
  o.u32(uint32_t(minX));
  o.u32(uint32_t(minZ));
  o.u32(uint32_t(maxX));
  o.u32(uint32_t(maxZ));
  // Both cell counts share one word, nx in the low half and nz in the high half.
  o.u32(uint32_t(nx & 0xFFFF) | uint32_t(nz) << 16);
  for (int32_t c = 0; c < nx * nz; c++) {
    o.u32(0);
    o.u32(0);
    const std::vector<uint32_t> none;
    // Cells beyond the given vector get an empty list, so nx * nz cells are written in any case.
    // The named empty vector lets the reference bind to either one without a copy.
    const std::vector<uint32_t>& list = size_t(c) < cells.size() ? cells[size_t(c)] : none;
    o.u32(uint32_t(list.size()));
    for (uint32_t i : list) o.u32(i);
    o.u32(0);
  }
  return {TAG_ZONE, o.b};
}

Chunk AnimChunk(const std::vector<Anim>& anims, bool compressed) {
  Out o;
  o.u32(uint32_t(anims.size()));
  // Offsets count from the start of the payload, past the count and the table of 8 bytes per
  // animation. DemoSkater's three, of 96, 192 and 288 bytes, land at 28, 124 and 316.
  uint32_t at = 4 + 8 * uint32_t(anims.size());
  for (const Anim& a : anims) {
    // An unused animation keeps its table entry as two zeros, so the ones after it keep their
    // numbers.
    if (a.bytes.empty() && a.frames == 0) {
      o.u32(0);
      o.u32(0);
      continue;
    }
    o.u32(at);
    o.u32(a.frames);
    at += uint32_t(a.bytes.size());
  }
  for (const Anim& a : anims) o.bytes(a.bytes);
  return {compressed ? TAG_ANIM_COMPRESSED : TAG_ANIM, o.b};
}

Chunk HierChunk(const std::vector<uint16_t>& parents) {
  Out o;
  // An odd number of entries leaves the payload on a half-word; Write() pads it and counts the
  // padding in the chunk size.
  for (uint16_t p : parents) o.u16(p);
  return {TAG_HIER, o.b};
}

Chunk ColourChunk(const std::vector<uint32_t>& colours) {
  Out o;
  for (uint32_t c : colours) o.u32(c);
  return {TAG_RGBS, o.b};
}

Chunk SequencerChunk(const std::vector<Sequence>& sequences) {
  Out o;
  o.u32(uint32_t(sequences.size()));
  for (const Sequence& s : sequences) {
    char name[8] = {};
    // The name field is exactly 8 bytes: shorter names are filled with zeros, and one of 8 or more
    // has no terminator.
    std::memcpy(name, s.name.data(), std::min<size_t>(8, s.name.size()));
    for (char c : name) o.u8(uint8_t(c));
    o.u32(uint32_t(s.frames.size()));
    for (const auto& fr : s.frames) {
      o.u32(fr.first);
      o.u32(fr.second);
    }
  }
  return {TAG_SEQUENCER, o.b};
}

std::string PartList(const std::string& model, const std::vector<std::pair<std::string, std::string>>& parts) {
  std::string text = "; parts of " + model + "\r\n";
  // For the model skater, the pair body and torso gives "skaterpart_body_torso 0 0 0".
  for (const auto& p : parts) text += model + "part_" + p.first + "_" + p.second + " 0 0 0\r\n";
  return text;
}

Model BoxModel(int16_t x0, int16_t y0, int16_t z0, int16_t x1, int16_t y1, int16_t z1, uint32_t colour,
               int32_t texture, uint32_t checksum) {
  Model m;
  m.checksum = checksum;
  // The bits of the corner number choose the x, y and z ends, so corner 5 is (x1, y0, z1). The
  // side table below depends on this numbering.
  for (int i = 0; i < 8; i++) {
    Vertex v;
    v.x = (i & 1) ? x1 : x0;
    v.y = (i & 2) ? y1 : y0;
    v.z = (i & 4) ? z1 : z0;
    m.vertices.push_back(v);
  }
  // Each side: four corners and its outward normal (4.12). Corners go in
  // the console's quad order: 0 and 1 along one edge, 2 beside 0 and 3
  // opposite 0, so the outline runs 0, 1, 3, 2. Seen from outside, (1 - 0) x
  // (2 - 0) points into the box (y grows downwards): the winding by which
  // the renderer draws a face and the collision test hits it.
  struct Side {
    uint8_t v[4];
    int16_t n[3];
  };
  const Side sides[6] = {
      {{0, 4, 1, 5}, {0, -4096, 0}}, {{2, 3, 6, 7}, {0, 4096, 0}}, {{0, 1, 2, 3}, {0, 0, -4096}},
      {{4, 6, 5, 7}, {0, 0, 4096}},  {{0, 2, 4, 6}, {-4096, 0, 0}}, {{1, 5, 3, 7}, {4096, 0, 0}},
  };
  // One normal per corner, pointing out along the diagonal: 2364 is about 4096 / sqrt(3), which
  // makes the length close to 1.0 in 4.12.
  for (int i = 0; i < 8; i++) {
    Vertex n;
    n.x = (i & 1) ? 2364 : -2364;
    n.y = (i & 2) ? 2364 : -2364;
    n.z = (i & 4) ? 2364 : -2364;
    m.normals.push_back(n);
  }
  for (int s = 0; s < 6; s++) {
    Vertex n;
    n.x = sides[s].n[0];
    n.y = sides[s].n[1];
    n.z = sides[s].n[2];
    m.normals.push_back(n);
    Face f;
    std::memcpy(f.v, sides[s].v, 4);
    f.colour = colour;
    // The side normals come after the eight corner normals, so side s uses number 8 + s.
    f.normal = uint16_t(8 + s);
    // A negative texture leaves the face's default flags and texture fields as they are.
    if (texture >= 0) {
      f.flags = 0x0081;
      f.texture = uint32_t(texture);
      const uint8_t uv[8] = {0, 0, 31, 0, 0, 31, 31, 31};
      std::memcpy(f.uv, uv, 8);
    }
    m.faces.push_back(f);
  }
  // The low end goes in the upper half and the high end in the lower. The 16-bit casts stop a
  // negative value's sign from spilling over: -20 and 20 pack to 0xFFEC0014.
  auto pack = [](int16_t lo, int16_t hi) { return uint32_t(uint16_t(lo)) << 16 | uint16_t(hi); };
  m.box[0] = pack(x0, x1);
  m.box[1] = pack(y0, y1);
  m.box[2] = pack(z0, z1);
  int32_t r = 0;
  // Twice the largest coordinate covers the farthest corner, which is at most sqrt(3) times that
  // value from the origin. The body box of DemoSkater has 120 as its largest, giving 240 << 12.
  for (int16_t v : {x0, y0, z0, x1, y1, z1}) r = std::max<int32_t>(r, v < 0 ? -v : v);
  m.radius = (r * 2) << 12;
  return m;
}

namespace {

Palette Grey16(uint32_t checksum) {
  Palette p;
  p.checksum = checksum;
  for (int i = 0; i < 16; i++) {
    // Each channel has 5 bits, so the steps of 2 run from 0 to 28 before the last entry is
    // replaced.
    const uint16_t g = uint16_t(i * 2);
    p.colours.push_back(uint16_t(g | g << 5 | g << 10));
  }
  p.colours[15] = 0x7C1F;  // the key colour: transparent
  return p;
}

Texture Checker(uint32_t index, uint32_t palette, uint16_t size) {
  Texture t;
  t.colours = 16;
  t.palette = palette;
  t.index = index;
  t.width = t.height = size;
  // Squares are 8 texels wide and alternate between palette entries 4 and 12; a size of 16 gives
  // two squares each way.
  for (uint32_t y = 0; y < size; y++)
    for (uint32_t x = 0; x < size; x++) t.texels.push_back(((x / 8 + y / 8) & 1) ? 12 : 4);
  return t;
}

}  // namespace

// DemoPark() is the park's own module (park.cpp).

File DemoSkater() {
  File f;
  f.textureChecksums = {0x5C000001u};
  f.palettes16.push_back(Grey16(0x9C000001u));
  // The palette is found by checksum, so this value must match the one given to Grey16() above.
  f.textures.push_back(Checker(0, 0x9C000001u, 16));
  // The order of the models matters: the parent list below and the part list in
  // PsxWriter_WriteDemo() follow it.
  f.models.push_back(BoxModel(-20, -120, -10, 20, -60, 10, 0x2040C0, 0, 0xC5000001u));  // body
  f.models.push_back(BoxModel(-12, -150, -12, 12, -120, 12, 0xC09070, -1, 0xC5000002u));  // head
  f.models.push_back(BoxModel(-10, -60, -10, 10, 0, 10, 0x303030, -1, 0xC5000003u));  // legs
  f.models.push_back(BoxModel(-16, 0, -50, 16, 6, 50, 0x806020, 0, 0xC5000004u));  // board
  f.chunks.push_back(ColourChunk({0x808080, 0x2040C0}));
  std::vector<Anim> anims(3);
  for (size_t a = 0; a < anims.size(); a++) {
    anims[a].frames = uint32_t(a + 1);
    // 96 bytes per frame, so the data grows in step with the frame count: 1, 2 and 3 frames. The
    // fill value is the animation's number plus one, which tells them apart in the file.
    anims[a].bytes.assign(24 * 4 * (a + 1), uint8_t(a + 1));
  }
  f.chunks.push_back(AnimChunk(anims));
  // One entry per model; the board's names entry 2, the legs.
  f.chunks.push_back(HierChunk({0, 0, 0, 2}));
  return f;
}

}  // namespace psxw

bool PsxWriter_WriteDemo(const DemoContext& ctx) {
  const std::vector<uint8_t> park = psxw::Write(psxw::DemoPark());
  const std::vector<uint8_t> skater = psxw::Write(psxw::DemoSkater());
  const std::string parts =
      psxw::PartList("skater", {{"body", "torso"}, {"head", "head"}, {"legs", "legs"}, {"board", "deck"}});
  // The chain stops at the first failure, so the scripted models and the items are written only
  // once these three files are in place.
  return Content_WriteFile(ctx.stageDir + "/data/park.psx", park.data(), park.size()) &&
         Content_WriteFile(ctx.stageDir + "/data/skater.psx", skater.data(), skater.size()) &&
         Content_WriteFile(ctx.stageDir + "/data/skater.psh", parts.data(), parts.size()) &&
         ScriptedContent_WriteModels(ctx) && ItemsWriter_WriteDemo(ctx);
}
