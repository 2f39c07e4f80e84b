/*
 * Shows the keys bound to each skater action and lets the player accept or back out.
 * ControlMenu_InitTable ties each row to its label, key list and pad number; the ControlMenuScreen
 * constructor builds the menu from that table, and RefreshRow turns key codes into column text.
 * ControlMenu_Main owns the single screen and runs the frame loop: read the pads, CheckExit,
 * Update, then Draw until IsDone. CheckExit writes the result through a pointer, and that result
 * decides whether the bindings are saved or loaded again.
 */
#include "game/screens/controlmenu.h"

#include <cstring>

#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/palette.h"
#include "game/engine/psx.h"
#include "game/engine/sfx.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/Menu.h"
#include "game/frontend/font.h"
#include "game/frontend/front.h"
#include "game/frontend/menupc.h"
#include "game/frontend/uitext.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/d3dsprite.h"
#include "pc/debug.h"
#include "pc/wingl.h"
#include "pc/pcinput.h"

// One set followed by the null that ends the list; RefreshRow counts entries up to that null.
const char* ControlMenuSetList[2] = {nullptr, nullptr};
ControlMenuRow ControlMenuTable[CONTROLMENU_ROWS] = {};
ControlMenuScreen* TheControlMenu = nullptr;

namespace {

constexpr int32_t kControlContext = 12;
constexpr int32_t kVirtualHeight = 240;
constexpr int32_t kFirstColumnX = 220;
constexpr int32_t kSecondColumnX = 330;

// Row by row: the label's text row, the host action whose keys it shows and
// the "JOYPAD" entry of its pad number (-1: none). Rows 3 and 4 take each
// other's key lists.
struct RowSource {
  int32_t text;
  const char* action;
  int32_t joypad;
};
constexpr RowSource kRows[CONTROLMENU_ROWS] = {
    {492, nullptr, -1},     {493, "JUMP", 0},     {494, "GRIND", 1},      {495, "KICK", 2},
    {496, "GRAB", 3},       {497, "SPINLEFT", 4}, {498, "SPINRIGHT", 6},  {499, "NOLLIE", 5},
    {500, "SWITCH", 7},     {501, "PAUSE", 8},    {502, "CAMERA", 9},     {503, "UP", -1},
    {504, "DOWN", -1},      {505, "LEFT", -1},    {506, "RIGHT", -1},
};

void Play(int32_t id) { SFX_Play(id, 8192, 0); }

// Finds the action by name and returns the key list of its slot. A null or unknown name, or a slot
// outside 0..KEY_MAP_SLOTS - 1, gives null, which RefreshRow shows as blanks.
const uint8_t* KeyListOf(const char* action) {
  if (!action) return nullptr;
  for (const InputAction& a : InputActions)
    if (std::strcmp(a.name, action) == 0 && a.slot >= 0 && a.slot < KEY_MAP_SLOTS) return LevelKeyMap.slots[a.slot];
  return nullptr;
}

// A key code of 0 is no key: it shows as a blank.
const char* KeyText(uint8_t code) {
  const char* name = code ? Input_GetKeyName(code) : nullptr;
  return (name && *name) ? name : " ";
}

struct InitTable {
  InitTable() { ControlMenu_InitTable(); }
} g_initTable;

}  // namespace

// The rows keep pointers to the key lists and pad numbers, not copies. The value field is left
// alone, so the chosen set survives another call.
void ControlMenu_InitTable() {
  ControlMenuSetList[0] = UiTextTable[537];
  ControlMenuSetList[1] = nullptr;
  for (int32_t row = 0; row < CONTROLMENU_ROWS; ++row) {
    ControlMenuRow& r = ControlMenuTable[row];
    r.label = UiTextTable[kRows[row].text];
    r.list = ControlMenuSetList;
    r.keyPair = KeyListOf(kRows[row].action);
    r.padButton = kRows[row].joypad >= 0 ? &JoypadValues[kRows[row].joypad] : nullptr;
  }
}

// Takes an accept press from the first pad once: both buttons are cleared, so a second call before
// the next pad read returns 0.
int32_t ControlMenu_TakeAccept() {
  PadRecord& pad = PadRecords[0];
  if (!pad.buttons[PAD_CROSS].pressed && !pad.buttons[PAD_START].pressed) return 0;
  pad.buttons[PAD_CROSS].pressed = 0;
  pad.buttons[PAD_START].pressed = 0;
  return 1;
}

// ---- The screen ----

ControlMenuScreen::ControlMenuScreen() : ScreenElementList(0, 0, -1, -1) {
  int32_t size = 0;
  auto* bitmap = static_cast<uint8_t*>(FileIO_OpenLoad("qev\\conbk.bmp", 1, &size));
  if (bitmap && D3DDevice) mBackground = new D3DSprite(bitmap, "qev\\conbk.bmp", 1, static_cast<uint32_t>(size));
  else Mem_Free(bitmap);

  // Each of the six panels starts 575 to the left of its place at the same height (75 to -500, 280
  // to -295, 485 to -90), so the window slides in as one piece.
  Add(new SpriteScreenElement("qev\\conwina.bmp", 75, 14, -500, 14, 0, 0));
  Add(new SpriteScreenElement("qev\\conwinb.bmp", 280, 14, -295, 14, 0, 0));
  Add(new SpriteScreenElement("qev\\conwinc.bmp", 485, 14, -90, 14, 0, 0));
  Add(new SpriteScreenElement("qev\\conwind.bmp", 75, 142, -500, 142, 0, 0));
  Add(new SpriteScreenElement("qev\\conwine.bmp", 280, 142, -295, 142, 0, 0));
  Add(new SpriteScreenElement("qev\\conwinf.bmp", 485, 142, -90, 142, 0, 0));

  mLeftArrow = new Sprite2("q7arrow6.bmp", 1, 0, 0);
  mRightArrow = new Sprite2("q7arrow7.bmp", 1, 0, 0);
  mLeftArrow->mHAnchor = 2;
  mLeftArrow->mVAnchor = 1;
  mRightArrow->mHAnchor = 0;
  mRightArrow->mVAnchor = 1;

  // The settings below go on a private copy, so the loaded font keeps its own. The flag records a
  // successful load, and the destructor unloads only then.
  Font* title = Font_Load("mainf.fnt");
  mLoadedTitleFont = title != nullptr;
  mTitleFont = new Font();
  if (title) *mTitleFont = *title;
  mTitleFont->mHJustify = FONT_JUSTIFY_CENTRE;
  mTitleFont->mVJustify = FONT_VJUSTIFY_CENTRE;
  mTitleFont->SetColour(64, 64, 255);
  mTitleFont->mScale = 2048;
  Font* prompts = Font_Load("q7font2.fnt");
  mLoadedPromptFont = prompts != nullptr;
  mPromptFont = new Font();
  if (prompts) *mPromptFont = *prompts;
  mPromptFont->mHJustify = FONT_JUSTIFY_LEFT;
  mPromptFont->mVJustify = FONT_VJUSTIFY_BASELINE;
  mPromptFont->SetColour(128, 128, 128);
  mPromptFont->mSpacing = 0;
  mPromptFont->mScale = 4096;

  // Prompts start at y 260, below the 240-line screen, and rise to 220.
  Add(new PromptScreenElement("qevBack.bmp", " ", mPromptFont, 50, 220, 50, kVirtualHeight + 20));
  mResetPrompt = new PromptScreenElement("qevReset.bmp", " ", mPromptFont, 140, 220, 140, kVirtualHeight + 20);
  Add(mResetPrompt);
  Add(new PromptScreenElement("qevSelectA.bmp", " ", mPromptFont, 280, 220, 280, kVirtualHeight + 20));
  Add(new PromptScreenElement("qevAccept.bmp", " ", mPromptFont, 400, 220, 400, kVirtualHeight + 20));

  mProperties = new TextMenuProperties();
  mProperties->mFont = *mTitleFont;
  mProperties->mFont.mHJustify = FONT_JUSTIFY_LEFT;
  mProperties->mFont.mVJustify = FONT_VJUSTIFY_BASELINE;
  mProperties->mFont.SetColour(255, 96, 32);
  mProperties->mFont.mSpacing = 0;
  mProperties->mHighlightedScale = 1800;
  mProperties->mNormalScale = 1600;

  mMenu = new VerticalMenu2(89, 36, 500, 120, 0, 0, 3, 0);
  for (int32_t row = 0; row < CONTROLMENU_ROWS; ++row) {
    // Only row 0 has arrows, since it alone steps through a list. RefreshRow writes through mRows,
    // so the item must be stored before the call.
    mRows[row] = new ColumnTextMenuItem(row, ControlMenuTable[row].label, mProperties, 3,
                                        row == 0 ? mLeftArrow : nullptr, row == 0 ? mRightArrow : nullptr);
    mMenu->AddItem(mRows[row]);
    mRows[row]->mStylusCode = 0;
    RefreshRow(row, 0);
  }
  mRows[0]->mStylusCode = MENU_PAD_RIGHT;
  // The hand-set height and positions come after Layout so that they are the ones that last. Rows
  // 1 to 14 stand 9 apart, from y 80 to 80 + 9 * 13 = 197; row 0 stays where Layout put it.
  mMenu->Layout();
  mMenu->mH = 170;
  for (int32_t row = 1; row < CONTROLMENU_ROWS; ++row) mRows[row]->SetPosition(89, 80 + 9 * (row - 1));
}

ControlMenuScreen::~ControlMenuScreen() {
  delete mBackground;
  if (mLoadedTitleFont) Font_Unload("mainf.fnt");
  if (mLoadedPromptFont) Font_Unload("q7font2.fnt");
  // The menu goes before the rows it lists, and the rows before the properties and arrows they
  // were built with.
  delete mMenu;
  for (ColumnTextMenuItem*& row : mRows) {
    delete row;
    row = nullptr;
  }
  delete mProperties;
  delete mLeftArrow;
  delete mRightArrow;
  // The prompts print in the prompt font: they go before it.
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  mChildCount = 0;
  delete mTitleFont;
  delete mPromptFont;
}

// Rewrites one row's column text. A delta of 0 only refreshes; any other plays a sound and steps
// the set on row 0 or, under set 0, the column on the other rows. Rows out of range are ignored.
void ControlMenuScreen::RefreshRow(int32_t row, int32_t delta) {
  if (row < 0 || row >= CONTROLMENU_ROWS) return;
  if (delta != 0) Play(144);
  mControlSet = static_cast<uint32_t>(ControlMenuTable[0].value);
  ColumnTextMenuItem* item = mRows[row];
  if (row == 0) {
    int32_t count = 0;
    while (ControlMenuSetList[count]) ++count;
    int32_t set = ControlMenuTable[0].value + delta;
    if (count > 0) {
      // Wraps at both ends. With the single set here, a step either way lands on 0: 0 + 1 reaches
      // the count, and -1 becomes count - 1 = 0.
      if (set >= count) set = 0;
      if (set < 0) set = count - 1;
    } else {
      set = 0;
    }
    ControlMenuTable[0].value = set;
    if (item) item->SetColumnText(count > 0 ? ControlMenuSetList[set] : " ", 1, kFirstColumnX, mProperties);
    return;
  }
  if (mControlSet != 0) return;
  if (delta != 0) {
    // The column stops at 0 and 2 instead of wrapping. Draw moves the highlight only while it is
    // 0.
    mColumn += delta;
    if (mColumn < 0) mColumn = 0;
    if (mColumn > 2) mColumn = 2;
  }
  const uint8_t* keys = ControlMenuTable[row].keyPair;
  const char* first = keys ? KeyText(keys[0]) : " ";
  // A first code of 0 ends the list: codes 0 and 30 show two blanks, not a blank and a key.
  const char* second = (keys && keys[0]) ? KeyText(keys[1]) : " ";
  if (item) {
    item->SetColumnText(first, 1, kFirstColumnX, mProperties);
    item->SetColumnText(second, 2, kSecondColumnX, mProperties);
  }
}

void ControlMenuScreen::Draw(int32_t, int32_t) {
  if (mMenu) {
    mMenu->Draw();
    mMenu->CheckStylusHit();
    if (mColumn == 0) mMenu->MoveHighlight(Menu_GetPadDirection(0, 0, 6));
    mMenu->UpdateItems();
  }
  ScreenElementList::Draw(0, 0);
  // The background is placed by ordering table entry 32, not by call order, so it can be submitted
  // last.
  if (mBackground && pDoubleBuffer && pDoubleBuffer->orderingTable)
    mBackground->Draw(&pDoubleBuffer->orderingTable[32], 0, 0);
}

int32_t ControlMenuScreen::CheckExit(int32_t* result) {
  PadRecord& pad = PadRecords[0];
  // Back wins over an accept pressed in the same frame, giving -1.
  const bool back = pad.buttons[PAD_TRIANGLE].pressed;
  if (!pad.buttons[PAD_CROSS].pressed && !pad.buttons[PAD_START].pressed && !back) return 0;
  pad.buttons[PAD_CROSS].pressed = 0;
  pad.buttons[PAD_START].pressed = 0;
  mDone = 1;
  if (back) {
    if (result) *result = -1;
    Play(147);
    pad.buttons[PAD_TRIANGLE].pressed = 0;
  } else {
    if (result) *result = 1;
    Play(145);
  }
  return 1;
}

// ---- The module ----

int32_t ControlMenu_Main() {
  const uint32_t keptBack = BackgroundColour;
  BackgroundColour = 0;
  DB_ApplyBackColour();
  Spool_FreeUnusedPalettes();
  Pal_FreeUnused();
  Vram_EmptyHook();
  HostScreenId = kControlContext;
  TheControlMenu = new ControlMenuScreen();
  // Drops the press that opened the screen, which CheckExit would otherwise take as an accept.
  for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
  int32_t result = -1;
  bool leaving = false;
  PCINPUT_Load();
  FE_LastFrameTick = TickCounters.total.load(std::memory_order_relaxed);
  for (;;) {
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    if (FE_CountFrame()) {
      // A stop asked for by FE_CountFrame counts as backing out, so the bindings are read back
      // below.
      result = -1;
      break;
    }
    FE_FadeSample();
    DB_Swap();
    Main_GetCurrentOT();
    Pad_ReadAll();
    if (leaving)
      for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
    if (TheControlMenu->CheckExit(&result)) {
      leaving = true;
      TheControlMenu->OnExit();
    }
    TheControlMenu->Update();
    if (TheControlMenu->IsDone()) break;
    TheControlMenu->Draw(0, 0);
    FE_PaceAndDraw();
  }
  BackgroundColour = keptBack;
  delete TheControlMenu;
  TheControlMenu = nullptr;
  HostScreenId = 0;
  // Only an accept leaves 1 in result; the starting value of -1 leads to the reload.
  if (result == 1) PCINPUT_Save();
  else PCINPUT_Load();
  // The tap that ended the screen must not act on the next one.
  MenuPc_ResetStylus();
  return result;
}

int32_t ControlMenu_ModuleEntry(void*, int32_t* result) {
  const int32_t r = ControlMenu_Main();
  if (result) *result = r;
  return r;
}
