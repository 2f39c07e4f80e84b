// Our own skater: the costume models of the roster (19 parts in the
// animation part order), their part lists, the shared animation file
// "qz7anim" with its poses, and the deck bitmaps.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/demo.h"
#include "tools/content/psx_writer.h"

namespace skaterw {

constexpr int PARTS = 19;
// Part names in the animation part order: 15 the head, 16 the board, 17 and
// 18 its trucks and wheels (named as the creator's body names its wheels).
extern const char* const PartNames[PARTS];
// Slots of the animation file; the default list reaches 216.
constexpr uint32_t ANIM_SLOTS = 217;
// Frame count of each slot that holds a pose (0: an empty slot).
uint32_t AnimFrames(uint32_t anim);

// One costume model: the parts as boxes, one item per part, the board's
// 256-colour texture.
psxw::File CostumeModel(uint32_t colour, bool lowDetail, uint32_t checksumBase);
// The shared animation file: one raw animation per slot.
psxw::File AnimationFile();
// "<model>part_<piece>_<part>" lines for the 19 parts.
std::string PartList(const std::string& model);
// A deck bitmap in the board texture's depth (8 bits).
std::vector<uint8_t> DeckBitmap(uint32_t seed);

}  // namespace skaterw

// Demo step: the costume models, part lists, qz7anim and the deck bitmaps
// under data/.
bool SkaterWriter_WriteDemo(const DemoContext& ctx);
