// The pickup models of the common model file "items": the S-K-A-T-E letters,
// the cash icons, the secret tape and the 3D icon, each found by its
// checksum.
#pragma once
#include "tools/content/demo.h"
#include "tools/content/psx_writer.h"

namespace psxw {
File DemoItems();
}  // namespace psxw

bool ItemsWriter_WriteDemo(const DemoContext& ctx);
