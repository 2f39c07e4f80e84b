// Arbitrary bytes as the configuration file: loaded and every key read back
// by section and name.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "pc/config/config.h"

namespace {
// The scratch file goes when the run ends.
const std::string path = "/tmp/zv2_config_fuzz_" + std::to_string(getpid()) + ".cfg";
void RemoveFile() { std::remove(path.c_str()); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool removeAtExit = std::atexit(RemoveFile) == 0;
  (void)removeAtExit;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  CIniFile ini;
  if (ini.Load(path.c_str())) {
    std::u16string value;
    for (CSectionsList::Node* n = ini.Sections().Head(); n; n = n->next)
      for (CLinkedList::CIniKey* k = n->section.Keys().Head(); k; k = k->next)
        ini.GetValue(n->section.Name(), k->key, value);
  }
  ini.ForgetName();
  return 0;
}
