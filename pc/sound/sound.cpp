// The sound back end over the FSOUND library.
#include "pc/sound/sound.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/config/config.h"
#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/files/pkr.h"
#include "pc/files/rescomp.h"
#include "pc/platform/wince.h"

// Maps an effect id to its row in SoundBankTable; null means nothing is loaded for that id. The
// rows are not owned here.
SoundEffectEntry* SoundEffectMap[SOUND_EFFECT_IDS];
// A slot is free when its sample is null, whatever its other fields hold.
SoundSampleSlot SoundSampleSlots[SOUND_SLOTS];
// -1 marks a free place, and removals can leave gaps between used ones.
int32_t SoundReloadList[SOUND_RELOAD_BANKS] = {-1, -1, -1, -1, -1};

namespace {

bool g_initialised = false;
// The library allocates from this block while it is open, so it may be freed only after
// FSOUND_Close. It is kept when a bank unload closes the library and is used again by the next
// Sound_Init.
void* g_pool = nullptr;

// Music.
int g_musicChannel = -1;
FSOUND_STREAM* g_stream = nullptr;
// Written on pause and on bank unload; read when the music resumes or restarts with the library.
unsigned g_savedPosition = 0;
char g_trackName[SOUND_TRACK_NAME_SIZE];
int g_musicVolume = 255;
bool g_streamFromArchive = false;
// A track that was playing when a bank unload closed the library; it starts
// again at its position once the library is up.
bool g_musicInterrupted = false;

int HostOpen(const char* path, int mode) { return PCopen(path, mode); }
const SoundFileHooks kHostFiles = {HostOpen, PClseek, PCread, PCclose};
SoundFileHooks g_files = kHostFiles;

// Messages meant for the debugger.
void DebuggerOut(const char* text) { Debug_Printf("%s", text); }

// A handle holds the slot in its low 16 bits and the voice above them; -1 means no sound. Only the
// slot is checked here, so callers that index voices must compare VoiceOf with SOUND_VOICES
// themselves.
bool ValidHandle(SoundHandle h) { return h != -1 && (h & 0xFFFF) < SOUND_SLOTS; }
SoundSampleSlot& SlotOf(SoundHandle h) { return SoundSampleSlots[h & 0xFFFF]; }
int VoiceOf(SoundHandle h) { return (h >> 16) & 0xFFFF; }

// Only forgets the samples and frees none, so it belongs after the library has been closed or
// freshly started.
void ClearSlots() {
  std::memset(SoundEffectMap, 0, sizeof(SoundEffectMap));
  for (SoundSampleSlot& s : SoundSampleSlots) {
    s.sample = nullptr;
    for (int32_t& v : s.voices) v = -1;
    s.flags = 0;
    s.entry = nullptr;
  }
  // Rows cannot name slots of a library session that is gone.
  for (auto& bank : SoundBankTable)
    for (SoundEffectEntry& row : bank) row.slot = -1;
}

// True when another slot than `slot` holds the sample.
bool SampleShared(int slot, FSOUND_SAMPLE* sample) {
  // Compares pointers, since slots loaded under the same name can hold one sample together.
  for (int i = 0; i < SOUND_SLOTS; ++i)
    if (i != slot && SoundSampleSlots[i].sample == sample) return true;
  return false;
}

// Answers null when the file is absent, empty or shorter than its reported size. Each early return
// closes the handle, and frees the buffer once there is one.
FSOUND_SAMPLE* LoadSampleFile(const char* path) {
  int h = g_files.open(path, 0);
  if (h == -1) return nullptr;
  // Seeking to the end gives the size; the second seek goes back so that the read starts at the
  // first byte.
  int size = g_files.lseek(h, 0, 2);
  g_files.lseek(h, 0, 0);
  if (size <= 0) {
    g_files.close(h);
    return nullptr;
  }
  auto* buffer = static_cast<char*>(std::malloc(size_t(size)));
  if (!buffer) {
    g_files.close(h);
    return nullptr;
  }
  if (g_files.read(h, buffer, size) != size) {
    std::free(buffer);
    g_files.close(h);
    return nullptr;
  }
  g_files.close(h);
  // With FSOUND_LOADMEMORY the second argument is the file's bytes, not a path. The library builds
  // its own sample from them, so the buffer can be freed afterwards.
  FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, buffer, FSOUND_LOADMEMORY | FSOUND_8BITS | FSOUND_MONO, 0, size);
  if (int err = FSOUND_GetError(); err != 0) Debug_Printf("Error loading sample file %s. Error %i", path, err);
  std::free(buffer);
  return sample;
}

// The channel gets a single volume, so left and right affect loudness but not panning.
void ApplyVolume(int channel, int left, int right, float scale) {
  FSOUND_SetVolume(channel, Sound_LibraryVolume(left, right, scale));
}

// Slots filled by Sound_LoadWav have no row and play unscaled.
float ScaleOf(const SoundSampleSlot& s) { return s.entry ? s.entry->volumeScale : 1.0f; }
bool RowLoops(const SoundSampleSlot& s) { return s.entry && s.entry->loop; }

void SetMusicVolumeOnChannel() {
  if (!FSOUND_SetVolume(g_musicChannel, g_musicVolume)) std::printf("Unable to set volume ");
}

}  // namespace

// Takes the louder side, multiplies by the scale and divides by 32, then clamps to 0..255. Left
// 4096 and right 2000 at scale 1 give 128; from 8160 upwards the result is 255.
int Sound_LibraryVolume(int left, int right, float scale) {
  if (left < 0) left = 0;
  if (right < 0) right = 0;
  float v = float(left > right ? left : right) * scale * 0.03125f;
  if (v > 255.0f) v = 255.0f;
  if (v < 0.0f) v = 0.0f;
  return int(v);
}

// Pitch 60 is the normal 44100 Hz: 30 gives 22050, and anything above 120 is held at 88200.
unsigned Sound_PitchFrequency(int pitch) {
  double f = double(pitch) / 60.0 * 44100.0;
  if (f < 0.0) f = 0.0;  // a negative pitch has no rate; the library clamps it up
  unsigned freq = f > 88200.0 ? 88200u : unsigned(f);
  return freq;
}

void Sound_SetFileHooks(const SoundFileHooks* hooks) { g_files = hooks ? *hooks : kHostFiles; }

bool Sound_IsInitialised() { return g_initialised; }

void Sound_Init() {
  if (!g_pool) g_pool = std::malloc(SOUND_POOL_SIZE);
  // Tries the fixed pool first, then lets the library use its default memory.
  if (!FSOUND_SetMemorySystem(g_pool, int(SOUND_POOL_SIZE), nullptr, nullptr, nullptr) &&
      !FSOUND_SetMemorySystem(nullptr, 0, nullptr, nullptr, nullptr)) {
    DebuggerOut("Unable to initialize Sound system!");
    DebuggerOut("No memory available!");
    return;
  }
  bool ok = false;
  // Up to 11 attempts with 100 ms between them, so a device that stays unavailable costs about a
  // second of waiting.
  for (int attempt = 0; attempt < 11; ++attempt) {
    if (FSOUND_Init(32000, 32, 0)) {
      ok = true;
      break;
    }
    if (attempt < 10) Sleep(100);
  }
  if (ok) {
    g_initialised = true;
    DebuggerOut("Sound System Initialized!");
  } else {
    DebuggerOut("Unable to initialize Sound system!");
  }
  // Runs on failure too, so no slot or row refers to a sample of an earlier session. Banks have to
  // be loaded again after this.
  ClearSlots();
  if (ok && g_musicInterrupted && g_trackName[0]) {
    g_musicInterrupted = false;
    unsigned position = g_savedPosition;
    char name[SOUND_TRACK_NAME_SIZE];
    // Sound_PlayMusic gets a separate copy of the name, so the global buffer is never both source
    // and target of its own rewrite.
    std::memcpy(name, g_trackName, sizeof(name));
    Sound_PlayMusic(name);
    if (g_stream && g_musicChannel != -1) {
      // Sound_PlayMusic has begun at the start of the track, so the stream is stopped, moved and
      // played again. That can yield a new channel, which needs the volume set once more.
      FSOUND_Stream_Stop(g_stream);
      FSOUND_Stream_SetPosition(g_stream, position);
      g_musicChannel = FSOUND_Stream_Play(FSOUND_FREE, g_stream);
      if (g_musicChannel != -1) SetMusicVolumeOnChannel();
    }
  }
}

void Sound_LoadBank(int bank) {
  // Has to come before any slot is filled, because Sound_Init clears them all.
  if (!g_initialised) Sound_Init();
  if (bank < 0 || bank >= SOUND_BANKS) return;
  for (int r = 0; r < SOUND_BANK_ROWS; ++r) {
    SoundEffectEntry& row = SoundBankTable[bank][r];
    // An id of -1 ends the bank early; a row with an empty name is merely skipped.
    if (row.id == -1) break;
    if (row.name[0] == '\0') continue;
    char path[PC_PATH_SIZE];
    // The precision limits how much of the name is read, so a name that fills its whole field
    // without a terminator cannot run on into the next one.
    std::snprintf(path, sizeof(path), "audio\\%.*s.wav", SOUND_NAME_SIZE - 1, row.name);
    FSOUND_SAMPLE* shared = nullptr;
    int slot = 0;
    // One pass finds the first free slot and, among the slots before it, a sample already loaded
    // under the same name.
    for (; slot < SOUND_SLOTS && SoundSampleSlots[slot].sample; ++slot) {
      const SoundSampleSlot& s = SoundSampleSlots[slot];
      if (s.entry && std::strncmp(s.entry->name, row.name, SOUND_NAME_SIZE) == 0) shared = s.sample;
    }
    if (slot == SOUND_SLOTS) {
      std::printf("\tERROR! Too many sound effects, %s\r\n", path);
      continue;
    }
    SoundSampleSlot& s = SoundSampleSlots[slot];
    s.flags = 0;
    FSOUND_SAMPLE* sample = shared ? shared : LoadSampleFile(path);
    if (sample) {
      s.sample = sample;
      // Slot and row point at each other; Sound_UnloadBank relies on this to tell whether the slot
      // still belongs to the row.
      s.entry = &row;
      row.slot = slot;
      for (int32_t& v : s.voices) v = -1;
    } else {
      std::printf("\t\tERROR!!!! Loading WAV file %s!!!\r\n", path);
      row.slot = -1;
    }
    // Ids outside the map cannot be played; the row still loads.
    if (row.id >= 0 && row.id < SOUND_EFFECT_IDS) SoundEffectMap[row.id] = &row;
  }
}

// Closes the whole library, not just one bank, so samples of other banks are lost too. Playback
// calls do nothing until a bank load or Sound_Init starts it again; Sound_ReloadBanks brings back
// the banks on the reload list.
void Sound_UnloadBank(int bank) {
  if (bank < 0 || bank >= SOUND_BANKS) return;
  // Taken off the list first, or the next Sound_ReloadBanks would load it again.
  Sound_RemoveReloadBank(bank);
  for (int r = 0; r < SOUND_BANK_ROWS; ++r) {
    SoundEffectEntry& row = SoundBankTable[bank][r];
    if (row.id == -1) break;
    if (row.slot < 0 || row.slot >= SOUND_SLOTS) continue;
    SoundSampleSlot& s = SoundSampleSlots[row.slot];
    // A slot that has since passed to another row must not be freed through this one.
    if (s.entry == &row) {
      Sound_FreeSample(row.slot);
      s.entry = nullptr;
    }
    if (row.id >= 0 && row.id < SOUND_EFFECT_IDS) SoundEffectMap[row.id] = nullptr;
    row.slot = -1;
  }
  // Closing the library frees every stream too: put the music away first.
  if (g_stream) {
    // The channel number stays: it names no sound once the library is gone.
    if (FSOUND_IsPlaying(g_musicChannel)) {
      // Only playing music is marked for restart; a paused track keeps the position saved when it
      // was paused.
      g_savedPosition = FSOUND_Stream_GetPosition(g_stream);
      g_musicInterrupted = true;
    }
    FSOUND_Stream_Stop(g_stream);
    FSOUND_Stream_Close(g_stream);
    g_stream = nullptr;
    g_streamFromArchive = false;
  }
  FSOUND_Close();
  g_initialised = false;
}

// Keeps only the low 16 bits, so a full handle works as well as a slot number. The slot's row link
// is left for the caller to clear.
void Sound_FreeSample(int slot) {
  if (!g_initialised) return;
  slot &= 0xFFFF;
  if (slot >= SOUND_SLOTS) return;
  SoundSampleSlot& s = SoundSampleSlots[slot];
  // A sample shared by several slots goes with the last of them.
  if (s.sample && !SampleShared(slot, s.sample)) FSOUND_Sample_Free(s.sample);
  s.sample = nullptr;
  s.flags = 0;
}

// Answers a slot number, which also serves as a handle to voice 0 of that slot, or -1 on failure.
// With no row attached, the sound has neither a volume scale nor a loop setting.
int Sound_LoadWav(const char* path) {
  int slot = 0;
  while (slot < SOUND_SLOTS && SoundSampleSlots[slot].sample) ++slot;
  if (slot == SOUND_SLOTS) {
    Debug_Printf("\tERROR! Too many sound effects, %s\r\n", path);
    return -1;
  }
  SoundSampleSlot& s = SoundSampleSlots[slot];
  s.flags = 0;
  FSOUND_SAMPLE* sample = LoadSampleFile(path);
  if (!sample) {
    std::printf("\t\tERROR!!!! Loading WAV file %s!!!\r\n", path);
    return -1;
  }
  s.sample = sample;
  s.entry = nullptr;
  for (int32_t& v : s.voices) v = -1;
  return slot;
}

void Sound_AddReloadBank(int bank) {
  // The whole list is searched before a place is taken, because a gap may come before the existing
  // entry and the bank would then be listed twice. With no place free, the bank is not recorded.
  for (int32_t b : SoundReloadList)
    if (b == bank) return;
  for (int32_t& b : SoundReloadList)
    if (b == -1) {
      b = bank;
      return;
    }
}

void Sound_RemoveReloadBank(int bank) {
  for (int32_t& b : SoundReloadList)
    if (b == bank) {
      b = -1;
      return;
    }
}

void Sound_ReloadBanks() {
  for (int32_t b : SoundReloadList)
    if (b != -1) Sound_LoadBank(b);
}

// Answers a handle for the voice used, or -1 when the id is not loaded, every voice is busy or no
// channel is free.
SoundHandle Sound_PlayEffect(int id, int left, int right) {
  if (id < 0 || id >= SOUND_EFFECT_IDS || !g_initialised) return -1;
  SoundEffectEntry* row = SoundEffectMap[id];
  if (!row || row->slot < 0 || row->slot >= SOUND_SLOTS) return -1;
  const int slot = row->slot;
  SoundSampleSlot& s = SoundSampleSlots[slot];
  if (!s.sample) return -1;
  int voice = -1;
  for (int v = 0; v < SOUND_VOICES; ++v) {
    // Uses the first voice that was never started or has finished; playing voices are not cut off.
    if (s.voices[v] == -1) {
      voice = v;
      break;
    }
    if (!FSOUND_IsPlaying(s.voices[v])) {
      FSOUND_StopSound(s.voices[v]);
      s.voices[v] = -1;
      voice = v;
      break;
    }
  }
  if (voice == -1) return -1;
  // Started paused, so no mix hears it before its volume is set.
  int channel = FSOUND_PlaySoundEx(FSOUND_FREE, s.sample, nullptr, true);
  s.voices[voice] = channel;
  FSOUND_SetVolume(channel, 0);
  if (channel == -1) return -1;
  // Slot 5 on voice 2 gives 0x20005.
  SoundHandle handle = slot | (voice << 16);
  if (row->loop) s.flags |= SOUND_SLOT_LOOPING;
  else FSOUND_SetLoopMode(channel, FSOUND_LOOP_OFF);
  if (left < 0) left = 0;
  if (right < 0) right = 0;
  // A silent request gives its channel back at once but still answers a handle, so a handle does
  // not prove that something is audible.
  if (left == 0 && right == 0) {
    Sound_StopVoice(handle, voice);
    return handle;
  }
  ApplyVolume(channel, left, right, row->volumeScale);
  FSOUND_SetPaused(channel, false);
  return handle;
}

// Uses the voice named in the handle as it stands, where Sound_PlayEffect looks for an idle one.
void Sound_PlayEffectVoice(SoundHandle handle, int left, int right) {
  if (!g_initialised || !ValidHandle(handle)) return;
  SoundSampleSlot& s = SlotOf(handle);
  int voice = VoiceOf(handle);
  if (voice >= SOUND_VOICES || !s.sample) return;
  int channel = FSOUND_PlaySoundEx(FSOUND_FREE, s.sample, nullptr, true);
  s.voices[voice] = channel;
  if (channel == -1) return;
  if (left < 0) left = 0;
  if (right < 0) right = 0;
  if (left == 0 && right == 0) {
    Sound_StopVoice(handle, voice);
  } else {
    ApplyVolume(channel, left, right, ScaleOf(s));
    FSOUND_SetPaused(channel, false);
  }
  if (RowLoops(s)) s.flags |= SOUND_SLOT_LOOPING;
}

void Sound_SetVoiceVolume(SoundHandle handle, int left, int right) {
  if (!g_initialised || !ValidHandle(handle)) return;
  SoundSampleSlot& s = SlotOf(handle);
  int voice = VoiceOf(handle);
  if (voice >= SOUND_VOICES) return;
  // A sound that does not loop is started again at the new volume, on voice 0 because the mask
  // drops the voice part. Silence needs no restart.
  if (!(s.flags & SOUND_SLOT_LOOPING)) {
    if (left == 0 && right == 0) return;
    Sound_PlayEffectVoice(handle & 0xFFFF, left, right);
    return;
  }
  if (left < 0) left = 0;
  if (right < 0) right = 0;
  // The loop keeps running at volume 0, so a later call can raise it again without a restart.
  if (left == 0 && right == 0) FSOUND_SetVolume(s.voices[voice], 0);
  else ApplyVolume(s.voices[voice], left, right, ScaleOf(s));
}

// The voice comes from the second argument; the one inside the handle is ignored. The looping flag
// belongs to the slot as a whole, not to a single voice.
void Sound_StopVoice(SoundHandle handle, int voice) {
  if (!g_initialised || !ValidHandle(handle) || voice < 0 || voice >= SOUND_VOICES) return;
  SoundSampleSlot& s = SlotOf(handle);
  if (FSOUND_StopSound(s.voices[voice])) s.flags &= ~SOUND_SLOT_LOOPING;
}

// Acts on every voice of the slot, whichever voice the handle names.
void Sound_StopSample(SoundHandle handle) {
  if (!g_initialised || !ValidHandle(handle)) return;
  SoundSampleSlot& s = SlotOf(handle);
  for (int32_t ch : s.voices) {
    if (!FSOUND_IsPlaying(ch)) continue;
    FSOUND_StopSound(ch);
    if (FSOUND_GetError() != 0) DebuggerOut("Unable to Stop sound!");
  }
  s.flags &= ~SOUND_SLOT_LOOPING;
}

void Sound_PauseSample(SoundHandle handle) {
  if (!g_initialised || !ValidHandle(handle)) return;
  for (int32_t ch : SlotOf(handle).voices)
    if (FSOUND_IsPlaying(ch)) FSOUND_SetPaused(ch, true);
}

void Sound_ResumeSample(SoundHandle handle) {
  if (!g_initialised || !ValidHandle(handle)) return;
  for (int32_t ch : SlotOf(handle).voices) FSOUND_SetPaused(ch, false);
}

void Sound_StopAll() {
  if (!g_initialised) return;
  for (int i = 0; i < SOUND_SLOTS; ++i)
    if (FSOUND_IsPlaying(SoundSampleSlots[i].voices[0])) Sound_StopSample(i);
}

void Sound_PauseAll() {
  if (!g_initialised) return;
  // A bare slot number is a valid handle, and pausing ignores the voice part.
  for (int i = 0; i < SOUND_SLOTS; ++i) Sound_PauseSample(i);
}

void Sound_ResumeAll() {
  if (!g_initialised) return;
  for (int i = 0; i < SOUND_SLOTS; ++i) Sound_ResumeSample(i);
}

void Sound_ResetVoicePitch(SoundHandle handle) {
  if (!g_initialised || !ValidHandle(handle)) return;
  SoundSampleSlot& s = SlotOf(handle);
  int voice = VoiceOf(handle);
  // The pitch comes from the bank row, so slots loaded by path are left alone.
  if (voice >= SOUND_VOICES || !s.entry) return;
  FSOUND_SetFrequency(s.voices[voice], int(Sound_PitchFrequency(s.entry->pitch)));
}

int Sound_GetVoicePitch(SoundHandle handle) {
  if (!g_initialised || !ValidHandle(handle)) return 0;
  int voice = VoiceOf(handle);
  if (voice >= SOUND_VOICES) return 0;
  // The reverse of Sound_PitchFrequency: 22050 Hz gives 30. The fraction is cut off, not rounded.
  return int(double(FSOUND_GetFrequency(SlotOf(handle).voices[voice])) / 44100.0 * 60.0);
}

// --- Music ---

void Sound_SetMusicVolume(int left, int right) {
  // The two sides are added without a clamp. With no stream open, the sum is kept for the next
  // track that starts.
  g_musicVolume = left + right;
  if (g_stream) FSOUND_SetVolume(g_musicChannel, g_musicVolume);
}

void Sound_PlayMusic(const char* name) {
  if (!name) return;
  if (FSOUND_IsPlaying(g_musicChannel)) Sound_StopMusic();
  // A stream that is open but silent (paused, or put away) is replaced.
  if (g_stream) {
    FSOUND_Stream_Stop(g_stream);
    FSOUND_Stream_Close(g_stream);
    g_stream = nullptr;
    g_musicChannel = -1;
  }
  g_musicInterrupted = false;
  // Sound_ResumeMusic passes g_trackName itself, and printing a buffer onto itself is undefined.
  if (name != g_trackName) std::snprintf(g_trackName, sizeof(g_trackName), "%s", name);

  char entry[PC_PATH_SIZE];
  char file[PC_PATH_SIZE] = "";
  int offset = 0, length = 0;
  bool fromArchive = false;
  PkrResRecord rec{};
  std::snprintf(entry, sizeof(entry), "music\\%s", g_trackName);
  if (PCfile_FindInArchive(entry, &rec) == 0) {
    // Only an entry stored as plain bytes can be streamed in place.
    if (rec.kind == RESCOMP_NONE && rec.storedSize == rec.size && rec.offset <= 0x7FFFFFFFu &&
        rec.size <= 0x7FFFFFFFu && rec.size > 0) {
      // The archive itself is opened as the stream, with offset and length marking out the track.
      // The int casts rely on the range checks above.
      std::snprintf(file, sizeof(file), "%s", ArchivePath);
      offset = int(rec.offset);
      length = int(rec.size);
      fromArchive = true;
    } else {
      Debug_Printf("Music %s is stored packed and cannot stream\r\n", g_trackName);
    }
  }
  if (!fromArchive) {
    int n = std::snprintf(file, sizeof(file), "%s\\%s", MusicPath, g_trackName);
    // A cut-off path could name a different file, so it is emptied, which skips the open below.
    if (n < 0 || size_t(n) >= sizeof(file)) file[0] = '\0';
  }
  g_stream = file[0] ? FSOUND_Stream_Open(file, FSOUND_LOOP_NORMAL | FSOUND_16BITS | FSOUND_STEREO, offset, length)
                     : nullptr;
  if (!g_stream) {
    FSOUND_GetError();
    std::printf("Unable to play :%s ", g_trackName);
    return;
  }
  g_streamFromArchive = fromArchive;
  g_musicChannel = FSOUND_Stream_Play(FSOUND_FREE, g_stream);
  if (g_musicChannel != -1) SetMusicVolumeOnChannel();
}

// Zero resumes and any other value pauses. Pausing keeps the stream open so that Sound_ResumeMusic
// can go on from the saved position.
void Sound_PauseMusic(int flag) {
  if (!flag) {
    Sound_ResumeMusic();
    return;
  }
  // Paused while put away: it does not come back with the library.
  g_musicInterrupted = false;
  if (g_stream) {
    // The position has to be read before the stop.
    g_savedPosition = FSOUND_Stream_GetPosition(g_stream);
    FSOUND_Stream_Stop(g_stream);
  }
}

void Sound_ResumeMusic() {
  // A channel number kept from before a pause or bank unload shows that there is a track to
  // resume; -1 means there is none.
  if (g_musicChannel == -1 || FSOUND_IsPlaying(g_musicChannel)) return;
  if (!g_stream) {
    // With the stream closed, the track is opened again and plays from its beginning.
    Sound_PlayMusic(g_trackName);
    return;
  }
  FSOUND_Stream_SetPosition(g_stream, g_savedPosition);
  g_musicChannel = FSOUND_Stream_Play(FSOUND_FREE, g_stream);
  if (g_musicChannel == -1) {
    Sound_PlayMusic(g_trackName);
    return;
  }
  SetMusicVolumeOnChannel();
}

void Sound_StopMusic() {
  // Cancels a restart still waiting for the library, even though no stream is open then.
  if (g_musicInterrupted) {
    g_musicInterrupted = false;
    g_musicChannel = -1;
  }
  // If the library refuses to stop the stream, it stays open and the state is unchanged.
  if (!g_stream || !FSOUND_Stream_Stop(g_stream)) return;
  FSOUND_Stream_Close(g_stream);
  g_stream = nullptr;
  g_streamFromArchive = false;
  g_musicChannel = -1;
}

SoundMusicState Sound_GetMusicState() {
  return {g_musicChannel, g_stream != nullptr, g_savedPosition, g_musicVolume, g_trackName, g_streamFromArchive};
}

void Sound_Shutdown() {
  if (!g_initialised) {
    // Music may still hold a stream of a library that never came up.
    if (g_stream) Sound_StopMusic();
    std::free(g_pool);
    g_pool = nullptr;
    return;
  }
  // Order matters: sounds stop, samples are freed, the library closes, and only then is the pool
  // it allocated from released. The reload list and the music volume survive.
  Sound_StopMusic();
  Sound_StopAll();
  for (int i = 0; i < SOUND_SLOTS; ++i) {
    SoundSampleSlot& s = SoundSampleSlots[i];
    // Clearing each slot in turn leaves the last holder of a shared sample to free it: with two
    // holders, the first sees the second and skips, and the second finds no other.
    if (s.sample && !SampleShared(i, s.sample)) FSOUND_Sample_Free(s.sample);
    s.sample = nullptr;
    s.flags = 0;
  }
  FSOUND_Close();
  ClearSlots();
  std::free(g_pool);
  g_pool = nullptr;
  g_initialised = false;
  g_musicChannel = -1;
  g_musicInterrupted = false;
  g_savedPosition = 0;
}

// --- Debugging log ---

void SoundLog_Open(FILE** slot) {
  // The mode w+ empties an earlier log. If opening fails, the slot holds null, which turns the
  // print and close calls into no-ops.
  if (!slot) return;
  std::string path = std::string(ExeFolder) + "\\Sound.log";
  *slot = PCfile_HostOpen(path.c_str(), "w+");
  if (!*slot) DebuggerOut("Unable to open Log File \n<br>");
}

void SoundLog_Print(FILE** slot, const char* format, ...) {
  if (!slot || !*slot) return;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(*slot, format, ap);
  va_end(ap);
}

void SoundLog_Close(FILE** slot) {
  // The slot is set to null after closing, so a second close does nothing.
  if (!slot || !*slot) return;
  std::fclose(*slot);
  *slot = nullptr;
}
