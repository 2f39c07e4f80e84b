// The main window and its EGL objects: display set-up, window class, window
// and surface creation, the window procedure, and EGL teardown and rebuild.
#pragma once
#include <cstdint>

#include "pc/device/d3d.h"
#include "pc/platform/window.h"

// Kept by the host's main routine.
extern HINSTANCE AppInstance;
extern int32_t AppShowCommand;
extern HWND MainWindow;
// EGL handles (EGLDisplay, EGLConfig, EGLContext, EGLSurface).
extern void* EglDisplay;
extern void* EglConfig;
extern void* EglContext;
extern void* EglSurface;
extern int32_t EglMajor, EglMinor;
extern uint32_t LandscapeAtStart;
extern int32_t OrientationToRestore;
extern uint32_t ScreenWidth, ScreenHeight;
extern uint32_t ScreenWidthFixed, ScreenHeightFixed;
extern IDirect3D8* D3DFactory;
extern IDirect3DDevice8* D3DDevice;
// Power-of-two required, square required, max width, max height, min width, min height.
extern uint32_t TextureLimits[6];

void Win_SetupDisplay();
int32_t App_InitInstance(void** contextSlot);
ATOM App_RegisterWindowClass(HINSTANCE instance);
int32_t App_CreateWindowAndSurface(HINSTANCE instance, int32_t showCommand, void** contextSlot);
LRESULT App_WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void* Egl_ChooseConfig();
int32_t Egl_Recreate(void** contextSlot);
void Egl_Release();
void Egl_Shutdown();
uint32_t Egl_SwapBuffers();
// True when EGL draws into an offscreen pbuffer (no display, or --headless).
bool Egl_IsOffscreen();
// Sets the display orientation again after another program had the screen:
// the orientation found at start, then the landscape one the game runs in.
void Egl_ReassertOrientation();

// WM_CLOSE is handed to this hook (the host's main routine decides whether
// the teardown may run); without one the message is only swallowed.
using WinCloseHook = void (*)();
void App_SetCloseHook(WinCloseHook hook);

// Tests: drops the window, EGL and the device globals (no GL calls when EGL is
// already gone) so that each test starts from a fresh program state.
void WinGl_ResetForTest();
// Tests: the next EGL set-up (creation or rebuild) fails at this step, as if
// its call had failed.
enum : int {
  WINGL_EGL_STEP_NONE = 0,
  WINGL_EGL_STEP_DISPLAY,
  WINGL_EGL_STEP_INITIALISE,
  WINGL_EGL_STEP_CONFIG,
  WINGL_EGL_STEP_CONTEXT,
  WINGL_EGL_STEP_SURFACE,
  WINGL_EGL_STEP_MAKE_CURRENT,
};
void WinGl_FailEglStepForTest(int step);
// Tests: the next EGL set-up behaves as if the display had no fences.
void WinGl_NoFenceForTest(bool on);
