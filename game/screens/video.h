// The video settings the renderer reads live with the video options.
#pragma once
#include "game/screens/vidmenu.h"
