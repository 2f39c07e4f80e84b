/*
 * Runs two-player tag on one shared record of who is it, who is the other and whether play has
 * started. Tag_Reset must run once the player skaters are set; the first Tag_Draw then posts the
 * opening messages and starts play. Tag_Update looks for a catch and swaps the roles, and the it
 * skater's score both lengthens their reach and lowers the other's stats. Tag_Winner settles the
 * result that the score panels show.
 */
#include "game/skater/tag.h"

#include <cstdio>
#include <initializer_list>

#include "game/engine/utils.h"
#include "game/frontend/message.h"
#include "game/skater/mech.h"
#include "game/skater/skaterdata.h"
#include "game/world/main.h"
#include "pc/debug.h"

TagState Tag;

namespace {

// The run's score: the shown score and the banked points still counting in.
int32_t Score(const CVesk* s) {
  // Added as unsigned so that a sum past the signed range wraps instead of being undefined.
  return s ? int32_t(uint32_t(s->mPanel.mShownScore) + s->mPanel.mLandedTotal) : 0;
}

// The viewport's message place of a skater: the whole screen with one
// view, the left or right half with two.
void ViewportPlace(const CVesk* skater, int32_t* x, int32_t* y) {
  *x = 256;
  *y = 60;
  if (SplitScreen && skater) *x = skater->mPlayerIndex == 0 ? 128 : 384;
}

void Draw(int32_t x, int32_t y, const char* text) { Mess_DrawString(x, y, text, 0); }

// The message layer's justification words.
constexpr int32_t JUSTIFY_CENTRE = 0, JUSTIFY_LEFT = 1, JUSTIFY_RIGHT = 2;

}  // namespace

void Tag_Reset() {
  Tag.mIt = PlayerSkaters[0];
  Tag.mOther = PlayerSkaters[1];
  Tag.mStarted = 0;
}

CVesk* Tag_It() { return Tag.mIt; }

int32_t Tag_State() { return GameMode == GAMEMODE_TAG && Tag.mStarted && Tag.mIt && Tag.mOther ? 2 : 0; }

void Tag_Draw() {
  if (GameMode != GAMEMODE_TAG) return;
  if (!Tag.mStarted) {
    Tag_Init(Tag.mIt, "10 Seconds");
    Tag_Init(Tag.mOther, "10 Seconds");
    Tag.mStarted = 1;
    return;
  }
  // Drawing also carries the clock: the other skater's end time follows the it skater's on each
  // call after the first.
  if (Tag.mIt && Tag.mOther) Tag.mOther->mTimeLimitEnd = Tag.mIt->mTimeLimitEnd;
}

int32_t Tag_Reach(int32_t score) {
  if (score > 2000) score = 2000;
  // The reach grows from 150 at no score to 250 at 2000 and beyond; a score of 1000 gives 200.
  return score / 20 + 150;
}

void Tag_Update(CVesk*) {
  CVesk* it = Tag.mIt;
  CVesk* other = Tag.mOther;
  // No catch counts while the it skater is bailing.
  if (!it || !other || it->mBailing) return;
  const int32_t d = Utils_Distance(it->mPos, other->mPos);
  if (d < Tag_Reach(Score(it))) {
    other->Bail(0, 0);
    Tag_SwapIt();
  }
}

void Tag_SwapIt() {
  for (CVesk* s : {Tag.mIt, Tag.mOther})
    if (s) {
      // Zeroing both scores returns the reach to 150 and the stat penalty to 0 for the new it
      // skater.
      s->mPanel.mShownScore = 0;
      s->mPanel.mLandedTotal = 0;
      s->mHistoryCount = 0;
    }
  CVesk* was = Tag.mIt;
  Tag.mIt = Tag.mOther;
  Tag.mOther = was;
  // Must follow the exchange, or each message would go to the wrong player.
  Tag_ResetTimers();
}

void Tag_ResetTimers() {
  // Old messages go first so that quick catches don't pile them up. Only messages change here, not
  // the skaters' end times.
  Mess_DeleteById("You're It");
  Mess_DeleteById("Run Away");
  Tag_Init(Tag.mIt, "You're It");
  Tag_Init(Tag.mOther, "Run Away");
}

void Tag_Init(CVesk* skater, const char* text) {
  int32_t x, y;
  ViewportPlace(skater, &x, &y);
  Mess_Add(text, MESS_STYLE_GOAL, 0, x, y);
}

int32_t Tag_StatMod(CVesk* skater, int32_t stat, int32_t value) {
  if (GameMode != GAMEMODE_TAG) {
    ZV_ASSERT(0, "Not tag game in Tag_StatMod");
    return value;
  }
  if (skater == Tag.mIt) return value;
  int32_t s = Score(Tag.mIt);
  if (s < 0) s = 0;
  if (s > 12000) s = 12000;
  // The penalty runs from 0 to 120. At a score of 6000 it is 60, so a value of 100 becomes 40, or
  // -20 for stat 3, which loses double and has no floor.
  const int32_t p = s * 120 / 12000;
  if (stat == 3) return value - 2 * p;
  return value - p > 0 ? value - p : 0;
}

CVesk* Tag_Winner() {
  CVesk* one = PlayerSkaters[0];
  CVesk* two = PlayerSkaters[1];
  // Both skaters run on the it-skater's clock, so their time-limit ends are
  // equal at the end: the skater left it has lost.
  if (one && two && (Tag.mIt == one || Tag.mIt == two)) return Tag.mIt == one ? two : one;
  // Used when neither player is it: the later end time wins, and a tie or a missing skater gives
  // player one's pointer, even if null.
  return one && two && two->mTimeLimitEnd > one->mTimeLimitEnd ? two : one;
}

void Tag_DrawScores() {
  CVesk* one = PlayerSkaters[0];
  CVesk* two = PlayerSkaters[1];
  // The null test matters when both skaters are missing, since the winner is then null too and
  // would match.
  const int32_t twoWins = two != nullptr && Tag_Winner() == two;
  Tag_DrawScorePanel(one, 30, 40, 0x808080, ResultWins[0], ResultLosses[0], ResultStreak[0],
                     !twoWins);
  Tag_DrawScorePanel(two, 286, 40, 0x808080, ResultWins[1], ResultLosses[1], ResultStreak[1],
                     twoWins);
}

void Tag_DrawScorePanel(CVesk* skater, int32_t x, int32_t y, int32_t colour, int32_t wins, int32_t losses,
                        int32_t streak, int32_t winner) {
  const int32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  const int32_t phase = int32_t((uint32_t(GameFrameCount) * 2) % 60);
  // A triangle wave from 0 to 30 and back every 30 frames: frames 10 and 20 both give 20, for a
  // scale of 296. Red rises as blue falls.
  const int32_t t = phase <= 30 ? phase : 60 - phase;
  Mess_SetJustify(JUSTIFY_CENTRE);
  Mess_SetScale(256 + 2 * t);
  Mess_SetColour(r + t, g, b - t + 30);
  Draw(x + 98, y + 30, winner ? "Winner!" : "Loser...");
  // Scale, colour and justification persist between draws, so the pulse is undone before the plain
  // lines.
  Mess_SetScale(256);
  Mess_SetColour(r, g, b);
  Mess_SetJustify(JUSTIFY_LEFT);
  char line[32];
  // Without a skater the panel's side tells the player: x of 30 means player 1, 286 player 2.
  const int32_t player = skater ? skater->mPlayerIndex : (x > 100 ? 1 : 0);
  std::snprintf(line, sizeof line, "%s %d", "Player", player + 1);
  Draw(x + 20, y + 55, line);
  const char* labels[3] = {"wins", "Losses", "Streak"};
  const int32_t values[3] = {wins, losses, streak};
  for (int32_t i = 0; i < 3; i++) {
    Mess_SetJustify(JUSTIFY_LEFT);
    Draw(x + 20, y + 80 + 20 * i, labels[i]);
    Mess_SetJustify(JUSTIFY_RIGHT);
    std::snprintf(line, sizeof line, "%d", values[i]);
    Draw(x + 164, y + 80 + 20 * i, line);
  }
  Mess_SetJustify(JUSTIFY_LEFT);
}
