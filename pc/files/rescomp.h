// Compression kinds of archive resources. Every buffer returned here is a new
// malloc block owned by the caller (free). Decompressors give null when the
// stored bytes do not make exactly the unpacked size.
#pragma once
#include <cstddef>
#include <cstdint>

struct PkrResRecord;

enum : int32_t {
  RESCOMP_UNKNOWN = -3,  // a kind name the tool does not know
  RESCOMP_NONE = -2,
  RESCOMP_OPTIMAL = -1,  // writer only: replaced by the smallest kind
  RESCOMP_BIBD = 0,      // byte runs {u8 count, u8 value}
  RESCOMP_WIBD = 1,      // word runs {u16 count, u8 value}
  RESCOMP_ZLIB = 2,
};

uint8_t* Rescomp_PackBytes(const uint8_t* in, uint32_t size, uint32_t* outSize);
uint8_t* Rescomp_UnpackBytes(const uint8_t* in, uint32_t storedSize, uint32_t unpackedSize);
uint8_t* Rescomp_PackWords(const uint8_t* in, uint32_t size, uint32_t* outSize);
uint8_t* Rescomp_UnpackWords(const uint8_t* in, uint32_t storedSize, uint32_t unpackedSize);
uint8_t* compressZLIB(const uint8_t* in, uint32_t size, uint32_t* outSize);
uint8_t* decompressZLIB(const uint8_t* in, uint32_t storedSize, uint32_t unpackedSize);

// Largest unpacked size the stored bytes of a kind can make (0 for an unknown kind).
uint64_t Rescomp_MaxUnpacked(int32_t kind, uint32_t storedSize);

// Kind -2 gives the stored buffer itself; kinds 0..2 unpack it. With freeInput
// the stored buffer is freed whether or not unpacking worked.
uint8_t* Rescomp_DecompressResource(const PkrResRecord* rec, uint8_t* stored, bool freeInput);
// Fills rec's stored size (and falls back to kind -2 when packing fails).
uint8_t* RESCOMP_CompressResource(PkrResRecord* rec, uint8_t* unpacked, bool freeInput);
// Stored size under a kind; -1 for a kind below -2.
int64_t Rescomp_TrySize(const uint8_t* buf, uint32_t size, int32_t kind);
// The kind with the smallest stored size (ties keep the earlier of -2, 0, 1, 2).
int32_t Rescomp_ChooseOptimal(const uint8_t* buf, uint32_t size, uint32_t* outSize);
// Kind -1 becomes the optimal kind; any kind whose stored size would pass the
// unpacked size becomes -2.
int32_t Rescomp_ResolveKind(const uint8_t* buf, uint32_t size, int32_t kind);
