// The trigger file's command points and their command lists.
#pragma once
#include <cstdint>

class CVesk;
struct TrigCommandPoint;

// Runs the first command point of that checksum not yet done by the current
// skater; returns it, or null when there is none.
TrigCommandPoint* Trig_TriggerChecksum(uint32_t checksum, int32_t flag);
void Trig_RunCommandList(const uint16_t* commands);

// The skater the running trigger commands act for; null when none.
extern CVesk* TriggerSkater;

// Touched marks of the command points of a player (1 or 2): cleared before a
// skater's trigger line runs, re-armed after it.
void Trig_ClearTouched(int32_t player);
void Trig_Rearm(int32_t player);
// Sends a pulse to the links of a trigger node.
void Trig_PulseLinks(int32_t node);
