// The generated park's trigger file: restarts, rail nodes, trick objects,
// gap and kill points written from the generator's records into an
// in-memory trigger file and installed as the level's.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

struct LevelGenerator;
struct RailPoint;

// One node of the file: knows its reserved size and writes itself. The
// padding word before a 32-bit field depends on where the node lands, so
// the reserved size covers the larger form.
class FakeNode : public CClass {
 public:
  ~FakeNode() override = default;
  virtual int32_t GetSize();
  // Bytes written at buffer (at most GetSize()).
  virtual int32_t Write(uint8_t* buffer);

  FakeNode* mNext = nullptr;
  int32_t mSize = 0;
  int32_t mSlack = 0;
};

class FakeRestartNode : public FakeNode {
 public:
  // heading 0..3; horse -1 for a player restart, else its HO_A.. index.
  FakeRestartNode(int32_t column, int32_t level, int32_t row, int32_t heading, int32_t player, int32_t horse,
                  uint32_t skyColour);
  int32_t Write(uint8_t* buffer) override;
  int32_t mX, mY, mZ;
  uint16_t mHeading;
  char mName[6] = {};
  uint32_t mSky;
};

class FakeRailNode : public FakeNode {
 public:
  explicit FakeRailNode(const RailPoint* point);
  // -1 for none; the count is of the links present.
  void SetLinks(int32_t first, int32_t second);
  int32_t Write(uint8_t* buffer) override;
  int32_t mX, mY, mZ;
  int32_t mKind;
  int32_t mLinks[2] = {-1, -1};
  int32_t mLinkCount = 0;
};

class FakeTerminatorNode : public FakeNode {
 public:
  FakeTerminatorNode();
  int32_t Write(uint8_t* buffer) override;
};

class FakeTrickobNode : public FakeNode {
 public:
  explicit FakeTrickobNode(uint32_t checksum);
  int32_t Write(uint8_t* buffer) override;
  uint32_t mChecksum;
};

class FakeGapNode : public FakeNode {
 public:
  FakeGapNode(uint32_t checksum, uint32_t otherChecksum, uint16_t gapId);
  int32_t Write(uint8_t* buffer) override;
  uint32_t mChecksum, mOther;
  uint16_t mGapId;
};

class FakeKillNode : public FakeNode {
 public:
  FakeKillNode(int32_t link, uint32_t checksum);
  int32_t Write(uint8_t* buffer) override;
  int32_t mLink;
  uint32_t mChecksum;
};

constexpr uint16_t PARK_GAP_ID_BASE = 2700;
// The rail kind written for a theme (kinds 13..15 depend on it).
int32_t TrigGen_ThemeRailKind(int32_t kind, int32_t theme);

// Builds the trigger file of the generator's park for play, fills the park's
// gap list and installs the file as the current level's.
void LevelGen_BuildTriggerNodes(LevelGenerator* g);
