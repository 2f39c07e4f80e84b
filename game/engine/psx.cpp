// Model file processing: items, models, shared textures and palettes,
// chunks; skater models and animation files; part lists; board textures.
#include "game/engine/psx.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "game/engine/fileio.h"
#include "game/engine/item.h"
#include "game/engine/m3dsetup.h"
#include "game/engine/mem.h"
#include "game/engine/palette.h"
#include "game/engine/spool.h"
#include "game/engine/zone.h"
#include "game/creator/create.h"
#include "game/world/main.h"
#include "game/frontend/front.h"
#include "game/skater/career.h"
#include "game/skater/mech.h"
#include "game/skater/video.h"
#include "pc/d3dtexpcport.h"
#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/platform/gamemem.h"

namespace {

// Turns a loaded model file into live region data, and later trims or searches that data.
// Psx_ReadLayout proves the offsets and counts, then Spool_ProcessPSX rewrites the image in place:
// model offsets and texture indices become game memory offsets, and palettes, textures and chunks
// are set up in a fixed order. Texture records are shared between regions by checksum and counted
// by usage, while each loaded texture also counts in its palette. Skater models get their
// checksums shifted before processing and are compacted after it, and animation files are cut down
// to the wanted animations. Many region fields point into the image, so code that moves or shrinks
// it must update or clear them.
uint32_t U32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void SetU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// The cast restores the sign: bytes FF FF read as -1.
int16_t S16(const uint8_t* p) { return int16_t(U16(p)); }

// Testing the start first keeps size - at from wrapping, and the 64-bit length lets callers pass
// products of file counts. With size 100 and start 96, a length of 4 fits and 8 does not.
bool Fits(uint32_t size, uint32_t at, uint64_t len) { return at <= size && len <= uint64_t(size - at); }

bool Greying() { return Career_GetCheat(13) != 0 && LevelTextureLoad != 0; }

// Textures whose sharing across files needs them tiled.
bool AlwaysTiled(uint32_t checksum) { return checksum == 0xA61814C4u || checksum == 0x68B7B136u; }

// The chunk is a count, then for each sequence 12 bytes whose last word is a frame count, then 8
// bytes a frame whose second word is a texture index. Checking stops after 200 sequences, the same
// bound Spool_ProcessSequencer uses when it rewrites them.
bool CheckSequencer(const uint8_t* p, uint32_t size, uint32_t textures) {
  if (size < 4) return false;
  const uint32_t s = U32(p);
  uint32_t at = 4;
  for (uint32_t i = 0; i < s && i < 200; i++) {
    if (!Fits(size, at, 12)) return false;
    const uint32_t f = U32(p + at + 8);
    // Fewer than 1000 frames keeps a sequence to at most 12 + 8 * 999 = 8004 bytes, so the running
    // offset grows in small steps.
    if (f >= 1000 || !Fits(size, at + 12, uint64_t(f) * 8)) return false;
    for (uint32_t k = 0; k < f; k++) {
      if (U32(p + at + 12 + 8 * k + 4) >= textures) return false;
    }
    at += 12 + 8 * f;
  }
  return true;
}

// Returns false so that a check can report and leave in one statement; in Psx_ReadLayout this
// becomes the result 0.
bool Refuse(const char* what) {
  ZV_ASSERT(0, "Bad PSX file: %s", what);
  return false;
}

}  // namespace

// Rows are padded to two bytes, and 16-colour texels take half a byte. Width 5 and height 2 need 8
// bytes with 16 colours (5 rounds to 8, halved to 4) and 12 with 256. Width and height come from
// 16-bit fields, so the product stays within 32 bits.
uint32_t Psx_TexelBytes(uint32_t width, uint32_t height, uint32_t colours) {
  const uint32_t row = colours == 16 ? ((width + 3) & ~3u) / 2 : (width + 1) & ~1u;
  return row * height;
}

// Checks the image and changes nothing in it. Sections are found one after another, since each
// start depends on the counts before it. The result is copied out only at the end, so on failure
// *out keeps its old content.
int32_t Psx_ReadLayout(const uint8_t* image, uint32_t size, PsxLayout* out) {
  PsxLayout l{};
  l.size = size;
  // Sixteen bytes cover the chunk offset, the item count and, in a file without items, the model
  // count at 12.
  if (image == nullptr || size < 16) return Refuse("too short");
  l.itemCount = U32(image + 8);
  l.chunkOffset = U32(image + 4);
  // Dividing the space left, not multiplying the count, keeps a huge item count from wrapping the
  // offset computed next.
  if (l.itemCount > (size - 12) / PSX_ITEM_BYTES) return Refuse("items");
  l.modelCountOffset = 12 + PSX_ITEM_BYTES * l.itemCount;
  if (!Fits(size, l.modelCountOffset, 4)) return Refuse("model count");
  l.modelCount = U32(image + l.modelCountOffset);
  if (l.modelCount >= PSX_MAX_MODELS || !Fits(size, l.modelCountOffset + 4, uint64_t(l.modelCount) * 4))
    return Refuse("model count");
  const uint32_t modelsStart = l.modelCountOffset + 4 + 4 * l.modelCount;
  // The chunk list must start behind the model table and on a four-byte boundary.
  if (l.chunkOffset < modelsStart || (l.chunkOffset & 3) || !Fits(size, l.chunkOffset, 4))
    return Refuse("chunk list offset");

  // The chunk list and its terminator.
  uint32_t at = l.chunkOffset;
  // Each pass moves on by at least 8 bytes, so the walk ends at the terminator or is refused at
  // the image's end.
  for (;;) {
    if (!Fits(size, at, 4)) return Refuse("no chunk-list terminator");
    if (U32(image + at) == PSX_TERMINATOR) break;
    if (!Fits(size, at, 8)) return Refuse("chunk header");
    const uint32_t len = U32(image + at + 4);
    if ((len & 3) || !Fits(size, at + 8, len)) return Refuse("chunk size");
    at += 8 + len;
  }
  l.checksumOffset = at + 4;
  // The extra 4 bytes cover the texture count, which is read right after the checksums; the later
  // sections are tested the same way with the count that follows them.
  if (!Fits(size, l.checksumOffset, uint64_t(l.modelCount) * 4 + 4)) return Refuse("model checksums");
  l.textureListOffset = l.checksumOffset + 4 * l.modelCount;
  l.textureCount = U32(image + l.textureListOffset);
  ZV_ASSERT(l.textureCount <= PSX_MAX_TEXTURES, "Bad Numchecksums %d, region %s", int(l.textureCount), "");
  if (l.textureCount > PSX_MAX_TEXTURES || !Fits(size, l.textureListOffset + 4, uint64_t(l.textureCount) * 4 + 4))
    return Refuse("texture list");
  at = l.textureListOffset + 4 + 4 * l.textureCount;
  l.pal16Count = U32(image + at);
  l.pal16Offset = at + 4;
  if (!Fits(size, l.pal16Offset, uint64_t(l.pal16Count) * PSX_PAL16_BYTES + 4)) return Refuse("16-colour palettes");
  // This 32-bit product cannot wrap, because the 64-bit test above has shown that the palettes lie
  // inside the image.
  at = l.pal16Offset + l.pal16Count * PSX_PAL16_BYTES;
  l.pal256Count = U32(image + at);
  l.pal256Offset = at + 4;
  if (!Fits(size, l.pal256Offset, uint64_t(l.pal256Count) * PSX_PAL256_BYTES + 4))
    return Refuse("256-colour palettes");
  at = l.pal256Offset + l.pal256Count * PSX_PAL256_BYTES;
  l.textureHeaderCount = U32(image + at);
  l.textureTableOffset = at + 4;
  if (!Fits(size, l.textureTableOffset, uint64_t(l.textureHeaderCount) * 4)) return Refuse("texture table");

  // A texture header must lie in the image; what it says of its own texture
  // (colours, palette, size) is checked when the texture is loaded, and a
  // texture that cannot be made is skipped there.
  for (uint32_t t = 0; t < l.textureHeaderCount; t++) {
    const uint32_t h = U32(image + l.textureTableOffset + 4 * t);
    if ((h & 3) || !Fits(size, h, PSX_TEXTURE_HEADER_BYTES)) return Refuse("texture header");
  }

  // Items name models.
  for (uint32_t i = 0; i < l.itemCount; i++) {
    // With no models at all, a single item is enough to have the file refused.
    if (U16(image + 12 + PSX_ITEM_BYTES * i + 22) >= l.modelCount) return Refuse("item model index");
  }
  // Models lie before the chunk list; faces fit their models; no two models
  // share a byte, since the fix-ups rewrite each model's header, vertices,
  // normals and faces once.
  std::vector<std::pair<uint32_t, uint32_t>> extents;
  extents.reserve(l.modelCount);
  for (uint32_t m = 0; m < l.modelCount; m++) {
    const uint32_t mo = U32(image + l.modelCountOffset + 4 + 4 * m);
    // Models are measured against the chunk offset, not the image size, so none can reach into the
    // chunk list or start inside the model table.
    if ((mo & 3) || mo < modelsStart || !Fits(l.chunkOffset, mo, MODEL_HEADER_BYTES)) return Refuse("model offset");
    const uint8_t* model = image + mo;
    const uint32_t nv = U16(model + 2), nn = U16(model + 4), nf = U16(model + 6);
    uint32_t f = mo + MODEL_HEADER_BYTES + 8 * nv + 8 * nn;
    if (!Fits(l.chunkOffset, mo, uint64_t(MODEL_HEADER_BYTES) + 8 * nv + 8 * nn)) return Refuse("model vertices");
    for (uint32_t k = 0; k < nf; k++) {
      if (!Fits(l.chunkOffset, f, 4)) return Refuse("faces");
      const uint16_t flags = U16(image + f);
      const uint32_t len = U16(image + f + 2);
      ZV_ASSERT(len != 0, "Zero face length");
      // The least length covers the fields that are read: 16 bytes for a plain face, 28 for one
      // with bit 0x0001, which has a texture word at 16, and 32 when 0x0001, 0x0002 and 0x0020 are
      // all set.
      uint32_t need = 16;
      if (flags & 0x0001) need = 28;
      if ((flags & 0x0023) == 0x0023) need = 32;
      if (len < need || (len & 3) || !Fits(l.chunkOffset, f, len)) return Refuse("face size");
      for (int c = 0; c < 4; c++) {
        // A triangle's fourth corner is rewritten from its third.
        if (c == 3 && (flags & 0x0010)) break;
        if (image[f + 4 + c] >= nv) return Refuse("face vertex index");
      }
      // At this stage the word at 16 is still an index into the file's texture list;
      // Spool_ProcessPSX later replaces it with a record's offset.
      if ((flags & 0x0001) && U32(image + f + 16) >= l.textureCount) return Refuse("face texture index");
      f += len;
    }
    extents.emplace_back(mo, f);
  }
  // Once sorted by start, comparing neighbours is enough. Ends are exclusive: 100..200 followed by
  // 200..260 passes, while 196..260 is refused.
  std::sort(extents.begin(), extents.end());
  for (size_t i = 1; i < extents.size(); i++) {
    if (extents[i].first < extents[i - 1].second) return Refuse("model records overlap");
  }

  // Chunk payloads that processing reads.
  at = l.chunkOffset;
  // This second walk needs no bounds tests, as the first one proved the headers, the lengths and
  // the terminator.
  while (U32(image + at) != PSX_TERMINATOR) {
    const uint32_t tag = U32(image + at), len = U32(image + at + 4);
    const uint8_t* payload = image + at + 8;
    switch (tag) {
      case PSX_CHUNK_ZONE:
        if (!M3dZone_Check(payload, len, l.itemCount)) return false;
        break;
      case PSX_CHUNK_SEQUENCER:
        if (!CheckSequencer(payload, len, l.textureCount)) return Refuse("sequencer chunk");
        break;
      case PSX_CHUNK_ANIM:
      case PSX_CHUNK_ANIM_COMPRESSED:
        // The table is a count followed by 8 bytes an entry, so a 20-byte payload can hold at most
        // 2 entries. The division avoids a product that might wrap.
        if (len < 4 || U32(payload) > (len - 4) / 8) return Refuse("animation table");
        break;
      case PSX_CHUNK_RGBS:
        if (len / 4 > 256) return Refuse("colour table");
        break;
      case PSX_CHUNK_WIBBLE:
        if (!M3d_CheckTextureWibble(payload, len, l.itemCount)) return Refuse("texture wibble");
        break;
      case PSX_CHUNK_HIER:
        // Two bytes are required for each model.
        if (len / 2 < l.modelCount) return Refuse("hierarchy");
        break;
      default:
        break;
    }
    at += 8 + len;
  }
  *out = l;
  return 1;
}

// Returns the byte behind the terminator, where the model checksums start, or null when the walk
// would leave the image. Unlike Psx_ReadLayout it looks at the chunk list alone, so it also works
// on an image already rewritten.
uint8_t* Spool_SkipChunks(uint8_t* image, uint32_t size) {
  if (image == nullptr || size < 8) return nullptr;
  uint32_t at = U32(image + 4);
  for (;;) {
    if (!Fits(size, at, 4)) return nullptr;
    if (U32(image + at) == PSX_TERMINATOR) return image + at + 4;
    if (!Fits(size, at, 8) || !Fits(size, at + 8, U32(image + at + 4))) return nullptr;
    at += 8 + U32(image + at + 4);
  }
}

// Returns 1 for a processed region, also when it was processed before, and 0 when there is no
// usable image. The steps depend on each other: texture records must exist before faces name them,
// and palettes before textures look them up.
int32_t Spool_ProcessPSX(int32_t region) {
  if (region < 0 || region >= MAXPSXS) {
    ZV_ASSERT(0, "Bad region number %d in Spool_ProcessPSX", int(region));
    return 0;
  }
  SpoolRegion& r = SpoolRegions[region];
  if (r.data == nullptr) {
    ZV_ASSERT(0, "No PSX data in region %d", int(region));
    return 0;
  }
  // The rewrites below must happen once per image.
  if (r.state != SPOOL_STATE_LOADING || r.modelTable != nullptr) {
    ZV_ASSERT(0, "PSX %s already processed", r.name);
    return 1;
  }
  uint8_t* image = r.data;
  PsxLayout l;
  // The layout is checked before the first rewrite, so a refused image has not been partly
  // converted.
  if (!Psx_ReadLayout(image, r.size, &l)) {
    ZV_ASSERT(0, "PSX %s refused", r.name);
    Spool_DropRegion(region);
    return 0;
  }
  const int32_t slot = Spool_GetEnviroSlot(region);

  // 1. Items.
  r.items = nullptr;
  r.itemCount = 0;
  if (l.itemCount > 0) {
    r.items = new CItem[l.itemCount];
    r.itemCount = l.itemCount;
    for (uint32_t i = 0; i < l.itemCount; i++) {
      const uint8_t* rec = image + 12 + PSX_ITEM_BYTES * i;
      CItem& it = r.items[i];
      // A region's items are plain items: the flags that make the renderer
      // take an item for an animated object (a larger record) are never a
      // file's to set.
      it.mItemFlags = uint16_t(U16(rec) & ~(ITEM_ANIMATED | ITEM_TWEENED));
      it.mItemWord = U16(rec + 2);
      it.mPos.x = int32_t(U32(rec + 4));
      it.mPos.y = int32_t(U32(rec + 8));
      it.mPos.z = int32_t(U32(rec + 12));
      it.mAngles.x = S16(rec + 16);
      it.mAngles.y = S16(rec + 18);
      it.mAngles.z = S16(rec + 20);
      it.mModelIndex = U16(rec + 22);
      it.mLightRGB[0] = rec[24];
      it.mLightRGB[1] = rec[25];
      it.mLightRGB[2] = rec[26];
      it.mRegion = rec[27];
      it.mColour = U32(rec + 32);
    }
  }
  // 2.
  ZV_ASSERT(!(slot >= 0 && l.itemCount == 0), "Environmental PSX has no geometry");

  // 3. Models: offsets become game memory addresses.
  const uint32_t base = GameMem_Offset(image);
  uint8_t* table = image + l.modelCountOffset + 4;
  // Adds the image's own address once: an offset of 0x200 in an image at 0x10000 becomes 0x10200.
  // Running it again would add the base twice.
  for (uint32_t m = 0; m < l.modelCount; m++) SetU32(table + 4 * m, U32(table + 4 * m) + base);
  r.modelTable = reinterpret_cast<uint32_t*>(table);

  // 4, 5. Texture records, shared by checksum.
  r.modelChecksums = reinterpret_cast<uint32_t*>(image + l.checksumOffset);
  r.textureList = reinterpret_cast<uint32_t*>(image + l.textureListOffset);
  uint8_t* list = image + l.textureListOffset + 4;
  for (uint32_t t = 0; t < l.textureCount; t++) {
    const uint32_t checksum = U32(list + 4 * t);
    // A checksum another file has already brought in finds the existing record, so both regions
    // share one texture.
    TextureRecord* rec = Spool_FindTexture(checksum);
    if (rec == nullptr) rec = Spool_NewTexture(checksum);
    // Each list entry counts once, and DecrementTextureUsage takes one back for each entry. The
    // count stops at 65535 so that it cannot wrap to 0 and look unused.
    if (rec->usage < 65535) rec->usage++;
    SetU32(list + 4 * t, GameMem_Offset(rec));
  }

  // 6. Faces name their texture records.
  for (uint32_t m = 0; m < l.modelCount; m++) {
    uint8_t* model = Spool_ModelAt(region, m);
    const uint32_t nv = U16(model + 2), nn = U16(model + 4), nf = U16(model + 6);
    uint8_t* face = model + MODEL_HEADER_BYTES + 8 * nv + 8 * nn;
    for (uint32_t k = 0; k < nf; k++) {
      // The index is looked up in the list just converted, so the face ends up with the record's
      // offset. Doing this before the list step would store a bare checksum.
      if (U16(face) & 0x0001) SetU32(face + 16, U32(list + 4 * U32(face + 16)));
      face += U16(face + 2);
    }
  }

  // 7.
  Spool_FreeUnusedPalettes();
  Pal_FreeUnused();

  // 8. Palettes. Each record keeps its own copy of the colours, so that it
  // outlives the image of the file that brought it.
  const bool grey = Greying() && StrCmpNoCase(r.name, "bits") != 0;
  for (int kind = 0; kind < 2; kind++) {
    const uint32_t n = kind == 0 ? 16 : 256;
    const uint32_t count = kind == 0 ? l.pal16Count : l.pal256Count;
    const uint32_t stride = kind == 0 ? PSX_PAL16_BYTES : PSX_PAL256_BYTES;
    uint8_t* first = image + (kind == 0 ? l.pal16Offset : l.pal256Offset);
    for (uint32_t p = 0; p < count; p++) {
      uint8_t* pal = first + stride * p;
      if (grey) {
        for (uint32_t c = 0; c < n; c++) {
          // The two bytes form 0x4210, which is 16 in each of the three five-bit colour fields, a
          // middle grey.
          pal[4 + 2 * c] = 0x10;
          pal[5 + 2 * c] = 0x42;
        }
      }
      const uint32_t checksum = U32(pal);
      // A palette already on the list is shared as it is, and this file's colours for that
      // checksum are ignored.
      if (Pal_Find(checksum) != nullptr) continue;
      auto* colours = static_cast<uint16_t*>(Mem_Alloc(2 * n, 0, 1));
      for (uint32_t c = 0; c < n; c++) colours[c] = U16(pal + 4 + 2 * c);
      // Pal_Load settles the key colour and top bits inside the array, so it has to come before
      // Clut_Create takes the colours.
      PaletteRecord* rec = Pal_Load(checksum, colours, kind == 0 ? PAL_KIND_16 : PAL_KIND_256, 1);
      rec->colours = Clut_Create(checksum, colours, n);
      // Hands the array to the record, and Pal_FreeUnused frees it together with the record.
      rec->ownedColours = colours;
    }
  }

  // 9.
  r.TexturesInRAM = 1;
  Spool_LoadTextures(region, 0);

  // 10.
  M3d_FixupModels(region);

  // 11. Chunks.
  r.hasAnimations = 0;
  // Cleared first because a file need not contain these chunks. When a tag appears twice, the
  // later chunk's pointer replaces the earlier one.
  r.textureWibble = nullptr;
  r.colourPulse = nullptr;
  r.colours = nullptr;
  uint32_t at = l.chunkOffset;
  while (U32(image + at) != PSX_TERMINATOR) {
    const uint32_t tag = U32(image + at), len = U32(image + at + 4);
    uint8_t* payload = image + at + 8;
    switch (tag) {
      case PSX_CHUNK_ZONE:
        M3dZone_Build(slot, payload, len);
        break;
      case PSX_CHUNK_SEQUENCER:
        Spool_ProcessSequencer(image, payload, len);
        break;
      case PSX_CHUNK_ANIM:
      case PSX_CHUNK_ANIM_COMPRESSED:
        // The pointer goes to the payload, with the tag 8 bytes and the length 4 bytes in front of
        // it. Spool_LoadDefaultAnims relies on both.
        r.animations = payload;
        r.hasAnimations = 1;
        break;
      case PSX_CHUNK_RGBS:
        r.colours = payload;
        break;
      case PSX_CHUNK_WIBBLE:
        r.textureWibble = payload;
        M3d_SetupTextureWibble(payload, len);
        break;
      case PSX_CHUNK_PULSE:
        r.colourPulse = payload;
        break;
      case PSX_CHUNK_HIER:
        r.hierarchy = payload;
        break;
      default:
        break;
    }
    at += 8 + len;
  }
  // 12.
  r.state = SPOOL_STATE_PROCESSED;
  return 1;
}

// Makes the textures that are not loaded yet. It finds the header table by stepping from the
// texture list over both palette blocks, so the image must still have its original tail; the
// compacting functions clear TexturesInRAM for that reason.
void Spool_LoadTextures(int32_t region, int32_t first) {
  if (region < 0 || region >= MAXPSXS) return;
  SpoolRegion& r = SpoolRegions[region];
  if (first) Vram_EmptyHook();
  ZV_ASSERT(r.TexturesInRAM, "Textures not in RAM");
  if (!r.TexturesInRAM || r.data == nullptr || r.textureList == nullptr) return;
  PsxLayout l;
  // The image was checked when it was processed; the offsets in front of the
  // texture table have not moved since.
  uint8_t* image = r.data;
  const uint32_t listCount = r.textureList[0];
  // Skips the count word and the list itself, landing on the 16-colour palette count.
  uint32_t at = uint32_t(reinterpret_cast<uint8_t*>(r.textureList) - image) + 4 + 4 * listCount;
  if (!Fits(r.size, at, 4)) return;
  l.pal16Count = U32(image + at);
  at += 4 + l.pal16Count * PSX_PAL16_BYTES;
  if (!Fits(r.size, at, 4)) return;
  l.pal256Count = U32(image + at);
  at += 4 + l.pal256Count * PSX_PAL256_BYTES;
  if (!Fits(r.size, at, 4)) return;
  const uint32_t headers = U32(image + at);
  const bool grey = Greying();
  for (uint32_t t = 0; t < headers; t++) {
    if (!Fits(r.size, at + 4 + 4 * t, 4)) return;
    const uint32_t h = U32(image + at + 4 + 4 * t);
    if (!Fits(r.size, h, PSX_TEXTURE_HEADER_BYTES)) continue;
    // A texture this header cannot make is skipped: its faces are drawn
    // untextured and the rest of the file loads.
    const uint8_t* header = image + h;
    const uint32_t flags = U32(header), colours = U32(header + 4), palChecksum = U32(header + 8);
    const uint32_t index = U32(header + 12);
    ZV_ASSERT(colours == 16 || colours == 256, "Bad value %d for NumColours in %s.PSX", int(colours), r.name);
    if (colours != 16 && colours != 256) continue;
    ZV_ASSERT(index < listCount, "Texture index %d out of range in %s.PSX", int(index), r.name);
    if (index >= listCount) continue;
    // Word 0 of the list is the count, so texture 0 is at word 1.
    TextureRecord* rec = GameMem_Ptr<TextureRecord>(r.textureList[1 + index]);
    if (rec == nullptr) continue;
    PaletteRecord* pal = Pal_Find(palChecksum);
    // A record loaded earlier, by this file or another, is left alone. Its palette is not counted
    // again, which keeps the palette's count at one for each loaded texture.
    if (rec->loaded) {
      ZV_ASSERT(!((flags & 1) && !rec->tiled),
                "Duplicate texture not tiled in first usage, but is in second\n   Checksum =%lx",
                static_cast<unsigned long>(rec->checksum));
      continue;
    }
    const bool found = pal != nullptr && pal->colours != nullptr;
    ZV_ASSERT(found, "Palette Checksum not found %lx in %s.PSX", static_cast<unsigned long>(palChecksum), r.name);
    if (!found) continue;
    // Texels are read by the palette's colour count.
    const bool kindMatches = ((pal->kind & PAL_KIND_16) != 0) == (colours == 16);
    ZV_ASSERT(kindMatches, "Palette %lx of %s.PSX does not have %d colours", static_cast<unsigned long>(palChecksum),
              r.name, int(colours));
    if (!kindMatches) continue;
    const uint32_t w = U16(header + 16), ht = U16(header + 18);
    const uint32_t bytes = Psx_TexelBytes(w, ht, colours);
    // An empty size is refused as well: with a width of 0 the corner value w - 1 below would wrap
    // to 255.
    const bool whole = w != 0 && ht != 0 && Fits(r.size, h + PSX_TEXTURE_HEADER_BYTES, bytes);
    ZV_ASSERT(whole, "Texture %lx of %s.PSX has no texels for %d x %d", static_cast<unsigned long>(rec->checksum),
              r.name, int(w), int(ht));
    if (!whole) continue;
    const uint8_t tiled = ((flags & 1) || AlwaysTiled(rec->checksum)) ? 1 : 0;
    // The device texture may be rebuilt from its texels after this image is
    // gone or compacted, so it keeps a copy of its own in host memory: a
    // second copy in the arena would cost every level its textures twice.
    Tex_LoadBmpByChecksum(header + 16, palChecksum, rec, grey ? 1 : 0);
    Tex_KeepOwnTexels(Tex_OwnerTexture(rec), bytes);
    // Preset because Vram_AllocArea leaves its outputs alone, so these zeros go into the record.
    int32_t x = 0, y = 0;
    const int32_t aw = colours == 256 ? int32_t((w + 1) & ~1u) : int32_t((w + 3) & ~3u);
    Vram_AllocArea(0, aw, int32_t(ht), &x, &y);
    rec->vramX = uint16_t(x);
    rec->vramY = uint16_t(y);
    // Spool_FreeUnusedPalettes and Spool_ClearRamTextures each take this count back, and both do
    // so only for a record marked loaded.
    if (pal->useCount < 65535) pal->useCount++;
    rec->palette = GameMem_Offset(pal);
    rec->clut = pal->clutWord;
    // Packs the column in steps of 64 into the low four bits, bit 8 of the row into bit 4, bit 9
    // of the row into bit 11, and 0x80 for 256 colours. At column and row 0 the result is 0x80 or
    // 0.
    rec->tpage = uint16_t((((y & 0x100) >> 4) | (colours == 256 ? 0x80 : 0) | ((x & 0x3FF) >> 6)) + (y & 0x200) * 4);
    rec->u0 = 0;
    rec->v0 = 0;
    // Corners are inclusive: a width of 64 gives 63, and 256 still fits the byte as 255.
    rec->u1 = uint8_t(w - 1);
    rec->v1 = 0;
    rec->u2 = 0;
    rec->v2 = uint8_t(ht - 1);
    rec->u3 = uint8_t(w - 1);
    rec->v3 = uint8_t(ht - 1);
    // Packs the negated sizes in units of 8. Width 64 gives 0x18 and height 32 gives 0x380, so the
    // word is 0xE2000398. Spool_FindBoardTextures compares it with the window stored in a face.
    rec->window = (0xE2000000u + ((uint32_t(-int32_t(ht)) & 0xF8) << 2)) | ((uint32_t(-int32_t(w)) & 0xF8) >> 3);
    rec->loaded = 1;
    rec->tiled = tiled;
  }
}

// Takes back the usage that Spool_ProcessPSX added, once for each list entry. It frees nothing:
// records that reach 0 wait for Spool_FreeUnusedPalettes.
void DecrementTextureUsage(int32_t region) {
  ZV_ASSERT(region >= 0 && region < MAXPSXS, "Bad Region number %d in DecrementTextureUsage", int(region));
  if (region < 0 || region >= MAXPSXS) return;
  SpoolRegion& r = SpoolRegions[region];
  ZV_ASSERT(r.name[0] != 0, "Region %d has null filename", int(region));
  ZV_ASSERT(r.state != SPOOL_STATE_LOADING, "Region %d (%s) not usable\n  Maybe SpoolSync Missing? ", int(region),
            r.name);
  if (r.state != SPOOL_STATE_PROCESSED || r.textureList == nullptr) return;
  // The word just before the model table in the image is the model count.
  const uint32_t models = r.modelTable ? r.modelTable[-1] : 0;
  ZV_ASSERT(models < PSX_MAX_MODELS, "Illegal NumModels (%d) in Decrement Texture Usage", int(models));
  const uint32_t count = r.textureList[0];
  ZV_ASSERT(count <= PSX_MAX_TEXTURES, "Bad Numchecksums %d, region %s", int(count), r.name);
  for (uint32_t t = 0; t < count && t <= PSX_MAX_TEXTURES; t++) {
    TextureRecord* rec = GameMem_Ptr<TextureRecord>(r.textureList[1 + t]);
    if (rec == nullptr) continue;
    ZV_ASSERT(rec->usage < 10, "Too much texture usage");
    ZV_ASSERT(rec->usage != 0, "Tried to decrement zero usage");
    if (rec->usage > 0) rec->usage--;
  }
  // The list now names records this region no longer counts in.
  r.textureList = nullptr;
}

// Despite its name this deletes texture records nobody uses, over all the hash chains, and lowers
// the counts of their palettes. The palettes themselves go in Pal_FreeUnused, which therefore has
// to be called afterwards.
void Spool_FreeUnusedPalettes() {
  for (int32_t b = 0; b < TEXTURE_HASH_SIZE; b++) {
    TextureRecord* rec = TextureHash[b];
    while (rec) {
      // Taken before the record can be deleted, as the chain runs through the record itself.
      TextureRecord* next = GameMem_Ptr<TextureRecord>(rec->next);
      if (rec->usage == 0) {
        // Only a loaded record has counted in a palette; one whose texture was skipped has nothing
        // to give back here.
        if (rec->loaded) {
          PaletteRecord* pal = GameMem_Ptr<PaletteRecord>(rec->palette);
          if (pal) {
            ZV_ASSERT(pal->useCount != 0, "Palette usage counter error!");
            if (pal->useCount > 0) pal->useCount--;
          }
          Vram_FreeArea(rec->vramX, rec->vramY);
        }
        D3DTexture* tex = Tex_OwnerTexture(rec);
        if (tex) Tex_Free(tex);
        Spool_DeleteTexture(rec);
      }
      rec = next;
    }
  }
}

// Releases the device textures but keeps the records and their usage, so faces still name valid
// records and Spool_LoadTextures can fill them again from the image.
void Spool_ClearRamTextures(int32_t region) {
  if (region < 0 || region >= MAXPSXS) return;
  SpoolRegion& r = SpoolRegions[region];
  ZV_ASSERT(r.keepTextures, "Tried to clear textures that are not kept in RAM");
  ZV_ASSERT(r.TexturesInRAM, "TexturesInRAM flag not set");
  if (r.textureList == nullptr) return;
  for (int32_t t = int32_t(r.textureList[0]) - 1; t >= 0; t--) {
    TextureRecord* rec = GameMem_Ptr<TextureRecord>(r.textureList[1 + t]);
    // A record listed twice is handled once, since the first pass clears its loaded flag and the
    // palette count drops by one only.
    if (rec == nullptr || !rec->loaded) continue;
    Vram_FreeArea(rec->vramX, rec->vramY);
    // The device texture is this system's texture memory. What the load took
    // goes back with it, so that loading the textures again takes it afresh
    // and the palette can still be freed.
    D3DTexture* tex = Tex_OwnerTexture(rec);
    if (tex) Tex_Free(tex);
    PaletteRecord* pal = GameMem_Ptr<PaletteRecord>(rec->palette);
    if (pal && pal->useCount > 0) pal->useCount--;
    rec->loaded = 0;
  }
}

void Spool_EmptyHook() {}

// Links the chunk into SequenceList and turns its texture indices into record offsets. This must
// happen once per image, because a second pass would take the offsets for indices.
void Spool_ProcessSequencer(uint8_t* image, uint8_t* payload, uint32_t size) {
  if (image == nullptr || payload == nullptr) return;
  const uint32_t items = U32(image + 8);
  // The model count follows the items, so it is at 12 when there are none. An absurd item count is
  // treated as 0 to keep the read near the start.
  const uint32_t models = U32(image + 12 + PSX_ITEM_BYTES * (items < 1000000 ? items : 0));
  ZV_ASSERT(items == 0 && models == 0, "Sequencer PSX contains items or models!");
  // The limit here is only the general maximum; each index is tested against the file's own
  // texture count further down.
  if (!CheckSequencer(payload, size, PSX_MAX_TEXTURES + 1)) return;
  // The node points into the image and does not copy the chunk, so Spool_ForgetSequences has to
  // remove it before that memory is cut off or reused.
  auto* node = static_cast<SequenceNode*>(Ob_NewZeroed(sizeof(SequenceNode)));
  node->chunk = payload;
  node->size = size;
  node->next = SequenceList;
  SequenceList = node;
  const uint32_t s = U32(payload);
  ZV_ASSERT(s < 200, "Got a vast number of anims in sequencer PSX");
  // The texture list follows the chunk list of the same image.
  uint32_t imageSize = 0;
  for (const SpoolRegion& r : SpoolRegions) {
    if (r.data == image) imageSize = r.size;
  }
  uint8_t* checksums = Spool_SkipChunks(image, imageSize);
  // The texture list starts behind one checksum for each model. Its entries are record offsets by
  // now, converted earlier in Spool_ProcessPSX.
  const uint8_t* list = checksums ? checksums + 4 * models : nullptr;
  uint32_t at = 4;
  for (uint32_t i = 0; i < s && i < 200; i++) {
    const uint32_t f = U32(payload + at + 8);
    ZV_ASSERT(f < 1000, "Got a vast number of frames in sequencer PSX");
    for (uint32_t k = 0; k < f; k++) {
      uint8_t* frame = payload + at + 12 + 8 * k;
      if (list == nullptr) continue;
      const uint32_t index = U32(frame + 4);
      if (index >= U32(list)) continue;
      const uint32_t recOff = U32(list + 4 + 4 * index);
      SetU32(frame + 4, recOff);
      auto* rec = GameMem_Ptr<TextureRecord>(recOff);
      if (rec == nullptr) continue;
      // Spool_LoadTextures assigns the page word and corners outright, so these changes have to
      // come after it; done before, they would be overwritten.
      rec->tpage |= 0x20;
      rec->u1++;
      rec->v2++;
      rec->u3++;
      rec->v3++;
    }
    at += 12 + 8 * f;
  }
}

void Spool_ForgetSequences(const uint8_t* start, uint32_t size) {
  // Walks by the address of the link, so removing the first node needs no special case.
  SequenceNode** link = &SequenceList;
  while (*link) {
    SequenceNode* n = *link;
    // The end is exclusive: a chunk starting exactly at start + size belongs to other memory and
    // is kept.
    if (n->chunk >= start && n->chunk < start + size) {
      *link = n->next;
      Ob_Delete(n);
    } else {
      link = &n->next;
    }
  }
}

// ---------------------------------------------------------------------------
// Skater models

int32_t Spool_RelocateModel(uint8_t* image, uint32_t size, uint32_t offset) {
  // Shifts the checksums of textures and palettes so that two skaters using the same model file
  // get separate records: with offset 2, checksum 0x1000 becomes 0x1002. It must run before
  // Spool_ProcessPSX, while the texture list still holds checksums.
  PsxLayout l;
  if (!Psx_ReadLayout(image, size, &l)) return 0;
  for (uint32_t t = 0; t < l.textureCount; t++) {
    uint8_t* p = image + l.textureListOffset + 4 + 4 * t;
    SetU32(p, U32(p) + offset);
  }
  for (uint32_t i = 0; i < l.pal16Count; i++) {
    uint8_t* p = image + l.pal16Offset + PSX_PAL16_BYTES * i;
    SetU32(p, U32(p) + offset);
  }
  for (uint32_t i = 0; i < l.pal256Count; i++) {
    uint8_t* p = image + l.pal256Offset + PSX_PAL256_BYTES * i;
    SetU32(p, U32(p) + offset);
  }
  for (uint32_t t = 0; t < l.textureHeaderCount; t++) {
    // The word at 8 in a texture header names its palette. It has to move by the same offset as
    // the palettes themselves, or Spool_LoadTextures would not find them.
    uint8_t* p = image + U32(image + l.textureTableOffset + 4 * t) + 8;
    SetU32(p, U32(p) + offset);
  }
  return 1;
}

// Returns the region holding the model, or -1. If the skater's region is already there, it is
// returned without reading the file.
int32_t Spool_LoadSkaterModel(const char* name, int32_t skater) {
  ZV_ASSERT(name != nullptr, "No model file pointer");
  if (name == nullptr) return -1;
  ZV_ASSERT(name[0] != 0, "No model file");
  if (name[0] == 0) return -1;
  char regionName[SPOOL_NAME_SIZE];
  std::snprintf(regionName, sizeof(regionName), "%s", name);
  // The first letter is replaced, so "model" for skater 1 is looked up as "1odel". The file name
  // below is built from the unchanged name.
  regionName[0] = char('0' + skater);
  // The region holding a skater's model carries the skater's digit.
  int32_t found = Spool_FindRegion(regionName);
  if (found >= 0) return found;
  char file[FILEIO_NAME_SIZE + 8];
  std::snprintf(file, sizeof(file), "%s.psx", name);
  int32_t size = 0;
  auto* image = static_cast<uint8_t*>(FileIO_OpenLoad(file, 1, &size));
  ZV_ASSERT(image != nullptr, "%s", "");
  if (image == nullptr) return -1;
  // Until the image is stored in a region, it belongs to this function, which is why this failure
  // and the next one free it.
  if (!Spool_RelocateModel(image, uint32_t(size), uint32_t(Spool_GetSkaterModelIndex(skater, 0)))) {
    Mem_Free(image);
    return -1;
  }
  const int32_t region = Spool_AllocRegion();
  if (region < 0) {
    Mem_Free(image);
    return -1;
  }
  SpoolRegion& r = SpoolRegions[region];
  r.data = image;
  r.size = uint32_t(size);
  std::memcpy(r.name, regionName, sizeof(r.name));
  if (!Spool_ProcessPSX(region)) return -1;
  ZV_ASSERT(r.hookTable == nullptr, "%s has hooks", name);
  ZV_ASSERT(r.textureWibble == nullptr, "%s has texture wib", name);
  ZV_ASSERT(r.colourPulse == nullptr, "%s has colour pulse", name);
  Spool_ProcessSkaterModel(region);
  // Compacting has overwritten or cut off these two chunks, so the pointers must not outlive it.
  r.animations = nullptr;
  r.hierarchy = nullptr;
  return region;
}

// Shrinks a processed skater image in place. The models in front of the chunk list stay where they
// are, and behind them only the colour table, a terminator, the part checksums and the texture
// list are packed together. Chunks, palettes and texels are dropped.
void Spool_ProcessSkaterModel(int32_t region) {
  if (region < 0 || region >= MAXPSXS) return;
  SpoolRegion& r = SpoolRegions[region];
  if (r.data == nullptr || r.modelChecksums == nullptr || r.textureList == nullptr) return;
  uint8_t* image = r.data;
  const uint32_t chunkOff = U32(image + 4);
  uint8_t* chunks = image + chunkOff;
  ZV_ASSERT(r.hierarchy == nullptr || chunks < r.hierarchy, "Anim %lx after Hierachy %lx in skater model",
            static_cast<unsigned long>(chunkOff),
            static_cast<unsigned long>(r.hierarchy ? r.hierarchy - image : 0));
  uint8_t* after = Spool_SkipChunks(image, r.size);
  ZV_ASSERT(after != nullptr && U32(after - 4) == PSX_TERMINATOR, "Can't find Packet terminator");
  // Confirms that the layout is still the original one; on an image whose checksums are not right
  // behind the terminator, the moves below would copy from the wrong places.
  ZV_ASSERT(after == reinterpret_cast<uint8_t*>(r.modelChecksums), "Model Checksums not after packets");
  if (after == nullptr || after != reinterpret_cast<uint8_t*>(r.modelChecksums)) return;
  ZV_ASSERT(!r.keepTextures, "Trying to shrink textures that are supposed to be kept in RAM");
  uint8_t* w = chunks;
  if (r.colours != nullptr) {
    const uint32_t len = U32(r.colours - 4);
    ZV_ASSERT(len / 4 >= 1 && len / 4 <= 256, "Bad Numcolors %d", int(len / 4));
    // The chunk moves with its 8-byte header, so the list can still be walked. Source and target
    // may overlap, hence memmove, and sections are moved in file order so that none is overwritten
    // before it is copied.
    std::memmove(w, r.colours - 8, 8 + len);
    r.colours = w + 8;
    w += 8 + len;
  }
  SetU32(w, PSX_TERMINATOR);
  w += 4;
  // A part count above the model count is treated as 0, so no checksums are read beyond the table.
  const uint32_t parts = r.partCount <= (r.modelTable ? r.modelTable[-1] : 0) ? r.partCount : 0;
  std::memmove(w, r.modelChecksums, 4 * parts);
  r.modelChecksums = reinterpret_cast<uint32_t*>(w);
  w += 4 * parts;
  const uint32_t textures = r.textureList[0];
  // The list is kept because faces and usage counts still depend on it: DecrementTextureUsage
  // needs it when the region goes.
  std::memmove(w, r.textureList, 4 + 4 * textures);
  r.textureList = reinterpret_cast<uint32_t*>(w);
  w += 4 + 4 * textures;
  // Everything behind is gone: the device textures hold their own texels,
  // and nothing may keep pointing at the dropped chunks.
  r.TexturesInRAM = 0;
  r.textureWibble = nullptr;
  r.colourPulse = nullptr;
  // Runs while r.size is still the old size, so that chunks in the part about to be cut off are
  // found too.
  Spool_ForgetSequences(image, r.size);
  const uint32_t newSize = uint32_t(w - image);
  Mem_ShrinkAlloc(image, newSize);
  r.size = newSize;
}

// Two end marks, because Spool_LoadDefaultAnims reads two lists in a row: this one ends at the
// first -1, and the second is empty.
const int16_t FrontEndAnims[] = {0, 1, 2, -1, -1};

namespace {
// To MarkList this is a set: order does not matter, and 69 standing here twice just sets the same
// mark again.
constexpr int16_t LEVEL_SKATER_ANIMS[] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  175, 14,  16,  17,  25,
    26,  27,  35,  36,  37,  38,  39,  40,  41,  42,  44,  46,  47,  49,  54,  55,  56,  57,
    58,  65,  66,  67,  68,  69,  70,  71,  72,  93,  94,  95,  99,  100, 101, 102, 103, 104,
    128, 129, 132, 133, 130, 131, 138, 137, 69,  145, 162, 163, 203, 204, 206, 207, 216};
constexpr int32_t LEVEL_SKATER_ANIM_COUNT = int32_t(sizeof(LEVEL_SKATER_ANIMS) / sizeof(LEVEL_SKATER_ANIMS[0]));
static_assert(LEVEL_SKATER_ANIM_COUNT == 71);

// One array holding two lists. The 71 defaults fill entries 0 to 70, entry 71 is -1, and the
// extras start at 72, filled with -1. One entry more than the extras' maximum keeps an end mark
// even when they are full.
struct SkaterAnimTable {
  int16_t list[LEVEL_SKATER_ANIM_COUNT + 1 + SKATER_EXTRA_ANIMS_MAX + 1];
  constexpr SkaterAnimTable() : list() {
    for (int32_t i = 0; i < LEVEL_SKATER_ANIM_COUNT; i++) list[i] = LEVEL_SKATER_ANIMS[i];
    list[LEVEL_SKATER_ANIM_COUNT] = -1;
    for (int32_t i = LEVEL_SKATER_ANIM_COUNT + 1; i < int32_t(sizeof(list) / 2); i++) list[i] = -1;
  }
};
SkaterAnimTable SkaterAnimStore;

constexpr int32_t ANIM_MARKS = 512;
// Marks the numbers of one list; returns the entry after its -1.
const int16_t* MarkList(const int16_t* list, uint8_t* marks, bool extra) {
  // The bound stops a list without an end mark from being read on without limit.
  for (int32_t i = 0; i < 1024; i++) {
    const int16_t n = list[i];
    if (n == -1) return list + i + 1;
    if (n < 0 || n >= ANIM_MARKS) {
      if (extra)
        ZV_ASSERT(0, "Bad Anim number %d in Extra Animations (Pointer is %lx)", int(n),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(list)));
      else
        ZV_ASSERT(0, "Bad Anim number in DefaultAnimations");
      // A number outside 0..511 is skipped and the rest of the list still counts.
      continue;
    }
    marks[n] = 1;
  }
  return list + 1024;
}
}  // namespace

int16_t* SkaterAnims = SkaterAnimStore.list;
// Starts right behind the defaults' -1, so passing SkaterAnims to Spool_LoadDefaultAnims picks up
// these extras as the second list.
int16_t* SkaterExtraAnims = SkaterAnimStore.list + LEVEL_SKATER_ANIM_COUNT + 1;

// Rebuilds an animation region so that it holds only the animations named in two consecutive
// lists, plus the hierarchy. The texture references are released first, while the texture list
// still exists, and the image is rewritten only after its offset table has been checked.
void Spool_LoadDefaultAnims(int32_t region, const int16_t* list) {
  ZV_ASSERT(list != nullptr, "No list of default animations");
  if (list == nullptr || region < 0 || region >= MAXPSXS) return;
  SpoolRegion& r = SpoolRegions[region];
  if (r.state == SPOOL_STATE_DIRECT || r.data == nullptr) return;
  DecrementTextureUsage(region);
  Spool_FreeUnusedPalettes();
  Pal_FreeUnused();
  if (r.animations == nullptr) return;

  uint8_t marks[ANIM_MARKS] = {};
  // The inner call returns the entry after the first -1, which is where the outer call starts
  // reading the extras.
  MarkList(MarkList(list, marks, false), marks, true);

  uint8_t* image = r.data;
  uint8_t* src = r.animations;
  const uint32_t payloadOff = uint32_t(src - image);
  const uint32_t chunkLen = U32(src - 4);
  const uint32_t count = U32(src);
  // Offsets count from the payload's start, so with 2 entries the table takes 20 bytes and the
  // first animation must be at 20.
  const uint32_t tableBytes = 4 + 8 * count;
  const uint32_t end = chunkLen;  // the last animation runs to the chunk's end
  std::vector<uint8_t> hier;
  // Copied aside now, because moving the animations down may overwrite the original.
  if (r.hierarchy != nullptr) hier.assign(r.hierarchy, r.hierarchy + U32(r.hierarchy - 4));
  // Offsets must run on, each animation where the previous one ended.
  uint32_t expect = tableBytes;
  for (uint32_t i = 0; i < count; i++) {
    const uint32_t off = U32(src + 4 + 8 * i);
    // An entry with both words 0 is an empty animation number and takes no bytes.
    if (off == 0 && U32(src + 8 + 8 * i) == 0) continue;
    ZV_ASSERT(off == expect, "pSourceBytes %lx not matching %lx calculated ", static_cast<unsigned long>(off),
              static_cast<unsigned long>(expect));
    // With entries at 20 and 120 in a 200-byte chunk, the expected offset goes 20, 120, 200. A gap
    // or overlap ends the function with the image bytes still unchanged.
    if (off != expect || off > end) return;
    uint32_t next = end;
    for (uint32_t k = i + 1; k < count; k++) {
      const uint32_t o = U32(src + 4 + 8 * k);
      if (o != 0) {
        next = o;
        break;
      }
    }
    if (next < off || next > end) return;
    expect = next;
  }

  // The new image: tag and size at 12 and 16, the table from 20, then only
  // the wanted animations, then the hierarchy.
  const uint32_t tag = U32(src - 8);
  // The new table overlaps the old one: read entries from a copy.
  const std::vector<uint8_t> oldTable(src, src + tableBytes);
  src = const_cast<uint8_t*>(oldTable.data());
  // Leaves room for the chunk's tag and length at 12 and 16, the same distances in front of the
  // payload as in the original file.
  uint8_t* dst = image + 20;
  std::memmove(dst, oldTable.data(), tableBytes);
  uint32_t out = tableBytes;
  for (uint32_t i = 0; i < count; i++) {
    uint8_t* entry = dst + 4 + 8 * i;
    const uint32_t off = U32(entry);
    if ((off == 0 && U32(entry + 4) == 0) || i >= ANIM_MARKS || !marks[i]) {
      // An unwanted animation keeps its place as a zero entry, so the other animations can still
      // be found by their numbers.
      SetU32(entry, 0);
      SetU32(entry + 4, 0);
      continue;
    }
    uint32_t next = end;
    for (uint32_t k = i + 1; k < count; k++) {
      const uint32_t o = U32(src + 4 + 8 * k);
      if (o != 0) {
        next = o;
        break;
      }
    }
    // src lies behind dst, so earlier copies never reach bytes still to be read.
    std::memmove(dst + out, image + payloadOff + off, next - off);
    // With entries at 20 and 120 in a 200-byte chunk and only the second wanted, its 80 bytes go
    // to 20, its entry becomes 20 and out ends at 100.
    SetU32(entry, out);
    out += next - off;
  }
  // Rounded up to four bytes so that the hierarchy behind it is aligned; the stored length
  // includes the padding.
  out = (out + 3) & ~3u;
  SetU32(image + 12, tag);
  SetU32(image + 16, out);
  r.animations = dst;
  uint32_t total = 20 + out;
  if (r.hierarchy != nullptr) {
    // Only the payload is written, without a chunk header, so in the rebuilt image the word before
    // the hierarchy is not its length.
    std::memcpy(dst + out, hier.data(), hier.size());
    r.hierarchy = dst + out;
    total += uint32_t((hier.size() + 3) & ~size_t{3});
  }
  // What the rebuilt image no longer holds.
  r.modelTable = nullptr;
  r.modelChecksums = nullptr;
  r.textureList = nullptr;
  r.colours = nullptr;
  r.textureWibble = nullptr;
  r.colourPulse = nullptr;
  r.TexturesInRAM = 0;
  // The old size is needed here, so this comes before the shrink and before r.size changes.
  Spool_ForgetSequences(image, r.size);
  Mem_ShrinkAlloc(image, total);
  r.size = total;
}

// ---------------------------------------------------------------------------
// Part lists

char* Spool_ParsePartList(char* buffer, uint32_t size, const char* name, char** names, char** pieces,
                          int32_t* count, int32_t maximum) {
  // Cuts the text up in place, and the returned names and pieces point into the buffer, which must
  // live as long as they are used. For name "board", the line "boardpart_12_wheel 3" gives piece
  // "12" and part "wheel".
  if (buffer == nullptr || size == 0 || name == nullptr || count == nullptr) return buffer;
  char prefix[32];
  std::snprintf(prefix, sizeof(prefix), "%spart_", name);
  const size_t plen = std::strlen(prefix);
  // Prefix and text are both lowered, so the search ignores case and the strings handed back are
  // lower case.
  for (size_t i = 0; i < plen; i++) prefix[i] = char(AsciiToLower(static_cast<unsigned char>(prefix[i])));
  // strstr needs an ending zero, and the last byte of the buffer is given up for it.
  buffer[size - 1] = 0;
  for (uint32_t i = 0; i + 1 < size; i++) buffer[i] = char(AsciiToLower(static_cast<unsigned char>(buffer[i])));
  *count = 0;
  char* at = buffer;
  while (*at) {
    char* hit = std::strstr(at, prefix);
    if (hit == nullptr) break;
    if (*count >= maximum) {
      ZV_ASSERT(0, "Too many pieces in %s.psh", name);
      break;
    }
    char* piece = hit + plen;
    char* p = piece;
    while (*p && *p != '_' && *p != '\n') p++;
    if (*p != '_') {  // no part name on this line
      at = p;
      continue;
    }
    *p++ = 0;
    char* part = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') p++;
    // Noted before the separator is overwritten with 0. Otherwise a part name ending right at the
    // line break would make the skip below swallow the following line.
    const bool lineEnd = (*p == '\n');
    if (*p) *p++ = 0;
    if (!lineEnd) {
      while (*p && *p != '\n') p++;
    }
    if (pieces) pieces[*count] = piece;
    if (names) names[*count] = part;
    (*count)++;
    at = p;
  }
  ZV_ASSERT(*count != 0, "No %s parts found in %s.PSH file!", prefix, name);
  return buffer;
}

// Returns the text buffer that the names and pieces point into, or null when an argument or the
// load fails. The caller has to hold on to the buffer while it uses them.
char* Spool_LoadPartList(const char* name, char** names, char** pieces, int32_t* count, int32_t maximum) {
  ZV_ASSERT(name != nullptr, "No filename pointer");
  if (name == nullptr) return nullptr;
  ZV_ASSERT(name[0] != 0, "No filename");
  ZV_ASSERT(std::strlen(name) <= 8, "Filename is too long");
  ZV_ASSERT(names != nullptr, "No space for names");
  ZV_ASSERT(count != nullptr, "No space for part count");
  if (name[0] == 0 || std::strlen(name) > 8 || names == nullptr || count == nullptr) return nullptr;
  char file[FILEIO_NAME_SIZE];
  std::snprintf(file, sizeof(file), "%s.psh", name);
  int32_t size = 0;
  auto* buffer = static_cast<char*>(FileIO_OpenLoad(file, 1, &size));
  if (buffer == nullptr) return nullptr;
  // The last usable byte becomes the text's end; a block one byte larger
  // than the file keeps its last character.
  const uint32_t usable = Mem_AllocSize(buffer);
  return Spool_ParsePartList(buffer, usable, name, names, pieces, count, maximum);
}

// ---------------------------------------------------------------------------
// Board textures

void Spool_FindBoardTextures(const SpoolRegion* region, const uint8_t* model, uint32_t* list, int32_t* count) {
  // Adds the checksums of the model's textures to the list without duplicates. The count is read
  // as well as written, so the caller must start it at 0, and the list needs room for
  // BOARD_MAX_CHECKSUMS entries.
  ZV_ASSERT(region != nullptr, "No region.");
  ZV_ASSERT(model != nullptr, "No model to search.");
  ZV_ASSERT(count != nullptr, "Need checksum count.");
  ZV_ASSERT(list != nullptr, "Need checksum list.");
  if (!region || !model || !count || !list) return;
  ZV_ASSERT(region->data != nullptr, "No region?");
  if (region->data == nullptr || region->textureList == nullptr) return;
  const uint32_t nv = U16(model + 2), nn = U16(model + 4), nf = U16(model + 6);
  const uint8_t* face = model + MODEL_HEADER_BYTES + 8 * nv + 8 * nn;
  const uint32_t textures = region->textureList[0];
  // Neighbouring faces mostly share a texture: the search for the same
  // checksum starts where it first matched last time (nothing before does).
  bool known = false;
  uint32_t lastChecksum = 0, lastFirst = 0;
  for (uint32_t f = 0; f < nf; f++) {
    // In a processed model this word is a record's offset. It is read without testing the texture
    // flag, so the model's faces are expected to be textured.
    const TextureRecord* owner = GameMem_Ptr<TextureRecord>(U32(face + 16));
    bool matched = false;
    uint32_t t = 0;
    if (owner && known && owner->checksum == lastChecksum) {
      t = lastFirst;
    } else if (owner) {
      for (; t < textures; t++) {
        const TextureRecord* rec = GameMem_Ptr<TextureRecord>(region->textureList[1 + t]);
        if (rec != nullptr && rec->checksum == owner->checksum) break;
      }
      known = true;
      lastChecksum = owner->checksum;
      // When nothing matched, this equals the list's length, so the next face with the same
      // checksum skips the second loop as well.
      lastFirst = t;
    }
    for (; owner && t < textures; t++) {
      const TextureRecord* rec = GameMem_Ptr<TextureRecord>(region->textureList[1 + t]);
      if (rec == nullptr || rec->checksum != owner->checksum) continue;
      // A face with flag 0x20 carries its own window word, and a record with the right checksum
      // but another window does not count as a match.
      if ((U16(face) & 0x20) && rec->window != U32(face + 28)) continue;
      matched = true;
      bool listed = false;
      for (int32_t k = 0; k < *count; k++) listed = listed || list[k] == rec->checksum;
      if (!listed) {
        ZV_ASSERT(*count < BOARD_MAX_CHECKSUMS, "Too many checksums!");
        if (*count < BOARD_MAX_CHECKSUMS) list[(*count)++] = rec->checksum;
      }
      break;
    }
    ZV_ASSERT(matched, "Couldn't reverse-engineer texture checksum!\n");
    const uint32_t len = U16(face + 2);
    // Faces are reached by adding their lengths, so a length of 0 would keep the walk on the same
    // face.
    if (len == 0) break;
    face += len;
  }
}

// Gives the number of colours the texture really uses, or 0 when the record or its device texture
// is missing. Spool_SetupSkaterBoard ranks textures by it.
uint32_t Spool_GetBoardTexture(uint32_t checksum) {
  const TextureRecord* rec = Spool_FindTexture(checksum);
  ZV_ASSERT(rec != nullptr, "Board texture not found\n");
  if (rec == nullptr) return 0;
  D3DTexture* tex = Tex_OwnerTexture(rec);
  return tex ? uint32_t(Tex_CountUsedColours(tex)) : 0;
}

// Finds the checksum of the skater's board texture, or 0 when there is none. Custom skaters get it
// from their build; for others, the texture with the most used colours on the board model is
// chosen.
uint32_t Spool_SetupSkaterBoard(CVesk* skater) {
  if (skater == nullptr) return 0;
  if (Spool_IsCustomRow(skater->mSkaterIndex)) {
    int32_t player = -1;
    if (GameMode == GAMEMODE_HORSE) {
      // In this mode the player comes from whose turn it is, not from a search for the skater
      // among PlayerSkaters.
      player = HorseTurnPlayer;
    } else {
      for (int32_t p = 0; p < 2; p++) {
        if (PlayerSkaters[p] == skater) player = p;
      }
      ZV_ASSERT(player >= 0, "Could not find custom skater");
    }
    if (player < 0 || player > 1 || PlayerCustomSkaters[player] == nullptr) return 0;
    // -1: the build found no deck.
    const uint32_t deck = PlayerCustomSkaters[player]->mBoardChecksum;
    return deck == 0xFFFFFFFFu ? 0 : deck;
  }
  const int32_t region = skater->mRegion;
  if (region < 0 || region >= MAXPSXS) return 0;
  const uint32_t index = uint32_t(skater->GetPartIndex(VESK_BOARD_ORDER));
  ZV_ASSERT(index < Spool_ModelCount(region), "model index out of range");
  const uint8_t* model = Spool_ModelAt(region, index);
  if (model == nullptr) return 0;
  uint32_t list[BOARD_MAX_CHECKSUMS];
  int32_t count = 0;
  Spool_FindBoardTextures(&SpoolRegions[region], model, list, &count);
  uint32_t best = 0, bestColours = 0;
  for (int32_t i = 0; i < count; i++) {
    const uint32_t colours = Spool_GetBoardTexture(list[i]);
    // The strict comparison keeps the first texture on a tie: counts of 40, 90 and 90 pick the
    // second. A texture with 0 used colours is not picked, so the result can stay 0.
    if (colours > bestColours) {
      bestColours = colours;
      best = list[i];
    }
  }
  return best;
}
