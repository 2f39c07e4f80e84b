// The replay as the regression net: a whole run of the program on the demo
// park is recorded, its buffer saved with its header to a save file, and the
// program run again as a replay of that file. Every frame's decoded skater
// state must equal the live run's, exactly, one frame later (the recorder
// takes the state at the start of a frame, before its physics).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "game/engine/anim.h"
#include "game/engine/item.h"
#include "game/frontend/front.h"
#include "game/frontend/mmu.h"
#include "game/frontend/settings.h"
#include "game/skater/career.h"
#include "game/skater/mech.h"
#include "game/skater/skaterman.h"
#include "game/skater/tricktips.h"
#include "game/skater/physmath.h"
#include "game/skater/video.h"
#include "game/world/campt.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "pc/platform/keys.h"
#include "tests/support/level_run.h"
#include "tools/content/replay_writer.h"
#include "tools/content/trg_writer.h"

namespace {

struct State {
  int32_t x, y, z, ax, ay, az, state, anim, frame, flip, flipAngle, pickups, objects = 0;
  bool operator==(const State&) const = default;
};

std::string Line(const State& s) {
  char b[200];
  std::snprintf(b, sizeof b, "%d %d %d | %d %d %d | st %d an %d fr %d fl %d %d | pk %d ob %d", s.x, s.y, s.z, s.ax,
                s.ay, s.az, s.state, s.anim, s.frame, s.flip, s.flipAngle, s.pickups, s.objects);
  return b;
}

int32_t LiveIn(CBody* list) {
  int32_t n = 0;
  for (CItem* p = list; p != nullptr && n < 10000; p = p->mNext)
    if (!(static_cast<CBody*>(p)->mFlags & BODY_KILLED)) n++;
  return n;
}
int32_t LivePickups() { return LiveIn(PowerUpList); }
// The kicker's command point creates a scripted object through its relay.
int32_t LiveObjects() { return LiveIn(BaddyList); }

// The next frame steps the animation before the skater's operation runs:
// the frame the recorder sees, stepped here on a scratch object.
int32_t SteppedFrame(const CVesk* s) {
  CSuper t;
  t.mFrame = s->mFrame;
  t.mAnim = s->mAnim;
  t.mAnimMode = s->mAnimMode;
  t.mPingPongFrom = s->mPingPongFrom;
  t.mPingPongTo = s->mPingPongTo;
  t.mPingPongStart = s->mPingPongStart;
  t.mAnimDir = s->mAnimDir;
  t.mAnimEnd = s->mAnimEnd;
  t.mAnimHold = s->mAnimHold;
  t.mFrameFraction = s->mFrameFraction;
  t.mFrameCount = s->mFrameCount;
  t.mAnimDone = s->mAnimDone;
  t.mAnimRate = s->mAnimRate;
  t.mBounceFrame = s->mBounceFrame;
  if (s->mItemFlags & ITEM_ANIMATED) Ob_StepAnim(&t);
  return t.mFrame;
}

// What the recorder will take from the skater: its matrix and position
// with the trick rotation on, worked out here on copies.
State LiveState(const CVesk* s) {
  int16_t m[3][3];
  std::memcpy(m, s->mMatrix.m, sizeof m);
  CVector pos = s->mPos;
  if (s->mFlipTurns || s->mAxisDone[0] || s->mAxisDone[2]) {
    const int16_t angles[3] = {int16_t((s->mFlipTurns ? s->mFlipAngle : s->mAxisDone[0]) & 0xFFF), 0,
                               int16_t(s->mAxisDone[2] & 0xFFF)};
    int16_t r[3][3], turned[3][3];
    Matrix_FromAnglesZYX(angles, r);
    Matrix_Multiply(turned, m, r);
    const int32_t pivot[3] = {0, 70 * 4096, 0};
    int32_t before[3], after[3];
    Phys_MatrixApply(m, pivot, before);
    Phys_MatrixApply(turned, pivot, after);
    pos.x += before[0] - after[0];
    pos.y += before[1] - after[1];
    pos.z += before[2] - after[2];
    std::memcpy(m, turned, sizeof m);
  }
  int16_t a[3];
  Video_MatrixToAngles(m, a);
  return State{pos.x >> 12, pos.y >> 12, pos.z >> 12, a[0], a[1], a[2], s->mPhysicsState, s->mAnim, SteppedFrame(s),
               s->mFlipTurns ? 1 : 0, s->mFlipTurns ? s->mFlipAngle : 0, LivePickups(), LiveObjects()};
}

State PlayedState(const CVesk* s) {
  const VideoFrame& f = GVInfo[0].mLast;
  return State{s->mPos.x >> 12, s->mPos.y >> 12, s->mPos.z >> 12, f.mAng[0], f.mAng[1], f.mAng[2],
               s->mPhysicsState, s->mAnim, s->mFrame, s->mFlipTurns ? 1 : 0, s->mFlipTurns ? s->mFlipAngle : 0,
               LivePickups(), LiveObjects()};
}

struct RunLog {
  std::function<void(int32_t, CVesk*)> keys;
  std::vector<State> states;
  bool playing = false;
  int32_t last = -1;  // frame at which the recording is saved
  std::string save;
  uint32_t savedFrames = 0;
  int32_t cuts = 0, lastPoint = -1;
} g_run;

using levelrun::SetKey;

void SaveRecording() {
  CVesk* s = PlayerSkaters[0];
  Video_EndStream(s);
  uint8_t* block = GVInfo[0].mBlockStart;
  Video_WriteHeader(block, 0);
  g_run.savedFrames = GVInfo[0].mFramesRecorded;
  // A save file: its 512-byte card header, then the saved part of the buffer.
  std::vector<uint8_t> file(512 + VIDEO_SAVE_SIZE, 0);
  std::memcpy(file.data() + 512, block, VIDEO_SAVE_SIZE);
  std::ofstream out(g_run.save, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

void Hook(int32_t frame) {
  CVesk* s = PlayerSkaters[0];
  if (s == nullptr) return;
  if (frame == 0) Settings.mPlayers[0].mAutokick = 1;
  if (g_run.playing) {
    if (!Video_IsReplaying()) return;
    g_run.states.push_back(PlayedState(s));
    const int32_t point = GVInfo[0].mCam.mCurrent;
    if (point != g_run.lastPoint) g_run.cuts++;
    g_run.lastPoint = point;
    return;
  }
  g_run.states.push_back(LiveState(s));
  if (g_run.keys) g_run.keys(frame, s);
  if (frame == g_run.last) SaveRecording();
}

class ReplayRun : public ::testing::Test {
 protected:
  levelrun::Program program;
  bool tricks_ = false;
  void SetUp() override {
    g_run = RunLog{};
    g_run.save = program.root + "/RUN1.SAV";
    Main_SetFrameHook(Hook);
    program.launch.mode = GAMEMODE_CAREER;
  }
  void TearDown() override {
    Main_SetFrameHook(nullptr);
    Keys_ResetForTest();
    ShellReplayLoaded = 0;
    ReplayPlayback = 0;
    ShellDemoMode = 0;
    DemoName[4] = 'A';
  }
  std::vector<State> Go(int frames) {
    g_run.states.clear();
    Keys_ResetForTest();
    FrontFrameCount = 0;
    levelrun::Content c{false, true, trgw::DemoParkTrg()};
    c.demos = true;
    c.tricks = tricks_;
    EXPECT_EQ(program.Run(c, frames), 0);
    return g_run.states;
  }
};

TEST_F(ReplayRun, TheReplayOfAWholeRunShowsEveryFrameOfIt) {
  // A little left at the start, over a letter, then over the kicker and up
  // the quarter pipe into vert air and back, then steered round.
  const int frames = 420;
  g_run.keys = [](int32_t f, CVesk*) {
    SetKey(VK_UP, f < 20);
    SetKey(VK_LEFT, f >= 2 && f < 6);
    SetKey(VK_RIGHT, f >= 300 && f < 330);
  };
  g_run.last = frames - 1;
  const std::vector<State> live = Go(frames);
  ASSERT_EQ(live.size(), size_t(frames));
  // The last frame's own state is saved at its start: every frame counts.
  ASSERT_EQ(g_run.savedFrames, uint32_t(frames));

  g_run.playing = true;
  ShellReplayLoaded = 1;
  std::snprintf(LastLoadedFileName, sizeof LastLoadedFileName, "%s", "RUN1.SAV");
  const std::vector<State> played = Go(frames);
  ASSERT_EQ(played.size(), size_t(frames));
  for (size_t k = 0; k + 1 < live.size(); k++)
    ASSERT_EQ(Line(played[k + 1]), Line(live[k])) << "frame " << k;
  // The run took a pickup and fired the kicker's command point; the replay
  // did both in the same frames (compared above).
  EXPECT_LT(live.back().pickups, live.front().pickups);
  EXPECT_GT(live.back().objects, live.front().objects);
  // The park's camera points: the playback cut to one at once, and moved on.
  EXPECT_GE(g_run.cuts, 2);
}

TEST_F(ReplayRun, TheDemoReplayPlaysThroughTheDemoLoad) {
  const std::vector<replayw::Frame> demo = replayw::DemoFrames();
  g_run.playing = true;
  ShellDemoMode = 1;
  program.launch.mode = GAMEMODE_SINGLE;
  const std::vector<State> played = Go(replayw::DEMO_FRAMES + 10);
  ASSERT_EQ(played.size(), demo.size());
  for (size_t k = 0; k < demo.size(); k++) {
    const replayw::Frame& f = demo[k];
    EXPECT_EQ(played[k].x, f.pos[0]) << k;
    EXPECT_EQ(played[k].y, f.pos[1]) << k;
    EXPECT_EQ(played[k].z, f.pos[2]) << k;
    EXPECT_EQ(played[k].state, f.state) << k;
    EXPECT_EQ(played[k].anim, f.anim) << k;
    EXPECT_EQ(played[k].frame, f.animFrame) << k;
  }
  // The letter moved on to the next demo.
  EXPECT_NE(DemoName[4], 'A');
}

// Frames of the attract replay that printed its caption, and where.
int32_t CaptionFrames = 0;
bool CaptionElsewhere = false;
void CaptionSink(const char* text) {
  const std::string t = text ? text : "";
  if (t.find("demo mode") == std::string::npos) return;
  if (t.find("Mess_DrawString (256, 20) demo mode") == 0) CaptionFrames++;
  else CaptionElsewhere = true;
}

TEST_F(ReplayRun, TheAttractReplayBlinksItsCaptionOverThePlayback) {
  g_run.playing = true;
  ShellDemoMode = 1;
  AttractDemoActive = 1;
  program.launch.mode = GAMEMODE_SINGLE;
  CaptionFrames = 0;
  CaptionElsewhere = false;
  Debug_SetSink(CaptionSink);
  const std::vector<State> played = Go(replayw::DEMO_FRAMES + 10);
  Debug_SetSink(nullptr);
  AttractDemoActive = 0;
  // Shown 36 frames in every 48 of the drawn ones.
  const int32_t drawn = int32_t(played.size());
  ASSERT_GT(drawn, 96);
  EXPECT_NEAR(CaptionFrames, drawn * 36 / 48, 13);
  EXPECT_LT(CaptionFrames, drawn);
  EXPECT_FALSE(CaptionElsewhere);
}

std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ReplayRun, ASecondGameInOneProcessRecordsWhatTheFirstRecorded) {
  // Two games of the same script, one after the other in one process: the
  // recordings are the same bytes. The park's car has moved on by the end of
  // the first game; the second game's first frame must not carry its place.
  const int frames = 90;
  g_run.keys = [](int32_t f, CVesk*) { SetKey(VK_UP, f < 20); };
  g_run.last = frames - 1;
  Go(frames);
  const std::vector<char> first = ReadFile(g_run.save);
  ASSERT_EQ(first.size(), size_t(512 + VIDEO_SAVE_SIZE));
  EXPECT_NE(GVInfo[0].mCars[0].mPos[2], 0);  // the car drove during the game
  std::remove(g_run.save.c_str());
  Go(frames);
  const std::vector<char> second = ReadFile(g_run.save);
  ASSERT_EQ(second.size(), first.size());
  size_t at = 0;
  while (at < first.size() && first[at] == second[at]) at++;
  EXPECT_EQ(at, first.size()) << "the second recording differs from byte " << at;
}

TEST_F(ReplayRun, TheDemoAfterAReplayWatchedToItsEndStillEndsAtItsLastFrame) {
  // A run, its replay played to the end (which opens the replay menu), then
  // the attract demo in the same process: the demo ends with its frames.
  const int frames = 60;
  g_run.keys = [](int32_t f, CVesk*) { SetKey(VK_UP, f < 20); };
  g_run.last = frames - 1;
  Go(frames);
  g_run.playing = true;
  ShellReplayLoaded = 1;
  std::snprintf(LastLoadedFileName, sizeof LastLoadedFileName, "%s", "RUN1.SAV");
  ASSERT_EQ(Go(frames + 20).size(), size_t(frames));
  ShellReplayLoaded = 0;
  ReplayPlayback = 0;
  ShellDemoMode = 1;
  program.launch.mode = GAMEMODE_SINGLE;
  EXPECT_EQ(Go(replayw::DEMO_FRAMES + 10).size(), size_t(replayw::DEMO_FRAMES));
}

// The end-of-run screens driven as a player would: every screen is
// confirmed, the save prompts answered "no"; the end-of-run menu watches
// the replay once ("Play Replay"), then exits the replay menu and retries.
struct MenuDriver {
  bool replayed = false;  // the run's replay has played
  int32_t held = 0;
  void Frame(int32_t frame) {
    if (GState == GSTATE_NORMAL) {
      if (GVInfo[0].mMode == VIDEO_MODE_PLAY) replayed = true;
      if (held) SetKey(VK_RETURN, false);
      held = 0;
      return;
    }
    held = 1;
    if (EndLevelMenu && GState == GSTATE_ENDINGSCREEN) {
      EndLevelMenu->SetSelection(EndLevelMenu->FindEntry(replayed ? "Retry" : "Watch replay"));
    } else if (ReplayMenu && GState == GSTATE_VIDEOSCREEN) {
      ReplayMenu->SetSelection(ReplayMenu->FindEntry(replayed ? "Exit" : "Play Replay"));
    } else if (YesNoMenu) {
      YesNoMenu->SetSelection(YesNoMenu->FindEntry("no"));
    }
    SetKey(VK_RETURN, (frame & 3) == 0);
  }
} g_menus;

// The end of a run: the end-of-run menu's "Watch replay" and the replay
// menu's "Play Replay" play the run's replay whole; "Exit" and "Retry" then
// skate the level again, recorded afresh. Nothing plays by itself.
TEST_F(ReplayRun, PlayReplayPlaysTheRunThenRetrySkatesAgain) {
  std::string modes;
  uint32_t recorded = 0;
  g_menus = MenuDriver{};
  g_run.keys = [&](int32_t f, CVesk* s) {
    // A short run: its clock runs out after about 130 frames.
    if (f == 0) s->mTimeLimitEnd = FrameStepWhole + 260;
    // A manual from frame 10, landed: the run's one combo.
    SetKey(VK_UP, (f >= 10 && f < 12) || (f >= 40 && f < 48));
    SetKey(VK_DOWN, f >= 13 && f < 15);
  };
  tricks_ = true;
  Main_SetFrameHook([](int32_t frame) {
    CVesk* s = PlayerSkaters[0];
    if (s == nullptr) return;
    if (frame == 0) Settings.mPlayers[0].mAutokick = 1;
    const uint32_t mode = GVInfo[0].mMode;
    g_run.states.push_back(State{int32_t(mode), int32_t(GVInfo[0].mHighlight), int32_t(GVInfo[0].mFramesRecorded),
                                 0, 0, 0, 0, 0, 0, 0, 0, 0});
    if (mode == VIDEO_MODE_RECORD && g_run.keys && GState == GSTATE_NORMAL) g_run.keys(frame, s);
    g_menus.Frame(frame);
  });
  const std::vector<State> log = Go(900);
  for (const State& st : log) {
    // R recording, P the whole replay, H a highlight, - no stream.
    modes += st.x == VIDEO_MODE_RECORD ? 'R' : st.x == VIDEO_MODE_PLAY ? (st.y ? 'H' : 'P') : '-';
    if (st.x == VIDEO_MODE_RECORD) recorded = std::max(recorded, uint32_t(st.z));
  }
  // The passes between the frames without a stream: the run, its whole
  // replay and the run skated again.
  std::vector<std::string> passes(1);
  for (char m : modes) {
    if (m != '-') passes.back() += m;
    else if (!passes.back().empty()) passes.emplace_back();
  }
  ASSERT_GE(passes.size(), 3u) << modes;
  EXPECT_EQ(passes[0], std::string(recorded, 'R'));
  EXPECT_EQ(passes[1], std::string(recorded, 'P'));
  EXPECT_EQ(passes[2].find_first_not_of('R'), std::string::npos);
  EXPECT_TRUE(g_menus.replayed);
}

// The run's own replay at the end of a CAREER run changes nothing the run
// earned: the panel, the career block's gap, flag and tip words, and no tip
// or gap sound comes up while it plays.
struct CareerWords {
  uint32_t gaps[CAREER_LEVELS][3];
  uint8_t flags;
  uint32_t tips[2], twice[2];
  int32_t score;
  bool operator==(const CareerWords&) const = default;
};

CareerWords Words(const CVesk* s) {
  CareerWords w{};
  std::memcpy(w.gaps, Career.mGapBits, sizeof w.gaps);
  if (const SkaterProgress* p = Career_GetSkaterProgress(Get_Selected_Skater(0))) w.flags = p->mScriptFlags[LevelIndex];
  std::memcpy(w.tips, Career.mTipsShown, sizeof w.tips);
  std::memcpy(w.twice, Career.mTipsShownTwice, sizeof w.twice);
  w.score = s ? s->mPanel.mShownScore + s->mPanel.mLandedTotal : 0;
  return w;
}

struct ReplayWatch {
  int32_t playFrames = 0, tipFrames = 0;
  bool started = false, changed = false;
  CareerWords first{};
} g_watch;

TEST_F(ReplayRun, TheEndOfRunReplayAwardsNothingAgain) {
  g_watch = ReplayWatch{};
  g_menus = MenuDriver{};
  tricks_ = true;
  Main_SetFrameHook([](int32_t frame) {
    CVesk* s = PlayerSkaters[0];
    if (s == nullptr) return;
    if (frame == 0) Settings.mPlayers[0].mAutokick = 1;
    g_menus.Frame(frame);
    const uint32_t mode = GVInfo[0].mMode;
    if (mode == VIDEO_MODE_RECORD && !g_watch.started && GState == GSTATE_NORMAL) {
      if (frame == 0) s->mTimeLimitEnd = FrameStepWhole + 260;
      // Over a letter, the kicker and up the quarter pipe, with a manual.
      SetKey(VK_UP, frame < 20 || (frame >= 40 && frame < 48));
      SetKey(VK_LEFT, frame >= 2 && frame < 6);
      SetKey(VK_DOWN, frame >= 23 && frame < 25);
      return;
    }
    if (mode != VIDEO_MODE_PLAY || GVInfo[0].mHighlight != 0) return;
    if (!g_watch.started) {
      g_watch.started = true;
      g_watch.first = Words(s);
    } else if (!(Words(s) == g_watch.first)) {
      g_watch.changed = true;
    }
    g_watch.playFrames++;
    if (TrickTipMonitor && TrickTipMonitor->mHeading) g_watch.tipFrames++;
  });
  Go(600);
  EXPECT_GT(g_watch.playFrames, 60);
  EXPECT_FALSE(g_watch.changed);
  EXPECT_EQ(g_watch.tipFrames, 0);
}

}  // namespace
