/*
 * Runs the custom skater roster, where a slot is picked, deleted, or filled with a skater taken
 * from a loaded career file. Loading a file overwrites the global Career, so mBackup keeps the
 * player's own career meanwhile, and leaving the loaded list either merges one skater into it or
 * restores it. HandleInput serves the lists and card screens, Update the dialogs; both ask for a
 * new state through mNextState, which Update adopts at its start. CreSel_Main loads the fonts,
 * runs the loop and reports whether the screen was backed out of.
 */
#include "game/creator/cresel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/creator/cre_texset.h"
#include "game/creator/create.h"
#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/engine/utils.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/font.h"
#include "game/frontend/front.h"
#include "game/frontend/mmu.h"
#include "game/frontend/settings.h"
#include "game/frontend/textwin.h"
#include "game/skater/skaterman.h"
#include "game/skater/trickdb.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/d3dsprite.h"
#include "pc/d3dtexpcport.h"
#include "pc/debug.h"
#include "pc/wingl.h"

CreateSelectScreen* TheCreateSelect = nullptr;

namespace {

constexpr int32_t kSelectContext = 15;
constexpr int32_t kVirtualHeight = 240;
// 32 less than the 512 width of the menus, so a fitted row keeps a margin at both ends.
constexpr int32_t kFitWidth = 480;
constexpr uint32_t kDeleteCode = 0x80;
constexpr uint32_t kLoadCode = 0x20;
const char* const kFonts[4] = {"mainf.fnt", "q7font2.fnt", "q7font1.fnt", "q7tricks.fnt"};

void Play(int32_t id) { SFX_Play(id, 8192, 0); }

void ClearPads() {
  for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
}

// Consumes the press it reports, so no later test in the same frame acts on it again.
bool Take(int button) {
  PadButton& b = PadRecords[0].buttons[button];
  if (!b.pressed) return false;
  b.pressed = 0;
  return true;
}

// The caller owns the returned font and can restyle it freely, since the loaded font is only
// copied from. An unloaded name gives a default Font with these settings.
Font* CopyOf(const char* name, uint32_t justify, int32_t scale) {
  auto* copy = new Font();
  if (Font_IsLoaded(name))
    if (Font* f = Font_Get(name)) *copy = *f;
  copy->mHJustify = justify;
  copy->mVJustify = FONT_VJUSTIFY_BASELINE;
  copy->SetColour(128, 128, 128);
  copy->mScale = scale;
  return copy;
}

// A record's name as text: a loaded file's name need not end inside its field.
void NameOf(const CustomSkaterRecord& r, char* out, size_t size) {
  // The precision stops the read after CUSTOM_NAME_SIZE - 1 bytes even when no terminator is
  // found.
  std::snprintf(out, size, "%.*s", CUSTOM_NAME_SIZE - 1, r.mName);
}

// The bytes of custom skater c's trick block that lie inside the career
// block (the last block is cut short by its end).
int32_t TrickBlockBytes(int32_t c) {
  // For example, with slots of 100 bytes and 350 bytes in all, c = 2 gives min(100, 150) = 100 and
  // c = 3 gives min(100, 50) = 50.
  return std::min<int32_t>(CUSTOM_TRICK_SLOT, int32_t(sizeof(CareerBlock::mCustomTricks)) - CUSTOM_TRICK_SLOT * c);
}

// Puts the skater in this roster row back on its own deck 0 and truck 1, both for each player now
// using it and in the choice kept per skater. A row outside the table is ignored, so CopySkater
// can pass on a failed search.
void ResetEquipment(int32_t roster) {
  if (roster < 0 || roster >= SETTINGS_SKATERS) return;
  for (SkaterChoice& p : Settings.mPlayerChoice) {
    if (p.mSkater != roster) continue;
    p.mDeck = 0;
    p.mDeckOwner = roster;
    p.mTruck = 1;
  }
  SkaterChoice& own = Settings.mSkaterChoice[roster];
  own.mDeck = 0;
  own.mDeckOwner = roster;
  own.mTruck = 1;
}

// Adding the prompt to the screen's children hands it over: the destructor deletes it with them.
// It is built with mFontB, which must therefore exist first.
PromptScreenElement* Prompt(CreateSelectScreen* s, const char* bitmap, int32_t x) {
  auto* p = new PromptScreenElement(bitmap, " ", s->mFontB, x, 220, x, kVirtualHeight + 20);
  s->Add(p);
  return p;
}

}  // namespace

CreateSelectScreen::CreateSelectScreen() : ScreenElementList(0, 0, -1, -1) {
  int32_t size = 0;
  auto* bitmap = static_cast<uint8_t*>(FileIO_OpenLoad("q7bgd4.bmp", 1, &size));
  if (bitmap && D3DDevice) mBackground = new D3DSprite(bitmap, "q7bgd4.bmp", 1, static_cast<uint32_t>(size));
  else Mem_Free(bitmap);

  mFontA = CopyOf("mainf.fnt", FONT_JUSTIFY_CENTRE, 3072);
  mFontB = CopyOf("q7font2.fnt", FONT_JUSTIFY_LEFT, 2048);
  mFontC = CopyOf("q7font1.fnt", FONT_JUSTIFY_CENTRE, 4096);

  mRowProperties = new TextMenuProperties();
  mRowProperties->mFont = *mFontA;
  mRowProperties->mHighlightedScale = 3072;
  mRowProperties->mNormalScale = 3072;
  mTitleProperties = new TextMenuProperties();
  mTitleProperties->mFont = *mFontA;
  mTitleProperties->mHighlightedScale = 3072;
  mTitleProperties->mNormalScale = 3072;
  mTitleProperties->mHighlightedColour[0] = 145;
  mTitleProperties->mHighlightedColour[1] = 18;
  mTitleProperties->mHighlightedColour[2] = 15;

  mUpArrow = new Sprite2("q7arrow9.bmp", 1, 64, 64);
  mDownArrow = new Sprite2("q7arrow8.bmp", 1, 64, 64);

  mSlotMenu = new VerticalMenu2(0, 0, 512, kVirtualHeight, 1, 1, 3, 0);
  int32_t n = 0;
  mSlotRows[n++] = new TitleMenuItem(CRESEL_ROW_TITLE, "Custom Skater Roster", mTitleProperties, 1);
  // The row id is the slot number, so a highlighted id from 0 to CRESEL_SLOTS - 1 indexes
  // Career.mCustom directly. The blank text is a placeholder until FillRows runs.
  for (int32_t i = 0; i < CRESEL_SLOTS; ++i) mSlotRows[n++] = new TextMenuItem(i, " ", mRowProperties);
  mSlotRows[n++] = new TextMenuItem(CRESEL_ROW_BACK, "Back", mRowProperties);
  mLoadMenu = new VerticalMenu2(0, 0, 512, kVirtualHeight, 1, 1, 3, 0);
  n = 0;
  mLoadRows[n++] = new TitleMenuItem(CRESEL_ROW_TITLE, "Choose a skater to load", mTitleProperties, 1);
  for (int32_t i = 0; i < CRESEL_LOAD_ROWS; ++i) mLoadRows[n++] = new TextMenuItem(i, " ", mRowProperties);
  mLoadRows[n++] = new TextMenuItem(CRESEL_ROW_BACK, "Back", mRowProperties);
  // Stops at the first null row. The title is added like the others but not made selectable here.
  // Both menus share the two arrows, so the destructor deletes those once, after the menus.
  auto build = [this](VerticalMenu2* menu, MenuItem* const* rows) {
    for (int32_t i = 0; i < MENU_SLOTS && rows[i]; ++i) {
      if (rows[i]->mId != CRESEL_ROW_TITLE) rows[i]->mSelectable = 1;
      menu->AddItem(rows[i]);
    }
    menu->SetArrows(mUpArrow, mDownArrow, 5);
  };
  build(mSlotMenu, mSlotRows);
  build(mLoadMenu, mLoadRows);
  // The rows need their real text before Layout arranges them.
  FillRows(mSlotRows, CRESEL_SLOTS, true);
  FillRows(mLoadRows, CRESEL_LOAD_ROWS, false);
  mSlotMenu->Layout();
  mLoadMenu->Layout();

  static const char* const kWarning[4] = {"Warning: loading a", "character into this", "space will overwrite",
                                          "[%s]."};
  // The lines sit at y 80, 95, 110 and 125, and stay hidden until Draw shows them for the load
  // warning. The last one gets the slot's name there.
  for (int32_t i = 0; i < 4; ++i) {
    mWarning[i] = new TextScreenElement(kWarning[i], mFontC, 256, 80 + 15 * i, 256, 80 + 15 * i);
    mWarning[i]->mHidden = 1;
    Add(mWarning[i]);
  }
  // Must be taken before any file is loaded, while Career is still the player's own.
  std::memcpy(&mBackup, &Career, sizeof mBackup);

  mSelectPrompt = Prompt(this, "qevSelectB.bmp", 300);
  mDeletePrompt = Prompt(this, "qevDelete.bmp", 120);
  // The code is set on the prompt and on its sprite, which may be null.
  mDeletePrompt->mStylusCode = kDeleteCode;
  if (mDeletePrompt->mSpriteElement) mDeletePrompt->mSpriteElement->mStylusCode = kDeleteCode;
  mLoadPrompt = Prompt(this, "qevLoad.bmp", 226);
  mLoadPrompt->mStylusCode = kLoadCode;
  if (mLoadPrompt->mSpriteElement) mLoadPrompt->mSpriteElement->mStylusCode = kLoadCode;
  mAcceptPrompt = Prompt(this, "qevAccept.bmp", 400);
  mBackPrompt = Prompt(this, "qevBack.bmp", 50);
}

// Both states are tested because they can differ between frames. A yes to the load warning sets
// mNextState to CRESEL_LOADING while mState stays CRESEL_LOAD_WARNING until the next Update. After
// CopySkater the backup already holds the merged career, so restoring it then loses nothing.
CreateSelectScreen::~CreateSelectScreen() {
  // Left while a loaded file still fills the career block (the quit combo,
  // the end of a run): the player's own career comes back.
  if (mState == CRESEL_LOADING || mState == CRESEL_LOADED_LIST || mNextState == CRESEL_LOADING ||
      mNextState == CRESEL_LOADED_LIST)
    RestoreCareer();
  ZV_ASSERT(mBackground != nullptr || !D3DDevice, "No background");
  delete mBackground;
  delete mDialog;
  delete mSlotMenu;
  delete mLoadMenu;
  for (MenuItem*& row : mSlotRows) {
    delete row;
    row = nullptr;
  }
  for (MenuItem*& row : mLoadRows) {
    delete row;
    row = nullptr;
  }
  delete mRowProperties;
  delete mTitleProperties;
  delete mUpArrow;
  delete mDownArrow;
  // The children draw with the screen's fonts: they go first.
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  delete mFontA;
  delete mFontB;
  delete mFontC;
}

// Reads whatever Career holds now, so the same code names the player's skaters or those of a
// loaded file. Rows with an id outside 0 to count - 1, such as the title and Back, keep their
// text. In the slot list id 2 reads "Skater 3: " and the name, or <--EMPTY--> if unused.
void CreateSelectScreen::FillRows(MenuItem* const* rows, int32_t count, bool slotList) {
  for (int32_t i = 0; i < MENU_SLOTS && rows[i]; ++i) {
    const int32_t id = rows[i]->mId;
    if (id < 0 || id >= count) continue;
    const CustomSkaterRecord& r = Career.mCustom[id];
    char name[CUSTOM_NAME_SIZE];
    NameOf(r, name, sizeof name);
    char text[FONT_FIT_MAX_TEXT];
    if (slotList) {
      if (r.mInUse) std::snprintf(text, sizeof text, "%s %d: %s", "Skater", id + 1, name);
      else std::snprintf(text, sizeof text, "%s %d: <%s>", "Skater", id + 1, "--EMPTY--");
    } else {
      if (r.mInUse) std::snprintf(text, sizeof text, "%s", name);
      else std::snprintf(text, sizeof text, "<%s>", "--EMPTY--");
    }
    // Fitted before SetText, which is given the same buffer.
    Font_FitText(mFontA, text, kFitWidth);
    // The cast holds because the ids that pass the range test were given only to TextMenuItem
    // rows.
    static_cast<TextMenuItem*>(rows[i])->SetText(text);
  }
}

// Gives -1 on the title or Back. The slot menu's highlight moves only in CRESEL_LIST, so through
// the loading and dialog states this still names the slot the player started from.
int32_t CreateSelectScreen::HighlightedSlot() {
  const int32_t id = mSlotMenu->GetHighlightedId();
  return id >= 0 && id < CRESEL_SLOTS ? id : -1;
}

// Replaces any dialog still open, so there is one at a time, owned by the screen. The caller sets
// mNextState to the state that will read the answer.
void CreateSelectScreen::Ask(const char* text, int32_t y) {
  delete mDialog;
  mDialog = new tDialogBox(mFontC, text, 256, y);
}

// The version must match, and a single in-use flag other than 0 or 1 rejects the whole file.
bool CreateSelectScreen::LoadedCareerUsable() {
  if (Career.mVersion != CAREER_VERSION) return false;
  for (const CustomSkaterRecord& r : Career.mCustom)
    if (r.mInUse != 0 && r.mInUse != 1) return false;
  return true;
}

// Drops every change made to Career since the last snapshot, so a change meant to last must also
// reach mBackup.
void CreateSelectScreen::RestoreCareer() { std::memcpy(&Career, &mBackup, sizeof Career); }

// Merges skater from of the loaded career into slot to of the backup, then makes the backup the
// live career. Everything wanted from the loaded file must be read before that last copy
// overwrites it. Returns the roster row of the target, or -1 for a bad index.
int32_t CreateSelectScreen::CopySkater(int32_t from, int32_t to) {
  if (from < 0 || from >= CRESEL_SLOTS || to < 0 || to >= CRESEL_SLOTS) {
    ZV_ASSERT(0, "Bad copy index");
    return -1;
  }
  mBackup.mCustom[to] = Career.mCustom[from];
  // Either slot may be the one cut short, so the smaller size keeps both the read and the write
  // inside the trick block.
  const int32_t bytes = std::min(TrickBlockBytes(from), TrickBlockBytes(to));
  std::memcpy(mBackup.mCustomTricks + CUSTOM_TRICK_SLOT * to, Career.mCustomTricks + CUSTOM_TRICK_SLOT * from,
              size_t(bytes));
  // Progress is stored by roster row, not by custom slot, so both slots are looked up first.
  const int32_t target = SkaterManager_FindCustomSkater(to);
  const int32_t source = SkaterManager_FindCustomSkater(from);
  if (target >= 0 && target < NUM_ROSTER_ROWS && source >= 0 && source < NUM_ROSTER_ROWS)
    mBackup.mProgress[target] = Career.mProgress[source];
  else
    ZV_ASSERT(0, "Too many custom skaters");
  std::memcpy(&Career, &mBackup, sizeof Career);
  ResetEquipment(target);
  return target;
}

// Returns 0 to stay, 1 when a slot was picked and 2 to go back; the last two come only from the
// slot list. Moving the highlight is left to Update, though its sound is played here.
int32_t CreateSelectScreen::HandleInput() {
  PadRecord& pad = PadRecords[0];
  if (pad.buttons[PAD_UP].pressed || pad.buttons[PAD_DOWN].pressed) Play(144);
  switch (mState) {
    case CRESEL_LIST: {
      const int32_t id = mSlotMenu->GetHighlightedId();
      const bool slot = id >= 0 && id < CRESEL_SLOTS;
      if (Take(PAD_CROSS)) {
        Play(145);
        if (id == CRESEL_ROW_BACK) return 2;
        if (!slot) return 0;
        // The result 1 does not say which slot was picked, so the slot is passed on here.
        TheSkaterManager.SetCustomIndex(0, id);
        return 1;
      }
      if (Take(PAD_SQUARE)) {
        if (!slot || !Career.mCustom[id].mInUse) {
          Play(146);
          return 0;
        }
        Play(145);
        char name[CUSTOM_NAME_SIZE], text[128];
        NameOf(Career.mCustom[id], name, sizeof name);
        std::snprintf(text, sizeof text, "Do you want to delete&[%s]?", name);
        Ask(text, 120);
        mNextState = CRESEL_DELETE;
        return 0;
      }
      if (Take(PAD_CIRCLE)) {
        if (!slot) {
          Play(146);
          return 0;
        }
        Play(145);
        // An empty slot has nothing to lose and goes straight to the card screen; a used one is
        // confirmed first.
        if (!Career.mCustom[id].mInUse) {
          MMU_InitLoadCareerScreen(1, 0, 1);
          mNextState = CRESEL_LOADING;
        } else {
          Ask("Are you sure?", 140);
          mNextState = CRESEL_LOAD_WARNING;
        }
        return 0;
      }
      if (Take(PAD_TRIANGLE)) {
        Play(147);
        return 2;
      }
      return 0;
    }
    case CRESEL_LOADING: {
      const int32_t r = MMU_UpdateIngameScreen();
      if (r != 1 && r != 2) return 0;
      MMU_FreeIngameScreen(r);
      if (r == 2) {
        mNextState = CRESEL_LIST;
      } else if (!LoadedCareerUsable()) {
        // Not a career this program wrote (or a damaged one): none of its
        // skaters is offered, and the player's career comes back.
        ZV_ASSERT(0, "Loaded career unusable (version %06x)", Career.mVersion);
        RestoreCareer();
        Play(146);
        mNextState = CRESEL_LIST;
      } else {
        // From here Career is the loaded file and mBackup the player's own, until CopySkater or
        // RestoreCareer ends that.
        mNextState = CRESEL_LOADED_LIST;
      }
      return 0;
    }
    case CRESEL_LOADED_LIST: {
      const int32_t row = mLoadMenu->GetHighlightedId();
      bool again = false;
      if (Take(PAD_CROSS)) {
        if (row >= 0 && row < CRESEL_LOAD_ROWS) {
          if (!Career.mCustom[row].mInUse) {
            Play(146);
            return 0;
          }
          Play(145);
          const int32_t to = HighlightedSlot();
          CopySkater(row, to);
          char name[CUSTOM_NAME_SIZE] = "";
          // CopySkater has made Career the player's again, so the name is read from the target
          // slot, not from the row in the file.
          if (to >= 0) NameOf(Career.mCustom[to], name, sizeof name);
          // Kept in a member because the same question is asked again if the save is backed out
          // of.
          std::snprintf(mQuestion, sizeof mQuestion, "[%s] has been loaded.&Update career file?", name);
          Ask(mQuestion, 120);
          mNextState = CRESEL_SAVE_QUESTION;
          return 0;
        }
        if (row == CRESEL_ROW_BACK) {
          Play(145);
          again = true;
        }
      } else if (Take(PAD_TRIANGLE)) {
        Play(147);
        again = true;
      }
      // Leaving the list returns to the card screen, not to the roster. The player's career must
      // be back by then, because a cancel there leads straight to the slot list, which shows
      // Career.
      if (again) {
        MMU_InitLoadCareerScreen(1, 0, 1);
        RestoreCareer();
        mNextState = CRESEL_LOADING;
      }
      return 0;
    }
    case CRESEL_SAVING: {
      const int32_t r = MMU_UpdateIngameScreen();
      if (r != 1 && r != 2) return 0;
      MMU_FreeIngameScreen(r);
      if (r == 1) {
        mNextState = CRESEL_LIST;
      } else {
        Ask(mQuestion, 120);
        mNextState = CRESEL_SAVE_QUESTION;
      }
      return 0;
    }
    // Update reads the answers to these dialogs.
    case CRESEL_LOAD_WARNING:
    case CRESEL_DELETE:
    case CRESEL_SAVE_QUESTION:
      return 0;
    default:
      ZV_ASSERT(0, "Unrecognized state %d", int(mState));
      mState = mNextState = CRESEL_LIST;
      return 0;
  }
}

int32_t CreateSelectScreen::Update() {
  // Clearing the pads keeps the press that caused the change from acting in the new state, such as
  // answering the dialog it has just opened.
  if (mNextState != mState) {
    mState = mNextState;
    ClearPads();
  }
  switch (mState) {
    case CRESEL_LIST:
    case CRESEL_LOADED_LIST: {
      const bool list = mState == CRESEL_LIST;
      VerticalMenu2* menu = list ? mSlotMenu : mLoadMenu;
      // Refilled each frame, because loading, copying and deleting change Career under the rows.
      // The menu is drawn here and not in Draw, before the move, so a new highlight shows in the
      // next frame.
      FillRows(list ? mSlotRows : mLoadRows, list ? CRESEL_SLOTS : CRESEL_LOAD_ROWS, list);
      menu->Layout();
      menu->Draw();
      menu->MoveHighlight(Menu_GetPadDirection(0, 0, 6));
      menu->UpdateItems();
      break;
    }
    case CRESEL_LOAD_WARNING:
    case CRESEL_DELETE:
    case CRESEL_SAVE_QUESTION: {
      if (!mDialog) {
        ZV_ASSERT(0, "No dialog box");
        mNextState = CRESEL_LIST;
        break;
      }
      mDialog->Update();
      const int32_t answer = mDialog->HandleInput(Menu_GetPadDirection(0, 0, 6), 0);
      if (answer == DIALOG_NO_ANSWER) break;
      // The answered dialog goes first, since a branch below may open another through Ask. Any
      // answer but DIALOG_YES counts as a no.
      delete mDialog;
      mDialog = nullptr;
      const bool yes = answer == DIALOG_YES;
      if (mState == CRESEL_LOAD_WARNING) {
        if (yes) MMU_InitLoadCareerScreen(1, 0, 1);
        mNextState = yes ? CRESEL_LOADING : CRESEL_LIST;
      } else if (mState == CRESEL_DELETE) {
        if (yes) {
          const int32_t slot = HighlightedSlot();
          ZV_ASSERT(CachedTextureSetDatabase != nullptr, "No texture database");
          auto* tricks = new TrickDatabase();
          // Deleting means initialising the record again in place; the trick database is needed
          // only for this call.
          if (slot >= 0) Create_InitRecord(slot, CachedTextureSetDatabase, tricks);
          delete tricks;
          std::snprintf(mQuestion, sizeof mQuestion, "%s", "Delete successful.&Update career file?");
          Ask(mQuestion, 120);
          SkaterManager_SetSkater(0, 0);
          // Without this the backup would still hold the deleted skater, and the next
          // RestoreCareer would bring it back.
          std::memcpy(&mBackup, &Career, sizeof mBackup);
          mNextState = CRESEL_SAVE_QUESTION;
        } else {
          mNextState = CRESEL_LIST;
        }
      } else {
        // A no only skips the file: the deleted or loaded skater's change stays in Career.
        if (yes) MMU_InitSaveCareerScreen(18, 18, 1);
        mNextState = yes ? CRESEL_SAVING : CRESEL_LIST;
      }
      break;
    }
    default:
      break;
  }
  return ScreenElementList::Update();
}

void CreateSelectScreen::Draw(int32_t xOffset, int32_t yOffset) {
  // Each frame starts with the warning hidden and the prompts shown, so a state below sets only
  // its exceptions and nothing carries over from the last one.
  for (TextScreenElement* line : mWarning) line->mHidden = 1;
  for (PromptScreenElement* p : {mSelectPrompt, mDeletePrompt, mLoadPrompt, mAcceptPrompt, mBackPrompt})
    p->mHidden = 0;
  switch (mState) {
    case CRESEL_LIST:
      ScreenElementList::Draw(xOffset, yOffset);
      break;
    case CRESEL_LOADED_LIST:
      mDeletePrompt->mHidden = mLoadPrompt->mHidden = 1;
      ScreenElementList::Draw(xOffset, yOffset);
      break;
    case CRESEL_LOAD_WARNING: {
      // The dialog only asks "Are you sure?"; these lines say which skater will be overwritten.
      for (TextScreenElement* line : mWarning) line->mHidden = 0;
      char name[CUSTOM_NAME_SIZE] = "";
      const int32_t slot = HighlightedSlot();
      if (slot >= 0) NameOf(Career.mCustom[slot], name, sizeof name);
      char text[64];
      std::snprintf(text, sizeof text, "[%s].", name);
      mWarning[3]->SetText(text);
      if (mDialog) mDialog->Draw();
      mDeletePrompt->mHidden = mLoadPrompt->mHidden = 1;
      ScreenElementList::Draw(xOffset, yOffset);
      break;
    }
    // The card screen replaces the child elements, so the prompts need no hiding here.
    case CRESEL_LOADING:
    case CRESEL_SAVING:
      if (MMU_IsIngameScreenActive()) MMU_DrawIngameScreen();
      break;
    case CRESEL_DELETE:
    case CRESEL_SAVE_QUESTION:
      if (mDialog) mDialog->Draw();
      mDeletePrompt->mHidden = mLoadPrompt->mHidden = 1;
      ScreenElementList::Draw(xOffset, yOffset);
      break;
    default:
      break;
  }
  if (mBackground && pDoubleBuffer->orderingTable) mBackground->Draw(&pDoubleBuffer->orderingTable[32], 0, 0);
}

int32_t CreSel_Main() {
  const uint32_t keptBack = BackgroundColour;
  BackgroundColour = 0;
  DB_ApplyBackColour();
  HostScreenId = kSelectContext;
  bool loadedHere[4] = {};
  for (int32_t i = 0; i < 4; ++i)
    if (!Font_IsLoaded(kFonts[i])) loadedHere[i] = Font_Load(kFonts[i]) != nullptr;
  TheCreateSelect = new CreateSelectScreen();
  ClearPads();
  FE_LastFrameTick = TickCounters.total.load(std::memory_order_relaxed);
  int32_t last = 0;
  for (;;) {
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    if (FE_CountFrame()) {
      // The run ends here: as if backed out.
      last = 2;
      break;
    }
    FE_FadeSample();
    DB_Swap();
    Pad_ReadAll();
    last = TheCreateSelect->HandleInput();
    if (last == 1 || last == 2) break;
    if (FrontEnd2_CheckQuitCombo()) break;
    TheCreateSelect->Update();
    TheCreateSelect->Draw(0, 0);
    FE_PaceAndDraw();
  }
  // Reached for a picked slot and also for the quit combo, which leaves last at 0; backing out
  // skips the flash.
  if (last != 2) {
    DB_Swap();
    Utils_StartScreenFlash(236, 1);
  }
  ClearPads();
  // A card screen left up by the end of the run goes with the screen.
  if (MMU_IsIngameScreenActive()) MMU_FreeIngameScreen(2);
  BackgroundColour = keptBack;
  DB_ApplyBackColour();
  // The destructor may still put the player's career back, so Career is settled only after this.
  delete TheCreateSelect;
  TheCreateSelect = nullptr;
  for (int32_t i = 0; i < 4; ++i)
    if (loadedHere[i]) Font_Unload(kFonts[i]);
  HostScreenId = 0;
  return last == 2 ? -1 : 0;
}

int32_t CreSel_ModuleEntry(void*, int32_t* result) {
  const int32_t r = CreSel_Main();
  if (result) *result = r;
  return r;
}

void* CreSel_ModuleStub(void* argument) { return argument; }

void CreSel_FillModuleInfo(ScreenModuleInfo* info) {
  if (!info) return;
  info->identity = CreSel_ModuleStub;
  info->entry = CreSel_ModuleEntry;
}
