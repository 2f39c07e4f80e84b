/*
 * Saves and loads career, replay and park files through the card layer and runs the screen on
 * which the player picks one. An init call creates the single screen and gives its manager the
 * memory blocks to write or fill. The update and draw calls then run each frame until the update
 * answers 1 or 2, and MMU_FreeIngameScreen hands over loaded replay or park data and releases
 * everything. Update and draw must alternate, because the draw counts down the delay that the
 * update waits for. Separate functions read and write replay files without the screen.
 */
#include "game/frontend/mmu.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/editor/EditorGlobal.h"
#include "game/engine/fileio.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/create_ui.h"
#include "game/frontend/font.h"
#include "game/frontend/front.h"
#include "game/frontend/menupc.h"
#include "game/frontend/textwin.h"
#include "game/skater/video.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/platform/hostfile.h"

// While the flag is set, a career save skips the list and the questions and goes straight to this
// file. A career load or save sets it; a changed card, MMU_ClearSavedFlag or a career that was not
// kept clears it.
RememberedFile RememberedCareerFile = {};
// Set by loading a park. It is used for a direct save only when ParkQuickResave is 1, and dropped
// when the card changes or the file can no longer be found.
RememberedFile RememberedParkFile = {};
uint8_t SavedThisLevel = 0;
// While 1, loading or saving a career does not change RememberedCareerFile.
// MMU_InitLoadCareerScreen sets it for one screen and MMU_FreeIngameScreen puts it back to 0.
uint8_t MMU_SuppressRemember = 0;
char LastLoadedFileName[CARD_NAME_SIZE] = "";
char LastParkName[64] = "";
// A size other than 0 marks a park save in progress and changes the flow: names come from
// ParkName, saved parks count as taken titles, and the screen opens on name entry instead of the
// list. The data pointer is the caller's.
PendingPark PendingParkSave = {nullptr, 0};

namespace {

constexpr int32_t FIRST_AT = SAVE_HEADER_SIZE;
constexpr int32_t SECOND_AT = 0x80000;

// Indexed by save type. Scan knows a file's type by this prefix alone, and new file names and
// titles are built from it, so changing one would hide the files already saved under it.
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
        // Coordinates are doubled so that the centre, which lies between pixels 7 and 8, needs no
        // fractions: x = 7 gives -1 and x = 8 gives 1.
        const int dx = 2 * x - 15, dy = 2 * y - 15, r = dx * dx + dy * dy;
        // Squared distances in half pixels: 225 is a radius of 7.5 pixels, 100 is 5 and 16 is 2.
        // The outer ring gets diagonal stripes, which the step shifts by one pixel.
        if (r <= 225 && r >= 100) c = (((x + y + step) / 2) % 2) ? 2 : 3;
        else if (r < 100 && r >= 16) c = 1;
        else if (r < 16) c = 4;
      } else if (kind == 1) {
        const bool edge = y < 3 || y > 12;
        // A step moves the edge pattern by two of its four pixels, which swaps its two colours;
        // the middle swaps its colours in the same way.
        if (edge) c = ((x + step * 2) % 4 < 2) ? 5 : 1;
        else c = (x / 4 + step) % 2 ? 6 : 7;
      } else {
        // The slope rises one row per column, from row 15 at x = 0 to row 0 at x = 15. With step
        // 1, column 15 wraps round to row 15 again.
        const int top = 15 - ((x + step) % 16);
        c = y >= top ? (y == top ? 9 : 8) : (y < 3 ? 10 : 0);
      }
      // Pixel (5, 2) lands in byte 2 * 8 + 2 = 18, in the high four bits because x is odd.
      const int at = y * 8 + x / 2;
      f[at] = uint8_t(f[at] | (x % 2 ? c << 4 : c));
    }
  return f;
}

// Rows follow the save types less 1, and the second index is the animation frame. The icons are
// worked out at compile time.
constexpr Frame ICON_FRAMES[3][2] = {
    {MakeFrame(0, 0), MakeFrame(0, 1)}, {MakeFrame(1, 0), MakeFrame(1, 1)}, {MakeFrame(2, 0), MakeFrame(2, 1)}};

// Packs five bits a channel with red lowest. Rgb(200, 40, 40) becomes 25 + (5 << 5) + (5 << 10) =
// 5305.
constexpr uint16_t Rgb(int r, int g, int b) { return uint16_t((r >> 3) | ((g >> 3) << 5) | ((b >> 3) << 10)); }
// The entries must sit at the colour numbers MakeFrame uses: besides 0, these are 1 to 4 for the
// wheel, 1 and 5 to 7 for the film strip, and 8 to 10 for the ramp. Change the two together.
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
  // A null input counts as empty text. The terminator is written whatever happens, so size must be
  // at least 1; functions here that get the size from their caller test for 0 first.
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

// Type 0 and unknown types both give empty text, never null, so the result can go straight into
// strlen or a format.
const char* MMU_TypePrefix(uint32_t type) { return type < 4 ? PREFIXES[type] : ""; }
const char* MMU_TypeWord(uint32_t type) { return type < 4 ? TYPE_WORDS[type] : ""; }

// Null for an unknown type or a frame other than 0 or 1. The data is static, so nothing has to be
// freed.
const uint8_t* MMU_IconFrame(uint32_t type, int32_t frame) {
  if (!KnownType(type) || frame < 0 || frame > 1) return nullptr;
  return ICON_FRAMES[type - 1][frame].data();
}

const uint16_t* MMU_IconPalette(uint32_t type) { return KnownType(type) ? ICON_PALETTES[type - 1] : nullptr; }

// Clears the whole header and fills in everything but the title, which the caller must write
// afterwards. Without a first frame the icon stays all zero.
void MMU_BuildHeader(SaveFileHeader* header, int32_t blocks, int32_t frames, const uint8_t* frame1,
                     const uint8_t* frame2, const uint8_t* frame3, const uint16_t* palette) {
  if (!header) return;
  std::memset(header, 0, sizeof *header);
  header->magic[0] = 'S';
  header->magic[1] = 'C';
  // The frame count is added to 0x10, so two frames give 0x12.
  header->iconFlag = uint8_t(0x10 + frames);
  header->blocks = uint8_t(blocks);
  for (int i = 0; i < 16; ++i) {
    const uint16_t c = palette ? palette[i] : 0;
    // Low byte first, whatever the machine's own byte order: 0x14B9 is stored as B9, 14.
    header->palette[2 * i] = uint8_t(c & 0xFF);
    header->palette[2 * i + 1] = uint8_t(c >> 8);
  }
  if (!frame1) return;
  // Missing frames repeat the first one, so all three slots hold a picture. Save passes two
  // frames, and its third slot gets frame 1 again.
  if (frames < 2 || !frame2) frame2 = frame1;
  if (frames < 3 || !frame3) frame3 = frame1;
  std::memcpy(header->frames[0], frame1, SAVE_ICON_FRAME_SIZE);
  std::memcpy(header->frames[1], frame2, SAVE_ICON_FRAME_SIZE);
  std::memcpy(header->frames[2], frame3, SAVE_ICON_FRAME_SIZE);
}

// The answer is 1 for every type, unknown ones included. It is both the size asked of the card for
// a new file and the number the screen compares with the free blocks.
int32_t MMU_GetBlocksForType(uint32_t type, int32_t) {
  if (type == SAVE_TYPE_REPLAY && GameMode == GAMEMODE_HORSE)
    ZV_ASSERT(0, "Horse mode is not supported when saving off files");
  else if (!KnownType(type))
    ZV_ASSERT(0, "Unsupported file type");
  return 1;
}

// Asks the card for its status and drops the answer. The manager calls this before it starts a
// card operation.
void MMU_SyncCard() {
  int32_t result = 0, error = 0;
  Card_GetStatus(0, &result, &error);
}

// Only the flag goes, and the name stays behind; code that uses the remembered name must test the
// flag first.
void MMU_ClearSavedFlag() { RememberedCareerFile.flag = 0; }

CareerLoadResult MMU_AcceptLoadedCareer(const uint8_t* image, size_t size) {
  const CareerLoadResult r = Career_ReadSaveImage(image, size);
  // The career in memory no longer matches the file, so the file is forgotten. Otherwise the next
  // quick save would overwrite it without asking.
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

// Valid rows run from 0 to count - 1. The screen's empty slot has the id count and fails here,
// which is why Save looks for it before calling this.
bool MemoryCardManager::ValidIndex(int32_t index) const {
  if (index >= 0 && index < count) return true;
  ZV_ASSERT(0, "file index out of range");
  return false;
}

// Keeps the pointer without copying or owning it, so the block must live until the save or load is
// done. Buffers lie in the file in the order they are added, one after another behind the header.
void MemoryCardManager::AddBuffer(void* data, uint32_t size) {
  if (bufferCount >= MMU_MAX_BUFFERS) {
    ZV_ASSERT(0, "Too many save buffers");
    return;
  }
  buffers[bufferCount] = data;
  sizes[bufferCount] = size;
  ++bufferCount;
}

// Rebuilds the rows from the card: names, types and titles, for one type or for all. Answers -1 as
// soon as one header cannot be read, so a single unreadable file of the wanted type fails the
// whole scan.
int32_t MemoryCardManager::Scan(uint32_t filter) {
  ZV_ASSERT(state == CARD_STATE_READY, "Card not ready");
  int32_t listed = 0;
  std::memset(directory, 0, sizeof directory);
  Card_ListFiles(0, "*.SAV", directory, &listed, 0, MMU_MAX_FILES);
  // The number is used as an array limit, so it is forced into 0 to MMU_MAX_FILES.
  if (listed < 0 || listed > MMU_MAX_FILES) listed = listed < 0 ? 0 : MMU_MAX_FILES;
  uint32_t used = 0;
  // Space is added up over every listed file before the filter drops any, because files of other
  // types take up blocks as well.
  for (int32_t i = 0; i < listed; ++i) {
    const uint32_t size = directory[i].size;
    ZV_ASSERT(size % CARD_BLOCK_SIZE == 0, "File size not a multiple of 8192");
    // A part block still takes a block.
    used += size / CARD_BLOCK_SIZE + (size % CARD_BLOCK_SIZE ? 1 : 0);
  }
  // Compared before subtracting, so that an overfull card gives 0 and not a negative number.
  freeBlocks = used >= uint32_t(MMU_CARD_BLOCKS) ? 0 : MMU_CARD_BLOCKS - int32_t(used);

  std::memset(types, 0, sizeof types);
  int32_t kept = 0;
  for (int32_t i = 0; i < listed; ++i) {
    // Forces an end to the name, since strlen and the comparisons below rely on one.
    directory[i].name[CARD_NAME_SIZE - 1] = '\0';
    uint32_t type = SAVE_TYPE_ANY;
    // Tries the prefixes in turn, ignoring case, and stops at the first that fits. With a filter
    // set, just that one prefix is tried.
    for (uint32_t t = SAVE_TYPE_CAREER; t <= SAVE_TYPE_PARK && type == SAVE_TYPE_ANY; ++t) {
      if (filter != SAVE_TYPE_ANY && filter != t) continue;
      const char* prefix = PREFIXES[t];
      const size_t n = std::strlen(prefix);
      // The length test comes first so that the loop cannot run past the end of a short name.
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
    // Closes the gaps in place. The target is never ahead of the source, so no entry is
    // overwritten before it is read: if only file 1 of two fits the filter, it moves to row 0.
    if (kept != i) directory[kept] = directory[i];
    types[kept] = type;
    ++kept;
  }
  // Clears the rows behind the last kept one, which still hold entries that were moved or dropped.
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
    // Rows show the title without its prefix: "ZRVN2 CAREER- ANN" has a prefix of 14 characters
    // and is listed as "ANN". A title no longer than its prefix is listed as empty text.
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

// Compares whole file names, case included, unlike the prefix test in Scan. Works on the rows of
// the last scan and answers -1 when the name is not among them.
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
  // While a park save is pending, every index gives the park's name, even one that is out of
  // range.
  if (PendingParkSave.size != 0) return ParkName;
  return ValidIndex(index) ? titles[index] : "";
}

bool MemoryCardManager::TitleExists(const char* title) const { return TitleExistsElsewhere(title, -1); }

// The excepted row is the one about to be overwritten, so a save may keep its own title. Passing
// -1 excepts no row. During a park save the existing parks count as well, which the rows alone
// would not show.
bool MemoryCardManager::TitleExistsElsewhere(const char* title, int32_t except) const {
  if (!title) {
    ZV_ASSERT(0, "no name to check");
    return false;
  }
  for (int32_t i = 0; i < count; ++i)
    if (i != except && std::strcmp(titles[i], title) == 0) return true;
  return PendingParkSave.size != 0 && Park_Exists(title) != 0;
}

// Either output may be null and is then skipped, with an assertion. A bad index gives empty text
// and 0 blocks.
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
  // The longest word has six letters, so the caller's buffer needs at least 7 bytes.
  std::strcpy(text, TYPE_WORDS[types[index]]);
}

// Turns the card's error number into the manager's state and tells the caller whether the card was
// changed.
void MemoryCardManager::CheckResult(uint8_t* changed) {
  int32_t result = 0, error = 0;
  Card_GetStatus(0, &result, &error);
  // A finished read is acknowledged and leaves both the state and the caller's flag as they were.
  if (result == CARD_RESULT_READFILE) {
    Card_ReportSuccess();
    return;
  }
  switch (error) {
    case 0: state = CARD_STATE_READY; if (changed) *changed = 0; break;
    case 1: state = CARD_STATE_NO_CARD; if (changed) *changed = 0; break;
    case 2: state = CARD_STATE_BAD; if (changed) *changed = 0; break;
    // The remembered files may not exist on the new card, so direct saves to them are switched
    // off. The raised flag drops again at a later poll with another error number, and
    // MemoryCardScreen::Update takes that drop as its signal to scan.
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
    // Paths that do not fit and names that are not plain are passed over, so they cannot be the
    // newest.
    if (n < 0 || size_t(n) >= sizeof full || !PCfile_IsPlainName(directory[i].name)) continue;
    long long t = 0;
    if (!HostFile_ModifiedTime(PCfile_HostPath(full), &t)) continue;
    // The test on best lets the first readable file in whatever its time is. Equal times keep the
    // earlier row.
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
  // The card calls report success differently: 0 for delete and create, 1 for write, non-zero for
  // read.
  return Card_DeleteFile(0, directory[index].name) == 0;
}

// Writes the added buffers as one file. An index equal to count makes a new file, and a lower one
// replaces that row's file. All checks on name, size and buffers come before the first change to
// the card, so a refused save leaves it as it was.
bool MemoryCardManager::Save(const char* name, int32_t index, uint32_t type) {
  FrontEnd2_ClearQuit();
  // Parks take their own way out: the pending buffer goes to the custom level saver, while the
  // index and the added buffers are not used.
  if (type == SAVE_TYPE_PARK) {
    if (!name) {
      ZV_ASSERT(0, "No user file name");
      return false;
    }
    const bool ok = PendingParkSave.data && PendingParkSave.size != 0 &&
                    ZVSTUB_SaveCustomLevel(name, 0, PendingParkSave.data, PendingParkSave.size);
    CopyName(LastParkName, sizeof LastParkName, name);
    // Cleared whether or not the save worked. A second attempt needs a new MMU_InitSaveParkScreen.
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
  // Summed in 64 bits so that large sizes cannot wrap round to a small total and pass the limit
  // below.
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
  // The empty slot: the file name is built from the typed name.
  if (index == count) {
    std::snprintf(fileName, sizeof fileName, "%s%s.SAV", prefix, name);
    // Typed names stay in the program folder, and a new save never lands on
    // a file that is already there.
    if (!PCfile_IsPlainName(fileName) || Win_FileExists(ExeFolder, fileName)) return false;
  } else {
    if (!ValidIndex(index)) return false;
    // An existing row keeps its file name even when the player types a new title; only the title
    // in the header changes.
    CopyName(fileName, sizeof fileName, directory[index].name);
    MMU_SyncCard();
    // Delete, then create under the same name, is how a file is replaced. The order matters,
    // because the card layer holds the old file back until Card_FinishPending puts the new one in
    // its place.
    if (Card_DeleteFile(0, fileName) != 0) return false;
  }
  MMU_SyncCard();
  if (Card_CreateFile(0, fileName, blocks) != 0) return false;

  SaveFileHeader header{};
  MMU_BuildHeader(&header, blocks, 2, MMU_IconFrame(type, 0), MMU_IconFrame(type, 1), nullptr,
                  MMU_IconPalette(type));
  // Comes after MMU_BuildHeader, which would wipe the title.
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
  // Remembered only now that the new file is in place, so that a failed save never becomes the
  // target of later direct saves.
  if (type == SAVE_TYPE_CAREER && !MMU_SuppressRemember) {
    SavedThisLevel = 1;
    RememberCareer(fileName);
  }
  return true;
}

// Fills the added buffers in order, starting right behind the header, which is the layout Save
// writes. On false, earlier buffers may already hold new data, so the caller must not use any of
// them.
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
    // The offset is 64 bits wide so that the sum can be tested before it is narrowed for the card
    // call.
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
    // Makes this file the target if the park is later saved with quick resave allowed.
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
  // Also refuses null, empty text and names too long for a CARD_NAME_SIZE buffer.
  if (name == nullptr || name[0] == '\0' || std::strlen(name) >= sizeof LastLoadedFileName) return false;
  if (std::strpbrk(name, "\\/:") != nullptr || std::strstr(name, "..") != nullptr) return false;
  return true;
}

}  // namespace

// Gives the last file loaded through the manager, whatever its type, so it names a replay only if
// a replay was loaded last. The text is cut to fit.
void MMU_GetLastReplayName(char* destination, size_t size) {
  ZV_ASSERT(destination != nullptr, "No return buffer specified");
  if (destination == nullptr || size == 0) return;
  CopyName(destination, size, LastLoadedFileName);
}

// Reads a saved replay's blocks and answers 1 or 0. The first buffer is required and needs room
// for REPLAY_FILE_BLOCK bytes; the second may be null. A second block that cannot be read is not a
// failure: its buffer is zeroed and the answer stays 1.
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

// Answers 0 for success and -1 for failure, unlike MMU_LoadIntoBuffer. These files have no save
// header: the first block starts at byte 0 and the second directly behind it. A file with less
// than two full blocks gives a zeroed second buffer.
int32_t Card_LoadReplayDataFromCD(uint8_t* buffer1, uint8_t* buffer2, const char* fileName) {
  if (buffer1 == nullptr || !PlainName(fileName)) return -1;
  int32_t size = 0;
  auto* file = static_cast<uint8_t*>(FileIO_OpenLoad(fileName, 1, &size));
  if (file == nullptr) return -1;
  // A negative size counts as 0 and so ends in the branch for files that are too short.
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

// Takes just the restart data from a replay file, not its blocks, and answers the number of
// skaters, or 0 on failure.
int32_t Card_LoadReplayFromCD(const char* fileName) {
  if (!PlainName(fileName)) {
    ZV_ASSERT(0, "file not found in Card_LoadReplayFromCD()");
    return 0;
  }
  int32_t size = 0;
  auto* file = static_cast<uint8_t*>(FileIO_OpenLoad(fileName, 1, &size));
  if (file == nullptr || size < 1) {
    ZV_ASSERT(0, "file not found in Card_LoadReplayFromCD()");
    Mem_Free(file);
    return 0;
  }
  // A file shorter than its header gives no replay and leaves the restart
  // data as it was.
  if (uint32_t(size) < VIDEO_HEADER_SIZE) {
    ZV_ASSERT(0, "Demo replay %s too short (%d bytes)", fileName, int(size));
    Mem_Free(file);
    return 0;
  }
  // Frame count and highlights (0..43), skater count and ids (44..47), then
  // level and game mode (50..53); costumes and custom skaters stay.
  std::memcpy(GVideoRestart, file, 48);
  std::memcpy(GVideoRestart + 50, file + 50, 4);
  Mem_Free(file);
  // Put together low byte first: 2 followed by 0 gives 2 skaters.
  const int16_t skaters = int16_t(uint16_t(GVideoRestart[44] | GVideoRestart[45] << 8));
  return skaters;
}

// Writes the recorded blocks without a save header, in the layout Card_LoadReplayDataFromCD reads.
// Player 1's block is required, and player 2's is added when it exists.
int32_t MMU_WriteReplayBuffers(const char* fileName) {
  if (GVInfo[0].mBlockStart == nullptr) {
    ZV_ASSERT(0, "player 1 header does not exist");
    return 0;
  }
  if (!PlainName(fileName) || !PCfile_IsPlainName(fileName)) {
    ZV_ASSERT(0, "Bad replay file name");
    return 0;
  }
  // The header is part of the block, so it must be brought up to date before the block is written.
  Video_WriteHeader(GVInfo[0].mBlockStart, 0);
  if (GVInfo[1].mBlockStart != nullptr) Video_WriteHeader(GVInfo[1].mBlockStart, 1);
  // Through the card layer: the blocks go to a file beside the old one,
  // which replaces it once whole (a missing old file answers 5 here).
  Card_DeleteFile(0, fileName);
  bool ok = Card_CreateFile(0, fileName, 1) == 0 &&
            Card_WriteFile(0, fileName, GVInfo[0].mBlockStart, 0, int32_t(REPLAY_FILE_BLOCK)) == 1;
  if (ok && GVInfo[1].mBlockStart != nullptr) {
    Debug_Printf("\nWriting the 2 player data buffer, size %d", int(REPLAY_FILE_BLOCK));
    ok = Card_WriteFile(0, fileName, GVInfo[1].mBlockStart, int32_t(REPLAY_FILE_BLOCK), int32_t(REPLAY_FILE_BLOCK)) == 1;
  }
  Card_FinishPending();
  int32_t result = 0, error = 0;
  Card_GetStatus(0, &result, &error);
  return ok && error == 0 ? 1 : 0;
}

// ---- the card screen ----

char CardSavingName[CARD_SAVING_NAME_SIZE] = "";
// 0 outside a park save, 1 when a loaded park may be saved back without questions, 2 when it may
// not.
uint32_t ParkQuickResave = 0;
// The save calls store these two, and MMU_FreeIngameScreen answers one of them as the next state.
uint32_t CardCancelState = 0;
uint32_t CardDoneState = 0;
// While 1, a loaded career must pass MMU_AcceptLoadedCareer. With 0 its bytes are copied into
// Career unchecked. MMU_FreeIngameScreen sets it back to 1.
uint8_t MMU_CheckCareerOnLoad = 1;

namespace {

constexpr int32_t kScreenHeight = 240;
constexpr int32_t kFitWidth = 400;
constexpr int32_t kGStateCardScreen = 18;
// The pad the screen reads: the active player's, 0 outside a level.
constexpr int32_t kPad = 0;

MemoryCardScreen* TheCardScreen = nullptr;
// The temporary blocks of the screen: a career image (save and load), the
// replay header of a load, a park block padded to whole sectors.
uint8_t* CareerImage = nullptr;
uint8_t* ReplayHeader = nullptr;
uint8_t* ParkBlock = nullptr;
// The caller's buffer. It is filled in MMU_FreeIngameScreen, not when the file is read, so it must
// stay valid until then.
uint8_t* ParkLoadTarget = nullptr;
uint32_t ParkLoadSize = 0;

void Play(int32_t id) { SFX_Play(id, 8192, 0); }

void ClearPads() {
  for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
}

// A loaded font in use, or loaded here (and then unloaded by the owner).
Font* UseFont(const char* name, bool* loadedHere) {
  *loadedHere = false;
  // A font someone else loaded is borrowed and the flag stays false, so the screen does not unload
  // it under its other users.
  if (Font_IsLoaded(name)) return Font_Get(name);
  Font* f = Font_Load(name);
  *loadedHere = f != nullptr;
  return f;
}

// Takes the pointer by reference and clears it, so a repeated call does nothing.
void FreeBlock(uint8_t*& block) {
  if (block) Mem_Free(block);
  block = nullptr;
}

uint8_t* NewBlock(uint32_t size) {
  auto* b = static_cast<uint8_t*>(Mem_Alloc(size, 0, 1));
  // Zeroed so that the padding behind shorter data goes into the file as zeros. On null the init
  // calls add no buffer.
  if (b) std::memset(b, 0, size);
  return b;
}

// 300 becomes 384, and 256 stays 256.
uint32_t RoundUp128(uint32_t size) { return (size + uint32_t(CARD_SECTOR_SIZE - 1)) & ~uint32_t(CARD_SECTOR_SIZE - 1); }

// The one screen, created by an initialiser.
MemoryCardScreen* CreateScreen(uint32_t type, uint32_t action, int32_t withPromptRow) {
  if (TheCardScreen) {
    ZV_ASSERT(0, "Possible memory leak");
    delete TheCardScreen;
    TheCardScreen = nullptr;
  }
  // Ownership stays with this module: callers get the pointer to add buffers, and
  // MMU_FreeIngameScreen deletes the screen.
  TheCardScreen = new MemoryCardScreen(type, action, withPromptRow);
  return TheCardScreen;
}

const char* TypeCapitals(uint32_t type) {
  switch (type) {
    case SAVE_TYPE_CAREER: return "CAREER";
    case SAVE_TYPE_REPLAY: return "REPLAY";
    case SAVE_TYPE_PARK: return "PARK";
    default: return "";
  }
}

}  // namespace

MemoryCardScreen* MMU_GetScreen() { return TheCardScreen; }

// ---- prompts ----

MemoryCardScreenPrompts::MemoryCardScreenPrompts() : ScreenElementList(0, 0, -1, -1) {
  Font* loaded = UseFont("q7font2.fnt", &mLoadedFont);
  mFont = new Font();
  // A private copy, so the settings below do not change the font for its other users. If loading
  // failed, a blank font is used.
  if (loaded) *mFont = *loaded;
  mFont->mHJustify = FONT_JUSTIFY_LEFT;
  mFont->mVJustify = FONT_VJUSTIFY_BASELINE;
  mFont->mSpacing = 1;
  mFont->mScale = 2048;
  mFont->SetColour(128, 128, 128);
  // Row 260, just below the 240 visible rows, where prompts wait when they are not needed.
  const int32_t parked = kScreenHeight + 20;
  mSelect = new PromptScreenElement("qevSelectB.bmp", " ", mFont, 300, 220, 300, parked);
  mDelete = new PromptScreenElement("QevDelete.bmp", " ", mFont, 200, 220, 200, parked);
  // The delete button: the pad's Square.
  mDelete->mStylusCode = 0x80;
  mAccept = new PromptScreenElement("qevAccept.bmp", " ", mFont, 400, 220, 400, parked);
  mBack = new PromptScreenElement("qevBack.bmp", " ", mFont, 50, 220, 50, parked);
  Add(mSelect);
  Add(mDelete);
  Add(mAccept);
  Add(mBack);
  Show(0);
}

MemoryCardScreenPrompts::~MemoryCardScreenPrompts() {
  // The prompts were given the font, so they are deleted before it.
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  delete mFont;
  if (mLoadedFont) Font_Unload("q7font2.fnt");
}

// Bits 0 to 3 stand for select, delete, accept and back, in the order of the array, and must agree
// with the CARD_PROMPT values.
void MemoryCardScreenPrompts::Show(uint32_t mask) {
  PromptScreenElement* prompts[4] = {mSelect, mDelete, mAccept, mBack};
  for (int32_t i = 0; i < 4; ++i) {
    if (!prompts[i]) continue;
    const bool shown = (mask & (1u << i)) != 0;
    prompts[i]->mTargetY = shown ? 220 : kScreenHeight + 20;
    // Hiding is for all or none. With a mask of 8, back heads for row 220 and the others for row
    // 260, still visible on the way; with a mask of 0 all vanish at once.
    prompts[i]->mHidden = mask == 0 ? 1 : 0;
  }
}

// ---- the screen ----

MemoryCardScreen::MemoryCardScreen(uint32_t type, uint32_t action, int32_t withPromptRow)
    : ScreenElementList(0, 0, -1, -1), mType(type), mAction(action) {
  Font* loaded = UseFont("q7tricks.fnt", &mLoadedFont);
  mFont = new Font();
  if (loaded) *mFont = *loaded;
  mFont->mHJustify = FONT_JUSTIFY_CENTRE;
  mFont->mVJustify = FONT_VJUSTIFY_BASELINE;
  mFont->mSpacing = 2;
  mFont->mScale = 3072;
  mFont->SetColour(128, 128, 128);

  mBanner = new TextScreenElement(" ", mFont, 256, 50, -1, -1);
  mBlocksNeeded = new TextScreenElement(" ", mFont, 256, 190, -1, -1);
  mBlocksFree = new TextScreenElement(" ", mFont, 256, 202, -1, -1);
  Add(mBanner);
  Add(mBlocksNeeded);
  Add(mBlocksFree);
  // Without the prompt row there is no delete button to see, so a line of text explains it.
  // mPrompts then stays null, and its users test for that.
  if (!withPromptRow) {
    mDeleteHint = new TextScreenElement("Press delete button to delete", mFont, 256, 176, -1, -1);
    Add(mDeleteHint);
  }
  mOwnRows = new TextMenuProperties();
  mOwnRows->mFont = *mFont;
  mOwnRows->mFont.mHJustify = FONT_JUSTIFY_LEFT;
  mOwnRows->mHighlightedScale = 3072;
  mOwnRows->mNormalScale = 3072;
  mOtherRows = new TextMenuProperties();
  mOtherRows->mFont = mOwnRows->mFont;
  mOtherRows->mHighlightedScale = 3072;
  mOtherRows->mNormalScale = 3072;
  // Rows of another type are dimmer, highlighted or not, to show that they cannot be loaded or
  // overwritten.
  const uint32_t dimHigh[3] = {96, 64, 16}, dim[3] = {64, 64, 64};
  std::memcpy(mOtherRows->mHighlightedColour, dimHigh, sizeof dimHigh);
  std::memcpy(mOtherRows->mNormalColour, dim, sizeof dim);

  mDialog = new tDialogBox(mFont, " ", 256, 120);
  mMessage = new TextBox(mFont, " ", 256, 120);
  // What the prefix leaves of the longest title. A name the control accepts therefore also passes
  // the length test in Save.
  const int32_t maxName = SAVE_DISPLAY_TITLE - 1 - int32_t(std::strlen(MMU_TypePrefix(type)));
  mName = new NameControl(mFont, maxName, 256, 80, 256, 150, 1, 1, 1, 0, withPromptRow ? 1 : 0);
  mName->SetPrompt("Enter your name:", 256, 60);
  if (withPromptRow) {
    mPrompts = new MemoryCardScreenPrompts();
    Add(mPrompts);
  }
}

MemoryCardScreen::~MemoryCardScreen() {
  // The rows belong to the screen, not to the list that shows them, and are deleted first, as in
  // BuildList.
  for (MenuItem*& row : mRows) {
    delete row;
    row = nullptr;
  }
  delete mList;
  delete mName;
  delete mDialog;
  delete mMessage;
  // The children draw with the font: they go first.
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  delete mOwnRows;
  delete mOtherRows;
  delete mFont;
  if (mLoadedFont) Font_Unload("q7tricks.fnt");
}

// The answer is a file index for the manager, the file count for the empty slot, or -1 when there
// is no list or no row.
int32_t MemoryCardScreen::Highlighted() {
  if (!mList || mList->mCount == 0) return -1;
  const MenuItem* item = mList->GetHighlightedItem();
  return item ? item->mId : -1;
}

bool MemoryCardScreen::Pressed(int button) {
  PadButton& b = PadRecords[kPad].buttons[button];
  if (!b.pressed) return false;
  // The press is used up, so a second test in the same frame answers false and one press cannot
  // trigger two actions.
  b.pressed = 0;
  return true;
}

void MemoryCardScreen::SetMessage(const char* format, const char* name) {
  char fitted[FONT_FIT_MAX_TEXT];
  CopyName(fitted, sizeof fitted, name ? name : "");
  // Names are cut to 400 pixels before they go into the text. They are passed as an argument and
  // never as the format, so a percent sign in a name stays an ordinary character.
  Font_FitText(mFont, fitted, kFitWidth);
  char text[TEXTBOX_LINES * TEXTBOX_LINE_SIZE];
  std::snprintf(text, sizeof text, format, fitted);
  mMessage->SetText(text);
}

// Must run after each scan, because the rows carry file indices that a new scan can shift.
void MemoryCardScreen::BuildList() {
  for (MenuItem*& row : mRows) {
    delete row;
    row = nullptr;
  }
  delete mList;
  // 116 pixels with the prompt row, 102 without it, where the delete hint takes up space.
  const int32_t height = mPrompts ? kScreenHeight / 2 - 4 : 102;
  mList = new ScrollingMenu2(16, 57, 496, height, 0, 0, 2, 0);
  const int32_t files = mManager.GetFileCount();
  int32_t rows = 0;
  for (int32_t i = 0; i < files && rows < CARD_SCREEN_ROWS; ++i) {
    const uint32_t fileType = mManager.GetFileType(i);
    TextMenuProperties* props = fileType == mType ? mOwnRows : mOtherRows;
    char title[FONT_FIT_MAX_TEXT];
    CopyName(title, sizeof title, mManager.GetDisplayName(i));
    Font_FitText(&props->mFont, title, 276);
    auto* row = new ColumnTextMenuItem(i, title, props, 2, nullptr, nullptr);
    row->SetColumnText(MMU_TypeWord(fileType), 1, 286, props);
    // Rows of another type cannot be loaded, but a save may delete them.
    row->mSelectable = 1;
    mRows[rows++] = row;
    mList->AddItem(row);
  }
  // The empty slot is offered only for saving, and only if a new file would fit. Its id is the
  // file count, which Save understands as a new file.
  if (mAction == 1 && mManager.GetFreeBlocks() >= MMU_GetBlocksForType(mType, 1) && rows < CARD_SCREEN_ROWS) {
    char text[MENU_TEXT_SIZE];
    std::snprintf(text, sizeof text, "           --%s--", "empty slot");
    auto* row = new TextMenuItem(files, text, mOwnRows);
    row->mSelectable = 1;
    mRows[rows++] = row;
    mList->AddItem(row);
  }
  if (rows > 0) mList->Layout();
}

void MemoryCardScreen::AfterScan() {
  // Loading lists just its own type. Saving lists all types, because any file can be deleted to
  // make room.
  if (mAction == 0) {
    if (mManager.Scan(mType) != 0) {
      SetMessage("%s", "load failed");
      mState = CARD_SCREEN_FAILED;
      return;
    }
    BuildList();
    mState = mManager.CountFilesOfType(mType) > 0 ? CARD_SCREEN_LIST : CARD_SCREEN_NO_FILES;
    return;
  }
  if (mManager.Scan(SAVE_TYPE_ANY) != 0) {
    SetMessage("%s", "save failed");
    mState = CARD_SCREEN_FAILED;
    return;
  }
  BuildList();
  // A full card is a dead end only when it lists no files; otherwise the player still gets the
  // list and can delete something.
  if (mManager.GetFreeBlocks() < MMU_GetBlocksForType(mType, 1) && mManager.GetFileCount() == 0) {
    mState = CARD_SCREEN_NO_ROOM;
    return;
  }
  // A remembered file skips the list and the questions. Parks also need the caller's permission
  // for it.
  RememberedFile* quick = nullptr;
  if (mType == SAVE_TYPE_CAREER && RememberedCareerFile.flag) quick = &RememberedCareerFile;
  if (mType == SAVE_TYPE_PARK && RememberedParkFile.flag && ParkQuickResave == 1) quick = &RememberedParkFile;
  if (quick) {
    ZV_ASSERT(quick->name[0] != '\0', "name does not exist");
    const int32_t index = quick->name[0] ? mManager.FindFile(quick->name) : -1;
    if (index >= 0) {
      // The row and the name must be set here, because the saving state takes both from the
      // controls as if the player had chosen them.
      mList->HighlightId(index);
      mName->SetName(mManager.GetDisplayName(index));
      CopyName(CardSavingName, sizeof CardSavingName, mManager.GetDisplayName(index));
      // The save waits for three draws, so that its message is on the screen before the work
      // begins.
      mDelay = 3;
      mState = CARD_SCREEN_SAVING;
    } else {
      // The file is gone, so it is forgotten and the player chooses from the list.
      quick->flag = 0;
      mState = CARD_SCREEN_LIST;
    }
    return;
  }
  mState = CARD_SCREEN_LIST;
  if (PendingParkSave.size != 0) {
    char name[PARK_NAME_SIZE + 1];
    // Worked on as a copy, since MenuPc_DotsToSpaces changes its text in place.
    CopyName(name, sizeof name, ParkName);
    MenuPc_DotsToSpaces(name);
    mName->SetName(name);
    mState = CARD_SCREEN_NAME;
  }
}

void MemoryCardScreen::ListInput() {
  if (!mList || mList->mCount == 0) return;
  const int32_t direction = Menu_GetPadDirection(kPad, 0, 6);
  mList->MoveHighlight(direction);
  mList->UpdateItems();
  // The move sound is played for up and down only; the list ignores or uses other directions
  // silently.
  if (direction == MENU_DIR_UP || direction == MENU_DIR_DOWN) Play(287);
  const int32_t id = Highlighted();
  const bool emptySlot = id == mManager.GetFileCount();
  if (mAction == 1) {
    if (Pressed(PAD_CROSS)) {
      if (emptySlot) {
        char name[NAME_FIELD_SIZE];
        bool found = false;
        // Suggests the first free title from "CAREER A" to "CAREER Z", with the word of the type
        // being saved. If all 26 are taken, the player gets "CAREER " to complete.
        for (char c = 'A'; c <= 'Z' && !found; ++c) {
          std::snprintf(name, sizeof name, "%s %c", TypeCapitals(mType), c);
          found = !mManager.TitleExists(name);
        }
        if (!found) std::snprintf(name, sizeof name, "%s ", TypeCapitals(mType));
        mName->SetName(name);
        Play(180);
        mState = CARD_SCREEN_NAME;
      } else if (id >= 0 && mManager.GetFileType(id) != mType) {
        Play(189);
      } else if (id >= 0) {
        mDialog->SetSelection(0);
        // Save takes its title from the name control, so the old title is put there as the
        // starting point.
        mName->SetName(mManager.GetDisplayName(id));
        Play(180);
        mState = CARD_SCREEN_OVERWRITE_QUESTION;
      }
    } else if (Pressed(PAD_SQUARE)) {
      if (emptySlot || id < 0) {
        Play(189);
      } else {
        Play(180);
        mDialog->SetSelection(0);
        mState = CARD_SCREEN_DELETE_QUESTION;
      }
    }
    return;
  }
  // Pressed comes first, so the press is used up even when the row cannot be loaded.
  if (Pressed(PAD_CROSS) && id >= 0 && !emptySlot && mManager.GetFileType(id) == mType) {
    Play(180);
    mDelay = 3;
    mState = CARD_SCREEN_LOADING;
  }
}

int32_t MemoryCardScreen::Update() {
  // The outcome is settled. The screen does no more work and swallows presses until it is freed.
  if (mResult != 0) {
    ClearPads();
    return 0;
  }
  const uint8_t before = mChanged;
  // After a save or a failure the card is no longer polled, so the closing message stays whatever
  // happens to the card.
  if (mState != CARD_SCREEN_SAVED && mState != CARD_SCREEN_FAILED) mManager.CheckResult(&mChanged);
  const uint32_t card = mManager.GetCardState();
  // The flag going from 1 to 0 with a ready card is the one trigger for a scan. Code that wants
  // the list rebuilt sets mChanged and lets the poll clear it.
  if (before == 1 && mChanged == 0 && card == CARD_STATE_READY) AfterScan();
  if (mChanged == 0 && card == CARD_STATE_UNFORMATTED && mState == CARD_SCREEN_LIST) {
    if (mAction == 0) {
      mMessage->SetText("Memory Card in Memory Card slot 1 is unformatted.");
      mState = CARD_SCREEN_FAILED;
    } else {
      mDialog->SetSelection(0);
      mState = CARD_SCREEN_FORMAT_QUESTION;
    }
  }
  // Questions continue without a ready card: the format question is asked precisely because the
  // card is not ready.
  const bool question = mState == CARD_SCREEN_FORMAT_QUESTION || mState == CARD_SCREEN_OVERWRITE_QUESTION ||
                        mState == CARD_SCREEN_DELETE_QUESTION;
  if ((mChanged || card != CARD_STATE_READY) && !question && mState != CARD_SCREEN_FAILED) {
    ClearPads();
    // While the card is not usable just the child elements keep moving, and no state advances.
    ScreenElementList::Update();
    return 0;
  }
  const bool parkPending = PendingParkSave.size != 0;
  int32_t answer = DIALOG_NO_ANSWER;
  if (question) {
    answer = mDialog->HandleInput(Menu_GetPadDirection(kPad, 0, 6), kPad);
    mDialog->Update();
  }
  switch (mState) {
    case CARD_SCREEN_LIST:
      ListInput();
      break;
    case CARD_SCREEN_FORMAT_QUESTION:
      if (answer == DIALOG_YES) {
        mState = CARD_SCREEN_FORMATTING;
        mDelay = 3;
      } else if (answer == DIALOG_NO) {
        mResult = 2;
      }
      break;
    case CARD_SCREEN_OVERWRITE_QUESTION:
      if (answer == DIALOG_YES) {
        // For a park the name has already been typed, so yes saves at once. The other types come
        // from the list and still have to go through name entry.
        if (parkPending) {
          CopyName(CardSavingName, sizeof CardSavingName, mName->GetName());
          mDelay = 3;
          mState = CARD_SCREEN_SAVING;
        } else {
          mState = CARD_SCREEN_NAME;
        }
      } else if (answer == DIALOG_NO) {
        // No leads back to where the question came from.
        mState = parkPending ? CARD_SCREEN_NAME : CARD_SCREEN_LIST;
      }
      break;
    case CARD_SCREEN_DELETE_QUESTION:
      if (answer == DIALOG_YES) {
        mState = CARD_SCREEN_DELETING;
        // No wait here, so the delete runs in the next update; the draw does not count this state
        // down.
        mDelay = 0;
      } else if (answer == DIALOG_NO) {
        mState = CARD_SCREEN_LIST;
      }
      break;
    case CARD_SCREEN_NAME: {
      // 1 means the name was confirmed, 2 that the player backed out, and other values that typing
      // goes on.
      const int32_t r = mName->HandleInput(Menu_GetPadDirection(kPad, 0, 6));
      if (r == 1) {
        const char* name = mName->GetName();
        const int32_t index = Highlighted();
        // A new save must not land on a file already there under another
        // title: the file name is the prefix and the typed name.
        bool taken = false;
        if (!parkPending && index == mManager.GetFileCount()) {
          char fileName[CARD_NAME_SIZE];
          std::snprintf(fileName, sizeof fileName, "%s%s.SAV", MMU_TypePrefix(mType), name);
          taken = PCfile_IsPlainName(fileName) && Win_FileExists(ExeFolder, fileName);
        }
        // The highlighted row is left out, so a file can be overwritten under its own title. On
        // the empty slot the index matches no row, so every title counts.
        if (mManager.TitleExistsElsewhere(name, index) || taken) {
          // Parks may replace one another by name after a question. For the other types a title
          // already in use is refused and the player must type another.
          if (parkPending) {
            mDialog->SetSelection(0);
            mState = CARD_SCREEN_OVERWRITE_QUESTION;
          } else {
            mState = CARD_SCREEN_NAME_EXISTS;
          }
        } else {
          // For the "Saving" message only; the save itself reads the name control.
          CopyName(CardSavingName, sizeof CardSavingName, name);
          mDelay = 3;
          mState = CARD_SCREEN_SAVING;
        }
      } else if (r == 2) {
        if (parkPending) {
          // The state must leave name entry here, because MMU_UpdateIngameScreen answers 0 for as
          // long as that state lasts and would hide the result.
          mState = CARD_SCREEN_FAILED;
          mResult = 2;
        } else {
          mState = CARD_SCREEN_LIST;
        }
      }
      break;
    }
    case CARD_SCREEN_FORMATTING:
      if (mDelay < 1) {
        if (mManager.Format()) {
          mMessage->SetText("format successful");
          mState = CARD_SCREEN_FORMATTED;
        } else {
          mMessage->SetText("format failed");
          mState = CARD_SCREEN_FAILED;
        }
      }
      break;
    case CARD_SCREEN_DELETING:
      if (mDelay < 1) {
        const int32_t index = Highlighted();
        char title[SAVE_DISPLAY_TITLE];
        // The empty slot and -1 have no title, so the row is tested before the manager is asked.
        CopyName(title, sizeof title, index >= 0 && index < mManager.GetFileCount() ? mManager.GetDisplayName(index) : "");
        MMU_SyncCard();
        bool ok = index >= 0 && mManager.Delete(index);
        // The delete is carried out by the card layer's next step: settle it.
        Card_FinishPending();
        int32_t result = 0, error = 0;
        Card_GetStatus(0, &result, &error);
        ok = ok && error == 0;
        if (ok) {
          SetMessage("%s&Deleted", title);
          mCountdown = 45;
          mState = CARD_SCREEN_DELETED;
        } else {
          mMessage->SetText("delete failed");
          mState = CARD_SCREEN_FAILED;
        }
      }
      break;
    case CARD_SCREEN_SAVING:
      if (mDelay < 1) {
        if (mManager.Save(mName->GetName(), Highlighted(), mType)) {
          mMessage->SetText("save successful");
          mCountdown = 45;
          mState = CARD_SCREEN_SAVED;
        } else {
          mMessage->SetText("save failed");
          mState = CARD_SCREEN_FAILED;
        }
      }
      break;
    case CARD_SCREEN_LOADING:
      if (mDelay < 1) {
        // The buffers added by the init call are filled here. Replay and park data stay in them
        // until MMU_FreeIngameScreen passes them on.
        bool ok = mManager.Load(Highlighted(), mType);
        // What was read is checked before anything takes it: a career the
        // check resets, or a replay header out of range, is a failed load.
        if (ok && mType == SAVE_TYPE_CAREER && CareerImage) {
          // Without the check the bytes alone are taken: the caller checks
          // them and keeps or drops the career itself.
          if (MMU_CheckCareerOnLoad) ok = MMU_AcceptLoadedCareer(CareerImage, CAREER_SAVE_SIZE) == CAREER_LOAD_KEPT;
          else std::memcpy(&Career, CareerImage, CAREER_BLOCK_SIZE);
        }
        if (ok && mType == SAVE_TYPE_REPLAY && ReplayHeader) {
          // The second skater's block is checked when the replay starts.
          VideoHeader h1{}, h2{};
          ok = Video_CheckBlocks(ReplayHeader, ReplayHeader, &h1, &h2) == 0;
        }
        if (ok) {
          mResult = 1;
        } else {
          mMessage->SetText("load failed");
          mState = CARD_SCREEN_FAILED;
        }
      }
      break;
    case CARD_SCREEN_SAVED:
      // Counted down before the test, so a start of 45 ends the state at the 46th update unless
      // Cross is pressed sooner.
      --mCountdown;
      if (mCountdown < 0) {
        mResult = 1;
      } else if (Pressed(PAD_CROSS)) {
        Play(180);
        mResult = 1;
      }
      break;
    case CARD_SCREEN_FORMATTED:
      if (Pressed(PAD_CROSS)) {
        Play(180);
        // Starts a new scan through the card poll, so the list fits the formatted card.
        mChanged = 1;
      }
      break;
    case CARD_SCREEN_FAILED:
      if (Pressed(PAD_CROSS)) {
        Play(180);
        mResult = 2;
      }
      break;
    case CARD_SCREEN_DELETED: {
      --mCountdown;
      const bool confirm = Pressed(PAD_CROSS);
      if (mCountdown >= 0 && !confirm) break;
      if (confirm) Play(180);
      Card_ReportFailure();
      // The row is still in the old list; raising the flag brings a new scan and new indices.
      mChanged = 1;
      break;
    }
    case CARD_SCREEN_NAME_EXISTS:
      if (Pressed(PAD_CROSS)) {
        Play(180);
        // The typed name is still in the control, so the player can change it instead of starting
        // over.
        mState = CARD_SCREEN_NAME;
      }
      break;
    default:
      break;
  }
  // Presses not used by the current state are dropped, so they do not act on a later state or on
  // whatever runs after this screen.
  ClearPads();
  ScreenElementList::Update();
  return 0;
}

void MemoryCardScreen::Draw(int32_t xOffset, int32_t yOffset) {
  // Everything optional is hidden first and each state shows what it needs, so nothing is left
  // over from the state before.
  mBanner->mHidden = 1;
  mBlocksNeeded->mHidden = 1;
  mBlocksFree->mHidden = 1;
  if (mDeleteHint) mDeleteHint->mHidden = 1;
  mPromptMask = 0;
  const uint32_t card = mManager.GetCardState();
  // Relies on formatting, deleting, saving and loading being numbered in one unbroken run.
  const bool busy = mState >= CARD_SCREEN_FORMATTING && mState <= CARD_SCREEN_LOADING;
  if (mChanged && mState != CARD_SCREEN_FAILED && mState != CARD_SCREEN_SAVED) {
    mMessage->SetText("Scanning Disk");
    mPromptMask = CARD_PROMPT_BACK;
    mMessage->Draw();
  } else if (card == CARD_STATE_NO_CARD || card == CARD_STATE_BAD) {
    mMessage->SetText(card == CARD_STATE_NO_CARD ? "memory card is not inserted in memory card slot 1"
                                                 : "bad memory card in memory card slot 1.&please insert a new card.");
    mPromptMask = CARD_PROMPT_BACK;
    mMessage->Draw();
  } else {
    // A park save does not use the list. It can still arrive in that state, for example when the
    // remembered file is gone, and is sent on to name entry.
    if (mState == CARD_SCREEN_LIST && PendingParkSave.size != 0) mState = CARD_SCREEN_NAME;
    switch (mState) {
      case CARD_SCREEN_LIST:
        mBanner->SetText(mAction == 1 ? "select a file to save" : "select a file to load");
        mBanner->mHidden = 0;
        if (mAction == 1 && mDeleteHint) mDeleteHint->mHidden = 0;
        mPromptMask = CARD_PROMPT_SELECT | CARD_PROMPT_ACCEPT | CARD_PROMPT_BACK | (mAction == 1 ? uint32_t(CARD_PROMPT_DELETE) : 0u);
        if (mList && mList->mCount > 0) mList->Draw();
        break;
      case CARD_SCREEN_FORMAT_QUESTION:
      case CARD_SCREEN_OVERWRITE_QUESTION:
      case CARD_SCREEN_DELETE_QUESTION: {
        const int32_t index = Highlighted();
        const char* title = index >= 0 && index < mManager.GetFileCount() ? mManager.GetDisplayName(index) : "";
        char fitted[FONT_FIT_MAX_TEXT];
        // A park's question must show the typed name, because GetDisplayName would answer the
        // park's current name instead.
        CopyName(fitted, sizeof fitted, mState == CARD_SCREEN_OVERWRITE_QUESTION && PendingParkSave.size != 0
                                            ? mName->GetName()
                                            : title);
        Font_FitText(mFont, fitted, kFitWidth);
        char text[TEXTBOX_LINES * TEXTBOX_LINE_SIZE];
        if (mState == CARD_SCREEN_FORMAT_QUESTION) std::snprintf(text, sizeof text, " ");
        else
          std::snprintf(text, sizeof text,
                        mState == CARD_SCREEN_OVERWRITE_QUESTION ? "Do you want to overwrite&[%s]?"
                                                                  : "Do you want to delete&[%s]?",
                        fitted);
        mDialog->SetText(text);
        mPromptMask = CARD_PROMPT_SELECT | CARD_PROMPT_ACCEPT;
        mDialog->Draw();
        break;
      }
      case CARD_SCREEN_NAME:
        // In other game states name entry shows no prompts from this screen.
        if (GState == kGStateCardScreen) mPromptMask = CARD_PROMPT_ACCEPT | CARD_PROMPT_BACK;
        mName->Draw(0, 0);
        break;
      case CARD_SCREEN_NO_ROOM:
        mMessage->SetText("Insufficient free");
        mPromptMask = CARD_PROMPT_BACK;
        mMessage->Draw();
        break;
      case CARD_SCREEN_FORMATTING:
        mMessage->SetText("Formatting...&do not remove memory card from memory card slot 1");
        mMessage->Draw();
        break;
      case CARD_SCREEN_DELETING: {
        const int32_t index = Highlighted();
        SetMessage("Deleting&[%s]...&do not remove memory card from memory card slot 1",
                   index >= 0 && index < mManager.GetFileCount() ? mManager.GetDisplayName(index) : "");
        mMessage->Draw();
        break;
      }
      case CARD_SCREEN_SAVING:
        SetMessage("Saving&[%s]...&", CardSavingName);
        mMessage->Draw();
        break;
      case CARD_SCREEN_LOADING: {
        const int32_t index = Highlighted();
        SetMessage("Loading&[%s]...&", index >= 0 && index < mManager.GetFileCount() ? mManager.GetDisplayName(index) : "");
        mMessage->Draw();
        break;
      }
      case CARD_SCREEN_NO_FILES: {
        char text[64];
        std::snprintf(text, sizeof text, "No saved %s Files", TypeCapitals(mType));
        mMessage->SetText(text);
        mPromptMask = CARD_PROMPT_BACK;
        mMessage->Draw();
        break;
      }
      case CARD_SCREEN_NAME_EXISTS:
        SetMessage("A file named&[%s]&already exists.  Please select a different name.", mName->GetName());
        mPromptMask = CARD_PROMPT_ACCEPT;
        mMessage->Draw();
        break;
      default:  // 11 to 14: the message set when the state was entered
        mPromptMask = CARD_PROMPT_ACCEPT;
        mMessage->Draw();
        break;
    }
    // Counted per draw, not per update: from 3, the message has been drawn three times before
    // Update finds the delay below 1 and starts the work.
    if (busy && mState != CARD_SCREEN_DELETING && mDelay > 0) --mDelay;
  }
  // Tested after the switch, which may have moved the list state on to name entry.
  if (mAction == 1 && mState == CARD_SCREEN_LIST && !mChanged) {
    char text[64];
    std::snprintf(text, sizeof text, "%s: %d", "slots needed", int(MMU_GetBlocksForType(mType, 1)));
    mBlocksNeeded->SetText(text);
    std::snprintf(text, sizeof text, "%s: %d", "slots free", int(mManager.GetFreeBlocks()));
    mBlocksFree->SetText(text);
    mBlocksNeeded->mHidden = 0;
    mBlocksFree->mHidden = 0;
  }
  // Must follow the switch, which builds the mask. The children are drawn last and include the
  // prompts.
  if (mPrompts) mPrompts->Show(mPromptMask);
  ScreenElementList::Draw(xOffset, yOffset);
}

// ---- the MMU calls ----

void MMU_InitSaveCareerScreen(uint32_t cancelState, uint32_t doneState, int32_t withPromptRow) {
  // Runs before the image is taken, so the file holds the career as this call leaves it.
  Career_PrepareSave();
  MemoryCardScreen* screen = CreateScreen(SAVE_TYPE_CAREER, 1, withPromptRow);
  // The file holds the block and 60 zero bytes: an image of that size is
  // saved, not the bytes that follow the block in memory.
  FreeBlock(CareerImage);
  CareerImage = NewBlock(CAREER_SAVE_SIZE);
  if (CareerImage) {
    Career_WriteSaveImage(CareerImage);
    screen->Manager().AddBuffer(CareerImage, CAREER_SAVE_SIZE);
  }
  CardCancelState = cancelState;
  CardDoneState = doneState;
}

void MMU_InitSaveReplayScreen(uint32_t cancelState, uint32_t doneState, int32_t players, int32_t withPromptRow) {
  ZV_ASSERT(players == 1 || players == 2, "Invalid player count");
  MemoryCardScreen* screen = CreateScreen(SAVE_TYPE_REPLAY, 1, withPromptRow);
  if (GVInfo[0].mBlockStart == nullptr) {
    ZV_ASSERT(0, "player 1 header does not exist");
  } else {
    Video_WriteHeader(GVInfo[0].mBlockStart, 0);
    // The recording itself is added, not a copy, so its memory must stay in place until the screen
    // is freed.
    screen->Manager().AddBuffer(GVInfo[0].mBlockStart, REPLAY_FILE_BLOCK);
    // Whether a second block is saved depends on its memory being there; the players argument is
    // only checked.
    if (GVInfo[1].mBlockStart != nullptr) {
      Video_WriteHeader(GVInfo[1].mBlockStart, 1);
      screen->Manager().AddBuffer(GVInfo[1].mBlockStart, REPLAY_FILE_BLOCK);
    }
  }
  CardCancelState = cancelState;
  CardDoneState = doneState;
}

void MMU_InitSaveParkScreen(const uint8_t* buffer, uint32_t size, int32_t withPromptRow, uint32_t allowQuickResave) {
  if (buffer == nullptr) ZV_ASSERT(0, "No buffer to save");
  PendingParkSave = {buffer, buffer ? size : 0};
  // Only the low byte counts, so 256 means no.
  ParkQuickResave = (allowQuickResave & 0xFF) != 0 ? 1 : 2;
  MemoryCardScreen* screen = CreateScreen(SAVE_TYPE_PARK, 1, withPromptRow);
  // The card writes whole sectors: the park goes into a zero-padded block
  // of its size rounded up, never past the caller's buffer.
  FreeBlock(ParkBlock);
  if (buffer && size > 0) {
    ZV_ASSERT(size % CARD_SECTOR_SIZE == 0, "data size must be a multiple of 128 bytes");
    const uint32_t padded = RoundUp128(size);
    ParkBlock = NewBlock(padded);
    if (ParkBlock) {
      std::memcpy(ParkBlock, buffer, size);
      // Rounded up to whole sectors because the manager refuses buffer sizes that are not.
      screen->Manager().AddBuffer(ParkBlock, padded);
    }
  }
  // The caller cannot choose the next state for a park: it is 5 after a cancel and 14 when done.
  CardCancelState = 5;
  CardDoneState = 14;
}

void MMU_InitLoadCareerScreen(int32_t withPromptRow, int32_t checkCareer, int32_t suppressRemember) {
  // Both switches last for this one screen; MMU_FreeIngameScreen restores their defaults.
  MMU_CheckCareerOnLoad = uint8_t(checkCareer ? 1 : 0);
  MMU_SuppressRemember = uint8_t(suppressRemember ? 1 : 0);
  MemoryCardScreen* screen = CreateScreen(SAVE_TYPE_CAREER, 0, withPromptRow);
  FreeBlock(CareerImage);
  CareerImage = NewBlock(CAREER_SAVE_SIZE);
  if (CareerImage) screen->Manager().AddBuffer(CareerImage, CAREER_SAVE_SIZE);
}

void MMU_InitLoadReplayScreen(int32_t withPromptRow) {
  MemoryCardScreen* screen = CreateScreen(SAVE_TYPE_REPLAY, 0, withPromptRow);
  FreeBlock(ReplayHeader);
  ReplayHeader = NewBlock(VIDEO_HEADER_SIZE);
  // Just the header is read from the chosen file, enough to check the replay and set up its
  // restart.
  if (ReplayHeader) screen->Manager().AddBuffer(ReplayHeader, VIDEO_HEADER_SIZE);
}

void MMU_InitLoadParkScreen(uint8_t* buffer, uint32_t size) {
  if (buffer == nullptr) ZV_ASSERT(0, "No buffer to load");
  MemoryCardScreen* screen = CreateScreen(SAVE_TYPE_PARK, 0, 1);
  FreeBlock(ParkBlock);
  ParkLoadTarget = nullptr;
  ParkLoadSize = 0;
  if (buffer && size > 0) {
    // Read into a padded block; the caller's buffer takes its own size.
    const uint32_t padded = RoundUp128(size);
    ParkBlock = NewBlock(padded);
    if (ParkBlock) {
      ParkLoadTarget = buffer;
      ParkLoadSize = size;
      screen->Manager().AddBuffer(ParkBlock, padded);
    }
  }
}

bool MMU_IsIngameScreenActive() { return TheCardScreen != nullptr; }

// Answers 0 while the screen runs, 1 when it is done and 2 when it was cancelled or failed. After
// 1 or 2 the caller should free the screen with that value.
int32_t MMU_UpdateIngameScreen() {
  MemoryCardScreen* screen = TheCardScreen;
  if (!screen) {
    ZV_ASSERT(0, "MMU_UpdateIngameScreen called without MMU_InitSaveWhateverScreen");
    return 2;
  }
  // Read before Update runs, so an outcome reached in this call is answered in the next one.
  int32_t answer = screen->mResult;
  const uint32_t state = screen->mState;
  PadButton& back = PadRecords[kPad].buttons[PAD_TRIANGLE];
  // During name entry Triangle is left to the name control and does not close the screen.
  if (state == CARD_SCREEN_NAME) {
    answer = 0;
  } else if (back.pressed && state != CARD_SCREEN_FORMAT_QUESTION && state != CARD_SCREEN_OVERWRITE_QUESTION &&
             state != CARD_SCREEN_DELETE_QUESTION) {
    back.pressed = 0;
    Play(176);
    // Back on "save successful" ends the screen as done: the file is saved.
    answer = state == CARD_SCREEN_SAVED ? 1 : 2;
    // Stored so that the Update below stops at once and the screen stays finished.
    screen->mResult = answer;
  }
  screen->Update();
  return answer;
}

void MMU_DrawIngameScreen() {
  if (!TheCardScreen) {
    ZV_ASSERT(0, "No screen");
    return;
  }
  TheCardScreen->Draw(0, 0);
}

bool MMU_IsBackPromptShown() {
  if (!TheCardScreen) {
    ZV_ASSERT(0, "No screen");
    return false;
  }
  // Reflects the last draw, which rebuilds the mask.
  return (TheCardScreen->mPromptMask & CARD_PROMPT_BACK) != 0;
}

bool MMU_IsAcceptPromptShown() {
  if (!TheCardScreen) {
    ZV_ASSERT(0, "No screen");
    return false;
  }
  return (TheCardScreen->mPromptMask & CARD_PROMPT_ACCEPT) != 0;
}

uint32_t MMU_FreeIngameScreen(int32_t result) {
  if (result != 1 && result != 2) ZV_ASSERT(0, "Invalid key press");
  MemoryCardScreen* screen = TheCardScreen;
  // Both the caller and the screen must say the load succeeded. A cancelled or failed load
  // therefore leaves the caller's data untouched. The values are taken now because the screen is
  // deleted next.
  const bool loaded = screen && result == 1 && screen->mResult == 1 && screen->mAction == 0;
  const uint32_t type = screen ? screen->mType : SAVE_TYPE_ANY;
  delete screen;
  TheCardScreen = nullptr;
  ParkQuickResave = 0;
  // A park save that did not happen is not pending for the next screen: it
  // names the caller's buffer, which need not outlive this one.
  PendingParkSave = {nullptr, 0};
  // A career was taken (and checked) when its load completed.
  if (loaded && type == SAVE_TYPE_REPLAY && ReplayHeader) {
    // Copies two ranges, bytes 0 to 53 and 128 to 639. The bytes between them keep their values.
    std::memcpy(GVideoRestart, ReplayHeader, 54);
    std::memcpy(GVideoRestart + 128, ReplayHeader + 128, 512);
    Debug_Printf("GVideoRestart.NumSkaters = %d\n", int(int16_t(uint16_t(GVideoRestart[44] | GVideoRestart[45] << 8))));
    Debug_Printf("GVideoRestart.Level = %d\n", int(GVideoRestart[50] | GVideoRestart[51] << 8));
    Debug_Printf("GVideoRestart.GameMode = %d\n", int(GVideoRestart[52] | GVideoRestart[53] << 8));
  }
  // Copies the size the caller asked for, so the sector padding never reaches the caller's buffer.
  if (loaded && type == SAVE_TYPE_PARK && ParkBlock && ParkLoadTarget)
    std::memcpy(ParkLoadTarget, ParkBlock, ParkLoadSize);
  FreeBlock(CareerImage);
  FreeBlock(ReplayHeader);
  FreeBlock(ParkBlock);
  ParkLoadTarget = nullptr;
  ParkLoadSize = 0;
  MMU_CheckCareerOnLoad = 1;
  MMU_SuppressRemember = 0;
  return result == 1 ? CardDoneState : CardCancelState;
}

void MMU_GetLastParkName(char* destination, size_t size) {
  ZV_ASSERT(destination != nullptr, "No return buffer specified");
  if (destination == nullptr || size == 0) return;
  CopyName(destination, size, LastParkName);
}

void MMU_CloseCardSystem() { Card_Nothing(); }
