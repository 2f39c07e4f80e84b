// The trigger file: the level's graph of typed nodes, its command points and
// the per-frame trigger protocol, the level parse with pulses, signals and
// kills, the command interpreter, and the restart points with the AUTOEXEC
// lists.
//
// The file stays one heap block used in place. Nodes and lists are named by
// their byte offset in that block; every read goes through one checked
// accessor bounded by the node's extent (its start up to the next node's), so
// no address is ever made from a value read from the file.
#pragma once
#include <cstdint>

#include "game/engine/vector.h"

class CVesk;
class CBody;

constexpr uint16_t TRIG_NO_NODE = 0xFFFF;
constexpr uint16_t TRIG_END_WORD = 0xFFFF;
constexpr uint16_t TRIG_VERSION = 2;
constexpr uint32_t TRIG_HEADER_SIZE = 12;
constexpr int32_t TRIG_LEVEL_NAME_SIZE = 32;

// Node types.
enum : uint16_t {
  NODE_OBJECT = 1,
  NODE_PULSE = 2,
  NODE_MARKER = 3,
  NODE_AUTOEXEC = 4,
  NODE_PICKUP = 5,
  NODE_COMMANDPOINT = 6,
  NODE_SEED = 7,
  NODE_RESTART = 8,
  NODE_PULSE2 = 9,
  NODE_RAIL = 10,
  NODE_RAIL2 = 11,
  NODE_TRICKOB = 12,
  NODE_CAMERAPOINT = 13,
  NODE_GOALOB = 14,
  NODE_AUTOEXEC2P = 15,
  NODE_TERMINATOR = 255,
  NODE_LIGHT = 500,
  NODE_PULSEDLIGHT = 501,
  NODE_MARKER2 = 1000,
  NODE_MARKER3 = 1001,
};

// Flag values of object nodes.
enum : uint8_t { TRIGFLAG_CREATE = 1, TRIGFLAG_ACTIVE = 2, TRIGFLAG_CLEARBIT = 4 };

// ---- Loaded state ----

// The file's heap-0 block, null when none is loaded, and its checked size.
extern uint8_t* TrigFileData;
extern uint32_t TrigFileSize;
extern uint16_t NumNodes;
// The level the file was loaded for, used in messages.
extern char TrigLevelName[TRIG_LEVEL_NAME_SIZE];

// Loads "<level>.trg" through the game file access and makes it current.
// Returns whether a file is current afterwards: a file that fails a check is
// reported, freed and leaves the level without one.
bool Trig_Load(const char* levelName);
// The same checks over an image already in a heap-0 block (the park
// editor's, or a test's); the block is owned from here on, and freed when
// refused.
bool Trig_Install(uint8_t* block, uint32_t size, const char* levelName);
void Trig_Free();

// ---- The checked accessor ----

// Bytes [offset, offset + length) of the file, or null when any lies outside.
const uint8_t* Trig_Bytes(uint32_t offset, uint32_t length);
// Start offset of a node (0 for a bad index) and the end of its extent.
uint32_t Trig_NodeOffset(uint32_t node);
uint32_t Trig_NodeEnd(uint32_t node);
// The node's type word, or -1 for a bad index.
int32_t Trig_NodeType(uint32_t node);

// ---- Node access (offsets into the file; 0 means none) ----

uint32_t Trig_GetLinksPointer(uint32_t node);
// Writes the position (20.12) and returns the offset behind it; 0 (vector
// unchanged) for a bad node or type.
uint32_t Trig_GetPosition(CVector& out, uint32_t node);
// Link count and link k of a link list (0xFFFF when outside).
uint16_t Trig_LinkCount(uint32_t links);
uint16_t Trig_Link(uint32_t links, uint32_t k);
int32_t Trig_HasFlag(uint8_t flag, uint32_t flags);
uint32_t Trig_SkipFlags(uint32_t flags);
uint32_t Trig_SkipString(uint32_t string);
// The NUL-terminated string at an offset inside the file (null when it does
// not end inside it).
const char* Trig_String(uint32_t offset);
// Name, angles and command list of a restart node (0 / false when not one).
uint32_t Trig_RestartName(uint32_t node);
bool Trig_RestartAngles(uint32_t node, CSVector& out);
uint32_t Trig_RestartCommands(uint32_t node);

// ---- Command points ----

struct TrigCommandPoint {
  uint32_t list;  // offset of the command list, or TRIG_PULSE_LIST
  uint8_t touched;
  uint8_t done;
  uint8_t pulsesSet;
  uint8_t pulseCount;
  uint16_t pulsesLeft;
  uint16_t node;
  uint32_t checksum;
  TrigCommandPoint* hashNext;
  TrigCommandPoint* allNext;
};
// The list of pulse triggers: one SendPulse and the end word.
constexpr uint32_t TRIG_PULSE_LIST = 0xFFFFFFFFu;
constexpr int32_t TRIG_HASH_SIZE = 256;
extern TrigCommandPoint* CommandPointHash[TRIG_HASH_SIZE];
extern TrigCommandPoint* CommandPointList;

TrigCommandPoint* Trig_AddCommandPoint(uint32_t checksum, uint16_t node, uint32_t list);
void Trig_FreeCommandPoints();
TrigCommandPoint* Trig_FindCommandPoint(uint32_t node);
void Trig_ClearTouchedBits(uint8_t playerBits);
void Trig_RearmCommandPoints(uint8_t playerBits);
// Runs the first not-yet-done list of that checksum for the triggering
// skater's player; returns its record, or null.
TrigCommandPoint* Trig_TriggerChecksum(uint32_t checksum);
// The gap id of a command list that begins with the Gap command; false for
// any other list.
bool Trig_ListGapId(uint32_t list, uint16_t* id);

// The skater the running trigger commands act for; null when none.
extern CVesk* TriggerSkater;
// Player bit (player number + 1) of the triggering skater; 1 when none.
uint8_t Trig_PlayerBit(const CVesk* skater);

// ---- Parse, pulses, signals and kills ----

void Trig_Parse();
// Free heap an object creation leaves; below it nothing is made.
constexpr uint32_t TRIG_OBJECT_HEAP_RESERVE = 262144;
CBody* Trig_CreateObject(uint32_t node);
void Trig_SendPulseToNode(uint32_t node);
void Trig_SendPulseToLinks(uint32_t links);
void Trig_SendSignal(uint32_t links);
void Trig_SignalObjectsOfNode(CBody* list, uint16_t node);
void Trig_SendSuspendActivate(uint32_t links, int32_t kind);
void Trig_SuspendObjectsOfNode(CBody** list, uint16_t node);
void Trig_ActivateObjectsOfNode(uint16_t node);
void SendKillFromNode(uint32_t node, int32_t mode);
void Trig_KillObjectsOfNode(uint16_t node, CBody** list, int32_t mode);
void SendVisible(uint32_t node, int32_t visible);

// ---- The command interpreter ----

// Runs the list at that offset (owner: a node or TRIG_NO_NODE). Spool wait
// is 1 for AUTOEXEC and restart lists, 0 for command points.
void Trig_RunCommandList(uint32_t list, uint16_t owner, int32_t spoolWait);
// Offset of the command after the one at `command` (0 after the end word or
// when the command runs past `end`).
uint32_t SkipCommand(uint32_t command, uint32_t end);
// The same over any bytes: base must be 4-aligned; offsets are from base.
uint32_t SkipCommandIn(const uint8_t* base, uint32_t command, uint32_t end);

// State the commands change.
constexpr int32_t TRIG_MODEL_NAME_SIZE = 9;
extern char UseModelName[TRIG_MODEL_NAME_SIZE];
extern int32_t UseModelRegion;  // 255 when none
// The gap list the game launch chose, ended by a row of id 65535.
struct GapRow;
extern const GapRow* TrigGapList;

// ---- Restarts and AUTOEXEC ----

constexpr int32_t TRIG_MAX_RESTARTS = 40;
constexpr int32_t TRIG_MAX_MENU_RESTARTS = 20;
extern uint16_t CurrentRestartNode;
extern uint32_t RestartTable[TRIG_MAX_RESTARTS];  // name offsets
extern int32_t RestartCount;
extern uint32_t RestartMenu[TRIG_MAX_MENU_RESTARTS];  // name offsets
extern int32_t RestartMenuCount;
extern uint32_t HorseRestarts[TRIG_MAX_MENU_RESTARTS];
extern int32_t HorseRestartCount;
// Index of the HORSE restart point in use (the in-level front end's).
extern int32_t GHorseRestart;

void Trig_ClearRestarts();
void Trig_SetupRestartMenu();
void Trig_FindRestart(const char* name);
void Trig_ExecuteRestart();
void Trig_ResetSkaterAtRestart(CVesk* skater);
void Trig_RunAutoexec();
// The node whose type-8 name is at that offset, or TRIG_NO_NODE.
uint16_t Trig_RestartNodeOfName(uint32_t nameOffset);
