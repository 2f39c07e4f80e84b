// Spool regions: lookup by file name. The queue that fills the regions is
// built on top of these records.
#include "game/engine/spool.h"

#include "pc/files/pcfile.h"

SpoolRegion SpoolRegions[MAXPSXS];
CItem* EnviroItemList = nullptr;

int32_t Spool_FindRegion(const char* name) {
  if (name == nullptr) return -1;
  for (int32_t i = 0; i < MAXPSXS; i++) {
    if (SpoolRegions[i].name[0] != 0 && StrCmpNoCase(SpoolRegions[i].name, name) == 0) return i;
  }
  return -1;
}
