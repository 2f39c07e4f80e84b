// A 3D icon: one model of the common "items" file shown at a fixed place on
// the screen, drawn with its own fixed camera inside the player's view.
#pragma once
#include <cstdint>

#include "game/engine/item.h"
#include "game/engine/m3d.h"
#include "game/frontend/screentools.h"

constexpr uint32_t ICON3D_MODEL_CHECKSUM = 0x4605A8D0u;
constexpr int32_t ICON3D_DROP = 0x14000;  // 20 units below the given y
constexpr int16_t ICON3D_TILT = 384;
constexpr int16_t ICON3D_SCALE = 1024;    // a quarter
constexpr int32_t ICON3D_CAMERA_Z = -100;

// The camera every icon is drawn with: identity orientation at (0, 0, -100).
extern M3dCamera Icon3dCamera;

class CIcon3d : public CItem {
 public:
  CIcon3d(int32_t x, int32_t y);
  ~CIcon3d() override;
};

// Draws the icon as a one-item chain with the icon camera; the caller closes
// the view afterwards.
void CIcon3d_Render(CIcon3d* icon);

class ScrollingMenu2;
class ColumnTextMenuItem;
class TextMenuProperties;

constexpr int32_t LIGHTING_VALUES = 14;
constexpr int32_t LIGHTING_MAX = 8192;
constexpr int32_t LIGHTING_STEP = 64;
// The lighting editor's values, in item order; they outlive the element.
extern int32_t LightingValues[LIGHTING_VALUES];

// A developer's editor of a light record on the second pad: ambient, top,
// middle and bottom colours and an angle for light 2's direction.
class LightingScreenElement : public ScreenElementList {
 public:
  LightingScreenElement(int32_t x, int32_t y, Font* font, LightRecord* light);
  ~LightingScreenElement() override;
  // Edits, shows and writes back the values, once a frame.
  void Draw(int32_t xOffset, int32_t yOffset) override;

  ScrollingMenu2* mMenu = nullptr;
  ColumnTextMenuItem* mItems[96] = {};
  TextMenuProperties* mProperties = nullptr;
  LightRecord* mLight;
};
