/*
 * Checks the helpers for paths and names: cutting a path into drive, folder, name and extension,
 * comparing text without regard to ASCII case, and finding the program folder and files in it. The
 * split tests fill the output buffers with junk beforehand, so an empty result proves that the
 * call wrote it. The last two tests depend on shared state: the root option decides the program
 * folder, which is copied into ExeFolder before CdPath is set from it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "pc/files/pcfile.h"
#include "pc/platform/hostopts.h"
#include "tests/files/files_fixture.h"

// The last backslash ends the folder and the last dot after it starts the extension, and both
// marks stay with their part. So x.tar.gz splits into x.tar and .gz, and the dot in a.b\c belongs
// to the folder.
TEST(SplitPath, Table) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  } cases[] = {
      {"tricks.bin", "", "tricks", ".bin"},
      {"a\\b\\c", "a\\b\\", "c", ""},
      {"data\\tricks.bin", "data\\", "tricks", ".bin"},
      {"a.b\\c", "a.b\\", "c", ""},
      {"x.tar.gz", "", "x.tar", ".gz"},
      {"", "", "", ""},
      {"dir\\", "dir\\", "", ""},
  };
  for (const Case& c : cases) {
    char drive[4] = "zz", dir[SPLIT_DIR_SIZE], name[SPLIT_NAME_SIZE], ext[SPLIT_EXT_SIZE];
    EXPECT_TRUE(SplitPath(c.path, drive, dir, name, ext)) << c.path;
    EXPECT_STREQ(drive, "");
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
    EXPECT_STREQ(ext, c.ext) << c.path;
  }
}

TEST(SplitPath, NullOutputsAndNullPath) {
  char name[SPLIT_NAME_SIZE] = "junk";
  EXPECT_TRUE(SplitPath("a\\b.c", nullptr, nullptr, name, nullptr));
  EXPECT_STREQ(name, "b");
  // A null path counts as an empty one: the call succeeds and must clear the "b" left by the call
  // before.
  EXPECT_TRUE(SplitPath(nullptr, nullptr, nullptr, name, nullptr));
  EXPECT_STREQ(name, "");
}

TEST(SplitPath, OverlongPartsAreRefusedWithoutOverflow) {
  // Guard bytes after each output catch any write past its size.
  struct Out {
    char dir[SPLIT_DIR_SIZE];
    char g1[16];
    char name[SPLIT_NAME_SIZE];
    char g2[16];
    char ext[SPLIT_EXT_SIZE];
    char g3[16];
  } o;
  std::memset(&o, 'G', sizeof o);
  // Each path breaks one limit: a folder of 201 characters, a name of 128 where 127 fit, and an
  // extension of 8 with its dot where 7 fit.
  const std::string cases[] = {
      std::string(200, 'd') + "\\x.y",
      std::string(128, 'n') + ".y",
      "x." + std::string(7, 'e'),
  };
  for (const std::string& p : cases) {
    EXPECT_FALSE(SplitPath(p.c_str(), nullptr, o.dir, o.name, o.ext)) << p.size();
    // One overlong part empties all the outputs, even those whose own part would have fitted.
    EXPECT_STREQ(o.dir, "");
    EXPECT_STREQ(o.name, "");
    EXPECT_STREQ(o.ext, "");
    for (char c : o.g1) EXPECT_EQ(c, 'G');
    for (char c : o.g2) EXPECT_EQ(c, 'G');
    for (char c : o.g3) EXPECT_EQ(c, 'G');
  }
  // Exactly at the limits still fits.
  std::string fit = std::string(126, 'd') + "\\" + std::string(127, 'n') + "." + std::string(6, 'e');
  EXPECT_TRUE(SplitPath(fit.c_str(), nullptr, o.dir, o.name, o.ext));
  // The separators count: 126 letters and the backslash make 127, and the dot with 6 letters makes
  // 7.
  EXPECT_EQ(std::strlen(o.dir), 127u);
  EXPECT_EQ(std::strlen(o.name), 127u);
  EXPECT_EQ(std::strlen(o.ext), 7u);
}

TEST(NoCase, LowerAndCompare) {
  EXPECT_EQ(AsciiToLower('A'), 'a');
  EXPECT_EQ(AsciiToLower('Z'), 'z');
  // '[' follows 'Z' and '@' precedes 'A', so these two catch a range that is off by one.
  EXPECT_EQ(AsciiToLower('['), '[');
  EXPECT_EQ(AsciiToLower('@'), '@');
  // Bytes above ASCII stay as they are, whatever letter a code page puts there.
  EXPECT_EQ(AsciiToLower(0xC4), 0xC4);
  EXPECT_EQ(StrCmpNoCase("Data/", "data/"), 0);
  EXPECT_EQ(StrCmpNoCase("ALL.PKR", "all.pkr"), 0);
  EXPECT_LT(StrCmpNoCase("abc", "ABD"), 0);
  EXPECT_GT(StrCmpNoCase("abcd", "ABC"), 0);
  EXPECT_LT(StrCmpNoCase("", "a"), 0);
  // Folding goes to lower case, so '_' sorts before every letter of either case.
  EXPECT_GT(StrCmpNoCase("Z", "_"), 0);
  EXPECT_GT(StrCmpNoCase("a", "_"), 0);
  std::string longA(1000, 'x'), longB(1000, 'X');
  EXPECT_EQ(StrCmpNoCase(longA.c_str(), longB.c_str()), 0);
}

TEST_F(FilesFixture, ExeFolderFollowsRootAndFileExistsIgnoresCase) {
  char folder[PC_FOLDER_SIZE];
  ASSERT_TRUE(Win_GetExeFolder(folder));
  std::string game = root;
  for (char& c : game)
    if (c == '/') c = '\\';
  EXPECT_EQ(std::string(folder), game);
  // ExeFolder is filled by hand here, and must be before the next call, which takes CdPath from
  // it.
  std::memcpy(ExeFolder, folder, sizeof folder);
  Win_InitCdPath();
  EXPECT_STREQ(CdPath, ExeFolder);
  Write("Sub/All.PKR", "x");
  EXPECT_EQ(Win_FileExists((std::string(ExeFolder) + "\\sub").c_str(), "all.pkr"), 1);
  // The folder may use host slashes, and the file name may itself hold a subfolder.
  EXPECT_EQ(Win_FileExists(root.c_str(), "SUB\\ALL.pkr"), 1);
  EXPECT_EQ(Win_FileExists(root.c_str(), "missing.bin"), 0);
  EXPECT_EQ(Win_FileExists(std::string(300, 'a').c_str(), "x"), 0);
}

TEST_F(FilesFixture, OverlongProgramFolderIsRefused) {
  Host_Options().root = "/" + std::string(300, 'r');
  // The 16 extra bytes lie past the size passed in, so a write beyond the limit changes a 'G'.
  char folder[PC_FOLDER_SIZE + 16];
  std::memset(folder, 'G', sizeof folder);
  EXPECT_FALSE(Win_GetExeFolder(folder, PC_FOLDER_SIZE));
  EXPECT_STREQ(folder, "");
  for (size_t i = PC_FOLDER_SIZE; i < sizeof folder; ++i) EXPECT_EQ(folder[i], 'G');
}
