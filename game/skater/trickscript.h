// Trick scripts: the byte code of the trick table that drives every trick,
// grind, lip trick, manual and bail, its interpreter and its skipper.
#pragma once
#include <cstdint>

class CVesk;

enum : uint8_t {
  TRICK_ANIM = 1,
  TRICK_PLAYANIM = 2,
  TRICK_REVERSEANIM = 3,
  TRICK_END = 7,
  TRICK_STEPFRAME = 9,
  TRICK_POINTS = 10,
  TRICK_NAME = 11,
  TRICK_ADDTRICK = 12,
  TRICK_WAITFRAME = 13,
  TRICK_FREEZE = 14,
  TRICK_SETVEL = 15,
  TRICK_HOLDFRAME = 16,
  TRICK_HOLDTWEAK = 17,
  TRICK_IFHELD = 18,
  TRICK_ANIMHOLD = 19,
  TRICK_ANIMONCE = 20,
  TRICK_GOTO = 21,
  TRICK_WAIT = 22,
  TRICK_BALANCETWEAK = 23,
  TRICK_PINGPONG = 24,
  TRICK_DROPSCRIPT = 25,
  TRICK_WAITRAIL = 26,
  TRICK_RAILFLIP = 27,
  TRICK_ANIMBOUNCE = 28,
  TRICK_ANIMRATE = 29,
  TRICK_BAIL = 30,
  TRICK_LIPTRACE = 31,
  TRICK_RELEASE = 32,
  TRICK_TURN = 33,
  TRICK_MIRROR = 34,
  TRICK_MANUALTRICK = 35,
  TRICK_IFGRIND0 = 36,
  TRICK_IFGRIND1 = 37,
  TRICK_IFGRIND2 = 38,
  TRICK_IFGRIND3 = 39,
  TRICK_IFGRIND4 = 40,
  TRICK_GRINDSOUNDALT = 41,
  TRICK_TAKEOFFSCRIPT = 42,
  TRICK_ROTATE = 43,
  TRICK_WAITROTATE = 44,
  TRICK_GRINDGRACE = 45,
  TRICK_BAILSLIDE = 46,
  TRICK_IFAIR = 47,
  TRICK_BLOOD = 48,
  TRICK_GETUP = 49,
  TRICK_PARTSOFF = 50,
  TRICK_PARTSON = 51,
  TRICK_IFGRIND7 = 52,
  TRICK_MIRRORNEXT = 53,
  TRICK_SOUND = 54,
  TRICK_SOUNDVOL = 55,
  TRICK_SOUNDVOLPITCH = 56,
  TRICK_RANDOMGOTO = 57,
  TRICK_IFSWITCH = 58,
  TRICK_LOCKSPIN = 59,
  TRICK_UNLOCKSPIN = 60,
  TRICK_GOSUB = 61,
  TRICK_RETURN = 62,
  TRICK_GRINDBAIL = 63,
  TRICK_LANDBAIL = 64,
  TRICK_IFGRIND5 = 65,
  TRICK_SHIFT = 66,
  TRICK_IFMIRRORED = 67,
  TRICK_GRAVITY = 68,
  TRICK_VIBRATE = 69,
  TRICK_DUST = 70,
  TRICK_IFFAST = 71,
  TRICK_IFFRAME = 72,
  TRICK_LIPSTART = 73,
  TRICK_LIPEND = 74,
  TRICK_IFBACKWARDS = 75,
  TRICK_IFSTATE = 76,
  TRICK_TURNAROUNDNEXT = 77,
  TRICK_IFNOLLIE = 78,
  TRICK_LIPSND = 79,
  TRICK_DBNAME = 80,
  TRICK_COST = 81,
  TRICK_MANUAL = 82,
  TRICK_IFGROUNDARG = 83,
  TRICK_MANUALFRICTION = 84,
  TRICK_SETNOLLIE = 85,
  TRICK_RIDE = 86,
  TRICK_MARKFLIP = 87,
  TRICK_FLAGS = 88,
  TRICK_SETBYTE = 89,
};

// Commands one run carries out before it is cut (a script looping without a
// command that ends the run).
constexpr int32_t TRICKSCRIPT_RUN_LIMIT = 1000;

// Runs the skater's script until a command ends the frame's run.
void TrickScript_Run(CVesk* skater);

// Loads the trick table and builds the trick database and the players' key
// tables for the level.
void TrickScript_LoadTable();
// Address of the command after the one at p (reports an undefined opcode and
// returns p + 1).
const uint8_t* TrickScript_SkipCommand(const uint8_t* p);
// Length of the command at p when it lies wholly before end: 1 for an
// undefined opcode, 0 when it runs past end. No reports.
int32_t TrickScript_CommandLength(const uint8_t* p, const uint8_t* end);
// True for a defined opcode.
bool TrickScript_IsDefined(uint8_t op);
// Position of an offset operand inside a command of this opcode (bytes
// after the opcode), -1 for commands without one; RANDOMGOTO's are counted.
int32_t TrickScript_OffsetOperand(uint8_t op);
int16_t TrickScript_ClampFrame(CVesk* skater, int32_t v);

int16_t Script_ReadShort(const uint8_t** p);
int32_t Script_ReadLong(const uint8_t** p);
uint8_t Script_ReadByte(const uint8_t** p);
