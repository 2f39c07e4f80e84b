// The creator select: the career's four custom-skater slots, to edit or
// create a skater in one, delete one, or load one from another career file;
// after a load or a delete it offers to save the career.
#pragma once
#include <cstdint>

#include "game/frontend/Menu.h"
#include "game/frontend/screentools.h"
#include "game/screens/autoload.h"
#include "game/skater/career.h"

class D3DSprite;
class Sprite2;
class VerticalMenu2;
class TextMenuItem;
class TitleMenuItem;
class PromptScreenElement;
class TextScreenElement;
class tDialogBox;

enum : uint32_t {
  CRESEL_LIST = 0,           // slot list
  CRESEL_LOAD_WARNING = 1,   // yes/no over an occupied slot before a load
  CRESEL_LOADING = 2,        // card screen loading another career
  CRESEL_LOADED_LIST = 3,    // the loaded file's skaters
  CRESEL_DELETE = 4,         // delete question
  CRESEL_SAVE_QUESTION = 5,  // update the career file?
  CRESEL_SAVING = 6,         // card screen saving the career
};

enum : int32_t { CRESEL_ROW_TITLE = -1, CRESEL_ROW_BACK = -3 };
constexpr int32_t CRESEL_SLOTS = 4;
constexpr int32_t CRESEL_LOAD_ROWS = 3;  // only a file's first three slots are offered

class CreateSelectScreen : public ScreenElementList {
 public:
  CreateSelectScreen();
  ~CreateSelectScreen() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;
  // 0 stay, 1 a slot was chosen, 2 back.
  int32_t HandleInput();

  // Copies custom skater `from` of the career block (a loaded file) into
  // slot `to` of the backup and installs the backup; the target's roster
  // index (-1 for a bad index, nothing copied).
  int32_t CopySkater(int32_t from, int32_t to);
  void RestoreCareer();
  // A loaded career whose skaters may be listed: the current version and
  // every custom in-use byte 0 or 1.
  static bool LoadedCareerUsable();
  // The rows' texts from the career block (count rows of ids 0..count-1).
  void FillRows(MenuItem* const* rows, int32_t count, bool slotList);

  D3DSprite* mBackground = nullptr;
  Font* mFontA = nullptr;
  Font* mFontB = nullptr;
  Font* mFontC = nullptr;
  VerticalMenu2* mSlotMenu = nullptr;
  VerticalMenu2* mLoadMenu = nullptr;
  MenuItem* mSlotRows[MENU_SLOTS] = {};
  MenuItem* mLoadRows[MENU_SLOTS] = {};
  TextMenuProperties* mRowProperties = nullptr;
  TextMenuProperties* mTitleProperties = nullptr;
  Sprite2* mUpArrow = nullptr;
  Sprite2* mDownArrow = nullptr;
  uint32_t mState = CRESEL_LIST;
  uint32_t mNextState = CRESEL_LIST;
  tDialogBox* mDialog = nullptr;
  TextScreenElement* mWarning[4] = {};
  CareerBlock mBackup;
  PromptScreenElement* mSelectPrompt = nullptr;
  PromptScreenElement* mDeletePrompt = nullptr;
  PromptScreenElement* mLoadPrompt = nullptr;
  PromptScreenElement* mAcceptPrompt = nullptr;
  PromptScreenElement* mBackPrompt = nullptr;
  // The save question's text, asked again after a failed save.
  char mQuestion[128] = {};

 private:
  void Ask(const char* text, int32_t y);
  int32_t HighlightedSlot();
};

extern CreateSelectScreen* TheCreateSelect;

// -1 when backed out, 0 otherwise.
int32_t CreSel_Main();
// Writes CreSel_Main's result through the slot and returns it.
int32_t CreSel_ModuleEntry(void* parameter, int32_t* result);
void* CreSel_ModuleStub(void* argument);
void CreSel_FillModuleInfo(ScreenModuleInfo* info);
