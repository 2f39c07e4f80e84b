/*
 * Builds a body model made of boxes, one model for each part of each variant, together with its
 * textures, rest pose and part lists. The Parts table drives it all: GroupOf sorts parts into
 * groups, Variants repeats a group under several names, and DefaultBody walks variants and then
 * parts to append models, items and pose transforms in step. DefaultBodyPartList repeats the same
 * walk, so its names line up with the models only while both loops keep the same order.
 * BodyWriter_WriteDemo writes the results along with the animation file.
 */
#include "tools/content/body_writer.h"

#include <cstring>

#include "tools/content/anim_writer.h"
#include "tools/content/skater_writer.h"

namespace bodyw {

// A reference rather than a copy, so a change to the part names there reaches AnimPartList as
// well.
const char* const (&AnimParts)[19] = skaterw::PartNames;

namespace {

// Scales the table's whole units to model units. Scaled values are stored as int16_t, so any new
// joint or box size must still fit after the multiplication.
constexpr int16_t PU = animw::DEMO_PART_UNIT;

// Parts of one role share a texture within a variant, and PLAIN parts get none. PLAIN must stay
// last because it sizes the roleTexture array in DefaultBody.
enum Role { FACE, CHEST, ARM, FORE, HAND, PELVIS, THIGH, SHIN, SHOE, DECK, PLAIN };

struct PartSpec {
  const char* name;
  double joint[3];  // whole units, y down, the ground 30 below the origin
  // Lowest x, y, z and then highest x, y, z. The head's y of -20 to 0 around its joint at -84
  // spans -104 to -84.
  int16_t box[6];   // around the joint
  Role role;
  uint32_t colour;
};
// The order here is the order of parts within a group, and so of the models. The head must stay
// first, as SpecOf falls back to entry 0.
const PartSpec Parts[19] = {
    {"head", {0, -84, 0}, {-9, -20, -9, 9, 0, 9}, FACE, 0xC09070},
    {"stomach", {0, -48, 0}, {-13, -22, -8, 13, 0, 8}, CHEST, 0x2040C0},
    {"chest", {0, -70, 0}, {-14, -14, -8, 14, 0, 8}, CHEST, 0x2040C0},
    {"right_bicep", {17, -82, 0}, {-4, 0, -4, 4, 18, 4}, ARM, 0x2040C0},
    {"right_forearm", {17, -64, 0}, {-3, 0, -3, 3, 16, 3}, FORE, 0xC09070},
    {"right_hand", {17, -48, 0}, {-3, 0, -3, 3, 6, 3}, HAND, 0xC09070},
    {"left_bicep", {-17, -82, 0}, {-4, 0, -4, 4, 18, 4}, ARM, 0x2040C0},
    {"left_forearm", {-17, -64, 0}, {-3, 0, -3, 3, 16, 3}, FORE, 0xC09070},
    {"left_hand", {-17, -48, 0}, {-3, 0, -3, 3, 6, 3}, HAND, 0xC09070},
    {"pelvis", {0, -40, 0}, {-12, -8, -7, 12, 8, 7}, PELVIS, 0x303060},
    {"left_thigh", {-7, -34, 0}, {-5, 0, -5, 5, 24, 5}, THIGH, 0x303060},
    {"left_shin", {-7, -10, 0}, {-4, 0, -4, 4, 24, 4}, SHIN, 0x303060},
    {"left_shoe", {-7, 14, 0}, {-4, 0, -10, 4, 6, 4}, SHOE, 0x202020},
    {"right_thigh", {7, -34, 0}, {-5, 0, -5, 5, 24, 5}, THIGH, 0x303060},
    {"right_shin", {7, -10, 0}, {-4, 0, -4, 4, 24, 4}, SHIN, 0x303060},
    {"right_shoe", {7, 14, 0}, {-4, 0, -10, 4, 6, 4}, SHOE, 0x202020},
    {"board", {0, 20, 0}, {-10, 0, -40, 10, 3, 40}, DECK, 0x806020},
    {"front_wheel", {0, 23, -28}, {-11, 0, -3, 11, 4, 3}, PLAIN, 0xE0E0E0},
    {"back_wheel", {0, 23, 28}, {-11, 0, -3, 11, 4, 3}, PLAIN, 0xE0E0E0},
};

int GroupOf(const std::string& part) {
  if (part == "head") return 0;
  if (part == "pelvis" || part.find("thigh") != std::string::npos || part.find("shin") != std::string::npos ||
      part.find("shoe") != std::string::npos)
    return 2;
  if (part == "board" || part.find("wheel") != std::string::npos) return 3;
  // Whatever matches no test above counts as upper body, unknown names included.
  return 1;
}

const PartSpec& SpecOf(const std::string& part) {
  for (const PartSpec& p : Parts)
    if (part == p.name) return p;
  return Parts[0];
}

// Seam vertices: the pelvis top and stomach bottom meet at y -48, the chest
// top and the head bottom at y -84. They carry no faces, so a renderer that
// draws no ghosts shows the boxes alone.
std::vector<psxw::Vertex> SeamVertices(const std::string& part) {
  std::vector<psxw::Vertex> v;
  auto four = [&](int16_t x, int16_t y, int16_t z) {
    // Bit 0 of i picks the side in x and bit 1 the side in z, so two parts given the same x and z
    // list their corners in the same order.
    for (int i = 0; i < 4; i++) {
      psxw::Vertex p;
      p.x = int16_t(((i & 1) ? x : -x) * PU);
      p.y = int16_t(y * PU);
      p.z = int16_t(((i & 2) ? z : -z) * PU);
      v.push_back(p);
    }
  };
  // Heights are relative to each part's own joint: the pelvis at -40 with -8 meets the stomach at
  // -48 with 0, and the chest at -70 with -14 meets the head at -84. A change to these joints must
  // be matched here.
  if (part == "pelvis") four(6, -8, 4);
  if (part == "stomach") four(6, 0, 4);
  if (part == "chest") four(5, -14, 5);
  if (part == "head") four(5, 0, 5);
  return v;
}

constexpr uint32_t TEXTURE_BASE = 0xC7D00000u, PALETTE_BASE = 0x97D00000u;
// Copies of the body add their digit 0..9 to every checksum: spaced by 16,
// no copy's checksums meet another's.
constexpr uint32_t CHECKSUM_STEP = 16;

// Appends a palette, a texture and a texture checksum to the file together, so the returned index
// fits all three lists as long as nothing else adds to them.
struct TextureMaker {
  psxw::File& file;
  // A 256-colour texture of its own palette; the cap is the smaller one.
  uint32_t Add(uint32_t colour, int size) {
    const uint32_t index = uint32_t(file.textures.size());
    psxw::Palette pal;
    pal.checksum = PALETTE_BASE + CHECKSUM_STEP * index;
    const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    for (int i = 0; i < 256; i++) {
      // Sixteen brightness steps from 12/27 to full colour, repeated through the 256 entries. A
      // channel of 192 runs from 10 to 24 in five bits.
      const uint32_t k = 12 + uint32_t(i % 16);
      pal.colours.push_back(uint16_t((r * k / 27) >> 3 | ((g * k / 27) >> 3) << 5 | ((b * k / 27) >> 3) << 10));
    }
    file.palettes256.push_back(pal);
    psxw::Texture t;
    t.colours = 256;
    t.palette = pal.checksum;
    t.index = index;
    t.width = t.height = uint16_t(size);
    // A checkerboard of 4 x 4 cells: one kind uses the brighter steps 8 to 15, the other a pattern
    // over 0 to 15.
    for (int y = 0; y < size; y++)
      for (int x = 0; x < size; x++) t.texels.push_back(uint8_t(((x / 4 + y / 4) & 1) ? 15 - (x + y) % 8 : (x * y) % 16));
    file.textures.push_back(t);
    file.textureChecksums.push_back(TEXTURE_BASE + CHECKSUM_STEP * index);
    return index;
  }
};

// Raises one channel by 0x30, chosen by variant modulo 4, with 0 leaving the colour alone.
// Channels are clamped separately so none carries into the next: 0xE0E0E0 with variant 1 becomes
// 0xFFE0E0.
uint32_t Tint(uint32_t colour, int variant) {
  const uint32_t shifts[4] = {0, 0x300000, 0x003000, 0x000030};
  uint32_t out = 0;
  for (int c = 0; c < 3; c++) {
    const uint32_t v = ((colour >> (8 * c)) & 0xFF) + ((shifts[variant % 4] >> (8 * c)) & 0xFF);
    out |= (v > 255 ? 255 : v) << (8 * c);
  }
  return out;
}

}  // namespace

// The position in this list is also the tint number in DefaultBody, so reordering changes colours
// as well as model order.
std::vector<Variant> Variants() {
  return {{0, "plain"},  {0, "capped"},  {0, "beard"},  {1, "tshirt"}, {1, "longslv"},
          {1, "noshirt"}, {2, "shorts"}, {2, "pants"}, {3, "board"}};
}

std::vector<std::string> GroupParts(int group) {
  std::vector<std::string> out;
  for (const PartSpec& p : Parts)
    if (GroupOf(p.name) == group) out.push_back(p.name);
  return out;
}

// On an unknown name out is left untouched.
bool Joint(const std::string& part, int16_t out[3]) {
  for (const PartSpec& p : Parts) {
    if (part != p.name) continue;
    for (int k = 0; k < 3; k++) out[k] = int16_t(p.joint[k] * PU);
    return true;
  }
  return false;
}

psxw::File DefaultBody() {
  psxw::File f;
  TextureMaker tex{f};
  std::vector<animw::Transform> pose;
  int variantIndex = 0;
  for (const Variant& v : Variants()) {
    // One texture per role and variant: the slots find them by part.
    int roleTexture[PLAIN + 1];
    for (int& t : roleTexture) t = -1;
    int capTexture = -1;
    for (const std::string& part : GroupParts(v.group)) {
      const PartSpec& s = SpecOf(part);
      // The first part of a role makes the texture from its own colour and later ones reuse it, as
      // the right shin does with the left shin's.
      if (s.role != PLAIN && roleTexture[s.role] < 0) roleTexture[s.role] = int(tex.Add(Tint(s.colour, variantIndex), 32));
      if (s.role == FACE && capTexture < 0) capTexture = int(tex.Add(Tint(0xB02020, variantIndex), 16));
      int16_t b[6];
      for (int k = 0; k < 6; k++) b[k] = int16_t(s.box[k] * PU);
      psxw::Model m = psxw::BoxModel(b[0], b[1], b[2], b[3], b[4], b[5], Tint(s.colour, variantIndex),
                                     s.role == PLAIN ? -1 : roleTexture[s.role],
                                     0xC8D00000u + uint32_t(f.models.size()));
      if (s.role == FACE) {
        // The top side wears the cap.
        m.faces[0].texture = uint32_t(capTexture);
        // The cap texture is 16 texels a side, so its coordinates stop at 15.
        const uint8_t uv[8] = {0, 0, 15, 0, 0, 15, 15, 15};
        std::memcpy(m.faces[0].uv, uv, 8);
      }
      // Seam vertices go after the corners, their normals after the corner normals.
      const std::vector<psxw::Vertex> seam = SeamVertices(part);
      m.vertices.insert(m.vertices.end(), seam.begin(), seam.end());
      for (size_t k = 0; k < seam.size(); k++) {
        psxw::Vertex n;
        // With y pointing down, a seam on a part's top gets an upward normal and one at its bottom
        // (y = 0) a downward one.
        n.y = seam[k].y < 0 ? -4096 : 4096;
        m.normals.insert(m.normals.begin() + 8 + long(k), n);
      }
      for (psxw::Face& face : m.faces) {
        // The normals inserted after the first eight push the face normals back by the seam count,
        // so each face's index must move by the same amount.
        face.normal = uint16_t(face.normal + seam.size());
        face.flags = uint16_t(face.flags & ~0x0080);
      }
      f.models.push_back(m);
      psxw::Item it;
      it.model = uint16_t(f.models.size() - 1);
      f.items.push_back(it);
      animw::Transform t;
      // One transform per model, in model order, holding the same value that Joint returns for the
      // part.
      for (int k = 0; k < 3; k++) t.t[k] = int16_t(s.joint[k] * PU);
      pose.push_back(t);
    }
    variantIndex++;
  }
  f.chunks.push_back(psxw::AnimChunk({animw::RawAnim({pose})}, false));
  std::vector<uint16_t> parents;
  // Each entry holds its own index, so no part names another as its parent; the pose gives every
  // joint from the body's origin.
  for (size_t i = 0; i < f.models.size(); i++) parents.push_back(uint16_t(i));
  f.chunks.push_back(psxw::HierChunk(parents));
  return f;
}

std::string DefaultBodyPartList() {
  std::vector<std::pair<std::string, std::string>> parts;
  // Entry n must name model n: the first three are the head's variants, followed by the eight
  // upper-body parts of "tshirt".
  for (const Variant& v : Variants())
    for (const std::string& p : GroupParts(v.group)) parts.emplace_back(v.name, p);
  return psxw::PartList("qz7def", parts);
}

std::string AnimPartList() {
  std::vector<std::pair<std::string, std::string>> parts;
  for (int i = 0; i < 19; i++) parts.emplace_back("p" + std::to_string(i), AnimParts[i]);
  return psxw::PartList("anims_fe", parts);
}

}  // namespace bodyw

bool BodyWriter_WriteDemo(const DemoContext& ctx) {
  const std::string dir = ctx.stageDir + "/data/";
  const std::vector<uint8_t> body = psxw::Write(bodyw::DefaultBody());
  const std::string parts = bodyw::DefaultBodyPartList();
  const std::vector<uint8_t> anims = psxw::Write(skaterw::AnimationFile());
  const std::string animParts = bodyw::AnimPartList();
  // The four files are written in turn, and the first failure skips the rest.
  return Content_WriteFile(dir + "qz7def.psx", body.data(), body.size()) &&
         Content_WriteFile(dir + "qz7def.psh", parts.data(), parts.size()) &&
         Content_WriteFile(dir + "anims_fe.psx", anims.data(), anims.size()) &&
         Content_WriteFile(dir + "anims_fe.psh", animParts.data(), animParts.size());
}
