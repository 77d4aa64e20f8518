#include "analysis/surface/MOverlappingTrianglesDetector.h"
#include "analysis/surface/MTriangleOverlappingChecker.h"

#include "SurfaceTestSupport.h"
#include "testsupport/Scratch.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace
{
using C = std::array<long, 3>;

struct Mesh
{
    MStlBase mesh;
    MStlTriangle* Add(C const& a, C const& b, C const& c)
    {
        return mesh.AddTriangle(mesh.AddPoint(a[0], a[1], a[2], true), mesh.AddPoint(b[0], b[1], b[2], true),
                                mesh.AddPoint(c[0], c[1], c[2], true));
    }
};
} // namespace

TEST(SurfaceOverlapping, CheckerTable)
{
    struct Case
    {
        C a[3], b[3];
        bool same, opposite;
        bool overlap;
        char const* what;
    };
    long const k = 100000;
    Case const cases[] = {
        {{{0, 0, 0}, {k, 0, 0}, {0, k, 0}},
         {{0, 0, 0}, {k, 0, 0}, {0, k, 0}},
         true,
         true,
         true,
         "an exact copy"},
        {{{0, 0, 0}, {k, 0, 0}, {0, k, 0}},
         {{0, 0, 0}, {0, k, 0}, {k, 0, 0}},
         true,
         true,
         true,
         "back to back"},
        {{{0, 0, 0}, {k, 0, 0}, {0, k, 0}},
         {{0, 0, 0}, {0, k, 0}, {k, 0, 0}},
         true,
         false,
         false,
         "back to back, opposite normals not handled"},
        {{{0, 0, 0}, {k, 0, 0}, {0, k, 0}},
         {{0, 0, 0}, {k, 0, 0}, {0, k, 0}},
         false,
         false,
         false,
         "both switches off"},
        {{{0, 0, 0}, {k, 0, 0}, {0, k, 0}},
         {{k, 0, 0}, {0, k, 0}, {k, k, 0}},
         true,
         true,
         false,
         "coplanar, across a common edge"},
        {{{0, 0, 0}, {k, 0, 0}, {0, k, 0}},
         {{k / 2, -k / 4, 0}, {k, k, 0}, {-k / 4, k / 2, 0}},
         true,
         true,
         true,
         "coplanar, edges crossing"},
        {{{0, 0, 0}, {k, 0, 0}, {0, k, 0}},
         {{k / 2, -k / 4, 2000}, {k, k, 2000}, {-k / 4, k / 2, 2000}},
         true,
         true,
         false,
         "edges crossing, 2000 units apart"},
        {{{0, 0, 0}, {k, 0, 0}, {0, k, 0}},
         {{k / 2, -k / 4, 1000}, {k, k, 1000}, {-k / 4, k / 2, 1000}},
         true,
         true,
         true,
         "edges crossing, exactly the tolerance apart (not strict)"},
        {{{0, 0, 0}, {k, 0, 0}, {0, k, 0}},
         {{k / 10, k / 10, 1000}, {k / 5, k / 10, 1000}, {k / 10, k / 5, 1000}},
         true,
         true,
         false,
         "contained, exactly the tolerance apart (strict)"},
        {{{0, 0, 0}, {k, 0, 0}, {0, k, 0}},
         {{k / 10, k / 10, 999}, {k / 5, k / 10, 999}, {k / 10, k / 5, 999}},
         true,
         true,
         true,
         "contained, just within the tolerance"},
        {{{0, 0, 0}, {k, 0, 0}, {0, k, 0}},
         {{k / 10, k / 10, 0}, {k / 5, k / 10, 0}, {k / 10, k / 10, k}},
         true,
         true,
         false,
         "perpendicular"},
    };
    for (Case const& c : cases)
    {
        Mesh m;
        MStlTriangle* a = m.Add(c.a[0], c.a[1], c.a[2]);
        MStlTriangle* b = m.Add(c.b[0], c.b[1], c.b[2]);
        MTriangleOverlappingChecker checker;
        checker.SetHandleSameNormals(c.same);
        checker.SetHandleOppositeNormals(c.opposite);
        EXPECT_EQ(checker(*a, *b), c.overlap) << c.what;
    }
}

// The cosine limits are inclusive: with a cosine of 1 (an angle of 0) exactly parallel copies still
// qualify, facing the same way or back to back. Perpendicular triangles (d = 0) belong to the same-normal
// branch: with a cosine of 0 they are compared when that branch is handled, whatever the other switch.
TEST(SurfaceOverlapping, CosineLimitsAreInclusiveAndPerpendicularPairsFaceTheSameWay)
{
    long const k = 100000;
    Mesh m, copies, backs;
    MStlTriangle* a = m.Add({0, 0, 0}, {k, 0, 0}, {0, k, 0});
    MStlTriangle* copy = copies.Add({0, 0, 0}, {k, 0, 0}, {0, k, 0});
    MStlTriangle* back = backs.Add({0, 0, 0}, {0, k, 0}, {k, 0, 0});
    ASSERT_TRUE(a != nullptr && copy != nullptr && back != nullptr);
    MTriangleOverlappingChecker parallel;
    parallel.SetTolerances(1000.0, 1.0);
    EXPECT_TRUE(parallel(*a, *copy));
    EXPECT_TRUE(parallel(*a, *back));

    // In the plane x = 100, normal +x, across the z = 0 triangle's region within the distance.
    MStlTriangle* upright = m.Add({100, 0, 0}, {100, k, 0}, {100, 0, k});
    MTriangleOverlappingChecker sameOnly;
    sameOnly.SetTolerances(1000.0, 0.0);
    sameOnly.SetHandleOppositeNormals(false);
    EXPECT_TRUE(sameOnly(*a, *upright));
    MTriangleOverlappingChecker oppositeOnly;
    oppositeOnly.SetTolerances(1000.0, 0.0);
    oppositeOnly.SetHandleSameNormals(false);
    EXPECT_FALSE(oppositeOnly(*a, *upright));
}

// The outlines are compared along the sum of both normals. A flat triangle and one rising at 45 degrees whose
// low corner is 5 above it: straight down the rising one lies inside the flat one, but along the sum of the
// normals (tilted about 19 degrees) its high corners pass the flat one's far edge, where it is 250 above.
TEST(SurfaceOverlapping, OutlinesAreComparedAlongTheSumOfTheNormals)
{
    Mesh m;
    MStlTriangle* flat = m.Add({940, 0, 0}, {1350, -205, 0}, {1350, 205, 0});
    MStlTriangle* rising = m.Add({1000, 0, 5}, {1300, -150, 305}, {1300, 150, 305});
    ASSERT_TRUE(flat != nullptr && rising != nullptr);
    MTriangleOverlappingChecker checker;
    checker.SetTolerances(10.0, 0.7);
    EXPECT_FALSE(checker(*flat, *rising));
    EXPECT_FALSE(checker(*rising, *flat));
    // Shorter, ending 200 above, it stays over the flat one along that sum too.
    MStlTriangle* shorter = m.Add({1000, 0, 5}, {1200, -150, 205}, {1200, 150, 205});
    ASSERT_NE(shorter, nullptr);
    EXPECT_TRUE(checker(*flat, *shorter));
}

TEST(SurfaceOverlapping, WideCoordinatesStayExact)
{
    // Far beyond 2^31 units: the 2-D cross products widen.
    long const k = 1L << 40;
    Mesh m;
    MStlTriangle* a = m.Add({0, 0, 0}, {k, 0, 0}, {0, k, 0});
    MStlTriangle* b = m.Add({k / 2, -k / 4, 0}, {k, k, 0}, {-k / 4, k / 2, 0});
    MStlTriangle* c = m.Add({k, 0, 0}, {0, k, 0}, {k, k, 0});
    MTriangleOverlappingChecker checker;
    EXPECT_TRUE(checker(*a, *b));
    EXPECT_FALSE(checker(*a, *c)) << "across the common edge";
}

TEST(SurfaceOverlapping, DetectorCodesAndDefaults)
{
    MOverlappingTrianglesDetector d;
    EXPECT_EQ(d.Operate(), 1);
    MStlBase empty;
    d.SetStl(&empty);
    std::uint64_t count = 5;
    d.SetOverlappingTrianglesCountReceiver(count);
    EXPECT_EQ(d.Operate(), 2);
    EXPECT_EQ(count, 5u);

    Mesh m;
    SurfaceTest::AddBox(m.mesh, 0, 0, 0, 100000, 100000, 100000);
    m.Add({20000, 5000, 100000}, {30000, 5000, 100000}, {30000, 15000, 100000}); // inside one top triangle
    MOverlappingTrianglesDetector fresh;
    fresh.SetStl(&m.mesh);
    EXPECT_EQ(fresh.Operate(), 3) << "neither receiver";
    std::vector<MStlTriangle*> list;
    fresh.SetOverlappingTrianglesReceiver(list);
    EXPECT_EQ(fresh.Operate(), 0) << "the defaults: 1000 units, acos 0.985, both switches";
    EXPECT_EQ(list.size(), 2u) << "the small triangle and the top face's triangle that holds it";

    // Tolerances that are not usable count as 0, and the containment test is strict: nothing then.
    for (double bad :
         {-5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        fresh.SetTolerances(bad, 0.0);
        list.clear();
        EXPECT_EQ(fresh.Operate(), 0);
        EXPECT_TRUE(list.empty()) << bad;
    }
}

// Two copies of one triangle, facing along an axis, 500 units apart along it: their exact boxes are apart
// on that axis, and only the boxes' margin of half the tolerance (1000 units) on every side brings them to
// the checker, which finds the copies within the tolerance.
TEST(SurfaceOverlapping, ParallelCopiesApartAlongAnyAxisWithinTheToleranceAreFound)
{
    long const k = 100000, gap = 500;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Corner c of a triangle in the plane where the axis coordinate is `level`.
        auto corner = [&](long level, long u, long v) {
            C p{0, 0, 0};
            p[axis] = level;
            p[(axis + 1) % 3] = u;
            p[(axis + 2) % 3] = v;
            return p;
        };
        Mesh m;
        m.Add(corner(0, 0, 0), corner(0, k, 0), corner(0, 0, k));
        m.Add(corner(gap, 0, 0), corner(gap, k, 0), corner(gap, 0, k));
        MOverlappingTrianglesDetector d;
        d.SetStl(&m.mesh);
        d.SetTolerances(1000.0, std::acos(0.985));
        d.SetHandleSameNormals(true);
        d.SetHandleOppositeNormals(true);
        std::uint64_t count = 0;
        d.SetOverlappingTrianglesCountReceiver(count);
        ASSERT_EQ(d.Operate(), 0);
        EXPECT_EQ(count, 2u) << "apart along axis " << axis;
    }
}

TEST(SurfaceOverlapping, CoplanarPairsAgreeWithShapelyAreas)
{
    std::mt19937 rng(31);
    std::uniform_int_distribution<long> c(0, 200000);
    std::string text;
    std::vector<bool> ours;
    Mesh m;
    MTriangleOverlappingChecker checker;
    for (int i = 0; i < 2000; ++i)
    {
        long v[12];
        for (long& x : v)
            x = c(rng);
        // Half of the second triangles near the first, so that overlaps are frequent.
        if (i % 2 == 0)
            for (int k = 6; k < 12; ++k)
                v[k] = v[k - 6] + (c(rng) - 100000) / 4;
        MStlTriangle* a = m.Add({v[0], v[1], 0}, {v[2], v[3], 0}, {v[4], v[5], 0});
        MStlTriangle* b = m.Add({v[6], v[7], 0}, {v[8], v[9], 0}, {v[10], v[11], 0});
        if (a == nullptr || b == nullptr)
            continue;
        ours.push_back(checker(*a, *b));
        for (long x : v)
            text += std::to_string(x) + " ";
        text += "\n";
    }
    std::string const path = TrevTest::ScratchPath("overlap_pairs.txt");
    TrevTest::WriteBytes(path, text);
    auto const result = TrevTest::RunTool(std::string(TREV_PYTHON3) + " '" + TREV_SURFACE_TEST_DIR +
                                          "/overlap_areas_shapely.py' '" + path + "'");
    if (result.status == 2)
        GTEST_SKIP() << "python3-shapely is not installed";
    std::istringstream in(result.output);
    std::size_t k = 0, overlapping = 0;
    for (double area; in >> area; ++k)
    {
        ASSERT_LT(k, ours.size());
        // Collinear or near-collinear corners make slivers: their areas round to within a unit.
        if (area > 0 && area < 1)
            continue;
        EXPECT_EQ(ours[k], area > 0) << "pair " << k << " area " << area;
        overlapping += area > 0;
    }
    EXPECT_EQ(k, ours.size());
    EXPECT_GT(overlapping, 400u);
}
