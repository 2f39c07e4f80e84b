// The sound library the back end plays through: samples from WAV images in
// memory, 32 mixed channels with volume, frequency, looping and pause, and
// looping Ogg Vorbis streams read from a byte range of a file. The mixer is a
// plain function that fills an output buffer; an SDL2 audio callback pulls it
// when a device opens, and without one (CI, SDL_AUDIODRIVER=dummy can still
// open) the calls behave the same and FSOUND_Mixer_Pull drives it.
#pragma once
#include <cstddef>
#include <cstdint>

struct FSOUND_SAMPLE;
struct FSOUND_STREAM;

// Channel argument: any free channel.
constexpr int FSOUND_FREE = -1;

// Mode bits of FSOUND_Sample_Load, FSOUND_Stream_Open and FSOUND_SetLoopMode.
constexpr unsigned FSOUND_LOOP_OFF = 0x0001;
constexpr unsigned FSOUND_LOOP_NORMAL = 0x0002;
constexpr unsigned FSOUND_8BITS = 0x0008;
constexpr unsigned FSOUND_16BITS = 0x0010;
constexpr unsigned FSOUND_MONO = 0x0020;
constexpr unsigned FSOUND_STEREO = 0x0040;
constexpr unsigned FSOUND_LOADMEMORY = 0x8000;

// FSOUND_GetError codes: the outcome of the last call that reports one.
enum FSOUND_ERRORS : int {
  FSOUND_ERR_NONE = 0,
  FSOUND_ERR_UNINITIALIZED,
  FSOUND_ERR_INIT,
  FSOUND_ERR_ALREADY_INIT,
  FSOUND_ERR_PLAY,
  FSOUND_ERR_CHANNEL,
  FSOUND_ERR_FILE_NOTFOUND,
  FSOUND_ERR_FILE_FORMAT,
  FSOUND_ERR_FILE_BAD,
  FSOUND_ERR_MEMORY,
  FSOUND_ERR_INVALID_PARAM,
};

using FSOUND_ALLOCCALLBACK = void* (*)(unsigned size);
using FSOUND_REALLOCCALLBACK = void* (*)(void* p, unsigned size);
using FSOUND_FREECALLBACK = void (*)(void* p);

// Before FSOUND_Init: sample memory comes from pool (len bytes) when one is
// given, else from the callbacks, else from the library's own heap.
bool FSOUND_SetMemorySystem(void* pool, int len, FSOUND_ALLOCCALLBACK alloc, FSOUND_REALLOCCALLBACK realloc,
                            FSOUND_FREECALLBACK free);
bool FSOUND_Init(int mixRate, int maxChannels, unsigned flags);
// Stops every channel and frees every sample and stream.
void FSOUND_Close();
int FSOUND_GetError();

// index: FSOUND_FREE. mode must hold FSOUND_LOADMEMORY: data is a WAV image
// of length bytes (PCM 8 or 16 bit, mono or stereo; the header decides, the
// bit and channel hints are ignored; a sampler chunk's first loop makes the
// sample loop). offset is not used.
FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* data, unsigned mode, int offset, int length);
void FSOUND_Sample_Free(FSOUND_SAMPLE* sample);

// Channel handles carry a reuse count above the channel index, so a stale
// handle never reaches the sound that took its channel afterwards.
int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample);
// The same, optionally paused so that volume and loop can be set before the
// first mix hears it. dsp is not used.
int FSOUND_PlaySoundEx(int channel, FSOUND_SAMPLE* sample, void* dsp, bool startPaused);
bool FSOUND_StopSound(int channel);
// True while the channel holds a sound, paused or not.
bool FSOUND_IsPlaying(int channel);
bool FSOUND_SetVolume(int channel, int volume);  // 0..255
bool FSOUND_SetFrequency(int channel, int frequency);
int FSOUND_GetFrequency(int channel);
bool FSOUND_SetLoopMode(int channel, unsigned mode);
bool FSOUND_SetPaused(int channel, bool paused);

// A looping stream over [offset, offset + length) of a file (length 0: to
// the file's end). Opening needs the library initialised.
FSOUND_STREAM* FSOUND_Stream_Open(const char* path, unsigned mode, int offset, int length);
int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream);
// Frees the stream's channel and rewinds it; the stream stays open.
bool FSOUND_Stream_Stop(FSOUND_STREAM* stream);
bool FSOUND_Stream_Close(FSOUND_STREAM* stream);
// Position in sample frames from the start of the track.
unsigned FSOUND_Stream_GetPosition(FSOUND_STREAM* stream);
bool FSOUND_Stream_SetPosition(FSOUND_STREAM* stream, unsigned position);

// The parts of a WAV image the library uses; every chunk size is checked.
struct FSOUND_WavInfo {
  int channels = 0;         // 1 or 2
  int bits = 0;             // 8 or 16
  int rate = 0;             // frames per second
  size_t dataOffset = 0;    // PCM bytes within the image
  uint32_t frames = 0;
  bool loop = false;        // a sampler loop was found (and fits the data)
  uint32_t loopStart = 0;   // first frame of the loop
  uint32_t loopEnd = 0;     // one past the last frame of the loop
};
bool FSOUND_ParseWav(const uint8_t* data, size_t size, FSOUND_WavInfo* out);

// --- Mixer and test seams ---
// Whether FSOUND_Init opens an audio device (default true). Tests that pull
// the mixer themselves switch it off so no callback thread competes.
void FSOUND_Mixer_UseDevice(bool use);
bool FSOUND_Mixer_HasDevice();
int FSOUND_Mixer_Rate();
// Mixes frames stereo frames (interleaved 16-bit) into out.
void FSOUND_Mixer_Pull(int16_t* out, int frames);
// Makes the next n FSOUND_Init (or FSOUND_SetMemorySystem) calls fail.
void FSOUND_Test_FailInit(int n);
void FSOUND_Test_FailMemorySystem(int n);
// Live counts, for leak and sharing checks.
int FSOUND_Test_SampleCount();
int FSOUND_Test_StreamCount();
int FSOUND_Test_SampleLoads();  // FSOUND_Sample_Load calls that made a sample
size_t FSOUND_Test_PoolUsed();
// FSOUND_Sample_Free calls on a sample that was not live (already freed).
int FSOUND_Test_BadFrees();
// Runs after every sample start (null: none), where the audio thread could mix.
void FSOUND_Test_SetStartHook(void (*hook)(int channel));
// A channel's volume (0..255), or -1 for a handle that names no sound.
int FSOUND_Test_Volume(int channel);
