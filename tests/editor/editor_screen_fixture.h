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
#include "tests/editor/edited_park.h"
#include "tests/frontend/frontend_fixture.h"
#include "tools/content/demo.h"
#include "tools/content/theme_writer.h"

// Returns the recorder's own list by reference, so a position noted earlier in it marks where
// later sounds begin.
inline std::vector<int>& EditorSounds() { return PlayedSounds(); }

class EditorScreen : public FrontendTest {
 protected:
  LevelEditor* ed = nullptr;

  void SetUp() override {
    FrontendTest::SetUp();
    ScreenWidth = 640;
    ScreenHeight = 480;
    std::memset(static_cast<void*>(SpoolRegions), 0, sizeof(SpoolRegions));
    Spool_Init();
    M3dZone_Reset();
    // An ASSERT inside the helper only returns from the helper; this wrapper makes SetUp stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(StartEditedPark(root));
    GameMode = GAMEMODE_SINGLE;
    ASSERT_NE(AddFont(TestFont(96), "ingame1.fnt"), nullptr);
    PadRecords[0].type = PAD_TYPE_DIGITAL;
    PadRecords[1].type = PAD_TYPE_DIGITAL;
    // These globals outlive a test, so each one starts from known values instead of what the last
    // test left.
    TestPlayActive = 0;
    CardHandle = -1;
    CardResult = CardError = 0;
    RememberedParkFile = {};
    PendingParkSave = {nullptr, 0};
    RecordSounds();
  }
  void TearDown() override {
    // The editor goes first, while the park map, textures and regions it was built on still exist.
    // A test that deletes it early must set ed to nullptr, or this would delete it twice.
    delete ed;
    ed = nullptr;
    if (MMU_IsIngameScreenActive()) MMU_FreeIngameScreen(2);
    SFX_SetSoundCalls(nullptr);
    // Undone here as well as in the tests, since a failed ASSERT leaves a test before its own
    // clean-up lines.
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

  // Not part of SetUp, so a test can write park files or set ParkName before the editor is made.
  // The ASSERT returns from Open alone; the calling test runs on.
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
  // Only presses: the button is not let go until Release is called for it.
  static void Tap(int button) { Press(0, button); }
  static void Release(int button) { Hold(0, button, false); }
  static ParkCell& Cell(int32_t c, int32_t r) { return ParkMap.mGridTab[r][c]; }
  // Gives -1 when nothing has played, because back() on an empty vector is undefined.
  int LastSound() const { return EditorSounds().empty() ? -1 : EditorSounds().back(); }
};
