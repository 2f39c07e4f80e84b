// The display's screen primitives: lines with their extra copies, flat and
// shaded rectangles and the balance gauge, as packets of the ordering table.
#include <gtest/gtest.h>

#include <vector>

#include "game/skater/panel.h"
#include "tests/hud/hud_fixture.h"

namespace {

class PanelPrimTest : public HudTest {
 protected:
  struct Line {
    int32_t x0, y0, x1, y1;
    uint32_t colour;
  };
  static std::vector<Line> Lines() {
    std::vector<Line> out;
    for (uint8_t* p : Packets(0)) {
      if (p[7] != PRIM_LINEF2) continue;
      out.push_back(Line{S16(p, 8), S16(p, 10), S16(p, 12), S16(p, 14), U32(p, 4) & 0xFFFFFFu});
    }
    return out;
  }
};

TEST_F(PanelPrimTest, AVerticalLineWithThreeExtrasIsFourPixelsWide) {
  Panel_DrawLine(100, 20, 100, 60, 0x00FF00, 3);
  std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  std::vector<int32_t> xs;
  for (const Line& l : lines) {
    EXPECT_EQ(l.x0, l.x1);
    EXPECT_EQ(l.y0, 20);
    EXPECT_EQ(l.y1, 60);
    EXPECT_EQ(l.colour, 0x00FF00u);
    xs.push_back(l.x0);
  }
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<int32_t>{100, 101, 102, 103}));
}

TEST_F(PanelPrimTest, HorizontalLinesCopyDownwardsAndSlantedOnesStayThin) {
  Panel_DrawLine(10, 50, 90, 50, 0x0000FF, 2);
  std::vector<int32_t> ys;
  for (const Line& l : Lines()) ys.push_back(l.y0);
  std::sort(ys.begin(), ys.end());
  EXPECT_EQ(ys, (std::vector<int32_t>{50, 51, 52}));
  DB_Swap();
  Panel_DrawLine(10, 50, 90, 51, 0x0000FF, 3);
  EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(PanelPrimTest, RectanglesTakeTheirColoursAndCorners) {
  uint8_t* flat = Panel_DrawRect(10, 20, 30, 40, 1, 2, 3, 0);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat[7], PRIM_F4);
  EXPECT_EQ(flat[4], 1);
  EXPECT_EQ(flat[6], 3);
  EXPECT_EQ(S16(flat, 8), 10);
  EXPECT_EQ(S16(flat, 10), 20);
  EXPECT_EQ(S16(flat, 20), 40);
  EXPECT_EQ(S16(flat, 22), 60);
  // Right corners (x + w) take the first colour, left ones the second.
  uint8_t* shaded = Panel_DrawGradientRect(0, 0, 50, 5, 200, 0, 0, 0, 0, 200, 0);
  ASSERT_NE(shaded, nullptr);
  EXPECT_EQ(shaded[7], PRIM_G4);
  const int corner[4][3] = {{0, 0, 200}, {200, 0, 0}, {0, 0, 200}, {200, 0, 0}};
  const int xs[4] = {0, 50, 0, 50};
  for (int i = 0; i < 4; ++i) {
    const uint8_t* c = shaded + 4 + 8 * i;
    EXPECT_EQ(c[0], corner[i][0]) << i;
    EXPECT_EQ(c[2], corner[i][2]) << i;
    EXPECT_EQ(S16(c, 4), xs[i]) << i;
  }
}

TEST_F(PanelPrimTest, TheGaugeDrawsMarkerAxisTicksAndShadow) {
  Panel_DrawArrow(2000, 4000, 40, 100, 120, 0xF8F8F8, 0x0000FF);
  const std::vector<Line> lines = Lines();
  // Eight thick lines of four and the slanted shadow tick of one.
  EXPECT_EQ(lines.size(), 8u * 4 + 1);
  // The marker halfway down the half length: y 120 + 20.
  int markers = 0;
  for (const Line& l : lines)
    if (l.colour == 0x0000FFu) {
      ++markers;
      EXPECT_EQ(l.x0, 100);
      EXPECT_EQ(l.x1, 110);
      EXPECT_GE(l.y0, 140);
    }
  EXPECT_EQ(markers, 4);
  int shadow = 0;
  for (const Line& l : lines) shadow += l.colour == 0x1F1F1Fu ? 1 : 0;
  EXPECT_EQ(shadow, 3 * 4 + 1);
}

}  // namespace
