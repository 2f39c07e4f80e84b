/*
 * Runs the trick screen: the stats editor's model and name display with the tricks page in place
 * of the stats page. TrickEditor reuses the base class for the skater, background, update and
 * drawing, and adds just the page. The main loop has the same order as the stats screen's: input
 * first, then update and draw, until the page answers 1 or 2.
 */
#include "game/screens/tricksel.h"

#include <atomic>

#include "game/creator/create.h"
#include "game/engine/db.h"
#include "game/engine/pad.h"
#include "game/engine/utils.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/front.h"
#include "game/screens/trickwin.h"
#include "game/skater/skaterman.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/wingl.h"

namespace {

constexpr uint32_t kTricksContext = 10;
const char* const kFonts[] = {"q7font1.fnt", "q7font2.fnt", "q7font3.fnt", "q7menu1.fnt", "qevsymbol.fnt",
                              "q7skata2.fnt"};
constexpr int32_t kFontCount = 6;

}  // namespace

TrickEditor* TheTrickEditor = nullptr;

// Passing false leaves out the stats window and its prompts and stops the model turning.
TrickEditor::TrickEditor() : StatsEditor(false) {
  mTrickWindow = new TrickWindow(0, 0);
  Add(mTrickWindow);
  // First of the children, as the stats page is: the name and title are then
  // drawn behind the page's darkening too.
  int32_t at = 0;
  while (at < SCREEN_LIST_SIZE && mChildren[at] != mTrickWindow) at++;
  if (at < SCREEN_LIST_SIZE) {
    // Shifts from the end towards the front so nothing is overwritten: name, title, page becomes
    // page, name, title.
    for (; at > 0; at--) mChildren[at] = mChildren[at - 1];
    mChildren[0] = mTrickWindow;
  }
}

// Returns -1 when the page answered 2 and 0 for the other ways out. The fonts have to be loaded
// before the editor is built, because its page copies them.
int32_t TrickSel_Main() {
  Create_ReleaseSpooler();
  TheSkaterManager.SetCurrentSlot(FrontCurrentPlayer);
  const uint32_t savedBack = BackgroundColour;
  BackgroundColour = 0;
  DB_ApplyBackColour();
  HostScreenId = kTricksContext;
  bool loaded[kFontCount] = {};
  for (int32_t i = 0; i < kFontCount; i++) loaded[i] = Font_Load(kFonts[i]) != nullptr;
  TrickEditor* editor = new TrickEditor();
  TheTrickEditor = editor;
  for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
  Utils_StopScreenFlash();
  int32_t last = 0;
  FE_LastFrameTick = TickCounters.total.load(std::memory_order_relaxed);
  for (;;) {
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    if (FE_CountFrame()) break;
    FE_FadeSample();
    DB_Swap();
    Pad_ReadAll();
    last = editor->mTrickWindow->HandleInput();
    if (last == 1 || last == 2) break;
    if (FrontEnd2_CheckQuitCombo()) break;
    editor->Update();
    editor->Draw(0, 0);
    FE_PaceAndDraw();
  }
  // The base destructor frees the skater and its regions, so this comes before the final release
  // of the spooler.
  delete editor;
  TheTrickEditor = nullptr;
  for (int32_t i = 0; i < kFontCount; i++)
    if (loaded[i]) Font_Unload(kFonts[i]);
  BackgroundColour = savedBack;
  DB_ApplyBackColour();
  HostScreenId = 0;
  Create_ReleaseSpooler();
  return last == 2 ? -1 : 0;
}

int32_t TrickSel_ModuleEntry(void*, int32_t* result) {
  const int32_t r = TrickSel_Main();
  if (result) *result = r;
  return r;
}
