// Writer of replay files: per skater a 523776-byte saved buffer with the
// replay header at 0, the recording-start header at 512 and the bit-packed
// stream of frame records at 18432 (32-bit little-endian words, values
// least significant bit first, each coded against the previous frames).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace replayw {

constexpr uint32_t SAVED_BYTES = 523776;
constexpr uint32_t STREAM_OFFSET = 18432;

struct Car {
  int32_t x = 0, y = 0, z = 0;  // whole units
  int16_t a = 0, b = 0, c = 0;
};

// One frame as recorded; positions in whole units, angles 0..4095.
struct Frame {
  Car cars[8];
  int32_t pos[3] = {};
  int32_t ang[3] = {};
  int32_t state = 0;      // 0..15
  int32_t anim = 0;       // 0..255
  int32_t animFrame = 0;  // 0..255
  bool mirrored = false;
  bool flipping = false;
  int32_t flipAngle = 0;
  int32_t ticks = 0;      // 0..15
  int32_t sound = -1;     // -1 none, else 0..511
  bool soundPlay = true;  // play a sound effect, else stop a voice
  int32_t splat = -1;     // -1 none, else 0..3
  int32_t trickOb = -1;   // -1 none, else 0..511
};

struct Highlight {
  uint16_t start = 0, end = 0;
  int32_t score = 0;
};

struct Header {
  uint32_t frames = 0;
  Highlight highlights[5];
  int16_t skaters = 1;
  uint8_t skater[2] = {0, 255};
  uint8_t costume[2] = {0, 0};
  uint16_t level = 0;
  uint16_t game = 0;
  uint8_t goals = 7;
  uint8_t scriptFlags = 0;
  uint32_t money[2] = {};
  uint32_t deck[2] = {};
  uint32_t deckOwner[2] = {};
  // Empty: no custom-skater record; else its name (up to 32 characters).
  std::string customName[2];
};

// The 640 header bytes.
std::vector<uint8_t> HeaderBytes(const Header& h);
// The stream words of the frames, the last partial word included.
std::vector<uint8_t> StreamBytes(const std::vector<Frame>& frames);
// One skater's saved buffer; the header's frame count is set from frames.
std::vector<uint8_t> SavedBuffer(Header h, const std::vector<Frame>& frames);

// The demo replay DemoA.rec: one skater on the demo park's level 0 rolling
// from the start with one ollie, which is its highlight.
constexpr int32_t DEMO_FRAMES = 240;
std::vector<Frame> DemoFrames();
std::vector<uint8_t> DemoReplay();

}  // namespace replayw

struct DemoContext;
// Writes data/DemoA.rec.
bool ReplayWriter_WriteDemo(const DemoContext& ctx);
