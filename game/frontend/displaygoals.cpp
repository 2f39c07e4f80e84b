/*
 * Updates and draws the in-level front-end screens: goals, statistics, high scores, unlock
 * notices, time limit, sound levels and the HORSE turns. DisplayGoals_Update and DisplayGoals_Draw
 * pick the function for the current state and return false for a state they do not handle. Timed
 * screens measure from StateStart, which their update resets when GStateEntered is set, so the
 * update should come before the first draw. Front_CheckUnlocks remembers where to go next and
 * opens a due notice; level and cheat notices ask again when left, until none is due. The HORSE
 * screens share HorseState, which changes only when an attempt is confirmed or the game is reset.
 */
#include "game/frontend/displaygoals.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/engine/music.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/engine/utils.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/Menu.h"
#include "game/frontend/create_ui.h"
#include "game/frontend/front.h"
#include "game/frontend/menupc.h"
#include "game/frontend/message.h"
#include "game/frontend/settings.h"
#include "game/frontend/uitext.h"
#include "game/skater/career.h"
#include "game/skater/cheats.h"
#include "game/skater/competition.h"
#include "game/skater/goals.h"
#include "game/skater/mech.h"
#include "game/skater/panel.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/skater/tag.h"
#include "game/skater/texteffect.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/D3dTimer.h"
#include "pc/debug.h"

// Row of the current level's table that the last run earned, or -1. The statistics screen goes on
// to the initials screen only when it is 0 or more.
int32_t HighScoreEntryIndex = -1;
int32_t HighScoreCursor = 0;
int32_t HighScorePop = 0;
uint32_t UnlockReturnState = 0;
// Current x of each sliding row: index 0 holds the left column, index 1 the right one.
int32_t RowSlide[2][8] = {};
HorseStateRecord HorseState = {};
// The judged copy that the statistics page draws from, so the letters can show the outcome before
// the player confirms it.
HorseStateRecord HorseShadow = {};
int32_t HorseTurnActive = 1;
int32_t HorseWordChanged[2] = {0, 0};
int32_t HorseMessageDone = 0;
// Updates left until the HORSE statistics page confirms itself; 0 means no automatic confirm.
int32_t HorseMessageCountdown = 0;
int32_t HorseEffectFlag = 0;
// Index 0 is sound effects, index 1 music, both on the 0 to 10 scale the player sees. The stored
// scale runs to 12.
int32_t SoundLevelShown[2] = {0, 0};

namespace {

// The tick counter is unsigned and callers cast the difference from StateStart to signed, so
// elapsed time stays right when the counter wraps.
uint32_t Now() { return TickCounters.total.load(std::memory_order_relaxed); }

// When the state was entered; lines are revealed from it.
uint32_t StateStart = 0;
// The level a level notice shows.
int32_t NoticeLevel = 0;
// The goals screen: the count-up sound and the sound of the last row.
SoundHandle CountUpVoice = 0;
bool CountUpPlaying = false;
bool GoalSoundPlayed = false;
// Marks rows whose appearance sound has played, so that each earned row sounds once per visit.
uint8_t GoalRowSeen[LEVEL_GOALS] = {};
int32_t GoalFrames = 0;
// The notice of state 52: the cheat and whether it is the first.
int32_t NoticeCheat = 0;
bool NoticeFirstCheat = false;
// The sound-levels rows' texts, rebuilt every frame.
char SoundRows[3][40] = {"SFX", "TEMP", "TRACK"};

const LevelTableRow* Level() { return LevelIndex >= 0 && LevelIndex < NUM_LEVELS ? &LevelTable[LevelIndex] : nullptr; }

CVesk* Player() { return PlayerSkaters[0]; }

// Falls back to the skater selected in the front end when no player skater exists.
int32_t CurrentRoster() {
  const CVesk* s = Player();
  return s ? s->mSkaterIndex : Get_Selected_Skater(0);
}

SkaterProgress* Progress() { return Career_GetSkaterProgress(CurrentRoster()); }

// The frame's menu buttons: confirm (or back) leaves a screen.
bool Confirm() { return FrontInput.confirm != 0; }
bool Leave() { return FrontInput.confirm || FrontInput.back; }

void SetState(int32_t state) { Front_SetGState(state, __LINE__); }

// Line k of a revealing screen: whether it shows, and its pop-in scale.
bool LineShown(int32_t k, int32_t base, int32_t* scale) {
  const int32_t since = static_cast<int32_t>(Now() - StateStart) - 20 * k;
  if (since <= 0) return false;
  *scale = base + Utils_TriangleRamp(since, 20, 40);
  return true;
}

void DrawLine(int32_t k, int32_t x, int32_t y, const char* text, int32_t base = 256) {
  int32_t scale = 0;
  if (!LineShown(k, base, &scale)) return;
  Mess_SetScale(scale);
  Mess_DrawString(x, y, text, 0);
}

// Confirm before every line shows moves the start back so all show.
bool AllLinesShown(int32_t lines) {
  // Five lines count as shown after more than 100 ticks. A confirm moves the start 101 ticks back
  // and is consumed together with back; this call still returns false, so the prompt appears on a
  // later draw.
  const int32_t since = static_cast<int32_t>(Now() - StateStart);
  if (since > 20 * lines) return true;
  if (Confirm()) {
    StateStart = Now() - static_cast<uint32_t>(20 * lines + 1);
    FrontInput.confirm = 0;
    FrontInput.back = 0;
  }
  return false;
}

void Colour(int32_t r, int32_t g, int32_t b) { Mess_SetColour(r, g, b); }

// "$%d" of an amount.
void Dollars(char* out, size_t size, int32_t amount) { std::snprintf(out, size, "$%d", amount); }

// ---- Level goals (state 11) ----

void GoalsEnter() {
  StateStart = Now();
  // Drops a cross press still pending from the previous screen.
  PadRecords[0].buttons[PAD_CROSS].pressed = 0;
  CountUpPlaying = false;
  GoalSoundPlayed = false;
  GoalFrames = 0;
  std::memset(GoalRowSeen, 0, sizeof GoalRowSeen);
}

// The goals screen's rows at this tick: the shown amount of each goal row
// and the total; also drives the count-up sounds when `sounds` is set.
int32_t GoalsTotal(int32_t shown[LEVEL_GOALS], bool sounds) {
  const LevelTableRow* row = Level();
  const SkaterProgress* p = Progress();
  // Counting begins from the career total and takes off what this run's earned goals have not
  // shown yet, so it climbs to mTotalCash as the rows finish.
  int32_t total = p ? p->mTotalCash : 0;
  const int32_t since = static_cast<int32_t>(Now() - StateStart);
  bool counting = false, allDone = true;
  for (int32_t i = 0; i < LEVEL_GOALS; i++) {
    const int32_t reward = row ? row->mGoals[i].mCash : 0;
    // Row i waits until tick 20 * (i + 1) and then counts for 120 ticks. For row 0 with a reward
    // of 600, tick 80 gives d = -60, so 300 is shown and 300 is still held back from the total.
    const int32_t d = 20 * (i + 1) - since;
    shown[i] = reward;
    // A goal not earned in this run keeps its full reward in shown and leaves the total alone.
    if (!Career_GotGoalThisRun(i)) continue;
    if (d >= 0) {
      total -= reward;
      shown[i] = 0;
      allDone = false;
    } else if (d > -120) {
      const int32_t part = reward * (-d) / 120;
      total -= reward - part;
      shown[i] = part;
      counting = true;
      allDone = false;
    }
  }
  if (sounds) {
    // The voice starts once and runs until the last earned row is done; CountUpPlaying keeps a
    // second voice from starting over it.
    if (counting && !CountUpPlaying) {
      CountUpVoice = SFX_Play(383, 8192, 0);
      CountUpPlaying = true;
    }
    if (allDone && !counting && CountUpPlaying) {
      SFX_StopVoice(CountUpVoice);
      CountUpPlaying = false;
    }
    // allDone is also true when no goal was earned, so the goal count is tested to keep such a run
    // silent.
    if (allDone && !GoalSoundPlayed && CareerRun.mGoalsThisRun != 0) {
      SFX_Play(18, 8192, 0);
      GoalSoundPlayed = true;
    }
  }
  return total;
}

void UpdateGoals() {
  if (GStateEntered) {
    GStateEntered = 0;
    GoalsEnter();
  }
  int32_t shown[LEVEL_GOALS];
  GoalsTotal(shown, true);
  const int32_t since = static_cast<int32_t>(Now() - StateStart);
  // Tick 321 lies past the end of the last of ten rows, which starts at 200 and ends at 320. A
  // confirm jumps there, and once there the start moves along with the clock so the elapsed time
  // holds at 321.
  if (since < 321) {
    if (Confirm()) StateStart = Now() - 321;
  } else {
    StateStart = Now() - 321;
  }
  GoalFrames++;
  // For the first 31 updates a confirm can complete the count but not leave. Later a single
  // confirm does both, so the count-up voice may still be playing and is stopped below.
  if (GoalFrames <= 31 || !Confirm()) return;
  SFX_Play(5, 8192, 0);
  if (CountUpPlaying) {
    SFX_StopVoice(CountUpVoice);
    CountUpPlaying = false;
  }
  // A due notice has already changed the state, so the normal next state is set only when none was
  // due.
  if (!Front_CheckUnlocks(GSTATE_MEDALSAVE)) {
    MenuPc_Pause(1);
    SetState(GSTATE_MEDALSAVE);
    if (YesNoMenu) YesNoMenu->SetSelection(YesNoMenu->FindEntry("yes"));
  }
}

void DrawGoals() {
  const LevelTableRow* row = Level();
  char text[64];
  const char* name = row ? row->mName : "";
  if (std::strlen(name) >= 25) {
    ZV_ASSERT(0, "Level name too big for goal string");
    // The buffer is zeroed and one byte is left uncopied, so the cut name of 24 characters stays
    // terminated.
    char cut[25] = {};
    std::memcpy(cut, name, sizeof cut - 1);
    std::snprintf(text, sizeof text, UiTextTable[102], cut);
  } else {
    std::snprintf(text, sizeof text, UiTextTable[102], name);
  }
  Mess_SetJustify(0);
  Mess_SetScale(255);
  Colour(128, 128, 0);
  Mess_DrawString(256, 25, text, 0);
  int32_t shown[LEVEL_GOALS];
  // Sounds are left to the update; drawing asks for the same amounts without touching the voice.
  const int32_t total = GoalsTotal(shown, false);
  const int32_t since = static_cast<int32_t>(Now() - StateStart);
  const SkaterProgress* p = Progress();
  // One bit per goal. Goals earned in this run take the first branch below, so this mask decides
  // only the rows earned before.
  const uint16_t had = p && LevelIndex >= 0 && LevelIndex < CAREER_LEVELS ? p->mGoals[LevelIndex] : 0;
  const uint32_t tick = Now();
  for (int32_t i = 0; i < LEVEL_GOALS; i++) {
    const int32_t d = 20 * (i + 1) - since;
    // Row i appears just after tick 20 * i, which is 20 ticks before its amount starts to count.
    if (d >= 20) continue;
    const int32_t y = 45 + 15 * i;
    const int32_t reward = row ? row->mGoals[i].mCash : 0;
    const char* goalText = row && row->mGoals[i].mText ? row->mGoals[i].mText : "";
    char amount[24];
    int32_t scale = 192;
    if (Career_GotGoalThisRun(i)) {
      if (!GoalRowSeen[i]) {
        GoalRowSeen[i] = 1;
        SFX_Play(188, 8192, 0);
      }
      // The row pops as it appears: the scale is 208 at d = 19, peaks at 352 at d = 10 and is back
      // to 192 at d = 0.
      if (d >= 0 && d <= 19) scale = 192 + 16 * (10 - std::abs(10 - d));
      // c climbs from 0 to 10 and falls again over 20 ticks, moving the colour between (128, 128,
      // 128) and (68, 128, 158).
      const int32_t c = 10 - std::abs(10 - static_cast<int32_t>(tick % 20));
      Colour(128 - 6 * c, 128, 128 + 3 * c);
      Dollars(amount, sizeof amount, shown[i]);
    } else if (had & (1u << i)) {
      Colour(64, 64, 64);
      std::snprintf(amount, sizeof amount, "%s", UiTextTable[107]);
    } else {
      Colour(96, 32, 32);
      Dollars(amount, sizeof amount, reward);
    }
    Mess_SetScale(scale);
    Mess_SetJustify(1);
    Mess_DrawString(30, y, goalText, 0);
    Mess_SetJustify(2);
    Mess_DrawString(482, y, amount, 0);
  }
  Colour(128, 128, 128);
  Mess_SetScale(255);
  Mess_SetJustify(1);
  Mess_DrawString(30, 203, UiTextTable[103], 0);
  char totalText[24];
  Dollars(totalText, sizeof totalText, total);
  Mess_SetJustify(2);
  Mess_DrawString(482, 203, totalText, 0);
  Mess_SetJustify(0);
  MenuPc_ShowContinuePrompt();
}

// ---- Statistics (state 13) ----

void SlideRows(int32_t rows, int32_t leftTarget, int32_t rightTarget) {
  // Moves the rows 30 pixels per call and clamps at the target, so a row comes to rest exactly
  // there. DrawStats relies on this when it compares a row's x with 90. The limit of 8 is the size
  // of RowSlide.
  for (int32_t i = 0; i < rows && i < 8; i++) {
    int32_t& l = RowSlide[0][i];
    int32_t& r = RowSlide[1][i];
    l = l < leftTarget ? std::min(l + 30, leftTarget) : std::max(l - 30, leftTarget);
    r = r > rightTarget ? std::max(r - 30, rightTarget) : std::min(r + 30, rightTarget);
  }
}

// The statistics page's HORSE state: the live one judged by the attempt's
// last combo.
HorseStateRecord HorseJudged() {
  const CVesk* s = Player();
  const int32_t last = s ? static_cast<int32_t>(s->mPanel.mLastComboScore) : 0;
  return Horse_JudgeAttempt(HorseState, last, Horse_WordLength());
}

void DrawHorseStats() {
  CVesk* s = Player();
  // Judged afresh from the unchanged HorseState on each draw, so repeated draws neither add
  // letters nor flip the turn. In the game-over phase the judgement returns the state as it is.
  HorseShadow = HorseJudged();
  if (HorseState.turn == 1) Colour(128, 80, 80);
  else Colour(80, 80, 128);
  const int32_t last = s ? static_cast<int32_t>(s->mPanel.mLastComboScore) : 0;
  char text[64];
  Mess_SetScale(256);
  // Phase 0 is an attempt to set a score, where 0 means nothing was set; phase 1 is an attempt to
  // match one; the remaining case is game over.
  if (HorseState.phase == 0) {
    if (last != 0) {
      std::snprintf(text, sizeof text, UiTextTable[148], last);
      Mess_DrawString(256, 80, text, 0);
    } else {
      Mess_DrawString(256, 80, UiTextTable[142], 0);
    }
  } else if (HorseState.phase == 1) {
    if (HorseState.scoreToMatch == 0) ZV_ASSERT(0, "Was trying to match a score that was zero");
    std::snprintf(text, sizeof text, UiTextTable[149], HorseState.scoreToMatch);
    Mess_DrawString(256, 80, text, 0);
    std::snprintf(text, sizeof text, UiTextTable[150], last);
    Mess_DrawString(256, 104, text, 0);
    Mess_DrawString(256, 128, UiTextTable[146], 0);
  } else {
    // Game over: the player who spelled the word loses.
    const bool oneLost = HorseState.letters[0] >= Horse_WordLength();
    Mess_DrawString(256, 80, UiTextTable[oneLost ? 140 : 141], 0);
    // The words fall away before the end-of-run menu.
    const bool bound = MessFont.GetTextEffect() == nullptr && FrontFallingText.mEnabled;
    // The effect is bound for these letters alone and unbound right after, so other text in the
    // same font does not fall. It is left out when the font already carries an effect.
    if (bound) FrontFallingText.BindFont(&MessFont);
    Front_DrawHorseLetters(HorseShadow.letters);
    if (bound) FrontFallingText.UnbindFont(&MessFont);
    return;
  }
  Front_DrawHorseLetters(HorseShadow.letters);
}

// One player gets sliding score rows and the best combo. Two players get a page by game mode, with
// a plain comparison of both scores as the last case.
void DrawStats() {
  Mess_SetJustify(0);
  Mess_SetScale(256);
  Colour(182, 132, 36);
  const char* title = PlayerCount == 1 ? UiTextTable[183]
                      : GameMode == GAMEMODE_HORSE ? UiTextTable[137]
                                                   : UiTextTable[138];
  Mess_DrawString(256, 40, title, 0);
  Colour(122, 122, 122);
  CVesk* a = PlayerSkaters[0];
  CVesk* b = PlayerSkaters[1];
  char text[128];
  if (PlayerCount == 1) {
    SlideRows(3, 90, 410);
    const HighScoreEntry* table = Front_HighScoreTable();
    const int32_t values[3] = {a ? a->mPanel.mShownScore : 0, table ? static_cast<int32_t>(table[0].mScore) : 0,
                               a ? a->mPanel.mTricksLanded : 0};
    const int32_t labels[3] = {184, 185, 187};
    for (int32_t i = 0; i < 3; i++) {
      const int32_t y = 60 + 18 * i;
      Mess_SetJustify(1);
      Mess_DrawString(RowSlide[0][i], y, UiTextTable[labels[i]], 0);
      std::snprintf(text, sizeof text, "%d", values[i]);
      Mess_SetJustify(2);
      Mess_DrawString(RowSlide[1][i], y, text, 0);
    }
    Mess_SetJustify(0);
    // The combo text waits until the third row has arrived. From the reset position of -160 that
    // takes nine draws of 30 pixels.
    if (RowSlide[0][2] == 90 && a) {
      const Panel& p = a->mPanel;
      if (p.mBestComboScore != 0) {
        std::snprintf(text, sizeof text, UiTextTable[p.mBestComboTricks == 1 ? 192 : 191],
                      static_cast<int>(p.mBestComboTricks), static_cast<int>(p.mBestComboScore));
        Mess_SetScale(220);
        Mess_DrawString(256, 115, text, 0);
        Mess_SetScale(188);
        for (int32_t l = 0; l < PANEL_LINES; l++) Mess_DrawString(256, 138 + 14 * l, p.mBestComboText[l], 0);
      } else {
        Mess_SetScale(220);
        Mess_DrawString(256, 115, UiTextTable[189], 0);
        Mess_DrawString(256, 140, UiTextTable[190], 0);
      }
    }
    return;
  }
  if (GameMode == GAMEMODE_GRAFFITI && a && b) {
    const int32_t ta = a->mGraffitiTags, tb = b->mGraffitiTags;
    if (ta == tb) Mess_DrawString(256, 64, UiTextTable[139], 0);
    const int32_t va[4] = {ResultWins[0], ResultLosses[0], ResultStreak[0], ResultBest[0]};
    const int32_t vb[4] = {ResultWins[1], ResultLosses[1], ResultStreak[1], ResultBest[1]};
    // The last argument is 1 for the winner and 0 for the loser; on a tie both get -1, which
    // prints no result line.
    Front_DrawScoreLine(a, 30, 86, 32, 32, 128, va, ta == tb ? -1 : ta > tb);
    Front_DrawScoreLine(b, 286, 86, 128, 32, 32, vb, ta == tb ? -1 : tb > ta);
    return;
  }
  if (GameMode == GAMEMODE_TAG) {
    Tag_DrawScores();
    return;
  }
  if (GameMode == GAMEMODE_HORSE) {
    DrawHorseStats();
    return;
  }
  const int32_t sa = a ? a->mPanel.mShownScore : 0, sb = b ? b->mPanel.mShownScore : 0;
  std::snprintf(text, sizeof text, UiTextTable[151], sa);
  Mess_DrawString(256, 75, text, 0);
  std::snprintf(text, sizeof text, UiTextTable[152], sb);
  Mess_DrawString(256, 99, text, 0);
  Mess_DrawString(256, 123, UiTextTable[sa > sb ? 141 : sa == sb ? 147 : 140], 0);
}

void UpdateStats() {
  MenuInputDelay = FrameStep * 10 / 256 + 1;
  if (GameMode == GAMEMODE_HORSE && PlayerCount == 2) {
    HorseTurnActive = 0;
    // When the countdown runs out it acts as a confirm for the code below. The game-over phase is
    // left out, so that page waits for the player.
    if (HorseMessageCountdown > 0) {
      HorseMessageCountdown--;
      if (HorseMessageCountdown == 0 && HorseState.phase != 2) FrontInput.confirm = 1;
    }
    if (HorseState.phase == 2) {
      // Nothing else moves the falling words while the game is paused: this
      // wait steps them, so it ends.
      if (HorseEffectFlag) {
        FrontFallingText.Update();
        const bool fallen = FrontFallingText.CheckFinished() != 0;
        // Each drawn frame counts the letters again; an undrawn one ends it.
        FrontFallingText.mStillFalling = 0;
        if (fallen) {
          MenuPc_Pause(1);
          SetState(GSTATE_ENDINGSCREEN);
        }
      } else if (Confirm()) {
        // The first confirm starts the letters falling; later updates take the branch above until
        // they have finished. The restart point goes back to the first one.
        HorseEffectFlag = 1;
        GHorseRestart = 0;
        if (HorseRestartCount > 0) Trig_FindRestart(Trig_String(HorseRestarts[0]));
      }
      return;
    }
    if (!Confirm()) return;
    SFX_Play(5, 8192, 0);
    // Commits the attempt. This must happen once per confirm, since judging again would flip the
    // turn and could add another letter.
    HorseState = HorseJudged();
    HorseShadow = HorseState;
    HorseLetters[0] = HorseState.letters[0];
    HorseLetters[1] = HorseState.letters[1];
    // The last letter turns this page into the game-over page.
    if (HorseState.phase == 2) return;
    // From here the next player is up: the turn is published, the chosen restart point is looked
    // up and the pause is left.
    HorseTurnPlayer = HorseState.turn;
    if (GHorseRestart >= 0 && GHorseRestart < HorseRestartCount)
      Trig_FindRestart(Trig_String(HorseRestarts[GHorseRestart]));
    FrontInput.leavePause = 1;
    EndCode = ENDCODE_TWEAKJUMP;
    return;
  }
  if (!Leave()) return;
  SFX_Play(5, 8192, 0);
  Mess_DeleteAll();
  // A score that made the table goes to the initials screen with its rows moved off screen again;
  // otherwise the end menu follows.
  if (HighScoreEntryIndex >= 0) {
    Front_ResetRowSlide();
    SetState(GSTATE_HIGHSCORE);
  } else {
    MenuPc_Pause(1);
    SetState(GSTATE_ENDINGSCREEN);
  }
}

// ---- High-score initials (state 46) ----

char StepLetter(char c, int32_t step) {
  // The cycle is A to Z, then a space, then A again. A negative step, which is up on the pad, goes
  // forward: A becomes B and Z becomes a space. A positive step goes backward. Any other character
  // restarts at A or Z.
  if (step < 0) {
    if (c == ' ' || c == '\0') return 'A';
    if (c == 'Z') return ' ';
    return c >= 'A' && c < 'Z' ? static_cast<char>(c + 1) : 'A';
  }
  if (c == ' ' || c == '\0') return 'Z';
  if (c == 'A') return ' ';
  return c > 'A' && c <= 'Z' ? static_cast<char>(c - 1) : 'Z';
}

void UpdateHighScore() {
  HighScoreEntry* table = Front_HighScoreTable();
  // Letters can be edited only with a valid table row; without one the screen can still be left by
  // a confirm below.
  if (HighScoreEntryIndex >= 0 && HighScoreEntryIndex < HIGH_SCORES_PER_LEVEL && table) {
    HighScoreEntry& row = table[HighScoreEntryIndex];
    const int32_t dir = Pad_GetRepeatDirection();
    if (dir != 0) {
      HighScorePop = 16;
      SFX_Play(287, 8192, 0);
      row.mInitials[HighScoreCursor] = StepLetter(row.mInitials[HighScoreCursor], dir);
    }
    // Looks at every pad and clears the press on each, so a press on a second pad does not remain
    // for the next frame.
    auto pressed = [](int32_t button) {
      bool seen = false;
      for (PadRecord& pad : PadRecords)
        if (pad.buttons[button].pressed) {
          pad.buttons[button].pressed = 0;
          seen = true;
        }
      return seen;
    };
    if (pressed(PAD_LEFT)) {
      HighScorePop = 16;
      SFX_Play(5, 8192, 0);
      // The cursor wraps over the three letters: left from 0 goes to 2, right from 2 goes to 0.
      HighScoreCursor = HighScoreCursor > 0 ? HighScoreCursor - 1 : 2;
    }
    if (pressed(PAD_RIGHT)) {
      HighScorePop = 16;
      SFX_Play(5, 8192, 0);
      HighScoreCursor = HighScoreCursor < 2 ? HighScoreCursor + 1 : 0;
    }
  }
  if (!Confirm()) return;
  SFX_Play(18, 8192, 0);
  // The initials become the default for later entries, because Front_RecordHighScore copies
  // Career.mInitials into a new row. Settings keeps the same letters.
  if (HighScoreEntryIndex >= 0 && HighScoreEntryIndex < HIGH_SCORES_PER_LEVEL && table) {
    for (int32_t i = 0; i < 3; i++) {
      Career.mInitials[i] = table[HighScoreEntryIndex].mInitials[i];
      Settings.mInitials[i] = table[HighScoreEntryIndex].mInitials[i];
    }
  }
  // Cleared after the letters were read, so the statistics screen will not lead back here for this
  // entry.
  HighScoreEntryIndex = -1;
  MenuPc_Pause(1);
  SetState(GSTATE_ENDINGSCREEN);
}

void DrawHighScore() {
  const LevelTableRow* level = Level();
  char text[64];
  std::snprintf(text, sizeof text, UiTextTable[201], level ? level->mName : "");
  Mess_SetJustify(0);
  Mess_SetScale(256);
  Colour(182, 132, 36);
  Mess_DrawString(256, 40, text, 0);
  SlideRows(8, 180, 412);
  const HighScoreEntry* table = Front_HighScoreTable();
  if (table == nullptr) return;
  for (int32_t i = 0; i < HIGH_SCORES_PER_LEVEL; i++) {
    const HighScoreEntry& row = table[i];
    const int32_t y = 59 + 19 * i, x = RowSlide[0][i];
    const bool entered = i == HighScoreEntryIndex;
    if (entered) Colour(182, 132, 36);
    else Colour(122, 122, 122);
    Mess_SetJustify(0);
    for (int32_t l = 0; l < 3; l++) {
      const char letter[2] = {row.mInitials[l] ? row.mInitials[l] : ' ', '\0'};
      // A change sets the pop to 16, which gives the cursor letter a scale of 352; it shrinks by 6
      // per draw back to 256.
      Mess_SetScale(entered && l == HighScoreCursor ? 256 + 6 * HighScorePop : 256);
      Mess_DrawString(x - 92 + 26 * l, y, letter, 0);
    }
    Mess_SetScale(256);
    // The underline shows for ten game frames and hides for the next ten.
    if (entered && (GameFrameCount / 10) % 2 == 0) Mess_DrawString(x + 26 * HighScoreCursor - 92, y + 8, "_", 0);
    const int32_t skater = row.mSkater;
    Mess_SetJustify(1);
    if (skater >= 0 && skater < NUM_ROSTER_ROWS && SkaterRoster[skater].mShortName)
      Mess_DrawString(x, y, SkaterRoster[skater].mShortName, 0);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", row.mScore);
    Mess_SetJustify(0);
    const int32_t n = static_cast<int32_t>(std::strlen(digits));
    // Digits are placed singly from the right in steps of 18 pixels, so scores of different length
    // line up. With the row at 412, the score 1250 puts its 0 at x 424, the 5 at 406, the 2 at 388
    // and the 1 at 370.
    for (int32_t d = 0; d < n; d++) {
      const char one[2] = {digits[n - 1 - d], '\0'};
      Mess_DrawString(RowSlide[1][i] + 12 - 18 * d, y, one, 0);
    }
  }
  // Lowered once per draw after the rows, so the pop's speed follows the draw rate.
  if (HighScorePop > 0) HighScorePop--;
  MenuPc_ShowContinuePrompt();
}

// ---- Notices (49 to 55) ----

void NoticeEnter(int32_t state) {
  StateStart = Now();
  if (state == GSTATE_NEWLEVEL || state == GSTATE_BONUS || state == GSTATE_HEAVEN) {
    SFX_Play(380, 8192, 0);
    // "No" is preselected, so a hasty confirm does not jump to the new level.
    if (YesNoMenu) YesNoMenu->SetSelection(YesNoMenu->FindEntry("no"));
    // The bonus and heaven notices have fixed levels; for an ordinary new level NoticeDue has
    // already set NoticeLevel.
    if (state == GSTATE_BONUS) NoticeLevel = 8;
    if (state == GSTATE_HEAVEN) NoticeLevel = 9;
  }
  if (state == GSTATE_NEWCHEAT) {
    // The open cheats are counted before the new one is unlocked, so that one does not count
    // against being the first.
    NoticeFirstCheat = Career_CountOpenCheats() == 0;
    NoticeCheat = Career_CheatForSkater();
    Career_UnlockCheat(NoticeCheat, CurrentRoster());
    SFX_Play(380, 8192, 0);
  }
}

// Where a notice goes when left without taking it up.
void NoticeOnward() {
  const int32_t next = Competition_IsActive() ? GSTATE_ENDLEVELFADESCREEN : GSTATE_MEDALSAVE;
  // Another due notice takes over and comes back here when left, with the same destination
  // remembered.
  if (Front_CheckUnlocks(next)) return;
  if (YesNoMenu) YesNoMenu->SetSelection(YesNoMenu->FindEntry("yes"));
  MenuPc_Pause(1);
  SetState(next);
}

void UpdateLevelNotice(int32_t state) {
  if (GStateEntered) {
    GStateEntered = 0;
    NoticeEnter(state);
  }
  // Levels below 10 offer a yes or no choice to play at once; levels from 10 up are only
  // announced.
  if (NoticeLevel < 10 && YesNoMenu) YesNoMenu->Update();
  if (!Leave()) return;
  SFX_Play(5, 8192, 0);
  if (NoticeLevel < 10) {
    if (FrontInput.confirm && YesNoMenu && YesNoMenu->IsSelected("yes")) {
      // Accepting stores the level for the shell and leaves through the save screen. Back, or
      // confirming "no", falls through to NoticeOnward.
      ShellLevel = NoticeLevel;
      LevelSelRememberedLevel = NoticeLevel;
      ShellResumeScreen = 1;
      SetState(GSTATE_DOSAVEFADESCREEN);
      return;
    }
    NoticeOnward();
    return;
  }
  if (Competition_IsActive()) {
    if (Front_CheckUnlocks(GSTATE_ENDLEVELFADESCREEN)) return;
    const SkaterProgress* p = Progress();
    const uint16_t goals = p && LevelIndex >= 0 && LevelIndex < CAREER_LEVELS ? p->mGoals[LevelIndex] : 0;
    // After a competition, the notice for level 10 or 11 may be followed by a second one for level
    // 3 or 6, when neither goal bit 11 nor bit 12 is set. Setting GStateEntered makes the next
    // update run the entry steps again for the same state.
    if ((NoticeLevel == 10 || NoticeLevel == 11) && !(goals & 0x1800)) {
      NoticeLevel = NoticeLevel == 10 ? 3 : 6;
      GStateEntered = 1;
      StateStart = Now();
      return;
    }
    if (YesNoMenu) YesNoMenu->SetSelection(YesNoMenu->FindEntry("yes"));
    SetState(GSTATE_ENDLEVELFADESCREEN);
    return;
  }
  NoticeOnward();
}

void DrawLevelNotice() {
  const LevelTableRow* level = NoticeLevel >= 0 && NoticeLevel < NUM_LEVELS ? &LevelTable[NoticeLevel] : nullptr;
  Mess_SetJustify(0);
  Colour(128, 128, 128);
  DrawLine(0, 256, 40, UiTextTable[104], 384);
  DrawLine(1, 256, 65, UiTextTable[105]);
  char text[96];
  std::snprintf(text, sizeof text, "%s, %s", level ? level->mName : "", level && level->mRegion ? level->mRegion : "");
  Colour(128, 128, 0);
  DrawLine(2, 256, 90, text);
  Colour(128, 128, 128);
  // With no menu on this page, the continue prompt is held back until all five lines are out.
  if (NoticeLevel >= 10) {
    DrawLine(3, 256, 165, UiTextTable[544]);
    DrawLine(4, 256, 190, UiTextTable[545]);
    if (AllLinesShown(5)) MenuPc_ShowContinuePrompt();
    return;
  }
  DrawLine(3, 256, 140, UiTextTable[106]);
  MenuPc_Pause(1);
  if (YesNoMenu) {
    // The yes and no menu is shared between notices, so each screen sets its height before drawing
    // it.
    YesNoMenu->y = 180;
    YesNoMenu->Draw();
  }
}

void UpdateMoneyNotice() {
  if (GStateEntered) {
    GStateEntered = 0;
    StateStart = Now();
  }
  if (YesNoMenu) YesNoMenu->Update();
  if (!Leave()) return;
  SFX_Play(5, 8192, 0);
  if (FrontInput.confirm && YesNoMenu && YesNoMenu->IsSelected("yes")) {
    // Level notices store 1 here and this one stores 2, so the two ask for different shell
    // screens.
    ShellResumeScreen = 2;
    SetState(GSTATE_DOSAVEFADESCREEN);
    return;
  }
  // Goes straight to the next state without asking Front_CheckUnlocks for further notices.
  const int32_t next = Competition_IsActive() ? GSTATE_ENDLEVELFADESCREEN : GSTATE_MEDALSAVE;
  if (YesNoMenu) YesNoMenu->SetSelection(YesNoMenu->FindEntry("yes"));
  MenuPc_Pause(1);
  SetState(next);
}

void DrawMoneyNotice() {
  // Two runs of five consecutive texts: 113 to 117 when unlock bit 0x2 is set, otherwise 108 to
  // 112.
  const int32_t first = (Career.mUnlocks & 0x2) ? 113 : 108;
  Mess_SetJustify(0);
  Colour(128, 128, 128);
  for (int32_t k = 0; k < 5; k++) DrawLine(k, 256, 40 + 25 * k, UiTextTable[first + k], k == 0 ? 384 : 256);
  if (YesNoMenu) {
    YesNoMenu->y = 25 * 5 + 80;
    YesNoMenu->Draw();
  }
}

void UpdateCheatNotice(int32_t state) {
  if (GStateEntered) {
    GStateEntered = 0;
    NoticeEnter(state);
  }
  if (!Leave()) return;
  SFX_Play(5, 8192, 0);
  // Opens the next due notice or, when there is none, the state remembered by the first
  // Front_CheckUnlocks call.
  Front_CheckUnlocksStep();
}

void DrawCheatNotice(int32_t state) {
  const char* lines[8] = {};
  int32_t n = 0, highlighted = -1;
  // Declared outside the branches because lines may point at it until the drawing loop ends.
  char cheatLine[96];
  if (state == GSTATE_GUESTSKATER) {
    for (int32_t t = 3; t <= 7; t++) lines[n++] = UiTextTable[t];
  } else {
    lines[n++] = UiTextTable[8];
    lines[n++] = UiTextTable[9];
    if (NoticeFirstCheat) lines[n++] = UiTextTable[10];
    // Cheats 0 to 2 have complete texts at 12 to 14; others are built from the cheat's name and
    // text 11.
    if (NoticeCheat >= 0 && NoticeCheat <= 2) {
      lines[n++] = UiTextTable[12 + NoticeCheat];
    } else {
      std::snprintf(cheatLine, sizeof cheatLine, "%s %s", Career_GetCheatName(NoticeCheat), UiTextTable[11]);
      lines[n++] = cheatLine;
    }
    // Records the cheat's own line before the closing texts are added, since its index depends on
    // whether the first-cheat line is there. The longest page has 7 of the 8 lines.
    highlighted = n - 1;
    for (int32_t t = 15; t <= 17; t++) lines[n++] = UiTextTable[t];
  }
  Mess_SetJustify(0);
  for (int32_t k = 0; k < n; k++) {
    if (k == highlighted) Colour(128, 128, 0);
    else Colour(128, 128, 128);
    DrawLine(k, 256, 40 + 25 * k, lines[k], k == 0 ? 384 : 256);
  }
  if (AllLinesShown(n)) MenuPc_ShowContinuePrompt();
}

// ---- Time limit (state 51) ----

void UpdateTimeSelect() {
  if (Front_MenuGuard() || TimeMenu == nullptr) return;
  TimeMenu->Update();
  if (FrontInput.confirm) {
    SFX_Play(5, 8192, 0);
    const int32_t limit = Front_TimeLimitOf(TimeMenu->GetSelectedId());
    // The limit goes to each existing skater for the coming run and to Settings as the remembered
    // choice.
    for (CVesk* s : PlayerSkaters)
      if (s) s->mTimeLimitEnd = limit;
    Settings.mRunLength = limit;
    if (EndLevelMenu) {
      // The replay entry is shown first to undo an earlier hiding, then hidden for limits above
      // two minutes and for tag games.
      EndLevelMenu->ShowEntry("Watch replay");
      if (limit > 7230 || GameMode == GAMEMODE_TAG) EndLevelMenu->HideEntry("Watch replay");
    }
    FrontInput.leavePause = 1;
  } else if (FrontInput.back) {
    SFX_Play(2, 8192, 0);
    ShellResumeScreen = 1;
    SetState(GSTATE_DOSAVEFADESCREEN);
  }
}

void DrawTimeSelect() {
  Mess_SetJustify(0);
  Mess_SetScale(384);
  Colour(150, 100, 25);
  Mess_DrawString(256, 40, UiTextTable[132], 0);
  if (MenuInputDelay > FrameStep * 10 / 256 && TimeMenu) {
    TimeMenu->CentreVertically();
    TimeMenu->Draw();
  }
}

// ---- Sound levels (state 47) ----

bool MusicRowHighlighted() {
  // Rows 1 and 2 are the music level and the track; music is heard only while one of them is
  // highlighted.
  return SoundLevelsMenu && (SoundLevelsMenu->selected == 1 || SoundLevelsMenu->selected == 2);
}

void StoreSoundLevels() {
  // Career and Settings are written together so they cannot differ. A shown level of 7 is stored
  // as 8, and 10 as 12.
  Career.mSfxLevel = Settings.mSfxLevel = Front_SoundLevelStored(SoundLevelShown[0]);
  Career.mMusicLevel = Settings.mMusicLevel = Front_SoundLevelStored(SoundLevelShown[1]);
}

void UpdateSoundLevels() {
  CGameMenu* m = SoundLevelsMenu;
  if (m == nullptr) return;
  // Must come before the entries are indexed below, because the first call fills an empty menu.
  Front_BuildSoundRows();
  // Music previews at the stored level on its own rows and is silent elsewhere. The stored maximum
  // of 12 gives a volume of 252.
  MusicMasterVolume = MusicRowHighlighted() ? Career.mMusicLevel * 21 : 0;
  Redbook_ApplyVolume();
  m->Update();
  auto pressed = [](int32_t button) {
    bool seen = false;
    for (PadRecord& pad : PadRecords)
      if (pad.buttons[button].pressed) {
        pad.buttons[button].pressed = 0;
        seen = true;
      }
    return seen;
  };
  const bool left = pressed(PAD_LEFT), right = pressed(PAD_RIGHT);
  // Read after the menu's update, so a left or right press applies to the row highlighted now.
  const int32_t row = m->selected;
  if (left || right) {
    const int32_t step = right ? 1 : -1;
    if (row == 0 && m->entries[0].enabled) {
      SoundLevelShown[0] = std::max(0, std::min(10, SoundLevelShown[0] + step));
      StoreSoundLevels();
      // The master volume is set before the click plays, so the click sounds at the new level. The
      // maximum is 12 * 1365 = 16380.
      SfxMasterVolume = Career.mSfxLevel * 1365;
      SFX_Play(5, 8192, 0);
    } else if (row == 1 && m->entries[1].enabled) {
      SoundLevelShown[1] = std::max(0, std::min(10, SoundLevelShown[1] + step));
      StoreSoundLevels();
    } else if (row == 2 && m->entries[2].enabled) {
      Redbook_NextTrack(step);
    }
  }
  Redbook_SetPaused(MusicRowHighlighted() && SoundLevelShown[1] != 0 ? 0 : 1);
  // On the track row a confirm skips to the next track; leaving needs the "Back" entry or the back
  // button.
  if (FrontInput.confirm && row == 2) {
    Redbook_NextTrack(1);
  } else if ((FrontInput.confirm && m->IsSelected("Back")) || FrontInput.back) {
    SFX_Play(2, 8192, 0);
    SetState(GSTATE_PAUSEDMENU);
    Redbook_SetPaused(1);
    // The preview may have left the volume at 0 when another row was highlighted, so the music
    // level is put back before the saved song position is restored.
    MusicMasterVolume = Career.mMusicLevel * 21;
    Redbook_ApplyVolume();
    Redbook_SetSongPosition(&FrontSongPosition);
  }
}

// ---- HORSE turns (42, 43) ----

void UpdateStartHorse() {
  HorseTurnActive = 1;
  // Renewed on each update, so the jump lock lasts as long as this screen is up.
  if (CVesk* s = PlayerSkaters[0]) s->mJumpLocked = FrameStepWhole + 1;
  if (Confirm()) FrontInput.leavePause = 1;
}

void DrawStartHorse() {
  if (HorseState.turn == 1) Colour(128, 80, 80);
  else Colour(80, 80, 128);
  Mess_SetJustify(0);
  Mess_SetScale(256);
  // In the matching phase the score to beat is shown; otherwise the player is told to set one.
  if (HorseState.phase == 1) {
    Mess_DrawString(256, 120, UiTextTable[HorseState.turn == 1 ? 136 : 135], 0);
    char text[24];
    std::snprintf(text, sizeof text, "%d", HorseState.scoreToMatch);
    Mess_DrawString(256, 140, text, 0);
  } else {
    Mess_DrawString(256, 120, UiTextTable[HorseState.turn == 1 ? 134 : 133], 0);
  }
  Front_DrawHorseLetters(HorseState.letters);
  MenuPc_ShowContinuePrompt();
}

void UpdateChangeHorseWord() {
  HorseTurnActive = 0;
  if (HorseNameControl == nullptr) {
    ZV_ASSERT(0, "No name control");
    return;
  }
  int32_t direction = MENU_DIR_NONE;
  const int32_t repeat = Pad_GetRepeatDirection();
  // Codes 2 and 3 are up and down. The repeating list direction comes first; without one, the
  // general pad direction also supplies left and right.
  if (repeat == -1) direction = 2;
  else if (repeat == 1) direction = 3;
  else direction = Menu_GetAnyPadDirection();
  // The name control reads pad 0's cross button itself, so a front-end confirm has to be passed on
  // as such a press.
  if (FrontInput.confirm) PadRecords[0].buttons[PAD_CROSS].pressed = 1;
  // Only an accepted name moves on; a cancel is treated like continued editing and the screen
  // stays.
  if (HorseNameControl->HandleInput(direction) != 1) return;
  MenuPc_Pause(0);
  const char* word = HorseNameControl->GetName();
  // The control holds at most 10 letters; the career's word 15.
  const size_t n = std::min(std::strlen(word), sizeof Career.mHorseWord - 1);
  // Clearing the whole field first leaves a terminator after the copied letters and nothing of a
  // longer old word.
  std::memset(Career.mHorseWord, 0, sizeof Career.mHorseWord);
  std::memcpy(Career.mHorseWord, word, n);
  Career.mHorseLength = static_cast<int32_t>(n);
  std::memset(Settings.mHorseWord, 0, sizeof Settings.mHorseWord);
  // Settings has its own field size, so the copy is bounded again.
  std::memcpy(Settings.mHorseWord, word, std::min(n, sizeof Settings.mHorseWord - 1));
  Settings.mHorseLength = Career.mHorseLength;
  HorseWordChanged[0] = 1;
  HorseWordChanged[1] = 0;
  // The first attempt opens on its turn screen.
  Front_SwitchOnStartHorse();
}

void DrawChangeHorseWord() {
  if (HorseNameControl == nullptr) return;
  Colour(122, 122, 122);
  Mess_SetJustify(0);
  HorseNameControl->Draw(0, 0);
}

// The first notice due, with its state; 0 when none.
int32_t NoticeDue() {
  // Each branch records its notice before returning it, so repeated calls step through the due
  // notices one by one and then return 0. The order of the branches is the order the player sees
  // them.
  const int32_t highest = Career_HighestOpenLevel(GAMEMODE_CAREER, 0);
  // Levels 8 and 9 are skipped here because they have their own notices at the end of this
  // function.
  if (highest != CareerRun.mHighestOpenLevel && (highest < 8 || (highest >= 10 && highest <= 12))) {
    CareerRun.mHighestOpenLevel = highest;
    NoticeLevel = highest;
    return GSTATE_NEWLEVEL;
  }
  // A gap list without gaps has nothing to find.
  if (!CustomParkActive && CareerRun.mAllGapsCount > 0 && Career_HasAllGaps() && !(Career.mUnlocks & 0x4) &&
      LevelIndex < 10) {
    Career.mUnlocks |= 0x4;
    Roster_UnlockByFlag(0x80);
    SFX_Play(380, 8192, 0);
    return GSTATE_GUESTSKATER;
  }
  bool someCustomGolds = false, someCustomComplete = false, allGolds = true, allComplete = true;
  for (int32_t r = 0; r < NUM_ROSTER_ROWS; r++) {
    SkaterProgress* p = Career_GetSkaterProgress(r);
    const uint32_t flags = SkaterRoster[r].mFlags;
    const bool custom = (flags & ROSTER_CUSTOM) != 0;
    const bool complete = Career_IsSkaterComplete(r) != 0;
    if (complete) {
      // On return this holds the skater whose completion made the cheat due.
      CheatUnlockSkater = r;
      // Custom skaters share one career flag and so bring one notice between them; other skaters
      // each keep their own bit in mNotices.
      if (custom && !(Career.mUnlocks & 0x20)) {
        Career.mUnlocks |= 0x20;
        return GSTATE_NEWCHEAT;
      }
      if (!custom && !(p->mNotices & 0x1)) {
        p->mNotices |= 0x1;
        return GSTATE_NEWCHEAT;
      }
    }
    if (custom) {
      // The conditions differ by kind: one custom skater is enough, while every regular skater
      // must qualify. Rows with flag 0x80, the group unlocked by the gaps, do not count.
      someCustomGolds = someCustomGolds || p->mGolds == 3;
      someCustomComplete = someCustomComplete || complete;
    } else if (!(flags & 0x80)) {
      allGolds = allGolds && p->mGolds == 3;
      allComplete = allComplete && complete;
    }
  }
  if (someCustomGolds && allGolds && !(Career.mUnlocks & 0x8)) {
    Career.mUnlocks |= 0x8;
    Debug_Printf("ALL GOLDS WITH ALL SKATERS ---- UNLOCKING BONUS LEVEL\n");
    return GSTATE_BONUS;
  }
  if (someCustomComplete && allComplete && !(Career.mUnlocks & 0x10)) {
    Career.mUnlocks |= 0x10;
    Debug_Printf("GAME CLEAR WITH ALL SKATERS ---- UNLOCKING HEAVEN LEVEL\n");
    return GSTATE_HEAVEN;
  }
  return 0;
}

}  // namespace

// Returns 1 when a notice has taken over the state, in which case the caller must not set its own.
// The destination is stored even when no notice is due.
int32_t Front_CheckUnlocks(int32_t state) {
  UnlockReturnState = static_cast<uint32_t>(state);
  const int32_t notice = NoticeDue();
  if (notice == 0) return 0;
  Front_SetGState(notice, __LINE__);
  return 1;
}

void Front_CheckUnlocksStep() {
  const int32_t back = static_cast<int32_t>(UnlockReturnState);
  if (!Front_CheckUnlocks(back)) Front_SetGState(back, __LINE__);
}

// Clears the score, turn and letters for a new game but keeps the word in Settings. In HORSE mode
// the run also goes back to the first restart point.
void Front_ResetHorse() {
  HorseState = HorseStateRecord{};
  HorseShadow = HorseState;
  HorseWordChanged[0] = HorseWordChanged[1] = 0;
  HorseTurnActive = 1;
  HorseMessageDone = 0;
  HorseEffectFlag = 0;
  GHorseRestart = 0;
  HorseTurnPlayer = 0;
  HorseWordAsked = 0;
  HorseStartShown = 0;
  HorseLetters[0] = HorseLetters[1] = 0;
  if (GameMode == GAMEMODE_HORSE) {
    if (HorseRestartCount <= 0) ZV_ASSERT(0, "NO Horse restart points found");
    else Trig_FindRestart(Trig_String(HorseRestarts[0]));
  }
}

// Uses "HORSE" while no word is set, and does not return less than 1, so a game needs at least one
// missed match to end.
int32_t Horse_WordLength() {
  const char* word = Settings.mHorseWord[0] != '\0' ? Settings.mHorseWord : "HORSE";
  const int32_t n = static_cast<int32_t>(strnlen(word, HORSE_WORD_SIZE));
  return n > 0 ? n : 1;
}

// Works out the state after one attempt without changing the live one, so it serves both preview
// and commit. If player 0 sets 500, player 1 must match it. A 300 then gives player 1 a letter and
// player 0 sets again; a 700 becomes the new target for player 0. Equal scores count as matched.
// The game-over phase comes back unchanged.
HorseStateRecord Horse_JudgeAttempt(const HorseStateRecord& live, int32_t score, int32_t wordLength) {
  HorseStateRecord next = live;
  if (live.phase == 0) {
    // A set score must be matched by the other player; none passes the set.
    next.scoreToMatch = score;
    if (score != 0) next.phase = 1;
    next.turn ^= 1;
  } else if (live.phase == 1) {
    next.turn ^= 1;
    next.scoreToMatch = score;
    if (score < live.scoreToMatch) {
      // Lower or bailed: a letter, and the setter sets again.
      int32_t& earned = next.letters[live.turn & 1];
      earned++;
      next.phase = earned >= wordLength ? 2 : 0;
    }
  }
  return next;
}

// Puts both columns off the 512-pixel screen in steps: left rows start from -220 to -10, right
// rows from 732 to 522. SlideRows brings them in from there.
void Front_ResetRowSlide() {
  for (int32_t i = 0; i < 8; i++) {
    RowSlide[0][i] = 30 * i - 220;
    RowSlide[1][i] = 732 - 30 * i;
  }
}

void Front_DrawCash() {
  if (GameMode != GAMEMODE_CAREER || GState != GSTATE_ENDINGSCREEN) return;
  const SkaterProgress* p = Progress();
  int32_t cash = p ? p->mCash : 0;
  // Amounts outside 0 to 999999 are shown as 999999, so the text below needs at most one comma.
  if (cash < 0 || cash >= 1000000) cash = 999999;
  char text[48];
  // The remainder keeps its leading zeros: 5007 is shown as $5,007.
  if (cash < 1000) std::snprintf(text, sizeof text, "%s $%d", UiTextTable[419], cash);
  else std::snprintf(text, sizeof text, "%s $%d,%03d", UiTextTable[419], cash / 1000, cash % 1000);
  Mess_SetJustify(2);
  Mess_SetScale(192);
  Mess_SetColour(128, 128, 32);
  Mess_DrawString(480, 32, text, 0);
  Mess_SetJustify(0);
}

// Draws one player's graffiti column. A result of 1 or 0 adds the pulsing win or lose line, and
// any other value leaves it out.
void Front_DrawScoreLine(CVesk* skater, int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, const int32_t values[4],
                         int32_t result) {
  char text[48];
  const int32_t player = skater ? skater->mPanel.mPlayerNum : 0;
  std::snprintf(text, sizeof text, "%s %d", UiTextTable[227], player + 1);
  Mess_SetJustify(0);
  Mess_SetScale(224);
  Mess_SetColour(r, g, b);
  Mess_DrawString(x + 98, y - 70, text, 0);
  if (result == 0 || result == 1) {
    // t rises from 0 to 30 and falls again over 30 ticks, so the scale swings between 256 and 316.
    int32_t t = static_cast<int32_t>((Now() * 2) % 60);
    if (t > 30) t = 60 - t;
    Mess_SetScale(256 + 2 * t);
    Mess_SetColour(r + t, g, b - t + 30);
    Mess_DrawString(x + 98, y - 22, UiTextTable[result == 1 ? 1 : 2], 0);
  }
  // The first two rows come from the skater's own counters and the other four from values; a wider
  // step of 34 pixels separates the groups.
  const int32_t rows[6] = {y, y + 17, y + 51, y + 68, y + 85, y + 102};
  const int32_t shown[6] = {skater ? skater->mGraffitiTags : 0, skater ? skater->mGraffitiSteals : 0,
                            values[0], values[1], values[2], values[3]};
  Mess_SetScale(256);
  Mess_SetColour(r, g, b);
  for (int32_t i = 0; i < 6; i++) {
    Mess_SetJustify(1);
    Mess_DrawString(x + 20, rows[i], UiTextTable[126 + i], 0);
    std::snprintf(text, sizeof text, "%d", shown[i]);
    Mess_SetJustify(2);
    Mess_DrawString(x + 156, rows[i], text, 0);
  }
  Mess_SetJustify(0);
}

// Returns null when no valid level is loaded, which callers must test.
HighScoreEntry* Front_HighScoreTable() {
  if (LevelIndex < 0 || LevelIndex >= NUM_LEVELS) return nullptr;
  return Career.mHighScores[LevelIndex];
}

// Inserts a score into the level's table, which is kept from highest to lowest, and drops the last
// row. A tie goes above the older entry: 500 added to 900, 500, 300 becomes second. Negative
// scores count as 0. HighScoreEntryIndex stays at -1 when the score did not place.
void Front_RecordHighScore(int32_t score, int32_t skater) {
  HighScoreEntryIndex = -1;
  HighScoreEntry* table = Front_HighScoreTable();
  if (table == nullptr) return;
  const uint32_t s = static_cast<uint32_t>(score < 0 ? 0 : score);
  for (int32_t i = 0; i < HIGH_SCORES_PER_LEVEL; i++) {
    if (s < table[i].mScore) continue;
    // Shifts from the bottom up, so each row is copied before it is overwritten.
    for (int32_t j = HIGH_SCORES_PER_LEVEL - 1; j > i; j--) table[j] = table[j - 1];
    HighScoreEntry& row = table[i];
    row.mScore = s;
    row.mSkater = static_cast<int8_t>(skater);
    for (int32_t l = 0; l < 3; l++) row.mInitials[l] = Career.mInitials[l];
    HighScoreEntryIndex = i;
    HighScoreCursor = 0;
    return;
  }
}

// Turns the stored 0 to 12 into the shown 0 to 10. Adding 1 makes up for truncation, so each shown
// level survives being stored and read back: 7 is stored as 8, and 9 * 10 / 12 gives 7 again.
int32_t Front_SoundLevelShown(int32_t stored) { return (stored + 1) * 10 / 12; }
int32_t Front_SoundLevelStored(int32_t shown) { return shown * 6 / 5; }

// Limits are 3600 ticks per minute plus 30, so two minutes is 7230. A null or unknown entry also
// gives 7230.
int32_t Front_TimeLimitOf(const char* entry) {
  static const struct {
    const char* text;
    int32_t limit;
  } Limits[] = {{"One Minute", 3630}, {"Two Minutes", 7230}, {"Five Minutes", 18030}, {"Ten Minutes", 36030}};
  for (const auto& l : Limits)
    if (entry != nullptr && Str_EqualNoCase(entry, l.text, 0x7FFFFFFF)) return l.limit;
  return 7230;
}

// Writes the three row texts and, for an empty menu, adds them with "Back". Both the update and
// the draw call it, so either may come first. Dashes replace the track number when there is no
// track or the music level is 0.
void Front_BuildSoundRows() {
  std::snprintf(SoundRows[0], sizeof SoundRows[0], "%s: %d", UiTextTable[205], SoundLevelShown[0]);
  std::snprintf(SoundRows[1], sizeof SoundRows[1], "%s: %d", UiTextTable[206], SoundLevelShown[1]);
  const int32_t track = Redbook_GetTrackNumber();
  if (track >= 1 && SoundLevelShown[1] != 0)
    std::snprintf(SoundRows[2], sizeof SoundRows[2], "%s: %d", UiTextTable[207], track);
  else
    std::snprintf(SoundRows[2], sizeof SoundRows[2], "%s: ---", UiTextTable[207]);
  if (SoundLevelsMenu && SoundLevelsMenu->count == 0) {
    SoundLevelsMenu->AddEntry(SoundRows[0]);
    SoundLevelsMenu->AddEntry(SoundRows[1]);
    SoundLevelsMenu->AddEntry(SoundRows[2]);
    SoundLevelsMenu->AddEntry("Back");
  }
}

// Gives the goal amounts and total of the current tick without starting or stopping a sound.
int32_t DisplayGoals_CountUp(int32_t shown[10]) { return GoalsTotal(shown, false); }

// Returns true when the state belongs to these screens, even if its update had nothing to do. A
// new screen needs a case here and in DisplayGoals_Draw.
bool DisplayGoals_Update(int32_t state) {
  switch (state) {
    case GSTATE_TAPESAVE: UpdateGoals(); return true;
    case GSTATE_STATS: UpdateStats(); return true;
    case GSTATE_STARTHORSE: UpdateStartHorse(); return true;
    case GSTATE_CHANGEHORSEWORD: UpdateChangeHorseWord(); return true;
    case GSTATE_HIGHSCORE: UpdateHighScore(); return true;
    case GSTATE_SETSOUNDLEVELS: UpdateSoundLevels(); return true;
    case GSTATE_NEWLEVEL:
    case GSTATE_BONUS:
    case GSTATE_HEAVEN: UpdateLevelNotice(state); return true;
    case GSTATE_SHOWMONEY: UpdateMoneyNotice(); return true;
    case GSTATE_TIMESELECT: UpdateTimeSelect(); return true;
    case GSTATE_NEWCHEAT:
    case GSTATE_GUESTSKATER: UpdateCheatNotice(state); return true;
    default: return false;
  }
}

bool DisplayGoals_Draw(int32_t state) {
  switch (state) {
    case GSTATE_TAPESAVE: DrawGoals(); return true;
    case GSTATE_STATS:
      DrawStats();
      return true;
    case GSTATE_STARTHORSE: DrawStartHorse(); return true;
    case GSTATE_CHANGEHORSEWORD: DrawChangeHorseWord(); return true;
    case GSTATE_HIGHSCORE: DrawHighScore(); return true;
    case GSTATE_SETSOUNDLEVELS:
      // The update may have changed a level after building the rows, so they are built again to
      // show the new value in this frame.
      Front_BuildSoundRows();
      if (SoundLevelsMenu) {
        SoundLevelsMenu->CentreVertically();
        SoundLevelsMenu->Draw();
      }
      return true;
    case GSTATE_NEWLEVEL:
    case GSTATE_BONUS:
    case GSTATE_HEAVEN: DrawLevelNotice(); return true;
    case GSTATE_SHOWMONEY: DrawMoneyNotice(); return true;
    case GSTATE_TIMESELECT: DrawTimeSelect(); return true;
    case GSTATE_NEWCHEAT:
    case GSTATE_GUESTSKATER: DrawCheatNotice(state); return true;
    default: return false;
  }
}
