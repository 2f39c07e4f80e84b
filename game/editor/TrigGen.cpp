/*
 * Turns the generator's records (starts, rails, models, gaps, kill points) into a trigger file in
 * memory and installs it as the level's. LevelGen_BuildTriggerNodes first chains node objects in
 * file order, since a node's place in the chain is the number that links refer to, and only then
 * sizes, allocates and writes the file. Each node reserves its largest size while its Write
 * returns the bytes really used, so nodes end up packed and spare bytes gather at the end. The
 * build frees the face blocks and source rail strings, so it has to run after the rails are made.
 */
#include "game/editor/TrigGen.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorPieces2.h"
#include "game/editor/GenObjs.h"
#include "game/editor/LevelGen.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/debug.h"

namespace {

// Largest size of each node, padding included. A rail node with two links takes 8 bytes of words,
// 2 of padding, 12 of position and 4 for kind and end word: 26. A field added to a Write needs its
// constant raised too, or the file may be allocated too small.
constexpr int32_t RESTART_BYTES = 38;
constexpr int32_t RAIL_BYTES = 26;
constexpr int32_t TERMINATOR_BYTES = 2;
constexpr int32_t TRICKOB_BYTES = 12;
constexpr int32_t GAP_BYTES = 22;
constexpr int32_t KILL_BYTES = 16;
constexpr uint16_t CMD_KILL_SKATER = 152;
constexpr uint16_t CMD_GAP = 201;
constexpr uint16_t CMD_SKY_COLOUR = 202;

// Little-endian writes; the pad word goes in only where the next 32-bit
// field would land off a 4-byte boundary of the buffer.
struct Writer {
  uint8_t* start;
  uint8_t* p;
  void U16(uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p += 2;
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  // Tests the address, not the offset within the node, so the same node can be 2 bytes longer in
  // one place than in another. Bit 1 is enough as long as the node starts on an even address,
  // since fields are written in whole words.
  void Align() {
    if (reinterpret_cast<uintptr_t>(p) & 2) U16(0);
  }
  int32_t Written() const { return int32_t(p - start); }
};

}  // namespace

// ---- Nodes ----------------------------------------------------------------

int32_t FakeNode::GetSize() {
  // Derived constructors set the size; a zero left here would make the file allocation short.
  EDITOR_CHECK(mSize != 0, "fake node size not set");
  return mSize;
}

int32_t FakeNode::Write(uint8_t*) { return 0; }

FakeRestartNode::FakeRestartNode(int32_t column, int32_t level, int32_t row, int32_t heading, int32_t player,
                                 int32_t horse, uint32_t skyColour)
    : mSky(skyColour) {
  mSize = RESTART_BYTES;
  // Centre of the cell, measured from the middle of the grid. Rows run against Z, and higher
  // levels have a more negative Y.
  mX = (column - GridWidth / 2) * PARK_CELL_UNITS + PARK_CELL_UNITS / 2;
  mY = -PARK_LEVEL_UNITS * level - 1;
  mZ = (GridHeight / 2 - row) * PARK_CELL_UNITS - PARK_CELL_UNITS / 2;
  // Quarter turns run backwards in a circle of 4096: heading 0 gives 3072, 1 gives 2048, 2 gives
  // 1024 and 3 gives 0.
  mHeading = uint16_t((~uint32_t(heading) << 10) & 0xFFF);
  // A HORSE index of 2 gives HO_C. The two player names fill the six bytes of mName exactly,
  // terminator included.
  if (horse >= 0)
    std::snprintf(mName, sizeof mName, "HO_%c", char('A' + horse));
  else
    std::snprintf(mName, sizeof mName, "%s", player == 0 ? "HO_1P" : "RE_2P");
}

int32_t FakeRestartNode::Write(uint8_t* buffer) {
  Writer w{buffer, buffer};
  w.U16(NODE_RESTART);
  w.U16(0);
  w.Align();
  w.U32(uint32_t(mX));
  w.U32(uint32_t(mY));
  w.U32(uint32_t(mZ));
  w.U16(0);
  w.U16(mHeading);
  w.U16(0);
  std::memcpy(w.p, mName, sizeof mName);
  w.p += sizeof mName;
  w.U16(CMD_SKY_COLOUR);
  // High half first, the opposite of U32, so a single U32 call here would swap the halves.
  w.U16(mSky >> 16);
  w.U16(mSky & 0xFFFF);
  w.U16(TRIG_END_WORD);
  // 2 when the node needed no padding, 0 when it did.
  mSlack = mSize - w.Written();
  return w.Written();
}

FakeRailNode::FakeRailNode(const RailPoint* point)
    : mX(point ? point->mX : 0), mY(point ? point->mY : 0), mZ(point ? point->mZ : 0),
      mKind(point ? point->mKind : 0) {
  mSize = RAIL_BYTES;
}

void FakeRailNode::SetLinks(int32_t first, int32_t second) {
  mLinks[0] = first;
  mLinks[1] = second;
  // Write skips entries of -1, so a point with only a trick object still stores one link, and this
  // count has to agree with what is stored.
  mLinkCount = (first != -1) + (second != -1);
}

int32_t FakeRailNode::Write(uint8_t* buffer) {
  Writer w{buffer, buffer};
  w.U16(NODE_RAIL);
  w.U16(uint32_t(mLinkCount));
  for (int32_t link : mLinks)
    if (link != -1) w.U16(uint32_t(link));
  const int32_t before = w.Written();
  w.Align();
  const int32_t padding = (w.Written() - before) / 2;
  w.U32(uint32_t(mX));
  w.U32(uint32_t(mY));
  w.U32(uint32_t(mZ));
  w.U16(uint32_t(TrigGen_ThemeRailKind(mKind, GenerateThemeNumber)));
  w.U16(TRIG_END_WORD);
  // Ten words are fixed: type, link count, three 32-bit coordinates, kind and end word. Two links
  // and one padding word give (2 + 1 + 10) * 2 = 26 bytes.
  const int32_t expected = (mLinkCount + padding + 10) * 2;
  EDITOR_CHECK(w.Written() == expected, "incorrect size of generated node, %d vs %d", int(w.Written()),
               int(expected));
  mSlack = mSize - w.Written();
  return w.Written();
}

FakeTerminatorNode::FakeTerminatorNode() { mSize = TERMINATOR_BYTES; }

int32_t FakeTerminatorNode::Write(uint8_t* buffer) {
  Writer w{buffer, buffer};
  w.U16(NODE_TERMINATOR);
  mSlack = mSize - w.Written();
  return w.Written();
}

FakeTrickobNode::FakeTrickobNode(uint32_t checksum) : mChecksum(checksum) { mSize = TRICKOB_BYTES; }

int32_t FakeTrickobNode::Write(uint8_t* buffer) {
  Writer w{buffer, buffer};
  w.U16(NODE_TRICKOB);
  w.U16(0);
  w.Align();
  w.U32(mChecksum);
  w.U16(TRIG_END_WORD);
  mSlack = mSize - w.Written();
  return w.Written();
}

FakeGapNode::FakeGapNode(uint32_t checksum, uint32_t otherChecksum, uint16_t gapId)
    : mChecksum(checksum), mOther(otherChecksum), mGapId(gapId) {
  mSize = GAP_BYTES;
}

int32_t FakeGapNode::Write(uint8_t* buffer) {
  Writer w{buffer, buffer};
  w.U16(NODE_COMMANDPOINT);
  w.U16(0);
  w.Align();
  w.U32(mChecksum);
  w.U16(CMD_GAP);
  // The command word follows an aligned field, so this pad is needed wherever the node lands; only
  // the first one varies, and the node takes 20 or 22 bytes.
  w.Align();
  w.U32(mOther);
  w.U16(mGapId);
  w.U16(TRIG_END_WORD);
  mSlack = mSize - w.Written();
  return w.Written();
}

FakeKillNode::FakeKillNode(int32_t link, uint32_t checksum) : mLink(link), mChecksum(checksum) {
  mSize = KILL_BYTES;
}

int32_t FakeKillNode::Write(uint8_t* buffer) {
  Writer w{buffer, buffer};
  w.U16(NODE_COMMANDPOINT);
  w.U16(1);
  // The link word shifts the padding: a node on a 4-byte boundary needs the pad here, where a gap
  // node would not. The total is 14 or 16 bytes.
  w.U16(uint32_t(mLink));
  w.Align();
  w.U32(mChecksum);
  w.U16(CMD_KILL_SKATER);
  w.U16(TRIG_END_WORD);
  mSlack = mSize - w.Written();
  return w.Written();
}

int32_t TrigGen_ThemeRailKind(int32_t kind, int32_t theme) {
  // Rows are kinds 13 to 15, columns the themes: kind 14 becomes 2 in theme 0 and 1 in theme 1. A
  // kind or theme out of range leaves the kind unchanged.
  static const int32_t kTable[3][PARK_THEMES] = {{0, 1, 0, 1}, {2, 1, 2, 1}, {0, 2, 0, 2}};
  if (kind < 13 || kind > 15 || theme < 0 || theme >= PARK_THEMES) return kind;
  return kTable[kind - 13][theme];
}

// ---- The file ---------------------------------------------------------------

namespace {

struct NodeList {
  FakeNode* first = nullptr;
  FakeNode* last = nullptr;
  int32_t count = 0;
  // Returns the node's zero-based index, the number that links use, so the order of the Add calls
  // is the numbering.
  int32_t Add(FakeNode* n) {
    if (last)
      last->mNext = n;
    else
      first = n;
    last = n;
    return count++;
  }
};

// The nodes live only while the file is written: they are kept in the
// host's memory, out of the game's heaps (which they would leave as they
// found them).
struct NodeStore {
  // A deque leaves its elements in place while it grows at the end, so the list can hold plain
  // pointers to them; a vector would move them.
  std::deque<FakeRestartNode> restarts;
  std::deque<FakeRailNode> rails;
  std::deque<FakeTrickobNode> trickobs;
  std::deque<FakeGapNode> gaps;
  std::deque<FakeKillNode> kills;
  std::deque<FakeTerminatorNode> terminators;
  template <typename T, typename... A>
  T* Make(std::deque<T>& into, A... args) {
    return &into.emplace_back(args...);
  }
};

// The level a default start stands on: above the top model of its cell.
int32_t DefaultStartLevel(LevelGenerator* g, int32_t column, int32_t row) {
  // Searches from the top slot down, so the first model met is the highest. A wall piece or pillar
  // in slot 2 with real height 3 gives level 6; another model there gives 7.
  for (int32_t level = PARK_SLOTS - 1; level >= 0; level--) {
    const GenModel* m = LevelGen_ModelAt(g, column, row, level);
    if (m == nullptr) continue;
    const int32_t id = m->mSource ? m->mSource->mId : -1;
    if (id == EditorIds.mWallPiece || id == EditorIds.mPillar)
      return m->mSlot + (m->mSource ? m->mSource->mRealHeight : 0) + 1;
    return m->mSlot + 5;
  }
  return 5;
}

void FillGapRow(const GapPiece* p) {
  if (p->mGap < 0 || p->mGap >= PARK_GAPS || ParkMap.mGaps == nullptr) return;
  const ParkGap& gap = ParkMap.mGaps[p->mGap];
  GapRow& row = ParkGapList[p->mGap];
  row.mFlags = gap.mKind;
  row.mScore = uint16_t(GapPointValues[gap.mPointValueIndex & 15]);
  char name[PARK_GAP_NAME_SIZE + 1];
  // The stored name may fill its field without a zero, so it is copied whole and terminated here
  // before it is formatted.
  std::memcpy(name, gap.mName, PARK_GAP_NAME_SIZE);
  name[PARK_GAP_NAME_SIZE] = 0;
  std::snprintf(row.mName, sizeof row.mName, "[%s]", name);
}

}  // namespace

void LevelGen_BuildTriggerNodes(LevelGenerator* g) {
  if (g == nullptr) return;
  // 1. The rails are built; the face blocks and source strings are done with.
  GenObjs_FreeFaceBlocks();
  for (SourceRecord& r : g->mSources) {
    RailList_FreeStrings(r.mRails);
    r.mRails = nullptr;
  }
  // 2.
  const uint32_t sky = GenerateThemeNumber == 0 ? 0x727272u : GenerateThemeNumber == 1 ? 0x3C3C30u : 0x80000000u;
  NodeList list;
  NodeStore store;
  // 3. Player restarts.
  const bool dropFirst = GameMode == GAMEMODE_HORSE && g->mHorseCount > 0 && !g->mStarts[0].mPresent;
  for (int32_t player = 0; player < 2; player++) {
    // Player one's default start is left out when a HORSE game has points of its own. Player two's
    // restart is added in either case, so the list is not empty afterwards.
    if (player == 0 && dropFirst) continue;
    const StartRecord& s = g->mStarts[player];
    if (s.mPresent) {
      list.Add(store.Make(store.restarts, s.mColumn, s.mSlot, s.mRow, s.mHeading, player, -1, sky));
    } else {
      const int32_t column = GridWidth / 2 + 2 * player, row = GridHeight / 2;
      list.Add(store.Make(store.restarts, column, DefaultStartLevel(g, column, row), row, 1, player, -1, sky));
    }
  }
  // 4, 5. HORSE restarts.
  EDITOR_CHECK(list.first != nullptr, "NodeList should be set up at this point");
  for (int32_t h = 0; h < LEVELGEN_HORSE_POINTS; h++) {
    const StartRecord& s = g->mHorse[h];
    if (!s.mPresent) continue;
    EDITOR_CHECK(list.last != nullptr, "no previous node");
    list.Add(store.Make(store.restarts, s.mColumn, s.mSlot, s.mRow, s.mHeading, 0, h, sky));
  }
  // 6. One rail node a point.
  std::vector<FakeRailNode*> rails;
  const int32_t firstRail = list.count;
  for (RailString* s = g->mRails; s; s = s->mNext) {
    const RailPoint* p = s->mFirst;
    // The last point of a closed string still has a next one, so the count has to end the walk;
    // the null test covers a count that is too high.
    for (int32_t i = 0; i < s->mCount && p; i++, p = p->mNext) {
      FakeRailNode* n = store.Make(store.rails, p);
      rails.push_back(n);
      list.Add(n);
    }
  }
  // 7. Links: the next point, and a trick object where the piece changes.
  size_t at = 0;
  int32_t index = firstRail;
  // A second pass, because trick objects go after all the rail nodes, which keeps a string's
  // points on consecutive indices. With rails starting at node 2 and one open string with trick
  // ids 7, 7, 9, the trick objects become nodes 5 and 6 with checksums 8 and 10. The links are
  // then 2 to 3 and 5, 3 to 4, and 4 to 6.
  for (RailString* s = g->mRails; s; s = s->mNext) {
    int32_t lastTrick = -1;
    const int32_t setFirst = index;
    const RailPoint* p = s->mFirst;
    for (int32_t i = 0; i < s->mCount && p; i++, p = p->mNext, index++) {
      if (at >= rails.size()) {
        ZV_ASSERT(0, "rail node undefined");
        break;
      }
      FakeRailNode* n = rails[at++];
      int32_t second = -1;
      if (p->mTrickId != lastTrick) {
        second = list.Add(store.Make(store.trickobs, uint32_t(p->mTrickId + 1)));
        lastTrick = p->mTrickId;
      }
      int32_t first = -1;
      if (i + 1 < s->mCount) {
        first = index + 1;
      } else if (s->mLoop) {
        EDITOR_CHECK(p->mNext != nullptr, "rail does not loop properly");
        first = setFirst;
      }
      n->SetLinks(first, second);
    }
  }
  // 8. A trick object for every generated model.
  int32_t k = 0;
  // Numbered from 1 in list order; 0 stays free to mean no other end in a gap node.
  for (GenModel* m = g->mModels; m; m = m->mNext) list.Add(store.Make(store.trickobs, uint32_t(++k)));
  // 9. Gaps, with the park's gap list.
  for (GapPiece* p = g->mGapPieces; p; p = p->mNext) {
    const uint32_t other = p->mOther ? uint32_t(p->mOther->mItem + 1) : 0;
    list.Add(store.Make(store.gaps, uint32_t(p->mItem + 1), other, uint16_t(PARK_GAP_ID_BASE + p->mGap)));
    // Only the piece marked as the first end fills the row, so the other end does not write it
    // again.
    if (p->mFirstEnd) FillGapRow(p);
  }
  // 10, 11.
  for (KillRecord* r = g->mKills; r; r = r->mNext) list.Add(store.Make(store.kills, 0, uint32_t(r->mItem + 1)));
  list.Add(store.Make(store.terminators));
  // 12. Write and install; the nodes go with their store.
  uint32_t size = TRIG_HEADER_SIZE + 4u * uint32_t(list.count);
  // These are reserved sizes, so the total can exceed what is written; the memset leaves that tail
  // zero.
  for (FakeNode* n = list.first; n; n = n->mNext) size += uint32_t(n->GetSize());
  uint8_t* file = static_cast<uint8_t*>(Editor_AllocWhole(size));
  std::memset(file, 0, size);
  std::memcpy(file, "_TRG", 4);
  Writer h{file, file + 4};
  h.U32(TRIG_VERSION);
  h.U16(uint32_t(list.count));
  uint8_t* table = file + TRIG_HEADER_SIZE;
  uint8_t* out = table + 4 * list.count;
  int32_t i = 0;
  for (FakeNode* n = list.first; n; n = n->mNext, i++) {
    // The reader names nodes by their offset in the file.
    Writer t{table, table + 4 * i};
    // The offset is taken before the node is written. The position then moves by the bytes used,
    // not by GetSize, which would leave holes between nodes.
    t.U32(uint32_t(out - file));
    out += n->Write(out);
  }
  Trig_FreeCommandPoints();
  Trig_Install(file, size, "sked");
}
