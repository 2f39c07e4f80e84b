// The career select: continue the career in memory, start a new one or load
// one from the card (through the card screen).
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

enum : int32_t { CAREER_SELECT_NEW = 0, CAREER_SELECT_LOAD = 1, CAREER_SELECT_CONTINUE = 3 };
enum : int32_t { CAREER_SELECT_MENU = -1, CAREER_SELECT_CARD = 1 };

class CareerSelectScreen : public ScreenElementList {
 public:
  CareerSelectScreen();
  ~CareerSelectScreen() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;
  // 0 go on, 1 a career is ready, 2 back.
  int32_t HandleInput();

  D3DSprite* mBackground = nullptr;
  Font* mItemFont = nullptr;
  Font* mPromptFont = nullptr;
  VerticalMenu2* mMenu = nullptr;
  TextMenuProperties* mItemProperties = nullptr;
  TextMenuItem* mItems[MENU_SLOTS] = {};
  Sprite2* mUpArrow = nullptr;
  Sprite2* mDownArrow = nullptr;
  int32_t mMode = CAREER_SELECT_MENU;
};

extern CareerSelectScreen* TheCareerSelect;

// 0 when a career is ready (continued, new or loaded), -1 when backed out.
int32_t CareerSelect_Main();
// Writes CareerSelect_Main's result through the slot and returns it.
int32_t CareerSelect_ModuleEntry(void* parameter, int32_t* result);
void* CareerSelect_ModuleIdentity(void* argument);
void CareerSelect_FillModuleInfo(ScreenModuleInfo* info);
