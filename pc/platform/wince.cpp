/*
 * Provides Win32-style calls on Linux: message boxes, memory status, the program's path, time,
 * text conversion and exit. Message boxes are recorded before they are printed and perhaps shown;
 * memory figures come from /proc/meminfo unless g_mem overrides them; exit goes through a hook
 * when one is set. The two UTF-8 and UTF-16 converters serve the message boxes, the program path
 * and both code-page calls, and put U+FFFD in place of malformed input rather than failing.
 */
#include "pc/platform/wince.h"

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "pc/platform/hostopts.h"

// ---- Message boxes -------------------------------------------------------

namespace {
// Built on first use, so it does not depend on the order in which static objects are initialised.
std::vector<WinCE_MessageBox>& Boxes() {
  static std::vector<WinCE_MessageBox> boxes;
  return boxes;
}
bool g_boxDisplay = true;

bool DisplayAvailable() {
  // Display needs the switch on, no headless option, a real SDL driver and an X11 or Wayland
  // session. A session variable that is set but empty counts as missing.
  if (!g_boxDisplay || Host_Options().headless) return false;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (!std::strcmp(driver, "dummy") || !std::strcmp(driver, "offscreen"))) return false;
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}
}  // namespace

int MessageBoxW(void*, const char16_t* text, const char16_t* caption, uint32_t type) {
  WinCE_MessageBox box;
  if (text) box.text = text;
  if (caption) box.caption = caption;
  box.type = type;
  Boxes().push_back(box);

  std::string t = WinCE_WideToUtf8(box.text);
  std::string c = WinCE_WideToUtf8(box.caption);
  std::fprintf(stderr, "[%s] %s\n", c.c_str(), t.c_str());
  if (DisplayAvailable()) {
    uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
    // The icon sits in bits 4 to 7 of type, so the mask drops the button choice below it.
    if ((type & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
    else if ((type & 0xF0) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
    SDL_ShowSimpleMessageBox(flags, c.c_str(), t.c_str(), nullptr);
  }
  // The answer is IDOK whatever buttons type asks for.
  return IDOK;
}

const std::vector<WinCE_MessageBox>& WinCE_MessageBoxes() { return Boxes(); }
void WinCE_ClearMessageBoxes() { Boxes().clear(); }
void WinCE_SetMessageBoxDisplay(bool allowed) { g_boxDisplay = allowed; }

// ---- Memory --------------------------------------------------------------

namespace {
struct MemorySeam {
  bool fixed = false;
  uint64_t freeBytes = 0;
  // Arms a single change: the next SHCloseApps moves freeAfterClose into freeBytes and clears this
  // flag.
  bool changeAfterClose = false;
  uint64_t freeAfterClose = 0;
  int closeCalls = 0;
  uint32_t lastRequest = 0;
};
MemorySeam g_mem;

// Values of /proc/meminfo are in kB.
bool MemInfo(const char* key, uint64_t& bytes) {
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return false;
  char line[256];
  size_t klen = std::strlen(key);
  bool found = false;
  while (std::fgets(line, sizeof line, f)) {
    // The colon makes the match exact; without it a key such as Active would also match
    // Active(anon).
    if (!std::strncmp(line, key, klen) && line[klen] == ':') {
      unsigned long long kb = std::strtoull(line + klen + 1, nullptr, 10);
      bytes = static_cast<uint64_t>(kb) * 1024u;
      found = true;
      break;
    }
  }
  std::fclose(f);
  return found;
}
}  // namespace

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (!status) return;
  MEMORYSTATUS s;
  uint64_t total = 0;
  uint64_t avail = 0;
  if (!MemInfo("MemTotal", total)) total = 0;
  // Older kernels have no MemAvailable line, so MemFree stands in, and 0 if neither can be read.
  if (!MemInfo("MemAvailable", avail) && !MemInfo("MemFree", avail)) avail = 0;
  if (g_mem.fixed) {
    avail = g_mem.freeBytes;
    // Keeps the free share at 100 percent or less, so the load below cannot wrap under zero.
    if (total < avail) total = avail;
  }
  s.dwTotalPhys = total;
  s.dwAvailPhys = avail;
  // With total 8000 and avail 2000 the free share is 25 and the load 75. An unreadable total gives
  // 0 instead of a division by zero.
  s.dwMemoryLoad = total ? static_cast<uint32_t>(100 - (avail * 100) / total) : 0;
  s.dwTotalVirtual = s.dwTotalPhys;
  s.dwAvailVirtual = s.dwAvailPhys;
  *status = s;
}

int SHCloseApps(uint32_t bytesNeeded) {
  ++g_mem.closeCalls;
  g_mem.lastRequest = bytesNeeded;
  // The host has no other programs of ours to close; only the seam changes.
  if (g_mem.changeAfterClose) {
    // The new amount stays fixed for later calls too, until it is set again or reset.
    g_mem.fixed = true;
    g_mem.freeBytes = g_mem.freeAfterClose;
    g_mem.changeAfterClose = false;
  }
  return 1;
}

void WinCE_SetFreeMemory(uint64_t bytes) {
  g_mem.fixed = true;
  g_mem.freeBytes = bytes;
}
void WinCE_SetFreeMemoryAfterCloseApps(uint64_t bytes) {
  g_mem.changeAfterClose = true;
  g_mem.freeAfterClose = bytes;
}
// Also zeroes the call count and the last request.
void WinCE_ResetMemory() { g_mem = MemorySeam{}; }
int WinCE_CloseAppsCalls() { return g_mem.closeCalls; }
uint32_t WinCE_LastCloseAppsRequest() { return g_mem.lastRequest; }

// ---- Program file --------------------------------------------------------

namespace {
std::string ExecutableName() {
  char buf[PATH_MAX];
  // readlink writes no terminator; one byte is held back for the zero added below.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "zorvane2";
  buf[n] = 0;
  const char* slash = std::strrchr(buf, '/');
  return slash ? slash + 1 : buf;
}
}  // namespace

uint32_t GetModuleFileNameW(void*, char16_t* fileName, uint32_t size) {
  if (!fileName || size == 0) return 0;
  // The root option takes precedence over the folder the program really runs from.
  std::string folder = Host_Options().root.empty() ? Host_ExecutableFolder() : Host_Options().root;
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(folder, ec);
  // Resolves "." and ".." by text alone, so symbolic links keep their names. If no absolute path
  // can be made, the folder is used as given.
  if (!ec) folder = abs.lexically_normal().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::string full = folder + "/" + ExecutableName();
  for (char& c : full)
    if (c == '/') c = '\\';
  std::u16string wide = WinCE_Utf8ToWide(full);
  // A long path is cut to leave room for the terminator, which the result does not count: size 5
  // with a 9-unit path copies 4 units and returns 4.
  uint32_t n = static_cast<uint32_t>(wide.size() < size ? wide.size() : size - 1);
  std::memcpy(fileName, wide.data(), n * sizeof(char16_t));
  fileName[n] = 0;
  return n;
}

// ---- Time ----------------------------------------------------------------

void Sleep(uint32_t milliseconds) {
  // A zero wait gives up the rest of the time slice without sleeping.
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

uint32_t GetTickCount() {
  // The clock starts at the first call, which therefore returns about 0; its origin is separate
  // from that of timeGetTime.
  static const auto start = std::chrono::steady_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  return static_cast<uint32_t>(ms.count());
}

// ---- UTF-16 text ---------------------------------------------------------

std::u16string WinCE_Utf8ToWide(std::string_view s) {
  // Each bad sequence costs one byte and yields one U+FFFD, then decoding resumes at the next
  // byte. C3 41 thus becomes U+FFFD and "A", and the valid letter is not swallowed.
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // A sequence cut off by the end of the input fails here, before any byte past the end is read.
    bool ok = i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (cc & 0x3F);
    }
    // Smallest code point allowed for each sequence length, indexed by len. C0 AF decodes to 0x2F,
    // below the 0x80 needed for two bytes, so it is rejected as overlong.
    static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give D83D and lower
      // ten bits DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string WinCE_WideToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // Reverses the split: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of
      // i consumes the second half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A surrogate without its partner has no valid UTF-8 form.
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      // U+00E9 becomes C3 A9: the top bits give 3, the low six bits 0x29.
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

size_t WinCE_WideLength(const char16_t* text) {
  if (!text) return 0;
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

int MultiByteToWideChar(uint32_t, uint32_t, const char* src, int srcLen, char16_t* dst, int dstLen) {
  if (!src || dstLen < 0) return 0;
  // A negative length means zero-terminated text, and the terminator is then converted and
  // counted: "ab" gives 3 with -1 but 2 with a length of 2. The code page and flags are ignored,
  // as the text is taken as UTF-8.
  bool terminated = srcLen < 0;
  size_t len = terminated ? std::strlen(src) : static_cast<size_t>(srcLen);
  std::u16string w = WinCE_Utf8ToWide(std::string_view(src, len));
  if (terminated) w.push_back(0);
  if (w.size() > INT_MAX) return 0;
  // A zero dstLen asks only for the size needed, so dst may be null here.
  if (dstLen == 0) return static_cast<int>(w.size());
  // A buffer that is too small gets nothing at all, not a cut-off text.
  if (!dst || w.size() > static_cast<size_t>(dstLen)) return 0;
  std::memcpy(dst, w.data(), w.size() * sizeof(char16_t));
  return static_cast<int>(w.size());
}

int WideCharToMultiByte(uint32_t, uint32_t, const char16_t* src, int srcLen, char* dst, int dstLen, const char*,
                        int* usedDefault) {
  // Set before the early returns, so the caller finds a value there even on failure.
  if (usedDefault) *usedDefault = 0;
  if (!src || dstLen < 0) return 0;
  bool terminated = srcLen < 0;
  // Lengths count UTF-16 units on input and bytes on output, so the result can be larger than
  // srcLen.
  size_t len = terminated ? WinCE_WideLength(src) : static_cast<size_t>(srcLen);
  std::string s = WinCE_WideToUtf8(std::u16string_view(src, len));
  if (terminated) s.push_back(0);
  if (s.size() > INT_MAX) return 0;
  if (dstLen == 0) return static_cast<int>(s.size());
  if (!dst || s.size() > static_cast<size_t>(dstLen)) return 0;
  std::memcpy(dst, s.data(), s.size());
  return static_cast<int>(s.size());
}

namespace {
void (*g_exitHook)(int code) = nullptr;
}

void WinCE_Exit(int code) {
  if (g_exitHook) {
    g_exitHook(code);
    // With a hook set this function returns once the hook does, so code after a call to it can
    // still run.
    return;
  }
  std::exit(code);
}

void WinCE_SetExitHook(void (*hook)(int code)) { g_exitHook = hook; }
