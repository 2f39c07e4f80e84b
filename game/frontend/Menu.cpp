#include "game/frontend/Menu.h"

#include "game/engine/pad.h"

int32_t Menu_GetPadDirection(int32_t pad, int32_t delayedRepeat, int32_t period) {
  if (pad < 0 || pad >= NUMPADS) return MENU_DIR_NONE;
  static const int BUTTONS[4] = {PAD_LEFT, PAD_RIGHT, PAD_UP, PAD_DOWN};
  PadRecord& record = PadRecords[pad];
  for (int32_t dir = 0; dir < 4; dir++) {
    PadButton& b = record.buttons[BUTTONS[dir]];
    if (b.pressed) {
      b.pressed = 0;
      return dir;
    }
  }
  if (period <= 0) return MENU_DIR_NONE;
  // A delayed repeat waits one period before the first repeat.
  uint32_t first = delayedRepeat ? uint32_t(period) * 2 : uint32_t(period);
  for (int32_t dir = 0; dir < 4; dir++) {
    const PadButton& b = record.buttons[BUTTONS[dir]];
    if (b.held && b.heldCount >= first && b.heldCount % uint32_t(period) == 0) return dir;
  }
  return MENU_DIR_NONE;
}
