// The object-script interpreter and the script-only object.
#include "tests/scripted/scripted_fixture.h"

using namespace scripted;
using sasm::Script;

namespace {

// Runs small object scripts through the interpreter and checks what they leave behind. A test
// encodes commands as 16-bit words, loads them as a node file, steps the game with Frame and then
// reads the object's variables, the object lists or the captured reports. Loading alone runs no
// script; the first Frame does. Most scripts end in Wait(1000), because a script that reaches its
// end kills its object. Table tests rebuild the fixture between rows, so that no objects or
// reports carry over.
class BaddyTest : public ScriptedTest {
 protected:
  // A file of one script object (node 0), optionally linked to a second
  // object node that only a pulse creates (node 1).
  CScriptOnlyBaddy* One(const Script& s, bool linked = false) {
    trgw::File f;
    f.Add(Object(203, s, {}, linked ? std::vector<uint16_t>{1} : std::vector<uint16_t>{}));
    // The last argument, false, leaves node 1 unmade at load. Its long wait keeps it alive once a
    // pulse has made it, so a test can still count it after node 0 is gone.
    if (linked) f.Add(Object(203, Script().Wait(1000), {}, {}, false));
    Load(f);
    return FirstOf<CScriptOnlyBaddy>(BaddyList);
  }
};

// The script is empty, so the first frame reaches its end, kills the object and pulses its link,
// which makes node 1.
TEST_F(BaddyTest, EndAtOnceKillsNextFrameAndPulsesLinksOnce) {
  CScriptOnlyBaddy* b = One(Script(), true);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->mScriptRunning);
  EXPECT_EQ(CountNode(BaddyList, 1), 0);
  Frame();
  EXPECT_TRUE(Ob_IsKilled(b));
  EXPECT_EQ(CountNode(BaddyList, 1), 1);
  // Killing an object that is already dead must not pulse again; each repeat would add another
  // object of node 1 to the count.
  b->Kill();
  b->Kill();
  EXPECT_EQ(CountNode(BaddyList, 1), 1);
  Frame();  // marked
  Frame();  // deleted
  EXPECT_EQ(CountNode(BaddyList, 0), 0);
  EXPECT_EQ(CountNode(BaddyList, 1), 1);
}

TEST_F(BaddyTest, WaitThreeRunsAgainOnTheFourthFrame) {
  CScriptOnlyBaddy* b = One(Script().Wait(3).SetVar(0, 1).Wait(1000));
  Frame();  // runs the Wait
  // Wait(3) skips three whole frames after the one that ran it, so with the first Frame counted
  // the variable changes on the fifth call.
  for (int i = 0; i < 3; i++) {
    Frame();
    EXPECT_EQ(b->GetVar(0), 0) << "skipped frame " << i + 1;
  }
  Frame();
  EXPECT_EQ(b->GetVar(0), 1);
}

TEST_F(BaddyTest, WaitForSignalGoesOnTheFrameAfterTheSignalAndCountsTwoAsOne) {
  CScriptOnlyBaddy* b = One(Script().WaitForSignal().SetVar(0, 1).Wait(1000));
  Frame();
  Frame();
  EXPECT_EQ(b->GetVar(0), 0);
  // A signal is only recorded here: the variable is still 0 after both calls, and the script goes
  // on in the next Frame.
  Trig_SignalObjectsOfNode(BaddyList, 0);
  Trig_SignalObjectsOfNode(BaddyList, 0);
  EXPECT_EQ(b->GetVar(0), 0);
  Frame();
  EXPECT_EQ(b->GetVar(0), 1);
  EXPECT_EQ(b->mSignalCount, 1);
}

TEST_F(BaddyTest, ComparisonsOfLiteralsAndParameters) {
  // Variable 1 holds -1; a literal 0xFFFF is 65535.
  struct Case {
    uint16_t op, a, b;  // a or b 0x2120 means "variable 1"
    bool holds;
  } cases[] = {
      {sasm::IF_GREATER, 0xFFFF, 0x2120, true},
      {sasm::IF_LESS, 0x2120, 0, true},
      {sasm::IF_GREATER, 0x2120, 0, false},
      {sasm::IF_EQUAL, 0x2120, 0x2120, true},
      {sasm::IF_EQUAL, 0xFFFF, 0x2120, false},
      // Rows that a literal 0xFFFF read as a parameter word (0) would fail.
      {sasm::IF_GREATER, 0xFFFF, 1, true},
      {sasm::IF_LESS, 0xFFFF, 1, false},
      {sasm::IF_EQUAL, 0xFFFF, 0, false},
      {sasm::IF_LESS, 0xFFFE, 0xFFFF, true},
  };
  for (const Case& c : cases) {
    Script s;
    s.SetVar(1, 0xFFFF).W(c.op);
    // An operand of 0x2120 takes two words, itself and the variable's index, while a literal takes
    // one. The first row thus becomes IF_GREATER, 0xFFFF, 0x2120, 1 and compares 65535 with -1,
    // which holds.
    for (uint16_t v : {c.a, c.b}) {
      s.W(v);
      if (v == 0x2120) s.W(1);
    }
    s.SetVar(0, 1).W(sasm::END_IF).Wait(1000);
    CScriptOnlyBaddy* b = One(s);
    Frame();
    EXPECT_EQ(b->GetVar(0), c.holds ? 1 : 0) << std::hex << c.op << " " << c.a << " " << c.b;
    // The framework sets up and tears down once per test, so each row does it by hand. The closing
    // SetUp also leaves a live fixture for the framework's own TearDown after the last row.
    TearDown();
    SetUp();
  }
}

TEST_F(BaddyTest, SetCommandsTakeTheirValueAsAPlainWord) {
  // 0x2005 would be a parameter word (worth 0) to the parameter reader.
  const uint16_t v = 0x2005;
  struct Case {
    uint16_t word;
    std::vector<uint16_t> args;
    // The fields differ in type, so each row brings a reader that widens its field to 32 bits.
    int32_t (*field)(const CScriptOnlyBaddy&);
    // The two fields that keep only the low byte of 0x2005 expect 0x05, and the last row looks at
    // a single flag bit.
    int32_t want;
  } cases[] = {
      {0x2100, {v}, [](const CScriptOnlyBaddy& b) { return int32_t(b.mHealth); }, 0x2005},
      {0x2101, {v}, [](const CScriptOnlyBaddy& b) { return int32_t(b.mCollisionRadius); }, 0x2005},
      {0x2114, {v}, [](const CScriptOnlyBaddy& b) { return int32_t(b.mVars[6]); }, 0x2005},
      {0x2115, {v}, [](const CScriptOnlyBaddy& b) { return int32_t(b.mVars[7]); }, 0x2005},
      {0x2121, {v}, [](const CScriptOnlyBaddy& b) { return int32_t(b.mAnimRate); }, 0x2005},
      {0x2122, {v}, [](const CScriptOnlyBaddy& b) { return int32_t(b.mParams[6]); }, 0x2005},
      {0x2125, {3, v}, [](const CScriptOnlyBaddy& b) { return int32_t(b.mParams[3]); }, 0x2005},
      {0x212C, {v}, [](const CScriptOnlyBaddy& b) { return int32_t(b.mSignalCount); }, 0x05},
      {0x212D, {v}, [](const CScriptOnlyBaddy& b) { return int32_t(b.mScriptByte); }, 0x05},
      {0x2131, {v}, [](const CScriptOnlyBaddy& b) { return int32_t(b.mItemFlags & 0x8); }, 0x8},
  };
  for (const Case& c : cases) {
    CScriptOnlyBaddy* b = One(Script().Cmd(c.word, c.args).Wait(1000));
    ASSERT_NE(b, nullptr);
    Frame();
    EXPECT_EQ(c.field(*b), c.want) << std::hex << c.word;
    TearDown();
    SetUp();
  }
}

TEST_F(BaddyTest, SkipEndsAtTheEndIfOfAnUncountedCareerBlock) {
  // 1 does not equal 2, so skipping starts. The level flag test inside is not counted as a nested
  // block, so the first END_IF already ends the skip: variable 0 stays 0, variable 1 is set, and
  // the second END_IF is met while running.
  CScriptOnlyBaddy* b = One(Script()
                                .Cmd(sasm::IF_EQUAL, {1, 2})
                                .Cmd(sasm::IF_LEVEL_FLAG, {0})
                                .SetVar(0, 5)
                                .W(sasm::END_IF)
                                .SetVar(1, 7)
                                .W(sasm::END_IF)
                                .Wait(1000));
  Frame();
  EXPECT_EQ(b->GetVar(0), 0);
  EXPECT_EQ(b->GetVar(1), 7);
}

TEST_F(BaddyTest, AnArgumentEqualToEndIfEndsASkip) {
  // The skip compares plain words without knowing which are arguments. The value 0x4120 therefore
  // ends it inside the first SetVar, and the second one runs; a skip that stepped over whole
  // commands would leave variable 1 at 0.
  CScriptOnlyBaddy* b =
      One(Script().Cmd(sasm::IF_EQUAL, {1, 2}).SetVar(0, 0x4120).SetVar(1, 7).W(sasm::END_IF).Wait(1000));
  Frame();
  EXPECT_EQ(b->GetVar(1), 7);
}

TEST_F(BaddyTest, AddToAndSubtractFromStoreThroughTheSetCommand) {
  struct Case {
    uint16_t op;
    int16_t start, d, result;
  } cases[] = {
      {sasm::ADD_TO, 10, 5, 15},
      {sasm::SUBTRACT_FROM, 10, 5, 5},
      // 0x1FFE + 5 = 0x2003, read back by 0x2120 as a parameter word (giving 0).
      {sasm::ADD_TO, 0x1FFE, 5, 0},
  };
  for (const Case& c : cases) {
    // The target is two words, VAR and index 2, followed by the amount. The sum goes back through
    // the set command for the same target.
    CScriptOnlyBaddy* b = One(Script()
                                  .SetVar(2, uint16_t(c.start))
                                  .Cmd(c.op, {sasm::VAR, 2, uint16_t(c.d)})
                                  .Wait(1000));
    Frame();
    EXPECT_EQ(b->GetVar(2), c.result) << c.start;
    TearDown();
    SetUp();
  }
}

TEST_F(BaddyTest, AddToThePositionMovesTheObject) {
  CScriptOnlyBaddy* b = One(Script().Cmd(sasm::ADD_TO, {sasm::POS_X, 30}).Wait(1000));
  // The script has not run yet, so this is the position it adds to. Positions hold 4096 steps to a
  // unit while the script's amount is in whole units: 100 + 30 gives 130 * 4096.
  b->mPos.x = 100 * 4096;
  Frame();
  EXPECT_EQ(b->mPos.x, 130 * 4096);
}

TEST_F(BaddyTest, SetWaterHeightByOwnerSetsTheRightPlayers) {
  trgw::File f;
  f.Add(Object(203, Script().W(sasm::SET_WATER_HEIGHT).Wait(1000), {0, -50, 0}));
  f.Add(Object(203, Script().W(sasm::SET_WATER_HEIGHT).Wait(1000), {0, -70, 0}, {}, false));
  Load(f);
  Frame();
  EXPECT_EQ(WaterHeight[0], -50 * 4096);
  EXPECT_EQ(WaterHeight[1], -50 * 4096);
  // Made by a pulse the second player's skater caused.
  CVesk* other = NewSkater(1, U(0, 0, 0));
  CVesk* head = NewSkater(0, U(0, 0, 0));
  (void)head;
  // The new object takes its owner while the pulse makes it, so the skater need only be set around
  // the call. Clearing it before the next Frame shows that the script goes by the stored owner:
  // player 1's height becomes -70 units and player 0's stays at -50.
  TriggerSkater = other;
  Trig_SendPulseToNode(1);
  TriggerSkater = nullptr;
  Frame();
  EXPECT_EQ(WaterHeight[0], -50 * 4096);
  EXPECT_EQ(WaterHeight[1], -70 * 4096);
}

TEST_F(BaddyTest, LabelsAndGotos) {
  // A forward label found by the scan; labels of 8 and more are reported.
  CScriptOnlyBaddy* b = One(Script()
                                .W(sasm::FIND_LABELS)
                                .Goto(3)
                                .SetVar(0, 1)
                                .Label(8)
                                .Label(3)
                                .SetVar(1, 1)
                                .Wait(1000));
  Frame();
  EXPECT_EQ(b->GetVar(0), 0);
  EXPECT_EQ(b->GetVar(1), 1);
  // The jump to label 3 lands beyond label 8, so this report comes from the scan and not from
  // running the label.
  EXPECT_EQ(CountReports("Label exceeds MAX_BADDY_LABELS"), 1);
}

TEST_F(BaddyTest, BadJumpsStopTheScriptWithAReport) {
  // Labels 2 and 9 fail alike, one never scanned or passed and one out of range. Node 40 lies
  // outside the file.
  struct Case {
    Script script;
    const char* report;
  } cases[] = {
      {Script().Goto(2).SetVar(0, 1), "never set"},
      {Script().Goto(9).SetVar(0, 1), "never set"},
      {Script().Cmd(sasm::GOTO_NODE_SCRIPT, {40}).SetVar(0, 1), "GotoNodeScript"},
      {Script().Cmd(sasm::GOTO_NODE_SCRIPT, {1}).SetVar(0, 1), "GotoNodeScript"},  // the terminator
  };
  for (const Case& c : cases) {
    CScriptOnlyBaddy* b = One(c.script);
    Frame();
    EXPECT_FALSE(b->mScriptRunning);
    EXPECT_EQ(b->GetVar(0), 0);
    // Two rows share the text "never set" and each expects one report, which relies on the reports
    // being emptied between rows.
    EXPECT_EQ(CountReports(c.report), 1) << c.report;
    TearDown();
    SetUp();
  }
}

TEST_F(BaddyTest, ARunawayScriptIsStoppedAndReported) {
  // The loop has no wait, so without the interpreter's own limit this Frame would never return.
  CScriptOnlyBaddy* b = One(Script().Label(0).SetVar(0, 1).Goto(0));
  Frame();
  EXPECT_FALSE(b->mScriptRunning);
  EXPECT_TRUE(Ob_IsKilled(b));
  EXPECT_EQ(CountReports("without yielding"), 1);
}

TEST_F(BaddyTest, ReadsStopAtTheEndOfTheNode) {
  // Scripts whose last word needs arguments, a string or a 32-bit word that
  // the node does not hold.
  const std::vector<uint16_t> tails[] = {
      {sasm::SET_PARAM, 1}, {sasm::SET_MODEL_FILE, 0x6161}, {sasm::MODEL_BY_CHECKSUM}, {sasm::WAIT}};
  for (const auto& tail : tails) {
    trgw::File f;
    // The record is built by hand so that it stops after the tail, with no closing words for a
    // read to run into.
    trgw::Blob record;
    record.S16(0).S16(0).S16(0);
    for (uint16_t w : tail) record.U16(w);
    f.Add(trgw::ObjectNode(203, {}, {trgw::FLAG_ACTIVE, trgw::FLAG_CREATE_AT_START}, {}, record.Bytes(2)));
    Load(f);
    CScriptOnlyBaddy* b = FirstOf<CScriptOnlyBaddy>(BaddyList);
    ASSERT_NE(b, nullptr);
    Frame();
    // A second frame shows that the stopped script stays stopped: running it again would raise the
    // report count to 2.
    Frame();
    EXPECT_FALSE(b->mScriptRunning) << std::hex << tail[0];
    EXPECT_EQ(CountReports("outside its node"), 1) << std::hex << tail[0];
    TearDown();
    SetUp();
  }
}

TEST_F(BaddyTest, StringAndChecksumArgumentsAreSkippedToTheirEnds) {
  // Strings of odd and even length end differently within 16-bit words, and the checksum fills two
  // words. A skip that stopped at the wrong word would take leftover data for a command and could
  // miss the SetVar.
  CScriptOnlyBaddy* b = One(Script().Comment("abc").ModelByChecksum(0x12345678).Comment("ab").SetVar(0, 9).Wait(1000));
  Frame();
  EXPECT_EQ(b->GetVar(0), 9);
  EXPECT_TRUE(b->mScriptRunning);
}

TEST_F(BaddyTest, DropPowerUpAndSparks) {
  CScriptOnlyBaddy* b = One(Script().Cmd(sasm::SPARKS, {5}).Cmd(sasm::DROP_POWER_UP, {POWERUP_TAPE_SHOWN, 0, 300, 1}).Wait(1000));
  // The count is global, so the test measures the difference the frame makes.
  const int32_t before = LiveBitCount;
  Frame();
  EXPECT_EQ(LiveBitCount - before, 5);
  EXPECT_EQ(SparkSemiTrans, 1);
  CPowerUp* p = FirstOf<CPowerUp>(PowerUpList);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->mLifetime, 300);
  (void)b;
}

// The ceiling is tested before a burst, not per spark: 249 live still lets all 20 through, ending
// at 269, while 250 lets none.
TEST_F(BaddyTest, TheSparkCeilingIsCheckedOncePerBurst) {
  struct Case {
    int32_t live;
    uint16_t count;
    int32_t made;
  } cases[] = {
      {249, 20, 20},
      {250, 20, 0},
      {0, 5000, BIT_BURST_CEILING},  // a huge count stays bounded
  };
  for (const Case& c : cases) {
    One(Script().Cmd(sasm::SPARKS, {c.count}).Wait(1000));
    // The count is shifted to pretend that many sparks are live, without making them. The same
    // shift is taken off again before TearDown, so that the count matches the sparks that really
    // exist.
    const int32_t shift = c.live - LiveBitCount;
    LiveBitCount += shift;
    Frame();
    EXPECT_EQ(LiveBitCount - c.live, c.made) << c.live << " live, Sparks " << c.count;
    LiveBitCount -= shift;
    TearDown();
    SetUp();
  }
}

TEST_F(BaddyTest, LoopSoundHereKeepsAFullVolume) {
  CScriptOnlyBaddy* b = One(Script().Cmd(sasm::START_LOOP_SOUND_HERE, {77, 1}).Wait(1000));
  Frame();
  EXPECT_EQ(b->mLoopVolume, 100);
  EXPECT_EQ(CountPlayed(77), 1);
}

}  // namespace

namespace {

TEST_F(BaddyTest, ObjectsThatMultiplyStopShortOfTheHeap) {
  // An object that ends at once, linked twice to its own node: each death
  // makes two more.
  trgw::File f;
  f.Add(Object(203, Script(), {}, {0, 0}));
  Load(f);
  // The objects double with each generation (1, 2, 4, 8), so the limit comes quickly. The bound of
  // 40 frames ends the loop even if no report ever appears, and the check below then fails.
  for (int frame = 0; frame < 40 && CountReports("Too many objects") == 0; frame++) Frame();
  EXPECT_GE(CountReports("Too many objects"), 1);
  // Half the reserve is accepted because the allocations around the refusal may eat into it.
  EXPECT_GE(Mem_GetFreeBytes(1), TRIG_OBJECT_HEAP_RESERVE / 2);
}

}  // namespace
