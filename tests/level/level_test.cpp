// The main program's own steps: the frame step and its clamp, the level
// clean-up in its three depths, and the game heap's start-up on a device
// short of memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/spool.h"
#include "game/frontend/front.h"
#include "game/skater/cheats.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/D3dTimer.h"
#include "pc/debug.h"
#include "pc/fixmath.h"
#include "pc/platform/wince.h"
#include "tools/content/trg_writer.h"

namespace {

std::vector<std::string> g_lines;
void Keep(const char* t) { g_lines.emplace_back(t); }
int Count(const std::string& t) {
  int n = 0;
  for (const std::string& l : g_lines) n += l.find(t) != std::string::npos;
  return n;
}

void AdvanceGameTicks(uint32_t n) { TickCounters.game.store(TickCounters.game.load() + n); }

TEST(FrameStep, TwoTicksAFrameAreOneStepAndAStallIsClamped) {
  GamePaused = 0;
  PlayerSkaters[0] = nullptr;
  TickCounters.game.store(1000);
  Main_ResetFrameTiming();
  FrameStepTotal = 0;
  // The first frame after the reset is a whole step.
  Main_FrameTimeStep();
  EXPECT_EQ(FrameStep, 256);
  for (int i = 0; i < 3; ++i) {
    AdvanceGameTicks(2);
    Main_FrameTimeStep();
    EXPECT_EQ(FrameStep, 256);
    EXPECT_EQ(FrameRate, 30);
    EXPECT_EQ(ElapsedFrames, 1);
    EXPECT_EQ(ElapsedTicksScaled, 2 << 11);
  }
  EXPECT_EQ(FrameStepWhole, 8);  // four steps of two ticks
  // A stall of 20 ticks: 24 in the last three frames, clamped to 15.
  AdvanceGameTicks(20);
  Main_FrameTimeStep();
  EXPECT_EQ(FrameStep, 640);
  EXPECT_EQ(FrameRate, 180 / 24);
  EXPECT_EQ(FrameStepSquared, 640 * 640 >> 8);
  // An odd tick is carried to the next step.
  AdvanceGameTicks(3);
  Main_FrameTimeStep();
  EXPECT_EQ(ElapsedFrames, 1);
  AdvanceGameTicks(1);
  Main_FrameTimeStep();
  EXPECT_EQ(ElapsedFrames, 1);
  // While paused the step is kept and the history not written.
  const int32_t step = FrameStep, whole = FrameStepWhole;
  GamePaused = 1;
  AdvanceGameTicks(0);
  Main_FrameTimeStep();
  EXPECT_EQ(FrameStep, step);
  EXPECT_EQ(FrameStepWhole, whole);
  GamePaused = 0;
  TickCounters.game.store(0);
}

TEST(FrameStep, TheSpeedUpToggleMakesANormalFrameAStepOf320) {
  GamePaused = 0;
  PlayerSkaters[0] = nullptr;
  TickCounters.game.store(1000);
  Main_ResetFrameTiming();
  FrameStepTotal = 0;
  CheatSpeedUp = 1;
  Main_FrameTimeStep();
  const int32_t step = FrameStep, squared = FrameStepSquared, whole = FrameStepWhole;
  CheatSpeedUp = 0;
  AdvanceGameTicks(2);
  Main_FrameTimeStep();
  const int32_t plain = FrameStep;
  TickCounters.game.store(0);
  EXPECT_EQ(step, 256 * 125 / 100);
  EXPECT_EQ(squared, 320 * 320 >> 8);
  EXPECT_EQ(whole, 2 * 320 >> 8);
  EXPECT_EQ(plain, 256);
}

class Cleanup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    Math_InitAtanTable();
    MechList = CameraList = BaddyList = BackgroundList = nullptr;
    EnvironmentalObjectList = PowerUpList = SuspendedList = nullptr;
    std::memset(SpoolRegions, 0, sizeof(SpoolRegions));
    EnviroItemList = nullptr;
    TrigFileData = nullptr;
    NumNodes = 0;
    CommandPointList = nullptr;
    for (auto& b : CommandPointHash) b = nullptr;
    g_lines.clear();
    Debug_SetSink(Keep);
  }
  void TearDown() override {
    Debug_SetSink(nullptr);
    Trig_Free();
  }
  // A level: a trigger file with a command point and a restart, parsed,
  // one protected and one plain object in the baddy list.
  CBody* keep = nullptr;
  void MakeLevel() {
    trgw::File f;
    f.Add(trgw::RestartNode({}, trgw::Vec{1, 2, 3}, trgw::Angles{}, "start", {}));
    f.Add(trgw::CommandPointNode({}, 77, trgw::CommandList{}));
    const std::vector<uint8_t> bytes = f.Write();
    auto* block = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>(bytes.size()), 0, 1));
    std::memcpy(block, bytes.data(), bytes.size());
    ASSERT_TRUE(Trig_Install(block, static_cast<uint32_t>(bytes.size()), "level"));
    Trig_Parse();
    Trig_FindRestart("start");
    keep = new CBody();
    keep->mFlags |= BODY_PROTECTED;
    Ob_LinkToList(keep, &BaddyList);
    Ob_LinkToList(new CBody(), &BaddyList);
    SuspendDistance = 99;
    GameFrameCount = 12;
  }
};

TEST_F(Cleanup, EveryDepthEmptiesTheLevelButKeepsWhatItMust) {
  struct Case {
    int32_t mode;
    bool fileKept;
  } cases[] = {{CLEANUP_PARK_RESTART, true}, {CLEANUP_RESTART, true}, {CLEANUP_HARD, false}};
  for (const Case& c : cases) {
    MakeLevel();
    ASSERT_NE(Trig_FindCommandPoint(1), nullptr);
    g_lines.clear();
    // Two (empty) regions stand for the level's environment models.
    EnviroSlots[0] = 3;
    EnviroSlots[1] = 4;
    Init_Cleanup(c.mode);
    // A restart in place of a level reloads its environment models; one of a
    // generated park keeps them.
    if (c.mode == CLEANUP_RESTART) {
      EXPECT_EQ(EnviroSlots[0], -1);
      EXPECT_EQ(EnviroSlots[1], -1);
    } else if (c.mode == CLEANUP_PARK_RESTART) {
      EXPECT_EQ(EnviroSlots[0], 3);
      EXPECT_EQ(EnviroSlots[1], 4);
    }
    EnviroSlots[0] = EnviroSlots[1] = -1;
    // Unprotected objects are gone; the protected one stays and is reported.
    EXPECT_EQ(BaddyList, keep) << c.mode;
    EXPECT_EQ(BaddyList->mNext, nullptr) << c.mode;
    EXPECT_EQ(Count("Leftover protected members of BaddyList"), 1) << c.mode;
    EXPECT_EQ(CommandPointList, nullptr) << c.mode;
    EXPECT_EQ(RestartCount, 0) << c.mode;
    EXPECT_EQ(GameFrameCount, 0u) << c.mode;
    EXPECT_EQ(SuspendDistance, 13000u) << c.mode;
    // A restart in place keeps the trigger file and its current restart.
    EXPECT_EQ(TrigFileData != nullptr, c.fileKept) << c.mode;
    EXPECT_EQ(CurrentRestartNode != TRIG_NO_NODE, c.fileKept) << c.mode;
    EXPECT_EQ(Count("DOING A HARD CLEANUP"), c.mode == CLEANUP_HARD ? 1 : 0) << c.mode;
    keep->mFlags &= uint16_t(~BODY_PROTECTED);
    Init_DeleteUnprotected(&BaddyList);
    Trig_Free();
  }
}

struct ExitSeen {
  static int& Code() {
    static int code = -1;
    return code;
  }
  static void Record(int code) { Code() = code; }
};

class HeapStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    WinCE_ResetMemory();
    WinCE_ClearMessageBoxes();
    WinCE_SetMessageBoxDisplay(false);
    WinCE_SetExitHook(ExitSeen::Record);
    ExitSeen::Code() = -1;
  }
  void TearDown() override {
    WinCE_SetExitHook(nullptr);
    WinCE_ResetMemory();
    WinCE_ClearMessageBoxes();
    Main_FreeHeapBlock();
  }
};

TEST_F(HeapStartup, ShortMemoryAsksTheShellOnceAndRetries) {
  WinCE_SetFreeMemory(1u << 20);
  WinCE_SetFreeMemoryAfterCloseApps(64u << 20);
  Init_Startup();
  EXPECT_NE(GameHeapBlock, nullptr);
  EXPECT_EQ(WinCE_CloseAppsCalls(), 1);
  EXPECT_EQ(WinCE_LastCloseAppsRequest(), GAME_HEAP_SIZE);
  EXPECT_TRUE(WinCE_MessageBoxes().empty());
  EXPECT_EQ(ExitSeen::Code(), -1);
}

TEST_F(HeapStartup, StillShortAfterTheShellShowsTheBoxAndEndsWithOne) {
  WinCE_SetFreeMemory(1u << 20);
  WinCE_SetFreeMemoryAfterCloseApps(2u << 20);
  Init_Startup();
  EXPECT_EQ(GameHeapBlock, nullptr);
  EXPECT_EQ(WinCE_CloseAppsCalls(), 1);
  ASSERT_EQ(WinCE_MessageBoxes().size(), 1u);
  EXPECT_EQ(WinCE_MessageBoxes()[0].text, u"Unable to allocate enough memory to run ZV2. ");
  EXPECT_EQ(WinCE_MessageBoxes()[0].caption, u"ZRVN2 PC Error");
  EXPECT_EQ(WinCE_MessageBoxes()[0].type, MB_ICONERROR);
  EXPECT_EQ(ExitSeen::Code(), 1);
}

TEST_F(HeapStartup, EnoughMemoryAsksNothing) {
  WinCE_SetFreeMemory(256ull << 20);
  Init_Startup();
  EXPECT_NE(GameHeapBlock, nullptr);
  EXPECT_EQ(WinCE_CloseAppsCalls(), 0);
  EXPECT_TRUE(WinCE_MessageBoxes().empty());
}

}  // namespace
