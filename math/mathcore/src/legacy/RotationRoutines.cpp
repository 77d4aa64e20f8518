/*
 * Rotates vectors and 3x3 float matrices by angles in degrees, and recovers such angles from them.
 * The basic step turns the two components that follow the axis cyclically, and on a matrix this
 * multiplies from the left. An angle triple therefore stands for Rx(a) * Ry(b) * Rz(c), applied z
 * first. The alignment functions return the angle that brings a vector into line with an axis;
 * applying them one after another reduces a matrix to the identity, and the angles used describe
 * it. An axis outside 0..2 changes nothing or yields 0.
 */
#include "math/mathcore/legacy/TrevRotationRoutines.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr double kPi = 3.14159265359;

bool ValidAxis(long axis)
{
    return axis >= 0 && axis <= 2;
}

// Sine and cosine of an angle in degrees, each step rounded to float as the routines have always done.
void SinCos(float degrees, float& s, float& c)
{
    const float radians = static_cast<float>(static_cast<double>(degrees) * kPi / 180.0);
    s = static_cast<float>(std::sin(static_cast<double>(radians)));
    c = static_cast<float>(std::cos(static_cast<double>(radians)));
}

float ToDegrees(float radians)
{
    return static_cast<float>(static_cast<double>(radians) * 180.0 / kPi);
}

// Both results are computed before either is stored, since the second still needs the old vi. A
// quarter turn takes (1, 0) to (0, 1).
void RotatePair(float& vi, float& vj, float s, float c)
{
    const float a = c * vi - s * vj;
    const float b = s * vi + c * vj;
    vi = a;
    vj = b;
}

void Identity(float (*m)[3])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

// The alignment rule on the two components of the vector that a rotation about `axis` changes.
float AlignAngle(float const v[3], long axis, long column)
{
    // Rotating about an axis leaves that component alone, so aligning with the axis itself has no
    // solution and gives 0.
    if (!ValidAxis(axis) || !ValidAxis(column) || axis == column)
        return 0.0f;
    // Cyclic order keeps the turn right-handed: axis 0 acts on (1, 2), axis 1 on (2, 0) and axis 2
    // on (0, 1).
    const long i = (axis + 1) % 3;
    const long j = (axis + 2) % 3;
    const float vi = v[i];
    const float vj = v[j];
    float theta = 0.0f;
    if (column == j)
    {
        // Zero v_i and keep v_j non-negative.
        if (std::fabs(static_cast<double>(vi)) < 1e-5)
            theta = 0.0f;
        else if (std::fabs(static_cast<double>(vj)) < 1e-5)
            theta = 1.5707964f;
        else
            theta = static_cast<float>(std::atan(static_cast<double>(vi / vj)));
        // The arctangent fixes the angle only up to a half turn. If the kept component would come
        // out negative, pi is added; for v = (0, 1, 0), axis 2 and column 0, 90 degrees becomes
        // 270 in the other branch's version of this test.
        const double t = theta;
        if (static_cast<double>(vi) * std::sin(t) + static_cast<double>(vj) * std::cos(t) < 0.0)
            theta += 3.1415927f;
    }
    else
    {
        // column == i: zero v_j and keep v_i non-negative.
        if (std::fabs(static_cast<double>(vj)) < 1e-5)
            theta = 0.0f;
        else if (std::fabs(static_cast<double>(vi)) < 1e-5)
            theta = 1.5707964f;
        else
            theta = static_cast<float>(std::atan(static_cast<double>(-vj / vi)));
        const double t = theta;
        if (static_cast<double>(vi) * std::cos(t) - static_cast<double>(vj) * std::sin(t) < 0.0)
            theta += 3.1415927f;
    }
    return ToDegrees(theta);
}

// The matrix of an angle triple, built from the identity about z, then y, then x.
void TripleMatrix(float (*m)[3], float a, float b, float c)
{
    Identity(m);
    ROTEER_ENKEL(m, 2, c);
    ROTEER_ENKEL(m, 1, b);
    ROTEER_ENKEL(m, 0, a);
}

// Halves move away from zero: 2.5 becomes 3 and -2.5 becomes -3.
float RoundHalfAway(float v)
{
    return std::trunc(v + (v < 0.0f ? -0.5f : 0.5f));
}
} // namespace

void ROTEER_ENKEL(float* v, long axis, float angle)
{
    if (!ValidAxis(axis))
        return;
    float s, c;
    SinCos(angle, s, c);
    RotatePair(v[(axis + 1) % 3], v[(axis + 2) % 3], s, c);
}

// Rotates about a line parallel to the axis through centre; centre[axis] is not read.
void ROTEER_ENKEL(float* v, long axis, float angle, float* centre)
{
    if (!ValidAxis(axis))
        return;
    const long i = (axis + 1) % 3;
    const long j = (axis + 2) % 3;
    float s, c;
    SinCos(angle, s, c);
    float vi = v[i] - centre[i];
    float vj = v[j] - centre[j];
    RotatePair(vi, vj, s, c);
    v[i] = vi + centre[i];
    v[j] = vj + centre[j];
}

void ROTEER_ENKEL(float (*m)[3], long axis, float angle)
{
    if (!ValidAxis(axis))
        return;
    const long i = (axis + 1) % 3;
    const long j = (axis + 2) % 3;
    float s, c;
    SinCos(angle, s, c);
    // Turning rows i and j in each column replaces m by R * m.
    for (int col = 0; col < 3; ++col)
        RotatePair(m[i][col], m[j][col], s, c);
}

// Uses the same order as TripleMatrix, so the result matches multiplying by that matrix up to
// rounding.
void ROTEER_3D(float& x, float& y, float& z, float a, float b, float c)
{
    float v[3] = {x, y, z};
    ROTEER_ENKEL(v, 2, c);
    ROTEER_ENKEL(v, 1, b);
    ROTEER_ENKEL(v, 0, a);
    x = v[0];
    y = v[1];
    z = v[2];
}

void ROTEER_3D(short& x, short& y, short& z, float a, float b, float c)
{
    float fx = x, fy = y, fz = z;
    ROTEER_3D(fx, fy, fz, a, b, c);
    // Going through 64 and then 16 bits makes results outside the range of short wrap: 40000 is
    // stored as -25536.
    const auto store = [](float v) {
        return static_cast<short>(static_cast<std::uint16_t>(static_cast<std::int64_t>(RoundHalfAway(v))));
    };
    x = store(fx);
    y = store(fy);
    z = store(fz);
}

void ROTEER_3D(long& x, long& y, long& z, float a, float b, float c)
{
    // Coordinates pass through float, so integers beyond 2^24 may lose their low digits.
    float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
    ROTEER_3D(fx, fy, fz, a, b, c);
    x = std::lround(fx);
    y = std::lround(fy);
    z = std::lround(fz);
}

void ANGLES_TO_MATRIX(float (*m)[3], float* angles)
{
    TripleMatrix(m, angles[0], angles[1], angles[2]);
}

// Overwrites the whole matrix, unlike ROTEER_ENKEL, which turns the existing one. With an invalid
// axis m is not written.
void FILL_TRANSFORM(float (*m)[3], long axis, float angle)
{
    if (!ValidAxis(axis))
        return;
    const float radians = angle * 0.017453292f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const long i = (axis + 1) % 3;
    const long j = (axis + 2) % 3;
    Identity(m);
    m[i][i] = c;
    m[j][j] = c;
    m[i][j] = -s;
    m[j][i] = s;
}

// out must not overlap v, because later rows still read the components of v. The same holds for
// MATRIX_MATRIX and its two inputs.
void MATRIX_VECTOR(float* out, const float (*m)[3], const float* v)
{
    for (int r = 0; r < 3; ++r)
    {
        float sum = 0.0f;
        for (int k = 0; k < 3; ++k)
            sum += m[r][k] * v[k];
        out[r] = sum;
    }
}

void MATRIX_MATRIX(float (*out)[3], const float (*a)[3], const float (*b)[3])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += a[r][k] * b[k][c];
            out[r][c] = sum;
        }
}

float GET_ALIGN_ROTATION(float (*m)[3], long axis, long column)
{
    // Has to be tested before the column is read; AlignAngle's own check would come too late.
    if (!ValidAxis(column))
        return 0.0f;
    const float v[3] = {m[0][column], m[1][column], m[2][column]};
    return AlignAngle(v, axis, column);
}

float GET_ALIGN_ROTATION(float* v, long axis, long component)
{
    return AlignAngle(v, axis, component);
}

// Splits m into a triple. The first two turns bring column 2 onto z, the third brings column 1
// onto y, so Rz(gamma) * Ry(beta) * Rx(alpha) * m is the identity and the negated angles rebuild
// m. The caller's matrix is used up in the process.
void ORIENTATIE(float (*m)[3], float& a, float& b, float& c)
{
    const float alpha = GET_ALIGN_ROTATION(m, 0, 2);
    ROTEER_ENKEL(m, 0, alpha);
    const float beta = GET_ALIGN_ROTATION(m, 1, 2);
    ROTEER_ENKEL(m, 1, beta);
    const float gamma = GET_ALIGN_ROTATION(m, 2, 1);
    ROTEER_ENKEL(m, 2, gamma);
    a = -alpha;
    b = -beta;
    c = -gamma;
}

// Finds the triple that turns axis k onto the direction of v, with angles[k] zero. The vector is
// aligned with the axis and the angles are negated to undo that. For k = 2 and v = (0, 1, 0) the
// result is (-90, 0, 0).
void GET_ALIGN_ROTATIONS(float* angles, const float* v, unsigned long k)
{
    if (k > 2)
        return;
    const long first = k == 0 ? 1 : 0;
    const long second = k == 2 ? 1 : 2;
    const long axis = static_cast<long>(k);
    angles[k] = 0.0f;
    float w[3] = {v[0], v[1], v[2]};
    const float alpha = AlignAngle(w, first, axis);
    angles[first] = -alpha;
    if (alpha != 0.0f)
        ROTEER_ENKEL(w, first, alpha);
    const float beta = AlignAngle(w, second, axis);
    angles[second] = -beta;
}

// The opposite direction of the overload above: this triple turns v onto axis k, so the angles
// keep their sign. The higher axis goes first to match the z, y, x order of a triple. For k = 2
// and v = (0, 1, 0) the result is (90, 0, 0).
void GET_ALIGN_ROTATIONS(float* angles, unsigned long k, const float* v)
{
    if (k > 2)
        return;
    const long first = k == 0 ? 2 : (k == 1 ? 2 : 1);
    const long second = k == 0 ? 1 : 0;
    const long axis = static_cast<long>(k);
    angles[k] = 0.0f;
    float w[3] = {v[0], v[1], v[2]};
    const float alpha = AlignAngle(w, first, axis);
    angles[first] = alpha;
    if (alpha != 0.0f)
        ROTEER_ENKEL(w, first, alpha);
    angles[second] = AlignAngle(w, second, axis);
}

// Negating the angles alone would not do, since the inverse also reverses the order. Reducing the
// matrix in the order z, y, x yields angles that already form a valid triple.
void ROTEER_INVERSE(float& a, float& b, float& c)
{
    float m[3][3];
    TripleMatrix(m, a, b, c);
    const float gamma = GET_ALIGN_ROTATION(m, 2, 0);
    ROTEER_ENKEL(m, 2, gamma);
    const float beta = GET_ALIGN_ROTATION(m, 1, 0);
    ROTEER_ENKEL(m, 1, beta);
    const float alpha = GET_ALIGN_ROTATION(m, 0, 1);
    a = alpha;
    b = beta;
    c = gamma;
}

// Multiplies the rotation from the right by a turn about the given axis. For z this only adds to
// c, because Rz is the rightmost factor; the sum is not wrapped.
void ROTEER_BEELDAS(float& a, float& b, float& c, long axis, float angle)
{
    if (axis == 2)
    {
        c += angle;
        return;
    }
    if (axis != 0 && axis != 1)
        return;
    const long i = (axis + 1) % 3;
    const long j = (axis + 2) % 3;
    // Decompose M = R_i(h_i) R_j(h_j) R_axis(h_axis).
    float m[3][3];
    TripleMatrix(m, a, b, c);
    const float gi = GET_ALIGN_ROTATION(m, i, axis);
    ROTEER_ENKEL(m, i, gi);
    const float gj = GET_ALIGN_ROTATION(m, j, axis);
    ROTEER_ENKEL(m, j, gj);
    const float gAxis = GET_ALIGN_ROTATION(m, axis, j);
    // The turn about axis is now the rightmost factor, so the extra angle can simply be added
    // before the factors are multiplied together again.
    const float hAxis = -gAxis + angle;
    float turned[3][3];
    Identity(turned);
    ROTEER_ENKEL(turned, axis, hAxis);
    ROTEER_ENKEL(turned, j, -gj);
    ROTEER_ENKEL(turned, i, -gi);
    ORIENTATIE(turned, a, b, c);
}
