/*
 * Builds a data pack in memory, entry by entry, and writes a small demo one. The stream stays a
 * multiple of 4 long between entries, so names and sizes start aligned.
 */
#include "tools/content/pre_writer.h"

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void PadTo4(std::vector<uint8_t>& out) {
  while (out.size() % 4) out.push_back(0);
}

}  // namespace

std::vector<uint8_t> PreWriter_Build(const std::vector<PreEntry>& entries) {
  std::vector<uint8_t> out;
  Put32(out, uint32_t(entries.size()));
  for (const PreEntry& e : entries) {
    // Leaves room for at least one zero after the name: 11 characters take 12 bytes, 12 take 16.
    size_t field = (e.name.size() + 4) & ~size_t(3);
    size_t start = out.size();
    for (char c : e.name) out.push_back(uint8_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
    out.resize(start + field, 0);
    // The size leaves out the padding, so 5 bytes of data are recorded as 5 but take up 8.
    Put32(out, uint32_t(e.data.size()));
    out.insert(out.end(), e.data.begin(), e.data.end());
    PadTo4(out);
  }
  return out;
}

bool PreWriter_WriteDemo(const DemoContext& ctx) {
  auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  std::vector<PreEntry> entries = {
      {"packinfo.txt", text("Zorvane2 demo data pack\r\n")},
      {"frontend.dat", {1, 2, 3, 4, 5}},
      {"credits.txt", text("Zorvane2\r\nDemo content\r\n")},
  };
  std::vector<uint8_t> pack = PreWriter_Build(entries);
  return Content_WriteFile(ctx.stageDir + "/data/demo.pre", pack.data(), pack.size());
}
