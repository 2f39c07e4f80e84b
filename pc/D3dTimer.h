// The frame clock: two 60 Hz tick counters fed by a 16 ms multimedia timer
// (or by a once-a-frame poll when no timer runs), the host's frame begin and
// end with pacing to two ticks, the frame-rate statistic, the screenshot name
// and the host-layer teardown.
#pragma once
#include <atomic>
#include <cstdint>

#include "pc/platform/mmtimer.h"

// Written with one 32-bit store per counter; read without a lock.
struct TickCounterWords {
  std::atomic<uint32_t> total{0};  // always advances
  std::atomic<uint32_t> game{0};   // stands still while GamePaused or ClockHold
};
extern TickCounterWords TickCounters;

struct TimerRecord {
  uint32_t id;          // 0 = no timer
  uint32_t period;      // ms
  uint32_t resolution;  // ms
  std::atomic<uint32_t> elapsedMs;
  LPTIMECALLBACK callback;
};
extern TimerRecord TimerState;
extern TIMECAPS TimerCaps;
extern double TimerTicksPerCallback;
extern double TimerTotalAccumulator;
extern double TimerGameAccumulator;

extern uint32_t PollTime;
extern uint32_t LastFrameTick;
extern uint32_t LastScreenshotTick;
extern double FrameTimeRatio;
extern int32_t FrameRateCountdown;
extern uint32_t FrameRateLastMs;
// The name the last screenshot-name search found.
extern char ScreenshotName[512];

// Level backgrounds (ARGB), in a level only.
constexpr uint32_t BACKGROUND_LEVEL1 = 0xFF7A9EB4u;
constexpr uint32_t BACKGROUND_LEVEL4 = 0xFF3771D5u;
constexpr uint32_t BACKGROUND_LEVEL6 = 0xFF7080A0u;

void D3DTimer_Init();
int32_t D3DTimer_Start(TimerRecord* timer, uint32_t periodMs, LPTIMECALLBACK callback);
void D3DTimer_Callback(uint32_t id, uint32_t msg, uintptr_t user, uintptr_t dw1, uintptr_t dw2);
int32_t D3DTimer_Kill();
bool D3DTimer_IsRunning();
uint32_t D3DTimer_GetElapsedMs();
double D3DTimer_Seconds();
// The level-start reset: both counters, both accumulators and LastFrameTick
// to 0, never interleaved with a callback.
void D3DTimer_ResetCounters();

void Frame_PollTicks();
void D3DTimer_UpdateFrameRate();

void D3D_BeginFrame(uint32_t fogColour, uint32_t clearColour);
void D3D_EndFrame();
void D3D_ClearBackground(float alpha, float red, float green, float blue);
void D3D_NextScreenshotName();
void D3D_InitHook();
void D3D_Shutdown(uint8_t full);

// Tests: no timer, counters and statistics as at start.
void D3DTimer_ResetForTest();
// Tests: called on every turn of the pacing wait (a manual clock moves there).
void D3DTimer_SetWaitHook(void (*hook)());
// One turn of a wait for the counters, as the pacing wait takes it: polls
// them without a timer, calls the wait hook, and yields or sleeps up to the
// next tick.
void D3DTimer_WaitTurn();
