// The stats editor screen: the current skater's model, turned with the two
// side face buttons, beside the stats page; leaving asks to confirm what was
// spent.
#pragma once
#include <cstdint>

#include "game/engine/item.h"
#include "game/engine/m3d.h"
#include "game/frontend/font.h"
#include "game/frontend/screentools.h"

class CSuper;
class D3DSprite;
class StatsWindow;

class StatsEditor : public ScreenElementList {
 public:
  // Without the stats page (the trick screen) the model does not turn.
  explicit StatsEditor(bool statsPage = true);
  ~StatsEditor() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;

  D3DSprite* mBackground = nullptr;
  Font mTitleFont, mPromptFont;
  int32_t mAnimRegion = -1;
  int32_t mModelRegion = -1;
  CSuper* mSkater = nullptr;
  M3dViewport mView{};
  M3dCamera mCamera{};
  LightRecord mLight{};
  StatsWindow* mWindow = nullptr;
  bool mTurnable = true;

 private:
  void LoadSkaterModel();
};

// The working custom skater the stats and trick screens show; null when none.
class CustomSkater;
extern CustomSkater* StatEditWorkingSkater;

// The screen while StatEdit_Main runs; null otherwise.
extern StatsEditor* TheStatsEditor;

int32_t StatEdit_Main();
// Writes StatEdit_Main's result through the result slot and returns it.
int32_t StatEdit_ModuleEntry(void* parameter, int32_t* result);
