// The career autoload: on the main menu's first visit of a run it scans the
// card for career files and loads the newest into the career block, showing
// what it does; a failed load is shown for 45 frames and resets the career.
#pragma once
#include <cstdint>

#include "game/frontend/FrontEnd2.h"
#include "game/frontend/mmu.h"
#include "game/frontend/screentools.h"

class Font;
class TextBox;

// A screen module's descriptor: the identity function in the first word,
// the module entry in the fourth.
struct ScreenModuleInfo {
  void* (*identity)(void*);
  uintptr_t unused[2];
  ShellModuleEntry entry;
};

enum : uint32_t { AUTOLOAD_SCANNING = 4, AUTOLOAD_LOADING = 9, AUTOLOAD_FAILED = 11 };

class AutoloadCareerScreen : public ScreenElementList {
 public:
  AutoloadCareerScreen();
  ~AutoloadCareerScreen() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;
  int32_t IsDone() const { return int32_t(mDone); }

  Font* mFont = nullptr;
  MemoryCardManager mManager;
  uint8_t mStatus = 1;  // 1 busy, 0 idle
  uint32_t mStep = AUTOLOAD_SCANNING;
  TextBox* mMessage = nullptr;
  uint32_t mDone = 0;
  uint32_t mFramesBeforeLoading = 0;
  int32_t mFailureCountdown = 45;
  int32_t mNewest = -1;
  bool mLoadedFont = false;
};

void* Autoload_ModuleIdentity(void* argument);
// The autoload runs inside the main menu: it has no module entry.
void Autoload_FillModuleInfo(ScreenModuleInfo* info);
