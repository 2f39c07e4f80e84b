#include "tools/content/medal_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace psxw {

File DemoMedals() {
  struct Medal {
    uint32_t checksum, colour;
  };
  // Gold, silver and bronze, in the order of the medal codes (colour bytes
  // red, green, blue from the low one).
  const Medal medals[3] = {{0x54636518u, 0x30B0E0u}, {0xBA6D0434u, 0xC8B8B8u}, {0x2364558Eu, 0x3868B0u}};
  File f;
  for (const Medal& m : medals) {
    // A thick disc face on to the camera at rest; it spins about y.
    Model model = BoxModel(-18, -18, -3, 18, 18, 3, m.colour, -1, m.checksum);
    // Flat faces stored with the opaque bit clear, which the loader's toggle
    // turns on, so they are drawn.
    for (Face& face : model.faces) face.flags = 0;
    f.models.push_back(model);
  }
  return f;
}

}  // namespace psxw

bool MedalWriter_WriteDemo(const DemoContext& ctx) {
  const std::vector<uint8_t> bytes = psxw::Write(psxw::DemoMedals());
  return Content_WriteFile(ctx.stageDir + "/data/skmedals.psx", bytes.data(), bytes.size());
}
