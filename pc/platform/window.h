// Window, message queue and display orientation stand-ins over SDL2.
// With a display (DISPLAY set, no --headless) a window is an SDL window whose
// native X11 handles EGL draws into; without one it is a record only and the
// device draws into an offscreen surface. The physical screen is 640 x 480
// landscape unless a test (or --portrait) makes it a portrait device.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct WinWindow;
struct WinDC;
using HWND = WinWindow*;
using HDC = WinDC*;
using HINSTANCE = void*;
using HBRUSH = void*;
using HGDIOBJ = void*;
using ATOM = uint16_t;
using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct POINT {
  int32_t x, y;
};
struct RECT {
  int32_t left, top, right, bottom;
};

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int32_t cbClsExtra, cbWndExtra;
  HINSTANCE hInstance;
  void* hIcon;
  void* hCursor;
  HBRUSH hbrBackground;
  const char16_t* lpszMenuName;
  const char16_t* lpszClassName;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  uint32_t time;
  POINT pt;
};

struct PAINTSTRUCT {
  HDC hdc;
  int32_t fErase;
  RECT rcPaint;
};

// The display-settings record: only size, field mask and orientation are read.
struct DEVMODEW {
  uint16_t dmSize;
  uint16_t dmDriverExtra;
  uint32_t dmFields;
  uint32_t dmDisplayOrientation;
  uint8_t reserved[180];
};
static_assert(sizeof(DEVMODEW) == 192);

enum : UINT {
  WM_DESTROY = 0x0002,
  WM_SIZE = 0x0005,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_MBUTTONUP = 0x0208,
  WM_MBUTTONDBLCLK = 0x0209,
};
enum : uint32_t {
  CS_VREDRAW = 0x0001,
  CS_HREDRAW = 0x0002,
  WS_VISIBLE = 0x10000000,
  SW_HIDE = 0,
  SW_SHOW = 5,
  BLACK_BRUSH = 4,
  SM_CXSCREEN = 0,
  SM_CYSCREEN = 1,
  PM_NOREMOVE = 0,
  PM_REMOVE = 1,
  MK_LBUTTON = 1,
  DM_DISPLAYORIENTATION = 0x00800000,
  DMDO_0 = 0,
  DMDO_90 = 1,
  DMDO_180 = 2,
  DMDO_270 = 4,
  CDS_TEST = 0x00000002,
  CDS_RESET = 0x40000000,
  SHFS_SHOWTASKBAR = 0x01,
  SHFS_HIDETASKBAR = 0x02,
  SHFS_SHOWSIPBUTTON = 0x04,
  SHFS_HIDESIPBUTTON = 0x08,
  SHFS_SHOWSTARTICON = 0x10,
  SHFS_HIDESTARTICON = 0x20,
};
enum : int32_t { DISP_CHANGE_SUCCESSFUL = 0, DISP_CHANGE_BADMODE = -2 };

ATOM RegisterClassW(const WNDCLASSW* wc);
HWND CreateWindowExW(uint32_t exStyle, const char16_t* className, const char16_t* title, uint32_t style,
                     int32_t x, int32_t y, int32_t w, int32_t h, HWND parent, void* menu,
                     HINSTANCE instance, void* param);
int32_t ShowWindow(HWND hwnd, int32_t cmd);
int32_t UpdateWindow(HWND hwnd);
HDC GetDC(HWND hwnd);
HGDIOBJ GetStockObject(int32_t which);
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
int32_t PeekMessageW(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
int32_t TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
int32_t TranslateAcceleratorW(HWND hwnd, void* table, MSG* msg);
int32_t PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int32_t code);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
int32_t EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
int32_t GetSystemMetrics(int32_t index);
// CDS_TEST fills in the current orientation instead of changing it.
int32_t ChangeDisplaySettingsEx(const char16_t* device, DEVMODEW* mode, HWND hwnd, uint32_t flags, void* param);
int32_t SHFullScreen(HWND hwnd, uint32_t state);
void OutputDebugStringW(const char16_t* text);

// Native handles for EGL: the X11 window and display, 0 for a window
// without a display.
uintptr_t Window_NativeWindow(HWND hwnd);
void* Window_NativeDisplay(HDC dc);
// True when windows get a real on-screen surface (DISPLAY set, not headless,
// SDL's X11 video driver usable).
bool Window_HasDisplay();

// Test seams.
void Window_SetPortraitDevice(bool portrait);  // default: Host_Options().portrait
uint32_t Window_CurrentOrientation();
// Every orientation change as (orientation, flags), oldest first.
const std::vector<std::pair<uint32_t, uint32_t>>& Window_OrientationLog();
const std::vector<uint32_t>& Window_FullScreenLog();
const std::vector<std::string>& Window_DebugOutput();
int Window_DefProcCount();
// Drops every window, class and queued message and resets the display to
// DMDO_0 and the logs.
void Window_ResetForTest();
