/*
 * Builds small archives in memory with the content library's writer, changes bytes at known
 * offsets where a test needs it, writes them to the game folder and reads them back through the
 * Pkr calls. Resources are read by two routes, one through a cached directory and one direct, and
 * a bad archive must fail on both. Two pieces of state outlive a call: the cached directory, which
 * has to be dropped before a changed file of the same name is read, and the sum pin, which the
 * last test sets back to zero.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <string>
#include <vector>

#include "pc/files/pkr.h"
#include "pc/files/rescomp.h"
#include "tests/files/files_fixture.h"
#include "tools/content/pkr_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Overwrites four bytes in place, lowest first, so the vector must already reach at + 3.
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const Bytes& b, size_t at) {
  // Each byte is widened before the shift, because a byte of 0x80 or more shifted by 24 would not
  // fit a signed int.
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Two directories: "Data/" (three entries) and "audio/" (one).
Bytes Sample() {
  // The entries cover each stored kind, and the run lengths pass the count limits: 700 needs three
  // byte runs (255 + 255 + 190) and 70000 needs two word runs (65535 + 4465).
  return pkrw::Build({
      {"Data/", "Tricks.BIN", Text("tricks table"), pkrw::KIND_NONE},
      {"Data/", "a.txt", Bytes(700, 'a'), pkrw::KIND_BYTES},
      {"Data/", "b.bin", Bytes(70000, 'b'), pkrw::KIND_WORDS},
      {"audio/", "x.wav", Bytes(5000, 0x11), pkrw::KIND_ZLIB},
  });
}

class PkrTest : public HostFilesFixture {
 protected:
  std::string Archive(const Bytes& b, const std::string& name = "all.pkr") {
    WriteBytes(name, b.data(), b.size());
    // Returns the path in the form the Pkr calls take, ready to pass on.
    return Game(name);
  }
  bool ReadsAs(const std::string& arc, const char* dir, const char* res, const Bytes& want) {
    PkrResRecord rec;
    uint8_t* p = Pkr_ReadResource(arc.c_str(), dir, res, &rec, true);
    if (!p) return false;
    bool same = rec.size == want.size() && Bytes(p, p + rec.size) == want;
    // The buffer belongs to the caller and is released with free.
    std::free(p);
    return same;
  }
  bool Fails(const std::string& arc, const char* dir, const char* res) {
    // Without this, an archive rewritten under the same name would be answered from the directory
    // cached for the earlier one.
    Pkr_CloseDirectory();
    PkrResRecord rec;
    uint8_t* p = Pkr_ReadResource(arc.c_str(), dir, res, &rec, true);
    uint8_t* q = Pkr_ReadResourceDirect(arc.c_str(), dir, res, &rec, true);
    // A failed read gives null, which free accepts, so both are released unchecked.
    std::free(p);
    std::free(q);
    return !p && !q;
  }
};

}  // namespace

TEST_F(PkrTest, RecordFieldsAndDirectoryIndex) {
  Bytes b = Sample();
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "PKR2");
  EXPECT_EQ(Get32(b, 4), 4u);
  EXPECT_EQ(Get32(b, 8), 2u);
  EXPECT_EQ(Get32(b, 12), 4u);
  // Directory 1 ("audio/" sorts first) holds the one entry at index 0; Data/ starts at index 1.
  PkrDirRecord d;
  // Directory records start right after the 16-byte header and take 40 bytes each, so the second
  // one is at 56.
  ASSERT_TRUE(Pkr_ParseDirRecord(b.data() + 16, &d));
  EXPECT_STREQ(d.name, "audio/");
  // Two directory records take 80 bytes, so the resource records begin at 96.
  EXPECT_EQ(d.firstOffset, 16u + 80u);
  EXPECT_EQ(Pkr_DirFirstIndex(d, 2, 4), 0);
  ASSERT_TRUE(Pkr_ParseDirRecord(b.data() + 56, &d));
  EXPECT_EQ(d.firstOffset, 16u + 80u + 48u);
  EXPECT_EQ(Pkr_DirFirstIndex(d, 2, 4), 1);
  // (offset - 40 n) / 48: the header's 16 bytes fall away in the division.
  PkrDirRecord probe{};
  probe.count = 1;
  // With two directories 80 is taken off: 96 gives 16 / 48 = 0, 100 gives 20 / 48 = 0 and 143
  // gives 63 / 48 = 1. An offset between two records is thus rounded down, not refused.
  for (uint32_t off : {96u, 100u, 143u}) {
    probe.firstOffset = off;
    EXPECT_EQ(Pkr_DirFirstIndex(probe, 2, 4), int64_t(off - 80) / 48) << off;
  }
  // One less than the 80 bytes of directory records, so the difference would be negative.
  probe.firstOffset = 79;
  EXPECT_EQ(Pkr_DirFirstIndex(probe, 2, 4), -1);
  // The offset 240 gives (240 - 80) / 48 = 3, the last of four records, so a count of 2 runs one
  // past the end.
  probe.firstOffset = 96 + 48 * 3;
  probe.count = 2;
  EXPECT_EQ(Pkr_DirFirstIndex(probe, 2, 4), -1);
}

TEST_F(PkrTest, LookupIgnoresCaseAndReadsEveryKind) {
  std::string arc = Archive(Sample());
  EXPECT_TRUE(ReadsAs(arc, "data/", "tricks.bin", Text("tricks table")));
  EXPECT_TRUE(ReadsAs(arc, "DATA/", "A.TXT", Bytes(700, 'a')));
  EXPECT_TRUE(ReadsAs(arc, "Data/", "b.bin", Bytes(70000, 'b')));
  EXPECT_TRUE(ReadsAs(arc, "AUDIO/", "x.WAV", Bytes(5000, 0x11)));
  PkrResRecord rec;
  // Success is 0 and failure -1, so the result can't be tested as a truth value.
  EXPECT_EQ(Pkr_FindResource(arc.c_str(), "audio/", "x.wav", &rec), 0);
  EXPECT_EQ(rec.kind, RESCOMP_ZLIB);
  EXPECT_EQ(rec.size, 5000u);
  EXPECT_EQ(rec.offset % 4, 0u);
  // The entry exists, so it is the null record alone that makes this fail.
  EXPECT_EQ(Pkr_FindResource(arc.c_str(), "audio/", "x.wav", nullptr), -1);
  // Stored bytes without unpacking.
  uint8_t* raw = Pkr_ReadResource(arc.c_str(), "data/", "a.txt", &rec, false);
  ASSERT_NE(raw, nullptr);
  // Three runs of 255, 255 and 190, each a count byte and a value byte, make the 6 stored bytes,
  // and the first of them is the count 255.
  EXPECT_EQ(rec.storedSize, 6u);
  EXPECT_EQ(raw[0], 255);
  std::free(raw);
  uint8_t* direct = Pkr_ReadResourceDirect(arc.c_str(), "DATA/", "b.BIN", &rec, true);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(Bytes(direct, direct + rec.size), Bytes(70000, 'b'));
  std::free(direct);
}

TEST_F(PkrTest, MissesAndTheCachedFailure) {
  std::string arc = Archive(Sample());
  EXPECT_TRUE(Fails(arc, "data/", "missing.bin"));
  EXPECT_TRUE(Fails(arc, "nodir/", "x.wav"));
  // An empty name must not match an entry, even in a directory that exists.
  EXPECT_TRUE(Fails(arc, "audio/", ""));
  EXPECT_TRUE(Fails(Game("none.pkr"), "data/", "a.txt"));
  // A missing archive stays cached as a failure until the cache is dropped.
  Pkr_CloseDirectory();
  EXPECT_FALSE(Pkr_OpenDirectory(Game("late.pkr").c_str()));
  Bytes b = Sample();
  WriteBytes("late.pkr", b.data(), b.size());
  // The file is there by now, but the name is the same as in the failed open, so the cached
  // failure still answers.
  EXPECT_FALSE(Pkr_OpenDirectory(Game("late.pkr").c_str()));
  Pkr_CloseDirectory();
  EXPECT_TRUE(Pkr_OpenDirectory(Game("late.pkr").c_str()));
  EXPECT_STREQ(Pkr_CachedName(), Game("late.pkr").c_str());
}

// Hostile archives: every read fails cleanly (sanitizer builds prove no stray access).
TEST_F(PkrTest, HostileArchivesFailOneRead) {
  const Bytes good = Sample();
  // Offsets inside the sample: header 16, dirs at 16 and 56, resource records from 96.
  // Records sort by directory, extension, name: x.wav, b.bin, Tricks.BIN, a.txt.
  const size_t audioDir = 16, dataDir = 56, xwav = 96, bbin = 96 + 48, tricks = 96 + 96, atxt = 96 + 144;
  // One way to spoil a copy of the sample, with the entry that must then fail to read; what is the
  // label shown on a failure.
  struct Case {
    const char* what;
    void (*mutate)(Bytes&);
    const char* dir;
    const char* res;
  };
  // The mutations are plain function pointers, so their lambdas can't capture locals; static
  // variables can be used without a capture.
  static size_t sAudio, sData, sX, sTricks, sA, sB;
  sAudio = audioDir, sData = dataDir, sX = xwav, sTricks = tricks, sA = atxt, sB = bbin;
  // Some cases break the tables and others a single entry. A count of 40 from index 1 runs past
  // the four records, and the offset 3 lies before the 80 bytes of directories. Sizes raised by
  // one, such as 701 for a.txt, ask for one byte more than the stored data unpacks to. The records
  // end at 288, so a cut at 120 falls inside the first one.
  const Case cases[] = {
      {"huge directory count", [](Bytes& b) { Put32(b, 8, 0xFFFFFFFF); }, "audio/", "x.wav"},
      {"huge resource count", [](Bytes& b) { Put32(b, 12, 0x10000000); }, "audio/", "x.wav"},
      {"directory range past the records", [](Bytes& b) { Put32(b, sData + 36, 40); }, "data/", "b.bin"},
      {"directory offset before the records", [](Bytes& b) { Put32(b, sAudio + 32, 3); }, "audio/", "x.wav"},
      {"directory name without terminator", [](Bytes& b) { std::fill(b.begin() + long(sAudio), b.begin() + long(sAudio + 32), 'a'); }, "audio/", "x.wav"},
      {"resource name without terminator", [](Bytes& b) { std::fill(b.begin() + long(sX), b.begin() + long(sX + 32), 'x'); }, "audio/", "x.wav"},
      {"data offset past the end", [](Bytes& b) { Put32(b, sTricks + 36, uint32_t(b.size())); }, "data/", "tricks.bin"},
      {"stored size past the end", [](Bytes& b) { Put32(b, sX + 44, 0xFFFFFF00); }, "audio/", "x.wav"},
      {"zlib stream short of the size", [](Bytes& b) { Put32(b, sX + 40, 5001); }, "audio/", "x.wav"},
      {"zlib stream damaged", [](Bytes& b) { b[Get32(b, sX + 36) + 4] ^= 0xFF; }, "audio/", "x.wav"},
      {"byte runs short of the size", [](Bytes& b) { Put32(b, sA + 40, 701); }, "data/", "a.txt"},
      {"word runs short of the size", [](Bytes& b) { Put32(b, sB + 40, 70001); }, "data/", "b.bin"},
      {"huge unpacked size", [](Bytes& b) { Put32(b, sB + 40, 0xFFFFFFF0); }, "data/", "b.bin"},
      {"unknown kind", [](Bytes& b) { Put32(b, sTricks + 32, 9); }, "data/", "tricks.bin"},
      {"stored kind none with sizes that differ", [](Bytes& b) { Put32(b, sTricks + 40, 100); }, "data/", "tricks.bin"},
      {"wrong magic", [](Bytes& b) { b[3] = '1'; }, "data/", "a.txt"},
      {"cut inside the records", [](Bytes& b) { b.resize(120); }, "data/", "a.txt"},
      {"only a header", [](Bytes& b) { b.resize(16); }, "data/", "a.txt"},
      {"shorter than a header", [](Bytes& b) { b.resize(7); }, "data/", "a.txt"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so one mutation can't hide the effect of the next.
    Bytes b = good;
    c.mutate(b);
    // The same file name is used for each case, which works because Fails drops the cached
    // directory first.
    std::string arc = Archive(b, "bad.pkr");
    EXPECT_TRUE(Fails(arc, c.dir, c.res)) << c.what;
  }
  // The untouched archive still reads.
  EXPECT_TRUE(ReadsAs(Archive(good, "ok.pkr"), "audio/", "x.wav", Bytes(5000, 0x11)));
}

TEST_F(PkrTest, IntegritySum) {
  // Words at 0 and 65536 of a 70000-byte file; the third step lies past its end.
  Bytes b(70000, 0);
  // The two words differ, so the sum shows which of them were counted.
  Put32(b, 0, 0x11111111);
  Put32(b, 65536, 0x22222222);
  std::string path = Archive(b, "sum.pkr");
  uint32_t sum = 0;
  ASSERT_TRUE(Pkr_SumFile(path.c_str(), 1u << 20, &sum));
  EXPECT_EQ(sum, 0x33333333u);
  // The limit is exclusive: with 65536 the word that starts there is left out and only the first
  // one counts.
  ASSERT_TRUE(Pkr_SumFile(path.c_str(), 65536, &sum));
  EXPECT_EQ(sum, 0x11111111u);
  // A file shorter than one word sums nothing; a missing file fails.
  std::string tiny = Archive(Bytes{1, 2}, "tiny.pkr");
  ASSERT_TRUE(Pkr_SumFile(tiny.c_str(), 1u << 20, &sum));
  EXPECT_EQ(sum, 0u);
  EXPECT_FALSE(Pkr_SumFile(Game("nope.pkr").c_str(), 100, &sum));
  // Wrapping 32-bit sum.
  Put32(b, 0, 0xF0000000);
  Put32(b, 65536, 0x20000001);
  path = Archive(b, "wrap.pkr");
  ASSERT_TRUE(Pkr_SumFile(path.c_str(), 1u << 20, &sum));
  // 0xF0000000 + 0x20000001 is 0x110000001, and the carry above 32 bits is dropped.
  EXPECT_EQ(sum, 0x10000001u);
}

TEST_F(PkrTest, VerifyPinnedAndUnpinned) {
  Bytes good = Sample();
  std::string arc = Archive(good);
  // With the pin at zero no sum is demanded, so the checks down to the next pin rest on the tables
  // and data ranges alone.
  Pkr_SetSumPin(0, 0);
  EXPECT_TRUE(Pkr_VerifyFile(arc.c_str()));
  Bytes broken = good;
  // Offset 12 holds the resource count; 1000 records of 48 bytes would need 48000 bytes, far more
  // than the sample has.
  Put32(broken, 12, 1000);  // tables past the end
  EXPECT_FALSE(Pkr_VerifyFile(Archive(broken, "broken.pkr").c_str()));
  EXPECT_FALSE(Pkr_VerifyFile(Game("missing.pkr").c_str()));
  // Every record's data must lie inside the file: cut at the end of the
  // furthest record's data it passes, one byte shorter it fails.
  size_t end = 0;
  for (uint32_t i = 0; i < Get32(good, 12); ++i) {
    // Record i lies behind the header and all directory records; its data offset is at 36 and its
    // stored size at 44.
    const size_t at = PKR_HEADER_SIZE + Get32(good, 8) * PKR_DIR_RECORD_SIZE + i * PKR_RES_RECORD_SIZE;
    end = std::max<size_t>(end, size_t(Get32(good, at + 36)) + Get32(good, at + 44));
  }
  // The cuts below take iterators up to end, which are valid only within the archive.
  ASSERT_LE(end, good.size());
  EXPECT_TRUE(Pkr_VerifyFile(Archive(Bytes(good.begin(), good.begin() + long(end)), "exact.pkr").c_str()));
  EXPECT_FALSE(Pkr_VerifyFile(Archive(Bytes(good.begin(), good.begin() + long(end) - 1), "cut.pkr").c_str()));
  uint32_t sum = 0;
  ASSERT_TRUE(Pkr_SumFile(arc.c_str(), uint32_t(good.size()), &sum));
  // The pin holds a size and the sum over that many bytes, here taken from the archive itself so
  // that it must match.
  Pkr_SetSumPin(uint32_t(good.size()), sum);
  EXPECT_TRUE(Pkr_VerifyFile(arc.c_str()));
  // The archive is unchanged and still well formed, so only the comparison with the pinned sum can
  // make this fail.
  Pkr_SetSumPin(uint32_t(good.size()), sum + 1);
  EXPECT_FALSE(Pkr_VerifyFile(arc.c_str()));
  // The pin outlives the test, so it is cleared for whatever verifies an archive next in this
  // process.
  Pkr_SetSumPin(0, 0);
}
