// Park slot files loaded through the game's file access and named from the
// slot list.
#include <string>
#include <vector>

#include "game/editor/EditorGlobal.h"
#include "game/editor/ParkLoader.h"
#include "pc/files/card.h"
#include "tests/fileio/fileio_fixture.h"

namespace {

class ParkSlots : public FileIOFixture {
 protected:
  std::vector<uint8_t> buffer = std::vector<uint8_t>(PARK_IMAGE_BYTES + 16, 0xEE);

  void SetUp() override {
    FileIOFixture::SetUp();
    Editor_SetParkName("before", 0);
    ParkNameState = 7;
  }
  void TearDown() override {
    Editor_SetParkName(nullptr, 1);
    FileIOFixture::TearDown();
  }
  void WriteSlot(int slot, size_t size, char fill) {
    WriteData("park" + std::to_string(slot) + ".prk", std::string(size, fill));
  }
  int32_t Load(const char* name, int32_t source = 0) {
    ParkLoader* loader = new ParkLoader(source, buffer.data(), 0, 0);
    const int32_t r = loader->LoadLevel(name);
    delete loader;
    return r;
  }
};

TEST_F(ParkSlots, LoadsTheSlotFileAndNamesTheParkAfterItsListName) {
  WriteData("CDParks.txt", "Parks on the disc\r\n$Warehouse\r\n junk $Rooftops\r\n$Last one");
  WriteSlot(1, 300, 'p');
  EXPECT_EQ(Load("park1.prk"), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), 300), std::string(300, 'p'));
  EXPECT_EQ(buffer[300], 0xEE);
  EXPECT_STREQ(ParkName, "Rooftops");
  EXPECT_EQ(ParkNameIsDefault, 0);
  EXPECT_EQ(ParkNameState, 0);
  EXPECT_TRUE(Saw("\tloading park1.prk!!! "));
  EXPECT_TRUE(Saw("size is 300\n"));
  EXPECT_FALSE(Saw("Is saving?"));

  WriteSlot(0, 10, 'a');
  EXPECT_EQ(Load("park0.prk"), 1);
  EXPECT_STREQ(ParkName, "Warehouse");
  // The file is found whatever the case; the slot number is read back from
  // the lower-case form only.
  EXPECT_EQ(Load("PARK1.PRK"), 1);
  EXPECT_EQ(buffer[0], 'p');
  EXPECT_STREQ(ParkName, "Warehouse");
  WriteSlot(2, 10, 'b');
  EXPECT_EQ(Load("park2.prk"), 1);
  EXPECT_STREQ(ParkName, "Last one");  // ended by the end of the text
  WriteSlot(3, 10, 'c');
  EXPECT_EQ(Load("park3.prk"), 1);
  EXPECT_STREQ(ParkName, "");  // a slot the list does not name
}

TEST_F(ParkSlots, SlotListHoldsFiftyNamesAtMost) {
  std::string list;
  for (int i = 0; i < 55; i++) list += "$n" + std::to_string(i) + "\r";
  WriteData("CDParks.txt", list);
  ParkLoader* loader = new ParkLoader(0, buffer.data(), 0, 0);
  EXPECT_STREQ(loader->mNames[0], "n0");
  EXPECT_STREQ(loader->mNames[PARK_SLOT_COUNT - 1], "n49");
  delete loader;
  // Other sources read no list: they list the park files (none here).
  ClearLines();
  loader = new ParkLoader(4, buffer.data(), 0, 0);
  EXPECT_STREQ(loader->mNames[0], "No Saved Parks");
  EXPECT_EQ(loader->mListText, nullptr);
  delete loader;
}

TEST_F(ParkSlots, MissingTooBigAndSavingLoaders) {
  WriteData("CDParks.txt", "$Only\r");
  // Not found: 0, buffer and name as they were.
  EXPECT_EQ(Load("park0.prk"), 0);
  EXPECT_EQ(buffer[0], 0xEE);
  EXPECT_STREQ(ParkName, "before");
  EXPECT_EQ(ParkNameState, 7);

  // Exactly the buffer loads; one byte more would run past it.
  WriteSlot(0, PARK_IMAGE_BYTES, 'x');
  EXPECT_EQ(Load("park0.prk"), 1);
  EXPECT_EQ(buffer[PARK_IMAGE_BYTES - 1], 'x');
  EXPECT_EQ(buffer[PARK_IMAGE_BYTES], 0xEE);
  std::fill(buffer.begin(), buffer.end(), 0xEE);
  Editor_SetParkName("before", 0);
  WriteSlot(0, PARK_IMAGE_BYTES + 1, 'y');
  EXPECT_EQ(Load("park0.prk"), 0);
  EXPECT_TRUE(Saw("does not fit the park buffer"));
  EXPECT_EQ(buffer[0], 0xEE);
  EXPECT_STREQ(ParkName, "before");
  EXPECT_EQ(FileIO_GetLoadState(), FILEIO_IDLE);
  EXPECT_EQ(OpenHandles(), 0);

  // A name that is no slot file loads without renaming the park.
  WriteData("mine.prk", "zz");
  EXPECT_EQ(Load("mine.prk"), 1);
  EXPECT_EQ(buffer[0], 'z');
  EXPECT_STREQ(ParkName, "before");

  // A saving loader reports the load and goes on.
  WriteSlot(0, 4, 's');
  EXPECT_EQ(Load("park0.prk", 2), 1);
  EXPECT_TRUE(Saw("LoadLevel: Is saving?"));
  EXPECT_STREQ(ParkName, "Only");
}

TEST_F(ParkSlots, CardLoadFromTheSlotListGoesThroughTheLoader) {
  WriteData("CDParks.txt", "$Harbour\r$Yard\r");
  WriteSlot(1, 64, 'h');
  EXPECT_TRUE(ZVSTUB_LoadCustomLevel("park1.prk", 0, 0, buffer.data()));
  EXPECT_EQ(buffer[63], 'h');
  EXPECT_EQ(buffer[64], 0xEE);
  EXPECT_STREQ(ParkName, "Yard");
  EXPECT_FALSE(ZVSTUB_LoadCustomLevel("park9.prk", 0, 0, buffer.data()));
  EXPECT_EQ(OpenHandles(), 0);
}

}  // namespace

#include <fstream>
#include <iterator>

#include "game/editor/LevelGen.h"
#include "game/engine/pad.h"
#include "game/frontend/commonfe.h"

namespace {

// The chooser driven through its menus: the park files of the program
// folder, the delete list with its confirmation, and the slot list.
class ParkChooser : public ParkSlots {
 protected:
  std::string image;
  void SetUp() override {
    ParkSlots::SetUp();
    Editor_AllocParkMap();
    LevelGen_ResetParkMap(1);
    ParkMap.mState = 2;
    uint8_t* b = nullptr;
    const int32_t n = LevelGen_WriteParkSave(&b);
    image.assign(reinterpret_cast<char*>(b), size_t(n));
    Mem_Free(b);
    image[100] = 'M';  // a cell byte to tell the parks apart by
  }
  void TearDown() override {
    Editor_FreeParkMap();
    ParkSlots::TearDown();
  }
  static void Confirm(ParkLoader* l, int32_t down = 0) {
    TextMenuWrapper* m = l->mDialogMode == 2 ? l->mDialog : l->mList;
    for (int32_t i = 0; i < down; i++) m->mMenu->MoveHighlight(3);
    m->mMenu->UpdateItems();
    PadRecords[0].buttons[PAD_CROSS].pressed = 1;
  }
  std::string Read(const std::string& rel) const {
    std::ifstream f(root + "/" + rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
};

TEST_F(ParkChooser, AnEmptyFolderOffersNoSavedParksWhichCancels) {
  ParkLoader* l = new ParkLoader(1, buffer.data(), 0, 0);
  EXPECT_STREQ(l->mNames[0], "No Saved Parks");
  EXPECT_EQ(l->mIds[0], 1000);
  EXPECT_EQ(l->Process(), 0);
  Confirm(l);
  EXPECT_EQ(l->Process(), 2);
  delete l;
}

TEST_F(ParkChooser, ParkFilesListLoadAndRefuse) {
  Write("alpha.PRK", image);
  Write("beta.PRK", image);
  Write("gamma.PRK", "not a park");
  Write("my.park.PRK", image);                            // would read as "my"
  Write(std::string(27, 'l') + ".PRK", image);           // 31 characters
  ParkLoader* l = new ParkLoader(1, buffer.data(), 0, 0);
  EXPECT_STREQ(l->mNames[0], "alpha");
  EXPECT_STREQ(l->mNames[1], "beta");
  EXPECT_STREQ(l->mNames[2], "gamma");
  EXPECT_EQ(l->mIds[2], 2);
  EXPECT_EQ(l->mIds[3], -1);
  // Row 1 loads into the cell memory and the buffer, and names the park.
  Confirm(l, 1);
  EXPECT_EQ(l->Process(), 1);
  EXPECT_EQ(buffer[100], 'M');
  EXPECT_EQ(reinterpret_cast<uint8_t*>(ParkMap.mCells)[100], 'M');
  EXPECT_STREQ(ParkName, "beta");
  delete l;
  // A file that is no park: cancelled, map and name as they were.
  Editor_SetParkName("kept", 0);
  reinterpret_cast<uint8_t*>(ParkMap.mCells)[100] = 'K';
  l = new ParkLoader(1, buffer.data(), 0, 0);
  Confirm(l, 2);
  EXPECT_EQ(l->Process(), 2);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(ParkMap.mCells)[100], 'K');
  EXPECT_STREQ(ParkName, "kept");
  delete l;
  // The loader's buffer may be the cell memory itself.
  l = new ParkLoader(1, reinterpret_cast<uint8_t*>(ParkMap.mCells), 0, 0);
  Confirm(l);
  EXPECT_EQ(l->Process(), 1);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(ParkMap.mCells)[100], 'M');
  delete l;
}

TEST_F(ParkChooser, DeleteListAsksFirst) {
  Write("alpha.PRK", image);
  Write("beta.PRK", image);
  ParkLoader* l = new ParkLoader(1, buffer.data(), 0, 0);
  l->OpenDialog(1);
  Confirm(l, 1);
  EXPECT_EQ(l->Process(), 0);
  ASSERT_EQ(l->mDialogMode, 2);
  EXPECT_STREQ(l->mQuestion, "beta?");
  EXPECT_STREQ(l->mDialogTexts[0], "Delete");
  // "no": back to the delete list, nothing removed.
  Confirm(l, 1);
  EXPECT_EQ(l->Process(), 0);
  EXPECT_EQ(l->mDialogMode, 1);
  EXPECT_TRUE(Exists("beta.PRK"));
  // Again, "yes": done and the file goes.
  Confirm(l);
  EXPECT_EQ(l->Process(), 0);
  ASSERT_EQ(l->mDialogMode, 2);
  Confirm(l);
  EXPECT_EQ(l->Process(), 1);
  delete l;
  Card_FinishPending();
  EXPECT_FALSE(Exists("beta.PRK"));
  EXPECT_TRUE(Exists("alpha.PRK"));
}

TEST_F(ParkChooser, SlotListSavesBesideTheOldAndLoadsItBack) {
  WriteData("CDParks.txt", "$Harbour\r$Yard\r");
  Write("park1.prk", "old slot");
  std::vector<uint8_t> out(image.begin(), image.end());
  ParkLoader* l = new ParkLoader(2, out.data(), uint32_t(out.size()), 0);
  Confirm(l, 1);
  EXPECT_EQ(l->Process(), 1);
  delete l;
  EXPECT_EQ(Read("park1.prk"), image);
  EXPECT_FALSE(Exists("park1.prk~"));
  EXPECT_STREQ(ParkName, "Yard");
  // Read back from the program folder, not from an older copy in the data.
  WriteData("park1.prk", "older copy");
  Editor_SetParkName("other", 0);
  l = new ParkLoader(0, buffer.data(), 0, 0);
  Confirm(l, 1);
  EXPECT_EQ(l->Process(), 1);
  delete l;
  EXPECT_EQ(Text(buffer.data(), int32_t(image.size())), image);
  EXPECT_STREQ(ParkName, "Yard");
  // A blank choice cancels.
  l = new ParkLoader(0, buffer.data(), 0, 0);
  PadRecords[0].buttons[PAD_TRIANGLE].pressed = 1;
  EXPECT_EQ(l->Process(), 2);
  delete l;
}

}  // namespace
