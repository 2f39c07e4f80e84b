/*
 * Drives the size, offset and colour of HUD text through the font it is bound to. Start enables an
 * effect and Update advances its clock unless a pause holds it. BindFont then attaches it to a
 * font that has no other effect and, in the two derived effects, sets the font's scale. The
 * falling effect counts unfinished letters in GetOffset, so CheckFinished has to follow the
 * drawing of the letters. The trick line steps its state machine inside BindFont, from the timer
 * that Update advances. The one shared blood sprite is loaded, tinted and freed here as well.
 */
#include "game/skater/texteffect.h"

#include "game/engine/image.h"
#include "game/engine/utils.h"
#include "game/frontend/font.h"
#include "game/frontend/front.h"
#include "game/world/main.h"
#include "pc/debug.h"

// Owned by the load and free functions below, and null whenever no sprite is loaded.
RotateSprite* BloodSprite = nullptr;

namespace {
constexpr int32_t TRICK_POP_FROM = 960;
constexpr int32_t TRICK_SIZE_ONE_PLAYER = 3008;
constexpr int32_t TRICK_SIZE_TWO_PLAYERS = 2368;
constexpr int32_t BLOOD_STEADY_FRAMES = 51;

bool ColourPointers(const uint8_t* r, const uint8_t* g, const uint8_t* b) {
  if (r && g && b) return true;
  ZV_ASSERT(false, "No pointer to return variable");
  return false;
}
}  // namespace

// ---- TextEffect ------------------------------------------------------------------

TextEffect::TextEffect() : mPausesWithGame(1), mEnabled(0) {}
TextEffect::~TextEffect() = default;

bool TextEffect::HeldByPause() const { return mPausesWithGame && (GamePaused || ReplayPaused); }

void TextEffect::BindFont(Font* font) {
  if (!mEnabled) return;
  if (!font) {
    ZV_ASSERT(false, "No font to bind");
    return;
  }
  // A font holds one effect at a time, so even binding the same effect twice without an unbind is
  // refused.
  if (font->GetTextEffect()) {
    ZV_ASSERT(false, "Font has already been bound to another text effect");
    return;
  }
  font->SetTextEffect(this);
}

void TextEffect::UnbindFont(Font* font) {
  // Unbind before the effect is disabled: once mEnabled is 0 this returns early and the font keeps
  // its pointer to the effect.
  if (!mEnabled) return;
  if (!font || font->GetTextEffect() != this) {
    ZV_ASSERT(false, "Text effect not allowed to unbind");
    return;
  }
  font->SetTextEffect(nullptr);
}

void TextEffect::Start() {}
void TextEffect::Update() {}

void TextEffect::GetOffset(int32_t* x, int32_t* y) {
  if (!mEnabled) return;
  if (!x || !y) ZV_ASSERT(false, "No pointer to return variable");
}

void TextEffect::GetColour(uint8_t* r, uint8_t* g, uint8_t* b) {
  if (!mEnabled) return;
  ColourPointers(r, g, b);
}

int32_t TextEffect::CheckFinished() { return 0; }
void TextEffect::AfterLetter(int32_t, int32_t, int32_t, int32_t) {}

// ---- FallingTextEffect -------------------------------------------------------------

FallingTextEffect::FallingTextEffect()
    : mLetters{}, mFallLimit(0), mLetterCursor(0), mStillFalling(0), mScaleOption(0), mFallMode(0), mFrames(0) {}

void FallingTextEffect::BindFont(Font* font) {
  TextEffect::BindFont(font);
  if (!mEnabled || !font) return;
  // The scale comes from FallingTextEffect_SetOption; Start leaves it alone, and it is 0 until
  // set.
  font->mScale = mScaleOption;
  // Each bind begins a new pass over the letters, so the cursor and the count restart together.
  mLetterCursor = 0;
  mStillFalling = 0;
}

void FallingTextEffect::Start() {
  mEnabled = 1;
  for (FallingLetter& l : mLetters) {
    l.delay = static_cast<int16_t>(Utils_Rand(30) + 15);
    l.xJitter = static_cast<int16_t>(Utils_Rand(48));
    l.unused = 0;
    l.angle = static_cast<int16_t>((Utils_Rand(256) - 128) & 0xfff);
  }
  // In pixels, 270 in all, which is 30 below the bottom edge; GetOffset converts it to 20.12.
  mFallLimit = FALLING_SCREEN_HEIGHT + 30;
  // Start picks the mode at random, so a call to FallingTextEffect_SetMode has to come after it to
  // hold.
  mFallMode = Utils_Rand(2) == 0 ? 1 : 0;
  mFrames = 0;
}

void FallingTextEffect::Update() {
  if (!mEnabled || HeldByPause()) return;
  // The delay runs on below zero, where its negative is the number of frames the letter has been
  // falling.
  for (FallingLetter& l : mLetters) l.delay = static_cast<int16_t>(l.delay - 1);
  ++mFrames;
}

void FallingTextEffect::GetOffset(int32_t* x, int32_t* y) {
  if (!mEnabled) {
    ZV_ASSERT(false, "Text effect not enabled");
    return;
  }
  if (!x || !y) {
    ZV_ASSERT(false, "No pointer to return variable");
    return;
  }
  // Texts longer than 32 letters reuse the delays from the start, so letter 32 moves with letter
  // 0.
  const int64_t d = mLetters[static_cast<uint32_t>(mLetterCursor) % FALLING_LETTERS].delay;
  if (d < 0) {
    // In 20.12 units the linear mode falls 2 pixels a frame and the quadratic one d * d pixels:
    // after 10 frames that is 20 against 100. The quadratic product can exceed 32 bits after some
    // 725 frames, hence the 64-bit arithmetic.
    const int64_t fall = mFallMode == 1 ? -d * 8192 : d * d * 4096;
    const int64_t moved = *y + fall;
    const int64_t limit = static_cast<int64_t>(mFallLimit) * 4096;
    // A letter at the limit is parked there and no longer counted, which is what lets
    // CheckFinished end the effect.
    if (moved >= limit) {
      *y = static_cast<int32_t>(limit);
    } else {
      *y = static_cast<int32_t>(moved);
      ++mStillFalling;
    }
  } else {
    // A letter still waiting stays in place but counts as unfinished.
    ++mStillFalling;
  }
  ++mLetterCursor;
}

void FallingTextEffect::GetColour(uint8_t* r, uint8_t* g, uint8_t* b) {
  if (!mEnabled || !ColourPointers(r, g, b)) return;
  *r = 255;
  *g = 50;
  *b = 50;
}

int32_t FallingTextEffect::CheckFinished() {
  // The count belongs to the pass since the last BindFont. Asked between the bind and the first
  // letter, it would be 0 and end the effect at once.
  mEnabled = mStillFalling != 0;
  return mEnabled ? 0 : 1;
}

void FallingTextEffect_SetMode(FallingTextEffect* effect, int32_t mode) {
  if (effect) effect->mFallMode = mode;
}

void FallingTextEffect_SetOption(FallingTextEffect* effect, int32_t scale) {
  if (effect) effect->mScaleOption = scale;
}

void FallingTextEffect_UpdateBlood(FallingTextEffect* effect) {
  if (!effect || !effect->mEnabled || effect->mFallMode != 1) return;
  if (!BloodSprite) {
    ZV_ASSERT(false, "No blood sprite");
    return;
  }
  BloodSprite->mSemiTrans = 1;
  BloodSprite->mModulate = 1;
  int32_t c = 96;
  if (effect->mFrames >= BLOOD_STEADY_FRAMES) {
    // The tint is 96 up to frame 50, 93 at frame 51, and then drops by 3 a frame to reach 0 at
    // frame 82. The clamp keeps later negative values from wrapping in the byte cast.
    c = 246 - 3 * effect->mFrames;
    if (c < 0) c = 0;
  }
  BloodSprite->mRed = BloodSprite->mGreen = BloodSprite->mBlue = static_cast<uint8_t>(c);
}

// ---- TrickTextEffect --------------------------------------------------------------

TrickTextEffect::TrickTextEffect() : mState(TRICKTEXT_INVALID), mTimer(0), mSize(0), mShrinkFrom(0) {}

void TrickTextEffect::Start() {
  mEnabled = 1;
  mState = TRICKTEXT_POP;
  mTimer = 0;
}

void TrickTextEffect::Update() {
  if (!mEnabled || HeldByPause()) return;
  ++mTimer;
}

void TrickTextEffect::Restart() {
  mState = TRICKTEXT_RESTART;
  // Growth starts from the size last drawn, so a line caught halfway through shrinking does not
  // jump.
  mShrinkFrom = mSize;
  mTimer = 0;
}

void TrickTextEffect::BindFont(Font* font) {
  TextEffect::BindFont(font);
  if (!mEnabled || !font) return;
  const bool twoPlayerSize = PlayerCount > 1 && GameMode != GAMEMODE_HORSE;
  const int32_t t = twoPlayerSize ? TRICK_SIZE_TWO_PLAYERS : TRICK_SIZE_ONE_PLAYER;
  // One player sees the line overshoot to 4096 and settle at 3008. With more players full equals
  // t, so the settle state just holds the size.
  const int32_t full = PlayerCount > 1 ? t : 4096;
  // Each state's size, how long it lasts and where it goes next.
  auto step = [&](int32_t size, int32_t frames, int32_t next) {
    font->mScale = size;
    // The frame that reaches the limit still shows the end size, and the next state begins at the
    // next bind. As long as each Update is followed by a bind, mTimer stays within the range
    // TextEffects_Lerp accepts.
    if (mTimer >= frames) {
      mState = next;
      mTimer = 0;
    }
  };
  switch (mState) {
    case TRICKTEXT_POP: step(TextEffects_Lerp(TRICK_POP_FROM, full, mTimer, 5), 5, TRICKTEXT_SETTLE); break;
    case TRICKTEXT_SETTLE: step(TextEffects_Lerp(full, t, mTimer, 5), 5, TRICKTEXT_HOLD); break;
    case TRICKTEXT_HOLD: step(t, 30, TRICKTEXT_SHRINK); break;
    case TRICKTEXT_SHRINK: step(TextEffects_Lerp(t, 0, mTimer, 10), 10, TRICKTEXT_GONE); break;
    case TRICKTEXT_RESTART: step(TextEffects_Lerp(mShrinkFrom, t, mTimer, 10), 10, TRICKTEXT_RED); break;
    case TRICKTEXT_RED: break;
    // The line stays enabled at size zero, so CheckFinished does not report it done and Restart
    // can still bring it back.
    case TRICKTEXT_GONE: font->mScale = 0; break;
    default: ZV_ASSERT(false, "Should not be null trick state"); break;
  }
  mSize = font->mScale;
}

void TrickTextEffect::GetColour(uint8_t* r, uint8_t* g, uint8_t* b) {
  if (!mEnabled || (mState != TRICKTEXT_RESTART && mState != TRICKTEXT_RED)) return;
  if (!ColourPointers(r, g, b)) return;
  // Entering the red state reset the timer, so the full 10 is used to keep the end colour.
  // Halfway, at 5, red is 191 and the others are 89.
  const int32_t t = mState == TRICKTEXT_RED ? 10 : mTimer;
  const int32_t red = TextEffects_Lerp(128, 255, t, 10), other = TextEffects_Lerp(128, 50, t, 10);
  if (red < 0 || red > 255 || other < 0 || other > 255) {
    ZV_ASSERT(false, "Invalid RGB");
    return;
  }
  *r = static_cast<uint8_t>(red);
  *g = *b = static_cast<uint8_t>(other);
}

int32_t TrickTextEffect::CheckFinished() {
  if (mState == TRICKTEXT_RED) {
    mEnabled = 0;
    return 1;
  }
  return mEnabled ? 0 : 1;
}

// ---- Helpers ------------------------------------------------------------------------

int32_t TextEffects_Lerp(int32_t a, int32_t b, int32_t t, int32_t n) {
  if (t < 0 || t > n) ZV_ASSERT(false, "Scale out of range");
  // Without frames to spread over, the end value holds.
  if (n == 0) return b;
  // Widening first keeps the difference and the product from overflowing. The division truncates:
  // from 960 to 4096 at step 2 of 5 gives 960 + 1254 = 2214.
  return static_cast<int32_t>(a + (static_cast<int64_t>(b) - a) * t / n);
}

void TextEffects_LoadBloodSprite() {
  if (BloodSprite) {
    ZV_ASSERT(false, "Sprite should be empty");
    return;
  }
  BloodSprite = new RotateSprite("q7blood.bmp", 0, 32, 32);
  BloodSprite->mSemiMode = 1;
}

void TextEffects_FreeBloodSprite() {
  if (!BloodSprite) {
    ZV_ASSERT(false, "Sprite does not exist");
    return;
  }
  delete BloodSprite;
  // Cleared so that the next load passes its check for an empty pointer.
  BloodSprite = nullptr;
}

void TextEffects_DrawBackdrop(TextEffect*) { Image_SetDrawArea(0, 0, 512, FALLING_SCREEN_HEIGHT, 0); }

// Both viewport modes share the one full-screen view: the area stays as it is.
void TextEffects_DrawModeBackdrop(TextEffect*, int32_t) {}
