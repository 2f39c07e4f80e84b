// The demo content's particle textures: data/bits.psx loads as a sequencer
// model and the particle module finds its four sequences by name.
#include "game/world/bit.h"
#include "tests/models/models_fixture.h"
#include "tools/content/bits_writer.h"

namespace {

class BitsContent : public ModelsFixture {};

TEST_F(BitsContent, TheFourSequencesLoadWithTheirFrames) {
  WriteModel("bits", psxw::DemoBits());
  const int32_t r = Spool_LoadModelPSX("bits", 0);
  ASSERT_GE(r, 0);
  Bit_Init();
  struct Want {
    int index;
    uint32_t frames;
    uint8_t width, height;
  } want[] = {{BITSEQ_SHADOW, 1, 32, 32}, {BITSEQ_SMOKE, 4, 32, 32}, {BITSEQ_RIBBON, 2, 16, 32},
              {BITSEQ_BUTTONS, 4, 16, 16}};
  for (const Want& w : want) {
    const BitSequenceFrame* s = BitSequences[w.index];
    ASSERT_NE(s, nullptr) << w.index;
    ASSERT_EQ(Bit_SequenceFrameCount(s), w.frames) << w.index;
    for (uint32_t f = 0; f < w.frames; ++f) {
      EXPECT_EQ(s[f].width, w.width);
      EXPECT_EQ(s[f].height, w.height);
      // Centred on the bit's point.
      EXPECT_EQ(s[f].xOffset, -int(w.width / 2));
      EXPECT_EQ(s[f].yOffset, -int(w.height / 2));
      const TextureRecord* t = GameMem_Ptr<TextureRecord>(s[f].texture);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->u1 - t->u0, w.width) << w.index << " " << f;
    }
  }
  // The engine's shadows and the smoke trails ask by other spellings.
  EXPECT_EQ(reinterpret_cast<BitSequenceFrame*>(Spool_FindSequence("Shadow")), BitSequences[BITSEQ_SHADOW]);
  EXPECT_EQ(reinterpret_cast<BitSequenceFrame*>(Spool_FindSequence("Ribbon")), BitSequences[BITSEQ_RIBBON]);
  ClearRegion(r, 1, 0);
  Bit_Init();
  EXPECT_EQ(BitSequences[BITSEQ_SHADOW], nullptr);
}

}  // namespace
