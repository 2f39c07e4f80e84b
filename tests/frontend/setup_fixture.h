// The video options, control set-up and two-player screens over the front
// end's headless blocks: their content written by the content tool's
// writers, a configuration file in the program folder, a manual clock that
// the pacing wait moves, recorded sounds, and scripted pads read once a frame
// through the pad seam.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/engine/m3d.h"
#include "game/engine/sfx.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/front.h"
#include "game/frontend/menupc.h"
#include "game/skater/career.h"
#include "game/screens/vidmenu.h"
#include "pc/D3dTimer.h"
#include "pc/config/config.h"
#include "pc/fixedPoly.h"
#include "pc/pcinput.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/mmtimer.h"
#include "pc/platform/wince.h"
#include "tests/frontend/frontend_fixture.h"
#include "tools/content/frontend_writer.h"
#include "tools/content/setup_writer.h"

namespace setupfx {

// Pad words by frame: pad 0 in the low, pad 1 in the high half. With
// `device` set the low half is the one device, fed to the pad of
// CurrentPlayerIndex as the host does.
struct Script {
  std::vector<uint32_t> words;
  bool device = false;
  size_t read = 0;  // frames seen
  std::function<void(size_t)> onRead;  // sees each read before it is answered
};
inline Script* Current = nullptr;
inline std::vector<int>& Played = PlayedSounds();

// Keyed on the screen loop's frame count: the reads that file loads make
// while a screen is built see nothing.
inline uint32_t Words(uint32_t) {
  if (!Current || FrontFrameCount <= 0) return 0;
  const size_t i = size_t(FrontFrameCount - 1);
  if (i >= Current->read) {
    Current->read = i + 1;
    if (Current->onRead) Current->onRead(i);
  }
  uint32_t w = i < Current->words.size() ? Current->words[i] : 0;
  if (Current->device) w = (w & 0xFFFF) << (CurrentPlayerIndex == 1 ? 16 : 0);
  return w;
}
inline void Tick() { MMTimer_AdvanceTime(17); }

// A press of `bits` for one frame, released on the next.
inline void Tap(std::vector<uint32_t>& w, uint32_t bits) {
  w.push_back(bits);
  w.push_back(0);
}

}  // namespace setupfx

class SetupScreensTest : public FrontendTest {
 protected:
  std::string cfg;

  void SetUp() override {
    FrontendTest::SetUp();
    StartManualClock();
    D3DTimer_SetWaitHook(setupfx::Tick);
    FixedPoly_ResetForTest();
    FixedPoly_Init();
    // Full-screen sprites read the view's far distance.
    M3dRenderState.viewport = &M3dDefaultViewport;
    Input_ResetForTest();
    DemoContext ctx{root, root};
    ASSERT_TRUE(FrontendWriter_WriteDemo(ctx));
    ASSERT_TRUE(SetupWriter_WriteDemo(ctx));
    cfg = root + "/ZV2_OPT.CFG";
    ConfigFile.Clear();
    std::snprintf(ConfigPath, sizeof ConfigPath, "%s", cfg.c_str());
    ConfigVersionReset = 0;
    VidMenu_ResetForTest();
    RecordSounds();
    Stylus = StylusState{};
    for (PadRecord& p : PadRecords) p.type = PAD_TYPE_DIGITAL;
    Career.mHandicap[0] = Career.mHandicap[1] = 0;
    CurrentPlayerIndex = 0;
    FrontFrameCount = 0;
    Host_Options().frames = 400;  // a screen that never ends fails instead of hanging
    Pad_SetWordsHook(setupfx::Words);
  }
  void TearDown() override {
    Pad_SetWordsHook(nullptr);
    setupfx::Current = nullptr;
    Host_Options().frames = -1;
    SFX_SetSoundCalls(nullptr);
    Stylus = StylusState{};
    StylusLayerActive = 0;
    D3DTimer_SetWaitHook(nullptr);
    MMTimer_SetManual(false);
    FixedPoly_ResetForTest();
    Input_ResetForTest();
    VidMenu_ResetForTest();
    ConfigFile.Clear();
    ConfigPath[0] = 0;
    Career.mHandicap[0] = Career.mHandicap[1] = 0;
    CurrentPlayerIndex = 0;
    FrontendTest::TearDown();
  }
  // Runs a screen module over the script.
  int32_t RunWith(setupfx::Script& s, int32_t (*entry)(void*, int32_t*)) {
    setupfx::Current = &s;
    FrontFrameCount = 0;
    int32_t result = 99;
    entry(nullptr, &result);
    setupfx::Current = nullptr;
    return result;
  }
  static std::string Get(const char* section, const char* key) {
    char out[CONFIG_VALUE_SIZE];
    Config_GetString(section, key, "<none>", out);
    return out;
  }
  // The file as a fresh read sees it.
  std::string FileValue(const char* section, const char* key) {
    CIniFile f;
    if (!f.Load(cfg.c_str())) return "<no file>";
    std::u16string v;
    if (!f.GetValue(WinCE_Utf8ToWide(section), WinCE_Utf8ToWide(key), v)) return "<none>";
    return WinCE_WideToUtf8(v);
  }
};
