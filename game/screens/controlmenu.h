// The control set-up: for the one control set of the handheld, the two keys
// that drive each skater action, read from the host's key map. The screen
// edits nothing: accept writes the bindings to the configuration file, back
// reads them from it again.
#pragma once
#include <cstdint>

#include "game/frontend/frontpre.h"
#include "game/frontend/screentools.h"

class Font;
class D3DSprite;
class Sprite2;
class VerticalMenu2;
class ColumnTextMenuItem;
class TextMenuProperties;

constexpr int32_t CONTROLMENU_ROWS = 15;

struct ControlMenuRow {
  int32_t value;             // the control set shown (row 0 only)
  const char* label;
  const char** list;         // the control-set list, null-terminated
  const uint8_t* keyPair;    // the action's first two key codes in the level key map
  const int32_t* padButton;  // the action's "JOYPAD" number
};
extern ControlMenuRow ControlMenuTable[CONTROLMENU_ROWS];
extern const char* ControlMenuSetList[2];

void ControlMenu_InitTable();
// 1 accepted (bindings written to the file), -1 backed out (read back).
int32_t ControlMenu_Main();
int32_t ControlMenu_ModuleEntry(void* parameter, int32_t* result);
int32_t ControlMenu_TakeAccept();

class ControlMenuScreen : public ScreenElementList {
 public:
  ControlMenuScreen();
  ~ControlMenuScreen() override;

  void Draw(int32_t xOffset, int32_t yOffset) override;

  void RefreshRow(int32_t row, int32_t delta);
  int32_t CheckExit(int32_t* result);
  int32_t IsDone() const { return mDone; }
  void OnExit() {}

  uint32_t mControlSet = 0;
  int32_t mColumn = 0;
  PromptScreenElement* mResetPrompt = nullptr;
  uint8_t mDone = 0;
  Font* mTitleFont = nullptr;
  D3DSprite* mBackground = nullptr;
  Font* mPromptFont = nullptr;
  VerticalMenu2* mMenu = nullptr;
  ColumnTextMenuItem* mRows[CONTROLMENU_ROWS] = {};
  TextMenuProperties* mProperties = nullptr;
  Sprite2* mLeftArrow = nullptr;
  Sprite2* mRightArrow = nullptr;
  bool mLoadedTitleFont = false;
  bool mLoadedPromptFont = false;
  // Kept for a pack load behind the screen; nothing starts one.
  FrontPreLoader mPreLoader;
};

// The screen while ControlMenu_Main runs, else null.
extern ControlMenuScreen* TheControlMenu;
