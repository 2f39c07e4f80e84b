// The in-level end-of-run screens: the level goals with their cash
// count-up, the statistics pages, the high-score initials, the unlock and
// earnings notices, the time-limit menu, the sound levels and the HORSE
// turns. Each is a state of the in-level front end (front.h), run and drawn
// once a frame while the game is paused.
#pragma once
#include <cstdint>

class CVesk;

// Row of the level's high-score table the run entered, -1 when none.
extern int32_t HighScoreEntryIndex;
// Letter 0..2 of the initials being edited, and the edited letter's pop.
extern int32_t HighScoreCursor;
extern int32_t HighScorePop;
// The state Front_CheckUnlocks returns to when no further notice is due.
extern uint32_t UnlockReturnState;
// x of the left and right columns of the statistics and high-score rows.
extern int32_t RowSlide[2][8];

// HORSE: phase 0 a player sets a score, 1 the other matches it, 2 over.
struct HorseStateRecord {
  int32_t phase;
  int32_t turn;
  int32_t scoreToMatch;
  int32_t restart;
  int32_t letters[2];
};
extern HorseStateRecord HorseState;
// What the statistics page computed; becomes HorseState on confirm.
extern HorseStateRecord HorseShadow;
extern int32_t HorseTurnActive;
extern int32_t HorseWordChanged[2];
extern int32_t HorseMessageDone;
extern int32_t HorseMessageCountdown;
extern int32_t HorseEffectFlag;

// The HORSE rules (the front end shows and commits what they give): a set
// score is to be matched by the other player; matching it or beating it
// makes that score the one the setter must match in turn; a lower score or
// a bail earns the matching player a letter and the setter sets again;
// spelling the whole word ends the game (phase 2).
HorseStateRecord Horse_JudgeAttempt(const HorseStateRecord& live, int32_t score, int32_t wordLength);
// Letters of the HORSE word in play.
int32_t Horse_WordLength();

void Front_CheckUnlocksStep();
void Front_ResetHorse();
void Front_ResetRowSlide();
void Front_DrawCash();
void Front_DrawScoreLine(CVesk* skater, int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, const int32_t values[4],
                         int32_t result);
// Inserts the run's score into the level's table (the first row it reaches
// or passes); sets HighScoreEntryIndex.
void Front_RecordHighScore(int32_t score, int32_t skater);
// The table of a level (the custom park's for the generated park).
struct HighScoreEntry;
HighScoreEntry* Front_HighScoreTable();
// The sound-levels menu's displayed level of a stored one, and back.
int32_t Front_SoundLevelShown(int32_t stored);
int32_t Front_SoundLevelStored(int32_t shown);
// The time menu's limits, in game-clock frames (60 a second).
int32_t Front_TimeLimitOf(const char* entry);
// Rebuilds the sound-levels rows' texts.
void Front_BuildSoundRows();
extern int32_t SoundLevelShown[2];  // effects, music: 0..10

// The level-goals screen at this tick: the amount shown on each of the ten
// rows and the career total counted so far.
int32_t DisplayGoals_CountUp(int32_t shown[10]);

// One frame of an end-of-run state, and its drawing; false for a state
// that is not one of these screens.
bool DisplayGoals_Update(int32_t state);
bool DisplayGoals_Draw(int32_t state);
