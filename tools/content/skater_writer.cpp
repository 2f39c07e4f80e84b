#include "tools/content/skater_writer.h"

#include <cmath>
#include <cstring>

#include "tools/content/anim_writer.h"
#include "tools/content/bmp_writer.h"

namespace skaterw {

// The creator's body parts bear the same names: the menus' animation names
// its parts so, and a model's part takes the animation part of its name.
const char* const PartNames[PARTS] = {
    "pelvis",     "stomach",    "chest",      "left_bicep", "left_forearm", "left_hand",  "right_bicep",
    "right_forearm", "right_hand", "left_thigh", "left_shin", "left_shoe",  "right_thigh", "right_shin",
    "right_shoe", "head",       "board",      "front_wheel", "back_wheel",
};

namespace {

constexpr int16_t PU = animw::DEMO_PART_UNIT;  // part units a world unit
constexpr double TURN = 6.283185307179586 / 4096.0;

enum Part {
  PELVIS, TORSO, CHEST, LUPARM, LLOARM, LHAND, RUPARM, RLOARM, RHAND,
  LTHIGH, LSHIN, LFOOT, RTHIGH, RSHIN, RFOOT, HEAD, BOARD, TRUCKS, WHEELS,
};

// Rest joints in object space (whole units, y down; the ground 30 below the
// origin), the parent of each part, and its box around the joint.
struct PartSpec {
  int parent;
  double joint[3];
  int16_t box[6];  // x0, y0, z0, x1, y1, z1
  uint32_t colour;
};
const PartSpec Specs[PARTS] = {
    {PELVIS, {0, -40, 0}, {-12, -8, -7, 12, 8, 7}, 0x303060},
    {PELVIS, {0, -48, 0}, {-13, -22, -8, 13, 0, 8}, 0x2040C0},
    {TORSO, {0, -70, 0}, {-14, -14, -8, 14, 0, 8}, 0x2040C0},
    {CHEST, {-17, -82, 0}, {-4, 0, -4, 4, 18, 4}, 0x2040C0},
    {LUPARM, {-17, -64, 0}, {-3, 0, -3, 3, 16, 3}, 0xC09070},
    {LLOARM, {-17, -48, 0}, {-3, 0, -3, 3, 6, 3}, 0xC09070},
    {CHEST, {17, -82, 0}, {-4, 0, -4, 4, 18, 4}, 0x2040C0},
    {RUPARM, {17, -64, 0}, {-3, 0, -3, 3, 16, 3}, 0xC09070},
    {RLOARM, {17, -48, 0}, {-3, 0, -3, 3, 6, 3}, 0xC09070},
    {PELVIS, {-7, -34, 0}, {-5, 0, -5, 5, 24, 5}, 0x303060},
    {LTHIGH, {-7, -10, 0}, {-4, 0, -4, 4, 24, 4}, 0x303060},
    {LSHIN, {-7, 14, 0}, {-4, 0, -10, 4, 6, 4}, 0x202020},
    {PELVIS, {7, -34, 0}, {-5, 0, -5, 5, 24, 5}, 0x303060},
    {RTHIGH, {7, -10, 0}, {-4, 0, -4, 4, 24, 4}, 0x303060},
    {RSHIN, {7, 14, 0}, {-4, 0, -10, 4, 6, 4}, 0x202020},
    {CHEST, {0, -84, 0}, {-9, -20, -9, 9, 0, 9}, 0xC09070},
    {BOARD, {0, 20, 0}, {-10, 0, -40, 10, 3, 40}, 0x806020},
    {BOARD, {0, 23, 0}, {-8, 0, -28, 8, 3, 28}, 0x909090},
    {BOARD, {0, 26, 0}, {-11, 0, -30, 11, 4, 30}, 0xE0E0E0},
};

struct Mat {
  double m[3][3];
};
Mat Identity() { return Mat{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }
Mat Mul(const Mat& a, const Mat& b) {
  Mat r{};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
      for (int k = 0; k < 3; k++) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}
Mat Rot(int axis, double angle) {
  const double c = std::cos(angle * TURN), s = std::sin(angle * TURN);
  Mat r = Identity();
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  r.m[a][a] = c;
  r.m[a][b] = -s;
  r.m[b][a] = s;
  r.m[b][b] = c;
  return r;
}

// A pose: each part's own rotation (angles x, y, z) and the root's shift.
struct Pose {
  double angle[PARTS][3] = {};
  double shift[3] = {};       // the body (pelvis) moves by this
  double boardShift[3] = {};  // the board by this
  double boardAngle[3] = {};
};

std::vector<animw::Transform> Solve(const Pose& p) {
  Mat world[PARTS];
  double joint[PARTS][3];
  for (int i = 0; i < PARTS; i++) {
    const PartSpec& s = Specs[i];
    Mat local = Mul(Mul(Rot(1, p.angle[i][1]), Rot(0, p.angle[i][0])), Rot(2, p.angle[i][2]));
    const bool root = s.parent == i;
    if (root) {
      const double* shift = i == BOARD ? p.boardShift : p.shift;
      if (i == BOARD) local = Mul(Mul(Rot(1, p.boardAngle[1]), Rot(0, p.boardAngle[0])), Rot(2, p.boardAngle[2]));
      world[i] = local;
      for (int k = 0; k < 3; k++) joint[i][k] = s.joint[k] + shift[k];
      continue;
    }
    const int par = s.parent;
    world[i] = Mul(world[par], local);
    double off[3];
    for (int k = 0; k < 3; k++) off[k] = s.joint[k] - Specs[par].joint[k];
    for (int r = 0; r < 3; r++) {
      double v = 0;
      for (int k = 0; k < 3; k++) v += world[par].m[r][k] * off[k];
      joint[i][r] = joint[par][r] + v;
    }
  }
  std::vector<animw::Transform> out(PARTS);
  for (int i = 0; i < PARTS; i++) {
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++) out[i].m[3 * r + c] = int16_t(std::lround(world[i].m[r][c] * 4096));
    for (int k = 0; k < 3; k++) out[i].t[k] = int16_t(std::lround(joint[i][k] * PU));
  }
  return out;
}

// Knees and hips bent by d (0 upright .. 1 deep crouch).
void Crouch(Pose& p, double d) {
  p.shift[1] += 14 * d;
  p.angle[LTHIGH][0] = p.angle[RTHIGH][0] = -500 * d;
  p.angle[LSHIN][0] = p.angle[RSHIN][0] = 900 * d;
  p.angle[LFOOT][0] = p.angle[RFOOT][0] = -400 * d;
  p.angle[TORSO][0] = -250 * d;
  p.angle[LUPARM][0] = p.angle[RUPARM][0] = -300 * d;
}

double Ease(double t) { return t <= 0 ? 0 : (t >= 1 ? 1 : 0.5 - 0.5 * std::cos(t * 3.141592653589793)); }

Pose PoseOf(uint32_t anim, uint32_t frame, uint32_t frames) {
  Pose p;
  const double f = frame, n = frames > 1 ? frames - 1 : 1;
  const double t = f / n;
  // Arms a little out in every pose.
  p.angle[LUPARM][2] = -150;
  p.angle[RUPARM][2] = 150;
  Crouch(p, 0.15);
  switch (anim) {
    case 0:  // ride: a slow bob
      p.shift[1] += std::sin(t * 6.283185307179586) * 0.8;
      break;
    case 1:
    case 2:
    case 3: {  // push: the back foot swings forward off the board, kicks back at frames 11..15
      const double lift = f <= 10 ? Ease(f / 10) : 1 - Ease((f - 10) / 5);
      p.angle[RTHIGH][0] = -600 * lift + (f > 10 ? 500 * Ease((f - 10) / 5) : 0);
      p.angle[RSHIN][0] = 500 * lift;
      p.angle[RTHIGH][2] = 200 * lift;
      Crouch(p, 0.35 * lift);
      break;
    }
    case 4:
    case 175:
    case 216:
    case 145:  // ollie family: spring up, tuck
      Crouch(p, 0.6 * std::sin(t * 3.141592653589793));
      p.boardAngle[0] = 200 * std::sin(t * 3.141592653589793);
      break;
    case 5:
    case 25:
    case 93:
    case 94:  // landings: absorb, then stand
      Crouch(p, (anim == 25 ? 0.9 : 0.7) * (1 - Ease(t)));
      break;
    case 6:
    case 7: {  // leans: frame f of 22 leans f / 22 of the way
      const double side = anim == 6 ? -1 : 1;
      const double k = f / 22.0;
      p.angle[PELVIS][2] = side * 350 * k;
      p.angle[TORSO][2] = side * 150 * k;
      p.boardAngle[2] = side * 120 * k;
      break;
    }
    case 8:  // crouch: down over 0..19, then a small loop
      Crouch(p, frame <= 19 ? Ease(f / 19) : 1 - 0.05 * std::sin((f - 19) / 7 * 3.141592653589793));
      break;
    case 9:
    case 10: {
      const double side = anim == 9 ? -1 : 1;
      const double k = f / (anim == 9 ? 15.0 : 12.0);
      Crouch(p, 1);
      p.angle[PELVIS][2] = side * 450 * k;
      p.boardAngle[2] = side * 200 * k;
      break;
    }
    case 11:
    case 12:  // bump: thrown back, arms out
      p.angle[TORSO][0] = 300 * std::sin(t * 3.141592653589793);
      p.angle[LUPARM][2] = -600 * std::sin(t * 3.141592653589793) - 150;
      p.angle[RUPARM][2] = 600 * std::sin(t * 3.141592653589793) + 150;
      break;
    case 14:
    case 26:
    case 27:  // air and drops: arms up, knees up
      Crouch(p, anim == 26 ? 0.8 : 0.4);
      p.angle[LUPARM][2] = -900;
      p.angle[RUPARM][2] = 900;
      break;
    case 46:  // bail: over and down
      p.angle[PELVIS][0] = -1000 * Ease(t);
      p.shift[1] += 45 * Ease(t);
      p.shift[2] += 30 * Ease(t);
      p.boardShift[2] -= 40 * t;
      break;
    case 49:
    case 131:  // brakes: the back foot drags
      p.angle[RTHIGH][0] = 400 * Ease(t);
      p.angle[RSHIN][0] = 200 * Ease(t);
      Crouch(p, 0.3);
      break;
    case 130:  // step-off
      p.shift[0] += 20 * Ease(t);
      p.shift[1] += 5 * std::sin(t * 3.141592653589793);
      break;
    case 162:
    case 163:
      p.angle[PELVIS][1] = 200 * std::sin(t * 3.141592653589793);
      break;
    default:
      break;
  }
  return p;
}

psxw::Palette BoardPalette(uint32_t checksum) {
  psxw::Palette p;
  p.checksum = checksum;
  for (int i = 0; i < 256; i++) {
    const uint16_t r = uint16_t(8 + (i & 15)), g = uint16_t(4 + (i >> 4)), b = uint16_t(i & 7);
    p.colours.push_back(uint16_t(r | g << 5 | b << 10));
  }
  return p;
}

}  // namespace

uint32_t AnimFrames(uint32_t anim) {
  switch (anim) {
    case 0: return 30;
    case 1: case 2: case 3: return 16;
    case 6: case 7: return 23;
    case 8: return 27;
    case 9: return 16;
    case 10: return 13;
    case 11: case 12: return 12;
    case 46: return 30;
    case 49: case 131: return 10;
    case 162: case 163: return 10;
    default: return anim < ANIM_SLOTS ? 20 : 0;
  }
}

constexpr uint32_t BOARD_TEXTURE = 0x5C0B0A01u;
constexpr uint32_t BOARD_PALETTE = 0x9C0B0A01u;

psxw::File CostumeModel(uint32_t colour, bool lowDetail, uint32_t checksumBase) {
  psxw::File f;
  f.textureChecksums = {BOARD_TEXTURE};
  f.palettes256.push_back(BoardPalette(BOARD_PALETTE));
  psxw::Texture t;
  t.colours = 256;
  t.palette = BOARD_PALETTE;
  t.index = 0;
  t.width = t.height = 32;
  for (uint32_t y = 0; y < 32; y++)
    for (uint32_t x = 0; x < 32; x++) t.texels.push_back(uint8_t(((x / 4 + y / 8) & 15) | (y / 2) << 4));
  f.textures.push_back(t);
  for (int i = 0; i < PARTS; i++) {
    const PartSpec& s = Specs[i];
    int16_t b[6];
    for (int k = 0; k < 6; k++) b[k] = int16_t(s.box[k] * PU);
    // The low-detail model keeps the same parts, without the small ones' depth.
    if (lowDetail && (i == LHAND || i == RHAND || i == TRUCKS)) b[4] = b[1];
    uint32_t c = s.colour;
    if (i == TORSO || i == CHEST || i == LUPARM || i == RUPARM) c = colour;
    f.models.push_back(psxw::BoxModel(b[0], b[1], b[2], b[3], b[4], b[5], c, i == BOARD ? 0 : -1,
                                      checksumBase + uint32_t(i)));
    psxw::Item it;
    it.model = uint16_t(i);
    f.items.push_back(it);
  }
  for (psxw::Model& m : f.models)
    for (psxw::Face& face : m.faces) face.flags = uint16_t(face.flags & ~0x0080);
  std::vector<uint16_t> parents;
  for (int i = 0; i < PARTS; i++) parents.push_back(uint16_t(Specs[i].parent));
  f.chunks.push_back(psxw::HierChunk(parents));
  // The parts' colours, which the skater select keeps when it compacts the file.
  std::vector<uint32_t> colours;
  for (int i = 0; i < PARTS; i++) colours.push_back(Specs[i].colour);
  f.chunks.push_back(psxw::ColourChunk(colours));
  return f;
}

psxw::File AnimationFile() {
  psxw::File f;
  // The parts as points: the file is read for its poses and part names.
  for (int i = 0; i < PARTS; i++) {
    f.models.push_back(psxw::BoxModel(0, 0, 0, PU, PU, PU, 0x808080, -1, 0xA7000000u + uint32_t(i)));
    psxw::Item it;
    it.model = uint16_t(i);
    f.items.push_back(it);
  }
  std::vector<psxw::Anim> anims;
  for (uint32_t a = 0; a < ANIM_SLOTS; a++) {
    const uint32_t n = AnimFrames(a);
    std::vector<std::vector<animw::Transform>> frames;
    for (uint32_t fr = 0; fr < n; fr++) frames.push_back(Solve(PoseOf(a, fr, n)));
    anims.push_back(animw::RawAnim(frames));
  }
  f.chunks.push_back(psxw::AnimChunk(anims, false));
  std::vector<uint16_t> parents;
  for (int i = 0; i < PARTS; i++) parents.push_back(uint16_t(Specs[i].parent));
  f.chunks.push_back(psxw::HierChunk(parents));
  return f;
}

std::string PartList(const std::string& model) {
  std::vector<std::pair<std::string, std::string>> parts;
  for (int i = 0; i < PARTS; i++) parts.emplace_back("p" + std::to_string(i), PartNames[i]);
  return psxw::PartList(model, parts);
}

std::vector<uint8_t> DeckBitmap(uint32_t seed) {
  BmpImage img;
  img.width = img.height = 32;
  img.bits = 8;
  for (int i = 0; i < 256; i++) {
    const uint32_t r = (40 + 13 * i + seed * 37) & 0xFF, g = (20 + 9 * i + seed * 53) & 0xFF, b = (10 * i + seed * 71) & 0xFF;
    img.palette.push_back(r << 16 | g << 8 | b);
  }
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) img.indices.push_back(uint8_t(((x + y + int(seed)) / 4) & 15));
  return Bmp_Encode(img);
}

}  // namespace skaterw

namespace {

// Roster model names: row r's costume c is "Xsk<rr><c>" and its low-detail
// twin "Xsk<rr><c>l"; the level start loads them with the player's digit.
std::string CostumeName(int row, int costume, bool low) {
  char b[16];
  std::snprintf(b, sizeof b, "Xsk%02d%c%s", row, 'a' + costume, low ? "l" : "");
  return b;
}

}  // namespace

bool SkaterWriter_WriteDemo(const DemoContext& ctx) {
  const std::string dir = ctx.stageDir + "/data/";
  const std::vector<uint8_t> anim = psxw::Write(skaterw::AnimationFile());
  const std::string animParts = skaterw::PartList("qz7anim");
  if (!Content_WriteFile(dir + "qz7anim.psx", anim.data(), anim.size()) ||
      !Content_WriteFile(dir + "qz7anim.psh", animParts.data(), animParts.size()))
    return false;
  static const uint32_t shirts[4] = {0x2040C0, 0xC04020, 0x20A040, 0xA0A020};
  for (int row = 0; row < 20; row++) {
    for (int c = 0; c < 4; c++) {
      for (int low = 0; low < 2; low++) {
        const std::string name = CostumeName(row, c, low != 0);
        const std::vector<uint8_t> model =
            psxw::Write(skaterw::CostumeModel(shirts[(row + c) % 4], low != 0, 0xC5A00000u + uint32_t(row) * 0x100));
        const std::string parts = skaterw::PartList(name);
        if (!Content_WriteFile(dir + name + ".psx", model.data(), model.size()) ||
            !Content_WriteFile(dir + name + ".psh", parts.data(), parts.size()))
          return false;
      }
    }
    // Decks: "dk<rr>_<d>.bmp" with the third character 'g', as the level start loads them.
    for (int d = 0; d < 8; d++) {
      char b[32];
      std::snprintf(b, sizeof b, "dkg%d_%d.bmp", row % 10, d);
      const std::vector<uint8_t> bmp = skaterw::DeckBitmap(uint32_t(row * 8 + d));
      if (!Content_WriteFile(dir + b, bmp.data(), bmp.size())) return false;
    }
  }
  return true;
}
