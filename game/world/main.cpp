/*
 * Runs the program from start-up to shutdown and plays levels: it lays out the game heap, builds
 * the skaters, and steps logic, drawing and timing once a frame. LaunchGame wraps one game and
 * enters Main_LevelLoop again while EndCode asks for a restart in place. EndCode is the shared
 * signal: ENDCODE_NONE keeps the frame loop turning and another value leaves it. Init_Startup has
 * to make the heap block before other work, and Init_Cleanup deletes level objects before the
 * regions and trigger data are cleared.
 */
#include "game/world/main.h"
#include "game/world/baddy.h"

#include <cstring>

#include "game/engine/anim.h"
#include "game/engine/collide.h"
#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/flash.h"
#include "game/engine/icon3d.h"
#include "game/engine/item.h"
#include "game/engine/m3d.h"
#include "game/engine/m3dinit.h"
#include "game/engine/m3dsetup.h"
#include "game/engine/mem.h"
#include "game/engine/music.h"
#include "game/engine/pad.h"
#include "game/engine/palette.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/creator/create.h"
#include "game/creator/custmgr.h"
#include "game/frontend/displaygoals.h"
#include "game/frontend/front.h"
#include "game/frontend/message.h"
#include "game/frontend/uitext.h"
#include "game/skater/career.h"
#include "game/skater/competition.h"
#include "game/skater/crowd.h"
#include "game/frontend/settings.h"
#include "game/skater/cheats.h"
#include "game/skater/panel.h"
#include "game/skater/physics.h"
#include "game/skater/skaterman.h"
#include "game/skater/tricktable.h"
#include "game/skater/tag.h"
#include "game/skater/tricktips.h"
#include "game/skater/trickscript.h"
#include "game/skater/video.h"
#include "game/engine/anim.h"
#include "game/engine/m3dutils.h"
#include "pc/matrix.h"
#include "game/engine/psx.h"
#include "game/world/bit.h"
#include "game/world/camera.h"
#include "game/world/campt.h"
#include "game/frontend/mmu.h"
#include "game/world/rail.h"
#include "game/world/shatter.h"
#include "game/world/trickob.h"
#include "game/world/trig.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/d3dmodel.h"
#include "pc/d3dtexpcport.h"
#include "pc/debug.h"
#include "pc/fixmath.h"
#include "pc/pcinput.h"
#include "pc/platform/gamemem.h"
#include "pc/platform/wince.h"
#include "pc/touchpad.h"

uint8_t* GameHeapBlock = nullptr;
uint8_t Main_PauseRequest = 0;

int32_t GameMode = GAMEMODE_NONE;
int32_t HorseTurnPlayer = 0;
int32_t PlayerCount = 1;
int32_t LevelIndex = 0;
int32_t EndCode = ENDCODE_NONE;
CVesk* PlayerSkaters[2] = {nullptr, nullptr};
uint32_t GameFrameCount = 0;
uint32_t ReplayPlayback = 0;
uint32_t ReplayPlaybackAtLaunch = 0;
uint32_t ReplayPaused = 0;
uint8_t DemoInterrupted = 0;
int32_t MovieRequest = 0;
int32_t NextGState = GSTATE_DUMMY;
uint8_t TimeSelectShown = 0, HorseStartShown = 0, HorseWordAsked = 0;
uint8_t PadLockout[2] = {0, 0};
int32_t SplitScreen = 0;
CIcon3d* LevelIcon = nullptr;

// Ticks taken by the last three unpaused frames. Starting at 2 each, they sum to 6, which
// Main_FrameTimeStep turns into a rate of 30 and a step of 256.
int32_t FrameTickHistory[3] = {2, 2, 2};
int32_t FrameTickIndex = 0;
uint32_t LastLogicTick = 0;
int32_t FrameRate = 30;
// Length of a frame in 24.8 fixed point, where 256 stands for a frame of two ticks.
int32_t FrameStep = 256;
int32_t FrameStepSquared = 256;
// Running sum of twice FrameStep, still with its 8 fraction bits. FrameStepWhole is the same sum
// without them, so a normal frame moves it on by 2.
int32_t FrameStepTotal = 0;
int32_t FrameStepWhole = 0;
int32_t ElapsedTicksScaled = 0;
int32_t ElapsedFrames = 0;

int32_t CurrentViewIndex = 0;
int32_t LevelHeights[2] = {0x7FFFFFFF, 0x7FFFFFFF};
uint8_t ExtraRegionIndex = 255;
uint32_t MovieScreenFlag = 0;
int16_t LevelDepthBiasDefaults[3] = {0, 0, 0};

namespace {

// The odd tick that the next frame step carries.
int32_t TickCarry = 0;
// Called by Main_LevelLoop after the logic and before the drawing of a frame; null means no hook.
void (*FrameHook)(int32_t frame) = nullptr;
// The pads are set up once a program; a later start only clears them.
bool PadsReady = false;

constexpr int32_t TITLE_BUTTONS[2] = {PAD_CROSS, PAD_START};
constexpr uint32_t POLY_OVERFLOW_SLACK = 100;
constexpr char MESSAGE_SCREEN_FONT[] = "q7tricks.fnt";

// Shows a text table row in the message screen font, loaded for the while.
void ShowWithOwnFont(int32_t row) {
  // When the font does not load, the message screen gets null and the text goes to the debug log
  // alone.
  Font* loaded = Font_Load(MESSAGE_SCREEN_FONT);
  if (loaded) MessageFont = *loaded;
  Main_MessageScreen(loaded ? &MessageFont : nullptr, UiTextTable[row]);
  // Emptied before the unload, so MessageFont keeps no copy of a font that is gone.
  MessageFont = Font();
  if (loaded) Font_Unload(MESSAGE_SCREEN_FONT);
}

void ClearTitleButtons() {
  for (PadRecord& pad : PadRecords)
    for (int32_t b : TITLE_BUTTONS) pad.buttons[b].pressed = 0;
}

bool TitleButtonPressed() {
  for (const PadRecord& pad : PadRecords)
    for (int32_t b : TITLE_BUTTONS)
      if (pad.buttons[b].pressed) return true;
  return false;
}

}  // namespace

void Main_SetFrameHook(void (*hook)(int32_t frame)) { FrameHook = hook; }

// ---- The main program ----

int32_t Main_Run() {
  // The replay records start zeroed with every program run.
  Video_StaticInit();
  Career_InitSettings();
  Init_Startup();
  // Init_Startup leaves the block null when no memory could be had, and the steps below need the
  // heap.
  if (GameHeapBlock == nullptr) return 0;
  Init_ResetGame();
  // Init_ResetGame ends with the draw buffers freed, so they have to be made again before the
  // title is shown.
  DB_Init(0, 0, 1, 0);
  Main_TitleWait();
  SFX_OpenShellBank("shell.vab");
  FrontVolumes[0] = 8191;
  FrontVolumes[1] = 16383;
  FrontEnd2_PlayVolumeSample();
  FrontEnd2_Main();
  // Has to come before Init_Shutdown, since showing the message still loads a font and draws.
  ShowWithOwnFont(UITEXT_SHUTDOWN);
  Init_Shutdown();
  return 0;
}

// Does not hold until a button is pressed: it reads the pads at most two more times and goes on.
// Clearing afterwards keeps a press made here from reaching the front end.
void Main_TitleWait() {
  Front_ShowBitmapScreen("q7bgd0.bmp");
  HostScreenId = 0;
  Pad_ReadAll();
  ClearTitleButtons();
  for (int32_t i = 0; i < 2 && !TitleButtonPressed(); i++) Pad_ReadAll();
  ClearTitleButtons();
}

void Main_MessageScreen(Font* font, const char* text) {
  Debug_Printf("%s\n", text ? text : "");
  // Without a font there is nothing to show: the last frame stays up.
  if (font == nullptr || font->mGlyphs == nullptr) return;
  BackgroundColour = 0x80000000u;
  DB_ApplyBackColour();
  // A copy takes the scale, colour and justification, so the caller's font keeps its own settings.
  Font shown = *font;
  shown.mScale = 3076;
  shown.SetColour(128, 64, 0);
  shown.mHJustify = FONT_JUSTIFY_CENTRE;
  shown.mVJustify = FONT_VJUSTIFY_CENTRE;
  for (int32_t frame = 0; frame < 2; frame++) {
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    DB_Swap();
    shown.Print(256, 105, text, 0);
    DB_Draw();
  }
}

// While the game is paused nothing is requested and the pause value is returned; otherwise the
// request byte is set and the answer is 1.
uint32_t Main_RequestQuit() {
  if (GamePaused != 0) return GamePaused;
  Main_PauseRequest = 1;
  return 1;
}

// Plays one game on a level, from reset and load through any restarts to clean-up. It returns
// after the game has ended, with the player count back at 1 and the touch pad disabled.
void LaunchGame(int32_t level) {
  TouchPad_Enable(1);
  LevelIndex = level;
  Cheat_ApplyLaunchEffects();
  Init_ResetGame();
  Init_LevelMenus();
  uint32_t w = 0, h = 0;
  Win_GetScreenSize(&w, &h);
  M3dViewport& full = ViewportRects[0];
  full.right = static_cast<uint16_t>(w);
  full.bottom = static_cast<uint16_t>(h);
  full.left = 0;
  full.top = 0;
  const uint16_t hw = static_cast<uint16_t>(w / 2), hh = static_cast<uint16_t>(h / 2);
  // The values run right, bottom, left, top. On a 640 by 480 screen, 1 and 2 are the halves left
  // and right of x 320, and 3 and 4 the halves above and below y 240.
  ViewportRects[1] = M3dViewport{hw, static_cast<uint16_t>(h), 0, 0};
  ViewportRects[2] = M3dViewport{static_cast<uint16_t>(w), static_cast<uint16_t>(h), hw, 0};
  ViewportRects[3] = M3dViewport{static_cast<uint16_t>(w), hh, 0, 0};
  ViewportRects[4] = M3dViewport{static_cast<uint16_t>(w), static_cast<uint16_t>(h), 0, hh};
  ReplayPlaybackAtLaunch = ReplayPlayback;
  // Set to something other than ENDCODE_LOADFAILED before loading, so the test below sees a
  // failure from this load and not an old one.
  EndCode = ENDCODE_TWEAKJUMP;
  Front_LoadGame();
  if (EndCode == ENDCODE_LOADFAILED) {
    ShowWithOwnFont(UITEXT_LOAD_FAILED);
    LoadScreen_StopProgress();
    // A header that failed to load must not pass for one waiting to play.
    int16_t count = 0;
    std::memcpy(&count, GVideoRestart + VIDEO_HEADER_SKATERS, 2);
    // A count of 2 becomes -2, while one that is already negative stays as it is.
    if (count > 0) count = int16_t(-count);
    std::memcpy(GVideoRestart + VIDEO_HEADER_SKATERS, &count, 2);
    if (ReplaySkaterCount > 0) ReplaySkaterCount = int16_t(-ReplaySkaterCount);
  } else {
    // Sequence frames span one texel past their last; the shadow's is
    // drawn to its last texel.
    const auto* shadow = reinterpret_cast<BitSequenceFrame*>(Spool_FindSequence("Shadow"));
    ZV_ASSERT(shadow != nullptr, "no shadow anim");
    TextureRecord* texture = shadow ? GameMem_Ptr<TextureRecord>(shadow[0].texture) : nullptr;
    ZV_ASSERT(shadow == nullptr || texture != nullptr, "no shadow texture");
    if (texture != nullptr) {
      texture->u1--;
      texture->v2--;
      texture->u3--;
      texture->v3--;
    }
    Cheat_ApplyLoadedEffects();
    // An aborted load skips the level altogether but still reaches the panel shutdown and the
    // reset below. The flag is cleared here so that the next launch starts without it.
    if (LoadAborted) {
      ShellResumeWord = ShellDemoMode ? 4 : 1;
      LoadAborted = 0;
    } else {
      if (GameMode == GAMEMODE_HORSE) Front_ResetHorse();
      TimeSelectShown = 0;
      // Meaning here is "play the level again": the value gets the loop started, and it goes round
      // once more when Main_LevelLoop ends with the same code.
      EndCode = ENDCODE_TWEAKJUMP;
      while (EndCode == ENDCODE_TWEAKJUMP) {
        PadRecords[0].buttons[PAD_CROSS].held = 1;
        PadRecords[0].buttons[PAD_CROSS].pressed = 0;
        PadRecords[1].buttons[PAD_CROSS].held = 1;
        PadRecords[1].buttons[PAD_CROSS].pressed = 0;
        // Must stay the same test as the one for the skater count in Main_CreateSkaters, or the
        // number of views and of skaters would disagree. HORSE and contest games share one view
        // between two players.
        SplitScreen = (PlayerCount == 2 && GameMode != GAMEMODE_HORSE && GameMode != GAMEMODE_CONTEST) ? 1 : 0;
        // Only career games change the level's progress byte.
        uint8_t* progress = nullptr;
        if (GameMode != GAMEMODE_CAREER && LevelIndex >= 0 && LevelIndex < CAREER_LEVELS)
          progress = &Career_GetSkaterProgress(Get_Selected_Skater(0))->mScriptFlags[LevelIndex];
        // Taken before the level and written back after it, so whatever the level's scripts did to
        // the byte is undone outside career games.
        const uint8_t kept = progress ? *progress : 0;
        ViewToggle = 0;
        Main_LevelLoop();
        if (progress) *progress = kept;
        // A replay is not restarted in place: whatever code it ended with becomes a quit, which
        // leaves the loop below.
        if (ReplayPlayback) EndCode = ENDCODE_QUIT;
        PadLockout[0] = PadLockout[1] = 0;
        HorseStartShown = 0;
        if (EndCode != ENDCODE_TWEAKJUMP) break;
        // Rebuilds the level without loading it again. A park restart skips Spool_ClearEnviros,
        // which the ordinary restart runs, and neither mode clears the spooled regions as a hard
        // clean-up does.
        Init_Cleanup(CustomParkActive ? CLEANUP_PARK_RESTART : CLEANUP_RESTART);
        // Main_LevelLoop freed this buffer when it began, so it is needed anew for the restart.
        FileIO_AllocSectorBuffer();
        Main_CreateSkaters();
        Trig_Parse();
        Rail_Init();
        Trig_ExecuteRestart();
      }
    }
    if (!CustomParkActive) Main_MessageScreen(&MessageFont, UiTextTable[UITEXT_LOADING]);
    Panel_Shutdown();
  }
  // Runs on the failed, aborted and played paths alike, so the caller gets back the same reset
  // state from each.
  Init_ResetGame();
  FileIO_AllocSectorBuffer();
  PlayerCount = 1;
  TouchPad_Enable(0);
}

// Starts the level, runs frames until EndCode changes, then stops what belongs to the level. Input
// is in level mode just for this span; the mode goes back to the front end's on the way out.
void Main_LevelLoop() {
  Main_StartLevel();
  for (CVesk* s : PlayerSkaters)
    if (s) RunAnim(s, 94, 0, -1, -1);
  FileIO_FreeSectorBuffer();
  // The load must not count as part of the first frame, so the frame clock starts from now.
  LastFrameTick = TickCounters.total.load(std::memory_order_relaxed);
  for (CVesk* s : PlayerSkaters)
    if (s) s->mJumpLocked = FrameStepWhole + 1;
  Input_SetMode(INPUT_MODE_LEVEL);
  MenuPc_ResetStylus();
  if ((GameMode >= 0 && GameMode <= 4) || GameMode == GAMEMODE_CONTEST) Redbook_NextTrack(1);
  else Redbook_Stop();
  for (int32_t frame = 0; EndCode == ENDCODE_NONE; frame++) {
    // A close of the window ends the level and then the program, as a quit.
    if (WinMain_CloseRequested()) {
      EndCode = ENDCODE_QUIT;
      ShellQuitFlag = 1;
      break;
    }
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    Main_ReadPads();
    Main_GameLogic();
    if (FrameHook) FrameHook(frame);
    // Logic that ended the level leaves at once, so that frame is neither drawn nor submitted.
    if (EndCode != ENDCODE_NONE) break;
    DB_DrawSync();
    Main_GameRender();
    Main_EndFrame();
    Main_ServiceLevelChange();
  }
  CrowdSfx_Stop();
  MENUPC_Close();
  Input_SetMode(INPUT_MODE_FRONTEND);
  if (LevelIcon) {
    delete LevelIcon;
    LevelIcon = nullptr;
  }
  Physics_UnloadGTricks();
  Spool_Sync();
  M3dShadeVector[0] = 1;
  DB_DrawSync();
  // The buffers are made afresh for the screens that follow, except when the state is the end of a
  // heat ladder.
  if (GState != GSTATE_ENDHEATLADDER) DB_Init(0, 0, 1, 0);
}

// A locked pad is reset after the read, so its new input is thrown away before the logic sees it.
// The lock is looked at every frame and holds until PadLockout is cleared.
void Main_ReadPads() {
  Pad_SaveButtonState();
  Pad_ReadAll();
  Pad_RestoreButtonState();
  for (int32_t p = 0; p < NUMPADS; p++)
    if (PadLockout[p]) Pad_Reset(p);
}

// Steps the world for one frame. Pausing the game or a replay freezes the object lists, but
// shatter pieces, tips, messages and queued loading go on. Later steps rely on the order of the
// lists, so keep it when adding one.
void Main_GameLogic() {
  Main_IdleAnims();
  CrowdSfx_Update();
  Main_GetCurrentOT();
  Video_HandlePad();
  Main_CheckPause();
  // While a HORSE attempt runs only the player whose turn it is skates.
  if (PlayerCount == 1 || (GameMode == GAMEMODE_HORSE && HorseTurnActive)) {
    // Resetting the second pad would also drop its select button, so that one state is carried
    // over the reset.
    const uint8_t held = PadRecords[1].buttons[PAD_SELECT].held;
    Pad_Reset(1);
    PadRecords[1].buttons[PAD_SELECT].held = held;
  }
  GameFrameCount++;
  if (!GamePaused && !ReplayPaused) {
    Flash_Update();
    Utils_ResetFrameWord();
    // Cleared before MechList runs, so that a flag raised on these objects during that step still
    // stands when their own lists are processed below.
    Ob_ClearFrameFlags(BaddyList);
    Ob_ClearFrameFlags(EnvironmentalObjectList);
    Ob_ProcessList(&MechList);
    Main_SpinCameras();
    // Asked again because the game can become paused during the steps above; the rest of the world
    // then stays as it was.
    if (!GamePaused) {
      Bit_UpdateAll();
      Ob_ProcessList(&PowerUpList);
      TrickOb_UpdateColours();
      Ob_ProcessSimpleList(&EnvironmentalObjectList);
      Ob_ProcessSimpleList(&BackgroundList);
      Ob_WakeSuspended();
      Ob_ProcessList(&BaddyList);
      // Comes after the object lists, so bits they killed in this frame are gone before drawing.
      Bit_PurgeDead();
    }
  } else if (RunOverState == 1) {
    // With the world frozen, run-over state 1 still lets the cameras move.
    Ob_ProcessList(&CameraList);
  }
  Shatter_Update();
  TrickTips_Update();
  Mess_Update();
  Spool_ProcessQueue();
  FileIO_Continue();
  if (GameMode == GAMEMODE_HORSE) {
    // The word is asked once a game; every later attempt opens on its turn.
    if (!HorseWordAsked) {
      // Asking for the word also marks the start screen as shown, so the two do not follow each
      // other in one attempt. LaunchGame clears HorseStartShown after the level loop but leaves
      // HorseWordAsked set.
      Front_SwitchOnChangeHorseWord();
      HorseWordAsked = 1;
      HorseStartShown = 1;
    } else if (!HorseStartShown) {
      Front_SwitchOnStartHorse();
      HorseStartShown = 1;
    }
  }
  if ((GameMode == GAMEMODE_TRICK || GameMode == GAMEMODE_GRAFFITI || GameMode == GAMEMODE_TAG) && !TimeSelectShown &&
      GState == GSTATE_NORMAL && !Video_IsReplaying()) {
    // Set before the menu is opened, so it comes up once per launch; a restart in place does not
    // bring it back.
    TimeSelectShown = 1;
    Front_SwitchOnTimeSelect();
  }
  // Only the object at the head of the list is looked at.
  if (MechList != nullptr && Ob_IsKilled(MechList)) EndCode = ENDCODE_KILLED;
}

void Main_GameRender() {
  // The logic of this frame has already run, so the step worked out here sizes the movement of the
  // next one.
  Main_FrameTimeStep();
  Main_RenderViews();
  Panel_DrawAll();
  if (AttractDemoActive) Front_DrawDemoMode();
  if ((GameMode >= 0 && GameMode <= 4) || GameMode == GAMEMODE_CONTEST) Redbook_Update();
}

void Main_EndFrame() {
  // The top bit is masked off both addresses before they are compared. The test finds an overrun
  // after it has happened, with 100 bytes of slack past the limit.
  const uintptr_t at = reinterpret_cast<uintptr_t>(PrimPtr) & 0x7FFFFFFF;
  const uintptr_t limit = reinterpret_cast<uintptr_t>(PrimLimit) & 0x7FFFFFFF;
  if (PrimLimit && at > limit + POLY_OVERFLOW_SLACK) ZV_ASSERT(0, "Undetected Poly Buffer Overflow");
  DB_SubmitFrame();
  LastFrameTick = TickCounters.total.load(std::memory_order_relaxed);
}

// Plays a requested movie between two frames. The draw buffers are freed for it and made again
// before any change of game state, which is why the new state waits in NextGState until the end.
void Main_ServiceLevelChange() {
  if (MovieRequest == 0) return;
  DB_DrawSync();
  DB_Free();
  Front_ClearUnplugTimer();
  // The movie needs the memory: the career's trick table goes and comes back.
  if (GameMode == GAMEMODE_CAREER) Physics_UnloadGTricks();
  GameFmv_PlayMovie(MovieRequest);
  if (GameMode == GAMEMODE_CAREER) TrickScript_LoadTable();
  Flash_Reset();
  DB_Init(0, 0, 1, 0);
  MovieRequest = 0;
  if (NextGState != GSTATE_DUMMY) {
    Front_SetGState(NextGState, __LINE__);
    NextGState = GSTATE_DUMMY;
  }
}

// Turns the ticks since the last call into the frame's time values. The step comes from the
// average of three frames, which smooths a single slow one, while the elapsed values use this
// frame's ticks alone.
void Main_FrameTimeStep() {
  const uint32_t now = TickCounters.game.load(std::memory_order_relaxed);
  // Unsigned subtraction gives the right difference even when the tick counter has wrapped round.
  const int32_t ticks = static_cast<int32_t>(now - LastLogicTick);
  // Paused frames stay out of the history, yet LastLogicTick moves on below, so a long pause does
  // not cause a large step afterwards.
  if (!GamePaused) {
    FrameTickHistory[FrameTickIndex] = ticks;
    FrameTickIndex = (FrameTickIndex + 1) % 3;
  }
  // Two ticks give 4096, so a normal frame is 1.0 with 12 fraction bits.
  ElapsedTicksScaled = ticks << 11;
  // Two ticks make one frame and the odd one is kept. With 3 ticks twice running, the first call
  // gives 1 frame and carries 1, the second gives 2 and carries 0.
  TickCarry += ticks;
  ElapsedFrames = TickCarry / 2;
  TickCarry &= 1;
  LastLogicTick = now;
  int32_t sum = FrameTickHistory[0] + FrameTickHistory[1] + FrameTickHistory[2];
  // Three frames without a tick would otherwise divide by zero in the next line.
  if (sum == 0) sum = 1;
  FrameRate = 180 / sum;
  // Caps the step at 15 * 256 / 6 = 640, or 2.5 normal frames; slower than that, the game runs
  // slow instead of taking bigger steps. FrameRate is worked out before the cap and shows the true
  // rate.
  if (sum > 15) sum = 15;
  if (!GamePaused) {
    FrameStep = sum * 256 / 6;
    const CVesk* player = PlayerSkaters[0];
    // While the skater's physics state is nonzero or he is in a manual, time runs at a quarter: a
    // step of 256 becomes 64 and 4096 scaled ticks become 1024.
    if (Career_GetCheat(10) && player && (player->mPhysicsState != 0 || player->mInManual != 0)) {
      FrameStep /= 4;
      ElapsedTicksScaled /= 4;
    }
    // A quarter more, so 256 becomes 320; this applies on top of the slowdown above.
    if (CheatSpeedUp) FrameStep = FrameStep * 125 / 100;
    // The shift brings the product back to 8 fraction bits: 320 * 320 >> 8 = 400, which is 1.25
    // squared.
    FrameStepSquared = (FrameStep * FrameStep) >> 8;
    FrameStepTotal += 2 * FrameStep;
    const int32_t whole = FrameStepTotal >> 8;
    // Only the it-skater's time runs in tag.
    if (GameMode == GAMEMODE_TAG && Tag.mOther) Tag.mOther->mTimeLimitEnd += whole - FrameStepWhole;
    // Stored after the tag line above, which needs the old value to find how much time this frame
    // added.
    FrameStepWhole = whole;
  }
}

void Main_ResetFrameTiming() {
  for (int32_t& t : FrameTickHistory) t = 2;
  // Backdated by two ticks, so the first frame counts as a normal one and the loading time before
  // it is left out.
  LastLogicTick = TickCounters.game.load(std::memory_order_relaxed) - 2;
}

// ---- Level start-up ----

void Main_StartLevel() {
  // This has to come before the timing reset, because it sets LastLogicTick to now and the reset
  // then moves it two ticks back.
  Main_InitLevelObjects();
  Main_ResetFrameTiming();
  // Leaves the restart code behind; without this the loop in Main_LevelLoop would end before its
  // first frame.
  EndCode = ENDCODE_NONE;
  Video_Startup();
  CrowdSfx_Null();
  CrowdSfx_Start();
  // Camera settling: the cameras start in their resting place behind a
  // moving skater.
  if (CVesk* s = PlayerSkaters[0]) {
    // Only the camera list is run with this speed, so the cameras settle while the skater stays
    // put. The speed is zeroed again before play starts.
    s->mVel = {s->mForward.x * 20, s->mForward.y * 20, s->mForward.z * 20};
    for (int32_t i = 0; i < 10; i++) Ob_ProcessList(&CameraList);
    s->mVel = {0, 0, 0};
  }
  Front_ClearUnplugTimer();
  if (TrickObDisco) TrickOb_ProcessAll();
}

void Main_InitLevelObjects() {
  delete LevelIcon;
  LevelIcon = new CIcon3d(0, 0);
  ZV_ASSERT(PlayerCount == 1 || PlayerCount == 2, "Wrong number of players");
  PadLockout[0] = PadLockout[1] = 0;
  RunOverState = 0;
  SavedThisLevel = 0;
  for (int32_t i = 0; i < NUM_VIEWPORT_RECTS; i++) {
    M3dViewport& v = ViewportRects[i];
    v.near = 10;
    v.far = 30000;
    // The full-width views 0, 3 and 4 get the longer distance, and the left and right halves the
    // shorter one.
    v.projDistance = (i == 0 || i == 3 || i == 4) ? 3413 : 2275;
  }
  FrameStepTotal = 0;
  FrameStepWhole = 0;
  D3DTimer_ResetCounters();
  PollTime = 0;
  LastLogicTick = TickCounters.game.load(std::memory_order_relaxed);
  GameFrameCount = 0;
  Pad_ResetAll();
  EndCode = ENDCODE_NONE;
  // The same seed at every level start makes the run of random draws begin alike each time.
  Utils_SeedRand(UTILS_LEVEL_SEED);
  TrickScript_LoadTable();
}

void Main_CreateSkaters() {
  // Drops the pointers without deleting the skaters; Init_DeleteLevelObjects is what empties the
  // object lists at a clean-up.
  PlayerSkaters[0] = PlayerSkaters[1] = nullptr;
  const int32_t count =
      (PlayerCount == 2 && GameMode != GAMEMODE_HORSE && GameMode != GAMEMODE_CONTEST) ? 2 : 1;
  for (int32_t i = 0; i < count; i++) {
    CVesk* s = new CVesk();
    PlayerSkaters[i] = s;
    s->mPlayerIndex = i;
    // HORSE uses a single game skater that stands for whoever has the turn. With player 1's turn,
    // i is 0 but the skater id, costume and stance are those of player 1.
    const bool second = i == 1 || (GameMode == GAMEMODE_HORSE && HorseTurnPlayer != 0);
    s->mSkaterIndex = TheSkaterManager.GetSkaterId(second ? 1 : 0);
    CCamera* camera = new CCamera(s);
    camera->SetMode(CAMERA_MODE_FOLLOW);
    s->mCamera = camera;
    const int32_t p = GameMode == GAMEMODE_HORSE ? HorseTurnPlayer : i;
    const int32_t costume = TheSkaterManager.GetCostume(p);
    Main_LoadSkaterModel(p, s, SkaterManager_GetCostumeFile(TheSkaterManager.GetSkaterId(p), costume));
    s->mNaturalStance = TheSkaterManager.IsStanceFlagged(p) ? 1 : 0;
    if (s->mNaturalStance) s->mMirrorFlags |= VESK_MIRRORED;
    s->InitDeckStats();
  }
  if (count == 2) {
    // Each skater knows the other only in a two-skater game; with one, the links stay as the
    // constructor left them.
    PlayerSkaters[0]->mOtherSkater = PlayerSkaters[1];
    PlayerSkaters[1]->mOtherSkater = PlayerSkaters[0];
  }
  // A heat (and level 8) opens with the fly-in.
  if (count == 1 && (Competition_IsActive() || LevelIndex == 8) && ReplaySkaterCount == 0 && !Video_IsReplaying())
    PlayerSkaters[0]->mCamera->SetCompetitionMode();
  TrickTips_Reset();
  Tag_Reset();
}

namespace {

// The region of the shared skater animations, loaded on first use.
int32_t SkaterAnimRegion() {
  int32_t r = Spool_FindRegion(SKATER_ANIM_FILE);
  if (r < 0) r = Spool_LoadModelPSX(SKATER_ANIM_FILE, 1);
  return r;
}

// A file name without its extension, at most a region name long.
void BaseName(const char* fileName, char* out, size_t size) {
  // Longer names are cut to the buffer and still terminated. The cut is at the first dot, so
  // "a.b.psx" becomes "a".
  std::snprintf(out, size, "%s", fileName);
  if (char* dot = std::strchr(out, '.')) *dot = 0;
}

}  // namespace

// Gives a skater its model, the shared animations and its board, from one of two sources: a custom
// build, or a stock model that the level load has already put in a region. Returning early leaves
// the skater without the animation and board steps.
void Main_LoadSkaterModel(int32_t player, CVesk* skater, const char* fileName) {
  ZV_ASSERT(skater != nullptr, "No vesk");
  ZV_ASSERT(fileName != nullptr, "No filename");
  if (skater == nullptr || fileName == nullptr) return;
  const int32_t row = skater->mSkaterIndex;
  const int32_t p = player & 1;
  const bool loadedCustom = TheSkaterManager.IsLoadedCustom(player) != 0;
  const bool custom =
      loadedCustom || (row >= 0 && row < NUM_ROSTER_ROWS && (SkaterRoster[row].mFlags & ROSTER_CUSTOM));
  char base[SPOOL_NAME_SIZE + 8];
  BaseName(fileName, base, sizeof base);
  if (custom) {
    int32_t index = 0, id = row;
    if (loadedCustom) {
      // Swapped in for the length of this function and swapped back on both ways out of the custom
      // path. A new early return after this point has to do the same.
      TheSkaterManager.SwapLoadedSkater(player);
      index = p;
      id = SkaterManager_FindCustomSkater(p);
      SkaterManager_SetSkater(id, player);
    } else {
      index = SkaterManager_GetCustomIndex(row);
    }
    // The level load builds the player's skater once; a restart in place
    // dresses the new game skater with the same one.
    if (PlayerCustomSkaters[p] == nullptr) {
      const int32_t digit = Spool_GetSkaterModelIndex(p, id);
      // Needed just to load the default model into its region; the working skater built below does
      // not hold on to it.
      CustomSkaterManager* manager = new CustomSkaterManager();
      manager->LoadDefaultModel(index, 0, digit);
      delete manager;
      PlayerCustomSkaters[p] = Create_NewWorkingSkater(index, digit, 0, nullptr, nullptr);
    }
    ZV_ASSERT(PlayerCustomSkaters[p] != nullptr, "No custom skater");
    if (PlayerCustomSkaters[p] != nullptr) Create_BuildSkater(PlayerCustomSkaters[p], skater);
    // A region number of MAXPSXS or more means no model was bound, and indexing SpoolRegions with
    // it would run past the table.
    if (PlayerCustomSkaters[p] == nullptr || skater->mRegion >= MAXPSXS) {
      if (loadedCustom) TheSkaterManager.SwapLoadedSkater(player);
      return;
    }
  } else {
    char bound[sizeof base];
    std::memcpy(bound, base, sizeof bound);
    // The first character gives way to the player's digit, so "skater" becomes "1kater" for player
    // 1. Two players with the same model thus look up separate regions.
    bound[0] = char('0' + p);
    // The level load has loaded the model (Front_LoadSkaterModel).
    if (Spool_FindRegion(bound) < 0) {
      Debug_Printf("Skater model %s not loaded\n", bound);
      return;
    }
    skater->BindModel(bound);
    if (skater->mRegion >= MAXPSXS) return;
  }
  skater->mItemFlags |= ITEM_ANIMATED;
  const int32_t animRegion = SkaterAnimRegion();
  if (skater->mRegion < MAXPSXS && animRegion >= 0) {
    // The model's region takes over the animation and hierarchy entries of the shared region, so
    // they are the same for every skater bound this way. If the shared file did not load, the
    // region keeps what it had.
    SpoolRegions[skater->mRegion].animations = SpoolRegions[animRegion].animations;
    SpoolRegions[skater->mRegion].hierarchy = SpoolRegions[animRegion].hierarchy;
  }
  if (!custom) {
    // A custom build orders its parts itself.
    char* animNames[SKATER_PART_LIST_MAX] = {};
    char* modelNames[SKATER_PART_LIST_MAX] = {};
    int32_t animCount = 0, modelCount = 0;
    char* animList = Spool_LoadPartList(SKATER_ANIM_FILE, animNames, nullptr, &animCount, SKATER_PART_LIST_MAX);
    char* modelList = Spool_LoadPartList(base, modelNames, nullptr, &modelCount, SKATER_PART_LIST_MAX);
    // Skipped when either list is absent, which leaves the render order as it was. The lists are
    // freed after this, since the match still reads the names.
    if (animList && modelList) Ob_MatchAnimParts(skater, animNames, animCount, modelNames, modelCount);
    Mem_Free(animList);
    Mem_Free(modelList);
  }
  // Each model part draws with the pose of its animation part.
  for (int32_t i = 0; i < RENDER_ORDER_COUNT; i++) skater->mPartRemap[i] = skater->mRenderOrder[i];
  for (int32_t k = 0; k < 3; k++) skater->mTrickParts[k] = skater->GetPartIndex(16 + k);

  const uint32_t board = Spool_SetupSkaterBoard(skater);
  ZV_ASSERT(board != 0, "%s", "");
  const SkaterChoice& choice = Settings.mPlayerChoice[player & 1];
  const DeckRecord* deck = Physics_GetDeck(choice.mDeckOwner, choice.mDeck);
  // The name needs more than two characters because the third is overwritten below: "abcdef" turns
  // into "abgdef". The change is made on a copy, so the deck table keeps its name.
  if (board != 0 && deck != nullptr && deck->mBitmap != nullptr && std::strlen(deck->mBitmap) > 2) {
    char bmp[FILEIO_NAME_SIZE];
    std::snprintf(bmp, sizeof bmp, "%s", deck->mBitmap);
    bmp[2] = 'g';
    Main_LoadBMPTexture(board, bmp);
  }
  if (loadedCustom) TheSkaterManager.SwapLoadedSkater(player);
}

MoneyMaskRecord MoneyMask{};

namespace {

// 1 when the level's goal of that kind is done in the current skater's career.
int32_t Career_GoalDone(int32_t level, uint32_t kind) {
  const SkaterProgress* p = Career_GetSkaterProgress(Get_Selected_Skater(0));
  if (p == nullptr || level < 0 || level >= CAREER_LEVELS) return 0;
  for (int32_t g = 0; g < LEVEL_GOALS; g++) {
    // Bit g of the level's mask belongs to row g of its goal table, so the kind is looked up by
    // row and the bit tested at the same place.
    if (LevelTable[level].mGoals[g].mKind == kind && (p->mGoals[level] & (1u << g))) return 1;
  }
  return 0;
}

}  // namespace

// Fills MoneyMask from one of two sources: the career when the highlight index is 0, otherwise the
// header of a recorded replay. With neither at hand, the mask keeps the values from the start of
// the game.
void Main_ChooseMoneyMask() {
  if (VideoHighlightIndex == 0) {
    if (GameMode == GAMEMODE_CAREER) {
      // Tape is bit 0, letters bit 1 and items bit 2, so tape and items done give 5.
      MoneyMask.mGoalBits = int8_t(Career_GoalDone(LevelIndex, GOAL_TAPE) | Career_GoalDone(LevelIndex, GOAL_LETTERS) << 1 |
                                   Career_GoalDone(LevelIndex, GOAL_ITEMS) << 2);
    } else {
      // Outside career mode the three goals all count as done.
      MoneyMask.mGoalBits = 7;
    }
    ZV_ASSERT(LevelIndex < CAREER_LEVELS, "bad moneymask");
    // A level outside the table reads row 0 instead of memory past its end.
    const int32_t level = LevelIndex >= 0 && LevelIndex < CAREER_LEVELS ? LevelIndex : 0;
    const SkaterProgress* p = Career_GetSkaterProgress(Get_Selected_Skater(0));
    if (p != nullptr) {
      MoneyMask.mProgress = int8_t(p->mScriptFlags[level]);
      std::memcpy(MoneyMask.mMoney, p->mCashIcons[level], sizeof MoneyMask.mMoney);
    }
    uint32_t w[2];
    std::memcpy(w, MoneyMask.mMoney, sizeof w);
    Debug_Printf("Getting video MM from career %lx,%lx\n", static_cast<unsigned long>(w[0]),
                 static_cast<unsigned long>(w[1]));
    return;
  }
  uint32_t w[2];
  const uint8_t* header = GVInfo[0].mHeader;
  // The two count bytes are tested together, so a negative count, as Main_ReadDemo writes it, also
  // passes.
  if (header != nullptr && (header[VIDEO_HEADER_SKATERS] | header[VIDEO_HEADER_SKATERS + 1]) != 0) {
    // The pickups as they were when the replay was recorded.
    GVInfo[0].mMode = VIDEO_MODE_PLAY;
    MoneyMask.mGoalBits = int8_t(header[VIDEO_HEADER_GOALS]);
    MoneyMask.mProgress = int8_t(header[VIDEO_HEADER_SCRIPT_FLAGS]);
    std::memcpy(MoneyMask.mMoney, header + VIDEO_HEADER_MONEY, sizeof MoneyMask.mMoney);
    std::memcpy(w, MoneyMask.mMoney, sizeof w);
    Debug_Printf("Getting video MM from video header %lx,%lx\n", static_cast<unsigned long>(w[0]),
                 static_cast<unsigned long>(w[1]));
    return;
  }
  std::memcpy(w, MoneyMask.mMoney, sizeof w);
  Debug_Printf("Leaving MM as it was for the start of the game, as not loaded replay%lx,%lx\n",
               static_cast<unsigned long>(w[0]), static_cast<unsigned long>(w[1]));
}

int32_t Main_SetReplayMoneyMask() {
  Main_ChooseMoneyMask();
  return 0;
}

// A writable array, not a literal, because Main_LoadDemo changes the letter at index 4. It runs
// from A to J and then starts over.
char DemoName[] = "DemoA.rec";

// Takes the replay in the block buffers into use and returns 0, or -1 when there is no block or
// the check fails. The fields in GVInfo are filled in after the check has passed.
int32_t Main_ReadDemo() {
  const uint8_t* first = GVInfo[0].mBlockStart;
  if (first == nullptr) return -1;
  // This copy is made before the check, so a bad header can leave a positive count here;
  // LaunchGame negates it when the load has failed.
  std::memcpy(GVideoRestart, first, VIDEO_HEADER_SIZE);
  VideoSecondSkater = int8_t(GVideoRestart[VIDEO_HEADER_SKATER2]);
  // Low byte first: bytes 2 and 0 give 2.
  const int16_t skaters = int16_t(GVideoRestart[VIDEO_HEADER_SKATERS] | GVideoRestart[VIDEO_HEADER_SKATERS + 1] << 8);
  ZV_ASSERT(skaters == 1 || skaters == 2, "Bad numskateres in replay %d", int(skaters));
  // Every field is checked before the header is used: a bad one stops the load.
  VideoHeader h1{}, h2{};
  if (Video_CheckBlocks(first, GVInfo[1].mBlockStart, &h1, &h2) != 0) return -1;
  GVInfo[0].mHeader = GVInfo[0].mBlockStart;
  GVInfo[0].mFramesRecorded = h1.mNumFrames;
  std::memcpy(GVInfo[0].mHighlights, h1.mHighlights, sizeof h1.mHighlights);
  if (skaters == 2) {
    GVInfo[1].mHeader = GVInfo[1].mBlockStart;
    GVInfo[1].mFramesRecorded = h2.mNumFrames;
    std::memcpy(GVInfo[1].mHighlights, h2.mHighlights, sizeof h2.mHighlights);
  }
  const int16_t negated = int16_t(-skaters);
  // Written low byte first, as it was read: -2 is 0xFFFE and becomes FE, then FF.
  GVideoRestart[VIDEO_HEADER_SKATERS] = uint8_t(uint16_t(negated));
  GVideoRestart[VIDEO_HEADER_SKATERS + 1] = uint8_t(uint16_t(negated) >> 8);
  ReplaySkaterCount = negated;
  VideoHighlightIndex = -1;
  Video_ScanAnimations();
  return 0;
}

// A replay loaded from the shell goes first, then a demo if demo mode is on; with neither there is
// nothing to load and the result is 0.
int32_t Main_LoadDemo() {
  if (ShellReplayLoaded) return Video_BeginReplay();
  if (!ShellDemoMode) return 0;
  Debug_Printf("Loading demo %s\n", DemoName);
  const bool read = GVInfo[0].mBlockStart != nullptr &&
                    Card_LoadReplayDataFromCD(GVInfo[0].mBlockStart, GVInfo[1].mBlockStart, DemoName) == 0;
  // The letter moves on whether or not the read succeeds.
  DemoName[4] = DemoName[4] >= 'J' ? 'A' : char(DemoName[4] + 1);
  if (!read || Main_ReadDemo() != 0) {
    ZV_ASSERT(0, "Demo load failed");
    // LaunchGame tests for this code after loading and shows the failure message instead of
    // starting the level.
    EndCode = ENDCODE_LOADFAILED;
    return -1;
  }
  return 0;
}

// ---- The game heap, start-up and clean-up ----

namespace {

// The block is carved from the game memory space once and handed out again
// by every later start-up while it is still carved there.
uint8_t* HeapBlockSpace = nullptr;
uint8_t* HeapBlockCarved = nullptr;

// Returns null when the space cannot be set up or free memory is below the heap size; Init_Startup
// then asks for applications to be closed and tries once more.
uint8_t* Main_AllocHeapBlock() {
  if (!GameMem_Init()) return nullptr;
  // The device's free memory decides first, as the allocator's would.
  MEMORYSTATUS status;
  GlobalMemoryStatus(&status);
  if (status.dwAvailPhys < GAME_HEAP_SIZE) return nullptr;
  // Carving zero bytes takes nothing and gives the present top of the space. If that top still
  // lies at or beyond the end of the old block, the block has not been given back and can be used
  // again.
  auto* top = static_cast<uint8_t*>(GameMem_Carve(0, 4));
  bool reuse = HeapBlockCarved && HeapBlockSpace == GameMem_Base() && top >= HeapBlockCarved + GAME_HEAP_SIZE;
  if (!reuse) {
    HeapBlockCarved = static_cast<uint8_t*>(GameMem_Carve(GAME_HEAP_SIZE, 16));
    HeapBlockSpace = GameMem_Base();
  }
  return HeapBlockCarved;
}

}  // namespace

// Only the pointer is dropped. The carved space stays on record, and Main_AllocHeapBlock hands it
// out again at the next start.
void Main_FreeHeapBlock() { GameHeapBlock = nullptr; }

namespace {

// Empties, without deleting anything, the lists whose records live in the
// heap: protected objects and kept particles outlive a clean-up, and what an
// earlier start left there is gone once the heap is laid out anew.
void ForgetHeapLists() {
  for (CBody** list : {&MechList, &CameraList, &BaddyList, &EnvironmentalObjectList, &BackgroundList, &PowerUpList,
                       &SuspendedList})
    *list = nullptr;
  PlayerSkaters[0] = PlayerSkaters[1] = nullptr;
  for (CBit*& head : BitList) head = nullptr;
  LiveBitCount = 0;
  TrickObList = nullptr;
  RailList = nullptr;
  for (TrigCommandPoint*& b : CommandPointHash) b = nullptr;
  CommandPointList = nullptr;
}

}  // namespace

// Splits the block in two, as offsets into the game memory: heap 0 takes the first reserved bytes
// and heap 1 the rest. Asking for more than the block holds gives heap 0 everything and leaves
// heap 1 empty.
void Init_Heap(uint32_t reserved) {
  ZV_ASSERT(GameHeapBlock != nullptr, "No heap block");
  if (GameHeapBlock == nullptr) return;
  if (reserved > GAME_HEAP_SIZE) reserved = GAME_HEAP_SIZE;
  const uint32_t start = GameMem_Offset(GameHeapBlock);
  HEAPBOT[0] = start;
  HEAPTOP[0] = start + reserved;
  HEAPBOT[1] = start + reserved;
  HEAPTOP[1] = start + GAME_HEAP_SIZE;
  Mem_Init();
  // Whatever these counters had counted is gone with the old layout, so they start again from
  // zero.
  ClassLiveBytes = 0;
  BitBytesInUse = 0;
}

void Init_Startup() {
  // The engine modules' start-of-program state.
  M3dColij_StaticInit();
  Utils_StaticInit();
  GameFmv_StaticInit();
  GameHeapBlock = Main_AllocHeapBlock();
  if (GameHeapBlock == nullptr) {
    if (!SHCloseApps(GAME_HEAP_SIZE)) {
      WinCE_Exit(1);
      return;
    }
    GameHeapBlock = Main_AllocHeapBlock();
    if (GameHeapBlock == nullptr) {
      MessageBoxW(nullptr, u"Unable to allocate enough memory to run ZV2. ", u"ZRVN2 PC Error", MB_ICONERROR);
      Win_ResetDisplayMode();
      WinCE_Exit(1);
      return;
    }
  }
  std::memset(GameHeapBlock, 0, GAME_HEAP_SIZE);
  // Buffers kept from an earlier start lived in the heap laid out here anew;
  // kept, the next frames would draw into whatever the new heap puts there.
  DB_Forget();
  // Has to run before the heap is laid out, or the list heads would point into memory that gets
  // handed out for something else.
  ForgetHeapLists();
  M3dRenderState.viewport = &ViewportRects[0];
  Init_Heap(MEM_HEAP0_SIZE);
  if (PadsReady) {
    Pad_ResetAll();
  } else {
    Pad_Init();
    PadsReady = true;
  }
  Rand_Seed(RAND_STARTUP_SEED);
  FileIO_Init();
  M3d_Init();
  D3DModel_InitTables();
  Redbook_Init();
  Roster_BackupFlags();
  Career_Reset();
}

// Clears everything a level loaded and sets the engine modules up afresh. The draw buffers are
// left freed, so DB_Init is needed before drawing, as in Main_Run.
void Init_ResetGame() {
  Init_Cleanup(CLEANUP_HARD);
  DB_Free();
  Spool_Init();
  Flash_Reset();
  SFX_Init();
  Pal_Init(256, 80);
}

void Init_LevelMenus() {
  M3dRenderState.viewport = &ViewportRects[0];
  Front_CreateMenus();
  Video_InitStreams();
  CamPt_Clear();
}

// Clears a level in one of three depths. Objects, rails, trick objects and command points go in
// each; a hard clean-up also drops regions, triggers, streams, sound bank, menus and palettes, and
// a restart clears the environments.
void Init_Cleanup(int32_t mode) {
  M3dRenderState.viewport = &ViewportRects[0];
  ViewportRects[0].lens = 256;
  SfxFlag = 0;
  SFX_StopAll();
  GameFmv_Stop();
  Redbook_Stop();
  // Goes before the region clearing below, because objects refer to models held there.
  Init_DeleteLevelObjects();
  Rail_DeleteAll();
  TrickOb_DeleteAll();
  Trig_FreeCommandPoints();
  CamPt_Reset();
  if (mode == CLEANUP_HARD) {
    Debug_Printf("\nDOING A HARD CLEANUP in Init_Cleanup\n");
    // Before the regions go: each build shares its textures with them.
    for (CustomSkater*& c : PlayerCustomSkaters) {
      if (c != nullptr) Create_FreeSkater(c);
      c = nullptr;
    }
    Spool_ClearAll();
    Trig_Free();
    Video_FreeStreams();
    SFX_StopAllAndCloseBank();
    Front_DeleteMenus();
    Pal_Shutdown();
  } else if (mode == CLEANUP_RESTART) {
    Spool_ClearEnviros();
  }
  Utils_SeedRand(UTILS_LEVEL_SEED);
  Trig_ClearRestarts();
  Flash_Reset();
  GameFrameCount = 0;
  Pad_ResetAll();
  SuspendDistance = SUSPEND_DISTANCE_DEFAULT;
  WaterHeight[0] = WaterHeight[1] = WATER_NONE;
}

void Init_DeleteUnprotected(CBody** list) {
  CBody* o = *list;
  while (o) {
    // Read before the delete, since the object and its link are gone afterwards.
    CBody* next = static_cast<CBody*>(o->mNext);
    // Protected objects stay linked and alive; Init_DeleteLevelObjects reports a list that still
    // holds one.
    if (!(o->mFlags & BODY_PROTECTED)) {
      if (o->mNext) o->mNext->mPrev = o->mPrev;
      if (o->mPrev) o->mPrev->mNext = o->mNext;
      if (*list == o) *list = next;
      // The neighbours are already joined up, so the object goes into its destructor without links
      // into the list.
      o->mNext = o->mPrev = nullptr;
      o->mFlags &= uint16_t(~BODY_SUSPENDED);
      delete o;
    }
    o = next;
  }
}

void Init_DeleteLevelObjects() {
  struct Named {
    CBody** list;
    const char* report;
  };
  const Named lists[] = {{&MechList, "Leftover protected members of MechList"},
                         {&CameraList, "Leftover protected members of CameraList"},
                         {&BaddyList, "Leftover protected members of BaddyList"},
                         {&EnvironmentalObjectList, "Leftover protected members of EnvironmentalObjectList"},
                         {&BackgroundList, "Leftover protected members of BackgroundList"},
                         {&PowerUpList, "Leftover protected members of PowerUpList"},
                         {&SuspendedList, "Leftover protected members of SuspendedList"}};
  // All lists are emptied before any is checked, so a report does not stop later lists from being
  // cleared. The second array changes just the order of the reports.
  for (const Named& n : lists) Init_DeleteUnprotected(n.list);
  const Named order[] = {lists[0], lists[1], lists[2], lists[4], lists[3], lists[5], lists[6]};
  for (const Named& n : order)
    if (*n.list != nullptr) ZV_ASSERT(0, "%s", n.report);
  // The skaters may have gone with the lists, and code that tests these pointers must find null.
  PlayerSkaters[0] = PlayerSkaters[1] = nullptr;
  Bit_DeleteTransient();
  Mess_DeleteAll();
}

void Init_Shutdown() {
  Spool_Sync();
  Init_Cleanup(CLEANUP_HARD);
  DB_Free();
  FileIO_Close();
  // Comes last because the steps above still release memory inside the heap.
  Main_FreeHeapBlock();
}

void Main_EmptyHookA() {}

void Main_EmptyHookB() {}
