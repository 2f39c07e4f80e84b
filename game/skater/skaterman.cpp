#include "game/skater/skaterman.h"

int32_t Get_Selected_Skater(int32_t slot) {
  (void)slot;
  return 0;
}

int32_t SkaterManager_GetCustomIndex(int32_t row) {
  (void)row;
  return 0;
}
