/*
 * Runs the screen on which the current custom skater is edited, from loading its fonts to settling
 * the record afterwards. CreEdit_Main picks the texture set database, builds the editor and loops:
 * HandleInput may change page or end the loop, Update sets what is visible and refreshes the
 * preview, and Draw renders the figure and then the page elements. The pages and the preview work
 * on the same record, and the look goes back into it when the editor is deleted. The database
 * therefore has to be set before the editor is built and stay until it is gone.
 */
#include "game/creator/CreEdit.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "game/creator/cre_texset.h"
#include "game/creator/create.h"
#include "game/creator/create_spool.h"
#include "game/creator/custmgr.h"
#include "game/creator/perwin.h"
#include "game/engine/PRE.h"
#include "game/engine/anim.h"
#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/m3dinit.h"
#include "game/engine/m3dsetup.h"
#include "game/engine/pad.h"
#include "game/engine/palette.h"
#include "game/engine/psx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/front.h"
#include "game/frontend/uitext.h"
#include "game/screens/statwin.h"
#include "game/screens/trickwin.h"
#include "game/screens/vidmenu.h"
#include "game/skater/career.h"
#include "game/skater/skaterman.h"
#include "game/skater/trickdb.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/d3dsprite.h"
#include "pc/debug.h"
#include "pc/matrix.h"
#include "pc/wingl.h"

CustomSkaterEditor* CreEdit_Editor = nullptr;

namespace {

constexpr uint32_t kCreatorContext = 16;
const char* const kFonts[] = {"q7font1.fnt", "q7font2.fnt", "q7font3.fnt", "q7menu1.fnt", "q7skata2.fnt", "qevsymbol.fnt"};
constexpr int32_t kFontCount = 6;

uint32_t StartPage = 0;
uint32_t SinglePage = 0;

struct ButtonPlace {
  const char* bitmap;
  int32_t x;
};
const ButtonPlace kButtons[CREEDIT_BUTTONS] = {
    {"qevSelectB.bmp", 200}, {"qevSelectA.bmp", 103}, {"qevBlank.bmp", -204},
    {"QevRotate.bmp", 308},  {"qevAccept.bmp", 420},  {"qevBack.bmp", 33},
};

// Back and forward page of each page.
const int32_t kBackPage[4] = {CREEDIT_PERSONAL, CREEDIT_PERSONAL, CREEDIT_APPEARANCE, CREEDIT_STATS};
// A page whose entry is itself has nowhere further to go, and HandleInput then ends the editor:
// personal going back finds 0 for 0 and cancels, tricks going forward finds 3 for 3 and finishes.
// In between, appearance (1) goes forward to stats (2).
const int32_t kForwardPage[4] = {CREEDIT_APPEARANCE, CREEDIT_STATS, CREEDIT_TRICKS, CREEDIT_TRICKS};

int32_t CurrentIndex() { return TheSkaterManager.GetCurrentCustomIndex(); }

// Returns a separate copy, so the settings changed here leave the loaded font as it was. A font
// that is not loaded gives a default Font with the same settings.
Font FontCopy(const char* name, uint32_t hJustify) {
  Font f;
  if (const Font* loaded = Font_Get(name)) f = *loaded;
  f.mHJustify = hJustify;
  f.mVJustify = 3;
  f.mScale = 4096;
  f.SetColour(128, 128, 128);
  return f;
}

PadRecord& ActivePad() { return PadRecords[FrontCurrentPlayer == 1 ? 1 : 0]; }

}  // namespace

// ---- CustomSkaterEditor ----

CustomSkaterEditor::CustomSkaterEditor(int32_t startPage, int32_t singlePage) : ScreenElementList(0, 0, -1, -1) {
  SetupFonts();
  Create_ReleaseSpooler();
  mAnimRegion = Spool_LoadModelPSX("anims_fe", 1);
  mPersonal = new PersonalInfoWindow(0, 0);
  Add(mPersonal);
  mStats = new StatsWindow(0, 0);
  Add(mStats);
  mTricks = new TrickWindow(0, 0);
  Add(mTricks);
  const int32_t c = CurrentIndex();
  const int32_t digit = c >= 0 && c < CUSTOM_RECORDS ? c : 0;
  CustomSkaterManager* manager = new CustomSkaterManager();
  manager->LoadDefaultModel(digit, 0, digit);
  delete manager;
  mPreview = new CustomSkater(digit, 0, nullptr);
  mPreview->mAsync = 1;
  // The appearance window's menu takes its starting colours from the preview, so the look has to
  // be read before that window is built.
  mPreview->ReadRecordLook(digit);
  mAppearance = new AppearanceWindow(mPreview, 0, 0);
  Add(mAppearance);
  mTitle = new SpriteScreenElement("q7crskw1.bmp", 32, 42, -256, -1, 0, 0);
  Add(mTitle);
  mViewport = PreviewViewport{0, 0, uint16_t(ScreenWidth), uint16_t(ScreenHeight), 10, 30000, 1706};
  FE_SetupLight(&mLight);
  mPage = startPage >= CREEDIT_PERSONAL && startPage <= CREEDIT_TRICKS ? startPage : CREEDIT_PERSONAL;
  mSinglePage = singlePage;
  ApplyBoardTextures();
  SetupFonts();
  // One byte longer than the field and zero-filled, so a name that uses all CUSTOM_NAME_SIZE bytes
  // still ends in a zero.
  char name[CUSTOM_NAME_SIZE + 1] = {};
  if (const CustomSkaterRecord* rec = Creator_CurrentRecord()) std::memcpy(name, rec->mName, CUSTOM_NAME_SIZE);
  mNameLine = new TextScreenElement(name, &mNameFont, 170, 35, -1, -1);
  Add(mNameLine);
  for (int32_t i = 0; i < CREEDIT_BUTTONS; i++) {
    mButtons[i] = new PromptScreenElement(kButtons[i].bitmap, " ", &mPromptFont, kButtons[i].x, 224, -1, 240 + 20);
    Add(mButtons[i]);
  }
  int32_t size = 0;
  auto* bitmap = static_cast<uint8_t*>(FileIO_OpenLoad("q7bgd4.bmp", 1, &size));
  // The sprite is built from the loaded bitmap when there is a device. Without one the memory is
  // freed here and mBackground stays null, which Draw checks for.
  if (bitmap && D3DDevice) mBackground = new D3DSprite(bitmap, "q7bgd4.bmp", 1, static_cast<uint32_t>(size));
  else Mem_Free(bitmap);
  // These are the values already in effect; Update and ApplyStylePresets compare the record with
  // them and act on a difference.
  if (const CustomSkaterRecord* rec = Creator_CurrentRecord()) {
    mWeight = rec->mWeight;
    mStyle = rec->mStyle;
  }
}

CustomSkaterEditor::~CustomSkaterEditor() {
  ZV_ASSERT(mAnimRegion >= 0, "No anim region");
  if (mPreview != nullptr) {
    // The build region borrowed the animations; they go with their region.
    if (SpoolRegion* build = mPreview->GetBuildRegionRecord()) {
      build->animations = nullptr;
      build->hierarchy = nullptr;
    }
  }
  if (mAnimRegion >= 0) ClearRegion(mAnimRegion, 1, 0);
  mAnimRegion = -1;
  delete mPreviewObject;
  mPreviewObject = nullptr;
  if (mPreview != nullptr) mPreview->WriteRecordLook(CurrentIndex());
  delete mBackground;
  mBackground = nullptr;
  delete mPreview;
  mPreview = nullptr;
  // The window still exists at this point. Its methods test mPreview for null, so clearing the
  // pointer keeps them off the deleted preview.
  if (mAppearance) mAppearance->mPreview = nullptr;
}

void CustomSkaterEditor::SetupFonts() {
  mNameFont = FontCopy("q7font1.fnt", 1);
  mPromptFont = FontCopy("q7font2.fnt", 0);
}

void CustomSkaterEditor::ShowButtons(int32_t show) {
  for (PromptScreenElement* b : mButtons)
    if (b) b->mHidden = show ? 0 : 1;
}

// Creates the build region, loads the parts chosen in the appearance window, then makes a new
// scene object on that region with animation, render order and board texture. The window and the
// preview must both exist, and the region has to come before the parts and the object's model.
void CustomSkaterEditor::ApplyBoardTextures() {
  ZV_ASSERT(mAppearance != nullptr, "Appearance window not set yet");
  if (mAppearance == nullptr || mPreview == nullptr) return;
  mView3d = M3dCamera{};
  for (int32_t k = 0; k < 3; k++)
    mView3d.orientation[k][k] = mView3d.view[k][k] = mView3d.scaledView[k][k] = 4096;
  mView3d.position[1] = -140;
  mView3d.position[2] = -130;
  M3d_SetFog(10, 6000, 2048);
  M3d_Init();
  const int32_t c = CurrentIndex();
  mPreview->CreateBuildRegion(c >= 0 && c < CUSTOM_RECORDS ? c : 0);
  const int32_t* sets = mAppearance->mSets;
  const int32_t tone = mAppearance->mSkinTone;
  mPreview->LoadPart(0, sets[SET_KIND_HEAD], tone);
  mPreview->LoadTextures(sets[SET_KIND_TORSO_CHOICE], sets[SET_KIND_TROUSERS], sets[SET_KIND_LOWER_LEGS], tone);
  mPreview->LoadPart(6, sets[SET_KIND_SHOES], tone);
  delete mPreviewObject;
  mPreviewObject = new CSuper();
  mPreviewObject->mLightMatrix = &mLight;
  mPreviewObject->mPos = CVector{};
  mPreviewObject->mAngles.y = 60;
  SpoolRegion* build = mPreview->GetBuildRegionRecord();
  if (build == nullptr) return;
  Ob_SetModel(mPreviewObject, build->name);
  // The build region takes the front-end animations for its parts.
  if (mAnimRegion >= 0 && mAnimRegion < MAXPSXS) {
    build->animations = SpoolRegions[mAnimRegion].animations;
    build->hierarchy = SpoolRegions[mAnimRegion].hierarchy;
    mPreviewObject->mItemFlags |= ITEM_ANIMATED;
  }
  mPreview->ApplyRenderOrder(mPreviewObject);
  mPreviewObject->SetAnimRate(0x14000);
  CycleAnim(mPreviewObject, 0, 1);
  mPreview->ApplyToSkater(mPreviewObject);
  uint32_t list[KEPT_TEXTURES] = {};
  int32_t count = 0;
  mPreview->FindBoard(list, &count);
  const uint32_t board = mPreview->mBoardChecksum;
  ZV_ASSERT(board != 0 && board != 0xFFFFFFFFu, "%s", "");
  if (board != 0 && board != 0xFFFFFFFFu) {
    Debug_Printf("Applying board textures to checksum %x\n", board);
    FE_ReplaceTextureChecksum(board, TheSkaterManager.GetCurrentSkaterId(), FrontCurrentPlayer);
  }
}

// Acts when the record's style differs from mStyle, the style last handled. For a new skater the
// stats are rebuilt from a preset with the bonus kept on top; for others the stats stay as they
// are and mStyle just catches up.
void CustomSkaterEditor::ApplyStylePresets() {
  CustomSkaterRecord* rec = Creator_CurrentRecord();
  if (rec == nullptr || rec->mStyle == mStyle) return;
  SkaterProgress* p = Career_GetSkaterProgress(SkaterManager_FindCustomSkater(CurrentIndex()));
  if (rec->mNewSkater && p != nullptr && mStats != nullptr) {
    // The bonus is taken out first, so ChangePreset works on bare stats. It is handed the old
    // style, while the record already holds the new one.
    for (int32_t k = 0; k < CUSTOM_STATS; k++) p->mStats[k] = int8_t(p->mStats[k] - rec->mStatBonus[k]);
    mStats->ChangePreset(mStyle);
    for (int32_t k = 0; k < CUSTOM_STATS; k++) {
      int32_t v = p->mStats[k] + rec->mStatBonus[k];
      // What does not fit under the cap goes back to the pool. With preset plus bonus two above
      // CUSTOM_STAT_MAX the loop runs twice: the stat ends at the cap, the bonus drops by 2 and
      // mPoints grows by 2.
      while (v > CUSTOM_STAT_MAX) {
        v--;
        rec->mStatBonus[k]--;
        rec->mPoints++;
      }
      p->mStats[k] = int8_t(v);
    }
  }
  mStyle = rec->mStyle;
}

void CustomSkaterEditor::SetPage(int32_t page) {
  if (page == CREEDIT_STATS) ApplyStylePresets();
  if (mTitle) {
    mTitle->mCurrentX = -256;
    mTitle->mArrived = 0;
  }
  mPage = page;
  if (mPersonal) mPersonal->ResetMenu();
  if (mStats) mStats->ResetHighlight();
  if (mTricks) mTricks->ResetHighlights();
  if (mAppearance) {
    mAppearance->ResetMenu();
    mAppearance->ApplyColourItems();
  }
}

int32_t CustomSkaterEditor::HandleInput() {
  int32_t r = CREEDIT_STAY;
  switch (mPage) {
    case CREEDIT_PERSONAL:
      r = mPersonal->HandleInput();
      // The flag is used up here, so the look is applied once per match and does not overwrite
      // later edits on the next frame.
      if (mPersonal->mTeamMatch) {
        Debug_Printf("Skate team member unlocked\n");
        mAppearance->ApplyTeamMemberLook();
        mPersonal->mTeamMatch = 0;
      }
      break;
    case CREEDIT_APPEARANCE: r = mAppearance->HandleInput(); break;
    case CREEDIT_STATS: r = mStats->HandleInput(); break;
    case CREEDIT_TRICKS: r = mTricks->HandleInput(); break;
    default: ZV_ASSERT(false, "Unrecognized state"); return CREEDIT_STAY;
  }
  mAppearance->ReadColourItems();
  if (mSinglePage) return r;
  if (r == CREEDIT_DONE) {
    if (kForwardPage[mPage] == mPage) return CREEDIT_DONE;
    SetPage(kForwardPage[mPage]);
  } else if (r == CREEDIT_CANCELLED) {
    if (kBackPage[mPage] == mPage) return CREEDIT_CANCELLED;
    SetPage(kBackPage[mPage]);
  }
  return CREEDIT_STAY;
}

int32_t CustomSkaterEditor::Update() {
  if (mPreviewObject != nullptr && mPreviewObject->mRegion < MAXPSXS && (mPreviewObject->mItemFlags & ITEM_ANIMATED))
    Ob_StepAnim(mPreviewObject);
  const bool typing = mPage == CREEDIT_PERSONAL && mPersonal->IsEditingText();
  if (mPreviewObject != nullptr && mPage != CREEDIT_TRICKS && !typing) {
    const PadRecord& pad = ActivePad();
    // The mask wraps the angle at 4096: from 4080 a step of 60 gives 4140, stored as 44, and from
    // 20 a step down gives -40, stored as 4056.
    if (pad.buttons[PAD_SQUARE].held)
      mPreviewObject->mAngles.y = int16_t((mPreviewObject->mAngles.y + CREEDIT_TURN_STEP) & 0xFFF);
    if (pad.buttons[PAD_CIRCLE].held)
      mPreviewObject->mAngles.y = int16_t((mPreviewObject->mAngles.y - CREEDIT_TURN_STEP) & 0xFFF);
  }
  // Finds the frame on which the spooler goes from busy to idle. Colours are applied again then,
  // because ApplyColourItems skips slots whose texture had not arrived.
  mSpoolerWasBusy = mSpoolerBusy;
  mSpoolerBusy = Create_UpdateSpooler() ? 0 : 1;
  if (!mSpoolerBusy && mSpoolerWasBusy) mAppearance->ApplyColourItems();
  CustomSkaterRecord* rec = Creator_CurrentRecord();
  char name[FONT_FIT_MAX_TEXT] = {};
  if (rec) std::memcpy(name, rec->mName, CUSTOM_NAME_SIZE);
  Font_FitText(&mNameFont, name, CREEDIT_NAME_WIDTH);
  mNameLine->SetText(name);
  // All pages are hidden first and the current one is revealed below. This has to be settled
  // before the base Update runs, because AppearanceWindow::Update ignores the pad while hidden.
  mPersonal->mHidden = mAppearance->mHidden = mStats->mHidden = mTricks->mHidden = 1;
  mTitle->mHidden = mNameLine->mHidden = 0;
  ShowButtons(1);
  switch (mPage) {
    case CREEDIT_PERSONAL:
      mPersonal->mHidden = 0;
      if (typing) {
        mTitle->mHidden = mNameLine->mHidden = 1;
        ShowButtons(0);
      }
      break;
    case CREEDIT_APPEARANCE: mAppearance->mHidden = 0; break;
    case CREEDIT_STATS: mStats->mHidden = 0; break;
    case CREEDIT_TRICKS:
      mTricks->mHidden = 0;
      ShowButtons(0);
      break;
    default: ZV_ASSERT(false, "Unrecognized state"); break;
  }
  if (rec != nullptr && rec->mWeight != mWeight) {
    mPreview->ResetParts();
    mWeight = rec->mWeight;
    mWeightRebuilds++;
  }
  if (mPreview->mBodySizePending && mPreviewObject != nullptr) mPreview->ApplyToSkater(mPreviewObject);
  const int32_t r = ScreenElementList::Update();
  if (mPreviewObject != nullptr) mPreview->ApplyRenderOrder(mPreviewObject);
  return r;
}

void CustomSkaterEditor::Draw(int32_t xOffset, int32_t yOffset) {
  if (mPreviewObject != nullptr) mPreviewObject->mPos = CVector{};
  // DrawPreview draws nothing itself; it fills the camera and viewport to suit the highlighted
  // row, and the matrices and view below are made from them.
  mAppearance->DrawPreview(&mCamera, &mViewport);
  mView3d = M3dCamera{};
  Matrix_FromAngles(mCamera.angles, mView3d.orientation);
  // For a pure rotation the transpose is the inverse, so swapping rows and columns turns the
  // camera's orientation into the view matrix.
  for (int32_t r = 0; r < 3; r++)
    for (int32_t k = 0; k < 3; k++) mView3d.view[r][k] = mView3d.scaledView[r][k] = mView3d.orientation[k][r];
  for (int32_t k = 0; k < 3; k++) mView3d.position[k] = mCamera.position[k];
  M3d_SetFog(10, 6000, 2048);
  mView = M3dViewport{mViewport.width, mViewport.height, mViewport.x, mViewport.y, mViewport.near, mViewport.far,
                      mViewport.projection, 0, 0, 0};
  // The keyboard's grid reaches across the view: while it shows, the
  // preview is not drawn over its letters.
  const bool typing = mPage == CREEDIT_PERSONAL && mPersonal->IsEditingText();
  if (!typing && mPreviewObject != nullptr && mPreviewObject->mRegion < MAXPSXS && pDoubleBuffer &&
      pDoubleBuffer->orderingTable && mView.right > mView.left && mView.bottom > mView.top) {
    M3d_BeginViewport(&mView3d, &mView, pDoubleBuffer->orderingTable);
    M3d_BuildObjectMatrix(mPreviewObject);
    M3d_RenderSuper(mPreviewObject);
    M3d_EndViewport();
  }
  ScreenElementList::Draw(xOffset + mCurrentX, yOffset + mCurrentY);
  // The view's clip ends before the elements are drawn: linked last at the
  // near end, this area is walked first there.
  Image_SetDrawArea(0, 0, 512, 240, 0);
  // The last ordering table entry is the far end, which keeps the background behind the figure and
  // the page elements.
  if (mBackground && pDoubleBuffer && pDoubleBuffer->orderingTable)
    mBackground->Draw(&pDoubleBuffer->orderingTable[OTLength - 1], 0, 0);
}

// ---- The module ----

int32_t CreEdit_Main(int32_t startPage, int32_t singlePage) {
  StartPage = uint32_t(startPage);
  SinglePage = uint32_t(singlePage);
  TheSkaterManager.SetCurrentSlot(FrontCurrentPlayer);
  TheSkaterManager.SetSkater(FrontCurrentPlayer, SkaterManager_FindCustomSkater(TheSkaterManager.GetCurrentCustomIndex()));
  ZV_ASSERT(WorkingTextureSetDatabase == nullptr, "Database already exists");
  ZV_ASSERT(CachedTextureSetDatabase != nullptr, "Cached database does not exist");
  // Without the shell's database the editor reads one of its own.
  CreateTextureSetDatabase* own = CachedTextureSetDatabase ? nullptr : new CreateTextureSetDatabase();
  WorkingTextureSetDatabase = own ? own : CachedTextureSetDatabase;
  Spool_FreeUnusedPalettes();
  Pal_FreeUnused();
  Vram_EmptyHook();
  // The archive stays loaded just for the fonts and the editor's constructor, and is unloaded once
  // both are done.
  if (GlobalPREManager) GlobalPREManager->LoadPRE("create.pre", 1);
  HostScreenId = kCreatorContext;
  bool loaded[kFontCount] = {};
  for (int32_t i = 0; i < kFontCount; i++) loaded[i] = Font_Load(kFonts[i]) != nullptr;
  CustomSkaterEditor* editor = new CustomSkaterEditor(int32_t(StartPage), int32_t(SinglePage));
  CreEdit_Editor = editor;
  if (GlobalPREManager) GlobalPREManager->UnloadPRE("create.pre");
  const uint32_t savedBack = BackgroundColour;
  BackgroundColour = 0;
  DB_ApplyBackColour();
  for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
  Utils_StopScreenFlash();
  int32_t result = CREEDIT_STAY;
  FE_LastFrameTick = TickCounters.total.load(std::memory_order_relaxed);
  for (;;) {
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    // The program ending counts as a quit request.
    if (FE_CountFrame()) break;
    FE_FadeSample();
    DB_Swap();
    Pad_ReadAll();
    result = editor->HandleInput();
    if (result == CREEDIT_DONE || result == CREEDIT_CANCELLED) break;
    // After the loop CREEDIT_STAY takes the same path as CREEDIT_DONE: the skater is kept and 0 is
    // returned.
    if (FrontEnd2_CheckQuitCombo()) {
      result = CREEDIT_STAY;
      break;
    }
    editor->Update();
    editor->Draw(0, 0);
    FE_PaceAndDraw();
  }
  // The spooler is released before the editor goes, because it works for the preview that the
  // editor's destructor deletes.
  Create_ReleaseSpooler();
  CreEdit_Editor = nullptr;
  delete editor;
  BackgroundColour = savedBack;
  DB_ApplyBackColour();
  for (int32_t i = 0; i < kFontCount; i++)
    if (loaded[i]) Font_Unload(kFonts[i]);
  Spool_FreeUnusedPalettes();
  Pal_FreeUnused();
  Vram_EmptyHook();
  HostScreenId = 0;
  WorkingTextureSetDatabase = nullptr;
  delete own;
  const int32_t c = TheSkaterManager.GetCurrentCustomIndex();
  if (!SinglePage && c >= 0 && c < CUSTOM_RECORDS) {
    CustomSkaterRecord& rec = Career.mCustom[c];
    // Cancelling a record that was not in use puts it back to a fresh start: new, no bonuses, 5
    // points to spend and reset progress. A record already in use keeps its flags and points.
    if (result == CREEDIT_CANCELLED) {
      if (!rec.mInUse) {
        rec.mNewSkater = 1;
        for (int32_t& b : rec.mStatBonus) b = 0;
        rec.mPoints = 5;
        TrickDatabase* tricks = new TrickDatabase();
        Career_ResetSkaterProgress(SkaterManager_FindCustomSkater(c), tricks);
        delete tricks;
        SkaterManager_SetSkater(0, FrontCurrentPlayer);
      }
    } else {
      // This test has to come before mInUse is set, so the trick configuration is saved when the
      // skater is first kept and not on later edits. Clearing mNewSkater also stops
      // ApplyStylePresets from changing the stats afterwards.
      if (!rec.mInUse) Career_SaveCustomTrickConfig(c);
      rec.mNewSkater = 0;
      rec.mInUse = 1;
    }
  }
  Debug_Printf("GActivePlayer = %d %d %d\n", FrontCurrentPlayer, TheSkaterManager.GetSkaterId(0),
               TheSkaterManager.GetSkaterId(1));
  return result == CREEDIT_CANCELLED ? -1 : 0;
}

int32_t CreEdit_ModuleEntry(void* parameter, int32_t* result) {
  const int32_t page = parameter ? *static_cast<const int32_t*>(parameter) : 0;
  const int32_t r = CreEdit_Main(page, int32_t(CreatorAppearanceMode));
  if (result) *result = r;
  return r;
}

void* CreEdit_ModuleStub(void* argument) { return argument; }

// Fills entries 0 and 3; entries 1 and 2 stay as the caller left them.
void CreEdit_FillModuleInfo(uintptr_t descriptor[4]) {
  if (!descriptor) return;
  descriptor[0] = reinterpret_cast<uintptr_t>(&CreEdit_ModuleStub);
  descriptor[3] = reinterpret_cast<uintptr_t>(&CreEdit_ModuleEntry);
}
