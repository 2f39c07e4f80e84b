// The configuration file ZV2_OPT.CFG: UTF-16LE INI text with a byte-order
// mark, held by the INI classes, read and written by the rest of the program
// through 8-bit accessors over the one global ConfigFile.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>

// Key/value chain of one section, in the order the keys were added.
class CLinkedList {
 public:
  struct CIniKey {
    std::u16string key;
    std::u16string value;
    CIniKey* next = nullptr;
  };

  CLinkedList() = default;
  CLinkedList(CLinkedList&& other) noexcept;
  CLinkedList& operator=(CLinkedList&& other) noexcept;
  CLinkedList(const CLinkedList&) = delete;
  CLinkedList& operator=(const CLinkedList&) = delete;
  virtual ~CLinkedList();

  void Add(const std::u16string& key, const std::u16string& value);
  bool Remove(CIniKey* node);
  CIniKey* Find(const std::u16string& key) const;
  void Clear();
  CIniKey* Head() const { return head_; }

 private:
  CIniKey* head_ = nullptr;
  // The last node and each key's first node, so that adding and finding do
  // not walk the chain (files of many thousand keys stay linear to load).
  CIniKey* tail_ = nullptr;
  std::unordered_map<std::u16string, CIniKey*> index_;
};

// Writes wide text as little-endian 16-bit units to a stream it does not own.
class CTextFile {
 public:
  CTextFile() = default;
  explicit CTextFile(FILE* file) : file_(file) {}
  virtual ~CTextFile() = default;
  bool Write(const char16_t* text);
  bool WriteString(const std::u16string& text);

 private:
  FILE* file_ = nullptr;
};

class CIniSection {
 public:
  CIniSection() = default;
  explicit CIniSection(const std::u16string& name) : name_(name) {}
  CIniSection(CIniSection&&) noexcept = default;
  CIniSection& operator=(CIniSection&&) noexcept = default;
  virtual ~CIniSection() = default;

  const std::u16string& Name() const { return name_; }
  // Drops the stored name, so nothing is saved under it later.
  void ForgetName() { name_.clear(); }
  const CLinkedList& Keys() const { return keys_; }
  bool SetValue(const std::u16string& key, const std::u16string& value);
  bool GetValue(const std::u16string& key, std::u16string& value) const;
  bool RemoveKey(const std::u16string& key);
  void Clear();
  // True only when every line was written.
  bool Write(FILE* file) const;

 private:
  std::u16string name_;
  CLinkedList keys_;
};

// Sections in the order they were added; each node owns its section.
class CSectionsList {
 public:
  struct Node {
    CIniSection section;
    Node* next = nullptr;
  };

  CSectionsList() = default;
  CSectionsList(const CSectionsList&) = delete;
  CSectionsList& operator=(const CSectionsList&) = delete;
  virtual ~CSectionsList();

  // Takes the section (and with it its keys) over; answers its new place.
  CIniSection* Add(CIniSection&& section);
  bool Remove(Node* node);
  Node* Find(const std::u16string& name) const;
  void Clear();
  Node* Head() const { return head_; }

 private:
  Node* head_ = nullptr;
  // As in CLinkedList: the last node and each name's first section.
  Node* tail_ = nullptr;
  std::unordered_map<std::u16string, Node*> index_;
};

class CIniFile {
 public:
  CIniFile() = default;
  explicit CIniFile(const char* name);
  CIniFile(const CIniFile&) = delete;
  CIniFile& operator=(const CIniFile&) = delete;
  // Saves under the stored name (when there is one), then clears.
  virtual ~CIniFile();

  bool Load(const char* name = nullptr);
  // After a failed Load: the file was there but over the size limit.
  bool TooLarge() const { return tooLarge_; }
  bool Save(const char16_t* name = nullptr);
  bool GetValue(const std::u16string& section, const std::u16string& key, std::u16string& value) const;
  bool SetValue(const std::u16string& section, const std::u16string& key, const std::u16string& value);
  bool AddSection(const std::u16string& name);
  CIniSection* GetSection(const std::u16string& name) const;
  bool RemoveKey(const std::u16string& section, const std::u16string& key);
  bool SetValueText(const std::u16string& section, const std::u16string& key, const char16_t* text);
  void Clear();
  bool WriteText(FILE* file, const char16_t* text, bool lineEnd);
  void Parse(const char16_t* text);

  const std::u16string& Name() const { return name_; }
  // Drops the stored name, so nothing is saved under it later.
  void ForgetName() { name_.clear(); }
  const CSectionsList& Sections() const { return sections_; }

 private:
  CIniSection* FindSection(const std::u16string& name) const;

  std::u16string name_;
  CSectionsList sections_;
  bool tooLarge_ = false;
};

bool IsAsciiAlpha(char16_t c);
bool IsAsciiAlnum(char16_t c);
bool IsLineEnd(char16_t c);
bool IsBlank(char16_t c);

// ---- The program's configuration ------------------------------------------

constexpr size_t CONFIG_VALUE_SIZE = 256;  // Config_GetString's buffer
constexpr size_t CONFIG_PATH_SIZE = 256;
extern const char* const CONFIG_FILE_NAME;  // "ZV2_OPT.CFG"
extern const char* const CONFIG_VERSION;    // "Ver. 1.0.6"

extern CIniFile ConfigFile;
extern char ConfigPath[CONFIG_PATH_SIZE];
extern uint8_t ConfigVersionReset;
// The music and movie folders of section INSTALL (the data folder is DataPath).
extern char MusicPath[CONFIG_PATH_SIZE];
extern char MoviePath[CONFIG_PATH_SIZE];

// ConfigPath = ExeFolder\ZV2_OPT.CFG, then loads it; false when it cannot be read.
bool Config_Open();
// The value, or the default when the section or key is missing; `out` holds
// CONFIG_VALUE_SIZE bytes and receives at most 255 of them and a terminator.
void Config_GetString(const char* section, const char* key, const char* def, char* out);
// Sets the key and rewrites the whole file under ConfigPath.
void Config_SetString(const char* section, const char* key, const char* value);
void Config_ReadPaths();
// The data folder Config_ReadPaths would choose (CONFIG_PATH_SIZE bytes),
// found without writing anything.
void Config_FindDataPath(char* out);
// Tests: files written by CIniFile::Save since the program started.
uint32_t Config_SavesForTest();
// Tests: list nodes walked by section and key look-ups and appends.
uint64_t Config_ListStepsForTest();
void Config_ReadVersion();
void Config_WriteVersion();
bool Config_VersionWasReset();
const char* Win_GetVersionString();
