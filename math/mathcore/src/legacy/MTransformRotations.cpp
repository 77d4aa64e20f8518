// The rotation builders of the legacy transform.

#include "math/mathcore/legacy/MTransform.h"

#include "math/mathcore/legacy/TrevRotationRoutines.h"

#include <algorithm>
#include <cmath>

namespace
{
// Working vector in double precision; the builders narrow to float only when a matrix element is
// stored. Division does not test for zero, so callers check the length first.
struct Vec
{
    double x, y, z;

    double Length() const { return std::sqrt(x * x + y * y + z * z); }
    Vec Cross(Vec const& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    Vec operator/(double f) const { return {x / f, y / f, z / f}; }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

// The right-handed rotation by the angle (sine s, cosine c) about a unit axis.
void Rodrigues(float (*m)[3], Vec const& a, double s, double c)
{
    // The axis must already have unit length. For axis (0, 0, 1) with s = 1 and c = 0 this gives
    // m[0][1] = -1 and m[1][0] = 1, so x turns onto y.
    const double t = 1.0 - c;
    m[0][0] = static_cast<float>(a.x * a.x * t + c);
    m[0][1] = static_cast<float>(a.x * a.y * t - a.z * s);
    m[0][2] = static_cast<float>(a.x * a.z * t + a.y * s);
    m[1][0] = static_cast<float>(a.x * a.y * t + a.z * s);
    m[1][1] = static_cast<float>(a.y * a.y * t + c);
    m[1][2] = static_cast<float>(a.y * a.z * t - a.x * s);
    m[2][0] = static_cast<float>(a.x * a.z * t - a.y * s);
    m[2][1] = static_cast<float>(a.y * a.z * t + a.x * s);
    m[2][2] = static_cast<float>(a.z * a.z * t + c);
}

// Gives the inverse of a rotation, whose matrix is orthogonal. out and in must be different
// arrays, or elements would be read after being overwritten.
void Transpose(float (*out)[3], const float (*in)[3])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r][c] = in[c][r];
}
} // namespace

// Replaces the rotation with Rx(a) * Ry(b) * Rz(c), angles in degrees. Each free ROTEER_ENKEL call
// multiplies from the left, so z goes first; the inverse takes the negated angles in the opposite
// order, giving Rz(-c) * Ry(-b) * Rx(-a).
void MTransform::ROTATION(float a, float b, float c, float cx, float cy, float cz)
{
    _SetIdentity();
    ::ROTEER_ENKEL(m_matrix, 2, c);
    ::ROTEER_ENKEL(m_matrix, 1, b);
    ::ROTEER_ENKEL(m_matrix, 0, a);
    ::ROTEER_ENKEL(m_inverse, 0, -a);
    ::ROTEER_ENKEL(m_inverse, 1, -b);
    ::ROTEER_ENKEL(m_inverse, 2, -c);
    CENTER(cx, cy, cz);
}

// Appends a rotation to the current transform instead of replacing it: matrix becomes R * M,
// inverse becomes inverse * R^T, and the translation is turned by R as well.
void MTransform::ROTATE(float a, float b, float c)
{
    float r[3][3];
    float angles[3] = {a, b, c};
    ANGLES_TO_MATRIX(r, angles);
    float rInverse[3][3];
    Transpose(rInverse, r);
    // The products go to temporaries because MATRIX_MATRIX and MATRIX_VECTOR still read their
    // inputs while writing the output.
    float m[3][3], inv[3][3], t[3];
    MATRIX_MATRIX(m, r, m_matrix);
    MATRIX_MATRIX(inv, m_inverse, rInverse);
    MATRIX_VECTOR(t, r, m_translation);
    std::copy(&m[0][0], &m[0][0] + 9, &m_matrix[0][0]);
    std::copy(&inv[0][0], &inv[0][0] + 9, &m_inverse[0][0]);
    std::copy(t, t + 3, m_translation);
    m_changed = true;
}

// Single-axis form of ROTATE, in degrees. An axis outside 0..2 leaves the transform and m_changed
// untouched.
void MTransform::ROTEER_ENKEL(long axis, float angle)
{
    if (axis < 0 || axis > 2)
        return;
    // Must start as the identity, since the free function turns the rows of whatever matrix it is
    // given.
    float r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    ::ROTEER_ENKEL(r, axis, angle);
    float rInverse[3][3];
    Transpose(rInverse, r);
    float m[3][3], inv[3][3], t[3];
    MATRIX_MATRIX(m, r, m_matrix);
    MATRIX_MATRIX(inv, m_inverse, rInverse);
    MATRIX_VECTOR(t, r, m_translation);
    std::copy(&m[0][0], &m[0][0] + 9, &m_matrix[0][0]);
    std::copy(&inv[0][0], &inv[0][0] + 9, &m_inverse[0][0]);
    std::copy(t, t + 3, m_translation);
    m_changed = true;
}

// Builds a unit vector perpendicular to a non-zero input by swapping two components and negating
// one, which makes the dot product cancel. For example (0, 0, 1) gives (0, 1, 0).
void MTransform::GetNormalToVector(double& nx, double& ny, double& nz, double x, double y, double z) const
{
    const double yz = y * y + z * z;
    // Close to the x axis, y and z are too small to divide by reliably, so the other branch uses x
    // and y: (1, 0, 0) gives (0, -1, 0).
    if (yz > 1.1920928955078125e-7)
    {
        const double l = std::sqrt(yz);
        nx = 0.0;
        ny = z / l;
        nz = -y / l;
    }
    else
    {
        const double l = std::sqrt(x * x + y * y);
        nx = y / l;
        ny = -x / l;
        nz = 0.0;
    }
}

// Builds the smallest rotation that takes the direction of u to that of v; their lengths do not
// matter. If either vector is zero, the transform stays as it was.
void MTransform::ROTATION_IN_PLANE(double ux, double uy, double uz, double vx, double vy, double vz, float cx,
                                   float cy, float cz)
{
    Vec u{ux, uy, uz};
    Vec v{vx, vy, vz};
    const double lu = u.Length();
    const double lv = v.Length();
    if (lu == 0.0 || lv == 0.0)
        return;
    u = u / lu;
    v = v / lv;
    Vec n = u.Cross(v);
    const double ln = n.Length();
    // ln is the sine of the angle between u and v. When they are nearly parallel or opposite the
    // cross product has no usable direction, so a perpendicular of u serves as the axis; for v =
    // -u that yields a half turn about n.
    if (ln * ln < 2.220446049250313e-15)
        GetNormalToVector(n.x, n.y, n.z, u.x, u.y, u.z);
    else
        n = n / ln;
    const Vec vn = v.Cross(n);
    const Vec un = u.Cross(n);
    // Sum of three outer products that send u to v, n to itself and u x n to v x n. With u equal
    // to v it reduces to the identity.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_matrix[r][c] = static_cast<float>(v[r] * u[c] + n[r] * n[c] + vn[r] * un[c]);
    Transpose(m_inverse, m_matrix);
    CENTER(cx, cy, cz);
}

void MTransform::ROTATION_IN_PLANE(float ux, float uy, float uz, float vx, float vy, float vz, float cx,
                                   float cy, float cz)
{
    // The casts select the double overload; with plain float arguments this function would call
    // itself.
    ROTATION_IN_PLANE(static_cast<double>(ux), static_cast<double>(uy), static_cast<double>(uz),
                      static_cast<double>(vx), static_cast<double>(vy), static_cast<double>(vz), cx, cy, cz);
}

void MTransform::ROTATION(const float* from, const float* to)
{
    ROTATION_IN_PLANE(from[0], from[1], from[2], to[0], to[1], to[2], 0.0f, 0.0f, 0.0f);
}

// Like ROTATION_IN_PLANE, but the caller's normal decides the axis when u and v are parallel or
// opposite. In other cases the normal is ignored.
void MTransform::ROTATION_IN_PLANE_WITH_NORMAL(double ux, double uy, double uz, double vx, double vy,
                                               double vz, double nx, double ny, double nz, float cx, float cy,
                                               float cz)
{
    Vec u{ux, uy, uz};
    Vec v{vx, vy, vz};
    const double lu = u.Length();
    const double lv = v.Length();
    if (lu == 0.0 || lv == 0.0)
        return;
    u = u / lu;
    v = v / lv;
    // Rounding can push the dot product of two unit vectors just past 1, which would make the
    // square root below NaN. s is never negative, so the turning direction comes from the axis
    // alone.
    const double c = std::clamp(u.x * v.x + u.y * v.y + u.z * v.z, -1.0, 1.0);
    const double s = std::sqrt(1.0 - c * c);
    Vec axis = u.Cross(v);
    if (axis.Length() == 0.0)
        axis = {nx, ny, nz};
    const double la = axis.Length();
    if (la != 0.0)
        axis = axis / la;
    Rodrigues(m_matrix, axis, s, c);
    Transpose(m_inverse, m_matrix);
    CENTER(cx, cy, cz);
}

void MTransform::ROTATION_IN_PLANE_WITH_NORMAL(float ux, float uy, float uz, float vx, float vy, float vz,
                                               float nx, float ny, float nz, float cx, float cy, float cz)
{
    ROTATION_IN_PLANE_WITH_NORMAL(static_cast<double>(ux), static_cast<double>(uy), static_cast<double>(uz),
                                  static_cast<double>(vx), static_cast<double>(vy), static_cast<double>(vz),
                                  static_cast<double>(nx), static_cast<double>(ny), static_cast<double>(nz),
                                  cx, cy, cz);
}

// The angle is in radians here, unlike the degrees of ROTATION and ROTATE. The axis may have any
// non-zero length; a zero axis changes nothing.
void MTransform::ROTATION_AROUND_AXIS(double ax, double ay, double az, double angle, float cx, float cy,
                                      float cz)
{
    Vec axis{ax, ay, az};
    const double la = axis.Length();
    if (la == 0.0)
        return;
    Rodrigues(m_matrix, axis / la, std::sin(angle), std::cos(angle));
    Transpose(m_inverse, m_matrix);
    CENTER(cx, cy, cz);
}

// Turns the direction from o to p onto +z about the origin, then applies the translation by o. If
// both points coincide the rotation step returns early, but TRANSLATE still runs.
void MTransform::MakeNewZAxis(const float& ox, const float& oy, const float& oz, const float& px,
                              const float& py, const float& pz)
{
    ROTATION_IN_PLANE(static_cast<double>(px - ox), static_cast<double>(py - oy),
                      static_cast<double>(pz - oz), 0.0, 0.0, 1.0, 0.0f, 0.0f, 0.0f);
    TRANSLATE(ox, oy, oz);
}
