// HUD text effects: while an effect is bound to a font, the font asks it for
// every letter's offset and colour. The zooming trick line and the falling
// letters after a bail; the blood sprite; the draw-area helpers of the panel.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

class Font;
class RotateSprite;

class TextEffect : public CClass {
 public:
  TextEffect();
  ~TextEffect() override;

  virtual void BindFont(Font* font);
  virtual void UnbindFont(Font* font);
  virtual void Start();
  virtual void Update();
  // Pointers to the letter's position (20.12, from the text's start and baseline).
  virtual void GetOffset(int32_t* x, int32_t* y);
  // Pointers to the letter's colour bytes.
  virtual void GetColour(uint8_t* r, uint8_t* g, uint8_t* b);
  // 1 when the effect is done.
  virtual int32_t CheckFinished();
  // Called after each drawn letter with its pre- and post-effect positions.
  virtual void AfterLetter(int32_t x, int32_t y, int32_t effectY, int32_t index);

  void Disable() { mEnabled = 0; }
  // True while the pause rule holds the effect's clock.
  bool HeldByPause() const;

  uint8_t mPausesWithGame;
  int32_t mEnabled;
};

struct FallingLetter {
  int16_t delay;
  int16_t xJitter;
  int16_t unused;
  int16_t angle;
};
constexpr int32_t FALLING_LETTERS = 32;
constexpr int32_t FALLING_SCREEN_HEIGHT = 240;

class FallingTextEffect : public TextEffect {
 public:
  FallingTextEffect();
  void BindFont(Font* font) override;
  void Start() override;
  void Update() override;
  void GetOffset(int32_t* x, int32_t* y) override;
  void GetColour(uint8_t* r, uint8_t* g, uint8_t* b) override;
  int32_t CheckFinished() override;

  FallingLetter mLetters[FALLING_LETTERS];
  int32_t mFallLimit;
  int32_t mLetterCursor;
  int32_t mStillFalling;
  int32_t mScaleOption;
  int32_t mFallMode;  // 0 quadratic, 1 linear (with the blood tint)
  int32_t mFrames;
};

void FallingTextEffect_SetMode(FallingTextEffect* effect, int32_t mode);
void FallingTextEffect_SetOption(FallingTextEffect* effect, int32_t scale);
void FallingTextEffect_UpdateBlood(FallingTextEffect* effect);

// States of the trick line: pop up, settle, hold, shrink away, (after a bail)
// back to size turning red, stay red, gone.
enum : int32_t {
  TRICKTEXT_INVALID = 0,
  TRICKTEXT_POP = 1,
  TRICKTEXT_SETTLE = 2,
  TRICKTEXT_HOLD = 3,
  TRICKTEXT_SHRINK = 4,
  TRICKTEXT_RESTART = 5,
  TRICKTEXT_RED = 6,
  TRICKTEXT_GONE = 7,
};

class TrickTextEffect : public TextEffect {
 public:
  TrickTextEffect();
  // The base binding, then the size step: the panel binds once a drawn frame.
  void BindFont(Font* font) override;
  void Start() override;
  void Update() override;
  void GetColour(uint8_t* r, uint8_t* g, uint8_t* b) override;
  int32_t CheckFinished() override;
  void Restart();

  int32_t mState;
  int32_t mTimer;
  int32_t mSize;
  int32_t mShrinkFrom;
};

int32_t TextEffects_Lerp(int32_t a, int32_t b, int32_t t, int32_t n);

// The 32 x 32 blood sprite from "q7blood.bmp".
extern RotateSprite* BloodSprite;
void TextEffects_LoadBloodSprite();
void TextEffects_FreeBloodSprite();

void TextEffects_DrawBackdrop(TextEffect* effect);
void TextEffects_DrawModeBackdrop(TextEffect* effect, int32_t viewportMode);
