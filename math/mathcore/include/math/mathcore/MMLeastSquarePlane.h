#pragma once

#include "math/mathcore/MMPlaneEq.h"
#include "math/mathcore/MMPoint3d.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

// Total-least-squares plane through a cloud of points (the eigenvector of the smallest eigenvalue of
// the scatter matrix), fed point by point through running sums or from a whole sequence. A fit reports
// degenerate input (fewer than three points, or points on a line) through GetIsLine and then leaves the
// plane as it was.
class MMLeastSquarePlane
{
public:
    MMLeastSquarePlane() { Init(); }

    // Clears the sums, the count and the flags (is line becomes true); the plane and the deviations stay.
    void Init();
    // Adds one point to the sums.
    void AddPoint(double x, double y, double z);
    // Fit from the sums about their mean.
    void Calculate();
    // Fit of a plane through the origin from the sums taken as moments about the origin.
    void CalculateThroughOrigin();
    // Whole-sequence fit followed by the residual deviations. With no points the fit reports a line and
    // both deviations are 0.
    void Calculate(std::vector<MMPoint3d<double>> const& points) { Calculate(points.begin(), points.end()); }
    template <typename It> void Calculate(It first, It last);
    // Weighted fit through the weighted mean (each weight enters the moments squared), then the
    // unweighted deviations. A total weight that is not positive reports a line.
    void CalculateWeighted(std::vector<std::pair<MMPoint3d<double>, double>> const& pairs)
    {
        CalculateWeighted(pairs.begin(), pairs.end());
    }
    template <typename It> void CalculateWeighted(It first, It last);

    // The plane, calculated first when the sums changed since the last fit.
    MMPlaneEq<double> GetPlane();
    // Mean of the added points; (0, 0, 0) when there are none.
    MMPoint3d<double> GetAveragePoint() const;
    std::uint64_t GetNumPoints() const { return _count; }
    double GetStandardDeviation() const { return _standardDeviation; }
    double GetMaxDeviation() const { return _maxDeviation; }
    bool GetIsLine() const { return _isLine; }

private:
    // Residuals of the points against the plane as it stands: root mean square and largest magnitude.
    template <typename It, typename PointOf> void _Deviations(It first, It last, PointOf pointOf);
    void _ResetDeviations();

    MMPlaneEq<double> _plane;
    bool _calculated = false;
    bool _deviationsComputed = false;
    bool _isLine = true;
    std::uint64_t _count = 0;
    double _sx = 0, _sy = 0, _sz = 0, _sxx = 0, _syy = 0, _szz = 0, _sxy = 0, _sxz = 0, _syz = 0;
    double _standardDeviation = 0;
    double _maxDeviation = 0;
};

template <typename It, typename PointOf>
void MMLeastSquarePlane::_Deviations(It first, It last, PointOf pointOf)
{
    _deviationsComputed = false;
    _standardDeviation = 0;
    _maxDeviation = 0;
    double sum = 0;
    std::uint64_t n = 0;
    for (It it = first; it != last; ++it, ++n)
    {
        MMPoint3d<double> const& p = pointOf(*it);
        double const r = _plane.A() * p.x + _plane.B() * p.y + _plane.C() * p.z + _plane.D();
        sum += r * r;
        if (std::fabs(r) > _maxDeviation)
            _maxDeviation = std::fabs(r);
    }
    _standardDeviation = n > 0 ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
    _deviationsComputed = true;
}

template <typename It> void MMLeastSquarePlane::Calculate(It first, It last)
{
    Init();
    for (It it = first; it != last; ++it)
        AddPoint(it->x, it->y, it->z);
    Calculate();
    _Deviations(first, last, [](MMPoint3d<double> const& p) -> MMPoint3d<double> const& { return p; });
}

template <typename It> void MMLeastSquarePlane::CalculateWeighted(It first, It last)
{
    Init();
    double w = 0;
    for (It it = first; it != last; ++it)
        w += it->second;
    if (!(w > 0.0))
    {
        // No usable weights: no mean to fit through.
        _calculated = true;
        _isLine = true;
        _ResetDeviations();
        return;
    }
    MMPoint3d<double> mean(0, 0, 0);
    for (It it = first; it != last; ++it)
        mean += it->first * (it->second / w);
    for (It it = first; it != last; ++it)
    {
        MMPoint3d<double> const q = (it->first - mean) * it->second;
        AddPoint(q.x, q.y, q.z);
    }
    CalculateThroughOrigin();
    _plane.D() = -(_plane.GetNormal().Dot(mean));
    _Deviations(first, last, [](auto const& pair) -> MMPoint3d<double> const& { return pair.first; });
}
