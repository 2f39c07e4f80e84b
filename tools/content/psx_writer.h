// Writer of model files (".psx") and part lists (".psh"), from the file
// layout: header, item records, model table and records, the chunk list and
// its terminator, model checksums, texture list, 16- and 256-colour palettes,
// texture table and headers with their texels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/demo.h"

namespace psxw {

struct Item {
  uint16_t flags = 0;
  uint16_t word = 0;
  int32_t pos[3] = {};  // 20.12
  int16_t angles[3] = {};
  uint16_t model = 0;
  uint8_t light[3] = {};
  uint8_t region = 0;
  uint32_t spare = 0;
  uint32_t colour = 0x808080;
};

struct Vertex {
  int16_t x = 0, y = 0, z = 0;
  uint16_t flags = 0;
};

struct Face {
  uint16_t flags = 0x0080;       // as stored in the file
  uint8_t v[4] = {};             // corner vertex indices
  uint32_t colour = 0x808080;    // console colour bytes or four colour indices
  uint16_t normal = 0;           // normal index (the loader makes it a byte offset)
  uint16_t word14 = 0;
  uint32_t texture = 0;          // index into the texture list (textured faces)
  uint8_t uv[8] = {};            // (u, v) of corners 0..3
  uint32_t window = 0;
  uint16_t size = 32;            // record size in bytes
};

struct Model {
  uint16_t flags = 0x0008;
  int32_t radius = 0;            // 20.12
  uint32_t box[3] = {};          // per axis: minimum << 16 | (maximum & 0xFFFF), whole units
  int16_t lodDistance = -1;
  uint16_t nextLod = 0xFFFF;
  std::vector<Vertex> vertices;
  std::vector<Vertex> normals;   // x, y, z in 4.12
  std::vector<Face> faces;
  uint32_t checksum = 0;
};

struct Palette {
  uint32_t checksum = 0;
  std::vector<uint16_t> colours;  // 16 or 256 console colours
};

struct Texture {
  uint32_t flags = 0;          // bit 0 tiled
  uint32_t colours = 16;       // 16 or 256
  uint32_t palette = 0;        // palette checksum
  uint32_t index = 0;          // into the texture list
  uint16_t width = 0, height = 0;
  std::vector<uint8_t> texels; // indices, one per texel, row by row (packed on writing)
};

struct Chunk {
  uint32_t tag = 0;
  std::vector<uint8_t> payload;  // padded to a word on writing
};

struct File {
  uint32_t version = 0x20004;
  std::vector<Item> items;
  std::vector<Model> models;
  std::vector<Chunk> chunks;
  std::vector<uint32_t> textureChecksums;
  std::vector<Palette> palettes16, palettes256;
  std::vector<Texture> textures;
};

constexpr uint32_t TAG_WIBBLE = 6, TAG_PULSE = 7, TAG_ZONE = 10, TAG_ANIM = 42, TAG_ANIM_COMPRESSED = 44,
                   TAG_SEQUENCER = 69, TAG_RGBS = 0x73424752, TAG_HIER = 0x52454948;

std::vector<uint8_t> Write(const File& file);

// The bytes of one model record.
std::vector<uint8_t> ModelBytes(const Model& model);

// Zone chunk: bounds (20.12), nx x nz cells, each the item indices in it,
// cells ordered z-major (for z, for x).
Chunk ZoneChunk(int32_t minX, int32_t minZ, int32_t maxX, int32_t maxZ, int32_t nx, int32_t nz,
                const std::vector<std::vector<uint32_t>>& cells);
// Animation chunk: per animation its bytes and frame word; an empty entry
// with frame word 0 is written as {0, 0}.
struct Anim {
  std::vector<uint8_t> bytes;
  uint32_t frames = 1;
};
Chunk AnimChunk(const std::vector<Anim>& anims, bool compressed = false);
Chunk HierChunk(const std::vector<uint16_t>& parents);
Chunk ColourChunk(const std::vector<uint32_t>& colours);
struct Sequence {
  std::string name;  // at most 8 characters
  std::vector<std::pair<uint32_t, uint32_t>> frames;  // {word, texture index}
};
Chunk SequencerChunk(const std::vector<Sequence>& sequences);
// Part list text: one "<model>part_<piece>_<part> ..." line per entry.
std::string PartList(const std::string& model, const std::vector<std::pair<std::string, std::string>>& parts);

// A box-shaped model (a floor, ramp, rail or wall) of quads, optionally textured.
Model BoxModel(int16_t minX, int16_t minY, int16_t minZ, int16_t maxX, int16_t maxY, int16_t maxZ, uint32_t colour,
               int32_t texture, uint32_t checksum);

// The demo skatepark level and skater files.
File DemoPark();
File DemoSkater();
}  // namespace psxw

// Demo step: data/park.psx, data/skater.psx and data/skater.psh.
bool PsxWriter_WriteDemo(const DemoContext& ctx);
