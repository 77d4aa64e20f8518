#pragma once

// Helpers on 4 x 4 placement matrices kept as 16 row-major doubles: rows 0 to 2 hold the factors of x,
// y, z and the translation in their fourth entry (elements 3, 7, 11); row 3 is 0, 0, 0, 1. A millimetre
// matrix has its translations in millimetres, a part matrix in internal units.
namespace AU
{
// out = a x b (full 4 x 4 product); out may be a or b.
void Multiply(double* out, double const* a, double const* b);
// out = in with the translations converted from millimetres to internal units, rounded to whole units
// (halves away from zero) as 32-bit integers.
void ConvertFromMmToPart(double* out, double const* in);
// The same in place.
void ConvertFromMmToPart(double* matrix);
// In place: translations truncated toward zero to whole internal units and converted to millimetres.
void ConvertFromPartToMm(double* matrix);
// Copies the 16 values.
void CopyConstTransformation(double* out, double const* in);
// The inverse placement (rotation/scale part inverted, translation moved back); a null input counts as
// the identity. A singular matrix gives the identity.
void InvertTransformation(double* out, double const* in);
// The transposed matrix; out may be in.
void GetTranspose(double* out, double const* in);
// True when elements 0, 5, 10, 15 are exactly 1 and all others exactly 0.
bool IsUnityTransformation(double const* matrix);
// Writes the identity.
void MakeUnityTransformation(double* matrix);
} // namespace AU
