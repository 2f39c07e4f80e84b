// The creator's editor: the current custom skater over four pages
// (personal, appearance, stats, tricks) beside a turning preview that the
// texture spooler dresses while the player edits. Entered at a start page;
// in single-page mode it shows that page only and returns when it is left.
#pragma once
#include <cstdint>

#include "game/creator/appwin.h"
#include "game/engine/item.h"
#include "game/engine/m3d.h"
#include "game/frontend/font.h"
#include "game/frontend/screentools.h"

class CSuper;
class CustomSkater;
class D3DSprite;
class PersonalInfoWindow;
class StatsWindow;
class TrickWindow;

enum : int32_t { CREEDIT_PERSONAL = 0, CREEDIT_APPEARANCE = 1, CREEDIT_STATS = 2, CREEDIT_TRICKS = 3 };
enum : int32_t { CREEDIT_STAY = 0, CREEDIT_DONE = 1, CREEDIT_CANCELLED = 2 };
constexpr int32_t CREEDIT_BUTTONS = 6;
constexpr int32_t CREEDIT_TURN_STEP = 60;
constexpr int32_t CREEDIT_NAME_WIDTH = 256;

class CustomSkaterEditor : public ScreenElementList {
 public:
  CustomSkaterEditor(int32_t startPage, int32_t singlePage);
  ~CustomSkaterEditor() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;
  int32_t CheckStylusHit() override { return 0; }

  // 0 stay, 1 done, 2 cancelled.
  int32_t HandleInput();
  void SetPage(int32_t page);
  void ShowButtons(int32_t show);
  // Builds and dresses the preview.
  void ApplyBoardTextures();
  void SetupFonts();
  // While the record is new, its stats follow a style change.
  void ApplyStylePresets();

  Font mNameFont, mPromptFont;
  D3DSprite* mBackground = nullptr;
  PromptScreenElement* mButtons[CREEDIT_BUTTONS] = {};
  CustomSkater* mPreview = nullptr;
  CSuper* mPreviewObject = nullptr;
  int32_t mAnimRegion = -1;
  int32_t mPage = CREEDIT_PERSONAL;
  int32_t mSinglePage = 0;
  PreviewViewport mViewport{};
  PreviewCamera mCamera{};
  M3dViewport mView{};
  M3dCamera mView3d{};
  LightRecord mLight{};
  StatsWindow* mStats = nullptr;
  TextScreenElement* mNameLine = nullptr;
  SpriteScreenElement* mTitle = nullptr;
  PersonalInfoWindow* mPersonal = nullptr;
  TrickWindow* mTricks = nullptr;
  AppearanceWindow* mAppearance = nullptr;
  uint32_t mSpoolerBusy = 0, mSpoolerWasBusy = 0;
  int32_t mWeight = 0, mStyle = 0;
  // Times the preview's parts were rebuilt for a weight change.
  int32_t mWeightRebuilds = 0;
};

// The running editor, null outside the module.
extern CustomSkaterEditor* CreEdit_Editor;

// 0 when left by accepting (or a quit request), -1 when cancelled.
int32_t CreEdit_Main(int32_t startPage, int32_t singlePage);
// The parameter is the start page; the single-page flag is the shell's
// appearance mode. Writes the result through the slot and returns it.
int32_t CreEdit_ModuleEntry(void* parameter, int32_t* result);
void* CreEdit_ModuleStub(void* argument);
void CreEdit_FillModuleInfo(uintptr_t descriptor[4]);
