// The road into the creator's editor on the demo folder: the main menu's
// create-skater row, the slot chosen (the select screen stands in here),
// the personal page's Continue, a complexion and a head stepped on the
// appearance page, the last frame kept as a PNG.
#include "game/creator/CreEdit.h"
#include "game/creator/appwin.h"
#include "game/frontend/FrontEnd2.h"
#include "game/skater/skaterman.h"
#include "tests/select/select_run.h"
#include "tests/support/png_read.h"

using namespace selectrun;

namespace {

struct Seen {
  int32_t firstTone = -1, tone = -1, page = -1, head0 = -1, head = -1, frames = 0;
} g_seen;

int32_t SlotZero(void*, int32_t* result) {
  TheSkaterManager.SetCustomIndex(0, 0);
  if (result) *result = 0;
  return 0;
}

void Watch() {
  Drive();
  const CustomSkaterEditor* e = CreEdit_Editor;
  if (e == nullptr || e->mAppearance == nullptr) return;
  if (g_seen.frames++ == 0) {
    g_seen.firstTone = e->mAppearance->mSkinTone;
    g_seen.head0 = e->mAppearance->mSets[0];
  }
  g_seen.tone = e->mAppearance->mSkinTone;
  g_seen.head = e->mAppearance->mSets[0];
  g_seen.page = e->mPage;
}

}  // namespace

TEST(CreatorRoad, TheCreateSkaterRowOpensTheEditorAndItsPagesStep) {
  Program p;
  if (!p.ready) GTEST_SKIP() << "zv2content not built";
  ShellModules modules = FrontEnd2_RealModules();
  modules.creatorSelect = SlotZero;
  FrontEnd2_SetModules(&modules);
  g_seen = Seen{};
  // Row 5 is three steps right of the first visit's row; then, in the
  // editor, up to Continue, on to the appearance page, one complexion right,
  // down to the head and one head right.
  const std::vector<Press> script = {{10, kRight}, {20, kRight}, {30, kRight}, {50, kEnter}, {100, kUp},
                                     {110, kEnter}, {130, kRight}, {150, kDown}, {160, kRight}};
  const std::string png = std::string(ZV2_BINARY_DIR) + "/creator_road.png";
  Script() = script;
  MainMenuWheelRowSelected = 2;
  SkaterManager_StaticInit();
  hostrun::ResetHost();
  // As Program::Run runs it, but the watch (which drives too) in the pacing wait.
  hostrun::ArmRun(p.root, 200, Watch);
  Host_Options().screenshot = png;
  Front_ClearLaunch();
  WinMain(nullptr, nullptr, u"", 1);
  FrontEnd2_SetModules(nullptr);
  ASSERT_GT(g_seen.frames, 50) << "the editor ran";
  EXPECT_EQ(g_seen.page, CREEDIT_APPEARANCE);
  EXPECT_EQ(g_seen.tone, (g_seen.firstTone + 1) % APPWIN_SKIN_TONES);
  EXPECT_NE(g_seen.head, g_seen.head0);
  const RgbaImage im = ReadPngRgba(png);
  ASSERT_EQ(im.w, 640u);
  int32_t bright = 0;
  for (uint32_t y = 80; y < 400; y++)
    for (uint32_t x = 40; x < 360; x++) bright += im.At(x, y)[0] + im.At(x, y)[1] + im.At(x, y)[2] > 300;
  EXPECT_GT(bright, 100);
}
