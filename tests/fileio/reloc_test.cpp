/*
 * These tests check how a module image is patched for the address it lands at, and how a module is
 * loaded, called and unloaded. The first test feeds Reloc_Apply hand-built words. The second
 * writes an image and its relocation list as files, then follows one module through
 * RelocModuleList with and without a registered entry function.
 */
#include "game/engine/reloc.h"
#include "pc/platform/gamemem.h"
#include "tests/fileio/fileio_fixture.h"

namespace {

// Bytes go out lowest first and Get reads them back the same way, so the images do not depend on
// the host's byte order.
void Put(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
uint32_t Get(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

std::vector<uint8_t> Words(std::initializer_list<uint32_t> ws) {
  std::vector<uint8_t> b;
  for (uint32_t w : ws) Put(b, w);
  return b;
}

int32_t g_entryCalls = 0;
uint32_t g_unloaded = 0;
int32_t Add(int32_t a, int32_t b) { return a + b; }
void Unloaded(uint32_t sum) { g_unloaded = sum; }
// Stands in for the module's own start code. It fills call slot 2 and the unload hook, and its 77
// becomes the result of Reloc_Load.
int32_t Entry(RelocModule* m) {
  ++g_entryCalls;
  m->slots[2] = Add;
  m->unloadHook = Unloaded;
  return 77;
}

}  // namespace

// A list word holds the kind in its low two bits and the byte offset in the rest, so 0x8 is kind 0
// at offset 8. Kind 1 takes a further word: 0x9000 + 0x18000 = 0x21000, whose upper half 2
// replaces 0x7777. Kind 2 adds within the low half, 0xFFF0 + 0x20 giving 0x0010 with no carry
// upward. Kind 3 adds the base divided by four, 0x10 + 0x40 = 0x50. The last rows show the image
// and list sizes ending the work too.
TEST(Reloc, KindsOfRelocation) {
  struct Case {
    const char* what;
    uint32_t word, base;
    std::vector<uint8_t> list;
    uint32_t expected;
  } cases[] = {
      {"kind 0 adds the base", 0x00001234, 0x00100000, Words({0x0, RELOC_LIST_END}), 0x00101234},
      {"kind 1 high half", 0xABCD7777, 0x00018000, Words({0x1, 0x00009000, RELOC_LIST_END}), 0xABCD0002},
      {"kind 2 low half", 0x1234FFF0, 0x00000020, Words({0x2, RELOC_LIST_END}), 0x12340010},
      {"kind 3 jump target", 0x0C000010, 0x00000100, Words({0x3, RELOC_LIST_END}), 0x0C000050},
      {"only the terminator", 0x0C000010, 0x00000100, Words({RELOC_LIST_END}), 0x0C000010},
      {"offset past the image", 0x11111111, 0x100, Words({0x8, RELOC_LIST_END}), 0x11111111},
      {"kind 1 without its value", 0x22222222, 0x100, Words({0x1}), 0x22222222},
      {"no terminator", 0x00000001, 0x10, Words({0x0}), 0x00000011},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> image = Words({c.word, 0x99999999});
    // The image is two words; only the first is the subject.
    Reloc_Apply(image.data(), 8, c.list.data(), uint32_t(c.list.size()), c.base);
    EXPECT_EQ(Get(image.data()), c.expected) << c.what;
    EXPECT_EQ(Get(image.data() + 4), 0x99999999u) << c.what;
  }
}

using RelocLoad = FileIOFixture;

TEST_F(RelocLoad, LoadRelocateCallAndUnload) {
  std::vector<uint8_t> bin = Words({0x00000010, 0xDEADBEEF});
  std::vector<uint8_t> rel = Words({0x0, RELOC_LIST_END});
  WriteBytes("data/mod.bin", bin.data(), bin.size());
  WriteBytes("data/mod.rel", rel.data(), rel.size());
  uint32_t sum = Reloc_NameChecksum("mod");
  // The list is global, so it starts empty here for the null checks below to mean anything.
  RelocModuleList = nullptr;

  // No entry registered: the image is placed and relocated, and nothing runs.
  EXPECT_EQ(Reloc_Load("mod", 1), 0);
  EXPECT_TRUE(Saw("No entry registered for relocatable module mod"));
  ASSERT_NE(RelocModuleList, nullptr);
  // Kind 0 at offset 0 added the image's own arena offset to the stored 0x10. The second word has
  // no list entry and stays as it was.
  EXPECT_EQ(Get(RelocModuleList->code), 0x10u + GameMem_Offset(RelocModuleList->code));
  EXPECT_EQ(Get(RelocModuleList->code + 4), 0xDEADBEEFu);
  EXPECT_EQ(Reloc_Load("mod", 1), int32_t(sum));  // loaded once
  ClearLines();
  EXPECT_EQ(Reloc_CallUserFunction("mod", 2, 1, 2), 0);
  EXPECT_TRUE(Saw("Bad user function call"));
  // No entry ran, so there is no unload hook. That is reported, and the module is still removed
  // from the list.
  Reloc_UnloadByName("mod");
  EXPECT_TRUE(Saw("relocatable function not loaded."));
  EXPECT_EQ(RelocModuleList, nullptr);

  // The entry has to be registered before the load, because Reloc_Load is what calls it.
  ASSERT_TRUE(Reloc_RegisterEntry("mod", Entry));
  g_entryCalls = 0;
  EXPECT_EQ(Reloc_Load("mod", 1), 77);
  EXPECT_EQ(g_entryCalls, 1);
  EXPECT_EQ(Reloc_CallUserFunction("mod", 2, 40, 2), 42);
  ClearLines();
  EXPECT_EQ(Reloc_CallUserFunction("mod", 9, 40, 2), 0);
  EXPECT_EQ(Reloc_CallUserFunction("other", 2, 40, 2), 0);
  EXPECT_TRUE(Saw("Bad user function call"));
  g_unloaded = 0;
  Reloc_UnloadByName("mod");
  EXPECT_EQ(g_unloaded, sum);
  EXPECT_EQ(RelocModuleList, nullptr);
  Reloc_UnloadByName("mod");  // nothing loaded: nothing happens
  Reloc_RegisterEntry("mod", nullptr);

  // A module whose list is missing is not kept.
  uint32_t used = HeapUsedBytes[0] + HeapUsedBytes[1];
  WriteBytes("data/half.bin", bin.data(), bin.size());
  EXPECT_EQ(Reloc_Load("half", 1), 0);
  EXPECT_EQ(RelocModuleList, nullptr);
  EXPECT_EQ(HeapUsedBytes[0] + HeapUsedBytes[1], used);
}
