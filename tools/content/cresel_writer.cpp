/*
 * Packs four staged fonts into one file in the same folder; a font that cannot be opened or is
 * empty makes the whole pack empty, and then nothing is written.
 */
#include "tools/content/cresel_writer.h"

#include <fstream>
#include <iterator>

#include "tools/content/pre_writer.h"

const char* const CreselWriter_Fonts[4] = {"mainf.fnt", "q7font2.fnt", "q7font1.fnt", "q7tricks.fnt"};

std::vector<uint8_t> CreselWriter_Pack(const std::string& dataDir) {
  std::vector<PreEntry> entries;
  for (const char* name : CreselWriter_Fonts) {
    // The name is appended directly, so dataDir must end in a slash.
    std::ifstream in(dataDir + name, std::ios::binary);
    if (!in) return {};
    entries.push_back(PreEntry{name, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
    if (entries.back().data.empty()) return {};
  }
  return PreWriter_Build(entries);
}

bool CreselWriter_WriteDemo(const DemoContext& ctx) {
  const std::string dir = ctx.stageDir + "/data/";
  const std::vector<uint8_t> bytes = CreselWriter_Pack(dir);
  return !bytes.empty() && Content_WriteFile(dir + "cresel.pre", bytes.data(), bytes.size());
}
