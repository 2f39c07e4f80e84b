// Hostile credits files: the reader stays inside the bytes it is given (the
// copy below has no terminator or slack after it), makes at most 1000 lines
// and keeps every line's text terminated within its field.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/screens/Credits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> exact(data, data + size);
  const std::vector<CreditsParsedLine> lines = Credits_ParseLines(exact.data(), exact.size());
  if (lines.size() > size_t(CREDITS_MAX_LINES)) std::abort();
  for (const CreditsParsedLine& l : lines) {
    if (std::memchr(l.text, '\0', sizeof l.text) == nullptr) std::abort();
    if (std::strlen(l.text) > size_t(CREDITS_LINE_CHARS)) std::abort();
    if (l.kind == CREDITS_MUSIC && (l.group > 3 || l.index > 9)) std::abort();
  }
  return 0;
}
