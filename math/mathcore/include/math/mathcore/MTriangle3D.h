#pragma once

#include "math/mathcore/MMPoint3d.h"

// A triangle of three points in the triangle's order, stored as the three points one after another (for
// MMPoint3dIntegerTypes<long>: nine consecutive 64-bit coordinates, point 0 x, y, z, then points 1 and 2).
template <typename Point> class MTriangle3D
{
public:
    Point p[3];

    constexpr MTriangle3D() = default;
    constexpr MTriangle3D(Point const& a, Point const& b, Point const& c) : p{a, b, c} {}

    // Corner i (0, 1 or 2; other values are the caller's error).
    Point& operator[](int i) { return p[i]; }
    Point const& operator[](int i) const { return p[i]; }
};
