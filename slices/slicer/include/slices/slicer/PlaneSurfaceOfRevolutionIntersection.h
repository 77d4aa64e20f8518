#pragma once

#include "math/mathcore/MMShapes.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <list>
#include <numbers>

namespace Intersections
{
// Cuts a surface of revolution about the x axis of its own frame with a plane of that frame and hands the
// section, as polylines, to a target. The section is sampled as circles along the axis (0, 1 or 2 points
// each), refined until the polylines stay within the tolerance of the true curve; runs of non-empty
// samples become contours. A plane (nearly) perpendicular to the axis gives one circle.
// Surface: GetArgXMin(), GetArgXMax(), GetRadiusMax() (a bound), operator()(x) the radius (0 outside).
// Target: Clear(), AddContour(), AddPointAtFront(x, y, z), AddPointAtEnd(x, y, z).
template <class Surface, class Target> class PlaneSurfaceOfRevolutionIntersection
{
public:
    struct tIntersection
    {
        int count = 0;
        double x = 0;
        double y1 = 0, z1 = 0;
        double y2 = 0, z2 = 0;
    };
    using Samples = std::list<tIntersection>;

    // A tolerance of 0 or less is raised to 1 unit, so that the chord step and the sample count stay
    // finite.
    PlaneSurfaceOfRevolutionIntersection(Surface const& surface, MMPlane const& plane, double tolerance)
        : m_surface(surface), m_plane(plane), m_tolerance(tolerance > 0 ? tolerance : 1.0)
    {
        MMPoint3d<double> const& n = plane.GetNormal();
        double const ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        double const big = std::max({ax, ay, az});
        double length = 0;
        if (big > 0)
        {
            // The two smaller components over the largest.
            double const sum = (ax / big) * (ax / big) + (ay / big) * (ay / big) + (az / big) * (az / big) - 1;
            length = big * std::sqrt(1 + std::max(sum, 0.0));
        }
        m_nx = n.x, m_ny = n.y, m_nz = n.z;
        if (length > 0)
            m_nx /= length, m_ny /= length, m_nz /= length;
        MMPoint3d<double> const& p = plane.GetPoint();
        m_d = -(m_nx * p.x + m_ny * p.y + m_nz * p.z);
    }

    void Calculate(Target& target)
    {
        target.Clear();
        m_samples.clear();
        double xs = m_surface.GetArgXMin(), xe = m_surface.GetArgXMax();
        double const R = m_surface.GetRadiusMax();
        if (m_nx != 0)
        {
            double const corners[4][2] = {{R, -R}, {R, R}, {-R, R}, {-R, -R}};
            double lo = 0, hi = 0;
            for (int i = 0; i < 4; ++i)
            {
                double const x = (-m_ny * corners[i][0] - m_nz * corners[i][1] - m_d) / m_nx;
                lo = i == 0 ? x : std::min(lo, x);
                hi = i == 0 ? x : std::max(hi, x);
            }
            xs = std::max(lo, m_surface.GetArgXMin());
            xe = std::min(hi, m_surface.GetArgXMax());
        }
        else if (m_ny != 0)
        {
            double const a = m_nz != 0 ? std::fabs(m_d / m_nz) : R + 1;
            if (std::fabs(m_d / m_ny) > R && a > R)
                return;
        }
        else if (m_nz == 0 || std::fabs(m_d / m_nz) > R)
            return;
        m_xs = xs;
        m_xe = xe;
        double const Lx = xe - xs;
        // The circle case needs a plane that crosses the axis; without one the sampling case runs.
        if (Lx < 2 * m_tolerance && m_nx != 0)
        {
            _Circle(target);
            return;
        }
        if (!(Lx > 0))
            return;
        double const D = std::sqrt(R * R + Lx * Lx / 4);
        double const s = D > m_tolerance ? std::sqrt(8 * D * m_tolerance - 4 * m_tolerance * m_tolerance) : D / 10;
        double n = std::trunc(std::ceil(2 * std::numbers::pi * D / s)) + 1;
        if (n < 16)
            n = 16;
        m_maxSpacing = Lx / n;
        tIntersection a, b;
        _CalculateIntersection(xs, a);
        _CalculateIntersection(xe, b);
        m_samples.push_back(a);
        m_samples.push_back(b);
        auto it = m_samples.begin();
        while (std::next(it) != m_samples.end())
            if (!_SplitIfNeeded(it, std::next(it)))
                ++it;
        bool newContour = true;
        for (tIntersection const& t : m_samples)
        {
            if (t.count == 0)
            {
                newContour = true;
                continue;
            }
            if (newContour)
            {
                target.AddContour();
                newContour = false;
            }
            if (t.count == 1)
                target.AddPointAtEnd(t.x, t.y1, t.z1);
            else
            {
                target.AddPointAtFront(t.x, t.y1, t.z1);
                target.AddPointAtEnd(t.x, t.y2, t.z2);
            }
        }
    }

    void _CalculateIntersection(double x, tIntersection& sample) const
    {
        sample = tIntersection{};
        sample.x = x;
        double const r = m_surface(x);
        bool const solveY = std::fabs(m_nz) > std::fabs(m_ny);
        double const main = solveY ? m_nz : m_ny;  // the divided component
        double const other = solveY ? m_ny : m_nz; // the solved-for variable's coefficient
        if (main == 0)
            return;
        double const q = other / main;
        double const c = (m_nx * x + m_d) / main;
        // u is the solved variable, v = -(q u + c).
        double const A = 1 + q * q, B = 2 * q * c, C = c * c - r * r;
        double const delta = B * B - 4 * A * C;
        if (delta < 0)
            return;
        auto put = [&](double u, double& y, double& z) {
            double const v = -(q * u + c);
            y = solveY ? u : v;
            z = solveY ? v : u;
        };
        if (delta == 0)
        {
            sample.count = 1;
            put(-B / (2 * A), sample.y1, sample.z1);
            sample.y2 = sample.y1, sample.z2 = sample.z1;
            return;
        }
        sample.count = 2;
        double const root = std::sqrt(delta);
        put((-B + root) / (2 * A), sample.y1, sample.z1);
        put((-B - root) / (2 * A), sample.y2, sample.z2);
    }

    bool _SplitIfNeeded(typename Samples::iterator it1, typename Samples::iterator it2)
    {
        tIntersection& s1 = *it1;
        tIntersection& s2 = *it2;
        tIntersection m;
        _CalculateIntersection((s1.x + s2.x) / 2, m);
        if (m.x == s1.x || m.x == s2.x)
            return false;
        if (s2.x - s1.x > m_maxSpacing)
        {
            m_samples.insert(it2, m);
            return true;
        }
        if (s1.count == 0 || s2.count == 0)
        {
            tIntersection& full = s1.count == 0 ? s2 : s1;
            if (s1.count == 0 && s2.count == 0)
                return false;
            if (full.count != 2 || _Distance(full.y1, full.z1, full.y2, full.z2) <= m_tolerance)
                return false;
            if (m.count == 0)
                (s1.count == 0 ? s1 : s2).x = m.x;
            else
                m_samples.insert(it2, m);
            return true;
        }
        if (_OffLine(s1.x, s1.y1, s1.z1, s2.x, s2.y1, s2.z1, m.x, m.y1, m.z1) > m_tolerance ||
            _OffLine(s1.x, s1.y2, s1.z2, s2.x, s2.y2, s2.z2, m.x, m.y2, m.z2) > m_tolerance)
        {
            m_samples.insert(it2, m);
            return true;
        }
        return false;
    }

    double GetTolerance() const { return m_tolerance; }

private:
    void _Circle(Target& target)
    {
        double const x0 = -m_d / m_nx;
        if (x0 < m_surface.GetArgXMin() || x0 > m_surface.GetArgXMax())
            return;
        double const r = m_surface(x0);
        // A radius of 0 has no circle to give.
        if (!(r > 0))
            return;
        target.AddContour();
        double const e = std::min(m_tolerance, r / 2);
        double const theta = std::acos((r - e) / r);
        double const k = std::trunc(std::numbers::pi / (4 * theta) + 0.5);
        int const N = k > 4 ? 16 * static_cast<int>(k) : 64;
        for (int i = 1; i <= N + 3; ++i)
        {
            double const phi = 2 * std::numbers::pi * i / (N + 3);
            target.AddPointAtEnd(x0, r * std::sin(phi), r * std::cos(phi));
        }
    }

    static double _Distance(double y1, double z1, double y2, double z2) { return std::hypot(y1 - y2, z1 - z2); }

    // Distance of p from the line through a and b (every point is on a line through two equal points).
    static double _OffLine(double ax, double ay, double az, double bx, double by, double bz, double px, double py,
                           double pz)
    {
        double const ux = bx - ax, uy = by - ay, uz = bz - az;
        double const len = std::sqrt(ux * ux + uy * uy + uz * uz);
        if (len == 0)
            return 0;
        double const wx = px - ax, wy = py - ay, wz = pz - az;
        double const cx = uy * wz - uz * wy, cy = uz * wx - ux * wz, cz = ux * wy - uy * wx;
        return std::sqrt(cx * cx + cy * cy + cz * cz) / len;
    }

    Surface const& m_surface;
    MMPlane const& m_plane;
    double m_nx = 0, m_ny = 0, m_nz = 0, m_d = 0;
    double m_tolerance;
    Samples m_samples;
    double m_xs = 0, m_xe = 0;
    double m_maxSpacing = 0;
};
} // namespace Intersections
