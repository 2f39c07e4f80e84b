#include <gtest/gtest.h>

#include "game/engine/mem.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/engine/icon3d.h"
#include "game/frontend/front.h"
#include "game/screens/video.h"
#include "game/world/camera.h"
#include "game/engine/mem.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/fixedPoly.h"
#include "pc/platform/mmtimer.h"
#include "pc/wingl.h"

extern uint32_t InputMode;

namespace {

std::vector<std::string> g_lines;
void Capture(const char* t) { g_lines.emplace_back(t); }

struct ClockTest : ::testing::Test {
  void SetUp() override {
    WinGl_ResetForTest();
    MMTimer_ResetForTest();
    D3DTimer_ResetForTest();
    FixedPoly_ResetForTest();
    GamePaused = 0;
    ClockHold = 0;
    RenderMode = 0;
    InputMode = 1;
    g_lines.clear();
    Debug_SetSink(Capture);
  }
  void TearDown() override {
    // A level start made the level's icon; the level's end would delete it
    // before the next test lays the heap out anew.
    delete LevelIcon;
    LevelIcon = nullptr;
    Debug_SetSink(nullptr);
    D3DTimer_SetWaitHook(nullptr);
    D3DTimer_ResetForTest();
    MMTimer_ResetForTest();
    FixedPoly_ResetForTest();
    GamePaused = 0;
    ClockHold = 0;
    InputMode = 1;
  }
  static void StartManualTimer() {
    MMTimer_SetManual(true);
    MMTimer_SetTime(1000);
    D3DTimer_Init();
    ASSERT_TRUE(D3DTimer_IsRunning());
  }
  static bool Logged(const std::string& s) {
    for (const auto& l : g_lines)
      if (l.find(s) != std::string::npos) return true;
    return false;
  }
};

TEST_F(ClockTest, TimerGivesSixtyTicksASecond) {
  StartManualTimer();
  EXPECT_EQ(MMTimer_BegunPeriod(), 16u);
  EXPECT_DOUBLE_EQ(TimerTicksPerCallback, 0.96);
  MMTimer_Fire(63);  // 1008 ms
  EXPECT_EQ(TickCounters.total, 60u);
  EXPECT_EQ(TickCounters.game, 60u);
  EXPECT_EQ(D3DTimer_GetElapsedMs(), 1008u);
  MMTimer_Fire(63);  // 2016 ms
  EXPECT_EQ(TickCounters.total, 120u);
  EXPECT_TRUE(Logged("D3DTimer - Min: 1, Max: 1000000, Ideal: 16, Used:16"));
}

TEST_F(ClockTest, GameTicksStandStillWhilePausedOrHeld) {
  StartManualTimer();
  MMTimer_Fire(25);  // 24 ticks
  const uint32_t game = TickCounters.game;
  for (uint32_t* word : {&GamePaused, &ClockHold}) {
    *word = 1;
    uint32_t total = TickCounters.total;
    MMTimer_Fire(25);
    EXPECT_EQ(TickCounters.game, game);
    EXPECT_GT(TickCounters.total, total);
    *word = 0;
  }
  MMTimer_Fire(25);
  EXPECT_EQ(TickCounters.game, game + 24);
}

TEST_F(ClockTest, PollWithoutTimerDropsTheRemainder) {
  MMTimer_SetManual(true);
  MMTimer_SetTime(5000);
  ASSERT_FALSE(D3DTimer_IsRunning());
  Frame_PollTicks();
  EXPECT_EQ(TickCounters.total, 0u);
  MMTimer_AdvanceTime(40);
  Frame_PollTicks();
  EXPECT_EQ(TickCounters.total, 2u);
  MMTimer_AdvanceTime(10);  // with the 6.67 ms kept this would be a tick
  Frame_PollTicks();
  EXPECT_EQ(TickCounters.total, 2u);
  GamePaused = 1;
  MMTimer_AdvanceTime(100);
  Frame_PollTicks();
  EXPECT_EQ(TickCounters.total, 8u);
  EXPECT_EQ(TickCounters.game, 2u);
}

TEST_F(ClockTest, PollDoesNothingWhileTheTimerRuns) {
  StartManualTimer();
  MMTimer_AdvanceTime(1000);
  Frame_PollTicks();
  Frame_PollTicks();
  EXPECT_EQ(TickCounters.total, 0u);
}

int g_waits = 0;
void FireOne() {
  ++g_waits;
  MMTimer_Fire(1);
}
void AdvanceFive() {
  ++g_waits;
  MMTimer_AdvanceTime(5);
}

TEST_F(ClockTest, TheFirstFrameStartsAtOnceAndTheNextIsPaced) {
  StartManualTimer();
  D3DTimer_SetWaitHook(FireOne);
  g_waits = 0;
  ASSERT_EQ(TickCounters.total, 0u);
  D3D_BeginFrame(0x80000000u, 0);  // nothing came before it
  D3D_EndFrame();
  EXPECT_EQ(g_waits, 0);
  EXPECT_EQ(LastFrameTick, 0u);
  D3D_BeginFrame(0x80000000u, 0);
  D3D_EndFrame();
  EXPECT_EQ(LastFrameTick, 2u);
  EXPECT_GE(g_waits, 2);
  // A level start resets the clock, not the program's start: still paced.
  // (It also makes the level's 3D icon.)
  ASSERT_NE(Mem_SetUpTestArena(), nullptr);
  Main_InitLevelObjects();
  g_waits = 0;
  D3D_BeginFrame(0x80000000u, 0);
  D3D_EndFrame();
  EXPECT_EQ(LastFrameTick, 2u);
  EXPECT_GE(g_waits, 2);
}

TEST_F(ClockTest, PacingToTwoTicks) {
  StartManualTimer();
  D3DTimer_SetWaitHook(FireOne);
  D3D_BeginFrame(0x80000000u, 0);  // the first frame, never paced
  D3D_EndFrame();
  g_waits = 0;
  // A frame of 50 ms: three ticks have passed, no wait.
  MMTimer_Fire(4);
  ASSERT_EQ(TickCounters.total, 3u);
  D3D_BeginFrame(0x80000000u, 0);
  D3D_EndFrame();
  EXPECT_EQ(g_waits, 0);
  EXPECT_EQ(LastFrameTick, 3u);
  // A frame of 20 ms: one tick, so the wait runs until the second.
  MMTimer_Fire(1);
  ASSERT_EQ(TickCounters.total, 4u);
  D3D_BeginFrame(0x80000000u, 0);
  D3D_EndFrame();
  EXPECT_GE(g_waits, 1);
  EXPECT_EQ(LastFrameTick, TickCounters.total);
  EXPECT_GE(LastFrameTick, 5u);
}

TEST_F(ClockTest, PacingWithoutTimerPollsTheClock) {
  MMTimer_SetManual(true);
  MMTimer_SetTime(2000);
  D3DTimer_SetWaitHook(AdvanceFive);
  D3D_BeginFrame(0x80000000u, 0);  // the first frame, never paced
  D3D_EndFrame();
  g_waits = 0;
  Frame_PollTicks();
  D3D_BeginFrame(0x80000000u, 0);  // would spin for ever if nothing polled
  D3D_EndFrame();
  EXPECT_EQ(LastFrameTick, 2u);
  EXPECT_GE(g_waits, 7);  // 35 ms at 5 ms a turn
  D3D_BeginFrame(0x80000000u, 0);
  D3D_EndFrame();
  EXPECT_EQ(LastFrameTick, 4u);
}

int g_polls = 0;
void CountPoll() { ++g_polls; }

TEST_F(ClockTest, APacedFrameBlocksInsteadOfSpinning) {
  // The real clock, with the timer and then with the once-a-frame poll. A
  // blocking wait makes a handful of turns whatever the machine's load (a
  // spinning one makes thousands): with the poll each turn sleeps until the
  // next tick is due, so two ticks take at most a few; with the timer a turn
  // ends at the tick it waits for or after its 50 ms guard. A frame that is
  // already late makes none, which is as right as a short wait.
  D3DTimer_Init();
  ASSERT_TRUE(D3DTimer_IsRunning());
  D3DTimer_SetWaitHook(CountPoll);
  for (bool timer : {true, false}) {
    if (!timer) {
      D3DTimer_Kill();
      Frame_PollTicks();
    }
    D3D_BeginFrame(0x80000000u, 0);  // in step with the ticks from here
    D3D_EndFrame();
    for (int frame = 0; frame < 4; ++frame) {
      if (frame == 3) std::this_thread::sleep_for(std::chrono::milliseconds(60));  // a late frame
      g_polls = 0;
      const uint32_t before = LastFrameTick;
      const auto start = std::chrono::steady_clock::now();
      D3D_BeginFrame(0x80000000u, 0);
      const auto waited =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      D3D_EndFrame();
      EXPECT_GE(LastFrameTick, before + 2) << timer;
      EXPECT_LE(g_polls, timer ? 2 + int(waited / 50) : 4) << timer << " frame " << frame;
    }
  }
}

TEST_F(ClockTest, FailedCapabilitiesLeaveNoTimer) {
  MMTimer_SetManual(true);
  MMTimer_SetDevCapsResult(TIMERR_STRUCT);
  D3DTimer_Init();
  EXPECT_FALSE(D3DTimer_IsRunning());
  EXPECT_TRUE(Logged("D3DTimer init error!"));
  MMTimer_SetDevCapsResult(TIMERR_NOCANDO);
  g_lines.clear();
  D3DTimer_Init();
  EXPECT_FALSE(D3DTimer_IsRunning());
  EXPECT_FALSE(Logged("init error"));
  MMTimer_SetDevCapsResult(0);
  MMTimer_FailSetEvent(true);
  D3DTimer_Init();
  EXPECT_FALSE(D3DTimer_IsRunning());
}

TEST_F(ClockTest, KillRemovesTheTimerAndRunsTwice) {
  StartManualTimer();
  EXPECT_EQ(MMTimer_LiveTimers(), 1u);
  EXPECT_EQ(D3DTimer_Kill(), 0);
  EXPECT_EQ(MMTimer_LiveTimers(), 0u);
  EXPECT_FALSE(D3DTimer_IsRunning());
  EXPECT_EQ(D3DTimer_Kill(), 0);
  MMTimer_Fire(10);
  EXPECT_EQ(TickCounters.total, 0u);
}

std::atomic<int> g_calls{0};
void CountCall(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) { g_calls++; }

TEST_F(ClockTest, ThreadTimerStopsForGoodWhenKilled) {
  g_calls = 0;
  uint32_t id = timeSetEvent(1, 1, CountCall, 0, TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  while (g_calls < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  const int after = g_calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(g_calls, after);
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOCANDO);
}

TEST_F(ClockTest, LevelResetNeverBringsBackOldCounts) {
  D3DTimer_Init();  // the real timer thread
  ASSERT_TRUE(D3DTimer_IsRunning());
  // Let the counters grow, then reset repeatedly while callbacks run.
  while (TickCounters.total < 3) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  for (int i = 0; i < 200; ++i) {
    D3DTimer_ResetCounters();
    EXPECT_LE(TickCounters.total, 1u);
    EXPECT_LE(TimerTotalAccumulator, 1.92);
    EXPECT_EQ(LastFrameTick, 0u);
  }
  D3DTimer_Kill();
}

TEST_F(ClockTest, LevelStartResetsTheClock) {
  ASSERT_NE(Mem_SetUpTestArena(), nullptr);  // the level start loads the trick table
  StartManualTimer();
  MMTimer_Fire(30);
  LastFrameTick = 20;
  // The level start also makes the level's 3D icon.
  ASSERT_NE(Mem_SetUpTestArena(), nullptr);
  Main_InitLevelObjects();
  EXPECT_EQ(TickCounters.total, 0u);
  EXPECT_EQ(TickCounters.game, 0u);
  EXPECT_EQ(LastFrameTick, 0u);
  MMTimer_Fire(1);
  EXPECT_EQ(TickCounters.total, 0u);  // 0.96 from zero, not from the old count
}

TEST_F(ClockTest, FrameRateEveryGivenCall) {
  StartManualTimer();
  D3DTimer_UpdateFrameRate();  // the first call measures no time at all
  EXPECT_EQ(FrameRateCountdown, 60);
  EXPECT_DOUBLE_EQ(FrameTimeRatio, 0.0);
  MMTimer_Fire(125);  // 2000 ms
  for (int i = 0; i < 60; ++i) D3DTimer_UpdateFrameRate();
  EXPECT_DOUBLE_EQ(FrameTimeRatio, 0.0);
  D3DTimer_UpdateFrameRate();  // the 61st call: 60 frames in two seconds
  EXPECT_EQ(FrameRateCountdown, 60);
  EXPECT_NEAR(FrameTimeRatio, 1.0, 1e-6);
}

TEST_F(ClockTest, ScreenshotNameSearchesOncePerTick) {
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/zv2shotXXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::snprintf(ExeFolder, sizeof ExeFolder, "%s", dir.c_str());
  { std::FILE* f = std::fopen((dir + "/SCR00000.bmp").c_str(), "w"); std::fclose(f); }
  TickCounters.game = 5;
  D3D_NextScreenshotName();
  EXPECT_EQ(std::string(ScreenshotName), dir + "\\SCR00001.bmp");
  EXPECT_TRUE(Logged("SCREENSHOT " + dir + "\\SCR00001.bmp"));
  { std::FILE* f = std::fopen((dir + "/SCR00001.bmp").c_str(), "w"); std::fclose(f); }
  g_lines.clear();
  D3D_NextScreenshotName();  // same game tick: no search
  EXPECT_TRUE(g_lines.empty());
  TickCounters.game = 6;
  D3D_NextScreenshotName();
  EXPECT_EQ(std::string(ScreenshotName), dir + "\\SCR00002.bmp");
  ExeFolder[0] = 0;
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
