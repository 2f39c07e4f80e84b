// Multimedia timer: periodic callbacks on a timer thread and a millisecond
// clock. A manual mode lets tests own time: no thread runs, the test fires the
// callbacks and sets the clock itself.
#pragma once
#include <cstdint>

using LPTIMECALLBACK = void (*)(uint32_t id, uint32_t msg, uintptr_t user, uintptr_t dw1, uintptr_t dw2);

struct TIMECAPS {
  uint32_t wPeriodMin;
  uint32_t wPeriodMax;
};

enum : uint32_t {
  TIMERR_NOERROR = 0,
  TIMERR_NOCANDO = 97,
  TIMERR_STRUCT = 129,
  TIME_ONESHOT = 0,
  TIME_PERIODIC = 1,
};

// Minimum and maximum period; TIMERR_STRUCT when the size is not 8.
uint32_t timeGetDevCaps(TIMECAPS* caps, uint32_t size);
uint32_t timeBeginPeriod(uint32_t period);
uint32_t timeEndPeriod(uint32_t period);
// Starts a periodic timer; the id, or 0 when none was made. Callbacks come on
// the timer's own thread at start + k * delay, so late wake-ups do not add up.
uint32_t timeSetEvent(uint32_t delay, uint32_t resolution, LPTIMECALLBACK callback, uintptr_t user, uint32_t flags);
// Stops the timer and waits for its thread: no callback runs once this returns.
uint32_t timeKillEvent(uint32_t id);
// Milliseconds since the program started, wrapping at 2^32.
uint32_t timeGetTime();

// ---- Test seams ----------------------------------------------------------
void MMTimer_SetManual(bool on);
bool MMTimer_IsManual();
void MMTimer_SetTime(uint32_t ms);
void MMTimer_AdvanceTime(uint32_t ms);
// Manual mode: runs every live timer's callback once per count, on the caller's
// thread, advancing the clock by each timer's period.
void MMTimer_Fire(uint32_t count = 1);
// Results the next calls give instead of working (0 = work normally).
void MMTimer_SetDevCapsResult(uint32_t result);
void MMTimer_FailSetEvent(bool fail);
uint32_t MMTimer_LiveTimers();
uint32_t MMTimer_BegunPeriod();
void MMTimer_ResetForTest();
