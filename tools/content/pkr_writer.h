// Writer of the resource archive ("PKR2"), from its byte layout: header,
// directory records, resource records, aligned data. Entries are ordered as
// the archive tool orders them (directory, extension, name; case-insensitive)
// so both produce the same bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/demo.h"

namespace pkrw {

constexpr int32_t KIND_NONE = -2, KIND_OPT = -1, KIND_BYTES = 0, KIND_WORDS = 1, KIND_ZLIB = 2;

struct Entry {
  std::string dir;   // "data/" ("" for the top)
  std::string name;  // "tricks.bin"
  std::vector<uint8_t> data;
  int32_t kind = KIND_NONE;  // KIND_OPT picks the smallest
};

// Raw run streams: {count, value} with a count of countBytes bytes.
std::vector<uint8_t> PackRuns(const std::vector<uint8_t>& data, int countBytes);
std::vector<uint8_t> PackZlib(const std::vector<uint8_t>& data);
// The stored kind an entry gets (kind -1 resolved, larger-than-input falls back to none).
int32_t StoredKind(const std::vector<uint8_t>& data, int32_t kind);
std::vector<uint8_t> Store(const std::vector<uint8_t>& data, int32_t kind);

std::vector<uint8_t> Build(std::vector<Entry> entries, uint32_t align = 4);

// Every file below folder, each in the directory of its relative path.
bool CollectFolder(const std::string& folder, int32_t kind, std::vector<Entry>* out);
bool PackFolder(const std::string& folder, const std::string& archive, int32_t kind, uint32_t align = 4);
bool PackEntries(std::vector<Entry> entries, const std::string& archive, uint32_t align = 4);

}  // namespace pkrw

// Demo step: packs ctx.stageDir into outDir/all.pkr.
bool Content_PackArchive(const DemoContext& ctx);
