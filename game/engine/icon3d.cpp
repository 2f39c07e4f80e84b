// 3D icons.
#include "game/engine/icon3d.h"

#include "game/engine/spool.h"
#include "pc/matrix.h"

M3dCamera Icon3dCamera = {{0, 0, ICON3D_CAMERA_Z}, {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {}, {}};

CIcon3d::CIcon3d(int32_t x, int32_t y) {
  mPos = {x, y - ICON3D_DROP, 0};
  mAngles = {ICON3D_TILT, 0, 0};
  mItemFlags |= ITEM_SCALED;
  mScale[0] = mScale[1] = mScale[2] = ICON3D_SCALE;
  Ob_SetModel(this, "items");
  const int32_t model = Spool_GetModel(ICON3D_MODEL_CHECKSUM, mRegion);
  mModelIndex = static_cast<uint16_t>(model);
}

CIcon3d::~CIcon3d() = default;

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
