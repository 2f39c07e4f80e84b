/*
 * Turns the input layer's pad words and raw stick bytes into signed axes and per-button press,
 * hold and release state in PadRecords. Pad_ReadAll drives it: it polls the input, passes the
 * words through an optional hook and hands them to Pad_UpdateFromWords, where the low half is pad
 * 0 and the high half pad 1. Axes are scaled before buttons because the left stick also presses
 * the directions. A press stays latched across readings until Pad_ClearPressed or a reset clears
 * it.
 */
#include "game/engine/pad.h"

#include <cstring>

#include "game/skater/career.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "pc/pcinput.h"

PadRecord PadRecords[NUMPADS];
uint8_t PadRawSticks[NUMPADS][4];

namespace {

bool g_initialised = false;

// Pad-word bit of button records 0..15 (direction records also follow the stick).
constexpr uint16_t kButtonBits[PAD_READ_BUTTONS] = {
    0x0010, 0x0080, 0x0020, 0x0040, 0x0004, 0x0001, 0x0008, 0x0002,
    0x8000, 0x2000, 0x1000, 0x4000, 0x0200, 0x0400, 0x0800, 0x0100,
};
// Compared with scaled axis values, not raw bytes: with the range below, a raw value of 65 or
// less, or 191 or more, presses a direction.
constexpr int32_t kStickThreshold = 41;
constexpr int32_t kStickMin = 0, kStickMax = 255, kStickCentre = 128;

void SwapButtons(PadRecord& p, int a, int b) {
  const PadButton t = p.buttons[a];
  p.buttons[a] = p.buttons[b];
  p.buttons[b] = t;
}

// Swaps whole records, so counters and latches move with the button; the axes are not mirrored. A
// second call undoes the first, which is how saving and restoring work, provided LevelFlipFlag and
// PlayerCount do not change in between.
void Mirror() {
  if (!LevelFlipFlag || PlayerCount != 1) return;
  for (PadRecord& p : PadRecords) {
    SwapButtons(p, PAD_LEFT, PAD_RIGHT);
    SwapButtons(p, PAD_L1, PAD_R1);
  }
}

void UpdatePad(PadRecord& p, uint16_t word) {
  for (int i = 0; i < PAD_READ_BUTTONS; ++i) {
    bool down = (word & kButtonBits[i]) != 0;
    switch (i) {
      case PAD_LEFT: down = down || p.axes[PAD_AXIS_LEFT_H] <= -kStickThreshold; break;
      case PAD_RIGHT: down = down || p.axes[PAD_AXIS_LEFT_H] >= kStickThreshold; break;
      case PAD_UP: down = down || p.axes[PAD_AXIS_LEFT_V] <= -kStickThreshold; break;
      case PAD_DOWN: down = down || p.axes[PAD_AXIS_LEFT_V] >= kStickThreshold; break;
      default: break;
    }
    Pad_UpdateButton(&p.buttons[i], down ? 1 : 0);
  }
}

}  // namespace

void Pad_Init() {
  ZV_ASSERT(!g_initialised, "Control system already initialised");
  Pad_ResetAll();
  Main_EmptyHookA();
  g_initialised = true;
}

// Clears buttons and axes but keeps the pad type; an out-of-range pad is ignored.
void Pad_Reset(int32_t pad) {
  if (pad < 0 || pad >= NUMPADS) return;
  Pad_ClearButtons(&PadRecords[pad]);
  std::memset(PadRecords[pad].axes, 0, sizeof PadRecords[pad].axes);
}

void Pad_ResetAll() {
  for (int32_t i = 0; i < NUMPADS; ++i) Pad_Reset(i);
}

void Pad_ClearButtons(PadRecord* pad) {
  if (!pad) return;
  for (PadButton& b : pad->buttons) b = PadButton{};
}

// The held state stays, so a button still down does not count as a new press until it has been
// released.
void Pad_ClearPressed(PadRecord* pad) {
  if (!pad) return;
  for (PadButton& b : pad->buttons) b.pressed = 0;
}

// Call once per reading, as the counters count calls. From a cleared record, down, down, up gives
// readsSincePress 0, 1, 2, heldCount 1, 2, 0 and releasedCount 0, 0, 1.
void Pad_UpdateButton(PadButton* b, int32_t down) {
  // Must look at held before the code below updates it, or a new press could not be told from a
  // continued one.
  if (!b->held && down) {
    b->pressed = 1;
    b->readsSincePress = 0;
  } else {
    b->readsSincePress += 1;
  }
  if (down) {
    Main_EmptyHookA();
    b->held = 1;
    b->releasedCount = 0;
    b->heldCount += 1;
  } else {
    b->held = 0;
    b->heldCount = 0;
    b->releasedCount += 1;
  }
}

void Pad_UpdateFromWords(uint32_t words) {
  for (int i = 0; i < NUMPADS; ++i) {
    PadRecord& p = PadRecords[i];
    if (p.type == PAD_TYPE_ANALOG || p.type == PAD_TYPE_ANALOG_B) {
      const uint8_t* raw = PadRawSticks[i];
      p.axes[PAD_AXIS_LEFT_V] = static_cast<int8_t>(Pad_ScaleAxis(raw[3], kStickMin, kStickMax, kStickCentre));
      p.axes[PAD_AXIS_LEFT_H] = static_cast<int8_t>(Pad_ScaleAxis(raw[2], kStickMin, kStickMax, kStickCentre));
      p.axes[PAD_AXIS_RIGHT_V] = static_cast<int8_t>(Pad_ScaleAxis(raw[1], kStickMin, kStickMax, kStickCentre));
      p.axes[PAD_AXIS_RIGHT_H] = static_cast<int8_t>(Pad_ScaleAxis(raw[0], kStickMin, kStickMax, kStickCentre));
    } else {
      // Without this, old axis values would keep pressing directions after a change to a pad type
      // without sticks.
      std::memset(p.axes, 0, sizeof p.axes);
    }
  }
  UpdatePad(PadRecords[0], static_cast<uint16_t>(words & 0xFFFF));
  UpdatePad(PadRecords[1], static_cast<uint16_t>(words >> 16));
}

namespace {
uint32_t (*PadWordsHook)(uint32_t words) = nullptr;
}  // namespace

void Pad_SetWordsHook(uint32_t (*hook)(uint32_t words)) { PadWordsHook = hook; }

int32_t Pad_ReadAll() {
  Input_Update();
  const uint32_t words = Input_GetPadWords();
  Pad_UpdateFromWords(PadWordsHook ? PadWordsHook(words) : words);
  return 0;
}

void Pad_SaveButtonState() { Mirror(); }
void Pad_RestoreButtonState() { Mirror(); }

// Tests buttons up to PAD_DOWN and PAD_START, and reads the latch, so it repeats 1 until the
// presses are cleared.
int32_t Pad_AnyPressed() {
  for (const PadRecord& p : PadRecords) {
    for (int i = 0; i <= PAD_DOWN; ++i)
      if (p.buttons[i].pressed) return 1;
    if (p.buttons[PAD_START].pressed) return 1;
  }
  return 0;
}

// Maps to -127..127 with a dead zone of 32 either side of the centre; 4064 is 32 * 127, which
// makes the output start near 0 at its edge. For 0, 255 and 128, raw 96 to 160 gives 0, 161 gives
// 127 / 95 = 1, and 255 gives 12065 / 95 = 127.
int32_t Pad_ScaleAxis(int32_t raw, int32_t minimum, int32_t maximum, int32_t centre) {
  if (raw < minimum) return -127;
  if (raw > maximum) return 127;
  // Past the dead zone the span beyond it is at least 1, so neither divisor is 0.
  if (raw < centre - 32) return ((raw - centre) * 127 + 4064) / ((centre - minimum) - 32);
  if (raw > centre + 32) return ((raw - centre) * 127 - 4064) / ((maximum - centre) - 32);
  return 0;
}

void Pad_Vibrate(int32_t, int32_t, int32_t, int32_t) {}
int32_t Pad_HasVibration() { return 0; }
void Pad_Stub(int32_t, int32_t) {}
