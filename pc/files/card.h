// The memory card on files: save files in the program folder, read and
// written in whole 128-byte sectors, with the result word a card layer
// reports; and the custom park files (".PRK") of the park editor.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t CARD_SECTOR_SIZE = 128;
constexpr uint32_t CARD_BLOCK_SIZE = 8192;
constexpr uint32_t CARD_NAME_SIZE = 128;
// A park file name with its optional '!' and ".PRK" stays under this.
constexpr size_t PARK_FILE_NAME_SIZE = 64;
constexpr uint32_t PARK_LOAD_LIMIT = 8192;

enum : int32_t {
  CARD_RESULT_SUCCESS = 1,
  CARD_RESULT_FAILURE = 2,
  CARD_RESULT_READFILE = 3,
  CARD_RESULT_WRITEFILE = 4,
  CARD_RESULT_READDATA = 5,
  CARD_RESULT_WRITEDATA = 6,
};

// One entry of a listing (148 bytes in the game memory space: next is the
// space offset of the following entry, 0 in the last).
struct CardDirEntry {
  char name[CARD_NAME_SIZE];
  uint32_t zero;
  uint32_t size;
  uint32_t next;
  uint8_t pad[8];
};
static_assert(sizeof(CardDirEntry) == 148, "CardDirEntry is 148 bytes");

// CardError after a failed operation (0 otherwise).
constexpr uint8_t CARD_ERROR_IO = 1;

extern int32_t CardHandle;
extern int32_t CardResult;
extern uint8_t CardError;

// Names are plain file names in the program folder (no separators, "..",
// drive letters); any other name fails.
int32_t Card_ListFiles(int32_t slot, const char* pattern, CardDirEntry* entries, int32_t* outCount, int32_t first,
                       int32_t end);
int32_t Card_CreateFile(int32_t slot, const char* name, int32_t blocks);
int32_t Card_DeleteFile(int32_t slot, const char* name);
int32_t Card_OpenFile(int32_t slot, const char* name, int32_t mode);
int32_t Card_CloseFile();
int32_t Card_ReadData(void* buffer, int32_t offset, int32_t length);
int32_t Card_WriteData(const void* buffer, int32_t offset, int32_t length);
int32_t Card_ReadFile(int32_t slot, const char* name, void* buffer, int32_t offset, int32_t length);
int32_t Card_WriteFile(int32_t slot, const char* name, const void* buffer, int32_t offset, int32_t length);
int32_t Card_ReportSuccess();
int32_t Card_ReportFailure();
// Reads the result word and error code; settles nothing.
int32_t Card_GetStatus(int32_t slot, int32_t* result, int32_t* error);
// A save written since its file was created replaces the old file now (or,
// if any of it failed, is dropped and the old file kept, with the failure in
// CardResult and CardError); a delete not followed by a save removes its file
// (a removal that fails is reported the same way). A listing, an operation on
// another file, a read of the saved file and the closing hook do this first;
// the host calls it at shutdown. A delete answers 5 at once when the folder
// takes no changes.
void Card_FinishPending();
void Card_Nothing();
int32_t Card_ReturnZero();
int32_t Card_ReturnOne();
uint16_t Card_SectorAddress(int32_t slot, int32_t value, int32_t block);
void Card_ClearFileInfo(uint8_t* record16);

// Cuts name at its first '.' and appends ext, in a buffer of size bytes;
// null (name unchanged) when the result would not fit.
char* Park_SetExtension(char* name, const char* ext, size_t size = PARK_FILE_NAME_SIZE);
int32_t Park_Exists(const char* name);
bool ZVSTUB_LoadCustomLevel(const char* name, int32_t fromFile, int32_t bang, uint8_t* buffer);
// True once the park file is whole on disk.
bool ZVSTUB_SaveCustomLevel(const char* name, int32_t bang, const uint8_t* buffer, uint32_t size);
void ZVSTUB_DeleteCustomLevel(const char* name, int32_t bang);
