// Shared fixture of the skater tests: a small park built in memory (a floor,
// walls, a slope and a vert face as the test asks), a skater whose region
// holds an animation table of the frame counts the physics uses, its pad, and
// a manual frame clock of steady 30 Hz frames.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/anim.h"
#include "game/engine/pad.h"
#include "game/engine/utils.h"
#include "game/frontend/front.h"
#include "game/frontend/settings.h"
#include "game/skater/career.h"
#include "game/skater/mech.h"
#include "game/skater/physics.h"
#include "game/skater/skaterdata.h"
#include "game/world/baddy.h"
#include "game/world/bit.h"
#include "game/world/main.h"
#include "tests/collision/colfixture.h"

namespace sktest {

using coltest::ItemSpec;
using coltest::ModelSpec;
using coltest::U;
using coltest::V3;

constexpr uint32_t WALL = (SURF_WALL | SURF_NO_WALLRIDE) << 16;
constexpr uint32_t VERT = SURF_VERT << 16;

// Frame counts of the skater animations the physics plays.
inline uint32_t AnimFrames(uint32_t anim) {
  switch (anim) {
    case 0: return 30;
    case 1: case 3: return 16;
    case 6: case 7: return 23;
    case 8: return 27;
    case 9: return 16;
    case 10: return 13;
    case 12: return 12;
    case 49: case 131: return 10;
    default: return 20;
  }
}
constexpr uint32_t ANIM_SLOTS = 220;
constexpr int SKATER_REGION = 6;

inline std::vector<std::string>& Reports() { return coltest::Reports(); }
inline int CountReports(const char* text) { return coltest::CountReports(text); }

class SkaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    Math_InitAtanTable();
    coltest::ResetCollisionWorld();
    Reports().clear();
    Debug_SetSink(&coltest::Capture);
    Utils_SeedRand(UTILS_LEVEL_SEED);
    MechList = CameraList = BaddyList = PowerUpList = nullptr;
    // Sparks and dust of an earlier test lay in the arena just replaced.
    Bit_Init();
    BitBytesInUse = 0;
    WaterHeight[0] = WaterHeight[1] = WATER_NONE;
    PlayerSkaters[0] = PlayerSkaters[1] = nullptr;
    LiveSkaterCount = 0;
    PlayerCount = 1;
    GameMode = GAMEMODE_SINGLE;
    LevelIndex = 0;
    CustomParkActive = 0;
    FrameStep = 256;
    FrameStepSquared = 256;
    FrameStepWhole = 0;
    ElapsedTicksScaled = 4096;
    RunOverState = 0;
    Career_Reset();
    Settings.mPlayers[0].mAutokick = Settings.mPlayers[1].mAutokick = 0;
    for (int8_t& v : Progress()->mStats) v = 0;
    Progress()->mDecksOwned = 1;
    savedRoster_ = SkaterRoster[0];
    CamNoProbeFlag = 1;  // no own-shadow buffers in most tests
    Pad_ResetAll();
    // The animation table: u32 count, then {offset, frames} per animation.
    table_.assign(4 + 8 * ANIM_SLOTS, 0);
    Put32(0, ANIM_SLOTS);
    for (uint32_t a = 0; a < ANIM_SLOTS; a++) {
      Put32(4 + 8 * a, 4 + 8 * ANIM_SLOTS);
      Put32(8 + 8 * a, AnimFrames(a));
    }
    SpoolRegions[SKATER_REGION].animations = table_.data();
    std::strcpy(SpoolRegions[SKATER_REGION].name, "0skater");
  }
  void TearDown() override {
    while (MechList != nullptr) delete static_cast<CVesk*>(MechList);
    SkaterRoster[0] = savedRoster_;
    Career_Reset();
    PlayerSkaters[0] = PlayerSkaters[1] = nullptr;
    CamNoProbeFlag = 0;
    Debug_SetSink(nullptr);
    coltest::ResetCollisionWorld();
  }

  // A flat floor at y = 0 over [-3000, 3000] in x and z, with extra models.
  void LoadPark(std::vector<ModelSpec> extra = {}) {
    std::vector<ModelSpec> models(1);
    models[0].Floor(-3000, -3000, 3000, 3000, 0);
    for (ModelSpec& m : extra) models.push_back(m);
    std::vector<ItemSpec> items;
    std::vector<int> all;
    for (size_t i = 0; i < models.size(); i++) {
      items.push_back(ItemSpec{int(i), CVector{0, 0, 0}});
      all.push_back(int(i));
    }
    env_.Load(models, items, {all}, -4000, -4000, 4000, 4000, 1, 1);
  }

  // A skater standing on the floor at (x, z), facing +z.
  CVesk* MakeSkater(int32_t x = 0, int32_t z = 0) {
    CVesk* s = new CVesk();
    s->mRegion = SKATER_REGION;
    s->mPos = U(x, -30, z);
    s->mOldPos = s->mPos;
    s->mPostFrigPos = s->mPos;
    PlayerSkaters[LiveSkaterCount - 1] = s;
    s->PlayAnimEx(0, 0, -1, -1);
    return s;
  }

  // One game frame of the skater: its animation step, then its operation.
  void Frame(CVesk* s) {
    FrameStepWhole += 2;
    GameFrameCount++;
    Ob_StepAnim(s);
    s->AI();
  }
  void Hold(int button, bool down) { Pad_UpdateButton(&PadRecords[0].buttons[button], down ? 1 : 0); }
  // Presses stay for the frame only.
  void Press(int button) {
    PadRecords[0].buttons[button].held = 1;
    PadRecords[0].buttons[button].pressed = 1;
  }

  static int32_t Speed(const CVesk* s) { return Phys_SpeedOf(s->mVel); }
  static int32_t Phys_SpeedOf(const CVector& v) { return 64 * Math_SqrtInt(Vector_Dot12(&v.x, &v.x)); }

  // Roster skater 0's career progress (the skaters here are row 0).
  static SkaterProgress* Progress() { return Career_GetSkaterProgress(0); }

  coltest::Environment env_;
  std::vector<uint8_t> table_;
  SkaterRosterRow savedRoster_{};

 private:
  void Put32(size_t at, uint32_t v) { std::memcpy(&table_[at], &v, 4); }
};

}  // namespace sktest
