// The skater select's and the level select's parts, each over a headless
// device: the lock rule and its reasons, the goal percentages, the name
// lines, the globe's turning, the level walk, the preview's roster walk, the
// model spooler's order and trimming, the model compaction, the menu rows,
// the biography's limits and the stylus on the scroll bar and the globe.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/engine/Spooler.h"
#include "game/engine/psx.h"
#include "game/engine/pad.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/front.h"
#include "pc/D3dTimer.h"
#include "game/frontend/menupc.h"
#include "game/frontend/settings.h"
#include "game/frontend/uitext.h"
#include "game/screens/LevelSel.h"
#include "game/screens/goalwin.h"
#include "game/screens/player_spool.h"
#include "game/screens/playsel.h"
#include "game/skater/career.h"
#include "game/skater/cheats.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "pc/fixedPoly.h"
#include "pc/pcinput.h"
#include "pc/platform/hostopts.h"
#include "tests/frontend/frontend_fixture.h"
#include "tools/content/psx_writer.h"
#include "tools/content/skater_writer.h"

namespace {

class SelectTest : public FrontendTest {
 protected:
  uint32_t available[NUM_ROSTER_ROWS] = {}, flags[NUM_ROSTER_ROWS] = {};
  void SetUp() override {
    FrontendTest::SetUp();
    for (int32_t i = 0; i < NUM_ROSTER_ROWS; ++i) {
      available[i] = SkaterRoster[i].mAvailable;
      flags[i] = SkaterRoster[i].mFlags;
    }
    Career_Reset();
    CheatAllLevelsOpen = 0;
    SkaterManager_StaticInit();
    FrontCurrentPlayer = 0;
    ShellGameType = 2;
    ShellTwoPlayers = 0;
    LevelSelRememberedLevel = 0;
    Spooler_Create();
    Stylus = StylusState{};
    Input_ResetForTest();
    for (const char* name : {"q7font1.fnt", "q7font2.fnt", "q7font3.fnt", "q7bio.fnt", "q7tricks.fnt"})
      AddFont(TestFont(49), name);
  }
  void TearDown() override {
    Spooler_Destroy();
    for (int32_t i = 0; i < NUM_ROSTER_ROWS; ++i) {
      SkaterRoster[i].mAvailable = available[i];
      SkaterRoster[i].mFlags = flags[i];
    }
    CheatAllLevelsOpen = 0;
    Career_Reset();
    SkaterManager_StaticInit();
    Stylus = StylusState{};
    Input_ResetForTest();
    ShellGameType = 2;
    FrontendTest::TearDown();
  }
};

// ---- The lock rule ----

TEST_F(SelectTest, LockRuleByGameTypeAndCareerState) {
  struct Case {
    const char* state;
    int32_t level;
    uint32_t type;
    int32_t open;
  };
  // A fresh career: only level 0 is bought; the custom park is for free
  // play only; levels 10..12 need a gold and free play.
  const Case fresh[] = {{"fresh", 0, 1, 1},  {"fresh", 1, 1, 0},  {"fresh", 13, 1, 0}, {"fresh", 13, 2, 1},
                        {"fresh", 13, 4, 1}, {"fresh", 10, 2, 0}, {"fresh", 10, 1, 0}, {"fresh", 3, 5, 1},
                        {"fresh", 4, 5, 0},  {"fresh", 3, 4, 0}};
  for (const Case& c : fresh) EXPECT_EQ(LevelSel_GetLevelState(c.level, c.type), c.open) << c.level << " " << c.type;
  // A gold on level 2 opens level 10, but only in types 2 and 3.
  Career_GetSkaterProgress(3)->mGoals[2] |= GOALBIT_GOLD;
  EXPECT_EQ(LevelSel_GetLevelState(10, 2), 1);
  EXPECT_EQ(LevelSel_GetLevelState(10, 3), 1);
  EXPECT_EQ(LevelSel_GetLevelState(10, 4), 0);
  EXPECT_EQ(LevelSel_GetLevelState(10, 1), 0);
  // Every level open: the career still refuses the custom park and 10..12.
  CheatAllLevelsOpen = 1;
  EXPECT_EQ(LevelSel_GetLevelState(9, 1), 1);
  EXPECT_EQ(LevelSel_GetLevelState(12, 1), 0);
  EXPECT_EQ(LevelSel_GetLevelState(13, 1), 0);
  EXPECT_EQ(LevelSel_GetLevelState(12, 3), 1);
  EXPECT_EQ(LevelSel_GetLevelState(-1, 2), 0);
  EXPECT_EQ(LevelSel_GetLevelState(14, 2), 0);
}

TEST_F(SelectTest, RosterFlag0x80OpensLevels8And9OnTheirOwnRule) {
  // All golds open level 8 and a finished career level 9, while level 1 is
  // still closed in a fresh career.
  Career.mUnlocks |= UNLOCK_ALL_GOLDS | UNLOCK_CAREER_DONE;
  TheSkaterManager.SetSkater(0, 4);
  SkaterRoster[4].mFlags &= ~0x80u;
  EXPECT_EQ(LevelSel_GetLevelState(8, 1), 0);
  EXPECT_EQ(LevelSel_GetLevelState(9, 1), 0);
  SkaterRoster[4].mFlags |= 0x80u;
  EXPECT_EQ(LevelSel_GetLevelState(8, 1), 1);
  EXPECT_EQ(LevelSel_GetLevelState(9, 1), 1);
  EXPECT_EQ(LevelSel_GetLevelState(7, 1), 0);
}

TEST_F(SelectTest, ReasonTextsOfLockedLevels) {
  char a[GOAL_LINE_SIZE], b[GOAL_LINE_SIZE];
  GoalWin_ReasonText(0, 1, a, b);
  EXPECT_STREQ(a, "");  // open: no reason
  GoalWin_ReasonText(4, 2, a, b);
  EXPECT_STREQ(a, "play career mode");
  EXPECT_STREQ(b, "to unlock level");
  GoalWin_ReasonText(13, 1, a, b);
  EXPECT_STREQ(a, "Can't Play Custom Park");
  EXPECT_STREQ(b, "in career mode");
  GoalWin_ReasonText(11, 1, a, b);
  EXPECT_STREQ(a, "Can't Play ZRVN 1 Levels");
  EXPECT_STREQ(b, "in career mode");
  const int32_t cash = LevelTable[1].mCashToOpen, medals = LevelTable[1].mMedalsToOpen;
  ASSERT_GT(cash, 0);
  GoalWin_ReasonText(1, 1, a, b);
  EXPECT_EQ(std::string(a), "need " + std::to_string(cash) + " dollars");
  EXPECT_STREQ(b, "to unlock level");
  LevelTable[1].mMedalsToOpen = 1;
  GoalWin_ReasonText(1, 1, a, b);
  EXPECT_STREQ(a, "need 1 medal");
  LevelTable[1].mMedalsToOpen = 3;
  GoalWin_ReasonText(1, 1, a, b);
  EXPECT_STREQ(a, "need 3 medals");
  LevelTable[1].mMedalsToOpen = medals;
}

TEST_F(SelectTest, GoalPercentageTable) {
  ASSERT_NE(LevelTable[2].mCompetition & 0xFF, 0u);
  ASSERT_EQ(LevelTable[0].mCompetition & 0xFF, 0u);
  TheSkaterManager.SetSkater(0, 5);
  SkaterProgress* p = Career_GetSkaterProgress(5);
  struct Case {
    uint16_t goals;
    int32_t percent;
  };
  for (const Case& c : {Case{0x400 | 0x8000, 100}, Case{0x400, 90}, Case{0x800 | 0x8000, 70}, Case{0x800, 60},
                        Case{0x1000 | 0x8000, 40}, Case{0x1000, 30}, Case{0x8000, 10}, Case{0, 0}}) {
    p->mGoals[2] = c.goals;
    EXPECT_EQ(LevelSel_GoalPercentage(2), c.percent) << c.goals;
  }
  p->mGoals[0] = 0x7;  // three goals
  EXPECT_EQ(LevelSel_GoalPercentage(0), 30);
  EXPECT_EQ(LevelSel_GoalPercentage(13), 0);
}

// ---- The name lines ----

TEST_F(SelectTest, ShortenNameTable) {
  struct Case {
    const char* source;
    int32_t dots;
    const char* line;
    int32_t used;
  };
  const Case cases[] = {
      {"Dex Marlow", 0, "Dex", 3},
      {" Marlow", 1, "Marlow", 7},  // leading space skipped, nothing remains
      {"Abcdefghijklmnop", 0, "Abcdefghi", 9},
      {"jklmnop", 1, "jklmnop", 7},
      {"jklmnopqrstuvwxyz", 1, "jklmnopqr...", 9},
      {"Jo-Ann Lee", 0, "Jo-", 3},
      {"Ann Lee", 1, "Ann Lee", 7},
      {"Ann Lee Smith", 1, "Ann Lee...", 7},
      {"", 1, " ", 0},
      {"   ", 0, " ", 3},
      {"Nine Char", 0, "Nine Char", 9},
      {"TenLetters x", 0, "TenLetter", 9},
  };
  for (const Case& c : cases) {
    char out[16];
    EXPECT_EQ(SkaterNameScreenElement::ShortenName(out, c.source, c.dots), c.used) << c.source;
    EXPECT_STREQ(out, c.line) << c.source;
  }
}

// ---- The globe ----

TEST_F(SelectTest, GlobeTurnsTheShortWayAndKeepsTurningWithoutACrosshair) {
  GlobeScreenElement globe(367, 70, -1, -1);
  globe.mAngle = 100;
  globe.mAngleTarget = 4000;  // 196 the other way through 0
  globe.mCrossTarget = 10;
  std::vector<int32_t> angles;
  for (int32_t i = 0; i < 40; ++i) {
    globe.Update();
    angles.push_back(globe.mAngle);
  }
  EXPECT_EQ(angles[0], 100 + ((4000 - 4096 - 100) >> 2));
  EXPECT_EQ(angles.back(), 4000);
  // Never the long way round: from 100 down through 0 to 4000, at most 64 a
  // frame (the step formula lets it settle from one unit past the target).
  for (size_t i = 1; i < angles.size(); ++i) {
    const int32_t d = ((angles[i] - angles[i - 1] + 2048) % 4096 + 4096) % 4096 - 2048;
    EXPECT_LE(std::abs(d), 64) << i;
    EXPECT_TRUE(angles[i] <= 100 || angles[i] >= 3999) << angles[i];
  }
  // Crosshair height -1: the target runs 64 ahead, a quarter of it a frame.
  globe.mCrossTarget = -1;
  globe.mAngle = 4090;
  globe.Update();
  EXPECT_EQ(globe.mAngle, (4090 + 16) - 4096);
  globe.Update();
  EXPECT_EQ(globe.mAngle, 10 + 16);
  // The crosshair height moves a quarter of the way, no wrap.
  globe.mCrossTarget = 40;
  globe.mCrossHeight = 0;
  globe.Update();
  EXPECT_EQ(globe.mCrossHeight, 10);
}

TEST_F(SelectTest, GlobeTapInjectsItsCode) {
  GlobeScreenElement globe(367, 70, -1, -1);
  globe.mStylusCode = 0x40;
  Stylus.mX = 361;
  Stylus.mY = 70;
  Stylus.mTap = 1;
  EXPECT_EQ(globe.CheckStylusHit(), 1);
  EXPECT_EQ(InjectedPadButton, 0x40);
  Input_ResetForTest();
  Stylus.mX = 361 + 60;
  EXPECT_EQ(globe.CheckStylusHit(), 0);
  EXPECT_EQ(InjectedPadButton, 0);
}

// ---- The level walk ----

TEST_F(SelectTest, ShowLevelWrapsAndPassesOverLockedLevels8To12) {
  LevelSelectScreen screen;
  EXPECT_EQ(LevelSelRememberedLevel, 0);
  screen.ShowLevel(-1);
  EXPECT_EQ(LevelSelRememberedLevel, 13);
  screen.ShowLevel(+1);
  EXPECT_EQ(LevelSelRememberedLevel, 0);
  // Levels 0..7 show even when locked; 8..12 only when open.
  LevelSelRememberedLevel = 6;
  screen.ShowLevel(+1);
  EXPECT_EQ(LevelSelRememberedLevel, 7);
  screen.ShowLevel(+1);
  EXPECT_EQ(LevelSelRememberedLevel, 13);
  screen.ShowLevel(-1);
  EXPECT_EQ(LevelSelRememberedLevel, 7);
  CheatAllLevelsOpen = 1;
  screen.ShowLevel(+1);
  EXPECT_EQ(LevelSelRememberedLevel, 8);
  // A step of 0 on a hidden level walks on forwards.
  CheatAllLevelsOpen = 0;
  LevelSelRememberedLevel = 9;
  screen.ShowLevel(0);
  EXPECT_EQ(LevelSelRememberedLevel, 13);
}

TEST_F(SelectTest, LockedLevelRefusesAndOpenLevelIsChosen) {
  LevelSelectScreen screen;
  LevelSelRememberedLevel = 5;  // locked in a fresh career
  Press(0, PAD_CROSS);
  screen.Update();
  int32_t result = 99;
  EXPECT_EQ(screen.CheckExit(&result), 0);
  LevelSelRememberedLevel = 0;
  Press(0, PAD_CROSS);
  screen.Update();
  EXPECT_EQ(screen.CheckExit(&result), 1);
  EXPECT_EQ(result, 0);
}

TEST_F(SelectTest, CustomParkOpensItsMenuAndAFailedLoadLeavesTheMapState) {
  LevelSelectScreen screen;
  LevelSelRememberedLevel = 13;
  Press(0, PAD_CROSS);
  screen.Update();
  EXPECT_EQ(screen.mState, 1);
  EXPECT_EQ(screen.mParkMenu->mHidden, 0u);
  // "Saved Parks", then back out of the loader's list.
  ParkMap.mState = 1;
  screen.mParkMenu->mResult = 3;
  screen.mParkMenu->mHidden = 1;  // keeps the result of this frame
  screen.Update();
  EXPECT_EQ(screen.mState, 2);
  Press(0, PAD_TRIANGLE);
  screen.Update();
  EXPECT_EQ(screen.mState, 1);
  EXPECT_EQ(ParkMap.mState, 1u);
  EXPECT_EQ(screen.mLoader, nullptr);
  // Back closes the menu.
  Press(0, PAD_TRIANGLE);
  screen.Update();
  EXPECT_EQ(screen.mState, 0);
}

// ---- The preview's roster walk ----

TEST_F(SelectTest, StepSkaterTable) {
  SkaterScreenElement preview(1, font, 340, 16, 340, -200);
  for (int32_t i = 0; i < NUM_ROSTER_ROWS; ++i) SkaterRoster[i].mAvailable = 1;
  struct Case {
    uint32_t type;
    int32_t from, step, to;
  };
  const Case cases[] = {
      {2, 16, +1, 18},  // 17 is never offered
      {2, 18, -1, 16},
      {2, 19, +1, 0},   // the load entry only in two-player types
      {2, 0, -1, 19},
      {4, 19, +1, 20},
      {4, 0, -1, 20},
      {4, 20, +1, 0},
      {1, 19, +1, 0},
  };
  for (const Case& c : cases) {
    ShellGameType = c.type;
    preview.SetShownEntry(c.from);
    preview.StepSkater(c.step);
    EXPECT_EQ(preview.GetShownEntry(), c.to) << c.type << " " << c.from << " " << c.step;
  }
  ShellGameType = 2;
  SkaterRoster[5].mAvailable = 0;
  SkaterRoster[6].mAvailable = 0;
  preview.SetShownEntry(4);
  preview.StepSkater(+1);
  EXPECT_EQ(preview.GetShownEntry(), 7);
  EXPECT_EQ(TheSkaterManager.GetCurrentSkaterId(), 7);
  // Nothing else to offer: the shown entry stays.
  for (int32_t i = 0; i < NUM_ROSTER_ROWS; ++i) SkaterRoster[i].mAvailable = i == 7 ? 1 : 0;
  preview.StepSkater(+1);
  EXPECT_EQ(preview.GetShownEntry(), 7);
  preview.StepSkater(-1);
  EXPECT_EQ(preview.GetShownEntry(), 7);
}

// ---- The model spooler ----

TEST_F(SelectTest, SpoolRequestsTheNearestNotReadyAndKeepsSevenBuffers) {
  PlayerSpool spool;
  // Nine buffers held around the start (10), two far away.
  for (int32_t id : {10, 11, 9, 12, 8, 13, 7, 0, 1}) spool.mEntries[id].buffer = static_cast<uint8_t*>(Mem_Alloc(16, 0, 1));
  spool.mEntries[10].ready = spool.mEntries[11].ready = 1;
  spool.RequestModel(10);
  // Order 10, 11, 9, 12, 8, 13, 7, 14, 6 ...: positions 7 on are freed.
  EXPECT_EQ(spool.CountLoaded(), 7);
  EXPECT_EQ(spool.mEntries[0].buffer, nullptr);
  EXPECT_EQ(spool.mEntries[1].buffer, nullptr);
  EXPECT_NE(spool.mEntries[7].buffer, nullptr);
  // The first not-ready of the six nearest: 9.
  EXPECT_EQ(spool.mFetched, 9);
  EXPECT_EQ(spool.IsBusy(), 1);
  EXPECT_NE(spool.mPsxRequest, -1);
  EXPECT_NE(spool.mPshRequest, -1);
  // All six nearest ready: nothing is requested.
  for (int32_t id : {10, 11, 9, 12, 8, 13}) spool.mEntries[id].ready = 1;
  spool.RequestModel(10);
  EXPECT_EQ(spool.IsBusy(), 0);
  EXPECT_EQ(spool.IsLoaded(10), 1);
  EXPECT_EQ(spool.IsLoaded(0), 0);
  ASSERT_NE(SkaterRoster[13].mFlags & ROSTER_CUSTOM, 0u);
  EXPECT_EQ(spool.IsLoaded(13), 1);  // a custom slot is built, never read
  EXPECT_EQ(spool.IsLoaded(25), 0);
}

// ---- Compaction ----

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

TEST_F(SelectTest, RepackKeepsOnlyTheColourChunkAndLowersTheTextureOffsets) {
  const std::vector<uint8_t> file = psxw::Write(skaterw::CostumeModel(0x4080C0, false, 0x1000));
  PsxLayout before{};
  ASSERT_TRUE(Psx_ReadLayout(file.data(), uint32_t(file.size()), &before));
  // The costume file's chunk list: the hierarchy, then the colours.
  const uint32_t hierLen = Le32(file.data() + before.chunkOffset + 4);
  const uint32_t rgbsAt = before.chunkOffset + 8 + hierLen;
  ASSERT_EQ(Le32(file.data() + before.chunkOffset), uint32_t(PSX_CHUNK_HIER));
  ASSERT_EQ(Le32(file.data() + rgbsAt), uint32_t(PSX_CHUNK_RGBS));
  const uint32_t rgbsLen = Le32(file.data() + rgbsAt + 4);
  std::vector<uint8_t> buffer(file);
  buffer.resize(PLAYER_MODEL_PAD, 0);
  const uint32_t used = PlayerSel_RepackModel(buffer.data(), uint32_t(buffer.size()));
  ASSERT_EQ(used, uint32_t(file.size()) - (8 + hierLen));
  // The chunk list is the colour chunk and the terminator.
  EXPECT_EQ(Le32(buffer.data() + before.chunkOffset), uint32_t(PSX_CHUNK_RGBS));
  EXPECT_EQ(Le32(buffer.data() + before.chunkOffset + 4), rgbsLen);
  EXPECT_EQ(0, std::memcmp(buffer.data() + before.chunkOffset + 8, file.data() + rgbsAt + 8, rgbsLen));
  EXPECT_EQ(Le32(buffer.data() + before.chunkOffset + 8 + rgbsLen), PSX_TERMINATOR);
  PsxLayout after{};
  ASSERT_TRUE(Psx_ReadLayout(buffer.data(), used, &after));
  EXPECT_EQ(after.textureHeaderCount, before.textureHeaderCount);
  for (uint32_t t = 0; t < before.textureHeaderCount; ++t) {
    const uint32_t oldAt = Le32(file.data() + before.textureTableOffset + 4 * t);
    const uint32_t newAt = Le32(buffer.data() + after.textureTableOffset + 4 * t);
    EXPECT_EQ(newAt, oldAt - (8 + hierLen)) << t;
    EXPECT_EQ(0, std::memcmp(buffer.data() + newAt, file.data() + oldAt, 20 + 32 * 32)) << t;
  }
  // The models ahead of the chunk list are untouched.
  EXPECT_EQ(0, std::memcmp(buffer.data(), file.data(), before.chunkOffset));
}

TEST_F(SelectTest, RepackRefusesAFileWhoseCountsDoNotFit) {
  const std::vector<uint8_t> file = psxw::Write(skaterw::CostumeModel(0x4080C0, false, 0x1000));
  PsxLayout l{};
  ASSERT_TRUE(Psx_ReadLayout(file.data(), uint32_t(file.size()), &l));
  struct Case {
    const char* what;
    uint32_t at;
    uint32_t value;
  };
  const Case cases[] = {
      {"item count", 8, 0x10000000u},
      {"texture count", l.textureListOffset, 0x7FFFFFFFu},
      {"texture offset", l.textureTableOffset, uint32_t(file.size()) + 100},
      {"texture depth", Le32(file.data() + l.textureTableOffset) + 4, 8},
      {"texture size", Le32(file.data() + l.textureTableOffset) + 16, 0x04000400u},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad(file);
    for (int k = 0; k < 4; ++k) bad[c.at + k] = uint8_t(c.value >> (8 * k));
    const std::vector<uint8_t> kept(bad);
    EXPECT_EQ(PlayerSel_RepackModel(bad.data(), uint32_t(bad.size())), 0u) << c.what;
    EXPECT_EQ(bad, kept) << c.what;  // a refused file is left as it was
  }
  EXPECT_EQ(PlayerSel_RepackModel(nullptr, 100), 0u);
}

// ---- The menu ----

TEST_F(SelectTest, MenuRowsPerGameType) {
  struct Case {
    uint32_t type;
    uint32_t twoPlayer;
    std::vector<int32_t> ids;
  };
  const Case cases[] = {{1, 0, {1, 2, 3, 4, 5}}, {2, 0, {1, 2, 4, 5}}, {3, 0, {1, 2, 4, 5}}, {4, 1, {1, 2, 5}}};
  for (const Case& c : cases) {
    ShellGameType = c.type;
    MenuScreenElement menu(font, 25, 108, c.twoPlayer);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < menu.RowCount(); ++i) ids.push_back(menu.RowId(i));
    EXPECT_EQ(ids, c.ids) << c.type;
    EXPECT_STREQ(menu.RowText(1), "Continue");
    if (c.type == 1) {
      EXPECT_STREQ(menu.RowText(3), "Buy stats");
      EXPECT_STREQ(menu.RowText(4), "Buy tricks");
    } else if (!c.twoPlayer) {
      EXPECT_STREQ(menu.RowText(4), "Edit tricks");
    }
    EXPECT_STREQ(menu.RowText(5), "Skate shop");
  }
}

TEST_F(SelectTest, StyleLetterCyclesThroughTheCostumesAndWraps) {
  ShellGameType = 2;
  SkaterScreenElement preview(1, font, 340, 16, 340, -200);
  MenuScreenElement menu(font, 25, 108, 0);
  TheSkaterManager.SetCurrentSlot(0);
  TheSkaterManager.SetCurrentSkater(0);
  TheSkaterManager.SetCostume(0, 0, 1);
  const int32_t costumes = SkaterManager_CountCostumes(0);
  ASSERT_GE(costumes, 2);
  std::string letters;
  for (int32_t i = 0; i <= costumes; ++i) {
    menu.SetAppearanceText();
    letters += menu.RowText(2)[std::strlen(menu.RowText(2)) - 1];
    preview.NextCostume();
  }
  std::string expected;
  for (int32_t i = 0; i < costumes; ++i) expected += char('A' + i);
  expected += 'A';
  EXPECT_EQ(letters, expected);
  menu.SetAppearanceText();
  EXPECT_EQ(std::string(menu.RowText(2)).substr(0, 6), "Style ");
}

TEST_F(SelectTest, ATapOnAMenuRowHighlightsAndConfirmsItWithoutAnyKey) {
  ShellGameType = 2;
  MenuScreenElement menu(font, 25, 108, 0);
  menu.Draw(0, 0);  // laid out
  for (const int32_t id : {4, 1}) {
    const MenuItem* row = nullptr;
    for (int32_t i = 0; i < menu.RowCount(); ++i)
      if (menu.mMenu->mItems[i]->mId == id) row = menu.mMenu->mItems[i];
    ASSERT_NE(row, nullptr) << id;
    Input_ResetForTest();
    Stylus = StylusState{};
    Stylus.mHoverMode = 1;
    Stylus.mX = row->mX + row->mWidth / 2;
    Stylus.mY = row->mY + row->mHeight / 2;
    Stylus.mMoved = 1;
    Stylus.mTap = 1;
    menu.Draw(0, 0);
    EXPECT_EQ(menu.mMenu->GetHighlightedId(), id);
    EXPECT_EQ(InjectedPadButton, MENU_PAD_CONFIRM) << id;
  }
}

// ---- The biography ----

TEST_F(SelectTest, BiographyScrollsBetween20And73AndHidesTheMarkerBelow8Lines) {
  BioScreenElement bio(65, 127, -1, -1);
  const char* const seven[] = {"a", "b", "c", "d", "e", "f", "g", nullptr};
  bio.SetLines(seven);
  EXPECT_EQ(bio.mMarker->mHidden, 1u);
  const char* const twelve[] = {"a", "b", "c", "d", "", "f", "g", "h", "i", "j", "k", "l", nullptr};
  bio.SetLines(twelve);
  EXPECT_EQ(bio.mMarker->mHidden, 0u);
  EXPECT_EQ(bio.mLineCount, 11);  // the empty line takes its place only
  EXPECT_EQ(bio.mLines[10]->mTargetY, 20 + 110);
  for (int32_t i = 0; i < 200; ++i) bio.ScrollUp();
  EXPECT_EQ(bio.mLines[10]->mTargetY, 72);  // stops once the last line is above 73
  for (int32_t i = 0; i < 200; ++i) bio.ScrollDown();
  EXPECT_EQ(bio.mLines[0]->mTargetY, 20);
}

TEST_F(SelectTest, BiographyOfMoreThan16LinesShowsTheFirst16) {
  BioScreenElement bio(65, 127, -1, -1);
  std::vector<std::string> text;
  std::vector<const char*> lines;
  for (int32_t i = 0; i < 20; ++i) text.push_back("line " + std::to_string(i));
  for (const std::string& t : text) lines.push_back(t.c_str());
  lines.push_back(nullptr);
  bio.SetLines(lines.data());
  EXPECT_EQ(bio.mLineCount, BIO_MAX_LINES);
  EXPECT_STREQ(bio.mLines[15]->GetText(), "line 15");
}

TEST_F(SelectTest, ScrollBarStylusInjectsUpAboveTheThumbAndDownBelowIt) {
  BioScreenElement bio(65, 127, -1, -1);
  bio.mMarker->mTargetY = 16;
  struct Case {
    int32_t x, y;
    uint32_t down;
    int32_t hit;
    uint16_t injected;
  };
  const Case cases[] = {{75, 140, 1, 1, 0x1000}, {75, 200, 1, 1, 0x4000}, {75, 149, 1, 1, 0},
                        {75, 140, 0, 1, 0},      {60, 140, 1, 0, 0},      {75, 100, 1, 0, 0}};
  for (const Case& c : cases) {
    Input_ResetForTest();
    Stylus = StylusState{};
    Stylus.mX = c.x;
    Stylus.mY = c.y;
    Stylus.mDown = c.down;
    EXPECT_EQ(bio.CheckStylusHit(), c.hit) << c.x << "," << c.y;
    EXPECT_EQ(InjectedPadButton, c.injected) << c.x << "," << c.y;
  }
}

}  // namespace

namespace {

// ---- The screen's players ----

TEST_F(SelectTest, TwoPlayersChooseInTurnAndBackStepsToTheFirst) {
  ShellGameType = 5;
  for (int32_t i = 0; i < NUM_ROSTER_ROWS; ++i) SkaterRoster[i].mAvailable = 1;
  PlayerSelectScreen screen(5);
  ASSERT_EQ(screen.mPlayerCount, 2);
  ASSERT_NE(screen.mCaption, nullptr);
  EXPECT_EQ(FrontCurrentPlayer, 0);
  Press(0, PAD_CROSS);  // a skater for player 1
  EXPECT_EQ(screen.HandleInput(), 0);
  EXPECT_EQ(screen.mState, 1u);
  // "Continue" is confirmed while the menu draws; the next input hands over.
  Press(0, PAD_CROSS);
  screen.DrawAll();
  EXPECT_EQ(screen.mMenu->GetChoice(), 1);
  EXPECT_EQ(screen.HandleInput(), 0);
  EXPECT_EQ(FrontCurrentPlayer, 1);
  EXPECT_EQ(screen.mState, 0u);
  screen.Update();
  EXPECT_STREQ(screen.mCaption->mPlayerLine->GetText(), "Player 2");
  // Back from player 2's choice returns to player 1, and back again leaves.
  Press(1, PAD_TRIANGLE);
  EXPECT_EQ(screen.HandleInput(), 0);
  EXPECT_EQ(FrontCurrentPlayer, 0);
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(screen.HandleInput(), 2);
}

TEST_F(SelectTest, LastPlayersContinueSendsTheShellToTheLevelSelect) {
  ShellGameType = 2;
  PlayerSelectScreen screen(2);
  ShellScreen = SKATER_SELECT;
  Press(0, PAD_CROSS);
  screen.HandleInput();
  Press(0, PAD_CROSS);
  screen.DrawAll();
  EXPECT_EQ(screen.HandleInput(), 1);
  EXPECT_EQ(ShellScreen, uint32_t(LEVEL_SELECT));
  // The skate shop row hands over to the shop and keeps the menu state (the
  // module puts the player back to the first after a finished choice).
  FrontCurrentPlayer = 0;
  PlayerSelectScreen again(2);
  again.mState = 1;
  again.mMenu->mMenu->HighlightId(5);
  Press(0, PAD_CROSS);
  again.DrawAll();
  EXPECT_EQ(again.HandleInput(), 1);
  EXPECT_EQ(ShellScreen, uint32_t(EQUIPMENT_SELECT));
  EXPECT_EQ(SkaterSelectKeptState, 1);
}

TEST_F(SelectTest, EveryExitClearsTheHandicapWords) {
  // The module draws its frames: the primitive handlers are needed.
  FixedPoly_Init();
  // The pacing wait moves the clock on itself.
  D3DTimer_SetWaitHook([] { TickCounters.total.fetch_add(1); });
  for (int32_t back : {0, 1}) {
    Career.mHandicap[0] = 4;
    Career.mHandicap[1] = 7;
    // The frame limit ends the screen's loop after a few frames.
    Host_Options().frames = FrontFrameCount + 3;
    if (back) Press(0, PAD_TRIANGLE);
    PlayerSel_Main(2);
    EXPECT_EQ(Career.mHandicap[0], 0) << back;
    EXPECT_EQ(Career.mHandicap[1], 0) << back;
    Host_Options().frames = -1;
  }
  D3DTimer_SetWaitHook(nullptr);
}

TEST_F(SelectTest, LoadedCareerRecordsAreOfferedOnlyWhenSound) {
  Career.mVersion = CAREER_VERSION;
  CustomSkaterRecord& r = Career.mCustom[1];
  r = CustomSkaterRecord{};
  std::strcpy(r.mName, "RIKA");
  r.mInUse = 1;
  EXPECT_EQ(LoadCustomSkaterWindow::RecordIsSound(1), 1);
  struct Case {
    const char* what;
    void (*spoil)(CustomSkaterRecord&);
  };
  const Case cases[] = {
      {"in use 2", [](CustomSkaterRecord& c) { c.mInUse = 2; }},
      {"name unterminated", [](CustomSkaterRecord& c) { std::memset(c.mName, 'A', sizeof c.mName); }},
      {"style 3", [](CustomSkaterRecord& c) { c.mStyle = 3; }},
      {"stance 2", [](CustomSkaterRecord& c) { c.mStance = 2; }},
      {"colour 36", [](CustomSkaterRecord& c) { c.mColours[2] = 36; }},
  };
  for (const Case& c : cases) {
    const CustomSkaterRecord kept = r;
    c.spoil(r);
    EXPECT_EQ(LoadCustomSkaterWindow::RecordIsSound(1), 0) << c.what;
    r = kept;
  }
  Career.mVersion = CAREER_VERSION + 1;
  EXPECT_EQ(LoadCustomSkaterWindow::RecordIsSound(1), 0);
  Career.mVersion = CAREER_VERSION;
  EXPECT_EQ(LoadCustomSkaterWindow::RecordIsSound(4), 0);
}

}  // namespace

namespace {

// ---- The shell's model-view helpers ----

TEST_F(SelectTest, FrontEndLightHalvesTheFirstColourColumnAndDoublesTheSecond) {
  LightRecord light{};
  FE_SetupLight(&light);
  // From the default light {4096, 2304, 2048 / 2048, 3328, 2048 / 512, 4096, 2048}, ambient 512.
  const int16_t colours[9] = {2048, 4608, 2048, 1024, 6656, 2048, 256, 8192, 2048};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(light.colours[i], colours[i]) << i;
  for (int32_t a : light.back) EXPECT_EQ(a, 768);
  EXPECT_EQ(light.directions[0], -4017);
  EXPECT_EQ(light.directions[1], 0);
  EXPECT_EQ(light.directions[2], -799);
}

TEST_F(SelectTest, RgbsChunkIsFoundWithinItsList) {
  auto word = [](std::vector<uint8_t>& v, uint32_t w) {
    for (int k = 0; k < 4; ++k) v.push_back(uint8_t(w >> (8 * k)));
  };
  std::vector<uint8_t> list;
  word(list, 42);
  word(list, 4);
  word(list, 0x11111111);
  word(list, PSX_CHUNK_RGBS);
  word(list, 8);
  word(list, 0x00FF0000);
  word(list, 0x0000FF00);
  word(list, PSX_TERMINATOR);
  const uint8_t* found = FE_FindRGBsChunk(list.data(), uint32_t(list.size()));
  ASSERT_EQ(found, list.data() + 20);
  EXPECT_EQ(FE_FindRGBsChunk(list.data(), 12), nullptr);  // the list ends before it
  std::vector<uint8_t> none(list.begin(), list.begin() + 12);
  word(none, PSX_TERMINATOR);
  EXPECT_EQ(FE_FindRGBsChunk(none.data(), uint32_t(none.size())), nullptr);
  std::vector<uint8_t> overrun(list);
  overrun[4] = 0xF0;  // the first chunk claims more than the list holds
  EXPECT_EQ(FE_FindRGBsChunk(overrun.data(), uint32_t(overrun.size())), nullptr);
  EXPECT_EQ(FE_FindRGBsChunk(nullptr, 100), nullptr);
}

TEST_F(SelectTest, DeckSelectionIsThePlayersWhileThePlayerHasTheSkater) {
  Settings.mPlayerChoice[1] = SkaterChoice{6, 3, 6, 0};
  Settings.mSkaterChoice[6] = SkaterChoice{6, 5, 6, 1};
  Settings.mSkaterChoice[7] = SkaterChoice{7, 2, 7, 1};
  int32_t deck = -1, set = -1;
  FE_GetDeckSelection(6, 1, &deck, &set);
  EXPECT_EQ(deck, 3);
  EXPECT_EQ(set, 6);
  FE_GetDeckSelection(7, 1, &deck, &set);
  EXPECT_EQ(deck, 2);
  EXPECT_EQ(set, 7);
}

}  // namespace

namespace {

// ---- One device, two players ----

// The one device's words by screen frame, fed to the pad CurrentPlayerIndex
// names, as the host does.
std::vector<uint32_t> g_deviceWords;
uint32_t DeviceWords(uint32_t) {
  const int32_t i = FrontFrameCount - 1;
  const uint32_t w = i >= 0 && size_t(i) < g_deviceWords.size() ? g_deviceWords[size_t(i)] : 0;
  return (w & 0xFFFF) << (CurrentPlayerIndex == 1 ? 16 : 0);
}

TEST_F(SelectTest, OneDevicePlaysTheActivePlayerInATwoPlayerSelect) {
  FixedPoly_Init();
  D3DTimer_SetWaitHook([] { TickCounters.total.fetch_add(1); });
  for (int32_t i = 0; i < NUM_ROSTER_ROWS; ++i) SkaterRoster[i].mAvailable = 1;
  TheSkaterManager.SetSkater(0, 3);
  TheSkaterManager.SetSkater(1, 3);
  // Player 1 chooses and continues, the confirm still held as the turn
  // passes; player 2 steps right once, chooses and continues.
  const uint32_t X = PADW_CROSS, R = PADW_RIGHT;
  g_deviceWords = {0, 0, X, 0, 0, X, X, 0, 0, 0, R, 0, 0, X, 0, 0, X, 0, 0, 0};
  Pad_SetWordsHook(DeviceWords);
  // A fresh choice, not a return to the menu.
  SkaterSelectKeptState = 0;
  SkaterSelectResume = 0;
  CurrentPlayerIndex = 0;
  FrontFrameCount = 0;
  ShellScreen = SKATER_SELECT;
  Host_Options().frames = int32_t(g_deviceWords.size()) + 10;
  EXPECT_EQ(PlayerSel_Main(5), 0);
  Host_Options().frames = -1;
  Pad_SetWordsHook(nullptr);
  D3DTimer_SetWaitHook(nullptr);
  EXPECT_EQ(ShellScreen, uint32_t(LEVEL_SELECT));
  EXPECT_EQ(PlayerSkaterIds[0], 3);
  // The held confirm did not choose for player 2 at once.
  EXPECT_EQ(PlayerSkaterIds[1], 4);
  EXPECT_EQ(CurrentPlayerIndex, 0);
}

}  // namespace
