// The whole program headless on the demo content a test names, keys pressed
// by turn of the pacing wait (one timer tick a turn), each run's last frame
// read back as a PNG (the folder kept with ZV2_KEEP_RUN for a look).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/engine/pad.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/front.h"
#include "game/screens/MainMenu.h"
#include "pc/WinMain.h"
#include "pc/debug.h"
#include "tests/support/host_run.h"
#include "tests/support/png_read.h"
#include "tools/content/config_writer.h"
#include "tools/content/demo.h"
#include "tools/content/pkr_writer.h"

namespace winmainrun {

using Press = hostrun::KeyPress<4>;

// The keys the script may hold, the presses, and the turns so far.
struct Script {
  std::vector<int32_t> keys;
  std::vector<Press> presses;
  int32_t turns = 0;
};
inline Script& TurnScript() {
  static Script s;
  return s;
}

inline void Turn() {
  Script& s = TurnScript();
  ++s.turns;
  hostrun::HoldKeys(s.keys, s.presses, s.turns);
  MMTimer_Fire(1);
}

// Presses of `keys`, one every `step` turns from turn `at`.
inline void PressEvery(const std::vector<int32_t>& keys, int32_t at, int32_t step) {
  for (int32_t k : keys) {
    TurnScript().presses.push_back({at, k});
    at += step;
  }
}

using Writer = bool (*)(const DemoContext&);

class Fixture : public ::testing::Test {
 protected:
  std::string root;
  // The folder's name, the keys the script uses, and the content writers
  // between the demo configuration and the archive, in their order.
  Fixture(std::string stem, std::vector<int32_t> keys, std::vector<Writer> writers)
      : stem_(std::move(stem)), keys_(std::move(keys)), writers_(std::move(writers)) {}

  void SetUp() override {
    root = hostrun::MakeRoot(stem_);
    hostrun::ResetHost();
    TurnScript() = Script{keys_, {}, 0};
    DemoContext ctx{root, root + "/stage"};
    bool ok = Content_MakeDirs(ctx.stageDir) && Content_DemoConfig(ctx);
    for (Writer w : writers_) ok = ok && w(ctx);
    ASSERT_TRUE(ok && Content_PackArchive(ctx));
    Front_ClearLaunch();
    // Each run opens on the first visit's row, CAREER.
    MainMenuWheelRowSelected = 2;
  }
  void TearDown() override {
    for (int32_t k : keys_) Keys_SetDown(k, false);
    FrontEnd2_SetModules(nullptr);
    Pad_SetWordsHook(nullptr);
    Debug_SetSink(nullptr);
    MainMenuWheelRowSelected = 2;
    hostrun::ReleaseRun();
    hostrun::DropRoot(root);
  }
  // Runs the program for `frames` frames from turn 0 of the script; the last
  // frame goes to `name` in the folder.
  RgbaImage RunFor(int32_t frames, const std::string& name) {
    const std::string shot = root + "/" + name;
    hostrun::ArmRun(root, frames, Turn);
    Host_Options().screenshot = shot;
    TurnScript().turns = 0;
    EXPECT_EQ(WinMain(nullptr, nullptr, u"", 1), 0);
    return ReadPngRgba(shot);
  }

 private:
  std::string stem_;
  std::vector<int32_t> keys_;
  std::vector<Writer> writers_;
};

}  // namespace winmainrun
