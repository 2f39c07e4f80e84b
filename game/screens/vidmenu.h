// Video options: the "VIDEO" section of the configuration file (renderer,
// resolution, gamma, quality, fog scale), the four-row option table the
// screen steps, and the video options screen itself.
#pragma once
#include <cstdint>

#include "game/frontend/frontpre.h"
#include "game/frontend/screentools.h"

class Font;
class D3DSprite;
class Sprite2;
class VerticalMenu2;
class ColumnTextMenuItem;
class TextMenuProperties;

// 0 hardware; 1 software, normal quality; 2 software, high quality.
extern uint32_t RenderMode;
// 1 with the hardware renderer or high quality: replacement textures are
// looked up in a level.
extern uint8_t ReplacementTexturesOn;
// The fog scale the renderer reads (1.5 at start).
extern float FogScaleSetting;

enum : int32_t { VIDMENU_RENDERER = 0, VIDMENU_RESOLUTION = 1, VIDMENU_GAMMA = 2, VIDMENU_QUALITY = 3 };
constexpr int32_t VIDMENU_ROWS = 4;
enum : int32_t { VIDMENU_HARDWARE = 0, VIDMENU_SOFTWARE = 1 };
enum : int32_t { VIDMENU_NORMAL = 0, VIDMENU_HIGH = 1 };
constexpr int32_t VIDMENU_GAMMA_MIN = -15;
constexpr int32_t VIDMENU_GAMMA_MAX = 15;
constexpr int32_t VIDMENU_NO_VALUE = 0xFFFF;

struct VidMenuOption {
  int32_t value;
  const char* label;
  const char** list;  // null-terminated; null for the gamma row
};
extern VidMenuOption VidMenuOptionTable[VIDMENU_ROWS];
// "Hardware", "Software"; the screen cuts it to "Hardware" while it runs.
extern const char* VidMenuRendererList[3];
extern const char* VidMenuResolutionList[2];
extern const char* VidMenuQualityList[3];
// The "FOGSCALE" percentage read (150 at start); written back as read, so a
// value the float cannot hold exactly does not drift on each save.
extern int32_t VidMenuFogPercent;
extern uint8_t VidMenuResolutionListBuilt;
// The brightness last handed to the host.
extern float VidMenu_AppliedGamma;

// Fills the labels and the quality list from the UI text table (run by a
// static initialiser too).
void VidMenu_InitTable();
void VidMenu_LoadConfig();
void VidMenu_SaveConfig();
void VidMenu_ApplyGamma();
void VidMenu_BuildResolutionList();
// 1 accepted, -1 backed out.
int32_t VidMenu_Main();
int32_t VidMenu_ModuleEntry(void* parameter, int32_t* result);
int32_t VidMenu_TakeAccept();
// Tests: the table, lists and words as a fresh program holds them.
void VidMenu_ResetForTest();

class VidMenuScreen : public ScreenElementList {
 public:
  VidMenuScreen();
  ~VidMenuScreen() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;

  void StepOption(int32_t row, int32_t delta, int32_t value);
  void ApplyRenderer(int32_t keep);
  int32_t CheckExit(int32_t* result);
  int32_t IsDone() const { return mDone; }
  void OnExit() {}

  uint8_t mDone = 0;
  Font* mTitleFont = nullptr;
  Font* mPromptFont = nullptr;
  D3DSprite* mBackground = nullptr;
  VerticalMenu2* mMenu = nullptr;
  ColumnTextMenuItem* mRows[VIDMENU_ROWS] = {};
  TextMenuProperties* mProperties = nullptr;
  Sprite2* mLeftArrow = nullptr;
  Sprite2* mRightArrow = nullptr;
  char mGammaText[16] = {};
  bool mLoadedTitleFont = false;
  bool mLoadedPromptFont = false;
  // Kept for a pack load behind the screen; nothing starts one.
  FrontPreLoader mPreLoader;
};
