// Controller pads: the console-style pad records every game loop reads, fed
// once a frame from the host input's pad words.
#pragma once
#include <cstdint>

constexpr int NUMPADS = 2;
constexpr int PAD_BUTTONS = 20;  // 16..19 are kept clear
constexpr int PAD_READ_BUTTONS = 16;

enum : int {
  PAD_TRIANGLE = 0,
  PAD_SQUARE = 1,
  PAD_CIRCLE = 2,
  PAD_CROSS = 3,
  PAD_L1 = 4,
  PAD_L2 = 5,
  PAD_R1 = 6,
  PAD_R2 = 7,
  PAD_LEFT = 8,
  PAD_RIGHT = 9,
  PAD_UP = 10,
  PAD_DOWN = 11,
  PAD_L3 = 12,
  PAD_R3 = 13,
  PAD_START = 14,
  PAD_SELECT = 15,
};

// Pad types.
constexpr uint32_t PAD_TYPE_DIGITAL = 0x41;
constexpr uint32_t PAD_TYPE_ANALOG = 0x73;
constexpr uint32_t PAD_TYPE_ANALOG_B = 0x53;

// Axis order in PadRecord::axes.
enum : int { PAD_AXIS_LEFT_V = 0, PAD_AXIS_LEFT_H = 1, PAD_AXIS_RIGHT_V = 2, PAD_AXIS_RIGHT_H = 3 };

struct PadButton {
  uint8_t held;             // 1 while down
  uint8_t pressed;          // set on the read where it goes down; the consumer clears it
  uint32_t heldCount;       // consecutive reads down, 1 on the first
  uint32_t releasedCount;   // consecutive reads up
  uint32_t readsSincePress; // 0 on the read of a press
};
static_assert(sizeof(PadButton) == 16);

struct PadRecord {
  PadButton buttons[PAD_BUTTONS];
  int8_t axes[4];  // -127..127
  uint32_t type;
  // Which button record performs each of the four actions; set from the
  // player's button map.
  PadButton* actions[4];
};

extern PadRecord PadRecords[NUMPADS];
// Raw stick bytes per pad (right H, right V, left H, left V); nothing fills them.
extern uint8_t PadRawSticks[NUMPADS][4];

void Pad_Init();
void Pad_Reset(int32_t pad);
void Pad_ResetAll();
void Pad_ClearButtons(PadRecord* pad);
void Pad_ClearPressed(PadRecord* pad);
void Pad_UpdateButton(PadButton* button, int32_t down);
// Reads the host input and updates both records. Returns 0.
int32_t Pad_ReadAll();
// Updates both records from pad words (pad 0 low half, pad 1 high half);
// the second step of Pad_ReadAll.
void Pad_UpdateFromWords(uint32_t words);
// Test seam: sees and may change the host's pad words before each read (so
// a test can play the second pad, which no host input feeds).
void Pad_SetWordsHook(uint32_t (*hook)(uint32_t words));
// The level-flip mirror (Left/Right and L1/R1 of both pads), one player only.
void Pad_SaveButtonState();
void Pad_RestoreButtonState();
int32_t Pad_AnyPressed();
int32_t Pad_ScaleAxis(int32_t raw, int32_t minimum, int32_t maximum, int32_t centre);
void Pad_Vibrate(int32_t pad, int32_t strength, int32_t on, int32_t frames);
int32_t Pad_HasVibration();
void Pad_Stub(int32_t a = 0, int32_t b = 0);
