/*
 * Keeps windows, classes and one message queue in process-wide lists and answers the Windows calls
 * from them, with an SDL window behind a record only when a display is usable. A class must be
 * registered before a window can be created from it, because creation copies the class's procedure
 * into the window. SDL events become messages when PeekMessageW runs, posted messages join the
 * same queue, and DispatchMessageW hands a message to its window's procedure. The reported screen
 * size follows from the portrait setting and the current orientation. Nothing here is locked, so
 * calls must not overlap from several threads.
 */
#include "pc/platform/window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>

#include "pc/debug.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/keys.h"

// Lives inside its WinWindow, so an HDC is valid only as long as that window is.
struct WinDC {
  void* nativeDisplay = nullptr;
};

// The address of this record is the HWND. It is held by unique_ptr, so the handle stays valid when
// g_windows grows.
struct WinWindow {
  WNDPROC proc = nullptr;
  std::u16string title;
  int32_t width = 0, height = 0;
  SDL_Window* sdl = nullptr;
  uintptr_t nativeWindow = 0;
  WinDC dc;
  bool visible = false;
};

namespace {
struct ClassEntry {
  std::u16string name;
  WNDPROC proc;
};

std::vector<ClassEntry> g_classes;
std::vector<std::unique_ptr<WinWindow>> g_windows;
std::deque<MSG> g_queue;
// Empty means Host_Options().portrait decides; a set value wins over the option, even when it is
// false.
std::optional<bool> g_portraitSeam;
uint32_t g_orientation = DMDO_0;
std::vector<std::pair<uint32_t, uint32_t>> g_orientationLog;
std::vector<uint32_t> g_fullScreenLog;
std::vector<std::string> g_debugOut;
int g_defProcCount = 0;
bool g_sdlVideo = false;
int g_hasDisplay = -1;  // unknown until first asked
// Remembered between events so that mouse-move messages can carry MK_LBUTTON during a drag.
bool g_mouseDown = false;

std::string ToUtf8(const char16_t* s) {
  std::string out;
  if (!s) return out;
  for (; *s; ++s) {
    uint32_t c = *s;
    // A surrogate pair joins into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
    // 0x1F600. Reading s[1] stays in bounds because at worst it is the terminator.
    if (c >= 0xD800 && c < 0xDC00 && s[1] >= 0xDC00 && s[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[1] - 0xDC00);
      ++s;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two bytes hold 11 bits: U+00E9 gives C3 A9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool PortraitDevice() { return g_portraitSeam ? *g_portraitSeam : Host_Options().portrait; }

// Only quarter turns exchange width and height; DMDO_180 leaves them as they are.
bool Rotated() { return g_orientation == DMDO_90 || g_orientation == DMDO_270; }

// Compares addresses without reading through hwnd, so a null or outdated handle simply gives null.
WinWindow* Find(HWND hwnd) {
  for (auto& w : g_windows)
    if (w.get() == hwnd) return w.get();
  return nullptr;
}

bool StartSdlVideo() {
  if (g_sdlVideo) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  g_sdlVideo = true;
  return true;
}

// Packs y into the high 16 bits and x into the low ones: (100, 50) gives 0x00320064. The masks
// keep a negative x from spilling into y.
LPARAM PointParam(int32_t x, int32_t y) {
  return static_cast<LPARAM>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}

// An id that matches no window falls back to the oldest one; the answer is null only when there
// are no windows.
HWND MainOf(uint32_t sdlId) {
  for (auto& w : g_windows)
    if (w->sdl && SDL_GetWindowID(w->sdl) == sdlId) return w.get();
  return g_windows.empty() ? nullptr : g_windows.front().get();
}

// SDL's events become the window messages the game's window procedure knows.
void PumpSdl() {
  if (!g_sdlVideo && SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // The key module sees each event first, including those dropped below without a message.
    Keys_OnSdlEvent(&e);
    MSG m{};
    switch (e.type) {
      case SDL_QUIT:
        m.hwnd = g_windows.empty() ? nullptr : g_windows.front().get();
        m.message = WM_CLOSE;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          m.hwnd = MainOf(e.window.windowID);
          m.message = WM_CLOSE;
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          m.hwnd = MainOf(e.window.windowID);
          m.message = WM_PAINT;
        } else {
          // Continues the polling loop, not the switch, so the event queues nothing.
          continue;
        }
        break;
      case SDL_MOUSEMOTION:
        m.hwnd = MainOf(e.motion.windowID);
        m.message = WM_MOUSEMOVE;
        m.wParam = g_mouseDown ? static_cast<WPARAM>(MK_LBUTTON) : 0;
        m.lParam = PointParam(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) continue;
        // Must be set before the message and wParam are chosen, since both are derived from it.
        g_mouseDown = e.type == SDL_MOUSEBUTTONDOWN;
        m.hwnd = MainOf(e.button.windowID);
        m.message = g_mouseDown ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        m.wParam = g_mouseDown ? static_cast<WPARAM>(MK_LBUTTON) : 0;
        m.lParam = PointParam(e.button.x, e.button.y);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        m.hwnd = MainOf(e.key.windowID);
        m.message = e.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP;
        m.wParam = static_cast<WPARAM>(e.key.keysym.sym);
        break;
      default:
        continue;
    }
    m.time = SDL_GetTicks();
    g_queue.push_back(m);
  }
}
}  // namespace

bool Window_HasDisplay() {
  if (g_hasDisplay < 0) {
    const char* disp = std::getenv("DISPLAY");
    const char* drv = std::getenv("SDL_VIDEODRIVER");
    bool ok = !Host_Options().headless && disp && *disp && !(drv && *drv && std::strcmp(drv, "x11") != 0);
    // SDL may settle on another driver, so the one actually running is checked. Video has to start
    // first, because SDL has no driver name to compare before that.
    if (ok) ok = StartSdlVideo() && std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
    g_hasDisplay = ok ? 1 : 0;
  }
  return g_hasDisplay == 1;
}

// Answers 0 for missing data or a name already taken. The first class gets 0xC001, as the count is
// read after the push; windows are created by class name, not by this number.
ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
  std::u16string name(wc->lpszClassName);
  for (size_t i = 0; i < g_classes.size(); ++i)
    if (g_classes[i].name == name) return 0;  // already registered
  g_classes.push_back({name, wc->lpfnWndProc});
  return static_cast<ATOM>(0xC000 + g_classes.size());
}

// The record joins g_windows only at the end, so a failed SDL window leaves nothing behind. The
// window procedure is not called during creation.
HWND CreateWindowExW(uint32_t, const char16_t* className, const char16_t* title, uint32_t style, int32_t x,
                     int32_t y, int32_t w, int32_t h, HWND, void*, HINSTANCE, void*) {
  if (!className) return nullptr;
  WNDPROC proc = nullptr;
  for (auto& c : g_classes)
    if (c.name == className) proc = c.proc;
  if (!proc) return nullptr;
  auto win = std::make_unique<WinWindow>();
  win->proc = proc;
  win->title = title ? title : u"";
  win->width = w;
  win->height = h;
  if (Window_HasDisplay()) {
    uint32_t flags = (style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    win->sdl = SDL_CreateWindow(ToUtf8(title).c_str(), x, y, w, h, flags);
    if (!win->sdl) return nullptr;
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks the version field, so it must be filled in beforehand.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(win->sdl, &info) && info.subsystem == SDL_SYSWM_X11) {
      win->nativeWindow = static_cast<uintptr_t>(info.info.x11.window);
      win->dc.nativeDisplay = info.info.x11.display;
    }
  }
  win->visible = (style & WS_VISIBLE) != 0;
  // Taken before the move, which leaves win empty.
  HWND hwnd = win.get();
  g_windows.push_back(std::move(win));
  return hwnd;
}

// Answers the former visibility, not success. The flag changes even for a window without an SDL
// surface.
int32_t ShowWindow(HWND hwnd, int32_t cmd) {
  WinWindow* w = Find(hwnd);
  if (!w) return 0;
  bool was = w->visible;
  w->visible = cmd != SW_HIDE;
  if (w->sdl) {
    if (w->visible)
      SDL_ShowWindow(w->sdl);
    else
      SDL_HideWindow(w->sdl);
  }
  return was ? 1 : 0;
}

// Calls the procedure directly with WM_PAINT, ahead of anything waiting in the queue.
int32_t UpdateWindow(HWND hwnd) {
  WinWindow* w = Find(hwnd);
  if (!w) return 0;
  if (w->proc) w->proc(hwnd, WM_PAINT, 0, 0);
  return 1;
}

HDC GetDC(HWND hwnd) {
  WinWindow* w = Find(hwnd);
  return w ? &w->dc : nullptr;
}

// The addresses of the static ints serve only as distinct non-null handles.
HGDIOBJ GetStockObject(int32_t which) {
  static int stock[8];
  return (which >= 0 && which < 8) ? &stock[which] : nullptr;
}

// Does nothing with WM_CLOSE, so a window procedure has to act on it itself.
LRESULT DefWindowProcW(HWND, UINT, WPARAM, LPARAM) {
  ++g_defProcCount;
  return 0;
}

// Takes the oldest match. A null hwnd accepts every window and a range of 0 to 0 every message; a
// given hwnd passes over WM_QUIT, which is posted with none.
int32_t PeekMessageW(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  if (!msg) return 0;
  PumpSdl();
  for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
    if (hwnd && it->hwnd != hwnd) continue;
    if ((first || last) && (it->message < first || it->message > last)) continue;
    *msg = *it;
    // Erasing invalidates the iterator, so the loop must be left at once.
    if (remove & PM_REMOVE) g_queue.erase(it);
    return 1;
  }
  return 0;
}

int32_t TranslateMessage(const MSG*) { return 0; }

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  WinWindow* w = Find(msg->hwnd);
  if (!w || !w->proc) return 0;  // thread messages (WM_QUIT) reach no window
  return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

int32_t TranslateAcceleratorW(HWND, void*, MSG*) { return 0; }

int32_t PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !Find(hwnd)) return 0;
  MSG m{};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  g_queue.push_back(m);
  return 1;
}

// The quit message queues behind those already waiting, so an unfiltered reader handles them
// first.
void PostQuitMessage(int32_t code) { PostMessageW(nullptr, WM_QUIT, static_cast<WPARAM>(code), 0); }

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  HDC dc = GetDC(hwnd);
  if (ps) {
    *ps = PAINTSTRUCT{};
    ps->hdc = dc;
  }
  return dc;
}

int32_t EndPaint(HWND, const PAINTSTRUCT*) { return 1; }

// A portrait device swaps to 480 x 640, and a quarter turn swaps that back to 640 x 480.
int32_t GetSystemMetrics(int32_t index) {
  int32_t w = 640, h = 480;
  if (PortraitDevice()) std::swap(w, h);
  if (Rotated()) std::swap(w, h);
  if (index == SM_CXSCREEN) return w;
  if (index == SM_CYSCREEN) return h;
  return 0;
}

int32_t ChangeDisplaySettingsEx(const char16_t*, DEVMODEW* mode, HWND, uint32_t flags, void*) {
  if (!mode || mode->dmSize != sizeof(DEVMODEW)) return DISP_CHANGE_BADMODE;
  if (!(mode->dmFields & DM_DISPLAYORIENTATION)) return DISP_CHANGE_SUCCESSFUL;
  if (flags & CDS_TEST) {
    mode->dmDisplayOrientation = g_orientation;
    return DISP_CHANGE_SUCCESSFUL;
  }
  uint32_t o = mode->dmDisplayOrientation;
  // The orientation values are 0, 1, 2 and 4, so 3 is refused.
  if (o != DMDO_0 && o != DMDO_90 && o != DMDO_180 && o != DMDO_270) return DISP_CHANGE_BADMODE;
  g_orientation = o;
  // Setting the orientation already in force is logged as well.
  g_orientationLog.emplace_back(o, flags);
  return DISP_CHANGE_SUCCESSFUL;
}

int32_t SHFullScreen(HWND hwnd, uint32_t state) {
  if (!Find(hwnd)) return 0;
  g_fullScreenLog.push_back(state);
  return 1;
}

void OutputDebugStringW(const char16_t* text) {
  std::string s = ToUtf8(text);
  g_debugOut.push_back(s);
  // Passed as an argument, so percent signs in the text are not read as a format.
  Debug_Printf("%s", s.c_str());
}

uintptr_t Window_NativeWindow(HWND hwnd) {
  WinWindow* w = Find(hwnd);
  return w ? w->nativeWindow : 0;
}

void* Window_NativeDisplay(HDC dc) { return dc ? dc->nativeDisplay : nullptr; }

void Window_SetPortraitDevice(bool portrait) { g_portraitSeam = portrait; }
uint32_t Window_CurrentOrientation() { return g_orientation; }
const std::vector<std::pair<uint32_t, uint32_t>>& Window_OrientationLog() { return g_orientationLog; }
const std::vector<uint32_t>& Window_FullScreenLog() { return g_fullScreenLog; }
const std::vector<std::string>& Window_DebugOutput() { return g_debugOut; }
int Window_DefProcCount() { return g_defProcCount; }

// Every HWND and HDC handed out before is invalid afterwards. The cached display answer and SDL's
// video state stay. SDL windows are destroyed first because dropping a record does not do it.
void Window_ResetForTest() {
  for (auto& w : g_windows)
    if (w->sdl) SDL_DestroyWindow(w->sdl);
  g_windows.clear();
  g_classes.clear();
  g_queue.clear();
  g_orientation = DMDO_0;
  g_orientationLog.clear();
  g_fullScreenLog.clear();
  g_debugOut.clear();
  g_defProcCount = 0;
  g_mouseDown = false;
  g_portraitSeam.reset();
}
