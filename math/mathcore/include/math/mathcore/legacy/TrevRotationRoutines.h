#pragma once

// Single-precision rotation routines of the legacy transform. Angles are in degrees unless stated.
// Axis numbers: 0 = x, 1 = y, 2 = z; a rotation about axis k by an angle turns component (k + 1) mod 3
// towards component (k + 2) mod 3 (right-handed). The matrix of an angle triple (a, b, c) is
// Rx(a) Ry(b) Rz(c). Matrices are three rows of three floats, row-major, applied to column vectors.
// Degrees become radians as angle * 3.14159265359 / 180 in double, rounded to float before sine and
// cosine. An axis outside 0..2 leaves every output unchanged (and an angle result is 0). All routines
// are stateless and safe on distinct data from any thread.

// Rotates v (three floats) in place about the axis.
void ROTEER_ENKEL(float* v, long axis, float angle);
// Rotates v in place about the line through centre (three floats) parallel to the axis.
void ROTEER_ENKEL(float* v, long axis, float angle, float* centre);
// Rotates every column of m in place: m <- R_axis(angle) m.
void ROTEER_ENKEL(float (*m)[3], long axis, float angle);

// (x, y, z) <- Rx(a) Ry(b) Rz(c) (x, y, z).
void ROTEER_3D(float& x, float& y, float& z, float a, float b, float c);
// The same on 16-bit coordinates: each result is rounded half away from zero and its low 16 bits are
// stored (callers keep coordinates within range).
void ROTEER_3D(short& x, short& y, short& z, float a, float b, float c);
// The same on 64-bit coordinates, each result rounded with lround.
void ROTEER_3D(long& x, long& y, long& z, float a, float b, float c);

// m <- Rx(angles[0]) Ry(angles[1]) Rz(angles[2]).
void ANGLES_TO_MATRIX(float (*m)[3], float* angles);
// m <- R_axis(angle), the angle converted by the single-precision factor 0.017453292.
void FILL_TRANSFORM(float (*m)[3], long axis, float angle);
// out = m v; out must not overlap v.
void MATRIX_VECTOR(float* out, const float (*m)[3], const float* v);
// out = a b; out must overlap neither a nor b.
void MATRIX_MATRIX(float (*out)[3], const float (*a)[3], const float (*b)[3]);

// The angle about `axis` that brings column `column` of m into the plane of the two axes with a
// non-negative `column` component, in (-90, 270]; 0 when an argument is outside 0..2 or column = axis.
float GET_ALIGN_ROTATION(float (*m)[3], long axis, long column);
// The same rule on a single vector (three floats) and its component `component`.
float GET_ALIGN_ROTATION(float* v, long axis, long component);

// The angle triple of the rotation m (not normalised: each angle in [-270, 90)); m is destroyed (left
// close to the identity).
void ORIENTATIE(float (*m)[3], float& a, float& b, float& c);
// angles <- the triple whose matrix maps the unit vector of axis k onto the direction of v.
void GET_ALIGN_ROTATIONS(float* angles, const float* v, unsigned long k);
// angles <- the triple whose matrix maps the direction of v onto axis k.
void GET_ALIGN_ROTATIONS(float* angles, unsigned long k, const float* v);
// Replaces the triple by a triple of the inverse rotation.
void ROTEER_INVERSE(float& a, float& b, float& c);
// Turns the orientation (a, b, c) by `angle` about its own axis `axis`: the new matrix is
// M R_axis(angle). Every call decomposes anew; nothing is kept between calls.
void ROTEER_BEELDAS(float& a, float& b, float& c, long axis, float angle);
