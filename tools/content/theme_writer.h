// Writer of the park editor's four themes "SkEd1".."SkEd4": the source
// model file (151 pieces, one item each, sized by their piece names), the
// empty lighting file "_L", the border walls "_W1".."_W5" of the five grid
// sizes and the trigger file "_T" with the rail strings of the rail pieces.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/content/demo.h"
#include "tools/content/psx_writer.h"

namespace themew {

constexpr int32_t THEME_MODELS = 151;
// Checksum of source model id in a theme (0..3).
constexpr uint32_t ModelChecksum(int32_t theme, int32_t id) { return 0x5E000000u + uint32_t(theme) * 0x1000u + uint32_t(id); }
// Where the source item of a model stands (whole units): a row along x.
constexpr int32_t ItemX(int32_t id) { return id * 1000; }

psxw::File Theme(int32_t theme);
psxw::File Lighting();
psxw::File Walls(int32_t theme, int32_t sizeIndex);
std::vector<uint8_t> Triggers(int32_t theme);
// A model file of models given as their bytes, taken as they are: one item
// per model at the origin, and the theme's texture.
std::vector<uint8_t> RawModelFile(const std::vector<std::vector<uint8_t>>& models, int32_t theme);
// The same with sized chunks (tag, length, payload each) before the terminator.
std::vector<uint8_t> RawModelFile(const std::vector<std::vector<uint8_t>>& models, int32_t theme,
                                  const std::vector<uint8_t>& chunks);

}  // namespace themew

// Demo step: data/SkEd1.psx .. data/SkEd4.psx with their _L, _W1.._W5 and _T files.
bool ThemeWriter_WriteDemo(const DemoContext& ctx);
