// Screen elements: positioned objects on the 512 x 240 virtual screen that
// glide from a start to a target, draw with an offset handed down by their
// parent, can be hidden or held back, and test the stylus once a frame.
// ScreenElementList is the base of every screen and window; the ready-made
// elements (prompt, gliding name, money counter, career summary, turning
// model, initials) are shared by several screens.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

class Font;
class Sprite2;
class CItem;
class CSuper;
struct M3dCamera;
struct M3dViewport;
struct LightRecord;

class ScreenElement : public CClass {
 public:
  // A start coordinate of -1 starts the element at its target on that axis.
  ScreenElement(int32_t targetX, int32_t targetY, int32_t startX, int32_t startY);
  ~ScreenElement() override;

  // The stylus test, then the glide; returns the stylus test's result.
  virtual int32_t Update();
  virtual void Draw(int32_t xOffset, int32_t yOffset) = 0;
  // -1: no stylus area.
  virtual int32_t GetWidth();
  // Screens rebuild their contents here.
  virtual void Refresh();
  virtual void SnapX();
  virtual void SnapY();
  // The stylus test (last slot; the stylus layer, menupc.cpp).
  virtual int32_t CheckStylusHit();

  int32_t GetCurrentX() const { return mCurrentX; }
  int32_t GetCurrentY() const { return mCurrentY; }

  uint32_t mStylusCode = 0;  // pad mask a tap injects; 0 = none
  int32_t mTargetX, mTargetY;
  uint32_t mLayer = 0;       // non-zero: drawn at the far end of the ordering table
  uint32_t mHidden = 0;
  int32_t mDelay = 0;        // frames before gliding; 1 or more: not drawn
  uint8_t mArrived = 0;
  int32_t mCurrentX, mCurrentY;

 protected:
  // Moves a quarter (shift 2) or half (shift 1) of the way on each axis.
  void Glide(int32_t shift);
};

constexpr int32_t SCREEN_LIST_SIZE = 32;

// Owns its children: the destructor deletes them.
class ScreenElementList : public ScreenElement {
 public:
  ScreenElementList(int32_t targetX, int32_t targetY, int32_t startX, int32_t startY);
  ~ScreenElementList() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;
  void SnapX() override;
  void SnapY() override;

  void Add(ScreenElement* element);

  ScreenElement* mChildren[SCREEN_LIST_SIZE] = {};
  int32_t mChildCount = 0;
};

// Text in a font the element does not own (normally a copy inside the
// screen), which must outlive the element.
class TextScreenElement : public ScreenElement {
 public:
  TextScreenElement(const char* text, Font* font, int32_t targetX, int32_t targetY, int32_t startX, int32_t startY);
  ~TextScreenElement() override;

  void Draw(int32_t xOffset, int32_t yOffset) override;
  int32_t GetWidth() override;
  int32_t CheckStylusHit() override;

  void SetText(const char* text);
  const char* GetText() const { return mText; }

  char* mText = nullptr;  // own heap copy
  Font* mFont = nullptr;
};

class SpriteScreenElement : public ScreenElement {
 public:
  // Non-zero centre flags centre the sprite on its position on that axis.
  SpriteScreenElement(const char* bitmap, int32_t targetX, int32_t targetY, int32_t startX, int32_t startY,
                      int32_t centreX, int32_t centreY);
  ~SpriteScreenElement() override;

  void Draw(int32_t xOffset, int32_t yOffset) override;
  int32_t GetWidth() override;
  int32_t CheckStylusHit() override;
  int32_t GetHeight();

  Sprite2* mSprite = nullptr;  // owned
};

// A button prompt: the handheld bitmap mapped from the console one, and a
// caption beside it (empty at first, whatever text is given).
class PromptScreenElement : public ScreenElementList {
 public:
  PromptScreenElement(const char* bitmap, const char* text, Font* font, int32_t targetX, int32_t targetY,
                      int32_t startX, int32_t startY);

  int32_t GetWidth() override;
  int32_t CheckStylusHit() override;
  // Sets the stylus code from the prompt table's row of the handheld name.
  virtual void SetPromptBitmap(const char* handheldName);

  void SetText(const char* text);

  SpriteScreenElement* mSpriteElement = nullptr;  // a child
  TextScreenElement* mTextElement = nullptr;      // a child
};

// A text that glides with its own shift and no stylus test.
class NameScreenElement : public TextScreenElement {
 public:
  NameScreenElement(const char* text, Font* font, int32_t fast, int32_t targetX, int32_t targetY, int32_t startX,
                    int32_t startY);
  int32_t Update() override;

  uint32_t mGlideShift;  // 1 fast, 2 normal
};

constexpr int32_t SCORE_ELEMENT_MAX = 999999;

// A money counter that runs toward its target value.
class ScoreScreenElement : public ScreenElementList {
 public:
  ScoreScreenElement(int32_t target, Font* font, int32_t x, int32_t y);

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;
  void SetScore(int32_t value);

  int32_t mTarget;
  int32_t mShown = 0;
  TextScreenElement* mTextElement = nullptr;  // a child
  Font* mFont;
};

// The career summary window: money earned, cash and the competition medals.
class CareerScreenElement : public ScreenElementList {
 public:
  CareerScreenElement(Font* font, int32_t targetX, int32_t targetY, int32_t startX, int32_t startY);
  ~CareerScreenElement() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;

  ScoreScreenElement* mTotal = nullptr;  // children
  ScoreScreenElement* mCash = nullptr;
  SpriteScreenElement* mMedals[3] = {};  // owned, not children
};

// A model turning in its own 3D view.
class M3dScreenElement : public ScreenElement {
 public:
  M3dScreenElement(const char* model, M3dCamera* camera, M3dViewport* view, const LightRecord* light, int32_t x,
                   int32_t y, int32_t z);
  ~M3dScreenElement() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;

  int32_t mTurnSpeed = 60;  // 12-bit angle units a frame
  CSuper* mSuper = nullptr;
  CItem* mItem = nullptr;
  int32_t mRegion = -1;
  M3dCamera* mCamera;
  M3dViewport* mView;
};

// The three high-score initials.
class InitialsScreenElement : public ScreenElementList {
 public:
  InitialsScreenElement(Font* font, int32_t targetX, int32_t targetY, int32_t startX, int32_t startY);

  int32_t CheckStylusHit() override;
  // The slot a prompt's SetPromptBitmap takes; nothing here.
  virtual void SetPromptBitmap(const char* handheldName);
  void SetLetters(char a, char b, char c);

  TextScreenElement* mLetters[3] = {};  // children
};

// A flat line at the near end of the current ordering table, scaled from the
// virtual screen to the device; the colour word is the console's 0xBBGGRR.
void ScreenTools_DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
