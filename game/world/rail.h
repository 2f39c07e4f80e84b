// Grindable rails: chains of rail nodes of the trigger file turned into rail
// records at level start, switched by pulses and kills, and searched every
// frame the grind button is held.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"
#include "game/engine/vector.h"

class CVesk;

// Rail node flag bits.
enum : uint16_t {
  RAILFLAG_TERRAIN = 0x000F,
  RAILFLAG_PLAYERS = 0x0030,
  RAILFLAG_DISABLED = 0x0040,
  RAILFLAG_BREAK = 0x8000,
};

constexpr int32_t RAIL_NODE_TABLE_SIZE = 2000;

class CRail : public CClass {
 public:
  explicit CRail(int32_t startNode);
  ~CRail() override;

  uint8_t mEnabled = 0;
  uint8_t mTerrain = 0;
  int16_t mStartNode = 0;
  int32_t mMin[3] = {};
  int32_t mMax[3] = {};
  // Steps of the build's walk: every later walk of this rail takes at most
  // as many, so a branch merging into a loop away from the start ends.
  int32_t mSteps = 0;
  CRail* mPrev = nullptr;
  CRail* mNext = nullptr;
};

extern CRail* RailList;

// ---- Node helpers ----
uint16_t Rail_GetNodeFlags(int32_t node);
// The flags word in the loaded file, or null when it reads 0xFFFF (or the
// node has none).
uint8_t* Rail_GetNodeFlagPtr(int32_t node);
int32_t Rail_GetNodeTerrain(int32_t node);
int32_t Rail_IsNodeActive(int32_t node);
int32_t Rail_GetLinkCount(int32_t node);
int32_t Rail_GetLink(int32_t node, int32_t n);
int32_t Rail_GetNextNode(int32_t node);
int32_t Rail_FindLinkingNode(int32_t node);
int32_t Rail_FindPrevNode(int32_t node, int32_t start);
// The node's position (20.12); zero for a node without one.
CVector Rail_NodePos(int32_t node);

// ---- Building and clean-up ----
void Rail_Init();
void Rail_DeleteAll();
void Rail_DeleteEach();

// ---- Pulses and kills ----
void Rail_SetLinkFlag(int32_t node);
void Rail_ClearLinkFlag(int32_t node);
void Rail_SetEnabledAtNode(int32_t node, int32_t value);

// ---- The grind search ----
void Rail_FindGrind(CVesk* skater);
