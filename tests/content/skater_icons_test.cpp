// The skater select draws the face over its icons: each icon's letters
// must fall where the face is clear, in both of the preview's layouts.
#include <gtest/gtest.h>

#include "tools/content/levelsel_writer.h"

namespace {

TEST(SkaterIcons, NoFaceCoversAnIcon) {
  struct Place {
    int32_t x, y;
  };
  // Icon places against the face's, which is drawn at (-38, 32); in the free
  // layout the icons move by (154, 62) and the face by (132, 62).
  const Place icons[7] = {{-63, 14}, {-60, 14}, {-52, 79}, {-53, 76}, {-62, 76}, {-52, 100}, {-54, 100}};
  const Place faces[2] = {{-38, 32}, {-38 + 132, 32 + 62}};
  const Place shifts[2] = {{0, 0}, {154, 62}};
  for (int32_t layout = 0; layout < 2; ++layout)
    for (int32_t id = 0; id < 20; ++id) {
      const BmpImage face = LevelSelWriter_Face(id);
      for (int32_t i = 0; i < 7; ++i) {
        const BmpImage icon = LevelSelWriter_Icon(i);
        const int32_t ix = icons[i].x + shifts[layout].x, iy = icons[i].y + shifts[layout].y;
        int32_t covered = 0;
        for (int32_t by = 0; by < icon.height; ++by)
          for (int32_t bx = 0; bx < icon.width; ++bx) {
            if (icon.indices[size_t(by) * size_t(icon.width) + size_t(bx)] == 0) continue;
            const int32_t fx = ix + bx - faces[layout].x, fy = iy + by - faces[layout].y;
            if (fx < 0 || fy < 0 || fx >= face.width || fy >= face.height) continue;
            if (face.indices[size_t(fy) * size_t(face.width) + size_t(fx)] != 0) ++covered;  // 0 is clear
          }
        EXPECT_EQ(covered, 0) << "layout " << layout << ", face " << id << ", icon " << i;
      }
    }
}

}  // namespace
