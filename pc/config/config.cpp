/*
 * Loads, holds and saves the program's settings as UTF-16LE INI text. CIniFile::Load turns bytes
 * into 16-bit units and Parse feeds them into a chain of sections, each with its own chain of
 * keys; hash indexes beside the chains find entries while the chains keep file order for Save. The
 * Config_ functions at the end wrap the one global ConfigFile in 8-bit strings. Config_Open must
 * come before them, and it needs ExeFolder filled in. The name stored in a CIniFile decides
 * whether its destructor saves.
 */
#include "pc/config/config.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/pcinput.h"
#include "pc/platform/hostfile.h"
#include "pc/platform/hostpath.h"
#include "pc/platform/wince.h"
#include "game/screens/video.h"

// ---- Character classes ------------------------------------------------------

bool IsAsciiAlpha(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsAsciiAlnum(char16_t c) { return IsAsciiAlpha(c) || (c >= u'0' && c <= u'9'); }
// CR and LF each count as an end, so in a CR LF pair the first one closes the value and Parse
// passes over the second between entries.
bool IsLineEnd(char16_t c) { return c == 13 || c == 10; }
bool IsBlank(char16_t c) { return c == 32 || c == 9; }

namespace {
// Goes up by one for each look-up, plus one for each node passed in the section list's long walk;
// adding a node does not count.
uint64_t g_listSteps = 0;
}  // namespace

uint64_t Config_ListStepsForTest() { return g_listSteps; }

// ---- CLinkedList ------------------------------------------------------------

CLinkedList::CLinkedList(CLinkedList&& other) noexcept
    : head_(other.head_), tail_(other.tail_), index_(std::move(other.index_)) {
  // The nodes stay where they are on the heap, so the moved index still points at the right ones.
  // The source must be emptied, or both destructors would delete the same chain.
  other.head_ = other.tail_ = nullptr;
  other.index_.clear();
}

CLinkedList& CLinkedList::operator=(CLinkedList&& other) noexcept {
  // Without this test a self-assignment would delete its own nodes in Clear and then take over the
  // dangling pointers.
  if (this != &other) {
    Clear();
    head_ = other.head_;
    tail_ = other.tail_;
    index_ = std::move(other.index_);
    other.head_ = other.tail_ = nullptr;
    other.index_.clear();
  }
  return *this;
}

CLinkedList::~CLinkedList() { Clear(); }

// Appends without looking for an equal key; CIniSection::SetValue does that look-up first, which
// is what keeps keys unique within a section.
void CLinkedList::Add(const std::u16string& key, const std::u16string& value) {
  CIniKey* node = new CIniKey{key, value, nullptr};
  if (tail_) tail_->next = node;
  else head_ = node;
  tail_ = node;
  index_.emplace(key, node);  // a repeated key keeps its first node
}

// Walks by the address of each link, so the head and an inner node are unlinked the same way,
// while prev trails behind for the case that the tail goes. The node is deleted, so the caller's
// pointer is dead after a true result.
bool CLinkedList::Remove(CIniKey* node) {
  CIniKey* prev = nullptr;
  for (CIniKey** link = &head_; *link; prev = *link, link = &(*link)->next) {
    if (*link == node) {
      *link = node->next;
      if (tail_ == node) tail_ = prev;
      auto it = index_.find(node->key);
      // The index names only the first node of a key. With the chain a, b, a, removing the first a
      // moves the entry on to the last one; removing the last a leaves the entry alone.
      if (it != index_.end() && it->second == node) {
        CIniKey* same = node->next;
        while (same && same->key != node->key) same = same->next;
        if (same) it->second = same;
        else index_.erase(it);
      }
      delete node;
      return true;
    }
  }
  return false;
}

CLinkedList::CIniKey* CLinkedList::Find(const std::u16string& key) const {
  ++g_listSteps;
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : it->second;
}

void CLinkedList::Clear() {
  while (head_) {
    CIniKey* next = head_->next;
    delete head_;
    head_ = next;
  }
  tail_ = nullptr;
  index_.clear();
}

// ---- CTextFile --------------------------------------------------------------

bool CTextFile::Write(const char16_t* text) {
  return text ? WriteString(std::u16string(text)) : false;
}

// Splits each unit into low byte then high byte, so the file is little-endian whatever the
// machine: 0x0041 is written as 41 00. Empty text succeeds without a write, but a missing stream
// fails even then.
bool CTextFile::WriteString(const std::u16string& text) {
  if (!file_) return false;
  std::vector<unsigned char> bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    bytes.push_back(static_cast<unsigned char>(c >> 8));
  }
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

// ---- CIniSection ------------------------------------------------------------

bool CIniSection::SetValue(const std::u16string& key, const std::u16string& value) {
  if (CLinkedList::CIniKey* k = keys_.Find(key)) k->value = value;
  else keys_.Add(key, value);
  return true;
}

// Leaves value untouched when the key is missing.
bool CIniSection::GetValue(const std::u16string& key, std::u16string& value) const {
  CLinkedList::CIniKey* k = keys_.Find(key);
  if (!k) return false;
  value = k->value;
  return true;
}

bool CIniSection::RemoveKey(const std::u16string& key) {
  CLinkedList::CIniKey* k = keys_.Find(key);
  return k && keys_.Remove(k);
}

void CIniSection::Clear() { keys_.Clear(); }

// Puts a blank line before each header, so a section A with K set to 5 becomes an empty line, [A]
// and K=5, each ended by CR LF. Stops at the first failed write.
bool CIniSection::Write(FILE* file) const {
  CTextFile out(file);
  if (!out.WriteString(u"\r\n[" + name_ + u"]\r\n")) return false;
  for (CLinkedList::CIniKey* k = keys_.Head(); k; k = k->next)
    if (!out.WriteString(k->key + u"=" + k->value + u"\r\n")) return false;
  return true;
}

// ---- CSectionsList ----------------------------------------------------------

CSectionsList::~CSectionsList() { Clear(); }

CIniSection* CSectionsList::Add(CIniSection&& section) {
  Node* node = new Node{std::move(section), nullptr};
  if (tail_) tail_->next = node;
  else head_ = node;
  tail_ = node;
  // The name is read from the node because the section parameter has already been moved from. As
  // with keys, a repeated name keeps its first entry.
  index_.emplace(node->section.Name(), node);
  // Stays valid until this node is removed or the list is cleared, since later additions do not
  // move nodes.
  return &node->section;
}

bool CSectionsList::Remove(Node* node) {
  Node* prev = nullptr;
  for (Node** link = &head_; *link; prev = *link, link = &(*link)->next) {
    if (*link == node) {
      *link = node->next;
      if (tail_ == node) tail_ = prev;
      // Searches the index by node and not by name, because the section may have dropped its name
      // since it was added and would not be found under it.
      for (auto it = index_.begin(); it != index_.end(); ++it) {
        if (it->second != node) continue;
        Node* same = node->next;
        while (same && same->section.Name() != it->first) same = same->next;
        if (same) it->second = same;
        else index_.erase(it);
        break;
      }
      delete node;
      return true;
    }
  }
  return false;
}

// Trusts an index entry only if the section still has that name. A name with no entry is absent at
// once, except the empty name, which a section can take on through ForgetName without the index
// knowing.
CSectionsList::Node* CSectionsList::Find(const std::u16string& name) const {
  ++g_listSteps;
  auto it = index_.find(name);
  if (it != index_.end() && it->second->section.Name() == name) return it->second;
  // A section that dropped its name since it was added leaves its entry
  // stale (and has the empty name now): only then look the long way.
  if (it == index_.end() && !name.empty()) return nullptr;
  for (Node* n = head_; n; n = n->next, ++g_listSteps)
    if (n->section.Name() == name) return n;
  return nullptr;
}

void CSectionsList::Clear() {
  while (head_) {
    Node* next = head_->next;
    delete head_;
    head_ = next;
  }
  tail_ = nullptr;
  index_.clear();
}

// ---- CIniFile ---------------------------------------------------------------

namespace {
// Larger files are not configuration files; refusing them keeps Load bounded.
constexpr long long kMaxConfigBytes = 16ll << 20;
}  // namespace

CIniFile::CIniFile(const char* name) {
  if (name) Load(name);
}

// Saves only if a name is stored, so Clear or ForgetName beforehand means that nothing is written.
// The save must come before Clear, which drops both the name and the sections.
CIniFile::~CIniFile() {
  if (!name_.empty()) Save();
  Clear();
}

CIniSection* CIniFile::FindSection(const std::u16string& name) const {
  CSectionsList::Node* n = sections_.Find(name);
  return n ? &n->section : nullptr;
}

// Replaces whatever was held. A true result means the file could be read, even if it yielded no
// settings. On a failed open, size check or read the name stays stored, which is why Config_Open
// then forgets it.
bool CIniFile::Load(const char* name) {
  Clear();
  tooLarge_ = false;
  if (name) name_ = WinCE_Utf8ToWide(name);
  if (name_.empty()) return false;
  std::string path = HostPath_Resolve(WinCE_WideToUtf8(name_));
  FILE* f = HostFile_Open(path, "rb");
  if (!f) return false;
  // The length comes from seeking to the end; -1 stands for a failed seek or tell and is refused
  // below without setting tooLarge_.
  const long end = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
  if (end < 0 || end > kMaxConfigBytes || std::fseek(f, 0, SEEK_SET) != 0) {
    tooLarge_ = end > kMaxConfigBytes;
    std::fclose(f);
    return false;
  }
  size_t size = static_cast<size_t>(end);
  std::vector<unsigned char> bytes(size);
  bool ok = size == 0 || std::fread(bytes.data(), 1, size, f) == size;
  std::fclose(f);
  if (!ok) return false;

  // An empty file, or one without the mark, loads as an empty configuration.
  size_t units = size / 2;
  // One extra zero unit ends the text, since Parse stops at the first zero. An odd last byte is
  // dropped by the division: 7 bytes give 3 units.
  std::vector<char16_t> text(units + 1, 0);
  for (size_t i = 0; i < units; ++i)
    text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  // The bytes FF FE combine to 0xFEFF here. The mark itself needs no skipping, because Parse
  // ignores everything before the first bracket.
  if (units > 0 && text[0] == 0xFEFF) Parse(text.data());
  return true;
}

namespace {
uint32_t g_saves = 0;
}  // namespace

uint32_t Config_SavesForTest() { return g_saves; }

// A name given here replaces the stored one, so later saves and the destructor use it too. True
// only when the new file is complete and in place.
bool CIniFile::Save(const char16_t* name) {
  if (name) name_ = name;
  if (name_.empty()) return false;
  // Written beside the old file and renamed over it, so a failed or broken
  // save leaves the previous file whole.
  std::string target = HostPath_Resolve(WinCE_WideToUtf8(name_));
  std::string temp = target + ".new";
  FILE* f = HostFile_Open(temp, "wb");
  const bool opened = f != nullptr;
  bool ok = opened;
  // The mark that Load looks for; without it the saved settings would load as empty.
  static const unsigned char kMark[2] = {0xFF, 0xFE};
  ok = ok && std::fwrite(kMark, 1, 2, f) == 2;
  for (CSectionsList::Node* n = sections_.Head(); ok && n; n = n->next) ok = n->section.Write(f);
  if (f) {
    // The call stands before "&& ok" so that it runs even after a failed write; the same goes for
    // fclose below, which would otherwise leak the stream. Syncing before the rename keeps the new
    // name from pointing at data not yet written out.
    ok = HostFile_Sync(f) && ok;
    ok = std::fclose(f) == 0 && ok;
  }
  if (ok && std::rename(temp.c_str(), target.c_str()) == 0) {
    ++g_saves;
    return true;
  }
  // Removes the temporary file only if this call managed to open it.
  if (opened) std::remove(temp.c_str());
  Debug_Printf("Unable to save %s; the old file is kept\n", target.c_str());
  return false;
}

bool CIniFile::GetValue(const std::u16string& section, const std::u16string& key, std::u16string& value) const {
  CIniSection* s = FindSection(section);
  return s && s->GetValue(key, value);
}

// Creates the section when it is missing. Changes memory only; the file follows at the next Save.
bool CIniFile::SetValue(const std::u16string& section, const std::u16string& key, const std::u16string& value) {
  CIniSection* s = FindSection(section);
  if (!s) s = sections_.Add(CIniSection(section));
  return s->SetValue(key, value);
}

bool CIniFile::AddSection(const std::u16string& name) {
  if (FindSection(name)) return false;
  sections_.Add(CIniSection(name));
  return true;
}

CIniSection* CIniFile::GetSection(const std::u16string& name) const { return FindSection(name); }

// True means the section exists, whether or not it held the key.
bool CIniFile::RemoveKey(const std::u16string& section, const std::u16string& key) {
  CIniSection* s = FindSection(section);
  if (!s) return false;
  // Only the key goes; the section and its other keys stay.
  s->RemoveKey(key);
  return true;
}

bool CIniFile::SetValueText(const std::u16string& section, const std::u16string& key, const char16_t* text) {
  return SetValue(section, key, text ? std::u16string(text) : std::u16string());
}

// Drops the name along with the sections, so the object has nothing to save until a Load or Save
// gives it a name again.
void CIniFile::Clear() {
  name_.clear();
  sections_.Clear();
}

bool CIniFile::WriteText(FILE* file, const char16_t* text, bool lineEnd) {
  CTextFile out(file);
  bool ok = out.Write(text);
  if (ok && lineEnd) ok = out.WriteString(u"\r\n");
  return ok;
}

// A state machine over one pass of the text, where mark remembers the start of the current name,
// key or value. "[A]", a line end, "K= 5" and a line end give section A, key K and value 5: the
// bracket opens the name, the letter opens the key, "=" closes it, the blank is skipped and the
// line end stores the value.
void CIniFile::Parse(const char16_t* text) {
  if (!text) return;
  enum { kBeforeSection, kSectionName, kBetween, kKey, kAfterEquals, kValue } state = kBeforeSection;
  const char16_t* mark = text;
  std::u16string section;
  std::u16string key;
  const char16_t* p = text;
  for (; *p; ++p) {
    char16_t c = *p;
    switch (state) {
      case kBeforeSection:
        if (c == u'[') {
          mark = p + 1;
          state = kSectionName;
        }
        break;
      case kSectionName:
        if (c == u']') {
          section.assign(mark, p);
          // Added at once, so a section without keys survives a load and save. Under a repeated
          // header the keys join the first section of that name, because SetValue looks the name
          // up.
          sections_.Add(CIniSection(section));
          state = kBetween;
        }
        break;
      case kBetween:
        if (c == u'[') {
          mark = p + 1;
          state = kSectionName;
        } else if (IsAsciiAlnum(c)) {
          mark = p;
          state = kKey;
        }
        break;
      case kKey:
        if (c == u'=') {
          key.assign(mark, p);
          state = kAfterEquals;
        }
        break;
      case kAfterEquals:
        if (IsLineEnd(c)) {
          // A line end straight after "=" or after blanks stores the key with an empty value, so
          // the key counts as present and no default replaces it.
          SetValue(section, key, std::u16string());
          state = kBetween;
        } else if (!IsBlank(c)) {
          mark = p;
          state = kValue;
        }
        break;
      case kValue:
        if (IsLineEnd(c)) {
          // Blanks before the value were skipped, but those at its end are kept.
          SetValue(section, key, std::u16string(mark, p));
          state = kBetween;
        }
        break;
    }
  }
  // The last line may lack a line end; its value runs up to the terminator.
  if (state == kValue) SetValue(section, key, std::u16string(mark, p));
}

// ---- The program's configuration ------------------------------------------

const char* const CONFIG_FILE_NAME = "ZV2_OPT.CFG";
const char* const CONFIG_VERSION = "Ver. 1.0.6";

// As a global it is destroyed at program exit, and its destructor saves once more if a name is
// still stored.
CIniFile ConfigFile;
char ConfigPath[CONFIG_PATH_SIZE];
uint8_t ConfigVersionReset;
char MusicPath[CONFIG_PATH_SIZE];
char MoviePath[CONFIG_PATH_SIZE];

namespace {
// Copies at most size-1 bytes, never splitting a UTF-8 sequence.
void CopyCut(char* out, size_t size, const std::string& text) {
  size_t n = text.size();
  if (n > size - 1) {
    n = size - 1;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

std::string Joined(const char* folder, const char* name) {
  // A joined path longer than 255 bytes is cut by snprintf, not refused.
  char buf[CONFIG_PATH_SIZE];
  std::snprintf(buf, sizeof buf, "%s\\%s", folder, name);
  return buf;
}

// Reads one INSTALL folder, falls back while its marker file is missing, and
// writes the folder it settled on back.
void FindFolder(const char* key, const std::string& def, const char* marker, const std::string& fallback1,
                const std::string& fallback2, char* out) {
  // Config_GetString may fill CONFIG_VALUE_SIZE bytes while the callers' buffers hold
  // CONFIG_PATH_SIZE; both are 256, and the path size must not become the smaller one.
  Config_GetString("INSTALL", key, def.c_str(), out);
  if (!Win_FileExists(out, marker)) {
    CopyCut(out, CONFIG_PATH_SIZE, fallback1);
    // The second fallback is taken without a test of its own, so out can name a folder that lacks
    // the marker.
    if (!Win_FileExists(out, marker)) CopyCut(out, CONFIG_PATH_SIZE, fallback2);
  }
}

void ReadFolder(const char* key, const std::string& def, const char* marker, const std::string& fallback1,
                const std::string& fallback2, char* out) {
  FindFolder(key, def, marker, fallback1, fallback2, out);
  Config_SetString("INSTALL", key, out);
}
}  // namespace

bool Config_Open() {
  CopyCut(ConfigPath, sizeof ConfigPath, Joined(ExeFolder, CONFIG_FILE_NAME));
  if (ConfigFile.Load(ConfigPath)) return true;
  // A start that stops here must not write an empty file under that name at
  // exit: the next start would take it for a configuration.
  ConfigFile.ForgetName();
  return false;
}

// Always leaves a terminated string in a non-null out: a null section or key gives the default,
// and a null default gives an empty string. A key stored with an empty value returns that, not the
// default.
void Config_GetString(const char* section, const char* key, const char* def, char* out) {
  if (!out) return;
  std::u16string value;
  std::string text;
  if (section && key && ConfigFile.GetValue(WinCE_Utf8ToWide(section), WinCE_Utf8ToWide(key), value))
    text = WinCE_WideToUtf8(value);
  else
    text = def ? def : "";
  CopyCut(out, CONFIG_VALUE_SIZE, text);
}

void Config_SetString(const char* section, const char* key, const char* value) {
  if (!section || !key) return;
  ConfigFile.SetValue(WinCE_Utf8ToWide(section), WinCE_Utf8ToWide(key), WinCE_Utf8ToWide(value ? value : ""));
  // Saving with ConfigPath also stores the name again, which ends the unnamed state left by Clear
  // or ForgetName. A failed save is not reported to the caller, and the new value stays in memory.
  ConfigFile.Save(WinCE_Utf8ToWide(ConfigPath).c_str());
}

void Config_FindDataPath(char* out) {
  if (!out) return;
  const std::string exe = ExeFolder;
  // Without a CD path the program folder stands in, so the last fallback is never an empty folder.
  const std::string cd = CdPath[0] ? std::string(CdPath) : exe;
  FindFolder("DATAPATH", exe, "All.pkr", exe, cd, out);
}

// Each ReadFolder call stores its result with Config_SetString, so one call here rewrites the file
// three times.
void Config_ReadPaths() {
  std::string exe = ExeFolder;
  ReadFolder("DATAPATH", exe, "All.pkr", exe, CdPath, DataPath);
  ReadFolder("MUSPATH", Joined(ExeFolder, "Music"), "QEVX16.ogg", Joined(ExeFolder, "Music"),
             Joined(CdPath, "Setup\\Data\\Music"), MusicPath);
  ReadFolder("MOVPATH", Joined(ExeFolder, "Movies"), "Intro.dat", Joined(ExeFolder, "Movies"),
             Joined(CdPath, "Setup\\Med\\Movies"), MoviePath);
  Debug_Printf("PKRPATH: %s\r\n", DataPath);
  Debug_Printf("MUSPATH: %s\r\n", MusicPath);
  Debug_Printf("MOVPATH: %s\r\n", MoviePath);
}

void Config_ReadVersion() {
  char version[CONFIG_VALUE_SIZE];
  Config_GetString("VERSION", "VERSION", "0.0", version);
  // A missing version reads as "0.0" and so counts as different. Any difference drops all
  // sections, the INSTALL folders included, not just the version entry.
  if (std::strcmp(version, CONFIG_VERSION) != 0) {
    // The name goes too, so nothing is saved until the version is set again.
    ConfigFile.Clear();
    Config_SetString("VERSION", "VERSION", CONFIG_VERSION);
    ConfigVersionReset = 1;
  }
  // The video and input settings are loaded after the check, so they never pick up values saved
  // under another version.
  VidMenu_LoadConfig();
  PCINPUT_Load();
}

// Config_ReadVersion must have run first, so that the video and input settings saved here have
// been loaded.
void Config_WriteVersion() {
  Config_SetString("VERSION", "VERSION", CONFIG_VERSION);
  VidMenu_SaveConfig();
  PCINPUT_Save();
}

bool Config_VersionWasReset() { return ConfigVersionReset != 0; }

const char* Win_GetVersionString() { return CONFIG_VERSION; }
