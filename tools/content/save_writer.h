// Writer of save files: a 512-byte header ('S', 'C', icon flag 0x12, one
// block, the title at 4, zero reserve, a 16-colour 5:5:5 palette at 96 and
// three 16 x 16 four-bit icon frames from 128), then the data buffers back
// to back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/demo.h"

namespace savew {

constexpr uint32_t HEADER_BYTES = 512;
constexpr uint32_t CAREER_BYTES = 7680;
constexpr uint32_t REPLAY_BYTES = 0x7FE00;
constexpr uint32_t CAREER_VERSION_WORD = 0x101500;
constexpr uint32_t CUSTOM_IN_USE_AT = 6688 + 38;  // the first custom skater record's in-use byte

extern const char* const CAREER_PREFIX;
extern const char* const REPLAY_PREFIX;

// The file's bytes: header with title (truncated to 63 characters) and the
// buffers in order.
std::vector<uint8_t> Bytes(const std::string& title, const std::vector<std::vector<uint8_t>>& buffers);
// A career file of a 7680-byte image (shorter images are written as given).
std::vector<uint8_t> Career(const std::string& name, const std::vector<uint8_t>& image);
// A replay file of one or two 0x7FE00-byte player buffers, each opening
// with its 640-byte replay header.
std::vector<uint8_t> Replay(const std::string& name, const std::vector<std::vector<uint8_t>>& players);

}  // namespace savew

// The demo career: "ZRVN2 CAREER- DEMO.SAV" in the program folder, a reset career.
bool SaveWriter_WriteDemo(const DemoContext& ctx);
