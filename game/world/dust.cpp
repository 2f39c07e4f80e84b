// Until the particles exist a cloud shows nothing.
#include "game/world/dust.h"

void Dust::Update() {}
void Dust::Start(int32_t, int32_t) {}
