// Writer of the creator's texture-set file "cretex.bin" (zero-terminated
// strings and flag bytes in five sections) and of the demo's texture sets
// with their "skatedit\" textures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/demo.h"

namespace cretexw {

struct Head {
  std::string name, face, cap, description;
  uint8_t hidden = 0;
};
struct Torso {
  std::string name;
  uint8_t child = 0;  // 0: a new group root
  std::string torso, arm, skin, skipped, description;
};
struct TrouserPair {
  std::string name;
  uint8_t skin = 0;  // 1: shorts
};
struct Trousers {
  std::string name, thigh, description;
};
struct Simple {
  std::string texture, description;
};
struct File {
  std::vector<Head> heads;
  std::vector<Torso> torsos;
  std::vector<TrouserPair> pairs;
  std::vector<Trousers> trousers;
  std::vector<Simple> legs, shoes;
};

std::vector<uint8_t> Write(const File& file);
// The demo's sets (ids: heads 0..8, torsos 9..14, trousers 15..18, lower
// legs 19..21, shoes 22..23; the loader adds the hidden heads 24..26).
File Demo();
// Every file name the creator loads from "skatedit\": each skin-toned name
// once per tone, shoes in both lengths, the hand and the hidden heads.
std::vector<std::string> TextureFiles(const File& file);
// An 8-bit texture for a file name: grey for the names drawn in grey.
std::vector<uint8_t> TextureBitmap(const std::string& name);

}  // namespace cretexw

// Demo step: data/cretex.bin and data/skatedit/*.bmp.
bool CretexWriter_WriteDemo(const DemoContext& ctx);
