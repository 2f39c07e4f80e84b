/*
 * Drives the byte-run, word-run and zlib codecs directly, then the functions that choose a kind
 * and apply it to a resource record. Packed results are compared with those of the pkrw writer as
 * well as unpacked again, so the two implementations must agree byte for byte. Pack and Unpack
 * copy the codecs' malloc buffers into vectors and free them; the last test handles raw pointers,
 * because who frees the input is part of what it checks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "pc/files/pkr.h"
#include "pc/files/rescomp.h"
#include "tools/content/pkr_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using PackFn = uint8_t* (*)(const uint8_t*, uint32_t, uint32_t*);
using UnpackFn = uint8_t* (*)(const uint8_t*, uint32_t, uint32_t);

// The codec reports the packed length through n. An empty input must still give a non-null
// pointer, with a length of 0.
Bytes Pack(PackFn fn, const Bytes& in) {
  uint32_t n = 0;
  uint8_t* out = fn(in.data(), uint32_t(in.size()), &n);
  EXPECT_NE(out, nullptr);
  Bytes r(out, out + n);
  std::free(out);
  return r;
}

// A null result means failure and leaves out as it was. The codecs return no length, so success
// promises exactly size bytes.
bool Unpack(UnpackFn fn, const Bytes& in, uint32_t size, Bytes* out) {
  uint8_t* p = fn(in.data(), uint32_t(in.size()), size);
  if (!p) return false;
  out->assign(p, p + size);
  std::free(p);
  return true;
}

// Each pair is a count and a value: {{1, 3}, {2, 9}} gives 3, 9, 9.
Bytes Runs(std::initializer_list<std::pair<uint32_t, uint8_t>> runs) {
  Bytes b;
  for (auto [n, v] : runs) b.insert(b.end(), n, v);
  return b;
}

}  // namespace

TEST(Runs, ByteRunsOfTheTextbookCase) {
  Bytes in(300, 7);
  // A record is a count byte, then the value. One byte counts to 255, so 300 sevens split into 255
  // and 45.
  EXPECT_EQ(Pack(Rescomp_PackBytes, in), (Bytes{255, 7, 45, 7}));
  Bytes out;
  ASSERT_TRUE(Unpack(Rescomp_UnpackBytes, {255, 7, 45, 7}, 300, &out));
  EXPECT_EQ(out, in);
}

TEST(Runs, RoundTripsAtTheCountLimits) {
  struct Case {
    PackFn pack;
    UnpackFn unpack;
    uint32_t limit;
    int countBytes;
  } kinds[] = {{Rescomp_PackBytes, Rescomp_UnpackBytes, 255, 1}, {Rescomp_PackWords, Rescomp_UnpackWords, 65535, 2}};
  for (const Case& k : kinds) {
    for (uint32_t len : {k.limit - 1, k.limit, k.limit + 1, 2 * k.limit, 2 * k.limit + 1}) {
      // The threes on both sides keep the long run from merging with its neighbours and add one
      // record each.
      Bytes in = Runs({{1, 3}, {len, 9}, {2, 3}});
      Bytes packed = Pack(k.pack, in);
      // Each full run is one record; the remainder one more.
      uint32_t records = 2 + (len + k.limit - 1) / k.limit;
      // With byte runs and len 256 this is 2 + 510 / 255 = 4 records of 2 bytes, 8 in all.
      EXPECT_EQ(packed.size(), records * uint32_t(k.countBytes + 1)) << len;
      EXPECT_EQ(packed, pkrw::PackRuns(in, k.countBytes)) << len;
      Bytes out;
      ASSERT_TRUE(Unpack(k.unpack, packed, uint32_t(in.size()), &out)) << len;
      EXPECT_EQ(out, in) << len;
    }
    EXPECT_TRUE(Pack(k.pack, {}).empty());
  }
}

TEST(Runs, UnderfilledOutputIsAFailureAndOverfillStopsAtTheEnd) {
  Bytes out;
  EXPECT_FALSE(Unpack(Rescomp_UnpackBytes, {10, 1}, 11, &out));
  // Word counts are stored low byte first, so 10, 0 is ten bytes, one short of 11.
  EXPECT_FALSE(Unpack(Rescomp_UnpackWords, {10, 0, 1}, 11, &out));
  EXPECT_FALSE(Unpack(Rescomp_UnpackBytes, {}, 1, &out));
  // A half record at the end counts for nothing.
  EXPECT_FALSE(Unpack(Rescomp_UnpackBytes, {4, 1, 9}, 5, &out));
  // 0xE8, 0x03 is 1000. The second record holds ten sixes, but only three fit before 1003; the
  // surplus is dropped without an error.
  ASSERT_TRUE(Unpack(Rescomp_UnpackWords, {0xE8, 0x03, 5, 10, 0, 6}, 1003, &out));
  EXPECT_EQ(out, Runs({{1000, 5}, {3, 6}}));
  // Size 0 must return a non-null pointer, or it would look like a failure.
  ASSERT_TRUE(Unpack(Rescomp_UnpackBytes, {}, 0, &out));
}

TEST(Zlib, RoundTripAndStrictSize) {
  Bytes in(10000);
  // The pattern repeats every 3328 bytes (3328 * 7 / 13 = 7 * 256), which gives zlib long matches.
  for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 7 / 13);
  Bytes z = Pack(compressZLIB, in);
  EXPECT_EQ(z, pkrw::PackZlib(in));
  Bytes out;
  ASSERT_TRUE(Unpack(decompressZLIB, z, uint32_t(in.size()), &out));
  EXPECT_EQ(out, in);
  // Fewer bytes than stated, more bytes than stated, damage: all fail.
  EXPECT_FALSE(Unpack(decompressZLIB, z, uint32_t(in.size() + 1), &out));
  EXPECT_FALSE(Unpack(decompressZLIB, z, uint32_t(in.size() - 1), &out));
  Bytes bad = z;
  bad[bad.size() / 2] ^= 0x55;
  EXPECT_FALSE(Unpack(decompressZLIB, bad, uint32_t(in.size()), &out));
  EXPECT_FALSE(Unpack(decompressZLIB, Bytes(z.begin(), z.begin() + 10), uint32_t(in.size()), &out));
}

TEST(ChooseOptimal, TiesKeepTheEarlierKind) {
  std::mt19937 rng(5);
  Bytes random4(4);
  for (uint8_t& b : random4) b = uint8_t(rng());
  uint32_t size = 0;
  EXPECT_EQ(Rescomp_ChooseOptimal(random4.data(), 4, &size), RESCOMP_NONE);
  EXPECT_EQ(size, 4u);
  // Two equal bytes: byte runs take 2 bytes, none 2: a tie keeps none.
  Bytes two{8, 8};
  EXPECT_EQ(Rescomp_ChooseOptimal(two.data(), 2, &size), RESCOMP_NONE);
  // Three equal bytes: byte and word runs both 2 vs 3: byte runs come first.
  Bytes three{8, 8, 8};
  EXPECT_EQ(Rescomp_ChooseOptimal(three.data(), 3, &size), RESCOMP_BIBD);
  EXPECT_EQ(size, 2u);
  // 600 equal bytes: byte runs 6, word runs 3.
  Bytes six(600, 1);
  EXPECT_EQ(Rescomp_ChooseOptimal(six.data(), 600, &size), RESCOMP_WIBD);
  EXPECT_EQ(size, 3u);
  Bytes text;
  // The phrase is 20 characters, so the index never reaches the closing zero. No two neighbours
  // are equal, so byte runs would double the size and only zlib gains.
  for (int i = 0; i < 2000; ++i) text.push_back(uint8_t("the quick brown fox "[i % 20]));
  EXPECT_EQ(Rescomp_ChooseOptimal(text.data(), uint32_t(text.size()), &size), RESCOMP_ZLIB);
  // The size pointer may be null, and the writer's own choice must match for each sample.
  for (const Bytes* b : {&random4, &two, &three, &six, &text})
    EXPECT_EQ(Rescomp_ChooseOptimal(b->data(), uint32_t(b->size()), nullptr),
              pkrw::StoredKind(*b, pkrw::KIND_OPT));
}

TEST(ChooseOptimal, TrySizeAndResolve) {
  Bytes noisy{1, 2, 3, 4, 5};
  EXPECT_EQ(Rescomp_TrySize(noisy.data(), 5, -3), -1);
  EXPECT_EQ(Rescomp_TrySize(noisy.data(), 5, RESCOMP_NONE), 5);
  // Five different bytes make five records of 2 bytes.
  EXPECT_EQ(Rescomp_TrySize(noisy.data(), 5, RESCOMP_BIBD), 10);
  EXPECT_EQ(Rescomp_TrySize(noisy.data(), 5, RESCOMP_ZLIB), 5);  // packing fails: the size itself
  // Byte runs would need 10 bytes for 5, so the requested kind gives way to none.
  EXPECT_EQ(Rescomp_ResolveKind(noisy.data(), 5, RESCOMP_BIBD), RESCOMP_NONE);
  EXPECT_EQ(Rescomp_ResolveKind(noisy.data(), 5, RESCOMP_OPTIMAL), RESCOMP_NONE);
}

TEST(CompressResource, FallsBackToNoneAndDecompressFreesInput) {
  PkrResRecord rec{};
  rec.size = 5;
  rec.kind = RESCOMP_ZLIB;
  uint8_t* in = static_cast<uint8_t*>(std::malloc(5));
  std::memcpy(in, "abcde", 5);
  uint8_t* out = RESCOMP_CompressResource(&rec, in, true);
  EXPECT_EQ(out, in);  // zlib cannot fit 1.5 x 5 bytes
  EXPECT_EQ(rec.kind, RESCOMP_NONE);
  EXPECT_EQ(rec.storedSize, 5u);
  // With kind none the input itself is the result, so it is not freed despite the flag, and the
  // test frees it once.
  EXPECT_EQ(Rescomp_DecompressResource(&rec, out, true), out);
  std::free(out);

  rec.kind = 7;
  uint8_t* junk = static_cast<uint8_t*>(std::malloc(4));
  EXPECT_EQ(Rescomp_DecompressResource(&rec, junk, true), nullptr);  // freed, no leak
}
