// The career level select's texts as the demo content draws them at
// 640 x 480: the goal percentage beside its badge and the two lines of the
// skater's name are drawn whole, nothing drawn over them; the longest level
// name with its region ends left of the globe.
#include <algorithm>
#include <cstring>

#include "game/screens/LevelSel.h"
#include "game/skater/career.h"
#include "game/skater/roster.h"
#include "tests/select/select_run.h"

using namespace selectrun;

namespace {

// Device pixels of the virtual screen's 512 x 240 at 640 x 480.
int32_t Dx(int32_t x) { return x * 640 / 512; }
int32_t Dy(int32_t y) { return y * 2; }

bool Overlap(const drawlist::Prim& a, const drawlist::Prim& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Indices of the textured quads whose box lies inside the band, in drawing order.
std::vector<size_t> QuadsIn(const std::vector<drawlist::Prim>& drawn, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  std::vector<size_t> out;
  for (size_t i = 0; i < drawn.size(); ++i) {
    const drawlist::Prim& q = drawn[i];
    if (q.kind == drawlist::Kind::TexturedQuad && q.x >= x0 && q.x + q.w <= x1 && q.y >= y0 && q.y + q.h <= y1)
      out.push_back(i);
  }
  return out;
}

// The quads drawn after quad i (so over it) that cover part of it.
std::string DrawnOver(const std::vector<drawlist::Prim>& drawn, size_t i) {
  std::string s;
  for (size_t j = i + 1; j < drawn.size(); ++j)
    if (drawn[j].Textured() && Overlap(drawn[i], drawn[j])) s += drawlist::Describe({drawn[j]});
  return s;
}

class CareerLevelSelect : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!p.ready) GTEST_SKIP() << "zv2content not built";
    // Career, the career select's stand-in, the skater select's menu,
    // Continue: the level select on level 0.
    RecordFrame() = kFrames - 2;
    Recorded().clear();
    p.Run({{40, kEnter}, {90, kEnter}, {130, kEnter}, {170, kEnter}}, kFrames,
          std::string(ZV2_BINARY_DIR) + "/levelsel_career_text.png");
    ASSERT_EQ(ShellGameType, 1u);
    ASSERT_EQ(LevelSelRememberedLevel, 0);
  }
  static constexpr int32_t kFrames = 240;
  Program p;
};

TEST_F(CareerLevelSelect, GoalPercentageIsDrawnWholeBesideItsBadge) {
  const std::vector<drawlist::Prim>& drawn = Recorded();
  // The prompt at (75, 106): the badge vertically centred there, the text
  // from 4 pixels right of the badge on the baseline y 106. A fresh career
  // shows " 0%": two glyphs.
  const std::vector<size_t> text = QuadsIn(drawn, Dx(75 + 40 + 4), Dx(256), Dy(80), Dy(120));
  ASSERT_EQ(text.size(), 2u) << drawlist::Describe(drawn);
  for (size_t i : text) {
    const drawlist::Prim& g = drawn[i];
    // Seven rows above the baseline at least 14 device rows tall.
    EXPECT_GE(Dy(106) - g.y, 14) << drawlist::Describe({g});
    EXPECT_GE(g.y + g.h, Dy(106));
    EXPECT_EQ(DrawnOver(drawn, i), "") << drawlist::Describe({g});
  }
}

TEST_F(CareerLevelSelect, SkaterNameLinesDoNotOverlap) {
  const std::vector<drawlist::Prim>& drawn = Recorded();
  // The panel at (427, 119): its lines end right at x 425, bottom-aligned
  // at y 123 and y 133.
  std::vector<drawlist::Prim> first, second;
  for (size_t i : QuadsIn(drawn, Dx(300), Dx(425) + 2, Dy(100), Dy(140))) {
    const drawlist::Prim& g = drawn[i];
    if (g.y + g.h == Dy(123)) first.push_back(g);
    if (g.y + g.h == Dy(133)) second.push_back(g);
  }
  ASSERT_FALSE(first.empty()) << drawlist::Describe(drawn);
  ASSERT_FALSE(second.empty());
  for (const drawlist::Prim& a : first)
    for (const drawlist::Prim& b : second) EXPECT_FALSE(Overlap(a, b)) << drawlist::Describe({a, b});
  // Still readable: at least 12 device rows.
  for (const drawlist::Prim& g : first) EXPECT_GE(g.h, 12);
}

TEST(CareerLevelSelectName, TheLongestNameAndRegionEndLeftOfTheGlobe) {
  Program p;
  if (!p.ready) GTEST_SKIP() << "zv2content not built";
  // Five steps right from level 0: level 5, whose name and region are the
  // longest of the career's levels.
  const int32_t frames = 320;
  RecordFrame() = frames - 2;
  Recorded().clear();
  p.Run({{40, kEnter}, {90, kEnter}, {130, kEnter}, {170, kEnter}, {200, kRight}, {210, kRight}, {220, kRight},
         {230, kRight}, {240, kRight}},
        frames, "");
  ASSERT_EQ(LevelSelRememberedLevel, 5);
  int32_t letters = 0;
  for (const char* t : {static_cast<const char*>(LevelTable[5].mName), LevelTable[5].mRegion})
    for (const char* c = t; *c; ++c) letters += *c != ' ';
  // The panel at (56, 35): glyphs on the baseline y 35, the globe's view
  // from x 367 - 65.
  int32_t glyphs = 0, right = 0;
  for (const drawlist::Prim& q : Recorded()) {
    if (q.kind != drawlist::Kind::TexturedQuad || q.w > 40 || q.h > 40) continue;
    if (q.y + q.h < Dy(35) || q.y + q.h > Dy(38) || q.y < Dy(15)) continue;
    glyphs++;
    right = std::max(right, q.x + q.w);
  }
  EXPECT_EQ(glyphs, letters) << drawlist::Describe(Recorded());
  EXPECT_LE(right, Dx(367 - 65));
}

}  // namespace
