#include "pc/pcinput.h"

// The input layer is not built yet: there are no bindings to read or write.
void PCINPUT_Load() {}
void PCINPUT_Save() {}
