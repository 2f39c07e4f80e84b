// Timed on-screen messages and the immediate text of the message layer, all
// drawn with the one message font. Until the message programs exist every
// message shows its text centred for a fixed time, whatever its program.
#pragma once
#include <cstdint>

#include "game/frontend/font.h"

// One step of a message program (the programs are stored by their callers).
struct MessStep;

struct MessRecord {
  const char* text;  // not copied; also the message's identity
  uint16_t frame;    // frames shown so far
  uint16_t total;
  int16_t x, y;
  uint8_t stacked;
  const MessStep* step;
  MessRecord* next;
  MessRecord* previous;
};

// Frames a message stays on screen.
constexpr int32_t MESS_SHOW_FRAMES = 60;

// A new message at the head of the list; (x, y) offsets it from the screen
// centre. Returns the record.
MessRecord* Mess_Add(const char* text, const MessStep* program, int32_t stacked, int32_t x, int32_t y);
void Mess_DeleteById(const char* text);
void Mess_DeleteAll();
int32_t Mess_IsInList(const MessRecord* record);
void Mess_Update();
void Mess_Draw();

// The message font: a copy of a loaded font whose slot the module keeps.
extern Font MessFont;
// The message font's spacing is `spacing`; the further words are not read.
void Mess_SetFont(const char* name, int32_t spacing, int32_t extra, int32_t unused);
void Mess_FreeFont();
void Mess_SetCurrentFont(const char* name);
void Mess_SetColour(int32_t r, int32_t g, int32_t b);
// 256 is the font scale 4096.
void Mess_SetScale(int32_t scale);
int32_t Mess_GetScale();
// 0 centred, 1 left-aligned, 2 right-aligned at x; other values are ignored.
void Mess_SetJustify(int32_t justify);
void Mess_DrawString(int32_t x, int32_t y, const char* text, int32_t layer);
int32_t Mess_GetStringWidth(const char* text);
