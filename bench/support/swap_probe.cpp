// Preloaded into the game by the start-up benchmark: the first eglSwapBuffers
// writes the monotonic clock (nanoseconds, 8 bytes) to the descriptor named
// by ZV2_SWAP_PROBE_FD, then every call goes on to EGL's own.
#include <EGL/egl.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>

extern "C" EGLBoolean eglSwapBuffers(EGLDisplay dpy, EGLSurface surface) {
  using Swap = EGLBoolean (*)(EGLDisplay, EGLSurface);
  static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "eglSwapBuffers"));
  static bool sent = false;
  if (!sent) {
    sent = true;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const int64_t ns = int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    if (const char* fd = std::getenv("ZV2_SWAP_PROBE_FD")) {
      if (write(std::atoi(fd), &ns, sizeof ns) != sizeof ns) {
        // the benchmark reports a missing time
      }
    }
  }
  return real ? real(dpy, surface) : EGL_FALSE;
}
