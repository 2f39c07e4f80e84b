// Writes configuration files (ZV2_OPT.CFG): UTF-16LE text after the mark
// FF FE, each section as an empty line, "[name]" and its key=value lines,
// every line ending in CR LF.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/demo.h"

struct ContentConfigKey {
  std::string key;    // UTF-8
  std::string value;  // UTF-8
};

struct ContentConfigSection {
  std::string name;
  std::vector<ContentConfigKey> keys;
};

// The file's bytes for these sections, in the order given.
std::vector<uint8_t> Content_FormatConfig(const std::vector<ContentConfigSection>& sections);
bool Content_WriteConfig(const std::string& path, const std::vector<ContentConfigSection>& sections);

// The demo's sections: the current version, the install folders pointing at
// `programFolder` (the data folder itself, Music and Movies beneath it) and
// the default video settings.
std::vector<ContentConfigSection> Content_DemoConfigSections(const std::string& programFolder);
// Writes OUTDIR/ZV2_OPT.CFG with OUTDIR as an absolute backslash path.
bool Content_DemoConfig(const DemoContext& ctx);
