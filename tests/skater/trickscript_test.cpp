// Trick scripts run on a skater: the commands that end a run and how the next
// frame resumes, frames, calls, jumps, and the checks on every address.
#include <gtest/gtest.h>

#include "tests/skater/trick_fixture.h"

namespace sktest {
namespace {

class ScriptTest : public TrickTest {
 protected:
  CVesk* Start(const std::string& code, const std::string& label) {
    EXPECT_TRUE(LoadScripts(code, label));
    CVesk* s = MakeSkater();
    s->mTricksAllowed = 1;
    s->StartTrickScript(Addr(label));
    return s;
  }
};

TEST_F(ScriptTest, NameAddPointsAndEndInOneRun) {
  CVesk* s = Start("k: NAME \"Kickflip\"\nPOINTS 100\nADDTRICK\nEND", "k");
  TrickScript_Run(s);
  EXPECT_STREQ(s->mTrickName, "Kickflip");
  EXPECT_EQ(s->mTrickPoints, 100);
  EXPECT_EQ(s->mTrickAdded, 1);
  EXPECT_EQ(s->mScriptEnded, 1);
  EXPECT_EQ(s->mScriptRunning, 0);
  EXPECT_EQ(s->mTrickInProgress, 0);
  ASSERT_EQ(s->mPanel.mStackCount, 1);
  EXPECT_EQ(s->mPanel.mStack[0].mPoints, 100);
  EXPECT_STREQ(s->mPanel.mStack[0].mName, "Kickflip");
}

TEST_F(ScriptTest, ClampFrameByDirection) {
  CVesk* s = Start("a: END", "a");
  s->PlayAnim(2);  // 20 frames: 0 .. 19 forward
  struct Case {
    int dir;
    int v;
    int want;
  };
  // Forward: end 19. Backward (from 19 to 0): end 0, so -3 gives 0 + 3.
  const Case cases[] = {{1, 10001, 19}, {1, -3, 16}, {1, -30, 0}, {1, 5, 5}, {1, 25, 19},
                        {-1, 10001, 0}, {-1, -3, 3}, {-1, -40, 19}, {-1, 7, 7}};
  for (const Case& c : cases) {
    if (c.dir > 0) {
      s->PlayAnimRange(2, 0, 19);
    } else {
      s->PlayAnimRange(2, 19, 0);
    }
    EXPECT_EQ(TrickScript_ClampFrame(s, c.v), c.want) << c.dir << " " << c.v;
  }
}

TEST_F(ScriptTest, RetriesRewindToTheirOpcode) {
  // WAITFRAME and HOLDFRAME rewind 3 bytes, WAITRAIL and WAITROTATE 1.
  const char* code =
      "a: WAITFRAME 10001\nEND\n"
      "b: WAITRAIL\nEND\n"
      "c: WAITROTATE\nEND\n";
  CVesk* s = Start(code, "a");
  s->PlayAnim(2);
  TrickScript_Run(s);
  EXPECT_EQ(s->mScriptPtr, Addr("a"));
  EXPECT_EQ(s->mScriptRunning, 1);
  s->mFrame = 19;  // reached: on to END
  TrickScript_Run(s);
  EXPECT_EQ(s->mScriptEnded, 1);

  s->mOnRail = 1;
  s->StartTrickScript(Addr("b"));
  TrickScript_Run(s);
  EXPECT_EQ(s->mScriptPtr, Addr("b"));
  s->mOnRail = 0;
  TrickScript_Run(s);
  EXPECT_EQ(s->mScriptEnded, 1);

  s->mAxisLeft[2] = 5;
  s->StartTrickScript(Addr("c"));
  TrickScript_Run(s);
  EXPECT_EQ(s->mScriptPtr, Addr("c"));
}

TEST_F(ScriptTest, WaitEndsTheRunAndTheNextFrameGoesOn) {
  CVesk* s = Start("a: POINTS 7\nWAIT\nPOINTS 9\nEND", "a");
  TrickScript_Run(s);
  EXPECT_EQ(s->mTrickPoints, 7);
  EXPECT_EQ(s->mScriptPtr, Addr("a") + 4);
  TrickScript_Run(s);
  EXPECT_EQ(s->mTrickPoints, 9);
  EXPECT_EQ(s->mScriptEnded, 1);
}

TEST_F(ScriptTest, GosubReturnsAfterTheCallAndANestedCallIsReported) {
  const char* code =
      "main: GOSUB sub\nPOINTS 5\nEND\n"
      "sub: POINTS 3\nRETURN\n"
      "outer: GOSUB inner\nEND\n"
      "inner: GOSUB leaf\nEND\n"
      "leaf: RETURN\n";
  CVesk* s = Start(code, "main");
  TrickScript_Run(s);
  EXPECT_EQ(s->mTrickPoints, 5);  // 3 from the call, then 5 after it
  EXPECT_EQ(s->mGosubReturn, 0u);
  EXPECT_EQ(CountReports("Double nested Gosub"), 0);

  s->StartTrickScript(Addr("outer"));
  TrickScript_Run(s);
  EXPECT_EQ(CountReports("Double nested Gosub"), 1);
  // The second call overwrote the return address: leaf returns into inner.
  EXPECT_EQ(s->mScriptEnded, 1);
}

TEST_F(ScriptTest, ReturnWithoutACallEndsTheScript) {
  CVesk* s = Start("a: RETURN\nPOINTS 1\nEND", "a");
  TrickScript_Run(s);
  EXPECT_EQ(CountReports("No return address from Gosub"), 1);
  EXPECT_EQ(s->mScriptRunning, 0);
  EXPECT_EQ(s->mTrickPoints, 123);
}

TEST_F(ScriptTest, LipSoundIsNineBytesAndItsRailTypeIsClamped) {
  CVesk* s = Start("a: LIPTRACE 1\nLIPSND 1 2 3 4\nPOINTS 8\nEND", "a");
  const uint8_t* lip = GTricks_At(Id("a") + 3);
  EXPECT_EQ(TrickScript_SkipCommand(lip), lip + 9);
  s->mGrindTerrain = 7;  // rail types above 3: the fourth sound
  TrickScript_Run(s);
  EXPECT_EQ(s->mTrickPoints, 8);
  EXPECT_EQ(CountReports("TRICK_LIPSND 1,2,3,4 (7)"), 1);
}

TEST_F(ScriptTest, CommandsAtOddAddressesReadTheirOperandsByteByByte) {
  CVesk* s = Start("pad: WAIT\nodd: SETVEL 1 -2 3\nPOINTS 300\nEND", "pad");
  ASSERT_EQ(Id("odd") % 2, (Id("pad") + 1) % 2);
  s->StartTrickScript(Addr("odd"));
  TrickScript_Run(s);
  EXPECT_EQ(s->mTrickPoints, 300);
  EXPECT_EQ(s->mVel.x, 4096);
  EXPECT_EQ(s->mVel.y, -2 * 4096);
  EXPECT_EQ(s->mVel.z, 3 * 4096);
}

TEST_F(ScriptTest, RandomGotoTakesItsOnlyOffsetAndWithoutOffsetsGoesOn) {
  CVesk* s = Start("a: RANDOMGOTO b\nPOINTS 1\nEND\nb: POINTS 2\nEND", "a");
  TrickScript_Run(s);
  EXPECT_EQ(s->mTrickPoints, 2);
  // A count of 0 in the table: the command is its three bytes, and the old
  // offset behind it is made two RELEASE commands.
  GTricks.mImage[Id("a") + 1] = 0;
  GTricks.mImage[Id("a") + 2] = 0;
  GTricks.mImage[Id("a") + 3] = TRICK_RELEASE;
  GTricks.mImage[Id("a") + 4] = TRICK_RELEASE;
  s->StartTrickScript(Addr("a"));
  TrickScript_Run(s);
  EXPECT_EQ(s->mTrickPoints, 1);
}

TEST_F(ScriptTest, UndefinedOpcodeResumesAtTheNextByte) {
  CVesk* s = Start("a: POINTS 4\nWAIT\nPOINTS 6\nEND", "a");
  GTricks.mImage[Id("a") + 3] = 5;  // WAIT becomes an undefined code
  TrickScript_Run(s);
  EXPECT_EQ(CountReports("Undefined Scrip command or script parse error"), 1);
  EXPECT_EQ(s->mTrickPoints, 6);
  EXPECT_EQ(s->mScriptEnded, 1);
}

TEST_F(ScriptTest, ALoopWithoutAWaitIsCutAndTheScriptEnds) {
  CVesk* s = Start("a: GOTO a\nEND", "a");
  TrickScript_Run(s);
  EXPECT_EQ(s->mScriptRunning, 0);
  EXPECT_EQ(CountReports("without a wait"), 1);
}

TEST_F(ScriptTest, JumpsOutsideTheTableEndTheScript) {
  CVesk* s = Start("a: GOTO a\nEND", "a");
  GTricks.mImage[Id("a") + 1] = 0xFF;  // offset 0x7FFF... beyond the image
  GTricks.mImage[Id("a") + 2] = 0x7F;
  TrickScript_Run(s);
  EXPECT_EQ(s->mScriptRunning, 0);
  EXPECT_EQ(CountReports("outside the trick table"), 1);
}

TEST_F(ScriptTest, RotateChecksItsAxis) {
  CVesk* s = Start("a: ROTATE 1 500 20\nROTATE 3 9 9\nROTATE 1 77 0\nEND", "a");
  TrickScript_Run(s);
  EXPECT_EQ(CountReports("axis (3)"), 1);
  EXPECT_EQ(s->mAxisLeft[1], 0);  // rate 0 clears it
  EXPECT_EQ(s->mAxisRate[1], 0);
  EXPECT_EQ(s->mAxisLeft[0] + s->mAxisLeft[2], 0);
}

TEST_F(ScriptTest, HoldTweakAddsWhileTheButtonIsHeld) {
  CVesk* s = Start("a: NAME \"Indy\"\nPOINTS 200\nADDTRICK\nHOLDTWEAK 20\nPOINTS 1\nEND", "a");
  s->mTrickButton = tricksw::B_GRAB;
  s->mTrickPressFrame = uint32_t(FrameStepWhole);
  s->RecordButton(tricksw::B_GRAB, 1);
  for (int i = 0; i < 3; i++) {
    FrameStepWhole += 2;
    TrickScript_Run(s);
  }
  EXPECT_EQ(s->mPanel.mStack[0].mPoints, 200 + 3 * 20);
  EXPECT_EQ(s->mBalanceTime, 3 * 4096);
  FrameStepWhole += 2;
  s->RecordButton(tricksw::B_GRAB, 0);
  TrickScript_Run(s);
  EXPECT_EQ(s->mTrickPoints, 1);
  EXPECT_EQ(s->mScriptEnded, 1);
}


TEST_F(ScriptTest, ABalanceTweakThatBailsHandsOverToTheBailScript) {
  // Held past the balance limit, the tweak bails the skater, which starts the
  // bail script (it runs up to its first wait at once). The held trick's
  // script must not be retried or run on, so the bail's GETUP comes on the
  // next frame and the skater rides again.
  struct Case {
    const char* hold;
    const char* what;
  };
  const Case cases[] = {{"HOLDTWEAK 30\n", "held tweak"}, {"BALANCETWEAK 30 0\nWAIT\nGOTO loop\n", "balance tweak"}};
  for (const Case& c : cases) {
    tricksw::TrickSet set = Scripts(std::string("lip: NAME \"Axle Stall\"\nPOINTS 300\nLANDBAIL 1\nADDTRICK\nloop:\n") +
                                        c.hold + "POINTS 7\nEND\nbail: NAME \"Bail\"\nWAIT\nGETUP\nEND\n",
                                    "lip");
    set.bails = {"bail", "bail"};
    ASSERT_TRUE(Load(set));
    CVesk* s = MakeSkater();
    s->mTricksAllowed = 1;
    s->StartTrickScript(Addr("lip"));
    s->mBalanceLimit = 10;
    s->mTrickButton = tricksw::B_GRIND;
    s->mTrickPressFrame = uint32_t(FrameStepWhole);
    s->RecordButton(tricksw::B_GRIND, 1);
    const int32_t limit = (s->GetStat(STAT_LIP_BAL) * 113 + 2000) * 10 / 10000;
    int runs = 0;
    while (!s->mBailing && runs < 100) {
      FrameStepWhole += 2;
      TrickScript_Run(s);
      runs++;
    }
    ASSERT_EQ(s->mBailing, 1) << c.what;
    EXPECT_EQ(runs, limit + 1) << c.what;
    EXPECT_NE(s->mTrickPoints, 7) << c.what;
    EXPECT_EQ(s->mScriptEnded, 0) << c.what;
    FrameStepWhole += 2;
    TrickScript_Run(s);
    EXPECT_EQ(s->mBailing, 0) << c.what;
    EXPECT_EQ(s->mScriptEnded, 1) << c.what;
    EXPECT_NE(s->mTrickPoints, 7) << c.what;
    delete s;
  }
}

TEST_F(ScriptTest, ALandingThatBailsBanksNothing) {
  // Back on the ground from a jump with the trick's script still running:
  // the landing bails (its bail script waits), so no combo is banked.
  tricksw::TrickSet set = Scripts("bail: NAME \"Bail\"\nWAIT\nGETUP\nEND\n", "bail");
  set.bails = {"bail", "bail"};
  ASSERT_TRUE(Load(set));
  struct Case {
    int32_t ended, banked;
    const char* what;
  };
  const Case cases[] = {{1, 1, "clean landing"}, {0, 0, "unfinished trick: a bail"}};
  for (const Case& c : cases) {
    CVesk* s = MakeSkater();
    s->mPhysicsState = PHYS_GROUND;
    s->mPrevPhysicsState = PHYS_AIR;
    s->mAirborne = 1;
    s->mTrickInProgress = 1;
    s->mScriptEnded = c.ended;
    const int32_t landed = s->mManualCount;
    s->Ollie();
    EXPECT_EQ(s->mBailing, 1 - c.banked) << c.what;
    EXPECT_EQ(s->mManualCount - landed, c.banked) << c.what;
    EXPECT_EQ(s->mAirborne, 0) << c.what;
    EXPECT_EQ(s->mTrickInProgress, 0) << c.what;
    delete s;
  }
}

}  // namespace
}  // namespace sktest
