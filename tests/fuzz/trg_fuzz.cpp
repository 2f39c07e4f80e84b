// Feeds arbitrary bytes to the trigger file's loader: as a whole file, and
// as the node area of a file whose header, offset table and terminator are
// made well-formed (so that the nodes themselves are what varies). A file
// that loads runs its AUTOEXEC lists, is parsed, has every command point's
// checksum fired for a skater, every rail node walked as a grind and a lip
// trick would, and every restart executed.
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/skater/physics.h"
#include "game/skater/roster.h"
#include "game/world/bit.h"
#include "game/world/main.h"
#include "game/world/rail.h"
#include "game/world/trickob.h"
#include "game/world/trig.h"
#include "pc/fixmath.h"
#include "pc/platform/gamemem.h"

namespace {

void NoBank(int) {}
SoundHandle NoEffect(int, int, int) { return -1; }
void NoVolume(SoundHandle, int, int) {}
void NoStop(SoundHandle) {}
void Nothing() {}
bool NotLoaded(int) { return false; }
int32_t NoVolumes(const CVector&, int32_t, int32_t) { return 0; }
void NoMusicVolume(int, int) {}
void NoMusic(const char*) {}
void NoPause(int) {}
const SoundCalls kSilent = {NoBank, NoBank, NoEffect, NoVolume, NoStop, Nothing,     Nothing,
                            Nothing, NotLoaded, NoVolumes, NoMusicVolume, NoMusic, NoPause, Nothing};

// A gap list of two rows (the second a grind gap) and its end row.
const GapRow GapRows[3] = {{0, 0, 1, 100, "[A]"}, {8, 0, 2, 100, "[B]"}, {0, 0, 65535, 0, ""}};

bool SetUpOnce() {
  if (!GameMem_Init() || Mem_SetUpTestArena() == nullptr) return false;
  Math_InitAtanTable();
  SFX_SetSoundCalls(&kSilent);
  TrigGapList = GapRows;
  return true;
}

void Exercise(const std::vector<uint8_t>& bytes) {
  auto* block = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>(bytes.size()), 0, 1));
  std::memcpy(block, bytes.data(), bytes.size());
  if (Trig_Install(block, static_cast<uint32_t>(bytes.size()), "fuzz")) {
    auto* skater = new CVesk();  // links itself into MechList
    Trig_RunAutoexec();
    Trig_Parse();
    Rail_Init();
    TriggerSkater = skater;
    std::vector<uint32_t> sums;
    for (TrigCommandPoint* p = CommandPointList; p; p = p->allNext) sums.push_back(p->checksum);
    for (uint32_t sum : sums) {
      Trig_ClearTouchedBits(1);
      Trig_TriggerChecksum(sum);
      Trig_RearmCommandPoints(1);
    }
    // Every rail node as the segment of a grind and of a lip trick: the walks
    // back along the rail, its trick objects and their gaps.
    skater->ResetTrickState();
    for (uint32_t i = 0; i < NumNodes; i++) {
      if (Trig_NodeType(i) != NODE_RAIL && Trig_NodeType(i) != NODE_RAIL2) continue;
      skater->mGrindNode = skater->mGrindRail = static_cast<int32_t>(i);
      skater->RailTrickOb(static_cast<int32_t>(i));
      skater->WalkRailNodes();
    }
    for (uint32_t i = 0; i < NumNodes; i++) {
      Trig_SendPulseToNode(i);
      SendVisible(i, 0);
      SendKillFromNode(i, 0);
      if (Trig_NodeType(i) == NODE_RESTART) {
        CurrentRestartNode = static_cast<uint16_t>(i);
        Trig_ExecuteRestart();
      }
    }
    TriggerSkater = nullptr;
    for (CBody** list :
         {&MechList, &BaddyList, &EnvironmentalObjectList, &BackgroundList, &PowerUpList, &SuspendedList})
      Init_DeleteUnprotected(list);
    // Lights and the particles the objects made.
    Bit_DeleteTransient();
    TrickOb_DeleteAll();
    Rail_DeleteAll();
    Trig_FreeCommandPoints();
  }
  Trig_Free();
  Spool_ClearAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = SetUpOnce();
  if (!ready || size == 0 || size > 65536) return 0;
  Exercise(std::vector<uint8_t>(data, data + size));

  // The bytes as nodes: N from the first byte, each node's start from a
  // byte pair (made even), the rest the node area, the terminator last.
  const uint32_t n = data[0] % 8 + 1;
  if (size < 1 + 2 * n) return 0;
  const uint32_t table = 12 + 4 * (n + 1);
  const uint32_t area = static_cast<uint32_t>(size - 1 - 2 * n);
  std::vector<uint8_t> file(table + ((area + 1) & ~1u) + 2, 0);
  std::memcpy(file.data(), "_TRG", 4);
  file[4] = 2;
  file[8] = static_cast<uint8_t>(n + 1);
  for (uint32_t i = 0; i < n; i++) {
    uint32_t at = uint32_t(data[1 + 2 * i] | data[2 + 2 * i] << 8) % (area + 1);
    at = table + (at & ~1u);
    std::memcpy(&file[12 + 4 * i], &at, 4);
  }
  std::memcpy(file.data() + table, data + 1 + 2 * n, area);
  const uint32_t last = static_cast<uint32_t>(file.size() - 2);
  std::memcpy(&file[12 + 4 * n], &last, 4);
  file[last] = 255;
  Exercise(file);
  return 0;
}
