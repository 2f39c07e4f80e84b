// Stand-ins for console library routines the handheld lacks.
// Each area has its own section; append new areas at the end of the file.
#pragma once
#include <cstdint>

// ---- Segment and box rejection (used by collision) ----
// segment: six 20.12 words (start x, y, z, end x, y, z).
void ZVSTUB_SegmentToBox(const int32_t* segment, int32_t* start, int32_t* end, int32_t* flags);
void ZVSTUB_OrderSegmentBox(int32_t* start, int32_t* end, int32_t* flags);
// model: a model record; its words 3..5 hold the per-axis box (min high, max low).
void ZVSTUB_ModelBoxForSegment(const void* model, int32_t sx, int32_t sy, int32_t sz, int32_t ex,
                               int32_t ey, int32_t ez, int32_t ox, int32_t oy, int32_t oz,
                               int32_t flags, int32_t* boxMin, int32_t* boxMax);
int32_t ZVSTUB_SegmentHitsBox(int32_t sx, int32_t sy, int32_t sz, int32_t ex, int32_t ey,
                              int32_t ez, int32_t minX, int32_t minY, int32_t minZ, int32_t maxX,
                              int32_t maxY, int32_t maxZ, int32_t dx, int32_t dy, int32_t dz);

// ---- Routines never ported: they only report ----
void ZVSTUB_Unimplemented();
void ZVSTUB_Unimplemented1715();
void ZVSTUB_Unimplemented1727();
void ZVSTUB_Unimplemented1733();
void ZVSTUB_Unimplemented1776();
void ZVSTUB_Unimplemented1788();
int32_t ZVSTUB_Unimplemented1833();
int32_t ZVSTUB_Unimplemented1840();
int32_t ZVSTUB_Unimplemented1847();
int32_t ZVSTUB_Unimplemented1854();
int32_t ZVSTUB_Unimplemented1861();
int32_t ZVSTUB_Unimplemented1868();
int32_t ZVSTUB_Unimplemented1875();
int32_t ZVSTUB_Unimplemented1882();

// ---- Empty operations ----
void Stub_Nothing(int32_t a, int32_t b);
void ZVSTUB_Empty0();
void ZVSTUB_Empty1();
void ZVSTUB_Empty2();

// ---- Collision list and face tests ----
struct CollisionLine;  // game/engine/collide.h
struct GeoCopVertexEntry;  // pc/geocop.h
class CItem;
// Coarse box test of a linked list of objects (through mNext): every item
// that the line cannot hit is marked with the stamp.
void ZVSTUB_CollideSuperList(CItem* first, int32_t unused, CollisionLine* line, uint16_t stamp);
// The same for a zone cell: a zero-ended list of item addresses (game memory
// offsets); cell items are taken as unrotated and unscaled.
void ZVSTUB_CollideCell(const uint32_t* cell, int32_t unused, CollisionLine* line, uint16_t stamp);
// The exact face test of one model whose vertices are already in the line's
// frame; keeps the nearest hit in the line.
void ZVSTUB_CollideModelFaces(const uint8_t* model, const GeoCopVertexEntry* vertices, CollisionLine* line,
                              CItem* item);

// ---- Item culling ----
// Marks (mItemFlags 0x8000) every item of the chain through mNext that the
// current view cannot show, and clears the mark on the others. mask adds the
// per-view hide flag (0x0001 view 0, 0x0040 view 1).
void ZVSTUB_CullItems(CItem* first, uint32_t mask);
