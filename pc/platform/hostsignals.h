// The signals the host layer answers: faults escaping the game (reported,
// then the program ends the system's way) and the stop requests SIGTERM and
// SIGINT, which the frame loops see through the host's close query.
#pragma once
#include <cstdint>

// What kind of fault reached the handler.
enum HostFaultKind : uint32_t {
  HOST_FAULT_ACCESS = 0,
  HOST_FAULT_ILLEGAL = 1,
  HOST_FAULT_INT_DIVIDE = 2,
  HOST_FAULT_FLT_DIVIDE = 3,
};
using HostFaultHandler = void (*)(HostFaultKind kind, uintptr_t address);

// Runs `handler` once on the first segmentation, bus, arithmetic or
// illegal-instruction fault; the previous handlers come back on removal.
void HostSignals_InstallFaultHandler(HostFaultHandler handler);
void HostSignals_RemoveFaultHandler();

// SIGTERM and SIGINT only note a stop request (SDL's own handlers for them are
// replaced). Installing twice is harmless.
void HostSignals_InstallStopHandlers();
bool HostSignals_StopRequested();
// Tests: raise or forget a request as the handler would.
void HostSignals_RequestStop();
void HostSignals_ClearStop();
