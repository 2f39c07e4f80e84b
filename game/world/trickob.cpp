/*
 * Keeps a linked list of trick-object records, each made for a node and tied to a scenery item by
 * a checksum. TrickOb_Hit finds the record for a hit item, decides from game mode, owner and score
 * whether the hit counts, then tints the item and follows the node's links. Pulses sent to such
 * nodes arrive at TrickOb_OnTrick, which either hands the item to the skater or, while
 * TrickObPulsing is set, tags it at once. Linked tags copy TrickObLastPlayer and TrickObLastScore,
 * so both must be stored before links are followed. TrickOb_UpdateColours then animates the tinted
 * items from the game tick.
 */
#include "game/world/trickob.h"

#include "game/engine/item.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/frontend/message.h"
#include "game/frontend/uitext.h"
#include "game/skater/goals.h"
#include "game/skater/mech.h"
#include "game/skater/panel.h"
#include "game/skater/video.h"
#include "game/world/main.h"
#include "game/world/trig.h"
#include "pc/D3dTimer.h"
#include "pc/debug.h"

CTrickOb* TrickObList = nullptr;
uint32_t TrickObDisco = 0;
uint32_t TrickObPulsing = 0;
int32_t TrickObLastPlayer = 0;
int32_t TrickObLastScore = 0;
uint32_t TrickObTagSoundDue = 0;
uint32_t TrickObStealSoundDue = 0;

namespace {

constexpr uint32_t TINT_START = 0x202020;
constexpr int32_t TRICKOB_SOUND_VOLUME = 8192;

bool IsTrickObType(int32_t type) { return type == NODE_TRICKOB || type == NODE_GOALOB; }

// The checksum word behind the node's link list.
uint32_t NodeChecksum(int32_t node) {
  const uint32_t links = Trig_GetLinksPointer(static_cast<uint32_t>(node));
  if (links == 0) return 0;
  // The link list is a count word and two bytes a link; the checksum starts at the next multiple
  // of 4. With links at 100 and 3 entries, (100 + 2 + 6 + 3) & ~3 gives 108.
  const uint32_t at = (links + 2 + 2u * Trig_LinkCount(links) + 3) & ~3u;
  if (at + 4 > Trig_NodeEnd(static_cast<uint32_t>(node))) return 0;
  const uint8_t* w = Trig_Bytes(at, 4);
  return w ? uint32_t(w[0]) | uint32_t(w[1]) << 8 | uint32_t(w[2]) << 16 | uint32_t(w[3]) << 24 : 0;
}

CTrickOb* RecordOfNode(int32_t node) {
  for (CTrickOb* t = TrickObList; t != nullptr; t = t->mNext)
    if (t->mNode == node) return t;
  return nullptr;
}

// The colour update rewrites just some channels, so the start value stays visible in the others.
void Tint(CItem* item) {
  item->mItemFlags |= ITEM_TINTED;
  item->mColour = TINT_START;
}

void ShowSteal(CVesk* s) { Panel_ShowStealMessage(&s->mPanel); }

// Turns a sawtooth into a triangle wave: with top 100, 60 stays 60 and 150 comes back as 50.
int32_t Fold(int32_t v, int32_t top) { return v > top ? 2 * top - v : v; }


// What a hit trick object passes on: linked trick objects are tagged too,
// any other linked node gets a pulse.
void TagOrPulseLinks(uint16_t node) {
  const uint32_t links = Trig_GetLinksPointer(node);
  const uint16_t n = Trig_LinkCount(links);
  for (uint16_t i = 0; i < n; i++) {
    const uint16_t to = Trig_Link(links, i);
    if (to >= NumNodes) continue;  // never used
    if (IsTrickObType(Trig_NodeType(to))) {
      TrickOb_TagGraffiti(to);
    } else {
      // A pulsed command list may itself pulse a trick object; the flag makes TrickOb_OnTrick tag
      // that one instead of adding it to the skater's combo.
      TrickObPulsing = 1;
      Trig_SendPulseToNode(to);
      TrickObPulsing = 0;
    }
  }
}
}  // namespace

CTrickOb::CTrickOb(int32_t node, int32_t delayLevel) {
  const bool valid = node >= 0 && node < NumNodes;
  ZV_ASSERT(valid, "Bad node sent to CTrickOb");
  ZV_ASSERT(delayLevel < 3, "Bad delay level in CTrickOb");
  ZV_ASSERT(valid && IsTrickObType(Trig_NodeType(static_cast<uint32_t>(node))), "Node not TRICKOB or GOALOB");
  // New records go to the front, so the list runs in reverse order of creation. Recorded hits
  // store a position in this list, so a replay needs the same order.
  mNext = TrickObList;
  TrickObList = this;
  mNode = static_cast<uint16_t>(node);
  mChecksum = valid ? NodeChecksum(node) : 0;
  ZV_ASSERT(mChecksum != 0, "Checksum is 0, huh?");
}

CTrickOb::~CTrickOb() {
  for (CTrickOb** p = &TrickObList; *p != nullptr; p = &(*p)->mNext) {
    if (*p == this) {
      *p = mNext;
      break;
    }
  }
}

// Ends because the destructor moves TrickObList on to the next record.
void TrickOb_ClearList() {
  while (TrickObList != nullptr) delete TrickObList;
}

void TrickOb_DeleteAll() {
  CTrickOb* t = TrickObList;
  while (t != nullptr) {
    CTrickOb* next = t->mNext;
    delete t;
    t = next;
  }
  TrickObList = nullptr;
}

void TrickOb_Hit(CItem* item, CVesk* skater, int32_t score) {
  if (item == nullptr || skater == nullptr) return;
  const int32_t player = skater == PlayerSkaters[0] ? 1 : 2;
  const uint32_t checksum = Spool_GetItemModelFast(item);
  int32_t k = 0;
  CTrickOb* t = TrickObList;
  // k keeps the record's place in the list for the video record further down.
  for (; t != nullptr; t = t->mNext, k++)
    if (t->mChecksum == checksum) break;
  if (t == nullptr) return;
  const bool goal = Trig_NodeType(t->mNode) == NODE_GOALOB;
  // A score of -1 can reach goal objects and nothing else.
  if (score == -1 && !goal) return;
  const bool steal = t->mTagged && GameMode == GAMEMODE_GRAFFITI && t->mOwner != player;
  if (t->mTagged && !steal && !TrickObDisco) return;
  if (goal && GameMode == GAMEMODE_CAREER) {
    SFX_Play(20, TRICKOB_SOUND_VOLUME, 0);
    Tint(item);
  } else {
    if (GameMode != GAMEMODE_GRAFFITI && !TrickObDisco) return;
    // An equal score passes, so 500 takes over a tag worth 500.
    if (t->mScore > score) return;
    t->mScore = static_cast<uint16_t>(score);
    Tint(item);
    if (!TrickObDisco) {
      if (TrickObTagSoundDue) {
        TrickObTagSoundDue = 0;
        SFX_Play(24, TRICKOB_SOUND_VOLUME, 0);
      }
      if (t->mTagged) {
        if (skater->mOtherSkater != nullptr) skater->mOtherSkater->mGraffitiTags--;
        skater->mGraffitiSteals++;
        ShowSteal(skater);
        if (TrickObStealSoundDue) {
          TrickObStealSoundDue = 0;
          SFX_Play(382, TRICKOB_SOUND_VOLUME, 0);
        }
      }
    }
    t->mOwner = static_cast<uint8_t>(player);
  }
  // Must precede TagOrPulseLinks, whose tags read these two.
  TrickObLastPlayer = player;
  TrickObLastScore = score;
  Video_RecordTrickOb(player, k);
  TagOrPulseLinks(t->mNode);
  t->mTagged = 1;
  t->mItem = item;
}

void TrickOb_ReplayHit(int32_t index, int32_t player) {
  // Walked at most the list's length: an index past it hits nothing.
  CTrickOb* t = TrickObList;
  for (int32_t k = 0; t != nullptr && k < index; k++) t = t->mNext;
  if (t == nullptr || index < 0) {
    ZV_ASSERT(0, "Replay trick object %d not in the list", int(index));
    return;
  }
  CItem* item = t->mItem;
  for (CItem* it = EnvironmentalObjectList; item == nullptr && it != nullptr; it = it->mNext)
    if (Spool_GetItemModelFast(it) == t->mChecksum) item = it;
  if (item != nullptr) {
    Tint(item);
    t->mItem = item;
  }
  t->mOwner = static_cast<uint8_t>(player);
  TrickObLastPlayer = player;
  TagOrPulseLinks(t->mNode);
}

// Takes the last hit's player and score without comparing scores, so a linked object changes hands
// even if its old score was higher. It doesn't follow links itself, which keeps tagging one step
// deep.
void TrickOb_TagGraffiti(int32_t node) {
  if (GameMode != GAMEMODE_GRAFFITI || node == 0) return;
  CTrickOb* t = RecordOfNode(node);
  if (t == nullptr) return;
  CItem* item = Spool_FindItemByChecksum(t->mChecksum);
  if (item == nullptr) {
    ZV_ASSERT(0, "TrickOb at Node %d, CS %lx has no Item", static_cast<int>(node),
              static_cast<unsigned long>(t->mChecksum));
    return;
  }
  t->mItem = item;
  t->mScore = static_cast<uint16_t>(TrickObLastScore);
  t->mOwner = static_cast<uint8_t>(TrickObLastPlayer);
  Tint(item);
  t->mTagged = 1;
}

void TrickOb_OnTrick(int32_t node) {
  if (TrickObPulsing) {
    TrickOb_TagGraffiti(node);
    return;
  }
  if (GameMode != GAMEMODE_GRAFFITI || TriggerSkater == nullptr) return;
  CTrickOb* t = RecordOfNode(node);
  if (t == nullptr) return;
  if (CItem* item = Spool_FindItemByChecksum(t->mChecksum)) TriggerSkater->AddTrickItem(item);
}

void TrickOb_UpdateColours() {
  static const uint32_t masks[8] = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFF00};
  const uint32_t t = TickCounters.game.load();
  for (CTrickOb* r = TrickObList; r != nullptr; r = r->mNext) {
    if ((!r->mTagged && !TrickObDisco) || r->mItem == nullptr) continue;
    CItem* item = r->mItem;
    if (TrickObDisco) {
      // A wave of 0 to 100 and back over 50 ticks, shifted by the item's x so that items at
      // different places are out of step.
      const uint32_t w = Fold(static_cast<int32_t>(((t + static_cast<uint32_t>(item->mPos.x >> 12)) * 4u) % 200u), 100);
      // The mask goes by the item's place in the environment list.
      int32_t index = 0;
      for (const CItem* e = EnviroItemList; e != nullptr && e != item; e = e->mNext) index++;
      // Bits set in the mask keep their colour and the rest take the wave: mask 0x0000FF holds the
      // low byte and moves the upper two.
      const uint32_t m = masks[index & 7];
      item->mColour = (item->mColour & (m | 0xFF000000u)) | ((w * 0x010101u) & ~m & 0xFFFFFFu);
    } else if (GameMode == GAMEMODE_GRAFFITI) {
      // A higher score swings wider and slower. Score 1000 gives k 32 and n 33, so the channel
      // runs from 64 to 97; from 2000 up it reaches 129.
      const int32_t k = r->mScore > 2000 ? 64 : r->mScore * 64 / 2000;
      const int32_t n = k + 1;
      const int32_t p = Fold(static_cast<int32_t>((t * 4u) % uint32_t(2 * n)), n);
      const uint32_t v = static_cast<uint32_t>(p + 64) & 0xFF;
      if (r->mOwner == 1) item->mColour = (item->mColour & ~0xFF0000u) | v << 16;
      else item->mColour = (item->mColour & ~0xFFu) | v;
    } else {
      // Runs from 32 to 64 and back over 128 ticks.
      const int32_t x = Fold(static_cast<int32_t>((t >> 1) & 63), 32);
      item->mColour = (item->mColour & ~0xFFu) | static_cast<uint32_t>(x + 32);
    }
  }
}

void TrickOb_ProcessAll() {
  // Turning the disco off here keeps the random scores below away from tags the players own.
  if (GameMode == GAMEMODE_GRAFFITI) {
    TrickObDisco = 0;
    return;
  }
  if (!TrickObDisco) return;
  for (CItem* item = EnviroItemList; item != nullptr; item = item->mNext)
    TrickOb_Hit(item, PlayerSkaters[0], 1000 + Utils_Rand(1000));
}
