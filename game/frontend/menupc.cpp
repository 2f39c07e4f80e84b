#include "game/frontend/menupc.h"

#include "pc/files/pcfile.h"

const PromptBitmapRow PromptBitmapTable[] = {
    {0x40, "q7prmpt1.bmp", "QevAccept.bmp"},
    {0x10, "q7prmpt2.bmp", "QevBack.bmp"},
    {0x20, "q7prmpt0.bmp", "Pad6Key.bmp"},
    {0x80, "q7prmpt3.bmp", "Pad4Key.bmp"},
    {0xA000, "q7prmpt4", "QevselectA.bmp"},
    {0x5000, "q7prmpt5", "QevselectB.bmp"},
    {0x20, "xxxx", "QevSetTrucks.bmp"},
    {0x20, "xxxx", "QevSetDecks.bmp"},
    {0x80, "xxxx", "QevView.bmp"},
    {0x20, "xxxx", "QevPiece.bmp"},
    {0x40, "xxxx", "QevPlace.bmp"},
    {0x10, "xxxx", "QevErase.bmp"},
    {0x20, "xxxx", "QevGoals.bmp"},
    {0x40, "xxxx", "QevEnter.bmp"},
    {0x40, "xxxx", "QevPlay.bmp"},
    {0, "xxxx", "QevMenu.bmp"},
    {0, "xxxx", "QevNext.bmp"},
    {0, "xxxx", "QevLoad.bmp"},
    {0x5000, "xxxx", "QevSponsor.bmp"},
    {0xA0, "xxxx", "QevRotate.bmp"},
    {0xA000, "xxxx", "Qevchange.bmp"},
    {0, nullptr, nullptr},
};

const char* MenuPc_MapPromptBitmap(const char* name) {
  if (!name) return name;
  const char* mapped = name;
  for (const PromptBitmapRow* row = PromptBitmapTable; row->consoleName; ++row)
    if (StrCmpNoCase(row->consoleName, name) == 0) mapped = row->handheldName;
  return mapped;
}

const PromptBitmapRow* MenuPc_FindPromptRow(const char* handheldName) {
  if (!handheldName) return nullptr;
  for (const PromptBitmapRow* row = PromptBitmapTable; row->consoleName; ++row)
    if (StrCmpNoCase(row->handheldName, handheldName) == 0) return row;
  return nullptr;
}

const char* MenuPc_EmptyText(const char*) { return ""; }
