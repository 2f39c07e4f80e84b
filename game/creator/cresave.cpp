/*
 * Runs a modal screen that offers to write the skater into the career file or go on without
 * saving, and tells the caller whether it was backed out of. CreSave_Main owns the loop: each
 * frame it reads the pads, then calls HandleInput, Update and Draw. All three go by mState, which
 * picks the menu, the warning dialog or the card screen, and only HandleInput changes it. Fonts
 * must be loaded before the screen is built, because its constructor copies them; those loaded
 * here are unloaded after it is deleted.
 */
#include "game/creator/cresave.h"

#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/font.h"
#include "game/frontend/front.h"
#include "game/frontend/mmu.h"
#include "game/frontend/textwin.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/d3dsprite.h"
#include "pc/d3dtexpcport.h"
#include "pc/debug.h"
#include "pc/wingl.h"

CreateSaveScreen* TheCreateSave = nullptr;

namespace {

constexpr int32_t kSaveContext = 17;
constexpr int32_t kVirtualHeight = 240;
const char* const kFonts[4] = {"mainf.fnt", "q7font2.fnt", "q7font1.fnt", "q7tricks.fnt"};

void Play(int32_t id) { SFX_Play(id, 8192, 0); }

void ClearPads() {
  for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
}

// Clears the press as it reports it, so one press acts once even if something else tests the same
// button later in the frame.
bool Take(int button) {
  PadButton& b = PadRecords[0].buttons[button];
  if (!b.pressed) return false;
  b.pressed = 0;
  return true;
}

// Makes a separate font that the caller must delete, so its colour, scale and justification can
// change without touching the shared one. If the named font is not loaded, the copy keeps the
// values of a default Font.
Font* CopyOf(const char* name, uint32_t justify, int32_t scale) {
  auto* copy = new Font();
  if (Font_IsLoaded(name))
    if (Font* f = Font_Get(name)) *copy = *f;
  copy->mHJustify = justify;
  copy->mVJustify = FONT_VJUSTIFY_BASELINE;
  copy->SetColour(128, 128, 128);
  copy->mScale = scale;
  return copy;
}

}  // namespace

CreateSaveScreen::CreateSaveScreen() : ScreenElementList(0, 0, -1, -1) {
  int32_t size = 0;
  auto* bitmap = static_cast<uint8_t*>(FileIO_OpenLoad("q7bgd4.bmp", 1, &size));
  // With no device the bytes are freed at once and mBackground stays null; Draw tests for that.
  if (bitmap && D3DDevice) mBackground = new D3DSprite(bitmap, "q7bgd4.bmp", 1, static_cast<uint32_t>(size));
  else Mem_Free(bitmap);
  mFontA = CopyOf("q7font1.fnt", FONT_JUSTIFY_CENTRE, 2048);
  mFontB = CopyOf("q7font2.fnt", FONT_JUSTIFY_LEFT, 2048);

  mMenu = new VerticalMenu2(0, 0, 512, kVirtualHeight, 1, 1, 3, 0);
  mUpArrow = new Sprite2("q7arrow9.bmp", 1, 64, 64);
  mDownArrow = new Sprite2("q7arrow8.bmp", 1, 64, 64);
  mMenu->SetArrows(mUpArrow, mDownArrow, 5);
  Font* rows = new Font();
  if (Font_IsLoaded("mainf.fnt"))
    if (Font* f = Font_Get("mainf.fnt")) *rows = *f;
  rows->mHJustify = FONT_JUSTIFY_CENTRE;
  rows->mVJustify = FONT_VJUSTIFY_BASELINE;
  rows->SetColour(128, 128, 128);
  rows->mScale = 3072;
  mRowProperties = new TextMenuProperties();
  mRowProperties->mFont = *rows;
  mRowProperties->mNormalScale = 3072;
  mRowProperties->mHighlightedScale = 3072;
  delete rows;
  mRows[0] = new TextMenuItem(CRESAVE_ROW_SAVE, "Save skater into career file", mRowProperties);
  mRows[1] = new TextMenuItem(CRESAVE_ROW_CONTINUE, "Continue without saving", mRowProperties);
  for (TextMenuItem* row : mRows) {
    row->mSelectable = 1;
    mMenu->AddItem(row);
  }
  mMenu->Layout();

  mDialog = new tDialogBox(mFontA,
                           "Warning: Unsaved skaters will be lost if you quit the game without saving. Continue?",
                           256, 120);

  mSelectPrompt = new PromptScreenElement("qevSelectB.bmp", " ", mFontB, 200, 220, 200, kVirtualHeight + 20);
  mAcceptPrompt = new PromptScreenElement("qevAccept.bmp", " ", mFontB, 400, 220, 400, kVirtualHeight + 20);
  mBackPrompt = new PromptScreenElement("qevBack.bmp", " ", mFontB, 50, 220, 50, kVirtualHeight + 20);
  Add(mSelectPrompt);
  Add(mAcceptPrompt);
  Add(mBackPrompt);
}

CreateSaveScreen::~CreateSaveScreen() {
  ZV_ASSERT(mBackground != nullptr || !D3DDevice, "No background");
  delete mBackground;
  delete mDialog;
  delete mMenu;
  // The rows were handed to the menu but are deleted by the screen, before the properties they
  // were built with.
  for (TextMenuItem*& row : mRows) {
    delete row;
    row = nullptr;
  }
  delete mRowProperties;
  delete mUpArrow;
  delete mDownArrow;
  // The prompts draw with the screen's fonts: they go first.
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  delete mFontA;
  delete mFontB;
}

// Saving ends with 1 only once the card screen reports 1, and continuing only after a yes to the
// warning. Triangle in the menu is the one way to 2.
int32_t CreateSaveScreen::HandleInput() {
  PadRecord& pad = PadRecords[0];
  switch (mState) {
    case CRESAVE_MENU:
      if (pad.buttons[PAD_UP].pressed || pad.buttons[PAD_DOWN].pressed) {
        Play(144);
        mMenu->MoveHighlight(Menu_GetPadDirection(0, 0, 6));
        mMenu->UpdateItems();
      }
      if (Take(PAD_CROSS)) {
        Play(145);
        if (mMenu->GetHighlightedId() == CRESAVE_ROW_SAVE) {
          MMU_InitSaveCareerScreen(18, 18, 1);
          mState = CRESAVE_CARD;
        } else {
          // The dialog is built once and used again, so a selection left from an earlier opening
          // has to be reset.
          mDialog->SetSelection(0);
          mState = CRESAVE_WARNING;
        }
        return 0;
      }
      if (Take(PAD_TRIANGLE)) {
        Play(147);
        return 2;
      }
      return 0;
    case CRESAVE_WARNING: {
      if (pad.buttons[PAD_UP].pressed || pad.buttons[PAD_DOWN].pressed) Play(144);
      const int32_t answer = mDialog->HandleInput(Menu_GetPadDirection(0, 0, 6), 0);
      if (answer == DIALOG_YES) return 1;
      if (answer == DIALOG_NO) mState = CRESAVE_MENU;
      return 0;
    }
    case CRESAVE_CARD: {
      const int32_t r = MMU_UpdateIngameScreen();
      // Other values mean the card screen is still running. A 2 goes back to the menu instead of
      // finishing, so the choice can be made again.
      if (r != 1 && r != 2) return 0;
      MMU_FreeIngameScreen(r);
      // Without this, the press that closed the card screen could also pick a row in the menu.
      ClearPads();
      if (r == 1) return 1;
      mState = CRESAVE_MENU;
      return 0;
    }
    default:
      ZV_ASSERT(0, "Unrecognized state %d", int(mState));
      mState = CRESAVE_MENU;
      return 0;
  }
}

int32_t CreateSaveScreen::Update() {
  // Worked out afresh each frame, so the prompts come back by themselves when the card screen
  // closes.
  const uint32_t hidden = mState == CRESAVE_CARD ? 1 : 0;
  for (PromptScreenElement* p : {mSelectPrompt, mAcceptPrompt, mBackPrompt}) p->mHidden = hidden;
  if (mState == CRESAVE_WARNING) mDialog->Update();
  return ScreenElementList::Update();
}

void CreateSaveScreen::Draw(int32_t xOffset, int32_t yOffset) {
  switch (mState) {
    case CRESAVE_MENU:
      mMenu->Draw();
      break;
    case CRESAVE_WARNING:
      mDialog->Draw();
      break;
    case CRESAVE_CARD:
      if (MMU_IsIngameScreenActive()) MMU_DrawIngameScreen();
      break;
    default:
      break;
  }
  ScreenElementList::Draw(xOffset, yOffset);
  // Linked at entry 32 of the ordering table, so that entry sets its depth, not its being drawn
  // last here.
  if (mBackground && pDoubleBuffer->orderingTable) mBackground->Draw(&pDoubleBuffer->orderingTable[32], 0, 0);
}

int32_t CreSave_Main() {
  const uint32_t keptBack = BackgroundColour;
  BackgroundColour = 0;
  DB_ApplyBackColour();
  HostScreenId = kSaveContext;
  // Marks the fonts this call loaded, so those the caller already had stay loaded at the end.
  bool loadedHere[4] = {};
  for (int32_t i = 0; i < 4; ++i)
    if (!Font_IsLoaded(kFonts[i])) loadedHere[i] = Font_Load(kFonts[i]) != nullptr;
  TheCreateSave = new CreateSaveScreen();
  // The press that opened this screen must not also choose a row in it.
  ClearPads();
  FE_LastFrameTick = TickCounters.total.load(std::memory_order_relaxed);
  int32_t last = 0;
  for (;;) {
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    if (FE_CountFrame()) {
      // The run ends here: as if backed out.
      last = 2;
      break;
    }
    FE_FadeSample();
    DB_Swap();
    Pad_ReadAll();
    last = TheCreateSave->HandleInput();
    if (last == 1 || last == 2) break;
    // last is still 0 here, so the quit combo returns 0, the same as a finished screen.
    if (FrontEnd2_CheckQuitCombo()) break;
    TheCreateSave->Update();
    TheCreateSave->Draw(0, 0);
    FE_PaceAndDraw();
  }
  ClearPads();
  // A card screen left up by the end of the run goes with the screen.
  if (MMU_IsIngameScreenActive()) MMU_FreeIngameScreen(2);
  BackgroundColour = keptBack;
  DB_ApplyBackColour();
  delete TheCreateSave;
  TheCreateSave = nullptr;
  for (int32_t i = 0; i < 4; ++i)
    if (loadedHere[i]) Font_Unload(kFonts[i]);
  HostScreenId = 0;
  return last == 2 ? -1 : 0;
}

int32_t CreSave_ModuleEntry(void*, int32_t* result) {
  const int32_t r = CreSave_Main();
  if (result) *result = r;
  return r;
}

void* CreSave_ModuleStub(void* argument) { return argument; }

void CreSave_FillModuleInfo(ScreenModuleInfo* info) {
  if (!info) return;
  info->identity = CreSave_ModuleStub;
  info->entry = CreSave_ModuleEntry;
}
