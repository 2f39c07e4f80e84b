// Inputs the model fuzz target once failed on, replayed the way it runs them:
// each file becomes a region's image (as a model file and as an environment
// in either slot), is processed, has its items drawn, and is cleared.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/models/models_fixture.h"
#include "tests/models/models_view.h"

using FuzzInputs = ModelsFixture;

TEST_F(FuzzInputs, SavedInputsLoadDrawAndClear) {
  const std::filesystem::path dir = std::filesystem::path(ZV2_SOURCE_DIR) / "tests/fixtures/psx_fuzz";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << entry.path();
    for (int as = -1; as < 2; as++) {
      const int32_t region = Spool_AllocRegion();
      ASSERT_GE(region, 0);
      SpoolRegion& r = SpoolRegions[region];
      std::memcpy(r.name, "fuzz", 5);
      r.data = static_cast<uint8_t*>(Mem_Alloc(uint32_t((bytes.size() + 3) & ~size_t{3}), 1, 1));
      std::memcpy(r.data, bytes.data(), bytes.size());
      r.size = uint32_t(bytes.size());
      if (as >= 0) EnviroSlots[as] = region;
      if (Spool_ProcessPSX(region) && r.items != nullptr && r.itemCount > 0) {
        if (as >= 0) AttachNewEnviro(region);
        ModelsView view;
        const CItem& first = r.items[0];
        view.Open(first.mPos.x >> 12, first.mPos.y >> 12, (first.mPos.z >> 12) - 500);
        M3d_RenderSuper(as >= 0 ? EnviroItemList : &r.items[0]);
        M3d_EndViewport();
      }
      ClearRegion(region, 1, 0);
      EnviroSlots[0] = EnviroSlots[1] = -1;
      EnviroItemList = nullptr;
      EXPECT_EQ(Used(), 0) << entry.path() << " " << as;
    }
    files++;
  }
  EXPECT_GE(files, 1);
}
