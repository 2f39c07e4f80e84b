#include "game/frontend/mmu.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/editor/EditorGlobal.h"
#include "game/engine/fileio.h"
#include "game/frontend/FrontEnd2.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/platform/hostfile.h"

RememberedFile RememberedCareerFile = {};
RememberedFile RememberedParkFile = {};
uint8_t SavedThisLevel = 0;
uint8_t MMU_SuppressRemember = 0;
char LastLoadedFileName[CARD_NAME_SIZE] = "";
char LastParkName[64] = "";
PendingPark PendingParkSave = {nullptr, 0};

namespace {

constexpr int32_t FIRST_AT = SAVE_HEADER_SIZE;
constexpr int32_t SECOND_AT = 0x80000;

const char* const PREFIXES[4] = {"", "ZRVN2 CAREER- ", "ZRVN2 REPLAY- ", "ZRVN2 PARK- "};
const char* const TYPE_WORDS[4] = {"", "career", "replay", "park"};

using Frame = std::array<uint8_t, SAVE_ICON_FRAME_SIZE>;

// Icons drawn by rule: 16 x 16 pixels of 4 bits, two pixels a byte (low
// nibble first). kind 0: a wheel, 1: a film strip, 2: a ramp; the second
// frame moves the pattern on by one step.
constexpr Frame MakeFrame(int kind, int step) {
  Frame f{};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      int c = 0;
      if (kind == 0) {
        const int dx = 2 * x - 15, dy = 2 * y - 15, r = dx * dx + dy * dy;
        if (r <= 225 && r >= 100) c = (((x + y + step) / 2) % 2) ? 2 : 3;
        else if (r < 100 && r >= 16) c = 1;
        else if (r < 16) c = 4;
      } else if (kind == 1) {
        const bool edge = y < 3 || y > 12;
        if (edge) c = ((x + step * 2) % 4 < 2) ? 5 : 1;
        else c = (x / 4 + step) % 2 ? 6 : 7;
      } else {
        const int top = 15 - ((x + step) % 16);
        c = y >= top ? (y == top ? 9 : 8) : (y < 3 ? 10 : 0);
      }
      const int at = y * 8 + x / 2;
      f[at] = uint8_t(f[at] | (x % 2 ? c << 4 : c));
    }
  return f;
}

constexpr Frame ICON_FRAMES[3][2] = {
    {MakeFrame(0, 0), MakeFrame(0, 1)}, {MakeFrame(1, 0), MakeFrame(1, 1)}, {MakeFrame(2, 0), MakeFrame(2, 1)}};

constexpr uint16_t Rgb(int r, int g, int b) { return uint16_t((r >> 3) | ((g >> 3) << 5) | ((b >> 3) << 10)); }
constexpr uint16_t ICON_PALETTES[3][16] = {
    {0, Rgb(200, 40, 40), Rgb(250, 250, 250), Rgb(30, 30, 30), Rgb(250, 200, 0), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     Rgb(255, 255, 255)},
    {0, Rgb(20, 20, 20), 0, 0, 0, Rgb(240, 240, 240), Rgb(40, 120, 230), Rgb(90, 200, 250), 0, 0, 0, 0, 0, 0,
     0, Rgb(255, 255, 255)},
    {0, 0, 0, 0, 0, 0, 0, 0, Rgb(140, 90, 40), Rgb(230, 190, 120), Rgb(90, 170, 240), 0, 0, 0, 0,
     Rgb(255, 255, 255)},
};

bool KnownType(uint32_t type) { return type >= SAVE_TYPE_CAREER && type <= SAVE_TYPE_PARK; }

// Copies at most size - 1 characters and terminates.
void CopyName(char* out, size_t size, const char* in) {
  size_t n = 0;
  while (in && in[n] != '\0' && n + 1 < size) ++n;
  if (n) std::memcpy(out, in, n);
  out[n] = '\0';
}

void RememberCareer(const char* fileName) {
  RememberedCareerFile.flag = 1;
  CopyName(RememberedCareerFile.name, sizeof RememberedCareerFile.name, fileName);
}

}  // namespace

const char* MMU_TypePrefix(uint32_t type) { return type < 4 ? PREFIXES[type] : ""; }
const char* MMU_TypeWord(uint32_t type) { return type < 4 ? TYPE_WORDS[type] : ""; }

const uint8_t* MMU_IconFrame(uint32_t type, int32_t frame) {
  if (!KnownType(type) || frame < 0 || frame > 1) return nullptr;
  return ICON_FRAMES[type - 1][frame].data();
}

const uint16_t* MMU_IconPalette(uint32_t type) { return KnownType(type) ? ICON_PALETTES[type - 1] : nullptr; }

void MMU_BuildHeader(SaveFileHeader* header, int32_t blocks, int32_t frames, const uint8_t* frame1,
                     const uint8_t* frame2, const uint8_t* frame3, const uint16_t* palette) {
  if (!header) return;
  std::memset(header, 0, sizeof *header);
  header->magic[0] = 'S';
  header->magic[1] = 'C';
  header->iconFlag = uint8_t(0x10 + frames);
  header->blocks = uint8_t(blocks);
  for (int i = 0; i < 16; ++i) {
    const uint16_t c = palette ? palette[i] : 0;
    header->palette[2 * i] = uint8_t(c & 0xFF);
    header->palette[2 * i + 1] = uint8_t(c >> 8);
  }
  if (!frame1) return;
  if (frames < 2 || !frame2) frame2 = frame1;
  if (frames < 3 || !frame3) frame3 = frame1;
  std::memcpy(header->frames[0], frame1, SAVE_ICON_FRAME_SIZE);
  std::memcpy(header->frames[1], frame2, SAVE_ICON_FRAME_SIZE);
  std::memcpy(header->frames[2], frame3, SAVE_ICON_FRAME_SIZE);
}

int32_t MMU_GetBlocksForType(uint32_t type, int32_t) {
  if (type == SAVE_TYPE_REPLAY && GameMode == GAMEMODE_HORSE)
    ZV_ASSERT(0, "Horse mode is not supported when saving off files");
  else if (!KnownType(type))
    ZV_ASSERT(0, "Unsupported file type");
  return 1;
}

void MMU_SyncCard() {
  int32_t result = 0, error = 0;
  Card_GetStatus(0, &result, &error);
}

void MMU_ClearSavedFlag() { RememberedCareerFile.flag = 0; }

CareerLoadResult MMU_AcceptLoadedCareer(const uint8_t* image, size_t size) {
  const CareerLoadResult r = Career_ReadSaveImage(image, size);
  if (r != CAREER_LOAD_KEPT) {
    RememberedCareerFile.flag = 0;
    RememberedCareerFile.name[0] = '\0';
  }
  return r;
}

// ---- the card manager ----

MemoryCardManager::MemoryCardManager()
    : directory{}, types{}, titles{}, count(0), state(CARD_STATE_NO_CARD), freeBlocks(0), bufferCount(0),
      buffers{}, sizes{} {
  MMU_SyncCard();
  Card_ReportFailure();
}

bool MemoryCardManager::ValidIndex(int32_t index) const {
  if (index >= 0 && index < count) return true;
  ZV_ASSERT(0, "file index out of range");
  return false;
}

void MemoryCardManager::AddBuffer(void* data, uint32_t size) {
  if (bufferCount >= MMU_MAX_BUFFERS) {
    ZV_ASSERT(0, "Too many save buffers");
    return;
  }
  buffers[bufferCount] = data;
  sizes[bufferCount] = size;
  ++bufferCount;
}

int32_t MemoryCardManager::Scan(uint32_t filter) {
  ZV_ASSERT(state == CARD_STATE_READY, "Card not ready");
  int32_t listed = 0;
  std::memset(directory, 0, sizeof directory);
  Card_ListFiles(0, "*.SAV", directory, &listed, 0, MMU_MAX_FILES);
  if (listed < 0 || listed > MMU_MAX_FILES) listed = listed < 0 ? 0 : MMU_MAX_FILES;
  uint32_t used = 0;
  for (int32_t i = 0; i < listed; ++i) {
    const uint32_t size = directory[i].size;
    ZV_ASSERT(size % CARD_BLOCK_SIZE == 0, "File size not a multiple of 8192");
    // A part block still takes a block.
    used += size / CARD_BLOCK_SIZE + (size % CARD_BLOCK_SIZE ? 1 : 0);
  }
  freeBlocks = used >= uint32_t(MMU_CARD_BLOCKS) ? 0 : MMU_CARD_BLOCKS - int32_t(used);

  std::memset(types, 0, sizeof types);
  int32_t kept = 0;
  for (int32_t i = 0; i < listed; ++i) {
    directory[i].name[CARD_NAME_SIZE - 1] = '\0';
    uint32_t type = SAVE_TYPE_ANY;
    for (uint32_t t = SAVE_TYPE_CAREER; t <= SAVE_TYPE_PARK && type == SAVE_TYPE_ANY; ++t) {
      if (filter != SAVE_TYPE_ANY && filter != t) continue;
      const char* prefix = PREFIXES[t];
      const size_t n = std::strlen(prefix);
      bool match = std::strlen(directory[i].name) >= n;
      for (size_t k = 0; match && k < n; ++k)
        match = AsciiToLower(uint8_t(directory[i].name[k])) == AsciiToLower(uint8_t(prefix[k]));
      if (match) type = t;
    }
    if (type == SAVE_TYPE_ANY) continue;
    if (type == SAVE_TYPE_REPLAY) {
      const uint32_t blocks = directory[i].size / CARD_BLOCK_SIZE;
      ZV_ASSERT(blocks == 3 || blocks == 6, "Wrong number of blocks %d", int(blocks));
    }
    if (kept != i) directory[kept] = directory[i];
    types[kept] = type;
    ++kept;
  }
  for (int32_t i = kept; i < MMU_MAX_FILES; ++i) std::memset(&directory[i], 0, sizeof directory[i]);
  count = kept;

  for (int32_t i = 0; i < count; ++i) {
    MMU_SyncCard();
    SaveFileHeader header{};
    if (Card_ReadFile(0, directory[i].name, &header, 0, SAVE_HEADER_SIZE) == 0) return -1;
    // The title is outside input: it may run to the end of its field unclosed
    // or be shorter than its prefix.
    char title[SAVE_TITLE_SIZE + 1];
    std::memcpy(title, header.title, SAVE_TITLE_SIZE);
    title[SAVE_TITLE_SIZE] = '\0';
    const size_t skip = std::strlen(PREFIXES[types[i]]);
    const size_t len = std::strlen(title);
    CopyName(titles[i], sizeof titles[i], len > skip ? title + skip : "");
  }
  return 0;
}

int32_t MemoryCardManager::CountFilesOfType(uint32_t type) const {
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) n += types[i] == type ? 1 : 0;
  return n;
}

uint32_t MemoryCardManager::GetFileType(int32_t index) const { return ValidIndex(index) ? types[index] : 0; }

int32_t MemoryCardManager::FindFile(const char* fileName) const {
  if (!fileName) {
    ZV_ASSERT(0, "no name to check");
    return -1;
  }
  for (int32_t i = 0; i < count; ++i)
    if (std::strcmp(directory[i].name, fileName) == 0) return i;
  return -1;
}

const char* MemoryCardManager::GetFileName(int32_t index) const {
  return ValidIndex(index) ? directory[index].name : "";
}

const char* MemoryCardManager::GetDisplayName(int32_t index) const {
  if (PendingParkSave.size != 0) return ParkName;
  return ValidIndex(index) ? titles[index] : "";
}

bool MemoryCardManager::TitleExists(const char* title) const { return TitleExistsElsewhere(title, -1); }

bool MemoryCardManager::TitleExistsElsewhere(const char* title, int32_t except) const {
  if (!title) {
    ZV_ASSERT(0, "no name to check");
    return false;
  }
  for (int32_t i = 0; i < count; ++i)
    if (i != except && std::strcmp(titles[i], title) == 0) return true;
  return PendingParkSave.size != 0 && Park_Exists(title) != 0;
}

void MemoryCardManager::GetDescription(int32_t index, char* text, int32_t* blocks) const {
  if (!text) ZV_ASSERT(0, "No description buffer");
  if (!blocks) ZV_ASSERT(0, "No block ptr");
  if (!ValidIndex(index)) {
    if (text) text[0] = '\0';
    if (blocks) *blocks = 0;
    return;
  }
  const uint32_t size = directory[index].size;
  ZV_ASSERT(size % CARD_BLOCK_SIZE == 0, "Invalid file size");
  if (blocks) *blocks = int32_t(size / CARD_BLOCK_SIZE);
  if (!text) return;
  if (!KnownType(types[index])) {
    ZV_ASSERT(0, "Unrecognized type");
    text[0] = '\0';
    return;
  }
  std::strcpy(text, TYPE_WORDS[types[index]]);
}

void MemoryCardManager::CheckResult(uint8_t* changed) {
  int32_t result = 0, error = 0;
  Card_GetStatus(0, &result, &error);
  if (result == CARD_RESULT_READFILE) {
    Card_ReportSuccess();
    return;
  }
  switch (error) {
    case 0: state = CARD_STATE_READY; if (changed) *changed = 0; break;
    case 1: state = CARD_STATE_NO_CARD; if (changed) *changed = 0; break;
    case 2: state = CARD_STATE_BAD; if (changed) *changed = 0; break;
    case 3:
      state = CARD_STATE_NEW;
      if (changed) *changed = 1;
      RememberedCareerFile.flag = 0;
      RememberedParkFile.flag = 0;
      Card_ReportFailure();
      break;
    case 4: state = CARD_STATE_UNFORMATTED; if (changed) *changed = 0; break;
    default: ZV_ASSERT(0, "unrecognized result code 0x%x", unsigned(error)); break;
  }
}

int32_t MemoryCardManager::FindNewestFile() const {
  if (count == 0) {
    ZV_ASSERT(0, "No files");
    return -1;
  }
  // No file that could be read answers -1, not the first row.
  int32_t best = -1;
  long long bestTime = 0;
  for (int32_t i = 0; i < count; ++i) {
    char full[PC_PATH_SIZE];
    const int n = std::snprintf(full, sizeof full, "%s\\%s", ExeFolder, directory[i].name);
    if (n < 0 || size_t(n) >= sizeof full || !PCfile_IsPlainName(directory[i].name)) continue;
    long long t = 0;
    if (!HostFile_ModifiedTime(PCfile_HostPath(full), &t)) continue;
    if (best < 0 || t > bestTime) {
      best = i;
      bestTime = t;
    }
  }
  return best;
}

bool MemoryCardManager::Format() {
  MMU_SyncCard();
  return Card_ReturnZero() == 0;
}

bool MemoryCardManager::Delete(int32_t index) {
  if (!ValidIndex(index)) return false;
  MMU_SyncCard();
  return Card_DeleteFile(0, directory[index].name) == 0;
}

bool MemoryCardManager::Save(const char* name, int32_t index, uint32_t type) {
  FrontEnd2_ClearQuit();
  if (type == SAVE_TYPE_PARK) {
    if (!name) {
      ZV_ASSERT(0, "No user file name");
      return false;
    }
    const bool ok = PendingParkSave.data && PendingParkSave.size != 0 &&
                    ZVSTUB_SaveCustomLevel(name, 0, PendingParkSave.data, PendingParkSave.size);
    CopyName(LastParkName, sizeof LastParkName, name);
    PendingParkSave = {nullptr, 0};
    return ok;
  }
  if (!KnownType(type)) {
    ZV_ASSERT(0, "Unsupported file type");
    return false;
  }
  if (!name || name[0] == '\0') {
    ZV_ASSERT(0, "No user file name");
    return false;
  }
  const char* prefix = PREFIXES[type];
  // The whole title must fit its 32 characters.
  if (std::strlen(prefix) + std::strlen(name) > size_t(SAVE_DISPLAY_TITLE - 1)) {
    ZV_ASSERT(0, "What is the filename?");
    return false;
  }
  MMU_SyncCard();
  const int32_t blocks = MMU_GetBlocksForType(type, 1);
  uint64_t total = 0;
  for (int32_t i = 0; i < bufferCount; ++i) total += sizes[i];
  ZV_ASSERT(total + SAVE_HEADER_SIZE <= uint64_t(blocks) * CARD_BLOCK_SIZE, "File overflows block size");
  if (bufferCount == 0) {
    ZV_ASSERT(0, "Add save buffer was not called at least once");
    return false;
  }
  for (int32_t i = 0; i < bufferCount; ++i)
    if (!buffers[i] || sizes[i] % CARD_SECTOR_SIZE != 0) {
      ZV_ASSERT(0, "data size is not a multiple of 128");
      return false;
    }
  if (total + SAVE_HEADER_SIZE > uint64_t(INT32_MAX)) return false;

  char fileName[CARD_NAME_SIZE];
  if (index == count) {
    std::snprintf(fileName, sizeof fileName, "%s%s.SAV", prefix, name);
    // Typed names stay in the program folder, and a new save never lands on
    // a file that is already there.
    if (!PCfile_IsPlainName(fileName) || Win_FileExists(ExeFolder, fileName)) return false;
  } else {
    if (!ValidIndex(index)) return false;
    CopyName(fileName, sizeof fileName, directory[index].name);
    MMU_SyncCard();
    if (Card_DeleteFile(0, fileName) != 0) return false;
  }
  MMU_SyncCard();
  if (Card_CreateFile(0, fileName, blocks) != 0) return false;

  SaveFileHeader header{};
  MMU_BuildHeader(&header, blocks, 2, MMU_IconFrame(type, 0), MMU_IconFrame(type, 1), nullptr,
                  MMU_IconPalette(type));
  std::snprintf(header.title, sizeof header.title, "%s%s", prefix, name);
  bool reserveClear = true;
  for (uint8_t b : header.reserved) reserveClear = reserveClear && b == 0;
  ZV_ASSERT(reserveClear, "Went into reserve space");
  // A failed step drops the new file at once; the old one was never touched.
  auto fail = [] {
    Card_FinishPending();
    return false;
  };
  MMU_SyncCard();
  if (Card_WriteFile(0, fileName, &header, 0, SAVE_HEADER_SIZE) != 1) return fail();

  int32_t offset = SAVE_HEADER_SIZE;
  for (int32_t i = 0; i < bufferCount; ++i) {
    ZV_ASSERT(offset % CARD_SECTOR_SIZE == 0, "currOffset is not a multiple of 128");
    MMU_SyncCard();
    if (Card_WriteFile(0, fileName, buffers[i], offset, int32_t(sizes[i])) != 1) {
      bufferCount = 0;
      return fail();
    }
    offset += int32_t(sizes[i]);
  }
  // The file replaces the old one now; a failure here keeps the old file.
  Card_FinishPending();
  int32_t result = 0, error = 0;
  Card_GetStatus(0, &result, &error);
  if (error != 0) return false;
  if (type == SAVE_TYPE_CAREER && !MMU_SuppressRemember) {
    SavedThisLevel = 1;
    RememberCareer(fileName);
  }
  return true;
}

bool MemoryCardManager::Load(int32_t index, uint32_t type) {
  FrontEnd2_ClearQuit();
  MMU_SyncCard();
  if (!ValidIndex(index)) return false;
  if (bufferCount == 0) {
    ZV_ASSERT(0, "No load buffer");
    return false;
  }
  const char* fileName = directory[index].name;
  int64_t offset = SAVE_HEADER_SIZE;
  for (int32_t i = 0; i < bufferCount; ++i) {
    if (!buffers[i]) {
      ZV_ASSERT(0, "No load buffer");
      return false;
    }
    if (sizes[i] % CARD_SECTOR_SIZE != 0) {
      ZV_ASSERT(0, "data size is not a multiple of 128 bytes");
      return false;
    }
    ZV_ASSERT(offset % CARD_SECTOR_SIZE == 0, "curr offset is not a multiple of 128 bytes");
    if (offset + sizes[i] > INT32_MAX) return false;
    MMU_SyncCard();
    if (Card_ReadFile(0, fileName, buffers[i], int32_t(offset), int32_t(sizes[i])) == 0) return false;
    CopyName(LastLoadedFileName, sizeof LastLoadedFileName, fileName);
    int32_t result = 0, error = 0;
    Card_GetStatus(0, &result, &error);
    ZV_ASSERT(result == CARD_RESULT_READFILE, "not complete");
    offset += sizes[i];
  }
  if (type == SAVE_TYPE_CAREER && !MMU_SuppressRemember) RememberCareer(fileName);
  if (type == SAVE_TYPE_PARK) {
    RememberedParkFile.flag = 1;
    CopyName(RememberedParkFile.name, sizeof RememberedParkFile.name, fileName);
    CopyName(LastParkName, sizeof LastParkName, titles[index]);
  }
  int32_t result = 0, error = 0;
  Card_GetStatus(0, &result, &error);
  return error == 0;
}

// ---- replays ----

namespace {

// A name that stays in the program folder: no separators, drive letters or "..".
bool PlainName(const char* name) {
  if (name == nullptr || name[0] == '\0' || std::strlen(name) >= sizeof LastLoadedFileName) return false;
  if (std::strpbrk(name, "\\/:") != nullptr || std::strstr(name, "..") != nullptr) return false;
  return true;
}

}  // namespace

void MMU_GetLastReplayName(char* destination, size_t size) {
  ZV_ASSERT(destination != nullptr, "No return buffer specified");
  if (destination == nullptr || size == 0) return;
  CopyName(destination, size, LastLoadedFileName);
}

int32_t MMU_LoadIntoBuffer(uint8_t* buffer1, uint8_t* buffer2, const char* fileName) {
  if (buffer1 == nullptr || !PlainName(fileName)) {
    ZV_ASSERT(0, "Load failed");
    return 0;
  }
  // Every byte of a block must arrive (the card layer checks the length).
  const bool ok = Card_ReadFile(0, fileName, buffer1, FIRST_AT, int32_t(REPLAY_FILE_BLOCK)) != 0;
  ZV_ASSERT(ok, "not complete");
  // A one-skater save ends after its first block.
  if (ok && buffer2 != nullptr &&
      Card_ReadFile(0, fileName, buffer2, SECOND_AT, int32_t(REPLAY_FILE_BLOCK)) == 0)
    std::memset(buffer2, 0, REPLAY_FILE_BLOCK);
  return ok ? 1 : 0;
}

int32_t Card_LoadReplayDataFromCD(uint8_t* buffer1, uint8_t* buffer2, const char* fileName) {
  if (buffer1 == nullptr || !PlainName(fileName)) return -1;
  int32_t size = 0;
  auto* file = static_cast<uint8_t*>(FileIO_OpenLoad(fileName, 1, &size));
  if (file == nullptr) return -1;
  const uint32_t n = size > 0 ? uint32_t(size) : 0;
  int32_t result = -1;
  if (n >= REPLAY_FILE_BLOCK) {
    std::memcpy(buffer1, file, REPLAY_FILE_BLOCK);
    if (buffer2 != nullptr) {
      if (n >= 2 * REPLAY_FILE_BLOCK) std::memcpy(buffer2, file + REPLAY_FILE_BLOCK, REPLAY_FILE_BLOCK);
      else std::memset(buffer2, 0, REPLAY_FILE_BLOCK);
    }
    result = 0;
  } else {
    ZV_ASSERT(0, "Demo replay %s too short (%u bytes)", fileName, unsigned(n));
  }
  Mem_Free(file);
  return result;
}

// The card screen is not built yet: an initialiser opens nothing and the
// first update answers cancelled, so callers go back at once.
uint32_t CardCancelState = 0;
uint32_t CardDoneState = 0;
uint8_t MMU_CheckCareerOnLoad = 1;

void MMU_InitSaveCareerScreen(uint32_t cancelState, uint32_t doneState, int32_t) {
  CardCancelState = cancelState;
  CardDoneState = doneState;
}
void MMU_InitSaveReplayScreen(uint32_t cancelState, uint32_t doneState, int32_t, int32_t) {
  CardCancelState = cancelState;
  CardDoneState = doneState;
}
void MMU_InitSaveParkScreen(const uint8_t*, uint32_t, int32_t, uint32_t) {
  CardCancelState = 5;
  CardDoneState = 14;
}
void MMU_InitLoadCareerScreen(int32_t, int32_t, int32_t) {}
void MMU_InitLoadReplayScreen(int32_t) {}
void MMU_InitLoadParkScreen(uint8_t*, uint32_t) {}
bool MMU_IsIngameScreenActive() { return false; }
int32_t MMU_UpdateIngameScreen() { return 2; }
void MMU_DrawIngameScreen() {}
bool MMU_IsBackPromptShown() { return false; }
bool MMU_IsAcceptPromptShown() { return false; }
uint32_t MMU_FreeIngameScreen(int32_t result) { return result == 1 ? CardDoneState : CardCancelState; }
void MMU_GetLastParkName(char* destination, size_t size) {
  if (destination == nullptr || size == 0) return;
  std::snprintf(destination, size, "%s", LastParkName);
}
void MMU_CloseCardSystem() {}
int32_t MMU_WriteReplayBuffers(const char*) { return 0; }
