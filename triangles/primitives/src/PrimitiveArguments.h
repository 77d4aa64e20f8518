#pragma once

#include "math/mathcore/MMPoint3d.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

// The checks the public Create functions make before they build anything: every argument finite, no
// negative size, and every count within the caps below, so that no request runs out of memory or time.
namespace TrevSDK::Triangles::Primitives::Detail
{

// Largest number of points of one ring (edges times edge segments).
constexpr std::uint64_t kMaxRingPoints = 1u << 20;
// Largest number of bands along a side, across a cap or a wall, or of rings of a sphere or a sweep.
constexpr std::uint64_t kMaxBands = 1u << 20;
// Largest number of triangles of one solid.
constexpr double kMaxTriangles = 16777216.0; // 2^24
// Largest magnitude of a coordinate or length in internal units (1e11 mm at 10000 units per mm), far
// inside the 64-bit coordinates of the mesh.
constexpr double kMaxUnits = 1.0e15;

// Internal units per millimetre of the process.
double UnitsPerMm();

// Whether every value is finite and, once converted to internal units, within kMaxUnits.
inline bool AllUsable(std::initializer_list<double> millimetres, double k)
{
    for (double v : millimetres)
        if (!std::isfinite(v) || std::fabs(v * k) > kMaxUnits)
            return false;
    return true;
}
inline bool AllUsable(MMPoint3d<double> const& p, double k)
{
    return AllUsable({p.x, p.y, p.z}, k);
}
// Whether no value is negative.
inline bool NoneNegative(std::initializer_list<double> values)
{
    for (double v : values)
        if (v < 0.0)
            return false;
    return true;
}
// Whether each count is within its cap and the triangle estimate within kMaxTriangles.
inline bool CountsFit(std::uint64_t ringPoints, std::uint64_t bands, double triangles)
{
    return ringPoints <= kMaxRingPoints && bands <= kMaxBands && triangles <= kMaxTriangles;
}

} // namespace TrevSDK::Triangles::Primitives::Detail
