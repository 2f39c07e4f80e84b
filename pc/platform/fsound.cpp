// The sound library: a 32-channel software mixer over SDL2 audio, WAV samples
// and Ogg Vorbis streams. One lock guards the whole state; the game thread
// takes it per call and the audio callback per buffer.
#include "pc/platform/fsound.h"
#include "pc/platform/bytes.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "pc/files/pcfile.h"

// Turns loaded WAV samples and opened Ogg ranges into 16-bit stereo output. A play call claims a
// slot in the fixed channel table and returns a handle; MixLocked then resamples and sums the
// slots in use, driven by the SDL callback or by FSOUND_Mixer_Pull. The lists of samples and
// streams own those objects, and a channel only borrows one, so freeing an object releases its
// channels first. Loading and playing need FSOUND_Init, a memory limit has to be set before it,
// and FSOUND_Close tears everything down so that the library can be initialised again.
struct FSOUND_SAMPLE {
  std::vector<int16_t> pcm;  // interleaved, channels per frame
  int channels = 1;
  int rate = 44100;
  uint32_t frames = 0;
  bool loop = false;
  uint32_t loopStart = 0;
  uint32_t loopEnd = 0;
  size_t poolBytes = 0;
};

// The Vorbis decoder keeps this object's address as its data source, so a stream must stay at one
// place in memory while vfOpen is true. It is heap-allocated and handled by pointer for that
// reason.
struct FSOUND_STREAM {
  FILE* file = nullptr;
  long start = 0;   // byte range of the file that holds the Ogg data
  long length = 0;
  long pos = 0;     // read position inside the range
  OggVorbis_File vf{};
  bool vfOpen = false;
  bool loop = true;
  int channels = 2;
  int rate = 44100;
  // Holds -1 when idle. ReleaseChannel resets it, so a stream that ends inside the mixer also
  // loses its handle.
  int channel = -1;  // channel handle while playing
  // Decoded frames waiting to be mixed.
  int16_t buf[4096 * 2]{};
  int bufFrames = 0;
  int bufPos = 0;
  uint64_t framesOut = 0;  // frames handed to the resampler since the start
  bool ended = false;
};

namespace {

constexpr int MAX_CHANNELS = 32;
// The low 8 bits of a handle are the table index and the bits above are the serial: index 5 with
// serial 3 gives 5 | 3 << 8 = 773.
constexpr int CHANNEL_INDEX_BITS = 8;
constexpr int CHANNEL_INDEX_MASK = (1 << CHANNEL_INDEX_BITS) - 1;

// One slot of the mixer. A slot in use plays either a sample or a stream; the other pointer stays
// null, and MixLocked chooses the mixing routine by it.
struct Channel {
  bool used = false;
  // Survives ReleaseChannel, since the next allocation counts on from it to make old handles
  // stale.
  int serial = 0;
  FSOUND_SAMPLE* sample = nullptr;
  FSOUND_STREAM* stream = nullptr;
  // The high half is the frame index and the low half the fraction, so frame 1.5 is 0x180000000.
  uint64_t pos = 0;  // 32.32 frame position (samples)
  int frequency = 44100;
  int volume = 255;
  bool paused = false;
  // Takes effect only if the sample itself has a usable loop range.
  bool loop = false;
  // Streams: the two frames the resampler interpolates between.
  int16_t prev[2]{};
  int16_t next[2]{};
  uint32_t phase = 0;  // 0.32 fraction between prev and next
};

std::recursive_mutex g_lock;
// Tests: runs after a sample starts, outside the lock, as a mix could.
void (*g_startHook)(int channel) = nullptr;
bool g_init = false;
int g_error = FSOUND_ERR_NONE;
// Output rate and the divisor of every resampling step; FSOUND_Init accepts 4000 to 96000, which
// keeps it above zero.
int g_rate = 32000;
int g_channelCount = MAX_CHANNELS;
Channel g_channels[MAX_CHANNELS];
// These two lists own their objects and also decide whether a caller's pointer is live: it is
// looked up here by address before it is dereferenced.
std::vector<FSOUND_SAMPLE*> g_samples;
std::vector<FSOUND_STREAM*> g_streams;
int g_sampleLoads = 0;
int g_badFrees = 0;

// Memory: samples are counted against the pool handed over by the back end.
size_t g_poolSize = 0;  // 0: no limit (own heap)
// Sum of poolBytes over the live samples. With a limit set it never exceeds g_poolSize, so the
// subtraction in FSOUND_Sample_Load cannot wrap.
size_t g_poolUsed = 0;

bool g_useDevice = true;
SDL_AudioDeviceID g_device = 0;
// True once SDL's audio subsystem was started, even if no device opened, so that FSOUND_Close
// knows to shut it down.
bool g_sdlAudio = false;
bool g_saidSilent = false;

int g_failInit = 0;
int g_failMemory = 0;


// Resolves a handle to its slot, or null if it is negative, out of range, free or from an earlier
// use. Handle 773 splits into index 5 and serial 3; after slot 5 is reused its serial is 4, and
// 773 no longer matches. Call it with the lock held, and drop the pointer before unlocking.
Channel* ChannelOf(int handle) {
  if (handle < 0) return nullptr;
  int index = handle & CHANNEL_INDEX_MASK;
  if (index >= g_channelCount) return nullptr;
  Channel& c = g_channels[index];
  if (!c.used || c.serial != (handle >> CHANNEL_INDEX_BITS)) return nullptr;
  return &c;
}

// Works on a slot that is already free too. The stream's back reference is cleared first, so the
// stream must still exist here: release before deleting it.
void ReleaseChannel(Channel& c) {
  if (c.stream) c.stream->channel = -1;
  c.used = false;
  c.sample = nullptr;
  c.stream = nullptr;
  c.paused = false;
}

// A free channel, or null. The serial keeps handles below 2^31.
Channel* AllocChannel(int* handle) {
  for (int i = 0; i < g_channelCount; ++i) {
    Channel& c = g_channels[i];
    if (c.used) continue;
    // Resets volume, position, phase and the pause flag to their defaults while advancing the
    // serial. The mask keeps 22 bits, which with the 8 index bits makes at most a 30-bit handle,
    // so it is never negative; after 4194303 the serial returns to 0.
    c = Channel{.serial = (c.serial + 1) & 0x3FFFFF};
    c.used = true;
    *handle = i | (c.serial << CHANNEL_INDEX_BITS);
    return &c;
  }
  return nullptr;
}

// --- Ogg over a byte range ---
size_t RangeRead(void* ptr, size_t size, size_t n, void* src) {
  auto* s = static_cast<FSOUND_STREAM*>(src);
  if (size == 0) return 0;
  // Clamped to what is left of the range, so the decoder sees an end of file at the range's end
  // even when the host file goes on.
  long want = long(std::min<size_t>(size * n, size_t(s->length - s->pos)));
  if (want <= 0) return 0;
  // The range position is kept apart from the FILE's own, so each read seeks to the absolute
  // offset first.
  if (std::fseek(s->file, s->start + s->pos, SEEK_SET) != 0) return 0;
  size_t got = std::fread(ptr, 1, size_t(want), s->file);
  s->pos += long(got);
  return got / size;
}
int RangeSeek(void* src, ogg_int64_t off, int whence) {
  auto* s = static_cast<FSOUND_STREAM*>(src);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->length;
  ogg_int64_t p = base + off;
  // The end itself is a valid target, as the decoder seeks there to learn the length. A refused
  // seek leaves pos unchanged.
  if (p < 0 || p > s->length) return -1;
  s->pos = long(p);
  return 0;
}
long RangeTell(void* src) { return static_cast<FSOUND_STREAM*>(src)->pos; }

// The decoder is cleared before the file is closed. It was opened without a close callback, so
// ov_clear leaves the FILE open and closing it falls to this function.
void CloseStreamFile(FSOUND_STREAM* s) {
  if (s->vfOpen) ov_clear(&s->vf);
  s->vfOpen = false;
  if (s->file) std::fclose(s->file);
  s->file = nullptr;
}

// Refills the decode buffer; false at the end of a track that does not loop
// (or of one that yields nothing at all).
bool StreamFill(FSOUND_STREAM* s) {
  // The limit stops a looping track that decodes to nothing from seeking to its start forever
  // while the lock is held.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int section = 0;
    // Asks for signed 16-bit little-endian output. The result is a byte count and may be far less
    // than the buffer: 4096 bytes of stereo make 1024 frames.
    long got = ov_read(&s->vf, reinterpret_cast<char*>(s->buf), sizeof(s->buf), 0, 2, 1, &section);
    if (got > 0) {
      s->bufFrames = int(got / (2 * s->channels));
      s->bufPos = 0;
      if (s->bufFrames > 0) return true;
      continue;
    }
    if (got < 0 && got != OV_HOLE) break;  // damaged data ends the track
    // A hole is a gap in the data that decoding can continue past, so it only costs an attempt.
    if (got == OV_HOLE) continue;
    // A result of zero is the end of the track: a looping one goes back to its first frame and
    // reads again.
    if (!s->loop || ov_pcm_seek(&s->vf, 0) != 0) break;
    // The reported position restarts with each pass of the loop.
    s->framesOut = 0;
  }
  s->ended = true;
  return false;
}

// Hands out one stereo frame, refilling the buffer when it is used up. Mono is copied to both
// sides, so the mixer needs no separate case for it. False means the stream has ended, and out is
// then left as it was.
bool StreamFrame(FSOUND_STREAM* s, int16_t out[2]) {
  if (s->ended) return false;
  if (s->bufPos >= s->bufFrames && !StreamFill(s)) return false;
  const int16_t* f = s->buf + s->bufPos * s->channels;
  out[0] = f[0];
  out[1] = s->channels > 1 ? f[1] : f[0];
  ++s->bufPos;
  ++s->framesOut;
  return true;
}

// Drops buffered frames and the end mark but does not move the decoder; a caller that wants
// another position also seeks it.
void StreamRewindState(FSOUND_STREAM* s) {
  s->bufFrames = s->bufPos = 0;
  s->ended = false;
}

// --- Mixing ---
void MixSample(Channel& c, int32_t* acc, int frames) {
  FSOUND_SAMPLE* smp = c.sample;
  // A data chunk shorter than one frame gives an empty sample. It has no frame to read, so the
  // channel is freed at once.
  if (smp->frames == 0) {
    ReleaseChannel(c);
    return;
  }
  // Source frames per output frame in 32.32: 44100 into 32000 advances by about 1.378.
  const uint64_t step = (uint64_t(uint32_t(c.frequency)) << 32) / uint64_t(g_rate);
  const bool loop = c.loop && smp->loop && smp->loopEnd > smp->loopStart;
  // With looping switched off during play, the end moves from the loop's end to the sample's, so
  // the sound plays out its tail.
  const uint64_t end = uint64_t(loop ? smp->loopEnd : smp->frames) << 32;
  const uint64_t loopLen = uint64_t(smp->loopEnd - smp->loopStart) << 32;
  const int ch = smp->channels;
  for (int i = 0; i < frames; ++i) {
    if (c.pos >= end) {
      if (!loop) {
        ReleaseChannel(c);
        return;
      }
      // Steps back by as many whole loops as needed, since one large step can pass a short loop
      // several times. With a loop of 100 to 300 and a position of 720, (720 - 300) / 200 + 1 = 3
      // lengths come off, leaving 120.
      c.pos -= loopLen * ((c.pos - end) / loopLen + 1);
    }
    uint32_t f0 = uint32_t(c.pos >> 32);
    uint32_t f1 = f0 + 1;
    // The last frame has no right neighbour: a loop blends into its first frame to avoid a click
    // at the seam, and a one-shot repeats the last frame instead of reading past the data.
    if (f1 >= uint32_t(end >> 32)) f1 = loop ? smp->loopStart : f0;
    // The top 16 bits of the fraction suffice: at position 10.25 this is 16384, and neighbours 100
    // and 200 give 125.
    int32_t frac = int32_t((c.pos >> 16) & 0xFFFF);
    for (int k = 0; k < 2; ++k) {
      int src = ch > 1 ? k : 0;
      int32_t a = smp->pcm[size_t(f0) * ch + src];
      int32_t b = smp->pcm[size_t(f1) * ch + src];
      // Full-scale neighbours differ by up to 65535: the product needs 64 bits.
      int32_t v = a + int32_t((int64_t(b - a) * frac) >> 16);
      acc[i * 2 + k] += v * c.volume / 255;
    }
    c.pos += step;
  }
}

// Resamples from two held frames, since a stream cannot be indexed like a sample. It steps by the
// stream's own rate and ignores the channel's frequency, which is why FSOUND_SetFrequency refuses
// streams.
void MixStream(Channel& c, int32_t* acc, int frames) {
  FSOUND_STREAM* s = c.stream;
  const uint64_t step64 = (uint64_t(uint32_t(s->rate)) << 32) / uint64_t(g_rate);
  for (int i = 0; i < frames; ++i) {
    for (int k = 0; k < 2; ++k) {
      int32_t a = c.prev[k], b = c.next[k];
      int32_t v = a + int32_t(((int64_t(b) - a) * int64_t(c.phase)) >> 32);
      acc[i * 2 + k] += v * c.volume / 255;
    }
    uint64_t ph = uint64_t(c.phase) + step64;
    // One output frame may use up several source frames: a phase of 0.7 plus a step of 1.378 is
    // 2.078, so two are pulled and 0.078 remains.
    while (ph >= (uint64_t(1) << 32)) {
      ph -= uint64_t(1) << 32;
      c.prev[0] = c.next[0];
      c.prev[1] = c.next[1];
      if (!StreamFrame(s, c.next)) {
        // The rest of the buffer keeps what the other channels add, so an ended stream falls
        // silent mid-buffer.
        ReleaseChannel(c);
        return;
      }
    }
    c.phase = uint32_t(ph);
  }
}

// Needs the lock. Before FSOUND_Init and after FSOUND_Close it still fills out, with silence.
void MixLocked(int16_t* out, int frames) {
  // Kept between calls (under the lock) so mixing does not allocate; never
  // destroyed, since an exit may run its destructors under the callback.
  static std::vector<int32_t>& acc = *new std::vector<int32_t>;
  acc.assign(size_t(frames) * 2, 0);
  if (g_init) {
    for (int i = 0; i < g_channelCount; ++i) {
      Channel& c = g_channels[i];
      if (!c.used || c.paused) continue;
      if (c.sample) MixSample(c, acc.data(), frames);
      else if (c.stream) MixStream(c, acc.data(), frames);
    }
  }
  // Channels are summed in 32 bits and limited only here, so loud ones can cancel each other out
  // before clipping applies.
  for (size_t i = 0; i < acc.size(); ++i) out[i] = int16_t(std::clamp(acc[i], -32768, 32767));
}

void AudioCallback(void*, Uint8* stream, int len) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  // A stereo frame of 16-bit samples is 4 bytes, so len / 4 is the frame count.
  MixLocked(reinterpret_cast<int16_t*>(stream), len / 4);
}

// Needs the lock. An unknown pointer is only compared and counted, never dereferenced, so freeing
// a sample twice does no harm until its address is reused.
void FreeSampleLocked(FSOUND_SAMPLE* s) {
  auto it = std::find(g_samples.begin(), g_samples.end(), s);
  if (it == g_samples.end()) {
    ++g_badFrees;
    return;
  }
  // The mixer would otherwise read the deleted PCM at its next buffer.
  for (Channel& c : g_channels)
    if (c.used && c.sample == s) ReleaseChannel(c);
  g_poolUsed -= s->poolBytes;
  g_samples.erase(it);
  delete s;
}

// Needs the lock and a stream that is in g_streams, since the erase relies on finding it; callers
// check that or take it from the list.
void CloseStreamLocked(FSOUND_STREAM* s) {
  for (Channel& c : g_channels)
    if (c.used && c.stream == s) ReleaseChannel(c);
  CloseStreamFile(s);
  g_streams.erase(std::find(g_streams.begin(), g_streams.end(), s));
  delete s;
}

// Returns false so that a bool function can return it directly; the others discard it with the
// comma operator and return null, 0 or -1.
bool Fail(int code) {
  g_error = code;
  return false;
}

}  // namespace

// Walks the chunks in whatever order they come, then checks the collected format. The first data
// chunk counts. On failure out is left unchanged.
bool FSOUND_ParseWav(const uint8_t* data, size_t size, FSOUND_WavInfo* out) {
  if (!data || !out || size < 12) return false;
  if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
  // The RIFF size may claim less than the image holds; never more.
  size_t riffEnd = std::min<size_t>(size, size_t(Le32(data + 4)) + 8);
  FSOUND_WavInfo info;
  bool haveFmt = false, haveData = false;
  size_t dataBytes = 0;
  bool smplLoop = false;
  uint32_t smplStart = 0, smplEnd = 0;
  size_t p = 12;
  // Requires a whole chunk header inside the limit, which also keeps riffEnd - body below from
  // wrapping.
  while (p + 8 <= riffEnd) {
    const uint8_t* h = data + p;
    size_t len = Le32(h + 4);
    size_t body = p + 8;
    if (len > riffEnd - body) {
      // A data chunk cut short by the file end keeps what is there.
      if (std::memcmp(h, "data", 4) != 0) break;
      len = riffEnd - body;
    }
    if (std::memcmp(h, "fmt ", 4) == 0) {
      if (len < 16) return false;
      const uint8_t* f = data + body;
      if (Le16(f) != 1) return false;  // PCM only
      info.channels = Le16(f + 2);
      info.rate = int(Le32(f + 4));
      info.bits = Le16(f + 14);
      haveFmt = true;
    } else if (std::memcmp(h, "data", 4) == 0 && !haveData) {
      info.dataOffset = body;
      dataBytes = len;
      haveData = true;
    } else if (std::memcmp(h, "smpl", 4) == 0 && len >= 36) {
      const uint8_t* s = data + body;
      uint32_t loops = Le32(s + 28);
      // The chunk has 36 fixed bytes followed by 24 per loop; both must be present before the
      // first loop's start and end are read.
      if (loops > 0 && len >= 36 + 24) {
        smplLoop = true;
        smplStart = Le32(s + 36 + 8);
        smplEnd = Le32(s + 36 + 12);
      }
    }
    // Chunks are padded to an even length: a 5-byte body moves on by 6.
    body += len + (len & 1);
    if (body > riffEnd) break;
    p = body;
  }
  if (!haveFmt || !haveData) return false;
  if (info.channels < 1 || info.channels > 2) return false;
  if (info.bits != 8 && info.bits != 16) return false;
  if (info.rate < 1000 || info.rate > 192000) return false;
  size_t frameBytes = size_t(info.channels) * size_t(info.bits / 8);
  // A partial frame at the end is dropped: 10 bytes of 16-bit stereo make 2 frames.
  info.frames = uint32_t(std::min<size_t>(dataBytes / frameBytes, 0x7FFFFFFF));
  // The sampler's end frame is inclusive; a loop that leaves the data is dropped.
  if (smplLoop && smplStart <= smplEnd && smplEnd < info.frames) {
    info.loop = true;
    info.loopStart = smplStart;
    // Stored as one past the last frame, as the mixer expects: a loop of 0 to 99 in the file
    // becomes 0 to 100.
    info.loopEnd = smplEnd + 1;
  }
  *out = info;
  return true;
}

bool FSOUND_SetMemorySystem(void* pool, int len, FSOUND_ALLOCCALLBACK alloc, FSOUND_REALLOCCALLBACK realloc,
                            FSOUND_FREECALLBACK free) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_error = FSOUND_ERR_NONE;
  if (g_failMemory > 0) {
    --g_failMemory;
    return Fail(FSOUND_ERR_MEMORY);
  }
  if (g_init) return Fail(FSOUND_ERR_ALREADY_INIT);
  if (pool) {
    if (len <= 0) return Fail(FSOUND_ERR_INVALID_PARAM);
    // Only the length is used, as a budget for samples; the mixer does not write to the pool
    // itself.
    g_poolSize = size_t(len);
    return true;
  }
  // Outside allocators are not offered; all zero means the library's heap.
  if (alloc || realloc || free) return Fail(FSOUND_ERR_INVALID_PARAM);
  g_poolSize = 0;
  return true;
}

namespace {

// Without a sound card the drivers' own libraries (ALSA above all) print a
// screenful of complaints while SDL probes them; they go to /dev/null.
class QuietStderr {
 public:
  QuietStderr() {
    // Text already buffered is written out before the switch, or it would end up in /dev/null.
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    saved_ = dup(2);
    // Redirects only if the old descriptor could be saved, since the destructor could not restore
    // it otherwise. The switch affects the whole process while the object lives.
    if (saved_ >= 0) dup2(null, 2);
    close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// The driver SDL picks first can start and still have no device: each other
// driver is tried in SDL's order (a driver named by SDL_AUDIODRIVER alone),
// and none open leaves the mixer to FSOUND_Mixer_Pull.
void OpenDevice(int mixRate) {
  SDL_AudioSpec want{};
  want.freq = mixRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = AudioCallback;
  SDL_AudioSpec have{};
  // Restored when this function returns, so the message about a missing device in FSOUND_Init
  // still reaches the terminal.
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  g_sdlAudio = true;
  // No format changes are allowed, so SDL converts as needed and the callback keeps getting 16-bit
  // stereo at mixRate.
  g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (g_device || SDL_getenv("SDL_AUDIODRIVER")) return;
  const char* first = SDL_GetCurrentAudioDriver();
  const std::string tried = first ? first : "";
  for (int i = 0; i < SDL_GetNumAudioDrivers() && !g_device; i++) {
    const std::string name = SDL_GetAudioDriver(i);
    // The silent ones are the fallback's own business.
    if (name == tried || name == "dummy" || name == "disk") continue;
    // SDL_AudioInit shuts down the current driver before starting the named one.
    if (SDL_AudioInit(name.c_str()) == 0) g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
}

// Runs before the exit handlers of everything made before the first device
// opened (the library's state among them): an exit from any thread stops the
// callback before it can mix from destroyed state.
void StopDeviceAtExit() {
  if (g_device) SDL_CloseAudioDevice(g_device);
  g_device = 0;
}
}  // namespace

bool FSOUND_Init(int mixRate, int maxChannels, unsigned flags) {
  {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    g_error = FSOUND_ERR_NONE;
    if (g_init) return Fail(FSOUND_ERR_ALREADY_INIT);
    if (g_failInit > 0) {
      --g_failInit;
      return Fail(FSOUND_ERR_INIT);
    }
    if (mixRate < 4000 || mixRate > 96000 || maxChannels < 1) return Fail(FSOUND_ERR_INVALID_PARAM);
    g_rate = mixRate;
    g_channelCount = std::min(maxChannels, MAX_CHANNELS);
    for (Channel& c : g_channels) ReleaseChannel(c);
    g_init = true;
  }
  // The lock is released by now. SDL holds its device lock while the callback waits for g_lock, so
  // calling SDL with g_lock held could deadlock.
  if (g_useDevice) {
    OpenDevice(mixRate);
    static bool stopAtExit = false;
    if (g_device && !stopAtExit) stopAtExit = std::atexit(StopDeviceAtExit) == 0;
    // SDL opens a device paused; the callback starts running here, after the channel table is
    // ready.
    if (g_device) SDL_PauseAudioDevice(g_device, 0);
    else if (!g_saidSilent) {
      // The library opens again with each bank set: say it once.
      g_saidSilent = true;
      std::fputs("No audio device: sound is silent\n", stderr);
    }
  }
  return true;
}

void FSOUND_Close() {
  // The callback takes the lock: close the device before holding it.
  if (g_device) {
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
  }
  if (g_sdlAudio) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_sdlAudio = false;
  }
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_error = FSOUND_ERR_NONE;
  for (Channel& c : g_channels) ReleaseChannel(c);
  while (!g_samples.empty()) FreeSampleLocked(g_samples.back());
  while (!g_streams.empty()) CloseStreamLocked(g_streams.back());
  g_poolUsed = 0;
  // A memory limit lasts for one session and has to be set again before the next FSOUND_Init.
  g_poolSize = 0;
  g_init = false;
}

int FSOUND_GetError() {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  return g_error;
}

FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* data, unsigned mode, int offset, int length) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_error = FSOUND_ERR_NONE;
  if (!g_init) return Fail(FSOUND_ERR_UNINITIALIZED), nullptr;
  if (index != FSOUND_FREE || !(mode & FSOUND_LOADMEMORY) || !data || length <= 0)
    return Fail(FSOUND_ERR_INVALID_PARAM), nullptr;
  const auto* bytes = reinterpret_cast<const uint8_t*>(data);
  FSOUND_WavInfo info;
  if (!FSOUND_ParseWav(bytes, size_t(length), &info)) return Fail(FSOUND_ERR_FILE_FORMAT), nullptr;
  size_t count = size_t(info.frames) * size_t(info.channels);
  // The sample's own structure counts too, so even an empty sample takes some of the budget.
  size_t cost = count * sizeof(int16_t) + sizeof(FSOUND_SAMPLE);
  if (g_poolSize && cost > g_poolSize - g_poolUsed) return Fail(FSOUND_ERR_MEMORY), nullptr;
  auto* s = new (std::nothrow) FSOUND_SAMPLE;
  if (!s) return Fail(FSOUND_ERR_MEMORY), nullptr;
  try {
    s->pcm.resize(count);
  } catch (const std::bad_alloc&) {
    delete s;
    return Fail(FSOUND_ERR_MEMORY), nullptr;
  }
  const uint8_t* src = bytes + info.dataOffset;
  for (size_t i = 0; i < count; ++i)
    s->pcm[i] = info.bits == 8 ? int16_t((int(src[i]) - 128) << 8) : int16_t(Le16(src + i * 2));
  s->channels = info.channels;
  s->rate = info.rate;
  s->frames = info.frames;
  s->loop = info.loop;
  s->loopStart = info.loopStart;
  s->loopEnd = info.loopEnd;
  s->poolBytes = cost;
  g_poolUsed += cost;
  g_samples.push_back(s);
  ++g_sampleLoads;
  return s;
}

void FSOUND_Sample_Free(FSOUND_SAMPLE* sample) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_error = FSOUND_ERR_NONE;
  if (sample) FreeSampleLocked(sample);
}

int FSOUND_PlaySoundEx(int channel, FSOUND_SAMPLE* sample, void*, bool startPaused) {
  int handle = -1;
  {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    g_error = FSOUND_ERR_NONE;
    if (!g_init) return Fail(FSOUND_ERR_UNINITIALIZED), -1;
    if (channel != FSOUND_FREE || std::find(g_samples.begin(), g_samples.end(), sample) == g_samples.end())
      return Fail(FSOUND_ERR_INVALID_PARAM), -1;
    Channel* c = AllocChannel(&handle);
    if (!c) return Fail(FSOUND_ERR_CHANNEL), -1;
    // The slot is filled in before the lock is released, so the mixer cannot meet a half-prepared
    // sound.
    c->sample = sample;
    c->frequency = sample->rate;
    c->loop = sample->loop;
    c->paused = startPaused;
  }
  if (g_startHook) g_startHook(handle);
  return handle;
}

int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample) { return FSOUND_PlaySoundEx(channel, sample, nullptr, false); }

void FSOUND_Test_SetStartHook(void (*hook)(int channel)) { g_startHook = hook; }

bool FSOUND_StopSound(int channel) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_error = FSOUND_ERR_NONE;
  Channel* c = ChannelOf(channel);
  if (!c) return Fail(FSOUND_ERR_INVALID_PARAM);
  ReleaseChannel(*c);
  return true;
}

bool FSOUND_IsPlaying(int channel) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  return ChannelOf(channel) != nullptr;
}

bool FSOUND_SetVolume(int channel, int volume) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_error = FSOUND_ERR_NONE;
  Channel* c = ChannelOf(channel);
  if (!c) return Fail(FSOUND_ERR_INVALID_PARAM);
  c->volume = std::clamp(volume, 0, 255);
  return true;
}

bool FSOUND_SetFrequency(int channel, int frequency) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_error = FSOUND_ERR_NONE;
  Channel* c = ChannelOf(channel);
  if (!c || c->stream) return Fail(FSOUND_ERR_INVALID_PARAM);
  // The lower bound keeps the position moving; at 0 a channel would hold one frame forever and
  // never end.
  c->frequency = std::clamp(frequency, 100, 705600);
  return true;
}

int FSOUND_GetFrequency(int channel) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_error = FSOUND_ERR_NONE;
  Channel* c = ChannelOf(channel);
  if (!c) return Fail(FSOUND_ERR_INVALID_PARAM), 0;
  return c->stream ? c->stream->rate : c->frequency;
}

bool FSOUND_SetLoopMode(int channel, unsigned mode) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_error = FSOUND_ERR_NONE;
  Channel* c = ChannelOf(channel);
  if (!c || !c->sample) return Fail(FSOUND_ERR_INVALID_PARAM);
  if (mode & FSOUND_LOOP_OFF) c->loop = false;
  else if (mode & FSOUND_LOOP_NORMAL) c->loop = c->sample->loop;
  return true;
}

bool FSOUND_SetPaused(int channel, bool paused) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_error = FSOUND_ERR_NONE;
  Channel* c = ChannelOf(channel);
  if (!c) return Fail(FSOUND_ERR_INVALID_PARAM);
  c->paused = paused;
  return true;
}

FSOUND_STREAM* FSOUND_Stream_Open(const char* path, unsigned mode, int offset, int length) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_error = FSOUND_ERR_NONE;
  if (!path || offset < 0 || length < 0) return Fail(FSOUND_ERR_INVALID_PARAM), nullptr;
  FILE* f = PCfile_HostOpen(path, "rb");
  if (!f) return Fail(FSOUND_ERR_FILE_NOTFOUND), nullptr;
  long fileSize = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) fileSize = std::ftell(f);
  // The range must lie inside the file.
  if (fileSize < 0 || offset > fileSize || (length > 0 && length > fileSize - offset)) {
    std::fclose(f);
    return Fail(FSOUND_ERR_FILE_BAD), nullptr;
  }
  auto* s = new FSOUND_STREAM;
  s->file = f;
  s->start = offset;
  s->length = length > 0 ? length : fileSize - offset;
  s->loop = (mode & FSOUND_LOOP_NORMAL) != 0;
  ov_callbacks cb{RangeRead, RangeSeek, nullptr, RangeTell};
  if (ov_open_callbacks(s, &s->vf, nullptr, 0, cb) != 0) {
    std::fclose(f);
    delete s;
    return Fail(FSOUND_ERR_FILE_FORMAT), nullptr;
  }
  s->vfOpen = true;
  vorbis_info* vi = ov_info(&s->vf, -1);
  // One or two channels fit the decode buffer's frame layout, and the bounds keep the resampling
  // step sensible.
  if (!vi || vi->channels < 1 || vi->channels > 2 || vi->rate < 1000 || vi->rate > 192000) {
    CloseStreamFile(s);
    delete s;
    return Fail(FSOUND_ERR_FILE_FORMAT), nullptr;
  }
  s->channels = vi->channels;
  s->rate = int(vi->rate);
  g_streams.push_back(s);
  return s;
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_error = FSOUND_ERR_NONE;
  if (!g_init) return Fail(FSOUND_ERR_UNINITIALIZED), -1;
  if (channel != FSOUND_FREE || std::find(g_streams.begin(), g_streams.end(), stream) == g_streams.end())
    return Fail(FSOUND_ERR_INVALID_PARAM), -1;
  // A stream has a single decoder and so a single channel; playing it again returns the current
  // handle without restarting.
  if (ChannelOf(stream->channel)) return stream->channel;
  int handle = -1;
  Channel* c = AllocChannel(&handle);
  if (!c) return Fail(FSOUND_ERR_CHANNEL), -1;
  c->stream = stream;
  if (stream->ended) StreamRewindState(stream);
  // Decodes the first frame now, so a track that yields nothing fails here instead of leaving a
  // silent channel.
  if (!StreamFrame(stream, c->next)) {
    ReleaseChannel(*c);
    return Fail(FSOUND_ERR_PLAY), -1;
  }
  // Both ends start as the first frame, so the sound does not ramp up from zero.
  c->prev[0] = c->next[0];
  c->prev[1] = c->next[1];
  stream->channel = handle;
  return handle;
}

// The handle is released before the decoder is rewound, so a later play starts at the first frame.
bool FSOUND_Stream_Stop(FSOUND_STREAM* stream) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_error = FSOUND_ERR_NONE;
  if (std::find(g_streams.begin(), g_streams.end(), stream) == g_streams.end())
    return Fail(FSOUND_ERR_INVALID_PARAM);
  if (Channel* c = ChannelOf(stream->channel)) ReleaseChannel(*c);
  stream->channel = -1;
  StreamRewindState(stream);
  stream->framesOut = 0;
  ov_pcm_seek(&stream->vf, 0);
  return true;
}

bool FSOUND_Stream_Close(FSOUND_STREAM* stream) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_error = FSOUND_ERR_NONE;
  if (std::find(g_streams.begin(), g_streams.end(), stream) == g_streams.end())
    return Fail(FSOUND_ERR_INVALID_PARAM);
  CloseStreamLocked(stream);
  return true;
}

unsigned FSOUND_Stream_GetPosition(FSOUND_STREAM* stream) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_error = FSOUND_ERR_NONE;
  if (std::find(g_streams.begin(), g_streams.end(), stream) == g_streams.end())
    return Fail(FSOUND_ERR_INVALID_PARAM), 0;
  // Frames decoded but still buffered have not been heard.
  uint64_t heard = stream->framesOut;
  return unsigned(std::min<uint64_t>(heard, 0xFFFFFFFFu));
}

bool FSOUND_Stream_SetPosition(FSOUND_STREAM* stream, unsigned position) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_error = FSOUND_ERR_NONE;
  if (std::find(g_streams.begin(), g_streams.end(), stream) == g_streams.end())
    return Fail(FSOUND_ERR_INVALID_PARAM);
  ogg_int64_t total = ov_pcm_total(&stream->vf, -1);
  // A negative total means the length is unknown, and the seek is then left to decide. A position
  // equal to the total is accepted.
  if (total >= 0 && ogg_int64_t(position) > total) return Fail(FSOUND_ERR_INVALID_PARAM);
  if (ov_pcm_seek(&stream->vf, ogg_int64_t(position)) != 0) return Fail(FSOUND_ERR_FILE_BAD);
  // Frames decoded at the old position would otherwise be played first. This comes after the seek,
  // so a failed seek keeps the buffer.
  StreamRewindState(stream);
  stream->framesOut = position;
  return true;
}

void FSOUND_Mixer_UseDevice(bool use) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_useDevice = use;
}

bool FSOUND_Mixer_HasDevice() { return g_device != 0; }

int FSOUND_Mixer_Rate() {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  return g_rate;
}

void FSOUND_Mixer_Pull(int16_t* out, int frames) {
  if (!out || frames <= 0) return;
  std::lock_guard<std::recursive_mutex> g(g_lock);
  MixLocked(out, frames);
}

void FSOUND_Test_FailInit(int n) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_failInit = n;
}
void FSOUND_Test_FailMemorySystem(int n) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_failMemory = n;
}
int FSOUND_Test_SampleCount() {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  return int(g_samples.size());
}
int FSOUND_Test_StreamCount() {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  return int(g_streams.size());
}
int FSOUND_Test_SampleLoads() {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  return g_sampleLoads;
}
size_t FSOUND_Test_PoolUsed() {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  return g_poolUsed;
}
int FSOUND_Test_Volume(int channel) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  Channel* c = ChannelOf(channel);
  return c ? c->volume : -1;
}
int FSOUND_Test_BadFrees() {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  return g_badFrees;
}
