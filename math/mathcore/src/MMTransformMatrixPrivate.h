#pragma once

// Small helpers on 4x4 row-major arrays shared by the matrix sources.
namespace MMTransformMatrixPrivate
{

// Ten times the double epsilon: the tolerance of the translation and orthonormal classes.
inline constexpr double kClassTolerance = 2.220446049250313e-15;
// The double epsilon: the tolerance of the orthogonal class.
inline constexpr double kEpsilon = 2.220446049250313e-16;

inline void SetIdentity(double* m)
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

// Row 3 = (0, 0, 0, 1).
inline void SetAffineRow(double* m)
{
    m[12] = 0.0;
    m[13] = 0.0;
    m[14] = 0.0;
    m[15] = 1.0;
}

// out = a b (out must not alias a or b).
inline void Multiply4x4(double* out, double const* a, double const* b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[4 * r + c] = a[4 * r] * b[c] + a[4 * r + 1] * b[4 + c] + a[4 * r + 2] * b[8 + c] +
                             a[4 * r + 3] * b[12 + c];
}

// Row r of m times (x, y, z), plus the translation unless direction.
inline double RowTimes(double const* m, int r, double x, double y, double z, bool direction)
{
    double v = m[4 * r] * x + m[4 * r + 1] * y + m[4 * r + 2] * z;
    if (!direction)
        v += m[4 * r + 3];
    return v;
}

} // namespace MMTransformMatrixPrivate
