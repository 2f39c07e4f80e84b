/*
 * Sorts four fault signals into fault kinds for one registered callback, and turns SIGTERM and
 * SIGINT into a flag that callers poll. Installing the fault handlers saves the previous actions
 * so that removal can put them back; the stop handlers save nothing.
 */
#include "pc/platform/hostsignals.h"

#include <SDL.h>
#include <signal.h>

namespace {

const int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction g_previous[4];
bool g_faultInstalled = false;
HostFaultHandler g_faultHandler = nullptr;

// A signal handler may write this type while the main program reads it.
volatile sig_atomic_t g_stop = 0;

void OnFault(int sig, siginfo_t* si, void*) {
  HostFaultKind kind = HOST_FAULT_ILLEGAL;
  if (sig == SIGSEGV || sig == SIGBUS) {
    kind = HOST_FAULT_ACCESS;
  } else if (sig == SIGFPE && si) {
    if (si->si_code == FPE_INTDIV) kind = HOST_FAULT_INT_DIVIDE;
    else if (si->si_code == FPE_FLTDIV) kind = HOST_FAULT_FLT_DIVIDE;
  }
  if (g_faultHandler) g_faultHandler(kind, reinterpret_cast<uintptr_t>(si ? si->si_addr : nullptr));
  // The handler was reset on entry: the fault happens again and ends the
  // program the system's way.
}

void OnStop(int) { g_stop = 1; }

}  // namespace

void HostSignals_InstallFaultHandler(HostFaultHandler handler) {
  g_faultHandler = handler;
  // A second install only swaps the callback, since registering again would save OnFault as its
  // own predecessor.
  if (g_faultInstalled) return;
  for (int i = 0; i < 4; ++i) {
    struct sigaction sa {};
    sa.sa_sigaction = OnFault;
    // SA_NODEFER leaves the signal unblocked, so a second fault inside the callback ends the
    // program at once.
    sa.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    sigaction(kFaultSignals[i], &sa, &g_previous[i]);
  }
  g_faultInstalled = true;
}

void HostSignals_RemoveFaultHandler() {
  if (!g_faultInstalled) return;
  for (int i = 0; i < 4; ++i) sigaction(kFaultSignals[i], &g_previous[i], nullptr);
  g_faultInstalled = false;
}

void HostSignals_InstallStopHandlers() {
  // SDL would otherwise turn both into a quit event on its first start.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

bool HostSignals_StopRequested() { return g_stop != 0; }
void HostSignals_RequestStop() { g_stop = 1; }
void HostSignals_ClearStop() { g_stop = 0; }
