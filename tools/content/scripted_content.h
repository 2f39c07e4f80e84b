// The demo park's scripted corner (the -x, +z corner behind the tower): a
// taxi on a closed road, a lift, a kickable crate, a breakable sign, a
// script object that sprays sparks and drops a pickup when signalled,
// lights, and a backdrop shown and hidden by command points. Its models
// (data/c_taxi.psx, data/zvobjs.psx), the trigger planes of its command
// points (added to the park's model file) and its trigger nodes.
#pragma once
#include <cstdint>

#include "tools/content/psx_writer.h"
#include "tools/content/trg_writer.h"

namespace scripted_demo {

// Model checksums in data/zvobjs.psx.
constexpr uint32_t LIFT_CHECKSUM = 0x5A4C4946u;
constexpr uint32_t CRATE_CHECKSUM = 0x5A435254u;
constexpr uint32_t SIGN_CHECKSUM = 0x5A53474Eu;
constexpr uint32_t BACKDROP_CHECKSUM = 0x5A424744u;
// Trigger planes of the command points.
constexpr uint32_t SPARKS_CHECKSUM = 0x5A545231u;
constexpr uint32_t SHATTER_CHECKSUM = 0x5A545232u;
constexpr uint32_t HIDE_CHECKSUM = 0x5A545233u;
constexpr uint32_t SHOW_CHECKSUM = 0x5A545234u;

// Where things stand (whole units).
struct Place {
  int32_t x, y, z;
};
constexpr Place SCRIPT_OBJECT{-1900, -150, 2150};
constexpr Place SIGN{-2000, 0, 2350};
constexpr Place CRATE{-1650, 0, 2650};
constexpr Place LIFT{-2550, 0, 2000};
constexpr int32_t LIFT_RISE = 300;
// The road, a closed loop of one-link nodes; one segment is shorter than a
// frame's step at the taxi's top speed.
constexpr Place ROAD[] = {{-2800, 0, 1300}, {-2800, 0, 2850}, {-2300, 0, 2850}, {-2300, 0, 1310}, {-2300, 0, 1300}};
// The trigger planes span x from -2250 to -1550 at these z, 300 units tall.
constexpr int32_t TRIGGER_X0 = -2250, TRIGGER_X1 = -1550, TRIGGER_HEIGHT = 300;
constexpr int32_t SPARKS_Z = 2150, SHATTER_Z = 2300, HIDE_Z = 2450, SHOW_Z = 1450;

psxw::File Taxi();
psxw::File Objects();
// The trigger planes as items of the park's model file (one model each).
void AddTriggerPlanes(psxw::File& park);
// The corner's trigger nodes, AUTOEXEC lists included.
void AddNodes(trgw::File& f);

}  // namespace scripted_demo

// Demo step: data/c_taxi.psx and data/zvobjs.psx.
bool ScriptedContent_WriteModels(const DemoContext& ctx);
