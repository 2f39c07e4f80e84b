// 3D icons.
#include "game/engine/icon3d.h"

#include <algorithm>
#include <cstdio>

#include "game/engine/pad.h"
#include "game/engine/spool.h"
#include "game/frontend/Menu.h"
#include "pc/debug.h"
#include "pc/fixmath.h"
#include "pc/matrix.h"

// 4096 stands for 1.0, so the rows form the identity matrix.
M3dCamera Icon3dCamera = {{0, 0, ICON3D_CAMERA_Z}, {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {}, {}};

CIcon3d::CIcon3d(int32_t x, int32_t y) {
  mPos = {x, y - ICON3D_DROP, 0};
  mAngles = {ICON3D_TILT, 0, 0};
  mItemFlags |= ITEM_SCALED;
  mScale[0] = mScale[1] = mScale[2] = ICON3D_SCALE;
  // The model file is chosen first because the lookup by checksum below searches the region in
  // mRegion.
  Ob_SetModel(this, "items");
  const int32_t model = Spool_GetModel(ICON3D_MODEL_CHECKSUM, mRegion);
  mModelIndex = static_cast<uint16_t>(model);
}

CIcon3d::~CIcon3d() = default;

// The camera is shared by the icons and rebuilt on each call, so changes made to its orientation
// or position between calls do not last. It must be set before the icon is rendered. A null icon
// draws nothing.
void CIcon3d_Render(CIcon3d* icon) {
  if (icon == nullptr) return;
  Matrix_Identity(Icon3dCamera.orientation);
  MatrixRecord placement{};
  const int32_t at[3] = {0, 0, ICON3D_CAMERA_Z};
  Matrix_SetTranslation(&placement, at);
  for (int k = 0; k < 3; k++) Icon3dCamera.position[k] = placement.t[k];
  M3d_SetCamera(&Icon3dCamera);
  M3d_RenderSuper(icon);
}

// ---- The lighting editor ----

int32_t LightingValues[LIGHTING_VALUES] = {};

namespace {
constexpr const char* kLightingLabels[LIGHTING_VALUES] = {"amb r", "amb g", "amb b", "top r", "top g",
                                                          "top b", "mid r", "mid g", "mid b", "bot r",
                                                          "bot g", "bot b", "angle", "angle2"};
// Positions of the two angles in LightingValues, behind the twelve colour values.
constexpr int32_t kAngle = 12, kAngle2 = 13;
// Colour matrix columns of the top, middle and bottom lights.
constexpr int32_t kColumns[3] = {1, 2, 0};

// Copies the edited values into the light record. In the colour matrix a row is a channel and a
// column a light, so the values 3, 4, 5 (top r, g, b) go to elements 1, 4 and 7.
void WriteBack(LightRecord* light) {
  for (int32_t c = 0; c < 3; ++c) light->back[c] = LightingValues[c];
  for (int32_t group = 0; group < 3; ++group)
    for (int32_t c = 0; c < 3; ++c)
      light->colours[c * 3 + kColumns[group]] = static_cast<int16_t>(LightingValues[3 + group * 3 + c]);
  const int32_t a = LightingValues[kAngle];
  // The third light's direction is (sin, 0, cos) of the angle, so it turns in the plane of the
  // first and third axes.
  light->directions[6] = static_cast<int16_t>(Math_SinFixed(a));
  light->directions[7] = 0;
  light->directions[8] = static_cast<int16_t>(Math_CosFixed(a));
}
}  // namespace

LightingScreenElement::LightingScreenElement(int32_t x, int32_t y, Font* font, LightRecord* light)
    : ScreenElementList(x, y, -1, -1), mLight(light) {
  mMenu = new ScrollingMenu2(39, 140, 256, 50, 1, 3, 2, 1);
  mProperties = new TextMenuProperties();
  if (font) mProperties->mFont = *font;
  mProperties->mFont.SetColour(128, 128, 128);
  mProperties->mFont.mScale = 4096;
  mProperties->mHighlightedScale = 5120;
  mProperties->mNormalScale = 4096;
  for (int32_t i = 0; i < LIGHTING_VALUES; ++i) {
    mItems[i] = new ColumnTextMenuItem(i, kLightingLabels[i], mProperties, 2, nullptr, nullptr);
    mMenu->AddItem(mItems[i]);
  }
  mMenu->Layout();
  // Without a light the colour values keep what an earlier editor left in them.
  if (light) {
    for (int32_t c = 0; c < 3; ++c) {
      LightingValues[c] = light->back[c];
      LightingValues[3 + c] = light->colours[c * 3 + 1];
      LightingValues[9 + c] = light->colours[c * 3 + 0];
      // The middle light takes the editor's values instead.
      light->colours[c * 3 + 2] = static_cast<int16_t>(LightingValues[6 + c]);
    }
  }
  // The record's direction is not turned back into an angle. Editing starts from 0, and the first
  // Draw with a light writes that direction over the record's own.
  LightingValues[kAngle] = 0;
  LightingValues[kAngle2] = 0;
}

LightingScreenElement::~LightingScreenElement() {
  // Slots beyond the fourteen items are null, and deleting null does nothing.
  for (ColumnTextMenuItem*& item : mItems) {
    delete item;
    item = nullptr;
  }
  delete mProperties;
  delete mMenu;
}

// Changes the highlighted value first, then moves the highlight, refreshes the number column and
// writes the values to the light, so a change reaches the record in the same frame.
void LightingScreenElement::Draw(int32_t xOffset, int32_t yOffset) {
  PadRecord& pad = PadRecords[1];
  const int32_t row = mMenu->mHighlighted;
  if (row >= 0 && row < LIGHTING_VALUES) {
    int32_t& v = LightingValues[row];
    // Tests held rather than pressed, so the value moves by 64 each frame; from 0 to 8192 takes
    // 128 frames.
    if (pad.buttons[PAD_LEFT].held) v -= LIGHTING_STEP;
    else if (pad.buttons[PAD_RIGHT].held) v += LIGHTING_STEP;
    v = std::clamp(v, 0, LIGHTING_MAX);
  }
  if (pad.buttons[PAD_SELECT].pressed) {
    // Clearing the press keeps the directions from being printed again for the same press.
    pad.buttons[PAD_SELECT].pressed = 0;
    for (int32_t a : {LightingValues[kAngle], LightingValues[kAngle2]})
      Debug_Printf("%d %d %d\n", Math_SinFixed(a), 0, Math_CosFixed(a));
  }
  mMenu->Draw();
  mMenu->MoveHighlight(Menu_GetPadDirection(1, 0, 6));
  mMenu->UpdateItems();
  pad.buttons[PAD_LEFT].pressed = 0;
  pad.buttons[PAD_RIGHT].pressed = 0;
  for (int32_t i = 0; i < LIGHTING_VALUES; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", LightingValues[i]);
    mItems[i]->SetColumnText(text, 1, 100, mProperties);
  }
  if (mLight) WriteBack(mLight);
  mMenu->Draw();
  ScreenElementList::Draw(xOffset, yOffset);
}
