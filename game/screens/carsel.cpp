/*
 * Lets the player go on with the current career, start a new one or load one from the card, and
 * returns 0 to go ahead or -1 when backed out. The main function loads the fonts, builds the
 * screen and then, in each pass, handles input before updating and drawing. Choosing to load hands
 * input and drawing to the memory card screen, and the mode field says which of the two is in
 * charge. The fonts must be loaded before the screen is built and unloaded only after it is
 * deleted.
 */
#include "game/screens/carsel.h"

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
#include "game/frontend/uitext.h"
#include "game/screens/MainMenu.h"
#include "game/skater/career.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/d3dsprite.h"
#include "pc/d3dtexpcport.h"
#include "pc/debug.h"
#include "pc/wingl.h"

CareerSelectScreen* TheCareerSelect = nullptr;

namespace {

constexpr int32_t kCareerSelectContext = 3;
constexpr int32_t kVirtualHeight = 240;
const char* const kFonts[3] = {"mainf.fnt", "q7font2.fnt", "q7tricks.fnt"};

void Play(int32_t id) { SFX_Play(id, 8192, 0); }

void ClearPads() {
  for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
}

// A copy of a loaded font (a glyphless font when it is not loaded).
Font* CopyOf(const char* name) {
  // The caller owns the copy and can style it without changing the loaded font's own settings.
  auto* copy = new Font();
  if (Font_IsLoaded(name))
    if (Font* f = Font_Get(name)) *copy = *f;
  return copy;
}

}  // namespace

CareerSelectScreen::CareerSelectScreen() : ScreenElementList(0, 0, -1, -1) {
  int32_t size = 0;
  auto* bitmap = static_cast<uint8_t*>(FileIO_OpenLoad("q7bgd4.bmp", 1, &size));
  // The bitmap is freed here only when no sprite is made from it.
  if (bitmap && D3DDevice) mBackground = new D3DSprite(bitmap, "q7bgd4.bmp", 1, static_cast<uint32_t>(size));
  else Mem_Free(bitmap);

  mItemFont = CopyOf("mainf.fnt");
  mItemFont->mHJustify = FONT_JUSTIFY_CENTRE;
  mItemFont->mVJustify = FONT_VJUSTIFY_BASELINE;
  mItemFont->SetColour(64, 128, 128);
  mItemFont->mSpacing = 0;
  mItemFont->mScale = 3072;
  mPromptFont = CopyOf("q7font2.fnt");
  mPromptFont->mHJustify = FONT_JUSTIFY_LEFT;
  mPromptFont->mVJustify = FONT_VJUSTIFY_BASELINE;
  mPromptFont->SetColour(128, 128, 128);
  mPromptFont->mScale = 2048;

  mMenu = new VerticalMenu2(0, 4, 512, 240, 1, 1, 3, 0);
  mItemProperties = new TextMenuProperties();
  // The items use a further copy of the font with its own colour. With both scales at 3072, the
  // highlighted item keeps its size.
  mItemProperties->mFont = *mItemFont;
  mItemProperties->mFont.SetColour(128, 128, 128);
  mItemProperties->mFont.mScale = 3072;
  mItemProperties->mHighlightedScale = 3072;
  mItemProperties->mNormalScale = 3072;

  mItems[0] = new TextMenuItem(CAREER_SELECT_CONTINUE, UiTextTable[261], mItemProperties);
  mItems[1] = new TextMenuItem(CAREER_SELECT_NEW, UiTextTable[262], mItemProperties);
  mItems[2] = new TextMenuItem(CAREER_SELECT_LOAD, UiTextTable[263], mItemProperties);
  for (int32_t i = 0; i < 3; ++i) mItems[i]->mSelectable = 1;
  // Continue cannot be selected while the flag is set; choosing a new career clears it for later
  // visits.
  if (CareerNotLoaded) mItems[0]->mSelectable = 0;
  for (TextMenuItem* item : mItems)
    if (item) mMenu->AddItem(item);
  mUpArrow = new Sprite2("q7arrow2.bmp", 1, 64, 64);
  mDownArrow = new Sprite2("q7arrow1.bmp", 1, 64, 64);
  mMenu->SetArrows(mUpArrow, mDownArrow, 5);
  mMenu->Layout();

  Add(new PromptScreenElement("qevSelectB.bmp", " ", mPromptFont, 230, 220, 230, kVirtualHeight + 20));
  Add(new PromptScreenElement("qevAccept.bmp", " ", mPromptFont, 400, 220, 400, kVirtualHeight + 20));
  Add(new PromptScreenElement("qevBack.bmp", " ", mPromptFont, 50, 220, 50, kVirtualHeight + 20));
}

CareerSelectScreen::~CareerSelectScreen() {
  ZV_ASSERT(mBackground != nullptr || !D3DDevice, "No background");
  delete mBackground;
  // The menu was given the items and arrows to work with, so it goes before them.
  delete mMenu;
  delete mItemProperties;
  for (TextMenuItem*& item : mItems) {
    delete item;
    item = nullptr;
  }
  delete mUpArrow;
  delete mDownArrow;
  // The prompts draw with the prompt font: they go first.
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  delete mItemFont;
  delete mPromptFont;
}

// Returns 0 to stay, 1 to go ahead and 2 to back out. It runs before Update, so cross acts on the
// item highlighted in the previous pass.
int32_t CareerSelectScreen::HandleInput() {
  if (mMode == CAREER_SELECT_CARD) {
    // Results 1 and 2 both close the card screen, but only 1 leaves this screen as well; 2 returns
    // to the menu. The presses are cleared so that the one that closed it does not also act on the
    // menu.
    const int32_t r = MMU_UpdateIngameScreen();
    if (r == 1 || r == 2) {
      MMU_FreeIngameScreen(r);
      mMode = CAREER_SELECT_MENU;
      ClearPads();
    }
    return r == 1 ? 1 : 0;
  }
  ZV_ASSERT(mMode == CAREER_SELECT_MENU, "Not in load mode");
  PadRecord& pad = PadRecords[0];
  // Only the sound is played here. Update moves the highlight afterwards, so these presses are not
  // cleared.
  if (pad.buttons[PAD_UP].pressed || pad.buttons[PAD_DOWN].pressed) Play(144);
  if (pad.buttons[PAD_CROSS].pressed) {
    Play(145);
    pad.buttons[PAD_CROSS].pressed = 0;
    switch (mMenu->GetHighlightedId()) {
      case CAREER_SELECT_NEW:
        CareerNotLoaded = 0;
        Career_Reset();
        return 1;
      case CAREER_SELECT_LOAD:
        MMU_InitLoadCareerScreen(1, 1, 0);
        mMode = CAREER_SELECT_CARD;
        return 0;
      case CAREER_SELECT_CONTINUE:
        return 1;
      default:
        ZV_ASSERT(0, "Unrecognized menu option");
        return 0;
    }
  }
  if (pad.buttons[PAD_TRIANGLE].pressed) {
    Play(147);
    pad.buttons[PAD_TRIANGLE].pressed = 0;
    return 2;
  }
  return 0;
}

int32_t CareerSelectScreen::Update() {
  if (mMode == CAREER_SELECT_CARD) return 0;
  // The menu is not in the element list and is drawn here rather than in Draw, so a pass that
  // skips Update shows no menu.
  mMenu->Draw();
  mMenu->MoveHighlight(Menu_GetPadDirection(0, 0, 6));
  mMenu->UpdateItems();
  return ScreenElementList::Update();
}

void CareerSelectScreen::Draw(int32_t xOffset, int32_t yOffset) {
  if (mMode == CAREER_SELECT_CARD) MMU_DrawIngameScreen();
  else ScreenElementList::Draw(xOffset, yOffset);
  // The background is wanted in both modes. Its depth comes from the ordering table slot, not from
  // the order of the calls.
  if (mBackground && pDoubleBuffer->orderingTable) mBackground->Draw(&pDoubleBuffer->orderingTable[32], 0, 0);
}

int32_t CareerSelect_Main() {
  HostScreenId = kCareerSelectContext;
  const uint32_t keptBack = BackgroundColour;
  BackgroundColour = 0;
  DB_ApplyBackColour();
  // Remembers which fonts were missing and got loaded here, so that fonts already present on entry
  // stay loaded on leaving.
  bool loadedHere[3] = {};
  for (int32_t i = 0; i < 3; ++i)
    if (!Font_IsLoaded(kFonts[i])) loadedHere[i] = Font_Load(kFonts[i]) != nullptr;
  TheCareerSelect = new CareerSelectScreen();
  // A press left over from the screen before must not pick an item.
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
    last = TheCareerSelect->HandleInput();
    if (last == 1 || last == 2) break;
    if (FrontEnd2_CheckQuitCombo()) break;
    TheCareerSelect->Update();
    TheCareerSelect->Draw(0, 0);
    FE_PaceAndDraw();
  }
  // A card screen left up by the end of the run goes with the screen.
  if (MMU_IsIngameScreenActive()) MMU_FreeIngameScreen(2);
  BackgroundColour = keptBack;
  delete TheCareerSelect;
  TheCareerSelect = nullptr;
  for (int32_t i = 0; i < 3; ++i)
    if (loadedHere[i]) Font_Unload(kFonts[i]);
  HostScreenId = 0;
  // Backing out and the end of the run give -1; a choice and the quit combination both give 0.
  return last == 2 ? -1 : 0;
}

int32_t CareerSelect_ModuleEntry(void*, int32_t* result) {
  const int32_t r = CareerSelect_Main();
  if (result) *result = r;
  return r;
}

void* CareerSelect_ModuleIdentity(void* argument) { return argument; }

void CareerSelect_FillModuleInfo(ScreenModuleInfo* info) {
  if (!info) return;
  info->identity = CareerSelect_ModuleIdentity;
  info->entry = CareerSelect_ModuleEntry;
}
