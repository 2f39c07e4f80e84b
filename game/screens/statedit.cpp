/*
 * Puts the current skater's model on the right half of the screen with the stats page over it, and
 * runs the frame loop in which stat points are changed. StatEdit_Main loads the fonts first,
 * because the editor's constructor copies them, and then builds the model, the page and the
 * background. Each frame the page reads the pads before the editor is updated and drawn, and a
 * page answer of 1 or 2 ends the loop. The working custom skater is a shared global that the
 * editor builds and its destructor frees.
 */
#include "game/screens/statedit.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "game/creator/cre_texset.h"
#include "game/creator/create.h"
#include "game/creator/custmgr.h"
#include "game/engine/anim.h"
#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/item.h"
#include "game/engine/m3dinit.h"
#include "game/engine/m3dsetup.h"
#include "game/engine/pad.h"
#include "game/engine/psx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/front.h"
#include "game/frontend/uitext.h"
#include "game/screens/statwin.h"
#include "game/skater/mech.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "pc/D3dTimer.h"
#include "pc/debug.h"
#include "pc/WinMain.h"
#include "pc/d3dsprite.h"
#include "pc/wingl.h"

CustomSkater* StatEditWorkingSkater = nullptr;
StatsEditor* TheStatsEditor = nullptr;

namespace {

constexpr uint32_t kStatsContext = 9;
const char* const kFonts[] = {"q7font1.fnt", "q7font2.fnt", "q7font3.fnt", "q7menu1.fnt", "q7skata2.fnt"};

// Returns a copy, so a screen can set its own justification, scale and colour without changing the
// loaded font that others get from Font_Get. If the name is not loaded, the same settings go onto
// a default Font.
Font FontCopy(const char* name, uint32_t hJustify, int32_t scale) {
  Font f;
  if (const Font* loaded = Font_Get(name)) f = *loaded;
  f.mHJustify = hJustify;
  f.mVJustify = 3;
  f.mSpacing = 0;
  f.mScale = scale;
  f.SetColour(128, 128, 128);
  return f;
}

// The range test comes first, so an id of -1 or one past the roster gives false instead of
// indexing the table.
bool IsCustomRow(int32_t id) {
  return id >= 0 && id < NUM_ROSTER_ROWS && (SkaterRoster[id].mFlags & ROSTER_CUSTOM) != 0;
}

}  // namespace

StatsEditor::StatsEditor(bool statsPage) : ScreenElementList(0, 0, -1, -1), mTurnable(statsPage) {
  mView = M3dViewport{uint16_t(ScreenWidth), uint16_t(ScreenHeight), 0, 0, 10, 30000, 1706, 0, 0, 0};
  mCamera.position[0] = 0;
  mCamera.position[1] = -65;
  mCamera.position[2] = -288;
  // The camera starts zeroed from its member initialiser, so filling the diagonal is enough for an
  // unrotated matrix; 4096 is one in this fixed-point format.
  for (int32_t i = 0; i < 3; i++) mCamera.orientation[i][i] = 4096;
  FE_SetupLight(&mLight);
  M3d_SetFog(10, 6000, 2048);
  M3d_Init();
  mTitleFont = FontCopy("q7font1.fnt", 1, 2048);
  mPromptFont = FontCopy("q7font2.fnt", 0, 2048);
  LoadSkaterModel();
  // The trick screen passes false and adds its own page later, so mWindow stays null there and
  // must not be used through a TrickEditor.
  if (statsPage) {
    mWindow = new StatsWindow(0, 0);
    Add(mWindow);
  }
  char name[64] = {};
  TheSkaterManager.GetSkaterName(0, name, sizeof name);
  Font_FitText(&mTitleFont, name, 256);
  Add(new TextScreenElement(name, &mTitleFont, 170, 35, -1, -1));
  Add(new SpriteScreenElement("q7crskw1.bmp", 32, 42, -256, -1, 0, 0));
  if (statsPage) {
    Add(new PromptScreenElement("qevSelectB.bmp", UiTextTable[UITEXT_SELECT], &mPromptFont, 120, 224, -1, -1));
    Add(new PromptScreenElement("qevSelectA.bmp", UiTextTable[UITEXT_CHANGE], &mPromptFont, 260, 224, -1, -1));
    Add(new PromptScreenElement("qevAccept.bmp", UiTextTable[UITEXT_ACCEPT], &mPromptFont, 400, 224, -1, -1));
    Add(new PromptScreenElement("qevBack.bmp", UiTextTable[UITEXT_BACK], &mPromptFont, 30, 224, -1, -1));
  }
  int32_t size = 0;
  auto* bitmap = static_cast<uint8_t*>(FileIO_OpenLoad("q7bgd4.bmp", 1, &size));
  // Without a file or a D3D device mBackground stays null, which Draw tests for, and the file
  // buffer is released here because no sprite was made from it.
  if (bitmap && D3DDevice) mBackground = new D3DSprite(bitmap, "q7bgd4.bmp", 1, static_cast<uint32_t>(size));
  else Mem_Free(bitmap);
}

// Builds the model in one of two ways, from a custom skater's parts or from a roster costume file,
// then lends it the animations loaded from a region of their own. If neither way yields a model,
// mModelRegion stays -1 and the later steps that need a region are skipped.
void StatsEditor::LoadSkaterModel() {
  mAnimRegion = Spool_LoadModelPSX("anims_fe", 1);
  ZV_ASSERT(mAnimRegion >= 0, "No anim region");
  mSkater = new CSuper();
  mSkater->mLightMatrix = &mLight;
  mSkater->mPos = {0, 0, 0};
  uint32_t board = 0;
  const int32_t id = TheSkaterManager.GetCurrentSkaterId();
  if (IsCustomRow(id)) {
    const int32_t index = SkaterManager_GetCustomIndex(id);
    CustomSkaterManager* manager = new CustomSkaterManager();
    manager->LoadDefaultModel(index, 0, index);
    delete manager;
    StatEditWorkingSkater = Create_NewWorkingSkater(index, index, 1, nullptr, CachedTextureSetDatabase);
    if (StatEditWorkingSkater != nullptr) {
      mModelRegion = StatEditWorkingSkater->GetRegion();
      Ob_SetModel(mSkater, StatEditWorkingSkater->GetBuildRegionRecord()->name);
      StatEditWorkingSkater->ApplyRenderOrder(mSkater);
      StatEditWorkingSkater->ApplyToSkater(mSkater);
      // A checksum of all ones leaves board at 0, and 0 skips the texture replacement further
      // down.
      if (StatEditWorkingSkater->mBoardChecksum != 0xFFFFFFFFu) board = StatEditWorkingSkater->mBoardChecksum;
    }
  } else {
    const char* file = SkaterManager_GetCostumeFile(id, TheSkaterManager.GetCostume(0));
    // The buffer is zero-filled, so a null file leaves an empty string and the block below is
    // skipped. Otherwise up to 15 characters are kept and the extension is cut off: "abcd.psx"
    // becomes "abcd".
    char base[16] = {};
    if (file) std::snprintf(base, sizeof base, "%s", file);
    if (char* dot = std::strchr(base, '.')) *dot = 0;
    if (base[0]) {
      mModelRegion = Spool_LoadSkaterModel(base, 0);
      // The model is set under the loaded name with its first character replaced by '0', so "abcd"
      // is asked for as "0bcd".
      base[0] = '0';
      Ob_SetModel(mSkater, base);
      char* animNames[32] = {};
      char* modelNames[32] = {};
      int32_t animCount = 0, modelCount = 0;
      char* animList = Spool_LoadPartList("qz7anim", animNames, nullptr, &animCount, 32);
      // The first character was overwritten above, so the name is copied from the file name again
      // before it selects the part list.
      std::snprintf(base, sizeof base, "%s", file);
      if (char* dot = std::strchr(base, '.')) *dot = 0;
      char* modelList = Spool_LoadPartList(base, modelNames, nullptr, &modelCount, 32);
      // The name arrays were filled by the calls that returned these two buffers, so the buffers
      // are freed after the match has used them.
      if (animList && modelList) Ob_MatchAnimParts(mSkater, animNames, animCount, modelNames, modelCount);
      Mem_Free(animList);
      Mem_Free(modelList);
    }
  }
  // The pointers are shared, not duplicated: two regions now refer to the same animations and
  // hierarchy. The destructor has to undo this before either region is cleared.
  if (mModelRegion >= 0 && mModelRegion < MAXPSXS && mAnimRegion >= 0) {
    SpoolRegions[mModelRegion].animations = SpoolRegions[mAnimRegion].animations;
    SpoolRegions[mModelRegion].hierarchy = SpoolRegions[mAnimRegion].hierarchy;
    mSkater->mItemFlags |= ITEM_ANIMATED;
  }
  // A custom skater's board was settled above from its checksum; a roster skater's comes from the
  // loaded model, so this has to follow the loading.
  if (!IsCustomRow(id) && mModelRegion >= 0) board = FE_GetPartModelIndex(id, mSkater);
  // The player's deck on the board.
  if (board != 0) FE_ReplaceTextureChecksum(board, id, FrontCurrentPlayer);
  mSkater->SetAnimRate(0x14000);
  CycleAnim(mSkater, 0, 1);
  // The mirrored bit, not bit 0: that one keeps the object matrix from being
  // built from the angles.
  mSkater->mMirrorFlags = (!IsCustomRow(id) && !TheSkaterManager.IsStanceFlagged(0)) ? VESK_MIRRORED : 0;
}

// Order matters: the borrowed pointers are dropped first, then the animation region that owns them
// is cleared, and the model's own region is dealt with last.
StatsEditor::~StatsEditor() {
  if (mModelRegion >= 0 && mModelRegion < MAXPSXS) {
    // The model region borrowed the animations; they go with their region.
    SpoolRegions[mModelRegion].animations = nullptr;
    SpoolRegions[mModelRegion].hierarchy = nullptr;
  }
  if (mAnimRegion >= 0) ClearRegion(mAnimRegion, 1, 0);
  delete mSkater;
  mSkater = nullptr;
  delete mBackground;
  // With a working skater, mModelRegion was taken from it, so freeing that skater replaces
  // clearing the region here. The region is cleared directly in the roster case, where
  // LoadSkaterModel loaded it itself.
  if (StatEditWorkingSkater != nullptr) {
    Create_FreeSkater(StatEditWorkingSkater);
    StatEditWorkingSkater = nullptr;
  } else if (IsCustomRow(TheSkaterManager.GetCurrentSkaterId())) {
    Debug_Printf("No custom skater\n");
  } else if (mModelRegion >= 0) {
    ClearRegion(mModelRegion, 1, 0);
  }
}

int32_t StatsEditor::Update() {
  if (mSkater != nullptr) {
    if (mSkater->mRegion < MAXPSXS && (mSkater->mItemFlags & ITEM_ANIMATED)) Ob_StepAnim(mSkater);
    // A held button turns the model 60 of 4096 units a frame, about 5 degrees, so a full turn
    // takes some 68 frames. The mask wraps both ways: 4060 + 60 gives 24, and 30 - 60 gives 4066.
    // Holding both buttons cancels out.
    if (mTurnable && PadRecords[0].buttons[PAD_SQUARE].held)
      mSkater->mAngles.y = int16_t((mSkater->mAngles.y + 60) & 0xFFF);
    if (mTurnable && PadRecords[0].buttons[PAD_CIRCLE].held)
      mSkater->mAngles.y = int16_t((mSkater->mAngles.y - 60) & 0xFFF);
  }
  if (StatEditWorkingSkater != nullptr) Create_ReleaseBuildBuffers(1, &StatEditWorkingSkater);
  return ScreenElementList::Update();
}

// The view is worked out again each frame from the current screen size, so a size change is
// followed without rebuilding the editor. At a width of 1024 the model gets columns 512 to 1024.
void StatsEditor::Draw(int32_t xOffset, int32_t yOffset) {
  const int32_t w = ScreenWidth, h = ScreenHeight;
  mView.left = uint16_t(w / 2);
  mView.right = uint16_t(w);
  mView.top = 0;
  mView.bottom = uint16_t(h);
  if (mSkater != nullptr && mSkater->mRegion < MAXPSXS && pDoubleBuffer && pDoubleBuffer->orderingTable) {
    mView.lens = 1706;
    M3d_BeginViewport(&mCamera, &mView, pDoubleBuffer->orderingTable);
    M3d_BuildObjectMatrix(mSkater);
    M3d_RenderSuper(mSkater);
    M3d_EndViewport();
  }
  ScreenElementList::Draw(xOffset + mCurrentX, yOffset + mCurrentY);
  // The last entry of the ordering table is the farthest, so the background lies behind the model
  // and the page.
  if (mBackground && pDoubleBuffer && pDoubleBuffer->orderingTable)
    mBackground->Draw(&pDoubleBuffer->orderingTable[OTLength - 1], 0, 0);
  // The view leaves its clip rectangle (the right half) at the far end; linked
  // last, the whole screen is drawn first of the near entry, before the name
  // and title.
  if (pDoubleBuffer && pDoubleBuffer->orderingTable) Image_SetDrawArea(0, 0, 512, 240, 0);
}

// Returns -1 when the page answered 2 (back) and 0 for the other ways out. The background colour
// and screen id are changed for the visit and put back on the way out.
int32_t StatEdit_Main() {
  Create_ReleaseSpooler();
  ZV_ASSERT(FrontCurrentPlayer == 0, "Only player 0 should edit this");
  TheSkaterManager.SetCurrentSlot(FrontCurrentPlayer);
  const uint32_t savedBack = BackgroundColour;
  BackgroundColour = 0;
  DB_ApplyBackColour();
  HostScreenId = kStatsContext;
  bool loaded[5] = {};
  // Which loads succeeded is remembered so that the exit unloads just those fonts.
  for (int32_t i = 0; i < 5; i++) loaded[i] = Font_Load(kFonts[i]) != nullptr;
  StatsEditor* editor = new StatsEditor();
  TheStatsEditor = editor;
  // Presses left over from the previous screen are dropped, so they do not count as the first
  // input here.
  for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
  Utils_StopScreenFlash();
  int32_t last = 0;
  FE_LastFrameTick = TickCounters.total.load(std::memory_order_relaxed);
  for (;;) {
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    // Leaving here or by the quit combo gives a result of 0: last is still 0, because a 1 or 2
    // would already have ended the loop.
    if (FE_CountFrame()) break;
    FE_FadeSample();
    DB_Swap();
    Pad_ReadAll();
    last = editor->mWindow->HandleInput();
    if (last == 1 || last == 2) break;
    if (FrontEnd2_CheckQuitCombo()) break;
    editor->Update();
    editor->Draw(0, 0);
    FE_PaceAndDraw();
  }
  // The editor goes before the fonts its elements were built with are unloaded.
  delete editor;
  TheStatsEditor = nullptr;
  for (int32_t i = 0; i < 5; i++)
    if (loaded[i]) Font_Unload(kFonts[i]);
  BackgroundColour = savedBack;
  DB_ApplyBackColour();
  HostScreenId = 0;
  Create_ReleaseSpooler();
  return last == 2 ? -1 : 0;
}

int32_t StatEdit_ModuleEntry(void*, int32_t* result) {
  const int32_t r = StatEdit_Main();
  if (result) *result = r;
  return r;
}
