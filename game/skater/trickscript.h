// Trick scripts: the byte-coded scripts of the trick table that drive tricks.
#pragma once
#include <cstdint>

class CVesk;

// One step of the skater's running script.
void TrickScript_Run(CVesk* skater);

// Loads the trick table and builds the trick database and the players' key
// tables for the level.
void TrickScript_LoadTable();
