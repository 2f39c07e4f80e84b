#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/debug.h"

namespace {
std::vector<std::string> g_lines;
void Capture(const char* t) { g_lines.emplace_back(t); }

struct DebugTest : ::testing::Test {
  void SetUp() override {
    g_lines.clear();
    Debug_SetSink(Capture);
  }
  void TearDown() override { Debug_SetSink(nullptr); }
};
}  // namespace

TEST_F(DebugTest, FailingAssertReportsSiteAndContinues) {
  std::string longMsg(600, 'x');
  ZV_ASSERT(false, "%s", longMsg.c_str());
  int line = __LINE__ - 1;
  // The site as this file was compiled (the build shortens it to the path
  // under the source folder; a compiler cache may hand it on otherwise).
  EXPECT_STREQ(AssertFile, __FILE__);
  EXPECT_EQ(AssertLine, static_cast<uint32_t>(line));
  ASSERT_EQ(g_lines.size(), 1u);
  // The report line itself is cut to 511 characters and terminated.
  EXPECT_EQ(g_lines[0].size(), 511u);
  EXPECT_EQ(g_lines[0].rfind(std::string("ASSERT!: ") + __FILE__ + "(", 0), 0u);
}

TEST_F(DebugTest, PassingAssertIsSilent) {
  ZV_ASSERT(1 + 1 == 2, "never %d", 1);
  EXPECT_TRUE(g_lines.empty());
}

TEST_F(DebugTest, PassingAssertLeavesTheReportedSite) {
  // The site is written out only when a report is made, so a check that
  // passes later does not replace the site of the last failure.
  Debug_SetAssertSite("first", 11);
  Debug_AssertReport(0, "x");
  Debug_SetAssertSite("second", 22);
  Debug_AssertReport(1, "y");
  EXPECT_STREQ(AssertFile, "first");
  EXPECT_EQ(AssertLine, 11u);
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0], "ASSERT!: first(11):\tx\n");
}

TEST_F(DebugTest, ReportFormat) {
  ZV_ASSERT(0, "Bad %s %d", "thing", 7);
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0], std::string("ASSERT!: ") + __FILE__ + "(" + std::to_string(AssertLine) + "):\tBad thing 7\n");
}

TEST(Bits, CountsAndCheckResult) {
  EXPECT_EQ(Bits_CountSet(240), 4u);
  EXPECT_EQ(Bits_CountSet(0xFFFFFFFFu), 32u);
  EXPECT_EQ(Bits_CountTrailingZeros(80), 4u);
  EXPECT_EQ(Bits_CountTrailingZeros(0), 0u);
  EXPECT_EQ(Bits_CountTrailingZeros(0x80000000u), 31u);
  D3D_CheckResult(-20, "x", 1);
  D3D_CheckResult(12345, "x", 1);
}
