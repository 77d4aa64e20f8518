// Triangle pair intersections against CGAL's exact do_intersect and intersection.

#include "analysis/surface/MTriangleIntersectionChecker.h"

#include "SurfaceQueryTestSupport.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <gtest/gtest.h>

#include <random>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/intersections.h>

namespace
{
using C = std::array<long, 3>;
using Pair = SurfaceTest::TrianglePair;
} // namespace

TEST(SurfaceTriangleIntersection, AgreesWithCgalOnSeededIntegerPairs)
{
    using K = CGAL::Exact_predicates_exact_constructions_kernel;
    auto toCgal = [](MStlTriangle const& t) {
        K::Point_3 c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = K::Point_3(t.GetPoint(k)->GetX(), t.GetPoint(k)->GetY(), t.GetPoint(k)->GetZ());
        return K::Triangle_3(c[0], c[1], c[2]);
    };
    std::mt19937 rng(21);
    // A coarse grid makes touching, coplanar and collinear configurations frequent.
    std::uniform_int_distribution<long> g(0, 6);
    int compared = 0, met = 0, shared = 0;
    for (int i = 0; i < 20000; ++i)
    {
        Pair p;
        auto corner = [&] { return C{g(rng) * 1000, g(rng) * 1000, (i % 3 == 0 ? 0 : g(rng)) * 1000}; };
        MStlTriangle* t = p.Add(corner(), corner(), corner());
        if (t == nullptr)
            continue;
        int const mode = i % 4; // 0, 1: no common corner; 2: one common corner; 3: the same on a far grid
        MStlTriangle* u = nullptr;
        if (mode < 2)
            u = p.Add(corner(), corner(), corner());
        else
            u = p.Add(t->GetPoint(i % 3), p.P(corner()), p.P(corner()));
        if (u == nullptr)
            continue;
        K::Triangle_3 const a = toCgal(*t), b = toCgal(*u);
        if (a.is_degenerate() || b.is_degenerate())
            continue;
        bool const ours = MTriangleIntersectionChecker::DoTrianglesIntersect(*t, *u);
        ++compared;
        if (mode < 2)
        {
            ASSERT_EQ(ours, CGAL::do_intersect(a, b)) << "pair " << i;
            met += ours;
            continue;
        }
        // One shared corner: not intersecting exactly when CGAL's intersection is that point alone.
        if (TrevSDK::Triangles::Data::Utility::GetCommonVertexIndices(*t, *u, t->GetPoint(i % 3)).first >= 0)
            continue; // the random corners made a second common point object
        ++shared;
        auto const x = CGAL::intersection(a, b);
        ASSERT_TRUE(x) << "pair " << i;
        K::Point_3 const* point = boost::get<K::Point_3>(&*x);
        MStlPoint const* s = t->GetPoint(i % 3);
        bool const onlyCorner = point != nullptr && *point == K::Point_3(s->GetX(), s->GetY(), s->GetZ());
        ASSERT_EQ(ours, !onlyCorner) << "pair " << i;
    }
    EXPECT_GT(compared, 15000);
    EXPECT_GT(met, 500);
    EXPECT_GT(shared, 4000);
}
