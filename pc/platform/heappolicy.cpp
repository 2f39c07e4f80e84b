/*
 * Gives glibc's heap the same 64 MB slack for trimming and growing.
 */
#include "pc/platform/heappolicy.h"

#include <malloc.h>

namespace {
constexpr int kHeapSlack = 64 << 20;
}

void Host_SetHeapPolicy() {
  mallopt(M_TRIM_THRESHOLD, kHeapSlack);
  mallopt(M_TOP_PAD, kHeapSlack);
}
