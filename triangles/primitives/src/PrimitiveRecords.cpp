#include "triangles/primitives/PrimitiveRecords.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace TrevSDK::Triangles::Primitives
{
namespace
{
constexpr double kPi = std::numbers::pi;

// The tolerance rules shared by the edge counts: above the radius a tenth of it; 0, negative or not a
// number one internal unit.
double EffectiveTolerance(double radius, double tolerance)
{
    if (tolerance > radius)
        tolerance = radius / 10.0;
    if (!(tolerance > 0.0))
        tolerance = 1.0;
    return tolerance;
}

// Half the angle that one polygon edge spans at the tolerance: arccos((r - t)/r), r positive.
double HalfEdgeAngle(double radius, double tolerance)
{
    double const c = (radius - EffectiveTolerance(radius, tolerance)) / radius;
    // A tolerance of one unit on a radius below one unit would leave the arccos's range.
    return std::acos(c < -1.0 ? -1.0 : c);
}

bool PositiveFinite(double v)
{
    return v > 0.0 && std::isfinite(v);
}
} // namespace

std::uint64_t ToCount(double value)
{
    if (!(value >= 1.0))
        return 0;
    if (value >= 18446744073709551615.0)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

std::uint64_t CeilToCount(double value)
{
    return ToCount(std::ceil(value));
}

CStlPrimitiveRegularPolygon::CStlPrimitiveRegularPolygon(MMPoint3d<double> const& center, double radius,
                                                         std::uint64_t numEdges, double& edgeLength)
    : CStlPrimitivePosition(center), Radius(radius), NumEdges(numEdges)
{
    if (radius == 0.0)
    {
        NumEdges = 0;
        return;
    }
    if (edgeLength > 0.0)
        AdjustForEdgeLength(edgeLength);
}

void CStlPrimitiveRegularPolygon::CreateFromRadiusAndTolerance(MMPoint3d<double> const& center, double radius,
                                                               double tolerance, double& edgeLength)
{
    Center = center;
    Radius = radius;
    if (PositiveFinite(radius))
    {
        double const half = std::trunc(kPi / (2.0 * HalfEdgeAngle(radius, tolerance)) + 0.5);
        // half is at least 1 since the half edge angle is at most pi/2; it is capped so that the odd
        // count below stays in range.
        std::uint64_t const h = ToCount(half > 4.0e18 ? 4.0e18 : half);
        NumEdges = h < 2 ? 3 : 2 * h - 1;
    }
    else
        NumEdges = 0;
    if (edgeLength > 0.0)
        AdjustForEdgeLength(edgeLength);
}

void CStlPrimitiveRegularPolygon::AdjustForEdgeLength(double& edgeLength)
{
    if (!PositiveFinite(edgeLength))
        return;
    NumRadialSegments = CeilToCount(Radius / edgeLength);
    if (NumEdges > 0)
        NumEdgeSegments =
            CeilToCount(std::sin(kPi / static_cast<double>(NumEdges)) * 2.0 * Radius / edgeLength);
}

CStlPrimitiveCylinder::CStlPrimitiveCylinder(MMPoint3d<double> const& center, double radius, double height,
                                             double tolerance, double& edgeLength)
    : CStlPrimitiveConeLike(edgeLength > 0.0 ? CeilToCount(height / edgeLength) : 1)
{
    TopFace.CreateFromRadiusAndTolerance(MMPoint3d<double>(center.x, center.y, center.z + height / 2.0),
                                         radius, tolerance, edgeLength);
    BottomFace.CreateFromRadiusAndTolerance(MMPoint3d<double>(center.x, center.y, center.z - height / 2.0),
                                            radius, tolerance, edgeLength);
}

std::uint64_t NumEdgesForAngle(double angle, double radius, double tolerance)
{
    if (!PositiveFinite(radius))
        return 1;
    if (!std::isfinite(angle))
        return 0;
    return ToCount(std::trunc(std::fabs(angle) / (2.0 * HalfEdgeAngle(radius, tolerance)) + 0.5));
}

double ToleranceByCircleEdgeLength(double& radius, double& edgeLength)
{
    double s = 0.5 * edgeLength / radius;
    if (s < 0.0 || s > 1.0 || std::isnan(s))
        s = 1.0;
    // An edge length of 0 asks for edges without length: arcsin(0) makes their number unbounded and
    // their sagitta 0.
    if (s == 0.0)
        return 0.0;
    double const n = std::ceil(kPi / std::asin(s)) + 2.0;
    return radius * (1.0 - std::cos(kPi / n));
}

} // namespace TrevSDK::Triangles::Primitives
