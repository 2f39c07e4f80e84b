/*
 * Finishes a frame by draining the window messages, drawing the touch pad over the scene and
 * swapping the EGL buffers, then deals with a lost GL context. A loss does not rebuild at once: it
 * stores a time in ContextLostDeadline, and a later Present call that finds this time passed
 * releases the textures, recreates the context and restores them. The clock can be replaced by a
 * fixed value and a loss can be faked once, so the wait can be driven by hand.
 */
#include "pc/device/d3dpresent.h"

#include <EGL/egl.h>

#include "game/frontend/front.h"
#include "game/world/main.h"
#include "pc/device/d3d.h"
#include "pc/platform/gl.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/png.h"
#include "pc/platform/wince.h"
#include "pc/touchpad.h"
#include "pc/wingl.h"

uint32_t ContextLostDeadline = 0;
uint32_t BacklightLastTick = 0;


namespace {
constexpr uint32_t kRebuildWait = 2000;
constexpr int32_t kBacklightInterval = 5000;
bool g_manualClock = false;
uint32_t g_manualMs = 0;
bool g_loseOnce = false;
uint32_t g_backlightSignals = 0;
}  // namespace

uint32_t Present_TickCount() {
  return g_manualClock ? g_manualMs : GetTickCount();
}

void Present_SetManualClock(bool on, uint32_t ms) {
  g_manualClock = on;
  g_manualMs = ms;
}
void Present_SimulateContextLoss() { g_loseOnce = true; }
uint32_t Present_BacklightSignals() { return g_backlightSignals; }
void Present_ResetForTest() {
  g_manualClock = false;
  g_manualMs = 0;
  g_loseOnce = false;
  g_backlightSignals = 0;
  ContextLostDeadline = 0;
  BacklightLastTick = 0;
}

void PPC_OnContextLost() {
  // No touch button may stay pressed across the rebuild.
  TouchPad_Clear();
}

void PPC_OnContextRestored() {
  if (HostScreenId == HOSTSCREEN_INLEVEL) Main_RequestQuit();
}

void PPC_KeepBacklightOn() {
  uint32_t now = Present_TickCount();
  // The unsigned difference read as signed stays right when the tick count wraps. With a last tick
  // of 1000, a now of 6000 gives -5000 and no signal, while 6001 gives -5001 and signals. The
  // positive test covers a clock that was set back.
  int32_t diff = static_cast<int32_t>(BacklightLastTick - now);
  if (diff > kBacklightInterval || diff < -kBacklightInterval) {
    // The system's "user is active" event; nothing on this host dims the
    // screen, so it is only counted.
    ++g_backlightSignals;
    BacklightLastTick = now;
  }
}

int32_t IDirect3DDevice8::Present(const void*, const void*, void*, const void*) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateAcceleratorW(msg.hwnd, nullptr, &msg);
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // Once a rebuild is pending it goes ahead even if later swaps succeed, so this state also
  // overrides the early returns below.
  bool pending = ContextLostDeadline != 0;
  FlushIfPending();
  TouchPad_Draw(this);
  FlushIfPending();
  if (!Host_Options().screenshot.empty()) Png_CaptureFrame(params.BackBufferWidth, params.BackBufferHeight);

  bool swapped = Egl_SwapBuffers() != 0;
  EGLint error = EGL_SUCCESS;
  if (g_loseOnce) {
    g_loseOnce = false;
    swapped = false;
    error = EGL_CONTEXT_LOST;
  } else if (!swapped || pending) {
    error = eglGetError();
  }
  if (swapped && !pending) return D3D_OK;
  if (error != EGL_CONTEXT_LOST && !pending) return D3D_OK;

  uint32_t now = Present_TickCount();
  if (ContextLostDeadline == 0) {
    ContextLostDeadline = now + kRebuildWait;
    if (ContextLostDeadline == 0) ContextLostDeadline = 1;  // 0 means none pending
    return D3D_OK;
  }
  if (now <= ContextLostDeadline) return D3D_OK;

  // Old texture names are given up before the context goes; new ones need the new context and the
  // reset state from ReinitGL, so RestoreTextures comes after both.
  ContextLostDeadline = 0;
  PPC_OnContextLost();
  ReleaseTextures();
  Egl_Release();
  Egl_ReassertOrientation();
  Egl_Recreate(&eglContext);
  ReinitGL();
  RestoreTextures();
  PPC_OnContextRestored();
  return D3D_OK;
}

void IDirect3DDevice8::ReinitGL() {
  SetUpGL();
  ResetRecords();
  // A new GL context has texture 0 bound, so the device's own record must agree before textures
  // are bound again.
  boundTexture = 0;
  texturing = 0;
}

void IDirect3DDevice8::ReleaseTextures() {
  for (IDirect3DTexture8* t = textureList; t; t = t->next) t->ReleaseGL();
}

void IDirect3DDevice8::RestoreTextures() {
  for (IDirect3DTexture8* t = textureList; t; t = t->next) t->RestoreGL();
}
