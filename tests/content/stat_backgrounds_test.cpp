// The skater select's stat bars and the skate shop's board stat bars have
// no names of their own: each background names every row to the left of its
// bar.
#include <gtest/gtest.h>

#include "tools/content/levelsel_writer.h"
#include "tools/content/shop_writer.h"

namespace {

TEST(StatBackgrounds, EachStatRowIsNamedLeftOfItsBar) {
  struct Case {
    const char* what;
    BmpImage im;
    int32_t barX, top, rows;
    uint8_t ink, shadow;  // the letters' palette entries
  };
  // The skater panel draws row k's bar from (154, 45 + 8k), the shop's board
  // stats from (146, 46 + 8k); 8 lines a row.
  const Case cases[] = {{"skater select", LevelSelWriter_SkaterBackground(), 154, 45, 10, 250, 251},
                        {"skate shop", ShopWriter_ShopBackground(), 146, 46, 4, 100, 101}};
  for (const Case& c : cases) {
    ASSERT_EQ(c.im.width, 512) << c.what;
    ASSERT_EQ(c.im.height, 240) << c.what;
    for (int32_t k = 0; k < c.rows; ++k) {
      int32_t lettered = 0, past = 0;
      for (int32_t y = c.top + 8 * k; y < c.top + 8 + 8 * k; ++y)
        for (int32_t x = 0; x < c.im.width; ++x) {
          const uint8_t v = c.im.indices[size_t(y) * size_t(c.im.width) + size_t(x)];
          const bool letter = v == c.ink || v == c.shadow;
          if (letter && x < c.barX) ++lettered;
          if (letter && x >= c.barX) ++past;
        }
      EXPECT_GT(lettered, 10) << c.what << ", row " << k;
      EXPECT_EQ(past, 0) << c.what << ", row " << k;
    }
  }
}

}  // namespace
