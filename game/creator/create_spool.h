// The custom texture spooler: texture files asked for by custom skaters built
// in async mode, loaded one at a time through the model spooler and handed
// back to their skater when they arrive, so no frame stalls on a file.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

class CustomSkater;

constexpr int32_t CUSTOM_SPOOL_REQUESTS = 64;
constexpr int32_t CUSTOM_SPOOL_NAME_SIZE = 20;

struct CustomSpoolRequest {
  uint32_t mChecksum;  // the texture to replace
  char mName[CUSTOM_SPOOL_NAME_SIZE];
  int32_t mSlot;
  uint32_t mFree;  // 1: a free entry; 0: a waiting request
  uint32_t mHalfPalette;
  int32_t mSetId;
  CustomSkater* mSkater;
};

class CustomSkaterSpooler : public CClass {
 public:
  CustomSkaterSpooler();
  ~CustomSkaterSpooler() override;

  void Clear();
  // Queues a request, or renames the one waiting for the same slot and
  // texture; the stored name, or null when the queue is full.
  char* Add(uint32_t checksum, const char* name, int32_t slot, int32_t setId, uint32_t half, CustomSkater* skater);
  // One step; 1 when nothing is loading and nothing waits.
  int32_t Update();
  void Compact();
  // The number of waiting requests (the first free entry), -1 when full.
  int32_t FindPending();
  // Drops every request of a skater that is going away.
  void Forget(const CustomSkater* skater);

  uint8_t mBusy;
  CustomSpoolRequest mQueue[CUSTOM_SPOOL_REQUESTS];
  CustomSpoolRequest mCurrent;
  int32_t mCurrentEntry;  // the model spooler's entry of the current request
};

extern CustomSkaterSpooler CustomTextureSpooler;

int32_t Create_UpdateSpooler();
void Create_ClearSpooler();
