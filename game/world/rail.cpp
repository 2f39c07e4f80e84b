/*
 * Turns the linked rail nodes of the trigger data into CRail objects and finds the one a skater
 * can grind. Rail_Init resets the node types, builds a temporary table of predecessors, walks back
 * from each unclaimed node to its chain's start and makes a rail there. The CRail constructor
 * claims the nodes it passes by retyping them to NODE_RAIL2, which keeps Rail_Init from using them
 * twice. A rail stores no points, so later walks follow Rail_GetNextNode again, bounded by mSteps.
 * Rail_FindGrind leaves its choice in the skater's grind fields. Node 0 means "none" throughout.
 */
#include "game/world/rail.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/engine/collide.h"
#include "game/engine/m3dutils.h"
#include "game/engine/pad.h"
#include "game/frontend/front.h"
#include "game/skater/mech.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/debug.h"

// Head of a doubly linked list. The CRail constructor puts itself in front and the destructor
// takes itself out.
CRail* RailList = nullptr;

namespace {

// Both types count as rails; the second one marks a node that a CRail has claimed.
bool IsRailType(int32_t type) { return type == NODE_RAIL || type == NODE_RAIL2; }

bool ValidNode(int32_t node) { return node >= 0 && node < NumNodes; }

// Offset of the flags word in use: the first word behind the position, the
// fourth on the levels whose rails carry three more words. 0 when none.
uint32_t FlagsOffset(int32_t node) {
  if (!ValidNode(node) || !IsRailType(Trig_NodeType(static_cast<uint32_t>(node)))) return 0;
  CVector p;
  const uint32_t behind = Trig_GetPosition(p, static_cast<uint32_t>(node));
  if (behind == 0) return 0;
  // Three extra words are 6 bytes. The check below makes sure that the whole flags word still lies
  // inside the node.
  const uint32_t at = behind + ((LevelIndex >= 10 && LevelIndex <= 12) ? 6u : 0u);
  if (at + 2 > Trig_NodeEnd(static_cast<uint32_t>(node)) || Trig_Bytes(at, 2) == nullptr) return 0;
  return at;
}

// Writes the type, low byte first, into the loaded trigger data itself, so every later
// Trig_NodeType call sees it.
void SetNodeType(int32_t node, uint16_t type) {
  const uint32_t at = Trig_NodeOffset(static_cast<uint32_t>(node));
  if (Trig_Bytes(at, 2) == nullptr) return;
  TrigFileData[at] = static_cast<uint8_t>(type);
  TrigFileData[at + 1] = static_cast<uint8_t>(type >> 8);
}

// The temporary table of active rail nodes with their predecessors.
struct RailEntry {
  // prev is an index into this table, not a node number. Entry 0 is a dummy with node 0 and ends a
  // backward walk.
  uint16_t node, prev;
};
RailEntry* RailNodeTable = nullptr;
int32_t RailNodeCount = 0;

// Gives 0 both for node 0 and for a node that found no room in the table, so a caller can treat
// either as no entry.
int32_t Rail_FindTableEntry(int32_t node) {
  if (node == 0) return 0;
  for (int32_t i = 1; i < RailNodeCount; i++)
    if (RailNodeTable[i].node == node) return i;
  ZV_ASSERT(0, "node not in list");
  return 0;
}

void Rail_BuildNodeTable() {
  RailNodeTable = static_cast<RailEntry*>(Mem_Alloc(RAIL_NODE_TABLE_SIZE * sizeof(RailEntry), 1, 1));
  int32_t count = 1;
  bool full = false;
  for (int32_t n = 0; n < NumNodes; n++) {
    if (!Rail_IsNodeActive(n)) continue;
    // The loop goes on after the table is full, but the assertion is raised just once.
    if (count >= RAIL_NODE_TABLE_SIZE) {
      if (!full) ZV_ASSERT(0, "out of space in rail node table");
      full = true;
      continue;
    }
    RailNodeTable[count++] = RailEntry{static_cast<uint16_t>(n), 0};
  }
  RailNodeTable[0] = RailEntry{0, 0};
  RailNodeCount = count;
  // Needs the finished table, since a link may point to a node further on. For the chain 5 -> 8 ->
  // 9 in entries 1 to 3, the prev values become 0, 1 and 2. If two nodes lead to the same one, the
  // later entry wins.
  for (int32_t i = 1; i < count; i++) {
    const int32_t k = Rail_FindTableEntry(Rail_GetNextNode(RailNodeTable[i].node));
    if (k != 0) RailNodeTable[k].prev = static_cast<uint16_t>(i);
  }
}

// Boxes that merely touch count as overlapping.
bool BoxesOverlap(const int32_t* amin, const int32_t* amax, const int32_t* bmin, const int32_t* bmax) {
  for (int k = 0; k < 3; k++)
    if (amax[k] < bmin[k] || amin[k] > bmax[k]) return false;
  return true;
}

// A line against the level; true on a hit.
bool LineHits(const CVector& a, const CVector& b) {
  CollisionLine l;
  std::memset(&l, 0, sizeof l);
  l.start = a;
  l.end = b;
  M3dColij_SetupLine(&l);
  M3dZone_Collide(&l, 0);
  return l.hitItem != nullptr;
}

// Tries both directions, so the answer doesn't depend on the end from which the line is cast.
bool LineHitsEither(const CVector& a, const CVector& b) { return LineHits(a, b) || LineHits(b, a); }

CVector Add(const CVector& a, const CVector& b) { return CVector{a.x + b.x, a.y + b.y, a.z + b.z}; }
CVector Sub(const CVector& a, const CVector& b) { return CVector{a.x - b.x, a.y - b.y, a.z - b.z}; }
bool Same(const CVector& a, const CVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The point a quarter of the way from a to b, raised 10 units, and the
// horizontal perpendicular of a -> b, `units` long.
void QuarterAndSide(const CVector& a, const CVector& b, int32_t units, CVector& q, CVector& side) {
  q = CVector{a.x + (b.x - a.x) / 4, a.y + (b.y - a.y) / 4 - 40960, a.z + (b.z - a.z) / 4};
  int32_t d[3] = {b.x - a.x, 0, b.z - a.z};
  M3dUtils_NormaliseVector(d);
  // The normalised direction has length 4096, so multiplying by whole units gives 20.12. For a
  // segment along +z and 10 units, side is 40960 on x.
  side = CVector{d[2] * units, 0, -d[0] * units};
}

// Whether a custom park's rail segment a -> b is blocked or floats.
bool SegmentBlocked(const CVector& a, const CVector& b) {
  CVector q, n;
  QuarterAndSide(a, b, 10, q, n);
  ColFlag22Toggle = 1;
  ColFlag21Faces = 1;
  bool blocked = LineHitsEither(Add(q, n), Sub(q, n));
  if (!blocked) {
    // Second probe: 20 units out, 30 units straight down, ending 20 below the rail. Ground on both
    // sides blocks the segment, while ground on one side is an ordinary ledge.
    n = Add(n, n);
    const CVector l = Sub(q, n), r = Add(q, n);
    blocked = LineHits(l, Add(l, CVector{0, 0x1E000, 0})) && LineHits(r, Add(r, CVector{0, 0x1E000, 0}));
  }
  if (!blocked) {
    // Third probe: 40 units out to either side and 10 units below the rail. If this line meets
    // nothing, the rail has no support there.
    n = Add(n, n);
    q.y += 0x14000;
    blocked = !LineHitsEither(Add(q, n), Sub(q, n));
  }
  // The toggle is a global that other collision tests may read, so every way through the function
  // has to reach this reset.
  ColFlag22Toggle = 0;
  return blocked;
}

// Which side of the segment a -> b has ground close below the rail.
int32_t LedgeSide(const CVector& a, const CVector& b) {
  CVector q, n;
  QuarterAndSide(a, b, 20, q, n);
  ColFlag22Toggle = 1;
  CVector l = Sub(q, n), r = Add(q, n);
  const bool left = LineHits(l, Add(l, CVector{0, 0x1E000, 0}));
  const bool right = LineHits(r, Add(r, CVector{0, 0x1E000, 0}));
  int32_t side = 0;
  // Side 1 lies at q - n and side 2 at q + n. When both have ground, side 1 wins because it is
  // assigned last.
  if (left || right) {
    if (right) side = 2;
    if (left) side = 1;
  } else {
    // With no ground 20 units out, a closer look is taken: 5 units out and 15 down, ending 5 below
    // the rail. Only a hit on exactly one side decides; otherwise the result is 0.
    const CVector n4{n.x / 4, 0, n.z / 4};
    l = Sub(q, n4);
    r = Add(q, n4);
    const bool l2 = LineHits(l, Add(l, CVector{0, 0xF000, 0}));
    const bool r2 = LineHits(r, Add(r, CVector{0, 0xF000, 0}));
    side = l2 == r2 ? 0 : (r2 ? 2 : 1);
  }
  ColFlag22Toggle = 0;
  return side;
}

}  // namespace

// ---- Node helpers ----

uint16_t Rail_GetNodeFlags(int32_t node) {
  const uint32_t at = FlagsOffset(node);
  if (at == 0) return 0;
  const uint16_t w = static_cast<uint16_t>(TrigFileData[at] | (TrigFileData[at + 1] << 8));
  // A word of 0xFFFF means that the node carries no flags, so it must not be read as all flags
  // set.
  return w == 0xFFFF ? 0 : w;
}

// For changing flags in place. Null where Rail_GetNodeFlags would find no flags word, so callers
// have to check it.
uint8_t* Rail_GetNodeFlagPtr(int32_t node) {
  const uint32_t at = FlagsOffset(node);
  if (at == 0 || (TrigFileData[at] == 0xFF && TrigFileData[at + 1] == 0xFF)) return nullptr;
  return TrigFileData + at;
}

int32_t Rail_GetNodeTerrain(int32_t node) { return Rail_GetNodeFlags(node) & RAILFLAG_TERRAIN; }

int32_t Rail_IsNodeActive(int32_t node) {
  if (!ValidNode(node) || !IsRailType(Trig_NodeType(static_cast<uint32_t>(node)))) return 0;
  // An empty mask admits any number of players. Otherwise the count is tested as a bit: a mask of
  // 2 makes the node active for two players and not for one.
  const int32_t mask = (Rail_GetNodeFlags(node) & RAILFLAG_PLAYERS) >> 4;
  return (mask == 0 || (mask & PlayerCount) != 0) ? 1 : 0;
}

int32_t Rail_GetLinkCount(int32_t node) {
  if (!ValidNode(node)) {
    ZV_ASSERT(0, "Node Index wrong");
    return 0;
  }
  return Trig_LinkCount(Trig_GetLinksPointer(static_cast<uint32_t>(node)));
}

// Each failure gives 0, which callers read as no node.
int32_t Rail_GetLink(int32_t node, int32_t n) {
  if (!ValidNode(node)) {
    ZV_ASSERT(0, "Rail Node Index wrong");
    return 0;
  }
  const uint32_t links = Trig_GetLinksPointer(static_cast<uint32_t>(node));
  if (n < 0 || n >= Trig_LinkCount(links)) {
    ZV_ASSERT(0, "Link number to big");
    return 0;
  }
  const int32_t link = Trig_Link(links, static_cast<uint32_t>(n));
  if (!ValidNode(link)) {
    ZV_ASSERT(0, "Illegal Rail Link (Link %d = %d) in rail node %d", n, link, node);
    return 0;
  }
  return link;
}

// The loop doesn't stop at the first match, so the last usable link wins: with links 12 and 15
// both active, 15 is returned. A link to a node with RAILFLAG_BREAK is passed over, which is what
// ends a rail before such a node.
int32_t Rail_GetNextNode(int32_t node) {
  if (!ValidNode(node)) return 0;
  const uint32_t links = Trig_GetLinksPointer(static_cast<uint32_t>(node));
  const int32_t count = Trig_LinkCount(links);
  int32_t next = 0;
  for (int32_t k = 0; k < count; k++) {
    const int32_t link = Trig_Link(links, static_cast<uint32_t>(k));
    if (!ValidNode(link)) continue;  // never used
    if (Rail_IsNodeActive(link) && (Rail_GetNodeFlags(link) & RAILFLAG_BREAK) == 0) next = link;
  }
  return next;
}

// Links point forwards only, so finding a predecessor means scanning all the nodes.
int32_t Rail_FindLinkingNode(int32_t node) {
  if (!ValidNode(node)) {
    ZV_ASSERT(0, "Node Index wrong");
    return 0;
  }
  for (int32_t n = 1; n < NumNodes; n++)
    if (Rail_IsNodeActive(n) && Rail_GetNextNode(n) == node) return n;
  return 0;
}

int32_t Rail_FindPrevNode(int32_t node, int32_t start) {
  if (!ValidNode(node) || !ValidNode(start)) {
    ZV_ASSERT(0, "Node Index wrong");
    return 0;
  }
  int32_t cur = start;
  // The step limit ends a walk that runs into a loop which never returns to start. Asking for
  // start itself gives 0, even on a closed rail.
  for (int32_t steps = 0; steps < NumNodes; steps++) {
    const int32_t next = Rail_GetNextNode(cur);
    if (next == 0 || next == start) return 0;
    if (next == node) return cur;
    cur = next;
  }
  return 0;
}

CVector Rail_NodePos(int32_t node) {
  CVector p{0, 0, 0};
  if (ValidNode(node)) Trig_GetPosition(p, static_cast<uint32_t>(node));
  return p;
}

// ---- Rails ----

CRail::CRail(int32_t startNode) {
  // Linking comes before the checks, so a rail with a bad start node is in the list too and is
  // deleted with the others.
  mNext = RailList;
  if (RailList != nullptr) RailList->mPrev = this;
  RailList = this;
  if (!ValidNode(startNode)) {
    ZV_ASSERT(0, "Bad node sent to CRail");
    return;
  }
  if (!IsRailType(Trig_NodeType(static_cast<uint32_t>(startNode)))) {
    ZV_ASSERT(0, "Start node not raildef or railpoint");
    return;
  }
  mStartNode = static_cast<int16_t>(startNode);
  const uint16_t flags = Rail_GetNodeFlags(startNode);
  mTerrain = static_cast<uint8_t>(flags & RAILFLAG_TERRAIN);
  mEnabled = (flags & RAILFLAG_DISABLED) ? 0 : 1;
  // The reversed limits make the first point set both ends of the box.
  for (int k = 0; k < 3; k++) {
    mMin[k] = INT32_MAX;
    mMax[k] = INT32_MIN;
  }
  SetNodeType(startNode, NODE_RAIL2);
  // A chain can run back into its own middle without meeting startNode again; this record of
  // visited nodes ends the walk there.
  std::vector<uint8_t> seen(NumNodes, 0);
  int32_t cur = startNode;
  seen[static_cast<size_t>(cur)] = 1;
  for (;;) {
    const CVector p = Rail_NodePos(cur);
    const int32_t v[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; k++) {
      mMin[k] = std::min(mMin[k], v[k]);
      mMax[k] = std::max(mMax[k], v[k]);
    }
    const int32_t next = Rail_GetNextNode(cur);
    if (next == 0) break;
    if (CustomParkActive && SegmentBlocked(p, Rail_NodePos(next))) {
      // The break flag is in the high byte, hence w[1]. It makes Rail_GetNextNode stop here from
      // now on, and Rail_Init can begin a separate rail at the flagged node.
      if (uint8_t* w = Rail_GetNodeFlagPtr(next)) w[1] |= RAILFLAG_BREAK >> 8;
      break;
    }
    // Counts segments, the closing one included: three nodes give 2 steps on an open rail and 3 on
    // a closed one.
    mSteps++;
    if (next == startNode || seen[static_cast<size_t>(next)]) break;
    cur = next;
    seen[static_cast<size_t>(cur)] = 1;
    SetNodeType(cur, NODE_RAIL2);
  }
}

CRail::~CRail() {
  if (mPrev != nullptr) mPrev->mNext = mNext;
  else if (RailList == this) RailList = mNext;
  if (mNext != nullptr) mNext->mPrev = mPrev;
}

void Rail_Init() {
  if (NumNodes < 1) {
    ZV_ASSERT(0, "Bad value for NumNodes");
    return;
  }
  if (IsRailType(Trig_NodeType(0))) ZV_ASSERT(0, "First node in .trg is a RAIL, please fix");
  // Takes back the claims of an earlier run; otherwise those nodes would look used and get no
  // rail.
  for (int32_t n = 0; n < NumNodes; n++)
    if (IsRailType(Trig_NodeType(static_cast<uint32_t>(n)))) SetNodeType(n, NODE_RAIL);
  Rail_BuildNodeTable();
  int32_t t = 1;
  for (int32_t n = 0; n < NumNodes; n++) {
    if (!Rail_IsNodeActive(n)) continue;
    // Counts active nodes in the same order as Rail_BuildNodeTable, so it is the table index of n
    // without a search.
    const int32_t entry = t++;
    // Nodes past the table's room have no entry and get no rail.
    if (entry >= RailNodeCount || Trig_NodeType(static_cast<uint32_t>(n)) != NODE_RAIL) continue;
    int32_t s = n;
    int32_t p = RailNodeTable[entry].prev;
    for (int32_t steps = 0; steps < NumNodes; steps++) {
      // The walk back ends at a node that starts a new rail by its break flag, or at one without a
      // predecessor.
      if ((Rail_GetNodeFlags(s) & RAILFLAG_BREAK) != 0 || RailNodeTable[p].node == 0) break;
      if (p >= RailNodeCount) {
        ZV_ASSERT(0, "r is wrong, is %d", p);
        break;
      }
      s = RailNodeTable[p].node;
      p = RailNodeTable[p].prev;
      // Having come round to n, the chain is a closed loop with no natural start, so n itself is
      // used. For 5 -> 8 -> 9 -> 5 and n = 5, the walk goes to 9, then 8, and finds 5 before it.
      if (RailNodeTable[p].node == n) {
        s = n;
        break;
      }
    }
    // The pointer isn't kept, because the constructor has already put the rail in RailList, from
    // which it is later deleted.
    new CRail(s);
  }
  Mem_Free(RailNodeTable);
  RailNodeTable = nullptr;
  RailNodeCount = 0;
}

// Ends because the destructor moves RailList on to the next rail.
void Rail_DeleteAll() {
  while (RailList != nullptr) delete RailList;
}

void Rail_DeleteEach() {
  CRail* r = RailList;
  while (r != nullptr) {
    // The next pointer has to be read before the delete frees the rail.
    CRail* next = r->mNext;
    delete r;
    r = next;
  }
}

void Rail_SetLinkFlag(int32_t node) { Rail_SetEnabledAtNode(node, 1); }
void Rail_ClearLinkFlag(int32_t node) { Rail_SetEnabledAtNode(node, 0); }

// Any node on a rail can switch it, not just the first, but the switch applies to the whole rail.
// The search stops at the first rail that contains the node.
void Rail_SetEnabledAtNode(int32_t node, int32_t value) {
  for (CRail* r = RailList; r != nullptr; r = r->mNext) {
    int32_t cur = r->mStartNode;
    for (int32_t steps = 0; cur != 0; steps++) {
      if (cur == node) {
        r->mEnabled = static_cast<uint8_t>(value);
        return;
      }
      if (steps >= r->mSteps) break;
      cur = Rail_GetNextNode(cur);
      if (cur == r->mStartNode) break;
    }
  }
}

// ---- The grind search ----

void Rail_FindGrind(CVesk* s) {
  // The lock is lifted only here, by letting go of the button, so holding it down can't start
  // another search while locked.
  if (s->mPad == nullptr || s->mPad->buttons[0].held == 0) {
    s->mGrindLock = 0;
    return;
  }
  if (s->mOnRail || s->mBailing || s->mGrindLock) return;
  s->mGrindScore = 100000000;
  int32_t boxMin[3], boxMax[3];
  const int32_t a[3] = {s->mOldPos.x, s->mOldPos.y, s->mOldPos.z};
  const int32_t b[3] = {s->mPos.x, s->mPos.y, s->mPos.z};
  for (int k = 0; k < 3; k++) {
    // Widens the box round this frame's movement by 100 units each way, as a cheap filter before
    // the exact test.
    boxMin[k] = std::min(a[k], b[k]) - 409600;
    boxMax[k] = std::max(a[k], b[k]) + 409600;
  }
  int32_t v[3] = {s->mVel.x, 0, s->mVel.z};
  M3dUtils_NormaliseVector(v);
  for (CRail* r = RailList; r != nullptr; r = r->mNext) {
    if (!r->mEnabled || !BoxesOverlap(r->mMin, r->mMax, boxMin, boxMax)) continue;
    // Keeps the skater from catching the rail named in mRegrabRail again while the delay runs.
    if (s->mRegrabDelay > 0 && r->mStartNode == s->mRegrabRail) continue;
    int32_t cur = r->mStartNode;
    CVector cp = Rail_NodePos(cur);
    for (int32_t steps = 0; steps < r->mSteps; steps++) {
      const int32_t next = Rail_GetNextNode(cur);
      if (next == 0) break;
      const CVector np = Rail_NodePos(next);
      const int32_t c0[3] = {cp.x, cp.y, cp.z}, c1[3] = {np.x, np.y, np.z};
      int32_t segMin[3], segMax[3];
      for (int k = 0; k < 3; k++) {
        segMin[k] = std::min(c0[k], c1[k]);
        segMax[k] = std::max(c0[k], c1[k]);
      }
      const int32_t segCur = cur;
      // Moves on before the filters below, so that their continue statements don't lose the place
      // on the rail.
      cur = next;
      const CVector segStart = cp;
      cp = np;
      if (!BoxesOverlap(segMin, segMax, boxMin, boxMax)) {
        if (next == r->mStartNode) break;
        continue;
      }
      int32_t p1[3], t1, p2[3], t2;
      const int32_t d = M3dUtils_CollideRailLine(a, b, c0, c1, p1, &t1, p2, &t2);
      const CVector C{p2[0], p2[1], p2[2]};
      int32_t h[3] = {np.x - segStart.x, 0, np.z - segStart.z};
      M3dUtils_NormaliseVector(h);
      // The cosine between movement and rail, seen from above: 4096 is parallel, 0 is square on.
      // The absolute value treats both directions of travel alike.
      const int32_t c = std::abs((h[0] * v[0] + h[2] * v[2]) >> 12);
      // Lower is better. A parallel rail scores d * 50 and a crossing one d * 4146, so alignment
      // outweighs distance, yet distance still separates parallel rails.
      const int64_t score = int64_t(d) * (4146 - c);
      const bool last = next == r->mStartNode;
      if (score >= s->mGrindScore) {
        if (last) break;
        continue;
      }
      // In these two physics states the rail point must be lower than the skater, and y grows
      // downwards.
      if ((s->mPhysicsState == 0 || s->mPhysicsState == 2) && !(C.y > s->mPos.y)) {
        if (last) break;
        continue;
      }
      // The reach also depends on the angle: a parallel rail is accepted up to d = 100, one square
      // to the movement only up to 50. A better-scoring segment out of reach takes over the score
      // and drops the grind found before it.
      const int64_t w = int64_t(d) * (8192 - c) / 4096;
      if (w > 100) {
        s->mGrindScore = static_cast<int32_t>(score);
        s->mGrindFound = 0;
        if (last) break;
        continue;
      }
      if (c > 3500 && s->mDontStickTimer == 1) {
        s->mDontStickTimer = 0;
        Debug_Printf("Clearing mDontStickTimer\n");
      }
      int32_t rd[3] = {np.x - segStart.x, np.y - segStart.y, np.z - segStart.z};
      M3dUtils_NormaliseVector(rd);
      const CVector R{rd[0], rd[1], rd[2]};
      int32_t t = static_cast<int32_t>(
          (int64_t(R.x) * s->mVel.x + int64_t(R.y) * s->mVel.y + int64_t(R.z) * s->mVel.z) >> 12);
      // Below one unit per frame along the rail the velocity is no guide, so the facing decides
      // instead, with its sign reversed.
      if (std::abs(t) < 4096)
        t = -static_cast<int32_t>((int64_t(R.x) * s->mForward.x + int64_t(R.y) * s->mForward.y +
                                   int64_t(R.z) * s->mForward.z) >> 12);
      bool skip = false;
      if (t > 0) {
        // mGrindDir points against the travel: moving from segStart towards np gives -R and sign
        // -1.
        s->mGrindDir = CVector{-R.x, -R.y, -R.z};
        s->mGrindDirSign = -1;
        // Contact right at the end being headed for, with no rail beyond, would leave nothing to
        // grind. The other branch makes the same test at the start of the rail.
        if (Same(C, np) && !Same(C, segStart) && Rail_GetNextNode(next) == 0) skip = true;
      } else {
        s->mGrindDir = R;
        s->mGrindDirSign = 1;
        if (Same(C, segStart) && !Same(C, np) && Rail_FindLinkingNode(segCur) == 0) skip = true;
      }
      if (!skip) {
        // Stored only for an accepted segment, so a skipped one leaves an earlier find standing.
        s->mGrindScore = static_cast<int32_t>(score);
        s->mGrindFound = 1;
        // This is the segment's first node in link order, whichever way the skater travels.
        s->mGrindNode = segCur;
        s->mGrindRail = r->mStartNode;
        s->mGrindPoint = C;
        s->mGrindTerrain = Rail_GetNodeTerrain(segCur);
        s->mGrindLedge = LedgeSide(segStart, np);
      }
      if (last) break;
    }
  }
}
