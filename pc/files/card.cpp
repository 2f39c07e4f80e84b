#include "pc/files/card.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/editor/ParkLoader.h"
#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/platform/gamemem.h"

int32_t CardHandle = -1;
int32_t CardResult = 0;
uint8_t CardError = 0;

namespace {

void SetResult(int32_t r) {
  CardResult = r;
  CardError = 0;
}

// A save in progress: the card sequence deletes the old file, creates it
// and writes it block by block. The blocks go to a file beside it, which
// replaces the old one only once every block is written and on disk; until
// then (and whenever a block fails) the old file stays whole.
struct PendingSave {
  bool active = false;
  bool failed = false;
  std::string name, temp;
};
PendingSave g_save;
int32_t g_saveHandle = -1;  // CardHandle while it writes the pending save
// A delete waits for the operation after it: a save of the same name then
// replaces the file, anything else removes it.
std::string g_deleted;

// The file a save of name writes until it replaces name.
std::string TempName(const std::string& name) { return name + "~"; }

bool SameName(const std::string& a, const char* b) { return !a.empty() && b && StrCmpNoCase(a.c_str(), b) == 0; }

void SetError() { CardError = CARD_ERROR_IO; }

bool SectorLength(int32_t length) { return length >= 0 && length % CARD_SECTOR_SIZE == 0; }

// A card pattern is a plain name that may hold wildcards.
bool PlainPattern(const char* p) { return PCfile_IsPlainName(p); }

// "!" + name when asked and not there already, then ".PRK"; false when the
// name is not a plain file name or does not fit.
bool ParkFileName(const char* name, int32_t bang, char (&out)[PARK_FILE_NAME_SIZE]) {
  if (!PCfile_IsPlainName(name)) return false;
  int n = std::snprintf(out, sizeof out, "%s%s", (bang && name[0] != '!') ? "!" : "", name);
  if (n < 0 || size_t(n) >= sizeof out) return false;
  return Park_SetExtension(out, ".PRK", sizeof out) != nullptr;
}

// A park save image holds a 12-byte header (version, grid size index,
// theme) and then 424 + 8 bytes for every cell of its grid size.
bool ParkImageFits(const uint8_t* bytes, int32_t size) {
  static const uint32_t kCells[5] = {16 * 16, 24 * 24, 30 * 30, 30 * 18, 60 * 6};
  if (size < 12) return false;
  const uint32_t sizeIndex = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 |
                             uint32_t(bytes[7]) << 24;
  return sizeIndex < 5 && uint32_t(size) >= 436 + 8 * kCells[sizeIndex];
}

}  // namespace

void Card_FinishPending() {
  if (g_save.active) {
    const PendingSave save = g_save;
    g_save = {};
    bool ok = !save.failed;
    if (ok) {
      const int32_t h = PCopen(save.temp.c_str(), PC_UPDATE);
      ok = h >= 0 && PCfile_Sync(h);
      if (h >= 0) ok = PCclose(h) == 0 && ok;
    }
    ok = ok && PCfile_Rename(save.temp.c_str(), save.name.c_str());
    if (!ok) {
      PCfile_Delete(save.temp.c_str());
      Debug_Printf("Card save of %s failed; the old file is kept\n", save.name.c_str());
      CardResult = CARD_RESULT_WRITEFILE;
      SetError();
    }
    // Replaced, or kept because the new one failed: either way not deleted.
    if (SameName(g_deleted, save.name.c_str())) g_deleted.clear();
  }
  if (!g_deleted.empty()) {
    const std::string name = g_deleted;
    g_deleted.clear();
    PCfile_Delete(TempName(name).c_str());
    if (!PCfile_Delete(name.c_str())) {
      Debug_Printf("Card delete of %s failed; the file is kept\n", name.c_str());
      CardResult = CARD_RESULT_FAILURE;
      SetError();
    }
  }
}

int32_t Card_ListFiles(int32_t, const char* pattern, CardDirEntry* entries, int32_t* outCount, int32_t first,
                       int32_t end) {
  Card_FinishPending();
  if (!entries || end <= 0 || first < 0) return 0;
  for (int32_t i = first; i < end; ++i) std::memset(&entries[i], 0, sizeof(CardDirEntry));
  for (int32_t i = 0; i + 1 < end; ++i) entries[i].next = GameMem_Offset(&entries[i + 1]);
  entries[end - 1].next = 0;
  std::vector<std::string> names;
  char full[PC_PATH_SIZE];
  int n = pattern ? std::snprintf(full, sizeof full, "%s\\%s", ExeFolder, pattern) : -1;
  if (!pattern || !PlainPattern(pattern) || n < 0 || size_t(n) >= sizeof full || !PCfile_FindFiles(full, &names)) {
    Debug_Printf("Invalid File Handle. Get Last Error reports %d\n", 2);
    return 0;
  }
  if (names.empty()) return 0;
  int32_t i = first;
  for (const std::string& name : names) {
    if (i >= end) break;
    size_t len = name.size() < CARD_NAME_SIZE - 1 ? name.size() : CARD_NAME_SIZE - 1;
    std::memcpy(entries[i].name, name.data(), len);
    entries[i].name[len] = 0;
    entries[i].size = CARD_BLOCK_SIZE;
    ++i;
  }
  if (outCount) *outCount = i;
  return 0;
}

int32_t Card_CreateFile(int32_t, const char* name, int32_t) {
  if (!PCfile_IsPlainName(name)) return 0;
  const bool replacing = SameName(g_deleted, name);
  if (!replacing) Card_FinishPending();
  if (!replacing && Win_FileExists(ExeFolder, name)) {
    // An existing file keeps its contents.
    int32_t h = PCcreate(name);
    if (h >= 0) PCclose(h);
    return 0;
  }
  PendingSave save;
  save.name = name;
  save.temp = TempName(name);
  PCfile_Delete(save.temp.c_str());  // left by a save that never finished
  const int32_t h = PCcreate(save.temp.c_str());
  if (h < 0 || PCclose(h) != 0) {
    if (replacing) g_deleted.clear();  // the old file stays
    CardResult = CARD_RESULT_FAILURE;
    SetError();
    return 5;
  }
  save.active = true;
  g_save = save;
  return 0;
}

int32_t Card_DeleteFile(int32_t, const char* name) {
  if (!PCfile_IsPlainName(name)) return 5;
  Card_FinishPending();
  if (!Win_FileExists(ExeFolder, name)) return 5;
  // The delete is carried out later, so find out now whether the folder
  // takes changes: the save that usually follows needs its file there too.
  const std::string temp = TempName(name);
  const int32_t h = PCcreate(temp.c_str());
  if (h < 0) return 5;
  PCclose(h);
  g_deleted = name;
  return 0;
}

int32_t Card_OpenFile(int32_t, const char* name, int32_t mode) {
  if (!PCfile_IsPlainName(name) || (mode != PC_APPEND && mode != PC_UPDATE)) return 5;
  if (mode == PC_APPEND && g_save.active && SameName(g_save.name, name)) {
    CardHandle = PCopen(g_save.temp.c_str(), mode);
    g_saveHandle = CardHandle;
    if (CardHandle < 0) g_save.failed = true;
    return CardHandle < 0 ? 5 : 0;
  }
  Card_FinishPending();
  CardHandle = PCopen(name, mode);
  return CardHandle < 0 ? 5 : 0;
}

int32_t Card_CloseFile() {
  const bool saving = g_save.active && CardHandle >= 0 && g_saveHandle == CardHandle;
  int32_t r = PCclose(CardHandle);
  if (saving && r != 0) g_save.failed = true;
  CardHandle = -1;
  g_saveHandle = -1;
  return r;
}

int32_t Card_ReadData(void* buffer, int32_t offset, int32_t length) {
  if (!SectorLength(length)) return 0;
  // Every sector asked for must arrive.
  if (PClseek(CardHandle, offset, 0) != offset || PCread(CardHandle, buffer, length) != length) {
    SetError();
    return 0;
  }
  SetResult(CARD_RESULT_READDATA);
  return 1;
}

int32_t Card_WriteData(const void* buffer, int32_t offset, int32_t length) {
  if (!SectorLength(length)) return 0;
  if (PClseek(CardHandle, offset, 0) != offset || PCwrite(CardHandle, buffer, length) != length) {
    if (g_save.active && CardHandle >= 0 && CardHandle == g_saveHandle) g_save.failed = true;
    SetError();
    return 0;
  }
  SetResult(CARD_RESULT_WRITEDATA);
  return 1;
}

int32_t Card_ReadFile(int32_t slot, const char* name, void* buffer, int32_t offset, int32_t length) {
  int32_t r = 0;
  if (Card_OpenFile(slot, name, PC_UPDATE) == 0) {
    r = Card_ReadData(buffer, offset, length);
    Card_CloseFile();
  }
  SetResult(CARD_RESULT_READFILE);
  if (!r) SetError();
  return r;
}

int32_t Card_WriteFile(int32_t slot, const char* name, const void* buffer, int32_t offset, int32_t length) {
  int32_t r = 0;
  if (Card_OpenFile(slot, name, PC_APPEND) == 0) {
    r = Card_WriteData(buffer, offset, length);
    // A write that does not reach the file is no success.
    if (Card_CloseFile() != 0) r = 0;
  }
  // Once a block of a save failed, the save as a whole has.
  if (g_save.active && SameName(g_save.name, name) && g_save.failed) r = 0;
  SetResult(CARD_RESULT_WRITEFILE);
  if (!r) SetError();
  return r;
}

int32_t Card_ReportSuccess() {
  SetResult(CARD_RESULT_SUCCESS);
  return 1;
}

int32_t Card_ReportFailure() {
  SetResult(CARD_RESULT_FAILURE);
  return 0;
}

int32_t Card_GetStatus(int32_t, int32_t* result, int32_t* error) {
  // Only reads: the save-file manager asks before every step of a save.
  if (result) *result = CardResult;
  if (error) *error = CardError;
  return 1;
}

void Card_Nothing() { Card_FinishPending(); }
int32_t Card_ReturnZero() { return 0; }
int32_t Card_ReturnOne() { return 1; }

uint16_t Card_SectorAddress(int32_t, int32_t value, int32_t block) {
  return uint16_t(((value >> 4) & 63) + block * 64);
}

void Card_ClearFileInfo(uint8_t* record16) {
  if (!record16) return;
  std::memset(record16, 0, 16);
  record16[7] = 0xE0;
}

char* Park_SetExtension(char* name, const char* ext, size_t size) {
  if (!name || !ext) return nullptr;
  size_t keep = std::strcspn(name, ".");
  size_t extLen = std::strlen(ext);
  if (keep + extLen >= size) return nullptr;
  std::memcpy(name + keep, ext, extLen + 1);
  return name;
}

int32_t Park_Exists(const char* name) {
  char file[PARK_FILE_NAME_SIZE];
  if (!ParkFileName(name, 0, file)) return 0;
  char full[PC_PATH_SIZE];
  int n = std::snprintf(full, sizeof full, "%s\\%s", ExeFolder, file);
  if (n < 0 || size_t(n) >= sizeof full) return 0;
  FILE* f = PCfile_HostOpen(full, "r");
  if (!f) return 0;
  std::fclose(f);
  return 1;
}

bool ZVSTUB_LoadCustomLevel(const char* name, int32_t fromFile, int32_t bang, uint8_t* buffer) {
  if (!fromFile) {
    ParkLoader* loader = new ParkLoader(0, buffer, 0, 0);
    int32_t r = loader->LoadLevel(name);
    delete loader;
    return r != 0;
  }
  char file[PARK_FILE_NAME_SIZE];
  if (!ParkFileName(name, bang, file)) return false;
  Debug_Printf("ZVSTUB_LoadCustomLevel: %s\n", file);
  // Read only, and no more than the image the caller's buffer holds.
  char full[PC_PATH_SIZE];
  const int n = std::snprintf(full, sizeof full, "%s\\%s", ExeFolder, file);
  if (n < 0 || size_t(n) >= sizeof full) return false;
  FILE* f = PCfile_HostOpen(full, "rb");
  if (!f) return false;
  std::vector<uint8_t> bytes(PARK_IMAGE_MAX_BYTES);
  const int32_t got = int32_t(std::fread(bytes.data(), 1, bytes.size(), f));
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    Debug_Printf("ZVSTUB_LoadCustomLevel: short read of %s (%d bytes)\n", file, int(got));
    return false;
  }
  if (!ParkImageFits(bytes.data(), got)) {
    // Loading it would leave the rest of the buffer from whatever was there.
    Debug_Printf("ZVSTUB_LoadCustomLevel: %s is no park image (%d bytes)\n", file, int(got));
    return false;
  }
  std::memcpy(buffer, bytes.data(), size_t(got));
  Editor_SetParkName(name, 1);
  return true;
}

bool ZVSTUB_SaveCustomLevel(const char* name, int32_t bang, const uint8_t* buffer, uint32_t size) {
  char file[PARK_FILE_NAME_SIZE];
  if (!ParkFileName(name, bang, file)) {
    ZV_ASSERT(false, "ERROR ZVSTUB_SaveCustomLevel");
    return false;
  }
  Debug_Printf("ZVSTUB_SaveCustomLevel: %s\n", file);
  // Written beside the old park and renamed over it, so the save replaces it
  // whole and a save that stops half way keeps the old one.
  std::string temp = std::string(file) + "~";
  PCfile_Delete(temp.c_str());
  int32_t h = PCcreate(temp.c_str());
  if (h < 0) {
    ZV_ASSERT(false, "ERROR ZVSTUB_SaveCustomLevel");
    return false;
  }
  PClseek(h, 0, 0);
  bool ok = PCwrite(h, buffer, int32_t(size)) == int32_t(size);
  ok = ok && PCfile_Sync(h);  // on disk before it takes the old park's name
  ok = PCclose(h) == 0 && ok;
  if (!ok || !PCfile_Rename(temp.c_str(), file)) {
    PCfile_Delete(temp.c_str());
    ZV_ASSERT(false, "ERROR ZVSTUB_SaveCustomLevel");
    return false;
  }
  return true;
}

void ZVSTUB_DeleteCustomLevel(const char* name, int32_t bang) {
  char file[PARK_FILE_NAME_SIZE];
  if (!ParkFileName(name, bang, file)) return;
  char full[PC_PATH_SIZE];
  int n = std::snprintf(full, sizeof full, "%s\\%s", ExeFolder, file);
  if (n < 0 || size_t(n) >= sizeof full) return;
  Debug_Printf("ZVSTUB_DeleteCustomLevel: %s\n", full);
  PCfile_Delete(file);
}
