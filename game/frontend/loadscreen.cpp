/*
 * Puts a picture with rules, or the career checklist, on the screen before a level loads and holds
 * the loaded level behind a play-or-back wait afterwards. LoadScreen_ShowForMode picks bitmap,
 * page and prompts from the game's globals and starts the progress record;
 * LoadScreen_ShowChecklist runs the wait later on what was left in LoadScreen. Sprites, prompts
 * and captions stay there across the load. The caption fonts do not: LoadScreen_Show unloads those
 * it loaded before it returns, and the wait loads them again. Both exits of the wait, and
 * LoadScreen_Release, delete the sprites and clear the checklist and caption fields.
 */
#include "game/frontend/loadscreen.h"

#include <cstdio>
#include <cstring>

#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/engine/utils.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/font.h"
#include "game/frontend/front.h"
#include "game/frontend/menupc.h"
#include "game/frontend/screentools.h"
#include "game/skater/goals.h"
#include "game/skater/roster.h"
#include "game/skater/skaterdata.h"
#include "game/skater/video.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/d3dsprite.h"
#include "pc/debug.h"
#include "pc/wingl.h"

// Owns the sprites and prompts its pointers name; the captions and the bitmap name are borrowed
// and are not freed here.
LoadScreenState LoadScreen;

namespace {

constexpr char FONT_A[] = "q7font1.fnt";
constexpr char FONT_B[] = "q7skata1.fnt";
constexpr char GOAL_FONT[] = "q7goal.fnt";
constexpr int32_t PROMPT_Y = 220;
// 260 lies below the 240 lines of the virtual screen, so a parked prompt is out of sight.
constexpr int32_t PROMPT_PARKED_Y = 240 + 20;
constexpr int32_t BAR_Y = 210, BAR_WIDTH = 200, BAR_HEIGHT = 3;

// The single empty string is both first line and terminator. PrintCaptions returns on it before it
// looks at a second element, which this array does not have.
const char* const PageNone[] = {""};
// An empty string ends a page, so a blank row inside one has to be a space. Eight lines reach down
// to y 180 in PrintCaptions, which keeps them above the bar at 210.
const char* const PageParkEditor[] = {"- Park Editor -",
                                      " ",
                                      "Editor Controls:",
                                      "- Press the record button to access the menu.",
                                      "- Use the contact button to rotate pieces. ",
                                      "- To rotate the map, use the calendar button.",
                                      "- The mail button will change your camera view.",
                                      "- Press the enter button to place pieces.",
                                      ""};
const char* const PageTestPlay[] = {"- Test Play -",
                                    " ",
                                    "Layout Tips:",
                                    "- Use risers to raise the floor, then",
                                    "  place other pieces on top of them.",
                                    "- Link two objects with the gap tool",
                                    "  to add a gap bonus to your level.",
                                    ""};
const char* const PageFreeSkate[] = {"- Free Skate -", " ", "Rules:", "- No time limit.",
                                     "- Practice your tricks and lines.", "- Look for gaps and secret areas.", ""};
const char* const PageSingleSession[] = {"- Single Session -",
                                         " ",
                                         "Rules:",
                                         "- Skate your best 2 minute run.",
                                         "- Mix up your tricks for higher scores.",
                                         "- Skate switch for additional points.",
                                         ""};
const char* const PageTrickAttack[] = {"- Trick Attack -",
                                       " ",
                                       "Rules:",
                                       "- A head to head battle for high score.",
                                       "- Use manuals for big combos.",
                                       "- Run into your opponent to knock",
                                       "  him to the ground.",
                                       ""};
const char* const PageHorse[] = {"- HORSE -",
                                 " ",
                                 "Rules:",
                                 "- You have 10 seconds to make a trick.",
                                 "- Opponent must match or beat the trick.",
                                 "- Score lower or bail and get a letter.",
                                 "- Get all letters first and you lose!",
                                 ""};
const char* const PageGraffiti[] = {"- Graffiti -",
                                    " ",
                                    "Rules:",
                                    "- Player 1 is blue, Player 2 is red.",
                                    "- Bust a big trick to tag an obstacle.",
                                    "- Steal objects back with a better trick.",
                                    "- Whoever tags the most objects, wins!",
                                    ""};
const char* const PageTag[] = {"- Tag -",
                               "Rules:",
                               "- One player's 'it', the other runs away.",
                               "- When 'it', your timer counts down.",
                               "- Bust big tricks to slow your opponent.",
                               "- A pre-battle decides who's 'it' first.",
                               "- If you're 'it' and your time runs out,",
                               "  you lose!",
                               ""};
const char* const PageContest[] = {"Contest", ""};

// Indexed by the LOADPAGE_ values, so the order here must follow that enum. A new page needs its
// entry at the same place: a missing one at the end still compiles and leaves a null pointer,
// which LoadScreen_Page would hand out.
const char* const* const Pages[LOADPAGE_COUNT] = {PageNone,      PageParkEditor,  PageTestPlay,
                                                   PageFreeSkate, PageSingleSession, PageTrickAttack,
                                                   PageHorse,     PageGraffiti,    PageTag,
                                                   PageContest};

void (*WaitHook)(int32_t frame) = nullptr;

// Copies of the loaded fonts, set up as the screen draws them; valid only
// while the fonts are loaded.
Font FontA, FontB, GoalFont;
// The prompts' captions are blank: any font does.
Font PromptFont;

// Loads a font unless it is loaded; true when this call loaded it.
bool LoadFont(const char* name, Font* copy) {
  // Tested before loading, because the answer decides who unloads the font. A font that was
  // already there is fetched and stays with whoever loaded it.
  const bool loadedHere = Font_IsLoaded(name) == 0;
  Font* font = loadedHere ? Font_Load(name) : Font_Get(name);
  *copy = font ? *font : Font();
  // A failed load returns false too, so nothing is unloaded for it. The copy is then an empty
  // Font, and the print functions skip it by its null mGlyphs.
  return loadedHere && font != nullptr;
}

void LoadCaptionFonts() {
  // The flag is raised here but not lowered. A second call before UnloadFonts finds the font
  // loaded and gets false, and clearing the flag then would lose the duty to unload it.
  if (LoadFont(FONT_A, &FontA)) LoadScreen.loadedFontA = 1;
  // The settings go to the copy, so other users of the same loaded font keep their own
  // justification, colour and scale.
  FontA.mHJustify = FONT_JUSTIFY_CENTRE;
  FontA.mVJustify = FONT_VJUSTIFY_TOP;
  FontA.mSpacing = 3;
  FontA.SetColour(128, 128, 150);
  FontA.mScale = 2048;
  if (LoadFont(FONT_B, &FontB)) LoadScreen.loadedFontB = 1;
  FontB.mHJustify = FONT_JUSTIFY_LEFT;
  FontB.mVJustify = FONT_VJUSTIFY_TOP;
  FontB.mSpacing = 3;
  FontB.SetColour(175, 175, 175);
  FontB.mScale = 2176;
}

// Sets no horizontal justification: PrintJustified chooses it for each string, as one checklist
// row uses both left and right.
void LoadChecklistFont() {
  if (LoadFont(GOAL_FONT, &GoalFont)) LoadScreen.loadedGoalFont = 1;
  GoalFont.mVJustify = FONT_VJUSTIFY_BASELINE;
  GoalFont.SetColour(128, 128, 128);
  GoalFont.mSpacing = 0;
  GoalFont.mScale = 2048;
  GoalFont.SetMapping(2);
}

void UnloadFonts() {
  // The copies share the glyphs that go now.
  FontA = FontB = GoalFont = Font();
  if (LoadScreen.loadedFontA) Font_Unload(FONT_A);
  if (LoadScreen.loadedFontB) Font_Unload(FONT_B);
  if (LoadScreen.loadedGoalFont) Font_Unload(GOAL_FONT);
  // With the flags down a second call unloads nothing. That happens when LoadScreen_Release
  // follows LoadScreen_Show, which has already unloaded its fonts.
  LoadScreen.loadedFontA = LoadScreen.loadedFontB = LoadScreen.loadedGoalFont = 0;
}

// The first line is the centred heading at y 60. The rest start 30 lower and step by 15, so the
// second line is at 90 and the third at 105. y advances even when a font is missing, which leaves
// the other font's rows in place.
void PrintCaptions() {
  const char* const* line = LoadScreen.captions;
  if (line == nullptr || line[0] == nullptr || line[0][0] == '\0') return;
  int32_t y = 60;
  if (FontA.mGlyphs) FontA.Print(256, y, line[0], 0);
  y += 30;
  for (++line; *line != nullptr && (*line)[0] != '\0'; ++line) {
    if (FontB.mGlyphs) FontB.Print(26, y, *line, 0);
    y += 15;
  }
}

void PrintJustified(uint32_t justify, int32_t x, int32_t y, const char* text) {
  if (GoalFont.mGlyphs == nullptr) return;
  // Works on a copy so that the justification of one string does not stick to GoalFont.
  Font f = GoalFont;
  f.mHJustify = justify;
  f.Print(x, y, text, 0);
}

void PrintChecklist() {
  // An index outside the table gives no row, and the checklist is then left out while the rest of
  // the screen is still drawn.
  const LevelTableRow* level = LevelIndex >= 0 && LevelIndex < NUM_LEVELS ? &LevelTable[LevelIndex] : nullptr;
  if (level == nullptr) return;
  char line[LEVEL_NAME_SIZE + 16];
  // The precision from strnlen bounds the read when a name fills its array without a terminator.
  // The 16 spare bytes of the buffer cover " Checklist" and the final zero, 11 bytes in all.
  std::snprintf(line, sizeof line, "%.*s Checklist", int(strnlen(level->mName, sizeof level->mName)), level->mName);
  PrintJustified(FONT_JUSTIFY_CENTRE, 256, 45, line);
  for (int32_t n = 0; n < LEVEL_GOALS; n++) {
    const GoalRecord& g = level->mGoals[n];
    // Rows are 16 apart: goal 3 has its text at 108. The tick is drawn at 98, ten higher, because
    // the text's y is its baseline.
    const int32_t y = 60 + 16 * n;
    if (LoadScreen.tick && Career_HasGoal(n)) LoadScreen.tick->Draw(115, 50 + 16 * n, 0);
    const char* text = g.mChecklistText ? g.mChecklistText : g.mText;
    PrintJustified(FONT_JUSTIFY_LEFT, 130, y, text ? text : "");
    // Reuses the heading's buffer, which has been printed by now.
    std::snprintf(line, sizeof line, "$%d", int(g.mCash));
    PrintJustified(FONT_JUSTIFY_RIGHT, 422, y, line);
  }
}

// A full-screen sprite goes to the table's back entry by itself.
void DrawBackground() {
  if (LoadScreen.background && pDoubleBuffer->orderingTable) LoadScreen.background->Draw(pDoubleBuffer->orderingTable, 0, 0);
}

// Clears the pointers after deleting: the wait tests them before each use, and teardown can run
// twice for one screen.
void DeletePrompts() {
  delete LoadScreen.play;
  delete LoadScreen.back;
  LoadScreen.play = LoadScreen.back = nullptr;
}

void DeleteScreen() {
  DeletePrompts();
  delete LoadScreen.background;
  LoadScreen.background = nullptr;
  delete LoadScreen.tick;
  LoadScreen.tick = nullptr;
}

void Play(int32_t sound) { SFX_Play(sound, 8192, 0); }

// Joins two bytes, low byte first, into a signed count: 1 and 0 give 1, and two bytes of 0xFF give
// -1. Zero means no replay to both callers.
int16_t ReplaySkaters() {
  return int16_t(GVideoRestart[VIDEO_HEADER_SKATERS] | GVideoRestart[VIDEO_HEADER_SKATERS + 1] << 8);
}

// Looks at both pads whatever the player count, unlike the press test in the wait, so that neither
// button is still down when play begins.
bool ConfirmHeld() {
  return PadRecords[0].buttons[PAD_CROSS].held || PadRecords[1].buttons[PAD_CROSS].held;
}

// The two arrays are parallel and fixed at three entries by their types. Null means the level has
// no bitmap of its own.
const char* LevelBitmap(int32_t level, const int32_t (&levels)[3], const char* const (&bitmaps)[3]) {
  for (int32_t i = 0; i < 3; i++)
    if (levels[i] == level) return bitmaps[i];
  return nullptr;
}

}  // namespace

const char* const* LoadScreen_Page(int32_t page) {
  return page >= 0 && page < LOADPAGE_COUNT ? Pages[page] : Pages[LOADPAGE_NONE];
}

void LoadScreen_SetWaitHook(void (*hook)(int32_t frame)) { WaitHook = hook; }

// ---- The progress record ----

void LoadScreen_InitProgress(int32_t seconds, int32_t y, int32_t width, int32_t height) {
  // The duration is kept in ticks at 60 a second, so 13 seconds become 780; zero or negative
  // seconds give 0. The bar is centred on x 256: a width of 200 starts it at 156.
  LoadScreenProgressRecord& r = LoadScreenProgress;
  r.startTick = TickCounters.total.load(std::memory_order_relaxed);
  r.progress = 0;
  r.lastProgress = 0;
  r.expectedDuration = seconds > 0 ? uint32_t(seconds) * 60u : 0u;
  r.barX = 256 - width / 2;
  r.barY = y;
  r.barWidth = width;
  r.barHeight = height;
  r.active = 1;
}

void LoadScreen_Tick(int32_t extend) {
  LoadScreenProgressRecord& r = LoadScreenProgress;
  // Has to run first, so that the difference from lastProgress covers the time since the previous
  // tick. With extend, progress going from 100 to 105 adds 5 - 2 = 3 to the expected duration.
  LoadScreen_UpdateProgress();
  // The duration stays above the progress: it grew by more than one tick.
  if (extend && r.progress > r.lastProgress) r.expectedDuration += r.progress - r.lastProgress - 2;
  // Stored with or without extend, so a later extending call counts just the latest step and not
  // the whole time since the last extension.
  r.lastProgress = r.progress;
}

// ---- Showing the screen ----

void LoadScreen_CreatePrompts(int32_t promptMode) {
  // The pointers are overwritten below, so prompts from an earlier screen must be deleted first.
  // It also leaves null for a prompt the new mode does not have.
  DeletePrompts();
  LoadScreen.promptMode = uint8_t(promptMode);
  const bool play = promptMode == LOADPROMPT_BOTH || promptMode == LOADPROMPT_PLAY;
  const bool back = promptMode == LOADPROMPT_BOTH || promptMode == LOADPROMPT_BACK;
  // A lone prompt sits at 234 and a pair at 164 and 306. The same x is passed for both positions
  // of a prompt, so it moves straight up and down.
  const int32_t playX = promptMode == LOADPROMPT_BOTH ? 164 : 234;
  const int32_t backX = promptMode == LOADPROMPT_BOTH ? 306 : 234;
  if (play)
    LoadScreen.play = new PromptScreenElement("QevPlay.bmp", " ", &PromptFont, playX, PROMPT_Y, playX, PROMPT_PARKED_Y);
  if (back)
    LoadScreen.back = new PromptScreenElement("QevBack.bmp", " ", &PromptFont, backX, PROMPT_Y, backX, PROMPT_PARKED_Y);
}

void LoadScreen_SetChecklist(D3DSprite* background, Sprite2* tick, const char* bitmapName) {
  // Takes over both sprites. The comparison lets a caller pass the sprite already held without
  // having it deleted under it.
  if (LoadScreen.background != background) delete LoadScreen.background;
  if (LoadScreen.tick != tick) delete LoadScreen.tick;
  LoadScreen.background = background;
  LoadScreen.tick = tick;
  // The wait prints the checklist instead of captions in this mode. Prompts are not touched:
  // whoever calls this makes them with LoadScreen_CreatePrompts.
  LoadScreen.captions = nullptr;
  LoadScreen.checklistMode = 1;
  LoadScreen.bitmapName = bitmapName;
}

void LoadScreen_Show(const char* bitmap, const char* const* captions, int32_t promptMode) {
  LoadScreen.checklistMode = 0;
  LoadScreen.captions = captions;
  LoadScreen.bitmapName = bitmap;
  // Must come before the two frames are drawn, since PrintCaptions skips a font whose copy is
  // empty.
  LoadCaptionFonts();
  // What an earlier screen left without its wait.
  delete LoadScreen.background;
  LoadScreen.background = nullptr;
  delete LoadScreen.tick;
  LoadScreen.tick = nullptr;
  int32_t size = 0;
  // A null bitmap name or a file that does not load leaves the background null, and the captions
  // and prompts are still set up. With a device the loaded block goes to the new sprite; without
  // one it is freed here.
  auto* image = bitmap ? static_cast<uint8_t*>(FileIO_OpenLoad(bitmap, 1, &size)) : nullptr;
  if (image && D3DDevice) LoadScreen.background = new D3DSprite(image, bitmap, 1, static_cast<uint32_t>(size));
  else if (image) Mem_Free(image);
  LoadScreen_CreatePrompts(promptMode);
  // The swap comes before the current ordering table is fetched, and both before the printing, so
  // that captions and background land in the table this frame draws. The prompts are made but not
  // drawn here; they first appear in the wait.
  for (int32_t frame = 0; frame < 2; frame++) {
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    DB_Swap();
    Main_GetCurrentOT();
    PrintCaptions();
    DrawBackground();
    Utils_VSync(1);
    DB_Draw();
  }
  // The load that follows does not need the fonts. LoadScreen.captions stays set so that the wait
  // can print the same page again.
  UnloadFonts();
}

// The order of the tests is the priority: park editor, replay or demo, ordinary career level, test
// play, career competition, then the page of the game mode. Each branch starts the progress record
// after its screen is drawn, so drawing time does not count as load time.
void LoadScreen_ShowForMode(int32_t promptMode) {
  // Stored up front for the branches that do not reach LoadScreen_Show, which would otherwise
  // leave the mode of an earlier screen for the wait.
  LoadScreen.promptMode = uint8_t(promptMode);
  LoadAborted = 0;
  if (GameMode == GAMEMODE_CAREER) Debug_Printf("\tLoading Game: Career Mode\r\n");
  else if (GameMode == GAMEMODE_PRACTICE) Debug_Printf("\tLoading Game: Free Mode\r\n");
  else if (GameMode == GAMEMODE_SINGLE) Debug_Printf("\tLoading Game: Single Session Mode\r\n");
  else if (GameMode > GAMEMODE_SINGLE) Debug_Printf("\tLoading Game: Multiplayer Mode\r\n");

  // Play alone is offered here whatever the caller asked for, and the wait ignores back in that
  // mode.
  if (ParkEditorLoading) {
    LoadScreen_Show("loadingg.bmp", LoadScreen_Page(LOADPAGE_PARK_EDITOR), LOADPROMPT_PLAY);
    LoadScreen_InitProgress(10, BAR_Y, BAR_WIDTH, BAR_HEIGHT);
    return;
  }
  const int16_t replaySkaters = ReplaySkaters();
  if (AttractDemoActive || replaySkaters != 0) {
    LoadScreen_Show("loadingt.bmp", LoadScreen_Page(LOADPAGE_NONE), LOADPROMPT_BOTH);
    // A count of 1 or -1 expects 12 seconds and other counts 17. A demo whose count is 0 also gets
    // 17.
    LoadScreen_InitProgress(replaySkaters == 1 || replaySkaters == -1 ? 12 : 17, BAR_Y, BAR_WIDTH, BAR_HEIGHT);
    return;
  }
  const bool competition = Level_IsCompetition(LevelIndex) != 0;
  if (GameMode == GAMEMODE_CAREER && !competition) {
    // Levels 8 and 9 show a fixed picture in place of a checklist. For the others ShellPlayAgain
    // overrides the caller's mode with play alone, which matches the wait ignoring back while it
    // is set.
    if (LevelIndex == 8) LoadScreen_Show("q7bgd12.bmp", LoadScreen_Page(LOADPAGE_NONE), LOADPROMPT_BOTH);
    else if (LevelIndex == 9) LoadScreen_Show("q7bgd11.bmp", LoadScreen_Page(LOADPAGE_NONE), LOADPROMPT_BOTH);
    else Career_ShowChecklist(ShellPlayAgain ? LOADPROMPT_PLAY : promptMode);
    LoadScreen_InitProgress(13, BAR_Y, BAR_WIDTH, BAR_HEIGHT);
    return;
  }
  if (TestPlayActive) {
    LoadScreen_Show("loadingg.bmp", LoadScreen_Page(LOADPAGE_TEST_PLAY), promptMode);
    LoadScreen_InitProgress(16, BAR_Y, BAR_WIDTH, BAR_HEIGHT);
    return;
  }
  // Ordinary career levels have returned above, so a career game that gets here is at a
  // competition.
  if (GameMode == GAMEMODE_CAREER) {
    static const int32_t levels[3] = {2, 5, 7};
    static const char* const bitmaps[3] = {"q7bgd7.bmp", "q7bgd8.bmp", "q7bgd9.bmp"};
    // Level 5, for example, shows q7bgd8.bmp. A level outside the three draws no new screen, but
    // its progress still starts below.
    if (const char* bitmap = LevelBitmap(LevelIndex, levels, bitmaps))
      LoadScreen_Show(bitmap, LoadScreen_Page(LOADPAGE_NONE), promptMode);
    LoadScreen_InitProgress(13, BAR_Y, BAR_WIDTH, BAR_HEIGHT);
    return;
  }
  // Stays -1 for a mode without a page, which selects the plain bitmap below.
  int32_t page = -1;
  switch (GameMode) {
    case GAMEMODE_PRACTICE:
    case GAMEMODE_SKATE: page = LOADPAGE_FREE_SKATE; break;
    case GAMEMODE_SINGLE: page = LOADPAGE_SINGLE_SESSION; break;
    case GAMEMODE_TRICK: page = LOADPAGE_TRICK_ATTACK; break;
    case GAMEMODE_HORSE: page = LOADPAGE_HORSE; break;
    case GAMEMODE_GRAFFITI: page = LOADPAGE_GRAFFITI; break;
    case GAMEMODE_TAG: page = LOADPAGE_TAG; break;
    case GAMEMODE_CONTEST: page = LOADPAGE_CONTEST; break;
    default: break;
  }
  if (page >= 0) {
    // Modes with a page offer both prompts, replacing the promptMode that was passed in.
    LoadScreen_Show("loadingg.bmp", LoadScreen_Page(page), LOADPROMPT_BOTH);
  } else {
    // This path bypasses LoadScreen_Show, so the fields it would set are set by hand. Without the
    // null, the wait would print the captions of an earlier screen.
    LoadScreen.bitmapName = "loadingg.bmp";
    LoadScreen.captions = nullptr;
    Front_ShowBitmapScreen("loadingg.bmp");
  }
  LoadScreen_InitProgress(GeneratedParkLevel ? 17 : 13, BAR_Y, BAR_WIDTH, BAR_HEIGHT);
}

void LoadScreen_Release() {
  DeleteScreen();
  UnloadFonts();
  LoadScreen.checklistMode = 0;
  LoadScreen.captions = nullptr;
}

// ---- The wait ----

void LoadScreen_ShowChecklist() {
  // Marks the wait for the host. Play ends with HOSTSCREEN_INLEVEL and back with 0.
  HostScreenId = HOSTSCREEN_LOADING;
  if (LoadScreen.checklistMode) LoadChecklistFont();
  else LoadCaptionFonts();
  LoadScreen_StopProgress();
  // A replay plays at once; so does a launch of the whole-program tests,
  // which run no screen.
  bool play = ReplaySkaters() != 0 || Front_LaunchIsSet();
  if (!play) {
    MenuPc_ResetStylus();
    // With play as the sole choice, or when playing again, Front_CheckQuit is told to ignore back.
    // Taken once, so it holds for the whole wait.
    const bool backIgnored = LoadScreen.promptMode == LOADPROMPT_PLAY || ShellPlayAgain != 0;
    for (int32_t frame = 0;; frame++) {
      Win_Poll();
      Frame_PollTicks();
      D3DTimer_UpdateFrameRate();
      // The program is ending (a closed window or a frame limit): as back.
      if (FE_CountFrame()) {
        // Leaves play false, so the back path below does the cleanup. This flag was cleared when
        // the screen was chosen.
        LoadAborted = 1;
        break;
      }
      // Sets up this frame's ordering table before anything is drawn into it. The background can
      // come last because its sprite goes to the back entry of the table.
      DB_Swap();
      Main_GetCurrentOT();
      if (LoadScreen.checklistMode) PrintChecklist();
      else PrintCaptions();
      if (LoadScreen.play) LoadScreen.play->Draw(0, 0);
      if (LoadScreen.back) LoadScreen.back->Draw(0, 0);
      DrawBackground();
      Utils_VSync(1);
      DB_Draw();
      if (WaitHook) WaitHook(frame);
      Pad_ReadAll();
      // A tap on a prompt becomes its button on the next read; a tap
      // anywhere else does nothing (only the back prompt backs out).
      if (LoadScreen.play) LoadScreen.play->Update();
      if (LoadScreen.back) LoadScreen.back->Update();
      Pad_ReadAll();
      DB_Flip();
      // Confirm is ignored when back is the only prompt. The second pad counts only in a
      // two-player game.
      if (LoadScreen.promptMode != LOADPROMPT_BACK &&
          (PadRecords[0].buttons[PAD_CROSS].pressed || (PlayerCount == 2 && PadRecords[1].buttons[PAD_CROSS].pressed))) {
        Play(180);
        play = true;
        break;
      }
      // Leaves with play still false, which is how the code after the loop knows the player backed
      // out.
      if (Front_CheckQuit(backIgnored ? 1 : 0)) break;
      Utils_VSync(1);
      // Drops this frame's presses so that the next pass does not act on them again.
      for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
    }
  }
  if (play) {
    // Waits for the button to come up so that the confirming press does not carry over into the
    // level. The window and the pads must be polled inside, or the release would not be seen, and
    // the second condition keeps a closing program from hanging here.
    while (ConfirmHeld() && !FE_ProgramEnding()) {
      Win_Poll();
      Pad_ReadAll();
    }
    for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
    // Turns off the stylus layer that MenuPc_ResetStylus switched on for the wait.
    MENUPC_Close();
    DeleteScreen();
    UnloadFonts();
    LoadScreen.checklistMode = 0;
    LoadScreen.captions = nullptr;
    Utils_StartScreenFlash(52, 2);
    HostScreenId = HOSTSCREEN_INLEVEL;
    return;
  }
  Play(176);
  // Back, and a program that is ending, come here. The colour is set to black and applied at once,
  // before the background sprite goes.
  BackgroundColour = 0;
  DB_ApplyBackColour();
  DeleteScreen();
  UnloadFonts();
  LoadScreen.checklistMode = 0;
  LoadScreen.captions = nullptr;
  HostScreenId = 0;
}
