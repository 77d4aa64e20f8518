#pragma once

#include "math/mathcore/MMScaledLength.h"

#include <cmath>

// Three coordinates x, y, z stored in this order with no other state, so that &x can be handed to any
// routine taking an array of three values. Carries the operations that also hold for integer coordinates;
// with T = long it is the mesh point in internal units. Arithmetic is exact coordinate-wise arithmetic
// of T, with no tolerance anywhere.
template <typename T> class MMPoint3dIntegerTypes
{
public:
    T x{};
    T y{};
    T z{};

    // The origin (0, 0, 0).
    constexpr MMPoint3dIntegerTypes() = default;
    // The point (x, y, z).
    constexpr MMPoint3dIntegerTypes(T px, T py, T pz) : x(px), y(py), z(pz) {}
    // The point read from an array of three values (the caller guarantees three readable values).
    explicit constexpr MMPoint3dIntegerTypes(T const* values) : x(values[0]), y(values[1]), z(values[2]) {}

    // Sets all three coordinates.
    constexpr void Set(T px, T py, T pz)
    {
        x = px;
        y = py;
        z = pz;
    }

    // Pointer to the three coordinates x, y, z in a row.
    T* Data() { return &x; }
    T const* Data() const { return &x; }
    // Coordinate i (0 x, 1 y, 2 z); i outside 0..2 is the caller's error.
    T& operator[](int i) { return (&x)[i]; }
    T const& operator[](int i) const { return (&x)[i]; }

    // Dot product in T (may overflow for huge integer coordinates).
    constexpr T Dot(MMPoint3dIntegerTypes const& o) const { return x * o.x + y * o.y + z * o.z; }
    // Cross product this x o.
    constexpr MMPoint3dIntegerTypes Cross(MMPoint3dIntegerTypes const& o) const
    {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    // Sum of the squared coordinates, computed in T.
    constexpr T LengthSquared() const { return x * x + y * y + z * z; }
    // Length computed in double by the overflow-safe scaled formula.
    double LengthPrecise() const
    {
        return MMScaledLength(static_cast<double>(x), static_cast<double>(y), static_cast<double>(z));
    }

    constexpr MMPoint3dIntegerTypes& operator+=(MMPoint3dIntegerTypes const& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr MMPoint3dIntegerTypes& operator-=(MMPoint3dIntegerTypes const& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr MMPoint3dIntegerTypes& operator*=(T f)
    {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
    constexpr MMPoint3dIntegerTypes operator+(MMPoint3dIntegerTypes const& o) const
    {
        return {x + o.x, y + o.y, z + o.z};
    }
    constexpr MMPoint3dIntegerTypes operator-(MMPoint3dIntegerTypes const& o) const
    {
        return {x - o.x, y - o.y, z - o.z};
    }
    constexpr MMPoint3dIntegerTypes operator-() const { return {-x, -y, -z}; }
    constexpr MMPoint3dIntegerTypes operator*(T f) const { return {x * f, y * f, z * f}; }

    // Exact comparison of all three coordinates.
    constexpr bool operator==(MMPoint3dIntegerTypes const& o) const = default;
    // Lexicographic order x, then y, then z (for sorting and ordered containers).
    constexpr bool operator<(MMPoint3dIntegerTypes const& o) const
    {
        if (x != o.x)
            return x < o.x;
        if (y != o.y)
            return y < o.y;
        return z < o.z;
    }
};

// The floating-point point and vector (T = double or float): adds division, plain and scaled lengths,
// normalisation, the stable angle between vectors and the distance to a segment.
template <typename T> class MMPoint3d : public MMPoint3dIntegerTypes<T>
{
    using Base = MMPoint3dIntegerTypes<T>;

public:
    using Base::x;
    using Base::y;
    using Base::z;

    // The origin (0, 0, 0).
    constexpr MMPoint3d() = default;
    // The point (x, y, z).
    constexpr MMPoint3d(T px, T py, T pz) : Base(px, py, pz) {}
    // The point read from an array of three values.
    explicit constexpr MMPoint3d(T const* values) : Base(values) {}
    // Conversion from the integer-capable base of the same coordinate type.
    constexpr MMPoint3d(Base const& b) : Base(b) {}
    // Explicit conversion between coordinate types (widening or narrowing each coordinate).
    template <typename U>
    explicit constexpr MMPoint3d(MMPoint3dIntegerTypes<U> const& o)
        : Base(static_cast<T>(o.x), static_cast<T>(o.y), static_cast<T>(o.z))
    {
    }

    // Cross product this x o.
    constexpr MMPoint3d Cross(MMPoint3d const& o) const { return Base::Cross(o); }
    // Plain length sqrt(x^2 + y^2 + z^2) in T.
    T Length() const { return std::sqrt(x * x + y * y + z * z); }

    // Divides the vector by its scaled length and returns true when that length is greater than 0;
    // returns false and leaves the vector unchanged for a zero vector or a NaN length. For float the
    // length is computed in double from the float coordinates and rounded to float.
    bool Normalise()
    {
        const T length = static_cast<T>(Base::LengthPrecise());
        if (!(length > T(0)))
            return false;
        x /= length;
        y /= length;
        z /= length;
        return true;
    }

    // Angle between this vector and o in radians, in [0, pi]: with La, Lb the scaled lengths,
    // a = this * Lb and b = o * La, the angle is 2 atan(|a - b| / |a + b|), accurate also for nearly
    // parallel and nearly opposite vectors. A zero vector on either side gives NaN.
    T Angle(MMPoint3d const& o) const
    {
        const double la = Base::LengthPrecise();
        const double lb = o.LengthPrecise();
        const MMPoint3d<double> a(x * lb, y * lb, z * lb);
        const MMPoint3d<double> b(o.x * la, o.y * la, o.z * la);
        const double num = (a - b).LengthPrecise();
        const double den = (a + b).LengthPrecise();
        return static_cast<T>(2.0 * std::atan(num / den));
    }

    // Distance from this point to the segment a-b. atEnd is set when the nearest point is an end of the
    // segment (the foot of the perpendicular falls outside it). A perpendicular distance whose square is
    // below 2^-26 is returned as 0.
    T DistanceToLineSegment(MMPoint3d const& a, MMPoint3d const& b, bool& atEnd) const
    {
        MMPoint3d u = b - a;
        const T segmentLength = u.Length();
        u.Normalise();
        const MMPoint3d pa = *this - a;
        const T s = pa.Dot(u);
        if (s < T(0))
        {
            atEnd = true;
            return pa.Length();
        }
        if (segmentLength < s)
        {
            atEnd = true;
            return (*this - b).Length();
        }
        atEnd = false;
        const T h2 = pa.Dot(pa) - s * s;
        if (h2 < T(1.4901161193847656e-8))
            return T(0);
        return std::sqrt(h2);
    }

    constexpr MMPoint3d& operator+=(MMPoint3d const& o)
    {
        Base::operator+=(o);
        return *this;
    }
    constexpr MMPoint3d& operator-=(MMPoint3d const& o)
    {
        Base::operator-=(o);
        return *this;
    }
    constexpr MMPoint3d& operator*=(T f)
    {
        Base::operator*=(f);
        return *this;
    }
    constexpr MMPoint3d& operator/=(T f)
    {
        x /= f;
        y /= f;
        z /= f;
        return *this;
    }
    constexpr MMPoint3d operator+(MMPoint3d const& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr MMPoint3d operator-(MMPoint3d const& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr MMPoint3d operator-() const { return {-x, -y, -z}; }
    constexpr MMPoint3d operator*(T f) const { return {x * f, y * f, z * f}; }
    constexpr MMPoint3d operator/(T f) const { return {x / f, y / f, z / f}; }
};

// Scaling with the number on the left.
template <typename T> constexpr MMPoint3d<T> operator*(T f, MMPoint3d<T> const& p)
{
    return p * f;
}
template <typename T> constexpr MMPoint3dIntegerTypes<T> operator*(T f, MMPoint3dIntegerTypes<T> const& p)
{
    return p * f;
}
