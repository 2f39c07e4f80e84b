// The Spooler preloads a list of files behind a screen: list them, start it,
// and call Update once a frame. Plain files land in buffers the caller takes
// over; model files (".psx") go through the spool queue into a region. It
// has no thread: it is polled, and owns file access between its steps.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

constexpr int32_t SPOOLER_MAX_FILES = 64;
constexpr int32_t SPOOLER_NAME_SIZE = 19;

enum : uint32_t { SPOOL_KIND_PLAIN = 0, SPOOL_KIND_MODEL = 1 };
enum : int32_t { SPOOLER_IDLE = 0, SPOOLER_LOADING = 1, SPOOLER_PAUSED = 2 };

struct SpoolerEntry {
  uint8_t loaded;
  char name[SPOOLER_NAME_SIZE];  // a model file's without ".psx"
  uint32_t kind;
  int32_t spoolHandle;  // region of a model file; -1 when none
  uint8_t* buffer;      // a plain file's data, owned by the entry until taken
  uint32_t heap;
  int32_t padSize;      // -1 for none
  uint8_t failed;       // the file could not be loaded; never marked loaded
};

class Spooler : public CClass {
 public:
  Spooler();
  ~Spooler() override;

  // The entry's index, or -1 when the list is full.
  int32_t AddFile(const char* name, int32_t noProcessing, int32_t heap, int32_t padSize);
  void Start();
  void Update();
  // True when every listed file has been attempted (a file that was not
  // found is passed over and never counts as loaded).
  bool IsDone() const;
  void FinishCurrent();
  void Resume();
  bool HasFile(const char* name);
  bool IsFileLoaded(const char* name);
  bool IsLoaded(int32_t index);
  uint8_t* TakeFileBuffer(const char* name);
  uint8_t* TakeBuffer(int32_t index);
  void KillAll();
  int32_t FindFile(const char* name, int32_t loadedOnly);

  SpoolerEntry mEntries[SPOOLER_MAX_FILES];
  int32_t mCount;
  int32_t mCurrent;
  int32_t mState;

 private:
  bool LoadCurrent();
  void StartCurrent();
  void FinishEntry();
  void Advance();
  void Release(SpoolerEntry& e);
};

extern Spooler* GlobalSpooler;

void Spooler_Create();
void Spooler_Destroy();
// An order in which to load n items around start: start, then alternately
// the next one up and the next one down, both wrapping around n.
void Spooler_BuildNeighbourOrder(int32_t* out, int32_t n, int32_t start);
