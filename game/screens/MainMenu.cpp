/*
 * Runs the main menu loop until a row is confirmed, quitting is asked for or the run ends, and
 * hands the resulting code to the caller. Each pass looks for a choice before it updates and draws
 * the screen, because the update consumes presses. The wheel turns pad and stylus input into a
 * selected row and an angle that eases toward it, and recolours its palette when the nearest row
 * changes. While the career autoload runs it gets the input first and no choice is taken.
 */
#include "game/screens/MainMenu.h"

#include <cstdlib>
#include <cstring>

#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/palette.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/font.h"
#include "game/frontend/front.h"
#include "game/frontend/menupc.h"
#include "game/skater/cheats.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/config/config.h"
#include "pc/d3dsprite.h"
#include "pc/d3dtexpcport.h"
#include "pc/wingl.h"
#include "pc/debug.h"
#include "pc/pcinput.h"

// The angles fall from row to row and the turning code relies on it: left goes to the next row and
// a lower angle, right to the previous row and a higher one.
const MainMenuWheelRow MainMenuWheelTable[MAIN_MENU_ROWS] = {
    {3783, {32, -1}}, {3020, {40, -1}}, {2350, {33, -1}}, {1705, {43, 43}}, {1069, {34, -1}}, {410, {35, -1}},
};

uint8_t MainMenuWheelRowSelected = 2;
// Stays 1 until an autoload has run to its end, so a menu left in the middle of one starts it
// again on the next visit.
uint8_t AutoloadPending = 1;
uint8_t CareerNotLoaded = 1;
uint8_t MainMenuQuitTapped = 0;
MainMenuScreen* TheMainMenu = nullptr;

namespace {

constexpr int32_t kMainMenuContext = 2;
constexpr int32_t kVirtualHeight = 240;
// Desktop Shift (left and right) stands for the handheld's quit key.
constexpr int32_t kQuitKeys[2] = {42, 54};

struct WheelPosition {
  int32_t x, y, steps;
};
// Tap targets in screen coordinates, clockwise from the selected row at the top, each with the
// turns that bring its row there.
constexpr WheelPosition kWheelPositions[6] = {{255, 37, 0},  {334, 88, -1},  {334, 168, -2},
                                              {255, 190, 3}, {173, 168, 2},  {173, 88, 1}};

void Play(int32_t id) { SFX_Play(id, 8192, 0); }

bool QuitKeyDown() { return Input_IsKeyDownByte(kQuitKeys[0]) || Input_IsKeyDownByte(kQuitKeys[1]); }

}  // namespace

// From 410 to 1069 the gap of 659 gives one step of 128 to 538, then eight of 64 to 1050, and the
// last 19 at once: ten frames. Neither value is wrapped here, so the caller must put the target on
// the side it wants to turn to.
int32_t MainMenu_StepAngle(int32_t current, int32_t target) {
  const int32_t d = target - current;
  if (d < -600) return current - 128;
  if (d > 600) return current + 128;
  if (d < -64) return current - 64;
  if (d > 64) return current + 64;
  return target;
}

// ---- The wheel ----

WheelElementList::WheelElementList(int32_t targetX, int32_t targetY, int32_t startX, int32_t startY)
    : ScreenElementList(targetX, targetY, startX, startY) {
  // The wheel sprite is not added to the list, so Draw and the destructor handle it themselves.
  mWheel = new RotateSprite("q7wheel.bmp", 1, 64, 64);
  mWheel->mHAnchor = 1;
  mWheel->mVAnchor = 1;
  Add(new SpriteScreenElement("q7arrow3.bmp", 1, -81, -1, -1, 1, 1));
  mSelected = MainMenuWheelRowSelected < MAIN_MENU_ROWS ? MainMenuWheelRowSelected : 2;
  mRowCount = MAIN_MENU_ROWS;
  mAngle = mTarget = MainMenuWheelTable[mSelected].angle;
  mDim = 0;
  mHighlighted = mSelected;
  CopyPalette();
  Recolour();
}

WheelElementList::~WheelElementList() {
  Mem_Free(mBasePalette);
  Mem_Free(mWorkPalette);
  MainMenuWheelRowSelected = static_cast<uint8_t>(mSelected);
  delete mWheel;
}

void WheelElementList::CopyPalette() {
  mBasePalette = static_cast<uint16_t*>(Mem_Alloc(512, 1, 1));
  mWorkPalette = static_cast<uint16_t*>(Mem_Alloc(512, 1, 1));
  std::memset(mBasePalette, 0, 512);
  std::memset(mWorkPalette, 0, 512);
  const uint16_t* colours = mWheel ? mWheel->GetPaletteColours() : nullptr;
  if (colours && mWheel->GetBitsPerPixel() == 8) std::memcpy(mBasePalette, colours, 512);
}

void WheelElementList::Recolour() {
  if (!mBasePalette || !mWorkPalette) return;
  std::memcpy(mWorkPalette, mBasePalette, 512);
  if (!(mHighlighted == 0 && mDim)) {
    // Each row has eight palette entries: row 0 gets 200 + 8 * 6 = 248 to 255, row 2 gets 232 to
    // 239 and row 5 gets 208 to 215. With six rows, 200 to 207 is never highlighted; those are the
    // entries dimmed below.
    const int32_t band = 200 + 8 * ((mRowCount - mHighlighted) % 7);
    for (int32_t i = band; i < band + 8 && i < 256; ++i) {
      const uint16_t c = mWorkPalette[i];
      // The middle five-bit channel is doubled up to 31, so 10 becomes 20 and 20 becomes 31; the
      // upper channel is then set full.
      uint16_t g = static_cast<uint16_t>((c >> 5 & 31) * 2);
      if (g > 31) g = 31;
      mWorkPalette[i] = static_cast<uint16_t>((c & 0x801F) | g << 5 | 31 << 10);
    }
  }
  if (mDim) {
    for (int32_t i = 200; i < 208; ++i) {
      const uint16_t c = mWorkPalette[i];
      mWorkPalette[i] =
          static_cast<uint16_t>((c & 0x8000) | ((c & 31) >> 1) | ((c >> 5 & 31) >> 1) << 5 | ((c >> 10 & 31) >> 1) << 10);
    }
  }
  // The image converts what it is given in place: it gets a copy, so the
  // working block keeps the console colours.
  if (mWheel && mWheel->GetBitsPerPixel() == 8) {
    uint16_t handed[256];
    std::memcpy(handed, mWorkPalette, sizeof handed);
    mWheel->SetPaletteColours(handed);
  }
}

// Turns a tap into injected pad presses, so stylus and pad share the turning code in Update. While
// turns are pending it sends one press every five calls and ignores new taps; the top position
// injects its press at once.
int32_t WheelElementList::CheckStylusHit() {
  int32_t hit = 0;
  if (mPendingRotation != 0) {
    if (mStepCounter > 4) {
      if (mPendingRotation < 0) {
        Input_InjectPadButton(0x2000);
        ++mPendingRotation;
      } else {
        Input_InjectPadButton(0x8000);
        --mPendingRotation;
      }
      mStepCounter = 0;
    }
  } else if (MenuPc_StylusDistance(255, 128, 140)) {
    hit = 1;
    for (const WheelPosition& p : kWheelPositions) {
      if (std::abs(Stylus.mX - p.x) > 35 || std::abs(Stylus.mY - p.y) > 35) continue;
      Stylus.mHit = 1;
      if (Stylus.mTap) {
        mPendingRotation = p.steps;
        mStepCounter = 0;
        if (p.steps == 0) Input_InjectPadButton(0x40);
      }
      break;
    }
  }
  ++mStepCounter;
  return hit;
}

int32_t WheelElementList::Update() {
  CheckStylusHit();
  PadRecord& first = PadRecords[0];
  // Holding L1 on the first pad is for cheat entry. A matched sequence puts the wheel half a turn
  // behind its target so that it spins back to its row, and clearing the presses keeps them from
  // turning it.
  if (first.buttons[PAD_L1].held) {
    if (Cheat_CheckSequence(0)) mAngle = mTarget - 2048;
    for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
  } else {
    Cheat_ClearSequence();
  }
  bool left = false, right = false;
  for (PadRecord& pad : PadRecords) {
    left = left || pad.buttons[PAD_LEFT].pressed;
    right = right || pad.buttons[PAD_RIGHT].pressed;
  }
  if (left) {
    Play(233);
    for (PadRecord& pad : PadRecords) pad.buttons[PAD_LEFT].pressed = 0;
    mSelected = mSelected >= mRowCount - 1 ? 0 : mSelected + 1;
    mTarget = MainMenuWheelTable[mSelected].angle;
    // From row 5 at 410 to row 0 at 3783 the target becomes -313, so the wheel goes on down
    // through zero instead of turning back the long way.
    if (mTarget > mAngle) mTarget -= 4096;
  }
  if (right) {
    Play(233);
    for (PadRecord& pad : PadRecords) pad.buttons[PAD_RIGHT].pressed = 0;
    mSelected = mSelected <= 0 ? mRowCount - 1 : mSelected - 1;
    mTarget = MainMenuWheelTable[mSelected].angle;
    if (mTarget < mAngle) mTarget += 4096;
  }
  mAngle = MainMenu_StepAngle(mAngle, mTarget);
  // Angle and target move together, so the distance left is unchanged: a target of -313 becomes
  // 3783 again once the angle drops below zero.
  if (mAngle >= 4096) {
    mAngle -= 4096;
    mTarget -= 4096;
  } else if (mAngle < 0) {
    mAngle += 4096;
    mTarget += 4096;
  }
  int32_t nearest = 0;
  // While the wheel turns, the highlight follows the row it is nearest to, not the row already
  // selected.
  for (int32_t r = 1; r < mRowCount; ++r)
    if (std::abs(MainMenuWheelTable[r].angle - mAngle) < std::abs(MainMenuWheelTable[nearest].angle - mAngle))
      nearest = r;
  const uint8_t dim = (PadRecords[0].type == 0 || PadRecords[1].type == 0) ? 1 : 0;
  if (nearest != mHighlighted || dim != mDim) {
    mHighlighted = nearest;
    mDim = dim;
    Recolour();
  }
  return ScreenElementList::Update();
}

void WheelElementList::Draw(int32_t xOffset, int32_t yOffset) {
  ScreenElementList::Draw(xOffset, yOffset);
  if (mWheel && !mHidden) mWheel->Draw(mCurrentX + xOffset, mCurrentY + yOffset, mAngle & 4095);
}

// ---- The screen ----

MainMenuScreen::MainMenuScreen() : ScreenElementList(0, 0, -1, -1) {
  Font* version = Font_Load("mainf.fnt");
  mLoadedVersionFont = version != nullptr;
  // The styling below goes on the screen's own font object. If loading failed it has no glyphs,
  // and DrawAll skips the version text.
  mVersionFont = new Font();
  if (version) *mVersionFont = *version;
  mVersionFont->mHJustify = FONT_JUSTIFY_CENTRE;
  mVersionFont->mVJustify = FONT_VJUSTIFY_CENTRE;
  mVersionFont->SetColour(64, 64, 255);
  mVersionFont->mScale = 2048;
  Font* prompts = Font_Load("q7font2.fnt");
  mLoadedPromptFont = prompts != nullptr;
  mPromptFont = new Font();
  if (prompts) *mPromptFont = *prompts;
  mPromptFont->mHJustify = FONT_JUSTIFY_LEFT;
  mPromptFont->mVJustify = FONT_VJUSTIFY_BASELINE;
  mPromptFont->SetColour(128, 128, 128);
  mPromptFont->mSpacing = 0;
  mPromptFont->mScale = 2048;
  mExit = new PromptScreenElement("Qevexit.bmp", " ", mPromptFont, 48, 220, 48, kVirtualHeight + 20);
  int32_t size = 0;
  auto* bitmap = static_cast<uint8_t*>(FileIO_OpenLoad("q7bgd2.bmp", 1, &size));
  if (bitmap && D3DDevice) mBackground = new D3DSprite(bitmap, "q7bgd2.bmp", 1, static_cast<uint32_t>(size));
  else Mem_Free(bitmap);
  mWheel = new WheelElementList(255, 129, -110, 128);
  // This comes after q7font2.fnt is loaded above, so the autoload finds the font present and does
  // not unload it while the menu still draws with it.
  if (AutoloadPending) {
    mAutoload = 1;
    mAutoloadScreen = new AutoloadCareerScreen();
  }
  mSelect = new PromptScreenElement("QevselectA.bmp", " ", mPromptFont, 206, 220, 206, kVirtualHeight + 20);
  mAccept = new PromptScreenElement("QevAccept.bmp", " ", mPromptFont, 388, 220, 388, kVirtualHeight + 20);
  Add(mWheel);
  Add(mExit);
  Add(mSelect);
  Add(mAccept);
}

MainMenuScreen::~MainMenuScreen() {
  delete mAutoloadScreen;
  delete mBackground;
  // The children go with the list; their fonts after them.
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  delete mVersionFont;
  delete mPromptFont;
  // Only the fonts this screen loaded.
  if (mLoadedVersionFont) Font_Unload("mainf.fnt");
  if (mLoadedPromptFont) Font_Unload("q7font2.fnt");
}

int32_t MainMenuScreen::Update() {
  if (mAutoload == 1) {
    ZV_ASSERT(mAutoloadScreen != nullptr, "No screen");
    // The autoload sees the presses first, as cross can dismiss its failure message; clearing them
    // afterwards keeps the wheel still.
    if (mAutoloadScreen) mAutoloadScreen->Update();
    for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
  }
  return ScreenElementList::Update();
}

int32_t MainMenuScreen::CheckStylusHit() {
  if (Stylus.mTap && MenuPc_StylusDistance(255, 128, 140)) Stylus.mMainMenuFlag = 1;
  if (Stylus.mTap && mExit && mExit->CheckStylusHit()) MainMenuQuitTapped = 1;
  return 0;
}

int32_t MainMenuScreen::CheckSelection(int32_t* result) {
  if (mAutoload == 1) {
    if (mAutoloadScreen && mAutoloadScreen->IsDone()) {
      delete mAutoloadScreen;
      mAutoloadScreen = nullptr;
      mAutoload = 0;
      AutoloadPending = 0;
    }
    return 0;
  }
  // Square on the free-skate row asks for the two-player games.
  PadRecord& first = PadRecords[0];
  if (first.buttons[PAD_SQUARE].pressed && MainMenuWheelTable[mWheel ? mWheel->mSelected : 0].code[0] == 32) {
    first.buttons[PAD_SQUARE].pressed = 0;
    Play(145);
    if (result) *result = 39;
    return 1;
  }
  for (int32_t p = 0; p < NUMPADS; ++p) {
    PadRecord& pad = PadRecords[p];
    const bool start = pad.buttons[PAD_START].pressed;
    // This runs before the wheel's update clears presses made under L1, so cross has to be ruled
    // out here as well.
    const bool cross = pad.buttons[PAD_CROSS].pressed && !PadRecords[0].buttons[PAD_L1].held;
    if (!start && !cross) continue;
    pad.buttons[PAD_CROSS].pressed = 0;
    pad.buttons[PAD_START].pressed = 0;
    // The pad number picks one of a row's two codes, so NUMPADS must not exceed two. The second
    // pad gets 43 on row 3; on other rows it only hears a sound and the loop goes on.
    const int32_t code = MainMenuWheelTable[mWheel ? mWheel->mSelected : 0].code[p];
    if (code != -1) {
      Play(145);
      if (result) *result = code;
      return 1;
    }
    Play(146);
  }
  return 0;
}

void MainMenuScreen::DrawAll() {
  const uint32_t hidden = mAutoload == 1 ? 1 : 0;
  if (mSelect) mSelect->mHidden = hidden;
  if (mAccept) mAccept->mHidden = hidden;
  if (mAutoload == 1) {
    ZV_ASSERT(mAutoloadScreen != nullptr, "No screen");
    if (mAutoloadScreen) mAutoloadScreen->Draw(0, 0);
  }
  ScreenElementList::Draw(0, 0);
  if (mVersionFont && mVersionFont->mGlyphs) mVersionFont->Print(134, 10, Win_GetVersionString(), 0);
  if (mBackground && pDoubleBuffer->orderingTable) mBackground->Draw(&pDoubleBuffer->orderingTable[32], 0, 0);
}

// Returns the code of the choice, 255 when the player quits or the run ends, and -1 after the quit
// combination.
int32_t MainMenu_Main() {
  const uint32_t keptBack = BackgroundColour;
  BackgroundColour = 0;
  DB_ApplyBackColour();
  Pal_FreeUnused();
  HostScreenId = kMainMenuContext;
  TheMainMenu = new MainMenuScreen();
  for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
  int32_t result = -1;
  FE_LastFrameTick = TickCounters.total.load(std::memory_order_relaxed);
  MenuPc_ResetStylus();
  // Only a press of the quit key made while the menu runs quits.
  bool quitKeyWasUp = false;
  bool quit = false;
  for (;;) {
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    if (FE_CountFrame()) {
      result = 255;
      break;
    }
    const bool quitKey = QuitKeyDown();
    if (!quitKey) quitKeyWasUp = true;
    if ((quitKey && quitKeyWasUp) || MainMenuQuitTapped) {
      quit = true;
      break;
    }
    FE_FadeSample();
    DB_Swap();
    Main_GetCurrentOT();
    Pad_ReadAll();
    int32_t chosen = 0;
    if (TheMainMenu->CheckSelection(&chosen)) {
      result = chosen;
      break;
    }
    TheMainMenu->Update();
    if (FrontEnd2_CheckQuitCombo()) {
      result = -1;
      break;
    }
    TheMainMenu->DrawAll();
    FE_PaceAndDraw();
  }
  if (quit) {
    Play(147);
    // Left set, this would end the next visit at once.
    MainMenuQuitTapped = 0;
    result = 255;
  }
  BackgroundColour = keptBack;
  delete TheMainMenu;
  TheMainMenu = nullptr;
  HostScreenId = 0;
  return result;
}

int32_t MainMenu_ModuleEntry(void*, int32_t* result) {
  const int32_t r = MainMenu_Main();
  if (result) *result = r;
  return r;
}

void* MainMenu_ModuleIdentity(void* argument) { return argument; }

void MainMenu_FillModuleInfo(ScreenModuleInfo* info) {
  if (!info) return;
  info->identity = MainMenu_ModuleIdentity;
  info->entry = MainMenu_ModuleEntry;
}
