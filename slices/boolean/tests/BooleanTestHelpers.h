#pragma once
// Helpers of the polygon tests: borders from point lists, exact areas,
// winding counts and an independent brute-force reference.

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "slices/boolean/M3dBorder.h"

namespace booltest
{
struct Pt
{
    long x, y;
};
using Poly = std::vector<Pt>;

inline MLongBorderContour* AddContour(MLongBorder& b, const Poly& pts, bool closed = true)
{
    MLongBorderContour* c = b.AddNewContour();
    c->SetClosed(closed);
    for (const Pt& p : pts)
        c->AppendPoint(p.x, p.y, nullptr);
    return c;
}

inline MLongBorder MakeBorder(const std::vector<Poly>& polys)
{
    MLongBorder b;
    for (const Poly& p : polys)
        AddContour(b, p);
    return b;
}

/// Axis-aligned rectangle, clockwise (material on the right, y up).
inline Poly RectCW(long x0, long y0, long x1, long y1)
{
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}
/// The same rectangle counter-clockwise (a hole).
inline Poly RectCCW(long x0, long y0, long x1, long y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

/// Material area: the trapezoid sum / 2, positive for clockwise contours.
inline double MaterialArea(const MLongBorderContour& c)
{
    double s = 0;
    const MLongBorderPoint* p = c.GetFirstPoint();
    for (uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        s += double(p->next->x - p->x) * double(p->y + p->next->y);
    return s / 2;
}

inline double MaterialArea(const MLongBorder& b)
{
    double s = 0;
    for (const MLongBorderContour* c = b.GetFirstContour(); c; c = c->GetNextContour())
        if (c->IsClosed())
            s += MaterialArea(*c);
    return s;
}

/// Coverage count at (x, y): number of clockwise windings of the closed contours.
inline int Coverage(const MLongBorder& b, double x, double y)
{
    int w = 0;
    for (const MLongBorderContour* c = b.GetFirstContour(); c; c = c->GetNextContour())
    {
        if (!c->IsClosed())
            continue;
        const MLongBorderPoint* p = c->GetFirstPoint();
        for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
        {
            const double ax = double(p->x), ay = double(p->y), bx = double(p->next->x),
                         by = double(p->next->y);
            const double cr = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
            if (ay <= y && by > y && cr > 0)
                ++w; // upward crossing with the point on the left: counter-clockwise
            else if (ay > y && by <= y && cr < 0)
                --w;
        }
    }
    return -w;
}

inline double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0;
    t = std::fmax(0, std::fmin(1, t));
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

/// Distance from (x, y) to the nearest edge of any contour.
inline double DistanceToEdges(const MLongBorder& b, double x, double y)
{
    double best = 1e300;
    for (const MLongBorderContour* c = b.GetFirstContour(); c; c = c->GetNextContour())
    {
        const MLongBorderPoint* p = c->GetFirstPoint();
        const uint64_t n = c->IsClosed() ? c->GetNumPoints() : c->GetNumPoints() - 1;
        for (uint64_t i = 0; i < n; ++i, p = p->next)
            best = std::fmin(best, SegmentDistance(x, y, double(p->x), double(p->y), double(p->next->x),
                                                   double(p->next->y)));
    }
    return best;
}

/// A random star-shaped (simple) clockwise polygon around (cx, cy).
inline Poly RandomStar(std::mt19937& rng, long cx, long cy, long rMin, long rMax, int n)
{
    std::uniform_real_distribution<double> jitter(0.2, 0.8);
    std::uniform_int_distribution<long> radius(rMin, rMax);
    Poly p;
    for (int i = 0; i < n; ++i)
    {
        const double a = -2 * M_PI * (i + jitter(rng)) / n; // decreasing angle: clockwise
        const long r = radius(rng);
        p.push_back({cx + long(std::lround(r * std::cos(a))), cy + long(std::lround(r * std::sin(a)))});
    }
    return p;
}

/// A random polygon of n vertices in the box (may cross itself).
inline Poly RandomPolygon(std::mt19937& rng, long lo, long hi, int n)
{
    std::uniform_int_distribution<long> c(lo, hi);
    Poly p;
    for (int i = 0; i < n; ++i)
        p.push_back({c(rng), c(rng)});
    return p;
}
} // namespace booltest
