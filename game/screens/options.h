// The options screen: a state machine over the main options list, three
// sub-menus (display options, credits, saved data) and the windows (cheats,
// gap checklist, high scores, sound levels, the card screens). Screens of
// their own (control set-up, video options, credits) are reached by setting
// a request flag and ending; the shell comes back here afterwards.
#pragma once
#include <cstdint>

#include "game/engine/m3d.h"
#include "game/engine/item.h"
#include "game/frontend/Menu.h"
#include "game/frontend/screentools.h"

class D3DSprite;
class LightBar;
class Sprite2;
class VideoScreenElement;

// The screen's states.
enum : uint32_t {
  OPTIONS_MAIN = 20,
  OPTIONS_CHEATS = 21,
  OPTIONS_DISPLAY = 22,
  OPTIONS_CREDITS = 23,
  OPTIONS_GAPS = 24,
  OPTIONS_HIGH_SCORES = 25,
  OPTIONS_SOUND = 27,
  OPTIONS_SAVED_DATA = 28,
  OPTIONS_CAREER_CARD = 29,
  OPTIONS_REPLAY_CARD = 30,
};

// Window answers.
enum : int32_t { OPTIONS_GO_ON = 0, OPTIONS_DONE = 1, OPTIONS_BACK = 2 };

constexpr int32_t OPTIONS_GAP_ROWS = 96;
constexpr int32_t OPTIONS_SCORE_ROWS = 8;

int32_t Options_CheatsAvailable();
int32_t Options_GetCheat(int32_t cheat);
void Options_SetCheat(int32_t cheat, int32_t value, int32_t applyNow);
int32_t Options_GetCheatKind(int32_t cheat);
// Levels 8 and 9 stay out of the lists until they are open for some skater.
int32_t Options_IsHiddenLevel(int32_t level);
// Removes every "[" and "]" in place.
void Options_StripBrackets(char* text);
// The weight cheat's number: value x value x 180 / 10000.
int32_t Options_ShownWeight(int32_t value);

class CheatsWindow : public ScreenElementList {
 public:
  CheatsWindow(Font* itemFont, int32_t targetX, int32_t targetY, int32_t startX, int32_t startY,
               SlicedImage2* leftPointer, SlicedImage2* rightPointer);
  ~CheatsWindow() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;

  void ReadValues();
  void WriteValues();
  int32_t HandleInput();
  int32_t IsToggleRow();
  int32_t IsBackRow();
  MenuItem* FindRow(int32_t id);

  ScrollingMenu2* mList = nullptr;
  TextMenuProperties* mItemProperties = nullptr;
  TextMenuProperties* mClosedProperties = nullptr;
  MenuItem* mRows[OPTIONS_GAP_ROWS] = {};
  Sprite2* mFaces[20] = {};
  uint8_t mFaceFinished[20] = {};
};

class GapChecklistWindow : public ScreenElementList {
 public:
  GapChecklistWindow(Font* itemFont, int32_t targetX, int32_t targetY, int32_t startX, int32_t startY);
  ~GapChecklistWindow() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;
  // Steps the chosen level by `step` (or 0: from itself) to a level the
  // checklist shows.
  void StepLevel(int32_t step);
  void BuildList();
  void FreeList();

  Font* mItemFont;
  Font* mTitleFont = nullptr;
  Font* mPromptFont = nullptr;
  ScrollingMenu2* mList = nullptr;
  MenuItem* mRows[OPTIONS_GAP_ROWS] = {};
  int32_t mRowCount = 0;
  TextMenuProperties* mPlain = nullptr;
  TextMenuProperties* mHeading = nullptr;
  TextMenuProperties* mMissing = nullptr;
  int32_t mShownLevel = -1;
  int32_t mChosenLevel = 0;
  NameScreenElement* mName = nullptr;
  NameScreenElement* mCount = nullptr;
  VideoScreenElement* mPicture = nullptr;
  PromptScreenElement* mPrompts[3] = {};
  Sprite2* mLeftArrow = nullptr;
  Sprite2* mRightArrow = nullptr;
  int32_t mGot = 0, mTotal = 0;
};

// Sorts each run of gap rows between headings by score (the item id).
void Options_SortGaps(GapChecklistWindow* window);
// Bubble-sorts rows first..last (one run) by id, ascending; equal ids keep
// their order. Returns the number of swaps.
int32_t Options_CompareGaps(GapChecklistWindow* window, int32_t first, int32_t last);

class HighScoreWindow : public ScreenElementList {
 public:
  HighScoreWindow(Font* itemFont, int32_t targetX, int32_t targetY, int32_t startX, int32_t startY);
  ~HighScoreWindow() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;
  void StepLevel(int32_t step);
  int32_t IsShownLevel(int32_t level) const;

  Font* mInitialsFont = nullptr;
  Font* mNameFont = nullptr;
  Font* mScoreFont = nullptr;
  Font* mTitleFont = nullptr;
  Font* mPromptFont = nullptr;
  InitialsScreenElement* mInitials[OPTIONS_SCORE_ROWS] = {};
  TextScreenElement* mNames[OPTIONS_SCORE_ROWS] = {};
  TextScreenElement* mScores[OPTIONS_SCORE_ROWS] = {};
  int32_t mShownLevel = -1;
  int32_t mChosenLevel = 0;
  NameScreenElement* mLevelName = nullptr;
  NameScreenElement* mHeading = nullptr;
  VideoScreenElement* mPicture = nullptr;
  PromptScreenElement* mPrompts[2] = {};
  Sprite2* mLeftArrow = nullptr;
  Sprite2* mRightArrow = nullptr;
};

class SoundLevelsWindow : public ScreenElementList {
 public:
  SoundLevelsWindow(Font* itemFont, int32_t targetX, int32_t targetY, int32_t startX, int32_t startY,
                    SlicedImage2* leftPointer, SlicedImage2* rightPointer);
  ~SoundLevelsWindow() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;
  int32_t HandleInput();
  int32_t IsLevelRow();
  int32_t IsBackRow();

  VerticalMenu2* mList = nullptr;
  TextMenuProperties* mProperties = nullptr;
  MenuItem* mRows[3] = {};
  Sprite2* mDots = nullptr;
  LightBar* mBars[2] = {};
};

class LoadCareerWindow : public ScreenElementList {
 public:
  explicit LoadCareerWindow(uint32_t loading);
  void Draw(int32_t xOffset, int32_t yOffset) override;
  int32_t Poll();

  uint32_t mLoading;
};

class LoadReplayWindow : public ScreenElementList {
 public:
  LoadReplayWindow();
  void Draw(int32_t xOffset, int32_t yOffset) override;
  int32_t Poll();
};

class OptionsScreen : public ScreenElementList {
 public:
  OptionsScreen();
  ~OptionsScreen() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;

  int32_t HandleInput();
  int32_t HandleMainMenu();
  int32_t HandleCheats();
  int32_t HandleDisplayOptions();
  int32_t HandleCreditsMenu();
  int32_t HandleGapChecklist();
  int32_t HandleHighScores();
  int32_t HandleSoundLevels();
  int32_t HandleSavedData();
  int32_t HandleLoadCareer();
  int32_t HandleLoadReplay();
  void SetPrompts(int32_t show, uint32_t mask);
  void LoadValues();
  void StoreValues();

  D3DSprite* mBackground = nullptr;
  Sprite2* mFrame = nullptr;
  Font* mItemFont = nullptr;
  Font* mPromptFont = nullptr;
  VerticalMenu2* mMenus[4] = {};  // main, display options, credits, saved data
  TextMenuProperties* mItemProperties = nullptr;
  TextMenuProperties* mHeadingProperties = nullptr;
  MenuItem* mItems[4][MENU_SLOTS] = {};
  Sprite2* mLeftPointer = nullptr;
  Sprite2* mRightPointer = nullptr;
  uint32_t mState = OPTIONS_MAIN;
  uint32_t mRequested = OPTIONS_MAIN;
  MenuItem* mTrickTips = nullptr;
  MenuItem* mScoreDisplay = nullptr;
  GapChecklistWindow* mGaps = nullptr;
  HighScoreWindow* mHighScores = nullptr;
  SoundLevelsWindow* mSound = nullptr;
  LoadCareerWindow* mCareerCard = nullptr;
  LoadReplayWindow* mReplayCard = nullptr;
  M3dScreenElement* mIcons[3] = {};  // mem_card, boombox, control
  CheatsWindow* mCheats = nullptr;
  PromptScreenElement* mPrompts[4] = {};
  M3dViewport mView{};
  LightRecord mLight{};
};

extern OptionsScreen* TheOptionsScreen;

int32_t Options_Main();
int32_t Options_ModuleEntry(void* parameter, int32_t* result);
