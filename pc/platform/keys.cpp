/*
 * Turns SDL keyboard, mouse and controller events into a table of held virtual-key codes that the
 * game polls. Each event is given a source id; g_heldSources remembers which code that source
 * holds and g_holders counts the sources per code, and SourceDown, SourceUp and ReleaseAll change
 * both together. A press also sets a flag that lasts until the next poll, so a tap that begins and
 * ends between two polls is still seen. No lock guards this state, so events and polls belong on
 * one thread.
 */
#include "pc/platform/keys.h"

#include <SDL2/SDL.h>

#include <map>

namespace {

constexpr int kCodes = 256;
// As an int16_t this is -32768, so a caller may test bit 15 or just the sign.
constexpr int16_t kDownBit = static_cast<int16_t>(0x8000);
// Half of an axis's travel of about 32768 either way.
constexpr int32_t kStickThreshold = 16384;

// Several sources (two keys, a key and a controller button) may hold one
// code; the code is down while any of them is.
uint16_t g_holders[kCodes];
bool g_pressedSince[kCodes];
// Source id to the code it took when pressed; a release gives back that code without mapping the
// key again.
std::map<uint64_t, int32_t> g_heldSources;
std::map<int32_t, SDL_GameController*> g_controllers;
bool g_controllerTried = false;
int g_gxOpen = 0, g_gxClose = 0;
HWND g_capture = nullptr;
POINT g_cursor{0, 0};

enum : uint64_t { SRC_KEY = 1, SRC_MOUSE = 2, SRC_PAD_BUTTON = 3, SRC_PAD_AXIS = 4 };

// Item in bits 0 to 7, instance in bits 8 to 39, kind from bit 40; ReleaseAll unpacks the same
// layout. Button 3 of controller 2 gives 3 << 40 | 0x203.
uint64_t Source(uint64_t kind, uint32_t instance, uint32_t item) {
  return kind << 40 | static_cast<uint64_t>(instance) << 8 | (item & 0xFF);
}

void Hold(int32_t code) {
  if (code <= 0 || code >= kCodes) return;
  // Only the step from no holder to one is a new press; a second source joining a held code does
  // not set the flag.
  if (g_holders[code]++ == 0) g_pressedSince[code] = true;
}

void Unhold(int32_t code) {
  if (code <= 0 || code >= kCodes || g_holders[code] == 0) return;
  --g_holders[code];
}

// A source holds at most one code. An unmapped code is turned away before the map is touched, and
// a different code from the same source gives up the old hold first.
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
  // Releases without a recorded press are normal: the key may have no mapping, or ReleaseAll may
  // have dropped it already. Ignoring them keeps the count from falling twice.
  if (it == g_heldSources.end()) return;
  Unhold(it->second);
  g_heldSources.erase(it);
}

// Without controllersOnly every source goes and the instance is ignored. Pressed flags stay set,
// so a press just before the release is still reported once.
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
  // Each direction is a source of its own: axis 0 uses items 0 and 1, axis 1 uses items 2 and 3.
  uint64_t neg = Source(SRC_PAD_AXIS, instance, axis * 2);
  uint64_t pos = Source(SRC_PAD_AXIS, instance, axis * 2 + 1);
  // From -16384 to 16384 inclusive both directions are released. Motion events repeat freely,
  // because SourceDown ignores a code already held and SourceUp an unknown source.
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
  // Set before the attempt, so a failed start is not tried again on every event.
  g_controllerTried = true;
  // Controllers already plugged in announce themselves as added devices.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace

int32_t Keys_CodeForScancode(int32_t sc) {
  // The handheld's application buttons on a row of letter keys, its Record
  // button (pause) on Escape.
  switch (sc) {
    // These letters have to be matched before the A to Z range below, which would return them as
    // plain letters.
    case SDL_SCANCODE_Q: return VK_APP1;
    case SDL_SCANCODE_W: return VK_APP2;
    case SDL_SCANCODE_E: return VK_APP3;
    case SDL_SCANCODE_R: return VK_APP4;
    case SDL_SCANCODE_ESCAPE: return VK_APP5;
    case SDL_SCANCODE_T: return VK_APP6;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_BACKSPACE: return 0x08;
    case SDL_SCANCODE_TAB: return 0x09;
    case SDL_SCANCODE_SPACE: return 0x20;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return 0x10;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return 0x11;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return 0x12;
    default: break;
  }
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  // SDL numbers the digit row 1 to 9 and then 0, so 0 needs its own test.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return 0x70 + (sc - SDL_SCANCODE_F1);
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
  // Repeated on each event until SDL video is running; after that the flag makes it return at
  // once.
  StartControllers();
  switch (e->type) {
    case SDL_KEYDOWN:
      // The scancode goes into the instance field because it can exceed 255 and the item field
      // keeps eight bits. W, scancode 26, gives 1 << 40 | 0x1A00.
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
      // For an added device, which is a device index. Later events carry the instance id instead,
      // so that is read from the opened controller and used as the map key.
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
      // Released before the close, so unplugging a controller with a button held cannot leave its
      // code down.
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
      // SDL reports up as negative on the vertical axis, hence VK_UP as the negative code below.
      // Other axes are ignored.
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
  // The flag is cleared by reading: a key held across two polls gives 0x8001 and then 0x8000, a
  // finished tap gives 1 and then 0.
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

// Open controllers and g_controllerTried are kept, so controllers go on working after a reset.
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
