// Diagnostics: formatted lines that go nowhere, and the non-fatal assert.
#pragma once
#include <cstdint>

extern char AssertFile[512];
extern uint32_t AssertLine;

void Debug_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Debug_AssertReport(uint8_t condition, const char* format, ...) __attribute__((format(printf, 2, 3)));
void D3D_CheckResult(int32_t result, const char* file, int line);
void Debug_ShowLastError();
uint32_t Bits_CountSet(uint32_t v);
uint32_t Bits_CountTrailingZeros(uint32_t v);

// Stores the source site the way the assert macro does. Only the pointer and
// line are kept here: a check that passes costs two stores, and the site is
// copied into AssertFile/AssertLine when a report is made.
extern const char* AssertSiteFile;
extern int AssertSiteLine;
inline void Debug_SetAssertSite(const char* file, int line) {
  AssertSiteFile = file;
  AssertSiteLine = line;
}

// Diagnostics are dropped; a sink lets tests (and ZV2_DEBUG=1) see them.
using DebugSink = void (*)(const char* text);
void Debug_SetSink(DebugSink sink);

#define ZV_ASSERT(cond, ...)                                  \
  do {                                                        \
    Debug_SetAssertSite(__FILE__, __LINE__);                  \
    Debug_AssertReport((cond) ? 1 : 0, __VA_ARGS__);          \
  } while (0)
