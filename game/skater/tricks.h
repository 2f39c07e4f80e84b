// Trick bookkeeping of the skater (combos, trick items, vibration, the
// animation calls) and the pad trick detection.
#pragma once
#include <cstdint>
