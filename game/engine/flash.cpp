// Screen flash and fade: stepped once a frame by the game logic, drawn as a
// semi-transparent flat quad and its draw-mode packet into a front entry.
#include "game/engine/flash.h"

#include <cstring>

#include "game/engine/db.h"
#include "pc/fixedPoly.h"
#include "pc/wingl.h"

FlashStateRecord FlashState;

namespace {

// 255 in 16.16, the brightest value of a channel.
constexpr uint32_t FULL = 0xFF0000u;

void PutU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void PutS16(uint8_t* p, int32_t v) {
  const int16_t s = static_cast<int16_t>(v);
  std::memcpy(p, &s, 2);
}

}  // namespace

// Also lifts the priority of 255 that a fade leaves behind, so flashes can start again. Colours
// and steps may stay, since nothing is drawn without a count or the fade flag.
void Flash_Reset() {
  FlashState.flashCount = 0;
  FlashState.fadeCount = 0;
  FlashState.fadeFlag = 0;
  FlashState.priority = 0;
}

// Looks at the fade alone: a running flash counts as idle, and so does a finished fade that still
// holds the screen black.
bool Flash_IsIdle() { return FlashState.fadeCount == 0; }

// An equal or higher priority replaces the running flash; a lower one is ignored. With red 128
// over 4 frames the step is 32, so red goes 128, 96, 64, 32 and the flash then ends.
void Flash_Start(int32_t red, int32_t green, int32_t blue, int32_t frames, int32_t priority, int32_t entry) {
  FlashStateRecord& f = FlashState;
  if (priority < int32_t(f.priority) || frames == 0) return;
  const uint32_t rgb[3] = {uint32_t(red) & 0xFF, uint32_t(green) & 0xFF, uint32_t(blue) & 0xFF};
  for (int k = 0; k < 3; k++) {
    f.colour[k] = rgb[k] << 16;
    f.step[k] = f.colour[k] / uint32_t(frames);
  }
  f.priority = static_cast<uint8_t>(priority);
  f.flashCount = frames;
  f.entry = entry;
}

void Flash_FadeOut(int32_t frames, int32_t entry) {
  FlashStateRecord& f = FlashState;
  f.fadeFlag = 1;
  f.priority = 255;
  f.entry = entry;
  if (frames <= 0) {
    // No frames to fade over: black at once.
    f.fadeCount = 0;
    for (uint32_t& c : f.colour) c = FULL;
    f.step[0] = 0;
    return;
  }
  f.fadeCount = frames;
  for (uint32_t& c : f.colour) c = 0;
  f.step[0] = static_cast<uint32_t>(int32_t(FULL) / frames);
}

// A fade takes precedence: while its flag is set, a flash's count stands still.
void Flash_Update() {
  FlashStateRecord& f = FlashState;
  if (f.fadeFlag) {
    if (f.fadeCount == 0) return;
    if (--f.fadeCount == 0) {
      // The step was rounded down, so the sum can fall short. Over 7 frames, 7 * 2387382 is 6
      // below full; the last frame therefore sets the exact value.
      for (uint32_t& c : f.colour) c = FULL;
    } else {
      for (uint32_t& c : f.colour) c += f.step[0];
    }
    return;
  }
  if (f.flashCount == 0) return;
  if (--f.flashCount == 0) {
    // Releases the priority, so the next flash can start whatever its rank.
    f.priority = 0;
  } else {
    for (int k = 0; k < 3; k++) f.colour[k] -= f.step[k];
  }
}

void Flash_Draw() {
  const FlashStateRecord& f = FlashState;
  if (f.flashCount == 0 && !f.fadeFlag) return;
  if (pDoubleBuffer == nullptr || pDoubleBuffer->orderingTable == nullptr) return;
  if (f.entry < 0 || f.entry >= OTLength) return;
  // Both packets come from one allocation, the quad first and the draw mode behind it, so there is
  // never one without the other.
  uint8_t* quad = static_cast<uint8_t*>(DB_AllocPrim(FLASH_PACKET_BYTES));
  if (quad == nullptr) return;
  uint8_t* mode = quad + PRIMSIZE_F4;
  std::memset(quad, 0, FLASH_PACKET_BYTES);

  // Slightly beyond the screen's edges.
  const int32_t X = int32_t((ScreenWidth * 514) >> 9);
  // A 640 x 480 screen gives 642 x 482.
  const int32_t Y = int32_t((ScreenHeight * 241) / 240);
  quad[4] = static_cast<uint8_t>(f.colour[0] >> 16);
  quad[5] = static_cast<uint8_t>(f.colour[1] >> 16);
  quad[6] = static_cast<uint8_t>(f.colour[2] >> 16);
  quad[7] = PRIM_F4 | 2;
  const int32_t corners[8] = {0, 0, X, 0, 0, Y, X, Y};
  for (int k = 0; k < 8; k++) PutS16(quad + 8 + 2 * k, corners[k]);
  const float noDepth = -1.0f;
  std::memcpy(quad + 24, &noDepth, 4);

  PutU32(mode + 4, f.fadeFlag ? FLASH_MODE_SUBTRACT : FLASH_MODE_ADD);
  std::memcpy(mode + 8, &noDepth, 4);
  PutU32(mode + 12, 0);

  OTEntry* entry = pDoubleBuffer->orderingTable + f.entry;
  FixedPoly_AddPrim(entry, quad);
  // Linked last, so the walk meets the mode before the quad.
  FixedPoly_AddPrim(entry, mode);
}
