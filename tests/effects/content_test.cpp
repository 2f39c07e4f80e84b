// The demo park's effects content: the window model and the pool's script
// object.
#include <gtest/gtest.h>

#include <cstring>

#include "game/world/shatter.h"
#include "game/world/trig.h"
#include "tests/effects/effects_fixture.h"
#include "tools/content/park.h"
#include "tools/content/psx_writer.h"
#include "tools/content/trg_writer.h"

namespace {

class ParkContent : public fxtest::EffectsTest {
 protected:
  void TearDown() override {
    Trig_Free();
    EffectsTest::TearDown();
  }
  // The vector ends with this call, so the trigger code is given a copy in a block from
  // Mem_Alloc().
  void Install() {
    const std::vector<uint8_t> bytes = trgw::DemoParkTrg();
    auto* block = static_cast<uint8_t*>(Mem_Alloc(uint32_t(bytes.size()), 0, 1));
    std::memcpy(block, bytes.data(), bytes.size());
    ASSERT_TRUE(Trig_Install(block, uint32_t(bytes.size()), "park"));
  }
  // Low byte first. Where Trig_Bytes() gives null the result is 0xFFFF, which matches none of the
  // values compared below.
  static uint16_t U16(uint32_t at) {
    const uint8_t* p = Trig_Bytes(at, 2);
    return p ? uint16_t(p[0] | p[1] << 8) : 0xFFFF;
  }
};

TEST_F(ParkContent, TheWindowBreaksWholeGlassFirstEveryFaceBreakable) {
  const psxw::File f = psxw::DemoPark();
  const psxw::Model* window = nullptr;
  for (const psxw::Model& m : f.models)
    if (m.checksum == park::WINDOW_CHECKSUM) window = &m;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->flags & MODEL_SHATTERS_WHOLE, MODEL_SHATTERS_WHOLE);
  int glass = 0, wood = 0;
  for (size_t k = 0; k < window->faces.size(); ++k) {
    const psxw::Face& face = window->faces[k];
    EXPECT_EQ(face.word14 & SHATTER_BREAKABLE, SHATTER_BREAKABLE) << k;
    if (face.flags & SHATTER_FACE_GLASS) {
      // A glass face after the first frame face finds wood above zero, so this holds the glass to
      // the front of the list.
      EXPECT_EQ(wood, 0) << "glass after the frame";
      ++glass;
    } else {
      EXPECT_EQ(face.flags & SHATTER_FACE_TEXTURED, SHATTER_FACE_TEXTURED) << k;
      ++wood;
    }
  }
  EXPECT_EQ(glass, 4);
  // Each side's two posts, lintel and sill in squares of the frame's depth
  // (330 / 40 up, 300 / 40 across, rounded): 8 each.
  EXPECT_EQ(wood, 2 * 4 * 8);
}

TEST_F(ParkContent, TheTriggerFileSetsThePoolsWaterLine) {
  Install();
  bool water = false;
  // Ends at the terminator, or at a negative type if none is met.
  for (uint32_t n = 0; Trig_NodeType(n) >= 0 && Trig_NodeType(n) != trgw::NODE_TERMINATOR; ++n) {
    const uint32_t at = Trig_NodeOffset(n);
    if (Trig_NodeType(n) == trgw::NODE_OBJECT && int16_t(U16(at + 2)) == 203) {
      CVector pos{};
      const uint32_t record = Trig_GetPosition(pos, n);
      // Positions are in 4096ths of a unit. A 203 node at another height is passed over, not
      // failed.
      if (pos.y != park::POOL_WATER_Y * 4096) continue;
      water = true;
      EXPECT_EQ(pos.x, (park::POOL_X.lo + park::POOL_X.hi) / 2 * 4096);
      const uint32_t links = Trig_GetLinksPointer(n);
      // The links are a 2-byte count and 2 bytes each, so with one link the flags lie at links +
      // 4.
      const uint32_t flags = links + 2 + 2u * Trig_LinkCount(links);
      EXPECT_TRUE(Trig_HasFlag(TRIGFLAG_CREATE, flags));
      EXPECT_TRUE(Trig_HasFlag(TRIGFLAG_ACTIVE, flags));
      // Behind the angles: SetWaterHeight, then the end word.
      EXPECT_EQ(U16(record + 6), 0x429E);
      EXPECT_EQ(U16(record + 8), 0x4100);
    }
  }
  // Without this a file with no matching node would pass, as the checks in the loop would not run.
  EXPECT_TRUE(water);
}

}  // namespace
