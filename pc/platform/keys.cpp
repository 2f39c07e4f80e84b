#include "pc/platform/keys.h"

#include <SDL2/SDL.h>

#include <map>

namespace {

constexpr int kCodes = 256;
constexpr int16_t kDownBit = static_cast<int16_t>(0x8000);
constexpr int32_t kStickThreshold = 16384;

// Several sources (two keys, a key and a controller button) may hold one
// code; the code is down while any of them is.
uint16_t g_holders[kCodes];
bool g_pressedSince[kCodes];
std::map<uint64_t, int32_t> g_heldSources;
std::map<int32_t, SDL_GameController*> g_controllers;
bool g_controllerTried = false;
int g_gxOpen = 0, g_gxClose = 0;
HWND g_capture = nullptr;
POINT g_cursor{0, 0};

enum : uint64_t { SRC_KEY = 1, SRC_MOUSE = 2, SRC_PAD_BUTTON = 3, SRC_PAD_AXIS = 4 };

uint64_t Source(uint64_t kind, uint32_t instance, uint32_t item) {
  return kind << 40 | static_cast<uint64_t>(instance) << 8 | (item & 0xFF);
}

void Hold(int32_t code) {
  if (code <= 0 || code >= kCodes) return;
  if (g_holders[code]++ == 0) g_pressedSince[code] = true;
}

void Unhold(int32_t code) {
  if (code <= 0 || code >= kCodes || g_holders[code] == 0) return;
  --g_holders[code];
}

void SourceDown(uint64_t source, int32_t code) {
  if (code <= 0 || code >= kCodes) return;
  auto it = g_heldSources.find(source);
  if (it != g_heldSources.end()) {
    if (it->second == code) return;  // key repeat
    Unhold(it->second);
    it->second = code;
  } else {
    g_heldSources.emplace(source, code);
  }
  Hold(code);
}

void SourceUp(uint64_t source) {
  auto it = g_heldSources.find(source);
  if (it == g_heldSources.end()) return;
  Unhold(it->second);
  g_heldSources.erase(it);
}

void ReleaseAll(bool controllersOnly, uint32_t instance) {
  for (auto it = g_heldSources.begin(); it != g_heldSources.end();) {
    uint64_t kind = it->first >> 40;
    bool pad = kind == SRC_PAD_BUTTON || kind == SRC_PAD_AXIS;
    if (!controllersOnly || (pad && ((it->first >> 8) & 0xFFFFFFFFu) == instance)) {
      Unhold(it->second);
      it = g_heldSources.erase(it);
    } else {
      ++it;
    }
  }
}

// One stick axis as two direction keys.
void StickAxis(uint32_t instance, uint32_t axis, int32_t value, int32_t negCode, int32_t posCode) {
  uint64_t neg = Source(SRC_PAD_AXIS, instance, axis * 2);
  uint64_t pos = Source(SRC_PAD_AXIS, instance, axis * 2 + 1);
  if (value < -kStickThreshold)
    SourceDown(neg, negCode);
  else
    SourceUp(neg);
  if (value > kStickThreshold)
    SourceDown(pos, posCode);
  else
    SourceUp(pos);
}

void StartControllers() {
  // Only beside the window's own SDL video (tests feed events without it).
  if (g_controllerTried || !SDL_WasInit(SDL_INIT_VIDEO)) return;
  g_controllerTried = true;
  // Controllers already plugged in announce themselves as added devices.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace

namespace {

// Desktop keys by SDL scancode. A key whose name the game's key-name table
// holds gives the code of that name (so the names in the configuration and
// the characters of text entry follow); the handheld's own keys keep their
// codes: Enter 13, the direction pad 37-40, the application buttons
// 193-198. Where a desktop key's code is taken by one of those (Escape at
// code 1, the stylus; K, L, semicolon and apostrophe at 37-40; the equals
// key at 13) the key stands in for an application button or gives nothing.
struct ScanCode {
  int32_t scancode;
  int32_t code;
};
constexpr ScanCode kDesktopKeys[] = {
    // The handheld's keys.
    {SDL_SCANCODE_RETURN, 13},    {SDL_SCANCODE_LEFT, 37},       {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_RIGHT, 39},     {SDL_SCANCODE_DOWN, 40},       {SDL_SCANCODE_K, 193},
    {SDL_SCANCODE_L, 194},        {SDL_SCANCODE_SEMICOLON, 195}, {SDL_SCANCODE_HOME, 196},
    {SDL_SCANCODE_ESCAPE, 197},   {SDL_SCANCODE_PAUSE, 197},     {SDL_SCANCODE_APOSTROPHE, 198},
    // Keys with a name of their own.
    {SDL_SCANCODE_1, 2},          {SDL_SCANCODE_2, 3},           {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},          {SDL_SCANCODE_5, 6},           {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},          {SDL_SCANCODE_8, 9},           {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},         {SDL_SCANCODE_MINUS, 12},      {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},       {SDL_SCANCODE_Q, 16},          {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18},         {SDL_SCANCODE_R, 19},          {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},         {SDL_SCANCODE_U, 22},          {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},         {SDL_SCANCODE_P, 25},          {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27}, {SDL_SCANCODE_LCTRL, 29},   {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},         {SDL_SCANCODE_D, 32},          {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},         {SDL_SCANCODE_H, 35},          {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_GRAVE, 41},     {SDL_SCANCODE_LSHIFT, 42},     {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_Z, 44},         {SDL_SCANCODE_X, 45},          {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},         {SDL_SCANCODE_B, 48},          {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},         {SDL_SCANCODE_COMMA, 51},      {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},     {SDL_SCANCODE_RSHIFT, 54},     {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},      {SDL_SCANCODE_SPACE, 57},      {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},        {SDL_SCANCODE_F2, 60},         {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},        {SDL_SCANCODE_F5, 63},         {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},        {SDL_SCANCODE_F8, 66},         {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},       {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71},      {SDL_SCANCODE_KP_8, 72},       {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},  {SDL_SCANCODE_KP_4, 75},       {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},      {SDL_SCANCODE_KP_PLUS, 78},    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},      {SDL_SCANCODE_KP_3, 81},       {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83}, {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},       {SDL_SCANCODE_F13, 100},       {SDL_SCANCODE_KP_EQUALS, 141},
    {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},     {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_RALT, 184},   {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_END, 207},      {SDL_SCANCODE_PAGEDOWN, 209},  {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},   {SDL_SCANCODE_LGUI, 219},      {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221},
};

}  // namespace

int32_t Keys_CodeForScancode(int32_t sc) {
  for (const ScanCode& k : kDesktopKeys)
    if (k.scancode == sc) return k.code;
  return 0;
}

int32_t Keys_CodeForControllerButton(int32_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return VK_RETURN;
    case SDL_CONTROLLER_BUTTON_B: return VK_APP2;
    case SDL_CONTROLLER_BUTTON_X: return VK_APP1;
    case SDL_CONTROLLER_BUTTON_Y: return VK_APP4;
    case SDL_CONTROLLER_BUTTON_BACK: return VK_APP3;
    case SDL_CONTROLLER_BUTTON_START: return VK_APP5;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return VK_APP6;
    // The handheld's soft keys A to C: push, grab and grind in a level.
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return VK_SOFTA;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return VK_SOFTB;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return VK_SOFTC;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return VK_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return VK_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return VK_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return VK_RIGHT;
    default: return 0;
  }
}

void Keys_OnSdlEvent(const SDL_Event* e) {
  if (!e) return;
  StartControllers();
  switch (e->type) {
    case SDL_KEYDOWN:
      SourceDown(Source(SRC_KEY, 0, 0) | static_cast<uint32_t>(e->key.keysym.scancode) << 8,
                 Keys_CodeForScancode(e->key.keysym.scancode));
      break;
    case SDL_KEYUP:
      SourceUp(Source(SRC_KEY, 0, 0) | static_cast<uint32_t>(e->key.keysym.scancode) << 8);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e->button.button != SDL_BUTTON_LEFT) break;
      if (e->type == SDL_MOUSEBUTTONDOWN)
        SourceDown(Source(SRC_MOUSE, 0, 0), VK_LBUTTON);
      else
        SourceUp(Source(SRC_MOUSE, 0, 0));
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* c = SDL_GameControllerOpen(e->cdevice.which)) {
        int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        if (g_controllers.count(id))
          SDL_GameControllerClose(c);  // already open: the open only added a reference
        else
          g_controllers[id] = c;
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      int32_t id = e->cdevice.which;
      ReleaseAll(true, static_cast<uint32_t>(id));
      auto it = g_controllers.find(id);
      if (it != g_controllers.end()) {
        SDL_GameControllerClose(it->second);
        g_controllers.erase(it);
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      uint64_t src = Source(SRC_PAD_BUTTON, static_cast<uint32_t>(e->cbutton.which), e->cbutton.button);
      if (e->type == SDL_CONTROLLERBUTTONDOWN)
        SourceDown(src, Keys_CodeForControllerButton(e->cbutton.button));
      else
        SourceUp(src);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      uint32_t id = static_cast<uint32_t>(e->caxis.which);
      if (e->caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        StickAxis(id, 0, e->caxis.value, VK_LEFT, VK_RIGHT);
      else if (e->caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        StickAxis(id, 1, e->caxis.value, VK_UP, VK_DOWN);
      break;
    }
    case SDL_WINDOWEVENT:
      // Releases go to the window that has the focus: nothing may stay held.
      if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll(false, 0);
      break;
    default:
      break;
  }
}

int16_t GetAsyncKeyState(int32_t code) {
  if (code <= 0 || code >= kCodes) return 0;
  int16_t r = g_holders[code] ? kDownBit : 0;
  if (g_pressedSince[code]) r = static_cast<int16_t>(r | 1);
  g_pressedSince[code] = false;
  return r;
}

int32_t GXOpenInput() {
  ++g_gxOpen;
  return 1;
}

int32_t GXCloseInput() {
  ++g_gxClose;
  return 1;
}

HWND SetCapture(HWND hwnd) {
  HWND was = g_capture;
  g_capture = hwnd;
  return was;
}

int32_t ReleaseCapture() {
  g_capture = nullptr;
  return 1;
}

int32_t SetCursorPos(int32_t x, int32_t y) {
  g_cursor = POINT{x, y};
  return 1;
}

void Keys_SetDown(int32_t code, bool down) {
  if (down)
    SourceDown(Source(0, 0, 0) | static_cast<uint64_t>(code & 0xFF) << 8, code);
  else
    SourceUp(Source(0, 0, 0) | static_cast<uint64_t>(code & 0xFF) << 8);
}

bool Keys_IsDown(int32_t code) { return code > 0 && code < kCodes && g_holders[code] != 0; }
int Keys_GXOpenCalls() { return g_gxOpen; }
int Keys_GXCloseCalls() { return g_gxClose; }
HWND Keys_CaptureWindow() { return g_capture; }
POINT Keys_CursorPos() { return g_cursor; }

void Keys_ResetForTest() {
  for (int i = 0; i < kCodes; ++i) {
    g_holders[i] = 0;
    g_pressedSince[i] = false;
  }
  g_heldSources.clear();
  g_gxOpen = g_gxClose = 0;
  g_capture = nullptr;
  g_cursor = POINT{0, 0};
}
