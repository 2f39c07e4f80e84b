/*
 * Appends script words, strings and 32-bit values as little-endian bytes, padding by file offset
 * instead of buffer offset, and puts finished scripts behind an object's angles.
 */
#include "tools/content/script_asm.h"

namespace sasm {

Script& Script::W(uint16_t w) {
  bytes_.push_back(uint8_t(w));
  bytes_.push_back(uint8_t(w >> 8));
  return *this;
}

Script& Script::Ws(const std::vector<uint16_t>& words) {
  for (uint16_t w : words) W(w);
  return *this;
}

Script& Script::Cmd(uint16_t word, const std::vector<uint16_t>& args) { return W(word).Ws(args); }

// With origin 2, one word before the value needs no padding, while two words leave the offset at 6
// and add two zero bytes.
Script& Script::U32(uint32_t v) {
  while (At() % 4 != 0) bytes_.push_back(0);
  for (int i = 0; i < 4; i++) bytes_.push_back(uint8_t(v >> (8 * i)));
  return *this;
}

Script& Script::Str(const std::string& s) {
  for (char c : s) bytes_.push_back(uint8_t(c));
  bytes_.push_back(0);
  if (At() % 2 != 0) bytes_.push_back(0);
  return *this;
}

Script& Script::Target(uint16_t word, int32_t x, int32_t y, int32_t z) {
  W(word).U32(uint32_t(x));
  // The second and third values follow the first without padding.
  for (int32_t v : {y, z})
    for (int i = 0; i < 4; i++) bytes_.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  return *this;
}

std::vector<uint8_t> ObjectRecord(int16_t ax, int16_t ay, int16_t az, const Script& script) {
  std::vector<uint8_t> out;
  for (int16_t a : {ax, ay, az}) {
    out.push_back(uint8_t(a));
    out.push_back(uint8_t(uint16_t(a) >> 8));
  }
  // The padding is already fixed, so the script's origin must match where byte 6 of this record
  // lands in the file.
  out.insert(out.end(), script.Bytes().begin(), script.Bytes().end());
  return out;
}

}  // namespace sasm
