/*
 * Runs each periodic timer on its own thread, which waits for a deadline, calls back and repeats
 * until told to stop. g_lock guards the map of timers and each timer's own mutex guards its stop
 * flag; callbacks run with neither held. In manual mode new timers get no thread, and MMTimer_Fire
 * runs their callbacks and moves the clock instead.
 */
#include "pc/platform/mmtimer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
  uint32_t id = 0;
  uint32_t delay = 0;
  LPTIMECALLBACK callback = nullptr;
  uintptr_t user = 0;
  bool stop = false;
  std::mutex m;
  std::condition_variable cv;
  std::thread thread;
};

std::mutex g_lock;
std::map<uint32_t, std::shared_ptr<Timer>> g_timers;
// Starts at 1 because timeSetEvent returns 0 for failure.
uint32_t g_nextId = 1;
bool g_manual = false;
uint32_t g_manualMs = 0;
uint32_t g_devCapsResult = 0;
bool g_failSetEvent = false;
uint32_t g_begunPeriod = 0;
const Clock::time_point g_start = Clock::now();

void RunTimer(Timer* t) {
  Clock::time_point next = Clock::now();
  const auto period = std::chrono::milliseconds(t->delay);
  std::unique_lock<std::mutex> lk(t->m);
  for (;;) {
    // Counted from the last deadline, not from now: with a delay of 10 and a callback taking 3 ms,
    // the next wait is about 7 ms. A deadline already past fires at once.
    next += period;
    // The predicate filters out spurious wake-ups; the wait is true only once stop is set.
    if (t->cv.wait_until(lk, next, [t] { return t->stop; })) return;
    // Unlocked so that timeKillEvent can set stop while the callback runs.
    lk.unlock();
    t->callback(t->id, 0, t->user, 0, 0);
    lk.lock();
    if (t->stop) return;
  }
}

}  // namespace

uint32_t timeGetDevCaps(TIMECAPS* caps, uint32_t size) {
  if (g_devCapsResult != 0) return g_devCapsResult;
  if (!caps || size != sizeof(TIMECAPS)) return TIMERR_STRUCT;
  caps->wPeriodMin = 1;
  caps->wPeriodMax = 1000000;
  return TIMERR_NOERROR;
}

uint32_t timeBeginPeriod(uint32_t period) {
  g_begunPeriod = period;
  return TIMERR_NOERROR;
}

uint32_t timeEndPeriod(uint32_t) {
  g_begunPeriod = 0;
  return TIMERR_NOERROR;
}

uint32_t timeSetEvent(uint32_t delay, uint32_t, LPTIMECALLBACK callback, uintptr_t user, uint32_t flags) {
  if (g_failSetEvent || !callback || delay == 0 || (flags & TIME_PERIODIC) == 0) return 0;
  auto t = std::make_shared<Timer>();
  t->delay = delay;
  t->callback = callback;
  t->user = user;
  {
    std::lock_guard<std::mutex> g(g_lock);
    t->id = g_nextId++;
    if (g_nextId == 0) g_nextId = 1;
    g_timers[t->id] = t;
  }
  // The id is already set, as RunTimer reads it without taking g_lock.
  if (!g_manual) t->thread = std::thread(RunTimer, t.get());
  return t->id;
}

uint32_t timeKillEvent(uint32_t id) {
  std::shared_ptr<Timer> t;
  {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_timers.find(id);
    if (it == g_timers.end()) return TIMERR_NOCANDO;
    t = it->second;
    // Taken out of the map first, so a second kill of the same id gets TIMERR_NOCANDO and only one
    // caller joins the thread.
    g_timers.erase(it);
  }
  {
    // Setting stop under the timer's mutex keeps the notify from slipping in between its check and
    // its wait.
    std::lock_guard<std::mutex> g(t->m);
    t->stop = true;
  }
  t->cv.notify_all();
  if (t->thread.joinable()) {
    if (t->thread.get_id() == std::this_thread::get_id())
      t->thread.detach();  // killed from its own callback: the loop ends on return
    else
      t->thread.join();
  }
  return TIMERR_NOERROR;
}

uint32_t timeGetTime() {
  if (g_manual) return g_manualMs;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_start).count();
  return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

void MMTimer_SetManual(bool on) { g_manual = on; }
bool MMTimer_IsManual() { return g_manual; }
void MMTimer_SetTime(uint32_t ms) { g_manualMs = ms; }
void MMTimer_AdvanceTime(uint32_t ms) { g_manualMs += ms; }

void MMTimer_Fire(uint32_t count) {
  for (uint32_t n = 0; n < count; ++n) {
    std::map<uint32_t, std::shared_ptr<Timer>> live;
    {
      std::lock_guard<std::mutex> g(g_lock);
      // A copy, so callbacks can add or kill timers without upsetting the loop.
      live = g_timers;
    }
    uint32_t advance = 0;
    for (auto& [id, t] : live) {
      if (t->thread.joinable()) continue;
      t->callback(id, 0, t->user, 0, 0);
      // The clock moves once per round, by the longest delay: timers of 10 and 25 each fire once
      // and time advances by 25.
      if (t->delay > advance) advance = t->delay;
    }
    g_manualMs += advance;
  }
}

void MMTimer_SetDevCapsResult(uint32_t result) { g_devCapsResult = result; }
void MMTimer_FailSetEvent(bool fail) { g_failSetEvent = fail; }

uint32_t MMTimer_LiveTimers() {
  std::lock_guard<std::mutex> g(g_lock);
  return static_cast<uint32_t>(g_timers.size());
}

uint32_t MMTimer_BegunPeriod() { return g_begunPeriod; }

void MMTimer_ResetForTest() {
  std::map<uint32_t, std::shared_ptr<Timer>> live;
  {
    std::lock_guard<std::mutex> g(g_lock);
    live = g_timers;
  }
  // Walks the copy because timeKillEvent takes g_lock and erases from g_timers.
  for (auto& [id, t] : live) timeKillEvent(id);
  g_manual = false;
  g_manualMs = 0;
  g_devCapsResult = 0;
  g_failSetEvent = false;
  g_begunPeriod = 0;
}
