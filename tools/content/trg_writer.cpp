// Trigger-file writer.
#include "tools/content/trg_writer.h"

#include <stdexcept>

namespace trgw {

// ---- Blob ----

Blob& Blob::U8(uint8_t v) {
  // Bytes written in a row share one piece. A new piece starts only on an empty blob or right
  // after a padding piece, which keeps each padding request at its place between the bytes around
  // it.
  if (pieces_.empty() || pieces_.back().align != 0) pieces_.push_back({});
  pieces_.back().bytes.push_back(v);
  return *this;
}

// Low byte first. U32 sends its low half through here first, so 0x12345678 comes out as 78 56 34
// 12.
Blob& Blob::U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }

Blob& Blob::U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }

Blob& Blob::Raw(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) U8(b);
  return *this;
}

Blob& Blob::Align2() {
  // Only the request is stored, since the number of zeros depends on the file offset, which is not
  // known until Bytes() runs. It also closes the current run of bytes.
  pieces_.push_back({2, {}});
  return *this;
}

Blob& Blob::Align4() {
  pieces_.push_back({4, {}});
  return *this;
}

Blob& Blob::Append(const Blob& other) {
  // The other blob must not be this one, because the loop walks its pieces while this list grows.
  for (const Piece& p : other.pieces_) {
    // Padding is copied as a request, not as zeros already counted out, so the appended part
    // aligns to its final place in the file and not to its own start.
    if (p.align != 0)
      pieces_.push_back(p);
    else
      Raw(p.bytes);
  }
  return *this;
}

// Lays the pieces out for a first byte at file offset at. With at = 50 and 4 bytes out so far, a
// 4-byte request adds two zeros to reach 56; with at = 52 it adds none. The size of a blob can
// therefore differ from one offset to another.
std::vector<uint8_t> Blob::Bytes(uint32_t at) const {
  std::vector<uint8_t> out;
  for (const Piece& p : pieces_) {
    if (p.align == 0) {
      out.insert(out.end(), p.bytes.begin(), p.bytes.end());
    } else {
      while ((at + out.size()) % p.align != 0) out.push_back(0);
    }
  }
  return out;
}

// ---- CommandList ----

namespace {

void PutString(Blob& b, const std::string& s) {
  for (char c : s) {
    // The string ends at its first NUL, so one inside it would leave the remaining characters to
    // be read as whatever follows. The characters before it are already in the blob when this
    // throws.
    if (c == '\0') throw std::invalid_argument("trigger string holds a NUL");
    b.U8(uint8_t(c));
  }
  b.U8(0);
  // From an even offset "ab" takes 61 62 00 and one zero of padding, so the next word is even
  // again.
  b.Align2();
}

// Box records. Before each record the reader looks at the u16 where it
// stands; when the record needs no padding that u16 is the low half of the
// minimum x, which must then not read as the end word 255. Such a box
// cannot be written, wherever it lands.
void PutBoxes(Blob& b, const std::vector<Box>& boxes) {
  for (const Box& box : boxes) {
    // Only the low 16 bits count, so 255, 65791 (0x100FF) and -65281 (0xFFFF00FF) are all refused.
    if ((uint32_t(box.min[0]) & 0xFFFFu) == 255u) throw std::invalid_argument("box minimum x reads as the end word");
    // A record is 24 bytes, so only the first one can need padding. From the second on, the
    // minimum x stands exactly where the end word would be.
    b.Align4();
    for (int32_t v : box.min) b.S32(v);
    for (int32_t v : box.max) b.S32(v);
  }
  // An empty list is this word alone.
  b.U16(255);
}

}  // namespace

CommandList& CommandList::Command(uint16_t word, const std::vector<uint16_t>& args) {
  // The number of arguments is not stored, so the caller must pass exactly as many as the command
  // word calls for; otherwise the following words are read out of step.
  body_.U16(word);
  for (uint16_t a : args) body_.U16(a);
  return *this;
}

CommandList& CommandList::StringCommand(uint16_t word, const std::string& s) {
  body_.U16(word);
  PutString(body_, s);
  return *this;
}

CommandList& CommandList::Word(uint16_t w) {
  // Nothing is checked here: 0xFFFF goes in as it is and reads as the end of the list.
  body_.U16(w);
  return *this;
}

CommandList& CommandList::SetCheatRestarts(const std::vector<std::string>& names) {
  body_.U16(2);
  for (const std::string& n : names) {
    if (n.empty()) throw std::invalid_argument("an empty name ends SetCheatRestarts");
    PutString(body_, n);
  }
  // A lone NUL, which is an empty name, closes the list. That is why empty names are refused
  // above.
  body_.U8(0);
  body_.Align2();
  return *this;
}

CommandList& CommandList::SendPulse() { return Command(3); }
CommandList& CommandList::SendActivate() { return Command(4); }
CommandList& CommandList::SendSuspend() { return Command(5); }
CommandList& CommandList::SendSignal() { return Command(10); }
CommandList& CommandList::SendKill() { return Command(11); }
CommandList& CommandList::SendShatter() { return Command(12); }
CommandList& CommandList::SendVisible(uint16_t visible) { return Command(13, {visible}); }
CommandList& CommandList::SetFog(uint16_t a, uint16_t b, uint16_t c) { return Command(104, {a, b, c}); }
// Signed arguments keep their bit pattern in the unsigned word: -1 is stored as 0xFFFF.
CommandList& CommandList::PlaySound(int16_t sound) { return Command(105, {uint16_t(sound)}); }
CommandList& CommandList::StopSound(int16_t voice) { return Command(106, {uint16_t(voice)}); }
CommandList& CommandList::RetiredCommand(const std::string& s) { return StringCommand(115, s); }
CommandList& CommandList::IgnoredString(const std::string& s) { return StringCommand(119, s); }
CommandList& CommandList::CamFollowPath() { return Command(121); }
CommandList& CommandList::ClearOtherRegion() { return Command(122); }
CommandList& CommandList::SpoolModel(const std::string& name) { return StringCommand(126, name); }
CommandList& CommandList::ClearModelRegion(const std::string& name) { return StringCommand(127, name); }
CommandList& CommandList::SpoolEnvironment(const std::string& name) { return StringCommand(128, name); }
CommandList& CommandList::SpoolSync() { return Command(129); }
CommandList& CommandList::ShowBackground(uint16_t id) { return Command(131, {id}); }
CommandList& CommandList::HideBackground(uint16_t id) { return Command(132, {id}); }

CommandList& CommandList::KillInBox(const std::vector<Box>& boxes) {
  body_.U16(133);
  PutBoxes(body_, boxes);
  return *this;
}

CommandList& CommandList::SetInitialPulses(uint16_t count) { return Command(134, {count}); }
CommandList& CommandList::SeekXA(uint16_t w) { return Command(138, {w}); }
CommandList& CommandList::PlayXA(uint16_t a, uint16_t b) { return Command(139, {a, b}); }
CommandList& CommandList::SetRestart(const std::string& name) { return StringCommand(140, name); }

CommandList& CommandList::HideInBox(uint16_t mode, uint16_t inside, const std::vector<Box>& boxes) {
  // Mode and inside stand between the command word and the first box; the box list then pads
  // itself from there.
  Command(141, {mode, inside});
  PutBoxes(body_, boxes);
  return *this;
}

CommandList& CommandList::UseModelFile(const std::string& name) { return StringCommand(142, name); }
CommandList& CommandList::IfPulseCount(uint16_t n) { return Command(148, {n}); }
CommandList& CommandList::Endif() { return Command(149); }
CommandList& CommandList::KILLVESK() { return Command(152); }
CommandList& CommandList::SetCamSideFeelers(int16_t v) { return Command(153, {uint16_t(v)}); }
CommandList& CommandList::SetCamSideFeelers2(int16_t v) { return Command(154, {uint16_t(v)}); }
CommandList& CommandList::EndRun() { return Command(158); }
CommandList& CommandList::SetCamMode(uint16_t mode) { return Command(160, {mode}); }
CommandList& CommandList::LoadAI(const std::string& s) { return StringCommand(162, s); }
CommandList& CommandList::SetCamSidePush(int16_t v) { return Command(164, {uint16_t(v)}); }
CommandList& CommandList::SetCamSideValue2(int16_t v) { return Command(165, {uint16_t(v)}); }
CommandList& CommandList::SetShadeX(int16_t v) { return Command(166, {uint16_t(v)}); }
CommandList& CommandList::CamParamTransition(uint16_t value, uint16_t frames) { return Command(167, {value, frames}); }
CommandList& CommandList::SetCamPitchBySpeed(int16_t v) { return Command(168, {uint16_t(v)}); }
CommandList& CommandList::SetShadeY(int16_t v) { return Command(169, {uint16_t(v)}); }
CommandList& CommandList::SetSuspendDistance(uint16_t distance) { return Command(170, {distance}); }

CommandList& CommandList::CreateBackground(uint32_t modelChecksum, int16_t a, int16_t b, int16_t c) {
  body_.U16(171);
  // A command word at a multiple of 4 is followed by two zero bytes here; one that stands 2 past
  // it needs none.
  body_.Align4();
  body_.U32(modelChecksum);
  body_.S16(a).S16(b).S16(c);
  return *this;
}

CommandList& CommandList::SetCamHeightBySpeed(int16_t v) { return Command(172, {uint16_t(v)}); }
CommandList& CommandList::CamLookAtTripod() { return Command(173); }
CommandList& CommandList::SetRestartQuiet(const std::string& name) { return StringCommand(176, name); }
CommandList& CommandList::SetRestart2(const std::string& name) { return StringCommand(178, name); }

// The halves go out as two plain words, high one first and without alignment, the reverse of what
// U32 writes: 0x80000000 becomes 0x8000, then 0x0000.
CommandList& CommandList::SetDrawDistance(uint32_t word) { return Command(200, {uint16_t(word >> 16), uint16_t(word)}); }

CommandList& CommandList::Gap(uint32_t endChecksum, uint16_t gapId) {
  body_.U16(201);
  body_.Align4();
  body_.U32(endChecksum);
  body_.U16(gapId);
  return *this;
}

CommandList& CommandList::SetSkyColour(uint32_t colour) { return Command(202, {uint16_t(colour >> 16), uint16_t(colour)}); }
CommandList& CommandList::SetCareerFlag(uint16_t n) { return Command(203, {n}); }
CommandList& CommandList::IfCareerFlag(uint16_t n) { return Command(204, {n}); }
CommandList& CommandList::IfGoal(uint16_t n) { return Command(205, {n}); }

Blob CommandList::Build() const {
  // Works on a copy, so the list itself never gets the end word and can still be extended or built
  // again.
  Blob b = body_;
  b.U16(0xFFFF);
  return b;
}

// ---- Node ----

Node& Node::Links(const std::vector<uint16_t>& links) {
  // The count is stored in 16 bits, and a larger one would wrap.
  if (links.size() > 0xFFFF) throw std::invalid_argument("too many links");
  blob_.U16(uint16_t(links.size()));
  for (uint16_t l : links) blob_.U16(l);
  return *this;
}

Node& Node::Flags(const std::vector<uint8_t>& flags) {
  for (uint8_t f : flags) {
    if (f == 255) throw std::invalid_argument("flag value 255 ends the list");
    blob_.U8(f);
  }
  // The list can end on an odd offset; the padding in Position() makes up for that.
  blob_.U8(255);
  return *this;
}

Node& Node::Position(const Vec& p) {
  // For a node on a 4-byte boundary, type and link count take 4 bytes and no padding follows. One
  // link makes it 6 bytes, and two zeros are added.
  blob_.Align4();
  blob_.S32(p.x).S32(p.y).S32(p.z);
  return *this;
}

Node& Node::Rotation(const Angles& a) {
  blob_.S16(a.x).S16(a.y).S16(a.z);
  return *this;
}

Node& Node::Name(const std::string& name) {
  PutString(blob_, name);
  return *this;
}

Node& Node::Checksum(uint32_t c) {
  blob_.Align4();
  blob_.U32(c);
  return *this;
}

Node& Node::Commands(const CommandList& list) {
  // Command words must start even, also behind raw bytes of odd length.
  blob_.Align2();
  blob_.Append(list.Build());
  return *this;
}

// ---- typed nodes ----

Node ObjectNode(int16_t objectType, const std::vector<uint16_t>& links, const std::vector<uint8_t>& flags,
                const Vec& pos, const std::vector<uint8_t>& record, uint16_t type) {
  Node n(type);
  // The order of the calls is the layout of the node, here and in the builders below; moving one
  // changes the format.
  n.S16(objectType).U16(0).Links(links).Flags(flags).Position(pos);
  Blob r;
  r.Raw(record);
  return n.Raw(r);
}

Node PulseTriggerNode(const std::vector<uint16_t>& links, uint32_t checksum, uint16_t type) {
  Node n(type);
  n.Links(links).Checksum(checksum);
  return n;
}

Node MarkerNode(const std::vector<uint16_t>& links, const Vec& pos, uint16_t type) {
  Node n(type);
  n.Links(links).Position(pos);
  return n;
}

Node CameraPointNode(const std::vector<uint16_t>& links, const Vec& pos, int16_t kind, int16_t framing) {
  Node n(NODE_CAMERA_POINT);
  n.Links(links).Position(pos).S16(kind).S16(framing);
  return n;
}

Node AutoexecNode(const CommandList& list, uint16_t type) {
  Node n(type);
  n.Commands(list);
  return n;
}

Node PickupNode(int16_t pickupType, const std::vector<uint16_t>& links, const Vec& pos, uint16_t createAtStart,
                uint16_t visibility, uint16_t parameter) {
  Node n(NODE_PICKUP);
  n.S16(pickupType).Links(links).Position(pos).U16(createAtStart).U16(visibility).U16(parameter);
  return n;
}

Node CommandPointNode(const std::vector<uint16_t>& links, uint32_t checksum, const CommandList& list) {
  Node n(NODE_COMMAND_POINT);
  n.Links(links).Checksum(checksum).Commands(list);
  return n;
}

Node RestartNode(const std::vector<uint16_t>& links, const Vec& pos, const Angles& angles, const std::string& name,
                 const CommandList& list) {
  Node n(NODE_RESTART);
  n.Links(links).Position(pos).Rotation(angles).Name(name).Commands(list);
  return n;
}

Node RailNode(const std::vector<uint16_t>& links, const Vec& pos, const std::vector<uint16_t>& words,
              const CommandList& list, uint16_t type) {
  Node n(type);
  n.Links(links).Position(pos);
  for (uint16_t w : words) n.U16(w);
  // Even an empty list writes its end word, which marks where the words before it stop.
  return n.Commands(list);
}

Node TrickObNode(const std::vector<uint16_t>& links, uint32_t checksum, const CommandList& list, uint16_t type) {
  if (checksum == 0) throw std::invalid_argument("a trick object's checksum is never 0");
  Node n(type);
  n.Links(links).Checksum(checksum).Commands(list);
  return n;
}

Node CameraPointNode(const std::vector<uint16_t>& links, const Vec& pos, const std::vector<uint8_t>& data) {
  Node n(NODE_CAMERA_POINT);
  n.Links(links).Position(pos);
  Blob d;
  d.Raw(data);
  return n.Raw(d);
}

Node LightNode(const Vec& pos, const uint16_t (&words)[10], uint16_t type) {
  Node n(type);
  // A light has no link count, so its position comes straight after the type word and the padding.
  n.Position(pos);
  for (uint16_t w : words) n.U16(w);
  return n;
}

// ---- File ----

uint16_t File::Add(const Node& node) {
  // The terminator takes the last index.
  if (nodes_.size() >= 0xFFFE) throw std::length_error("too many trigger nodes");
  // The node is copied, so later changes to the caller's node don't reach the file. Its place in
  // this list is the index that links use.
  nodes_.push_back(node);
  return uint16_t(nodes_.size() - 1);
}

std::vector<uint8_t> File::Write() const {
  // The count includes the terminator, which has its own row in the offset table.
  const uint32_t n = uint32_t(nodes_.size()) + 1;
  std::vector<uint8_t> out;
  auto put16 = [&out](uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  };
  auto set32 = [&out](size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) out[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  for (char c : {'_', 'T', 'R', 'G'}) out.push_back(uint8_t(c));
  put16(2);
  put16(0);
  put16(uint16_t(n));
  put16(0);
  // The table is reserved as zeros and filled in as each node is placed. With two nodes n is 3,
  // and the first node starts at 12 + 12 = 24.
  out.resize(12 + 4 * size_t(n), 0);
  for (uint32_t i = 0; i + 1 < n; i++) {
    // The padding comes before the offset is noted, so the table points at the type word itself.
    if (out.size() & 1) out.push_back(0);
    set32(12 + 4 * i, uint32_t(out.size()));
    // The node is laid out for the offset just stored. Bytes made for another offset could have
    // the wrong padding.
    const std::vector<uint8_t> bytes = nodes_[i].Data().Bytes(uint32_t(out.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  if (out.size() & 1) out.push_back(0);
  set32(12 + 4 * (n - 1), uint32_t(out.size()));
  put16(NODE_TERMINATOR);
  return out;
}

}  // namespace trgw
