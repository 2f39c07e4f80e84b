// The cash panels of the career's stats editor, trick editor and skate shop
// as the demo content draws them at 640 x 480: their two rows of values,
// 12 virtual pixels apart, are drawn in glyphs that keep to their own rows.
#include <algorithm>
#include <map>

#include "tests/select/select_run.h"

using namespace selectrun;

namespace {

int32_t Dx(int32_t x) { return x * 640 / 512; }
int32_t Dy(int32_t y) { return y * 2; }

struct Panel {
  const char* name;
  int32_t menuDowns;  // steps down the skater select's menu from Continue
  // Where the values stand: their left and right limits and the two
  // baselines, in virtual pixels.
  int32_t x0, x1, baseline0, baseline1;
};

// Stats and trick editors: the window at (301, 161), values right-justified
// at x 182 on y 23 and 35. Skate shop: the window at (75, 164), values from
// x 84 on y 12 and 24.
const Panel kPanels[] = {
    {"stats editor", 2, 301 + 182 - 64, 301 + 182, 161 + 23, 161 + 35},
    {"trick editor", 3, 301 + 182 - 64, 301 + 182, 161 + 23, 161 + 35},
    {"skate shop", 4, 75 + 84, 75 + 84 + 64, 164 + 12, 164 + 24},
};

TEST(CashPanels, ValueRowsKeepApartAndStayReadable) {
  for (const Panel& panel : kPanels) {
    SCOPED_TRACE(panel.name);
    Program p;
    if (!p.ready) GTEST_SKIP() << "zv2content not built";
    // Career, the career select's stand-in, the skater chosen, then down the
    // menu to the row and into the screen.
    std::vector<Press> script = {{40, kEnter}, {90, kEnter}, {130, kEnter}};
    int32_t frame = 150;
    for (int32_t i = 0; i < panel.menuDowns; ++i, frame += 10) script.push_back({frame, kDown});
    script.push_back({frame + 5, kEnter});
    const int32_t frames = frame + 75;
    RecordFrame() = frames - 2;
    Recorded().clear();
    p.Run(script, frames, "");
    // The value glyphs: textured quads inside the values' band, split by row.
    std::map<int32_t, std::vector<drawlist::Prim>> rows;
    for (const drawlist::Prim& q : Recorded()) {
      if (q.kind != drawlist::Kind::TexturedQuad || q.x < Dx(panel.x0) || q.x + q.w > Dx(panel.x1) + 1) continue;
      if (q.y < Dy(panel.baseline0 - 20) || q.y + q.h > Dy(panel.baseline1 + 6)) continue;
      rows[q.y + q.h <= Dy(panel.baseline0 + 3) ? 0 : 1].push_back(q);
    }
    ASSERT_EQ(rows.size(), 2u) << drawlist::Describe(Recorded());
    int32_t upperBottom = 0, lowerTop = 1 << 30;
    for (const drawlist::Prim& g : rows[0]) upperBottom = std::max(upperBottom, g.y + g.h);
    for (const drawlist::Prim& g : rows[1]) lowerTop = std::min(lowerTop, g.y);
    EXPECT_LE(upperBottom, lowerTop) << drawlist::Describe(rows[0]) << drawlist::Describe(rows[1]);
    // Seven rows above the baseline, 14 device rows at least.
    for (const drawlist::Prim& g : rows[0]) EXPECT_GE(Dy(panel.baseline0) - g.y, 14);
  }
}

}  // namespace
