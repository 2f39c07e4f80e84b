/*
 * Lets two players each pick and confirm a handicap side by side. Handicap_Main loads the fonts,
 * builds the HandicapScreen and runs the frame loop; Poll combines the answers of both
 * HandicapWindow objects, and the loop ends when both are confirmed or one cancels. The windows
 * edit the handicap in Career directly, and their Update and Draw read it back from there. One
 * device serves both players, so the loop moves CurrentPlayerIndex to the second player once the
 * first has confirmed.
 */
#include "game/screens/handicap.h"

#include <cstdio>
#include <cstring>

#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/engine/utils.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/Menu.h"
#include "game/frontend/font.h"
#include "game/frontend/uitext.h"
#include "game/skater/career.h"
#include "game/skater/skaterman.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/d3dsprite.h"
#include "pc/debug.h"
#include "pc/wingl.h"

namespace {

constexpr int32_t kVirtualHeight = 240;
constexpr int32_t kLineSize = 64;

void Play(int32_t id) { SFX_Play(id, 8192, 0); }

// Gives the caller a font of its own to delete, so one window can dim its text without touching
// the other. When the font is not loaded, the settings go on a default Font.
Font* CopyOf(const char* name, uint32_t hJustify, uint32_t r, uint32_t g, uint32_t b) {
  Font* font = new Font();
  if (Font* loaded = Font_Get(name)) *font = *loaded;
  font->mHJustify = hJustify;
  font->mVJustify = FONT_VJUSTIFY_BASELINE;
  font->SetColour(r, g, b);
  font->mSpacing = 0;
  font->mScale = 2048;
  return font;
}

// The text row with its one "%d" filled by n.
void Fill(char* out, int32_t size, const char* pattern, int32_t n) {
  // The pattern is split at the first %d and never used as a format itself: "A %d B" with 3 gives
  // "A 3 B". Without a %d it is copied as it stands. Output is cut to size.
  const char* at = std::strstr(pattern, "%d");
  if (!at) {
    std::snprintf(out, size_t(size), "%s", pattern);
    return;
  }
  std::snprintf(out, size_t(size), "%.*s%d%s", static_cast<int>(at - pattern), pattern, n, at + 2);
}

// A reference into Career: an edit counts at once, and backing out does not undo it. Any player
// other than 1 is taken as 0.
int32_t& HandicapWord(int32_t player) { return Career.mHandicap[player == 1 ? 1 : 0]; }

// The bar takes 0..10 lit dots.
int32_t BarValue(int32_t handicap) { return Utils_Clamp(handicap, HANDICAP_MIN, HANDICAP_MAX) - HANDICAP_MIN; }

}  // namespace

// ---- One player's window ----

HandicapWindow::HandicapWindow(int32_t player)
    : ScreenElementList(128 + 256 * (player == 1 ? 1 : 0), 0, -1, -1), mPlayer(player == 1 ? 1 : 0) {
  mNameFont = CopyOf("q7font1.fnt", FONT_JUSTIFY_CENTRE, 128, 128, 128);
  mLineFont = CopyOf("q7font2.fnt", FONT_JUSTIFY_CENTRE, 128, 128, 128);
  mDots = new Sprite2("q7dots.bmp", 1, 0, 0);
  mConfirmedDots = new Sprite2("q7dots.bmp", 1, 0, 0);
  mConfirmedDots->ReleaseTexture();
  const int32_t bar = BarValue(HandicapWord(mPlayer));
  mBar = new LightBar(0, mDots, bar, 10);
  mConfirmedBar = new LightBar(0, mConfirmedDots, bar, 10);
  const char* face = TheSkaterManager.GetFaceBitmap(mPlayer);
  // The face is a child, deleted with the list. Its confirmed twin is not a child, so Draw and the
  // destructor handle it themselves.
  mFace = new SpriteScreenElement(face, 0, 80, -1, -1, 1, 1);
  Add(mFace);
  mConfirmedFace = new Sprite2(face, 1, 0, 0);
  mConfirmedFace->mHAnchor = 1;
  mConfirmedFace->mVAnchor = 1;
  mConfirmedFace->ReleaseTexture();
  // Texts start at the outer edge of their half: 128 - 128 = 0 for the first player, 384 + 128 =
  // 512 for the second.
  const int32_t from = mPlayer == 0 ? -128 : 128;
  Add(new TextScreenElement(UiTextTable[mPlayer == 0 ? 124 : 125], mNameFont, 0, 118, from, -1));
  char name[ROSTER_NAME_SIZE + 4] = {};
  TheSkaterManager.GetSkaterName(mPlayer, name, sizeof name);
  Font_FitText(mNameFont, name, 240);
  Add(new TextScreenElement(name[0] ? name : " ", mNameFont, 0, 132, from, -1));
}

HandicapWindow::~HandicapWindow() {
  delete mBar;
  delete mConfirmedBar;
  delete mDots;
  delete mConfirmedDots;
  delete mConfirmedFace;
  // The texts print in the name font: they go before it.
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  mChildCount = 0;
  delete mNameFont;
  delete mLineFont;
}

int32_t HandicapWindow::HandleInput() {
  PadRecord& pad = PadRecords[mPlayer];
  // Cross is handled before triangle, so both in one frame confirm and undo again, leaving the
  // window open. Triangle undoes a confirm first and cancels only when there is none.
  if (pad.buttons[PAD_CROSS].pressed) {
    mConfirmed = 1;
    pad.buttons[PAD_CROSS].pressed = 0;
    Play(145);
  }
  if (pad.buttons[PAD_TRIANGLE].pressed) {
    pad.buttons[PAD_TRIANGLE].pressed = 0;
    Play(147);
    if (!mConfirmed) return HANDICAP_CANCELLED;
    mConfirmed = 0;
    return HANDICAP_OPEN;
  }
  return mConfirmed ? HANDICAP_CONFIRMED : HANDICAP_OPEN;
}

int32_t HandicapWindow::Update() {
  int32_t& h = HandicapWord(mPlayer);
  // A confirmed handicap is frozen. Otherwise left and right are both applied before the clamp, so
  // together they cancel out and a step past the limit has no effect.
  if (!mConfirmed) {
    PadRecord& pad = PadRecords[mPlayer];
    if (pad.buttons[PAD_LEFT].pressed) {
      Play(144);
      pad.buttons[PAD_LEFT].pressed = 0;
      --h;
    }
    if (pad.buttons[PAD_RIGHT].pressed) {
      Play(144);
      pad.buttons[PAD_RIGHT].pressed = 0;
      ++h;
    }
    h = Utils_Clamp(h, HANDICAP_MIN, HANDICAP_MAX);
  }
  const int32_t bar = BarValue(h);
  mBar->SetValue(bar, bar);
  mConfirmedBar->SetValue(bar, bar);
  return ScreenElementList::Update();
}

// The text row carries the sign: 2 fills row 43 with 2, -3 fills row 44 with 3, and 0 has a row of
// its own. Row 41 is the second line for 0 and above, row 42 below 0.
void HandicapWindow::ComposeLines(int32_t h, char* first, char* second, int32_t size) {
  if (h == 0) {
    std::snprintf(first, size_t(size), "%s", UiTextTable[40]);
    std::snprintf(second, size_t(size), "%s", UiTextTable[41]);
  } else if (h > 0) {
    Fill(first, size, UiTextTable[43], h);
    std::snprintf(second, size_t(size), "%s", UiTextTable[41]);
  } else {
    Fill(first, size, UiTextTable[44], -h);
    std::snprintf(second, size_t(size), "%s", UiTextTable[42]);
  }
}

void HandicapWindow::Draw(int32_t xOffset, int32_t yOffset) {
  const int32_t x = mPlayer * 256 + 128;
  if (mConfirmed) {
    mConfirmedBar->Draw(x - 60, 138);
    mFace->mHidden = 1;
    mConfirmedFace->Draw(mCurrentX + xOffset, mCurrentY + yOffset + 80, 0);
  } else {
    mBar->Draw(x - 60, 138);
    mFace->mHidden = 0;
  }
  char first[kLineSize], second[kLineSize];
  ComposeLines(HandicapWord(mPlayer), first, second, kLineSize);
  if (mConfirmed) {
    // The hint blinks by game ticks: hidden for 0 to 30 of each 60, shown for 31 to 59.
    if (TickCounters.game.load(std::memory_order_relaxed) % 60 >= 31) {
      mLineFont->SetColour(96, 18, 15);
      mLineFont->Print(x, 182, UiTextTable[45], 0);
      mLineFont->Print(x, 193, UiTextTable[46], 0);
    }
    // Set before the list is drawn at the end, because the player's title and name print in
    // mNameFont.
    mLineFont->SetColour(64, 64, 64);
    mNameFont->SetColour(64, 64, 64);
  } else {
    mLineFont->SetColour(128, 128, 128);
    mNameFont->SetColour(128, 128, 128);
  }
  mLineFont->Print(x, 160, first, 0);
  mLineFont->Print(x, 171, second, 0);
  ScreenElementList::Draw(xOffset, yOffset);
}

// ---- The screen ----

HandicapScreen::HandicapScreen() : ScreenElementList(0, 0, -1, -1) {
  int32_t size = 0;
  auto* bitmap = static_cast<uint8_t*>(FileIO_OpenLoad("q7bgd4.bmp", 1, &size));
  if (bitmap && D3DDevice) mBackground = new D3DSprite(bitmap, "q7bgd4.bmp", 1, static_cast<uint32_t>(size));
  else Mem_Free(bitmap);
  mTitleFont = CopyOf("q7font1.fnt", FONT_JUSTIFY_CENTRE, 145, 18, 15);
  mPromptFont = CopyOf("q7font2.fnt", FONT_JUSTIFY_LEFT, 128, 128, 128);
  Add(new PromptScreenElement("q7prmpt4.bmp", UiTextTable[UITEXT_CHANGE], mPromptFont, 110, 220, 110,
                              kVirtualHeight + 20));
  Add(new PromptScreenElement("q7prmpt1.bmp", UiTextTable[UITEXT_ACCEPT], mPromptFont, 226, 220, 226,
                              kVirtualHeight + 20));
  Add(new PromptScreenElement("q7prmpt2.bmp", UiTextTable[UITEXT_BACK], mPromptFont, 335, 220, 335,
                              kVirtualHeight + 20));
  // Adding the windows makes them children, so the destructor deletes them with the rest of the
  // list; mWindows only refers to them.
  mWindows[0] = new HandicapWindow(0);
  mWindows[1] = new HandicapWindow(1);
  Add(mWindows[0]);
  Add(mWindows[1]);
  Add(new TextScreenElement(UiTextTable[39], mTitleFont, 256, 80, -1, 0));
}

HandicapScreen::~HandicapScreen() {
  ZV_ASSERT(mBackground != nullptr, "No background");
  delete mBackground;
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  mChildCount = 0;
  delete mTitleFont;
  delete mPromptFont;
}

void HandicapScreen::Draw(int32_t xOffset, int32_t yOffset) {
  ScreenElementList::Draw(xOffset, yOffset);
  ZV_ASSERT(mBackground != nullptr, "No background");
  if (mBackground && pDoubleBuffer && pDoubleBuffer->orderingTable)
    mBackground->Draw(&pDoubleBuffer->orderingTable[32], 0, 0);
}

int32_t HandicapScreen::Poll() {
  if (PadRecords[1].type == 0) return HANDICAP_CANCELLED;
  // Both windows are asked before either answer is tested, so each pad's presses are used up. A
  // confirmed window keeps answering so, and the players need not confirm in the same frame.
  const int32_t a = mWindows[0]->HandleInput();
  const int32_t b = mWindows[1]->HandleInput();
  if (a == HANDICAP_CANCELLED || b == HANDICAP_CANCELLED) return HANDICAP_CANCELLED;
  if (a == HANDICAP_CONFIRMED && b == HANDICAP_CONFIRMED) return HANDICAP_CONFIRMED;
  return HANDICAP_OPEN;
}

int32_t Handicap_Main() {
  const uint32_t keptBack = BackgroundColour;
  BackgroundColour = 0;
  DB_ApplyBackColour();
  // Loaded before the screen is built, because CopyOf only looks the fonts up.
  const bool titleLoaded = Font_Load("q7font1.fnt") != nullptr;
  const bool promptLoaded = Font_Load("q7font2.fnt") != nullptr;
  auto* screen = new HandicapScreen();
  for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
  Utils_StopScreenFlash();
  // The one device plays the first player who has not confirmed yet.
  const int32_t keptPlayer = CurrentPlayerIndex;
  int32_t last = HANDICAP_OPEN;
  for (;;) {
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    if (FE_CountFrame()) break;
    FE_FadeSample();
    FE_LastFrameTick = TickCounters.total.load(std::memory_order_relaxed);
    DB_Swap();
    const int32_t player = screen->mWindows[0]->mConfirmed ? 1 : 0;
    if (player != CurrentPlayerIndex) {
      // A key still down from the other player's confirm must not reach this
      // pad as a new press.
      CurrentPlayerIndex = player;
      // This read takes in the held key and its press is cleared; the read below then finds no
      // change.
      Pad_ReadAll();
      for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
    }
    Pad_ReadAll();
    last = screen->Poll();
    if (last != HANDICAP_OPEN) break;
    if (FrontEnd2_CheckQuitCombo()) break;
    screen->Update();
    screen->Draw(0, 0);
    FE_PaceAndDraw();
  }
  CurrentPlayerIndex = keptPlayer;
  BackgroundColour = keptBack;
  delete screen;
  if (titleLoaded) Font_Unload("q7font1.fnt");
  if (promptLoaded) Font_Unload("q7font2.fnt");
  Mem_Nop();
  Debug_Printf("Handicap[0]: %d\n", Career.mHandicap[0]);
  Debug_Printf("Handicap[1]: %d\n", Career.mHandicap[1]);
  // Only a cancel gives -1. Leaving by the quit combo or by FE_CountFrame returns 0, the same as a
  // confirm.
  return last == HANDICAP_CANCELLED ? -1 : 0;
}

int32_t Handicap_ModuleEntry(void*, int32_t* result) {
  const int32_t r = Handicap_Main();
  if (result) *result = r;
  return r;
}

void* Handicap_ModuleIdentity(void* argument) { return argument; }

// Fills slots 0 and 3 only; 1 and 2 keep what the caller had there. A null descriptor is ignored.
void Handicap_FillModuleInfo(uintptr_t descriptor[4]) {
  if (!descriptor) return;
  descriptor[0] = reinterpret_cast<uintptr_t>(&Handicap_ModuleIdentity);
  descriptor[3] = reinterpret_cast<uintptr_t>(&Handicap_ModuleEntry);
}
