// The screen flash: one coloured rectangle over the whole screen, either an
// additive colour that fades away (a flash, by priority) or a subtractive
// grey that grows to black and holds there (a fade).
#pragma once
#include <cstdint>

struct FlashStateRecord {
  int32_t flashCount;  // frames the flash still runs
  int32_t fadeCount;   // frames the fade still runs
  int32_t fadeFlag;    // set from the fade's start until Flash_Reset
  uint8_t priority;    // of the current flash; 255 for a fade
  uint32_t colour[3];  // 16.16, 0 .. 0xFF0000
  uint32_t step[3];    // per frame; a fade uses step[0] for all three
  int32_t entry;       // ordering-table entry that receives the rectangle
};
extern FlashStateRecord FlashState;

constexpr uint32_t FLASH_PACKET_BYTES = 44;
constexpr uint32_t FLASH_MODE_ADD = 0xE1000620u;
constexpr uint32_t FLASH_MODE_SUBTRACT = 0xE1000640u;

void Flash_Reset();
bool Flash_IsIdle();
void Flash_Start(int32_t red, int32_t green, int32_t blue, int32_t frames, int32_t priority, int32_t entry);
// frames 0 (or less) is a fade that is complete at once.
void Flash_FadeOut(int32_t frames, int32_t entry);
void Flash_Update();
void Flash_Draw();
