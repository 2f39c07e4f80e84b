// Frame presentation and the rebuild after a lost GL context.
#pragma once
#include <cstdint>

// 0 when no rebuild is pending, else the tick count after which it runs.
extern uint32_t ContextLostDeadline;
extern uint32_t BacklightLastTick;

void PPC_OnContextLost();
void PPC_OnContextRestored();
void PPC_KeepBacklightOn();

// Millisecond clock of presentation (GetTickCount / timeGetTime).
uint32_t Present_TickCount();

// Test seams: a clock that only moves when told, a swap that reports a lost
// context once, and the number of backlight signals given.
void Present_SetManualClock(bool on, uint32_t ms = 0);
void Present_SimulateContextLoss();
uint32_t Present_BacklightSignals();
void Present_ResetForTest();
