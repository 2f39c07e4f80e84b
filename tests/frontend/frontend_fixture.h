// The front end's blocks over a headless device: the HUD fixture's heap,
// files, double buffer and fonts, the draw-list recorder, clean pads and
// repeat counters, and a menu look whose font is the fixture's test font.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/frontend/mmu.h"
#include "game/frontend/Menu.h"
#include "game/frontend/message.h"
#include "game/frontend/screentools.h"
#include "game/frontend/textwin.h"
#include "game/frontend/uitext.h"
#include "game/screens/video.h"
#include "game/skater/career.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/engine/db.h"
#include "game/engine/m3d.h"
#include "pc/D3dTimer.h"
#include "pc/files/card.h"
#include "pc/fixedPoly.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/mmtimer.h"
#include "pc/platform/png.h"
#include "pc/wingl.h"
#include "tests/hud/hud_fixture.h"
#include "tests/support/draw_list.h"
#include "tests/support/png_read.h"

// The effects played while a fixture records them, by id.
inline std::vector<int>& PlayedSounds() {
  static std::vector<int> played;
  return played;
}

class FrontendTest : public HudTest {
 protected:
  Font* font = nullptr;
  TextMenuProperties props;

  void SetUp() override {
    HudTest::SetUp();
    RenderMode = 0;
    for (PadRecord& p : PadRecords) p = PadRecord{};
    MenuRepeatCounters[0] = MenuRepeatCounters[1] = 0;
    PadRepeatCounter = 0;
    TickCounters.game.store(0);
    TickCounters.total.store(0);
    Mess_DeleteAll();
    font = AddFont(TestFont(49), "test.fnt");
    ASSERT_NE(font, nullptr);
    props.mFont = *font;
  }
  void TearDown() override {
    Mess_DeleteAll();
    for (PadRecord& p : PadRecords) p = PadRecord{};
    HudTest::TearDown();
  }

  // The program's sound calls, but that every effect counts as loaded and
  // each one played is kept, from none; the test's TearDown drops them.
  void RecordSounds() {
    PlayedSounds().clear();
    recording_ = SFX_Calls();
    recording_.effectLoaded = [](int) { return true; };
    recording_.playEffect = [](int id, int, int) -> SoundHandle {
      PlayedSounds().push_back(id);
      return 1;
    };
    SFX_SetSoundCalls(&recording_);
  }

  // The roster's flags as the program starts with them, kept once for the
  // tests' TearDown to put back with Roster_RestoreFlags.
  static void BackUpRoster() {
    static const bool backedUp = (Roster_BackupFlags(), true);
    (void)backedUp;
  }
  // A cleared career and skater manager over the kept roster.
  static void FreshCareer() {
    BackUpRoster();
    std::memset(static_cast<void*>(&Career), 0, sizeof Career);
    SkaterManager_StaticInit();
    Career_InitSettings();
    Career_Reset();
  }
  // No card open or answered, no career file remembered.
  static void ResetCards() {
    CardHandle = -1;
    CardResult = CardError = 0;
    RememberedCareerFile = {};
    MMU_SuppressRemember = 0;
  }
  // Drawing by the primitive renderer at 640 x 480 for PNGs: the default
  // view without fog, and no frame captured yet.
  static void StartPictures() {
    ScreenWidth = 640;
    ScreenHeight = 480;
    Png_DropCapturedFrame();
    M3dRenderState.viewport = &M3dDefaultViewport;
    M3dRenderState.fogStartSetting = 0x7FFF;
    FixedPoly_ResetForTest();
    FixedPoly_Init();
    FixedPoly_SetBrightness(1.0f);
  }
  // The manual clock, for screens that run their own frame loop.
  static void StartManualClock() {
    MMTimer_ResetForTest();
    MMTimer_SetManual(true);
    D3DTimer_ResetForTest();
  }
  // The current ordering table drawn by the primitive renderer, as the PNG
  // `name` in the build folder.
  static RgbaImage DrawnPicture(const std::string& name) {
    D3D_BeginFrame(0, 0);
    FixedPoly_DrawOT(&pDoubleBuffer->orderingTable[OTLength - 1]);
    Host_Options().screenshot = std::string(ZV2_BINARY_DIR) + "/" + name;
    D3D_EndFrame();
    EXPECT_TRUE(Png_HasCapturedFrame());
    EXPECT_TRUE(Png_WriteCapturedFrame(Host_Options().screenshot));
    return ReadPngRgba(Host_Options().screenshot);
  }

  static std::vector<drawlist::Prim> Glyphs() {
    return drawlist::OfKind(drawlist::Record(), drawlist::Kind::TexturedQuad);
  }
  static void Press(int32_t pad, int button) {
    PadRecords[pad].buttons[button].pressed = 1;
    PadRecords[pad].buttons[button].held = 1;
  }
  static void Hold(int32_t pad, int button, bool down) {
    PadRecords[pad].buttons[button].held = down ? 1 : 0;
    if (!down) PadRecords[pad].buttons[button].pressed = 0;
  }
 private:
  SoundCalls recording_;
};
