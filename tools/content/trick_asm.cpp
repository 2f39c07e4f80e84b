/*
 * Turns trick-script text into bytecode in one pass over the lines, followed by a patching pass.
 * Each line is cut into words, an optional label is recorded at its file offset, and the command
 * table then decides how many operands follow and how each is encoded. An offset operand that
 * names a label is written as two zero bytes and queued, so a script can jump forward to a label
 * that comes later. Every fault goes through one throwing helper that adds the line number, so a
 * caller gets either a complete program or an exception.
 */
#include "tools/content/trick_asm.h"

#include <cctype>
#include <stdexcept>

namespace trickasm {

namespace {

// The operand string holds one letter per operand, and both the count check and the encoded size
// follow from it. Codes have gaps (3 is followed by 7), so look a command up by its code field,
// not by its position in the list.
const std::vector<Command> kCommands = {
    {1, "ANIM", "s"},           {2, "PLAYANIM", ""},        {3, "REVERSEANIM", ""},
    {7, "END", ""},             {9, "STEPFRAME", "s"},      {10, "POINTS", "s"},
    {11, "NAME", "t"},          {12, "ADDTRICK", ""},       {13, "WAITFRAME", "f"},
    {14, "FREEZE", "s"},        {15, "SETVEL", "sss"},      {16, "HOLDFRAME", "f"},
    {17, "HOLDTWEAK", "s"},     {18, "IFHELD", "o"},        {19, "ANIMHOLD", ""},
    {20, "ANIMONCE", ""},       {21, "GOTO", "o"},          {22, "WAIT", ""},
    {23, "BALANCETWEAK", "ss"}, {24, "PINGPONG", "f"},      {25, "DROPSCRIPT", "o"},
    {26, "WAITRAIL", ""},       {27, "RAILFLIP", "s"},      {28, "ANIMBOUNCE", ""},
    {29, "ANIMRATE", "s"},      {30, "BAIL", ""},           {31, "LIPTRACE", "s"},
    {32, "RELEASE", ""},        {33, "TURN", "s"},          {34, "MIRROR", ""},
    {35, "MANUALTRICK", "s"},   {36, "IFGRIND0", "o"},      {37, "IFGRIND1", "o"},
    {38, "IFGRIND2", "o"},      {39, "IFGRIND3", "o"},      {40, "IFGRIND4", "o"},
    {41, "GRINDSOUNDALT", "s"}, {42, "TAKEOFFSCRIPT", "o"}, {43, "ROTATE", "sss"},
    {44, "WAITROTATE", ""},     {45, "GRINDGRACE", "s"},    {46, "BAILSLIDE", "s"},
    {47, "IFAIR", "o"},         {48, "BLOOD", ""},          {49, "GETUP", ""},
    {50, "PARTSOFF", ""},       {51, "PARTSON", ""},        {52, "IFGRIND7", "o"},
    {53, "MIRRORNEXT", ""},     {54, "SOUND", "s"},         {55, "SOUNDVOL", "ss"},
    {56, "SOUNDVOLPITCH", "sss"}, {57, "RANDOMGOTO", "r"},  {58, "IFSWITCH", "o"},
    {59, "LOCKSPIN", ""},       {60, "UNLOCKSPIN", ""},     {61, "GOSUB", "o"},
    {62, "RETURN", ""},         {63, "GRINDBAIL", "s"},     {64, "LANDBAIL", "s"},
    {65, "IFGRIND5", "o"},      {66, "SHIFT", "s"},         {67, "IFMIRRORED", "o"},
    {68, "GRAVITY", "s"},       {69, "VIBRATE", "sss"},     {70, "DUST", ""},
    {71, "IFFAST", "so"},       {72, "IFFRAME", "fo"},      {73, "LIPSTART", "s"},
    {74, "LIPEND", ""},         {75, "IFBACKWARDS", "o"},   {76, "IFSTATE", "bo"},
    {77, "TURNAROUNDNEXT", ""}, {78, "IFNOLLIE", "o"},      {79, "LIPSND", "ssss"},
    {80, "DBNAME", "t"},        {81, "COST", "s"},          {82, "MANUAL", "b"},
    {83, "IFGROUNDARG", "o"},   {84, "MANUALFRICTION", "s"}, {85, "SETNOLLIE", "b"},
    {86, "RIDE", ""},           {87, "MARKFLIP", ""},       {88, "FLAGS", "s"},
    {89, "SETBYTE", "b"},
};

[[noreturn]] void Fail(int line, const std::string& what) {
  throw std::invalid_argument("trick script line " + std::to_string(line) + ": " + what);
}

// Splits a line into words; a quoted text is one word, kept with its quote.
std::vector<std::string> Words(const std::string& text, int line) {
  // A text keeps its opening quote, so later steps can tell "END" in quotes from the command END,
  // and an empty text still counts as an operand. The closing quote is searched for before
  // anything inside is looked at, so a ';' or comma within a text is kept.
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ';') break;
    if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
      i++;
      continue;
    }
    if (c == '"') {
      const size_t end = text.find('"', i + 1);
      if (end == std::string::npos) Fail(line, "unterminated text");
      out.push_back(text.substr(i, end - i));  // leading quote marks a text
      i = end + 1;
      continue;
    }
    size_t j = i;
    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) && text[j] != ',' &&
           text[j] != ';')
      j++;
    out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

// Looks only at an optional sign and the first digit: "-3" and "3x" pass, "-" does not. Number
// rejects the "3x" kind later, and Assemble refuses such words as labels, so an operand is never
// ambiguous between the two.
bool IsNumber(const std::string& w) {
  if (w.empty()) return false;
  const size_t start = (w[0] == '-' || w[0] == '+') ? 1 : 0;
  return start < w.size() && std::isdigit(static_cast<unsigned char>(w[start]));
}

long Number(const std::string& w, int line, long lo, long hi) {
  if (!IsNumber(w)) Fail(line, "expected a number, got '" + w + "'");
  size_t used = 0;
  long v = 0;
  try {
    // Base 0 accepts C notation: 0x10 is 16 and 010 is 8. The count of used characters catches
    // trailing junk such as "12ab", which stol alone would accept as 12.
    v = std::stol(w, &used, 0);
  } catch (const std::exception&) {
    Fail(line, "bad number '" + w + "'");
  }
  if (used != w.size()) Fail(line, "bad number '" + w + "'");
  if (v < lo || v > hi) Fail(line, "value " + w + " out of range");
  return v;
}

// An operand waiting for its label. The position is an index into the program's bytes, not a file
// offset, and the line is kept so an unknown label is reported where it was used.
struct Fixup {
  size_t at;
  std::string label;
  int line;
};

// Low byte first; a negative value keeps its two's complement form, so -3 becomes FD FF.
void Put16(std::vector<uint8_t>& b, long v) {
  b.push_back(uint8_t(v & 0xFF));
  b.push_back(uint8_t((v >> 8) & 0xFF));
}

}  // namespace

const std::vector<Command>& Commands() { return kCommands; }

const Command* FindCommand(const std::string& mnemonic) {
  for (const Command& c : kCommands) {
    if (mnemonic == c.mnemonic) return &c;
  }
  return nullptr;
}

Program Assemble(const std::string& source, uint32_t base) {
  Program p;
  std::vector<Fixup> fixups;
  int line = 0;
  size_t pos = 0;
  // The test is <= so that an empty source or the piece after a final newline still passes through
  // once as a blank line; pos then exceeds the size and the loop ends.
  while (pos <= source.size()) {
    size_t nl = source.find('\n', pos);
    if (nl == std::string::npos) nl = source.size();
    const std::string text = source.substr(pos, nl - pos);
    pos = nl + 1;
    line++;
    std::vector<std::string> w = Words(text, line);
    if (w.empty()) continue;
    // The quote test keeps a text that ends in a colon from being taken for a label. A command may
    // follow the label on the same line.
    if (w[0].back() == ':' && w[0][0] != '"') {
      const std::string name = w[0].substr(0, w[0].size() - 1);
      if (name.empty() || IsNumber(name)) Fail(line, "bad label '" + name + "'");
      // Labels hold absolute offsets, base included: with base 500 and 20 bytes already written,
      // the label is 520.
      if (!p.labels.emplace(name, base + uint32_t(p.bytes.size())).second) Fail(line, "label defined twice: " + name);
      w.erase(w.begin());
      if (w.empty()) continue;
    }
    const Command* c = FindCommand(w[0]);
    if (c == nullptr) Fail(line, "unknown command '" + w[0] + "'");
    p.bytes.push_back(c->code);
    const std::string kinds = c->operands;
    // A numeric offset is written as given, without adding the base. For a label, the position
    // must be noted before the placeholder is pushed, or the patch would land two bytes late.
    auto offset = [&](const std::string& word) {
      if (IsNumber(word)) {
        Put16(p.bytes, Number(word, line, 0, 32767));
      } else {
        fixups.push_back({p.bytes.size(), word, line});
        Put16(p.bytes, 0);
      }
    };
    // The count is written ahead of the offsets, so RANDOMGOTO with two labels takes 1 + 2 + 4 = 7
    // bytes.
    if (kinds == "r") {
      const size_t n = w.size() - 1;
      if (n == 0) Fail(line, "RANDOMGOTO needs an offset");
      Put16(p.bytes, long(n));
      for (size_t k = 1; k < w.size(); k++) offset(w[k]);
    } else {
      if (w.size() - 1 != kinds.size()) Fail(line, std::string(c->mnemonic) + " takes " + std::to_string(kinds.size()) + " operands");
      for (size_t k = 0; k < kinds.size(); k++) {
        const std::string& word = w[k + 1];
        switch (kinds[k]) {
          case 's':
            // Accepts signed and unsigned spellings of 16 bits; -1 and 65535 both give FF FF.
            // Frames stop at 32767 so that a large positive one cannot turn negative.
            Put16(p.bytes, Number(word, line, -32768, 65535));
            break;
          case 'f':
            Put16(p.bytes, Number(word, line, -32768, 32767));
            break;
          case 'b':
            p.bytes.push_back(uint8_t(Number(word, line, 0, 255)));
            break;
          case 'o':
            offset(word);
            break;
          case 't':
            if (word.empty() || word[0] != '"') Fail(line, "expected a text");
            // Starts at 1 to drop the marker quote; the zero byte after the loop ends the text.
            for (size_t i = 1; i < word.size(); i++) p.bytes.push_back(uint8_t(word[i]));
            p.bytes.push_back(0);
            break;
        }
      }
    }
  }
  // Runs after the last line, when all labels are known. Label 300 is patched in as 2C 01.
  for (const Fixup& f : fixups) {
    auto it = p.labels.find(f.label);
    if (it == p.labels.end()) Fail(f.line, "unknown label '" + f.label + "'");
    if (it->second > 32767) Fail(f.line, "label beyond 32767: " + f.label);
    p.bytes[f.at] = uint8_t(it->second & 0xFF);
    p.bytes[f.at + 1] = uint8_t(it->second >> 8);
  }
  if (base + p.bytes.size() > 32767) Fail(line, "code runs past 32767 bytes");
  return p;
}

}  // namespace trickasm
