/*
 * Includes the maths headers together and checks one division: 4096 / 3 truncates to 1365.
 */
#include <gtest/gtest.h>

#include "pc/dmath.h"
#include "pc/fixmath.h"
#include "pc/geocop.h"
#include "pc/matrix.h"
#include "pc/zvstub.h"

TEST(MathsHeaders, LinkTogether) {
  int32_t out = 0;
  EXPECT_EQ(Fix_Div(1, 3, &out, 12), 0);
  EXPECT_EQ(out, 1365);
}
