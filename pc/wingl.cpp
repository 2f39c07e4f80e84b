/*
 * Opens the game's full-screen window, makes an OpenGL ES 1 context for it through EGL, and
 * creates the Direct3D 8 device. App_InitInstance registers the window class, turns a portrait
 * screen to landscape, then creates the window and the EGL objects; Egl_SwapBuffers ends each
 * frame. Egl_Release and Egl_Recreate drop and rebuild the EGL objects around the same window, and
 * Egl_Shutdown drops them and gives the screen back its orientation. The handles are globals
 * shared by all these steps, and g_offscreen, settled when the display is opened, decides the
 * surface type and the pacing of frames.
 */
#include "pc/wingl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/debug.h"
#include "pc/pcinput.h"
#include "pc/touchpad.h"
#include "pc/platform/gl.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/png.h"

HWND MainWindow = nullptr;
void* EglDisplay = EGL_NO_DISPLAY;
void* EglConfig = nullptr;
void* EglContext = EGL_NO_CONTEXT;
void* EglSurface = EGL_NO_SURFACE;
int32_t EglMajor = 0, EglMinor = 0;
uint32_t LandscapeAtStart = 0;
// Set only when the program itself turned the screen; -1 means there is nothing to undo.
int32_t OrientationToRestore = -1;
uint32_t ScreenWidth = 0, ScreenHeight = 0;
// The same sizes with 16 fraction bits: 640 becomes 41943040.
uint32_t ScreenWidthFixed = 0, ScreenHeightFixed = 0;
IDirect3D8* D3DFactory = nullptr;
IDirect3DDevice8* D3DDevice = nullptr;
uint32_t TextureLimits[6] = {};

// The frame clock module owns the host teardown; until it is linked in, a
// failed device creation releases the two objects itself.
void D3D_Shutdown(uint8_t full) __attribute__((weak));

namespace {
const char16_t kTitle[] = u"Zorvane 2";
const char16_t kClassName[] = u"Zorvane2";
const char16_t* g_title = nullptr;
const char16_t* g_className = nullptr;
// True when there is no native window to draw to and a pbuffer stands in. OpenDisplay sets it, so
// it must run before Egl_ChooseConfig and the surface creation, which read it.
bool g_offscreen = false;
uint32_t g_orientationFound = DMDO_0;
WinCloseHook g_closeHook = nullptr;

// Offscreen frames are paced as a swap chain would pace them: before a frame
// is submitted, the one before it has been drawn. Without this llvmpipe
// queues scene after scene and memory grows with the frames in flight.
PFNEGLCREATESYNCKHRPROC g_createSync = nullptr;
PFNEGLCLIENTWAITSYNCKHRPROC g_clientWaitSync = nullptr;
PFNEGLDESTROYSYNCKHRPROC g_destroySync = nullptr;
EGLSyncKHR g_frameFence = EGL_NO_SYNC_KHR;
bool g_noFenceForTest = false;

// Looks the fence calls up afresh for each new display. g_createSync doubles as the switch for the
// whole mechanism: if the extension or one of the three functions is absent it stays null, and
// SubmitOffscreenFrame falls back to finishing each frame.
void FindFenceCalls(EGLDisplay dpy) {
  g_createSync = nullptr;
  g_clientWaitSync = nullptr;
  g_destroySync = nullptr;
  const char* ext = eglQueryString(dpy, EGL_EXTENSIONS);
  if (g_noFenceForTest || !ext || !std::strstr(ext, "EGL_KHR_fence_sync")) return;
  g_createSync = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
  g_clientWaitSync = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
  g_destroySync = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
  if (!g_createSync || !g_clientWaitSync || !g_destroySync) g_createSync = nullptr;
}

void DropFrameFence() {
  // The fence belongs to EglDisplay, so this has to happen before that display is terminated.
  if (g_frameFence != EGL_NO_SYNC_KHR && g_destroySync) g_destroySync(EglDisplay, g_frameFence);
  g_frameFence = EGL_NO_SYNC_KHR;
}

// Waits for the previous frame's fence, then flushes this frame.
void SubmitOffscreenFrame() {
  if (!g_createSync) {
    // No fence: finishing this frame before its swap bounds the queue too.
    Gl_Finish();
    return;
  }
  // There is no fence before the first frame, or when creating the last one failed; the frame then
  // goes out without a wait.
  if (g_frameFence != EGL_NO_SYNC_KHR) {
    GlLog_Mark("eglClientWaitSyncKHR()");
    // The fence was created after the last flush, so it may still sit unsent in the command queue.
    // The flush bit sends it; without that a wait with no time limit might never end.
    g_clientWaitSync(EglDisplay, g_frameFence, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR);
    DropFrameFence();
  }
  Gl_Flush();
}

// Called after the swap, so the fence signals once everything submitted for that frame is done.
// Frame 5 leaves a fence that frame 6 waits on before its own swap.
void PlaceFrameFence() {
  if (!g_createSync) return;
  DropFrameFence();
  GlLog_Mark("eglCreateSyncKHR()");
  g_frameFence = g_createSync(EglDisplay, EGL_SYNC_FENCE_KHR, nullptr);
}

// Only the orientation is named in dmFields, so the other, zeroed members are not taken as
// settings. Returns the DISP_CHANGE code of the call.
int32_t SetOrientation(uint32_t orientation, uint32_t flags) {
  DEVMODEW dm{};
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmFields = DM_DISPLAYORIENTATION;
  dm.dmDisplayOrientation = orientation;
  return ChangeDisplaySettingsEx(nullptr, &dm, nullptr, flags, nullptr);
}

// CDS_TEST leaves the screen as it is. The answer is read back from dm, which starts zeroed, and a
// failed call counts as DMDO_0.
uint32_t QueryOrientation() {
  DEVMODEW dm{};
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmFields = DM_DISPLAYORIENTATION;
  if (ChangeDisplaySettingsEx(nullptr, &dm, nullptr, CDS_TEST, nullptr) != DISP_CHANGE_SUCCESSFUL) return DMDO_0;
  return dm.dmDisplayOrientation;
}

// With a display, the X11 display behind the window's device context; without
// one, Mesa's surfaceless platform and a pbuffer of the screen's size.
EGLDisplay OpenDisplay(HDC dc) {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  void* native = Window_NativeDisplay(dc);
  // Both the native display and the native window are needed; with either one absent the program
  // runs offscreen.
  if (native && Window_NativeWindow(MainWindow)) {
    g_offscreen = false;
    if (getPlatformDisplay) return getPlatformDisplay(EGL_PLATFORM_X11_KHR, native, nullptr);
    return eglGetDisplay(static_cast<EGLNativeDisplayType>(native));
  }
  g_offscreen = true;
  // The surfaceless platform can be reached only through the extension call, so without it
  // creation ends at the display step.
  if (!getPlatformDisplay) return EGL_NO_DISPLAY;
  return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

// Steps shared by creation and rebuild: display, configuration, context,
// surface, current.
// The step the next creation fails (tests), as if its call had failed.
int g_failStep = WINGL_EGL_STEP_NONE;
bool Fails(int step) { return g_failStep == step; }

// Fills the Egl globals step by step and returns 0 at the first failure, leaving what was already
// made in them for DestroyEglObjects to clear. It overwrites the globals without freeing earlier
// objects, so those must be gone before a rebuild. The caller's slot receives the context even if
// the surface or the make-current step then fails.
int32_t CreateEglObjects(void** contextSlot) {
  struct Once {
    // Runs on every return, so a failure requested by a test applies to one creation only.
    ~Once() { g_failStep = WINGL_EGL_STEP_NONE; }
  } once;
  HDC dc = GetDC(MainWindow);
  EGLDisplay dpy = Fails(WINGL_EGL_STEP_DISPLAY) ? EGL_NO_DISPLAY : OpenDisplay(dc);
  // Stored before the configuration is chosen, because Egl_ChooseConfig reads the global.
  EglDisplay = dpy;
  EGLint major = 0, minor = 0;
  if (dpy == EGL_NO_DISPLAY || Fails(WINGL_EGL_STEP_INITIALISE) || !eglInitialize(dpy, &major, &minor)) {
    OutputDebugStringW(u"Unable to initialise egl");
    return 0;
  }
  EglMajor = major;
  EglMinor = minor;
  eglBindAPI(EGL_OPENGL_ES_API);
  EglConfig = Fails(WINGL_EGL_STEP_CONFIG) ? nullptr : Egl_ChooseConfig();
  // Without a configuration no context can be made for it.
  EGLContext ctx = EglConfig && !Fails(WINGL_EGL_STEP_CONTEXT)
                       ? eglCreateContext(dpy, static_cast<EGLConfig>(EglConfig), EGL_NO_CONTEXT, nullptr)
                       : EGL_NO_CONTEXT;
  EglContext = ctx;
  if (contextSlot) *contextSlot = ctx;
  if (ctx == EGL_NO_CONTEXT) {
    OutputDebugStringW(u"Unable to create a context");
    return 0;
  }
  EGLSurface surf;
  if (g_offscreen) {
    const EGLint attrs[] = {EGL_WIDTH, GetSystemMetrics(SM_CXSCREEN), EGL_HEIGHT, GetSystemMetrics(SM_CYSCREEN),
                            EGL_NONE};
    surf = eglCreatePbufferSurface(dpy, static_cast<EGLConfig>(EglConfig), attrs);
  } else {
    surf = eglCreateWindowSurface(dpy, static_cast<EGLConfig>(EglConfig),
                                  static_cast<EGLNativeWindowType>(Window_NativeWindow(MainWindow)), nullptr);
  }
  // The test failure destroys the real surface first, so nothing leaks when the step is reported
  // as failed.
  if (Fails(WINGL_EGL_STEP_SURFACE) && surf != EGL_NO_SURFACE) {
    eglDestroySurface(dpy, surf);
    surf = EGL_NO_SURFACE;
  }
  EglSurface = surf;
  if (surf == EGL_NO_SURFACE) {
    OutputDebugStringW(u"Unable to create window surface");
    return 0;
  }
  if (Fails(WINGL_EGL_STEP_MAKE_CURRENT) || !eglMakeCurrent(dpy, surf, surf, ctx)) {
    OutputDebugStringW(u"Unable to make current context");
    return 0;
  }
  FindFenceCalls(dpy);
  return 1;
}

// Works on a half-built set too, since each object is checked before it is destroyed. The globals
// are reset at the end, so a second call returns at once and CreateEglObjects can start again.
void DestroyEglObjects() {
  EGLDisplay dpy = EglDisplay;
  if (dpy == EGL_NO_DISPLAY) return;
  DropFrameFence();
  if (EglSurface != EGL_NO_SURFACE) eglSwapBuffers(dpy, EglSurface);
  // EGL puts off destroying a context or surface that is still current, so both are unbound first.
  eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (EglContext != EGL_NO_CONTEXT) eglDestroyContext(dpy, EglContext);
  if (EglSurface != EGL_NO_SURFACE) eglDestroySurface(dpy, EglSurface);
  eglTerminate(dpy);
  EglDisplay = EGL_NO_DISPLAY;
  EglContext = EGL_NO_CONTEXT;
  EglSurface = EGL_NO_SURFACE;
  EglConfig = nullptr;
}
}  // namespace

// Creates the device and records the screen size. It does not return on failure: the objects are
// released and the process exits with the error code.
void Win_SetupDisplay() {
  D3DFactory = Direct3DCreate8(220);
  uint32_t cx = static_cast<uint32_t>(GetSystemMetrics(SM_CXSCREEN));
  uint32_t cy = static_cast<uint32_t>(GetSystemMetrics(SM_CYSCREEN));
  // The longer side is always the width, whichever way the screen is turned: 480 x 640 and 640 x
  // 480 both give 640 x 480.
  ScreenWidth = cx > cy ? cx : cy;
  ScreenHeight = cx > cy ? cy : cx;
  ScreenWidthFixed = ScreenWidth << 16;
  ScreenHeightFixed = ScreenHeight << 16;

  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferFormat = D3DFMT_BACKBUFFER_PPC;
  pp.SwapEffect = 1;
  pp.DeviceWindow = 0;
  pp.Windowed = 0;
  pp.EnableAutoDepthStencil = 1;
  pp.AutoDepthStencilFormat = D3DFMT_D16_PPC;
  int32_t rc = D3DFactory ? D3DFactory->CreateDevice(0, 1, nullptr, 0x20, &pp, &D3DDevice) : D3DERR_OUTOFMEMORY_PPC;
  if (rc != 0) {
    D3D_CheckResult(rc, __FILE__, 1656);
    // A weak function that is not linked in has a null address, which is what this tests.
    if (D3D_Shutdown) {
      D3D_Shutdown(1);
    } else {
      // The device goes before the factory that created it.
      if (D3DDevice) D3DDevice->Release();
      D3DDevice = nullptr;
      if (D3DFactory) D3DFactory->Release();
      D3DFactory = nullptr;
    }
    std::exit(rc);
  }
  const uint32_t limits[6] = {1, 0, 1024, 1024, 1, 1};
  for (int i = 0; i < 6; ++i) TextureLimits[i] = limits[i];
}

int32_t App_InitInstance(void** contextSlot) {
  // Both names are set before the class is registered, because registration and window creation
  // must use the same class name.
  g_title = kTitle;
  g_className = kClassName;
  App_RegisterWindowClass(AppInstance);
  return App_CreateWindowAndSurface(AppInstance, AppShowCommand, contextSlot);
}

ATOM App_RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = App_WindowProc;
  wc.hInstance = instance;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = g_className ? g_className : kClassName;
  return RegisterClassW(&wc);
}

// Returns 0 at the first step that fails, without undoing the earlier ones: the window and a
// turned screen stay as they are.
int32_t App_CreateWindowAndSurface(HINSTANCE instance, int32_t showCommand, void** contextSlot) {
  // A square screen counts as landscape and is not turned.
  LandscapeAtStart = GetSystemMetrics(SM_CYSCREEN) <= GetSystemMetrics(SM_CXSCREEN) ? 1 : 0;
  // Asked before the turn below, which would otherwise hide the orientation to go back to.
  g_orientationFound = QueryOrientation();
  if (!LandscapeAtStart) {
    SetOrientation(DMDO_90, 0);
    OrientationToRestore = static_cast<int32_t>(g_orientationFound);
  }
  // The size is read after the turn, so a 480 x 640 screen that was turned gives a window of 640 x
  // 480.
  MainWindow = CreateWindowExW(0, g_className ? g_className : kClassName, g_title ? g_title : kTitle, WS_VISIBLE, 0,
                               0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                               instance, nullptr);
  if (!MainWindow) return 0;
  if (!SHFullScreen(MainWindow, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON)) return 0;
  if (!CreateEglObjects(contextSlot)) return 0;
  ShowWindow(MainWindow, showCommand);
  UpdateWindow(MainWindow);
  return 1;
}

// Rebuilds the EGL objects for the existing window, after Egl_Release has dropped the old ones.
int32_t Egl_Recreate(void** contextSlot) {
  SHFullScreen(MainWindow, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
  if (!CreateEglObjects(contextSlot)) return 0;
  ShowWindow(MainWindow, SW_SHOW);
  return 1;
}

void* Egl_ChooseConfig() {
  // Mesa marks every configuration natively renderable, so the request leaves
  // that attribute open; it asks for GL ES 1 and the depth buffer the device
  // is created with. Offscreen, only pbuffer surfaces are asked for.
  const EGLint surfaceType = g_offscreen ? EGL_PBUFFER_BIT : (EGL_WINDOW_BIT | EGL_PBUFFER_BIT);
  const EGLint attrs[] = {EGL_LEVEL,           0, EGL_SAMPLE_BUFFERS, 0,  EGL_SURFACE_TYPE, surfaceType,
                          EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,    EGL_DEPTH_SIZE,  16, EGL_NONE};
  EGLConfig configs[64];
  EGLint count = 0;
  // At most 64 configurations are looked at; an error or an empty list gives null, which
  // CreateEglObjects reports as a failed context.
  if (!eglChooseConfig(EglDisplay, attrs, configs, 64, &count) || count < 1) return nullptr;
  // Prefer plain 8-bit channels over the deeper formats Mesa lists first.
  for (EGLint i = 0; i < count; ++i) {
    EGLint r = 0, g = 0, b = 0;
    eglGetConfigAttrib(EglDisplay, configs[i], EGL_RED_SIZE, &r);
    eglGetConfigAttrib(EglDisplay, configs[i], EGL_GREEN_SIZE, &g);
    eglGetConfigAttrib(EglDisplay, configs[i], EGL_BLUE_SIZE, &b);
    // Takes the first exact match in EGL's order. If the list holds 10-10-10 and then 8-8-8, the
    // second is chosen; with no 8-8-8 entry the first in the list is used. Alpha is not compared.
    if (r == 8 && g == 8 && b == 8) return configs[i];
  }
  return configs[0];
}

// Gives the screen back to the shell while the program lives on: the window and the landscape
// orientation are kept, and only the EGL objects go.
void Egl_Release() {
  DestroyEglObjects();
  SHFullScreen(MainWindow, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON);
  ShowWindow(MainWindow, SW_SHOW);
  UpdateWindow(MainWindow);
}

void Egl_Shutdown() {
  // The captured frame is written while it is still held, before the hold is ended on the next
  // line.
  if (!Host_Options().screenshot.empty()) Png_WriteCapturedFrame(Host_Options().screenshot);
  Png_HoldCapturedFrame(false);
  DestroyEglObjects();
  // Give back the orientation the program found; a display that was
  // landscape from the start was never turned.
  if (OrientationToRestore >= 0) SetOrientation(static_cast<uint32_t>(OrientationToRestore), 0);
}

// The order matters offscreen: wait for the previous frame, swap, then place this frame's fence. A
// fence placed before the wait would replace the one to be waited on. Returns 1 if the swap
// worked, else 0.
uint32_t Egl_SwapBuffers() {
  // A pbuffer swap neither flushes nor waits: without both llvmpipe keeps
  // binning frame after frame, holding the memory of all of them.
  if (g_offscreen) SubmitOffscreenFrame();
  GlLog_Mark("eglSwapBuffers()");
  const bool ok = eglSwapBuffers(EglDisplay, EglSurface);
  if (g_offscreen) PlaceFrameFence();
  return ok ? 1u : 0u;
}

bool Egl_IsOffscreen() { return g_offscreen; }

// CDS_RESET applies the mode even when it equals the current one. The screen goes to the
// orientation found at the start and then, only if the program had turned it, back to landscape.
void Egl_ReassertOrientation() {
  SetOrientation(g_orientationFound, CDS_RESET);
  if (OrientationToRestore >= 0) SetOrientation(DMDO_90, CDS_RESET);
}

LRESULT App_WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint marks the window as painted; without the pair Windows would keep sending
      // WM_PAINT.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    // Not passed on to DefWindowProcW, which would destroy the window. Closing is left to the
    // hook, and with no hook the message does nothing.
    case WM_CLOSE:
      if (g_closeHook) g_closeHook();
      return 0;
    case WM_SIZE:
    case WM_KEYDOWN:
    case WM_KEYUP:
      return 0;
    default:
      break;
  }
  // The range also holds the right and middle button messages, which TouchPad_OnMouse ignores. Its
  // result is not used, so a touch on a button reaches the input layer as well.
  if (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) {  // stylus: touch buttons, then input
    TouchPad_OnMouse(hwnd, msg, wParam, lParam);
    Input_OnMouseMessage(msg, lParam);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void App_SetCloseHook(WinCloseHook hook) { g_closeHook = hook; }

void WinGl_FailEglStepForTest(int step) { g_failStep = step; }

// Read when the fence calls are looked up, so it takes effect at the next creation of the EGL
// objects, not on those already made.
void WinGl_NoFenceForTest(bool on) { g_noFenceForTest = on; }

// Releases the device, the factory and then the EGL objects, and puts the window and orientation
// state back to its starting values. The screen sizes and TextureLimits keep what they hold.
void WinGl_ResetForTest() {
  g_failStep = WINGL_EGL_STEP_NONE;
  if (D3DDevice) D3DDevice->Release();
  D3DDevice = nullptr;
  if (D3DFactory) D3DFactory->Release();
  D3DFactory = nullptr;
  DestroyEglObjects();
  MainWindow = nullptr;
  LandscapeAtStart = 0;
  OrientationToRestore = -1;
  g_offscreen = false;
  g_orientationFound = DMDO_0;
  g_closeHook = nullptr;
  g_noFenceForTest = false;
  Window_ResetForTest();
}
