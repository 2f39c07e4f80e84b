// The park editor screen over the demo theme files and a headless device:
// an empty 24 x 24 park of theme 0, the menu fonts, pad 1 plugged in and
// the front-end sounds recorded.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorHud.h"
#include "game/editor/EditorPieces2.h"
#include "game/editor/LevelEditor.h"
#include "game/editor/LevelGen.h"
#include "game/engine/m3dsetup.h"
#include "game/engine/palette.h"
#include "game/engine/psx.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "pc/d3dtexpcport.h"
#include "game/engine/zone.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/mmu.h"
#include "game/world/trig.h"
#include "pc/files/card.h"
#include "pc/files/pcfile.h"
#include "tests/frontend/frontend_fixture.h"
#include "tools/content/demo.h"
#include "tools/content/theme_writer.h"

inline std::vector<int>& EditorSounds() {
  static std::vector<int> played;
  return played;
}

class EditorScreen : public FrontendTest {
 protected:
  LevelEditor* ed = nullptr;
  SoundCalls calls;

  void SetUp() override {
    FrontendTest::SetUp();
    ScreenWidth = 640;
    ScreenHeight = 480;
    std::memset(static_cast<void*>(SpoolRegions), 0, sizeof(SpoolRegions));
    Spool_Init();
    M3dZone_Reset();
    ParkMap = ParkMapRecord{0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, PARK_CELL_UNITS, PARK_LEVEL_UNITS,
                            nullptr, nullptr, -1};
    const DemoContext ctx{root + "/out", root};
    ASSERT_TRUE(ThemeWriter_WriteDemo(ctx));
    GridSizeIndex = 1;
    GridWidth = GridHeight = 24;
    GenerateThemeNumber = 0;
    EditorPieces_SetTheme(0);
    Editor_AllocParkMap();
    LevelGen_ResetParkMap(1);
    ParkMap.mState = 2;
    GameMode = GAMEMODE_SINGLE;
    ASSERT_NE(AddFont(TestFont(96), "ingame1.fnt"), nullptr);
    PadRecords[0].type = PAD_TYPE_DIGITAL;
    PadRecords[1].type = PAD_TYPE_DIGITAL;
    TestPlayActive = 0;
    CardHandle = -1;
    CardResult = CardError = 0;
    RememberedParkFile = {};
    PendingParkSave = {nullptr, 0};
    EditorSounds().clear();
    calls = SFX_Calls();
    calls.effectLoaded = [](int) { return true; };
    calls.playEffect = [](int id, int, int) -> SoundHandle {
      EditorSounds().push_back(id);
      return 1;
    };
    SFX_SetSoundCalls(&calls);
  }
  void TearDown() override {
    delete ed;
    ed = nullptr;
    if (MMU_IsIngameScreenActive()) MMU_FreeIngameScreen(2);
    SFX_SetSoundCalls(nullptr);
    PCfile_SetWriteRoomForTest(-1);
    PCfile_SetReadOnlyForTest(false);
    Card_FinishPending();
    LevelGen_ClearGeneratedRegion(1);
    LevelGen_LastFaceCount = 0;  // the editor's builds counted their faces
    Trig_Free();
    if (ParkMap.mState) Editor_FreeParkMap();
    TestPlayActive = 0;
    Tex_FreeAll();
    Clut_FreeAll();
    M3dZone_Reset();
    std::memset(static_cast<void*>(SpoolRegions), 0, sizeof(SpoolRegions));
    EnviroItemList = nullptr;
    EnviroSlots[0] = EnviroSlots[1] = -1;
    FrontendTest::TearDown();
  }

  void Open() {
    ed = new LevelEditor();
    ASSERT_EQ(ed->mBuilt, 1);
  }
  // One frame of the screen: the pads' presses stand as the test set them.
  void Frame() {
    NewFrame();
    ed->Update();
    ed->Draw();
    M3d_EndViewport();
  }
  static void Tap(int button) { Press(0, button); }
  static void Release(int button) { Hold(0, button, false); }
  static ParkCell& Cell(int32_t c, int32_t r) { return ParkMap.mGridTab[r][c]; }
  int LastSound() const { return EditorSounds().empty() ? -1 : EditorSounds().back(); }
};
