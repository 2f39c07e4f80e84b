/*
 * Lays out the trick table image and fills it in. The size of every section before the scripts
 * depends only on entry and button counts, so all offsets are fixed first, the scripts are
 * assembled at the offset that remains, and their labels then supply the values for the indexes
 * and key tables. The image is built as a zeroed block up to the code, with the code appended
 * last.
 */
#include "tools/content/tricks_writer.h"

#include <map>
#include <stdexcept>

#include "tools/content/trick_asm.h"

namespace tricksw {

namespace {

// Overwrites two bytes already present, while Push16 below appends; both store the low byte first.
void Put16(std::vector<uint8_t>& b, uint32_t at, int32_t v) {
  b[at] = uint8_t(v & 0xFF);
  b[at + 1] = uint8_t((v >> 8) & 0xFF);
}
void Push16(std::vector<uint8_t>& b, int32_t v) {
  b.push_back(uint8_t(v & 0xFF));
  b.push_back(uint8_t((v >> 8) & 0xFF));
}

// Must agree with what the table lambda in Write emits. An entry is its button count, the buttons,
// the script offset and the flags, so two buttons take 10 bytes; the closing zero adds 2 and is
// all an empty table holds.
uint32_t TableBytes(const std::vector<Entry>& t) {
  uint32_t n = 2;
  for (const Entry& e : t) n += uint32_t(2 * (e.buttons.size() + 3));
  return n;
}

}  // namespace

std::vector<uint8_t> Write(const TrickSet& set) {
  if (set.grinds.size() > GRIND_TRICKS) throw std::invalid_argument("more than 208 grind tricks");
  // Sections 0..6 in header order, then the roster tables, then the code.
  uint32_t at = 14;
  // The first section starts at 14, after seven two-byte header offsets. Section 1 then falls at
  // 14 + 40 = 54 and section 2 at 54 + 416 = 470.
  uint32_t sec[7];
  sec[0] = at;
  at += 2 * ROSTER_TABLES;
  sec[1] = at;
  at += 2 * GRIND_TRICKS;
  sec[2] = at;
  at += uint32_t(2 * set.bails.size());
  sec[3] = at;
  at += PLAYER_TABLE_BYTES;
  sec[4] = at;
  at += PLAYER_TABLE_BYTES;
  sec[5] = at;
  at += TableBytes(set.allTricks);
  sec[6] = at;
  at += TableBytes(set.alternate);
  uint32_t roster[ROSTER_TABLES];
  for (int i = 0; i < ROSTER_TABLES; i++) {
    roster[i] = at;
    at += TableBytes(set.roster[i]);
  }
  const uint32_t codeAt = at;
  const trickasm::Program prog = trickasm::Assemble(set.code, codeAt);
  const uint32_t size = codeAt + uint32_t(prog.bytes.size());
  if (size > 32767) throw std::invalid_argument("trick table beyond 32767 bytes");

  auto label = [&](const std::string& name) -> int32_t {
    auto it = prog.labels.find(name);
    if (it == prog.labels.end()) throw std::invalid_argument("unknown script label '" + name + "'");
    return int32_t(it->second);
  };

  // Exactly codeAt bytes long, so the code appended at the end lands on the base its labels were
  // computed for.
  std::vector<uint8_t> out(codeAt, 0);
  for (int i = 0; i < 7; i++) Put16(out, uint32_t(2 * i), int32_t(sec[i]));
  for (int i = 0; i < ROSTER_TABLES; i++) Put16(out, sec[0] + uint32_t(2 * i), int32_t(roster[i]));
  for (int i = 0; i < GRIND_TRICKS; i++) {
    // A short list or an empty name falls back to the default; if that is empty too, the offset
    // stays 0. Bails have no such fallback, and an unknown name there throws.
    const std::string& name = size_t(i) < set.grinds.size() && !set.grinds[size_t(i)].empty()
                                  ? set.grinds[size_t(i)]
                                  : set.grindDefault;
    Put16(out, sec[1] + uint32_t(2 * i), name.empty() ? 0 : label(name));
  }
  for (size_t i = 0; i < set.bails.size(); i++) Put16(out, sec[2] + uint32_t(2 * i), label(set.bails[i]));
  // The player buffers hold empty tables until the game rebuilds them.
  auto table = [&](uint32_t where, const std::vector<Entry>& t) {
    std::vector<uint8_t> b;
    for (const Entry& e : t) {
      // A count of zero would read as the closing zero and cut the table short.
      if (e.buttons.empty() || e.buttons.size() > 4) throw std::invalid_argument("an entry needs 1 to 4 buttons");
      Push16(b, int32_t(e.buttons.size()));
      for (int16_t k : e.buttons) Push16(b, k);
      Push16(b, label(e.script));
      Push16(b, e.flags);
    }
    Push16(b, 0);
    for (size_t i = 0; i < b.size(); i++) out[where + i] = b[i];
  };
  table(sec[5], set.allTricks);
  table(sec[6], set.alternate);
  for (int i = 0; i < ROSTER_TABLES; i++) table(roster[i], set.roster[i]);
  out.insert(out.end(), prog.bytes.begin(), prog.bytes.end());
  return out;
}

// An image too short for the whole header leaves the remaining offsets at 0.
Layout ReadLayout(const std::vector<uint8_t>& image) {
  Layout l{};
  for (int i = 0; i < 7 && size_t(2 * i + 1) < image.size(); i++)
    l.section[i] = uint16_t(image[size_t(2 * i)] | image[size_t(2 * i + 1)] << 8);
  return l;
}

}  // namespace tricksw
