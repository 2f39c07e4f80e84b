// Writer of animation data for model files: raw frames (a transform per item
// and frame), key-step frames (a transform per part and key) and the
// compressed form (six channel packets per part), from the chunk layout.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/demo.h"
#include "tools/content/psx_writer.h"

namespace animw {

// Nine 4.12 rotation elements (row-major) and three whole-unit translations.
struct Transform {
  int16_t m[9] = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
  int16_t t[3] = {};
};

// Rotation about z by an angle in 4096 steps to a turn, rounded to 4.12.
Transform RotZ(int32_t angle, int16_t tx, int16_t ty, int16_t tz);

// frames[f][i]: transform i of frame f (one per item of the file).
psxw::Anim RawAnim(const std::vector<std::vector<Transform>>& frames);
// keys[k][p]: transform of part p at frame k * (step + 1); frames: the frame count.
psxw::Anim KeyedAnim(const std::vector<std::vector<Transform>>& keys, uint32_t frames, uint32_t step);

// One channel's packet: the values of all frames, a key every keyStep + 1
// frames. Lossless with keyStep 0; otherwise the frames between keys are what
// the reader interpolates.
std::vector<uint8_t> ChannelPacket(const std::vector<int16_t>& values, uint32_t keyStep = 0);
// channels[p][c][f]: part p, channel c (angle x, y, z, pivot x, y, z), frame f.
psxw::Anim CompressedAnim(const std::vector<std::vector<std::vector<int16_t>>>& channels, uint32_t keyStep = 0);

// The two-part demo model (a body and an arm that swings out and back over
// DEMO_FRAMES frames): raw animation 0 and keyed animation 1 in one file,
// compressed animation 0 in the other.
constexpr uint32_t DEMO_FRAMES = 16;
constexpr uint32_t DEMO_KEY_STEP = 3;
// Parts of an animated model count in sixteenths of a world unit (their
// vertices and translations alike).
constexpr int16_t DEMO_PART_UNIT = 16;
// The arm's offset from the body in frame f (part units).
void DemoArm(uint32_t frame, int16_t* angleZ, int16_t* x, int16_t* y);
psxw::File DemoRawFile();
psxw::File DemoCompressedFile();
}  // namespace animw

// Demo step: data/animdemo.psx (raw and keyed) and data/animzip.psx (compressed).
bool AnimWriter_WriteDemo(const DemoContext& ctx);
