// Attributes for the hot palette and vertex loops. GCC vectorises them in
// every optimised build, not only at -O3; where the processor has wider
// vectors a copy built for them runs (not under the sanitizers, whose
// instrumentation the clones do not take).
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__OPTIMIZE__)
#define ZV_VECTOR_LOOP __attribute__((optimize("O3")))
#else
#define ZV_VECTOR_LOOP
#endif

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define ZV_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZV_WIDE_CLONES
#endif
