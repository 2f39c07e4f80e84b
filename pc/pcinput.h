// Host input: keys, the handheld's buttons and the stylus become the
// console's 16-bit pad word once a frame, through one of three key maps.
// The level map can be rebound through the configuration file's "KEYBOARD"
// section ("JOYPAD" is kept beside it).
#pragma once
#include <cstdint>

#include "pc/platform/window.h"

// Pad-word bits.
enum : uint16_t {
  PADW_L2 = 0x0001,
  PADW_R2 = 0x0002,
  PADW_L1 = 0x0004,
  PADW_R1 = 0x0008,
  PADW_TRIANGLE = 0x0010,
  PADW_CIRCLE = 0x0020,
  PADW_CROSS = 0x0040,
  PADW_SQUARE = 0x0080,
  PADW_SELECT = 0x0100,
  PADW_L3 = 0x0200,
  PADW_R3 = 0x0400,
  PADW_START = 0x0800,
  PADW_UP = 0x1000,
  PADW_RIGHT = 0x2000,
  PADW_DOWN = 0x4000,
  PADW_LEFT = 0x8000,
};

// Key codes of the four on-screen buttons (SoftA..SoftD).
constexpr int32_t KEY_SOFT_A = 101;
constexpr int32_t KEY_SOFT_D = 104;

// Key list: up to three key codes, then 0; 0 first means no key.
constexpr int KEY_LIST_SIZE = 4;
constexpr int KEY_MAP_SLOTS = 14;
using KeyList = uint8_t[KEY_LIST_SIZE];
struct KeyMap {
  KeyList slots[KEY_MAP_SLOTS];
};
// The pad bit of each slot: Triangle, Cross, Square, Circle, Up, Down, Left,
// Right, L1, L2, R1, R2, Start, Select.
extern const uint16_t KeySlotPadBits[KEY_MAP_SLOTS];

enum : int32_t { INPUT_MODE_LEVEL = 0, INPUT_MODE_FRONTEND = 1, INPUT_MODE_EDITOR = 2 };
extern int32_t InputMode;

// The configurable actions of the level map, in file order.
constexpr int INPUT_ACTIONS = 14;
struct InputAction {
  const char* name;
  int32_t slot;
  uint16_t padBit;
};
extern const InputAction InputActions[INPUT_ACTIONS];
extern KeyMap LevelKeyMap;
extern KeyMap FrontEndKeyMap;
extern KeyMap EditorKeyMap;
extern KeyMap* CurrentKeyMap;

// The "JOYPAD" values, one per pad action: JUMP, GRIND, GRAB, KICK, SPINLEFT,
// NOLLIE, SPINRIGHT, SWITCH, PAUSE, CAMERA.
constexpr int JOYPAD_VALUES = 10;
extern int32_t JoypadValues[JOYPAD_VALUES];

extern uint16_t PadWords[2];
struct InputStylus {
  uint8_t down;
  int32_t x, y;  // window pixels
};
extern InputStylus InputStylusState;
extern uint16_t InjectedPadButton;
// While above 0 no injection is taken; each pad read counts it down.
extern uint8_t InjectBlockCounter;
extern uint8_t StylusSuppressed;
extern int32_t KeyboardConfigFlag;

extern const char* const KeyNames[256];
extern const int8_t KeyChars[256];

void InitDirectInput(HWND window, HINSTANCE instance);
void Input_Close();
void Input_SetMode(int32_t mode);
int32_t Input_IsKeyDown(int32_t code);
int32_t Input_IsKeyDownByte(int32_t code);
int32_t Input_AnyKeyDown(const uint8_t* keyList);
int32_t Input_FirstKeyDown();
int8_t Input_KeyToChar(int32_t code);
const char* Input_GetKeyName(int32_t code);
// The name the configuration file holds for the code: its own name when that
// loads back to the same code, else the ".XX." hexadecimal form.
const char* Input_GetSaveName(int32_t code);
// The code a configuration token names (names without regard to case, then
// the ".XX." hexadecimal form); -1 when nothing matches.
int32_t Input_LookupKeyName(const char* token);
void Input_InjectPadButton(uint16_t value);
void Input_OnMouseMessage(UINT msg, LPARAM position);
void Input_ReadPad();
void Input_Update();
// Pad 0's word in the low and pad 1's in the high 16 bits; also marks both
// pad records as digital pads.
uint32_t Input_GetPadWords();
void Input_InitKeyMap();
void Input_SetKeyboardConfigFlag(int32_t value);

// The "JOYPAD" and "KEYBOARD" sections.
void PCINPUT_Load();
void PCINPUT_Save();

// Offered to game code; nothing calls them.
int32_t Input_WaitKeyPress();
int32_t Input_MatchTypedWord(const char* word);
void Input_SetCursorPos(int32_t x, int32_t y);
void Input_ClearPadPressed();
void Input_SetKeyWord(uint32_t value);

// Tests: the built-in initial bindings back, mode 1, no pending state.
void Input_ResetForTest();
