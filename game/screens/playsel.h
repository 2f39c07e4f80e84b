// The skater select: each player in turn steps through the roster with the
// turning preview, a biography and the stat panel, then takes a short menu
// (continue, costume or appearance, buy stats, buy or edit tricks, skate
// shop). The screen hands over to those screens by writing the shell's next
// screen; after the last player the level select follows. In the
// two-player types a custom skater can be loaded out of a career file.
#pragma once
#include <cstdint>

#include "game/frontend/Menu.h"
#include "game/frontend/screentools.h"
#include "game/screens/player_spool.h"

class D3DSprite;
class Font;
class Sprite2;
class SpriteScreenElement;
class PromptScreenElement;
class CareerScreenElement;

// The skater ids of player slots 0 and 1 when the screen last ended.
extern int32_t PlayerSkaterIds[2];

constexpr int32_t BIO_MAX_LINES = 16;

// The menu: its rows by game type.
class MenuScreenElement : public ScreenElementList {
 public:
  MenuScreenElement(Font* font, int32_t x, int32_t y, uint32_t twoPlayer);
  ~MenuScreenElement() override;

  void Draw(int32_t xOffset, int32_t yOffset) override;
  int32_t GetChoice() const { return mChosen; }
  void ResetHighlight();
  // The row ids in menu order.
  int32_t RowCount() const { return mMenu ? mMenu->mCount : 0; }
  int32_t RowId(int32_t i) const;
  const char* RowText(int32_t id) const;
  // Row 2's text for the current skater.
  void SetAppearanceText();

  VerticalMenu2* mMenu = nullptr;
  MenuItem* mItems[MENU_SLOTS] = {};
  TextMenuProperties mProperties;
  int32_t mChosen = 0;
  Sprite2* mArrows[2] = {};
};

// Load a custom skater out of a career file on the card.
class LoadCustomSkaterWindow : public ScreenElementList {
 public:
  LoadCustomSkaterWindow(int32_t x, int32_t y);
  ~LoadCustomSkaterWindow() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;

  void Start();
  int32_t HandleInput();
  int32_t IsChoosing() const { return mState == 2; }
  void BackupCareer();
  void RestoreCareer();
  void Finish(int32_t record);
  // 1 when the career block in memory is of this version and record n is
  // sound: in use 0 or 1, its name terminated, style 0..2, stance 0..1 and
  // colours 0..35.
  static int32_t RecordIsSound(int32_t record);

  uint32_t mState = 0;
  uint8_t* mBackup = nullptr;
  VerticalMenu2* mMenu = nullptr;
  MenuItem* mItems[MENU_SLOTS] = {};
  TextMenuProperties mProperties;
  TextMenuProperties mHeadingProperties;
  Sprite2* mArrows[2] = {};
  bool mLoadedFont = false;
};

class BioScreenElement : public ScreenElementList {
 public:
  BioScreenElement(int32_t x, int32_t y, int32_t startX, int32_t startY);
  ~BioScreenElement() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;
  int32_t CheckStylusHit() override;

  void ScrollUp();
  void ScrollDown();
  // Rebuilds the lines for a skater's biography.
  void SetLines(const char* const* lines);

  int32_t mRange = 0;
  TextScreenElement* mLines[BIO_MAX_LINES] = {};
  int32_t mLineCount = 0;
  Font mFont;
  int32_t mShownSkater = -1;
  SpriteScreenElement* mMarker = nullptr;  // children
  SpriteScreenElement* mFrame = nullptr;
};

class StatsScreenElement : public ScreenElementList {
 public:
  StatsScreenElement(int32_t x, int32_t y);
  ~StatsScreenElement() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;

  SpriteScreenElement* mDots = nullptr;  // not a child
};

class MultiPlayerScreenElement : public ScreenElementList {
 public:
  MultiPlayerScreenElement(Font* font, int32_t x, int32_t y, int32_t startX, int32_t startY);

  int32_t Update() override;
  void Reset();

  Font* mFont;
  TextScreenElement* mPlayerLine = nullptr;
  TextScreenElement* mChoose = nullptr;
};

class PlayerSelectScreen : public ScreenElementList {
 public:
  explicit PlayerSelectScreen(uint32_t gameType);
  ~PlayerSelectScreen() override;

  int32_t Update() override;
  int32_t HandleInput();
  void DrawAll();
  int32_t NextPlayer();
  void SaveState();
  void RestoreState();
  void ShowPrompts(int32_t show);

  uint32_t mState = 0;
  D3DSprite* mBackground = nullptr;
  Font mFontA, mFontB, mFontC;
  uint32_t mTwoPlayer = 0;
  int32_t mPlayerCount = 1;
  uint32_t mGameType;
  SkaterScreenElement* mPreview = nullptr;
  CareerScreenElement* mCareer = nullptr;
  BioScreenElement* mBio = nullptr;
  MultiPlayerScreenElement* mCaption = nullptr;
  MenuScreenElement* mMenu = nullptr;
  TextScreenElement* mName = nullptr;
  LoadCustomSkaterWindow* mLoadWindow = nullptr;
  PromptScreenElement* mPrompts[7] = {};
  StatsScreenElement* mStats = nullptr;

 private:
  int32_t HandleSkaterChoice();
  int32_t HandleMenu();
};

extern PlayerSelectScreen* ThePlayerSelectScreen;

int32_t PlayerSel_Main(uint32_t gameType);
// The parameter points at the game type.
int32_t PlayerSel_ModuleEntry(void* parameter, int32_t* result);
