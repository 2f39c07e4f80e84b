/*
 * Keeps the video options in one shared table, VidMenuOptionTable, where a row's value is an index
 * into its string list, or the number itself for gamma. VidMenu_LoadConfig fills the table from
 * the configuration and derives the render mode, texture switch, fog scale and brightness from it;
 * VidMenu_SaveConfig writes the table back. VidMenu_Main loads first and then runs the frame loop,
 * in which VidMenuScreen steps the table in place. Accepting saves the table, and backing out
 * loads the configuration again to replace what was stepped.
 */
#include "game/screens/vidmenu.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/palette.h"
#include "game/engine/psx.h"
#include "game/engine/sfx.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/Menu.h"
#include "game/frontend/font.h"
#include "game/frontend/front.h"
#include "game/frontend/menupc.h"
#include "game/frontend/uitext.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/config/config.h"
#include "pc/d3dsprite.h"
#include "pc/debug.h"
#include "pc/wingl.h"
#include "pc/fixedPoly.h"

uint32_t RenderMode = 0;
uint8_t ReplacementTexturesOn = 1;
float FogScaleSetting = 1.5f;

const char* VidMenuRendererList[3] = {"Hardware", "Software", nullptr};
// Room for one resolution and the null that ends the list; ListCount and the search loops stop on
// that null.
const char* VidMenuResolutionList[2] = {nullptr, nullptr};
const char* VidMenuQualityList[3] = {nullptr, nullptr, nullptr};
// The row order must match the VIDMENU_RENDERER to VIDMENU_QUALITY constants, which index this
// table directly. Labels are null until VidMenu_InitTable has run.
VidMenuOption VidMenuOptionTable[VIDMENU_ROWS] = {
    {0, nullptr, VidMenuRendererList},
    {0, nullptr, VidMenuResolutionList},
    {0, nullptr, nullptr},
    {0, nullptr, VidMenuQualityList},
};
int32_t VidMenuFogPercent = 150;
uint8_t VidMenuResolutionListBuilt = 0;
float VidMenu_AppliedGamma = 2.0f;

namespace {

constexpr const char* kSection = "VIDEO";
constexpr const char* kResolution = "640x480";
constexpr int32_t kVideoContext = 13;
constexpr int32_t kVirtualHeight = 240;
constexpr int32_t kValueColumnX = 260;

void Play(int32_t id) { SFX_Play(id, 8192, 0); }

// A null argument equals nothing, not even another null, so callers may pass a list entry that is
// empty at the moment.
bool EqualNoCase(const char* a, const char* b) {
  if (!a || !b) return false;
  // The casts matter because std::tolower is undefined for negative values, which a plain char
  // above 127 can be.
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  // The loop ends when either text ends, so this is true only if both end together: "High" against
  // "Higher" compares NUL with 'e' and fails.
  return *a == *b;
}

// A null list counts as empty, which covers the gamma row.
int32_t ListCount(const char* const* list) {
  int32_t n = 0;
  while (list && list[n]) ++n;
  return n;
}

// An index outside the list gives an empty string instead of null, so the result can go straight
// to code that expects text.
const char* Entry(const char* const* list, int32_t i) {
  return (list && i >= 0 && i < ListCount(list)) ? list[i] : "";
}

// "%i": decimal, octal or hex with a sign; `*ok` false when no number is there
// or it does not fit 32 bits (which every caller takes as out of range).
int32_t ParseInt(const char* text, bool* ok) {
  // strtoll sets errno on overflow but does not clear it on success, so an older error would
  // otherwise be taken for one here.
  errno = 0;
  char* end = nullptr;
  // Base 0 picks the base from the prefix: "0x10" is 16 and "010" is 8. Text after the number is
  // ignored, so "12abc" reads as 12.
  const long long v = std::strtoll(text, &end, 0);
  *ok = end != text && errno == 0 && v >= INT32_MIN && v <= INT32_MAX;
  return *ok ? static_cast<int32_t>(v) : 0;
}

// Runs during static initialisation, so UiTextTable must already hold its strings by then; C++
// fixes no order between the dynamic initialisers of separate source files.
struct InitTable {
  InitTable() { VidMenu_InitTable(); }
} g_initTable;

}  // namespace

// Sets labels and quality words but no option values, so another call leaves the current choices
// alone.
void VidMenu_InitTable() {
  VidMenuOptionTable[VIDMENU_RENDERER].label = UiTextTable[485];
  VidMenuOptionTable[VIDMENU_RESOLUTION].label = UiTextTable[486];
  VidMenuOptionTable[VIDMENU_GAMMA].label = UiTextTable[487];
  VidMenuOptionTable[VIDMENU_QUALITY].label = UiTextTable[542];
  VidMenuQualityList[0] = UiTextTable[482];
  VidMenuQualityList[1] = UiTextTable[128];
  VidMenuQualityList[2] = nullptr;
}

void VidMenu_ResetForTest() {
  for (VidMenuOption& o : VidMenuOptionTable) o.value = 0;
  // VidMenu_Main sets this entry to null while its screen runs, so it is put back here along with
  // the values.
  VidMenuRendererList[1] = "Software";
  VidMenuRendererList[2] = nullptr;
  VidMenuResolutionList[0] = nullptr;
  VidMenuResolutionListBuilt = 0;
  VidMenuFogPercent = 150;
  FogScaleSetting = 1.5f;
  RenderMode = 0;
  ReplacementTexturesOn = 1;
  VidMenu_AppliedGamma = 2.0f;
  VidMenu_InitTable();
}

void VidMenu_ApplyGamma() {
  // Each gamma step is a tenth around 2.0: -15 gives 0.5, 0 gives 2.0 and 15 gives 3.5.
  VidMenu_AppliedGamma = static_cast<float>(VidMenuOptionTable[VIDMENU_GAMMA].value) / 10.0f + 2.0f;
  FixedPoly_SetBrightness(VidMenu_AppliedGamma);
}

void VidMenu_BuildResolutionList() {
  VidMenuResolutionListBuilt = 1;
  Win_ResetDisplayMode();
  VidMenuResolutionList[0] = nullptr;
  // The hardware renderer takes the mode without asking; only software depends on
  // WinMain_IsDisplayModeOK. If that refuses, the list stays empty and Entry yields an empty
  // string for it.
  if (VidMenuOptionTable[VIDMENU_RENDERER].value == VIDMENU_HARDWARE || WinMain_IsDisplayModeOK(640, 480, 1))
    VidMenuResolutionList[0] = kResolution;
  VidMenuResolutionList[1] = nullptr;
}

// The order of reading matters: the renderer comes first because the resolution list is built from
// it, and the derived globals are set last, from values that have passed their checks.
void VidMenu_LoadConfig() {
  VidMenuOption* t = VidMenuOptionTable;
  char value[CONFIG_VALUE_SIZE];
  char def[32];

  Config_GetString(kSection, "RENDERER", Entry(VidMenuRendererList, t[VIDMENU_RENDERER].value), value);
  // The words are matched without regard to case, and an unknown word falls back to hardware.
  if (EqualNoCase(value, VidMenuRendererList[0])) t[VIDMENU_RENDERER].value = 0;
  else if (VidMenuRendererList[1] && EqualNoCase(value, VidMenuRendererList[1])) t[VIDMENU_RENDERER].value = 1;
  else t[VIDMENU_RENDERER].value = 0;

  if (!VidMenuResolutionListBuilt) VidMenu_BuildResolutionList();
  Config_GetString(kSection, "RESOLUTION", Entry(VidMenuResolutionList, t[VIDMENU_RESOLUTION].value), value);
  // When nothing matches, or the list is empty, the row keeps the value it had.
  for (int32_t i = 0; VidMenuResolutionList[i]; ++i) {
    if (EqualNoCase(value, VidMenuResolutionList[i])) {
      t[VIDMENU_RESOLUTION].value = i;
      break;
    }
  }

  bool ok = false;
  std::snprintf(def, sizeof def, "%i", t[VIDMENU_GAMMA].value);
  Config_GetString(kSection, "GAMMA", def, value);
  const int32_t gamma = ParseInt(value, &ok);
  // Out-of-range numbers are not clamped but replaced by 0: a stored 15 stays 15, while 16 becomes
  // 0.
  t[VIDMENU_GAMMA].value = (ok && gamma >= VIDMENU_GAMMA_MIN && gamma <= VIDMENU_GAMMA_MAX) ? gamma : 0;

  Config_GetString(kSection, "QUALITY", t[VIDMENU_QUALITY].value == VIDMENU_HIGH ? "High" : "Normal", value);
  if (EqualNoCase(value, VidMenuQualityList[0])) t[VIDMENU_QUALITY].value = VIDMENU_NORMAL;
  else if (EqualNoCase(value, VidMenuQualityList[1])) t[VIDMENU_QUALITY].value = VIDMENU_HIGH;
  else t[VIDMENU_QUALITY].value = VIDMENU_NORMAL;

  std::snprintf(def, sizeof def, "%i", VidMenuFogPercent);
  Config_GetString(kSection, "FOGSCALE", def, value);
  const int32_t fog = ParseInt(value, &ok);
  // Accepts 50 to 500 percent, a scale of 0.5 to 5.0; other input falls back to 150, which gives
  // 1.5.
  VidMenuFogPercent = (ok && fog >= 50 && fog <= 500) ? fog : 150;
  FogScaleSetting = static_cast<float>(VidMenuFogPercent) / 100.0f;

  // Must follow the last field read, since saving writes all five keys from the table and
  // VidMenuFogPercent.
  if (Config_VersionWasReset()) VidMenu_SaveConfig();

  if (t[VIDMENU_RENDERER].value == VIDMENU_HARDWARE) {
    RenderMode = 0;
    ReplacementTexturesOn = 1;
  } else {
    // Quality 0 or 1 becomes mode 1 or 2, because 0 is taken by hardware. Under hardware the
    // quality row has no effect on either global.
    RenderMode = static_cast<uint32_t>(t[VIDMENU_QUALITY].value + 1);
    ReplacementTexturesOn = t[VIDMENU_QUALITY].value == VIDMENU_HIGH ? 1 : 0;
  }
  VidMenu_ApplyGamma();
}

// Applies the gamma but does not recompute RenderMode or ReplacementTexturesOn; VidMenu_LoadConfig
// derives those.
void VidMenu_SaveConfig() {
  const VidMenuOption* t = VidMenuOptionTable;
  char value[32];
  // Fixed words are written, so the text does not depend on whether VidMenuRendererList is cut
  // short at the time.
  Config_SetString(kSection, "RENDERER", t[VIDMENU_RENDERER].value == VIDMENU_SOFTWARE ? "Software" : "Hardware");
  Config_SetString(kSection, "RESOLUTION", Entry(VidMenuResolutionList, t[VIDMENU_RESOLUTION].value));
  std::snprintf(value, sizeof value, "%i", t[VIDMENU_GAMMA].value);
  Config_SetString(kSection, "GAMMA", value);
  Config_SetString(kSection, "QUALITY", t[VIDMENU_QUALITY].value == VIDMENU_HIGH ? "High" : "Normal");
  std::snprintf(value, sizeof value, "%i", VidMenuFogPercent);
  Config_SetString(kSection, "FOGSCALE", value);
  VidMenu_ApplyGamma();
}

// Reports a cross or start press of the first pad once: both flags are cleared, so a second call
// in the same frame returns 0.
int32_t VidMenu_TakeAccept() {
  PadRecord& pad = PadRecords[0];
  if (!pad.buttons[PAD_CROSS].pressed && !pad.buttons[PAD_START].pressed) return 0;
  pad.buttons[PAD_CROSS].pressed = 0;
  pad.buttons[PAD_START].pressed = 0;
  return 1;
}

// ---- The screen ----

VidMenuScreen::VidMenuScreen() : ScreenElementList(0, 0, -1, -1) {
  Font* title = Font_Load("mainf.fnt");
  mLoadedTitleFont = title != nullptr;
  // The screen changes its own copy, so the font that Font_Load returned keeps its settings. If
  // the load fails, a default Font is used instead.
  mTitleFont = new Font();
  if (title) *mTitleFont = *title;
  mTitleFont->mHJustify = FONT_JUSTIFY_CENTRE;
  mTitleFont->mVJustify = FONT_VJUSTIFY_CENTRE;
  mTitleFont->SetColour(64, 64, 255);
  mTitleFont->mScale = 2048;

  int32_t size = 0;
  auto* bitmap = static_cast<uint8_t*>(FileIO_OpenLoad("qev\\vidbk.bmp", 1, &size));
  // Without a device no sprite is made; the loaded bytes are then freed here and mBackground stays
  // null, which Draw tests for.
  if (bitmap && D3DDevice) mBackground = new D3DSprite(bitmap, "qev\\vidbk.bmp", 1, static_cast<uint32_t>(size));
  else Mem_Free(bitmap);

  Add(new SpriteScreenElement("qev\\vidwin1a.bmp", 72, 50, -1, -1, 0, 0));
  Add(new SpriteScreenElement("qev\\vidwin1b.bmp", 277, 50, -1, -1, 0, 0));
  Add(new SpriteScreenElement("qev\\vidwin2a.bmp", 72, 113, -1, -1, 0, 0));
  Add(new SpriteScreenElement("qev\\vidwin2b.bmp", 277, 113, -1, -1, 0, 0));

  mLeftArrow = new Sprite2("q7arrow6.bmp", 1, 0, 0);
  mRightArrow = new Sprite2("q7arrow7.bmp", 1, 0, 0);
  mLeftArrow->mHAnchor = 2;
  mLeftArrow->mVAnchor = 1;
  mRightArrow->mVAnchor = 1;

  Font* prompts = Font_Load("q7font2.fnt");
  mLoadedPromptFont = prompts != nullptr;
  mPromptFont = new Font();
  if (prompts) *mPromptFont = *prompts;
  mPromptFont->mHJustify = FONT_JUSTIFY_LEFT;
  mPromptFont->mVJustify = FONT_VJUSTIFY_BASELINE;
  mPromptFont->SetColour(128, 128, 128);
  mPromptFont->mSpacing = 0;
  Add(new PromptScreenElement("qevBack.bmp", " ", mPromptFont, 50, 220, 50, kVirtualHeight + 20));
  Add(new PromptScreenElement("qevSelecta.bmp", " ", mPromptFont, 207, 220, 207, kVirtualHeight + 20));
  Add(new PromptScreenElement("qevaccept.bmp", " ", mPromptFont, 400, 220, 400, kVirtualHeight + 20));

  mProperties = new TextMenuProperties();
  // Copied by value, so the alignment and colour set below do not alter the title font.
  mProperties->mFont = *mTitleFont;
  mProperties->mFont.mHJustify = FONT_JUSTIFY_LEFT;
  mProperties->mFont.mVJustify = FONT_VJUSTIFY_BASELINE;
  mProperties->mFont.SetColour(255, 96, 32);
  mProperties->mFont.mSpacing = 0;
  mProperties->mHighlightedScale = 2200;
  mProperties->mNormalScale = 2048;

  // Fills the resolution list before the rows are made, because StepOption looks its text up
  // there. mRows is still empty, so the call cannot set whether quality is selectable; the second
  // call at the end does that.
  ApplyRenderer(1);
  mMenu = new VerticalMenu2(86, 66, 500, 240, 0, 0, 3, 0);
  for (int32_t row = 0; row < VIDMENU_ROWS; ++row) {
    mRows[row] = new ColumnTextMenuItem(row, VidMenuOptionTable[row].label, mProperties, 2, mLeftArrow, mRightArrow);
    mMenu->AddItem(mRows[row]);
    mRows[row]->mStylusCode = MENU_PAD_RIGHT;
    // A delta of 0 with VIDMENU_NO_VALUE keeps the option as it is, apart from clamping, and puts
    // its text in the row's second column.
    StepOption(row, 0, VIDMENU_NO_VALUE);
  }
  mMenu->Layout();
  // Gamma and quality are placed by hand once Layout has run, so that these positions are the ones
  // that stand.
  mRows[VIDMENU_GAMMA]->SetPosition(86, 129);
  mRows[VIDMENU_QUALITY]->SetPosition(86, 141);
  ApplyRenderer(1);
}

VidMenuScreen::~VidMenuScreen() {
  delete mBackground;
  // Unloading is tied to the flag because a failed load has nothing to release; the two private
  // Font copies are deleted separately below.
  if (mLoadedTitleFont) Font_Unload("mainf.fnt");
  if (mLoadedPromptFont) Font_Unload("q7font2.fnt");
  delete mProperties;
  // The menu was given pointers to the rows, so it goes before them. The rows are deleted by this
  // class.
  delete mMenu;
  for (ColumnTextMenuItem*& row : mRows) {
    ZV_ASSERT(row != nullptr, "no item to delete");
    delete row;
    row = nullptr;
  }
  delete mLeftArrow;
  delete mRightArrow;
  // The children hold pointers to the prompt font: they go first.
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  // The base class destructor runs after this body, and the zero count keeps it from visiting
  // children that are already gone.
  mChildCount = 0;
  delete mTitleFont;
  delete mPromptFont;
}

// Moves a row by delta or, when delta is 0, sets it to value. Steps stop at the ends instead of
// wrapping: gamma 15 plus 1 is clamped back to 15.
void VidMenuScreen::StepOption(int32_t row, int32_t delta, int32_t value) {
  if (row < 0 || row >= VIDMENU_ROWS) return;
  VidMenuOption& o = VidMenuOptionTable[row];
  const bool gamma = row == VIDMENU_GAMMA;
  const int32_t top = gamma ? VIDMENU_GAMMA_MAX : ListCount(o.list) - 1;
  const int32_t bottom = gamma ? VIDMENU_GAMMA_MIN : 0;
  int32_t next = delta != 0 ? o.value + delta : (value == VIDMENU_NO_VALUE ? o.value : value);
  if (next > top) next = top;
  // The lower clamp comes second on purpose: an empty list has a top of -1, and this brings the
  // index back to 0.
  if (next < bottom) next = bottom;
  const char* text;
  if (gamma) {
    // The text lives in a member so that its pointer stays valid after this call returns.
    std::snprintf(mGammaText, sizeof mGammaText, "%d", next);
    text = mGammaText;
  } else {
    text = Entry(o.list, next);
  }
  o.value = next;
  if (mRows[row]) mRows[row]->SetColumnText(text, 1, kValueColumnX, mProperties);
}

void VidMenuScreen::ApplyRenderer(int32_t keep) {
  const char* remembered = nullptr;
  // Taken before the list is rewritten, so the choice can be found again by its text and not by
  // its old index. With no match, index 0 is used.
  if (!keep) remembered = Entry(VidMenuResolutionList, VidMenuOptionTable[VIDMENU_RESOLUTION].value);
  VidMenuResolutionList[0] = kResolution;
  VidMenuResolutionList[1] = nullptr;
  if (!keep) {
    int32_t index = 0;
    for (int32_t i = 0; VidMenuResolutionList[i]; ++i) {
      if (EqualNoCase(remembered, VidMenuResolutionList[i])) {
        index = i;
        break;
      }
    }
    StepOption(VIDMENU_RESOLUTION, 0, index);
  }
  // Quality can be highlighted only under the software renderer. The check covers the first call
  // from the constructor, when no rows exist.
  if (mRows[VIDMENU_QUALITY])
    mRows[VIDMENU_QUALITY]->mSelectable = VidMenuOptionTable[VIDMENU_RENDERER].value == VIDMENU_SOFTWARE ? 1 : 0;
}

int32_t VidMenuScreen::Update() {
  const int32_t row = mMenu ? mMenu->GetHighlightedId() : -1;
  PadRecord& pad = PadRecords[0];
  if (row >= 0 && row < VIDMENU_ROWS) {
    // Remembered so that a press against an end of the list, which changes nothing, does not
    // reapply the renderer or gamma.
    const int32_t before = VidMenuOptionTable[row].value;
    if (pad.buttons[PAD_LEFT].pressed) {
      // Clearing the flag consumes the press, so later readers in this frame do not act on it too.
      pad.buttons[PAD_LEFT].pressed = 0;
      StepOption(row, -1, 0);
    }
    if (pad.buttons[PAD_RIGHT].pressed) {
      pad.buttons[PAD_RIGHT].pressed = 0;
      StepOption(row, 1, 0);
    }
    if (VidMenuOptionTable[row].value != before) {
      if (row == VIDMENU_RENDERER) ApplyRenderer(0);
      else if (row == VIDMENU_GAMMA) VidMenu_ApplyGamma();
    }
  }
  return ScreenElementList::Update();
}

void VidMenuScreen::Draw(int32_t, int32_t) {
  if (mMenu) {
    // The menu is drawn before the pad moves its highlight, so a move becomes visible in the next
    // frame.
    mMenu->Draw();
    mMenu->MoveHighlight(Menu_GetPadDirection(0, 0, 6));
    mMenu->UpdateItems();
  }
  ScreenElementList::Draw(0, 0);
  if (mBackground && pDoubleBuffer && pDoubleBuffer->orderingTable)
    mBackground->Draw(&pDoubleBuffer->orderingTable[32], 0, 0);
}

// Leaves *result alone and returns 0 while no exit button is pressed. If triangle comes together
// with cross or start, backing out wins.
int32_t VidMenuScreen::CheckExit(int32_t* result) {
  const PadRecord& pad = PadRecords[0];
  const bool confirm = pad.buttons[PAD_CROSS].pressed, start = pad.buttons[PAD_START].pressed;
  const bool back = pad.buttons[PAD_TRIANGLE].pressed;
  if (!confirm && !start && !back) return 0;
  mDone = 1;
  if (back) {
    if (result) *result = -1;
    Play(146);
  } else {
    if (result) *result = 1;
    Play(145);
  }
  return 1;
}

// ---- The module ----

int32_t VidMenu_Main() {
  const uint32_t keptBack = BackgroundColour;
  BackgroundColour = 0;
  DB_ApplyBackColour();
  Spool_FreeUnusedPalettes();
  Pal_FreeUnused();
  Vram_EmptyHook();

  VidMenu_LoadConfig();
  // Must come after the load, which needs the full renderer list to recognise "Software". The
  // value is then forced to hardware because index 1 would lie past the shortened list.
  VidMenuResolutionListBuilt = 1;
  // The screen offers the hardware renderer only.
  VidMenuRendererList[1] = nullptr;
  VidMenuOptionTable[VIDMENU_RENDERER].value = VIDMENU_HARDWARE;

  HostScreenId = kVideoContext;
  auto* screen = new VidMenuScreen();
  // Drops presses made before the screen existed, so the button that opened it is not carried in
  // as an accept.
  for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
  int32_t result = -1;
  bool leaving = false;
  FE_LastFrameTick = TickCounters.total.load(std::memory_order_relaxed);
  for (;;) {
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    if (FE_CountFrame()) {
      // The program ends here: as if backed out.
      result = -1;
      break;
    }
    FE_FadeSample();
    DB_Swap();
    Main_GetCurrentOT();
    Pad_ReadAll();
    if (leaving)
      for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
    if (screen->CheckExit(&result)) {
      leaving = true;
      screen->OnExit();
    }
    screen->Update();
    // mDone is set by CheckExit earlier in the same pass, so the last frame is updated but not
    // drawn.
    if (screen->IsDone()) break;
    screen->Draw(0, 0);
    FE_PaceAndDraw();
  }
  BackgroundColour = keptBack;
  delete screen;
  HostScreenId = 0;
  // The whole renderer list comes back, so that back restores a "Software"
  // renderer read from the file and a later save keeps it.
  VidMenuRendererList[1] = "Software";

  if (result == 1) {
    Debug_Printf("VIDMENU: Save Configuration\n");
    VidMenu_SaveConfig();
    MENUPC_Close();
    const int32_t renderer = VidMenuOptionTable[VIDMENU_RENDERER].value;
    Win_Nothing2(renderer == VIDMENU_SOFTWARE ? 8u : 4u, static_cast<uint32_t>(VidMenuOptionTable[VIDMENU_QUALITY].value));
    MenuPc_ResetStylus();
  } else {
    Debug_Printf("VIDMENU: Restore Old Configuration\n");
    // Reads the stored values over the stepped ones and applies the stored gamma again.
    VidMenu_LoadConfig();
  }
  return result;
}

// Hands the result back both ways; the pointer may be null.
int32_t VidMenu_ModuleEntry(void*, int32_t* result) {
  const int32_t r = VidMenu_Main();
  if (result) *result = r;
  return r;
}
