/*
 * Builds a vertical menu of game types with prompts beneath it and runs it in its own frame loop
 * until a pad accepts or backs out. Each frame the loop reads the pads, then handles input, and
 * only if nothing was decided updates and draws the screen. The accepted row's id goes straight
 * into MultiSelectGameMode, so the ids in the row table are the mode numbers. The fonts must be
 * loaded before the screen is built, since its constructor copies them, and are unloaded after it
 * is deleted.
 */
#include "game/screens/multisel.h"

#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/Menu.h"
#include "game/frontend/font.h"
#include "game/frontend/uitext.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/d3dsprite.h"
#include "pc/debug.h"
#include "pc/wingl.h"

// The id is what GetSelectedId returns and MultiSelect_Main stores, so changing an id changes the
// game mode chosen; picking the second row, {5, 301}, stores 5.
const MultiSelectRow MultiSelectRows[MULTISEL_ROWS] = {
    {-1, 300}, {5, 301}, {8, 302}, {7, 303}, {9, 304}, {4, 305},
};

namespace {

constexpr int32_t kVirtualHeight = 240;

void Play(int32_t id) { SFX_Play(id, 8192, 0); }

bool PressedOnEither(int button) {
  return PadRecords[0].buttons[button].pressed || PadRecords[1].buttons[button].pressed;
}
void ClearOnBoth(int button) {
  for (PadRecord& pad : PadRecords) pad.buttons[button].pressed = 0;
}

}  // namespace

MultiSelectScreen::MultiSelectScreen() : ScreenElementList(0, 0, -1, -1) {
  int32_t size = 0;
  auto* bitmap = static_cast<uint8_t*>(FileIO_OpenLoad("q7bgd4.bmp", 1, &size));
  // Without a loaded bitmap or a Direct3D device no sprite is made, so the buffer is freed here
  // and mBackground stays null, which Draw tests.
  if (bitmap && D3DDevice) mBackground = new D3DSprite(bitmap, "q7bgd4.bmp", 1, static_cast<uint32_t>(size));
  else Mem_Free(bitmap);

  mPromptFont = new Font();
  // The font is copied so that the settings below change this screen's copy and leave the loaded
  // font as it was.
  if (Font* loaded = Font_Get("q7font2.fnt")) *mPromptFont = *loaded;
  mPromptFont->mHJustify = FONT_JUSTIFY_LEFT;
  mPromptFont->mVJustify = FONT_VJUSTIFY_BASELINE;
  mPromptFont->SetColour(128, 128, 128);
  mPromptFont->mSpacing = 0;
  mPromptFont->mScale = 2048;

  mMenu = new VerticalMenu2(0, 0, 512, 240, 1, 1, 3, 0);

  mItemProperties = new TextMenuProperties();
  if (Font* loaded = Font_Get("mainf.fnt")) mItemProperties->mFont = *loaded;
  mItemProperties->mFont.mHJustify = FONT_JUSTIFY_CENTRE;
  mItemProperties->mFont.mVJustify = FONT_VJUSTIFY_BASELINE;
  mItemProperties->mFont.SetColour(128, 128, 128);
  mItemProperties->mFont.mSpacing = 0;
  mItemProperties->mFont.mScale = 1536;
  mItemProperties->mHighlightedScale = 1536;
  mItemProperties->mNormalScale = 1536;
  mHeadingProperties = new TextMenuProperties(*mItemProperties);
  mHeadingProperties->mHighlightedColour[0] = 145;
  mHeadingProperties->mHighlightedColour[1] = 18;
  mHeadingProperties->mHighlightedColour[2] = 15;

  for (int32_t i = 0; i < MULTISEL_ROWS; ++i) {
    const MultiSelectRow& row = MultiSelectRows[i];
    if (row.id == -1) mItems[i] = new TitleMenuItem(row.id, UiTextTable[row.text], mHeadingProperties, 1);
    else mItems[i] = new TextMenuItem(row.id, UiTextTable[row.text], mItemProperties);
  }
  // mItems has ten slots for six rows; the unused ones stay null and are skipped.
  for (MenuItem* item : mItems)
    if (item) mMenu->AddItem(item);
  mUpArrow = new Sprite2("q7arrow9.bmp", 1, 0, 0);
  mDownArrow = new Sprite2("q7arrow8.bmp", 1, 0, 0);
  mMenu->SetArrows(mUpArrow, mDownArrow, 5);
  mMenu->Layout();

  Add(new PromptScreenElement("q7prmpt5.bmp", UiTextTable[UITEXT_SELECT], mPromptFont, 118, 220, 118,
                              kVirtualHeight + 20));
  Add(new PromptScreenElement("q7prmpt1.bmp", UiTextTable[UITEXT_ACCEPT], mPromptFont, 218, 220, 218,
                              kVirtualHeight + 20));
  Add(new PromptScreenElement("q7prmpt2.bmp", UiTextTable[UITEXT_BACK], mPromptFont, 327, 220, 327,
                              kVirtualHeight + 20));
}

MultiSelectScreen::~MultiSelectScreen() {
  ZV_ASSERT(mBackground != nullptr, "No background");
  delete mBackground;
  delete mMenu;
  delete mItemProperties;
  delete mHeadingProperties;
  delete mUpArrow;
  delete mDownArrow;
  for (MenuItem*& item : mItems) {
    delete item;
    item = nullptr;
  }
  // The prompts print in the font: they go first.
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  mChildCount = 0;
  delete mPromptFont;
}

int32_t MultiSelectScreen::HandleInput() {
  // The up and down presses are not cleared here; the menu takes its direction later, in Update.
  if (PressedOnEither(PAD_UP) || PressedOnEither(PAD_DOWN)) Play(144);
  if (PressedOnEither(PAD_CROSS)) {
    Play(145);
    // Cleared on both pads so the same press is not taken again by whatever reads the pads next.
    ClearOnBoth(PAD_CROSS);
    return MULTISEL_ACCEPTED;
  }
  if (PressedOnEither(PAD_TRIANGLE)) {
    Play(147);
    ClearOnBoth(PAD_TRIANGLE);
    return MULTISEL_BACK;
  }
  return MULTISEL_GO_ON;
}

int32_t MultiSelectScreen::GetSelectedId() { return mMenu ? mMenu->GetHighlightedId() : -1; }

int32_t MultiSelectScreen::Update() {
  if (mMenu) {
    // Drawn before the highlight moves, so a move shows on the menu one frame later.
    mMenu->Draw();
    mMenu->MoveHighlight(Menu_GetAnyPadDirection());
    mMenu->UpdateItems();
  }
  return ScreenElementList::Update();
}

void MultiSelectScreen::Draw(int32_t xOffset, int32_t yOffset) {
  ScreenElementList::Draw(xOffset, yOffset);
  ZV_ASSERT(mBackground != nullptr, "No background");
  if (mBackground && pDoubleBuffer && pDoubleBuffer->orderingTable)
    mBackground->Draw(&pDoubleBuffer->orderingTable[32], 0, 0);
}

int32_t MultiSelect_Main() {
  const uint32_t keptBack = BackgroundColour;
  BackgroundColour = 0;
  DB_ApplyBackColour();
  const bool mainLoaded = Font_Load("mainf.fnt") != nullptr;
  const bool promptLoaded = Font_Load("q7font2.fnt") != nullptr;
  auto* screen = new MultiSelectScreen();
  // Presses left over from the previous screen would otherwise accept or back out at once.
  for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
  int32_t last = MULTISEL_GO_ON;
  for (;;) {
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    // The program is ending: last is still MULTISEL_GO_ON, so the result is 0 and
    // MultiSelectGameMode is not touched.
    if (FE_CountFrame()) break;
    FE_FadeSample();
    FE_LastFrameTick = TickCounters.total.load(std::memory_order_relaxed);
    DB_Swap();
    Pad_ReadAll();
    last = screen->HandleInput();
    if (last == MULTISEL_ACCEPTED) {
      MultiSelectGameMode = static_cast<uint32_t>(screen->GetSelectedId());
      break;
    }
    if (last == MULTISEL_BACK) {
      MultiSelectGameMode = 2;
      break;
    }
    if (FrontEnd2_CheckQuitCombo()) break;
    screen->Update();
    screen->Draw(0, 0);
    FE_PaceAndDraw();
  }
  BackgroundColour = keptBack;
  delete screen;
  if (mainLoaded) Font_Unload("mainf.fnt");
  if (promptLoaded) Font_Unload("q7font2.fnt");
  // Only backing out gives -1; the quit combination ends with 0 like an accepted choice, but
  // leaves the mode as it was.
  return last == MULTISEL_BACK ? -1 : 0;
}

int32_t MultiSelect_ModuleEntry(void*, int32_t* result) {
  const int32_t r = MultiSelect_Main();
  if (result) *result = r;
  return r;
}

void* MultiSelect_ModuleIdentity(void* argument) { return argument; }

// Only slots 0 and 3 are written; the caller's values in slots 1 and 2 stay.
void MultiSelect_FillModuleInfo(uintptr_t descriptor[4]) {
  if (!descriptor) return;
  descriptor[0] = reinterpret_cast<uintptr_t>(&MultiSelect_ModuleIdentity);
  descriptor[3] = reinterpret_cast<uintptr_t>(&MultiSelect_ModuleEntry);
}
