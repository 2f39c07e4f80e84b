// The handheld side of the menus: the table that maps the console prompt
// bitmaps to the handheld ones and their pad masks.
#pragma once
#include <cstdint>

struct PromptBitmapRow {
  uint32_t mask;             // pad mask a tap on the prompt injects
  const char* consoleName;   // "xxxx": no console bitmap; null closes the table
  const char* handheldName;
};
extern const PromptBitmapRow PromptBitmapTable[];

// The handheld bitmap of the last row whose console name matches (case
// ignored), else the name itself.
const char* MenuPc_MapPromptBitmap(const char* name);
// The first row whose handheld name matches (case ignored), or null.
const PromptBitmapRow* MenuPc_FindPromptRow(const char* handheldName);
// Prompt captions start empty on the handheld: "" whatever the text.
const char* MenuPc_EmptyText(const char* text);
