// Names looked up once are remembered; whatever changes a folder afterwards
// (the program's saves, renames and deletes, a second process, a copy made
// outside the program) must be seen by the next open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pc/files/pcfile.h"
#include "pc/platform/hostpath.h"
#include "tests/files/files_fixture.h"
#include "tests/support/child_process.h"

namespace {

// Works on one folder from two sides: Load and Save go through the PC calls with backslash paths,
// as the game does, while Write, Read and Exists name host files directly. Most tests first make a
// lookup that misses or finds an older spelling, then change the folder and look again, so a stale
// remembered answer shows up as the wrong text.
class PathCache : public HostFilesFixture {
 protected:
  void SetUp() override {
    // The base set-up runs first because the file written next needs its root folder.
    HostFilesFixture::SetUp();
    Write("data/keep.txt", "keep");
  }
  // The bytes a game read of path gives, or "<none>" when it does not open.
  std::string Load(const char* path) {
    const int h = PCopen(path, PC_READ_GAME);
    // A failed open gets its own text, so it can't be mistaken for an empty file, which gives "".
    if (h < 0) return "<none>";
    char buf[256];
    const int n = PCread(h, buf, int(sizeof buf));
    PCclose(h);
    // A failed read leaves n negative, and turned into a size_t that would be a huge length, so it
    // counts as zero.
    return std::string(buf, n > 0 ? size_t(n) : 0);
  }
  bool Save(const char* path, const std::string& bytes) {
    const int h = PCcreate(path);
    if (h < 0) return false;
    const bool ok = PCwrite(h, bytes.data(), int(bytes.size())) == int(bytes.size());
    // The close stands before ok in the condition, so the handle is closed even after a short
    // write.
    return PCclose(h) == 0 && ok;
  }
};

}  // namespace

TEST_F(PathCache, ASaveIsFoundByTheNextOpenInAnyCase) {
  // This miss has to come first: it gives the lookup a "not there" to remember, which the save
  // must then undo.
  EXPECT_EQ(Load("data\\NEW.BIN"), "<none>");
  ASSERT_TRUE(Save("data\\new.bin", "saved"));
  EXPECT_EQ(Load("data\\NEW.BIN"), "saved");
  EXPECT_EQ(Load("DATA\\New.bin"), "saved");
}

TEST_F(PathCache, ATemporaryRenamedOverTheSaveIsWhatTheNextOpenReads) {
  Write("data/Slot.dat", "old");
  EXPECT_EQ(Load("data\\slot.dat"), "old");
  // Both names are looked up before the rename, one as a hit and one as a miss, so both answers
  // have to change afterwards.
  EXPECT_EQ(Load("data\\slot.tmp"), "<none>");
  ASSERT_TRUE(Save("data\\slot.tmp", "new"));
  EXPECT_EQ(Load("data\\SLOT.TMP"), "new");
  // Rename and delete report success as nonzero, whereas PCclose reports it as 0.
  ASSERT_NE(PCfile_Rename("data\\slot.tmp", "data\\slot.dat"), 0);
  EXPECT_EQ(Load("data\\slot.dat"), "new");
  EXPECT_EQ(Load("data\\slot.tmp"), "<none>");
  // The rename went over the existing spelling, not beside it.
  EXPECT_EQ(Read("data/Slot.dat"), std::vector<uint8_t>({'n', 'e', 'w'}));
  // This needs a host file system that tells case apart, since Slot.dat does exist.
  EXPECT_FALSE(Exists("data/slot.dat"));
}

TEST_F(PathCache, ARenameToANewNameIsFoundAndTheOldNameIsGone) {
  ASSERT_TRUE(Save("data\\part.tmp", "whole"));
  EXPECT_EQ(Load("data\\final.dat"), "<none>");
  // No spelling of the target exists yet, so the file takes the name as given, and the next line
  // finds it in another case.
  ASSERT_NE(PCfile_Rename("data\\part.tmp", "data\\Final.dat"), 0);
  EXPECT_EQ(Load("data\\FINAL.DAT"), "whole");
  EXPECT_EQ(Load("data\\part.tmp"), "<none>");
}

TEST_F(PathCache, DeletingASpellingLeavesTheNextInByteOrderThenNothing) {
  Write("data/B.bin", "upper");
  Write("data/b.bin", "lower");
  // Neither spelled as asked: the first in byte order ('B' < 'b').
  EXPECT_EQ(Load("data\\b.BIN"), "upper");
  // The deleted spelling is the one the last lookup settled on, so the next open must search the
  // folder again instead of failing on it.
  ASSERT_NE(PCfile_Delete("data\\B.bin"), 0);
  EXPECT_EQ(Load("data\\b.BIN"), "lower");
  ASSERT_NE(PCfile_Delete("data\\b.bin"), 0);
  EXPECT_EQ(Load("data\\b.BIN"), "<none>");
}

TEST_F(PathCache, FilesWrittenOutsideTheProgramAreSeen) {
  EXPECT_EQ(Load("data\\late.txt"), "<none>");
  Write("data/Late.TXT", "late");
  EXPECT_EQ(Load("data\\late.txt"), "late");
  // An exact spelling that appears later wins over the one found before.
  Write("data/late.txt", "exact");
  EXPECT_EQ(Load("data\\late.txt"), "exact");
  // Nothing is spelled LATE.TXT, so byte order decides between Late.TXT and late.txt: 'L' (0x4C)
  // comes before 'l' (0x6C).
  EXPECT_EQ(Load("data\\LATE.TXT"), "late");
  std::filesystem::remove(root + "/data/Late.TXT");
  EXPECT_EQ(Load("data\\LATE.TXT"), "exact");
}

TEST_F(PathCache, AFolderRenamedOrReplacedTakesItsNamesWithIt) {
  Write("data/Sub/f.bin", "one");
  EXPECT_EQ(Load("data\\sub\\F.BIN"), "one");
  // Only the parent folder's entry changes here; the file inside keeps its name and its bytes.
  std::filesystem::rename(root + "/data/Sub", root + "/data/gone");
  EXPECT_EQ(Load("data\\sub\\F.BIN"), "<none>");
  // Folder and file both come back in another case, so neither part of the earlier spelling may be
  // reused.
  Write("data/SUB/F.bin", "two");
  EXPECT_EQ(Load("data\\sub\\f.bin"), "two");
  std::filesystem::remove_all(root + "/data/SUB");
  Write("data/sub/x.bin", "three");
  EXPECT_EQ(Load("data\\sub\\f.bin"), "<none>");
  EXPECT_EQ(Load("data\\SUB\\X.BIN"), "three");
  // The whole program folder moved away and back.
  std::filesystem::rename(root + "/data", root + "/elsewhere");
  EXPECT_EQ(Load("data\\keep.txt"), "<none>");
  // The folder returns as Data, not data, so its own name has to be looked up again as well.
  std::filesystem::rename(root + "/elsewhere", root + "/Data");
  EXPECT_EQ(Load("data\\keep.txt"), "keep");
}

TEST_F(PathCache, WritesOfASecondProcessAreSeenAndItSeesOurs) {
  Write("data/Pick.bin", "first");
  EXPECT_EQ(Load("data\\pick.bin"), "first");
  EXPECT_EQ(Load("data\\child.bin"), "<none>");
  Write("data/Parent.bin", "parent");
  // The second process makes no checks itself: it hands back its findings in the report and the
  // save's success as its exit code, and the parent compares them.
  const childproc::Result r = childproc::Run([&](std::string& report) {
    report = Load("data\\PARENT.BIN") + "|" + Load("data\\pick.bin");
    // Until now pick.bin was answered by Pick.bin; the exact spelling must win in this process at
    // once, and in the parent after it ends.
    Write("data/pick.bin", "exact");
    report += "|" + Load("data\\pick.bin");
    return Save("data\\Child.bin", "child") ? 0 : 1;
  });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.report, "parent|first|exact");
  EXPECT_EQ(Load("data\\pick.bin"), "exact");
  EXPECT_EQ(Load("data\\child.bin"), "child");
}

TEST_F(PathCache, ResolvingTwiceGivesTheSameSpellingAsTheFirstTime) {
  Write("Pack/Sub/File.BIN", "x");
  const std::string base = root;
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(HostPath_Resolve(base + "\\pack\\SUB\\file.bin"), base + "/Pack/Sub/File.BIN");
    // Parts that exist take their spelling on disk, while the missing New and x.sav stay as asked,
    // so a new file can be created there.
    EXPECT_EQ(HostPath_Resolve(base + "\\pack\\New\\x.sav"), base + "/Pack/New/x.sav");
    // The dot parts are kept, not folded away, and the names around them are still matched one by
    // one.
    EXPECT_EQ(HostPath_Resolve(base + "\\pack\\sub\\..\\SUB\\.\\file.bin"), base + "/Pack/Sub/../Sub/./File.BIN");
  }
}
