/*
 * Packs and unpacks archive resources with run-length coding in two count widths and with zlib,
 * and picks a kind for a given buffer. Two tables indexed by kind lead to the packer or unpacker,
 * so their order must match the RESCOMP values 0 to 2. A writer resolves the wanted kind first,
 * then calls RESCOMP_CompressResource, which fills in the record; a reader hands that record to
 * Rescomp_DecompressResource. Failed packing turns into plain storage, while failed unpacking
 * gives null.
 */
#include "pc/files/rescomp.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/files/pkr.h"

namespace {

// Trims a worst-case scratch buffer to its used length. A size of 0 still allocates one byte, so
// that an empty result differs from running out of memory.
uint8_t* ExactCopy(const uint8_t* src, size_t size) {
  uint8_t* out = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  if (out && size) std::memcpy(out, src, size);
  return out;
}

// Runs of equal bytes: records of a count (countBytes wide, up to maxCount) and the value.
uint8_t* PackRuns(const uint8_t* in, uint32_t size, uint32_t* outSize, uint32_t maxCount, int countBytes) {
  if (outSize) *outSize = 0;
  const size_t rec = size_t(countBytes) + 1;
  // The worst case has no equal neighbours and gives one record per input byte: 10 bytes need 20
  // with one-byte counts and 30 with two-byte counts.
  uint8_t* scratch = static_cast<uint8_t*>(std::malloc(size ? size * rec : 1));
  if (!scratch) return nullptr;
  size_t n = 0;
  auto emit = [&](uint32_t count, uint8_t value) {
    scratch[n++] = uint8_t(count);
    if (countBytes == 2) scratch[n++] = uint8_t(count >> 8);
    scratch[n++] = value;
  };
  if (size) {
    uint8_t value = in[0];
    uint32_t count = 1;
    for (uint32_t i = 1; i < size; ++i) {
      if (in[i] == value) {
        // A full run is written out and counting restarts at 0, so the current byte becomes the
        // first of a new record. With maxCount 255, 300 equal bytes give the counts 255 and 45.
        if (count == maxCount) {
          emit(count, value);
          count = 0;
        }
        ++count;
      } else {
        emit(count, value);
        value = in[i];
        count = 1;
      }
    }
    emit(count, value);
  }
  uint8_t* out = ExactCopy(scratch, n);
  std::free(scratch);
  if (out && outSize) *outSize = uint32_t(n);
  return out;
}

// The runs must cover the unpacked size exactly; a run that passes the end
// fills up to it and ends the unpacking.
uint8_t* UnpackRuns(const uint8_t* in, uint32_t storedSize, uint32_t unpackedSize, int countBytes) {
  if (!in && storedSize) return nullptr;
  uint8_t* out = static_cast<uint8_t*>(std::malloc(unpackedSize ? unpackedSize : 1));
  if (!out) return nullptr;
  const uint32_t rec = uint32_t(countBytes) + 1;
  uint32_t pos = 0;
  // Stops at the unpacked size or when less than a whole record is left. i never passes
  // storedSize, so the unsigned subtraction cannot wrap. A record with count 0 adds nothing but is
  // still consumed.
  for (uint32_t i = 0; pos < unpackedSize && storedSize - i >= rec; i += rec) {
    uint32_t count = in[i];
    if (countBytes == 2) count |= uint32_t(in[i + 1]) << 8;
    uint8_t value = in[i + rec - 1];
    if (count > unpackedSize - pos) count = unpackedSize - pos;
    std::memset(out + pos, value, count);
    pos += count;
  }
  if (pos != unpackedSize) {
    std::free(out);
    return nullptr;
  }
  return out;
}

using PackFn = uint8_t* (*)(const uint8_t*, uint32_t, uint32_t*);
using UnpackFn = uint8_t* (*)(const uint8_t*, uint32_t, uint32_t);
const PackFn kPackers[3] = {Rescomp_PackBytes, Rescomp_PackWords, compressZLIB};
const UnpackFn kUnpackers[3] = {Rescomp_UnpackBytes, Rescomp_UnpackWords, decompressZLIB};

}  // namespace

uint8_t* Rescomp_PackBytes(const uint8_t* in, uint32_t size, uint32_t* outSize) {
  return PackRuns(in, size, outSize, 255, 1);
}
uint8_t* Rescomp_UnpackBytes(const uint8_t* in, uint32_t storedSize, uint32_t unpackedSize) {
  return UnpackRuns(in, storedSize, unpackedSize, 1);
}
uint8_t* Rescomp_PackWords(const uint8_t* in, uint32_t size, uint32_t* outSize) {
  return PackRuns(in, size, outSize, 65535, 2);
}
uint8_t* Rescomp_UnpackWords(const uint8_t* in, uint32_t storedSize, uint32_t unpackedSize) {
  return UnpackRuns(in, storedSize, unpackedSize, 2);
}

uint8_t* compressZLIB(const uint8_t* in, uint32_t size, uint32_t* outSize) {
  if (outSize) *outSize = 0;
  // For very short input this is less than zlib's own framing: 4 bytes give a capacity of 6, so
  // compress() reports Z_BUF_ERROR and the callers here keep the data unpacked.
  uLongf cap = (uLongf(3) * size) / 2;
  uint8_t* dest = static_cast<uint8_t*>(std::malloc(cap ? cap : 1));
  if (!dest) {
    std::printf("compressZLIB(): Out of memory in ZLIB compress() routine!\n");
    return nullptr;
  }
  int rc = compress(dest, &cap, in, size);
  if (rc != Z_OK) {
    if (rc == Z_MEM_ERROR)
      std::printf("compressZLIB(): Out of memory in ZLIB compress() routine!\n");
    else if (rc == Z_BUF_ERROR)
      std::printf("compressZLIB(): Destination (compressed) buffer is not large enough!\n");
    else
      std::printf("compressZLIB(): Unexpected rcode = %i\n", rc);
    std::free(dest);
    return nullptr;
  }
  uint8_t* out = ExactCopy(dest, cap);
  std::free(dest);
  if (out && outSize) *outSize = uint32_t(cap);
  return out;
}

uint8_t* decompressZLIB(const uint8_t* in, uint32_t storedSize, uint32_t unpackedSize) {
  uint8_t* dest = static_cast<uint8_t*>(std::malloc(unpackedSize ? unpackedSize : 1));
  if (!dest) return nullptr;
  uLongf got = unpackedSize;
  int rc = uncompress(dest, &got, in, storedSize);
  // uncompress() sets got to the bytes it produced, so a stream that ends early is refused even
  // with Z_OK.
  if (rc == Z_OK && got == unpackedSize) return dest;
  std::free(dest);
  if (rc == Z_OK)
    std::printf("decompressZLIB(): ZLIB uncompress() routine says data is invalid!\n");
  else if (rc == Z_MEM_ERROR)
    std::printf("decompressZLIB(): Out of memory in ZLIB uncompress() routine!\n");
  else if (rc == Z_BUF_ERROR)
    std::printf("decompressZLIB(): Decompressed data buffer is too small!\n");
  else if (rc == Z_DATA_ERROR)
    std::printf("decompressZLIB(): ZLIB uncompress() routine says data is invalid!\n");
  else
    std::printf("decompressZLIB(): Unexpected rcode = %i\n", rc);
  return nullptr;
}

uint64_t Rescomp_MaxUnpacked(int32_t kind, uint32_t storedSize) {
  switch (kind) {
    case RESCOMP_NONE: return storedSize;
    // A whole two-byte record makes at most 255 bytes: 10 stored bytes give 5 * 255 = 1275.
    case RESCOMP_BIBD: return uint64_t(storedSize / 2) * 255;
    case RESCOMP_WIBD: return uint64_t(storedSize / 3) * 65535;
    // deflate cannot expand by more than 1032:1.
    case RESCOMP_ZLIB: return uint64_t(storedSize) * 1032 + 64;
    default: return 0;
  }
}

uint8_t* Rescomp_DecompressResource(const PkrResRecord* rec, uint8_t* stored, bool freeInput) {
  if (!rec) return nullptr;
  // Plain storage is not copied: the result is the input buffer itself, so freeInput must not free
  // it here.
  if (rec->kind == RESCOMP_NONE) return stored;
  uint8_t* out = nullptr;
  if (rec->kind >= 0 && rec->kind <= 2 && stored)
    out = kUnpackers[rec->kind](stored, rec->storedSize, rec->size);
  if (freeInput) std::free(stored);
  return out;
}

uint8_t* RESCOMP_CompressResource(PkrResRecord* rec, uint8_t* unpacked, bool freeInput) {
  if (rec->kind < RESCOMP_NONE || rec->kind == RESCOMP_OPTIMAL) {
    std::printf("Error: RESCOMP_CompressResource(): compression = OPTIMAL!\n");
    rec->kind = RESCOMP_NONE;
  }
  if (rec->kind == RESCOMP_NONE || rec->kind > 2) {
    rec->kind = RESCOMP_NONE;
    rec->storedSize = rec->size;
    // The caller's own buffer comes back, even with freeInput, so the result may be the same
    // pointer as unpacked and must then be freed just once.
    return unpacked;
  }
  uint32_t stored = 0;
  uint8_t* out = kPackers[rec->kind](unpacked, rec->size, &stored);
  if (!out) {
    rec->kind = RESCOMP_NONE;
    rec->storedSize = rec->size;
    return unpacked;
  }
  rec->storedSize = stored;
  if (freeInput) std::free(unpacked);
  return out;
}

int64_t Rescomp_TrySize(const uint8_t* buf, uint32_t size, int32_t kind) {
  if (kind < RESCOMP_NONE) return -1;
  if (kind == RESCOMP_NONE || kind > 2 || kind == RESCOMP_OPTIMAL) return size;
  uint32_t stored = 0;
  uint8_t* out = kPackers[kind](buf, size, &stored);
  // A packer that fails counts as plain storage, so it cannot win the strict comparison in
  // Rescomp_ChooseOptimal.
  if (!out) return size;
  std::free(out);
  return stored;
}

int32_t Rescomp_ChooseOptimal(const uint8_t* buf, uint32_t size, uint32_t* outSize) {
  int32_t best = RESCOMP_NONE;
  int64_t bestSize = size;
  for (int32_t k = 0; k <= 2; ++k) {
    int64_t s = Rescomp_TrySize(buf, size, k);
    // For 100 equal bytes BIBD takes 2, WIBD 3 and zlib more than its 6 bytes of framing, so BIBD
    // is chosen.
    if (s >= 0 && s < bestSize) {
      best = k;
      bestSize = s;
    }
  }
  if (outSize) *outSize = uint32_t(bestSize);
  return best;
}

int32_t Rescomp_ResolveKind(const uint8_t* buf, uint32_t size, int32_t kind) {
  if (kind == RESCOMP_OPTIMAL) return Rescomp_ChooseOptimal(buf, size, nullptr);
  if (kind < RESCOMP_NONE || kind > 2) return RESCOMP_NONE;
  // An equal size keeps the kind, and so does a packer that fails, since its size is reported as
  // the unpacked one; RESCOMP_CompressResource then falls back by itself.
  if (Rescomp_TrySize(buf, size, kind) > int64_t(size)) return RESCOMP_NONE;
  return kind;
}
