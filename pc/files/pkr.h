// The resource archive "all.pkr": a 16-byte header, directory records,
// resource records and the aligned data area, all little-endian. The reader
// caches one archive's record tables and reads one resource whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr uint32_t PKR_HEADER_SIZE = 16;
constexpr uint32_t PKR_DIR_RECORD_SIZE = 40;
constexpr uint32_t PKR_RES_RECORD_SIZE = 48;
constexpr uint32_t PKR_NAME_SIZE = 32;
constexpr uint32_t PKR_DEFAULT_ALIGN = 4;
constexpr uint32_t PKR_MAX_ALIGN = 2048;

struct PkrHeader {
  char magic[4];  // "PKR2"
  uint32_t align;
  uint32_t dirCount;
  uint32_t resCount;
};

struct PkrDirRecord {
  char name[PKR_NAME_SIZE];  // "data/": '/' separators and a trailing '/'
  uint32_t firstOffset;      // file offset of its first resource record
  uint32_t count;
};

struct PkrResRecord {
  char name[PKR_NAME_SIZE];
  int32_t kind;  // RESCOMP_*
  uint32_t offset;
  uint32_t size;        // unpacked
  uint32_t storedSize;  // stored
};

// Byte images of the records (field by field, little-endian). A name field
// without its terminator comes out empty and the parse answers false.
void Pkr_ParseHeader(const uint8_t* b, PkrHeader* out);
bool Pkr_ParseDirRecord(const uint8_t* b, PkrDirRecord* out);
bool Pkr_ParseResRecord(const uint8_t* b, PkrResRecord* out);
void Pkr_FormatHeader(const PkrHeader& h, uint8_t* b);
void Pkr_FormatDirRecord(const PkrDirRecord& d, uint8_t* b);
void Pkr_FormatResRecord(const PkrResRecord& r, uint8_t* b);
bool Pkr_MagicOk(const PkrHeader& h);

// Index of a directory's first resource record (-1 when it lies outside the
// resCount records or its range passes them).
int64_t Pkr_DirFirstIndex(const PkrDirRecord& d, uint32_t dirCount, uint32_t resCount);

// True when the header's record tables fit in a file of that size.
bool Pkr_TablesFit(const PkrHeader& h, uint64_t fileSize);
// Reads a record's stored bytes from an open archive, checked against the
// file, and unpacks them when asked; a new malloc block or null.
uint8_t* Pkr_ReadRecordData(FILE* archive, const PkrResRecord& rec, bool decompress);

bool Pkr_OpenDirectory(const char* archivePath);
void Pkr_CloseDirectory();
// Name of the cached archive ("" when none).
const char* Pkr_CachedName();
int Pkr_FindResource(const char* archivePath, const char* dirName, const char* resName, PkrResRecord* out);
// A new malloc block with the resource (unpacked when decompress), or null.
uint8_t* Pkr_ReadResource(const char* archivePath, const char* dirName, const char* resName, PkrResRecord* out,
                          bool decompress);
// The same read, walking the records in the file instead of the cache.
uint8_t* Pkr_ReadResourceDirect(const char* archivePath, const char* dirName, const char* resName,
                                PkrResRecord* out, bool decompress);

// Integrity sum: one little-endian word every 64 KB below a length.
constexpr uint32_t PKR_SUM_STEP = 65536;
// Sum of the words at 0, 64 KB, ... below length; false when the file cannot
// be read (the end of the file ends the sum and is no failure).
bool Pkr_SumFile(const char* path, uint32_t length, uint32_t* outSum);
// The pinned pair; length 0 means no pinned sum (any well-formed archive passes).
uint32_t Pkr_SumLength();
uint32_t Pkr_SumExpected();
// Tests may pin another pair (length 0 unpins).
void Pkr_SetSumPin(uint32_t length, uint32_t expected);
// True when the archive the game will read passes the integrity test.
bool PKR_VerifyArchive();
// The same test on a named archive.
bool Pkr_VerifyFile(const char* path);
