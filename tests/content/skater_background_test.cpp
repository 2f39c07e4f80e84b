// The skater select's stat bars have no names of their own: the background
// names each of the ten rows to the left of its bar.
#include <gtest/gtest.h>

#include "tools/content/levelsel_writer.h"

namespace {

TEST(SkaterBackground, EachStatRowIsNamedLeftOfItsBar) {
  const BmpImage im = LevelSelWriter_SkaterBackground();
  ASSERT_EQ(im.width, 512);
  ASSERT_EQ(im.height, 240);
  // The panel draws row k's bar from (154, 45 + 8k), 8 lines high.
  for (int32_t k = 0; k < 10; ++k) {
    int32_t lettered = 0, past = 0;
    for (int32_t y = 45 + 8 * k; y < 53 + 8 * k; ++y)
      for (int32_t x = 0; x < im.width; ++x) {
        const uint8_t v = im.indices[size_t(y) * size_t(im.width) + size_t(x)];
        const bool letter = v == 250 || v == 251;  // the letters' ink and shadow
        if (letter && x < 154) ++lettered;
        if (letter && x >= 154) ++past;
      }
    EXPECT_GT(lettered, 10) << "row " << k;
    EXPECT_EQ(past, 0) << "row " << k;
  }
}

}  // namespace
