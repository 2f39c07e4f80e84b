// The four on-screen stylus buttons along the right-hand edge. The input
// layer reads them as key codes 101..104 (SoftA..SoftD); a button shows only
// while pressed, as a translucent grey quad drawn over the frame.
#pragma once
#include <cstdint>

#include "pc/device/d3d.h"
#include "pc/platform/window.h"

constexpr int TOUCH_BUTTONS = 4;

struct TouchButton {
  int32_t top, left, bottom, right;  // window pixels of the mouse messages
  uint8_t pressed;
  FixedTLVertex quad[4];
};

extern TouchButton TouchButtons[TOUCH_BUTTONS];
extern uint8_t TouchPadEnabled;
extern uint8_t TouchPadLaidOut;

void TouchPad_Enable(int32_t on);
void TouchPad_Layout();
// 0 when the message was a move, left down, up or double click and the
// buttons are on (the pressed states follow the point), else 1.
LRESULT TouchPad_OnMouse(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void TouchPad_GetButtons(uint8_t* a, uint8_t* b, uint8_t* c, uint8_t* d);
void TouchPad_Draw(IDirect3DDevice8* device);
void TouchPad_Clear();

// Tests: off, not laid out, nothing pressed.
void TouchPad_ResetForTest();
