// The two-player select: a menu headed "2 player games" from which either
// pad picks the game type of a two-player game.
#pragma once
#include <cstdint>

#include "game/frontend/screentools.h"

class Font;
class D3DSprite;
class Sprite2;
class VerticalMenu2;
class MenuItem;
class TextMenuProperties;

struct MultiSelectRow {
  int32_t id;    // the game mode; -1 the heading
  int32_t text;  // UI text row
};
constexpr int32_t MULTISEL_ROWS = 6;
extern const MultiSelectRow MultiSelectRows[MULTISEL_ROWS];
constexpr int32_t MULTISEL_ITEM_SLOTS = 10;

enum : int32_t { MULTISEL_GO_ON = 0, MULTISEL_ACCEPTED = 1, MULTISEL_BACK = 2 };

class MultiSelectScreen : public ScreenElementList {
 public:
  MultiSelectScreen();
  ~MultiSelectScreen() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;

  int32_t HandleInput();
  int32_t GetSelectedId();

  D3DSprite* mBackground = nullptr;
  Font* mPromptFont = nullptr;
  VerticalMenu2* mMenu = nullptr;
  TextMenuProperties* mItemProperties = nullptr;
  TextMenuProperties* mHeadingProperties = nullptr;
  MenuItem* mItems[MULTISEL_ITEM_SLOTS] = {};
  Sprite2* mUpArrow = nullptr;
  Sprite2* mDownArrow = nullptr;
};

// 0 a game type was chosen (or the program is ending), -1 backed out; the
// choice, or 2 on back, is left in MultiSelectGameMode.
int32_t MultiSelect_Main();
int32_t MultiSelect_ModuleEntry(void* parameter, int32_t* result);
// The descriptor pair nothing calls.
void* MultiSelect_ModuleIdentity(void* argument);
void MultiSelect_FillModuleInfo(uintptr_t descriptor[4]);
