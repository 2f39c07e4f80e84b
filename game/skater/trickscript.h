// Trick scripts: the byte-coded scripts of the trick table that drive tricks.
#pragma once
#include <cstdint>

class CVesk;

// One step of the skater's running script.
void TrickScript_Run(CVesk* skater);
