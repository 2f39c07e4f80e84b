// The skater select draws the face over its icons: each icon's letters
// must fall where the face is clear.
#include <gtest/gtest.h>

#include "tools/content/levelsel_writer.h"

namespace {

TEST(SkaterIcons, NoFaceCoversAnIcon) {
  struct Place {
    int32_t x, y;
  };
  // Icon places against the face's, which is drawn at (-38, 32).
  const Place icons[7] = {{-63, 14}, {-60, 14}, {-52, 79}, {-53, 76}, {-62, 76}, {-52, 100}, {-54, 100}};
  for (int32_t id = 0; id < 20; ++id) {
    const BmpImage face = LevelSelWriter_Face(id);
    for (int32_t i = 0; i < 7; ++i) {
      const BmpImage icon = LevelSelWriter_Icon(i);
      int32_t covered = 0;
      for (int32_t by = 0; by < icon.height; ++by)
        for (int32_t bx = 0; bx < icon.width; ++bx) {
          if (icon.indices[size_t(by) * size_t(icon.width) + size_t(bx)] == 0) continue;
          const int32_t fx = icons[i].x + bx + 38, fy = icons[i].y + by - 32;
          if (fx < 0 || fy < 0 || fx >= face.width || fy >= face.height) continue;
          if (face.indices[size_t(fy) * size_t(face.width) + size_t(fx)] != 0) ++covered;  // 0 is clear
        }
      EXPECT_EQ(covered, 0) << "face " << id << ", icon " << i;
    }
  }
}

}  // namespace
