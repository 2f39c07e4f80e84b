// The demo career the content tool writes is a career the game itself could
// have saved: its custom skater records are fresh ones, not zeroes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/creator/create.h"
#include "tools/content/demo.h"
#include "tools/content/save_writer.h"

namespace {

TEST(DemoCareer, CustomRecordsAreFreshSkaters) {
  char tmpl[] = "/tmp/zv2democareerXXXXXX";
  const std::string dir = mkdtemp(tmpl);
  DemoContext ctx{dir, dir + "/stage"};
  ASSERT_TRUE(SaveWriter_WriteDemo(ctx));
  std::ifstream in(dir + "/" + savew::CAREER_PREFIX + "DEMO.SAV", std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(file.size(), savew::HEADER_BYTES + savew::CAREER_BYTES);
  // Four custom slots from 6688, as a fresh record: "Skater A".."Skater D",
  // "Hometown", 18 years, 100 pounds, 5 points, new, street, regular, unused.
  for (int i = 0; i < 4; ++i) {
    CustomSkaterRecord r;
    std::memcpy(&r, &file[savew::HEADER_BYTES + 6688 + sizeof r * size_t(i)], sizeof r);
    EXPECT_EQ(std::string(r.mName), std::string("Skater ") + char('A' + i)) << i;
    EXPECT_STREQ(r.mHomeTown, "Hometown") << i;
    EXPECT_EQ(r.mAge, 18) << i;
    EXPECT_EQ(r.mWeight, 100) << i;
    EXPECT_EQ(r.mPoints, 5) << i;
    EXPECT_EQ(r.mNewSkater, 1) << i;
    EXPECT_EQ(r.mInUse, 0) << i;
    EXPECT_TRUE(r.mStyle >= 0 && r.mStyle <= 2) << i;
    EXPECT_TRUE(r.mStance == 0 || r.mStance == 1) << i;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
