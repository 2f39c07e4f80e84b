/*
 * Synthesises the demo's sound files from code alone: a WAV for each effect name in the sound bank
 * table and an Ogg Vorbis tune for each music track in use. SoundWriter_WriteDemo drives it,
 * passing effect samples through SynthEffect and MakeWav, and tunes through SynthTune and
 * EncodeOgg, before writing the bytes out. Pitch, length, timbre and melody derive from the name's
 * hash or the track number, with no clock or random source, so a name or track gives the same
 * samples on each run.
 */
#include "tools/content/sound_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "game/engine/music.h"
#include "pc/sound/soundbank.h"

namespace {

// Shifts put the low byte first whatever the host's byte order, as RIFF needs; bits above 16 are
// dropped.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutTag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

// 32-bit FNV-1a. Changing it changes the sound, length and bit depth of the effects, since all of
// those are taken from this value.
uint32_t NameHash(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// Limits before rounding, so the cast to 16 bits cannot overflow.
int16_t Clip(double v) { return int16_t(std::lround(std::fmax(-32767.0, std::fmin(32767.0, v)))); }

}  // namespace

// The frames are samples already interleaved by channel, so their count times the sample size is
// the whole data size. Bits must be 8 or 16: any other depth would write two bytes a sample while
// the header says otherwise.
std::vector<uint8_t> SoundWriter_MakeWav(const WavSpec& spec, const std::vector<int16_t>& frames) {
  const uint32_t bytesPer = uint32_t(spec.bits / 8);
  const uint32_t dataBytes = uint32_t(frames.size()) * bytesPer;
  std::vector<uint8_t> b;
  PutTag(b, "RIFF");
  Put32(b, 0);  // patched below
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, uint32_t(spec.channels));
  Put32(b, uint32_t(spec.rate));
  Put32(b, uint32_t(spec.rate) * uint32_t(spec.channels) * bytesPer);
  Put16(b, uint32_t(spec.channels) * bytesPer);
  Put16(b, uint32_t(spec.bits));
  PutTag(b, "data");
  Put32(b, dataBytes);
  for (int16_t v : frames) {
    // 8-bit WAV samples are unsigned with silence at 128: -32768 becomes 0, 0 becomes 128 and
    // 32767 becomes 255.
    if (spec.bits == 8) b.push_back(uint8_t((v >> 8) + 128));
    else Put16(b, uint16_t(v));
  }
  // RIFF chunks start on even offsets. The pad byte is left out of the data chunk's own size but
  // counts in the RIFF size below.
  if (dataBytes & 1) b.push_back(0);
  if (spec.loop) {
    PutTag(b, "smpl");
    // Nine fixed fields of 4 bytes, then one loop record of six.
    Put32(b, 36 + 24);
    Put32(b, 0);                                    // manufacturer
    Put32(b, 0);                                    // product
    Put32(b, uint32_t(1000000000ull / uint32_t(spec.rate)));  // sample period, ns
    Put32(b, 60);                                   // unity note
    Put32(b, 0);                                    // pitch fraction
    Put32(b, 0);                                    // SMPTE format
    Put32(b, 0);                                    // SMPTE offset
    Put32(b, 1);                                    // loops
    Put32(b, 0);                                    // sampler data
    Put32(b, 0);                                    // cue id
    Put32(b, 0);                                    // forward loop
    Put32(b, spec.loopStart);
    Put32(b, spec.loopEnd);
    Put32(b, 0);  // fraction
    Put32(b, 0);  // play forever
  }
  // The RIFF size leaves out its own tag and size field, and is known only once the optional
  // chunks are in.
  uint32_t riff = uint32_t(b.size() - 8);
  b[4] = uint8_t(riff);
  b[5] = uint8_t(riff >> 8);
  b[6] = uint8_t(riff >> 16);
  b[7] = uint8_t(riff >> 24);
  return b;
}

// The hash picks one of three timbres, a base pitch of 180 to 1079 Hz and, for one-shots, a length
// of 0.12 to 0.36 s. Samples are mono at 44100 Hz.
std::vector<int16_t> SoundWriter_SynthEffect(const std::string& name, bool looping) {
  const uint32_t h = NameHash(name);
  const double rate = 44100.0;
  const int kind = int(h % 3);
  double base = 180.0 + double((h >> 4) % 900);
  size_t n = size_t(rate * (looping ? 0.5 : 0.12 + double((h >> 12) % 25) / 100.0));
  if (looping) {
    // Whole cycles, so the loop joins without a click.
    size_t period = size_t(rate / base);
    // The pitch is retuned to a whole number of samples a cycle. A base of 200 Hz gives a period
    // of 220, so about 200.45 Hz, and 22050 samples shorten to 100 cycles, 22000 samples.
    base = rate / double(period);
    n = period * (n / period);
  }
  std::vector<int16_t> out(n);
  uint32_t noise = h | 1;
  const double twoPi = 6.283185307179586;
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / rate;
    // One-shots fade in over 64 samples, to avoid a click at the start, then decay; a loop keeps a
    // constant level.
    double env = looping ? 1.0 : std::exp(-t * 9.0) * std::fmin(1.0, double(i) / 64.0);
    noise = noise * 1664525u + 1013904223u;
    double white = double(int32_t(noise)) / 2147483648.0;
    double v;
    if (kind == 0) {
      v = std::sin(twoPi * base * t);
    } else if (kind == 1) {
      v = 0.7 * white + 0.3 * std::sin(twoPi * base * 0.5 * t);
    } else {
      // A loop of whole cycles needs a fixed pitch; one-shots may sweep.
      double f = looping ? base : base * (1.0 + 2.0 * t);
      // As f itself grows with t, the heard pitch rises as base * (1 + 4t): 1.4 times the base
      // after 0.1 s.
      v = std::sin(twoPi * f * t) > 0 ? 0.6 : -0.6;
    }
    out[i] = Clip(v * env * 9000.0);
  }
  return out;
}

// Returns interleaved stereo, a decaying lead over a steady bass. The rate must be at least 4, or
// the beat length is 0 and the modulo below divides by it.
std::vector<int16_t> SoundWriter_SynthTune(int seed, int rate, int seconds) {
  static const double kScale[] = {261.63, 293.66, 329.63, 392.00, 440.00, 523.25};
  const size_t frames = size_t(rate) * size_t(seconds);
  const size_t beat = size_t(rate) / 4;
  std::vector<int16_t> out(frames * 2);
  uint32_t r = uint32_t(seed) * 2654435761u + 1;
  double freq = kScale[0], phase = 0.0, bassPhase = 0.0;
  for (size_t i = 0; i < frames; ++i) {
    if (i % beat == 0) {
      r = r * 1664525u + 1013904223u;
      // Uses the generator's upper bits, as the low bits of such a generator repeat in short
      // cycles.
      freq = kScale[(r >> 16) % 6];
    }
    double tb = double(i % beat) / double(beat);
    // Phase is accumulated rather than computed from i, so a new note carries on from the old
    // phase without a jump.
    phase += 6.283185307179586 * freq / rate;
    // The bass alternates between 65.41 Hz and its octave every four beats.
    bassPhase += 6.283185307179586 * 65.41 * (1 + (i / (beat * 4)) % 2) / rate;
    double lead = std::sin(phase) * std::exp(-tb * 4.0);
    double bass = std::sin(bassPhase);
    out[i * 2] = Clip((0.5 * lead + 0.35 * bass) * 12000.0);
    out[i * 2 + 1] = Clip((0.35 * lead + 0.5 * bass) * 12000.0);
  }
  return out;
}

// Returns an empty vector when the encoder refuses the channels, rate or quality; WriteDemo takes
// that as failure.
std::vector<uint8_t> SoundWriter_EncodeOgg(const std::vector<int16_t>& frames, int channels, int rate, float quality) {
  std::vector<uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "zv2content");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x5a563200);
  ogg_packet hdr, hdrComm, hdrCode;
  vorbis_analysis_headerout(&vd, &vc, &hdr, &hdrComm, &hdrCode);
  ogg_stream_packetin(&os, &hdr);
  ogg_stream_packetin(&os, &hdrComm);
  ogg_stream_packetin(&os, &hdrCode);
  // Flushing forces the three header packets out at once, so that audio starts on a fresh page, as
  // Vorbis in Ogg requires.
  ogg_page og;
  auto emit = [&](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  while (ogg_stream_flush(&os, &og) != 0) emit(og);

  const size_t total = frames.size() / size_t(channels);
  size_t pos = 0;
  bool eos = false;
  while (!eos) {
    size_t chunk = std::min<size_t>(1024, total - pos);
    if (chunk == 0) {
      // Writing 0 samples tells the encoder the input has ended; the last packet then carries the
      // end mark that stops the outer loop.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, int(chunk));
      for (size_t i = 0; i < chunk; ++i)
        for (int c = 0; c < channels; ++c) buf[c][i] = float(frames[(pos + i) * size_t(channels) + size_t(c)]) / 32768.0f;
      vorbis_analysis_wrote(&vd, int(chunk));
      pos += chunk;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        // Gives no page until enough packets have gathered or the final one is in.
        while (!eos && ogg_stream_pageout(&os, &og) != 0) {
          emit(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  // The info goes last because the encoder state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

std::vector<int> SoundWriter_DemoTracks() {
  // The playlist walks tracks 0..5 of each group (those with a length) from
  // track 16 on; with the music off each level 0..9 plays its ambience track
  // (group level / 5, index level % 5) where one exists.
  std::set<int> tracks;
  // Index 5 of a group has the same number as index 0 of the next (3 * 5 + 5 = 4 * 5 + 0 = 20);
  // the set keeps it once.
  for (int g = 0; g < MUSIC_GROUPS; ++g)
    for (int i = 0; i <= 5; ++i)
      if (MusicTrackLengths[g][i] != -1 && g * 5 + i >= MUSIC_FIRST_PLAYLIST_TRACK) tracks.insert(g * 5 + i);
  for (int level = 0; level < 10; ++level)
    if (MusicTrackLengths[level / 5][level % 5] != -1) tracks.insert(level);
  return {tracks.begin(), tracks.end()};
}

bool SoundWriter_WriteDemo(const DemoContext& ctx) {
  // Names that any row loops get a sampler loop; rows that do not loop
  // switch it off when they play.
  std::set<std::string> names, looping;
  for (const auto& bank : SoundBankTable)
    for (const SoundEffectEntry& row : bank) {
      if (row.id == -1) break;
      // The length is bounded because a name may fill its field with no terminator.
      std::string n(row.name, strnlen(row.name, sizeof(row.name)));
      if (n.empty()) continue;
      names.insert(n);
      if (row.loop) looping.insert(n);
    }
  for (const std::string& n : names) {
    bool loop = looping.count(n) != 0;
    std::vector<int16_t> pcm = SoundWriter_SynthEffect(n, loop);
    // Rate and channels keep the WavSpec defaults, which must match SynthEffect's 44100 Hz mono.
    WavSpec spec;
    spec.bits = (NameHash(n) % 4 == 0) ? 8 : 16;
    if (loop) {
      spec.loop = true;
      spec.loopStart = 0;
      // The sampler loop's end is inclusive, so it is the last sample's index: 21999 for 22000
      // samples.
      spec.loopEnd = uint32_t(pcm.size() - 1);
    }
    std::vector<uint8_t> wav = SoundWriter_MakeWav(spec, pcm);
    if (!Content_WriteFile(ctx.stageDir + "/audio/" + n + ".wav", wav.data(), wav.size())) return false;
  }
  for (int track : SoundWriter_DemoTracks()) {
    std::vector<int16_t> tune = SoundWriter_SynthTune(track, 22050, 6);
    std::vector<uint8_t> ogg = SoundWriter_EncodeOgg(tune, 2, 22050, 0.0f);
    if (ogg.empty()) return false;
    char name[MUSIC_NAME_SIZE];
    // Undoes the group * 5 + index numbering: track 16 is group 3, index 1.
    Redbook_TrackName(track / 5, track % 5, name);
    // The archive copy streams only when stored unpacked; the music folder
    // beside the program serves the track otherwise.
    if (!Content_WriteFile(ctx.stageDir + "/music/" + name, ogg.data(), ogg.size())) return false;
    if (!Content_WriteFile(ctx.outDir + "/Music/" + name, ogg.data(), ogg.size())) return false;
  }
  return true;
}
