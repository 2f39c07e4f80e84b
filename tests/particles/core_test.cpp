// The bit lists: allocation and its accounting, the fixed update order,
// kills and purges, list unlinking, the transient clean-up and the spark
// settings.
#include <vector>

#include "game/world/lines.h"
#include "pc/fixmath.h"
#include "tests/particles/particles_fixture.h"

namespace {

// The tests create bits on the heap, run whole-list passes over them and then read the global list
// heads and counters. Probe bits report through this pointer, which Core aims at its own vector
// for the length of one test, so an update pass can be compared as a sequence of list numbers. The
// base fixture starts every test with empty lists and deletes whatever is left at the end, so a
// test may leave bits behind.
std::vector<int>* g_log = nullptr;

// A bit of a listed class that logs its list number when updated.
template <class Base>
class Probe : public Base {
 public:
  // The list number is only a label given by the test, not read from Base; the other arguments go
  // on to Base's constructor.
  template <class... A>
  explicit Probe(int list, A&&... a) : Base(std::forward<A>(a)...), list_(list) {}
  // Base's own Update is not called, so a probe does nothing here but log, count and, if asked,
  // kill itself.
  void Update() override {
    if (g_log) g_log->push_back(list_);
    ++updates;
    // Base is a template parameter, so without this-> the inherited Kill would not be found.
    if (killOnUpdate) this->Kill();
  }
  int updates = 0;
  bool killOnUpdate = false;

 private:
  int list_;
};

class Core : public ParticleTest {
 protected:
  std::vector<int> log;
  void SetUp() override {
    ParticleTest::SetUp();
    g_log = &log;
  }
  // The pointer is cleared because log dies with the fixture and a later update would write to a
  // dead vector.
  void TearDown() override {
    g_log = nullptr;
    ParticleTest::TearDown();
  }
};

TEST_F(Core, EveryListIsUpdatedInTheFixedOrder) {
  const CSVector p{0, 0, 0};
  new Probe<CNonRenderedBit>(0);
  new Probe<CFlatBit>(1);
  new Probe<CLinked2EndedBit>(2);
  new Probe<CPixel>(3);
  new Probe<CPolyLine>(4, 2);
  new Probe<CGPolyLine>(5, 2);
  new Probe<CQuadBit>(6);
  new Probe<CGenPoly>(7, p, p, p);
  new Probe<CChunkBit>(8, p, p, p);
  new Probe<CGlow>(9, 4, 1);
  new Probe<CGlassBit>(10, Units(0, 0, 0), Units(0, 0, 0), 0, 64, 64, 64, 1, 1, 1);
  new Probe<CGLine>(11);
  new Probe<CSpecialDisplay>(12);
  // The probes were made in label order, so a head in each list and a count of 13 come before the
  // order check, which creation order alone could not satisfy.
  for (int list = 0; list < BIT_LIST_COUNT; ++list) EXPECT_NE(BitList[list], nullptr) << list;
  EXPECT_EQ(LiveBitCount, 13);
  Bit_UpdateAll();
  EXPECT_EQ(log, (std::vector<int>{3, 1, 10, 7, 8, 6, 9, 0, 2, 4, 5, 11, 12}));
}

// A ribbon's owner (list 0) reads the moved spark (list 3) and places the
// segments (list 2) before they are updated.
class Follower : public CNonRenderedBit {
 public:
  // Neither pointer is owned: both bits must outlive the last update of this one.
  Follower(CBit* target, CRibbon* ribbon) : target_(target), ribbon_(ribbon) {}
  void Update() override { ribbon_->AddPoint(target_->mPos); }

 private:
  CBit* target_;
  CRibbon* ribbon_;
};

TEST_F(Core, ARibbonPlacesItsSegmentsAfterTheFreeBitsMovedAndBeforeTheyUpdate) {
  // Two frames are needed so that a segment that has stepped can show frame 1.
  Sequences({{"ribbon", {Frame(Record(0, 0, 16, 32), -8, -16, 16, 32), Frame(Record(16, 0, 16, 32), -8, -16, 16, 32)}}});
  SparkSpread = CSVector{0, 0, 0};
  SparkDirection = CSVector{0, 0, 0};
  auto* spark = new CSpark(Units(0, 0, 100), 10, 0, 100);
  auto* ribbon = new CRibbon(Units(0, 0, 100), 3, 2, "ribbon", "ribbon", 400, 1);
  ribbon->mKeep = 1;
  new Follower(spark, ribbon);
  // The segments' frame steps show when they ran: 128 of a frame each update.
  for (int i = 0; i < ribbon->mSegCount; ++i) ribbon->mSegments[i]->SetAnimSpeed(256);
  Bit_UpdateAll();
  const CRibbonBit* newest = ribbon->mSegments[ribbon->mSegCount - 1];
  // Had the point been added before the spark moved, z would still be that of the starting
  // position.
  EXPECT_EQ(newest->mEndB.x, spark->mPos.x);
  EXPECT_EQ(newest->mEndB.y, spark->mPos.y);
  EXPECT_EQ(newest->mEndB.z, spark->mPos.z);
  EXPECT_NE(spark->mPos.z, Units(0, 0, 100).z);  // it did move this frame
  for (int i = 0; i < ribbon->mSegCount; ++i) EXPECT_EQ(ribbon->mSegments[i]->GetFrame(), 1) << i;
  // The follower still points at the ribbon, so no update may run after this.
  delete ribbon;
}

TEST_F(Core, AKilledBitIsNotUpdatedAgainAndGoesAtThePurge) {
  auto* a = new Probe<CPixel>(3);
  // Created last, b is the head and a hangs behind it, so the purge has to clear b's mNext.
  auto* b = new Probe<CPixel>(3);
  a->killOnUpdate = true;
  const int32_t live = LiveBitCount;
  Bit_UpdateAll();
  Bit_UpdateAll();
  // This is read before the purge, after which a must not be touched.
  EXPECT_EQ(a->updates, 1);
  EXPECT_EQ(b->updates, 2);
  EXPECT_EQ(LiveBitCount, live);  // still listed until the purge
  Bit_PurgeDead();
  EXPECT_EQ(LiveBitCount, live - 1);
  EXPECT_EQ(PixelList, b);
  EXPECT_EQ(b->mNext, nullptr);
  EXPECT_EQ(b->mPrev, nullptr);
}

TEST_F(Core, UnlinkingTheHeadTheMiddleAndTheOnlyBit) {
  auto* c = new CPixel;
  auto* b = new CPixel;
  auto* a = new CPixel;  // the head: created last
  ASSERT_EQ(PixelList, a);
  EXPECT_EQ(a->mNext, b);
  EXPECT_EQ(b->mPrev, a);
  delete a;
  EXPECT_EQ(PixelList, b);
  EXPECT_EQ(b->mPrev, nullptr);
  auto* d = new CPixel;  // d, b, c
  // A middle bit has two neighbours to join: d must point on to c and c back to d.
  delete b;
  EXPECT_EQ(d->mNext, c);
  EXPECT_EQ(c->mPrev, d);
  delete d;
  EXPECT_EQ(PixelList, c);
  delete c;
  EXPECT_EQ(PixelList, nullptr);
}

TEST_F(Core, TheTransientCleanUpKeepsOwnedBitsAndARibbonTakesItsSegments) {
  Sequences({{"ribbon", {Frame(Record(0, 0, 16, 32), -8, -16, 16, 32)}}});
  const int32_t live = LiveBitCount, bytes = BitBytesInUse;
  auto* kept = new CQuadBit;
  kept->mKeep = 1;
  new CRibbon(Units(0, 0, 0), 4, 2, "ribbon", "ribbon", 400, 0);
  new CSpark(Units(0, 0, 0), 10, 0, 10);
  new CGlow(4, 2);
  // The kept quad, the ribbon, its 4 segments, the spark and the glow make 8 new bits.
  EXPECT_EQ(LiveBitCount, live + 1 + 1 + 4 + 1 + 1);
  // The segments are marked as kept, so they leave with the ribbon that owns them, not by a
  // clean-up of their own.
  for (CBit* s = Linked2EndedBitList; s; s = s->mNext) EXPECT_EQ(s->mKeep, 1);
  Bit_DeleteTransient();
  EXPECT_EQ(NonRenderedBitList, nullptr);
  EXPECT_EQ(Linked2EndedBitList, nullptr);
  EXPECT_EQ(PixelList, nullptr);
  EXPECT_EQ(GlowList, nullptr);
  EXPECT_EQ(QuadBitList, kept);
  EXPECT_EQ(LiveBitCount, live + 1);
  delete kept;
  EXPECT_EQ(LiveBitCount, live);
  EXPECT_EQ(BitBytesInUse, bytes);
}

TEST_F(Core, EveryDeleteLowersTheBytesInUseByWhatItsAllocationAdded) {
  // The size goes up to a multiple of 4, plus 4 more bytes: 10 gives 12 + 4 = 16, and 192 gives
  // 196.
  auto rounded = [](size_t n) { return int32_t(((n + 3) & ~size_t(3)) + 4); };
  const int32_t start = BitBytesInUse;
  auto* quad = new CQuadBit;
  EXPECT_EQ(BitBytesInUse - start, rounded(sizeof(CQuadBit)));
  auto* glow = new CGlow(4, 2);  // 8 spokes, 2 rings: 8 + 16 entries of 8 bytes
  // The glow's entries are a second allocation, so they are rounded and charged the extra 4 bytes
  // separately.
  EXPECT_EQ(BitBytesInUse - start, rounded(sizeof(CQuadBit)) + rounded(sizeof(CGlow)) + rounded(24 * 8));
  // The older bit goes first, so the count must fall by that bit's own size, not by the latest one
  // added.
  delete quad;
  EXPECT_EQ(BitBytesInUse - start, rounded(sizeof(CGlow)) + rounded(24 * 8));
  delete glow;
  EXPECT_EQ(BitBytesInUse, start);
  EXPECT_EQ(LiveBitCount, 0);
}

TEST_F(Core, BitInitEmptiesTheListsAndFindsTheFourSequences) {
  Sequences({{"SHADOW", {Frame(Record(0, 0, 32, 32), -16, -16, 32, 32)}},
             {"smoke", {Frame(Record(0, 0, 8, 8), -4, -4, 8, 8), Frame(Record(8, 0, 8, 8), -4, -4, 8, 8)}},
             {"Buttons", {Frame(Record(0, 0, 16, 16), -8, -8, 16, 16)}}});
  // Sequences has already run Bit_Init, so the pixel is made after it to give the next call
  // something to empty.
  new CPixel;
  Bit_Init();
  EXPECT_EQ(PixelList, nullptr);
  EXPECT_EQ(LiveBitCount, 0);
  ASSERT_NE(BitSequences[BITSEQ_SHADOW], nullptr);
  ASSERT_NE(BitSequences[BITSEQ_SMOKE], nullptr);
  EXPECT_EQ(BitSequences[BITSEQ_RIBBON], nullptr);
  ASSERT_NE(BitSequences[BITSEQ_BUTTONS], nullptr);
  EXPECT_EQ(Bit_SequenceFrameCount(BitSequences[BITSEQ_SMOKE]), 2u);
  // Braced lists are evaluated left to right, so records holds SHADOW at 0, smoke at 1 and 2, and
  // Buttons at 3.
  EXPECT_EQ(BitSequences[BITSEQ_SMOKE][1].texture, GameMem_Offset(records[2]));
}

TEST_F(Core, SparkSettings) {
  EXPECT_EQ(SparkSize, 1u);
  Bit_SetSparkSize(2);
  // The size is stored in both halves of the word, width and height alike.
  EXPECT_EQ(SparkSize, 0x00020002u);
  EXPECT_FALSE(Saw("Daft spark size"));
  Bit_SetSparkSize(16);
  EXPECT_TRUE(Saw("Daft spark size"));
  // The odd size is reported but still stored.
  EXPECT_EQ(SparkSize, 0x00100010u);

  // No spread: the direction exactly. Pitch 0, heading 1024 (a quarter
  // turn): x = -(speed * cos 0 >> 12) * sin 1024, z = that times cos 1024.
  Bit_SetSparkVelocity(CSVector{0, 1024, 77});
  Bit_SetSparkSpread(CSVector{0, 0, 0});
  CVector v{};
  Bit_RandomSparkVelocity(v, 10);
  // The horizontal part multiplies by two 12-bit fractions, so one is shifted out here; y has a
  // single factor and needs no shift.
  const int32_t flat = (10 * Math_CosFixed(0)) >> 12;
  EXPECT_EQ(v.x, -flat * Math_SinFixed(1024));
  EXPECT_EQ(v.y, 0);
  EXPECT_EQ(v.z, -flat * Math_CosFixed(1024));
  // Straight down (pitch 1024): y = speed * sin pitch.
  Bit_SetSparkVelocity(CSVector{1024, 0, 0});
  Bit_RandomSparkVelocity(v, 3);
  EXPECT_EQ(v.y, 3 * Math_SinFixed(1024));
  // A spread on the heading alone leaves the pitch (and so y) as set.
  Bit_SetSparkVelocity(CSVector{512, 0, 0});
  Bit_SetSparkSpread(CSVector{0, 4096, 0});
  // The spread is random, so the check is repeated over twenty draws.
  for (int i = 0; i < 20; ++i) {
    Bit_RandomSparkVelocity(v, 16);
    EXPECT_EQ(v.y, 16 * Math_SinFixed(512));
  }
}

TEST_F(Core, ColourDarkenClampsEachByteAndKeepsTheCode) {
  struct Case {
    uint32_t word, v, want;
  } cases[] = {{0x32102030u, 0x10, 0x32001020u}, {0x3A0000FFu, 0x100, 0x3A000000u}, {0x00050505u, 5, 0}};
  for (const Case& c : cases) EXPECT_EQ(Colour_Darken(c.word, c.v), c.want) << std::hex << c.word;
}

}  // namespace
