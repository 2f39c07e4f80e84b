// The creator's default body "qz7def": every variant of every body part as
// its own model, named in "qz7def.psh" after the texture sets that choose
// it, seam vertices on the pelvis/stomach and chest/head joins, a one-frame
// rest pose, and the front-end animation's part list "anims_fe.psh".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/demo.h"
#include "tools/content/psx_writer.h"

namespace bodyw {

// The front-end animation's 19 parts: 15 the head, 16 the board. They are
// the roster models' part names, so a roster skater in a menu matches every
// part by name.
extern const char* const (&AnimParts)[19];

struct Variant {
  int group;  // 0 head, 1 upper body, 2 lower body, 3 board
  std::string name;
};
// Variants in model order; each holds its group's parts.
std::vector<Variant> Variants();
// The parts of a group.
std::vector<std::string> GroupParts(int group);

// A part's rest position in the body's units (the pose's translation); false for an unknown part.
bool Joint(const std::string& part, int16_t out[3]);

psxw::File DefaultBody();
std::string DefaultBodyPartList();
std::string AnimPartList();

}  // namespace bodyw

// Demo step: data/qz7def.psx, data/qz7def.psh, data/anims_fe.psx and data/anims_fe.psh.
bool BodyWriter_WriteDemo(const DemoContext& ctx);
