// Timed on-screen messages, each driven by a step program that animates
// scale, colour and position frame by frame, and the immediate text of the
// message layer, all drawn with the one mess font.
#pragma once
#include <cstdint>

#include "game/frontend/font.h"

// One step of a message program; programs are runs of consecutive steps
// stored by their callers.
struct MessStep {
  uint16_t duration;      // frames; must not be 0
  uint8_t unused2;
  uint8_t justify;        // 0 centre, 1 left, 2 right
  uint16_t scaleStart;    // mess units: 256 is the font scale 4096
  uint16_t scaleEnd;
  uint8_t colourStart[3];
  uint8_t colourEnd[3];
  uint16_t layerStart;    // not used for drawing
  uint16_t layerEnd;
  int16_t xStart, yStart;  // offsets from the message's base position
  int16_t xEnd, yEnd;
  uint8_t blink;          // period in frames; 0 = steady
  uint8_t unused27;
  uint16_t colourCycle;
  int8_t next;            // 0 delete, 127 stay on the last frame, n: n steps on
  uint8_t unused31;
};
static_assert(sizeof(MessStep) == 32);

constexpr int8_t MESS_NEXT_DELETE = 0;
constexpr int8_t MESS_NEXT_STAY = 127;
// Stacked messages lie this far apart.
constexpr int32_t MESS_STACK_SPACING = 32;

// Goal, gap, item, collect and steal notices: grows in at the centre of the
// screen, holds, blinks and fades out.
extern const MessStep MESS_STYLE_GOAL[];

struct MessRecord {
  const char* text;  // not copied; also the message's identity
  uint16_t frame;    // frame within the current step
  uint16_t total;    // frames since the message started
  int16_t x, y;      // base position
  uint8_t stacked;
  const MessStep* step;
  MessRecord* next;
  MessRecord* previous;
};

// A new message at the head of the list, at step 0 of its program.
MessRecord* Mess_Add(const char* text, const MessStep* program, int32_t stacked, int32_t x, int32_t y);
MessRecord* Mess_NewRecord();
void Mess_DeleteRecord(MessRecord* record);
void Mess_DeleteById(const char* text);
void Mess_DeleteAll();
int32_t Mess_IsInList(const MessRecord* record);
// Accepts 0 or 1 and keeps it; no drawing depends on it.
void Mess_SetSortMode(int32_t value);
void Mess_Update();
void Mess_Draw();

// The message font: a copy of a loaded font whose slot the module keeps.
extern Font MessFont;
// The scale of the step drawn last, in mess units.
extern uint16_t MessStepScale;
// `spacing` is the font's spacing (so is `extra`, the two words after the
// colour bytes); the fourth word is not read.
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
void Mess_DrawStringAlias(int32_t x, int32_t y, const char* text, int32_t layer);
int32_t Mess_GetStringWidth(const char* text);
