// A texture whose own header cannot make a texture is skipped with a report:
// the file loads, the other texture is made, and the bad texture's faces are
// drawn untextured.
#include <functional>
#include <string>
#include <vector>

#include "tests/models/models_fixture.h"
#include "tests/models/models_view.h"

using TextureSkip = ModelsFixture;

namespace {

constexpr uint32_t kGood = 0x5B000001u, kBad = 0x5B000002u;
constexpr uint32_t kPal16 = 0x9B000001u, kPal256 = 0x9B000002u;

// Two textured boxes side by side, 500 units ahead of a camera at the origin:
// the left one with the good texture, the right one with the bad one, whose
// header is the last thing in the file.
psxw::File TwoTextures() {
  psxw::File f;
  f.textureChecksums = {kGood, kBad};
  psxw::Palette p16;
  p16.checksum = kPal16;
  p16.colours.assign(16, 0x1234);
  f.palettes16.push_back(p16);
  psxw::Palette p256;
  p256.checksum = kPal256;
  p256.colours.assign(256, 0x4321);
  f.palettes256.push_back(p256);
  for (uint32_t i = 0; i < 2; i++) {
    psxw::Texture t;
    t.colours = 16;
    t.palette = kPal16;
    t.index = i;
    t.width = 8;
    t.height = 4;
    t.texels.assign(32, 3);
    f.textures.push_back(t);
    f.models.push_back(psxw::BoxModel(-20, -20, -20, 20, 20, 20, 0x808080, int32_t(i), 0xAB000001u + i));
    // Opaque faces are stored with 0x0080 clear; the fix-up toggles it on.
    for (psxw::Face& face : f.models.back().faces) face.flags &= uint16_t(~0x0080u);
    psxw::Item it;
    it.model = uint16_t(i);
    it.pos[0] = (i == 0 ? -100 : 100) << 12;
    it.pos[2] = 500 << 12;
    f.items.push_back(it);
  }
  return f;
}

}  // namespace

TEST_F(TextureSkip, OneBadTextureIsSkippedAndTheFileLoads) {
  struct Case {
    const char* what;
    std::function<void(psxw::File&)> header;       // before writing
    std::function<void(std::vector<uint8_t>&)> bytes;  // after
    const char* report;
  };
  const Case cases[] = {
      {"eight colours", [](psxw::File& f) { f.textures[1].colours = 8; }, nullptr,
       "Bad value 8 for NumColours in two.PSX"},
      {"unknown palette", [](psxw::File& f) { f.textures[1].palette = 0xDEAD; }, nullptr,
       "Palette Checksum not found dead in two.PSX"},
      {"palette of the other kind", [](psxw::File& f) { f.textures[1].palette = kPal256; }, nullptr,
       "Palette 9b000002 of two.PSX does not have 16 colours"},
      {"texture index", [](psxw::File& f) { f.textures[1].index = 7; }, nullptr,
       "Texture index 7 out of range in two.PSX"},
      {"texels past the end", nullptr,
       [](std::vector<uint8_t>& b) {
         // The last header (20 bytes and 16 bytes of texels): 200 texels wide.
         const uint16_t w = 200;
         std::memcpy(&b[b.size() - 36 + 16], &w, 2);
       },
       "Texture 5b000002 of two.PSX has no texels for 200 x 4"},
      {"no width", [](psxw::File& f) { f.textures[1].width = 0; }, nullptr,
       "Texture 5b000002 of two.PSX has no texels for 0 x 4"},
  };
  for (const Case& c : cases) {
    psxw::File f = TwoTextures();
    if (c.header) c.header(f);
    std::vector<uint8_t> b = psxw::Write(f);
    if (c.bytes) c.bytes(b);
    WriteBytes("data/two.psx", b.data(), b.size());
    const int32_t r = Spool_PSX("two", 0, 0, 1);
    Spool_Sync();
    ASSERT_EQ(SpoolRegions[r].state, SPOOL_STATE_PROCESSED) << c.what;
    EXPECT_TRUE(Saw(c.report)) << c.what;
    const TextureRecord* good = Spool_FindTexture(kGood);
    const TextureRecord* bad = Spool_FindTexture(kBad);
    ASSERT_NE(good, nullptr) << c.what;
    ASSERT_NE(bad, nullptr) << c.what;
    EXPECT_EQ(good->loaded, 1) << c.what;
    EXPECT_NE(Tex_OwnerTexture(good), nullptr) << c.what;
    EXPECT_EQ(bad->loaded, 0) << c.what;
    EXPECT_EQ(Tex_OwnerTexture(bad), nullptr) << c.what;

    // Each box is drawn; only the good texture's box is drawn textured.
    for (uint32_t i = 0; i < 2; i++) {
      ModelsView view;
      view.Open(0, 0, 0);
      CItem& it = SpoolRegions[r].items[i];
      CItem* next = it.mNext;
      it.mNext = nullptr;
      M3d_RenderSuper(&it);
      it.mNext = next;
      EXPECT_GT(view.Polys(), 0) << c.what << " box " << i;
      EXPECT_EQ(view.Polys(true), i == 0 ? view.Polys() : 0) << c.what << " box " << i;
    }
    ClearRegion(r, 1, 0);
    EXPECT_EQ(Spool_FindTexture(kBad), nullptr) << c.what;
    EXPECT_EQ(Used(), 0) << c.what;
    ClearLines();
  }
}
