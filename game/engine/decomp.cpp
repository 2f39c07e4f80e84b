// Animation decode. Raw animations are used where they lie in the file (or
// interpolated into the tween buffer); compressed ones are decoded whole when
// an object starts them and posed once per frame change.
#include "game/engine/decomp.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/engine/item.h"
#include "game/engine/m3dutils.h"
#include "game/engine/mem.h"
#include "game/engine/psx.h"
#include "game/engine/spool.h"
#include "pc/debug.h"
#include "pc/matrix.h"

namespace {

// Built byte by byte as little-endian, so p needs no alignment.
inline uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A decode buffer larger than this is refused before it is asked of the heap
// (a must-succeed request that fails ends the game).
constexpr uint64_t MAX_DECODE_BYTES = 0x0FFFFFF0u;

// Each part takes a 24-byte pose plus 12 bytes a frame: 20 parts and 30 frames need (360 + 24) *
// 20 = 7680 bytes. The 64-bit arguments keep a large frame count from the file from wrapping at 32
// bits.
uint64_t DecodeBytes(uint64_t frames, uint64_t parts) { return (frames * 12 + 24) * parts; }

// CalculationOrder: the root, then breadth-first each placed part's children
// in part order. Parts that the walk never reaches (bad parents, cycles, a
// second root) follow, marked, and are posed on their own.
void BuildOrder(CSuper* super, const uint8_t* hier, uint32_t parts) {
  uint16_t* order = static_cast<uint16_t*>(super->CalculationOrder);
  uint32_t root = 0xFFFF;
  if (hier != nullptr) {
    for (uint32_t p = 0; p < parts; p++) {
      const uint32_t parent = U16(hier + 2 * p);
      // A part that names itself as parent is the root. If several do, the last one is kept and
      // the earlier ones end up among the marked parts.
      if (parent == p) {
        ZV_ASSERT(root == 0xFFFF, "More than one root in hierarchy");
        root = p;
      } else {
        ZV_ASSERT(parent < parts, "Bad parent %u of part %u in hierarchy", unsigned(parent), unsigned(p));
      }
    }
    ZV_ASSERT(root != 0xFFFF, "No root found in hierarchy");
  }
  super->mRootPart = static_cast<uint16_t>(root);

  std::vector<bool> placed(parts, false);
  uint32_t filled = 0;
  if (root != 0xFFFF) {
    order[filled++] = static_cast<uint16_t>(root);
    placed[root] = true;
    uint32_t appended = 0;
    // The order array is also the queue: read follows filled, so a parent always stands before its
    // children, as Pose requires. Parents {1, 1, 0, 1} give the order 1, 0, 3, 2.
    for (uint32_t read = 0; read < filled && appended < parts - 1; read++) {
      const uint32_t parent = order[read];
      for (uint32_t q = 0; q < parts; q++) {
        if (q == root || placed[q] || U16(hier + 2 * q) != parent) continue;
        if (appended >= parts - 1) {
          ZV_ASSERT(false, "Error in calculating order");
          break;
        }
        order[filled++] = static_cast<uint16_t>(q);
        placed[q] = true;
        appended++;
      }
    }
    ZV_ASSERT(filled == parts, "Error in calculating order");
  }
  // Together with the walk this gives each part exactly one entry, so the array is full whatever
  // the hierarchy holds.
  for (uint32_t q = 0; q < parts; q++) {
    if (!placed[q]) order[filled++] = static_cast<uint16_t>(q | DECOMP_ORPHAN);
  }
}

// Turns one decoded frame into matrices and offsets at the front of the decode buffer. The frames
// lie behind the poses: with 20 parts, frame 3 starts at byte 480 + 3 * 240 = 1200. The result is
// overwritten by the object's next pose.
const CompactTransform* Pose(CSuper* super, const uint8_t* hier, uint32_t parts) {
  auto* pose = static_cast<CompactTransform*>(super->mDecodeBuffer);
  const auto* frame = reinterpret_cast<const SEulerPivot*>(static_cast<uint8_t*>(super->mDecodeBuffer) + 24 * parts) +
                      size_t(uint16_t(super->mFrame)) * parts;
  const uint16_t* order = static_cast<const uint16_t*>(super->CalculationOrder);
  GeoCopRegisterFile& R = GeoCopRegisters;
  for (uint32_t k = 0; k < parts; k++) {
    const uint32_t j = order[k] & ~uint32_t{DECOMP_ORPHAN};
    const SEulerPivot& e = frame[j];
    CompactTransform& out = pose[j];
    Matrix_FromAngles(e.angles, out.m);
    // These parts have no usable parent pose, so their pivot is taken directly as the offset.
    const bool alone = (order[k] & DECOMP_ORPHAN) || j == super->mRootPart || hier == nullptr;
    if (alone) {
      std::memcpy(out.t, e.pivot, sizeof out.t);
      continue;
    }
    // Only the offset is carried through the parent; the rotation is the part's own.
    const CompactTransform& parent = pose[U16(hier + 2 * j)];
    // The parent's matrix turns the pivot, and the parent's own offset is added to the result.
    // This replaces the coprocessor's rotation matrix and vector 0, so a caller that needs its own
    // must load them again afterwards.
    std::memcpy(R.rotMatrix, parent.m, sizeof R.rotMatrix);
    R.vector0 = {e.pivot[0], e.pivot[1], e.pivot[2], 0};
    GeoCop_RotTimesV0();
    out.t[0] = static_cast<int16_t>(R.result1 + parent.t[0]);
    out.t[1] = static_cast<int16_t>(R.result2 + parent.t[1]);
    out.t[2] = static_cast<int16_t>(R.result3 + parent.t[2]);
  }
  super->mDecodedFrame = static_cast<int8_t>(super->mFrame);
  return pose;
}

const CompactTransform* Compressed(CSuper* super, SpoolRegion& r, const uint8_t* table, uint32_t bytes,
                                   uint32_t count, uint32_t offset, uint32_t frames) {
  const uint32_t parts = Spool_ModelCount(super->mRegion);
  ZV_ASSERT(parts == r.itemCount, "LOD models in zapped PSXs not supported yet");
  if (parts == 0) return nullptr;

  bool decodeNow = false;
  if (super->mDecodeBuffer == nullptr) {
    uint32_t widest = 0;
    // Sized for the longest animation in the table, so a later change of animation can reuse the
    // buffer: lengths of 30, 12 and 45 frames reserve room for 45.
    for (uint32_t a = 0; a < count; a++) widest = std::max(widest, U32(table + 8 + 8 * a));
    const uint64_t size = DecodeBytes(widest, parts);
    if (size > MAX_DECODE_BYTES || size + 64 > Mem_GetFreeBytes(1)) {
      ZV_ASSERT(false, "No room to decode animations of %u frames", unsigned(widest));
      return nullptr;
    }
    super->mDecodeBuffer = Mem_Alloc(static_cast<uint32_t>(size), 1, 1);
    // A new buffer holds nothing, yet mDecodedAnim may already equal mAnim, so the decode is
    // forced.
    decodeNow = true;
    ZV_ASSERT(r.hierarchy != nullptr, "Hierarchy required to decompress anim");
    ZV_ASSERT(super->CalculationOrder == nullptr, "CalculationOrder array already exists?");
    Mem_Free(super->CalculationOrder);
    super->CalculationOrder = Mem_Alloc(parts * 2, 0, 1);
    BuildOrder(super, r.hierarchy, parts);
  }
  // The buffers were sized by the table the object first decoded.
  if (DecodeBytes(frames, parts) > Mem_AllocSize(super->mDecodeBuffer) ||
      uint64_t(parts) * 2 > Mem_AllocSize(super->CalculationOrder)) {
    ZV_ASSERT(false, "Animation %d does not fit the decode buffer", int(super->mAnim));
    return nullptr;
  }

  if (decodeNow || super->mDecodedAnim != super->mAnim) {
    const uint8_t* end = table + bytes;
    const uint8_t* at = offset < bytes ? table + offset : nullptr;
    // Decoded values are grouped by frame, then part, then channel. With 20 parts the stride is
    // 120, so part 2, channel 1 of frame 3 is at index 12 + 1 + 360 = 373.
    int16_t* channels = reinterpret_cast<int16_t*>(static_cast<uint8_t*>(super->mDecodeBuffer) + 24 * parts);
    const int32_t stride = static_cast<int32_t>(6 * parts);
    // Packets lie end to end without an index, so each one's start is known only from decoding the
    // one before. One bad packet therefore ends the whole decode.
    for (uint32_t p = 0; p < parts && at != nullptr; p++) {
      for (uint32_t c = 0; c < 6 && at != nullptr; c++) {
        at = Decomp_DecodePacket(at, channels + 6 * p + c, stride, static_cast<int32_t>(frames), end);
      }
    }
    if (at == nullptr) {
      ZV_ASSERT(false, "Bad packet");
      // Nothing valid is held: the next call decodes again.
      super->mDecodedAnim = static_cast<uint8_t>(super->mAnim + 1);
      return nullptr;
    }
    super->mDecodedAnim = static_cast<uint8_t>(super->mAnim);
    // Forces a new pose below even if the frame number equals the one last posed, since that pose
    // came from other data.
    decodeNow = true;
  }
  if (!decodeNow && super->mDecodedFrame == super->mFrame) {
    return static_cast<const CompactTransform*>(super->mDecodeBuffer);
  }
  return Pose(super, r.hierarchy, parts);
}

}  // namespace

// Gives the length word stored just before the table, cut to what is left of the image that holds
// it: a stated 5000 bytes with 3000 left gives 3000. It is 0 when no region's image contains the
// table.
uint32_t Decomp_AnimChunkBytes(const SpoolRegion& r) {
  const uint8_t* p = r.animations;
  if (p == nullptr) return 0;
  // A skater's region shares the animations of another region's image.
  const SpoolRegion* owner = nullptr;
  // The 8 bytes in front of the table hold the chunk's tag and length, so they must lie inside the
  // image too.
  if (r.data != nullptr && p >= r.data + 8 && p <= r.data + r.size) owner = &r;
  for (int32_t i = 0; owner == nullptr && i < MAXPSXS; i++) {
    const SpoolRegion& o = SpoolRegions[i];
    if (o.data != nullptr && p >= o.data + 8 && p <= o.data + o.size) owner = &o;
  }
  if (owner == nullptr) return 0;
  const uint32_t room = static_cast<uint32_t>(owner->data + owner->size - p);
  return std::min(U32(p - 4), room);
}

// Decodes one channel, writing every stride-th value of out, and returns the address after the
// packet or null. The first byte's low four bits are the coding and its high four bits plus 1 the
// key spacing: 0x35 means coding 5, 6-bit differences and a key every 4 frames. On null, out may
// be partly written.
const uint8_t* Decomp_DecodePacket(const uint8_t* packet, int16_t* out, int32_t stride, int32_t frames,
                                   const uint8_t* end) {
  if (packet == nullptr || end == nullptr || packet >= end) return nullptr;
  const size_t len = static_cast<size_t>(end - packet);
  // Reads past the end give 0, so the loops need no checks of their own; the overrun is caught
  // once, at the end.
  auto byte = [&](size_t k) -> uint32_t { return k < len ? packet[k] : 0u; };
  const uint32_t coding = packet[0] & 15;
  const int32_t n = (packet[0] >> 4) + 1;
  const int32_t count = frames > 0 ? frames : 0;
  auto put = [&](int32_t i, uint16_t v) { out[ptrdiff_t(i) * stride] = static_cast<int16_t>(v); };

  if (coding == 15) {
    for (int32_t i = 0; i < count; i++) put(i, 0);
    return packet + 1;
  }
  if (len < 3) return nullptr;
  const uint16_t start = static_cast<uint16_t>(byte(1) | byte(2) << 8);
  if (coding == 14) {
    for (int32_t i = 0; i < count; i++) put(i, start);
    return packet + 3;
  }
  // With no frames there is no room even for the start value, which would otherwise be written
  // below.
  if (count == 0) return packet + 3;

  // Ten frames at a spacing of 4 give q = 2 and rest = 1: after the start value, keys fall on
  // frames 4, 8 and 9.
  const int32_t q = (count - 1) / n;
  const int32_t rest = count - 1 - n * q;
  const int32_t bits = static_cast<int32_t>(coding) + 1;
  size_t at = 3;
  uint32_t pos = 0;
  // Next key and its difference from prev.
  auto key = [&](uint16_t prev, int32_t* diff) -> uint16_t {
    // Coding 0 stores whole little-endian 16-bit keys; the other codings store signed differences,
    // packed from the high bit down.
    if (coding == 0) {
      const int16_t k = static_cast<int16_t>(byte(at) | byte(at + 1) << 8);
      at += 2;
      *diff = int32_t(k) - int32_t(static_cast<int16_t>(prev));
      return static_cast<uint16_t>(k);
    }
    // Three bytes always cover a field: pos is at most 7 and bits at most 14, which makes 21 of
    // the 24 bits.
    const uint32_t word = byte(at) << 16 | byte(at + 1) << 8 | byte(at + 2);
    const uint32_t field = (word >> (24 - pos - bits)) & ((1u << bits) - 1);
    // Shifting up and back down extends the sign: the 6-bit field 0x3E becomes -2.
    const int32_t delta = static_cast<int32_t>(field << (32 - bits)) >> (32 - bits);
    pos += bits;
    at += pos / 8;
    pos %= 8;
    *diff = delta;
    return static_cast<uint16_t>(prev + delta);
  };

  int32_t i = 0;
  put(i++, start);
  uint16_t prev = start;
  for (int32_t k = 0; k < q; k++) {
    int32_t diff = 0;
    const uint16_t next = key(prev, &diff);
    // The division drops the remainder, but the key itself is written exactly, so the error does
    // not carry over. From 100 to 110 over 4 frames gives 102, 104, 106, 110.
    const int32_t d = diff / n;
    uint16_t running = prev;
    for (int32_t s = 0; s < n - 1; s++) {
      running = static_cast<uint16_t>(running + d);
      put(i++, running);
    }
    put(i++, next);
    prev = next;
  }
  // The last key closes a shorter span, so its difference is spread over rest frames instead of n.
  if (rest > 0) {
    int32_t diff = 0;
    const uint16_t next = key(prev, &diff);
    const int32_t d = diff / rest;
    uint16_t running = prev;
    for (int32_t s = 0; s < rest - 1; s++) {
      running = static_cast<uint16_t>(running + d);
      put(i++, running);
    }
    put(i++, next);
  }
  // A partly used byte belongs to this packet; the next one starts on a whole byte.
  if (coding != 0 && pos != 0) at++;
  if (at > len) return nullptr;
  return packet + at;
}

const CompactTransform* Decomp_GetAnimTransform(CSuper* super) {
  // The checks set their report's site only when they fail (this runs for
  // every posed object).
  if (super == nullptr) {
    ZV_ASSERT(false, "NULL pSuper sent to Decomp_GetAnimTransform");
    return nullptr;
  }
  SpoolRegion* r = super->mRegion < MAXPSXS ? &SpoolRegions[super->mRegion] : nullptr;
  const uint8_t* table = r ? r->animations : nullptr;
  if (table == nullptr) {
    ZV_ASSERT(false, "NULL pAnimFile in pSuper");
    return nullptr;
  }
  const uint32_t bytes = Decomp_AnimChunkBytes(*r);
  // The table itself must lie in the chunk.
  const uint32_t count = bytes >= 4 ? std::min(U32(table), (bytes - 4) / 8) : 0;
  // count is capped by the chunk's size, so 100 bytes allow at most (100 - 4) / 8 = 12 entries. A
  // chunk length of 0 leaves none, and any animation number is refused here.
  if (super->mAnim >= count) {
    ZV_ASSERT(false, "Bad anim number in pSuper");
    return nullptr;
  }
  // After the count come 8-byte entries, offset first and frame word second: animation 2 has them
  // at bytes 20 and 24.
  const uint32_t offset = U32(table + 4 + 8 * super->mAnim);
  const uint32_t word = U32(table + 8 + 8 * super->mAnim);
  if (word == 0) {
    ZV_ASSERT(false, "Can't play animation %d that is unloaded", int(super->mAnim));
    return nullptr;
  }
  // The whole word is compared, so for a word with upper bits set, the tweened kind below, this
  // test passes for every frame number.
  if (uint16_t(super->mFrame) >= word) {
    ZV_ASSERT(false, "Bad frame number in pSuper");
    return nullptr;
  }

  const uint32_t tag = U32(table - 8);
  if (tag == PSX_CHUNK_ANIM) {
    if (word >> 16) return M3dUtils_SetupTweenBuffer(super) ? TweenBuffer : nullptr;
    // Every frame holds one record per item; the renderer reads one per part.
    const uint64_t records = std::max<uint64_t>(r->itemCount, r->partCount);
    // Frames are itemCount records apart, but the check below covers the larger of the two counts,
    // because the last frame has no following one to read into. With 20 items and offset 400,
    // frame 3 starts at 400 + 3 * 480 = 1840.
    const uint64_t at = offset + uint64_t(uint16_t(super->mFrame)) * r->itemCount * 24;
    if ((offset & 1) || at + records * 24 > bytes) {
      ZV_ASSERT(false, "Animation %d frame %d lies outside its chunk", int(super->mAnim), int(super->mFrame));
      return nullptr;
    }
    // Points into the loaded file itself, so the result lasts only as long as the region's image.
    return reinterpret_cast<const CompactTransform*>(table + at);
  }
  if (tag == PSX_CHUNK_ANIM_COMPRESSED) {
    return Compressed(super, *r, table, bytes, count, offset, word);
  }
  ZV_ASSERT(false, "Bad packet");
  return nullptr;
}
