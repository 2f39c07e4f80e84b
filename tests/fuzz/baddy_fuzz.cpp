// Runs an object whose script is the input for 200 frames, beside a second
// object node, a marker and a pulsed light that the script may reach. Every
// frame must end, and no script may read outside the node it runs from.
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/skater/mech.h"
#include "game/world/baddy.h"
#include "game/world/bit.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/D3dTimer.h"
#include "pc/fixmath.h"
#include "pc/platform/gamemem.h"
#include "tools/content/script_asm.h"
#include "tools/content/trg_writer.h"

namespace {

void NoBank(int) {}
SoundHandle NoEffect(int, int, int) { return 3; }
void NoVolume(SoundHandle, int, int) {}
void NoStop(SoundHandle) {}
void Nothing() {}
bool Loaded(int) { return true; }
int32_t NoVolumes(const CVector&, int32_t, int32_t) { return 0; }
void NoMusicVolume(int, int) {}
void NoMusic(const char*) {}
void NoPause(int) {}
const SoundCalls kSilent = {NoBank, NoBank,    NoEffect,      NoVolume, NoStop,  Nothing, Nothing,
                            Nothing, Loaded, NoVolumes, NoMusicVolume, NoMusic, NoPause, Nothing};

bool SetUpOnce() {
  if (!GameMem_Init() || Mem_SetUpTestArena() == nullptr) return false;
  Math_InitAtanTable();
  SFX_SetSoundCalls(&kSilent);
  return true;
}

// Objects beyond this stop the run: a script may pulse its own node every
// frame, and the copies would grow without end.
constexpr int32_t MAX_OBJECTS = 32;

int32_t CountAll() {
  int32_t n = 0;
  for (CBody* list : {BaddyList, EnvironmentalObjectList, PowerUpList, BackgroundList, SuspendedList})
    for (CBody* b = list; b; b = static_cast<CBody*>(b->mNext)) n++;
  return n;
}

void CheckBounds(CBody* list) {
  for (CBody* b = list; b; b = static_cast<CBody*>(b->mNext)) {
    auto* o = dynamic_cast<CBaddy*>(b);
    if (o == nullptr || o->mScriptBase == nullptr) continue;
    const uint16_t node = o->mNode;
    if (o->mScriptBase != TrigFileData || node >= NumNodes) __builtin_trap();
    // The extent the reader uses is a node's, and the counter stays inside it.
    bool ofSomeNode = false;
    for (uint32_t i = 0; i < NumNodes && !ofSomeNode; i++)
      ofSomeNode = o->mScriptLo == Trig_NodeOffset(i) && o->mScriptHi == Trig_NodeEnd(i);
    if (!ofSomeNode || o->mScriptPC < o->mScriptLo || o->mScriptPC > o->mScriptHi) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = SetUpOnce();
  if (!ready || size > 4096) return 0;
  trgw::File f;
  std::vector<uint8_t> record(6, 0);
  record.insert(record.end(), data, data + size);
  f.Add(trgw::ObjectNode(203, {2, 3}, {trgw::FLAG_ACTIVE, trgw::FLAG_CREATE_AT_START}, {10, -20, 30}, record));
  f.Add(trgw::ObjectNode(203, {0}, {trgw::FLAG_ACTIVE}, {0, 0, 0},
                         sasm::ObjectRecord(0, 0, 0, sasm::Script().Wait(2).Cmd(sasm::PULSE_LINKS, {1}))));
  f.Add(trgw::MarkerNode({0}, {5, 5, 5}));
  const uint16_t words[10] = {100, 20, 30, 8, 255, 200, 100, 50, 40, 30};
  f.Add(trgw::LightNode({0, -10, 0}, words, trgw::NODE_PULSED_LIGHT));
  const std::vector<uint8_t> bytes = f.Write();

  auto* block = static_cast<uint8_t*>(Mem_Alloc(static_cast<uint32_t>(bytes.size()), 0, 1));
  std::memcpy(block, bytes.data(), bytes.size());
  if (!Trig_Install(block, static_cast<uint32_t>(bytes.size()), "fuzz")) return 0;
  FrameStep = 256;
  ElapsedTicksScaled = 4096;
  auto* skater = new CVesk();  // links itself into MechList
  PlayerSkaters[0] = skater;
  Trig_Parse();
  for (int frame = 0; frame < 200 && CountAll() <= MAX_OBJECTS; frame++) {
    TickCounters.game += 2;
    GameFrameCount++;
    FrameStepWhole += 2;
    Ob_ProcessList(&BaddyList);
    Ob_ProcessSimpleList(&EnvironmentalObjectList);
    Bit_UpdateAll();
    Bit_PurgeDead();
    CheckBounds(BaddyList);
  }
  PlayerSkaters[0] = nullptr;
  for (CBody** list : {&MechList, &BaddyList, &EnvironmentalObjectList, &BackgroundList, &PowerUpList, &SuspendedList})
    Init_DeleteUnprotected(list);
  Bit_DeleteTransient();
  Trig_FreeCommandPoints();
  Trig_Free();
  Spool_ClearAll();
  return 0;
}
