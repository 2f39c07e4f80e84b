/*
 * Formats diagnostic text and passes it to one replaceable sink, null unless the environment asks
 * for stderr. A failed assert copies the site stored beforehand, builds its message, sends it
 * through Debug_Printf and returns to the caller. The bit helpers are separate and keep no state.
 */
#include "pc/debug.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char AssertFile[512];
uint32_t AssertLine;
const char* AssertSiteFile = nullptr;
int AssertSiteLine = 0;

namespace {
void StderrSink(const char* text) { std::fputs(text, stderr); }

DebugSink InitialSink() {
  const char* v = std::getenv("ZV2_DEBUG");
  // Unset, empty or starting with 0 means silence, so "01" is silent too.
  return (v && *v && *v != '0') ? StderrSink : nullptr;
}
DebugSink g_sink = InitialSink();
}  // namespace

void Debug_SetSink(DebugSink sink) { g_sink = sink; }

void Debug_Printf(const char* format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (g_sink) g_sink(buf);
}


void Debug_AssertReport(uint8_t condition, const char* format, ...) {
  // A passing check leaves AssertFile and AssertLine at the last failed site.
  if (condition) return;
  std::snprintf(AssertFile, sizeof AssertFile, "%s", AssertSiteFile ? AssertSiteFile : "");
  AssertLine = static_cast<uint32_t>(AssertSiteLine);
  // vsnprintf always terminates, so a long message is cut, never left open.
  char msg[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(msg, sizeof msg, format, ap);
  va_end(ap);
  Debug_Printf("ASSERT!: %s(%i):\t%s\n", AssertFile, static_cast<int>(AssertLine), msg);
}

void D3D_CheckResult(int32_t, const char*, int) {}

void Debug_ShowLastError() {
  // The system text is fetched and dropped, as the message would be.
  char buf[256];
  std::snprintf(buf, sizeof buf, "%s", std::strerror(errno));
}

uint32_t Bits_CountSet(uint32_t v) {
  uint32_t n = 0;
  while (v) {
    n += v & 1;
    v >>= 1;
  }
  return n;
}

uint32_t Bits_CountTrailingZeros(uint32_t v) {
  // Zero has no set bit to end the loop below; 8 shifts three times and gives 3.
  if (v == 0) return 0;
  uint32_t n = 0;
  while (!(v & 1)) {
    v >>= 1;
    ++n;
  }
  return n;
}
