// The handicap screen of a two-player game: each player sets a handicap from
// -5 to +5 on a bar of ten dots and confirms it; the game adds it to that
// player's stats.
#pragma once
#include <cstdint>

#include "game/frontend/screentools.h"

class Font;
class D3DSprite;
class Sprite2;
class LightBar;

constexpr int32_t HANDICAP_MIN = -5;
constexpr int32_t HANDICAP_MAX = 5;

enum : int32_t { HANDICAP_OPEN = 0, HANDICAP_CONFIRMED = 1, HANDICAP_CANCELLED = 2 };

class HandicapWindow : public ScreenElementList {
 public:
  explicit HandicapWindow(int32_t player);
  ~HandicapWindow() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;

  int32_t HandleInput();
  // The two lines under the bar for handicap h.
  static void ComposeLines(int32_t h, char* first, char* second, int32_t size);

  Font* mNameFont = nullptr;
  Font* mLineFont = nullptr;
  Sprite2* mDots = nullptr;
  Sprite2* mConfirmedDots = nullptr;
  LightBar* mBar = nullptr;
  LightBar* mConfirmedBar = nullptr;
  SpriteScreenElement* mFace = nullptr;  // a child
  Sprite2* mConfirmedFace = nullptr;
  uint8_t mConfirmed = 0;
  int32_t mPlayer;
};

class HandicapScreen : public ScreenElementList {
 public:
  HandicapScreen();
  ~HandicapScreen() override;

  void Draw(int32_t xOffset, int32_t yOffset) override;
  int32_t Poll();

  D3DSprite* mBackground = nullptr;
  Font* mTitleFont = nullptr;
  Font* mPromptFont = nullptr;
  HandicapWindow* mWindows[2] = {};  // children
};

// 0 both players confirmed (or the program is ending), -1 cancelled.
int32_t Handicap_Main();
int32_t Handicap_ModuleEntry(void* parameter, int32_t* result);
void* Handicap_ModuleIdentity(void* argument);
void Handicap_FillModuleInfo(uintptr_t descriptor[4]);
