// The skater manager: who skates in each of the eight selection slots, the
// costume last chosen for every roster skater, loaded custom skaters, and
// the roster queries asked about a skater.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/creator/create.h"
#include "game/engine/mem.h"
#include "game/skater/career.h"

constexpr int32_t SKATERMAN_SLOTS = 8;

struct SkaterSlot {
  int32_t mSkaterId;
  int32_t mCustomIndex;
  int32_t mCostume;
};

struct LoadedSkater {
  uint32_t mInUse;
  TrickConfig mTrickConfig;
  CustomSkaterRecord mRecord;
};

class SkaterManager : public CClass {
 public:
  SkaterManager();
  ~SkaterManager() override;

  void SetCurrentSlot(int32_t slot);
  int32_t GetCurrentSkaterId();
  int32_t GetCurrentCustomIndex();
  int32_t GetCurrentCostume();
  int32_t GetSkaterId(int32_t slot);
  int32_t GetCostume(int32_t slot);
  void SetCurrentSkater(int32_t id);
  void SetSkater(int32_t slot, int32_t id);
  int32_t SetCostume(int32_t slot, int32_t costume, int32_t wrap);
  void SetCustomIndex(int32_t slot, int32_t custom);
  int32_t GetRememberedCostume(int32_t id);

  void LoadCustomIntoSlot(int32_t custom);
  void SwapLoadedSkater(int32_t slot);
  uint32_t IsLoadedCustom(int32_t slot);
  TrickConfig* GetTrickConfig(int32_t slot);
  void ReleaseLoadedSkater();
  void ReleaseAll();

  // Copies at most size - 1 characters and terminates.
  void GetSkaterName(int32_t slot, char* buffer, size_t size = ROSTER_NAME_SIZE);
  const char* GetFaceBitmap(int32_t slot);
  int32_t IsStanceFlagged(int32_t slot);

  SkaterSlot mSlots[SKATERMAN_SLOTS] = {};
  int32_t mCurrentSlot = 0;
  int32_t mRememberedCostume[NUM_ROSTER_ROWS] = {};
  LoadedSkater mLoaded[SKATERMAN_SLOTS] = {};

 private:
  // A valid slot for an argument that may be out of range (reported).
  int32_t Slot(int32_t slot);
  // False, reported, for a slot out of range: a setter then changes nothing.
  bool ValidSlot(int32_t slot);
};

extern SkaterManager TheSkaterManager;
// Rebuilds TheSkaterManager in its start-up state (every slot skater 0,
// costume 0, custom index 0; loaded skaters cleared).
void SkaterManager_StaticInit();
void SkaterManager_ClearSelection();

// The front end's current-player number and the skater select screen's kept
// state, both cleared by SkaterManager_ClearSelection.
extern int32_t FrontCurrentPlayer;
extern int32_t SkaterSelectKeptState;

int32_t SkaterManager_CountCostumes(int32_t id);
const char* SkaterManager_GetCostumeFile(int32_t id, int32_t costume);
const char* SkaterManager_GetCostumeLowFile(int32_t id, int32_t costume);
int32_t SkaterManager_GetCustomIndex(int32_t id);
int32_t SkaterManager_FindCustomSkater(int32_t custom);
int32_t SkaterManager_IsNewCustom(int32_t id);
const char* SkaterManager_GetName(int32_t id);
void SkaterManager_SetSkater(int32_t id, int32_t slot);

// Skater id of player slot n (-1 reads slot 0).
int32_t Get_Selected_Skater(int32_t slot);

struct SkaterRosterRow;
// The custom-row count below row over any roster table of rows rows.
int32_t SkaterManager_CountCustomRows(const SkaterRosterRow* roster, int32_t rows, int32_t row);
