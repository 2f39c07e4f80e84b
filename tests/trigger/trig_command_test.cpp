// The command interpreter and the per-frame trigger protocol: pulse limits,
// conditional blocks, fog, the gap protocol, KILLVESK, restarts, and the
// mends of the faults a hostile or careless trigger file could provoke.
#include "game/engine/m3d.h"
#include "game/engine/utils.h"
#include "game/skater/competition.h"
#include "game/skater/goals.h"
#include "game/skater/roster.h"
#include "game/skater/tag.h"
#include "game/skater/video.h"
#include "game/engine/sfx.h"
#include "tests/trigger/trig_fixture.h"

namespace {

using trigtest::CountList;
using trigtest::CountReports;
using trigtest::TrigTest;
using L = trgw::CommandList;

constexpr uint32_t kPoint = 0x1234ABCDu;

std::vector<uint8_t> ObjectRecord() { return {}; }

// An object node made only by pulses (a scripted object, not created at start).
trgw::Node PulsedObject(int32_t x) { return trgw::ObjectNode(203, {}, {}, trgw::Vec{x, 0, 0}, ObjectRecord()); }

// Objects of a node, active or (made without flag 2) suspended.
int32_t ObjectsOfNode(uint16_t node) {
  int32_t n = 0;
  for (CBody* list : {BaddyList, SuspendedList})
    for (CBody* b = list; b; b = static_cast<CBody*>(b->mNext)) n += b->mNode == node;
  return n;
}

// One frame of a moving skater of player 0 that crosses (or not) the face.
void Frame(bool crosses, uint32_t checksum = kPoint) {
  Trig_ClearTouchedBits(1);
  if (crosses) Trig_TriggerChecksum(checksum);
  Trig_RearmCommandPoints(1);
}

TEST_F(TrigTest, InitialPulsesLimitTheSendPulses) {
  struct Case {
    int32_t initial;  // -1: no SetInitialPulses
    int32_t objects[4];
  } cases[] = {{-1, {0, 0, 0, 0}}, {2, {1, 2, 2, 2}}, {65535, {1, 2, 3, 4}}, {0, {0, 0, 0, 0}}};
  for (const Case& c : cases) {
    trgw::File f;
    const uint16_t object = f.Add(PulsedObject(5));
    L list;
    if (c.initial >= 0) list.SetInitialPulses(static_cast<uint16_t>(c.initial));
    list.SendPulse();
    f.Add(trgw::CommandPointNode({object}, kPoint, list));
    Load(f);
    for (int run = 0; run < 4; ++run) {
      Frame(true);
      Frame(false);  // left the face: the next crossing runs the list again
      EXPECT_EQ(ObjectsOfNode(object), c.objects[run]) << c.initial << " run " << run;
    }
    // Pulsed objects are plain bodies at their node's position.
    if (SuspendedList) {
      EXPECT_EQ(SuspendedList->mPos.x, 5 * 4096);
    }
    Init_DeleteUnprotected(&SuspendedList);
    Trig_FreeCommandPoints();
    Trig_Free();
  }
}

TEST_F(TrigTest, IfPulseCountCountsThePulseThatRunsTheList) {
  trgw::File f;
  const uint16_t object = f.Add(PulsedObject(1));
  L list;
  list.SetInitialPulses(65535).IfPulseCount(1).SendPulse().Endif();
  const uint16_t point = f.Add(trgw::CommandPointNode({object}, kPoint, list));
  Load(f);
  for (int i = 0; i < 3; ++i) Trig_SendPulseToNode(point);
  EXPECT_EQ(ObjectsOfNode(object), 1);
  EXPECT_EQ(Trig_FindCommandPoint(point)->pulseCount, 3);
  EXPECT_EQ(CountReports("Missing Endif"), 0);
}

TEST_F(TrigTest, OnlyTheLastFogTakesEffectAtTheEndOfTheList) {
  trgw::File f;
  L list;
  list.SetFog(100, 3000, 1024).SetFog(200, 9000, 4096).SetSkyColour(0x010203);
  f.Add(trgw::AutoexecNode(list));
  Load(f);
  M3dRenderState.fogStartSetting = 1;
  M3dRenderState.farClip = 1;
  Trig_RunAutoexec();
  // (a, b * 2 / 3, c / 2) of the second: start 6000, range 2048.
  EXPECT_EQ(M3dRenderState.fogStartSetting, 6000);
  EXPECT_EQ(M3dRenderState.farClip, 6000 + 2048);
  EXPECT_EQ(BackgroundColour, 0x010203u);
}

TEST_F(TrigTest, AFailedIfCareerFlagSkipsToTheFirstEndif) {
  trgw::File f;
  L list;
  list.SetSkyColour(1)
      .IfCareerFlag(3)
      .IfPulseCount(0)
      .SetSkyColour(2)
      .Endif()
      .SetSkyColour(3)
      .Endif();
  const uint16_t point = f.Add(trgw::CommandPointNode({}, kPoint, list));
  Load(f);
  Trig_RunCommandList(Trig_FindCommandPoint(point)->list, point, 0);
  // The block ended at the inner Endif; the rest ran, and the outer Endif
  // had no block left to close.
  EXPECT_EQ(BackgroundColour, 3u);
  EXPECT_EQ(CountReports("Endif without if"), 1);
  EXPECT_EQ(CountReports("Cannot nest IfPulseCount"), 0);
}

TEST_F(TrigTest, CareerFlagsOutOfRangeAreIgnoredAndTheirTestsFail) {
  trgw::File f;
  L set;
  set.SetCareerFlag(9).SetCareerFlag(5);
  L test;
  test.SetSkyColour(0).IfCareerFlag(9).SetSkyColour(9).Endif().IfCareerFlag(5).SetSkyColour(5).Endif().IfGoal(11)
      .SetSkyColour(11).Endif();
  const uint16_t a = f.Add(trgw::CommandPointNode({}, kPoint, set));
  const uint16_t b = f.Add(trgw::CommandPointNode({}, kPoint + 1, test));
  Load(f);
  Trig_RunCommandList(Trig_FindCommandPoint(a)->list, a, 0);
  Trig_RunCommandList(Trig_FindCommandPoint(b)->list, b, 0);
  EXPECT_EQ(BackgroundColour, 5u);
  EXPECT_EQ(CountReports("Illegal Flag (9)"), 2);
  EXPECT_EQ(CountReports("Illegal Goal (11)"), 1);
}

TEST_F(TrigTest, AnUnknownWordAdvancesOneWord) {
  trgw::File f;
  L list;
  list.Word(7).SetSkyColour(0x00ABCDEF).Word(206).SetSuspendDistance(1234);
  f.Add(trgw::AutoexecNode(list));
  Load(f);
  Trig_RunAutoexec();
  EXPECT_EQ(BackgroundColour, 0x00ABCDEFu);
  EXPECT_EQ(SuspendDistance, 1234u);
  EXPECT_EQ(CountReports("Unknown command\n "), 2);
}

TEST_F(TrigTest, ModelNamesMustBePlainShortNames) {
  trgw::File f;
  L list;
  list.UseModelFile("..\\x").UseModelFile("a/b").UseModelFile("ninechars").UseModelFile("ok");
  f.Add(trgw::AutoexecNode(list));
  Load(f);
  Trig_RunAutoexec();
  EXPECT_STREQ(UseModelName, "ok");
  EXPECT_EQ(CountReports("Bad model file name"), 3);
}

TEST_F(TrigTest, TriggerProtocolRunsEachListOncePerContact) {
  trgw::File f;
  const uint16_t o1 = f.Add(PulsedObject(1));
  const uint16_t o2 = f.Add(PulsedObject(2));
  L first, second;
  first.SetInitialPulses(65535).SendPulse();
  second.SetInitialPulses(65535).SendPulse();
  f.Add(trgw::CommandPointNode({o1}, kPoint, first));
  f.Add(trgw::CommandPointNode({o2}, kPoint, second));  // registered last: first in its bucket
  Load(f);
  auto runs = [&] { return std::pair{ObjectsOfNode(o1), ObjectsOfNode(o2)}; };
  Frame(true);
  EXPECT_EQ(runs(), (std::pair{0, 1}));
  Frame(true);  // still crossing: the other list of that checksum
  EXPECT_EQ(runs(), (std::pair{1, 1}));
  Frame(true);  // both done during this contact
  EXPECT_EQ(runs(), (std::pair{1, 1}));
  // A skater frame without motion neither triggers nor re-arms: the next
  // crossing is still the same contact.
  CVesk* still = NewSkater(0);
  still->mPos = still->mOldPos = CVector{5 * 4096, -30 * 4096, 7 * 4096};
  still->CheckTriggerZones();
  Frame(true);
  EXPECT_EQ(runs(), (std::pair{1, 1}));
  // Moving without crossing re-arms both.
  Frame(false);
  Frame(true);
  EXPECT_EQ(runs(), (std::pair{1, 2}));
  // The other player's bits are its own.
  Trig_ClearTouchedBits(2);
  CVesk* second_player = NewSkater(1);
  TriggerSkater = second_player;
  Trig_TriggerChecksum(kPoint);
  EXPECT_EQ(runs(), (std::pair{1, 3}));
  TriggerSkater = nullptr;
  DeleteSkaters();
}

TEST_F(TrigTest, APointPulsingItselfWithoutLimitEnds) {
  trgw::File f;
  L list;
  list.SetInitialPulses(65535).SendPulse();
  f.Add(trgw::CommandPointNode({0}, kPoint, list));  // linked to itself
  Load(f);
  Trig_TriggerChecksum(kPoint);
  EXPECT_EQ(CountReports("Command lists pulse each other without end"), 1);
  EXPECT_LE(Trig_FindCommandPoint(0)->pulseCount, 16);
}

TEST_F(TrigTest, APointLinkedToItselfManyTimesEndsSoon) {
  // Eight links to itself: bounded depth alone would still nest 8^16 runs.
  trgw::File f;
  const uint16_t made = f.Add(trgw::ObjectNode(203, {}, {}, trgw::Vec{1, 1, 1}, ObjectRecord()));
  L list;
  list.SetInitialPulses(65535).SendPulse();
  const uint16_t self = made + 1;
  f.Add(trgw::CommandPointNode({made, self, self, self, self, self, self, self, self}, kPoint, list));
  Load(f);
  Trig_TriggerChecksum(kPoint);
  EXPECT_EQ(CountReports("Command lists pulse each other without end"), 1);
  const int first = ObjectsOfNode(made);
  EXPECT_GT(first, 16);
  EXPECT_LE(first, 4096);
  // The next trigger has its own allowance.
  Trig_ClearTouchedBits(0xFF);
  Trig_RearmCommandPoints(0xFF);
  Trig_TriggerChecksum(kPoint);
  EXPECT_GT(ObjectsOfNode(made), first);
}

TEST_F(TrigTest, ParseMakesMarkedObjectsAndSignalsKillsReachThem) {
  trgw::File f;
  const uint16_t active = f.Add(trgw::ObjectNode(203, {}, {1, 2}, trgw::Vec{1, 1, 1}, ObjectRecord()));
  const uint16_t asleep = f.Add(trgw::ObjectNode(402, {}, {1}, trgw::Vec{2, 2, 2}, ObjectRecord()));
  f.Add(trgw::ObjectNode(203, {}, {}, trgw::Vec{3, 3, 3}, ObjectRecord()));  // made by pulses only
  f.Add(trgw::ObjectNode(999, {}, {1, 2}, trgw::Vec{4, 4, 4}, ObjectRecord()));
  L signal, kill, wake;
  signal.SendSignal();
  kill.SendKill();
  wake.SendActivate();
  const uint16_t s = f.Add(trgw::CommandPointNode({active, asleep}, kPoint, signal));
  const uint16_t k = f.Add(trgw::CommandPointNode({active}, kPoint + 1, kill));
  const uint16_t w = f.Add(trgw::CommandPointNode({asleep}, kPoint + 2, wake));
  Load(f);
  EXPECT_EQ(CountList(BaddyList), 1);
  EXPECT_EQ(CountList(SuspendedList), 1);  // the platform without flag 2
  EXPECT_EQ(CountList(EnvironmentalObjectList), 0);
  EXPECT_EQ(CountReports("Bad object type in Trig_CreateObject"), 1);
  Trig_SendPulseToNode(s);
  EXPECT_EQ(BaddyList->mFrameFlags & 1, 1);
  EXPECT_EQ(SuspendedList->mFrameFlags & 1, 0);  // suspended objects are not signalled
  Trig_SendPulseToNode(w);
  EXPECT_EQ(CountList(EnvironmentalObjectList), 1);
  EXPECT_EQ(CountList(SuspendedList), 0);
  Trig_SendPulseToNode(k);
  EXPECT_TRUE(Ob_IsKilled(BaddyList));
  Init_DeleteLevelObjects();
}

TEST_F(TrigTest, SendVisibleHidesForTheTriggeringViewerOnly) {
  trgw::File f;
  const uint16_t pickup = f.Add(trgw::PickupNode(3, {}, trgw::Vec{1, 2, 3}, 1, 1, 0));
  f.Add(trgw::CommandPointNode({pickup}, kPoint, L().SendVisible(0)));
  f.Add(trgw::CommandPointNode({pickup}, kPoint + 1, L().SendVisible(1)));
  f.Add(trgw::CommandPointNode({0xFFFF - 1}, kPoint + 2, L().SendVisible(0)));
  Load(f);
  ASSERT_EQ(CountList(PowerUpList), 1);  // made at the start: its create word is 1
  CBody* item = PowerUpList;
  CVesk* other = NewSkater(0);
  CVesk* head = NewSkater(1);
  struct Case {
    int32_t players;
    CVesk* trigger;
    uint16_t hidden;
  } cases[] = {{1, other, 0x41}, {2, nullptr, 0x41}, {2, head, 0x40}, {2, other, 0x01}};
  for (const Case& c : cases) {
    PlayerCount = c.players;
    TriggerSkater = c.trigger;
    item->mItemFlags = 0;
    Trig_RunCommandList(Trig_FindCommandPoint(1)->list, 1, 0);
    EXPECT_EQ(item->mItemFlags, c.hidden) << c.players;
    Trig_RunCommandList(Trig_FindCommandPoint(2)->list, 2, 0);
    EXPECT_EQ(item->mItemFlags, 0) << c.players;
  }
  // A link to no node is refused with the other reports and changes nothing.
  Trig_RunCommandList(Trig_FindCommandPoint(3)->list, 3, 0);
  EXPECT_EQ(CountReports("SendVisible to non-crate"), 1);
  PlayerCount = 1;
  TriggerSkater = nullptr;
  DeleteSkaters();
}

TEST_F(TrigTest, ChangingTheRestartDeletesTheMessages) {
  trgw::File f;
  f.Add(trgw::RestartNode({}, trgw::Vec{}, trgw::Angles{}, "one", {}));
  f.Add(trgw::RestartNode({}, trgw::Vec{}, trgw::Angles{}, "two", {}));
  const uint16_t first = f.Add(trgw::AutoexecNode(L().SetRestart("one")));
  const uint16_t second = f.Add(trgw::AutoexecNode(L().SetRestart("two")));
  const uint16_t quiet = f.Add(trgw::AutoexecNode(L().SetRestartQuiet("one")));
  Load(f);
  auto run = [](uint16_t node) { Trig_RunCommandList(Trig_NodeOffset(node) + 2, node, 1); };
  MessRecord* hello = Mess_Add("hello", nullptr, 0, 0, 0);
  run(first);  // from no restart: the messages stay
  EXPECT_EQ(Mess_IsInList(hello), 1);
  run(first);  // the same restart again
  EXPECT_EQ(Mess_IsInList(hello), 1);
  run(second);
  EXPECT_EQ(Mess_IsInList(hello), 0);
  EXPECT_EQ(CurrentRestartNode, 1);
  // The quiet form changes the restart and leaves the messages.
  MessRecord* again = Mess_Add("again", nullptr, 0, 0, 0);
  run(quiet);
  EXPECT_EQ(CurrentRestartNode, 0);
  EXPECT_EQ(Mess_IsInList(again), 1);
}

// ---- KILLVESK and restarts ----

struct RestartFile {
  trgw::File f;
  uint16_t start, lower, horse, second, object;
};

RestartFile Restarts(bool withSecond) {
  RestartFile r;
  L placed;
  placed.SetSkyColour(0x00777777);
  r.start = r.f.Add(trgw::RestartNode({}, trgw::Vec{100, -50, 200}, trgw::Angles{0, 1000, 0}, "start", placed));
  r.lower = r.f.Add(trgw::RestartNode({}, trgw::Vec{5, 0, 5}, trgw::Angles{0, 3000, 0}, "hO_1P", {}));
  r.horse = r.f.Add(trgw::RestartNode({}, trgw::Vec{6, 0, 6}, trgw::Angles{0, 0, 0}, "HO_A", {}));
  r.second = withSecond ? r.f.Add(trgw::RestartNode({}, trgw::Vec{-300, 0, 0}, trgw::Angles{0, 2048, 0}, "RE_2P", {}))
                        : TRIG_NO_NODE;
  r.object = r.f.Add(PulsedObject(0));
  return r;
}

TEST_F(TrigTest, RestartNamesAndTheHorseList) {
  RestartFile r = Restarts(true);
  Load(r.f);
  // "hO_1P" has a lower-case h: not a HORSE point, yet found by name.
  ASSERT_EQ(HorseRestartCount, 1);
  EXPECT_STREQ(Trig_String(HorseRestarts[0]), "HO_A");
  Trig_FindRestart("HO_1P");
  EXPECT_EQ(CurrentRestartNode, r.lower);
  Trig_FindRestart("nowhere");
  EXPECT_EQ(CurrentRestartNode, TRIG_NO_NODE);
  EXPECT_EQ(CountReports("Restart point nowhere not found in test"), 1);
  EXPECT_EQ(RestartCount, 4);
  EXPECT_EQ(RestartMenuCount, 4);
}

TEST_F(TrigTest, ExecuteRestartPlacesTheSkaterFacingBack) {
  RestartFile r = Restarts(false);
  Load(r.f);
  CVesk* s = NewSkater(0);
  Trig_FindRestart("start");
  Trig_ExecuteRestart();
  EXPECT_EQ(s->mPos.x, 100 * 4096);
  EXPECT_EQ(s->mPos.y, -50 * 4096);
  EXPECT_EQ(s->mOldPos.z, 200 * 4096);
  EXPECT_EQ(s->mShadowPos.y, -50 * 4096 + 122880);
  // The heading is the node's plus half a turn; the axes follow it.
  EXPECT_EQ(s->mAngles.y, 1000 + 2048);
  EXPECT_EQ(s->mAngles.x, 0);
  CVector forward;
  Utils_RotateVectorY(forward, CVector{0, 0, -4096}, 3048);
  EXPECT_EQ(s->mForward.x, forward.x);
  EXPECT_EQ(s->mForward.z, forward.z);
  EXPECT_EQ(s->mUp.y, -4096);
  EXPECT_EQ(s->mMatrix.m[0][2], forward.x);
  // The restart's own list ran.
  EXPECT_EQ(BackgroundColour, 0x00777777u);
  DeleteSkaters();
}

TEST_F(TrigTest, TwoPlayersStartApartOrAtTheSecondStart) {
  for (bool withSecond : {false, true}) {
    RestartFile r = Restarts(withSecond);
    Load(r.f);
    PlayerCount = 2;
    CVesk* first = NewSkater(0);
    CVesk* head = NewSkater(1);  // created last: the head of MechList
    Trig_FindRestart("start");
    Trig_ExecuteRestart();
    EXPECT_EQ(first->mPos.x, 100 * 4096);
    if (withSecond) {
      EXPECT_EQ(head->mPos.x, -300 * 4096);
      EXPECT_EQ(head->mAngles.y, 0);  // 2048 + 2048
    } else {
      // 100 units along its forward axis, facing the same way.
      EXPECT_EQ(head->mPos.x, 100 * 4096 + head->mForward.x * 100);
      EXPECT_EQ(head->mPos.z, 200 * 4096 + head->mForward.z * 100);
      EXPECT_EQ(head->mAngles.y, first->mAngles.y);
    }
    DeleteSkaters();
    Trig_FreeCommandPoints();
    Trig_Free();
    PlayerCount = 1;
  }
}

TEST_F(TrigTest, ExecuteRestartWithoutARestartPlacesNobody) {
  RestartFile r = Restarts(false);
  Load(r.f);
  CVesk* s = NewSkater(0);
  s->mPos = CVector{1, 2, 3};
  CurrentRestartNode = TRIG_NO_NODE;
  Trig_ExecuteRestart();
  EXPECT_EQ(CountReports("Tried to execute a restart with no restart node set"), 1);
  CurrentRestartNode = r.object;
  Trig_ExecuteRestart();
  EXPECT_EQ(CountReports("Eh? Restart node isn't a restart node!"), 1);
  EXPECT_EQ(s->mPos.x, 1);
  EXPECT_EQ(s->mPos.z, 3);
  DeleteSkaters();
}

TEST_F(TrigTest, KillveskPutsTheSkaterBackAtItsRestart) {
  RestartFile r = Restarts(false);
  L pit;
  pit.KILLVESK();
  const uint16_t toStart = r.f.Add(trgw::CommandPointNode({r.start}, kPoint, pit));
  const uint16_t toObject = r.f.Add(trgw::CommandPointNode({r.object}, kPoint + 1, pit));
  r.f.Add(trgw::CommandPointNode({}, kPoint + 2, pit));
  Load(r.f);
  const int32_t level = LevelIndex;
  LevelIndex = 0;
  CVesk* s = NewSkater(0);
  TriggerSkater = s;
  s->mPos = CVector{9, 9, 9};
  s->mBailing = 1;
  s->mPhysicsState = 3;
  s->mButtonRing[4].mCode = 7;
  Trig_TriggerChecksum(kPoint + 1);  // linked to an object node: refused
  EXPECT_EQ(CountReports("KillVesk liked to Non-restart node"), 1);
  EXPECT_EQ(s->mPos.x, 9);
  Trig_TriggerChecksum(kPoint + 2);
  EXPECT_EQ(CountReports("KILLVESK not linked to anything"), 1);
  Trig_TriggerChecksum(kPoint);
  EXPECT_EQ(s->mPos.x, 100 * 4096);
  EXPECT_EQ(s->mPos.y, -50 * 4096 - 102400);  // 25 units up
  EXPECT_EQ(s->mOldPos.y, s->mPos.y);
  EXPECT_EQ(s->mVel.y, -16384);
  EXPECT_EQ(s->mAngles.y, 1000 + 2048);
  EXPECT_EQ(s->mBailing, 0);
  EXPECT_EQ(s->mPhysicsState, 0);
  EXPECT_EQ(s->mButtonRing[4].mCode, 0);
  // The fall shows one of the level's random messages on the panel.
  int32_t messages = 0;
  while (LevelTable[LevelIndex].mMessages[messages] != nullptr) messages++;
  ASSERT_GT(messages, 0);
  EXPECT_GE(s->mPanel.mRandomMessage, 1);
  EXPECT_LE(s->mPanel.mRandomMessage, messages);
  (void)toStart;
  (void)toObject;
  LevelIndex = level;
  TriggerSkater = nullptr;
  DeleteSkaters();
}

// In tag the runner that falls in becomes it; the it-skater stays it.
TEST_F(TrigTest, KillveskInTagMakesTheRunnerIt) {
  RestartFile r = Restarts(false);
  L pit;
  pit.KILLVESK();
  r.f.Add(trgw::CommandPointNode({r.start}, kPoint, pit));
  Load(r.f);
  CVesk* a = NewSkater(0);
  CVesk* b = NewSkater(1);
  const int32_t mode = GameMode;
  GameMode = GAMEMODE_TAG;
  Tag.mIt = a;
  Tag.mOther = b;
  TriggerSkater = a;
  Trig_TriggerChecksum(kPoint);
  EXPECT_EQ(Tag.mIt, a);
  TriggerSkater = b;
  Trig_TriggerChecksum(kPoint);
  EXPECT_EQ(Tag.mIt, b);
  EXPECT_EQ(Tag.mOther, a);
  // The skater who is it gets a random message; the runner swapped instead.
  EXPECT_NE(a->mPanel.mRandomMessage, 0);
  EXPECT_EQ(b->mPanel.mRandomMessage, 0);
  GameMode = mode;
  Tag = TagState{};
  TriggerSkater = nullptr;
  DeleteSkaters();
}

// ---- Gaps ----

std::vector<GapRow> GapRows() {
  return {GapRow{0, 0, 2700, 100, "[DECK GAP]"}, GapRow{8, 0, 2701, 200, "[RAIL GAP]"}, GapRow{0, 0, 65535, 0, ""}};
}

constexpr uint32_t kGapStart = 0x47415031u, kGapEnd = 0x47415032u, kRailStart = 0x47415033u;

TEST_F(TrigTest, GapsOpenAtTheStartAndCompleteAtTheEnd) {
  const std::vector<GapRow> rows = GapRows();
  TrigGapList = rows.data();
  trgw::File f;
  const uint16_t object = f.Add(PulsedObject(0));
  L open, close, rail;
  open.Gap(kGapEnd, 2700);
  close.Gap(0, 0);
  rail.Gap(kGapEnd, 2701);
  f.Add(trgw::CommandPointNode({}, kGapStart, open));
  const uint16_t end = f.Add(trgw::CommandPointNode({object}, kGapEnd, close));
  f.Add(trgw::CommandPointNode({}, kRailStart, rail));
  Load(f);
  CVesk* s = NewSkater(0);
  TriggerSkater = s;
  Trig_TriggerChecksum(kGapStart);
  EXPECT_EQ(s->mGapSlots[0].mEndChecksum, int32_t(kGapEnd));
  EXPECT_EQ(s->mGapSlots[0].mGapRow, 0);
  Trig_TriggerChecksum(kGapEnd);
  EXPECT_EQ(s->mGapSlots[0].mEndChecksum, 0);
  // Credited on the ground: the trick went on and the combo landed at once.
  EXPECT_EQ(s->mManualCount, 1);
  EXPECT_EQ(ObjectsOfNode(object), 1);  // the end point's links are pulsed
  // and the career keeps the gap of level 0.
  EXPECT_EQ(Career_HasGap(0), 1);
  // A grind gap waits for the grind: no pulse now.
  Frame(false, kGapEnd);
  Trig_TriggerChecksum(kRailStart);
  Trig_TriggerChecksum(kGapEnd);
  EXPECT_EQ(s->mPendingGrindGap.mRow, 1);
  EXPECT_EQ(s->mPendingGrindGap.mNode, end);
  EXPECT_EQ(ObjectsOfNode(object), 1);
  // While bailing nothing opens.
  Frame(false, kGapStart);
  s->mBailing = 1;
  Trig_TriggerChecksum(kGapStart);
  EXPECT_EQ(s->mGapSlots[0].mEndChecksum, 0);
  TriggerSkater = nullptr;
  DeleteSkaters();
}

// The end-of-run replay plays the run's own stream (no replay loaded):
// what it crosses credits nothing again.
TEST_F(TrigTest, WhileARunsOwnReplayPlaysGapsAndCareerFlagsChangeNothing) {
  const std::vector<GapRow> rows = GapRows();
  TrigGapList = rows.data();
  trgw::File f;
  L open, close, set, test;
  open.Gap(kGapEnd, 2700);
  close.Gap(0, 0);
  set.SetCareerFlag(2);
  test.SetSkyColour(0).IfCareerFlag(4).SetSkyColour(4).Endif().IfCareerFlag(6).SetSkyColour(6).Endif();
  f.Add(trgw::CommandPointNode({}, kGapStart, open));
  f.Add(trgw::CommandPointNode({}, kGapEnd, close));
  const uint16_t a = f.Add(trgw::CommandPointNode({}, kPoint, set));
  const uint16_t b = f.Add(trgw::CommandPointNode({}, kPoint + 1, test));
  Load(f);
  levelfix::Played().clear();
  SFX_SetSoundCalls(&levelfix::kRecordingCalls<5>);
  GameMode = GAMEMODE_CAREER;
  CVesk* s = NewSkater(0);
  TriggerSkater = s;
  SkaterProgress* p = Career_GetSkaterProgress(s->mSkaterIndex);
  ASSERT_NE(p, nullptr);
  p->mScriptFlags[LevelIndex] = 1u << 6;  // the live run's flags
  const MoneyMaskRecord keptMask = MoneyMask;
  MoneyMask.mProgress = int8_t(1u << 4);  // the flags the replay was recorded with
  ASSERT_EQ(ReplayPlayback, 0u);
  GVInfo[0].mMode = VIDEO_MODE_PLAY;
  Trig_TriggerChecksum(kGapStart);
  EXPECT_EQ(s->mGapSlots[0].mEndChecksum, 0);
  s->mGapSlots[0] = GapSlot{int32_t(kGapEnd), 0};  // as if opened live
  Trig_TriggerChecksum(kGapEnd);
  EXPECT_EQ(Career_HasGap(0), 0);
  EXPECT_EQ(s->mManualCount, 0);
  EXPECT_EQ(levelfix::CountPlayed(161), 0);
  Trig_RunCommandList(Trig_FindCommandPoint(a)->list, a, 0);
  EXPECT_EQ(p->mScriptFlags[LevelIndex], 1u << 6);
  // The test reads the replay's progress byte, not the live one.
  Trig_RunCommandList(Trig_FindCommandPoint(b)->list, b, 0);
  EXPECT_EQ(BackgroundColour, 4u);
  GVInfo[0].mMode = VIDEO_MODE_OFF;
  MoneyMask = keptMask;
  SFX_SetSoundCalls(nullptr);
  TriggerSkater = nullptr;
  DeleteSkaters();
}

// In a competition, the model files a level uses are its track names: at
// most 15, the list cleared when the AUTOEXEC lists run.
TEST_F(TrigTest, ACompetitionKeepsFifteenTrackNames) {
  trgw::File f;
  L list;
  for (int i = 0; i < 17; i++) list.UseModelFile("trk" + std::to_string(i));
  const uint16_t point = f.Add(trgw::CommandPointNode({}, kPoint, list));
  f.Add(trgw::AutoexecNode(L().SetSkyColour(1)));
  Load(f);
  const int32_t level = LevelIndex;
  struct Case {
    int32_t mode, level, names;
  } cases[] = {{GAMEMODE_CAREER, 2, 15}, {GAMEMODE_SINGLE, 2, 0}, {GAMEMODE_CAREER, 0, 0}};
  for (const Case& c : cases) {
    GameMode = c.mode;
    LevelIndex = c.level;
    trigtest::Reports().clear();
    Trig_RunAutoexec();
    EXPECT_EQ(CompetitionTrackCount, 0);
    Trig_RunCommandList(Trig_FindCommandPoint(point)->list, point, 0);
    EXPECT_EQ(CompetitionTrackCount, c.names) << c.mode << " " << c.level;
    EXPECT_EQ(CountReports("out of track spoolin buffers"), c.names ? 2 : 0);
    if (c.names) {
      EXPECT_STREQ(CompetitionTrackNames[0], "trk0");
      EXPECT_STREQ(CompetitionTrackNames[14], "trk14");
    }
  }
  Trig_RunAutoexec();
  EXPECT_EQ(CompetitionTrackCount, 0);
  LevelIndex = level;
  GameMode = GAMEMODE_SINGLE;
}

TEST_F(TrigTest, TwentyOpenGapsAreAllFreedForTheNext) {
  const std::vector<GapRow> rows = GapRows();
  TrigGapList = rows.data();
  trgw::File f;
  L open;
  open.Gap(kGapEnd, 2700);
  f.Add(trgw::CommandPointNode({}, kGapStart, open));
  L own;
  own.Gap(kGapStart + 9, 2700);
  f.Add(trgw::CommandPointNode({}, kGapStart + 9, own));
  Load(f);
  CVesk* s = NewSkater(0);
  TriggerSkater = s;
  for (int i = 0; i < 20; ++i) {
    Trig_TriggerChecksum(kGapStart);
    Frame(false, kGapStart);
  }
  for (const GapSlot& slot : s->mGapSlots) EXPECT_EQ(slot.mEndChecksum, int32_t(kGapEnd));
  Trig_TriggerChecksum(kGapStart);
  EXPECT_EQ(s->mGapSlots[0].mEndChecksum, int32_t(kGapEnd));
  for (int i = 1; i < VESK_GAP_SLOTS; ++i) EXPECT_EQ(s->mGapSlots[i].mEndChecksum, 0) << i;
  Trig_TriggerChecksum(kGapStart + 9);
  EXPECT_EQ(CountReports("Gap command has own checksum"), 1);
  TriggerSkater = nullptr;
  DeleteSkaters();
}

}  // namespace
