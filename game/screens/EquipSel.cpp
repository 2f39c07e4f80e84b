/*
 * Runs the board shop for one player: a turning barrel shows decks as textures on its faces, a
 * second selector picks trucks, and decks are bought with the skater's cash. EquipSel_Main sets
 * the Equip globals, builds the screen, whose constructors read them, and loops. Each frame
 * EquipScreen::Update takes presses, sends directions to the active selector and updates the
 * children. DeckDisplay writes the deck in front to EquipDeck and EquipDeckSet; the name, cash,
 * logo and stats parts read it from there. Deck pictures load in the background through
 * DeckSpooler, nearest first, with a placeholder until they arrive.
 */
#include "game/screens/EquipSel.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "game/engine/PRE.h"
#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/item.h"
#include "game/engine/m3dinit.h"
#include "game/engine/m3dsetup.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/palette.h"
#include "game/engine/psx.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/Menu.h"
#include "game/frontend/font.h"
#include "game/frontend/menupc.h"
#include "game/frontend/front.h"
#include "game/frontend/settings.h"
#include "game/frontend/textwin.h"
#include "game/frontend/uitext.h"
#include "game/screens/video.h"
#include "game/skater/career.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/d3dsprite.h"
#include "pc/debug.h"
#include "pc/pcinput.h"
#include "pc/wingl.h"

// The roster index whose deck list EquipDeck refers to. It can differ from EquipSkater, since
// other sets can be browsed and their owned decks chosen.
int32_t EquipDeckSet = 0;
int32_t EquipDeck = 0;
int32_t EquipTruck = 0;
int32_t EquipSkater = 0;
int32_t EquipPlayer = 0;
uint8_t EquipBuyMode = 0;
EquipScreen* TheEquipScreen = nullptr;

const int32_t DeckFaceAngles[DECK_FACES] = {0, 820, 1639, 2458, 3277};
// The texture each face wears, by the same face number as the angles above; the two tables must
// stay in step.
const uint32_t DeckFaceChecksums[DECK_FACES] = {0xF058C537u, 0xF443047Bu, 0x97E867F9u, 0xC3AAFB5Du, 0x8B810153u};

namespace {

constexpr uint32_t kShopContext = 8;
constexpr int32_t kVirtualHeight = 240;
// Depths are in whole units and are shifted left by 12 when stored in an item's position.
constexpr int32_t kBarrelDepth = 920;
constexpr int32_t kTruckDepth = 120;
constexpr int32_t kTruckRise = 75;
// Half a fifth of a turn: a face counts as the front one within this distance of its angle.
constexpr int32_t kHalfFace = 409;
// Truck choices 0..2 by their text rows.
constexpr int32_t kTruckNames[3] = {417, 416, 415};

M3dCamera ShopCamera{};

void Play(int32_t id) { SFX_Play(id, 8192, 0); }

PadRecord& Pad() { return PadRecords[EquipPlayer == 1 ? 1 : 0]; }

// Uses up the press, so a later test in the same frame does not act on it again.
bool Take(int32_t button) {
  PadRecord& pad = Pad();
  if (!pad.buttons[button].pressed) return false;
  pad.buttons[button].pressed = 0;
  return true;
}

// The caller owns the result. Working on a copy keeps the scale, colour and justification changes
// off the shared font. If the font is not loaded the copy is a blank one, which is why users test
// mGlyphs before measuring or printing.
Font* CopyFont(const char* name, uint32_t hJustify, uint32_t vJustify, int32_t spacing, int32_t scale) {
  auto* font = new Font();
  if (Font* loaded = Font_IsLoaded(name) ? Font_Get(name) : nullptr) *font = *loaded;
  font->mHJustify = hJustify;
  font->mVJustify = vJustify;
  font->mSpacing = spacing;
  font->SetColour(128, 128, 128);
  font->mScale = scale;
  return font;
}

// The second modulo is for negative values, whose remainder is negative in C++: Wrap(-1, 5) goes
// -1, 4, 4. An empty range gives 0 instead of a division by zero.
int32_t Wrap(int32_t v, int32_t n) { return n > 0 ? ((v % n) + n) % n : 0; }

// The shorter way round between a and b over n.
int32_t RoundDistance(int32_t a, int32_t b, int32_t n) {
  // Decks 0 and 9 of ten are 1 apart, not 9: the wrapped difference is 1 and the other way round
  // is 9.
  if (n <= 0) return 0;
  const int32_t d = Wrap(a - b, n);
  return std::min(d, n - d);
}

bool IsCustomSet(int32_t set) {
  return set >= 0 && set < NUM_ROSTER_ROWS && (SkaterRoster[set].mFlags & ROSTER_CUSTOM) != 0;
}

// Bit n stands for deck n of the set.
uint32_t DeckMask(int32_t set) { return Career_GetSkaterProgress(set)->mDecksOwned; }

}  // namespace

// ---- Memory ----

void* EquipSel_AllocZeroed(size_t size) {
  // Zero-filled and 8-aligned: the blocks hold host pointers.
  return Mem_NewObject(static_cast<uint32_t>((size + 3) & ~size_t(3)));
}

void EquipSel_Free(void* block) { Mem_DeleteObject(block); }

// ---- Prices and purchases ----

int32_t EquipSel_OwnsDeck(int32_t set, int32_t deck) {
  // Shifting a 32-bit mask by 32 or more is undefined, so such indexes count as not owned.
  if (deck < 0 || deck >= 32) return 0;
  return (DeckMask(set) >> deck) & 1;
}

int32_t EquipSel_IsCurrentSkater(int32_t set) { return set == EquipSkater ? 1 : 0; }

// The price depends on how many decks of the set are owned, not on which one is wanted. With three
// owned, the next costs 750. In a custom set the first ten are free, since nine owned still gives
// 2250 - 2250, and the eleventh costs 250. An owned deck costs 0.
int32_t EquipSel_DeckPrice(int32_t set, int32_t deck) {
  if (EquipSel_OwnsDeck(set, deck)) return 0;
  const int32_t n = std::popcount(DeckMask(set) & 0xFFFFFu);
  if (!IsCustomSet(set)) return 250 * n;
  return n < 9 ? 0 : 250 * n - 2250;
}

// Only the skater's own set is for sale; decks of other sets can be looked at but not bought.
int32_t EquipSel_CanAffordDeck(int32_t set, int32_t deck) {
  if (set != EquipSkater) return 0;
  return Career_GetSkaterProgress(set)->mCash >= EquipSel_DeckPrice(set, deck) ? 1 : 0;
}

void EquipSel_BuyDeck(int32_t set, int32_t deck) {
  SkaterProgress* p = Career_GetSkaterProgress(set);
  // Read before the deck is marked as owned, because from then on its price is 0.
  const int32_t price = EquipSel_DeckPrice(set, deck);
  // Cash never goes below zero through the shop.
  if (p->mCash < price) {
    ZV_ASSERT(false, "cannot afford deck %d of set %d", deck, set);
    return;
  }
  p->mCash -= price;
  if (deck >= 0 && deck < 32) p->mDecksOwned |= 1u << deck;
}

int32_t EquipSel_CountOwnedDecks() {
  const int32_t n = std::popcount(DeckMask(EquipSkater) & 0xFFFFFu);
  ZV_ASSERT(n > 0, "player must own at least one deck");
  return n;
}

// Stats 0 to 2 and 4 come from the deck record, with 0 when there is none. Stat 3 ignores the deck
// and comes from the player's truck: trucks 0, 1 and 2 give 1, 3 and 5.
int32_t EquipSel_GetBoardStat(int32_t stat, int32_t skater, int32_t deck) {
  const DeckRecord* d = FrontEnd2_GetDeckInfo(skater, deck);
  switch (stat) {
    case 0:
    case 1:
    case 2: return d ? static_cast<int32_t>(d->mBoardStats[stat]) : 0;
    case 3: {
      const int32_t p = EquipPlayer == 1 ? 1 : 0;
      return static_cast<int8_t>(Career.mPlayerTruck[p]) * 2 + 1;
    }
    case 4: return d ? static_cast<int32_t>(d->mBoardStat4) : 0;
    default: return 0;
  }
}

// Stops at the first space, after ten characters or when the buffer is full, whichever comes
// first. A roster index out of range gives an empty name.
void EquipSel_GetFirstName(int32_t roster, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  buffer[0] = '\0';
  if (roster < 0 || roster >= NUM_ROSTER_ROWS) return;
  const char* name = SkaterRoster[roster].mName;
  size_t n = 0;
  while (n < 10 && n + 1 < size && name[n] && name[n] != ' ') {
    buffer[n] = name[n];
    ++n;
  }
  buffer[n] = '\0';
}

// The brand is the fourth and fifth characters of the set's first bitmap name, so "q7dab01.bmp"
// gives "ab". Sets without a usable name get "__" and therefore count as one brand. BuildDeckList
// groups sets by this code and EquipScreen builds logo file names from it.
void EquipSel_GetBrand(int32_t set, char code[3]) {
  code[0] = code[1] = '_';
  code[2] = '\0';
  const DeckRecord* d = FrontEnd2_GetDeckInfo(set, 0);
  if (d && d->mBitmap && std::strlen(d->mBitmap) >= 5) {
    code[0] = d->mBitmap[3];
    code[1] = d->mBitmap[4];
  }
}

// ---- Selectors ----

EquipSelector::EquipSelector() = default;

void EquipSelector::Update() {
  if (mState == SELECTOR_SLIDING_IN || mState == SELECTOR_SLIDING_OUT) {
    // Both slides move left by 55 a frame and snap when the next step would reach the target.
    // Coming in, 600 falls to 50 in ten frames and the eleventh lands on 0.
    if (mOffset - 55 > mTarget) {
      mOffset -= 55;
    } else if (mState == SELECTOR_SLIDING_IN) {
      mOffset = mTarget;
      mState = SELECTOR_SHOWN;
    } else {
      // The selector goes back to the right-hand start. If it was switched on again while leaving,
      // it slides in at once; otherwise it hides.
      mOffset = 600;
      mTarget = 0;
      mState = mActive ? SELECTOR_SLIDING_IN : SELECTOR_HIDDEN;
    }
  }
}

void EquipSelector::Draw(int32_t, int32_t) {}
void EquipSelector::HandleDirection(int32_t) {}
int32_t EquipSelector::CheckStylusHit() { return 0; }

// Switching on during a slide out just sets the flag, and Update brings the selector back after it
// has left. Switching off during a slide in turns it into a slide out from the current offset.
void EquipSelector::SetActive(int32_t on) {
  mActive = on ? 1 : 0;
  if (on && mState == SELECTOR_HIDDEN) {
    mState = SELECTOR_SLIDING_IN;
    mOffset = 600;
    mTarget = 0;
  } else if (!on && mState != SELECTOR_HIDDEN) {
    mState = SELECTOR_SLIDING_OUT;
    mTarget = -600;
  }
}

// ---- TruckDisplay ----

TruckDisplay::TruckDisplay() {
  // Trucks have no rows, so the up and down arrows are not drawn for them.
  mSingleRow = 1;
  mState = SELECTOR_HIDDEN;
  mOffset = 600;
  mFont = CopyFont("q7font2.fnt", FONT_JUSTIFY_CENTRE, FONT_VJUSTIFY_CENTRE, 1, 4096);
  mFont->SetColour(255, 255, 255);
  // The load has to be complete before the region is looked up and the models are set. If no
  // region is found, the items stay without a model and Draw skips them.
  Spool_PSX("truck", 0, 0, 1);
  Spool_Sync();
  mRegion = Spool_FindRegion("truck");
  for (int32_t i = 0; i < 2; ++i) {
    mItems[i] = new CItem();
    if (mRegion >= 0) Ob_SetModel(mItems[i], "truck");
    mItems[i]->mPos.z = kTruckDepth << 12;
  }
  // The renderer is handed the first item alone; the second is reached through this link.
  mItems[0]->mNext = mItems[1];
  mItems[1]->mPos.y = -kTruckRise << 12;
  // Clamped because the choice also indexes the table of truck names.
  mChosen = mShown = std::clamp(EquipTruck, 0, 2);
  mAnimState = 0;
  mVerticalOffset = -kTruckRise;
}

TruckDisplay::~TruckDisplay() {
  // The items go before the region that holds their model.
  for (CItem*& item : mItems) {
    delete item;
    item = nullptr;
  }
  if (mRegion >= 0 && mRegion < MAXPSXS) {
    ClearRegion(mRegion, 1, 0);
    SpoolRegions[mRegion].name[0] = '\0';
  }
  delete mFont;
}

void TruckDisplay::HandleDirection(int32_t code) {
  if (code == EQUIP_RIGHT) mChosen = mChosen >= 2 ? 0 : mChosen + 1;
  else if (code == EQUIP_LEFT) mChosen = mChosen <= 0 ? 2 : mChosen - 1;
  else return;
  Play(287);
  // Starts the change animation just from rest. During a running one the new choice is stored, and
  // the roll in state 3 heads for it.
  if (mAnimState == 0) mAnimState = 1;
}

// Works as a five-state cycle: 0 idle spin, 1 spin back to straight, 2 lower the second part, 3
// roll it to the new choice, 4 raise it again. The choice itself is stored at once, whatever the
// animation is doing.
void TruckDisplay::Update() {
  EquipSelector::Update();
  mItems[0]->mPos.x = mItems[1]->mPos.x = mOffset << 12;
  mItems[0]->mAngles.y = static_cast<int16_t>(mSpin & 4095);
  mItems[1]->mPos.y = mVerticalOffset << 12;
  mItems[1]->mAngles.y = static_cast<int16_t>((mSpin + mRoll) & 4095);
  // The truck takes effect without a confirm.
  const int32_t p = EquipPlayer == 1 ? 1 : 0;
  Career.mPlayerTruck[p] = static_cast<uint8_t>(mChosen);
  Settings.mPlayerChoice[p].mTruck = mChosen;
  // The per-skater table is smaller than some values EquipSkater might hold, so the index is
  // tested first.
  if (EquipSkater >= 0 && EquipSkater < SETTINGS_SKATERS) Settings.mSkaterChoice[EquipSkater].mTruck = mChosen;
  switch (mAnimState) {
    case 0:
      mSpin += 16;
      // Kept within -2048..2047 so that state 1, which halves the angle, unwinds the shorter way.
      if (mSpin >= 2048) mSpin -= 4096;
      break;
    case 1:
      mSpin >>= 1;
      // An arithmetic right shift takes a negative spin to -1 and holds it there, so -1 ends the
      // state as well as 0.
      if (mSpin == 0 || mSpin == -1) mAnimState = 2;
      break;
    case 2:
      // From -75 in steps of 15, stopped at 5 on the sixth frame.
      mVerticalOffset = std::min(mVerticalOffset + 15, 5);
      if (mVerticalOffset == 5) mAnimState = 3;
      break;
    case 3: {
      // The choice came back to the truck already shown, so there is nothing to roll.
      if (mShown == mChosen) {
        mRoll = 0;
        mAnimState = 4;
        break;
      }
      // A neighbouring truck takes one full turn of 4096, one two places away takes two. At 160 a
      // frame that is 26 or 52 frames, and the sign gives the direction.
      const int32_t k = std::abs(mChosen - mShown) == 2 ? 2 : 1;
      const int32_t bound = 2048 << k;
      const int32_t next = mRoll + (mChosen > mShown ? 160 : -160);
      if (next <= -bound || next >= bound) {
        mRoll = 0;
        mShown = mChosen;
        mAnimState = 4;
      } else {
        mRoll = next;
      }
      break;
    }
    case 4:
      mVerticalOffset = std::max(mVerticalOffset - 15, -kTruckRise);
      if (mVerticalOffset == -kTruckRise) mAnimState = 0;
      break;
    default: mAnimState = 0; break;
  }
}

void TruckDisplay::Draw(int32_t x, int32_t y) {
  // The name waits until the slide has ended; the caller has already added the slide offset to x.
  if (mState == SELECTOR_SHOWN && mFont && mFont->mGlyphs)
    mFont->Print(x, y + 48, UiTextTable[kTruckNames[std::clamp(mChosen, 0, 2)]], 0);
  if (mRegion >= 0) M3d_RenderSuper(mItems[0]);
}

// ---- DeckImage ----

void DeckImage::SetDefault(const char* fileName, const uint8_t* placeholder, uint8_t locked) {
  // The placeholder is shared by the deck pictures and belongs to DeckDisplay, which must free it
  // after them.
  std::snprintf(mFileName, sizeof mFileName, "%s", fileName ? fileName : "");
  mPlaceholder = placeholder;
  mLocked = locked;
}

// Merely leaves a request for UpdateTexture, and the last one wins. RefreshImages relies on that:
// it hides every picture first, then shows the five it wants, and those that were up stay up
// without a new upload. A checksum of 0xFFFFFFFF keeps the old one.
void DeckImage::SetState(int32_t show, uint32_t checksum) {
  if (checksum != 0xFFFFFFFFu) mChecksum = checksum;
  mShowRequest = show ? 1 : 0;
  mHideRequest = show ? 0 : 1;
}

// Takes over the buffer. A second buffer for a loaded picture is freed here, so the caller must
// not touch it afterwards in either case.
void DeckImage::SetData(uint8_t* data, uint32_t size) {
  if (mLoaded) {
    ZV_ASSERT(false, "deck data already in memory");
    Mem_Free(data);
    return;
  }
  mData = data;
  mSize = size;
  mLoaded = 1;
}

void DeckImage::FreeData() {
  if (mData) Mem_Free(mData);
  mData = nullptr;
  mSize = 0;
  mLoaded = 0;
}

void DeckImage::UpdateTexture() {
  // Keeps a visible face up to date: the real picture replaces the placeholder once its data is in
  // and the deck is unlocked, and the placeholder returns when the data has been freed.
  if (mOnFace) {
    if (mData && !mRealPicture && !mLocked) {
      Image_LoadBmpTexture(mChecksum, mData, mFileName, mSize);
      mRealPicture = 1;
    } else if (!mData && mRealPicture) {
      if (mPlaceholder) Image_LoadBmpTexture(mChecksum, mPlaceholder, "q7d__00z.bmp");
      mRealPicture = 0;
    }
  }
  // A locked deck shows the placeholder even when its data is loaded.
  if (!mOnFace && mShowRequest) {
    if (mData && !mLocked) {
      Image_LoadBmpTexture(mChecksum, mData, mFileName, mSize);
      mRealPicture = 1;
    } else {
      if (mPlaceholder) Image_LoadBmpTexture(mChecksum, mPlaceholder, "q7d__00z.bmp");
      mRealPicture = 0;
    }
    mOnFace = 1;
    mShowRequest = mHideRequest = 0;
    return;
  }
  // Hiding uploads nothing; the picture that takes over the face overwrites the texture.
  if (mOnFace && mHideRequest) {
    mOnFace = 0;
    mRealPicture = 0;
  }
  mShowRequest = mHideRequest = 0;
}

// ---- DeckSpooler ----

int32_t DeckSpooler_ComparePriority(const DeckImage* a, const DeckImage* b) {
  // Lower is nearer, and a row counts double: the front deck one row away scores 2 and goes before
  // a deck three places along in this row, which scores 3. Equal scores give 1, so Add puts the
  // newcomer behind its equals.
  return a->mDeckDistance + 2 * a->mRowDistance <= b->mDeckDistance + 2 * b->mRowDistance ? 1 : 0;
}

DeckSpooler::DeckSpooler() = default;

DeckSpooler::~DeckSpooler() {
  // A running load writes into the spool buffer, so it has to finish before that is freed. The
  // active request is freed after Cancel, which expects to find one while the state is not 0.
  if (mState != 0) FileIO_Sync();
  if (mSpoolBuffer) Mem_Free(mSpoolBuffer);
  mSpoolBuffer = nullptr;
  Cancel();
  if (mActive) EquipSel_Free(mActive);
  mActive = nullptr;
  mState = 0;
}

int32_t DeckSpooler::QueueLength() const {
  int32_t n = 0;
  for (const Node* node = mHead; node; node = node->next) ++n;
  return n;
}

void DeckSpooler::Add(DeckImage* picture) {
  if (!picture) return;
  // The picture being loaded is not queued twice.
  if (mActive && mActive->picture == picture) return;
  auto* node = static_cast<Node*>(EquipSel_AllocZeroed(sizeof(Node)));
  if (!node) return;
  node->picture = picture;
  Node** at = &mHead;
  while (*at && DeckSpooler_ComparePriority((*at)->picture, picture)) at = &(*at)->next;
  node->next = *at;
  *at = node;
}

// Call after Cancel and a round of Add. It sets the cut-off, then starts the first request, or
// lets a load that outlived the cancel carry on with the new queue behind it.
void DeckSpooler::PopNext() {
  if (!mHead) {
    ZV_ASSERT(false, "nothing in stack");
    return;
  }
  mCutOff = nullptr;
  int32_t position = 0;
  for (Node* node = mHead; node; node = node->next, ++position) {
    // Keeps memory bounded: pictures from place mLimit on give up their data, and the first of
    // them becomes the cut-off that loading stops at.
    if (position < mLimit) continue;
    if (!mCutOff) mCutOff = node;
    if (node->picture) node->picture->FreeData();
  }
  if (mState == 0) {
    mActive = mHead;
    mHead = mHead->next;
    mActive->next = nullptr;
    mState = 1;
    StartNext();
  } else if (mState == 2) {
    // The running load goes on at the front of the new queue.
    if (mActive) {
      mActive->next = mHead;
      mHead = mActive;
      mActive = mHead;
      mHead = mHead->next;
      mActive->next = nullptr;
    }
    mState = 1;
  }
}

// Needs state 1 and an active request. It starts one load and returns, and Poll finishes it.
// Requests that are already loaded, or whose file or memory cannot be had, are dropped and the
// next is tried, so one bad picture does not stop the queue.
void DeckSpooler::StartNext() {
  if (mState != 1) {
    ZV_ASSERT(false, "invalid spool state");
    return;
  }
  if (!mActive) {
    ZV_ASSERT(false, "no spooling item pointed to");
    mState = 0;
    return;
  }
  for (;;) {
    // Already loaded: on to the next request; the cut-off or the end stops.
    if (mActive && mActive->picture && !mActive->picture->mLoaded) {
      const int32_t size = FileIO_Open(mActive->picture->mFileName);
      if (size < 1) {
        ZV_ASSERT(false, "file %s not found", mActive->picture->mFileName);
      } else {
        if (mSpoolBuffer) {
          ZV_ASSERT(false, "mpSpoolBuffer should be NULL at this point");
          Mem_Free(mSpoolBuffer);
          mSpoolBuffer = nullptr;
        }
        // Rounded up to a multiple of four, so 10 bytes get 12; mSpoolSize keeps the file's own
        // size.
        mSpoolBuffer = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>((size + 3) & ~3), 1, 0));
        if (!mSpoolBuffer) {
          ZV_ASSERT(false, "not enough memory for %s", mActive->picture->mFileName);
          FileIO_Close();
        } else {
          mSpoolSize = static_cast<uint32_t>(size);
          FileIO_Load(mSpoolBuffer);
          return;
        }
      }
    }
    // The request is dropped; the next one starts.
    EquipSel_Free(mActive);
    mActive = nullptr;
    // Requests from the cut-off on stay in the list unloaded until Cancel frees them.
    if (!mHead || mHead == mCutOff) {
      mState = 0;
      return;
    }
    mActive = mHead;
    mHead = mHead->next;
    mActive->next = nullptr;
  }
}

void DeckSpooler::Poll() {
  if (mState == 0) return;
  // The file layer reads the pads while it steps a load: the shop keeps the
  // presses of its own read.
  PadRecord kept[NUMPADS];
  std::memcpy(kept, PadRecords, sizeof kept);
  FileIO_Continue();
  std::memcpy(PadRecords, kept, sizeof kept);
  if (FileIO_GetLoadState() != FILEIO_IDLE) return;
  if (!mSpoolBuffer) {
    ZV_ASSERT(false, "mpSpoolBuffer is NULL");
  } else if (FileIO_LoadFailed() || !mActive || !mActive->picture) {
    Mem_Free(mSpoolBuffer);
  } else {
    // The picture now owns the buffer, which is why the pointer is cleared below without being
    // freed. A failed load has its buffer freed instead.
    mActive->picture->SetData(mSpoolBuffer, mSpoolSize);
  }
  mSpoolBuffer = nullptr;
  EquipSel_Free(mActive);
  mActive = nullptr;
  if (mHead && mHead != mCutOff) {
    mActive = mHead;
    mHead = mHead->next;
    mActive->next = nullptr;
    mState = 1;
    StartNext();
  } else {
    mState = 0;
  }
}

// Empties the queue but cannot take back a load already started. State 2 marks it as left over:
// its request and buffer stay, and PopNext adopts it or Poll completes it.
void DeckSpooler::Cancel() {
  for (Node* node = mHead; node;) {
    Node* next = node->next;
    EquipSel_Free(node);
    node = next;
  }
  mHead = nullptr;
  mCutOff = nullptr;
  if (mState != 0) {
    ZV_ASSERT(mActive != nullptr, "should be spooling something");
    mState = 2;
  }
}

// ---- DeckDisplay ----

DeckDisplay::DeckDisplay() {
  mState = SELECTOR_HIDDEN;
  mOffset = 600;
  mFirstFrame = 1;
  mFaceStep = DECK_FACE_STEP;
  // Draw picks by index: 0 not for sale here, 1 affordable, 2 too dear.
  static const char* const kIcons[3] = {"q7eqicn1.bmp", "q7eqicn2.bmp", "q7eqicn3.bmp"};
  for (int32_t i = 0; i < 3; ++i) {
    mIcons[i] = new Sprite2(kIcons[i], 1, 64, 64);
    mIcons[i]->mHAnchor = 1;
    mIcons[i]->mVAnchor = 1;
  }
  int32_t size = 0;
  mPlaceholder = static_cast<uint8_t*>(FileIO_OpenLoad("q7d__00z.bmp", 1, &size));
  mPlaceholderSize = static_cast<uint32_t>(size);
  Spool_PSX("barrel", 0, 0, 1);
  Spool_Sync();
  mRegion = Spool_FindRegion("barrel");
  // One item for each face, using the region's model of the same number and linked in a chain that
  // is drawn from the first.
  for (int32_t k = 0; k < DECK_FACES; ++k) {
    mItems[k] = new CItem();
    if (mRegion >= 0) Ob_SetModel(mItems[k], "barrel");
    mItems[k]->mModelIndex = static_cast<uint16_t>(k);
    mItems[k]->mPos.z = kBarrelDepth << 12;
    if (k > 0) mItems[k - 1]->mNext = mItems[k];
  }
  // Comes after the placeholder load, because each picture stores that pointer, and before the y
  // values below, which need the starting row.
  BuildDeckList();
  mSpooler = new DeckSpooler();
  mDeckIndex = EquipDeck;
  mTargetY = mCurrentY = mCurrentRow * DECK_ROW_HEIGHT;
}

DeckDisplay::~DeckDisplay() {
  // The spooler goes first: its requests point at the pictures, and a load may still be under way.
  delete mSpooler;
  mSpooler = nullptr;
  for (Row& row : mRows)
    for (DeckImage*& p : row.pictures) {
      if (p) p->FreeData();
      delete p;
      p = nullptr;
    }
  Mem_Free(mPlaceholder);
  for (Sprite2*& icon : mIcons) {
    delete icon;
    icon = nullptr;
  }
  for (CItem*& item : mItems) {
    delete item;
    item = nullptr;
  }
  if (mRegion >= 0 && mRegion < MAXPSXS) {
    ClearRegion(mRegion, 1, 0);
    SpoolRegions[mRegion].name[0] = '\0';
  }
}

void DeckDisplay::BuildDeckList() {
  const int32_t s = EquipSkater;
  mRowCount = 0;
  auto addRow = [&](int32_t set, int32_t count) {
    // More sets of one brand than the table holds get no rows.
    if (mRowCount >= DECK_ROWS) return;
    mRows[mRowCount++] = Row{set, count, 0, {}};
  };
  // A regular skater gets a row for each set of the same brand, the own set among them. A custom
  // skater gets the custom set first and then sets 0 to 12.
  if (!IsCustomSet(s)) {
    char own[3], other[3];
    EquipSel_GetBrand(s, own);
    for (int32_t set = 0; set < NUM_ROSTER_ROWS; ++set) {
      EquipSel_GetBrand(set, other);
      if (std::strcmp(own, other) == 0) addRow(set, ROSTER_DECKS);
    }
  } else {
    addRow(s, CUSTOM_DECKS);
    for (int32_t set = 0; set <= 12; ++set) addRow(set, ROSTER_DECKS);
  }
  // Other methods index the current row without a test, so there must be at least one.
  if (mRowCount == 0) addRow(std::clamp(s, 0, NUM_ROSTER_ROWS - 1), ROSTER_DECKS);
  mCurrentRow = mTargetRow = 0;
  // Opens on the row of the chosen deck, or on the first when that set has no row.
  for (int32_t r = 0; r < mRowCount; ++r)
    if (mRows[r].set == EquipDeckSet) {
      mCurrentRow = mTargetRow = r;
      break;
    }
  mSingleRow = mRowCount == 1 ? 1 : 0;
  // A deck not yet owned starts locked; ClearImageSlot lifts that when it is bought.
  for (int32_t r = 0; r < mRowCount; ++r) {
    Row& row = mRows[r];
    for (int32_t d = 0; d < row.count; ++d) {
      const DeckRecord* deck = FrontEnd2_GetDeckInfo(row.set, d);
      row.pictures[d] = new DeckImage();
      row.pictures[d]->SetDefault(deck && deck->mBitmap ? deck->mBitmap : "", mPlaceholder,
                                  EquipSel_OwnsDeck(row.set, d) ? 0 : 1);
    }
  }
  Debug_Printf("skater is %d, current set is %d\n", mRows[mCurrentRow].set, mCurrentRow);
}

void DeckDisplay::HandleDirection(int32_t code) {
  // With one row there is nowhere to go, so the press makes no sound either.
  if (mSingleRow && (code == EQUIP_UP || code == EQUIP_DOWN)) return;
  if (code == EQUIP_LEFT || code == EQUIP_RIGHT) Play(151);
  else if (code == EQUIP_UP || code == EQUIP_DOWN) Play(144);
  ScrollTo(code);
}

int32_t DeckDisplay::CheckStylusHit() { return 0; }

void DeckDisplay::ScrollTo(int32_t code) {
  switch (code) {
    case EQUIP_DOWN:
    case EQUIP_UP: {
      ZV_ASSERT(mFrontFace >= 0 && mFrontFace < DECK_FACES, "incorrect TargetSlot");
      // Squares the barrel up on its front face before the slide, dropping what is left of a turn.
      mTargetFace = std::clamp(mFrontFace, 0, DECK_FACES - 1);
      mTargetAngle = mCurrentAngle = DeckFaceAngles[mTargetFace];
      if (code == EQUIP_DOWN) {
        // The row number wraps but the y target does not, so going down from the last row slides
        // on in the same direction. Update later shifts both y values back into range.
        mTargetRow = mTargetRow + 1 >= mRowCount ? 0 : mTargetRow + 1;
        mTargetY += DECK_ROW_HEIGHT;
      } else {
        mTargetRow = mTargetRow - 1 < 0 ? mRowCount - 1 : mTargetRow - 1;
        mTargetY -= DECK_ROW_HEIGHT;
      }
      break;
    }
    case EQUIP_RIGHT:
      mTargetFace = mTargetFace + 1 >= DECK_FACES ? 0 : mTargetFace + 1;
      mTargetAngle = DeckFaceAngles[mTargetFace];
      // Adds a turn so that right keeps turning right: from face 4 at 3277 to face 0 the target is
      // 4096, a step of 819 and not -3277. Left mirrors this with a turn less.
      if (mTargetAngle < mCurrentAngle) mTargetAngle += 4096;
      break;
    case EQUIP_LEFT:
      mTargetFace = mTargetFace - 1 < 0 ? DECK_FACES - 1 : mTargetFace - 1;
      mTargetAngle = DeckFaceAngles[mTargetFace];
      if (mTargetAngle > mCurrentAngle) mTargetAngle -= 4096;
      break;
    default: break;
  }
}

// Turns a move of delta faces into new pictures, a new load order and new globals. Face and deck
// move together, so a deck that stays within two places of the front keeps its face.
void DeckDisplay::RefreshImages(int32_t delta) {
  if (mRowCount <= 0) return;
  Row& current = mRows[mCurrentRow];
  mFrontFace = Wrap(mFrontFace + delta, DECK_FACES);
  mDeckIndex = Wrap(mDeckIndex + delta, current.count);
  for (int32_t r = 0; r < mRowCount; ++r) {
    ZV_ASSERT(mRows[r].count >= 0 && mRows[r].count <= 20, "screwy number of decks in set %d, %d", r, mRows[r].count);
    for (int32_t d = 0; d < std::clamp(mRows[r].count, 0, 20); ++d)
      if (mRows[r].pictures[d]) mRows[r].pictures[d]->SetState(0, 0xFFFFFFFFu);
  }
  // Spreads five decks over the five faces. With front face 4 and deck 0 of ten, the loop runs
  // from face 2 with deck 8, through face 4 with deck 0, to face 1 with deck 2.
  for (int32_t s = mFrontFace - 2; s <= mFrontFace + 2; ++s) {
    const int32_t f = Wrap(s, DECK_FACES);
    const int32_t deck = Wrap(mDeckIndex + s - mFrontFace, current.count);
    ZV_ASSERT(deck >= 0 && deck < current.count, "deck value incorrect %d", deck);
    if (DeckImage* p = current.pictures[deck]) p->SetState(1, DeckFaceChecksums[f]);
  }
  // Distances have changed, so the queue is thrown away and sorted afresh.
  mSpooler->Cancel();
  for (int32_t r = 0; r < mRowCount; ++r) {
    Row& row = mRows[r];
    const int32_t rowDistance = RoundDistance(r, mCurrentRow, mRowCount);
    // Other rows are measured from the deck that was last in front there, since that one shows
    // first on return.
    const int32_t front = r == mCurrentRow ? mDeckIndex : row.savedDeck;
    for (int32_t d = 0; d < std::clamp(row.count, 0, 20); ++d) {
      DeckImage* p = row.pictures[d];
      if (!p) continue;
      p->mRowDistance = static_cast<int8_t>(rowDistance);
      p->mDeckDistance = static_cast<int8_t>(RoundDistance(d, front, row.count));
      mSpooler->Add(p);
    }
  }
  // PopNext reports an empty queue as an error, so it is called just when something is waiting.
  if (mSpooler->mHead) mSpooler->PopNext();
  EquipDeck = mDeckIndex;
  EquipDeckSet = current.set;
}

void DeckDisplay::ClearImageSlot(int32_t set, int32_t deck) {
  // Unlocking is enough: the next UpdateTexture puts the real picture on the face if its data is
  // in.
  for (int32_t r = 0; r < mRowCount; ++r)
    if (mRows[r].set == set && deck >= 0 && deck < mRows[r].count && mRows[r].pictures[deck])
      mRows[r].pictures[deck]->mLocked = 0;
}

bool DeckDisplay::AtRest() const { return mCurrentAngle == mTargetAngle && mCurrentY == mTargetY; }

void DeckDisplay::Update() {
  // The first pictures and load requests are set up here instead of in the constructor.
  if (mFirstFrame) {
    ScrollTo(-1);
    RefreshImages(0);
    mFirstFrame = 0;
  }
  EquipSelector::Update();
  mSpooler->Poll();
  // Carries out the requests made by RefreshImages in an earlier frame, before the items move, so
  // new pictures and new positions appear together.
  for (int32_t r = 0; r < mRowCount; ++r)
    for (int32_t d = 0; d < mRows[r].count; ++d) {
      ZV_ASSERT(d >= 0 && d < 20, "illegal number of decks");
      if (mRows[r].pictures[d]) mRows[r].pictures[d]->UpdateTexture();
    }
  // Turn.
  const int32_t d = mTargetAngle - mCurrentAngle;
  if (std::abs(d) > 1024) mCurrentAngle += d > 0 ? 128 : -128;
  else if (std::abs(d) > 64) mCurrentAngle += d > 0 ? 64 : -64;
  else mCurrentAngle = mTargetAngle;
  // Current and target shift by a full turn together, which keeps the remaining distance and
  // brings the current angle back to 0..4095.
  if (mCurrentAngle >= 4096) {
    mCurrentAngle -= 4096;
    mTargetAngle -= 4096;
  } else if (mCurrentAngle < 0) {
    mCurrentAngle += 4096;
    mTargetAngle += 4096;
  }
  // Slide.
  const int32_t dy = mTargetY - mCurrentY;
  if (std::abs(dy) > 50) mCurrentY += dy > 0 ? 100 : -100;
  else mCurrentY = mTargetY;
  const int32_t span = mRowCount * DECK_ROW_HEIGHT;
  // The same for the slide: both y values move by the height of all the rows, so a wrap from last
  // to first is seamless.
  if (mCurrentY < -1000) {
    mCurrentY += span;
    mTargetY += span;
  } else if (mCurrentY >= span - 1000) {
    mCurrentY -= span;
    mTargetY -= span;
  }
  // One barrel stands in for all rows. When mCurrentRow changes halfway through a slide, the y
  // offset jumps by a row height and the barrel comes in again from the other side with the new
  // pictures. Face k is turned back by k steps, so it is in front when the current angle matches
  // its own.
  for (int32_t k = 0; k < DECK_FACES; ++k) {
    mItems[k]->mPos.x = mOffset << 12;
    mItems[k]->mPos.y = (mCurrentRow * DECK_ROW_HEIGHT - mCurrentY) << 12;
    mItems[k]->mAngles.y = static_cast<int16_t>((mCurrentAngle - k * mFaceStep) & 4095);
  }
  // Front face.
  const int32_t angle = mCurrentAngle >= 3686 ? mCurrentAngle - 4096 : mCurrentAngle;
  for (int32_t f = 0; f < DECK_FACES; ++f) {
    // Face 0 covers -409 to 408, which is why angles from 3686 were made negative above. The
    // windows leave gaps of a unit or two, such as 409 and 410, where the old front face stays.
    if (angle < DeckFaceAngles[f] - kHalfFace || angle >= DeckFaceAngles[f] + kHalfFace) continue;
    if (f != mFrontFace) {
      // The wrapped step becomes the shorter signed move: 1 and 2 stay, 3 becomes -2 and 4 becomes
      // -1.
      const int32_t step = Wrap(f - mFrontFace, DECK_FACES);
      RefreshImages(step == 1 ? 1 : step == DECK_FACES - 1 ? -1 : step <= 2 ? step : step - DECK_FACES);
    }
    break;
  }
  // Row.
  for (int32_t r = 0; r < mRowCount; ++r) {
    if (mCurrentY <= r * DECK_ROW_HEIGHT - 1000 || mCurrentY >= r * DECK_ROW_HEIGHT + 1000) continue;
    if (r != mCurrentRow) {
      // Remembered so the row shows the same deck on return. The front face does not change; the
      // new row's deck is put on it.
      mRows[mCurrentRow].savedDeck = mDeckIndex;
      mCurrentRow = r;
      mDeckIndex = mRows[r].savedDeck;
      RefreshImages(0);
    }
    break;
  }
}

void DeckDisplay::Draw(int32_t x, int32_t y) {
  // Icons wait until turn and slide are over, because the deck index can still change before that.
  if (mState == SELECTOR_SHOWN && AtRest() && mRowCount > 0) {
    const int32_t s = mRows[mCurrentRow].set, d = mDeckIndex;
    Sprite2* icon = nullptr;
    if (!EquipSel_OwnsDeck(s, d)) {
      if (EquipBuyMode && s == EquipSkater) icon = mIcons[EquipSel_CanAffordDeck(s, d) ? 1 : 2];
      else icon = mIcons[0];
    }
    if (icon) icon->Draw(x, y, 0);
  }
  if (mRegion >= 0) M3d_RenderSuper(mItems[0]);
}

// ---- ModelScreenElement ----

ModelScreenElement::ModelScreenElement(int32_t x, int32_t y) : ScreenElement(x, y, -1, -1) {
  static const char* const kArrows[4] = {"q7arrow1.bmp", "q7arrow2.bmp", "q7arrow4.bmp", "q7arrow5.bmp"};
  for (int32_t i = 0; i < 4; ++i) {
    mArrows[i] = new Sprite2(kArrows[i], 1, 64, 64);
    mArrows[i]->mHAnchor = 1;
    mArrows[i]->mVAnchor = 1;
  }
  // An unrotated camera, with 4096 as one in the matrix, set back from the models.
  ShopCamera = M3dCamera{};
  for (int32_t k = 0; k < 3; ++k) ShopCamera.orientation[k][k] = 4096;
  ShopCamera.position[2] = -300;
  M3d_SetFog(10, 6000, 2048);
  M3d_Init();
  mDecks = new DeckDisplay();
  mTrucks = new TruckDisplay();
  // Needs both displays: it starts the decks sliding in and leaves the trucks hidden.
  SetActiveSelector(0);
}

ModelScreenElement::~ModelScreenElement() {
  delete mDecks;
  delete mTrucks;
  for (Sprite2*& a : mArrows) {
    delete a;
    a = nullptr;
  }
}

void ModelScreenElement::SendInput(int32_t code) {
  EquipSelector* s = mActive == 0 ? static_cast<EquipSelector*>(mDecks) : mTrucks;
  if (s) s->HandleDirection(code);
}

void ModelScreenElement::SetActiveSelector(int32_t k) {
  mActive = k;
  if (mDecks) mDecks->SetActive(k == 0);
  if (mTrucks) mTrucks->SetActive(k == 1);
}

void ModelScreenElement::ClearDeckImage(int32_t set, int32_t deck) {
  if (mDecks) mDecks->ClearImageSlot(set, deck);
}

int32_t ModelScreenElement::Update() {
  if (mDecks) mDecks->Update();
  if (mTrucks) mTrucks->Update();
  return ScreenElement::Update();
}

void ModelScreenElement::Draw(int32_t xOffset, int32_t yOffset) {
  if (mHidden || mDelay >= 1) return;
  const int32_t cx = mCurrentX + xOffset, cy = mCurrentY + yOffset;
  const int32_t left = cx - 125, right = cx + 125, top = cy - 90, bottom = cy + 90;
  // Counts down from 40 and starts again, a cycle of 41 frames: the arrows show for 30 of them,
  // down to 11, and are off for the other 11.
  if (--mBlink < 0) mBlink = 40;
  EquipSelector* active = mActive == 0 ? static_cast<EquipSelector*>(mDecks) : mTrucks;
  if (mBlink > 10) {
    if (mArrows[0]) mArrows[0]->Draw(left + 30, cy, 0);
    if (mArrows[1]) mArrows[1]->Draw(right - 30, cy, 0);
    if (active && !active->mSingleRow) {
      if (mArrows[2]) mArrows[2]->Draw(cx, top - 2, 0);
      if (mArrows[3]) mArrows[3]->Draw(cx, bottom + 8, 0);
    }
  }
  if (!pDoubleBuffer || !pDoubleBuffer->orderingTable) return;
  // The view is clamped to the virtual screen and scaled to the device: on one 640 wide, x 245
  // becomes 306.
  mView.left = static_cast<uint16_t>(std::max(left, 0) * int32_t(ScreenWidth) / 512);
  mView.right = static_cast<uint16_t>(std::min(right, 512) * int32_t(ScreenWidth) / 512);
  mView.top = static_cast<uint16_t>(std::max(top, 0) * int32_t(ScreenHeight) / kVirtualHeight);
  mView.bottom = static_cast<uint16_t>(std::min(bottom, kVirtualHeight) * int32_t(ScreenHeight) / kVirtualHeight);
  mView.near = 10;
  mView.far = 8000;
  mView.lens = 4096;
  M3d_BeginViewport(&ShopCamera, &mView, pDoubleBuffer->orderingTable);
  const int32_t clipX = left + 30, clipY = top - 8, clipW = (right - 30) - (left + 30),
                clipH = (bottom + 8) - (top - 8);
  // The two renderers take the draw area changes in opposite order. The software one gets the clip
  // before the models and the full screen after them; the hardware one draws later links first, so
  // the calls are swapped to the same effect.
  const bool software = RenderMode != 0;
  if (software) Image_SetDrawArea(clipX, clipY, clipW, clipH, 0);
  else Image_SetDrawArea(0, 0, 512, kVirtualHeight, 0);
  // The slide offset is added to x so that icons and names travel with their models.
  if (mDecks) mDecks->Draw(cx + mDecks->mOffset, cy);
  if (mTrucks) mTrucks->Draw(cx + mTrucks->mOffset, cy);
  if (software) Image_SetDrawArea(0, 0, 512, kVirtualHeight, 0);
  else Image_SetDrawArea(clipX, clipY, clipW, clipH, 0);
  M3d_EndViewport();
}

// ---- CashWindow ----

CashWindow::CashWindow() : ScreenElementList(75, 164, -180, 164) {
  mLabelFont = CopyFont("q7menu1.fnt", FONT_JUSTIFY_LEFT, FONT_VJUSTIFY_BASELINE, 0, 4096);
  mValueFont = CopyFont("q7font2.fnt", FONT_JUSTIFY_LEFT, FONT_VJUSTIFY_BASELINE, 0, 4096);
  Add(new TextScreenElement(UiTextTable[419], mLabelFont, 0, 12, -1, -1));
  mCash = new ScoreScreenElement(0, mValueFont, 84, 12);
  Add(mCash);
  Add(new TextScreenElement(UiTextTable[420], mLabelFont, 0, 24, -1, -1));
  mCost = new ScoreScreenElement(0, mValueFont, 84, 24);
  Add(mCost);
  Add(new SpriteScreenElement("q7win6.bmp", -20, -10, -1, -1, 0, 0));
  mHomeX = 75;
}

CashWindow::~CashWindow() {
  // The children are deleted here because the base destructor runs after this body, when the fonts
  // they use are gone. Setting the entries to null makes its own pass harmless.
  // DeckNameScreenElement and EquipScreen do the same.
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  delete mLabelFont;
  delete mValueFont;
}

void CashWindow::SetShown(int32_t shown) { mTargetX = shown ? mHomeX : -180; }

int32_t CashWindow::Update() {
  const int32_t cash = Career_GetSkaterProgress(EquipSkater)->mCash;
  // Sets the counters just when deck or cash has changed; otherwise they run on toward the values
  // they have.
  if (EquipDeckSet != mLastSet || EquipDeck != mLastDeck || cash != mLastCash) {
    mCash->SetScore(cash);
    // A deck of another skater's set is not for sale and gets -1.
    mCost->SetScore(EquipDeckSet == EquipSkater ? EquipSel_DeckPrice(EquipDeckSet, EquipDeck) : -1);
    mLastSet = EquipDeckSet;
    mLastDeck = EquipDeck;
    mLastCash = cash;
  }
  return ScreenElementList::Update();
}

// ---- DeckNameScreenElement ----

DeckNameScreenElement::DeckNameScreenElement() : ScreenElementList(61, 36, -1, -1) {
  mFont = CopyFont("q7font1.fnt", FONT_JUSTIFY_LEFT, FONT_VJUSTIFY_BASELINE, 0, 4096);
  mName = new NameScreenElement(" ", mFont, 0, 0, 0, -262, -1);
  Add(mName);
  mHomeX = 61;
  mPhase = 0;
}

DeckNameScreenElement::~DeckNameScreenElement() {
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  delete mFont;
}

// Called every frame. A new deck sends the old name off to the left in phase 3; once it has
// arrived there, phase 0 swaps the text and phase 1 lets it glide back. Decks passed while the
// name is leaving are skipped, since just the latest request is kept.
void DeckNameScreenElement::SetDeck(int32_t set, int32_t deck) {
  if (set != mRequestedSet || deck != mRequestedDeck) {
    const DeckRecord* shown = mShownSet >= 0 ? FrontEnd2_GetDeckInfo(mShownSet, mShownDeck) : nullptr;
    const DeckRecord* next = FrontEnd2_GetDeckInfo(set, deck);
    int32_t width = 0;
    if (mFont && mFont->mGlyphs) {
      if (shown && shown->mName) width = std::max(width, mFont->GetStringWidth(shown->mName));
      if (next && next->mName) width = std::max(width, mFont->GetStringWidth(next->mName));
      width = std::max(width, mFont->GetStringWidth(mName->GetText()));
    }
    // The name's x is relative to this element, so its own x is taken off: width 100 at x 61 gives
    // -171, which puts the end of the text at -10. The widest of the old, new and present texts is
    // used so that none stays in view.
    mName->mTargetX = -width - mCurrentX - 10;
    mRequestedSet = set;
    mRequestedDeck = deck;
    mPhase = 3;
  }
  if (mPhase == 3 && mName->mCurrentX == mName->mTargetX) mPhase = 0;
  if (mPhase == 0) {
    mShownSet = mRequestedSet;
    mShownDeck = mRequestedDeck;
    mName->mTargetX = 0;
    mTargetX = mHomeX;
    char text[64];
    const bool owned = EquipSel_OwnsDeck(mShownSet, mShownDeck) != 0;
    // An unowned deck of another skater names that skater, an unowned one outside buy mode gets a
    // fixed text, and the rest show the deck's name.
    if (mShownSet != EquipSkater && !owned) {
      char first[16];
      EquipSel_GetFirstName(mShownSet, first, sizeof first);
      std::snprintf(text, sizeof text, UiTextTable[414], first);
    } else if (!EquipBuyMode && !owned) {
      std::snprintf(text, sizeof text, "%s", UiTextTable[413]);
    } else {
      const DeckRecord* d = FrontEnd2_GetDeckInfo(mShownSet, mShownDeck);
      std::snprintf(text, sizeof text, "%s", d && d->mName ? d->mName : "");
    }
    mName->SetText(text);
    mPhase = 1;
  }
}

// ---- BoardStatsScreenElement ----

BoardStatsScreenElement::BoardStatsScreenElement() : ScreenElement(146, 46, -1, -1) {
  mDots = new Sprite2("q7dots2.bmp", 1, 64, 64);
  for (LightBar*& bar : mBars) bar = new LightBar(0, mDots, 1, 5);
}

BoardStatsScreenElement::~BoardStatsScreenElement() {
  for (LightBar*& bar : mBars) {
    delete bar;
    bar = nullptr;
  }
  delete mDots;
}

int32_t BoardStatsScreenElement::Update() {
  int32_t n = EquipSel_CountOwnedDecks();
  // With no deck owned the stats read deck 0.
  const int32_t have = n >= 1 ? n - 1 : 0;
  const bool preview = !EquipSel_OwnsDeck(EquipDeckSet, EquipDeck) && EquipDeckSet == EquipSkater;
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t minimum = std::clamp(EquipSel_GetBoardStat(k, EquipSkater, have), 0, 5);
    const int32_t value = preview ? std::clamp(EquipSel_GetBoardStat(k, EquipSkater, n), 0, 5) : minimum;
    mBars[k]->SetValue(minimum, value);
  }
  return ScreenElement::Update();
}

void BoardStatsScreenElement::Draw(int32_t xOffset, int32_t yOffset) {
  if (mHidden || mDelay >= 1) return;
  for (int32_t k = 0; k < 4; ++k) mBars[k]->Draw(mCurrentX + xOffset, mCurrentY + yOffset + 8 * k);
}

// ---- EquipScreen ----

EquipScreen::EquipScreen() : ScreenElementList(0, 0, -1, -1) {
  mPromptFont = CopyFont("q7font2.fnt", FONT_JUSTIFY_LEFT, FONT_VJUSTIFY_BASELINE, 0, 2048);
  mDialogFont = CopyFont("q7font1.fnt", FONT_JUSTIFY_CENTRE, FONT_VJUSTIFY_BASELINE, 0, 2048);
  int32_t size = 0;
  auto* bitmap = static_cast<uint8_t*>(FileIO_OpenLoad("q7bgd5.bmp", 1, &size));
  // Without a device the bitmap has no taker and is freed.
  if (bitmap && D3DDevice) mBackground = new D3DSprite(bitmap, "q7bgd5.bmp", 1, static_cast<uint32_t>(size));
  else Mem_Free(bitmap);
  struct PromptSpot {
    const char* bitmap;
    int32_t x, y;
  };
  // The last prompt rests below the 240-line screen, because the shop opens on the decks; SetMode
  // trades it with two others.
  static const PromptSpot kPrompts[6] = {{"QevselectA.bmp", 321, 220}, {"qevSponsor.bmp", 110, 220},
                                         {"qevSetTrucks.bmp", 210, 220}, {"qevAccept.bmp", 412, 220},
                                         {"qevBack.bmp", 33, 220},      {"QevSetDecks.bmp", 210, 280}};
  for (int32_t i = 0; i < 6; ++i) {
    mPrompts[i] = new PromptScreenElement(kPrompts[i].bitmap, " ", mPromptFont, kPrompts[i].x, kPrompts[i].y,
                                          kPrompts[i].x, 260);
    Add(mPrompts[i]);
  }
  // Logos sit in the slot of their roster row so that EquipDeckSet finds them directly; rows
  // without one stay null. They wait off the right edge at x 800.
  for (int32_t i = 0; i < NUM_ROSTER_ROWS; ++i) {
    const uint32_t flags = SkaterRoster[i].mFlags;
    if ((flags & ROSTER_CUSTOM) || (flags & ROSTER_NO_HIGH_SCORES)) continue;
    char code[3];
    EquipSel_GetBrand(i, code);
    char name[32];
    std::snprintf(name, sizeof name, "q7logo%s.bmp", code);
    mLogos[i] = new SpriteScreenElement(name, 800, 57, -1, -1, 1, 1);
    Add(mLogos[i]);
  }
  mCash = new CashWindow();
  mCash->SetShown(EquipBuyMode);
  Add(mCash);
  mModel = new ModelScreenElement(370, 112);
  Add(mModel);
  Add(new BoardStatsScreenElement());
  mName = new DeckNameScreenElement();
  Add(mName);
}

EquipScreen::~EquipScreen() {
  // The dialog and the children use the fonts, so they go first.
  delete mDialog;
  mDialog = nullptr;
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  delete mBackground;
  delete mPromptFont;
  delete mDialogFont;
}

void EquipScreen::Refresh() {}

int32_t EquipScreen::CheckStylusHit() {
  // A tap on the left, right or up arrow of the model view is that press.
  if (Stylus.mTap && mModel) {
    static const uint16_t kCodes[3] = {0x8000, 0x2000, 0x1000};
    for (int32_t i = 0; i < 3; ++i)
      if (mModel->mArrows[i] && mModel->mArrows[i]->CheckStylusHit()) Input_InjectPadButton(kCodes[i]);
  }
  return 0;
}

int32_t EquipScreen::CheckExit(int32_t* result) {
  if (result) *result = 1;
  // While the question is open, back belongs to the dialog and does not leave the shop.
  if (!mDialogOpen && Take(PAD_TRIANGLE)) {
    Play(147);
    if (result) *result = -1;
    mDone = 1;
    return 1;
  }
  // Also set by Update once an owned deck is confirmed, in which case the result stays 1.
  return mDone;
}

// Mode 0 is decks, 1 trucks. Prompts that do not apply glide to y 280, below the screen, and the
// cash window is shown just for decks in buy mode.
void EquipScreen::SetMode(uint32_t mode) {
  mMode = mode;
  const bool decks = mode == 0;
  if (mPrompts[1]) mPrompts[1]->mTargetY = decks ? 220 : kVirtualHeight + 40;
  if (mPrompts[2]) mPrompts[2]->mTargetY = decks ? 220 : kVirtualHeight + 40;
  if (mPrompts[5]) mPrompts[5]->mTargetY = decks ? kVirtualHeight + 40 : 220;
  if (EquipBuyMode && mCash) mCash->SetShown(decks ? 1 : 0);
  if (mModel) mModel->SetActiveSelector(static_cast<int32_t>(mode));
}

int32_t EquipScreen::Update() {
  PadRecord& pad = Pad();
  // The dialog comes first and clears the press that answers it, so the confirm test further down
  // cannot take the same press and ask again.
  if (mDialogOpen && mDialog) {
    mDialog->Update();
    const int32_t answer = mDialog->HandleInput(Menu_GetPadDirection(0, 0, 6), EquipPlayer);
    if (answer == DIALOG_YES) {
      Play(145);
      if (mModel) mModel->ClearDeckImage(EquipDeckSet, EquipDeck);
      EquipSel_BuyDeck(EquipDeckSet, EquipDeck);
    } else if (answer == DIALOG_NO) {
      Play(147);
    }
    if (answer == DIALOG_YES || answer == DIALOG_NO) {
      delete mDialog;
      mDialog = nullptr;
      mDialogOpen = 0;
    }
  }
  if (mModel) {
    if (Take(PAD_LEFT)) mModel->SendInput(EQUIP_LEFT);
    if (Take(PAD_RIGHT)) mModel->SendInput(EQUIP_RIGHT);
    if (Take(PAD_UP)) mModel->SendInput(EQUIP_UP);
    if (Take(PAD_DOWN)) mModel->SendInput(EQUIP_DOWN);
  }
  if (pad.buttons[PAD_CIRCLE].pressed || (mMode == 1 && pad.buttons[PAD_CROSS].pressed)) {
    pad.buttons[PAD_CIRCLE].pressed = 0;
    // Cross is cleared as well: the mode is about to become 0, and the confirm test below would
    // otherwise accept the deck with the press that left the trucks.
    pad.buttons[PAD_CROSS].pressed = 0;
    SetMode(mMode == 0 ? 1 : 0);
  }
  if (mMode == 0 && !mDialogOpen && (pad.buttons[PAD_CROSS].pressed || pad.buttons[PAD_START].pressed)) {
    pad.buttons[PAD_CROSS].pressed = 0;
    pad.buttons[PAD_START].pressed = 0;
    // An owned deck is taken at once, in the settings and the career block alike, and the shop
    // closes. Otherwise an affordable deck in buy mode opens the question, and anything else is
    // refused with a sound.
    if (EquipSel_OwnsDeck(EquipDeckSet, EquipDeck)) {
      const int32_t p = EquipPlayer == 1 ? 1 : 0;
      Settings.mPlayerChoice[p].mSkater = EquipSkater;
      Settings.mPlayerChoice[p].mDeck = EquipDeck;
      Settings.mPlayerChoice[p].mDeckOwner = EquipDeckSet;
      if (EquipSkater >= 0 && EquipSkater < SETTINGS_SKATERS) {
        Settings.mSkaterChoice[EquipSkater].mDeck = EquipDeck;
        Settings.mSkaterChoice[EquipSkater].mDeckOwner = EquipDeckSet;
      }
      Career.mPlayerDeck[p] = static_cast<uint8_t>(EquipDeck);
      Career.mPlayerDeckOwner[p] = static_cast<uint8_t>(EquipDeckSet);
      Play(145);
      mDone = 1;
    } else if (EquipBuyMode && EquipSel_CanAffordDeck(EquipDeckSet, EquipDeck)) {
      Play(145);
      char question[64];
      std::snprintf(question, sizeof question, UiTextTable[418], EquipSel_DeckPrice(EquipDeckSet, EquipDeck));
      delete mDialog;
      mDialog = new tDialogBox(mDialogFont, question, 256, 120);
      mDialogOpen = 1;
    } else {
      Play(146);
    }
  }
  // DeckDisplay changes the deck globals during the child update at the end, so name and logo
  // follow one frame later.
  if (mName) mName->SetDeck(EquipDeckSet, EquipDeck);
  // Sends every logo out and then calls the current one in, so no record of the previous logo is
  // needed.
  for (SpriteScreenElement* logo : mLogos)
    if (logo) logo->mTargetX = 800;
  if (EquipDeckSet >= 0 && EquipDeckSet < NUM_ROSTER_ROWS && mLogos[EquipDeckSet])
    mLogos[EquipDeckSet]->mTargetX = 462;
  return ScreenElementList::Update();
}

void EquipScreen::DrawAll() {
  // Submitted ahead of the elements it covers.
  if (mDialogOpen && mDialog) mDialog->Draw();
  ScreenElementList::Draw(0, 0);
  // The model view's 3D viewport leaves its rectangle as the draw area of
  // the frame's far end; the hardware renderer draws the near entry's last
  // links first, so the elements after the model view need the whole screen
  // back before they are drawn.
  if (RenderMode == 0) Image_SetDrawArea(0, 0, 512, kVirtualHeight, 0);
  if (mBackground && pDoubleBuffer && pDoubleBuffer->orderingTable)
    mBackground->Draw(&pDoubleBuffer->orderingTable[32], 0, 0);
}

// ---- The module ----

void EquipSel_ReadChoices(int32_t player) {
  const int32_t p = player == 1 ? 1 : 0;
  // Signed bytes of the career block; the career check on loading keeps
  // them within the roster, the set's decks and the three trucks.
  EquipDeckSet = static_cast<int8_t>(Career.mPlayerDeckOwner[p]);
  EquipDeck = static_cast<int8_t>(Career.mPlayerDeck[p]);
  EquipTruck = static_cast<int8_t>(Career.mPlayerTruck[p]);
}

int32_t EquipSel_Main(int32_t mode, int32_t player) {
  TheSkaterManager.SetCurrentSlot(FrontCurrentPlayer);
  EquipSkater = TheSkaterManager.GetCurrentSkaterId();
  EquipPlayer = player == 1 ? 1 : 0;
  Debug_Printf("The player is %d\n", EquipPlayer);
  EquipSel_ReadChoices(EquipPlayer);
  EquipBuyMode = mode == 1 ? 1 : 0;
  // Kept so that the caller gets its own background colour back at the end.
  const uint32_t keptBack = BackgroundColour;
  BackgroundColour = 0;
  DB_ApplyBackColour();
  Spool_FreeUnusedPalettes();
  Pal_FreeUnused();
  Vram_EmptyHook();
  HostScreenId = kShopContext;
  // The results are kept so that only fonts loaded here are unloaded. They must be loaded before
  // the screen is built, because its parts copy them.
  const bool f2 = Font_Load("q7font2.fnt") != nullptr;
  const bool f1 = Font_Load("q7font1.fnt") != nullptr;
  const bool m1 = Font_Load("q7menu1.fnt") != nullptr;
  TheEquipScreen = new EquipScreen();
  // Drops the press that opened the shop, which would otherwise act in it.
  for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
  if (GlobalPREManager) {
    GlobalPREManager->UnloadPRE("equipsel.pre");
    GlobalPREManager->UnloadPRE("eqlogos.pre");
  }
  // Stands for leaving without a choice, should the loop end before CheckExit has run.
  int32_t result = -1;
  Utils_StopScreenFlash();
  FE_LastFrameTick = TickCounters.total.load(std::memory_order_relaxed);
  for (;;) {
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    if (FE_CountFrame()) break;
    FE_FadeSample();
    // Tests the presses that the last Update left over, so a back press used by the dialog has
    // been cleared by now and does not close the shop too.
    if (TheEquipScreen->CheckExit(&result)) break;
    DB_Swap();
    Main_GetCurrentOT();
    Pad_ReadAll();
    TheEquipScreen->Update();
    TheEquipScreen->DrawAll();
    FE_PaceAndDraw();
    if (FrontEnd2_CheckQuitCombo()) break;
  }
  DB_Swap();
  BackgroundColour = keptBack;
  // The screen goes before the fonts its parts were copied from.
  delete TheEquipScreen;
  TheEquipScreen = nullptr;
  if (f2) Font_Unload("q7font2.fnt");
  if (f1) Font_Unload("q7font1.fnt");
  if (m1) Font_Unload("q7menu1.fnt");
  HostScreenId = 0;
  return result;
}

int32_t EquipSel_ModuleEntry(void* parameter, int32_t* result) {
  const auto* record = static_cast<const int32_t*>(parameter);
  // The parameter block holds the mode and then the player; without one the shop opens for player
  // 0 with buying off.
  const int32_t r = EquipSel_Main(record ? record[0] : 0, record ? record[1] : 0);
  if (result) *result = r;
  return r;
}
