#include <SDL2/SDL.h>

#include "tests/input/input_fixture.h"

namespace input_test {
namespace {

SDL_Event Key(bool down, SDL_Scancode sc, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = sc;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event PadButton(bool down, int32_t which, SDL_GameControllerButton b) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = which;
  e.cbutton.button = static_cast<uint8_t>(b);
  return e;
}

SDL_Event Axis(int32_t which, SDL_GameControllerAxis axis, int16_t value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = which;
  e.caxis.axis = static_cast<uint8_t>(axis);
  e.caxis.value = value;
  return e;
}

TEST_F(InputTest, KeyStateBits) {
  EXPECT_EQ(GetAsyncKeyState(13), 0);
  Keys_SetDown(13, true);
  EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(13)), 0x8001u);
  EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(13)), 0x8000u);  // the pressed bit is read once
  Keys_SetDown(13, false);
  EXPECT_EQ(GetAsyncKeyState(13), 0);
  // Down and up between two reads: only the pressed bit tells.
  Keys_SetDown(13, true);
  Keys_SetDown(13, false);
  EXPECT_EQ(GetAsyncKeyState(13), 1);
  EXPECT_EQ(GetAsyncKeyState(13), 0);
  EXPECT_EQ(GetAsyncKeyState(0), 0);
  EXPECT_EQ(GetAsyncKeyState(256), 0);
  EXPECT_EQ(GetAsyncKeyState(-3), 0);
}

TEST_F(InputTest, DesktopKeyMapping) {
  struct MapCase {
    SDL_Scancode sc;
    int code;
  };
  const MapCase cases[] = {
      {SDL_SCANCODE_Q, 193},      {SDL_SCANCODE_W, 194},     {SDL_SCANCODE_E, 195},   {SDL_SCANCODE_R, 196},
      {SDL_SCANCODE_ESCAPE, 197}, {SDL_SCANCODE_T, 198},     {SDL_SCANCODE_RETURN, 13}, {SDL_SCANCODE_KP_ENTER, 13},
      {SDL_SCANCODE_LEFT, 37},    {SDL_SCANCODE_UP, 38},     {SDL_SCANCODE_RIGHT, 39}, {SDL_SCANCODE_DOWN, 40},
      {SDL_SCANCODE_C, 67},       {SDL_SCANCODE_A, 65},      {SDL_SCANCODE_Z, 90},    {SDL_SCANCODE_1, '1'},
      {SDL_SCANCODE_0, '0'},      {SDL_SCANCODE_F1, 0x70},   {SDL_SCANCODE_SPACE, 32}, {SDL_SCANCODE_KP_5, 0},
  };
  for (const MapCase& c : cases) {
    EXPECT_EQ(Keys_CodeForScancode(c.sc), c.code) << c.sc;
    if (!c.code) continue;
    SDL_Event down = Key(true, c.sc);
    Keys_OnSdlEvent(&down);
    EXPECT_TRUE(Keys_IsDown(c.code)) << c.sc;
    SDL_Event up = Key(false, c.sc);
    Keys_OnSdlEvent(&up);
    EXPECT_FALSE(Keys_IsDown(c.code)) << c.sc;
  }
}

TEST_F(InputTest, TwoSourcesHoldOneCode) {
  SDL_Event a = Key(true, SDL_SCANCODE_RETURN), b = Key(true, SDL_SCANCODE_KP_ENTER);
  Keys_OnSdlEvent(&a);
  Keys_OnSdlEvent(&a);  // a repeat changes nothing
  Keys_OnSdlEvent(&b);
  SDL_Event aUp = Key(false, SDL_SCANCODE_RETURN), bUp = Key(false, SDL_SCANCODE_KP_ENTER);
  Keys_OnSdlEvent(&aUp);
  EXPECT_TRUE(Keys_IsDown(13));
  Keys_OnSdlEvent(&aUp);  // a second release of the same key does not release the other
  EXPECT_TRUE(Keys_IsDown(13));
  Keys_OnSdlEvent(&bUp);
  EXPECT_FALSE(Keys_IsDown(13));
}

TEST_F(InputTest, ControllerFeedsTheSameTable) {
  struct PadCase {
    SDL_GameControllerButton b;
    int code;
  };
  const PadCase cases[] = {
      {SDL_CONTROLLER_BUTTON_A, 13},           {SDL_CONTROLLER_BUTTON_B, 194},
      {SDL_CONTROLLER_BUTTON_X, 193},          {SDL_CONTROLLER_BUTTON_Y, 196},
      {SDL_CONTROLLER_BUTTON_BACK, 195},       {SDL_CONTROLLER_BUTTON_START, 197},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 198}, {SDL_CONTROLLER_BUTTON_DPAD_UP, 38},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 40},   {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 37},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 39},  {SDL_CONTROLLER_BUTTON_GUIDE, 0},
  };
  for (const PadCase& c : cases) {
    EXPECT_EQ(Keys_CodeForControllerButton(c.b), c.code) << c.b;
    if (!c.code) continue;
    SDL_Event d = PadButton(true, 3, c.b);
    Keys_OnSdlEvent(&d);
    EXPECT_TRUE(Keys_IsDown(c.code));
    SDL_Event u = PadButton(false, 3, c.b);
    Keys_OnSdlEvent(&u);
    EXPECT_FALSE(Keys_IsDown(c.code));
  }
  // The stick as direction keys, with a dead zone.
  SDL_Event left = Axis(3, SDL_CONTROLLER_AXIS_LEFTX, -30000);
  Keys_OnSdlEvent(&left);
  EXPECT_TRUE(Keys_IsDown(37));
  SDL_Event right = Axis(3, SDL_CONTROLLER_AXIS_LEFTX, 30000);
  Keys_OnSdlEvent(&right);
  EXPECT_FALSE(Keys_IsDown(37));
  EXPECT_TRUE(Keys_IsDown(39));
  SDL_Event centre = Axis(3, SDL_CONTROLLER_AXIS_LEFTX, 1000);
  Keys_OnSdlEvent(&centre);
  EXPECT_FALSE(Keys_IsDown(39));
  SDL_Event up = Axis(3, SDL_CONTROLLER_AXIS_LEFTY, -20000);
  Keys_OnSdlEvent(&up);
  EXPECT_TRUE(Keys_IsDown(38));
  // The controller and a key on one code; unplugging releases the controller's hold only.
  SDL_Event kUp = Key(true, SDL_SCANCODE_UP);
  Keys_OnSdlEvent(&kUp);
  SDL_Event gone{};
  gone.type = SDL_CONTROLLERDEVICEREMOVED;
  gone.cdevice.which = 3;
  Keys_OnSdlEvent(&gone);
  EXPECT_TRUE(Keys_IsDown(38));
  SDL_Event kRel = Key(false, SDL_SCANCODE_UP);
  Keys_OnSdlEvent(&kRel);
  EXPECT_FALSE(Keys_IsDown(38));
}

TEST_F(InputTest, MouseAndFocus) {
  SDL_Event d{};
  d.type = SDL_MOUSEBUTTONDOWN;
  d.button.button = SDL_BUTTON_LEFT;
  Keys_OnSdlEvent(&d);
  EXPECT_TRUE(Keys_IsDown(VK_LBUTTON));
  SDL_Event r{};
  r.type = SDL_MOUSEBUTTONDOWN;
  r.button.button = SDL_BUTTON_RIGHT;
  Keys_OnSdlEvent(&r);
  SDL_Event k = Key(true, SDL_SCANCODE_Q);
  Keys_OnSdlEvent(&k);
  // Losing the focus lets go of everything.
  SDL_Event f{};
  f.type = SDL_WINDOWEVENT;
  f.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Keys_OnSdlEvent(&f);
  EXPECT_FALSE(Keys_IsDown(VK_LBUTTON));
  EXPECT_FALSE(Keys_IsDown(193));
  Keys_OnSdlEvent(nullptr);
}

TEST_F(InputTest, GapiAndCaptureAreRecorded) {
  EXPECT_EQ(GXOpenInput(), 1);
  EXPECT_EQ(GXCloseInput(), 1);
  EXPECT_EQ(Keys_GXOpenCalls(), 1);
  EXPECT_EQ(Keys_GXCloseCalls(), 1);
  int w = 0;
  HWND h = reinterpret_cast<HWND>(&w);
  EXPECT_EQ(SetCapture(h), nullptr);
  EXPECT_EQ(SetCapture(h), h);
  EXPECT_EQ(ReleaseCapture(), 1);
  EXPECT_EQ(Keys_CaptureWindow(), nullptr);
}

}  // namespace
}  // namespace input_test
