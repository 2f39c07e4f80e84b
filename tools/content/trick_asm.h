// Assembler of trick scripts: one command a line, the mnemonic (the command
// name without its TRICK_ prefix) and its operands, written from the command
// table and its lengths. Offsets of the trick table are file offsets, so the
// code is assembled at a known base; an offset operand names a label
// ("name:" on a line of its own) or gives a number.
//
//   kickflip:
//     NAME "Kickflip"
//     POINTS 100
//     ANIM 12
//     PLAYANIM
//     WAITFRAME -3
//     ADDTRICK
//     END
//
// ';' starts a comment; texts are in double quotes (no escapes, no NUL).
// RANDOMGOTO takes its offsets only (n is their count); IFSTATE, IFFAST and
// IFFRAME take their value first, then the offset.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace trickasm {

// Operand kinds: 's' s16, 'b' u8, 'o' offset, 'f' frame, 't' text,
// 'r' RANDOMGOTO's counted offsets.
struct Command {
  uint8_t code;
  const char* mnemonic;
  const char* operands;
};

// The 89 defined commands, by code.
const std::vector<Command>& Commands();
// Null for an undefined mnemonic.
const Command* FindCommand(const std::string& mnemonic);

struct Program {
  std::vector<uint8_t> bytes;
  std::map<std::string, uint32_t> labels;  // file offsets
};

// Assembles source whose first byte lands at file offset `base`. Throws
// std::invalid_argument with the line number for any fault (unknown
// mnemonic or label, wrong operand count, a value out of its range, an
// offset beyond 32767).
Program Assemble(const std::string& source, uint32_t base);

}  // namespace trickasm
