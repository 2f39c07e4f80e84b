// The loading screen: a full-screen bitmap with the rules of the coming game
// (or the career checklist), drawn before a load and waited on after it,
// and the progress record that follows the load's elapsed time.
#pragma once
#include <cstdint>

class D3DSprite;
class Sprite2;
class PromptScreenElement;

// Caption pages, each a list of lines ending with an empty line.
enum : int32_t {
  LOADPAGE_NONE = 0,
  LOADPAGE_PARK_EDITOR,
  LOADPAGE_TEST_PLAY,
  LOADPAGE_FREE_SKATE,
  LOADPAGE_SINGLE_SESSION,
  LOADPAGE_TRICK_ATTACK,
  LOADPAGE_HORSE,
  LOADPAGE_GRAFFITI,
  LOADPAGE_TAG,
  LOADPAGE_CONTEST,
  LOADPAGE_COUNT,
};
// The page's lines (never null; page out of range: the empty page).
const char* const* LoadScreen_Page(int32_t page);

// Prompt modes: 0 play and back, 1 back only, 2 play only.
enum : uint8_t { LOADPROMPT_BOTH = 0, LOADPROMPT_BACK = 1, LOADPROMPT_PLAY = 2 };

// What one load leaves for its wait: the pair ShowForMode / ShowChecklist
// makes and then deletes these.
struct LoadScreenState {
  const char* const* captions = nullptr;
  D3DSprite* background = nullptr;
  PromptScreenElement* play = nullptr;
  PromptScreenElement* back = nullptr;
  uint8_t promptMode = LOADPROMPT_BOTH;
  uint8_t checklistMode = 0;
  Sprite2* tick = nullptr;  // the goals already done (checklist mode)
  // The fonts this screen loaded (and unloads).
  uint8_t loadedFontA = 0, loadedFontB = 0, loadedGoalFont = 0;
  // The bitmap last chosen for the screen (diagnostics and tests).
  const char* bitmapName = nullptr;
};
extern LoadScreenState LoadScreen;

// Chooses the bitmap, caption page, prompt mode and expected duration of the
// coming load and shows them.
void LoadScreen_ShowForMode(int32_t promptMode);
// Builds the fonts, the background and the prompts and draws two frames.
void LoadScreen_Show(const char* bitmap, const char* const* captions, int32_t promptMode);
// The wait after the load: play (confirm) or back.
void LoadScreen_ShowChecklist();

// The career checklist hands its screen to the wait: its background and
// tick sprite (kept and deleted here), checklist mode set.
void LoadScreen_SetChecklist(D3DSprite* background, Sprite2* tick, const char* bitmapName);
// The play and back prompts of the mode, parked below the screen until the
// wait glides them in.
void LoadScreen_CreatePrompts(int32_t promptMode);

// Deletes what ShowForMode left when no wait follows (a load that stopped
// early); the progress record is not touched.
void LoadScreen_Release();

void LoadScreen_InitProgress(int32_t seconds, int32_t y, int32_t width, int32_t height);
// Updates the progress; with extend, a load that is still moving gets more
// time.
void LoadScreen_Tick(int32_t extend);

// Test seam: called once a frame of the wait, after the frame is drawn and
// before the pads are read.
void LoadScreen_SetWaitHook(void (*hook)(int32_t frame));
