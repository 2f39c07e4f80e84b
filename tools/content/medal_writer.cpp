#include "tools/content/medal_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace psxw {

File DemoMedals() {
  struct Medal {
    uint32_t checksum, colour;
  };
  // Gold, silver and bronze, in the order of the medal codes.
  const Medal medals[3] = {{0x54636518u, 0xE0B030u}, {0xBA6D0434u, 0xB8B8C8u}, {0x2364558Eu, 0xB06838u}};
  File f;
  for (const Medal& m : medals) {
    // A thick disc face on to the camera at rest; it spins about y.
    Model model = BoxModel(-14, -14, -3, 14, 14, 3, m.colour, -1, m.checksum);
    f.models.push_back(model);
  }
  return f;
}

}  // namespace psxw

bool MedalWriter_WriteDemo(const DemoContext& ctx) {
  const std::vector<uint8_t> bytes = psxw::Write(psxw::DemoMedals());
  return Content_WriteFile(ctx.stageDir + "/data/skmedals.psx", bytes.data(), bytes.size());
}
