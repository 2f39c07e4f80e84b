// Sound content: WAV samples (PCM, optional sampler loop) and Ogg Vorbis
// music tracks, plus the demo step that synthesizes one sample for every name
// of the built-in sound banks and every music track the game can name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/demo.h"

struct WavSpec {
  int channels = 1;  // 1 or 2
  int bits = 16;     // 8 or 16
  int rate = 44100;
  bool loop = false;       // write a sampler chunk with one forward loop
  uint32_t loopStart = 0;  // frames
  uint32_t loopEnd = 0;    // last frame of the loop (inclusive, as the chunk stores it)
};

// A RIFF/WAVE image of interleaved 16-bit frames (8-bit output is derived).
std::vector<uint8_t> SoundWriter_MakeWav(const WavSpec& spec, const std::vector<int16_t>& frames);
// A short synthesized mono effect at 44100 Hz, chosen from the name; a
// looping one is a steady sound meant to be looped whole.
std::vector<int16_t> SoundWriter_SynthEffect(const std::string& name, bool looping);
// Ogg Vorbis of interleaved 16-bit frames; empty on failure.
std::vector<uint8_t> SoundWriter_EncodeOgg(const std::vector<int16_t>& frames, int channels, int rate, float quality);
// A little looping tune, stereo, seconds long.
std::vector<int16_t> SoundWriter_SynthTune(int seed, int rate, int seconds);

// The track numbers the demo ships: the whole playlist and the levels'
// ambience tracks.
std::vector<int> SoundWriter_DemoTracks();
// Demo step: audio/<name>.wav for every bank sample and music/QEVXnn.ogg for
// each of SoundWriter_DemoTracks under ctx.stageDir; the tracks also go to
// the music folder beside the program (ctx.outDir/Music).
bool SoundWriter_WriteDemo(const DemoContext& ctx);
