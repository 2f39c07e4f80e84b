// The front end's blocks over a headless device: the HUD fixture's heap,
// files, double buffer and fonts, the draw-list recorder, clean pads and
// repeat counters, and a menu look whose font is the fixture's test font.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/pad.h"
#include "game/frontend/Menu.h"
#include "game/frontend/message.h"
#include "game/frontend/screentools.h"
#include "game/frontend/textwin.h"
#include "game/frontend/uitext.h"
#include "game/screens/video.h"
#include "pc/D3dTimer.h"
#include "tests/hud/hud_fixture.h"
#include "tests/support/draw_list.h"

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
};
