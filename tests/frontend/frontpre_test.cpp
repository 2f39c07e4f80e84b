// The pack preloader: a known pack spooled and handed to the pack manager,
// the bar's growth, the countdown once idle, and what it refuses.
#include <string>
#include <vector>

#include "game/engine/PRE.h"
#include "game/engine/Spooler.h"
#include "game/frontend/frontpre.h"
#include "tests/frontend/frontend_fixture.h"
#include "tools/content/pre_writer.h"

namespace {

class FrontPreTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    PRE_CreateManager();
    Spooler_Create();
  }
  void TearDown() override {
    Spooler_Destroy();
    PRE_DeleteManager();
    FrontendTest::TearDown();
  }
  // Polls (stepping the spooler as a screen loop does) until done; the
  // number of polls, or -1 after 100.
  static int32_t PollUntilDone(FrontPreLoader& loader, std::vector<int32_t>* bars = nullptr) {
    for (int32_t n = 1; n <= 100; ++n) {
      NewFrame();
      GlobalSpooler->Update();
      const int32_t done = loader.Poll();
      if (bars) {
        int32_t widest = 0;
        for (const drawlist::Prim& p : drawlist::Record())
          if (p.y == 200 && p.h == 6 && p.w > widest) widest = p.w;
        bars->push_back(widest);
      }
      if (done) return n;
    }
    return -1;
  }
};

TEST_F(FrontPreTest, ThePlayerPackReachesThePackManager) {
  const std::vector<uint8_t> pack = PreWriter_Build({{"face.bmp", {1, 2, 3, 4, 5}}});
  WriteBytes("data/player.pre", pack.data(), pack.size());
  FrontPreLoader loader;
  EXPECT_EQ(loader.mCountdown, 3);
  EXPECT_EQ(loader.mProgress, 0);
  EXPECT_EQ(loader.mBusy, 0);
  ASSERT_TRUE(loader.Start(FRONTPRE_PLAYER));
  EXPECT_STREQ(loader.mFileName, "player.pre");
  EXPECT_EQ(loader.mBusy, 1);
  std::vector<int32_t> bars;
  const int32_t polls = PollUntilDone(loader, &bars);
  ASSERT_GT(polls, 3);
  EXPECT_EQ(GlobalPREManager->IsLoaded("player.pre"), 1);
  int32_t size = 0;
  const uint8_t* face = GlobalPREManager->FindFile("face.bmp", &size);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(face[4], 5);
  // The bar grows by 8 a poll; once idle three more polls end it.
  for (size_t i = 0; i < bars.size(); ++i) EXPECT_EQ(bars[i], int32_t(8 * (i + 1))) << i;
  EXPECT_EQ(loader.mCountdown, 0);
  EXPECT_EQ(loader.mBusy, 0);
}

TEST_F(FrontPreTest, TheBarStopsAt255) {
  FrontPreLoader loader;
  loader.mCountdown = 1000;
  for (int32_t i = 0; i < 40; ++i) loader.Poll();
  EXPECT_EQ(loader.mProgress, 255);
}

TEST_F(FrontPreTest, UnknownPacksAndMissingFilesLoadNothing) {
  FrontPreLoader unknown;
  EXPECT_FALSE(unknown.Start(2));
  EXPECT_TRUE(Saw("Unknown pack 2"));
  EXPECT_EQ(unknown.mBusy, 0);

  FrontPreLoader missing;  // no player.pre in the folder
  ASSERT_TRUE(missing.Start(FRONTPRE_PLAYER));
  EXPECT_GT(PollUntilDone(missing), 0);
  EXPECT_TRUE(Saw("Invalid data"));
  EXPECT_EQ(GlobalPREManager->IsLoaded("player.pre"), 0);
}

}  // namespace
