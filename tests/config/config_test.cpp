/*
 * Runs the settings-file code against real files in temporary folders: parsing and saving UTF-16
 * INI text, the global accessors on top of it, the choice of install folders and the version
 * check. The fixture points the program and CD folders at a fresh folder and empties the global
 * configuration around each test. Most tests write a file, open it, act, and compare either a text
 * dump of the lists or the exact bytes on disk. A named CIniFile saves itself when destroyed, so
 * tests clear their objects before they go out of scope. The last test covers path look-up without
 * regard to case.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "pc/config/config.h"
#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/platform/hostpath.h"
#include "pc/platform/wince.h"
#include "tools/content/config_writer.h"

namespace fs = std::filesystem;

namespace {

// "[S]k=v|k=v|[T]..." in list order.
std::string Dump(const CIniFile& ini) {
  // Walks the lists directly instead of using look-ups, so order, repeated sections and empty
  // sections all show: a section without keys prints as its bare header.
  std::string out;
  for (CSectionsList::Node* n = ini.Sections().Head(); n; n = n->next) {
    out += "[" + WinCE_WideToUtf8(n->section.Name()) + "]";
    for (CLinkedList::CIniKey* k = n->section.Keys().Head(); k; k = k->next)
      out += WinCE_WideToUtf8(k->key) + "=" + WinCE_WideToUtf8(k->value) + "|";
  }
  return out;
}

// Owns a new folder under /tmp and deletes it with its contents. Don't copy it, as the copy's
// destructor would remove the folder under the original.
struct TempDir {
  std::string path;
  TempDir() {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/zv2cfgXXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() {
    // With an error code remove_all reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// The global configuration starts from nothing and saves nothing at exit.
struct ConfigTest : ::testing::Test {
  TempDir dir;
  // Both fall-back folders are the same here; a test that has to tell them apart sets them again
  // itself.
  void SetUp() override {
    ConfigFile.Clear();
    ConfigVersionReset = 0;
    std::snprintf(ExeFolder, sizeof ExeFolder, "%s", dir.path.c_str());
    std::snprintf(CdPath, sizeof CdPath, "%s", dir.path.c_str());
  }
  // Runs before the fixture's members are destroyed, so the global configuration is emptied while
  // its folder still exists.
  void TearDown() override {
    ConfigFile.Clear();
    ConfigVersionReset = 0;
  }
  std::string CfgPath() const { return dir / "ZV2_OPT.CFG"; }
};

// ---- Parser ----------------------------------------------------------------

struct ParseCase {
  const char* name;
  // Raw file contents, byte order mark included, so that a case can also hold half a unit or no
  // mark.
  std::vector<uint8_t> bytes;
  bool loads;
  // The expected text in the form that Dump gives.
  const char* dump;
};

TEST_F(ConfigTest, ParserCases) {
  // A single extra byte leaves half a UTF-16 unit at the end of the file.
  std::vector<uint8_t> odd = Utf16Le("\r\n[S]\r\nA=1");
  odd.push_back('x');
  // Two results are easy to misread. A repeated header adds a second, empty section while its keys
  // go to the first one of that name. A line without an equals sign does not end the key, so FOO,
  // the line break and A together become one key. The case with a 0 unit passes its length, 16,
  // because a plain literal would stop at the embedded zero.
  const ParseCase cases[] = {
      {"header and key", Utf16Le("[VIDEO]\r\nGAMMA=3\r\n"), true, "[VIDEO]GAMMA=3|"},
      {"no mark loads empty", Utf16Le("[VIDEO]\r\nGAMMA=3\r\n", false), true, ""},
      {"zero-length file loads empty", {}, true, ""},
      {"mark only", {0xFF, 0xFE}, true, ""},
      {"one byte", {0xFF}, true, ""},
      {"odd size drops the last byte", odd, true, "[S]A=1|"},
      {"repeated header", Utf16Le("[VIDEO]\r\nA=1\r\n[VIDEO]\r\nB=2\r\n"), true, "[VIDEO]A=1|B=2|[VIDEO]"},
      {"blank before equals stays in the key", Utf16Le("[V]\r\nGAMMA =3\r\n"), true, "[V]GAMMA =3|"},
      {"value keeps equals and trailing blanks", Utf16Le("[V]\r\nA=b=c  \r\n"), true, "[V]A=b=c  |"},
      {"blanks after equals skipped", Utf16Le("[V]\r\nA= \t x y\r\n"), true, "[V]A=x y|"},
      {"lower-case section is its own", Utf16Le("[install]\r\nD=x\r\n[INSTALL]\r\nD=y\r\n"), true,
       "[install]D=x|[INSTALL]D=y|"},
      {"keys before the first header ignored", Utf16Le("A=1\r\n[S]\r\nB=2\r\n"), true, "[S]B=2|"},
      {"equals and line end store empty", Utf16Le("[S]\r\nA=\r\nB=1\r\n"), true, "[S]A=|B=1|"},
      {"equals at the very end stores nothing", Utf16Le("[S]\r\nA="), true, "[S]"},
      {"last value without line end", Utf16Le("[S]\r\nA=5"), true, "[S]A=5|"},
      {"line without equals runs on", Utf16Le("[S]\r\nFOO\r\nA=1\r\n"), true, "[S]FOO\r\nA=1|"},
      {"key starts at a letter or digit", Utf16Le("[S]\r\n  _ 9K=1\r\n"), true, "[S]9K=1|"},
      {"repeated key replaces", Utf16Le("[S]\r\nA=1\r\nA=2\r\n"), true, "[S]A=2|"},
      {"LF only lines", Utf16Le("[S]\nA=1\nB=2"), true, "[S]A=1|B=2|"},
      {"text ends at a 0 unit", Utf16Le(std::string("[S]\r\nA=1\r\n\0B=2\r\n", 16)), true, "[S]A=1|"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The same file is overwritten for each case, and a new CIniFile reads it, so nothing carries
    // over.
    WriteFileBytes(dir / "case.cfg", c.bytes);
    CIniFile ini;
    EXPECT_EQ(ini.Load((dir / "case.cfg").c_str()), c.loads);
    EXPECT_EQ(Dump(ini), c.dump);
    ini.Clear();  // no save at destruction
  }
}

TEST_F(ConfigTest, MissingFileFailsToLoad) {
  CIniFile ini;
  EXPECT_FALSE(ini.Load((dir / "none.cfg").c_str()));
  EXPECT_FALSE(ini.Load(dir.path.c_str()));  // a folder is no file
  ini.Clear();
}

TEST_F(ConfigTest, LargeFilesLoadInWorkLinearInTheirSize) {
  // Many sections, and one section with many keys: each line is found and
  // added without walking what came before it.
  constexpr int kSections = 5000, kKeys = 5000;
  std::string text;
  for (int i = 0; i < kSections; ++i) text += "[S" + std::to_string(i) + "]\r\nA=" + std::to_string(i) + "\r\nB=2\r\n";
  text += "[BIG]\r\n";
  for (int i = 0; i < kKeys; ++i) text += "K" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  text += "[S7]\r\nA=again\r\n";  // a repeated header: its keys go to the first one
  WriteFileBytes(dir / "big.cfg", Utf16Le(text));
  // The step counter runs on across calls, so only the difference belongs to this load.
  const uint64_t before = Config_ListStepsForTest();
  CIniFile ini;
  ASSERT_TRUE(ini.Load((dir / "big.cfg").c_str()));
  const uint64_t steps = Config_ListStepsForTest() - before;
  // The bound is 40000 steps for about 15000 keys and 5000 sections. Walking the list from its
  // head for each new section would alone take some 12 million.
  EXPECT_LT(steps, uint64_t(4 * (kSections + kKeys))) << steps;
  std::u16string v;
  ASSERT_TRUE(ini.GetValue(u"S4999", u"A", v));
  EXPECT_EQ(v, u"4999");
  ASSERT_TRUE(ini.GetValue(u"BIG", u"K4999", v));
  EXPECT_EQ(v, u"4999");
  // S7 first got A=7 in the loop; the repeated header at the end of the file must replace that
  // value.
  ASSERT_TRUE(ini.GetValue(u"S7", u"A", v));
  EXPECT_EQ(v, u"again");
  int sections = 0;
  for (CSectionsList::Node* n = ini.Sections().Head(); n; n = n->next) ++sections;
  // The numbered sections, BIG, and the empty second S7.
  EXPECT_EQ(sections, kSections + 2);
  // Removing and re-adding keys and sections keeps the look-ups right.
  EXPECT_TRUE(ini.RemoveKey(u"BIG", u"K17"));
  EXPECT_FALSE(ini.GetValue(u"BIG", u"K17", v));
  EXPECT_TRUE(ini.SetValue(u"BIG", u"K17", u"back"));
  ASSERT_TRUE(ini.GetValue(u"BIG", u"K17", v));
  EXPECT_EQ(v, u"back");
  CLinkedList::CIniKey* last = nullptr;
  for (CLinkedList::CIniKey* k = ini.GetSection(u"BIG")->Keys().Head(); k; k = k->next) last = k;
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->key, u"K17");  // re-added at the end
  ini.Clear();
  // Clear has to empty the look-ups along with the lists; a stale entry would make the first
  // AddSection below fail as a duplicate.
  EXPECT_FALSE(ini.GetValue(u"S1", u"A", v));
  EXPECT_TRUE(ini.AddSection(u"S1"));
  EXPECT_FALSE(ini.AddSection(u"S1"));
  ini.Clear();
}

TEST_F(ConfigTest, AFileOverTheLimitIsTooLargeNotMissing) {
  {
    // The inner block closes the stream, so the mark is on disk before the file is resized.
    std::ofstream f(dir / "huge.cfg", std::ios::binary);
    f.write("\xFF\xFE", 2);
  }
  // Growing the file fills it with zeros, so after the mark the text ends at once and only the
  // size matters. The limit is 16777216 bytes and is itself allowed: two bytes more are refused,
  // and the exact size loads below.
  fs::resize_file(dir / "huge.cfg", (16u << 20) + 2);
  CIniFile ini;
  EXPECT_FALSE(ini.Load((dir / "huge.cfg").c_str()));
  EXPECT_TRUE(ini.TooLarge());
  // A later load that fails for another reason must clear the flag set by the earlier one.
  EXPECT_FALSE(ini.Load((dir / "none.cfg").c_str()));
  EXPECT_FALSE(ini.TooLarge());
  fs::resize_file(dir / "huge.cfg", 16u << 20);
  EXPECT_TRUE(ini.Load((dir / "huge.cfg").c_str()));
  EXPECT_FALSE(ini.TooLarge());
  ini.Clear();
}

TEST_F(ConfigTest, NonAsciiTextSurvivesLoadAndSave) {
  CIniFile ini;
  // The last character lies above U+FFFF and takes two UTF-16 units, so a conversion that treats
  // units one by one would lose it.
  ini.SetValue(u"S", u"K", u"caf\u00e9 \u00fc\U0001F600");
  ASSERT_TRUE(ini.Save(WinCE_Utf8ToWide(dir / "u.cfg").c_str()));
  CIniFile back;
  ASSERT_TRUE(back.Load((dir / "u.cfg").c_str()));
  std::u16string v;
  ASSERT_TRUE(back.GetValue(u"S", u"K", v));
  EXPECT_EQ(v, u"caf\u00e9 \u00fc\U0001F600");
  ini.Clear();
  back.Clear();
}

// ---- Saving ----------------------------------------------------------------

TEST_F(ConfigTest, SaveIsByteExact) {
  // Setting GAMMA again replaces its value in place, so it still comes before QUALITY in the file.
  // Sections and keys are written in the order they were added, with an empty line before each
  // header.
  CIniFile ini;
  ini.SetValue(u"VIDEO", u"GAMMA", u"3");
  ini.SetValue(u"VIDEO", u"QUALITY", u"High");
  ini.SetValue(u"VERSION", u"VERSION", u"Ver. 1.0.6");
  ini.SetValue(u"VIDEO", u"GAMMA", u"-2");
  ASSERT_TRUE(ini.Save(WinCE_Utf8ToWide(CfgPath()).c_str()));
  EXPECT_EQ(ReadFileBytes(CfgPath()),
            Utf16Le("\r\n[VIDEO]\r\nGAMMA=-2\r\nQUALITY=High\r\n\r\n[VERSION]\r\nVERSION=Ver. 1.0.6\r\n"));
  ini.Clear();
}

TEST_F(ConfigTest, ReloadedFileGainsEmptyLineBeforeHeader) {
  WriteFileBytes(CfgPath(), Utf16Le("[VIDEO]\r\nGAMMA=3\r\n"));
  CIniFile ini;
  ASSERT_TRUE(ini.Load(CfgPath().c_str()));
  // Save without an argument writes to the name that Load stored.
  ASSERT_TRUE(ini.Save());
  EXPECT_EQ(ReadFileBytes(CfgPath()), Utf16Le("\r\n[VIDEO]\r\nGAMMA=3\r\n"));
  ini.Clear();
}

TEST_F(ConfigTest, RepeatedHeaderIsWrittenTwice) {
  WriteFileBytes(CfgPath(), Utf16Le("[VIDEO]\r\nA=1\r\n[VIDEO]\r\nB=2\r\n"));
  CIniFile ini;
  ASSERT_TRUE(ini.Load(CfgPath().c_str()));
  ASSERT_TRUE(ini.Save());
  // The keys have moved together under the first header, while the second one is kept although it
  // is empty.
  EXPECT_EQ(ReadFileBytes(CfgPath()), Utf16Le("\r\n[VIDEO]\r\nA=1\r\nB=2\r\n\r\n[VIDEO]\r\n"));
  ini.Clear();
}

TEST_F(ConfigTest, SaveWithoutNameWritesNothing) {
  CIniFile ini;
  ini.SetValue(u"S", u"K", u"V");
  EXPECT_FALSE(ini.Save());
  ini.Clear();
}

// Global because the sink is a plain function pointer: the lambda given to Debug_SetSink cannot
// capture a local vector.
std::vector<std::string> g_reports;

// A save goes to a file with .new added to the name and then renames it over the old one. The
// cases break that in turn at creating, writing and renaming, and each must leave exactly one
// report.
TEST_F(ConfigTest, FailedSaveReportsAndKeepsOldFile) {
  const std::vector<uint8_t> old = Utf16Le("\r\n[S]\r\nK=old\r\n");
  struct Case {
    const char* what;
    void (*block)(const std::string& cfg);  // makes the save fail
  } cases[] = {
      {"the file beside it cannot be created", [](const std::string& cfg) { fs::create_directory(cfg + ".new"); }},
      {"a device in its place", [](const std::string& cfg) { fs::create_symlink("/dev/full", cfg + ".new"); }},
      {"the rename cannot replace it",
       [](const std::string& cfg) {
         // A file cannot be renamed over a folder, and the one inside keeps this folder from being
         // empty.
         fs::remove(cfg);
         fs::create_directories(cfg + "/inside");
       }},
  };
  Debug_SetSink([](const char* t) { g_reports.emplace_back(t); });
  for (const Case& c : cases) {
    // The case before may have left a folder or a link under either name. remove_all takes away
    // the link itself, not the device it points to.
    fs::remove_all(CfgPath());
    fs::remove_all(CfgPath() + ".new");
    WriteFileBytes(CfgPath(), old);
    c.block(CfgPath());
    // The rename case has put a folder where the old file was, so there are no old bytes to
    // compare.
    const bool fileBefore = fs::is_regular_file(CfgPath());
    g_reports.clear();
    CIniFile ini;
    ini.SetValue(u"S", u"K", u"new");
    EXPECT_FALSE(ini.Save(WinCE_Utf8ToWide(CfgPath()).c_str())) << c.what;
    if (fileBefore) {
      EXPECT_EQ(ReadFileBytes(CfgPath()), old) << c.what;
    }
    // This has to stop the test on a mismatch, since the next line reads the first element.
    ASSERT_EQ(g_reports.size(), 1u) << c.what;
    EXPECT_EQ(g_reports[0], "Unable to save " + CfgPath() + "; the old file is kept\n") << c.what;
    ini.Clear();
  }
  // The global configuration's saves report the same way.
  fs::remove_all(CfgPath());
  fs::create_directories(CfgPath() + "/inside");
  g_reports.clear();
  // Sets the path by hand in place of Config_Open, so that Config_SetString has a name to save
  // under.
  std::snprintf(ConfigPath, sizeof ConfigPath, "%s", CfgPath().c_str());
  Config_SetString("S", "K", "v");
  EXPECT_EQ(g_reports.size(), 1u);
  ConfigFile.Clear();
  // Without a name nothing is written and nothing reported.
  g_reports.clear();
  CIniFile unnamed;
  unnamed.SetValue(u"S", u"K", u"V");
  EXPECT_FALSE(unnamed.Save());
  EXPECT_TRUE(g_reports.empty());
  // Takes the sink out again, or later tests would go on adding to g_reports.
  Debug_SetSink(nullptr);
}

TEST_F(ConfigTest, DestructorSavesUnderStoredName) {
  {
    CIniFile ini;
    ini.SetValue(u"S", u"K", u"V");
    ASSERT_TRUE(ini.Save(WinCE_Utf8ToWide(CfgPath()).c_str()));
    // This change is not saved by hand; only the destructor at the end of the block can bring it
    // to the file.
    ini.SetValue(u"S", u"K", u"W");
  }
  EXPECT_EQ(ReadFileBytes(CfgPath()), Utf16Le("\r\n[S]\r\nK=W\r\n"));
}

// ---- Class operations ------------------------------------------------------

TEST_F(ConfigTest, RemoveKeyRemovesOnlyTheKey) {
  CIniFile ini;
  ini.SetValue(u"A", u"X", u"1");
  ini.SetValue(u"A", u"Y", u"2");
  ini.SetValue(u"A", u"Z", u"3");
  ini.SetValue(u"B", u"X", u"4");
  // The result tells whether the section exists, not whether a key was removed: a missing section
  // gives false, but a missing key in section A still gives true below.
  EXPECT_FALSE(ini.RemoveKey(u"C", u"X"));
  EXPECT_TRUE(ini.RemoveKey(u"A", u"X"));  // the head
  EXPECT_EQ(Dump(ini), "[A]Y=2|Z=3|[B]X=4|");
  EXPECT_TRUE(ini.RemoveKey(u"A", u"Z"));  // the tail
  EXPECT_TRUE(ini.RemoveKey(u"A", u"Q"));  // section there, key not
  EXPECT_EQ(Dump(ini), "[A]Y=2|[B]X=4|");
  ini.Clear();
}

TEST_F(ConfigTest, SectionsAndLookups) {
  CIniFile ini;
  EXPECT_TRUE(ini.AddSection(u"A"));
  EXPECT_FALSE(ini.AddSection(u"A"));
  EXPECT_TRUE(ini.SetValueText(u"A", u"K", u"v"));
  EXPECT_TRUE(ini.SetValue(u"N", u"K", u"w"));  // adds the section at the end
  ASSERT_NE(ini.GetSection(u"A"), nullptr);
  // Section and key names are compared with case, so a is not A and k is not K.
  EXPECT_EQ(ini.GetSection(u"a"), nullptr);
  std::u16string v;
  EXPECT_FALSE(ini.GetValue(u"A", u"k", v));
  EXPECT_FALSE(ini.GetValue(u"Q", u"K", v));
  EXPECT_TRUE(ini.GetValue(u"N", u"K", v));
  EXPECT_EQ(v, u"w");
  EXPECT_EQ(Dump(ini), "[A]K=v|[N]K=w|");
  // Sections added to the list are owned by it alone.
  CSectionsList list;
  CIniSection s(u"Z");
  s.SetValue(u"K", u"1");
  // Add takes over the keys and returns the section inside the list. The source must be left
  // without nodes, or both destructors would free the same ones.
  CIniSection* placed = list.Add(std::move(s));
  std::u16string got;
  EXPECT_TRUE(placed->GetValue(u"K", got));
  EXPECT_EQ(s.Keys().Head(), nullptr);
  ASSERT_NE(list.Find(u"Z"), nullptr);
  EXPECT_TRUE(list.Remove(list.Find(u"Z")));
  EXPECT_EQ(list.Head(), nullptr);
  ini.Clear();
}

// ---- Accessors ---------------------------------------------------------------

TEST_F(ConfigTest, GetStringDefaultsAndCuts) {
  // The blank before the equals sign is part of the key, so asking for GAMMA gives the default and
  // only the name with the blank finds 3.
  WriteFileBytes(CfgPath(), Utf16Le("[VIDEO]\r\nGAMMA =3\r\nLONG=" + std::string(300, 'a') + "\r\n"));
  ASSERT_TRUE(Config_Open());
  EXPECT_STREQ(ConfigPath, (dir.path + "\\ZV2_OPT.CFG").c_str());
  char out[CONFIG_VALUE_SIZE];
  // Filled with non-zero bytes so that the string can only end where Config_GetString itself
  // writes a terminator.
  std::memset(out, 0x55, sizeof out);
  Config_GetString("VIDEO", "GAMMA", "7", out);
  EXPECT_STREQ(out, "7");
  Config_GetString("VIDEO", "GAMMA ", "7", out);
  EXPECT_STREQ(out, "3");
  Config_GetString("VIDEO", "LONG", "", out);
  EXPECT_EQ(std::strlen(out), 255u);
  // The default is cut just like a stored value: 400 characters come back as 255.
  Config_GetString("NONE", "X", std::string(400, 'd').c_str(), out);
  EXPECT_EQ(std::strlen(out), 255u);
}

TEST_F(ConfigTest, SetStringRewritesTheFile) {
  // The file holds no sections, but it must exist, because Config_Open fails without one.
  WriteFileBytes(CfgPath(), Utf16Le(""));
  ASSERT_TRUE(Config_Open());
  // Each call saves the whole file at once, so the bytes can be compared with no separate save.
  Config_SetString("VIDEO", "GAMMA", "4");
  EXPECT_EQ(ReadFileBytes(CfgPath()), Utf16Le("\r\n[VIDEO]\r\nGAMMA=4\r\n"));
  Config_SetString("VIDEO", "GAMMA", "5");
  Config_SetString("VERSION", "VERSION", "x");
  EXPECT_EQ(ReadFileBytes(CfgPath()), Utf16Le("\r\n[VIDEO]\r\nGAMMA=5\r\n\r\n[VERSION]\r\nVERSION=x\r\n"));
}

TEST_F(ConfigTest, OpenFindsTheFileInAnyCase) {
  WriteFileBytes(dir / "zv2_opt.cfg", Utf16Le("[A]\r\nB=1\r\n"));
  ASSERT_TRUE(Config_Open());
  char out[CONFIG_VALUE_SIZE];
  Config_GetString("A", "B", "", out);
  EXPECT_STREQ(out, "1");
  Config_SetString("A", "B", "2");
  // Written back to the same file, not to a second one of another case.
  EXPECT_EQ(ReadFileBytes(dir / "zv2_opt.cfg"), Utf16Le("\r\n[A]\r\nB=2\r\n"));
  EXPECT_FALSE(fs::exists(dir / "ZV2_OPT.CFG"));
}

TEST_F(ConfigTest, OpenFailsWithoutFile) { EXPECT_FALSE(Config_Open()); }

// ---- Install folders ---------------------------------------------------------

struct PathCase {
  const char* name;
  const char* dataKey;  // relative to the temp folder, or null for no key
  std::vector<std::string> markers;
  // An empty string means the program folder itself.
  const char* wantData;  // relative; "@cd" for CdPath
};

// The order is the configured folder, the program folder, then the CD folder. The first two need
// the marker file All.pkr, in any case; the last is taken without a look, and here it does not
// even exist.
TEST_F(ConfigTest, InstallFoldersFallBack) {
  const PathCase cases[] = {
      {"configured folder with marker is kept", "data", {"data/All.pkr", "All.pkr"}, "data"},
      {"marker found in any case", "data", {"data/ALL.PKR"}, "data"},
      {"configured folder without marker: program folder", "data", {"All.pkr"}, ""},
      {"no marker anywhere: second fall-back unchecked", "data", {}, "@cd"},
      {"no key: program folder", nullptr, {"All.pkr"}, ""},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case, so that markers from one cannot satisfy the next.
    TempDir root;
    std::snprintf(ExeFolder, sizeof ExeFolder, "%s", root.path.c_str());
    std::snprintf(CdPath, sizeof CdPath, "%s", (root.path + "/cd").c_str());
    fs::create_directories(root / "data");
    for (const std::string& m : c.markers) WriteFileBytes(root / m, {1});
    std::string text = "[VERSION]\r\nVERSION=Ver. 1.0.6\r\n";
    if (c.dataKey) text += "[INSTALL]\r\nDATAPATH=" + (root / c.dataKey) + "\r\n";
    WriteFileBytes(root / "ZV2_OPT.CFG", Utf16Le(text));
    ConfigFile.Clear();
    ASSERT_TRUE(Config_Open());
    Config_ReadPaths();
    // The empty string is handled apart because root / "" would end in a slash and not equal the
    // plain path.
    std::string want = std::string(c.wantData) == "@cd" ? root.path + "/cd"
                       : *c.wantData                     ? root / c.wantData
                                                         : root.path;
    EXPECT_EQ(std::string(DataPath), want);
    // Written back: the reloaded file gives the same folder.
    CIniFile back;
    // Read from disk into a separate object, since the global one would show the new folder even
    // if it had not been saved.
    ASSERT_TRUE(back.Load((root / "ZV2_OPT.CFG").c_str()));
    std::u16string v;
    ASSERT_TRUE(back.GetValue(u"INSTALL", u"DATAPATH", v));
    EXPECT_EQ(WinCE_WideToUtf8(v), want);
    back.Clear();
    ConfigFile.Clear();
  }
}

TEST_F(ConfigTest, MusicAndMovieFolders) {
  fs::create_directories(dir / "Music");
  WriteFileBytes(dir / "Music/qevx16.OGG", {1});
  fs::create_directories(dir / "mine");
  WriteFileBytes(dir / "mine/Intro.dat", {1});
  WriteFileBytes(CfgPath(), Utf16Le("[INSTALL]\r\nMUSPATH=" + (dir / "nowhere") + "\r\nMOVPATH=" + (dir / "mine") + "\r\n"));
  ASSERT_TRUE(Config_Open());
  Config_ReadPaths();
  // MUSPATH names a folder that does not exist, so the Music folder holding its marker file is
  // used, joined with a backslash.
  EXPECT_EQ(std::string(MusicPath), dir.path + "\\Music");
  EXPECT_EQ(std::string(MoviePath), dir / "mine");
  // Neither the file nor its fall-back has the movie marker here.
  fs::remove(dir / "mine/Intro.dat");
  Config_ReadPaths();
  EXPECT_EQ(std::string(MoviePath), std::string(CdPath) + "\\Setup\\Med\\Movies");
  EXPECT_EQ(std::string(DataPath), std::string(CdPath));
}

TEST_F(ConfigTest, OverlongFolderIsCutNotOverrun) {
  // Longer than the path buffers. The shortened name leads to no marker, so the data folder ends
  // at the last fall-back, the CD folder.
  std::string longFolder(400, 'f');
  WriteFileBytes(CfgPath(), Utf16Le("[INSTALL]\r\nDATAPATH=" + longFolder + "\r\nMUSPATH=" + longFolder + "\r\n"));
  ASSERT_TRUE(Config_Open());
  Config_ReadPaths();
  EXPECT_LT(std::strlen(DataPath), CONFIG_PATH_SIZE);
  EXPECT_LT(std::strlen(MusicPath), CONFIG_PATH_SIZE);
  EXPECT_EQ(std::string(DataPath), std::string(CdPath));
}

// ---- Version -------------------------------------------------------------------

TEST_F(ConfigTest, OtherVersionResetsTheFile) {
  // The match is exact: an older number, another case, a trailing blank and a missing key (the
  // null entry) must each reset the file.
  const char* versions[] = {"Ver. 1.0.5", "ver. 1.0.6", "Ver. 1.0.6 ", nullptr};
  for (const char* version : versions) {
    SCOPED_TRACE(version ? version : "(none)");
    std::string text = "[INSTALL]\r\nDATAPATH=x\r\n[JOYPAD]\r\nJUMP=3\r\n";
    if (version) text += std::string("[VERSION]\r\nVERSION=") + version + "\r\n";
    WriteFileBytes(CfgPath(), Utf16Le(text));
    ConfigFile.Clear();
    ConfigVersionReset = 0;
    ASSERT_TRUE(Config_Open());
    // Reading only finds the mismatch and sets the flag that Config_VersionWasReset returns; the
    // new file is checked after Config_WriteVersion.
    Config_ReadVersion();
    EXPECT_TRUE(Config_VersionWasReset());
    Config_WriteVersion();
    // The file starts over with the version; only the sections the video
    // settings and key bindings write may follow it.
    std::vector<uint8_t> head = Utf16Le("\r\n[VERSION]\r\nVERSION=Ver. 1.0.6\r\n");
    std::vector<uint8_t> got = ReadFileBytes(CfgPath());
    // Must end the test when the file is too short, as std::equal below would read past the end of
    // got.
    ASSERT_GE(got.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), got.begin()));
    CIniFile back;
    ASSERT_TRUE(back.Load(CfgPath().c_str()));
    EXPECT_EQ(back.GetSection(u"INSTALL"), nullptr);
    for (CSectionsList::Node* n = back.Sections().Head(); n; n = n->next) {
      std::string name = WinCE_WideToUtf8(n->section.Name());
      EXPECT_TRUE(name == "VERSION" || name == "VIDEO" || name == "JOYPAD" || name == "KEYBOARD") << name;
    }
    std::u16string jump;
    // JOYPAD may be there again with new bindings, so a missing JUMP and any value but the old 3
    // both pass.
    EXPECT_FALSE(back.GetValue(u"JOYPAD", u"JUMP", jump) && jump == u"3");
    back.Clear();
  }
}

TEST_F(ConfigTest, CurrentVersionKeepsTheFile) {
  std::vector<uint8_t> bytes = Utf16Le("\r\n[VERSION]\r\nVERSION=Ver. 1.0.6\r\n\r\n[JOYPAD]\r\nJUMP=3\r\n");
  WriteFileBytes(CfgPath(), bytes);
  ASSERT_TRUE(Config_Open());
  Config_ReadVersion();
  EXPECT_FALSE(Config_VersionWasReset());
  std::u16string jump;
  // Reading a matching version leaves the loaded keys in memory, so the old binding can still be
  // looked up.
  EXPECT_TRUE(ConfigFile.GetValue(u"JOYPAD", u"JUMP", jump));
  EXPECT_STREQ(Win_GetVersionString(), "Ver. 1.0.6");
}

// ---- The content writer against the reader ----------------------------------------

TEST_F(ConfigTest, WrittenConfigReadsBack) {
  std::vector<ContentConfigSection> sections = Content_DemoConfigSections(dir.path);
  ASSERT_TRUE(Content_WriteConfig(CfgPath(), sections));
  ASSERT_TRUE(Config_Open());
  char out[CONFIG_VALUE_SIZE];
  for (const ContentConfigSection& s : sections) {
    for (const ContentConfigKey& k : s.keys) {
      // A default that stands out makes a lost key differ from one stored with an empty value.
      Config_GetString(s.name.c_str(), k.key.c_str(), "<missing>", out);
      EXPECT_EQ(std::string(out), k.value) << s.name << "/" << k.key;
    }
  }
  Config_ReadVersion();
  EXPECT_FALSE(Config_VersionWasReset());
  // Saved again unchanged, the program's own writer gives the same bytes.
  std::vector<uint8_t> written = ReadFileBytes(CfgPath());
  // For equal bytes both writers must agree on the mark, the order, the line ends and the empty
  // line before each header.
  ASSERT_TRUE(ConfigFile.Save());
  EXPECT_EQ(ReadFileBytes(CfgPath()), written);
}

// ---- Paths ---------------------------------------------------------------------------

TEST(HostPath, ResolvesEachComponentInAnyCase) {
  TempDir d;
  fs::create_directories(d / "Data/Sub");
  WriteFileBytes(d / "Data/Sub/File.BIN", {1});
  EXPECT_EQ(HostPath_Resolve(d.path + "\\data\\SUB\\file.bin"), d / "Data/Sub/File.BIN");
  // Doubled and trailing separators are dropped, and both kinds of slash may be mixed.
  EXPECT_EQ(HostPath_Resolve(d.path + "/DATA//sub\\"), d / "Data/Sub");
  // The missing part is kept as written, so it can be created.
  EXPECT_EQ(HostPath_Resolve(d.path + "\\data\\New\\x.sav"), d / "Data/New/x.sav");
  EXPECT_TRUE(HostPath_IsFile(d.path + "\\DATA\\sub\\FILE.bin"));
  EXPECT_FALSE(HostPath_IsFile(d.path + "\\DATA\\sub"));
  // An exact spelling wins over another case.
  WriteFileBytes(d / "Data/Sub/file.bin", {2});
  // From here two files differ only in case, which needs a file system that keeps them apart.
  // FILE.bin matches neither exactly and must still give File.BIN, so the choice cannot hang on
  // the order in which the folder is listed.
  EXPECT_EQ(HostPath_Resolve(d.path + "\\data\\sub\\file.bin"), d / "Data/Sub/file.bin");
  EXPECT_EQ(HostPath_Resolve(d.path + "\\data\\sub\\FILE.bin"), d / "Data/Sub/File.BIN");
  // An empty path means the current folder, and a lone separator stays the root.
  EXPECT_EQ(HostPath_Resolve(""), ".");
  EXPECT_EQ(HostPath_Resolve("\\"), "/");
}

}  // namespace
