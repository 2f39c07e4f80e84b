// The trick table "tricks.bin": the loaded image with its seven sections,
// its checks, and the extra-anim list that tells the skater model loader
// which animations the players' tricks need.
#pragma once
#include <cstdint>

// Section numbers of the image.
enum : int32_t {
  GTRICKS_KEYS = 0,       // 20 s16: roster key-table offsets
  GTRICKS_GRINDS = 1,     // 208 s16: grind-trick script offsets
  GTRICKS_BAILS = 2,      // s16 per bail type: bail-script offsets
  GTRICKS_PLAYER1 = 3,    // 1024-byte key-table buffer
  GTRICKS_PLAYER2 = 4,    // the same for player 2
  GTRICKS_ALL = 5,        // the all-tricks list
  GTRICKS_ALTERNATE = 6,  // key table of roster skater 0 in costume 2
  GTRICKS_SECTIONS = 7,
};

constexpr int32_t GTRICKS_ROSTER_TABLES = 20;
constexpr int32_t GTRICKS_GRIND_TRICKS = 208;
constexpr int32_t GTRICKS_TABLE_WORDS = 512;
constexpr int32_t GTRICKS_MAX_IMAGE = 32767;

// Button codes of the key tables and the button ring.
enum : int16_t {
  B_UP = 1,
  B_DOWN = 2,
  B_LEFT = 3,
  B_RIGHT = 4,
  B_UPLEFT = 5,
  B_UPRIGHT = 6,
  B_DOWNLEFT = 7,
  B_DOWNRIGHT = 8,
  B_GRAB = 9,    // pad button 2
  B_FLIP = 10,   // pad button 1
  B_JUMP = 11,   // pad button 3
  B_GRIND = 12,  // pad button 0
  B_SPIN_L = 14,  // pad button 5
  B_SPIN_R = 16,  // pad button 7
};

// Key flags.
enum : uint16_t {
  KEY_WINDOW = 0x3ff,
  KEY_NO_DIAGONALS = 0x400,
  KEY_GRIND = 0x800,
  KEY_FIRST = 0x1000,
  KEY_GROUND = 0x2000,
  KEY_LIP = 0x4000,
  KEY_SPECIAL = 0x8000,
};

struct GTricksImage {
  uint8_t* mImage;  // null while not loaded
  int32_t mSize;
  uint8_t* mSections[GTRICKS_SECTIONS];
  int32_t mBailCount;  // entries of section 2 (up to the next section)
};
extern GTricksImage GTricks;

// Loads and checks "tricks.bin" unless loaded: 1 to the caller that loaded
// it (it owns the image and unloads), 0 otherwise. A file that fails its
// checks is reported and dropped (0; the skater rides on without tricks).
int32_t Physics_LoadGTricks();
void Physics_UnloadGTricks();
// Takes an image already in heap 1 (the loader's path; tests): checks it,
// and on success the table owns it. False (block freed) on a failed check.
bool GTricks_Adopt(uint8_t* block, int32_t size);
// True when the image passes every check (no reports beyond the first fault).
bool GTricks_Check(const uint8_t* image, int32_t size, const char** fault);

// Pointer to image + off when the loaded image holds len bytes there, else null.
const uint8_t* GTricks_At(int32_t off, int32_t len = 1);
// Game-memory offset of the script at image offset `id` (0 when none).
uint32_t GTricks_ScriptAddress(int32_t id);
// Image offset of a game-memory script address (-1 outside the image).
int32_t GTricks_ScriptId(uint32_t address);
// s16 at image + off (0 outside).
int16_t GTricks_Word(int32_t off);
// Image offset of a section's start, -1 while not loaded.
int32_t GTricks_SectionOffset(int32_t section);
// Script id of grind trick n / bail type t (bail types beyond section 2 take type 0).
int32_t GTricks_GrindScript(int32_t n);
int32_t GTricks_BailScript(int32_t type);
// Offset of roster skater n's key table (section 0).
int32_t GTricks_RosterTable(int32_t n);

// Extra-anim list.
constexpr int32_t EXTRA_ANIM_MAX = 300;
constexpr int32_t DEFAULT_ANIM_COUNT = 71;
extern uint16_t ExtraAnims[DEFAULT_ANIM_COUNT + 1 + EXTRA_ANIM_MAX + 1];
extern int32_t ExtraAnimCount;
void Physics_ResetExtraAnims();
void Physics_AddExtraAnim(int32_t id);
int32_t Physics_IsExtraAnim(int32_t id);
void Physics_CollectScriptAnims(const uint8_t* script);
void Physics_CollectTableAnims(const uint8_t* table);
