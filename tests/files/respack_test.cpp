/*
 * Runs the respack tool in-process on a small tree of files and compares the archives it writes
 * with those pkrw::Build makes from the same entries. Tool paths are relative to the working
 * directory, which belongs to the whole process, so the tests change into stage to pack and back
 * to the root to unpack. The fixture's Read, Write and Exists stay relative to the root wherever
 * the test stands. The later tests feed the tool hostile names and links, then check its options
 * and exit codes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pc/files/respack.h"
#include "pc/files/rescomp.h"
#include "tests/files/files_fixture.h"
#include "tools/content/pkr_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each test gets a fresh tree and starts in root. The samples cover long runs, a name without an
// extension and a file outside any folder.
class Respack : public FilesFixture {
 protected:
  std::string cwd;
  void SetUp() override {
    FilesFixture::SetUp();
    char buf[4096];
    cwd = getcwd(buf, sizeof buf) ? buf : ".";
    // The old directory is saved before this, since TearDown has to return to it.
    ASSERT_EQ(chdir(root.c_str()), 0);
    WriteBytes("stage/data/b.bin", Bytes(3000, 9).data(), 3000);
    Write("stage/data/a.txt", std::string(5000, 'q') + "tail");
    Write("stage/data/noext", "x");
    Write("stage/audio/s.wav", std::string(200, '\0'));
    Write("stage/top.cfg", "cfg");
  }
  void TearDown() override {
    // Leaves root before the base class cleans up, and puts the next test back where this one
    // started.
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    FilesFixture::TearDown();
  }
  // The pointers are taken only after the program name is inserted, because the insertion moves
  // the strings. The vector is a copy, so the tool gets writable text that lasts for the whole
  // call.
  int Tool(std::vector<std::string> args) {
    args.insert(args.begin(), "respack");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return Pkr_ToolMain(int(argv.size()), argv.data());
  }
};

}  // namespace

TEST_F(Respack, BuildsListsUnpacksAndRebuildsIdentically) {
  ASSERT_EQ(chdir("stage"), 0);
  ASSERT_EQ(Tool({"../one.pkr", "/c:opt", "/a", "data", "audio", "top.cfg", "/l", "../one.txt"}), 0);
  // The same input in another order, with the option value in capitals, must give an identical
  // archive.
  ASSERT_EQ(Tool({"../two.pkr", "/c:OPT", "/a", "top.cfg", "audio", "data", "/nosum"}), 0);
  ASSERT_EQ(chdir(".."), 0);
  Bytes one = Read("one.pkr");
  EXPECT_EQ(one, Read("two.pkr"));
  std::vector<pkrw::Entry> entries;
  ASSERT_TRUE(pkrw::CollectFolder(root + "/stage", pkrw::KIND_OPT, &entries));
  EXPECT_EQ(one, pkrw::Build(entries));
  // Data offsets are aligned; names sort by extension, a name without one first.
  std::vector<uint8_t> t = Read("one.txt");
  std::string text(t.begin(), t.end());
  // 4 is the alignment when no /align is given, and the listing ends its lines with CR LF.
  EXPECT_NE(text.find("Alignment: 4\r\n"), std::string::npos);
  // The order is no extension, bin, txt. By name alone a.txt would come before b.bin.
  EXPECT_LT(text.find("data/noext"), text.find("data/b.bin"));
  EXPECT_LT(text.find("data/b.bin"), text.find("data/a.txt"));
  ASSERT_EQ(Tool({"/u", "one.pkr", "out"}), 0);
  for (const char* f : {"data/b.bin", "data/a.txt", "data/noext", "audio/s.wav", "top.cfg"})
    EXPECT_EQ(Read(std::string("out/") + f), Read(std::string("stage/") + f)) << f;
}

TEST_F(Respack, EditsAnExistingArchive) {
  ASSERT_EQ(chdir("stage"), 0);
  ASSERT_EQ(Tool({"../e.pkr", "/a", "data", "/nosum"}), 0);
  // An existing resource is skipped without a terminal, replaced with /ar.
  Write("stage/data/a.txt", "changed");
  // This must succeed although nothing is replaced; the unpacked copy below still has the old
  // text.
  ASSERT_EQ(Tool({"../e.pkr", "/a", "data/a.txt", "/nosum"}), 0);
  ASSERT_EQ(chdir(".."), 0);
  ASSERT_EQ(Tool({"/u", "e.pkr", "u1"}), 0);
  EXPECT_NE(Read("u1/data/a.txt"), Read("stage/data/a.txt"));
  ASSERT_EQ(chdir("stage"), 0);
  // One command adds, replaces, removes and realigns. The backslash in data\noext must still find
  // the entry stored as data/noext.
  ASSERT_EQ(Tool({"../e.pkr", "/ac:zlib", "audio", "/ar", "data/a.txt", "/r", "data\\noext", "/align:16", "/nosum"}), 0);
  // Removing a resource that is not there is an error, and the archive must keep the result of the
  // previous command, as the comparison below shows.
  EXPECT_NE(Tool({"../e.pkr", "/r", "data/none.bin", "/nosum"}), 0);
  ASSERT_EQ(chdir(".."), 0);
  EXPECT_FALSE(Exists(PKR_OLD_NAME));
  ASSERT_EQ(Tool({"/u", "e.pkr", "u2"}), 0);
  EXPECT_EQ(Read("u2/data/a.txt"), Read("stage/data/a.txt"));
  EXPECT_EQ(Read("u2/data/b.bin"), Read("stage/data/b.bin"));
  EXPECT_EQ(Read("u2/audio/s.wav"), Read("stage/audio/s.wav"));
  EXPECT_FALSE(Exists("u2/data/noext"));
  Bytes e = Read("e.pkr");
  // Byte 4 of the archive holds the low byte of the alignment.
  EXPECT_EQ(e[4], 16);
  std::vector<pkrw::Entry> want = {
      {"data/", "a.txt", Read("stage/data/a.txt"), pkrw::KIND_NONE},
      {"data/", "b.bin", Read("stage/data/b.bin"), pkrw::KIND_NONE},
      {"audio/", "s.wav", Read("stage/audio/s.wav"), pkrw::KIND_ZLIB},
  };
  EXPECT_EQ(e, pkrw::Build(want, 16));
  // Recompressing stores every old entry with the default kind.
  ASSERT_EQ(Tool({"e.pkr", "/c:bibd", "/recomp", "/nosum"}), 0);
  want[0].kind = want[1].kind = want[2].kind = pkrw::KIND_BYTES;
  EXPECT_EQ(Read("e.pkr"), pkrw::Build(want, 16));
}

TEST_F(Respack, UnpackRefusesNamesThatLeaveTheFolder) {
  // The first four entries are refused for a parent folder, an absolute path, a drive prefix and a
  // file name of two dots. The last two are ordinary and must still be written.
  Bytes bad = pkrw::Build({
      {"../", "evil.txt", Bytes{1}, pkrw::KIND_NONE},
      {"/abs/", "evil.txt", Bytes{1}, pkrw::KIND_NONE},
      {"c:/", "evil.txt", Bytes{1}, pkrw::KIND_NONE},
      {"ok/", "..", Bytes{1}, pkrw::KIND_NONE},
      {"ok/", "fine.txt", Bytes{7}, pkrw::KIND_NONE},
      {"deep/er/", "x.txt", Bytes{8}, pkrw::KIND_NONE},
  });
  WriteBytes("bad.pkr", bad.data(), bad.size());
  EXPECT_NE(Tool({"/u", "bad.pkr", "dest"}), 0);
  EXPECT_FALSE(Exists("evil.txt"));
  // A refused name is not trimmed to its harmless part either: the file must not turn up inside
  // dest.
  EXPECT_FALSE(Exists("dest/evil.txt"));
  EXPECT_FALSE(std::filesystem::exists("/abs/evil.txt"));
  // The nonzero exit code reports the refusals, but they do not stop the entries after them.
  EXPECT_EQ(Read("dest/ok/fine.txt"), Bytes{7});
  EXPECT_EQ(Read("dest/deep/er/x.txt"), Bytes{8});
}

TEST_F(Respack, UnpackFollowsNoLinkUnderTheDestination) {
  // Links already in the destination: a folder leading outside it and a
  // file pointing at a file outside it. Neither is followed; the rest unpacks.
  namespace fs = std::filesystem;
  Write("outside/keep.txt", "outside");
  fs::create_directories(fs::path(root) / "dest/ok");
  fs::create_directory_symlink(fs::path(root) / "outside", fs::path(root) / "dest/away");
  fs::create_symlink(fs::path(root) / "outside/keep.txt", fs::path(root) / "dest/ok/keep.txt");
  // A hard link looks like any file there: the unpacked file replaces the
  // name, and the file it shared stays as it was.
  Write("outside/hard.txt", "shared");
  fs::create_hard_link(fs::path(root) / "outside/hard.txt", fs::path(root) / "dest/ok/fine.txt");
  // In turn: a folder that is a link, a folder reached through that link, a file that is a
  // symbolic link and one that is a hard link.
  Bytes arc = pkrw::Build({
      {"away/", "new.txt", Bytes{1}, pkrw::KIND_NONE},
      {"away/sub/", "deep.txt", Bytes{2}, pkrw::KIND_NONE},
      {"ok/", "keep.txt", Bytes{3}, pkrw::KIND_NONE},
      {"ok/", "fine.txt", Bytes{4}, pkrw::KIND_NONE},
  });
  WriteBytes("links.pkr", arc.data(), arc.size());
  ::testing::internal::CaptureStdout();
  EXPECT_NE(Tool({"/u", "links.pkr", "dest"}), 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Refused directory away/: a symbolic link under the destination"), std::string::npos) << out;
  // sub is not a link itself, so the check has to cover the parent folders too.
  EXPECT_NE(out.find("Refused directory away/sub/"), std::string::npos) << out;
  EXPECT_NE(out.find("Refused resource file dest/ok/keep.txt: a symbolic link"), std::string::npos) << out;
  EXPECT_FALSE(Exists("outside/new.txt"));
  EXPECT_FALSE(Exists("outside/sub"));
  EXPECT_EQ(Read("outside/keep.txt"), Bytes({'o', 'u', 't', 's', 'i', 'd', 'e'}));
  EXPECT_EQ(Read("dest/ok/fine.txt"), Bytes{4});
  // Writing into the existing file would have changed this one as well, since both names shared
  // the same data.
  EXPECT_EQ(Read("outside/hard.txt"), Bytes({'s', 'h', 'a', 'r', 'e', 'd'}));
}

TEST_F(Respack, OptionsAndMessages) {
  EXPECT_EQ(Pkr_SetCompression("zLiB"), RESCOMP_ZLIB);
  EXPECT_EQ(Pkr_SetCompression("none"), RESCOMP_NONE);
  EXPECT_EQ(Pkr_SetCompression("OPT"), RESCOMP_OPTIMAL);
  EXPECT_EQ(Pkr_SetCompression("Bibd"), RESCOMP_BIBD);
  EXPECT_EQ(Pkr_SetCompression("wibd"), RESCOMP_WIBD);
  // Case is ignored, but the word must match in full: OPT is known, OPTIMAL is not.
  EXPECT_EQ(Pkr_SetCompression("OPTIMAL"), RESCOMP_UNKNOWN);
  for (uint32_t a : {0u, 4096u}) EXPECT_FALSE(Pkr_SetAlignment(a));
  // No arguments at all counts as success, unlike an unknown option or /u without a folder.
  EXPECT_EQ(Tool({}), 0);
  EXPECT_NE(Tool({"/x"}), 0);
  EXPECT_NE(Tool({"/u", "only.pkr"}), 0);
  EXPECT_FALSE(PKR_AddResource("stage/top.cfg", "", RESCOMP_NONE));  // not editing
  ASSERT_EQ(chdir("stage"), 0);
  ASSERT_EQ(Tool({"../al.pkr", "/align:2048", "/a", "top.cfg", "/l", "../al.txt", "/nosum"}), 0);
  ASSERT_EQ(chdir(".."), 0);
  Bytes t = Read("al.txt");
  EXPECT_NE(std::string(t.begin(), t.end()).find("Alignment: 2048\r\n"), std::string::npos);
  Bytes a = Read("al.pkr");
  ASSERT_GT(a.size(), 2048u);
  // Everything before the data fits in the first 2048 bytes, so the 3 bytes of top.cfg start there
  // and end the file at 2051.
  EXPECT_EQ(a.size(), 2048u + 3u);  // data at 2048, nothing after the last entry
}
