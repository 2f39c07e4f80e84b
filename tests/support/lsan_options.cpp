// Mesa's software driver keeps some allocations past eglTerminate and is
// unloaded by it, which leaves the leak checker stacks it cannot name. The
// driver is pinned here so those stacks name it, and they are suppressed.
#include <dlfcn.h>

// Weak, so a test program may still bring its own list.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libglapi\nleak:libEGL_mesa\nleak:libdbus-1\nleak:libX11\n"
         // SDL's own start-up only: our mixer runs on SDL's audio thread, whose
         // leaks must show.
         "leak:SDL_InitSubSystem\nleak:SDL_VideoInit\nleak:SDL_AudioInit\nleak:SDL_OpenAudioDevice\n";
}

namespace {
struct PinDriver {
  PinDriver() {
    const char* paths[] = {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "swrast_dri.so"};
    for (const char* p : paths)
      if (dlopen(p, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE)) break;
  }
} g_pin;
}  // namespace

// The checker's guess at where a loaded library's dynamic thread data begins
// takes an allocator chunk header for a loader header whenever such a block
// lands 16 bytes past a page, then crashes scanning it at exit ("Tracer
// caught signal 11"), depending on the addresses a run happens to get. Not
// following the loader's thread-data calls leaves those blocks to be found
// like any other heap block, through the thread's own data.
extern "C" __attribute__((weak)) const char* __lsan_default_options() { return "intercept_tls_get_addr=0"; }
