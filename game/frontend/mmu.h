// Save files of the memory-card emulation: their 512-byte header, the card
// manager that lists, writes, reads and deletes them, and the globals with
// which the card layer remembers where the career (or a park) came from.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/engine/mem.h"
#include "game/frontend/Menu.h"
#include "game/frontend/screentools.h"
#include "game/skater/career.h"
#include "pc/files/card.h"

enum SaveType : uint32_t {
  SAVE_TYPE_ANY = 0,
  SAVE_TYPE_CAREER = 1,
  SAVE_TYPE_REPLAY = 2,
  SAVE_TYPE_PARK = 3,
};

enum CardState : uint32_t {
  CARD_STATE_READY = 0,
  CARD_STATE_NO_CARD = 1,
  CARD_STATE_UNFORMATTED = 2,
  CARD_STATE_BAD = 3,
  CARD_STATE_NEW = 4,
};

constexpr int32_t MMU_CARD_BLOCKS = 15;
constexpr int32_t MMU_MAX_FILES = 15;
constexpr int32_t MMU_MAX_BUFFERS = 4;
constexpr int32_t SAVE_HEADER_SIZE = 512;
constexpr int32_t SAVE_TITLE_SIZE = 64;
constexpr int32_t SAVE_DISPLAY_TITLE = 33;  // 32 characters and the terminator
constexpr int32_t SAVE_ICON_FRAME_SIZE = 128;
constexpr uint32_t REPLAY_FILE_BLOCK = 0x7FE00;
constexpr int32_t REPLAY_HEADER_COPY = 640;

// The 512 bytes at the start of every save file.
struct SaveFileHeader {
  uint8_t magic[2];  // 'S', 'C'
  uint8_t iconFlag;  // 0x10 + frames
  uint8_t blocks;
  char title[SAVE_TITLE_SIZE];
  uint8_t reserved[28];
  uint8_t palette[32];  // 16 colours of 5:5:5, little-endian
  uint8_t frames[3][SAVE_ICON_FRAME_SIZE];
};
static_assert(sizeof(SaveFileHeader) == SAVE_HEADER_SIZE, "SaveFileHeader is 512 bytes");

// File-name prefixes and type words by SaveType (empty for SAVE_TYPE_ANY).
const char* MMU_TypePrefix(uint32_t type);
const char* MMU_TypeWord(uint32_t type);
// The icon set of a type: two frames and a palette of 16 colours.
const uint8_t* MMU_IconFrame(uint32_t type, int32_t frame);
const uint16_t* MMU_IconPalette(uint32_t type);

// Fills header (title zeroed); frames 2 and 3 repeat frame 1 beyond `frames`.
void MMU_BuildHeader(SaveFileHeader* header, int32_t blocks, int32_t frames, const uint8_t* frame1,
                     const uint8_t* frame2, const uint8_t* frame3, const uint16_t* palette);
int32_t MMU_GetBlocksForType(uint32_t type, int32_t save);
// Fetches the card status before a card operation.
void MMU_SyncCard();

struct RememberedFile {
  uint8_t flag;
  char name[CARD_NAME_SIZE];
};
extern RememberedFile RememberedCareerFile;
extern RememberedFile RememberedParkFile;
extern uint8_t SavedThisLevel;
extern uint8_t MMU_SuppressRemember;
// The file read by the last load (a plain name in the program folder).
extern char LastLoadedFileName[CARD_NAME_SIZE];
extern char LastParkName[64];
struct PendingPark {
  const uint8_t* data;
  uint32_t size;  // 0: none
};
extern PendingPark PendingParkSave;

// Clears the career's remembered file: the career no longer matches it.
void MMU_ClearSavedFlag();
// Takes a loaded career save image into the career and checks it; a block
// the check reset no longer matches its file, so the file is forgotten.
CareerLoadResult MMU_AcceptLoadedCareer(const uint8_t* image, size_t size);

class MemoryCardManager : public CClass {
 public:
  MemoryCardManager();
  ~MemoryCardManager() override = default;

  void AddBuffer(void* data, uint32_t size);
  int32_t Scan(uint32_t filter);
  int32_t GetFileCount() const { return count; }
  int32_t CountFilesOfType(uint32_t type) const;
  uint32_t GetFileType(int32_t index) const;
  int32_t FindFile(const char* fileName) const;
  const char* GetFileName(int32_t index) const;
  const char* GetDisplayName(int32_t index) const;
  bool TitleExists(const char* title) const;
  bool TitleExistsElsewhere(const char* title, int32_t except) const;
  void GetDescription(int32_t index, char* text, int32_t* blocks) const;
  uint32_t GetCardState() const { return state; }
  int32_t GetFreeBlocks() const { return freeBlocks; }
  void CheckResult(uint8_t* changed);
  int32_t FindNewestFile() const;
  bool Format();
  bool Delete(int32_t index);
  bool Save(const char* name, int32_t index, uint32_t type);
  bool Load(int32_t index, uint32_t type);
  int32_t GetBufferCount() const { return bufferCount; }

 private:
  bool ValidIndex(int32_t index) const;

  CardDirEntry directory[MMU_MAX_FILES];
  uint32_t types[16];
  char titles[MMU_MAX_FILES][SAVE_DISPLAY_TITLE];
  int32_t count;
  uint32_t state;
  int32_t freeBlocks;
  int32_t bufferCount;
  void* buffers[MMU_MAX_BUFFERS];
  uint32_t sizes[MMU_MAX_BUFFERS];
};

// Copies the chosen replay's name into a buffer of size bytes.
void MMU_GetLastReplayName(char* destination, size_t size = 64);
// Reads a saved replay's player blocks (523776 bytes each, from offsets 512
// and 0x80000) into the buffers (the second may be null); non-zero on success.
int32_t MMU_LoadIntoBuffer(uint8_t* buffer1, uint8_t* buffer2, const char* fileName);
// Copies a demo replay of the data folder (the blocks one after the other)
// into the buffers; 0 on success, -1 when it is missing or too short.
int32_t Card_LoadReplayDataFromCD(uint8_t* buffer1, uint8_t* buffer2, const char* fileName);

// Reads a demo replay of the data folder and fills the replay restart data
// from its header; the skater count, 0 for a missing or short file.
int32_t Card_LoadReplayFromCD(const char* fileName);

// ---- The card screen ----

class Font;
class ScrollingMenu2;
class MenuItem;
class TextBox;
class tDialogBox;
class NameControl;
class PromptScreenElement;
class TextScreenElement;

enum : uint32_t {
  CARD_PROMPT_SELECT = 1,
  CARD_PROMPT_DELETE = 2,
  CARD_PROMPT_ACCEPT = 4,
  CARD_PROMPT_BACK = 8,
};

// The card screen's row of button prompts.
class MemoryCardScreenPrompts : public ScreenElementList {
 public:
  MemoryCardScreenPrompts();
  ~MemoryCardScreenPrompts() override;
  // Prompts outside the mask are parked below the screen.
  void Show(uint32_t mask);

  Font* mFont = nullptr;
  PromptScreenElement* mSelect = nullptr;
  PromptScreenElement* mDelete = nullptr;
  PromptScreenElement* mAccept = nullptr;
  PromptScreenElement* mBack = nullptr;
  bool mLoadedFont = false;
};

enum : uint32_t {
  CARD_SCREEN_LIST = 0,
  CARD_SCREEN_NO_ROOM = 1,
  CARD_SCREEN_FORMAT_QUESTION = 2,
  CARD_SCREEN_OVERWRITE_QUESTION = 3,
  CARD_SCREEN_DELETE_QUESTION = 4,
  CARD_SCREEN_NAME = 5,
  CARD_SCREEN_FORMATTING = 6,
  CARD_SCREEN_DELETING = 7,
  CARD_SCREEN_SAVING = 8,
  CARD_SCREEN_LOADING = 9,
  CARD_SCREEN_NO_FILES = 10,
  CARD_SCREEN_SAVED = 11,
  CARD_SCREEN_FORMATTED = 12,
  CARD_SCREEN_FAILED = 13,
  CARD_SCREEN_DELETED = 14,
  CARD_SCREEN_NAME_EXISTS = 15,
};

constexpr int32_t CARD_SCREEN_ROWS = 16;
constexpr int32_t CARD_SAVING_NAME_SIZE = 64;
extern char CardSavingName[CARD_SAVING_NAME_SIZE];
extern uint32_t ParkQuickResave;

// The one modal card dialogue: lists the save files of a type, takes a file
// or an empty slot, a name, an overwrite or delete answer, and shows the
// progress and the result (mResult: 0 running, 1 done, 2 cancelled).
class MemoryCardScreen : public ScreenElementList {
 public:
  // action: 1 save, 0 load.
  MemoryCardScreen(uint32_t type, uint32_t action, int32_t withPromptRow);
  ~MemoryCardScreen() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;

  MemoryCardManager& Manager() { return mManager; }
  // The highlighted row's id (a file index, or the file count for the empty
  // slot); -1 without rows.
  int32_t Highlighted();

  Font* mFont = nullptr;
  MemoryCardManager mManager;
  TextScreenElement* mBanner = nullptr;
  TextScreenElement* mBlocksNeeded = nullptr;
  TextScreenElement* mBlocksFree = nullptr;
  TextScreenElement* mDeleteHint = nullptr;
  ScrollingMenu2* mList = nullptr;
  TextMenuProperties* mOwnRows = nullptr;
  TextMenuProperties* mOtherRows = nullptr;
  MenuItem* mRows[CARD_SCREEN_ROWS] = {};
  uint8_t mChanged = 1;
  uint32_t mState = CARD_SCREEN_LIST;
  uint32_t mType;
  tDialogBox* mDialog = nullptr;
  TextBox* mMessage = nullptr;
  int32_t mDelay = 0;
  NameControl* mName = nullptr;
  uint32_t mAction;
  int32_t mCountdown = 0;
  int32_t mResult = 0;
  MemoryCardScreenPrompts* mPrompts = nullptr;
  uint32_t mPromptMask = 0;
  bool mLoadedFont = false;

 private:
  void AfterScan();
  void BuildList();
  void ListInput();
  // "[%s]" texts: the name fitted to 400 pixels.
  void SetMessage(const char* format, const char* name);
  bool Pressed(int button);
};

// The screen while one exists (tests and the shell's quit check).
MemoryCardScreen* MMU_GetScreen();

// The card screen's calls. At most one screen exists; callers update it each
// frame (0 running, 1 done, 2 cancelled) and free it with that answer.
extern uint32_t CardCancelState;
extern uint32_t CardDoneState;
extern uint8_t MMU_CheckCareerOnLoad;
void MMU_InitSaveCareerScreen(uint32_t cancelState, uint32_t doneState, int32_t withPromptRow);
void MMU_InitSaveReplayScreen(uint32_t cancelState, uint32_t doneState, int32_t players, int32_t withPromptRow);
void MMU_InitSaveParkScreen(const uint8_t* buffer, uint32_t size, int32_t withPromptRow, uint32_t allowQuickResave);
void MMU_InitLoadCareerScreen(int32_t withPromptRow, int32_t checkCareer, int32_t suppressRemember);
void MMU_InitLoadReplayScreen(int32_t withPromptRow);
void MMU_InitLoadParkScreen(uint8_t* buffer, uint32_t size);
bool MMU_IsIngameScreenActive();
int32_t MMU_UpdateIngameScreen();
void MMU_DrawIngameScreen();
bool MMU_IsBackPromptShown();
bool MMU_IsAcceptPromptShown();
// Deletes the screen; CardDoneState for result 1, else CardCancelState.
uint32_t MMU_FreeIngameScreen(int32_t result);
void MMU_GetLastParkName(char* destination, size_t size = 64);
void MMU_CloseCardSystem();
// Writes the raw replay buffers to a file of the program folder; 1 on success.
int32_t MMU_WriteReplayBuffers(const char* fileName);
