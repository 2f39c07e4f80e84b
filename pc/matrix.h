// Console-style matrix helpers: rotation builders, products and transforms.
// Most run through the coprocessor registers and leave them changed.
#pragma once
#include <cstdint>

#include "pc/geocop.h"

// A matrix is int16_t[3][3], 4.12, row-major; functions take it as int16_t (*)[3].
using MatrixRows = int16_t (*)[3];
using ConstMatrixRows = const int16_t (*)[3];

struct MatrixRecord {
  int16_t m[3][3];
  int32_t t[3];
};

// Rotations (m = m x R, in place); angles in 4096 units to a turn.
void Matrix_RotateX(int32_t angle, MatrixRows m);
void Matrix_RotateY(int32_t angle, MatrixRows m);
void Matrix_RotateZ(int32_t angle, MatrixRows m);
// angles: x, y, z.
MatrixRows Matrix_FromAngles(const int16_t* angles, MatrixRows m);  // Ry x Rx x Rz
MatrixRows Matrix_FromAnglesB(const int16_t* angles, MatrixRows m);
MatrixRows Matrix_FromAnglesYXZ(const int16_t* angles, MatrixRows m);
MatrixRows Matrix_FromAnglesZYX(const int16_t* angles, MatrixRows m);  // Rz x Ry x Rx
MatrixRows Matrix_FromAnglesDirect(const int16_t* angles, MatrixRows m);

// Products and copies.
void Matrix_Multiply(MatrixRows out, ConstMatrixRows a, ConstMatrixRows b);
void Matrix_MulByRotation(ConstMatrixRows m0, MatrixRows m1);
void Matrix_MulByLight(ConstMatrixRows m0, MatrixRows m1);
// scale: an item's three 4.12 scale factors (x, y, z).
void Matrix_ScaleColumns(const int16_t* scale, MatrixRows m);
void Matrix_Transpose(ConstMatrixRows in, MatrixRows out);
MatrixRows Matrix_TransposeB(ConstMatrixRows in, MatrixRows out);
void Matrix_Copy(ConstMatrixRows in, MatrixRows out);
void Matrix_Identity(MatrixRows m);
void Matrix_Zero(MatrixRows m);
void Matrix_SetTranslation(MatrixRecord* m, const int32_t* t);

// Transforms with translation (out may be a or b).
void Matrix_Compose(CompactTransform* out, const CompactTransform* a, const CompactTransform* b);
void Matrix_ComposeB(CompactTransform* out, const CompactTransform* a, const CompactTransform* b);

// Vectors and primitives.
int32_t* Matrix_ApplyToLongVector(ConstMatrixRows m, const int32_t* v, int32_t* out);
int32_t Vector_Normalize12(int32_t* v);
// prim: a draw-area packet (word 0 link, word 1 code, then x, y, w, h halfwords).
// rect: x, y, width, height.
void Prim_SetDrawArea(void* prim, const int16_t* rect);

// Register helpers.
void GeoCop_InterpolateFrom(const int16_t* v, int16_t factor);
void GeoCop_RotateVector0By(ConstMatrixRows m);
void GeoCop_CrossWithResults(const int16_t* v);
void GeoCop_NormalizeResults();
