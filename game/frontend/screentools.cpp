/*
 * Builds front-end screens from elements that glide towards a target position and draw themselves
 * at their current position plus an offset from their parent. Lists own their children and pass
 * down their own position, so child coordinates are relative and nested lists add up. Callers run
 * Update to move elements and count down delays, and Draw to show them. Prompts, scores, the
 * career panel and the initials are lists built from text and sprite elements, while the model
 * element renders through its own camera and viewport. A separate helper queues plain lines as raw
 * primitives.
 */
#include "game/frontend/screentools.h"

#include <cstdio>
#include <cstring>

#include "game/engine/anim.h"
#include "game/engine/db.h"
#include "game/engine/image.h"
#include "game/engine/item.h"
#include "game/engine/m3d.h"
#include "game/engine/spool.h"
#include "game/frontend/font.h"
#include "game/frontend/menupc.h"
#include "game/skater/career.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "pc/wingl.h"

namespace {

// The copy includes the terminator and belongs to the caller, who must free it with delete[]. The
// text must not be null.
char* CopyText(const char* text) {
  const size_t n = std::strlen(text) + 1;
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}

// Moves by the distance shifted right, so shift 2 covers a quarter: a distance of 100 gives a step
// of 25. Small positive distances would shift to 0 and stall, so they are halved instead: from 3
// away, shift 2 steps by 1, then 1 again, and the last unit snaps to the target.
int32_t GlideAxis(int32_t current, int32_t target, int32_t shift) {
  const int32_t d = target - current;
  if (d >= -1 && d <= 1) return target;
  const int32_t step = d >> shift;
  return current + (step != 0 ? step : d >> 1);
}

}  // namespace

// ---- ScreenElement ----

ScreenElement::ScreenElement(int32_t targetX, int32_t targetY, int32_t startX, int32_t startY)
    : mTargetX(targetX),
      mTargetY(targetY),
      mCurrentX(startX == -1 ? targetX : startX),
      mCurrentY(startY == -1 ? targetY : startY) {}

ScreenElement::~ScreenElement() = default;

// While mDelay is counting down, one per call, neither the position nor mArrived changes.
void ScreenElement::Glide(int32_t shift) {
  if (mDelay > 0) {
    --mDelay;
    return;
  }
  mCurrentX = GlideAxis(mCurrentX, mTargetX, shift);
  mCurrentY = GlideAxis(mCurrentY, mTargetY, shift);
  mArrived = (mCurrentX == mTargetX && mCurrentY == mTargetY) ? 1 : 0;
}

// The stylus is tested before the glide, so the test sees the element before this update moves it.
int32_t ScreenElement::Update() {
  const int32_t hit = CheckStylusHit();
  Glide(2);
  return hit;
}

// -1 stands for an element that has no width of its own.
int32_t ScreenElement::GetWidth() { return -1; }
void ScreenElement::Refresh() {}
void ScreenElement::SnapX() { mCurrentX = mTargetX; }
void ScreenElement::SnapY() { mCurrentY = mTargetY; }

// ---- ScreenElementList ----

ScreenElementList::ScreenElementList(int32_t targetX, int32_t targetY, int32_t startX, int32_t startY)
    : ScreenElement(targetX, targetY, startX, startY) {}

// The list owns what was added to it, so a child must not be deleted elsewhere while its pointer
// is still in a slot.
ScreenElementList::~ScreenElementList() {
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
}

// Takes the first empty slot. Slot order is also update and draw order, so of two children the one
// in the later slot is drawn later.
void ScreenElementList::Add(ScreenElement* element) {
  if (!element) {
    ZV_ASSERT(false, "No screen element to add");
    return;
  }
  for (ScreenElement*& slot : mChildren) {
    if (!slot) {
      slot = element;
      ++mChildCount;
      return;
    }
  }
  ZV_ASSERT(false, "Too many screen elements in list!");
}

// Children are updated even while the list is hidden. Their results are dropped; only the list's
// own stylus hit is returned.
int32_t ScreenElementList::Update() {
  for (ScreenElement* child : mChildren)
    if (child) child->Update();
  return ScreenElement::Update();
}

// The list's current position becomes the children's offset: a list at 100 with a child at 20
// draws that child at 120. Only mHidden is tested here, so a pending mDelay holds back the list's
// glide but not its drawing.
void ScreenElementList::Draw(int32_t xOffset, int32_t yOffset) {
  if (mHidden) return;
  for (ScreenElement* child : mChildren)
    if (child) child->Draw(mCurrentX + xOffset, mCurrentY + yOffset);
}

void ScreenElementList::SnapX() {
  ScreenElement::SnapX();
  for (ScreenElement* child : mChildren)
    if (child) child->SnapX();
}

void ScreenElementList::SnapY() {
  ScreenElement::SnapY();
  for (ScreenElement* child : mChildren)
    if (child) child->SnapY();
}

// ---- TextScreenElement ----

TextScreenElement::TextScreenElement(const char* text, Font* font, int32_t targetX, int32_t targetY, int32_t startX,
                                     int32_t startY)
    : ScreenElement(targetX, targetY, startX, startY), mFont(font) {
  ZV_ASSERT(text != nullptr, "No string pointer");
  ZV_ASSERT(font != nullptr, "No font");
  // A null text is stored as an empty string, which Draw skips.
  mText = CopyText(text ? text : "");
}

TextScreenElement::~TextScreenElement() { delete[] mText; }

// Null keeps the old text. The copy is made before the old string is freed, so the argument may
// point into the current text.
void TextScreenElement::SetText(const char* text) {
  ZV_ASSERT(mText != nullptr, "No string");
  ZV_ASSERT(text != nullptr, "No string pointer");
  if (!text) return;
  ZV_ASSERT(text[0] != '\0', "No string");
  char* copy = CopyText(text);
  delete[] mText;
  mText = copy;
}

void TextScreenElement::Draw(int32_t xOffset, int32_t yOffset) {
  // Text stays invisible until Glide has counted mDelay down to 0.
  if (mDelay >= 1 || mHidden || !mText || mText[0] == '\0') return;
  // A font that failed to load leaves nothing to draw with.
  if (!mFont) return;
  mFont->Print(mCurrentX + xOffset, mCurrentY + yOffset, mText, static_cast<int32_t>(mLayer));
}

int32_t TextScreenElement::GetWidth() { return (mFont && mText) ? mFont->GetStringWidth(mText) : 0; }


// ---- SpriteScreenElement ----

SpriteScreenElement::SpriteScreenElement(const char* bitmap, int32_t targetX, int32_t targetY, int32_t startX,
                                         int32_t startY, int32_t centreX, int32_t centreY)
    : ScreenElement(targetX, targetY, startX, startY) {
  ZV_ASSERT(bitmap != nullptr, "No filename pointer");
  if (!bitmap) return;
  ZV_ASSERT(bitmap[0] != '\0', "No filename");
  mSprite = new Sprite2(bitmap, 1, 64, 64);
  ZV_ASSERT(mSprite != nullptr, "Sprite creation failed");
  if (!mSprite) return;
  Image_EmptyHookOnCreate(mSprite);
  mSprite->mHAnchor = centreX ? 1 : 0;
  mSprite->mVAnchor = centreY ? 1 : 0;
}

SpriteScreenElement::~SpriteScreenElement() {
  ZV_ASSERT(mSprite != nullptr, "No sprite");
  delete mSprite;
}

void SpriteScreenElement::Draw(int32_t xOffset, int32_t yOffset) {
  if (mDelay >= 1 || mHidden || !mSprite) return;
  mSprite->Draw(mCurrentX + xOffset, mCurrentY + yOffset, static_cast<int32_t>(mLayer));
}

int32_t SpriteScreenElement::GetWidth() { return mSprite ? mSprite->GetScaledWidth() : -1; }
int32_t SpriteScreenElement::GetHeight() { return mSprite ? mSprite->GetScaledHeight() : 0; }

// ---- PromptScreenElement ----

PromptScreenElement::PromptScreenElement(const char* bitmap, const char* text, Font* font, int32_t targetX,
                                         int32_t targetY, int32_t startX, int32_t startY)
    : ScreenElementList(targetX, targetY, startX, startY) {
  ZV_ASSERT(bitmap != nullptr, "No filename pointer");
  ZV_ASSERT(bitmap == nullptr || bitmap[0] != '\0', "No filename");
  ZV_ASSERT(text != nullptr, "No string pointer");
  ZV_ASSERT(text == nullptr || text[0] != '\0', "No string");
  ZV_ASSERT(font != nullptr, "No font");
  // Without a bitmap name no children are created, which is why GetWidth and SetText test the
  // element pointers.
  if (!bitmap || bitmap[0] == '\0') return;
  const char* mapped = MenuPc_MapPromptBitmap(bitmap);
  const char* caption = MenuPc_EmptyText(text);
  mSpriteElement = new SpriteScreenElement(mapped, 0, 0, -1, -1, 0, 1);
  Add(mSpriteElement);
  mTextElement = new TextScreenElement(caption, font, 0, 0, -1, -1);
  Add(mTextElement);
  // The caption starts 4 pixels right of the sprite: with a sprite 24 wide and at 0, it lands at
  // 28. This needs the sprite to exist already, as its width is read here.
  mTextElement->mTargetX = mSpriteElement->mTargetX + mSpriteElement->GetWidth() + 4;
  // The sprite is centred vertically, so the caption is shifted by half its ascent to match. Only
  // X is snapped below; the Y shift is reached by gliding in Update, unless SnapY is called first.
  mTextElement->mTargetY += font ? font->GetMaxAscent(caption) / 2 : 0;
  mTextElement->SnapX();
  SetPromptBitmap(mapped);
}

// The 4 is the gap the constructor leaves between sprite and caption; the two must be changed
// together.
int32_t PromptScreenElement::GetWidth() {
  ZV_ASSERT(mSpriteElement != nullptr, "No sprite element");
  ZV_ASSERT(mTextElement != nullptr, "No text element");
  if (!mSpriteElement || !mTextElement) return -1;
  return mTextElement->GetWidth() + mSpriteElement->GetWidth() + 4;
}


// Changes only the stylus code, not the sprite shown. A name without a row keeps the previous
// code.
void PromptScreenElement::SetPromptBitmap(const char* handheldName) {
  const PromptBitmapRow* row = MenuPc_FindPromptRow(handheldName);
  if (row) mStylusCode = row->mask;
}

void PromptScreenElement::SetText(const char* text) {
  if (mTextElement) mTextElement->SetText(text);
}

// ---- NameScreenElement ----

NameScreenElement::NameScreenElement(const char* text, Font* font, int32_t fast, int32_t targetX, int32_t targetY,
                                     int32_t startX, int32_t startY)
    : TextScreenElement(text, font, targetX, targetY, startX, startY), mGlideShift(fast ? 1u : 2u) {}

// Skips the stylus test and reports no hit. A fast element covers half the remaining distance per
// update, others a quarter.
int32_t NameScreenElement::Update() {
  Glide(static_cast<int32_t>(mGlideShift));
  return 0;
}

// ---- ScoreScreenElement ----

ScoreScreenElement::ScoreScreenElement(int32_t target, Font* font, int32_t x, int32_t y)
    : ScreenElementList(x, y, -1, -1), mTarget(target), mFont(font) {
  char text[16];
  std::snprintf(text, sizeof text, "$%6d", 0);
  mTextElement = new TextScreenElement(text, font, 0, 0, -1, -1);
  Add(mTextElement);
}

// Only the upper end is limited. A negative value is kept, and Update then shows dashes instead of
// a number.
void ScoreScreenElement::SetScore(int32_t value) { mTarget = value < SCORE_ELEMENT_MAX ? value : SCORE_ELEMENT_MAX; }

int32_t ScoreScreenElement::Update() {
  // The 64-bit difference cannot overflow, even between extremes of opposite sign. The shown value
  // closes half the gap per update, so 0 to 1000 runs 500, 750, 875, and the last unit snaps.
  const int64_t d = int64_t(mTarget) - mShown;
  if (d >= -1 && d <= 1) mShown = mTarget;
  else mShown = static_cast<int32_t>(mShown + (d >> 1));
  char text[24];
  if (mTarget < 0) std::snprintf(text, sizeof text, "$   ---");
  else std::snprintf(text, sizeof text, "$%6d", mShown);
  mTextElement->SetText(text);
  // Bypasses the list's Update, so the text child is not updated. It was created at its target and
  // has nothing to glide.
  return ScreenElement::Update();
}

void ScoreScreenElement::Draw(int32_t xOffset, int32_t yOffset) {
  if (!mFont) {
    ScreenElementList::Draw(xOffset, yOffset);
    return;
  }
  // Fixed pitch lines the digits up.
  const uint32_t kept = mFont->mFixedPitch;
  // The font may be shared with other elements, so its previous pitch setting is put back after
  // drawing.
  mFont->mFixedPitch = 1;
  ScreenElementList::Draw(xOffset, yOffset);
  mFont->mFixedPitch = kept;
}

// ---- CareerScreenElement ----

namespace {
constexpr const char* kMedalIcons[3] = {"q7medal1.bmp", "q7medal2.bmp", "q7medal3.bmp"};
// Each bit belongs to the icon at the same index in kMedalIcons.
constexpr uint16_t kMedalBits[3] = {0x400, 0x800, 0x1000};
constexpr int32_t kCareerMedalLevels = 13;
}  // namespace

CareerScreenElement::CareerScreenElement(Font* font, int32_t targetX, int32_t targetY, int32_t startX, int32_t startY)
    : ScreenElementList(targetX, targetY, startX, startY) {
  ZV_ASSERT(font != nullptr, "No font");
  mTotal = new ScoreScreenElement(0, font, 166, 14);
  Add(mTotal);
  mCash = new ScoreScreenElement(0, font, 166, 26);
  Add(mCash);
  Add(new SpriteScreenElement("q7win4.bmp", 0, 0, -1, -1, 0, 0));
  // The medals are kept out of the child list because Draw may show one icon several times at
  // different offsets. The destructor therefore has to delete them itself.
  for (int32_t i = 0; i < 3; ++i) mMedals[i] = new SpriteScreenElement(kMedalIcons[i], 58, 33, -1, -1, 0, 0);
}

CareerScreenElement::~CareerScreenElement() {
  for (SpriteScreenElement*& icon : mMedals) {
    ZV_ASSERT(icon != nullptr, "No medal icon to delete");
    delete icon;
    icon = nullptr;
  }
}

// Without progress data the scores keep their last targets. New targets are set before the list
// updates, so the counters move towards them in the same call.
int32_t CareerScreenElement::Update() {
  const SkaterProgress* progress = Career_GetSkaterProgress(TheSkaterManager.GetCurrentSkaterId());
  if (progress) {
    mTotal->SetScore(progress->mTotalCash);
    mCash->SetScore(progress->mCash);
  }
  return ScreenElementList::Update();
}

void CareerScreenElement::Draw(int32_t xOffset, int32_t yOffset) {
  const SkaterProgress* progress = Career_GetSkaterProgress(TheSkaterManager.GetCurrentSkaterId());
  int32_t k = 0;
  for (int32_t level = 0; level < kCareerMedalLevels && level < NUM_LEVELS; ++level) {
    // Levels without a competition take no column.
    if ((LevelTable[level].mCompetition & 0xFF) == 0) continue;
    const uint16_t goals = progress ? progress->mGoals[level] : 0;
    for (int32_t i = 0; i < 3; ++i) {
      if (!(goals & kMedalBits[i]) || !mMedals[i]) continue;
      mMedals[i]->Draw(mCurrentX + xOffset + 68 * k, mCurrentY + yOffset);
      // One medal per level: the lowest set bit wins, so 0x400 hides 0x800 and 0x1000.
      break;
    }
    // Counts competition levels even when no medal was won, so each keeps its column. The third
    // one has k = 2 and is drawn 136 pixels to the right of the first.
    ++k;
  }
  // Drawn even while hidden, like the medals.
  for (ScreenElement* child : mChildren)
    if (child) child->Draw(mCurrentX + xOffset, mCurrentY + yOffset);
}

// ---- M3dScreenElement ----

M3dScreenElement::M3dScreenElement(const char* model, M3dCamera* camera, M3dViewport* view, const LightRecord* light,
                                   int32_t x, int32_t y, int32_t z)
    : ScreenElement(0, 0, -1, -1), mCamera(camera), mView(view) {
  Spool_PSX(model, 0, 0, 1);
  // Loading has to finish before the region is looked up and its animation flag read.
  Spool_Sync();
  mRegion = Spool_FindRegion(model);
  // The range test comes first because the region indexes SpoolRegions. The flag decides which one
  // of mSuper and mItem is created; the other methods choose their path by testing mSuper.
  const bool animated = mRegion >= 0 && mRegion < MAXPSXS && SpoolRegions[mRegion].hasAnimations;
  CItem* item = nullptr;
  if (animated) {
    mSuper = new CSuper();
    item = mSuper;
  } else {
    mItem = new CItem();
    item = mItem;
  }
  if (light) item->mLightMatrix = light;
  Ob_SetModel(item, model);
  if (mSuper) {
    mSuper->SetAnimRate(0x14000);
    CycleAnim(mSuper, 0, 1);
  }
  // Positions are stored in units of 1/4096, so 10 becomes 40960.
  item->mPos.x = x * 4096;
  item->mPos.y = y * 4096;
  item->mPos.z = z * 4096;
}

M3dScreenElement::~M3dScreenElement() {
  // Skipped when the constructor found no valid region, as the index would lie outside
  // SpoolRegions.
  if (mRegion >= 0 && mRegion < MAXPSXS) {
    ClearRegion(mRegion, 1, 0);
    SpoolRegions[mRegion].name[0] = '\0';
  }
  delete mSuper;
  delete mItem;
}

int32_t M3dScreenElement::Update() {
  if (mSuper) mSuper->mAngles.y = static_cast<int16_t>(mSuper->mAngles.y + 30);
  else if (mItem) mItem->mAngles.y = static_cast<int16_t>((mItem->mAngles.y + mTurnSpeed) & 0xFFF);
  return ScreenElement::Update();
}

// The offsets and the element's own position are ignored; the camera, the viewport and the item's
// mPos decide where the model appears.
void M3dScreenElement::Draw(int32_t, int32_t) {
  if (mDelay >= 1 || mHidden) return;
  M3d_BeginViewport(mCamera, mView, pDoubleBuffer->orderingTable);
  if (mSuper) {
    M3d_BuildObjectMatrix(mSuper);
    M3d_RenderSuper(mSuper);
  } else if (mItem) {
    M3d_RenderSuper(mItem);
  }
  M3d_EndViewport();
}

// ---- InitialsScreenElement ----

InitialsScreenElement::InitialsScreenElement(Font* font, int32_t targetX, int32_t targetY, int32_t startX,
                                             int32_t startY)
    : ScreenElementList(targetX, targetY, startX, startY) {
  ZV_ASSERT(font != nullptr, "No font");
  static const int32_t kX[3] = {-30, 0, 30};
  for (int32_t i = 0; i < 3; ++i) {
    mLetters[i] = new TextScreenElement("A", font, kX[i], 0, -1, -1);
    Add(mLetters[i]);
  }
}

void InitialsScreenElement::SetPromptBitmap(const char*) {}

// Each letter becomes a one-character string. It must not be '\0', as SetText asserts against
// empty text.
void InitialsScreenElement::SetLetters(char a, char b, char c) {
  const char letters[3] = {a, b, c};
  for (int32_t i = 0; i < 3; ++i) {
    const char text[2] = {letters[i], '\0'};
    mLetters[i]->SetText(text);
  }
}

// ---- Lines ----

void ScreenTools_DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  auto* p = static_cast<uint8_t*>(DB_AddPrim(0, PRIMSIZE_LINEF2));
  // Without room for the primitive the line is simply not drawn.
  if (!p) return;
  // The low 24 bits hold the colour and the top byte the primitive code, so the colour's own top
  // byte is masked off first.
  const uint32_t word = (colour & 0xFFFFFFu) | uint32_t(PRIM_LINEF2) << 24;
  std::memcpy(p + 4, &word, 4);
  const int32_t w = static_cast<int32_t>(ScreenWidth), h = static_cast<int32_t>(ScreenHeight);
  // Coordinates are given on a 512 by 240 screen and scaled to the real size: x = 256 becomes 512
  // at a width of 1024. Multiplying before dividing keeps the precision.
  const int16_t xy[4] = {static_cast<int16_t>(x0 * w / 512), static_cast<int16_t>(y0 * h / 240),
                         static_cast<int16_t>(x1 * w / 512), static_cast<int16_t>(y1 * h / 240)};
  std::memcpy(p + 8, xy, sizeof xy);
  const float depth = -1.0f;
  std::memcpy(p + 16, &depth, 4);
}
