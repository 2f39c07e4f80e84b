// The handheld side of the menus: the stylus state and its per-frame update,
// the table that maps the console prompt bitmaps to the handheld ones and
// their pad masks, the editable text row and small hooks of the layer.
//
// Every element, item, menu and image class has a stylus test as its last
// virtual operation; on a tap it injects the object's pad mask into the next
// pad read, so the rest of the front end sees a button press a frame later.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/frontend/Menu.h"

class CClass;
class SpriteScreenElement;

// The stylus on the 512 x 240 virtual screen.
struct StylusState {
  int32_t mX, mY;
  uint32_t mDown;        // non-zero while the stylus touches the screen
  uint8_t mTap;          // 1 for the frame in which the stylus was lifted
  uint8_t mMoved;        // 1 for a frame in which position or held state changed
  uint8_t mHoverMode;    // menus follow the stylus without a press
  uint8_t mHit;          // set by some tests; cleared on every change
  uint32_t mHoldClaimed; // a prompt is under the stylus; menus keep their highlight
  int32_t mItemId;       // the last menu item under the stylus
  int32_t mColumn;       // the column of a column item under the stylus
  uint8_t mMainMenuFlag; // the main menu's wheel was tapped
};
extern StylusState Stylus;
// 1 while stylus processing runs (front end and park editor), 0 in a level.
extern uint8_t StylusLayerActive;
// The two prompt sprites of the stylus layer.
extern CClass* StylusPromptSprites[2];

// Called by the pad read each frame while the layer is active; the device
// position is in window pixels.
void MenuPc_ShowMousePos(int32_t x, int32_t y, int32_t down);
void MenuPc_ResetStylus();
void MENUPC_Close();
void MenuPc_Pause(int32_t flag);
void MenuPc_Nothing();

struct PromptBitmapRow {
  uint32_t mask;             // pad mask a tap on the prompt injects
  const char* consoleName;   // "xxxx": no console bitmap; null closes the table
  const char* handheldName;
};
extern const PromptBitmapRow PromptBitmapTable[];

// The handheld bitmap of the last row whose console name matches (case
// ignored), else the name itself.
const char* MenuPc_MapPromptBitmap(const char* name);
// The first row whose handheld name matches (case ignored), or null.
const PromptBitmapRow* MenuPc_FindPromptRow(const char* handheldName);
// Prompt captions start empty on the handheld: "" whatever the text.
const char* MenuPc_EmptyText(const char* text);
// Every "." becomes a space, in place.
void MenuPc_DotsToSpaces(char* text);
// 1 when the stylus lies less than `radius` from the centre.
int32_t MenuPc_StylusDistance(int32_t centreX, int32_t centreY, int32_t radius);
// The element's sprite multiplies its texels by the colour.
void MenuPc_SetSpriteColour(SpriteScreenElement* element, uint8_t r, uint8_t g, uint8_t b);
// "Press ENTER to continue" at the foot of the screen.
void MenuPc_ShowContinuePrompt();

// The saved park files of the program's folder, for a chooser.
struct WinSavedList {
  char* names[64];   // into `buffer`
  char* buffer;      // maximum x 260 bytes, heap 1; freed by the owner
  char shown[64][32];
};
// Fills `list` with up to `maximum` (at most 64) park file names, cut at the
// first "." and 31 characters, and `ids` with their index (-1 for empty
// entries). No park file: entry 0 is "No Saved Parks" with id 1000.
void GetWinSavedList(WinSavedList* list, int32_t* ids, int32_t maximum);
void WinSavedList_Free(WinSavedList* list);

// A row whose column 1 is text typed on the keyboard into the caller's
// buffer, which comes with its size: nothing is written past it.
class EditTextMenuItem : public ColumnTextMenuItem {
 public:
  EditTextMenuItem(int32_t id, const char* text, TextMenuProperties* properties, int32_t columns);

  void Update() override;
  void SetBuffer(char* buffer, size_t size);

  char* mBuffer = nullptr;  // the caller's; null: nothing to edit
  size_t mBufferSize = 0;
  int32_t mMaxLength = 16;  // never more than 30
  uint8_t mNoSpaces = 0;
  uint8_t mDigitsAndPoints = 0;
  int32_t mOffset = 100;
  int32_t mLastKey = 0;
};

// The in-level list menus: the row under the stylus (x 200..400) becomes the
// selection when the stylus moved, tapped or is held; a tap confirms (0x40).
// 1 when the stylus is over a selectable row.
class CGameMenu;
int32_t MenuPc_GameMenuStylusHit(CGameMenu* menu);
