// Key state, mouse capture and GAPI input stand-ins over SDL2.
// The key-state table is indexed by virtual-key code (1..255). SDL keyboard,
// mouse and game-controller events feed it through one mapping: desktop keys
// give their usual virtual-key codes, and a few desktop keys and the
// controller's buttons stand in for the handheld's application buttons
// (193..198), its direction pad and its action key (Enter).
#pragma once
#include <cstdint>

#include "pc/platform/window.h"

union SDL_Event;

enum : int32_t {
  VK_LBUTTON = 0x01,
  VK_RETURN = 0x0D,
  VK_ESCAPE = 0x1B,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_SOFTA = 0x65,  // the handheld's soft keys
  VK_SOFTB = 0x66,
  VK_SOFTC = 0x67,
  VK_APP1 = 0xC1,  // Calendar
  VK_APP2 = 0xC2,  // Contacts
  VK_APP3 = 0xC3,  // Messaging
  VK_APP4 = 0xC4,  // Home
  VK_APP5 = 0xC5,  // Record
  VK_APP6 = 0xC6,  // Wireless
};

// Bit 15 set while the key is down; bit 0 set when it went down since the
// previous call for that key (the call clears it).
int16_t GetAsyncKeyState(int32_t code);

// GAPI: recorded, answer 1.
int32_t GXOpenInput();
int32_t GXCloseInput();

// Mouse capture and cursor position: recorded only.
HWND SetCapture(HWND hwnd);
int32_t ReleaseCapture();
int32_t SetCursorPos(int32_t x, int32_t y);

// The window's SDL pump hands every event here before turning it into a
// window message.
void Keys_OnSdlEvent(const SDL_Event* event);

// The desktop mapping: virtual-key code for an SDL scancode, 0 for none.
int32_t Keys_CodeForScancode(int32_t scancode);
// Virtual-key code for an SDL game-controller button, 0 for none.
int32_t Keys_CodeForControllerButton(int32_t button);

// Test seams.
void Keys_SetDown(int32_t code, bool down);
bool Keys_IsDown(int32_t code);  // without touching the pressed bit
int Keys_GXOpenCalls();
int Keys_GXCloseCalls();
HWND Keys_CaptureWindow();
POINT Keys_CursorPos();
void Keys_ResetForTest();
