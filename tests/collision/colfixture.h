// Shared fixture of the collision tests: a small environment built in memory
// in the model-file layout (models, items, a zone chunk and the model
// checksums), loaded into a spool region as environment slot 0, with its
// zone grid built from the chunk.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/collide.h"
#include "game/engine/item.h"
#include "game/engine/mem.h"
#include "game/engine/spool.h"
#include "game/engine/zone.h"
#include "pc/debug.h"
#include "pc/fixmath.h"
#include "pc/platform/gamemem.h"

namespace coltest {

// Builds small collision worlds for tests and casts lines through them. ModelSpec gathers faces
// and turns them into bytes; Environment::Load joins those bytes with a zone chunk and checksums,
// copies the whole into engine memory and points the spool and environment globals at it.
// CollisionTest must set up the arena before Load allocates from it, and it clears those globals
// before and after a test because they outlive the fixture object. Debug lines go through Capture
// into one static list, which tests search with CountReports.
inline std::vector<std::string>& Reports() {
  static std::vector<std::string> lines;
  return lines;
}
inline void Capture(const char* text) { Reports().emplace_back(text); }
// Counts captured lines, not occurrences: a line that holds the text twice adds 1.
inline int CountReports(const char* text) {
  int n = 0;
  for (const std::string& s : Reports()) n += s.find(text) != std::string::npos ? 1 : 0;
  return n;
}

// Whole units to 20.12: 50 becomes 204800. Arguments must stay within -524288..524287, or the
// product overflows int32_t.
inline CVector U(int32_t x, int32_t y, int32_t z) { return CVector{x * 4096, y * 4096, z * 4096}; }

// Serves both as a position in whole units and as a normal in which 4096 is 1.0.
struct V3 {
  int16_t x, y, z;
};

// One model in the file layout. Quads are given in strip order (A, B, C, D
// with the diagonal BC); y grows downwards, so an upward normal is -y.
struct ModelSpec {
  std::vector<V3> verts;
  std::vector<V3> normals;
  struct Face {
    uint8_t v[4];
    bool tri;
    uint16_t normal;
    uint32_t flags;  // collision bits (16..31 of word 3)
  };
  std::vector<Face> faces;
  int32_t radius = 0;  // whole units; 0: from the vertices

  // Appends without looking for an equal vertex, so a quad adds four and a triangle three. The
  // index is one byte, so a model must stay within 256 vertices; the 257th would get index 0.
  uint8_t Vertex(V3 p) {
    verts.push_back(p);
    return static_cast<uint8_t>(verts.size() - 1);
  }
  // The corners are reordered so that the face faces its normal: the face
  // test takes (B - A) x (C - A) against the normal.
  void Quad(V3 a, V3 b, V3 c, V3 d, V3 n, uint32_t flags = 0) {
    const int64_t ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const int64_t vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const int64_t cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    // Swapping B and C reverses the cross product but keeps BC as the diagonal. Floor(0, 0, 100,
    // 100, 0) starts with u = (100, 0, 0) and v = (0, 0, 100), giving cy = -10000; times the
    // normal's -4096 that is positive, so the corners are swapped.
    if (cx * n.x + cy * n.y + cz * n.z > 0) std::swap(b, c);
    normals.push_back(n);
    const uint16_t ni = static_cast<uint16_t>(normals.size() - 1);
    Face f{{Vertex(a), Vertex(b), Vertex(c), Vertex(d)}, false, ni, flags};
    faces.push_back(f);
  }
  void Tri(V3 a, V3 b, V3 c, V3 n, uint32_t flags = 0) {
    const int64_t ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const int64_t vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const int64_t cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    if (cx * n.x + cy * n.y + cz * n.z > 0) std::swap(b, c);
    normals.push_back(n);
    const uint16_t ni = static_cast<uint16_t>(normals.size() - 1);
    const uint8_t ia = Vertex(a), ib = Vertex(b), ic = Vertex(c);
    faces.push_back(Face{{ia, ib, ic, ic}, true, ni, flags});
  }
  // A horizontal floor facing up at height y over [x0, x1] x [z0, z1].
  void Floor(int16_t x0, int16_t z0, int16_t x1, int16_t z1, int16_t y, uint32_t flags = 0) {
    Quad({x0, y, z0}, {x1, y, z0}, {x0, y, z1}, {x1, y, z1}, {0, -4096, 0}, flags);
  }

  static void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  }
  static void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  }
  // Layout: a 28-byte header, 8 bytes per vertex, 8 per normal, 32 per face. One quad gives 28 +
  // 32 + 8 + 32 = 100 bytes. All these sizes are multiples of 4, which keeps the words that Load
  // appends afterwards aligned.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> b;
    int16_t lo[3] = {32767, 32767, 32767}, hi[3] = {-32768, -32768, -32768};
    int64_t r2 = 0;
    for (const V3& p : verts) {
      const int16_t c[3] = {p.x, p.y, p.z};
      for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(lo[i], c[i]);
        hi[i] = std::max(hi[i], c[i]);
      }
      r2 = std::max<int64_t>(r2, int64_t(p.x) * p.x + int64_t(p.y) * p.y + int64_t(p.z) * p.z);
    }
    // Without vertices the limits would stay inverted (32767 above -32768), so the box collapses
    // to the origin.
    if (verts.empty()) lo[0] = lo[1] = lo[2] = hi[0] = hi[1] = hi[2] = 0;
    int32_t rad = radius;
    // Rounds the root up so that the sphere holds the farthest vertex: for (100, 0, 100), r2 is
    // 20000 and rad stops at 142, as 141 * 141 is 19881.
    if (rad == 0) {
      while (int64_t(rad) * rad < r2) ++rad;
    }
    Put16(b, 0);
    Put16(b, uint16_t(verts.size()));
    Put16(b, uint16_t(normals.size()));
    Put16(b, uint16_t(faces.size()));
    Put32(b, uint32_t(rad) << 12);
    // Minimum in the high half, maximum in the low half: y from -100 to 0 is 0xFF9C0000. The
    // uint16_t casts keep a negative maximum's sign bits out of the minimum.
    for (int i = 0; i < 3; ++i) Put32(b, (uint32_t(uint16_t(lo[i])) << 16) | uint16_t(hi[i]));
    Put16(b, 6000);
    Put16(b, 0xFFFF);
    for (const V3& p : verts) {
      Put16(b, uint16_t(p.x));
      Put16(b, uint16_t(p.y));
      Put16(b, uint16_t(p.z));
      Put16(b, 0);
    }
    for (const V3& n : normals) {
      Put16(b, uint16_t(n.x));
      Put16(b, uint16_t(n.y));
      Put16(b, uint16_t(n.z));
      Put16(b, 0);
    }
    for (const Face& f : faces) {
      // The high half is the record's length in bytes, by which a reader steps to the next face;
      // bit 4 marks a triangle.
      Put32(b, (32u << 16) | (f.tri ? 0x10u : 0u));
      Put32(b, uint32_t(f.v[0]) | uint32_t(f.v[1]) << 8 | uint32_t(f.v[2]) << 16 | uint32_t(f.v[3]) << 24);
      Put32(b, 0);
      // A normal takes 8 bytes, so index 2 is stored as offset 16. The index must stay below 8192
      // to keep the offset clear of the flag bits.
      Put32(b, uint32_t(f.normal) * 8u | f.flags);
      for (int i = 0; i < 4; ++i) Put32(b, 0);
    }
    return b;
  }
};

struct ItemSpec {
  int model;
  CVector pos;  // 20.12
  CSVector angles{0, 0, 0};
  uint16_t flags = 0;
};

// An environment in slot 0 of region `region`, with a zone grid over
// [minX, maxX] x [minZ, maxZ] (whole units) of nx x nz cells.
struct Environment {
  int32_t region = 3;
  uint8_t* image = nullptr;
  CItem* items = nullptr;
  uint32_t* checksums = nullptr;

  // cells needs nx * nz lists, and their numbers index itemSpecs, not models.
  void Load(const std::vector<ModelSpec>& models, const std::vector<ItemSpec>& itemSpecs,
            const std::vector<std::vector<int>>& cells,  // [z * nx + x] -> item indices
            int32_t minX, int32_t minZ, int32_t maxX, int32_t maxZ, int nx, int nz) {
    std::vector<uint8_t> bytes;
    const uint32_t m = uint32_t(models.size());
    ModelSpec::Put32(bytes, m);
    const size_t tableAt = bytes.size();
    // Placeholders: the offsets depend on where the image is allocated, so they are patched in
    // after the copy.
    for (uint32_t i = 0; i < m; ++i) ModelSpec::Put32(bytes, 0);
    std::vector<size_t> at;
    for (const ModelSpec& s : models) {
      at.push_back(bytes.size());
      const std::vector<uint8_t> mb = s.Bytes();
      bytes.insert(bytes.end(), mb.begin(), mb.end());
    }
    const size_t chunkAt = bytes.size();
    ModelSpec::Put32(bytes, uint32_t(minX << 12));
    ModelSpec::Put32(bytes, uint32_t(minZ << 12));
    ModelSpec::Put32(bytes, uint32_t(maxX << 12));
    ModelSpec::Put32(bytes, uint32_t(maxZ << 12));
    ModelSpec::Put32(bytes, uint32_t(nx) | uint32_t(nz) << 16);
    for (int z = 0; z < nz; ++z) {
      for (int x = 0; x < nx; ++x) {
        // x runs fastest: with nx 2, the cell at x 1, z 1 is cells[3].
        const std::vector<int>& list = cells[size_t(z * nx + x)];
        ModelSpec::Put32(bytes, 0);
        ModelSpec::Put32(bytes, 0);
        ModelSpec::Put32(bytes, uint32_t(list.size()));
        for (int i : list) ModelSpec::Put32(bytes, uint32_t(i));
        ModelSpec::Put32(bytes, 0);
      }
    }
    const size_t chunkSize = bytes.size() - chunkAt;
    const size_t sumsAt = bytes.size();
    // The model index sits in the low bits, so a reported checksum tells which model it came from:
    // model 4 has 0xC0DE0004.
    for (uint32_t i = 0; i < m; ++i) ModelSpec::Put32(bytes, 0xC0DE0000u + i);

    image = static_cast<uint8_t*>(Mem_Alloc(uint32_t(bytes.size()), 1, 1));
    std::memcpy(image, bytes.data(), bytes.size());
    for (uint32_t i = 0; i < m; ++i) {
      const uint32_t off = GameMem_Offset(image + at[i]);
      std::memcpy(image + tableAt + 4 * i, &off, 4);
    }
    checksums = reinterpret_cast<uint32_t*>(image + sumsAt);

    items = new CItem[itemSpecs.size()];
    for (size_t i = 0; i < itemSpecs.size(); ++i) {
      CItem& it = items[i];
      it.mPos = itemSpecs[i].pos;
      it.mAngles = itemSpecs[i].angles;
      it.mItemFlags = itemSpecs[i].flags;
      it.mModelIndex = uint16_t(itemSpecs[i].model);
      it.mRegion = uint8_t(region);
      it.mNext = i + 1 < itemSpecs.size() ? &items[i + 1] : nullptr;
    }

    SpoolRegion& r = SpoolRegions[region];
    std::strcpy(r.name, "colenv");
    r.state = SPOOL_STATE_PROCESSED;
    r.data = image;
    r.size = uint32_t(bytes.size());
    r.modelTable = reinterpret_cast<uint32_t*>(image + tableAt);
    r.modelChecksums = checksums;
    r.items = items;
    r.itemCount = uint32_t(itemSpecs.size());
    EnviroSlots[0] = region;
    EnviroSlots[1] = -1;
    EnviroReplaceSlot = 0;
    EnviroChecksums[0] = checksums;
    EnviroChecksums[1] = nullptr;
    EnviroItemList = itemSpecs.empty() ? nullptr : &items[0];
    // A failed ASSERT returns from Load alone; the calling SetUp goes on.
    ASSERT_EQ(M3dZone_Build(0, image + chunkAt, uint32_t(chunkSize)), 1);
  }
};

inline void ResetCollisionWorld() {
  M3dZone_Clear(0);
  std::memset(static_cast<void*>(SpoolRegions), 0, sizeof(SpoolRegions));
  // -1 marks an empty slot; 0 would name region 0.
  EnviroSlots[0] = EnviroSlots[1] = -1;
  EnviroChecksums[0] = EnviroChecksums[1] = nullptr;
  EnviroReplaceSlot = 0;
  EnviroItemList = nullptr;
  EnvironmentalObjectList = nullptr;
  ColFlag20Only = ColFlag21Faces = ColFlag22Toggle = ColLineOfSight = 0;
}

class CollisionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    Math_InitAtanTable();
    ResetCollisionWorld();
    Reports().clear();
    Debug_SetSink(&Capture);
  }
  void TearDown() override {
    Debug_SetSink(nullptr);
    ColijTriggerHook = savedHook_;
    ResetCollisionWorld();
  }

  // A line set up and walked; objects too.
  static CollisionLine Cast(const CVector& a, const CVector& b, int32_t objects = 1, bool triggers = false) {
    CollisionLine line{};
    line.start = a;
    line.end = b;
    M3dColij_SetupLine(&line);
    line.reportTriggers = triggers ? 1 : 0;
    M3dZone_Collide(&line, objects);
    return line;
  }

 private:
  // Read when the fixture object is constructed, before a derived SetUp installs its own hook, so
  // TearDown puts back the earlier one.
  void (*savedHook_)(uint32_t) = ColijTriggerHook;
};

}  // namespace coltest
