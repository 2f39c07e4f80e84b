// The park load and save chooser.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"
#include "game/frontend/menupc.h"

class TextMenuWrapper;

// Park names the slot list file offers, and the park image buffer a loader
// is given.
constexpr int32_t PARK_SLOT_COUNT = 50;
constexpr uint32_t PARK_IMAGE_BYTES = 7680;
// The slot list: each name follows a '$' and ends at the next carriage return.
constexpr const char* PARK_SLOT_LIST_FILE = "CDParks.txt";

class ParkLoader : public CClass {
 public:
  // Source mode 0 loads from the park slot list, 2 saves to it; any other
  // works on the park files.
  ParkLoader(int32_t sourceMode, uint8_t* buffer, uint32_t size, int32_t player);
  ~ParkLoader() override;

  // Loads the slot file of that name into the buffer and names the park
  // after its slot. 1, or 0 when the file is not found or does not fit the
  // buffer (which is then left as it was).
  int32_t LoadLevel(const char* name);
  // Reads the slot list file into the names.
  void ReadCDParkList();
  // The park files of the program folder into the names.
  void ListParkFiles();
  // This frame's result: 0 pending, 1 done, 2 cancelled.
  int32_t Process();
  void Display();
  // 1 the list deletes, 2 asks to confirm deleting the selection.
  void OpenDialog(int32_t mode);

  int32_t mSourceMode;
  uint8_t* mBuffer;
  uint32_t mSize;
  int32_t mPlayer;
  uint8_t mSaving;
  // The loaded list text that the names point into (heap 0), or null.
  char* mListText = nullptr;
  const char* mNames[PARK_SLOT_COUNT] = {};

  TextMenuWrapper* mDialog = nullptr;
  const char* mDialogTexts[4] = {};
  char mQuestion[40] = {};
  int32_t mDialogMode = 0;  // 0 load (or save), 1 delete list, 2 confirm
  int32_t mResult = 0;
  TextMenuWrapper* mList = nullptr;
  int32_t mIds[PARK_SLOT_COUNT] = {};
  WinSavedList mFiles{};
  bool mFilesListed = false;
};
