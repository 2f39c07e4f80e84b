// Writer of trigger files (".trg"): the header ("_TRG", version 2, node
// count, offset table), typed nodes and their command lists, the terminator
// node last.
//
// Alignment is by file offset: the node area starts on a 4-byte boundary
// (12 + 4N bytes of header), so a node's bytes are laid out when the file is
// written, once the node's offset is known. Positions, checksums and 32-bit
// command arguments go on the next 4-byte boundary; names and string
// arguments are padded to even; box lists end with the word 255.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/demo.h"

namespace trgw {

// Node types.
enum : uint16_t {
  NODE_OBJECT = 1,
  NODE_PULSE_TRIGGER = 2,
  NODE_MARKER = 3,
  NODE_AUTOEXEC = 4,
  NODE_PICKUP = 5,
  NODE_COMMAND_POINT = 6,
  NODE_SEED_OBJECT = 7,
  NODE_RESTART = 8,
  NODE_PULSE_TRIGGER2 = 9,
  NODE_RAIL = 10,
  NODE_RAIL2 = 11,
  NODE_TRICKOB = 12,
  NODE_CAMERA_POINT = 13,
  NODE_GOALOB = 14,
  NODE_AUTOEXEC_2P = 15,
  NODE_TERMINATOR = 255,
  NODE_LIGHT = 500,
  NODE_PULSED_LIGHT = 501,
  NODE_MARKER2 = 1000,
  NODE_MARKER3 = 1001,
};

// Object node flag values.
enum : uint8_t { FLAG_CREATE_AT_START = 1, FLAG_ACTIVE = 2, FLAG_CLEAR_BIT = 4 };

struct Vec {
  int32_t x = 0, y = 0, z = 0;  // whole world units, y grows downward
};
struct Angles {
  int16_t x = 0, y = 0, z = 0;  // 4096 to a turn
};
// A box of a box list: minimum then maximum corner, whole units.
struct Box {
  int32_t min[3] = {};
  int32_t max[3] = {};
};

// A run of bytes whose padding depends on where it lands in the file.
// Pieces are kept and laid out by Bytes(at), at = the file offset of the
// first byte.
class Blob {
 public:
  Blob& U8(uint8_t v);
  Blob& U16(uint16_t v);
  Blob& S16(int16_t v) { return U16(static_cast<uint16_t>(v)); }
  Blob& U32(uint32_t v);  // as it stands, no alignment
  Blob& S32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  Blob& Raw(const std::vector<uint8_t>& bytes);
  Blob& Align2();  // zero bytes up to the next even offset
  Blob& Align4();  // zero bytes up to the next 4-byte boundary
  Blob& Append(const Blob& other);

  std::vector<uint8_t> Bytes(uint32_t at) const;
  size_t Size(uint32_t at) const { return Bytes(at).size(); }

 private:
  struct Piece {
    uint8_t align = 0;  // 0: bytes, 2 or 4: padding
    std::vector<uint8_t> bytes;
  };
  std::vector<Piece> pieces_;
};

// A command list. Each method appends one command with its arguments; the
// end word 0xFFFF is added by Build() (not by the methods).
class CommandList {
 public:
  // Any word with its u16 arguments (also the commands accepted without effect).
  CommandList& Command(uint16_t word, const std::vector<uint16_t>& args = {});
  // A command word followed by a string argument.
  CommandList& StringCommand(uint16_t word, const std::string& s);
  // A bare u16, for lists that must break the rules.
  CommandList& Word(uint16_t w);

  CommandList& SetCheatRestarts(const std::vector<std::string>& names);  // 2
  CommandList& SendPulse();                                              // 3
  CommandList& SendActivate();                                           // 4
  CommandList& SendSuspend();                                            // 5
  CommandList& SendSignal();                                             // 10
  CommandList& SendKill();                                               // 11
  CommandList& SendShatter();                                            // 12
  CommandList& SendVisible(uint16_t visible);                            // 13
  CommandList& SetFog(uint16_t a, uint16_t b, uint16_t c);               // 104
  CommandList& PlaySound(int16_t sound);                                 // 105
  CommandList& StopSound(int16_t voice);                                 // 106
  CommandList& RetiredCommand(const std::string& s);                     // 115
  CommandList& IgnoredString(const std::string& s);                      // 119
  CommandList& CamFollowPath();                                          // 121
  CommandList& ClearOtherRegion();                                       // 122
  CommandList& SpoolModel(const std::string& name);                      // 126
  CommandList& ClearModelRegion(const std::string& name);                // 127
  CommandList& SpoolEnvironment(const std::string& name);                // 128
  CommandList& SpoolSync();                                              // 129
  CommandList& ShowBackground(uint16_t id);                              // 131
  CommandList& HideBackground(uint16_t id);                              // 132
  CommandList& KillInBox(const std::vector<Box>& boxes);                 // 133
  CommandList& SetInitialPulses(uint16_t count);                         // 134
  CommandList& SeekXA(uint16_t w);                                       // 138
  CommandList& PlayXA(uint16_t a, uint16_t b);                           // 139
  CommandList& SetRestart(const std::string& name);                      // 140
  CommandList& HideInBox(uint16_t mode, uint16_t inside, const std::vector<Box>& boxes);  // 141
  CommandList& UseModelFile(const std::string& name);                    // 142
  CommandList& IfPulseCount(uint16_t n);                                 // 148
  CommandList& Endif();                                                  // 149
  CommandList& KILLVESK();                                               // 152
  CommandList& SetCamSideFeelers(int16_t v);                             // 153
  CommandList& SetCamSideFeelers2(int16_t v);                            // 154
  CommandList& EndRun();                                                 // 158
  CommandList& SetCamMode(uint16_t mode);                                // 160
  CommandList& LoadAI(const std::string& s);                             // 162
  CommandList& SetCamSidePush(int16_t v);                                // 164
  CommandList& SetCamSideValue2(int16_t v);                              // 165
  CommandList& SetShadeX(int16_t v);                                     // 166
  CommandList& CamParamTransition(uint16_t value, uint16_t frames);      // 167
  CommandList& SetCamPitchBySpeed(int16_t v);                            // 168
  CommandList& SetShadeY(int16_t v);                                     // 169
  CommandList& SetSuspendDistance(uint16_t distance);                    // 170
  CommandList& CreateBackground(uint32_t modelChecksum, int16_t a, int16_t b, int16_t c);  // 171
  CommandList& SetCamHeightBySpeed(int16_t v);                           // 172
  CommandList& CamLookAtTripod();                                        // 173
  CommandList& SetRestartQuiet(const std::string& name);                 // 176
  CommandList& SetRestart2(const std::string& name);                     // 178
  // 200: the double buffer's draw-distance word, high half first; the
  // renderer starts with 0x80000000, and levels give their fog colour in it.
  CommandList& SetDrawDistance(uint32_t word);
  CommandList& Gap(uint32_t endChecksum, uint16_t gapId);                // 201
  CommandList& SetSkyColour(uint32_t colour);                            // 202: high word, low word
  CommandList& SetCareerFlag(uint16_t n);                                // 203
  CommandList& IfCareerFlag(uint16_t n);                                 // 204
  CommandList& IfGoal(uint16_t n);                                       // 205

  // The commands followed by the end word 0xFFFF.
  Blob Build() const;
  // The commands alone (no end word), e.g. to test a list that runs off its node.
  const Blob& Body() const { return body_; }

 private:
  Blob body_;
};

// A node under construction; the typed builders below use it, and it can
// make any layout (also broken ones for tests).
class Node {
 public:
  explicit Node(uint16_t type) { blob_.U16(type); }
  Node& U16(uint16_t v) { blob_.U16(v); return *this; }
  Node& S16(int16_t v) { blob_.S16(v); return *this; }
  Node& Links(const std::vector<uint16_t>& links);  // u16 count, then the indexes
  Node& Flags(const std::vector<uint8_t>& flags);   // bytes ended by 255
  Node& Position(const Vec& p);                     // padded to 4, three s32
  Node& Rotation(const Angles& a);                  // three s16
  Node& Name(const std::string& name);              // NUL, padded to even
  Node& Checksum(uint32_t c);                       // padded to 4, u32
  Node& Commands(const CommandList& list);          // the list and its end word
  Node& Raw(const Blob& b) { blob_.Append(b); return *this; }
  const Blob& Data() const { return blob_; }

 private:
  Blob blob_;
};

// Typed node builders.
Node ObjectNode(int16_t objectType, const std::vector<uint16_t>& links, const std::vector<uint8_t>& flags,
                const Vec& pos, const std::vector<uint8_t>& record, uint16_t type = NODE_OBJECT);  // 1 or 7
Node PulseTriggerNode(const std::vector<uint16_t>& links, uint32_t checksum, uint16_t type = NODE_PULSE_TRIGGER);  // 2 or 9
Node MarkerNode(const std::vector<uint16_t>& links, const Vec& pos, uint16_t type = NODE_MARKER);  // 3, 1000, 1001
// A replay camera point (13): kind 1 stands and watches, any other follows
// from framing 0..6.
Node CameraPointNode(const std::vector<uint16_t>& links, const Vec& pos, int16_t kind, int16_t framing);
Node AutoexecNode(const CommandList& list, uint16_t type = NODE_AUTOEXEC);  // 4 or 15
Node PickupNode(int16_t pickupType, const std::vector<uint16_t>& links, const Vec& pos, uint16_t createAtStart,
                uint16_t visibility, uint16_t parameter);
Node CommandPointNode(const std::vector<uint16_t>& links, uint32_t checksum, const CommandList& list);
Node RestartNode(const std::vector<uint16_t>& links, const Vec& pos, const Angles& angles, const std::string& name,
                 const CommandList& list);
// Rail point: the words after the position (the rail flags word first), then
// the list (the end word alone by default).
Node RailNode(const std::vector<uint16_t>& links, const Vec& pos, const std::vector<uint16_t>& words,
              const CommandList& list = {}, uint16_t type = NODE_RAIL);
Node TrickObNode(const std::vector<uint16_t>& links, uint32_t checksum, const CommandList& list,
                 uint16_t type = NODE_TRICKOB);  // 12 or 14
Node CameraPointNode(const std::vector<uint16_t>& links, const Vec& pos, const std::vector<uint8_t>& data);
Node LightNode(const Vec& pos, const uint16_t (&words)[10], uint16_t type = NODE_LIGHT);  // 500 or 501

// A whole file. Add() returns the node's index; Write() adds the terminator
// node and lays out the header, offset table and nodes (each on an even offset).
class File {
 public:
  uint16_t Add(const Node& node);
  uint16_t Count() const { return static_cast<uint16_t>(nodes_.size()); }
  std::vector<uint8_t> Write() const;

 private:
  std::vector<Node> nodes_;
};

// Checksums of the demo park's trigger faces (the models carry them too).
constexpr uint32_t PARK_PIT_CHECKSUM = 0x50495431u;       // the pit's edge: KILLVESK
constexpr uint32_t PARK_GAP_START_CHECKSUM = 0x47415031u; // the lip of the first deck
constexpr uint32_t PARK_GAP_END_CHECKSUM = 0x47415032u;   // the lip of the second deck
constexpr uint32_t PARK_PULSE_CHECKSUM = 0x50554c31u;     // the kicker's top: pulses the relay
constexpr uint32_t PARK_RELAY_CHECKSUM = 0x50554c32u;     // no face: pulsed, it pulses an object node
constexpr uint16_t PARK_GAP_ID = 2704;                    // a plain gap of level 0
// Park items that trick objects name, and the career's trigger planes.
constexpr uint32_t PARK_KICKER_CHECKSUM = 0x4B49434Bu, PARK_QP1_CHECKSUM = 0x51503131u,
                   PARK_LEDGE_CHECKSUM = 0x4C454447u, PARK_WALL_CHECKSUM = 0x57414C4Cu;
constexpr uint32_t PARK_PIT_GAP_START_CHECKSUM = 0x50475331u, PARK_PIT_GAP_END_CHECKSUM = 0x50475332u;
constexpr uint32_t PARK_HANDRAIL_START_CHECKSUM = 0x48524C31u, PARK_HANDRAIL_END_CHECKSUM = 0x48524C32u;
constexpr uint32_t PARK_BENT_START_CHECKSUM = 0x42524C31u, PARK_BENT_END_CHECKSUM = 0x42524C32u;
// Level 0's goal-item model (its kind-3 goal value), kept in park.psx.
constexpr uint32_t PARK_WRENCH_CHECKSUM = 0xEB83EBDFu;
// Gap-list rows of level 0 the park's gaps use: a goal gap over the pit, the
// trick gap along the handrail, a grind gap on the bent rail's straight and
// the lip gap of the first quarter pipe's coping.
constexpr uint16_t PARK_PIT_GAP_ID = 2701, PARK_HANDRAIL_GAP_ID = 2709, PARK_BENT_GAP_ID = 2711,
                   PARK_LIP_GAP_ID = 2717;

// An object record behind an object node's position: the angles, then the
// script words and the script's end word 0x4100.
std::vector<uint8_t> ScriptRecord(const Angles& angles, const std::vector<uint16_t>& script);

// The demo park's trigger file.
std::vector<uint8_t> DemoParkTrg();

}  // namespace trgw

// Demo step: data/park.trg.
bool TrgWriter_WriteDemo(const DemoContext& ctx);
