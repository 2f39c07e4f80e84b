// Data packs (".pre"): the writer of the bundle format that file access
// searches before the host files, and the demo step that writes one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/demo.h"

struct PreEntry {
  std::string name;           // stored in lower case
  std::vector<uint8_t> data;
};

// s32 count, then per entry: the lower-case name, zero-terminated, in
// (length + 4) & ~3 bytes; u32 size; the data padded to a multiple of 4.
std::vector<uint8_t> PreWriter_Build(const std::vector<PreEntry>& entries);

// Demo step: data/demo.pre holding a few small front-end files.
bool PreWriter_WriteDemo(const DemoContext& ctx);
