// Agreement with Clipper, a polygon library written elsewhere, on random and
// adversarial polygon sets: areas of unions, intersections, differences and
// rounded offsets, and point-in-polygon answers.

#include <gtest/gtest.h>

#include "BooleanTestHelpers.h"
#include "slices/boolean/AUBoolean.h"

#include <polyclipping/clipper.hpp>

using namespace booltest;

namespace
{
using ClipperLib::Path;
using ClipperLib::Paths;

// Our material lies right of a contour (clockwise outer); Clipper's outer
// paths run counter-clockwise. Contours are reversed on the way across.
Paths ToClipper(const std::vector<Poly>& polys)
{
    Paths out;
    for (const Poly& p : polys)
    {
        Path q;
        for (auto it = p.rbegin(); it != p.rend(); ++it)
            q.push_back(ClipperLib::IntPoint(it->x, it->y));
        out.push_back(q);
    }
    return out;
}

std::vector<Poly> FromClipper(const Paths& paths)
{
    std::vector<Poly> out;
    for (const Path& q : paths)
    {
        Poly p;
        for (auto it = q.rbegin(); it != q.rend(); ++it)
            p.push_back({long(it->X), long(it->Y)});
        out.push_back(p);
    }
    return out;
}

double ClipperArea(const Paths& paths)
{
    double a = 0;
    for (const Path& q : paths)
        a += ClipperLib::Area(q);
    return a;
}

double Perimeter(const MLongBorder& b)
{
    double s = 0;
    for (const MLongBorderContour* c = b.GetFirst(); c; c = MLongBorder::Next(c))
    {
        const MLongBorderPoint* p = c->first;
        for (uint64_t i = 0; i < c->count; ++i, p = p->next)
            s += std::hypot(double(p->next->x - p->x), double(p->next->y - p->y));
    }
    return s;
}

// A clean (non-overlapping) set, so that both libraries read it the same way.
std::vector<Poly> Clean(const std::vector<Poly>& raw)
{
    Paths out;
    ClipperLib::SimplifyPolygons(ToClipper(raw), out, ClipperLib::pftPositive);
    return FromClipper(out);
}

std::vector<Poly> MakeSet(std::mt19937& rng, int kind)
{
    std::vector<Poly> v;
    std::uniform_int_distribution<long> c(0, 6), centre(10000, 50000);
    std::uniform_int_distribution<int> n(3, 16);
    switch (kind)
    {
    case 0: // self-crossing
        for (int i = 0; i < 1 + int(rng() % 3); ++i)
            v.push_back(RandomPolygon(rng, 0, 60000, n(rng)));
        break;
    case 1: // lattice rectangles: shared edges, collinear overlaps, holes
        for (int i = 0; i < 1 + int(rng() % 4); ++i)
        {
            long x0 = c(rng), x1 = c(rng), y0 = c(rng), y1 = c(rng);
            if (x0 == x1)
                ++x1;
            if (y0 == y1)
                ++y1;
            v.push_back(RectCW(std::min(x0, x1) * 10000, std::min(y0, y1) * 10000, std::max(x0, x1) * 10000,
                               std::max(y0, y1) * 10000));
        }
        if (rng() % 2)
            v.push_back(RectCCW(21000, 21000, 39000, 39000));
        break;
    default: // stars
        for (int i = 0; i < 1 + int(rng() % 2); ++i)
            v.push_back(RandomStar(rng, centre(rng), centre(rng), 2000, 25000, n(rng)));
        break;
    }
    return Clean(v);
}

TEST(ClipperReference, BooleanAreasAndPointsAgree)
{
    std::mt19937 rng(31337);
    int cases = 0;
    for (int iter = 0; iter < 300; ++iter)
    {
        const std::vector<Poly> pa = MakeSet(rng, iter % 3), pb = MakeSet(rng, (iter / 3) % 3);
        const MLongBorder a = MakeBorder(pa), b = MakeBorder(pb);
        struct OpRow
        {
            ClipperLib::ClipType type;
            bool (*ours)(const MLongBorder&, const MLongBorder&, MLongBorder&, AU::M2DBooleanOptions*);
            const char* name;
        } ops[] = {{ClipperLib::ctUnion, AU::BooleanUnite, "union"},
                   {ClipperLib::ctIntersection, AU::BooleanIntersect, "intersection"},
                   {ClipperLib::ctDifference, AU::BooleanSubtract, "difference"}};
        for (const OpRow& op : ops)
        {
            MLongBorder r;
            op.ours(a, b, r, nullptr);
            ClipperLib::Clipper clip;
            clip.AddPaths(ToClipper(pa), ClipperLib::ptSubject, true);
            clip.AddPaths(ToClipper(pb), ClipperLib::ptClip, true);
            Paths sol;
            clip.Execute(op.type, sol, ClipperLib::pftPositive, ClipperLib::pftPositive);
            const double tol = 2.0 * (Perimeter(r) + 1);
            ASSERT_NEAR(MaterialArea(r), ClipperArea(sol), tol) << op.name << " iter " << iter;
            ++cases;
        }
        // Point-in-polygon on the union: inside or on the boundary.
        MLongBorder u;
        AU::BooleanUnite(a, b, u);
        ClipperLib::Clipper clip;
        clip.AddPaths(ToClipper(pa), ClipperLib::ptSubject, true);
        clip.AddPaths(ToClipper(pb), ClipperLib::ptClip, true);
        Paths sol;
        clip.Execute(ClipperLib::ctUnion, sol, ClipperLib::pftPositive, ClipperLib::pftPositive);
        std::vector<MMPoint2d<long>> pts;
        for (long y = 500; y < 62000; y += 2500)
            for (long x = 700; x < 62000; x += 2500)
                if (DistanceToEdges(u, double(x), double(y)) > 2)
                    pts.push_back({x, y});
        std::vector<bool> inside;
        AU::DeterminePointPositions(u, pts, inside);
        for (size_t k = 0; k < pts.size(); ++k)
        {
            int w = 0;
            for (const Path& q : sol)
                if (ClipperLib::PointInPolygon(ClipperLib::IntPoint(pts[k].x, pts[k].y), q) != 0)
                    w += ClipperLib::Orientation(q) ? 1 : -1;
            ASSERT_EQ(inside[k], w > 0) << "iter " << iter << " point " << pts[k].x << "," << pts[k].y;
        }
    }
    EXPECT_EQ(cases, 900);
}

TEST(ClipperReference, RoundedOffsetAreasAgree)
{
    std::mt19937 rng(2718);
    for (int iter = 0; iter < 150; ++iter)
    {
        const std::vector<Poly> p = MakeSet(rng, iter % 3);
        const long d = (iter % 2 ? 1 : -1) * (500 + long(rng() % 5000));
        const long tol = 100;
        MLongBorder in = MakeBorder(p), out;
        AU::OrientBorder2D(in);
        AU::M2dOffsetParameters prm;
        prm.rounded = true;
        prm.roundingTolerance = tol;
        AU::OffsetBorder2D(in, out, d, &prm);
        ClipperLib::ClipperOffset co;
        co.ArcTolerance = double(tol);
        co.AddPaths(ToClipper(p), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        Paths sol;
        co.Execute(sol, double(-d)); // Clipper grows with a positive delta
        // Both approximate arcs by chords within the tolerance, from different sides.
        const double slack = (Perimeter(out) + 1) * (0.5 * tol + 2);
        ASSERT_NEAR(MaterialArea(out), ClipperArea(sol), slack) << "iter " << iter << " d " << d;
    }
}
} // namespace
