// Assembler of object scripts: the 16-bit word language stored behind an
// object node's position and angles. Words and parameters go as they stand;
// inline strings end with a NUL and are padded to an even offset; 32-bit
// arguments go on the next 4-byte boundary of the file, so the assembler
// tracks where its first word lands (its origin, mod 4).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sasm {

// Command, set-command and parameter words.
enum : uint16_t {
  END = 0x4100,
  GOTO = 0x4101,
  GOTO_AND_YIELD = 0x4102,
  LABEL = 0x4104,
  FIND_LABELS = 0x4105,
  GOTO_NODE_SCRIPT = 0x4106,
  YIELD = 0x4107,
  ADD_TO = 0x4110,
  SUBTRACT_FROM = 0x4111,
  IF_GREATER = 0x4112,
  IF_LESS = 0x4113,
  IF_EQUAL = 0x4114,
  IF_FLAGS_ALL = 0x4115,
  IF_FLAGS_NONE = 0x4116,
  END_IF = 0x4120,
  SET_LEVEL_FLAG = 0x4121,
  IF_LEVEL_FLAG = 0x4122,
  IF_GOAL_DONE = 0x4123,
  SET_MODEL_FILE = 0x4200,
  LOOP_ANIM = 0x4201,
  SHOW = 0x4203,
  HIDE = 0x4204,
  DIE = 0x4205,
  STOP = 0x4240,
  WAIT = 0x4280,
  WAIT_FOR_SIGNAL = 0x4281,
  PLAY_SOUND = 0x4290,
  PLAY_SOUND_HERE = 0x4291,
  SPARKS = 0x4292,
  SET_WATER_HEIGHT = 0x429E,
  DROP_POWER_UP = 0x42A0,
  COMMENT = 0x42B0,
  SIGNAL_LINKS = 0x42B1,
  PULSE_LINKS = 0x42B2,
  PULSE_NODE = 0x42B4,
  START_LOOP_SOUND_HERE = 0x4508,
  // Platforms.
  TARGET_ABS = 0x4220,
  TARGET_NODE = 0x4221,
  TARGET_REL = 0x4222,
  PLATFORM_HALT = 0x4300,
  PLATFORM_SHATTER = 0x4301,
  SCALE_ALL = 0x4304,
  KNOCK_TYPE = 0x4309,
  // Set-commands (and the parameters of the same number).
  SET_HEALTH = 0x2100,
  VAR = 0x2120,
  SET_PARAM = 0x2125,
  SIGNAL_COUNT = 0x212C,
  MODEL_BY_CHECKSUM = 0x212F,
  POS_X = 0x2140,
  POS_Y = 0x2141,
  POS_Z = 0x2142,
  GRAVITY_ON = 0x2123,
  // Parameters only.
  RANDOM = 0x2129,
  NODE_INDEX = 0x212A,
  SKATER_DISTANCE = 0x2132,
};

class Script {
 public:
  // origin: the file offset of the first word, mod 4 (2 for an object
  // record, whose angles follow a 4-aligned position).
  explicit Script(uint32_t origin = 2) : origin_(origin & 3) {}

  Script& W(uint16_t w);
  Script& Ws(const std::vector<uint16_t>& words);
  Script& Cmd(uint16_t word, const std::vector<uint16_t>& args = {});
  // 32-bit value on the next 4-byte boundary.
  Script& U32(uint32_t v);
  // NUL-terminated, padded to even.
  Script& Str(const std::string& s);

  Script& End() { return W(END); }
  Script& Label(uint16_t n) { return Cmd(LABEL, {n}); }
  Script& Goto(uint16_t n) { return Cmd(GOTO, {n}); }
  Script& Wait(uint16_t frames) { return Cmd(WAIT, {frames}); }
  Script& WaitForSignal() { return W(WAIT_FOR_SIGNAL); }
  Script& SetVar(uint16_t n, uint16_t v) { return Cmd(VAR, {n, v}); }
  Script& SetParam(uint16_t n, uint16_t v) { return Cmd(SET_PARAM, {n, v}); }
  Script& ModelFile(const std::string& name) { return W(SET_MODEL_FILE).Str(name); }
  Script& ModelByChecksum(uint32_t sum) { return W(MODEL_BY_CHECKSUM).U32(sum); }
  Script& Comment(const std::string& text) { return W(COMMENT).Str(text); }
  // A platform's target, three whole-unit values.
  Script& Target(uint16_t word, int32_t x, int32_t y, int32_t z);

  // The bytes as they land at the origin.
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  uint32_t At() const { return uint32_t(origin_ + bytes_.size()); }
  uint32_t origin_;
  std::vector<uint8_t> bytes_;
};

// An object record behind a node's position: angles, then the script.
std::vector<uint8_t> ObjectRecord(int16_t ax, int16_t ay, int16_t az, const Script& script);

}  // namespace sasm
