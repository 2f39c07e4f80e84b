// The credits: a text file of lines (plain text in one of two fonts, bitmaps
// and music cues) that scrolls up over a full-screen bitmap.
//
// File: 8-bit text, lines ending in CR LF, at most 1000 lines. A line starts
// with tags: "@F" and two more characters (the alternate font), "@B" and one
// more (a bitmap line: the text names the bitmap), "@M" group digit, any
// character, index digit (a music cue). Then up to 49 characters of text up
// to the CR or a '#'; a longer line goes on as a further line. '#' ends the
// list. Every read stays inside the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/engine/mem.h"

class Font;
class Sprite2;

constexpr int32_t CREDITS_MAX_LINES = 1000;
constexpr int32_t CREDITS_TEXT_SIZE = 52;  // up to 49 characters used
constexpr int32_t CREDITS_LINE_CHARS = 49;
enum : uint32_t { CREDITS_TEXT = 0, CREDITS_BITMAP = 1, CREDITS_MUSIC = 2 };

// One line as the reader made it.
struct CreditsParsedLine {
  uint32_t kind;
  char text[CREDITS_TEXT_SIZE];
  uint8_t alternateFont;
  uint32_t group, index;
};
// Reads the lines of a credits file image; reports what it refuses.
std::vector<CreditsParsedLine> Credits_ParseLines(const uint8_t* data, size_t size);

// The two fonts: copies of the loaded "q7font2.fnt" and "q7font1.fnt".
extern Font CreditsNormalFont;
extern Font CreditsAlternateFont;
extern uint8_t CreditsMusicStarted;

class CreditsLine : public CClass {
 public:
  virtual void Update(int32_t scroll);
  int32_t mY = 0;
  int32_t mHeight = 0;
};

class CreditsTextLine : public CreditsLine {
 public:
  CreditsTextLine(const char* text, Font* font);
  void Update(int32_t scroll) override;
  char mText[CREDITS_TEXT_SIZE] = {};
  Font* mFont;
};

class CreditsBitmapLine : public CreditsLine {
 public:
  explicit CreditsBitmapLine(const char* name);
  ~CreditsBitmapLine() override;
  void Update(int32_t scroll) override;
  Sprite2* mSprite = nullptr;
};

class CreditsMusicLine : public CreditsLine {
 public:
  CreditsMusicLine(uint32_t group, uint32_t index);
  void Update(int32_t scroll) override;
  uint32_t mGroup, mIndex;
  uint32_t mState = 0;  // 0 waiting, 1 fading, 2 done
};

class CreditsList : public CClass {
 public:
  ~CreditsList() override;
  void Load(const char* fileName);
  // False once the list has scrolled past its end.
  bool Scroll();
  void DrawLines();
  void DeleteLines();

  int32_t mScroll = 0;  // quarter pixels
  CreditsLine* mLines[CREDITS_MAX_LINES] = {};
  int32_t mCount = 0;
  int32_t mTotalHeight = 0;
  uint32_t mLastTick = 0;
};

// parameter: 0 "credits.txt", 1 "music.txt".
void Credits_Main(int32_t* parameter, int32_t* result);
int32_t Credits_ModuleEntry(void* parameter, int32_t* result);
// The module descriptor (nothing calls it): the identity in the first word,
// Credits_Main in the fourth.
void* Credits_ModuleIdentity(void* argument);
void Credits_FillModuleInfo(uintptr_t descriptor[4]);
