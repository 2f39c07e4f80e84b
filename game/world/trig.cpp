#include "game/world/trig.h"

CVesk* TriggerSkater = nullptr;

TrigCommandPoint* Trig_TriggerChecksum(uint32_t checksum, int32_t flag) {
  (void)checksum;
  (void)flag;
  return nullptr;
}

void Trig_RunCommandList(const uint16_t* commands) { (void)commands; }

void Trig_ClearTouched(int32_t) {}
void Trig_Rearm(int32_t) {}
void Trig_PulseLinks(int32_t) {}
