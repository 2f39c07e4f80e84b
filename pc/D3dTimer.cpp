#include "pc/D3dTimer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "game/frontend/front.h"
#include "game/screens/video.h"
#include "game/world/camera.h"
#include "game/world/main.h"
#include "pc/WinMain.h"
#include "pc/d3dtexpcport.h"
#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/fixedPoly.h"
#include "pc/sound/sound.h"
#include "pc/wingl.h"


TickCounterWords TickCounters;
TimerRecord TimerState{};
TIMECAPS TimerCaps{};
double TimerTicksPerCallback = 0.0;
double TimerTotalAccumulator = 0.0;
double TimerGameAccumulator = 0.0;

uint32_t PollTime = 0;
uint32_t LastFrameTick = 0;
uint32_t LastScreenshotTick = 0;
double FrameTimeRatio = 1.0;
int32_t FrameRateCountdown = 0;
uint32_t FrameRateLastMs = 0;
char ScreenshotName[512] = {};

namespace {
constexpr uint32_t kPeriod = 16;
// Held by the callback for its few additions and by the level-start reset,
// so a reset never meets a half-done callback.
std::mutex g_counterLock;
// Woken by every callback, so a frame wait sleeps until the tick it needs.
std::condition_variable g_tickCv;
void (*g_waitHook)() = nullptr;

// One turn of the frame wait when the ticks are not there yet: blocks until
// the next tick is due instead of spinning. A manual clock moves only through
// the wait hook, so there the turn just yields.
void WaitForTicks(uint32_t need) {
  if (MMTimer_IsManual()) {
    WinMain_Sleep(0);
    return;
  }
  if (TimerState.id != 0) {
    std::unique_lock<std::mutex> lk(g_counterLock);
    // The timeout only guards against a timer that stopped meanwhile.
    g_tickCv.wait_for(lk, std::chrono::milliseconds(50), [need] { return TickCounters.total >= need; });
    return;
  }
  // Polled clock: the next tick falls when (now - PollTime) * 60 reaches the
  // next multiple of 1000.
  const uint32_t elapsed = timeGetTime() - PollTime;
  const uint32_t next = ((elapsed * 60 / 1000 + 1) * 1000 + 59) / 60;
  const uint32_t left = next > elapsed ? next - elapsed : 0;
  WinMain_Sleep(left > 0 ? left : 1);
}

bool g_framePaced = false;  // a frame has begun since the program started
}  // namespace

void D3DTimer_Init() {
  std::memset(&TimerCaps, 0, sizeof TimerCaps);
  TimerState.id = 0;
  TimerState.period = 0;
  TimerState.resolution = 0;
  TimerState.elapsedMs = 0;
  TimerState.callback = nullptr;
  uint32_t r = timeGetDevCaps(&TimerCaps, sizeof TimerCaps);
  Debug_Printf("\t\ttimeGetDevCaps(%08X, %i) == %i\r\n", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&TimerCaps)),
               static_cast<int>(sizeof TimerCaps), static_cast<int>(r));
  if (r == TIMERR_STRUCT) {
    Debug_SetAssertSite(__FILE__, 247);
    Debug_AssertReport(0, "\t\tD3DTimer init error!");
    return;
  }
  if (r != TIMERR_NOERROR) return;
  uint32_t res = TimerCaps.wPeriodMin > kPeriod ? TimerCaps.wPeriodMin : kPeriod;
  if (res > TimerCaps.wPeriodMax) res = TimerCaps.wPeriodMax;
  TimerState.resolution = res;
  Debug_Printf("\t\tD3DTimer - Min: %i, Max: %i, Ideal: %i, Used:%i\r\n", static_cast<int>(TimerCaps.wPeriodMin),
               static_cast<int>(TimerCaps.wPeriodMax), static_cast<int>(kPeriod), static_cast<int>(res));
  D3DTimer_Start(&TimerState, kPeriod, D3DTimer_Callback);
  TimerTicksPerCallback = TimerState.period * 60.0 / 1000.0;
  timeBeginPeriod(res);
}

int32_t D3DTimer_Start(TimerRecord* timer, uint32_t periodMs, LPTIMECALLBACK callback) {
  timer->period = periodMs;
  timer->callback = callback;
  if (timer->period < timer->resolution) {
    Debug_SetAssertSite(__FILE__, 152);
    Debug_AssertReport(0, "Timer low resolution error!");
    timer->period = timer->resolution;
  }
  timer->id = timeSetEvent(timer->period, timer->resolution, callback, reinterpret_cast<uintptr_t>(timer),
                           TIME_PERIODIC);
  return timer->id != 0 ? 0 : -1;
}

void D3DTimer_Callback(uint32_t, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
  auto* timer = reinterpret_cast<TimerRecord*>(user);
  std::lock_guard<std::mutex> g(g_counterLock);
  double inc = timer->period * 60.0 / 1000.0;
  TimerTicksPerCallback = inc;
  timer->elapsedMs.store(timer->elapsedMs.load(std::memory_order_relaxed) + timer->period, std::memory_order_relaxed);
  TimerTotalAccumulator += inc;
  if (GamePaused == 0 && ClockHold == 0) TimerGameAccumulator += inc;
  TickCounters.total.store(static_cast<uint32_t>(TimerTotalAccumulator), std::memory_order_relaxed);
  TickCounters.game.store(static_cast<uint32_t>(TimerGameAccumulator), std::memory_order_relaxed);
  g_tickCv.notify_all();
}

int32_t D3DTimer_Kill() {
  if (TimerState.id != 0) timeKillEvent(TimerState.id);
  TimerState.id = 0;
  return 0;
}

bool D3DTimer_IsRunning() { return TimerState.id != 0; }
uint32_t D3DTimer_GetElapsedMs() { return TimerState.elapsedMs; }
double D3DTimer_Seconds() { return TimerState.elapsedMs / 1000.0; }

void D3DTimer_ResetCounters() {
  std::lock_guard<std::mutex> g(g_counterLock);
  TickCounters.total = 0;
  TickCounters.game = 0;
  TimerTotalAccumulator = 0.0;
  TimerGameAccumulator = 0.0;
  LastFrameTick = 0;
}

void Frame_PollTicks() {
  if (TimerState.id != 0) return;
  uint32_t now = timeGetTime();
  if (PollTime == 0) PollTime = now;
  int32_t n = static_cast<int32_t>(now - PollTime) * 60 / 1000;
  if (n > 0) {
    TickCounters.total += static_cast<uint32_t>(n);
    if (GamePaused == 0 && ClockHold == 0) TickCounters.game += static_cast<uint32_t>(n);
  }
  PollTime = now;
}

void D3DTimer_UpdateFrameRate() {
  if (FrameRateCountdown > 0) {
    --FrameRateCountdown;
    return;
  }
  uint32_t elapsed = TimerState.elapsedMs;
  uint32_t d = elapsed - FrameRateLastMs;
  FrameRateLastMs = elapsed;
  FrameTimeRatio = static_cast<double>(30.0f / (60.0f / (static_cast<float>(d) / 1000.0f)));
  FrameRateCountdown = 60;
}

void D3D_BeginFrame(uint32_t fogColour, uint32_t clearColour) {
  // Without a timer nothing else advances the counters, so the wait polls
  // the clock itself; the poll keeps the sub-tick remainder by only moving
  // its mark when a whole tick has passed. The program's first frame has no
  // frame before it to be paced against: it starts at once.
  const bool first = !g_framePaced;
  g_framePaced = true;
  while (!first) {
    if (TickCounters.total >= LastFrameTick + 2) break;
    if (TimerState.id == 0) {
      uint32_t now = timeGetTime();
      if (PollTime == 0) PollTime = now;
      int32_t n = static_cast<int32_t>(now - PollTime) * 60 / 1000;
      if (n > 0) Frame_PollTicks();
      if (TickCounters.total >= LastFrameTick + 2) break;
    }
    if (g_waitHook) g_waitHook();
    WaitForTicks(LastFrameTick + 2);
  }
  LastFrameTick = TickCounters.total;
  if (FixedPoly_InputMode() == 0) {
    if (LevelIndex == 1) clearColour = BACKGROUND_LEVEL1;
    else if (LevelIndex == 4) clearColour = BACKGROUND_LEVEL4;
    else if (LevelIndex == 6) clearColour = BACKGROUND_LEVEL6;
  }
  FixedPoly_BeginFrame(fogColour, clearColour);
}

void D3D_EndFrame() {
  FixedPoly_EndFrame();
  if (!D3DDevice) return;
  if (RenderMode == 0) D3DDevice->EndScene();
  D3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
}

void D3D_ClearBackground(float alpha, float red, float green, float blue) {
  if (RenderMode != 0 || !D3DDevice) return;
  auto byte = [](float c) { return static_cast<uint32_t>(c * 255.0f) & 0xFF; };
  uint32_t colour = byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue);
  int32_t rc = D3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 0.0f, 0);
  if (rc != 0) {
    D3D_CheckResult(rc, __FILE__, 420);
    D3D_Shutdown(1);
    std::exit(rc);
  }
}

void D3D_NextScreenshotName() {
  uint32_t now = TickCounters.game;
  if (LastScreenshotTick == now) return;
  LastScreenshotTick = now;
  // Five digits give 100000 names; past them the last one is taken.
  for (int n = 0; n < 100000; ++n) {
    std::snprintf(ScreenshotName, sizeof ScreenshotName, "%s\\SCR%05i.bmp", ExeFolder, n);
    FILE* f = PCfile_HostOpen(ScreenshotName, "r");
    if (!f) break;
    std::fclose(f);
  }
  Debug_Printf("SCREENSHOT %s\n", ScreenshotName);
}

void D3D_InitHook() {}

void D3D_Shutdown(uint8_t full) {
  if (full) {
    FixedPoly_Free();
    Tex_FreeEverything();
    Sound_Shutdown();
  }
  if (D3DDevice) {
    D3DDevice->Release();
    D3DDevice = nullptr;
  }
  if (D3DFactory) {
    D3DFactory->Release();
    D3DFactory = nullptr;
  }
}

void D3DTimer_ResetForTest() {
  D3DTimer_Kill();
  std::memset(&TimerCaps, 0, sizeof TimerCaps);
  TimerState.period = 0;
  TimerState.resolution = 0;
  TimerState.elapsedMs = 0;
  TimerState.callback = nullptr;
  TimerTicksPerCallback = 0.0;
  D3DTimer_ResetCounters();
  PollTime = 0;
  LastScreenshotTick = 0;
  FrameTimeRatio = 1.0;
  FrameRateCountdown = 0;
  FrameRateLastMs = 0;
  ScreenshotName[0] = 0;
  g_framePaced = false;
}

void D3DTimer_SetWaitHook(void (*hook)()) { g_waitHook = hook; }

void D3DTimer_WaitTurn() {
  if (TimerState.id == 0) Frame_PollTicks();
  if (g_waitHook) g_waitHook();
  WaitForTicks(TickCounters.total + 1);
}
