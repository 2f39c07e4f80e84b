/*
 * Describes the demo's texture sets once in memory and derives two outputs from that: the
 * serialized set file and one painted 32 x 32 bitmap per texture name. Demo fills the description,
 * Write flattens it, and TextureFiles expands its names into the files that TextureBitmap then
 * paints from the name alone. The eighth character of a name ties the last two together: anything
 * but '0' there marks a skin-toned texture, which exists once per tone and is coloured by that
 * digit.
 */
#include "tools/content/cretex_writer.h"

#include <set>

#include "tools/content/bmp_writer.h"

namespace cretexw {

namespace {

// An empty string still writes its zero byte, so a head without a cap keeps the same field order
// as one with a cap.
void Str(std::vector<uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}

constexpr int SKIN_TONES = 3;

// The faces of the skate team's hidden heads and the cap one of them wears.
const char* const HiddenFaces[] = {"xteam_a2.bmp", "xteam_b2.bmp", "xteam_c2.bmp", "helmet_0.bmp"};

}  // namespace

std::vector<uint8_t> Write(const File& f) {
  std::vector<uint8_t> out;
  for (const Head& h : f.heads) {
    Str(out, h.name);
    Str(out, h.face);
    Str(out, h.cap);
    Str(out, h.description);
    out.push_back(h.hidden);
  }
  // A zero where the next name would start ends the section. A record with an empty name would
  // look the same as this mark, so names must not be empty.
  out.push_back(0);
  for (const Torso& t : f.torsos) {
    Str(out, t.name);
    out.push_back(t.child);
    Str(out, t.torso);
    Str(out, t.arm);
    Str(out, t.skin);
    Str(out, t.skipped);
    Str(out, t.description);
  }
  out.push_back(0);
  for (const TrouserPair& p : f.pairs) {
    Str(out, p.name);
    out.push_back(p.skin);
  }
  out.push_back(0);
  for (const Trousers& t : f.trousers) {
    Str(out, t.name);
    Str(out, t.thigh);
    Str(out, t.description);
  }
  out.push_back(0);
  // Both lists share one layout with the texture first, so here it is the texture that must not be
  // empty.
  for (const std::vector<Simple>* list : {&f.legs, &f.shoes}) {
    for (const Simple& s : *list) {
      Str(out, s.texture);
      Str(out, s.description);
    }
    out.push_back(0);
  }
  return out;
}

File Demo() {
  File f;
  // Head set names are the default body's head variants.
  for (int tone = 1; tone <= SKIN_TONES; tone++) {
    const std::string d = std::to_string(tone);
    f.heads.push_back({"plain", "fc_pln_" + d + ".bmp", "", "Clean Cut"});
    f.heads.push_back({"capped", "fc_pln_" + d + ".bmp", tone == 2 ? "cap_blu0.bmp" : "cap_red0.bmp",
                       tone == 2 ? "Blue Cap" : "Red Cap"});
    f.heads.push_back({"beard", "fc_brd_" + d + ".bmp", "", "Stubble"});
  }
  f.torsos = {
      {"tshirt", 0, "tshirt_0.bmp", "tsleeve0.bmp", "forarm_1.bmp", "x", "White Tee"},
      {"tshirt", 1, "tshstrp0.bmp", "tsleeve0.bmp", "forarm_1.bmp", "x", "Striped Tee"},
      {"tshirt", 1, "sshirta0.bmp", "ssleeve0.bmp", "forarm_1.bmp", "x", "Grey Tee"},
      {"longslv", 0, "lngslv_0.bmp", "slngslv0.bmp", "", "x", "Long Sleeve"},
      {"longslv", 1, "plbshrt0.bmp", "plsslve0.bmp", "", "x", "Flannel Shirt"},
      {"noshirt", 0, "chest__1.bmp", "uparm__1.bmp", "forarm_1.bmp", "x", "No Shirt"},
  };
  f.pairs = {{"shorts", 1}, {"pants", 0}};
  f.trousers = {
      {"shorts", "shorts_0.bmp", "Board Shorts"},
      {"shorts", "camshot0.bmp", "Camo Shorts"},
      {"pants", "crpants0.bmp", "Cords"},
      {"pants", "campant0.bmp", "Camo Pants"},
  };
  f.legs = {{"shin___1.bmp", "Bare Legs"}, {"kneepad0.bmp", "Knee Pads"}, {"kneepdb0.bmp", "Black Pads"}};
  f.shoes = {{"shoelsk0.bmp", "Skate Shoes"}, {"shoelhi0.bmp", "High Tops"}};
  return f;
}

std::vector<std::string> TextureFiles(const File& f) {
  std::set<std::string> names;
  // The set sorts the names and drops repeats. forarm_1.bmp expands to forarm_1, forarm_2 and
  // forarm_3, whichever tone digit it came with, while tshirt_0.bmp is kept as it is.
  auto add = [&](const std::string& n) {
    if (n.empty()) return;
    if (n.size() > 7 && n[7] != '0') {
      for (int tone = 0; tone < SKIN_TONES; tone++) {
        std::string t = n;
        t[7] = char('1' + tone);
        names.insert(t);
      }
      return;
    }
    names.insert(n);
  };
  for (const Head& h : f.heads) {
    add(h.face);
    add(h.cap);
  }
  for (const Torso& t : f.torsos) {
    add(t.torso);
    add(t.arm);
    add(t.skin);
  }
  // No set names the hand, so it is added here; its digit 1 makes it expand to all three tones.
  add("handopn1.bmp");
  for (const Trousers& t : f.trousers) add(t.thigh);
  for (const Simple& s : f.legs) add(s.texture);
  for (const Simple& s : f.shoes) {
    // The fifth letter holds the length: shoelsk0.bmp gives shoelsk0.bmp and shoessk0.bmp.
    for (char length : {'l', 's'}) {
      std::string n = s.texture;
      if (n.size() > 4) n[4] = length;
      add(n);
    }
  }
  for (const char* n : HiddenFaces) add(n);
  return {names.begin(), names.end()};
}

std::vector<uint8_t> TextureBitmap(const std::string& name) {
  // A hash of the name, wrapping at 32 bits, gives a texture the same colour on every run.
  uint32_t seed = 0;
  for (char c : name) seed = seed * 31 + uint8_t(c);
  bool grey = false;
  for (const char* g : {"crpants0.bmp", "kneepad0.bmp", "kneepdb0.bmp", "campant0.bmp", "camshot0.bmp",
                        "sshirta0.bmp", "ssleeve0.bmp", "slngslv0.bmp", "plbshrt0.bmp", "plsslve0.bmp"})
    grey = grey || name == g;
  const bool skin = name.size() > 7 && name[7] != '0';
  BmpImage img;
  img.width = img.height = 32;
  img.bits = 8;
  // Skin-toned files darken with the tone digit.
  const uint32_t tone = skin ? uint32_t(name[7] - '1') : 0;
  const uint32_t base[3] = {(seed >> 16) & 0xFF, (seed >> 8) & 0xFF, seed & 0xFF};
  for (int i = 0; i < 256; i++) {
    // Shade runs from 96 to 231 in steps of 9 and repeats every 16 entries. Dividing by 231 gives
    // the full colour at step 15: red for tone 0 goes from 95 up to 230, for tone 2 up to 130.
    const uint32_t shade = 96 + uint32_t(i % 16) * 9;
    uint32_t r, g, b;
    if (grey) {
      r = g = b = shade;
    } else if (skin) {
      r = (230 - tone * 50) * shade / 231;
      g = (180 - tone * 45) * shade / 231;
      b = (150 - tone * 40) * shade / 231;
    } else {
      r = (base[0] / 2 + 64) * shade / 231;
      g = (base[1] / 2 + 64) * shade / 231;
      b = (base[2] / 2 + 64) * shade / 231;
    }
    img.palette.push_back((r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF));
  }
  // Blocks of 4 x 4 pixels alternate between a diagonal ramp and a reversed horizontal one, using
  // indices 0 to 15.
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) img.indices.push_back(uint8_t(((x / 4 + y / 4) & 1) ? (x + y) % 16 : 15 - (x % 16)));
  return Bmp_Encode(img);
}

}  // namespace cretexw

bool CretexWriter_WriteDemo(const DemoContext& ctx) {
  const cretexw::File f = cretexw::Demo();
  const std::vector<uint8_t> bin = cretexw::Write(f);
  if (!Content_WriteFile(ctx.stageDir + "/data/cretex.bin", bin.data(), bin.size())) return false;
  // The first failed write ends the step; files written before it stay on disk.
  for (const std::string& name : cretexw::TextureFiles(f)) {
    const std::vector<uint8_t> bmp = cretexw::TextureBitmap(name);
    if (!Content_WriteFile(ctx.stageDir + "/data/skatedit/" + name, bmp.data(), bmp.size())) return false;
  }
  return true;
}
