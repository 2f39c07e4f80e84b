// The creator save: after a skater is created or edited, save the career
// file (through the card screen) or go on without saving.
#pragma once
#include <cstdint>

#include "game/frontend/Menu.h"
#include "game/frontend/screentools.h"
#include "game/screens/autoload.h"

class D3DSprite;
class Sprite2;
class VerticalMenu2;
class TextMenuItem;
class PromptScreenElement;
class tDialogBox;

enum : uint32_t { CRESAVE_MENU = 0, CRESAVE_WARNING = 1, CRESAVE_CARD = 2 };
enum : int32_t { CRESAVE_ROW_SAVE = 0, CRESAVE_ROW_CONTINUE = 255 };

class CreateSaveScreen : public ScreenElementList {
 public:
  CreateSaveScreen();
  ~CreateSaveScreen() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;
  // 0 stay, 1 finished, 2 back.
  int32_t HandleInput();

  D3DSprite* mBackground = nullptr;
  Font* mFontA = nullptr;
  Font* mFontB = nullptr;
  VerticalMenu2* mMenu = nullptr;
  Sprite2* mUpArrow = nullptr;
  Sprite2* mDownArrow = nullptr;
  TextMenuProperties* mRowProperties = nullptr;
  TextMenuItem* mRows[2] = {};
  tDialogBox* mDialog = nullptr;
  PromptScreenElement* mSelectPrompt = nullptr;
  PromptScreenElement* mAcceptPrompt = nullptr;
  PromptScreenElement* mBackPrompt = nullptr;
  uint32_t mState = CRESAVE_MENU;
};

extern CreateSaveScreen* TheCreateSave;

// -1 when backed out, 0 otherwise.
int32_t CreSave_Main();
// Writes CreSave_Main's result through the slot and returns it.
int32_t CreSave_ModuleEntry(void* parameter, int32_t* result);
void* CreSave_ModuleStub(void* argument);
void CreSave_FillModuleInfo(ScreenModuleInfo* info);
