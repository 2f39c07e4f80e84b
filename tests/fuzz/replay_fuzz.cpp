// Loads arbitrary bytes as a replay file through its header checks and
// decodes every skater's stream to its end.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/skater/video.h"
#include "pc/debug.h"

namespace {

void Quiet(const char*) {}

void Decode(const std::vector<uint8_t>& file, uint32_t at, uint32_t frames) {
  VideoBits in;
  Video_BeginRead(&in, file.data() + at + VIDEO_STREAM_AT, VIDEO_STREAM_SAVED_WORDS);
  VideoCoder coder;
  Video_ResetCoder(&coder, 0);
  VideoFrame f;
  for (uint32_t n = 0; n < frames; n++)
    if (Video_DecodeFrame(&in, &coder, &f) != VIDEO_FRAME_OK) break;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Debug_SetSink(&Quiet);
  // The raw bytes first: mostly too short, which must be refused.
  Video_CheckReplay(data, uint32_t(size), nullptr, nullptr);
  // Then as a file of two saved buffers: the input's first 640 bytes are the
  // header, the rest the start of both streams.
  // One file for all runs; only what the last run wrote is cleared.
  static std::vector<uint8_t> file(2 * size_t(VIDEO_SAVE_SIZE), 0);
  static size_t written = 0;
  for (size_t at : {size_t(0), size_t(VIDEO_SAVE_SIZE)}) {
    std::memset(file.data() + at, 0, VIDEO_HEADER_SIZE);
    std::memset(file.data() + at + VIDEO_STREAM_AT, 0, written);
  }
  const size_t head = std::min<size_t>(size, VIDEO_HEADER_SIZE);
  std::memcpy(file.data(), data, head);
  std::memcpy(file.data() + VIDEO_SAVE_SIZE, data, head);
  const size_t rest = std::min<size_t>(size - head, VIDEO_SAVE_SIZE - VIDEO_STREAM_AT);
  written = rest;
  if (rest) {
    std::memcpy(file.data() + VIDEO_STREAM_AT, data + head, rest);
    std::memcpy(file.data() + VIDEO_SAVE_SIZE + VIDEO_STREAM_AT, data + head, rest);
  }
  VideoHeader one, two;
  if (Video_CheckReplay(file.data(), uint32_t(file.size()), &one, &two) != 0) return 0;
  Decode(file, 0, one.mNumFrames);
  if (one.mNumSkaters == 2) Decode(file, VIDEO_SAVE_SIZE, two.mNumFrames);
  Debug_SetSink(nullptr);
  return 0;
}
