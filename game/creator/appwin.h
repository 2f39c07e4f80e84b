// The creator's appearance page: complexion, head, torso with its logo or
// tattoo, trousers, lower legs and shoes from the texture sets, and the cap,
// shirt, sleeve and trouser colours. Each change dresses the editor's
// preview at once; the page keeps its own copy of the record's sets and
// writes them back when it goes. It also places the preview's camera on the
// part being edited.
#pragma once
#include <cstdint>

#include "game/creator/create.h"
#include "game/frontend/Menu.h"
#include "game/frontend/screentools.h"

class ColumnTextMenuItem;
class ColorMenuItem;
class CustomSkater;
class Sprite2;
struct CustomSkaterRecord;

enum : int32_t {
  APPWIN_ID_LOGO = 1,
  APPWIN_ID_SHINS = 2,
  APPWIN_ID_SHOES = 3,
  APPWIN_ID_CAP_COLOUR = 4,
  APPWIN_ID_SHIRT_COLOUR = 5,
  APPWIN_ID_SLEEVE_COLOUR = 6,
  APPWIN_ID_PANTS_COLOUR = 7,
  APPWIN_ID_HEAD = 8,
  APPWIN_ID_TORSO = 9,
  APPWIN_ID_LEGS = 10,
  APPWIN_ID_COMPLEXION = 11,
  APPWIN_ID_CONTINUE = -1,
};
constexpr int32_t APPWIN_ITEMS = 12;
constexpr int32_t APPWIN_SKIN_TONES = 3;

// The preview's camera as the page places it: angles and whole-unit position.
struct PreviewCamera {
  int16_t angles[3];
  int32_t position[3];
};
// The preview's view rectangle in device pixels: left x, top y, right edge
// (width) and bottom edge (height), with the clip distances and the lens.
struct PreviewViewport {
  uint16_t x, y, width, height;
  uint16_t near, far, projection;
};

class AppearanceWindow : public ScreenElementList {
 public:
  AppearanceWindow(CustomSkater* preview, int32_t x, int32_t y);
  ~AppearanceWindow() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;
  int32_t CheckStylusHit() override { return 0; }

  void BuildMenu();
  void ResetMenu();
  // 0 stay, 1 forward (Continue), 2 back.
  int32_t HandleInput();
  // Selectability, the record's torso root and trousers, and the preview's
  // slot colours.
  void ApplyColourItems();
  // The preview's four colour indices from the colour rows.
  void ReadColourItems();
  int32_t SetHasSkin(int32_t which);
  int32_t TexpartHasSkinTone(int32_t part);
  void DrawPreview(PreviewCamera* camera, PreviewViewport* viewport);
  // 1 when the record's name is a skate-team member's: the member's details
  // and look go into the record, the rows and the preview.
  int32_t ApplyTeamMemberLook();
  void DumpSkater(const CustomSkaterRecord* record);

  ColumnTextMenuItem* Column(int32_t index);
  ColorMenuItem* Colour(int32_t id);

  int32_t mHeadRoot = -1;
  int32_t mSkinTone = 0;
  int32_t mSets[CUSTOM_SET_KINDS] = {-1, -1, -1, -1, -1, -1, -1};
  ScrollingMenu2* mMenu = nullptr;
  MenuItem* mItems[MENU_SLOTS] = {};
  TextMenuProperties* mProps[2] = {};
  Sprite2* mLeftArrow = nullptr;
  Sprite2* mRightArrow = nullptr;
  CustomSkater* mPreview = nullptr;  // the editor's

 private:
  void LoadSkinTone();
};
