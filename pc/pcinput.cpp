#include "pc/pcinput.h"

#include "game/engine/pad.h"

// The input layer is not built yet: there are no bindings to read or write.
void PCINPUT_Load() {}
void PCINPUT_Save() {}

// No keys are read yet, so both pad words stay clear.
void Input_Update() {}

uint32_t Input_GetPadWords() {
  for (PadRecord& p : PadRecords) p.type = PAD_TYPE_DIGITAL;
  return 0;
}
