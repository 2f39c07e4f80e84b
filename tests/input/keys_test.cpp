#include <SDL2/SDL.h>

#include "game/engine/pad.h"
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

// A loop that reads the pads without drawing a frame (the loading screen
// waits so for the confirm button to come up) must see the key's release:
// the pad read takes the window system's pending input first.
TEST_F(InputTest, APadReadSeesKeysThatNoFrameHasPumped) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video";
  SDL_Event down = Key(true, SDL_SCANCODE_RETURN), up = Key(false, SDL_SCANCODE_RETURN);
  SDL_PushEvent(&down);
  Pad_ReadAll();
  const bool heldAfterDown = PadRecords[0].buttons[PAD_CROSS].held != 0;
  SDL_PushEvent(&up);
  Pad_ReadAll();
  const bool heldAfterUp = PadRecords[0].buttons[PAD_CROSS].held != 0;
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  unsetenv("SDL_VIDEODRIVER");
  EXPECT_TRUE(heldAfterDown);
  EXPECT_FALSE(heldAfterUp);
}

TEST_F(InputTest, DesktopKeysGiveTheCodesOfTheirNames) {
  // Each desktop key, the code it gives, that code's name in the key-name
  // table and its text character (-1: a handheld key, whose code's
  // character belongs to another key). Both ways: the name written in the
  // configuration finds the same code, and pressing the key holds it.
  struct MapCase {
    SDL_Scancode sc;
    int code;
    const char* name;
    int ch;
  };
  const MapCase cases[] = {
      {SDL_SCANCODE_1, 2, "1", '1'},          {SDL_SCANCODE_2, 3, "2 ", '2'},
      {SDL_SCANCODE_0, 11, "0", '0'},         {SDL_SCANCODE_MINUS, 12, "-", '-'},
      {SDL_SCANCODE_BACKSPACE, 14, "BACK", 8}, {SDL_SCANCODE_TAB, 15, "TAB", 9},
      {SDL_SCANCODE_Q, 16, "Q", 'Q'},         {SDL_SCANCODE_P, 25, "P", 'P'},
      {SDL_SCANCODE_LEFTBRACKET, 26, "LBRACE", '['}, {SDL_SCANCODE_A, 30, "A", 'A'},
      {SDL_SCANCODE_J, 36, "J", 'J'},         {SDL_SCANCODE_GRAVE, 41, "Tilde", 0},
      {SDL_SCANCODE_BACKSLASH, 43, "BKSLASH", '\\'}, {SDL_SCANCODE_Z, 44, "Z", 'Z'},
      {SDL_SCANCODE_M, 50, "M", 'M'},         {SDL_SCANCODE_COMMA, 51, "COMMA", ','},
      {SDL_SCANCODE_PERIOD, 52, ".", '.'},    {SDL_SCANCODE_SLASH, 53, "/", '/'},
      {SDL_SCANCODE_LSHIFT, 42, "LSHIFT", 0}, {SDL_SCANCODE_KP_MULTIPLY, 55, "STAR", '*'},
      {SDL_SCANCODE_SPACE, 57, "SPACE", ' '}, {SDL_SCANCODE_F1, 59, "F1", 0},
      {SDL_SCANCODE_F9, 67, "F9", 0},         {SDL_SCANCODE_F10, 68, "F10", 0},
      {SDL_SCANCODE_F11, 87, "F11", 0},       {SDL_SCANCODE_F12, 88, "F12", 0},
      {SDL_SCANCODE_KP_7, 71, "PAD7", '7'},   {SDL_SCANCODE_KP_PLUS, 78, "PAD+", '+'},
      {SDL_SCANCODE_KP_0, 82, "PAD0", '0'},   {SDL_SCANCODE_KP_ENTER, 156, "PADENTR", 0},
      {SDL_SCANCODE_RCTRL, 157, "RCTRL", 0},  {SDL_SCANCODE_RALT, 184, "RALT", 0},
      {SDL_SCANCODE_PAGEUP, 201, "PGUP", 0},  {SDL_SCANCODE_END, 207, "END", 0},
      {SDL_SCANCODE_DELETE, 211, "DEL", 0},
      // The handheld's keys.
      {SDL_SCANCODE_RETURN, 13, "Enter", -1}, {SDL_SCANCODE_LEFT, 37, "Left", -1},
      {SDL_SCANCODE_UP, 38, "Up", -1},        {SDL_SCANCODE_RIGHT, 39, "Right", -1},
      {SDL_SCANCODE_DOWN, 40, "Down", -1},    {SDL_SCANCODE_K, 193, "Calendar", -1},
      {SDL_SCANCODE_L, 194, "Contacts", -1},  {SDL_SCANCODE_SEMICOLON, 195, "Messaging", -1},
      {SDL_SCANCODE_HOME, 196, "Home", -1},   {SDL_SCANCODE_ESCAPE, 197, "Record", -1},
      {SDL_SCANCODE_PAUSE, 197, "Record", -1}, {SDL_SCANCODE_APOSTROPHE, 198, "Wireless", -1},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Keys_CodeForScancode(c.sc), c.code);
    EXPECT_STREQ(Input_GetKeyName(c.code), c.name);
    EXPECT_STREQ(Input_GetSaveName(c.code), c.name);
    EXPECT_EQ(Input_LookupKeyName(c.name), c.code);
    if (c.ch >= 0) {
      EXPECT_EQ(Input_KeyToChar(c.code), c.ch);
    }
    SDL_Event down = Key(true, c.sc);
    Keys_OnSdlEvent(&down);
    EXPECT_TRUE(Keys_IsDown(c.code));
    SDL_Event up = Key(false, c.sc);
    Keys_OnSdlEvent(&up);
    EXPECT_FALSE(Keys_IsDown(c.code));
  }
  // Keys whose code the handheld's keys hold, and keys without a name, give nothing.
  EXPECT_EQ(Keys_CodeForScancode(SDL_SCANCODE_EQUALS), 0);
  EXPECT_EQ(Keys_CodeForScancode(SDL_SCANCODE_F24), 0);
}

TEST_F(InputTest, TwoSourcesHoldOneCode) {
  SDL_Event a = Key(true, SDL_SCANCODE_ESCAPE), b = Key(true, SDL_SCANCODE_PAUSE);
  Keys_OnSdlEvent(&a);
  Keys_OnSdlEvent(&a);  // a repeat changes nothing
  Keys_OnSdlEvent(&b);
  SDL_Event aUp = Key(false, SDL_SCANCODE_ESCAPE), bUp = Key(false, SDL_SCANCODE_PAUSE);
  Keys_OnSdlEvent(&aUp);
  EXPECT_TRUE(Keys_IsDown(197));
  Keys_OnSdlEvent(&aUp);  // a second release of the same key does not release the other
  EXPECT_TRUE(Keys_IsDown(197));
  Keys_OnSdlEvent(&bUp);
  EXPECT_FALSE(Keys_IsDown(197));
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
  SDL_Event k = Key(true, SDL_SCANCODE_K);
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

namespace input_test {
namespace {

TEST_F(InputTest, ANameInTheFileBindsThatDesktopKey) {
  // JUMP=SPACE (and GRAB=F): in a level the Space key jumps and F grabs, and
  // the 9 key (the code after 8 in the table) does nothing.
  OpenConfig({{"VERSION", {{"VERSION", CONFIG_VERSION}}}, {"KEYBOARD", {{"JUMP", "SPACE"}, {"GRAB", "F"}}}});
  PCINPUT_Load();
  Input_SetMode(INPUT_MODE_LEVEL);
  struct Case {
    SDL_Scancode sc;
    uint16_t word;
  } cases[] = {{SDL_SCANCODE_SPACE, PADW_CROSS}, {SDL_SCANCODE_F, PADW_SQUARE}, {SDL_SCANCODE_9, 0}};
  for (const Case& c : cases) {
    Keys_ResetForTest();
    SDL_Event down = Key(true, c.sc);
    Keys_OnSdlEvent(&down);
    Input_ReadPad();
    EXPECT_EQ(PadWords[0], c.word) << c.sc;
  }
  Input_SetMode(INPUT_MODE_FRONTEND);
}

}  // namespace
}  // namespace input_test
