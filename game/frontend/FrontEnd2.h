// The shell: the loop that runs the out-of-level screens one at a time by
// shell-screen id, turns each screen's result into the next screen, brackets
// screens with their data packs and launches games; beside it the helpers the
// screens share (the hold-to-quit check, the looping shell sound and its
// fade, the frame pacing of a screen loop).
#pragma once
#include <cstdint>


enum : uint32_t {
  MAIN_MENU = 0,
  SKATER_SELECT = 1,
  LEVEL_SELECT = 2,
  EQUIPMENT_SELECT = 3,
  CREATA_SKATA = 4,
  LEVEL_EDITOR = 5,
  PLAY_GAME = 6,
  CONTEST_NUMPLAYER_MENU = 7,
  CONTEST_DIFFICULTY_MENU = 8,
  MULTI_SELECT = 9,
  CAREER_SELECT = 10,
  CREATE_SELECT = 11,
  CREATA_SKATA_APEARENCE = 12,
  CREATA_SKATA_EQUIP = 13,
  CREATA_SKATA_SAVE = 14,
  STATS_EDITOR = 15,
  TRICK_SELECT = 16,
  OPTIONS = 17,
  CREDITS_SCREEN = 18,
  MULTI_HANDICAP = 19,
  VIDEO_MENU = 20,
  NETWORK_MENU = 21,
  NETWORK_MENU2 = 22,
  CONTROLLER_MENU = 23,
  SHELL_SCREEN_COUNT = 24,
};
extern const char* const ShellScreenNames[SHELL_SCREEN_COUNT];

extern uint32_t ShellScreen;
extern uint32_t ShellGameType;
extern int32_t ShellLevel;
extern uint8_t ShellTwoPlayers;
// After a game: 1 level select, 2 skater select, 6 play again, 7 credits,
// anything else the main menu.
extern uint32_t ShellResumeScreen;
// The shell answers it by going to the main menu.
extern uint8_t ShellQuitRequest;
extern uint32_t QuitComboTimer;
extern uint8_t AttractDemoActive;
extern int32_t AttractSavedSkaters[2];
extern uint8_t TestPlayActive;
extern uint8_t GeneratedParkLevel;
extern uint8_t ParkEditorLoading;
extern uint32_t ShellPlayAgain;
extern uint32_t SkaterSelectResume;
extern uint32_t CreatorEntryMode;
extern uint32_t CreatorAppearanceMode;
extern uint32_t CreditsToMainMenu;
extern uint32_t MultiSelectGameMode;
// 1 while the shell runs, 0 while the level runner runs.
extern uint32_t InShell;
extern int32_t ShellLoopTarget;
extern int32_t ShellLoopVolume;
extern int32_t ShellLoopVoice;
// Total-tick value at the last frame flip of a screen loop.
extern uint32_t FE_LastFrameTick;
// The options screen's requests.
extern uint32_t OptionsWantControls;
extern uint32_t OptionsWantVideo;
extern uint32_t OptionsReopen;
extern uint32_t CreditsRequest;
// The music and effects master volumes the shell sound is scaled by.
extern int32_t MusicMasterVolume;
extern int32_t SfxMasterVolume;
// The skate shop's names of trucks 0, 1 and 2, filled when the shell starts.
extern const char* TruckTightnessNames[3];

void FrontEnd2_Main();
void FrontEnd2_LaunchGame(int32_t level, int32_t mode);
bool FrontEnd2_CheckQuitCombo();
int32_t FrontEnd2_SetQuit();
int32_t FrontEnd2_ClearQuit();
// A replay loaded from a save file waits to be played: the header holds one
// or two skaters and passes its checks (one that fails is dropped), and the
// attract replay does not run.
int32_t FrontEnd2_IsReplayActive();
// Swap the replay's skaters (ids, costumes, custom records) into the live
// selection and back; the selection comes back exactly.
void FrontEnd2_LoadReplayPlayers();
void FrontEnd2_SaveReplayPlayers();
// Each player's choices follow the skater manager's skater: a different one
// takes that skater's own deck, deck set and truck; the career block keeps
// copies of the three.
void FrontEnd2_SyncPlayerSkaters();
void FrontEnd2_PlayVolumeSample();
void FE_FadeSample();
void FrontEnd2_GetUnlockSnapshot(uint8_t out[4]);
// Deck `deck` of roster set `set`: 0..7, 0..19 for a custom slot (8..19 the
// extra decks). An illegal deck gives deck 0 of the set, an illegal set deck 0
// of set 0, each after its report.
const struct DeckRecord* FrontEnd2_GetDeckInfo(int32_t set, int32_t deck);
void FrontEnd2_SelectNewUnlocks(const uint8_t snapshot[4]);

// One frame of a screen loop: the wait until two ticks have passed since the
// last flip (polling the window), the flip's tick kept, the frame drawn.
void FE_PaceAndDraw();
// Counts a shell frame against the run's frame limit; true once the program
// should end (the limit is reached or the window is closing).
bool FE_CountFrame();
// True once the run's frame limit or a close request ends the program.
bool FE_ProgramEnding();

// Module entries the shell runs, each with a parameter and a result slot
// (-1 back); a test puts recording stand-ins here.
using ShellModuleEntry = int32_t (*)(void* parameter, int32_t* result);
struct ShellModules {
  ShellModuleEntry mainMenu, skaterSelect, levelSelect, equipSelect, creatorEdit, creatorSelect, creatorSave,
      statsEditor, trickSelect, careerSelect, multiSelect, handicap, options, credits, videoMenu, controlMenu,
      parkEditor;
  void (*launch)(int32_t level, int32_t mode);  // the level runner's game
  void (*loadPack)(const char* name);
  void (*unloadPack)(const char* name);
};
// The modules in use (null: the real ones).
void FrontEnd2_SetModules(const ShellModules* modules);
const ShellModules& FrontEnd2_RealModules();

// ---- Helpers of the screens' model views ----

struct LightRecord;
class CSuper;
// The front end's model light: the default light, colour columns 0 halved
// and 1 doubled, ambient words times 3/2, direction (-4017, 0, -799).
void FE_SetupLight(LightRecord* light);
// The data of the first "RGBs" chunk of a chunk list ended by 0xFFFFFFFF
// within `size` bytes, or null.
const uint8_t* FE_FindRGBsChunk(const uint8_t* chunks, uint32_t size);
// The deck and deck set a player rides on a skater: the player's own choice
// while the player has that skater, else the skater's.
void FE_GetDeckSelection(int32_t skater, int32_t player, int32_t* deck, int32_t* deckSet);
// The board texture of a roster skater's model object (0 for a custom slot
// or a model without a board).
uint32_t FE_GetPartModelIndex(int32_t skater, CSuper* object);
// Puts the in-game picture of the player's deck on the texture.
void FE_ReplaceTextureChecksum(uint32_t checksum, int32_t skater, int32_t player);
