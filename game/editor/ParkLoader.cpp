/*
 * Lets the player pick a park from a text menu and then loads, saves or deletes it. Modes 0 and 2
 * show numbered slots named by a list file and work on "park%d.prk" files, while other modes show
 * the saved park files. The constructor fills the name and id arrays before it makes the menu.
 * Process then polls that menu, and a yes/no dialog while one is open, until its result is no
 * longer 0; Display draws whichever of the two is active.
 */
#include "game/editor/ParkLoader.h"

#include <cstdio>

#include <cstring>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/engine/fileio.h"
#include "game/frontend/commonfe.h"
#include "game/frontend/uitext.h"
#include "pc/debug.h"
#include "pc/files/card.h"
#include "pc/files/pcfile.h"

namespace {
constexpr const char* LOADER_FONT = "ingame1.fnt";
constexpr int32_t NO_PARKS_ID = 1000;
// Listed names (extension included) are shorter than this.
constexpr size_t PARK_LIST_NAME_LIMIT = 31;

// Writes a slot file in the program folder beside the old one and renames it
// over it, so a save that stops half way keeps the old slot.
bool WriteSlotFile(const char* file, const uint8_t* buffer, uint32_t size) {
  char temp[64];
  std::snprintf(temp, sizeof temp, "%s~", file);
  // A temporary file left by an interrupted save would otherwise still be here.
  PCfile_Delete(temp);
  const int32_t h = PCcreate(temp);
  if (h < 0) return false;
  PClseek(h, 0, 0);
  bool ok = buffer != nullptr && PCwrite(h, buffer, int32_t(size)) == int32_t(size);
  ok = ok && PCfile_Sync(h);
  // PCclose comes first in the expression so that the handle is closed even when an earlier step
  // failed.
  ok = PCclose(h) == 0 && ok;
  if (!ok || !PCfile_Rename(temp, file)) {
    PCfile_Delete(temp);
    return false;
  }
  return true;
}

// A slot file saved to the program folder is read from there, before the
// packs and the archive could offer an older copy. -1 when it is not there.
int32_t ReadFolderSlot(const char* file, uint8_t* buffer) {
  char full[PC_PATH_SIZE];
  const int n = std::snprintf(full, sizeof full, "%s\\%s", ExeFolder, file);
  if (n < 0 || size_t(n) >= sizeof full) return -1;
  FILE* f = PCfile_HostOpen(full, "rb");
  if (!f) return -1;
  // The spare byte exposes a file that is too long: fread then returns PARK_IMAGE_BYTES + 1, which
  // fails the size test below.
  std::vector<uint8_t> bytes(PARK_IMAGE_BYTES + 1);
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  // This is -2 and not -1, because Process answers -1 by trying LoadLevel. A damaged or oversized
  // folder copy must fail and not be replaced by another copy. The caller's buffer is still
  // untouched here.
  if (failed || got > PARK_IMAGE_BYTES) return -2;
  if (buffer) std::memcpy(buffer, bytes.data(), got);
  return int32_t(got);
}
}  // namespace

ParkLoader::ParkLoader(int32_t sourceMode, uint8_t* buffer, uint32_t size, int32_t player)
    : mSourceMode(sourceMode), mBuffer(buffer), mSize(size), mPlayer(player), mSaving(sourceMode == 2 ? 1 : 0) {
  for (const char*& n : mNames) n = "";
  for (int32_t& id : mIds) id = -1;
  if (sourceMode == 0 || sourceMode == 2) {
    ReadCDParkList();
    // Slot ids equal their row, so a selection serves both as the index into mNames and as the
    // number in the file name.
    for (int32_t i = 0; i < PARK_SLOT_COUNT; i++) mIds[i] = i;
  } else {
    ListParkFiles();
  }
  mList = new TextMenuWrapper(mNames, mIds, PARK_SLOT_COUNT, LOADER_FONT, 1);
  mList->mPad = uint8_t(player);
  mList->mDelayedRepeat = uint8_t(sourceMode == 0 || sourceMode == 2);
}

ParkLoader::~ParkLoader() {
  Mem_Free(mListText);
  if (mFilesListed) WinSavedList_Free(&mFiles);
  delete mList;
  delete mDialog;
}

// Accepted files are packed to the front: if the second of three is rejected, the third takes row
// 1 with id 1. The ids are therefore rows of mNames, not positions in mFiles. The names point into
// mFiles, which has to stay listed while they are in use.
void ParkLoader::ListParkFiles() {
  int32_t ids[PARK_SLOT_COUNT];
  GetWinSavedList(&mFiles, ids, PARK_SLOT_COUNT);
  mFilesListed = true;
  int32_t count = 0;
  for (int32_t i = 0; i < PARK_SLOT_COUNT; i++) {
    if (ids[i] < 0 || ids[i] == NO_PARKS_ID) continue;
    const char* full = mFiles.names[i];
    // A name with a second '.' would be cut to another park's name; a long
    // one would not fit the row.
    if (full == nullptr || std::strlen(full) >= PARK_LIST_NAME_LIMIT || std::strchr(full, '.') != std::strrchr(full, '.'))
      continue;
    mNames[count] = mFiles.shown[i];
    mIds[count] = count;
    count++;
  }
  if (count == 0) {
    mNames[0] = UiTextTable[UITEXT_NO_SAVED_PARKS];
    mIds[0] = NO_PARKS_ID;
  }
}

void ParkLoader::ReadCDParkList() {
  Mem_Free(mListText);
  mListText = nullptr;
  // The old names pointed into the text just freed, so they are reset before any early return.
  for (const char*& n : mNames) n = "";
  const int32_t size = FileIO_Open(PARK_SLOT_LIST_FILE);
  if (size <= 0 || size >= FILEIO_MAX_FILE_SIZE) {
    FileIO_Close();
    return;
  }
  // One byte more than the file: the walk below ends at that terminator.
  mListText = static_cast<char*>(Mem_Alloc(uint32_t(size) + 1, 0, 1));
  FileIO_Load(mListText);
  FileIO_Sync();
  if (FileIO_LoadFailed()) {
    Mem_Free(mListText);
    mListText = nullptr;
    return;
  }
  mListText[size] = 0;
  char* p = mListText;
  // Each name runs from after a '$' to the next carriage return, which is overwritten with a
  // terminator so that mNames can point straight into the text. "$One\r\n$Two\r" gives "One" and
  // "Two"; a list with fewer names leaves the remaining rows empty.
  for (int32_t i = 0; i < PARK_SLOT_COUNT; i++) {
    while (*p && *p != '$') p++;
    if (!*p) break;
    mNames[i] = ++p;
    while (*p && *p != 13) p++;
    // At the end of the text p stays on the terminator, so the next pass stops instead of running
    // beyond the buffer.
    if (*p) *p++ = 0;
  }
}

int32_t ParkLoader::LoadLevel(const char* name) {
  ZV_ASSERT(!mSaving, "LoadLevel: Is saving?");
  if (name == nullptr) name = "";
  Debug_Printf("\tloading %s!!! ", name);
  const int32_t size = FileIO_Open(name);
  Debug_Printf("size is %d\n", size);
  if (size < 0) {
    FileIO_Close();
    return 0;
  }
  // A slot file holds one park image; a longer one would run past the buffer.
  if (mBuffer == nullptr || uint32_t(size) > PARK_IMAGE_BYTES) {
    ZV_ASSERT(0, "LoadLevel: %s does not fit the park buffer (%d bytes)", name, size);
    FileIO_Close();
    return 0;
  }
  FileIO_Load(mBuffer);
  FileIO_Sync();
  if (FileIO_LoadFailed()) return 0;
  int slot = -1;
  // The name is set only for slot files: "park3.prk" gives slot 3 and takes mNames[3].
  if (std::sscanf(name, "park%d.prk", &slot) == 1 && slot >= 0 && slot < PARK_SLOT_COUNT)
    Editor_SetParkName(mNames[slot], 1);
  return 1;
}

void ParkLoader::OpenDialog(int32_t mode) {
  mDialogMode = mode;
  const int32_t sel = mList ? mList->GetSelection() : -1;
  const char* name = sel >= 0 && sel < PARK_SLOT_COUNT ? mNames[sel] : "";
  std::snprintf(mQuestion, sizeof mQuestion, "%s?", name);
  if (mode != 2) return;
  delete mDialog;
  mDialogTexts[0] = UiTextTable[91];
  mDialogTexts[1] = mQuestion;
  mDialogTexts[2] = UiTextTable[UITEXT_YES];
  mDialogTexts[3] = UiTextTable[UITEXT_NO];
  // The title and question rows carry -1; Process deletes only on 1, the yes row.
  static const int32_t kIds[4] = {-1, -1, 1, 0};
  mDialog = new TextMenuWrapper(mDialogTexts, kIds, 4, LOADER_FONT, 0);
  mDialog->mPad = uint8_t(mPlayer);
}

// Returns 0 while the menu is still running, 1 when the action is finished and 2 when nothing was
// chosen or a load failed. In the dialog modes, choosing a park in mode 1 opens the question as
// mode 2, and answering no goes back to mode 1.
int32_t ParkLoader::Process() {
  mResult = 0;
  if (mList == nullptr) return mResult = 2;
  const bool slots = mSourceMode == 0 || mSourceMode == 2;
  if (!slots && mDialogMode == 2) {
    if (mDialog && mDialog->HandleButtons()) {
      if (mDialog->GetSelection() == 1) {
        const int32_t sel = mList->GetSelection();
        if (sel >= 0 && sel < PARK_SLOT_COUNT) ZVSTUB_DeleteCustomLevel(mNames[sel], 0);
        mResult = 1;
      } else {
        mDialogMode = 1;
      }
    }
    if (mDialog && mResult == 0) mDialog->Update();
    return mResult;
  }
  if (mList->HandleButtons()) {
    const int32_t sel = mList->GetSelection();
    const bool chosen = sel >= 0 && sel < PARK_SLOT_COUNT;
    if (!chosen) {
      mResult = 2;
    } else if (slots) {
      char file[32];
      std::snprintf(file, sizeof file, "park%d.prk", int(sel));
      if (mSaving) {
        Debug_Printf("saving %s!!!\n", file);
        if (!WriteSlotFile(file, mBuffer, mSize)) ZV_ASSERT(0, "Could not save %s", file);
        Editor_SetParkName(mNames[sel], 1);
        mResult = 1;
      } else {
        Debug_Printf("loading %s!!! ", file);
        int32_t size = ReadFolderSlot(file, mBuffer);
        if (size == -1) {
          // LoadLevel sets the park name itself, unlike the folder read below.
          mResult = LoadLevel(file) ? 1 : 2;
        } else {
          Debug_Printf("size is %d\n", size);
          mResult = size >= 0 ? 1 : 2;
          if (size >= 0) Editor_SetParkName(mNames[sel], 1);
        }
      }
    } else if (mDialogMode == 1) {
      OpenDialog(2);
    } else {
      // A park that cannot be read leaves the map and the name as they were.
      uint8_t* cells = reinterpret_cast<uint8_t*>(ParkMap.mCells);
      if (cells && ZVSTUB_LoadCustomLevel(mNames[sel], 1, 0, cells)) {
        // The park was read into the map's cells, so a separate buffer needs its own copy; memcpy
        // must not be given the same block twice.
        if (mBuffer && mBuffer != cells) std::memcpy(mBuffer, cells, PARK_IMAGE_BYTES);
        Editor_SetParkName(mNames[sel], 1);
        mResult = 1;
      } else {
        mResult = 2;
      }
    }
  }
  if (mResult == 0) mList->Update();
  return mResult;
}

void ParkLoader::Display() {
  TextMenuWrapper* menu = mDialogMode == 2 && mDialog ? mDialog : mList;
  if (menu && menu->mMenu) menu->mMenu->Draw();
}
