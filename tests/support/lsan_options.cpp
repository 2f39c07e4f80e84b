// Mesa's software driver keeps some allocations past eglTerminate and is
// unloaded by it, which leaves the leak checker stacks it cannot name. The
// driver is pinned here so those stacks name it, and they are suppressed.
#include <dlfcn.h>

// Weak, so a test program may still bring its own list.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libglapi\nleak:libEGL_mesa\nleak:libdbus-1\nleak:libX11\n"
         // SDL's own start-up only: our mixer runs on SDL's audio thread, whose
         // leaks must show.
         "leak:SDL_InitSubSystem\nleak:SDL_VideoInit\nleak:SDL_AudioInit\nleak:SDL_OpenAudioDevice\n"
         // Blocks reachable only from thread data once that data goes
         // unscanned (below): the loader's own lists, SDL's per-thread error
         // text set while the audio device opens, X's display cookie.
         "leak:add_to_global_resize\nleak:_dl_map_object_deps\nleak:Sound_Init\nleak:libXdmcp\n";
}

// The checker's guess at where a dynamically loaded library's thread data
// begins takes an allocator chunk header for a loader header whenever the
// block lands 16 bytes past a page, then crashes scanning it ("Tracer caught
// signal 11"), depending on the addresses a run happens to get. Thread data
// is therefore left out of the roots: that can only add reports, never hide
// a leak.
extern "C" __attribute__((weak)) const char* __lsan_default_options() { return "use_tls=0"; }

namespace {
struct PinDriver {
  PinDriver() {
    const char* paths[] = {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "swrast_dri.so"};
    for (const char* p : paths)
      if (dlopen(p, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE)) break;
  }
} g_pin;
}  // namespace
