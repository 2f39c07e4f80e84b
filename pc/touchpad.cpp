/*
 * Turns stylus messages into four held-or-not flags and draws a highlight over each held button.
 * TouchPad_Layout copies the fixed rectangles into TouchButtons, TouchPad_OnMouse rewrites the
 * pressed flags from each message's point, and TouchPad_GetButtons and TouchPad_Draw read them.
 * The state is global, and the first enable lays the buttons out before a point is tested against
 * them.
 */
#include "pc/touchpad.h"

#include "pc/platform/keys.h"

TouchButton TouchButtons[TOUCH_BUTTONS];
uint8_t TouchPadEnabled = 0;
uint8_t TouchPadLaidOut = 0;

namespace {

struct ButtonRect {
  int32_t left, top, right, bottom;
};
// Three stacked buttons and one tall one to their right; fits a 640 x 480
// landscape screen.
constexpr ButtonRect kLayout[TOUCH_BUTTONS] = {
    {490, 3, 568, 157},
    {490, 161, 568, 317},
    {490, 321, 568, 476},
    {572, 3, 636, 476},
};
constexpr uint32_t kQuadColour = 0x80808080u;  // grey 128, alpha 128
constexpr int32_t kQuadZ = 16;
constexpr int32_t kQuadW = 0x10000;

// Positions carry 12 fraction bits: x = 490 becomes 490 * 4096 = 2007040.
FixedTLVertex Corner(int32_t x, int32_t y) { return FixedTLVertex{x << 12, y << 12, kQuadZ, kQuadW, kQuadColour, 0, 0}; }

}  // namespace

void TouchPad_Enable(int32_t on) {
  TouchPadEnabled = on ? 1 : 0;
  // Laid out once only, because TouchPad_Layout also clears the pressed flags.
  if (TouchPadEnabled && !TouchPadLaidOut) TouchPad_Layout();
}

void TouchPad_Layout() {
  for (int i = 0; i < TOUCH_BUTTONS; ++i) {
    TouchButton& b = TouchButtons[i];
    const ButtonRect& r = kLayout[i];
    b.pressed = 0;
    b.left = r.left;
    b.top = r.top;
    b.right = r.right;
    b.bottom = r.bottom;
    // Clockwise from the top left, so the four corners make a polygon of two triangles.
    b.quad[0] = Corner(r.left, r.top);
    b.quad[1] = Corner(r.right, r.top);
    b.quad[2] = Corner(r.right, r.bottom);
    b.quad[3] = Corner(r.left, r.bottom);
  }
  TouchPadLaidOut = 1;
}

LRESULT TouchPad_OnMouse(HWND, UINT msg, WPARAM, LPARAM lParam) {
  bool mouse = msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK;
  if (!mouse || !TouchPadEnabled) return 1;
  // The cast keeps the sign: 0xFFFF is -1, left of the window, not 65535.
  int32_t x = static_cast<int16_t>(lParam & 0xFFFF);
  int32_t y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
  // The down bit, not "pressed since the last call": that bit is consumed by
  // the first reader and would let a held button flicker off.
  bool touching = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
  for (TouchButton& b : TouchButtons) {
    // The edges themselves are outside: the first button takes x 491..567. The rectangles do not
    // overlap, so one point holds at most one button.
    bool inside = x > b.left && x < b.right && y > b.top && y < b.bottom;
    b.pressed = (inside && touching) ? 1 : 0;
  }
  return 0;
}

void TouchPad_GetButtons(uint8_t* a, uint8_t* b, uint8_t* c, uint8_t* d) {
  if (a) *a = TouchButtons[0].pressed;
  if (b) *b = TouchButtons[1].pressed;
  if (c) *c = TouchButtons[2].pressed;
  if (d) *d = TouchButtons[3].pressed;
}

void TouchPad_Draw(IDirect3DDevice8* device) {
  if (!device || !TouchPadEnabled) return;
  for (TouchButton& b : TouchButtons) {
    // With nothing pressed no device state is touched; otherwise the states set below stay set
    // after the call.
    if (!b.pressed) continue;
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, 7);
    device->SetVertexShader(D3DFVF_TL_COLOUR);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);  // additive
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetTexture(0, nullptr);
    device->DrawFixedPrimitiveUP(D3DPT_POLYGON_PPC, 2, b.quad);
  }
}

void TouchPad_Clear() {
  for (TouchButton& b : TouchButtons) b.pressed = 0;
}

void TouchPad_ResetForTest() {
  for (TouchButton& b : TouchButtons) b = TouchButton{};
  TouchPadEnabled = 0;
  TouchPadLaidOut = 0;
}
