#pragma once

#include "math/mathcore/MMPoint3d.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Axis-aligned box of six values stored in the order minimum x, maximum x, minimum y, maximum y,
// minimum z, maximum z, with the box-triangle overlap test that the triangle trees and the surface
// analysis share. A new box is empty: every minimum at the largest value of T and every maximum at
// its negation.
template <typename T> class M3DBoundingBox
{
public:
    // The six values in the order x min, x max, y min, y max, z min, z max.
    T m_values[6];

    // The empty box.
    constexpr M3DBoundingBox()
        : m_values{std::numeric_limits<T>::max(), -std::numeric_limits<T>::max(),
                   std::numeric_limits<T>::max(), -std::numeric_limits<T>::max(),
                   std::numeric_limits<T>::max(), -std::numeric_limits<T>::max()}
    {
    }
    // The box with the given limits, taken unchanged (not sorted).
    constexpr M3DBoundingBox(T xMin, T xMax, T yMin, T yMax, T zMin, T zMax)
        : m_values{xMin, xMax, yMin, yMax, zMin, zMax}
    {
    }

    // Value i of the six (0 x min, 1 x max, 2 y min, 3 y max, 4 z min, 5 z max); other indices are the
    // caller's error.
    constexpr T& operator[](int i) { return m_values[i]; }
    constexpr T const& operator[](int i) const { return m_values[i]; }

    // Pointer to the six values in their stored order.
    T* Data() { return m_values; }
    T const* Data() const { return m_values; }

    // Whether the closed box and the closed triangle of the three corners share a point (separating
    // axes: the nine edge-axis products, the box axes and the triangle's plane; touching counts). False
    // for a box with a maximum below its minimum. Defined for double boxes.
    bool DoesIntersectTriangle(MMPoint3d<double> const* corners) const;
    // Step of the test above: the triangle's own box against the box (corners relative to the box
    // centre, h the half extents). True when they are apart.
    static bool _TestBoundingBoxes(MMPoint3d<double> const* v, double const* h);
};

template <> inline bool M3DBoundingBox<double>::_TestBoundingBoxes(MMPoint3d<double> const* v, double const* h)
{
    for (int a = 0; a < 3; ++a)
        if (std::min({v[0][a], v[1][a], v[2][a]}) > h[a])
            return true;
    for (int a = 0; a < 3; ++a)
        if (std::max({v[0][a], v[1][a], v[2][a]}) < -h[a])
            return true;
    return false;
}

template <> inline bool M3DBoundingBox<double>::DoesIntersectTriangle(MMPoint3d<double> const* corners) const
{
    M3DBoundingBox<double> const& box = *this;
    for (int a = 0; a < 3; ++a)
        if (!(box[2 * a + 1] >= box[2 * a]))
            return false;
    MMPoint3d<double> const c((box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2);
    double const h[3] = {(box[1] - box[0]) / 2, (box[3] - box[2]) / 2, (box[5] - box[4]) / 2};
    MMPoint3d<double> const v[3] = {corners[0] - c, corners[1] - c, corners[2] - c};
    MMPoint3d<double> const f[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
    for (int axis = 0; axis < 3; ++axis)
    {
        MMPoint3d<double> e(0, 0, 0);
        e[axis] = 1.0;
        for (auto const& edge : f)
        {
            MMPoint3d<double> const a = e.Cross(edge);
            double const p0 = a.Dot(v[0]), p1 = a.Dot(v[1]), p2 = a.Dot(v[2]);
            double const r = std::fabs(a.x) * h[0] + std::fabs(a.y) * h[1] + std::fabs(a.z) * h[2];
            if ((p0 > r && p1 > r && p2 > r) || (p0 < -r && p1 < -r && p2 < -r))
                return false;
        }
    }
    if (_TestBoundingBoxes(v, h))
        return false;
    MMPoint3d<double> const n = f[0].Cross(f[1]);
    double const d = -n.Dot(v[0]);
    MMPoint3d<double> nearest, farthest;
    for (int a = 0; a < 3; ++a)
    {
        nearest[a] = n[a] > 0 ? -h[a] : h[a];
        farthest[a] = -nearest[a];
    }
    if (n.Dot(nearest) + d > 0)
        return false;
    return n.Dot(farthest) + d >= 0;
}

