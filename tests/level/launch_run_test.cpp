// A launched game turns the on-screen stylus buttons on for its level and
// off after it; a tap on a button acts as its key in the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include <string>
#include <vector>

#include "game/engine/DynamicLogo.h"
#include "game/engine/fileio.h"
#include "game/engine/pad.h"
#include "pc/platform/gamemem.h"
#include "game/engine/spool.h"
#include "game/frontend/mmu.h"
#include "game/skater/video.h"
#include "game/world/bit.h"
#include "game/world/trickob.h"
#include "pc/touchpad.h"
#include "pc/wingl.h"
#include "tests/support/level_run.h"
#include "tools/content/logo_writer.h"
#include "tools/content/psx_writer.h"
#include "tools/content/trg_writer.h"

namespace {

std::function<void(int32_t)> g_frameHook;

struct Seen {
  int32_t frames = 0, enabledFrames = 0;
  bool jumpHeld = false, heldBefore = false;
} g_seen;

LPARAM At(int x, int y) { return static_cast<LPARAM>((static_cast<uint32_t>(y) << 16) | (x & 0xFFFF)); }

void Hook(int32_t frame) {
  g_seen.frames++;
  if (TouchPadEnabled) g_seen.enabledFrames++;
  // The fourth button (SoftD, bound to JUMP) along the right-hand edge.
  // The stylus as the host sees it: the button's down state and the message.
  if (frame == 20) {
    levelrun::SetKey(VK_LBUTTON, true);
    PostMessageW(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(600, 240));
  }
  if (frame == 24) {
    levelrun::SetKey(VK_LBUTTON, false);
    PostMessageW(MainWindow, WM_LBUTTONUP, 0, At(600, 240));
  }
  const bool held = PadRecords[0].buttons[PAD_CROSS].held;
  if (frame > 2 && frame < 20 && held) g_seen.heldBefore = true;
  if (frame > 20 && frame <= 24 && held) g_seen.jumpHeld = true;
}

TEST(LaunchRun, TheStylusButtonsAreOnInTheLevelAndActThere) {
  levelrun::Program program;
  g_seen = Seen{};
  TouchPad_ResetForTest();
  Main_SetFrameHook(Hook);
  const int frames = 60;
  const int rc = program.Run(levelrun::Content{false, true, trgw::DemoParkTrg()}, frames);
  Main_SetFrameHook(nullptr);
  Keys_ResetForTest();
  const uint8_t after = TouchPadEnabled;
  TouchPad_ResetForTest();
  ASSERT_EQ(rc, 0);
  ASSERT_GT(g_seen.frames, 30);
  EXPECT_EQ(g_seen.enabledFrames, g_seen.frames);
  EXPECT_EQ(after, 0);
  // The tap holds JUMP (pad button 1's record) while the stylus is down.
  EXPECT_FALSE(g_seen.heldBefore);
  EXPECT_TRUE(g_seen.jumpHeld);
}


namespace {

// Every particle of a run is gone once its game has ended, in a career and a
// single session alike (rough terrain and the scripted objects throw sparks).
TEST(LaunchRun, NoParticleOutlivesTheGame) {
  for (int32_t mode : {GAMEMODE_CAREER, GAMEMODE_SINGLE}) {
    levelrun::Program program;
    program.launch.mode = mode;
    int32_t most = 0;
    g_frameHook = [&most](int32_t frame) {
      levelrun::SetKey(VK_UP, frame < 40);
      most = std::max(most, LiveBitCount);
    };
    Main_SetFrameHook([](int32_t frame) { g_frameHook(frame); });
    const int rc = program.Run(levelrun::Content{false, true, trgw::DemoParkTrg()}, 120);
    Main_SetFrameHook(nullptr);
    Keys_ResetForTest();
    ASSERT_EQ(rc, 0) << mode;
    EXPECT_GT(most, 0) << mode;  // the run had particles to free
    EXPECT_EQ(LiveBitCount, 0) << mode;
    EXPECT_EQ(BitBytesInUse, 0) << mode;
  }
}

}  // namespace

namespace {

int32_t TaggedTrickObs() {
  int32_t n = 0;
  for (const CTrickOb* t = TrickObList; t != nullptr && n < 10000; t = t->mNext) n += t->mTagged ? 1 : 0;
  return n;
}

// With the disco flag set, every level pass starts with the trick objects
// tagged by the disco pass.
TEST(LaunchRun, TheDiscoPassTagsTheTrickObjectsAtTheLevelStart) {
  levelrun::Program program;
  struct Pass {
    int32_t passes = 0, taggedAtStart = -1;
  };
  static Pass pass;
  pass = Pass{};
  Main_SetFrameHook([](int32_t frame) {
    if (frame == 0) {
      if (++pass.passes == 2) pass.taggedAtStart = TaggedTrickObs();
      // The first pass sets the flag, then asks for the level again.
      if (pass.passes == 1) TrickObDisco = 1;
    }
    if (pass.passes == 1 && frame == 5) EndCode = ENDCODE_TWEAKJUMP;
  });
  const int rc = program.Run(levelrun::Content{false, true, trgw::DemoParkTrg()}, 20);
  Main_SetFrameHook(nullptr);
  TrickObDisco = 0;
  ASSERT_EQ(rc, 0);
  ASSERT_GE(pass.passes, 2);
  EXPECT_GT(pass.taggedAtStart, 0);
}

}  // namespace

// A saved replay that cannot be loaded ends the launch with the "load failed"
// screen and leaves the replay header's skater count negative: no header the
// next game could take for a loaded one.
TEST(LaunchRun, AFailedReplayLoadLeavesTheHeadersSkaterCountNegative) {
  levelrun::Program program;
  const int16_t one = 1;
  std::memcpy(GVideoRestart + VIDEO_HEADER_SKATERS, &one, 2);
  ShellReplayLoaded = 1;
  std::snprintf(LastLoadedFileName, sizeof LastLoadedFileName, "%s", "NOSUCH.SAV");
  program.Run(levelrun::Content{false, true, trgw::DemoParkTrg()}, 20);
  ShellReplayLoaded = 0;
  LastLoadedFileName[0] = 0;
  int16_t count = 0;
  std::memcpy(&count, GVideoRestart + VIDEO_HEADER_SKATERS, 2);
  const int32_t end = EndCode;
  std::memset(GVideoRestart, 0, sizeof GVideoRestart);
  EXPECT_EQ(end, ENDCODE_LOADFAILED);
  EXPECT_EQ(count, -1);
}

// The loaded shadow sequence's frame box spans texels 0 to w (one past the
// last, as every sequence frame's does); the launch shrinks the shadow's to
// its last texel: 0 to 31 for the 32 x 32 blob.
TEST(LaunchRun, TheShadowTexturesBoxEndsOnItsLastTexel) {
  levelrun::Program program;
  struct Box {
    int32_t u0 = -1, v0, u1, v1, u2, v2, u3, v3;
  };
  static Box seen;
  seen = Box{};
  Main_SetFrameHook([](int32_t frame) {
    if (frame != 0) return;
    const auto* seq = reinterpret_cast<const BitSequenceFrame*>(Spool_FindSequence("Shadow"));
    if (seq == nullptr || Bit_SequenceFrameCount(seq) == 0) return;
    const TextureRecord* t = GameMem_Ptr<TextureRecord>(seq[0].texture);
    if (t == nullptr) return;
    seen = Box{t->u0, t->v0, t->u1, t->v1, t->u2, t->v2, t->u3, t->v3};
  });
  levelrun::Content c{false, true, trgw::DemoParkTrg()};
  c.bits = true;
  const int rc = program.Run(c, 5);
  Main_SetFrameHook(nullptr);
  ASSERT_EQ(rc, 0);
  ASSERT_GE(seen.u0, 0) << "no shadow texture";
  EXPECT_EQ(seen.u0, 0);
  EXPECT_EQ(seen.v0, 0);
  EXPECT_EQ(seen.u1, 31);
  EXPECT_EQ(seen.v1, 0);
  EXPECT_EQ(seen.u2, 0);
  EXPECT_EQ(seen.v2, 31);
  EXPECT_EQ(seen.u3, 31);
  EXPECT_EQ(seen.v3, 31);
}

struct LogoLoad {
  uint32_t checksum;
  std::string name, subDir;
};
std::vector<LogoLoad> g_logoLoads;
void RecordLogoLoad(uint32_t checksum, const char* name) { g_logoLoads.push_back({checksum, name, FileIO_GetSubDir()}); }

TEST(LaunchRun, TheLevelLoadSwapsALogoPlaceholderForASponsorLogo) {
  // The demo park with one placeholder logo texture of 32 texels: once the
  // level's models are in place, the level load rebuilds it from a 32-texel
  // logo of the "logos\" folder.
  levelrun::Program program;
  const levelrun::Content c{false, true, trgw::DemoParkTrg()};
  ASSERT_EQ(program.Run(c, 1), 0);
  psxw::File park = psxw::DemoPark();
  ASSERT_FALSE(park.palettes16.empty());
  psxw::Texture logo;
  logo.colours = 16;
  logo.palette = park.palettes16[0].checksum;
  logo.index = uint32_t(park.textureChecksums.size());
  logo.width = 32;
  logo.height = 16;
  logo.texels.assign(32 * 16, 1);
  park.textureChecksums.push_back(LogoPlaceholderChecksums[0]);
  park.textures.push_back(logo);
  const std::vector<uint8_t> bytes = psxw::Write(park);
  const DemoContext ctx{program.root, program.root + "/stage"};
  ASSERT_TRUE(Content_WriteFile(ctx.stageDir + "/data/park.psx", bytes.data(), bytes.size()));
  ASSERT_TRUE(Content_PackArchive(ctx));
  g_logoLoads.clear();
  DynamicLogo_SetLoadHook(RecordLogoLoad);
  const int rc = program.Run(c, 2);
  DynamicLogo_SetLoadHook(nullptr);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(g_logoLoads.size(), 1u);
  EXPECT_EQ(g_logoLoads[0].checksum, LogoPlaceholderChecksums[0]);
  EXPECT_EQ(g_logoLoads[0].subDir, LogoSubDir);
  EXPECT_EQ(DynamicLogo_HasType(g_logoLoads[0].name.c_str(), 0), 1) << g_logoLoads[0].name;
  // One of the logo bitmaps the content holds.
  const std::vector<std::string> names = LogoWriter_Names();
  EXPECT_NE(std::find(names.begin(), names.end(), g_logoLoads[0].name), names.end()) << g_logoLoads[0].name;
}

}  // namespace
