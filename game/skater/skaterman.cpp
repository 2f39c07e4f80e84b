/*
 * Keeps the choice of skater, costume and custom index for each selection slot, and answers roster
 * questions by skater id. Choosing a skater restores the costume last remembered for that roster
 * row, and changing the costume updates that memory, which the slots share. A custom skater can
 * also be loaded into the current slot as a copy; until it is released, that copy takes precedence
 * over the slot's roster choice for name, face and stance. Setters ignore a bad slot, while
 * getters report it and read slot 0.
 */
#include "game/skater/skaterman.h"

#include <cstring>

#include "pc/debug.h"

SkaterManager TheSkaterManager;
int32_t FrontCurrentPlayer = 0;
int32_t SkaterSelectKeptState = 0;

namespace {

bool ValidId(int32_t id) { return id >= 0 && id < NUM_ROSTER_ROWS; }
bool IsCustomRow(int32_t id) { return ValidId(id) && (SkaterRoster[id].mFlags & ROSTER_CUSTOM) != 0; }

// The custom record of a custom row; null when the row has none.
const CustomSkaterRecord* CustomRecordOf(int32_t id) {
  if (!IsCustomRow(id)) return nullptr;
  const int32_t c = SkaterManager_GetCustomIndex(id);
  // The roster flag alone doesn't promise a record: a fifth custom row would have index 4 and get
  // null here, and callers then fall back to the roster row.
  return (c >= 0 && c < NUM_CUSTOM_SKATERS) ? &Career.mCustom[c] : nullptr;
}

void CopyName(char* buffer, size_t size, const char* name, size_t field) {
  if (size == 0) return;
  size_t n = 0;
  // Stops at the field's end, at the last free place in the buffer or at the name's zero,
  // whichever comes first. With a 32-byte buffer and an unterminated 32-byte field, 31 characters
  // are copied and the zero goes into place 31.
  while (n < field && n + 1 < size && name[n]) {
    buffer[n] = name[n];
    n++;
  }
  buffer[n] = 0;
}

const char* CostumeName(int32_t id, int32_t costume, bool low) {
  const int32_t count = SkaterManager_CountCostumes(id);
  const bool ok = costume >= 0 && costume < count;
  ZV_ASSERT(ok, "Bad costume index %d %d %d", costume, count, id);
  if (!ValidId(id)) return nullptr;
  // Only an index outside the four entries falls back to costume 0. One that lies past the row's
  // count but below 4 is still looked up, so the result can be a locked costume's file or null.
  if (costume < 0 || costume >= ROSTER_COSTUMES) costume = 0;
  const CostumeFiles& f = SkaterRoster[id].mCostumes[costume];
  return low ? f.mLowModel : f.mModel;
}

}  // namespace

// ---- Roster queries ----------------------------------------------------------

int32_t SkaterManager_CountCostumes(int32_t id) {
  if (!ValidId(id)) {
    ZV_ASSERT(0, "Bad skater Id %d", id);
    return 0;
  }
  const SkaterRosterRow& row = SkaterRoster[id];
  int32_t count = 0;
  for (int32_t c = 0; c < ROSTER_COSTUMES; c++) {
    if (row.mCostumes[c].mModel) count++;
    // The limit flags end the count early, after the second or third entry, even when more models
    // follow. A row with four models counts 2 with ROSTER_TWO_COSTUMES, 3 with
    // ROSTER_THREE_COSTUMES and 4 with neither, so clearing the flags is enough to open the rest.
    if (c == 1 && (row.mFlags & ROSTER_TWO_COSTUMES)) break;
    if (c == 2 && (row.mFlags & ROSTER_THREE_COSTUMES)) break;
  }
  return count;
}

const char* SkaterManager_GetCostumeFile(int32_t id, int32_t costume) { return CostumeName(id, costume, false); }
const char* SkaterManager_GetCostumeLowFile(int32_t id, int32_t costume) { return CostumeName(id, costume, true); }

int32_t SkaterManager_CountCustomRows(const SkaterRosterRow* roster, int32_t rows, int32_t row) {
  const bool inRange = row >= 0 && row < rows;
  // The range test comes first so that the flags of a row outside the table are never read.
  ZV_ASSERT(inRange && (roster[row].mFlags & ROSTER_CUSTOM) != 0, "Not a custom skater %d", row);
  if (row > rows) row = rows;
  int32_t index = 0;
  // A custom row's index is the number of custom rows before it: if rows 5 and 7 were the first
  // two, row 7 would give 1. The clamp above keeps the loop inside the table, and a negative row
  // gives 0.
  for (int32_t i = 0; i < row; i++) {
    if (roster[i].mFlags & ROSTER_CUSTOM) index++;
  }
  return index;
}

int32_t SkaterManager_GetCustomIndex(int32_t id) {
  return SkaterManager_CountCustomRows(SkaterRoster, NUM_ROSTER_ROWS, id);
}

// The inverse of SkaterManager_GetCustomIndex: walks the roster and returns the row of the
// custom-th custom skater. When there is no such row it reports and returns row 0, which callers
// can't tell from a real match.
int32_t SkaterManager_FindCustomSkater(int32_t custom) {
  int32_t n = 0;
  for (int32_t r = 0; r < NUM_ROSTER_ROWS; r++) {
    if (!(SkaterRoster[r].mFlags & ROSTER_CUSTOM)) continue;
    if (n == custom) return r;
    n++;
  }
  ZV_ASSERT(0, "Out of range custom skater index");
  return 0;
}

int32_t SkaterManager_IsNewCustom(int32_t id) {
  const CustomSkaterRecord* rec = CustomRecordOf(id);
  return rec && rec->mNewSkater != 0 ? 1 : 0;
}

const char* SkaterManager_GetName(int32_t id) {
  if (!ValidId(id)) {
    ZV_ASSERT(0, "%s", "");
    id = 0;
  }
  const CustomSkaterRecord* rec = CustomRecordOf(id);
  // The pointer leads into the career or roster storage itself, so a custom name obtained here
  // changes when its record is swapped or edited.
  return rec ? rec->mName : SkaterRoster[id].mName;
}

// ---- The global instance -------------------------------------------------------

int32_t Get_Selected_Skater(int32_t slot) { return TheSkaterManager.GetSkaterId(slot == -1 ? 0 : slot); }

// Takes the id first and the slot second, the reverse of the SetSkater method it calls.
void SkaterManager_SetSkater(int32_t id, int32_t slot) {
  ZV_ASSERT(ValidId(id), "Bad skater Id %d", id);
  if (!ValidId(id)) return;
  TheSkaterManager.SetSkater(slot, id);
}

void SkaterManager_StaticInit() {
  SkaterManager& m = TheSkaterManager;
  for (SkaterSlot& s : m.mSlots) s = {0, 0, 0};
  for (int32_t& c : m.mRememberedCostume) c = 0;
  m.mCurrentSlot = 0;
  // A program start finds the loaded skaters zero, as static storage is.
  for (LoadedSkater& l : m.mLoaded) l = LoadedSkater{};
}

void SkaterManager_ClearSelection() {
  FrontCurrentPlayer = 0;
  SkaterSelectKeptState = 0;
}

// ---- SkaterManager ---------------------------------------------------------------

SkaterManager::SkaterManager() {
  for (SkaterSlot& s : mSlots) s = {0, 0, 0};
  for (int32_t& c : mRememberedCostume) c = 0;
  mCurrentSlot = 0;
}

SkaterManager::~SkaterManager() = default;

int32_t SkaterManager::Slot(int32_t slot) { return ValidSlot(slot) ? slot : 0; }

bool SkaterManager::ValidSlot(int32_t slot) {
  if (slot >= 0 && slot < SKATERMAN_SLOTS) return true;
  ZV_ASSERT(0, "Out of range slot");
  return false;
}

// A bad slot is skipped by every setter: slot 0 is another player's choice.
void SkaterManager::SetCurrentSlot(int32_t slot) {
  if (ValidSlot(slot)) mCurrentSlot = slot;
}
int32_t SkaterManager::GetCurrentSkaterId() { return mSlots[Slot(mCurrentSlot)].mSkaterId; }
int32_t SkaterManager::GetCurrentCustomIndex() { return mSlots[Slot(mCurrentSlot)].mCustomIndex; }
int32_t SkaterManager::GetCurrentCostume() { return mSlots[Slot(mCurrentSlot)].mCostume; }
int32_t SkaterManager::GetSkaterId(int32_t slot) { return mSlots[Slot(slot)].mSkaterId; }
int32_t SkaterManager::GetCostume(int32_t slot) { return mSlots[Slot(slot)].mCostume; }

void SkaterManager::SetCurrentSkater(int32_t id) {
  ZV_ASSERT(ValidId(id), "Out of range skater");
  if (!ValidId(id)) return;
  SetSkater(mCurrentSlot, id);
}

void SkaterManager::SetSkater(int32_t slot, int32_t id) {
  if (!ValidSlot(slot)) return;
  SkaterSlot& s = mSlots[slot];
  if (!ValidId(id)) {
    ZV_ASSERT(0, "Out of range skater");
    return;
  }
  // Done before the early return below, so choosing the same custom row again still restores an
  // index that SetCustomIndex had changed. For an ordinary skater the old index stays in the slot.
  if (IsCustomRow(id)) s.mCustomIndex = SkaterManager_GetCustomIndex(id);
  // Choosing the skater already in the slot leaves the costume alone.
  if (s.mSkaterId == id) return;
  s.mSkaterId = id;
  // The remembered costume may lie past the present count, since SetCostume stores what it is
  // given; it is then reported below but kept.
  s.mCostume = mRememberedCostume[id];
  const int32_t count = SkaterManager_CountCostumes(id);
  ZV_ASSERT(s.mCostume >= 0 && s.mCostume < count, "Bad costume index %d %d %d", s.mCostume, count, id);
}

// Returns the skater's costume count, or 0 for a bad slot. With wrap set, stepping past the end
// returns to the first: of 3 costumes, 3 becomes 0. Negative values aren't wrapped.
int32_t SkaterManager::SetCostume(int32_t slot, int32_t costume, int32_t wrap) {
  if (!ValidSlot(slot)) return 0;
  SkaterSlot& s = mSlots[slot];
  const int32_t id = ValidId(s.mSkaterId) ? s.mSkaterId : 0;
  const int32_t n = SkaterManager_CountCostumes(id);
  if (wrap && costume >= n) costume = 0;
  // Out-of-range costumes are kept as given; the roster is read only by
  // checked lookups.
  s.mCostume = costume;
  // Remembered by skater and not by slot, so another slot that later switches to this skater
  // starts in the same costume.
  mRememberedCostume[id] = costume;
  return n;
}

void SkaterManager::SetCustomIndex(int32_t slot, int32_t custom) {
  if (!ValidSlot(slot)) return;
  SkaterSlot& s = mSlots[slot];
  const bool ok = custom >= 0 && custom < NUM_CUSTOM_SKATERS;
  ZV_ASSERT(ok, "Out of range custom skater");
  if (ok) s.mCustomIndex = custom;
}

int32_t SkaterManager::GetRememberedCostume(int32_t id) { return mRememberedCostume[ValidId(id) ? id : 0]; }

void SkaterManager::LoadCustomIntoSlot(int32_t custom) {
  const bool ok = custom >= 0 && custom < NUM_CUSTOM_SKATERS;
  ZV_ASSERT(ok, "Out of range custom skater");
  if (!ok) return;
  LoadedSkater& l = mLoaded[Slot(mCurrentSlot)];
  l.mInUse = 1;
  // The tricks come from the progress of the custom skater's roster row, the record from the
  // career block. Both are stored in the slot, so later changes to the career don't alter the
  // loaded skater.
  l.mTrickConfig = Career_GetSkaterProgress(SkaterManager_FindCustomSkater(custom))->mTricks;
  l.mRecord = Career.mCustom[custom];
}

void SkaterManager::SwapLoadedSkater(int32_t slot) {
  if (!ValidSlot(slot)) return;
  LoadedSkater& l = mLoaded[slot];
  ZV_ASSERT(l.mInUse != 0, "Unused loaded skater!");
  // The career block has four custom records; slots past them have none.
  if (slot >= NUM_CUSTOM_SKATERS) {
    ZV_ASSERT(0, "Out of range custom skater");
    return;
  }
  // Exchanges the loaded record with the career record of the same number as the slot, not the one
  // it was loaded from. A second call puts both back. The trick configuration takes no part in it.
  CustomSkaterRecord t = Career.mCustom[slot];
  Career.mCustom[slot] = l.mRecord;
  l.mRecord = t;
}

uint32_t SkaterManager::IsLoadedCustom(int32_t slot) { return mLoaded[Slot(slot)].mInUse; }

TrickConfig* SkaterManager::GetTrickConfig(int32_t slot) {
  LoadedSkater& l = mLoaded[Slot(slot)];
  ZV_ASSERT(l.mInUse != 0, "Unused loaded skater!");
  // Points at the slot's own copy: edits don't reach the career, and the next load into this slot
  // overwrites them.
  return &l.mTrickConfig;
}

void SkaterManager::ReleaseLoadedSkater() {
  const int32_t slot = Slot(mCurrentSlot);
  // The slot goes back to skater 0 only if it held a loaded skater; an ordinary choice survives.
  // The record's bytes stay, and clearing mInUse is what retires them.
  if (mLoaded[slot].mInUse) SkaterManager_SetSkater(0, slot);
  mLoaded[slot].mInUse = 0;
}

void SkaterManager::ReleaseAll() {
  for (int32_t slot = 0; slot < SKATERMAN_SLOTS; slot++) {
    if (mLoaded[slot].mInUse) SkaterManager_SetSkater(0, slot);
    mLoaded[slot].mInUse = 0;
  }
}

void SkaterManager::GetSkaterName(int32_t slot, char* buffer, size_t size) {
  ZV_ASSERT(buffer != nullptr, "No pointer to return buffer");
  if (!buffer) return;
  slot = Slot(slot);
  // Record names come from save files and replays: copied bounded, an
  // unterminated name is cut.
  if (mLoaded[slot].mInUse) return CopyName(buffer, size, mLoaded[slot].mRecord.mName, CUSTOM_NAME_SIZE);
  const int32_t s = ValidId(mSlots[slot].mSkaterId) ? mSlots[slot].mSkaterId : 0;
  if (const CustomSkaterRecord* rec = CustomRecordOf(s)) return CopyName(buffer, size, rec->mName, CUSTOM_NAME_SIZE);
  CopyName(buffer, size, SkaterRoster[s].mName, ROSTER_NAME_SIZE);
}

const char* SkaterManager::GetFaceBitmap(int32_t slot) {
  slot = Slot(slot);
  const int32_t s = ValidId(mSlots[slot].mSkaterId) ? mSlots[slot].mSkaterId : 0;
  // Every custom skater, loaded or not, shows the face of the first custom row.
  if (mLoaded[slot].mInUse || IsCustomRow(s)) return SkaterRoster[SkaterManager_FindCustomSkater(0)].mFace;
  if (s == 0 && mSlots[slot].mCostume == 2) return AlternateFace;
  return SkaterRoster[s].mFace;
}

int32_t SkaterManager::IsStanceFlagged(int32_t slot) {
  slot = Slot(slot);
  const int32_t s = ValidId(mSlots[slot].mSkaterId) ? mSlots[slot].mSkaterId : 0;
  uint8_t b;
  if (mLoaded[slot].mInUse)
    b = mLoaded[slot].mRecord.mStance;
  else if (const CustomSkaterRecord* rec = CustomRecordOf(s))
    b = rec->mStance;
  else
    b = SkaterRoster[s].mStance;
  // The answer is inverted: a stance byte of 0 gives 1, any other value gives 0.
  return b == 0 ? 1 : 0;
}
