// Model drawing: projection, rejection, clipping, depth sort, colours, level
// of detail, culling and the renderer's views. Checks sample points and boxes
// of the polygons linked into the ordering table, with a pixel of tolerance.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/render/view_setup.h"
#include "game/editor/EditorGlobal.h"
#include "game/engine/db.h"
#include "game/engine/item.h"
#include "game/engine/m3d.h"
#include "game/engine/spool.h"
#include "game/skater/career.h"
#include "game/screens/video.h"
#include "game/world/main.h"
#include "pc/d3dmodel.h"
#include "pc/d3dtexpcport.h"
#include "pc/debug.h"
#include "pc/fixedPoly.h"
#include "pc/pcinput.h"
#include "pc/platform/gamemem.h"
#include "pc/zvstub.h"

namespace {

// The view's own 4096 entries start at index 2 of this block, which is why the code below walks
// from table + 2.
constexpr int32_t kEntries = 4096 + 2;
constexpr uint32_t kAreaBytes = 1 << 20;
constexpr uint32_t kModelBytes = 1 << 16;

struct Blocks {
  OTEntry* table;
  uint8_t* area;
  uint8_t* models;
  D3DTexture* texture;
  uint8_t* owner;
};

// The blocks are carved once, on first use, and then shared by all tests here, so their contents
// outlive a test. They come from game memory because links, model tables and texture owners hold
// 32-bit offsets into it, not pointers.
Blocks& Memory() {
  static Blocks b = [] {
    GameMem_Init();
    Blocks m{};
    m.table = static_cast<OTEntry*>(GameMem_Carve(kEntries * sizeof(OTEntry)));
    m.area = static_cast<uint8_t*>(GameMem_Carve(kAreaBytes + 256));
    m.models = static_cast<uint8_t*>(GameMem_Carve(kModelBytes));
    m.texture = static_cast<D3DTexture*>(GameMem_Carve(sizeof(D3DTexture)));
    m.owner = static_cast<uint8_t*>(GameMem_Carve(64));
    return m;
  }();
  return b;
}

std::vector<std::string> Reports;
void Sink(const char* text) { Reports.emplace_back(text); }

// A model record built field by field.
struct ModelBuilder {
  // The meaning of x depends on flags. With 0x01 the transformed vertex is also stored in the
  // shared cache; with 0x02 x is no position but a cache index times 8.
  struct V {
    int16_t x, y, z;
    uint16_t flags;
  };
  // The low byte of colour is red, so 0x000080 comes out as 0xFF800000 on the device. The normal
  // is a byte offset into the normals, 8 per record: normal 4 is written as 32. An owner of 0
  // means untextured.
  struct F {
    uint16_t flags;
    uint8_t corners[4];
    uint32_t colour;
    uint16_t normal;
    uint32_t owner;
    uint8_t uv[8];
  };
  uint16_t flags = MODEL_NEW_BOX;
  // Lengths like this one carry 12 fraction bits. The culling tests rely on the resulting sphere
  // of 200 units.
  int32_t radius = 200 << 12;
  // Each word packs one axis: the low half is the maximum, 0x0064 = 100, and the high half the
  // minimum, 0xFF9C = -100 as a signed 16-bit value.
  uint32_t box[3] = {0xFF9C0064u, 0xFF9C0064u, 0xFF9C0064u};  // -100 .. 100
  int16_t lod = 30000;
  // Index, in the region's model table, of the model to use beyond the lod distance; 0xFFFF ends
  // the chain, and nothing is drawn past that distance.
  uint16_t next = 0xFFFF;
  std::vector<V> verts;
  std::vector<V> normals;
  std::vector<F> faces;

  // Packs the record without gaps: a 28-byte header, then 8 bytes for each vertex and normal and
  // 32 for each face. The returned end is where the next model can start; as all these sizes are
  // multiples of 4, models written one after another stay aligned to 4.
  uint8_t* Write(uint8_t* at) const {
    uint8_t* p = at;
    auto u16 = [&](uint16_t v) { std::memcpy(p, &v, 2), p += 2; };
    auto u32 = [&](uint32_t v) { std::memcpy(p, &v, 4), p += 4; };
    u16(flags);
    u16(static_cast<uint16_t>(verts.size()));
    u16(static_cast<uint16_t>(normals.size()));
    u16(static_cast<uint16_t>(faces.size()));
    u32(static_cast<uint32_t>(radius));
    for (uint32_t b : box) u32(b);
    u16(static_cast<uint16_t>(lod));
    u16(next);
    for (const V& v : verts) u16(v.x), u16(v.y), u16(v.z), u16(v.flags);
    for (const V& v : normals) u16(v.x), u16(v.y), u16(v.z), u16(v.flags);
    for (const F& f : faces) {
      u16(f.flags);
      // The length of the face record in bytes, this field included: 2 + 2 + 4 + 4 + 2 + 2 + 4 + 8
      // + 4 = 32. It must change along with the fields written here.
      u16(32);
      for (uint8_t c : f.corners) *p++ = c;
      u32(f.colour);
      u16(f.normal);
      u16(0);
      u32(f.owner);
      for (uint8_t c : f.uv) *p++ = c;
      u32(0);
    }
    return p;
  }
};

// A square of half-size s at depth z in front of the camera, facing it.
ModelBuilder Square(int16_t s, int16_t z, uint16_t faceFlags = 0x0080, uint32_t colour = 0x808080) {
  // The box and the radius keep the builder's defaults whatever s and z are.
  ModelBuilder m;
  // Corners go row by row, top left, top right, bottom left, bottom right, since y grows
  // downwards. The outline is therefore 0, 1, 3, 2, and a split gives the triangles 0, 1, 2 and 2,
  // 1, 3.
  m.verts = {{int16_t(-s), int16_t(-s), z, 0}, {s, int16_t(-s), z, 0}, {int16_t(-s), s, z, 0}, {s, s, z, 0}};
  m.faces.push_back({faceFlags, {0, 1, 2, 3}, colour, 0, 0, {0, 0, 63, 0, 0, 63, 63, 63}});
  return m;
}

struct Poly {
  int32_t entry;
  ModelPolygon p;
  float MinX() const { return Reduce(true, true); }
  float MaxX() const { return Reduce(true, false); }
  float MinY() const { return Reduce(false, true); }
  float MaxY() const { return Reduce(false, false); }
  // Device coordinates have 12 fraction bits, so dividing by 4096 gives pixels. With no vertices
  // the huge starting value comes back, which fails a comparison with a screen position.
  float Reduce(bool x, bool min) const {
    float r = min ? 1e9f : -1e9f;
    for (int i = 0; i < p.count; ++i) {
      float v = (x ? p.v[i].x : p.v[i].y) / 4096.0f;
      r = min ? std::min(r, v) : std::max(r, v);
    }
    return r;
  }
};

class ModelRender : public ::testing::Test {
 protected:
  M3dCamera cam{};
  M3dViewport vp{};

  // Tests with several cases call this again between them to start from an empty table and
  // primitive area.
  void SetUp() override {
    Blocks& m = Memory();
    OpenTestView(m.table, kEntries, m.area, kAreaBytes, 8048, cam, vp);
    // Draw calls the drawer directly, with no item to supply an object matrix, so the view matrix
    // stands in for it and model coordinates act as view coordinates.
    std::memcpy(M3dRenderState.objectMatrix.m, cam.scaledView, sizeof cam.scaledView);
    FogScale = 0x1000;
    Reports.clear();
    Debug_SetSink(Sink);
    // This also forgets a region a test has set up, so a loop that calls SetUp has to call Region
    // again before it renders.
    std::memset(SpoolRegions, 0, sizeof SpoolRegions);
  }
  void TearDown() override { Debug_SetSink(nullptr); }

  // Models at the same offset overwrite each other. A test that needs two at once must place the
  // second past the end of the first.
  const uint8_t* Put(const ModelBuilder& b, uint32_t offset = 0) {
    uint8_t* at = Memory().models + offset;
    b.Write(at);
    return at;
  }

  // Every device polygon of the view's entries with its entry index.
  std::vector<Poly> Polys() const {
    std::vector<Poly> out;
    OTEntry* base = Memory().table + 2;
    OTEntry* begin = Memory().table;
    OTEntry* end = Memory().table + kEntries;
    // Entries are visited from near to far, and within one entry the polygon added last comes
    // first. Tests that index the result depend on this order.
    for (int32_t k = 0; k < 4096; ++k) {
      uint32_t link = base[k].link;
      while (link) {
        uint8_t* p = static_cast<uint8_t*>(GameMem_Pointer(link));
        // A chain ends in a link back into the ordering table. Following it would run on into
        // another entry and count that entry's polygons again under this one.
        if (p >= reinterpret_cast<uint8_t*>(begin) && p < reinterpret_cast<uint8_t*>(end)) break;
        // Byte 7 of a primitive holds its type. Others, such as the draw areas linked by the view,
        // share the chains and are stepped over.
        if (p[7] == PRIM_DXPOLY) {
          Poly q{k, {}};
          std::memcpy(&q.p, p, sizeof q.p);
          out.push_back(q);
        }
        // The first four bytes of a primitive are the link to the next one.
        std::memcpy(&link, p, 4);
      }
    }
    return out;
  }

  void Draw(const uint8_t* model, uint32_t flags = 0) { D3DModel_DrawModel(model, flags); }
};

// At depth 1000 a half-size of 100 projects to 100 * 320 / 1000 = 32 pixels, so the box is 320 -
// 32 to 320 + 32 across and 240 - 32 to 240 + 32 down.
TEST_F(ModelRender, QuadScreenBoxMatchesProjection) {
  EXPECT_EQ(vp.projDistance, 320);
  EXPECT_EQ(vp.centreX, 320);
  EXPECT_EQ(vp.centreY, 240);
  Draw(Put(Square(100, 1000)));
  auto polys = Polys();
  ASSERT_EQ(polys.size(), 1u);
  const Poly& q = polys[0];
  EXPECT_EQ(q.p.count, 4);
  EXPECT_NEAR(q.MinX(), 288, 1);
  EXPECT_NEAR(q.MaxX(), 352, 1);
  EXPECT_NEAR(q.MinY(), 208, 1);
  EXPECT_NEAR(q.MaxY(), 272, 1);
  EXPECT_EQ(q.entry, 250);  // 1000 units in steps of 4
  EXPECT_EQ(q.p.owner, 0u);
  EXPECT_EQ(q.p.v[0].colour, 0xFF808080u);
}

TEST_F(ModelRender, NothingDrawnForHiddenFaces) {
  struct Case {
    const char* what;
    ModelBuilder model;
  };
  ModelBuilder reversed = Square(100, 1000);
  // Swapping left and right in both rows keeps the same outline but runs it the other way round.
  reversed.faces[0].corners[0] = 1;
  reversed.faces[0].corners[1] = 0;
  reversed.faces[0].corners[2] = 3;
  reversed.faces[0].corners[3] = 2;
  const Case cases[] = {
      {"reversed winding", reversed},
      {"behind the camera", Square(100, -1000)},
      {"beyond the far plane", Square(100, 12000)},
      {"all left of the view", [] {
         ModelBuilder m = Square(100, 1000);
         // At depth 1000 the view reaches 1000 units to each side, and the moved square spans
         // -3100 to -2900.
         for (auto& v : m.verts) v.x = static_cast<int16_t>(v.x - 3000);
         return m;
       }()},
      {"not drawable", Square(100, 1000, 0x0000)},
  };
  for (const Case& c : cases) {
    SetUp();
    // Taken after SetUp, which resets the primitive area. The later comparison shows that a
    // rejected face uses no primitive memory, not just that it is left unlinked.
    uint8_t* before = PrimPtr;
    Draw(Put(c.model));
    EXPECT_TRUE(Polys().empty()) << c.what;
    EXPECT_EQ(PrimPtr, before) << c.what;
  }
}

// Both halves are needed. If the mirror flag merely switched the back-face test off, the reversed
// square would still appear, but so would the ordinary one.
TEST_F(ModelRender, MirrorFlagInvertsTheBackFaceTest) {
  ModelBuilder reversed = Square(100, 1000);
  std::swap(reversed.faces[0].corners[0], reversed.faces[0].corners[1]);
  std::swap(reversed.faces[0].corners[2], reversed.faces[0].corners[3]);
  M3dRenderState.mirror = 1;
  Draw(Put(reversed));
  EXPECT_EQ(Polys().size(), 1u);
  SetUp();
  M3dRenderState.mirror = 1;
  Draw(Put(Square(100, 1000)));
  EXPECT_TRUE(Polys().empty());
}

TEST_F(ModelRender, OutcodesAtTheNearDistance) {
  ModelBuilder m;
  // The near distance is 50 and counts as inside: depth 50 passes and 49 does not. The side
  // vertices lie 2000 units out at depth 1000, where the view ends at 1000 across and 750 up or
  // down; 12000 is past the far clip of 8048.
  m.verts = {{0, 0, 50, 0}, {0, 0, 49, 0}, {-2000, 0, 1000, 0}, {2000, 0, 1000, 0}, {0, -2000, 1000, 0},
             {0, 2000, 1000, 0}, {0, 0, 12000, 0}};
  // This flag stops after the transform, leaving the results in D3DModelVertices for the checks
  // below.
  Draw(Put(m), RF_TRANSFORM_ONLY);
  EXPECT_EQ(D3DModelVertices[0].outcodes & OUT_NEAR, 0u);
  EXPECT_EQ(D3DModelVertices[1].outcodes & OUT_NEAR, OUT_NEAR);
  EXPECT_EQ(D3DModelVertices[2].outcodes, OUT_LEFT);
  EXPECT_EQ(D3DModelVertices[3].outcodes, OUT_RIGHT);
  EXPECT_EQ(D3DModelVertices[4].outcodes, OUT_ABOVE);
  EXPECT_EQ(D3DModelVertices[5].outcodes, OUT_BELOW);
  EXPECT_EQ(D3DModelVertices[6].outcodes, OUT_FAR);
  EXPECT_TRUE(Polys().empty());
}

TEST_F(ModelRender, NearClipGrowsTriangleToQuadAndQuadToPentagon) {
  ModelBuilder tri;
  tri.verts = {{-100, -100, 200, 0}, {100, -100, 200, 0}, {0, 100, -100, 0}};
  // A triangle has 0x0010 set beside the drawable bit 0x0080 and repeats corner 2 as corner 3.
  // Cutting off one corner keeps two vertices and adds two on the near plane, giving four; the
  // quad below keeps three and gets five.
  tri.faces.push_back({0x0090, {0, 1, 2, 2}, 0x808080, 0, 0, {}});
  Draw(Put(tri));
  auto polys = Polys();
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].p.count, 4);
  for (int i = 0; i < 4; ++i) EXPECT_GE(polys[0].p.v[i].w, 0);

  SetUp();
  ModelBuilder quad = Square(100, 200);
  // Both edges to this corner run from depth 200 to -100 and meet depth 50 halfway, at (100, 0)
  // and (0, 100), which project to x = 960 and 320. The left edge of the result is thus still set
  // by the untouched corners at x = -100.
  quad.verts[3].z = -100;
  Draw(Put(quad));
  polys = Polys();
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].p.count, 5);
  // The clipped edge lies at the near distance: projected at 320 / 50 pixels per unit.
  EXPECT_NEAR(polys[0].MinX(), 320 - 100 * 320 / 200.0f, 1);
}

TEST_F(ModelRender, NearClippedQuadOutsideTheViewIsDropped) {
  ModelBuilder quad = Square(100, 200);
  // The square now spans -4100 to -3900. The view reaches only -200 at depth 200 and -50 at the
  // near distance, so what is left after the near clip lies wholly to the left.
  for (auto& v : quad.verts) v.x = static_cast<int16_t>(v.x - 4000);
  quad.verts[3].z = -100;
  Draw(Put(quad));
  EXPECT_TRUE(Polys().empty());
}

TEST_F(ModelRender, SortEntriesAtTheFarLimit) {
  struct Case {
    int32_t units;
    int32_t entry;
  };
  // An entry covers 4 units, as (units * 4096 + 0x800) >> 14. So 16380 gives 4095, 16379 gives
  // 4094.875, cut to 4094, and 30000 would give 7500 but is held at the last entry.
  const Case cases[] = {{16380, 4095}, {16379, 4094}, {30000, 4095}, {1000, 250}, {0, 0}};
  for (const Case& c : cases) {
    // The polygon is built anew for each case because the sort call rewrites its vertex depths,
    // which the second check holds to at most 4055.
    ModelPolygon poly{};
    poly.count = 3;
    poly.flags = 0x80;
    for (int i = 0; i < 3; ++i) poly.v[i].z = c.units << 12;
    EXPECT_EQ(D3DModel_SortDepth(&poly, nullptr, 0), c.entry) << c.units;
    EXPECT_LE(poly.v[0].z, 4055);
  }
}

// By depth alone this square would go to entry 300 / 4 = 75; the list flag overrides that and also
// turns fog off for the polygon.
TEST_F(ModelRender, ListModelsLandInTheLastEntry) {
  Draw(Put(Square(100, 300)), RF_LIST);
  auto polys = Polys();
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].entry, 4095);
  EXPECT_NE(polys[0].p.flags & DXPOLY_NOFOG, 0u);
}

TEST_F(ModelRender, BiasedModelSortsFarther) {
  // This model index adds 4096 units to the sort depth only: (1000 + 4096) / 4 gives entry 1274
  // instead of 250.
  M3dRenderState.modelIndex = 420;
  Draw(Put(Square(100, 1000)));
  auto polys = Polys();
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].entry, ((1000 + 4096) * 4096 + 0x800) >> 14);

  // Outside levels the face-group bias applies instead.
  SetUp();
  InputMode = 1;
  M3dRenderState.modelIndex = 420;
  // The bits 0x6000 of the face flags hold its group. 0x2080 is group 1, which reads depthBias[0],
  // so the depth becomes 1100 and the entry 275.
  M3dRenderState.depthBias[0] = 100;
  Draw(Put(Square(100, 1000, 0x2080)));
  polys = Polys();
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].entry, (1100 * 4096 + 0x800) >> 14);
}

TEST_F(ModelRender, FaceColours) {
  const uint32_t a = 0xFF808080u, b = 0xFF808080u;
  // Channels multiply on a scale where 255 is one: 128 * 128 / 255 gives 64, and 255 leaves the
  // other factor as it is. A shift by 8 would turn 255 * 255 into 254 and darken white faces.
  // Alpha comes from the first colour alone, as the 0x12 below shows.
  EXPECT_EQ(D3DModel_ModulateColour(&a, &b), 0xFF404040u);
  const uint32_t c = 0x12FFFFFFu, d = 0x00FF0080u;
  EXPECT_EQ(D3DModel_ModulateColour(&c, &d), 0x12FF0080u);

  // Tint: flag 0x0008 without 0x0004 multiplies by the tint.
  M3dRenderState.tint = 0x808080;
  Draw(Put(Square(100, 1000, 0x0088, 0xFFFFFF)));
  auto polys = Polys();
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].p.v[0].colour, 0xFF808080u);

  // Override: red 128 by default; with 0x800080 group 3 takes 0x000080 too.
  struct Case {
    uint32_t override;
    uint16_t flags;
    uint32_t argb;
  };
  // The face's own colour, 0x123456, must not show in any result. With 0x800080 the face group
  // picks the colour: group 1 turns green, groups 2 and 3 red.
  const Case cases[] = {{0, 0x0080, 0xFF800000u},
                        {0x00FF00, 0x0080, 0xFF00FF00u},
                        {0x800080, 0x2080, 0xFF008000u},
                        {0x800080, 0x4080, 0xFF800000u},
                        {0x800080, 0x6080, 0xFF800000u}};
  for (const Case& k : cases) {
    SetUp();
    OverrideColour = k.override;
    Draw(Put(Square(100, 1000, k.flags, 0x123456)), RF_MODEL_FLAG);
    polys = Polys();
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0].p.v[0].colour, k.argb) << std::hex << k.override << " " << k.flags;
  }
}

TEST_F(ModelRender, LightingGivesBackColourForNormalsFacingAway) {
  ModelBuilder m = Square(100, 1000, 0x0084, 0xFFFFFF);
  m.normals = {{0, 0, 4096, 0}, {0, 0, 4096, 0}, {0, 0, 4096, 0}, {0, 0, 4096, 0}, {0, 0, 4096, 0}};
  // Normal 4, the last of the five, as a byte offset. It selects LitColourTable[4] when the face
  // is drawn.
  m.faces[0].normal = 4 * 8;
  const uint8_t* model = Put(m);
  GeoCopRegisterFile& R = GeoCopRegisters;
  std::memset(R.lightMatrix, 0, sizeof R.lightMatrix);
  // Gives the first light full strength in all three channels, so a light wrongly applied to a
  // normal facing away would show at once.
  for (int k = 0; k < 3; ++k) R.lightMatrix[k][0] = 4096;
  R.backColour[0] = 0x400;
  R.backColour[1] = 0x200;
  R.backColour[2] = 0x100;
  const int16_t away[9] = {0, 0, -4096, 0, 0, -4096, 0, 0, -4096};
  // The normals follow the 28-byte header and four vertices of 8 bytes. This must run before Draw,
  // which only looks up the lit colours. The light contributes nothing here, so each channel is
  // its back colour over 16: 0x400 gives 0x40.
  D3DModel_LightNormals(model + 28 + 4 * 8, 5, away, 1);
  EXPECT_EQ(LitColourTable[4] & 0xFFFFFF, 0x402010u);
  Draw(model);
  auto polys = Polys();
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].p.v[0].colour, 0xFF402010u);
}

TEST_F(ModelRender, FaceMaskMakesFacesSemiTransparent) {
  // The face has no flags and was rejected as not drawable in an earlier test. The 0x0040 in the
  // low half of the mask is enough to get it drawn.
  M3dRenderState.faceMask = 0xFFFF0040u;
  Draw(Put(Square(100, 1000, 0x0000)));
  auto polys = Polys();
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_NE(polys[0].p.flags & FACE_SEMITRANS, 0u);
}

TEST_F(ModelRender, TexturedQuadSplitsAndMissingTextureDrawsUntextured) {
  Blocks& m = Memory();
  std::memset(m.texture, 0, sizeof *m.texture);
  m.texture->width = 64;
  m.texture->height = 64;
  m.texture->flags = TEXF_OPAQUE;
  std::memset(m.owner, 0, 64);
  const uint32_t link = GameMem_Offset(m.texture);
  // The lookup takes two steps: the face names the owner block, and the owner holds the offset of
  // the device texture. Both must be set for the face to be textured.
  std::memcpy(m.owner + TEX_OWNER_LINK_OFFSET, &link, 4);
  ModelBuilder b = Square(100, 1000, 0x0081);
  b.faces[0].owner = GameMem_Offset(m.owner);
  Draw(Put(b));
  auto polys = Polys();
  ASSERT_EQ(polys.size(), 2u);
  // Drawn (entry order) last-added first: the second triangle (2, 1, 3) comes first.
  const Poly& second = polys[0];
  const Poly& first = polys[1];
  EXPECT_EQ(first.p.count, 3);
  EXPECT_EQ(second.p.count, 3);
  EXPECT_NEAR(first.p.v[2].x / 4096.0f, 288, 1);  // corner 2: bottom left
  EXPECT_NEAR(first.p.v[2].y / 4096.0f, 272, 1);
  EXPECT_NEAR(second.p.v[0].x / 4096.0f, 288, 1);
  EXPECT_NEAR(second.p.v[2].x / 4096.0f, 352, 1);  // corner 3: bottom right
  EXPECT_NEAR(second.p.v[2].y / 4096.0f, 272, 1);
  // Texture coordinates have 16 fraction bits and aim at the middle of a texel: column 63 of 64
  // becomes 63.5 / 64.
  EXPECT_NEAR(first.p.v[1].u / 65536.0, 63.5 / 64, 0.01);
  EXPECT_EQ(first.p.owner, b.faces[0].owner);

  // No device texture behind the owner: one untextured quad.
  SetUp();
  const uint32_t none = 0;
  // SetUp leaves the owner block alone, so clearing its link is the only difference from the first
  // half. The face still names the owner, yet the polygon must not carry it.
  std::memcpy(m.owner + TEX_OWNER_LINK_OFFSET, &none, 4);
  Draw(Put(b));
  polys = Polys();
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].p.count, 4);
  EXPECT_EQ(polys[0].p.owner, 0u);
  EXPECT_EQ(polys[0].p.flags & FACE_TEXTURED, 0u);
}

TEST_F(ModelRender, PolygonsNeverPassThePrimitiveLimit) {
  // The 100 bytes left are too few for the square, which must then be skipped whole, with neither
  // PrimPtr moved nor anything linked.
  PrimLimit = PrimPtr + 100;
  uint8_t* before = PrimPtr;
  Draw(Put(Square(100, 1000)));
  EXPECT_EQ(PrimPtr, before);
  EXPECT_TRUE(Polys().empty());
}

TEST_F(ModelRender, BadModelsAreSkippedWithAReport) {
  struct Case {
    const char* what;
    ModelBuilder model;
  };
  ModelBuilder badCorner = Square(100, 1000);
  // The model has four vertices, so 9 is out of range. Each model here has one such bad index and
  // is otherwise the square that normally draws, so an empty result comes from that index.
  badCorner.faces[0].corners[3] = 9;
  ModelBuilder badCache = Square(100, 1000);
  badCache.verts[1] = {int16_t(5 << 3), 0, 0, 0x02};
  ModelBuilder badRibbon = Square(100, 1000);
  badRibbon.verts[1] = {int16_t(3 << 3), int16_t(0), 10, 0x10};
  ModelBuilder badNormal = Square(100, 1000, 0x0084);
  badNormal.faces[0].normal = 40 * 8;
  ModelBuilder badColour = Square(100, 1000, 0x0880);
  badColour.faces[0].colour = 0x00050403;
  const Case cases[] = {{"corner index", badCorner},
                        {"cache index", badCache},
                        {"ribbon index", badRibbon},
                        {"normal index", badNormal},
                        {"colour-table index", badColour}};
  for (const Case& c : cases) {
    SetUp();
    // Leaves no lit normals, so the face asking for normal 40 cannot find a colour left by an
    // earlier test.
    D3DModel_LightNormals(nullptr, 0, nullptr, 1);
    Draw(Put(c.model));
    EXPECT_TRUE(Polys().empty()) << c.what;
    EXPECT_FALSE(Reports.empty()) << c.what;
  }
}

TEST_F(ModelRender, SharedVerticesComeFromTheCache) {
  ModelBuilder first = Square(100, 1000);
  // Stores the four transformed corners in the cache. This model has no faces and is only
  // transformed; it must be drawn before the one that reads the cache.
  for (auto& v : first.verts) v.flags = 0x01;
  first.faces.clear();
  ModelBuilder second = Square(100, 1000);
  // Vertex i takes cache slot i. Read as plain positions these would be points 8 units apart in
  // one line at the eye, so a square on screen proves that the cache was used.
  for (uint16_t i = 0; i < 4; ++i) second.verts[i] = {int16_t(i << 3), 0, 0, 0x02};
  // The whole matrix: the drawer keeps the last super item's, translation too.
  M3dRenderState.superMatrix = {};
  M3dRenderState.superMatrix.m[0][0] = M3dRenderState.superMatrix.m[1][1] =
      M3dRenderState.superMatrix.m[2][2] = 4096;
  M3dRenderState.partTransform = {};
  for (int k = 0; k < 3; ++k) M3dRenderState.partTransform.m[k][k] = 4096;  // part units are sixteenths
  Draw(Put(first), RF_PART | RF_FIRST_PART | RF_TRANSFORM_ONLY);
  // The second model sits 4096 bytes further on, clear of the first. In sixteenths its depth of
  // 1000 is 62.5 units, still beyond the near distance of 50, so the square is not clipped.
  Draw(Put(second, 4096), RF_PART);
  auto polys = Polys();
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_NEAR(polys[0].MinX(), 288, 1);  // scaled about the eye: same picture
}

// ---- The renderer over spool regions ----

class Renderer : public ModelRender {
 protected:
  uint32_t* table = nullptr;
  // Lays out a loaded region: the model count, a table of offsets, one more word, then the models.
  // The table pointer is set past the count, which is read as table[-1]. It uses the same block as
  // Put, so either call overwrites the other's models.
  void Region(const std::vector<ModelBuilder>& models, uint8_t index = 3) {
    uint8_t* base = Memory().models;
    table = reinterpret_cast<uint32_t*>(base) + 1;
    table[-1] = static_cast<uint32_t>(models.size());
    uint8_t* at = base + 4 + 4 * models.size() + 4;
    for (size_t i = 0; i < models.size(); ++i) {
      table[i] = GameMem_Offset(at);
      at = models[i].Write(at);
    }
    SpoolRegion& r = SpoolRegions[index];
    r.state = SPOOL_STATE_PROCESSED;
    r.modelTable = table;
    r.data = base;
    r.size = static_cast<uint32_t>(at - base);
    std::strcpy(r.name, "demo");
  }
  // Positions are given in whole units and stored with 12 fraction bits. The default region
  // matches the one Region fills.
  CItem Item(int32_t x, int32_t y, int32_t z, uint16_t model = 0, uint8_t region = 3) {
    CItem it;
    it.mPos = {x << 12, y << 12, z << 12};
    it.mModelIndex = model;
    it.mRegion = region;
    return it;
  }
};

TEST_F(Renderer, LevelOfDetailSwitchesAtTheThreshold) {
  // LOD distance D gives threshold projDistance * D / 191: 320 * 597 / 191 = 1000.
  ModelBuilder nearModel = Square(100, 0), farModel = Square(50, 0);
  nearModel.lod = 597;
  nearModel.next = 1;
  farModel.lod = 1194;  // 2000
  Region({nearModel, farModel});
  struct Case {
    int32_t z;
    int polys;
    float halfWidth;  // pixels
  };
  const Case cases[] = {{1000, 1, 100 * 320 / 1000.0f}, {1001, 1, 50 * 320 / 1001.0f},
                        {2000, 1, 50 * 320 / 2000.0f}, {2001, 0, 0}};
  for (const Case& c : cases) {
    SetUp();
    Region({nearModel, farModel});
    CItem it = Item(0, 0, c.z);
    M3d_RenderSuper(&it);
    auto polys = Polys();
    ASSERT_EQ(static_cast<int>(polys.size()), c.polys) << c.z;
    if (c.polys) {
      EXPECT_NEAR(polys[0].MaxX() - 320, c.halfWidth, 1) << c.z;
    }
  }
}

TEST_F(Renderer, NegativeLodDistanceScalesWithTheFarClip) {
  ModelBuilder m = Square(100, 0);
  // The usual formula gives 320 * -191 / 191 = -320; being negative, it is then taken as a
  // fraction of the far clip in 1024ths.
  m.lod = -191;  // threshold -(8048 * -320 >> 10) = 2515
  Region({m});
  CItem a = Item(0, 0, 2515), b = Item(0, 0, 2516);
  M3d_RenderSuper(&a);
  EXPECT_EQ(Polys().size(), 1u);
  SetUp();
  Region({m});
  M3d_RenderSuper(&b);
  EXPECT_TRUE(Polys().empty());
}

TEST_F(Renderer, HideFlagsPerView) {
  Region({Square(100, 0)});
  struct Case {
    int32_t view;
    uint16_t flags;
    bool drawn;
  };
  // Each hide flag applies to its own view only, so both are also tried in the other view, where
  // the item must be drawn.
  const Case cases[] = {{0, ITEM_HIDDEN_VIEW0, false}, {1, ITEM_HIDDEN_VIEW0, true},
                        {1, ITEM_HIDDEN_VIEW1, false}, {0, ITEM_HIDDEN_VIEW1, true},
                        {0, ITEM_ALWAYS_CULLED, false}, {0, 0, true}};
  for (const Case& c : cases) {
    SetUp();
    Region({Square(100, 0)});
    CurrentViewIndex = c.view;
    CItem it = Item(0, 0, 1000);
    it.mItemFlags = c.flags;
    M3d_RenderSuper(&it);
    EXPECT_EQ(!Polys().empty(), c.drawn) << c.view << " " << c.flags;
    // Rendering also records the outcome in the item: the culled flag is set exactly when nothing
    // was drawn.
    EXPECT_EQ((it.mItemFlags & ITEM_CULLED) != 0, !c.drawn);
  }
}

TEST_F(Renderer, CullingDistancesAndFlags) {
  Region({Square(10, 0)});
  // Planes opened wide so that only the distance limits decide.
  auto open = [] {
    // With zero normals and zero offsets every plane distance is 0, whatever the position, so no
    // plane rejects the item.
    std::memset(M3dRenderState.normalsA, 0, sizeof M3dRenderState.normalsA);
    std::memset(M3dRenderState.normalsB, 0, sizeof M3dRenderState.normalsB);
    M3dRenderState.planes[0].d = 0;
    M3dRenderState.planes[1].d = 0;
  };
  struct Case {
    int32_t x, y, z;
    uint16_t flags;
    bool culled;
  };
  // The limits are not symmetric: 16000 is already out, while -16000 is still in and -16001 is
  // out. The no-fog flag lifts the upper limit for the item at 20000 but not the lower one.
  const Case cases[] = {{16000, 0, 0, 0, true},           {-16000, 0, 0, 0, false},
                        {15999, 0, 0, 0, false},          {0, 16000, 0, 0, true},
                        {0, 0, 20000, 0, true},           {0, 0, 20000, ITEM_NO_FOG, false},
                        {0, 0, -16001, ITEM_NO_FOG, true}, {0, 0, 0, ITEM_ALWAYS_CULLED, true}};
  for (const Case& c : cases) {
    open();
    CItem it = Item(c.x, c.y, c.z);
    it.mItemFlags = c.flags;
    ZVSTUB_CullItems(&it, 0);
    EXPECT_EQ((it.mItemFlags & ITEM_CULLED) != 0, c.culled) << c.x << " " << c.y << " " << c.z;
  }
}

TEST_F(Renderer, CullingAgainstTheFrustum) {
  Region({Square(10, 0)});
  struct Case {
    int32_t x, z;
    uint16_t flags;
    int32_t fog;
    bool culled;
  };
  // Sphere radius 200; far 8048.
  const Case cases[] = {{0, 1000, 0, 0x1000, false},  {0, -300, 0, 0x1000, true},
                        {3000, 1000, 0, 0x1000, true}, {0, 8200, 0, 0x1000, false},
                        {0, 8300, 0, 0x1000, true},    {0, 5000, 0, 0x800, true},
                        {0, 3900, 0, 0x800, false},    {1400, 1000, ITEM_ANIMATED, 0x1000, false},
                        {1400, 1000, 0, 0x1000, true}};
  for (const Case& c : cases) {
    FogScale = c.fog;
    CItem it = Item(c.x, 0, c.z);
    it.mItemFlags = c.flags;
    ZVSTUB_CullItems(&it, 0);
    EXPECT_EQ((it.mItemFlags & ITEM_CULLED) != 0, c.culled) << c.x << " " << c.z << " " << c.fog;
  }
}

TEST_F(Renderer, MissingRegionIsNeverDrawn) {
  Region({Square(100, 0)});
  CItem it = Item(0, 0, 1000, 0, 255);
  M3d_RenderSuper(&it);
  EXPECT_TRUE(Polys().empty());
  // The item is marked as well as skipped, the same outcome as for one culled by the view.
  EXPECT_NE(it.mItemFlags & ITEM_CULLED, 0);
  EXPECT_FALSE(M3d_RegionUsable(255));
  EXPECT_FALSE(M3d_RegionUsable(20));
}

TEST_F(Renderer, ListModelsAreNotCulled) {
  Region({Square(100, 0)});
  CItem it = Item(0, 0, 0);
  it.mItemFlags = ITEM_ALWAYS_CULLED;
  M3dRenderState.relPos[0] = 5;
  // The list draws at the camera-relative position 0: put the model in front.
  ModelBuilder m = Square(100, 1000);
  Region({m});
  M3d_RenderSuperList(&it);
  auto polys = Polys();
  ASSERT_EQ(polys.size(), 1u);
  // Depth 1000 would sort to entry 250, so this shows the item took the list path, where the
  // always-culled flag set above has no effect.
  EXPECT_EQ(polys[0].entry, 4095);
  EXPECT_EQ(M3dRenderState.fogStart, M3dRenderState.fogStartSetting);
}

TEST_F(Renderer, ViewsBracketTheRangeWithDrawAreas) {
  // BeginViewport linked a draw area at the first entry; EndViewport adds one at the last.
  M3d_EndViewport();
  OTEntry* base = Memory().table + 2;
  for (int32_t k : {0, 4095}) {
    ASSERT_NE(base[k].link, 0u);
    // Looking at the head of each chain is enough, because this test draws no models into the
    // view.
    const uint8_t* p = static_cast<const uint8_t*>(GameMem_Pointer(base[k].link));
    EXPECT_EQ(p[7], PRIM_DRAWAREA) << k;
    int16_t rect[4];
    std::memcpy(rect, p + 8, 8);
    EXPECT_EQ(rect[2], 512) << k;
    EXPECT_EQ(rect[3], 240) << k;
  }
  // The aspect: 4:3 gives the same projection from both view openers.
  uint16_t pd = vp.projDistance;
  M3d_SetCamera(&cam);
  EXPECT_EQ(vp.projDistance, pd);
  // 5120 is 1.25 times 4096, and the projection distance shrinks by that factor: 320 * 4096 / 5120
  // = 256.
  M3dRenderState.projScaleX = 5120;
  M3d_SetCamera(&cam);
  EXPECT_EQ(vp.projDistance, 256);
}

TEST_F(Renderer, LinesAreClippedToTheScreen) {
  // Lines are linked through the current double buffer instead of the view's table, so it is
  // pointed at the test table here and put back at the end for later tests.
  DoubleBuffer saved = DoubleBuffers[0];
  DoubleBuffer* savedCurrent = pDoubleBuffer;
  DoubleBuffers[0].orderingTable = Memory().table;
  DoubleBuffers[0].gameTable = Memory().table + 2;
  pDoubleBuffer = &DoubleBuffers[0];
  uint8_t* before = PrimPtr;
  // Both ends are left of the screen, so nothing is emitted. The next line straddles the edge and
  // is cut from -10 to 0, keeping its right end at 10.
  M3d_AddLine2D(-20, 5, -10, 50, 0x123456, 0);
  EXPECT_EQ(PrimPtr, before);
  M3d_AddLine2D(-10, 0, 10, 0, 0x123456, 400);
  ASSERT_EQ(PrimPtr, before + 20);
  int16_t xy[4];
  std::memcpy(xy, before + 8, 8);
  EXPECT_EQ(xy[0], 0);
  EXPECT_EQ(xy[2], 10);
  EXPECT_EQ(before[7], 0x40);
  // Depth 400 goes to entry 400 / 4 = 100, counted from the view's first entry at index 2.
  EXPECT_EQ(Memory().table[2 + 100].link, GameMem_Offset(before));
  // With the limit already behind PrimPtr, even a line wholly on screen has to be dropped.
  PrimLimit = PrimPtr - 1;
  M3d_AddLine2D(0, 0, 10, 10, 0, 0);
  EXPECT_EQ(PrimPtr, before + 20);
  DoubleBuffers[0] = saved;
  pDoubleBuffer = savedCurrent;
}

}  // namespace
