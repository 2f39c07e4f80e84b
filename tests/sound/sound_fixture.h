// Sound tests: samples come from an in-memory file set, the mixer is pulled
// by hand (no audio device), and every test starts and ends with the back
// end and the library shut down.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "pc/config/config.h"
#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/files/pkr.h"
#include "pc/platform/fsound.h"
#include "pc/sound/sound.h"
#include "tools/content/sound_writer.h"

namespace soundtest {

// Game paths are compared in lower case with backslashes.
inline std::string Key(const char* path) {
  std::string k(path);
  // The cast to unsigned char matters because tolower is undefined for negative values, which a
  // plain char above 127 can be. "Audio/Hit.WAV" becomes "audio\hit.wav".
  for (char& c : k) c = c == '/' ? '\\' : char(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

// The backing store of the file hooks. MemOpen looks names up in Key form, so an entry added under
// a name with capitals or forward slashes is not found.
struct MemFiles {
  std::map<std::string, std::vector<uint8_t>> files;
  // Counts attempts by Key form, failed ones included.
  std::map<std::string, int> opens;
  bool anyAudio = true;  // audio\*.wav not listed: a default tone
  struct Open {
    bool used = false;
    std::vector<uint8_t> data;
    size_t pos = 0;
  } handles[10];
};
inline MemFiles& Mem() {
  static MemFiles m;
  return m;
}

inline std::vector<uint8_t> ToneWav(int16_t level, uint32_t frames, bool loop = false, int bits = 16,
                                    int channels = 1, int rate = 44100) {
  WavSpec spec;
  spec.bits = bits;
  spec.channels = channels;
  spec.rate = rate;
  spec.loop = loop;
  // The loop end is inclusive: 100 frames give 99. Zero frames would wrap the subtraction, so pass
  // at least one.
  spec.loopEnd = frames - 1;
  return SoundWriter_MakeWav(spec, std::vector<int16_t>(size_t(frames) * size_t(channels), level));
}

// Hands out an index into the ten handles, or -1 when the name is unknown or all ten are in use. A
// listed file wins over the default tone, and the handle gets its own copy of the bytes, so
// changing the set later does not disturb an open file.
inline int MemOpen(const char* path, int mode) {
  MemFiles& m = Mem();
  std::string k = Key(path);
  ++m.opens[k];
  auto it = m.files.find(k);
  std::vector<uint8_t> data;
  if (it != m.files.end()) data = it->second;
  else if (m.anyAudio && k.rfind("audio\\", 0) == 0) data = ToneWav(8000, 2205);
  else return -1;
  for (int i = 0; i < 10; ++i)
    if (!m.handles[i].used) {
      m.handles[i] = {true, std::move(data), 0};
      return i;
    }
  return -1;
}
inline int MemSeek(int h, int off, int whence) {
  auto& f = Mem().handles[h];
  long base = whence == 0 ? 0 : whence == 1 ? long(f.pos) : long(f.data.size());
  // Clamped at the start only. A position past the end is kept, and MemRead then returns 0 bytes.
  f.pos = size_t(std::max(0L, base + off));
  return int(f.pos);
}
inline int MemRead(int h, void* buf, int count) {
  auto& f = Mem().handles[h];
  // The end test comes first because the unsigned subtraction would wrap for a position past the
  // end. With 100 bytes, position 90 and count 20, this gives 10.
  size_t n = f.pos >= f.data.size() ? 0 : std::min(size_t(count), f.data.size() - f.pos);
  if (n) std::memcpy(buf, f.data.data() + f.pos, n);
  f.pos += n;
  return int(n);
}
inline int MemClose(int h) {
  // Assigning an empty handle drops the data and clears the used flag, which makes the slot
  // available to MemOpen again.
  Mem().handles[h] = {};
  return 0;
}
inline const SoundFileHooks kMemHooks = {MemOpen, MemSeek, MemRead, MemClose};

inline std::vector<std::string>& Lines() {
  static std::vector<std::string> l;
  return l;
}
inline void Sink(const char* text) { Lines().push_back(text); }
// Matches a whole line, so the text must include any line ending the message carries.
inline bool Said(const std::string& text) {
  return std::find(Lines().begin(), Lines().end(), text) != Lines().end();
}

// RMS-free level check: the largest absolute left value over frames.
inline int PeakOf(const std::vector<int16_t>& mix) {
  int peak = 0;
  // Steps by two because left and right alternate. Widening to int first lets -32768 give 32768.
  for (size_t i = 0; i < mix.size(); i += 2) peak = std::max(peak, std::abs(int(mix[i])));
  return peak;
}
inline std::vector<int16_t> Pull(int frames) {
  std::vector<int16_t> out(size_t(frames) * 2);
  FSOUND_Mixer_Pull(out.data(), frames);
  return out;
}

}  // namespace soundtest

class SoundFixture : public ::testing::Test {
 protected:
  std::string dir;  // scratch folder for archive and music files

  // Clears what an earlier test may have left before installing the hooks and the sink. It leaves
  // the library closed, so a derived fixture calls this first and then FSOUND_Init.
  void SetUp() override {
    using namespace soundtest;
    Sound_Shutdown();
    FSOUND_Close();
    FSOUND_Mixer_UseDevice(false);
    FSOUND_Test_FailInit(0);
    FSOUND_Test_FailMemorySystem(0);
    Mem().files.clear();
    Mem().opens.clear();
    Mem().anyAudio = true;
    for (auto& h : Mem().handles) h = {};
    Sound_SetFileHooks(&kMemHooks);
    Lines().clear();
    Debug_SetSink(Sink);
    Sound_SetMusicVolume(127, 128);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test processes running at the same time out of each other's folders.
    std::filesystem::path p = std::filesystem::temp_directory_path() /
                              ("zv2sound_" + std::to_string(::getpid()) + "_" + info->name());
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p / "music");
    dir = p.string();
    std::snprintf(MusicPath, sizeof(MusicPath), "%s/music", dir.c_str());
    std::snprintf(ArchivePath, sizeof(ArchivePath), "%s/all.pkr", dir.c_str());
    Pkr_CloseDirectory();
  }
  void TearDown() override {
    Sound_StopMusic();
    Sound_Shutdown();
    FSOUND_Close();
    Sound_SetFileHooks(nullptr);
    Debug_SetSink(nullptr);
    FSOUND_Mixer_UseDevice(true);
    Pkr_CloseDirectory();
    ArchivePath[0] = '\0';
    MusicPath[0] = '\0';
    std::error_code ec;
    // The error_code overload reports a failed removal through ec instead of throwing.
    std::filesystem::remove_all(dir, ec);
  }
  void WriteFile(const std::string& rel, const std::vector<uint8_t>& bytes) {
    std::filesystem::path p = std::filesystem::path(dir) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // An archive with one directory "music/" and the given entries, laid out
  // by hand: header, directory record, resource records, 4-aligned data.
  struct Entry {
    std::string name;
    std::vector<uint8_t> stored;
    int32_t kind = -2;
    uint32_t unpacked = 0;  // 0: stored size
  };
  void WriteArchive(const std::vector<Entry>& entries) {
    std::vector<uint8_t> b;
    auto put32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    size_t recs = 16 + 40;
    // With one entry the data starts at 56 + 48 = 104.
    size_t data = (recs + 48 * entries.size() + 3) & ~size_t(3);
    b.assign(data, 0);
    std::memcpy(b.data(), "PKR2", 4);
    put32(4, 4);
    put32(8, 1);
    put32(12, uint32_t(entries.size()));
    std::memcpy(b.data() + 16, "music/", 6);
    put32(16 + 32, uint32_t(recs));
    put32(16 + 36, uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      size_t r = recs + 48 * i;
      // At most 31 of the 32 name bytes are filled, so the zeroed buffer leaves a terminator.
      std::memcpy(b.data() + r, e.name.data(), std::min<size_t>(e.name.size(), 31));
      put32(r + 32, uint32_t(e.kind));
      // The current size is this entry's data offset, so it must be written before the bytes are
      // appended. After 5 bytes at 104, padding moves the next entry to 112, while the stored size
      // stays 5.
      put32(r + 36, uint32_t(b.size()));
      put32(r + 40, e.unpacked ? e.unpacked : uint32_t(e.stored.size()));
      put32(r + 44, uint32_t(e.stored.size()));
      b.insert(b.end(), e.stored.begin(), e.stored.end());
      while (b.size() & 3) b.push_back(0);
    }
    WriteFile("all.pkr", b);
    Pkr_CloseDirectory();
  }
  static std::vector<uint8_t> Track(int seed, int seconds = 2) {
    return SoundWriter_EncodeOgg(SoundWriter_SynthTune(seed, 22050, seconds), 2, 22050, 0.0f);
  }
};
