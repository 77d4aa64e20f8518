#pragma once

#include <cmath>

// Two coordinates x, y stored in this order, used with double, float and long. Exact coordinate-wise
// arithmetic of T without tolerance.
template <typename T> class MMPoint2d
{
public:
    T x{};
    T y{};

    // The origin (0, 0).
    constexpr MMPoint2d() = default;
    // The point (x, y).
    constexpr MMPoint2d(T px, T py) : x(px), y(py) {}
    // Explicit conversion between coordinate types.
    template <typename U>
    explicit constexpr MMPoint2d(MMPoint2d<U> const& o) : x(static_cast<T>(o.x)), y(static_cast<T>(o.y))
    {
    }

    // Sets both coordinates.
    constexpr void Set(T px, T py)
    {
        x = px;
        y = py;
    }
    // Pointer to the two coordinates in a row.
    T* Data() { return &x; }
    T const* Data() const { return &x; }
    // Coordinate i (0 x, 1 y); other indices are the caller's error.
    T& operator[](int i) { return (&x)[i]; }
    T const& operator[](int i) const { return (&x)[i]; }

    // Dot product.
    constexpr T Dot(MMPoint2d const& o) const { return x * o.x + y * o.y; }
    // The z component of the cross product of (x, y, 0) and (o.x, o.y, 0).
    constexpr T Cross(MMPoint2d const& o) const { return x * o.y - y * o.x; }
    // Sum of the squared coordinates in T.
    constexpr T LengthSquared() const { return x * x + y * y; }
    // Length in double, scaled by the larger magnitude so that nothing overflows.
    double LengthPrecise() const
    {
        const double ax = std::fabs(static_cast<double>(x));
        const double ay = std::fabs(static_cast<double>(y));
        const double m = ax >= ay ? ax : ay;
        if (m == 0.0)
            return 0.0;
        const double r = (ax >= ay ? ay : ax) / m;
        return m * std::sqrt(r * r + 1.0);
    }
    // Divides the vector by its scaled length; false, vector unchanged, when that length is not > 0.
    bool Normalise()
    {
        const T length = static_cast<T>(LengthPrecise());
        if (!(length > T(0)))
            return false;
        x /= length;
        y /= length;
        return true;
    }

    constexpr MMPoint2d& operator+=(MMPoint2d const& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr MMPoint2d& operator-=(MMPoint2d const& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr MMPoint2d& operator*=(T f)
    {
        x *= f;
        y *= f;
        return *this;
    }
    constexpr MMPoint2d operator+(MMPoint2d const& o) const { return {x + o.x, y + o.y}; }
    constexpr MMPoint2d operator-(MMPoint2d const& o) const { return {x - o.x, y - o.y}; }
    constexpr MMPoint2d operator-() const { return {-x, -y}; }
    constexpr MMPoint2d operator*(T f) const { return {x * f, y * f}; }
    constexpr MMPoint2d operator/(T f) const { return {x / f, y / f}; }

    // Exact comparison.
    constexpr bool operator==(MMPoint2d const& o) const = default;
    // Lexicographic order x, then y.
    constexpr bool operator<(MMPoint2d const& o) const { return x != o.x ? x < o.x : y < o.y; }
};
