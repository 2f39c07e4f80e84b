/*
 * Loads a level's node file, checks it, and turns its nodes into game objects, command points,
 * trick objects, lights and restarts. Nodes are addressed by number and their contents by byte
 * offset into one block, read through bounded cursors. Trig_Parse must follow a successful load,
 * since pulses look up the command points it creates. A touched checksum or a pulse runs a command
 * list in Trig_RunCommandList, and such a list can pulse further nodes, so depth and total work
 * are limited. Commands act for TriggerSkater, which may be null. Trig_RunAutoexec gives the
 * level's lists the chance to choose CurrentRestartNode, which Trig_ExecuteRestart then needs.
 */
#include "game/world/trig.h"
#include "game/world/campt.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/engine/anim.h"
#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/item.h"
#include "game/engine/m3d.h"
#include "game/engine/m3dinit.h"
#include "game/engine/mem.h"
#include "game/engine/obutils.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/frontend/front.h"
#include "game/frontend/message.h"
#include "game/skater/career.h"
#include "game/skater/cheats.h"
#include "game/skater/competition.h"
#include "game/skater/goals.h"
#include "game/skater/physics.h"
#include "game/skater/roster.h"
#include "game/skater/skaterdata.h"
#include "game/skater/skaterman.h"
#include "game/skater/skaterdata.h"
#include "game/skater/tag.h"
#include "game/skater/video.h"
#include "game/world/baddy.h"
#include "game/world/camera.h"
#include "game/world/effects.h"
#include "game/world/car.h"
#include "game/world/main.h"
#include "game/world/platform.h"
#include "game/world/powerup.h"
#include "game/world/rail.h"
#include "game/world/scenery.h"
#include "game/world/trickob.h"
#include "pc/debug.h"

// Owned by this module once installed and released in ForgetFile. Offsets elsewhere in the module
// count from its first byte.
uint8_t* TrigFileData = nullptr;
uint32_t TrigFileSize = 0;
// Counts the terminator node too, so loops over real nodes rely on its type matching none of their
// cases.
uint16_t NumNodes = 0;
char TrigLevelName[TRIG_LEVEL_NAME_SIZE] = "";

// Each record hangs in two chains: a bucket here for lookup by checksum, and CommandPointList,
// which is the one used for freeing.
TrigCommandPoint* CommandPointHash[TRIG_HASH_SIZE] = {};
TrigCommandPoint* CommandPointList = nullptr;
CVesk* TriggerSkater = nullptr;

char UseModelName[TRIG_MODEL_NAME_SIZE] = "";
// 255 stands for no region; command 142 stores it when the named region is not found.
int32_t UseModelRegion = 255;
const GapRow* TrigGapList = nullptr;

uint16_t CurrentRestartNode = TRIG_NO_NODE;
// These tables hold file offsets of restart names, not node numbers or pointers, so their entries
// mean nothing once the file is gone.
uint32_t RestartTable[TRIG_MAX_RESTARTS] = {};
int32_t RestartCount = 0;
uint32_t RestartMenu[TRIG_MAX_MENU_RESTARTS] = {};
int32_t RestartMenuCount = 0;
uint32_t HorseRestarts[TRIG_MAX_MENU_RESTARTS] = {};
int32_t HorseRestartCount = 0;
int32_t GHorseRestart = 0;

namespace {

// End of each node's extent: the next node's start, or the file's end.
std::vector<uint32_t> NodeEnds;
// The node starts in ascending order, for the extent of any offset.
std::vector<uint32_t> SortedStarts;

// The list of pulse triggers, 4-aligned like the file.
alignas(4) const uint8_t PulseList[4] = {3, 0, 0xFF, 0xFF};

// A cursor over bytes [pos, end) of a 4-aligned base. Every read checks the
// bound; a failed read marks the cursor bad and gives 0.
struct Cursor {
  const uint8_t* base = nullptr;
  uint32_t pos = 0;
  uint32_t end = 0;
  bool bad = false;

  // Comparing pos with end first keeps the subtraction from wrapping. The bad mark sticks, so a
  // caller can make a whole chain of reads and test it once at the end.
  bool Need(uint32_t n) {
    if (bad || base == nullptr || pos > end || end - pos < n) {
      bad = true;
      return false;
    }
    return true;
  }
  uint8_t U8() {
    if (!Need(1)) return 0;
    return base[pos++];
  }
  uint16_t U16() {
    if (!Need(2)) return 0;
    uint16_t v;
    std::memcpy(&v, base + pos, 2);
    pos += 2;
    return v;
  }
  // Leaves pos where it is, but a failed peek still marks the cursor bad.
  uint16_t PeekU16() {
    if (!Need(2)) return 0;
    uint16_t v;
    std::memcpy(&v, base + pos, 2);
    return v;
  }
  int32_t S32() {
    if (!Need(4)) return 0;
    int32_t v;
    std::memcpy(&v, base + pos, 4);
    pos += 4;
    return v;
  }
  // Rounds the offset up from the base, not the address: 13 becomes 16 and 16 stays. The base must
  // therefore be 4-aligned itself.
  void Align4() {
    const uint32_t p = (pos + 3) & ~3u;
    if (bad || p > end) {
      bad = true;
      return;
    }
    pos = p;
  }
  uint32_t U32Aligned() {
    Align4();
    return static_cast<uint32_t>(S32());
  }
  void Skip(uint32_t n) {
    if (Need(n)) pos += n;
  }
  // A NUL-terminated string and the pad byte to an even offset.
  const char* String() {
    if (bad) return nullptr;
    const uint32_t start = pos;
    while (pos < end && base[pos] != 0) pos++;
    if (pos >= end) {
      bad = true;
      return nullptr;
    }
    pos++;
    // A string "AB" at offset 10 has its NUL at 12, which leaves pos at 13; the pad byte moves it
    // to 14, where the next word can start.
    if (pos & 1) {
      if (pos >= end) {
        bad = true;
        return nullptr;
      }
      pos++;
    }
    return reinterpret_cast<const char*>(base + start);
  }
  void Links() {
    const uint16_t n = U16();
    Skip(2u * n);
  }
  // The test of bad is needed because a failed U8 gives 0, which would otherwise never match the
  // closing 255.
  void Flags() {
    while (!bad && U8() != 255) {
    }
  }
  // The file stores whole units and the game uses 12 fraction bits, so a stored 5 becomes 20480.
  // The caller has to test bad afterwards, as failed reads give zeros.
  CVector Position() {
    Align4();
    CVector v;
    // Shifted as bits: a bad file's huge values wrap instead of overflowing.
    v.x = static_cast<int32_t>(static_cast<uint32_t>(S32()) << 12);
    v.y = static_cast<int32_t>(static_cast<uint32_t>(S32()) << 12);
    v.z = static_cast<int32_t>(static_cast<uint32_t>(S32()) << 12);
    return v;
  }
};

bool ValidIndex(uint32_t node) { return TrigFileData != nullptr && node < NumNodes; }

// Has no check of its own: the node must be below NumNodes, and CheckFile must have found the
// offset table inside the file.
uint32_t RawNodeOffset(uint32_t node) {
  uint32_t v;
  std::memcpy(&v, TrigFileData + TRIG_HEADER_SIZE + 4 * node, 4);
  return v;
}

Cursor NodeCursor(uint32_t node) {
  Cursor c;
  if (!ValidIndex(node)) {
    c.bad = true;
    return c;
  }
  c.base = TrigFileData;
  c.pos = RawNodeOffset(node);
  c.end = NodeEnds[node];
  return c;
}

// End of the extent that holds an offset of the file.
uint32_t ExtentEndAt(uint32_t offset) {
  // upper_bound looks for a start strictly greater than the offset. With starts 100 and 140, both
  // 100 and 120 end at 140, while anything from the last start on ends at the file size.
  auto it = std::upper_bound(SortedStarts.begin(), SortedStarts.end(), offset);
  return it == SortedStarts.end() ? TrigFileSize : *it;
}

uint16_t NodeTypeRaw(uint32_t node) {
  Cursor c = NodeCursor(node);
  return c.U16();
}

// The cursor at the node's link list, by type; bad for types without one.
Cursor LinksCursor(uint32_t node, uint16_t type) {
  // The skipped bytes include the node's own type word: objects have two more words before their
  // links, pickups one, and the remaining types none.
  Cursor c = NodeCursor(node);
  switch (type) {
    case NODE_OBJECT:
    case NODE_SEED: c.Skip(6); break;
    case NODE_PICKUP: c.Skip(4); break;
    case NODE_PULSE:
    case NODE_MARKER:
    case NODE_COMMANDPOINT:
    case NODE_RESTART:
    case NODE_PULSE2:
    case NODE_RAIL:
    case NODE_RAIL2:
    case NODE_TRICKOB:
    case NODE_CAMERAPOINT:
    case NODE_GOALOB:
    case NODE_MARKER2:
    case NODE_MARKER3: c.Skip(2); break;
    default: c.bad = true; break;
  }
  return c;
}

// The cursor at the node's position, by type; bad for types without one.
Cursor PositionCursor(uint32_t node, uint16_t type) {
  Cursor c;
  switch (type) {
    case NODE_OBJECT:
    case NODE_SEED:
      c = LinksCursor(node, type);
      c.Links();
      c.Flags();
      break;
    case NODE_MARKER:
    case NODE_RESTART:
    case NODE_RAIL:
    case NODE_RAIL2:
    case NODE_CAMERAPOINT:
    case NODE_MARKER2:
    case NODE_MARKER3:
    case NODE_PICKUP:
      c = LinksCursor(node, type);
      c.Links();
      break;
    case NODE_LIGHT:
    case NODE_PULSEDLIGHT:
      c = NodeCursor(node);
      c.Skip(2);
      break;
    default: c.bad = true; break;
  }
  c.Align4();
  return c;
}

// The checksum behind the link list of types 2, 6, 9, 12 and 14.
bool NodeChecksum(uint32_t node, uint32_t& checksum, uint32_t* behind = nullptr) {
  // On success behind receives the offset just past the checksum, which is where the command list
  // of a command point or trick object begins. On failure checksum may have been set to 0, so
  // callers go by the result.
  const int32_t type = Trig_NodeType(node);
  if (type != NODE_PULSE && type != NODE_PULSE2 && type != NODE_COMMANDPOINT && type != NODE_TRICKOB &&
      type != NODE_GOALOB)
    return false;
  Cursor c = LinksCursor(node, static_cast<uint16_t>(type));
  c.Links();
  checksum = c.U32Aligned();
  if (behind) *behind = c.pos;
  return !c.bad;
}

// Restart node parts: name, angles, command list.
bool RestartCursor(uint32_t node, Cursor& c) {
  // Steps over 12 bytes of position and 6 of angles, leaving the cursor on the name; the command
  // list follows the name and its padding.
  if (Trig_NodeType(node) != NODE_RESTART) return false;
  c = PositionCursor(node, NODE_RESTART);
  c.Skip(12 + 6);
  return !c.bad;
}

bool IsCommand(uint16_t w);

// Walks a command list to its end word inside [pos, end).
bool ListFits(uint32_t pos, uint32_t end) {
  for (;;) {
    Cursor c{TrigFileData, pos, end};
    const uint16_t w = c.PeekU16();
    if (c.bad) return false;
    if (w == TRIG_END_WORD) return true;
    // A word that is no command is read as one word, as the interpreter does.
    const uint32_t next = IsCommand(w) ? SkipCommandIn(TrigFileData, pos, end) : pos + 2;
    // Demanding progress at each step guarantees that the walk ends, either at an end word or at
    // the bound.
    if (next == 0 || next <= pos) return false;
    pos = next;
  }
}

// Whether a node of a known type lies whole inside its extent.
bool NodeFits(uint32_t node) {
  // Applied once at load so that later code can read a node's fixed parts without meeting its end.
  // Types it does not know pass, because nothing is known of their layout.
  Cursor c = NodeCursor(node);
  const uint16_t type = c.U16();
  if (c.bad) return false;
  switch (type) {
    case NODE_OBJECT:
    case NODE_SEED:
    case NODE_MARKER:
    case NODE_CAMERAPOINT:
    case NODE_MARKER2:
    case NODE_MARKER3: {
      Cursor p = PositionCursor(node, type);
      p.Skip(12);
      return !p.bad;
    }
    case NODE_PICKUP: {
      Cursor p = PositionCursor(node, type);
      p.Skip(12 + 6);
      // These 6 bytes are the three words that Trig_CreateObject reads behind a pickup's position.
      return !p.bad;
    }
    case NODE_RAIL:
    case NODE_RAIL2: {
      // The flags word is the fourth behind the position on the levels
      // whose rails carry three more words.
      Cursor p = PositionCursor(node, type);
      // LevelIndex must already name the level being loaded, or rail nodes are measured with the
      // wrong size.
      p.Skip(12 + ((LevelIndex >= 10 && LevelIndex <= 12) ? 8 : 2));
      return !p.bad;
    }
    case NODE_LIGHT:
    case NODE_PULSEDLIGHT: {
      Cursor p = PositionCursor(node, type);
      p.Skip(12 + 20);
      return !p.bad;
    }
    case NODE_PULSE:
    case NODE_PULSE2: {
      uint32_t sum;
      return NodeChecksum(node, sum);
    }
    case NODE_AUTOEXEC:
    case NODE_AUTOEXEC2P: return ListFits(c.pos, c.end);
    case NODE_COMMANDPOINT:
    case NODE_TRICKOB:
    case NODE_GOALOB: {
      uint32_t sum, behind;
      return NodeChecksum(node, sum, &behind) && ListFits(behind, NodeEnds[node]);
    }
    case NODE_RESTART: {
      Cursor r;
      if (!RestartCursor(node, r)) return false;
      r.String();
      return !r.bad && ListFits(r.pos, r.end);
    }
    default: return true;
  }
}

// Clears the count and the extent tables along with the block, so ValidIndex refuses every node
// from here on.
void ForgetFile() {
  if (TrigFileData) Mem_Free(TrigFileData);
  TrigFileData = nullptr;
  TrigFileSize = 0;
  NumNodes = 0;
  NodeEnds.clear();
  SortedStarts.clear();
}

uint32_t LE32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The file's checks; a failing one is reported and refuses the file.
bool CheckFile() {
  // The steps build on each other: the table must fit before offsets are read, starts must be
  // sorted before extents exist, and extents must exist before a node can be measured.
  const char* name = TrigLevelName;
  const uint8_t* d = TrigFileData;
  const uint32_t size = TrigFileSize;
  if (size < TRIG_HEADER_SIZE || std::memcmp(d, "_TRG", 4) != 0) {
    ZV_ASSERT(0, " %s.trg Not a _TRG file", name);
    return false;
  }
  const uint32_t version = LE32(d + 4);
  if ((version & 0xFFFF) != TRIG_VERSION) {
    ZV_ASSERT(0, "Wrong trigger file version. %s.trg", name);
    return false;
  }
  // The low half of the version has matched by now, so this refuses a file whose upper half is not
  // zero.
  if (version >= 65536) {
    ZV_ASSERT(0, "Not a Skate trigger file, %s.trg", name);
    return false;
  }
  const uint32_t count = uint32_t(d[8]) | uint32_t(d[9]) << 8;
  const uint32_t table = TRIG_HEADER_SIZE + 4 * count;
  if (count < 1 || table > size) {
    ZV_ASSERT(0, "Bad node table in %s.trg", name);
    return false;
  }
  NumNodes = static_cast<uint16_t>(count);
  SortedStarts.resize(count);
  for (uint32_t i = 0; i < count; i++) {
    const uint32_t off = RawNodeOffset(i);
    // Nodes begin with a type word, so a start must be even, lie behind the table, and leave room
    // for two bytes.
    if ((off & 1) || off < table || off > size - 2) {
      ZV_ASSERT(0, "Bad node offset %u in %s.trg", i, name);
      return false;
    }
    SortedStarts[i] = off;
  }
  std::sort(SortedStarts.begin(), SortedStarts.end());
  // Nodes that share a start would give an empty extent if the duplicates stayed.
  SortedStarts.erase(std::unique(SortedStarts.begin(), SortedStarts.end()), SortedStarts.end());
  // The terminator: type 255, starting after every other node.
  const uint32_t last = RawNodeOffset(count - 1);
  uint16_t lastType;
  std::memcpy(&lastType, d + last, 2);
  bool alone = true;
  for (uint32_t i = 0; i + 1 < count; i++) alone = alone && RawNodeOffset(i) < last;
  if (lastType != NODE_TERMINATOR || !alone) {
    ZV_ASSERT(0, "Trig file %s.trg is missing a terminator node", name);
    return false;
  }
  // Keeps the terminator's type word, rounded up to 4, and drops whatever follows: a terminator at
  // 1000 gives a size of 1004.
  const uint32_t shrunk = (last + 2 + 3) & ~3u;
  if (shrunk < size) {
    Mem_ShrinkAlloc(TrigFileData, shrunk);
    TrigFileSize = shrunk;
  }
  NodeEnds.resize(count);
  // Has to come after the shrink, because ExtentEndAt falls back on TrigFileSize for the last
  // node.
  for (uint32_t i = 0; i < count; i++) NodeEnds[i] = ExtentEndAt(RawNodeOffset(i));
  for (uint32_t i = 0; i + 1 < count; i++) {
    if (!NodeFits(i)) {
      ZV_ASSERT(0, "Node %u of %s.trg runs past its end", i, name);
      return false;
    }
  }
  return true;
}

// Accepts 1 to 8 characters without path or drive marks, so a name from a level file cannot lead
// outside the normal model folder.
bool ModelNameIsPlain(const char* name) {
  if (name == nullptr || name[0] == 0) return false;
  const size_t n = std::strlen(name);
  if (n > 8) return false;
  if (std::strstr(name, "..") != nullptr) return false;
  for (size_t i = 0; i < n; i++)
    if (name[i] == '\\' || name[i] == '/' || name[i] == ':') return false;
  return true;
}

// Player index 0 gives bit 1 and index 1 gives bit 2. With no skater the first player's bit is
// used.
uint8_t PlayerBitOf(const CVesk* skater) {
  return static_cast<uint8_t>(skater ? (skater->mPlayerIndex & 1) + 1 : 1);
}

// The career record of the player's skater for the level being played:
// its per-level progress byte and goal word (none outside the career levels).
SkaterProgress* PlayerProgress(uint8_t player) {
  // LevelIndex later indexes the per-level arrays of the returned record, so this range check
  // covers those reads and writes as well.
  if (LevelIndex < 0 || LevelIndex >= CAREER_LEVELS) return nullptr;
  const CVesk* s = TriggerSkater;
  return Career_GetSkaterProgress(s ? s->mSkaterIndex : Get_Selected_Skater(player));
}

// The interpreter's nesting, bounded so that a point pulsing itself (or a
// cycle of points) without a pulse limit ends.
int32_t ListDepth = 0;
constexpr int32_t MAX_LIST_DEPTH = 16;
// Depth alone does not end a point whose links name it many times: eight
// links nest 8^16 runs. One trigger may run this many lists and pulses in all.
constexpr int32_t MAX_LIST_WORK = 4096;
// Refilled when a list starts at depth 0, so the allowance is shared by everything that one
// trigger sets off.
int32_t ListWorkLeft = MAX_LIST_WORK;
bool ListWorkReported = false;

// False once the current outermost list has spent its work.
bool SpendListWork() {
  if (ListWorkLeft > 0) {
    ListWorkLeft--;
    return true;
  }
  if (!ListWorkReported) ZV_ASSERT(0, "Command lists pulse each other without end");
  ListWorkReported = true;
  return false;
}

}  // namespace

// ---- Load and free ----

bool Trig_Install(uint8_t* block, uint32_t size, const char* levelName) {
  // Takes ownership of the block: it is freed here if a check fails, and by Trig_Free otherwise.
  // The level name is copied before checking because the reports print it.
  if (TrigFileData != nullptr) {
    ZV_ASSERT(0, "Old Trig file not deleted?");
    Trig_Free();
  }
  std::snprintf(TrigLevelName, sizeof TrigLevelName, "%s", levelName ? levelName : "");
  if (block == nullptr) return false;
  TrigFileData = block;
  TrigFileSize = size;
  if (!CheckFile()) {
    ForgetFile();
    return false;
  }
  return true;
}

// A file that cannot be opened still drops the old level's data, so a failed load doesn't leave
// the previous nodes in use.
bool Trig_Load(const char* levelName) {
  char file[FILEIO_NAME_SIZE + 8];
  std::snprintf(file, sizeof file, "%s.trg", levelName ? levelName : "");
  int32_t size = 0;
  auto* block = static_cast<uint8_t*>(FileIO_OpenLoad(file, 0, &size));
  if (block == nullptr) {
    if (TrigFileData != nullptr) {
      ZV_ASSERT(0, "Old Trig file not deleted?");
      Trig_Free();
    }
    std::snprintf(TrigLevelName, sizeof TrigLevelName, "%s", levelName ? levelName : "");
    return false;
  }
  return Trig_Install(block, static_cast<uint32_t>(size), levelName);
}

// The restart counts go with the file because their tables hold offsets into it. Command points
// are not touched here; Trig_FreeCommandPoints releases those.
void Trig_Free() {
  ForgetFile();
  RestartMenuCount = 0;
  HorseRestartCount = 0;
  RestartCount = 0;
  CurrentRestartNode = TRIG_NO_NODE;
}

// ---- The checked accessor ----

const uint8_t* Trig_Bytes(uint32_t offset, uint32_t length) {
  // Subtracting only after the offset is known to lie inside the file avoids wrapping for huge
  // lengths. A length of 0 at the very end still gives a pointer, one past the last byte.
  if (TrigFileData == nullptr || offset > TrigFileSize || TrigFileSize - offset < length) return nullptr;
  return TrigFileData + offset;
}

// 0 can serve as "no such node" because offset 0 is the file header, where CheckFile allows no
// node to start.
uint32_t Trig_NodeOffset(uint32_t node) { return ValidIndex(node) ? RawNodeOffset(node) : 0; }
uint32_t Trig_NodeEnd(uint32_t node) { return ValidIndex(node) ? NodeEnds[node] : 0; }
int32_t Trig_NodeType(uint32_t node) { return ValidIndex(node) ? NodeTypeRaw(node) : -1; }

// ---- Node access ----

uint32_t Trig_GetLinksPointer(uint32_t node) {
  if (!ValidIndex(node)) {
    ZV_ASSERT(0, "Bad node sent to Trig_GetLinksPointer");
    return 0;
  }
  Cursor c = LinksCursor(node, NodeTypeRaw(node));
  if (c.bad) {
    ZV_ASSERT(0, "Unrecognized node type in\n Trig_GetLinksPointer");
    return 0;
  }
  return c.pos;
}

// Returns the offset just behind the position, where type-specific words follow, or 0 on failure.
// The position is read into a local first, so out keeps its old value when the read fails.
uint32_t Trig_GetPosition(CVector& out, uint32_t node) {
  if (!ValidIndex(node)) {
    ZV_ASSERT(0, "Bad node sent to Trig_GetPosition");
    return 0;
  }
  Cursor c = PositionCursor(node, NodeTypeRaw(node));
  if (c.bad) {
    ZV_ASSERT(0, "Unrecognized node type in\n Trig_GetPosition");
    return 0;
  }
  const CVector v = c.Position();
  if (c.bad) return 0;
  out = v;
  return c.pos;
}

// An offset of 0 counts as an empty list, so the result of a failed Trig_GetLinksPointer can be
// passed straight in.
uint16_t Trig_LinkCount(uint32_t links) {
  const uint8_t* p = links ? Trig_Bytes(links, 2) : nullptr;
  if (p == nullptr) return 0;
  const uint16_t n = uint16_t(p[0] | p[1] << 8);
  // A list whose links leave the file has none that can be read.
  return Trig_Bytes(links + 2, 2u * n) ? n : 0;
}

// Checks k against the count again on each call, and gives TRIG_NO_NODE for an entry that is out
// of range.
uint16_t Trig_Link(uint32_t links, uint32_t k) {
  if (k >= Trig_LinkCount(links)) return TRIG_NO_NODE;
  const uint8_t* p = Trig_Bytes(links + 2 + 2 * k, 2);
  return p ? uint16_t(p[0] | p[1] << 8) : TRIG_NO_NODE;
}

// The flags are bytes closed by 255. That byte ends the search before the comparison, so 255
// cannot be looked up as a flag.
int32_t Trig_HasFlag(uint8_t flag, uint32_t flags) {
  for (uint32_t at = flags;; at++) {
    const uint8_t* p = Trig_Bytes(at, 1);
    if (p == nullptr || *p > 254) return 0;
    if (*p == flag) return 1;
  }
}

uint32_t Trig_SkipFlags(uint32_t flags) {
  for (uint32_t at = flags;; at++) {
    const uint8_t* p = Trig_Bytes(at, 1);
    if (p == nullptr) return 0;
    if (*p == 255) return at + 1;
  }
}

uint32_t Trig_SkipString(uint32_t string) {
  Cursor c{TrigFileData, string, ExtentEndAt(string)};
  c.String();
  return c.bad ? 0 : c.pos;
}

const char* Trig_String(uint32_t offset) {
  if (offset == 0) return nullptr;
  Cursor c{TrigFileData, offset, TrigFileSize};
  const char* s = c.String();
  // The pad byte of the last string may be missing at the file's end.
  if (s == nullptr && offset < TrigFileSize) {
    const void* nul = std::memchr(TrigFileData + offset, 0, TrigFileSize - offset);
    if (nul) return reinterpret_cast<const char*>(TrigFileData + offset);
  }
  return s;
}

uint32_t Trig_RestartName(uint32_t node) {
  Cursor c;
  return RestartCursor(node, c) ? c.pos : 0;
}

// For a restart node the three angles are written even when the read fails, as zeros; for other
// nodes out is left alone.
bool Trig_RestartAngles(uint32_t node, CSVector& out) {
  Cursor c;
  if (Trig_NodeType(node) != NODE_RESTART) return false;
  c = PositionCursor(node, NODE_RESTART);
  c.Skip(12);
  out.x = static_cast<int16_t>(c.U16());
  out.y = static_cast<int16_t>(c.U16());
  out.z = static_cast<int16_t>(c.U16());
  return !c.bad;
}

uint32_t Trig_RestartCommands(uint32_t node) {
  Cursor c;
  if (!RestartCursor(node, c)) return 0;
  c.String();
  return c.bad ? 0 : c.pos;
}

// Compares name offsets, not text, so it expects a value taken from one of the restart tables of
// the file now loaded.
uint16_t Trig_RestartNodeOfName(uint32_t nameOffset) {
  for (uint32_t i = 0; i < NumNodes; i++)
    if (Trig_NodeType(i) == NODE_RESTART && Trig_RestartName(i) == nameOffset) return static_cast<uint16_t>(i);
  return TRIG_NO_NODE;
}

// ---- Command points ----

TrigCommandPoint* Trig_AddCommandPoint(uint32_t checksum, uint16_t node, uint32_t list) {
  // Heap 0, zero-filled and aligned for the record's links.
  auto* p = static_cast<TrigCommandPoint*>(Mem_NewObject(sizeof(TrigCommandPoint)));
  p->list = list;
  p->node = node;
  p->checksum = checksum;
  // The mask picks a bucket from the checksum's low bits, which works only while TRIG_HASH_SIZE is
  // a power of two. New records go to the front of both chains, and equal checksums are kept side
  // by side.
  TrigCommandPoint*& bucket = CommandPointHash[checksum & (TRIG_HASH_SIZE - 1)];
  p->hashNext = bucket;
  bucket = p;
  p->allNext = CommandPointList;
  CommandPointList = p;
  return p;
}

void Trig_FreeCommandPoints() {
  // The buckets point at the same records as the list, so they are emptied without freeing; each
  // record is then deleted once through allNext.
  for (TrigCommandPoint*& b : CommandPointHash) b = nullptr;
  TrigCommandPoint* p = CommandPointList;
  while (p) {
    TrigCommandPoint* next = p->allNext;
    Mem_DeleteObject(p);
    p = next;
  }
  CommandPointList = nullptr;
}

TrigCommandPoint* Trig_FindCommandPoint(uint32_t node) {
  // Pulse nodes have records in the list as well, but this test hides them. Their lists therefore
  // run without a point, and so without a pulse limit.
  if (node == TRIG_NO_NODE || Trig_NodeType(node) != NODE_COMMANDPOINT) return nullptr;
  for (TrigCommandPoint* p = CommandPointList; p; p = p->allNext)
    if (p->node == node) return p;
  return nullptr;
}

void Trig_ClearTouchedBits(uint8_t playerBits) {
  for (TrigCommandPoint* p = CommandPointList; p; p = p->allNext) p->touched &= uint8_t(~playerBits);
}

// Works together with Trig_ClearTouchedBits: clear, let contacts set touched, then call this. A
// skater who stays on a trigger keeps his done bit and does not fire it again; once a round passes
// without contact the bit clears, and the next touch fires. Pass one player's bit at a time, since
// with both bits a touch by either player holds both back.
void Trig_RearmCommandPoints(uint8_t playerBits) {
  for (TrigCommandPoint* p = CommandPointList; p; p = p->allNext)
    if ((p->done & playerBits) && !(p->touched & playerBits)) p->done &= uint8_t(~playerBits);
}

uint8_t Trig_PlayerBit(const CVesk* skater) { return PlayerBitOf(skater); }

// Runs the first point with this checksum that the player has not yet used. With two such points,
// a second touch while the first is still done runs the second.
TrigCommandPoint* Trig_TriggerChecksum(uint32_t checksum) {
  const uint8_t bit = PlayerBitOf(TriggerSkater);
  for (TrigCommandPoint* p = CommandPointHash[checksum & (TRIG_HASH_SIZE - 1)]; p; p = p->hashNext) {
    if (p->checksum != checksum) continue;
    p->touched |= bit;
    if (!(p->done & bit)) {
      // Set before the list runs, so a command that triggers the same checksum again doesn't enter
      // this point a second time.
      p->done |= bit;
      Trig_RunCommandList(p->list, p->node, 0);
      return p;
    }
  }
  return nullptr;
}

// ---- Objects made from nodes ----

namespace {

template <class F>
void ForObjectsOfNode(CBody* list, uint16_t node, F f) {
  for (CBody* o = list; o;) {
    // Read before f runs, because f may suspend or kill the object and so change its links.
    CBody* next = static_cast<CBody*>(o->mNext);
    if (o->mNode == node) f(o);
    o = next;
  }
}

}  // namespace

// Returns null when nothing could be made. Unlike most pulse targets, a node can be sent here
// repeatedly, and each call makes another object.
CBody* Trig_CreateObject(uint32_t node) {
  if (!ValidIndex(node)) {
    ZV_ASSERT(0, "Bad node sent to Trig_CreateObject");
    return nullptr;
  }
  // Objects that pulse their links when they die can multiply without end;
  // creation stops short of the heap everything else must get from.
  if (Mem_GetFreeBytes(1) < TRIG_OBJECT_HEAP_RESERVE) {
    ZV_ASSERT(0, "Too many objects: no object made for node %d", node);
    return nullptr;
  }
  const uint16_t type = NodeTypeRaw(node);
  CBody* made = nullptr;
  CBody** list = nullptr;
  bool active = true, clearBit = false;
  if (type == NODE_PICKUP) {
    CVector pos{};
    const uint32_t behind = Trig_GetPosition(pos, node);
    const uint8_t* w = behind ? Trig_Bytes(behind, 6) : nullptr;
    if (w == nullptr || CamNoProbeFlag) return nullptr;
    Cursor c = NodeCursor(node);
    c.Skip(2);
    const int32_t kind = c.U16() & 0xFF;
    // Three words follow a pickup's position: Trig_Parse tests the first, a zero in the second
    // makes the pickup fall, and the third is passed on to PowerUp_Create.
    const int32_t flags = (w[2] | w[3] << 8) == 0 ? POWERUP_FALLS : 0;
    CPowerUp* p = PowerUp_Create(kind, pos, flags, w[4] | w[5] << 8, static_cast<int32_t>(node));
    if (p == nullptr) return nullptr;
    if (Trig_LinkCount(Trig_GetLinksPointer(node)) != 0) p->SetLink(static_cast<int32_t>(node));
    return p;
  } else if (type == NODE_OBJECT || type == NODE_SEED) {
    Cursor c = NodeCursor(node);
    c.Skip(2);
    const int16_t objectType = static_cast<int16_t>(c.U16());
    // Finds the flags behind the links. For a node at 100 with 3 links, c.pos is 104, the link
    // list starts at 106, and the flags start at 106 + 2 + 6 = 114.
    const uint32_t flags = c.pos + 2 + 2 + 2u * Trig_LinkCount(c.pos + 2);
    active = Trig_HasFlag(TRIGFLAG_ACTIVE, flags) != 0;
    clearBit = Trig_HasFlag(TRIGFLAG_CLEARBIT, flags) != 0;
    CVector pos{};
    Trig_GetPosition(pos, node);
    if (objectType == 203) {
      made = new CScriptOnlyBaddy(0, static_cast<uint16_t>(node));
      list = &BaddyList;
    } else if (objectType >= 213 && objectType <= 220) {
      made = new CCar(0, static_cast<uint16_t>(node), objectType);
      list = &BaddyList;
    } else if (objectType == 402) {
      made = new CPlatform(0, static_cast<uint16_t>(node));
      list = &EnvironmentalObjectList;
    } else {
      ZV_ASSERT(0, "Bad object type in Trig_CreateObject");
      return nullptr;
    }
  } else {
    ZV_ASSERT(0, "Bad node type sent to Trig_CreateObject");
    return nullptr;
  }
  made->mNode = static_cast<uint16_t>(node);
  if (clearBit) made->mFlags &= uint16_t(~2u);
  if (type == NODE_SEED) made->mFlags |= 4;
  // An object without the active flag is built first and suspended straight away;
  // Trig_ActivateObjectsOfNode finds it again by mNode, which is why mNode is set above.
  if (!active) {
    const bool known = list == &BaddyList || list == &EnvironmentalObjectList || list == &PowerUpList;
    ZV_ASSERT(known, "NewObject not in baddy,env obj or powerup list");
    if (known) Ob_Suspend(made, list);
  }
  return made;
}

// ---- Pulses, signals, kills ----

void Trig_SendPulseToNode(uint32_t node) {
  if (!ValidIndex(node)) {
    ZV_ASSERT(0, "Bad node sent to Trig_SendPulseToNode");
    return;
  }
  // Pulses from inside a list are charged to its allowance. At depth 0 the counter may still hold
  // what an earlier trigger left over, so a pulse from outside is not charged.
  if (ListDepth > 0 && !SpendListWork()) return;
  switch (NodeTypeRaw(node)) {
    case NODE_OBJECT:
    case NODE_SEED:
    case NODE_PICKUP: Trig_CreateObject(node); break;
    case NODE_COMMANDPOINT: {
      TrigCommandPoint* p = Trig_FindCommandPoint(node);
      if (p == nullptr) {
        ZV_ASSERT(0, "Sent pulse to command point node before command point was created");
        return;
      }
      // Counted before the list runs, so an IfPulseCount of 1 holds during the first pulse.
      p->pulseCount++;
      Trig_RunCommandList(p->list, static_cast<uint16_t>(node), 0);
      break;
    }
    case NODE_RAIL:
    case NODE_RAIL2: Rail_SetLinkFlag(static_cast<int32_t>(node)); break;
    case NODE_TRICKOB:
    case NODE_GOALOB: TrickOb_OnTrick(static_cast<int32_t>(node)); break;
    case NODE_PULSEDLIGHT: Light_CreateFromNode(static_cast<uint16_t>(node)); break;
    default: break;
  }
}

void Trig_SendPulseToLinks(uint32_t links) {
  const uint16_t n = Trig_LinkCount(links);
  for (uint16_t k = 0; k < n; k++) Trig_SendPulseToNode(Trig_Link(links, k));
}

// Sets a bit in the frame flags of the node's objects and leaves any response to the objects
// themselves.
void Trig_SignalObjectsOfNode(CBody* list, uint16_t node) {
  ForObjectsOfNode(list, node, [](CBody* o) { o->mFrameFlags |= 1; });
}

void Trig_SendSignal(uint32_t links) {
  const uint16_t n = Trig_LinkCount(links);
  if (n == 0) ZV_ASSERT(0, "Node sending a signal is not linked\n to anything");
  for (uint16_t k = 0; k < n; k++) {
    const uint16_t to = Trig_Link(links, k);
    const int32_t type = Trig_NodeType(to);
    if (type != NODE_OBJECT && type != NODE_SEED) continue;
    Trig_SignalObjectsOfNode(BaddyList, to);
    Trig_SignalObjectsOfNode(EnvironmentalObjectList, to);
  }
}

void Trig_SuspendObjectsOfNode(CBody** list, uint16_t node) {
  // Takes the address of the list head, since suspending the first object has to change the head.
  ForObjectsOfNode(*list, node, [list](CBody* o) { Ob_Suspend(o, list); });
}

void Trig_ActivateObjectsOfNode(uint16_t node) {
  ForObjectsOfNode(SuspendedList, node, [](CBody* o) { Ob_Unsuspend(o); });
}

// The kinds equal the command words: 4 activates, 5 suspends. Suspending needs the list an object
// is on, so both lists are tried; activating searches the one list of suspended objects.
void Trig_SendSuspendActivate(uint32_t links, int32_t kind) {
  if (kind != 4 && kind != 5) {
    ZV_ASSERT(0, "Bad signaltype");
    return;
  }
  const uint16_t n = Trig_LinkCount(links);
  if (n == 0) ZV_ASSERT(0, "Node sending an activate or\n suspen is not linked\n to anything");
  for (uint16_t k = 0; k < n; k++) {
    const uint16_t to = Trig_Link(links, k);
    const int32_t type = Trig_NodeType(to);
    if (type != NODE_OBJECT && type != NODE_SEED) continue;
    if (kind == 5) {
      Trig_SuspendObjectsOfNode(&BaddyList, to);
      Trig_SuspendObjectsOfNode(&EnvironmentalObjectList, to);
    } else {
      Trig_ActivateObjectsOfNode(to);
    }
  }
}

// Mode 0 kills outright. Any other mode deals a hit worth the object's whole health, so its own
// hit handling runs; an object that is not a CBaddy has no health to read and gets 0.
void Trig_KillObjectsOfNode(uint16_t node, CBody** list, int32_t mode) {
  ForObjectsOfNode(*list, node, [mode](CBody* o) {
    if (mode == 0) {
      o->Kill();
    } else {
      const auto* b = dynamic_cast<const CBaddy*>(o);
      o->Hit(b ? b->mHealth : 0, &ZeroVector, nullptr);
    }
  });
}

// What a kill means depends on the linked type: objects die or are hit, lights go off, rails lose
// their link flag, and an item named by a pulse node is shattered in mode 1 or hidden in mode 0.
void SendKillFromNode(uint32_t node, int32_t mode) {
  if (!ValidIndex(node)) {
    ZV_ASSERT(0, "Bad node sent to SendKillFromNode");
    return;
  }
  const uint32_t links = Trig_GetLinksPointer(node);
  const uint16_t n = Trig_LinkCount(links);
  for (uint16_t k = 0; k < n; k++) {
    const uint16_t to = Trig_Link(links, k);
    switch (Trig_NodeType(to)) {
      case NODE_OBJECT: {
        // Kickable props answer with a knock instead.
        bool reacted = false;
        ForObjectsOfNode(EnvironmentalObjectList, to, [&reacted](CBody* o) {
          auto* p = dynamic_cast<CPlatform*>(o);
          if (p == nullptr || !(p->mScriptFlags & PLATFORM_KICKABLE)) return;
          reacted = true;
          p->mItemFlags |= 0x20;
          // A prop already knocked still counts as having reacted, so it is neither bounced again
          // nor killed below.
          if (p->mScriptFlags & PLATFORM_KNOCKED) return;
          p->PulseNodeLinks();
          Platform_Bounce(p, TriggerSkater, TriggerSkater ? TriggerSkater->mVel : ZeroVector);
        });
        if (reacted) break;
        Trig_KillObjectsOfNode(to, &BaddyList, mode);
        Trig_KillObjectsOfNode(to, &EnvironmentalObjectList, mode);
        break;
      }
      case NODE_LIGHT:
      case NODE_PULSEDLIGHT:
        if (CLight* light = Light_FindOfNode(to)) light->Off();
        break;
      case NODE_PULSE:
      case NODE_PULSE2: {
        uint32_t sum;
        // The checksum of a linked pulse node names the scenery item to act on.
        if (!NodeChecksum(to, sum)) break;
        if (mode == 1) {
          Exp_ShatterEnvItemByNode(sum, EXP_SHATTER_WHOLE);
        } else if (CItem* item = Spool_FindItemByChecksum(sum)) {
          item->mItemFlags |= ITEM_HIDDEN_VIEW0 | ITEM_HIDDEN_VIEW1;
        }
        break;
      }
      case NODE_RAIL:
      case NODE_RAIL2: Rail_ClearLinkFlag(to); break;
      default: break;
    }
  }
}

void SendVisible(uint32_t node, int32_t visible) {
  if (!ValidIndex(node)) {
    ZV_ASSERT(0, "Bad node sent to SendVisible");
    return;
  }
  // With one player, or with no trigger skater, both views change. With two, the skater at the
  // head of MechList changes the VIEW1 bit and the other the VIEW0 bit.
  uint16_t bits = ITEM_HIDDEN_VIEW0 | ITEM_HIDDEN_VIEW1;
  if (PlayerCount == 2 && TriggerSkater != nullptr)
    bits = (TriggerSkater == static_cast<CBody*>(MechList)) ? ITEM_HIDDEN_VIEW1 : ITEM_HIDDEN_VIEW0;
  auto apply = [bits, visible](CItem* item) {
    if (visible) item->mItemFlags &= uint16_t(~bits);
    else item->mItemFlags |= bits;
  };
  const uint32_t links = Trig_GetLinksPointer(node);
  const uint16_t n = Trig_LinkCount(links);
  for (uint16_t k = 0; k < n; k++) {
    const uint16_t to = Trig_Link(links, k);
    const int32_t type = Trig_NodeType(to);
    if (type == NODE_PICKUP) {
      ForObjectsOfNode(PowerUpList, to, apply);
    } else if (type == NODE_PULSE || type == NODE_PULSE2 || type == NODE_TRICKOB || type == NODE_GOALOB) {
      uint32_t sum;
      if (!NodeChecksum(to, sum)) continue;
      if (CItem* item = Spool_FindItemByChecksum(sum)) apply(item);
    } else {
      ZV_ASSERT(0, "SendVisible to non-crate");
    }
  }
}

// ---- The level parse ----

void Trig_Parse() {
  if (TrigFileData == nullptr) {
    ZV_ASSERT(0, "No trigger file to parse");
    return;
  }
  if (!CustomParkActive) Main_SetReplayMoneyMask();
  Trig_SetupRestartMenu();
  for (uint32_t i = 0; i < NumNodes; i++) {
    switch (NodeTypeRaw(i)) {
      case NODE_SEED: ZV_ASSERT(0, "TRYING TO SEED?"); break;
      case NODE_OBJECT: {
        const uint32_t links = Trig_GetLinksPointer(i);
        const uint32_t flags = links + 2 + 2u * Trig_LinkCount(links);
        // Objects without the create flag are not made now; a pulse to their node can make them
        // later.
        if (Trig_HasFlag(TRIGFLAG_CREATE, flags)) Trig_CreateObject(i);
        break;
      }
      case NODE_PICKUP: {
        CVector pos{};
        const uint32_t behind = Trig_GetPosition(pos, i);
        const uint8_t* w = behind ? Trig_Bytes(behind, 2) : nullptr;
        if (w && (w[0] | w[1] << 8) == 1) Trig_CreateObject(i);
        break;
      }
      case NODE_COMMANDPOINT: {
        uint32_t sum, list;
        if (NodeChecksum(i, sum, &list)) Trig_AddCommandPoint(sum, static_cast<uint16_t>(i), list);
        break;
      }
      case NODE_PULSE:
      case NODE_PULSE2: {
        uint32_t sum;
        // A pulse node has no commands of its own, so its point gets the built-in list, whose one
        // command pulses the node's links.
        if (NodeChecksum(i, sum)) Trig_AddCommandPoint(sum, static_cast<uint16_t>(i), TRIG_PULSE_LIST);
        break;
      }
      case NODE_TRICKOB:
      // The pointer can be dropped because the constructor links the record into TrickObList.
      case NODE_GOALOB: new CTrickOb(static_cast<int32_t>(i), 0); break;
      case NODE_LIGHT: Light_CreateFromNode(static_cast<uint16_t>(i)); break;
      case NODE_CAMERAPOINT: CamPt_Add(static_cast<int32_t>(i)); break;
      default: break;
    }
  }
  Trig_ClearRestarts();
  for (uint32_t i = 0; i < NumNodes; i++) {
    if (NodeTypeRaw(i) != NODE_RESTART) continue;
    if (RestartCount >= TRIG_MAX_RESTARTS) {
      ZV_ASSERT(0, "Too many restart points");
      break;
    }
    RestartTable[RestartCount++] = Trig_RestartName(i);
  }
  Career_StartLevel();
}

// ---- SkipCommand ----

uint32_t SkipCommandIn(const uint8_t* base, uint32_t command, uint32_t end) {
  // Returns the offset of the next command, or 0 for the end word and for operands that run past
  // the bound. The sizes here must match what Trig_RunCommandList reads, and a new command has to
  // be added to IsCommand too.
  Cursor c{base, command, end};
  const uint16_t w = c.U16();
  if (c.bad || w == TRIG_END_WORD) return 0;
  switch (w) {
    case 3: case 4: case 5: case 10: case 11: case 12: case 102: case 103: case 121: case 122: case 129:
    case 136: case 137: case 149: case 150: case 152: case 157: case 158: case 173: case 175: break;
    case 13: case 105: case 106: case 131: case 132: case 134: case 138: case 147: case 148: case 151:
    case 153: case 154: case 155: case 156: case 160: case 161: case 163: case 164: case 165: case 166:
    case 168: case 169: case 170: case 172: case 177: case 203: case 204: case 205: c.Skip(2); break;
    case 130: case 135: case 139: case 143: case 144: case 145: case 146: case 167: case 174: case 200:
    case 202: c.Skip(4); break;
    case 104: c.Skip(6); break;
    case 115: case 119: case 126: case 127: case 128: case 140: case 142: case 159: case 162: case 176:
    case 178: c.String(); break;
    case 2:
      for (;;) {
        // Command 2 carries a run of strings closed by an empty one.
        const char* s = c.String();
        if (c.bad || s[0] == 0) break;
      }
      break;
    case 171: c.Align4(); c.Skip(10); break;
    case 201: c.Align4(); c.Skip(6); break;
    case 133:
    case 141:
      // Command 141 has two words before its boxes, and command 133 starts with the boxes
      // directly.
      if (w == 141) c.Skip(4);
      for (;;) {
        // Each box is six 32-bit numbers, 24 bytes on a 4-byte boundary, and a word of 255 in
        // place of a box closes the run.
        const uint16_t mark = c.PeekU16();
        if (c.bad) break;
        if (mark == 255) {
          c.Skip(2);
          break;
        }
        c.Align4();
        c.Skip(24);
      }
      break;
    default: ZV_ASSERT(0, "Unknown command, need to update SkipCommand"); break;
  }
  if (c.bad) return 0;
  return c.pos;
}

uint32_t SkipCommand(uint32_t command, uint32_t end) {
  if (TrigFileData == nullptr) return 0;
  // Limits the caller's bound to the file, so an end that is too large cannot carry the read
  // outside the block.
  return SkipCommandIn(TrigFileData, command, std::min(end, TrigFileSize));
}

// ---- The command interpreter ----

namespace {

// Must list the same words as SkipCommandIn: a word missing here is stepped over as a single word,
// and its operands are then taken for commands.
bool IsCommand(uint16_t w) {
  switch (w) {
    case 2: case 3: case 4: case 5: case 10: case 11: case 12: case 13: case 102: case 103: case 104:
    case 105: case 106: case 115: case 119: case 121: case 122: case 126: case 127: case 128: case 129:
    case 130: case 131: case 132: case 133: case 134: case 135: case 136: case 137: case 138: case 139:
    case 140: case 141: case 142: case 143: case 144: case 145: case 146: case 147: case 148: case 149:
    case 150: case 151: case 152: case 153: case 154: case 155: case 156: case 157: case 158: case 159:
    case 160: case 161: case 162: case 163: case 164: case 165: case 166: case 167: case 168: case 169:
    case 170: case 171: case 172: case 173: case 174: case 175: case 176: case 177: case 178: case 200:
    case 201: case 202: case 203: case 204: case 205: return true;
    default: return false;
  }
}

CCamera* HeadCamera() { return static_cast<CCamera*>(CameraList); }

// Stops in front of the closing 255 without consuming it, which is fine because the interpreter
// moves on by its own offset. A box cut short by the bound is not passed to f.
void ForEachBox(Cursor& c, void (*f)(const CVector&, const CVector&, void*), void* user) {
  for (;;) {
    const uint16_t mark = c.PeekU16();
    if (c.bad || mark == 255) return;
    c.Align4();
    CVector lo, hi;
    lo.x = static_cast<int32_t>(static_cast<uint32_t>(c.S32()) << 12);
    lo.y = static_cast<int32_t>(static_cast<uint32_t>(c.S32()) << 12);
    lo.z = static_cast<int32_t>(static_cast<uint32_t>(c.S32()) << 12);
    hi.x = static_cast<int32_t>(static_cast<uint32_t>(c.S32()) << 12);
    hi.y = static_cast<int32_t>(static_cast<uint32_t>(c.S32()) << 12);
    hi.z = static_cast<int32_t>(static_cast<uint32_t>(c.S32()) << 12);
    if (c.bad) return;
    f(lo, hi, user);
  }
}

// Puts the trigger skater back at the restart node that the owner's first link names. Position and
// angles come from the node, while motion, combo, trick and animation state are cleared so that
// nothing from before the fall carries on.
void KillVesk(uint16_t owner) {
  if (CustomParkActive) {
    SFX_Play(379, 8192, 0);
    SFX_Play(185 + Utils_Rand(3), 8192, 0);
  }
  const uint32_t links = owner == TRIG_NO_NODE ? 0 : Trig_GetLinksPointer(owner);
  const uint16_t n = Trig_LinkCount(links);
  if (n == 0) {
    ZV_ASSERT(0, "KILLVESK not linked to anything");
    return;
  }
  if (n > 1) ZV_ASSERT(0, "KILLVESK linked to more than one thing");
  const uint16_t restart = Trig_Link(links, 0);
  if (Trig_NodeType(restart) != NODE_RESTART) {
    // Placing the skater at a node that has no angles would read past it.
    ZV_ASSERT(0, "KillVesk liked to Non-restart node");
    return;
  }
  CVesk* s = TriggerSkater;
  if (s == nullptr) return;
  CVector pos{};
  Trig_GetPosition(pos, restart);
  s->mPos = pos;
  s->mVel = CVector{0, -16384, 0};
  s->mAccel = CVector{0, 0, 0};
  // y grows downward, so this lifts the skater 102400 / 4096 = 25 units above the restart point.
  // The unsigned arithmetic wraps on extreme values instead of overflowing.
  s->mPos.y = static_cast<int32_t>(static_cast<uint32_t>(s->mPos.y) - 102400u);
  s->DropCombo();
  s->mTrickInProgress = 0;
  s->mOllieRequested = 0;
  s->mOllieCharge = 0;
  s->StopSpin();
  s->CancelCombo();
  s->ResetOrientation();
  CSVector angles{};
  Trig_RestartAngles(restart, angles);
  // The node's angles have to be in place before the reset call, which derives the heading and the
  // matrix from mAngles.y.
  s->mAngles = angles;
  Trig_ResetSkaterAtRestart(s);
  // The old positions follow the new one, so the jump to the restart doesn't look like a movement
  // across the level.
  s->mOldPos = s->mPos;
  s->mPostFrigPos = s->mPos;
  s->mBailing = 0;
  if (s->mCamera) s->mCamera->Reset();
  s->mAirborne = 0;
  s->mPrevPhysicsState = 0;
  s->mPhysicsState = 0;
  RunAnim(s, 0, 0, -1, -1);
  s->mScriptRunning = 0;
  s->mGroundTrickScript = 0;
  s->mPendingMirror = 0;
  s->mPendingTurnAround = 0;
  for (auto& e : s->mButtonRing) e.mCode = 0;
  // In tag, a runner that falls in is it; anyone else gets a level message.
  if (GameMode == GAMEMODE_TAG && s != Tag_It()) {
    Tag_SwapIt();
  } else if (!ReplayPlayback) {
    Panel_PickRandomMessage(&s->mPanel);
  }
  if (GameMode == GAMEMODE_HORSE) s->mTimeLimitEnd = 0;
}

const GapRow* GapRowAt(int32_t row) { return TrigGapList && row >= 0 ? TrigGapList + row : nullptr; }

// One command can both finish and start gaps. It first completes any armed gap whose end checksum
// is this point's own, then arms a new one that waits for endChecksum. A gap from A to B is thus
// armed at A and scored when B's command runs.
void GapCommand(uint16_t owner, const TrigCommandPoint* point, uint32_t endChecksum, uint16_t gapId) {
  CVesk* s = TriggerSkater;
  if (s == nullptr || s->mBailing || Video_IsReplaying() || point == nullptr) return;
  if (point->checksum == endChecksum) {
    ZV_ASSERT(0, "Gap command has own checksum");
    return;
  }
  for (GapSlot& slot : s->mGapSlots) {
    if (slot.mEndChecksum == 0 || uint32_t(slot.mEndChecksum) != point->checksum) continue;
    const int32_t row = slot.mGapRow;
    // Freed before scoring, so one arming can score the gap only once.
    slot = GapSlot{0, 0};
    const GapRow* r = GapRowAt(row);
    if (r == nullptr) continue;
    const uint16_t flags = r->mFlags;
    if (flags & GAP_HEADING) {
      ZV_ASSERT(0, "Checklist divider gap called");
      continue;
    }
    // Gaps flagged 8 or 64 are not scored here; they are stored with their owner as the skater's
    // pending grind or manual gap.
    if (flags & 8) {
      s->mPendingGrindGap = PendingGap{row, owner};
    } else if (flags & 64) {
      s->mPendingManualGap = PendingGap{row, owner};
    } else {
      // On the ground and outside a manual there is no combo to join, so the gap is made a combo
      // of its own: state reset, trick added, landed at once. Otherwise it joins the combo that is
      // running.
      const bool grounded = s->mPhysicsState == 0 && s->mInManual == 0;
      if (grounded) s->ResetTrickState();
      s->AddTrick(Gap_RowName(row), -int32_t(r->mScore), 0, row);
      s->mTrickAdded = 1;
      if (grounded) s->LandCombo();
      Career_GotGap(row);
      SFX_Play(161, 8192, 0);
      Trig_SendPulseToLinks(Trig_GetLinksPointer(owner));
    }
  }
  // A zero end checksum marks a point that finishes gaps without starting one.
  if (endChecksum == 0 || TrigGapList == nullptr) return;
  int32_t found = -1;
  for (int32_t row = 0;; row++) {
    const uint16_t id = GapRowAt(row)->mId;
    if (id == GAP_ID_END) break;
    if (id == gapId) {
      found = row;
      break;
    }
  }
  if (found < 0) return;
  for (GapSlot& slot : s->mGapSlots) {
    if (slot.mEndChecksum == 0) {
      slot = GapSlot{int32_t(endChecksum), found};
      return;
    }
  }
  // With every slot taken, all the armed gaps are forgotten and the new one is kept alone.
  for (GapSlot& slot : s->mGapSlots) slot = GapSlot{0, 0};
  s->mGapSlots[0] = GapSlot{int32_t(endChecksum), found};
}

void SetRestartCommand(const char* name, bool deleteMessages, bool secondPlayer) {
  if (secondPlayer && PlayerCount != 2) return;
  if (GameMode == GAMEMODE_HORSE) {
    ZV_ASSERT(GHorseRestart == 0, "GHorseRestart != 0");
    if (HorseRestartCount == 0) {
      if (secondPlayer) ZV_ASSERT(0, "NO Horse restart points found in SetRestart2");
      else ZV_ASSERT(0, "NO Horse restart points found");
      return;
    }
    // An index outside the list falls back to the first Horse restart.
    const int32_t k = (GHorseRestart >= 0 && GHorseRestart < HorseRestartCount) ? GHorseRestart : 0;
    CurrentRestartNode = Trig_RestartNodeOfName(HorseRestarts[k]);
    return;
  }
  const uint16_t before = CurrentRestartNode;
  Trig_FindRestart(name);
  // Messages go only when a restart was set before and has now changed, so naming the same restart
  // again leaves them on screen.
  if (deleteMessages && before != TRIG_NO_NODE && CurrentRestartNode != before) Mess_DeleteAll();
}

}  // namespace

// Gives an id only when the gap command is the very first in the list; one further down is not
// looked for.
bool Trig_ListGapId(uint32_t list, uint16_t* id) {
  if (TrigFileData == nullptr || list == 0 || list == TRIG_PULSE_LIST || list >= TrigFileSize) return false;
  Cursor c{TrigFileData, list, ExtentEndAt(list)};
  if (c.U16() != 201) return false;
  c.U32Aligned();
  const uint16_t v = c.U16();
  if (c.bad) return false;
  *id = v;
  return true;
}

// Runs commands from list up to the end word. The owner supplies the links and, for a command
// point, the pulse counters; spoolWait makes model loads finish before the next command. Restart
// and AUTOEXEC lists pass 1, pulses and touches pass 0.
void Trig_RunCommandList(uint32_t list, uint16_t owner, int32_t spoolWait) {
  const uint8_t* base;
  uint32_t end;
  // TRIG_PULSE_LIST is a marker and not a file offset, so it is handled before any range check and
  // works on its own small array.
  if (list == TRIG_PULSE_LIST) {
    base = PulseList;
    list = 0;
    end = sizeof PulseList;
  } else {
    if (TrigFileData == nullptr || list == 0 || list >= TrigFileSize) return;
    base = TrigFileData;
    end = ExtentEndAt(list);
  }
  // Just the outermost list refills the allowance; refilling in nested lists would let a cycle go
  // on for ever.
  if (ListDepth == 0) {
    ListWorkLeft = MAX_LIST_WORK;
    ListWorkReported = false;
  }
  if (ListDepth >= MAX_LIST_DEPTH) {
    if (!ListWorkReported) ZV_ASSERT(0, "Command lists pulse each other without end");
    ListWorkReported = true;
    return;
  }
  if (!SpendListWork()) return;
  // From here on the function must leave through its end, where the depth is lowered again. An
  // early return would use up a level for good.
  ListDepth++;
  TrigCommandPoint* point = owner == TRIG_NO_NODE ? nullptr : Trig_FindCommandPoint(owner);
  // Found when a command first needs it: a list of an AUTOEXEC node has none.
  auto ownerLinks = [owner]() { return ValidIndex(owner) ? Trig_GetLinksPointer(owner) : 0u; };
  int32_t ifDepth = 0;
  // Fog is gathered while the list runs and applied once at the end, so the last fog command wins.
  bool fogSeen = false;
  int32_t fog[3] = {};
  uint32_t pos = list;
  const uint8_t player = static_cast<uint8_t>(TriggerSkater ? TriggerSkater->mPlayerIndex & 1 : 0);
  // Skips a failed block up to and past its first Endif; false when the
  // list ended inside it.
  auto skipBlock = [&](bool pulseBlock) {
    for (;;) {
      Cursor c{base, pos, end};
      const uint16_t w = c.PeekU16();
      if (c.bad || w == TRIG_END_WORD) return false;
      if (pulseBlock && w == 148) ZV_ASSERT(0, "Cannot nest IfPulseCount");
      const uint32_t next = IsCommand(w) ? SkipCommandIn(base, pos, end) : pos + 2;
      if (next == 0) return false;
      pos = next;
      if (w == 149) return true;
    }
  };
  for (;;) {
    Cursor c{base, pos, end};
    const uint16_t w = c.U16();
    if (c.bad) {
      ZV_ASSERT(0, "Command list runs past the end of its node");
      break;
    }
    if (w == TRIG_END_WORD) break;
    if (!IsCommand(w)) {
      ZV_ASSERT(0, "Unknown command\n ");
      pos += 2;
      continue;
    }
    // Worked out before the command runs, so a case may read some of its operands or none and the
    // list still goes on at the right place.
    const uint32_t next = SkipCommandIn(base, pos, end);
    if (next == 0) {
      ZV_ASSERT(0, "Command list runs past the end of its node");
      break;
    }
    bool ended = false;
    switch (w) {
      case 2: {
        RestartMenuCount = 0;
        for (;;) {
          const uint32_t at = c.pos;
          const char* s = c.String();
          if (c.bad || s[0] == 0) break;
          if (RestartMenuCount >= TRIG_MAX_MENU_RESTARTS) {
            ZV_ASSERT(0, "Too many strings in SetCheatRestarts");
            // Goes on reading, so the remaining strings are still consumed, but their names are
            // not stored.
            continue;
          }
          RestartMenu[RestartMenuCount++] = at;
        }
        break;
      }
      case 3:
        if (owner == TRIG_NO_NODE) {
          ZV_ASSERT(0, "SendPulse command requires the command list to be associated with a node.");
        } else if (point == nullptr) {
          Trig_SendPulseToLinks(ownerLinks());
        } else if (point->pulsesLeft != 0) {
          Trig_SendPulseToLinks(ownerLinks());
          if (point->pulsesLeft != 0xFFFF) point->pulsesLeft--;
        }
        break;
      case 4:
      case 5:
        if (owner == TRIG_NO_NODE)
          ZV_ASSERT(0, "SendSuspend or SendActivate require the command list to be associated with a node.");
        else Trig_SendSuspendActivate(ownerLinks(), w == 4 ? 4 : 5);
        break;
      case 10:
        if (owner == TRIG_NO_NODE)
          ZV_ASSERT(0, "SendSignal command requires the command list to be associated with a node.");
        else Trig_SendSignal(ownerLinks());
        break;
      case 11: SendKillFromNode(owner, 0); break;
      case 12: SendKillFromNode(owner, 1); break;
      case 13: SendVisible(owner, c.U16()); break;
      case 104:
        fogSeen = true;
        fog[0] = c.U16();
        fog[1] = c.U16();
        fog[2] = c.U16();
        break;
      case 105: SFX_Play(static_cast<int16_t>(c.U16()), 8192, 0); break;
      case 106: SFX_StopVoice(static_cast<int16_t>(c.U16())); break;
      case 115: ZV_ASSERT(0, "Command no longer supported"); break;
      case 121: ZV_ASSERT(0, "CamFollowPath not currently supported"); break;
      case 122: ZV_ASSERT(0, "Clear other region not done yet"); break;
      case 126:
      case 127:
      case 128:
      case 142: {
        const char* name = c.String();
        if (!ModelNameIsPlain(name)) {
          ZV_ASSERT(0, "Bad model file name in a trigger command");
          break;
        }
        if (w == 126 || w == 128) {
          Spool_PSX(name, w == 126 ? SPOOL_MODE_MODEL : SPOOL_MODE_ENVIRO, 0, 1);
          // A list that places skaters or starts a level needs its models present before it goes
          // on, while a trigger during play doesn't wait.
          if (spoolWait) Spool_Sync();
        } else if (w == 127) {
          Spool_ClearRegionByName(name);
        } else {
          std::snprintf(UseModelName, sizeof UseModelName, "%s", name);
          const int32_t region = Spool_FindRegion(name);
          UseModelRegion = region < 0 ? 255 : region;
          if (Competition_IsActive()) Competition_AddTrackName(name);
        }
        break;
      }
      case 129: Spool_Sync(); break;
      case 133:
        ForEachBox(
            c, [](const CVector& lo, const CVector& hi, void*) { Utils_KillObjectsInBox(lo, hi); }, nullptr);
        break;
      case 134:
        if (point == nullptr) {
          ZV_ASSERT(0, "SetInitialPulses command requires a command point");
        } else if (!point->pulsesSet) {
          point->pulsesSet = 1;
          point->pulsesLeft = c.U16();
        }
        break;
      case 138: ZV_ASSERT(0, "SeekXA not supported"); break;
      case 139: ZV_ASSERT(0, "PlayXA not supported"); break;
      case 140:
      case 176:
      case 178: SetRestartCommand(c.String(), w == 140, w == 178); break;
      case 141: {
        struct Hide {
          int32_t visible, inside, both;
        } h;
        const uint16_t mode = c.U16();
        h.inside = c.U16();
        // Modes 1 and 3 show and the others hide; from mode 2 up the change is not tied to one
        // player. Mode 3 therefore shows the items for both.
        h.visible = (mode == 1 || mode == 3) ? 1 : 0;
        h.both = mode >= 2;
        ForEachBox(
            c,
            [](const CVector& lo, const CVector& hi, void* user) {
              const Hide& k = *static_cast<Hide*>(user);
              CVesk* keep = TriggerSkater;
              // Cleared for this one call and put back right after, since later commands still act
              // for the same skater.
              if (k.both) TriggerSkater = nullptr;
              Utils_HideItemsInBox(lo, hi, k.visible, k.inside);
              TriggerSkater = keep;
            },
            &h);
        break;
      }
      case 148: {
        if (point == nullptr) ZV_ASSERT(0, "IfPulseCount command only valid for a command point");
        const uint16_t n = c.U16();
        // Tests for equality, so a block under IfPulseCount 3 runs on the third pulse and not on
        // the fourth.
        if (point != nullptr && point->pulseCount == n) {
          ifDepth++;
        } else {
          // skipBlock scans from pos, so pos must first move past this command.
          pos = next;
          if (!skipBlock(true)) ended = true;
          continue;
        }
        break;
      }
      case 204:
      case 205: {
        if (point == nullptr)
          ZV_ASSERT(0, w == 204 ? "IfCareerFlag command only valid for a command point"
                                : "IfGoal command only valid for a command point");
        const uint16_t n = c.U16();
        bool holds = false;
        if (w == 204) {
          ZV_ASSERT(n <= 7, "Illegal Flag (%d)", n);
          // A replay tests the flags it was recorded with.
          const SkaterProgress* p = PlayerProgress(player);
          const uint32_t flags = Video_IsReplaying() ? uint8_t(MoneyMask.mProgress) : p ? p->mScriptFlags[LevelIndex] : 0;
          // Shifts before masking: flags 4 (binary 100) holds for n 2. The range test comes first,
          // so a bad number from the file counts as not set.
          holds = n <= 7 && (flags >> n & 1);
        } else {
          ZV_ASSERT(n <= 10, "Illegal Goal (%d)", n);
          const SkaterProgress* p = PlayerProgress(player);
          holds = n <= 10 && p && (p->mGoals[LevelIndex] >> n & 1);
        }
        if (holds) {
          ifDepth++;
        } else {
          pos = next;
          if (!skipBlock(false)) ended = true;
          continue;
        }
        break;
      }
      case 149:
        if (ifDepth == 0) ZV_ASSERT(0, "Endif without if");
        else ifDepth--;
        break;
      case 152: KillVesk(owner); break;
      case 153:
        if (HeadCamera()) HeadCamera()->SetSideFeelers(static_cast<int16_t>(c.U16()));
        break;
      case 154:
        if (HeadCamera()) HeadCamera()->SetSideFeelers2(static_cast<int16_t>(c.U16()));
        break;
      case 158: Main_UpdateScoreCounters(); break;
      case 160:
        if (HeadCamera()) HeadCamera()->SetMode(c.U16());
        break;
      case 162: ZV_ASSERT(0, "LoadAI command not supported!"); break;
      case 164:
        if (HeadCamera()) HeadCamera()->SetSidePush(static_cast<int16_t>(c.U16()));
        break;
      case 165:
        if (HeadCamera()) HeadCamera()->SetSideValue2(static_cast<int16_t>(c.U16()));
        break;
      case 166: M3dShadeVector[0] = static_cast<int16_t>(c.U16()); break;
      case 167: {
        const uint16_t value = c.U16();
        const uint16_t frames = c.U16();
        if (HeadCamera()) HeadCamera()->SetParamTransition(value, frames);
        break;
      }
      case 168:
        if (HeadCamera()) HeadCamera()->mPitchBySpeedY = static_cast<int16_t>(c.U16());
        break;
      case 169: M3dShadeVector[1] = static_cast<int16_t>(c.U16()); break;
      case 170: SuspendDistance = c.U16(); break;
      case 172:
        if (HeadCamera()) HeadCamera()->mHeightBySpeedY = static_cast<int16_t>(c.U16());
        break;
      case 173:
        if (HeadCamera()) HeadCamera()->mLookBody = HeadCamera()->mTripod;
        break;
      case 200: {
        // Two words form one value, high half first: 0x0012 and 0x3456 give 0x00123456. Reading
        // the high word in its own statement fixes the order of the two reads.
        const uint32_t high = c.U16();
        // The draw-distance word is the colour the far level fades to.
        M3dRenderState.fogColour = high << 16 | c.U16();
        break;
      }
      case 201: {
        const uint32_t endSum = c.U32Aligned();
        const uint16_t id = c.U16();
        GapCommand(owner, point, endSum, id);
        break;
      }
      case 202: {
        const uint32_t high = c.U16();
        BackgroundColour = high << 16 | c.U16();
        DB_ApplyBackColour();
        break;
      }
      case 203: {
        const uint16_t n = c.U16();
        if (n > 7) {
          ZV_ASSERT(0, "Illegal Flag (%d)", n);
          break;
        }
        // A replay runs the same lists again, and must not write into the career record.
        if (Video_IsReplaying()) break;
        if (SkaterProgress* p = PlayerProgress(player)) p->mScriptFlags[LevelIndex] |= uint8_t(1u << n);
        break;
      }
      case 131: Background_Show(c.U16()); break;
      case 132: Background_Hide(c.U16()); break;
      case 171: {
        const uint32_t sum = c.U32Aligned();
        CSVector turn{};
        turn.x = static_cast<int16_t>(c.U16());
        turn.y = static_cast<int16_t>(c.U16());
        turn.z = static_cast<int16_t>(c.U16());
        if (!c.bad) new CBackground(sum, turn);
        break;
      }
      // The others are accepted and do nothing.
      default: break;
    }
    if (ended) break;
    pos = next;
  }
  // The last two fog values are scaled here: 300 becomes 200 and 100 becomes 50.
  if (fogSeen) M3d_SetFog(fog[0], fog[1] * 2 / 3, fog[2] / 2);
  if (ifDepth != 0) ZV_ASSERT(0, "Missing Endif");
  ListDepth--;
}

// ---- Restarts and AUTOEXEC ----

void Trig_ClearRestarts() {
  for (uint32_t& r : RestartTable) r = 0;
  RestartCount = 0;
}

// Rebuilds both menus from the file. The main menu stops one entry short of its array, and names
// starting with "Ho_" or "HO_" go into the Horse list as well.
void Trig_SetupRestartMenu() {
  RestartMenuCount = 0;
  HorseRestartCount = 0;
  bool horseFull = false;
  for (uint32_t i = 0; i < NumNodes; i++) {
    if (NodeTypeRaw(i) != NODE_RESTART) continue;
    const uint32_t name = Trig_RestartName(i);
    const char* s = Trig_String(name);
    if (s == nullptr) continue;
    if (RestartMenuCount < TRIG_MAX_MENU_RESTARTS - 1) RestartMenu[RestartMenuCount++] = name;
    if (s[0] == 'H' && (s[1] == 'o' || s[1] == 'O') && s[2] == '_') {
      if (HorseRestartCount < TRIG_MAX_MENU_RESTARTS) {
        HorseRestarts[HorseRestartCount++] = name;
      } else if (!horseFull) {
        horseFull = true;
        ZV_ASSERT(0, "Too many Horse points for restarts menu");
      }
    }
  }
  // A custom park without Horse points uses its first restart for that mode, which keeps the list
  // from being empty.
  if (HorseRestartCount == 0 && CustomParkActive && RestartMenuCount > 0) {
    HorseRestarts[0] = RestartMenu[0];
    HorseRestartCount = 1;
  }
}

// The current restart is cleared before the search, so an unknown name leaves none set and not the
// previous one. Case is ignored, and the first match wins.
void Trig_FindRestart(const char* name) {
  CurrentRestartNode = TRIG_NO_NODE;
  for (uint32_t i = 0; name && i < NumNodes; i++) {
    if (NodeTypeRaw(i) != NODE_RESTART) continue;
    const char* s = Trig_String(Trig_RestartName(i));
    if (s && Str_EqualNoCase(s, name, -1)) {
      CurrentRestartNode = static_cast<uint16_t>(i);
      return;
    }
  }
  ZV_ASSERT(0, "Restart point %s not found in %s", name ? name : "", TrigLevelName);
}

// Levels the skater, turns him half a circle from mAngles.y, and rebuilds his axes and matrix from
// that heading. Set the node's angles again before each call, because a second call on its own
// would turn him back.
void Trig_ResetSkaterAtRestart(CVesk* skater) {
  if (skater == nullptr) return;
  skater->mAngles.x = 0;
  skater->mAngles.z = 0;
  // A full circle is 4096, and the mask wraps the sum: 3072 + 2048 = 5120 becomes 1024.
  const int32_t heading = (skater->mAngles.y + 2048) & 4095;
  skater->mAngles.y = static_cast<int16_t>(heading);
  CVector side, forward;
  Utils_RotateVectorY(side, CVector{-4096, 0, 0}, heading);
  Utils_RotateVectorY(forward, CVector{0, 0, -4096}, heading);
  const CVector up{0, -4096, 0};
  skater->mSide = side;
  skater->mForward = forward;
  skater->mUp = up;
  const CVector* columns[3] = {&side, &up, &forward};
  for (int32_t col = 0; col < 3; col++) {
    // The axes are stored as the matrix's columns in the order side, up, forward, with 4096
    // standing for 1.
    skater->mMatrix.m[0][col] = static_cast<int16_t>(columns[col]->x);
    skater->mMatrix.m[1][col] = static_cast<int16_t>(columns[col]->y);
    skater->mMatrix.m[2][col] = static_cast<int16_t>(columns[col]->z);
  }
}

// Places every skater on the restart point, runs its commands, and then separates the two players.
// CurrentRestartNode is copied first, because those commands may change it.
void Trig_ExecuteRestart() {
  const uint16_t node = CurrentRestartNode;
  if (node == TRIG_NO_NODE) {
    ZV_ASSERT(0, "Tried to execute a restart with no restart node set");
    return;
  }
  if (Trig_NodeType(node) != NODE_RESTART) {
    ZV_ASSERT(0, "Eh? Restart node isn't a restart node!");
    return;
  }
  if (MechList == nullptr) ZV_ASSERT(0, "Tried to execute a restart with a NULL MechList");
  CVector pos{};
  Trig_GetPosition(pos, node);
  CSVector angles{};
  Trig_RestartAngles(node, angles);
  for (CBody* b = MechList; b; b = static_cast<CBody*>(b->mNext)) {
    auto* s = static_cast<CVesk*>(b);
    s->mPos = pos;
    s->mOldPos = pos;
    s->mAngles = angles;
    Trig_ResetSkaterAtRestart(s);
    s->mShadowPos = s->mPos;
    // 122880 / 4096 puts the shadow 30 units below the skater, as y grows downward.
    s->mShadowPos.y = static_cast<int32_t>(static_cast<uint32_t>(s->mShadowPos.y) + 122880u);
  }
  const uint32_t commands = Trig_RestartCommands(node);
  if (commands) Trig_RunCommandList(commands, node, 1);
  if (PlayerCount == 2 && GameMode != GAMEMODE_HORSE && MechList != nullptr) {
    auto* head = static_cast<CVesk*>(MechList);
    // forward has length 4096, so this moves the head skater 100 units ahead of the shared spot. A
    // restart named RE_2P replaces that place altogether.
    head->mPos.x += head->mForward.x * 100;
    head->mPos.y += head->mForward.y * 100;
    head->mPos.z += head->mForward.z * 100;
    for (uint32_t i = 0; i < NumNodes; i++) {
      if (NodeTypeRaw(i) != NODE_RESTART) continue;
      const char* s = Trig_String(Trig_RestartName(i));
      if (!s || !Str_EqualNoCase(s, "RE_2P", -1)) continue;
      CVector p2{};
      Trig_GetPosition(p2, i);
      CSVector a2{};
      Trig_RestartAngles(i, a2);
      head->mPos = p2;
      head->mOldPos = p2;
      head->mAngles = a2;
      Trig_ResetSkaterAtRestart(head);
    }
  }
}

// Runs the level's opening lists. Menus and the current restart are reset beforehand, because the
// lists may replace the first and set the second. With two players the AUTOEXEC2P nodes are used,
// and the ordinary ones run only if there are none.
void Trig_RunAutoexec() {
  Competition_ClearTrackNames();
  Trig_SetupRestartMenu();
  CurrentRestartNode = TRIG_NO_NODE;
  bool ran = false;
  if (PlayerCount == 2) {
    for (uint32_t i = 0; i < NumNodes; i++) {
      if (NodeTypeRaw(i) != NODE_AUTOEXEC2P) continue;
      // The command list starts right behind the node's 2-byte type word.
      Trig_RunCommandList(Trig_NodeOffset(i) + 2, static_cast<uint16_t>(i), 1);
      ran = true;
    }
  }
  if (!ran) {
    for (uint32_t i = 0; i < NumNodes; i++) {
      if (NodeTypeRaw(i) != NODE_AUTOEXEC) continue;
      Trig_RunCommandList(Trig_NodeOffset(i) + 2, static_cast<uint16_t>(i), 1);
      ran = true;
    }
  }
  if (!ran) ZV_ASSERT(0, "Did not find AUTOEXEC in trig file");
}
