// The score panel of a player skater: the shown score, the banked total, the
// 200-entry trick stack of the combo in progress with its spin groups and
// scoring, the message lines, the run's statistics, letters and collect
// counter. Fonts and text effects draw with the in-game display.
#pragma once
#include <cstdint>

class CVesk;
class TextEffect;
class FallingTextEffect;
class TrickTextEffect;

constexpr int32_t PANEL_STACK = 200;
constexpr int32_t PANEL_LINE = 100;
constexpr int32_t PANEL_LINES = 3;
constexpr int32_t PANEL_LINE_WIDTH = 480;

// Entry kinds.
enum : int32_t { PANEL_AIR = 0, PANEL_HELD = 1, PANEL_NO_SPIN = 2 };

struct PanelTrick {
  const char* mName;
  int32_t mPoints;
  int32_t mSpin;
  int32_t mKind;
  int32_t mCounted;
  int32_t mOccurrences;
  int32_t mSwitch;
  int32_t mFlags;
};

struct Panel {
  CVesk* mOwner;
  int32_t mShownScore;
  uint16_t mPlayerNum;  // 0 for the head of MechList, else 1
  uint16_t mTricksLanded;
  uint16_t mBails;
  uint16_t mBestComboTricks;
  uint32_t mBestComboScore;
  char mBestComboText[PANEL_LINES][PANEL_LINE];
  uint32_t mLandedTotal;
  uint32_t mLastComboScore;
  uint32_t mComboShown;
  int32_t mRefreshPending;
  int32_t mMessageNext;
  int32_t mRandomMessage;
  int32_t mTrickFontScale;
  PanelTrick mStack[PANEL_STACK];
  int32_t mStackCount;
  char mLines[PANEL_LINES][PANEL_LINE];
  int32_t mSpinShown;
  uint8_t mLetters[5];
  int32_t mCollectCount;
  int32_t mFlashTime;
  // The text effects, made with the skater and freed with it: the message
  // lines', the trick line's and the random message's; and the one the
  // message lines are drawn with now (one of the first two, or none).
  FallingTextEffect* mMessageEffect;
  TrickTextEffect* mTrickEffect;
  FallingTextEffect* mRandomMessageEffect;
  TextEffect* mCurrentEffect;
};

// Per-half-turn and per-repeat tables.
int32_t Panel_SpinFactor(int32_t halfTurns);
extern const int32_t RepeatPercent[5];
int32_t Panel_ComboMultiplier(int32_t count);  // in halves

void Panel_Init(Panel* panel, CVesk* owner);
// Frees the panel's text effects (with its skater).
void Panel_Free(Panel* panel);
void Panel_AddTrick(Panel* panel, const char* name, int32_t points, int32_t type, int32_t sign, int32_t flags);
void Panel_TweakTrick(Panel* panel, int32_t points);
void Panel_LandCombo(Panel* panel);
void Panel_BailCombo(Panel* panel);
void Panel_RefreshMessage(Panel* panel);
void Panel_StartTrickEffect(Panel* panel);
void Panel_ClearTrickFlags(Panel* panel);
int32_t Panel_GetTrickPoints(const Panel* panel);
int32_t Panel_GetComboScore(const Panel* panel);
// Half turns of the group of entry i (the top entry when i is left out).
int32_t Panel_GetGroupSpin(const Panel* panel, int32_t i = -1);
int32_t Panel_GetEntrySpin(const Panel* panel, int32_t i);
int32_t Panel_SumSpins(const Panel* panel);
// Width of a text in the trick font at the panel's scale.
int32_t Panel_TextWidth(const Panel* panel, const char* text);
int32_t Panel_GotSkateLetter(int32_t n);
// The career's scripted count (the level's goal of type 4): one more.
void Panel_AdvanceCollectCounter();
// Graffiti: "blue steals!" or "red steals!" for the panel's skater.
void Panel_ShowStealMessage(Panel* panel);
int32_t Panel_HasSecondSkater();
void Panel_PickRandomMessage(Panel* panel);

// The game logic the panel drawing holds, run once per rendered frame: the
// landed total counted into the shown score, the shown stance.
void Panel_DrawAll();
void Panel_CountScore(CVesk* skater);
void Panel_UpdateSwitchStance(CVesk* skater);

extern int32_t LetterDisplayTime;

class Font;
class Sprite2;

// ---- The in-level display ----
extern Sprite2* SwitchIconSprite;
extern Sprite2* NollieIconSprite;
extern Sprite2* NollieSwitchIconSprite;
extern Sprite2* DropIconSprite;
extern Sprite2* ScorePanelSprite;  // "scorep.bmp", loaded with the level
extern Sprite2* SpecialBarSprite;  // "spec_bar.bmp", loaded with the level
extern int32_t LetterSlideX;
extern int32_t TimeBeepThreshold;
extern int32_t ReplayPromptTime;
// The loaded HUD fonts (null when a file is missing or bad).
extern Font* PanelTimeFont;
extern Font* PanelScoreFont;
extern Font* PanelTrickFont;
// A copy of the trick font for the in-level messages.
extern Font MessageFont;

// Loads the HUD fonts, the message font and the icons for a loaded game.
void Panel_Init();
// Frees what Panel_Init loaded and the two level sprites.
void Panel_Shutdown();
void Panel_GetViewportOffset(int32_t mode, int16_t* x, int16_t* y);
void Panel_DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t extra);
uint8_t* Panel_DrawRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b, int32_t slot);
uint8_t* Panel_DrawGradientRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r1, int32_t g1, int32_t b1,
                                int32_t r2, int32_t g2, int32_t b2, int32_t slot);
void Panel_DrawArrow(int32_t value, int32_t range, int32_t halfLength, int32_t x, int32_t y, uint32_t colour,
                     uint32_t marker);
void Panel_SetGraffitiColour(CVesk* skater);
void Panel_DrawScore(CVesk* skater, int32_t x, int32_t y);
void Panel_DrawTime(CVesk* skater, int32_t x, int32_t y);
void Panel_DrawTrickLine(CVesk* skater, int32_t x, int32_t y);
void Panel_DrawSwitchIcon(CVesk* skater, int32_t x, int32_t y);
void Panel_DrawDropWarning(CVesk* skater, int32_t x, int32_t y);
void Panel_DrawTextEffect(Panel* panel, CVesk* skater, int32_t x, int32_t y);
void Panel_DrawLetters();
void Panel_DrawRandomMessage(CVesk* skater, int32_t x, int32_t y);
void Panel_DrawReplayPrompts();
// The time text of t game-clock units left ("%ld:%02ld", 0:00 below 0).
void Panel_FormatTime(int32_t t, char* out, int32_t size);
// The multiplier text of m halves (" x3", " x14.5"); empty for m <= 2.
void Panel_FormatMultiplier(int32_t m, char* out, int32_t size);
