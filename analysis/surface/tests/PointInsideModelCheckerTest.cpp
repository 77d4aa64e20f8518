#include "analysis/surface/MPointInsideModelChecker.h"

#include "SurfaceQueryTestSupport.h"
#include "SurfaceTestSupport.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Point = MMPoint3dIntegerTypes<long>;
using SurfaceTest::Inside;

// The exact torus test for the analytic surface (only used well away from it).
double TorusLevel(double R, double r, double x, double y, double z)
{
    double const q = std::sqrt(x * x + y * y) - R;
    return q * q + z * z - r * r;
}
} // namespace

TEST(SurfacePointInside, StatesAndCodes)
{
    MPointInsideModelChecker checker;
    bool inside = true;
    EXPECT_EQ(checker.QueryPoint(Point(0, 0, 0), inside), 1);
    EXPECT_TRUE(inside) << "left unchanged without a model";
    MStlBase mesh;
    SurfaceTest::AddBox(mesh, 0, 0, 0, 100, 100, 100);
    checker.SetBorderModel(mesh);
    EXPECT_EQ(checker.QueryPoint(Point(50, 50, 50), inside), 2);
    checker.Preprocess();
    EXPECT_TRUE(Inside(checker, Point(50, 50, 50)));
    checker.SetBorderModel(mesh);
    inside = false;
    EXPECT_EQ(checker.QueryPoint(Point(50, 50, 50), inside), 2) << "a new model needs Preprocess again";
    EXPECT_FALSE(inside);
}

TEST(SurfacePointInside, BoxPointsTable)
{
    MStlBase mesh;
    SurfaceTest::AddBox(mesh, 0, 0, 0, 100, 100, 100);
    MPointInsideModelChecker checker;
    checker.SetBorderModel(mesh);
    checker.Preprocess();
    struct Case
    {
        Point p;
        bool inside;
        char const* what;
    };
    // r = (1, sqrt 2, sqrt 3) points out through the faces x = 100, y = 100 and z = 100 and into the box
    // through the faces x = 0, y = 0 and z = 0.
    Case const cases[] = {
        {{50, 50, 50}, true, "centre"},
        {{1, 1, 1}, true, "near the corner, through the diagonal split of the faces"},
        {{99, 50, 99}, true, "near an edge"},
        {{150, 50, 50}, false, "outside the bounding box"},
        {{0, 50, 50}, true, "on the face x = 0: r points inside"},
        {{100, 50, 50}, false, "on the face x = 100: r points outside"},
        {{50, 50, 0}, true, "on the face z = 0, on the diagonal of its two triangles"},
        {{0, 0, 0}, true, "on the corner where r points inside"},
        {{100, 100, 100}, false, "on the corner where r points outside"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Inside(checker, c.p), c.inside) << c.what;
}

// A column 1 x 1 mm across and 10 mm high, centred on z = 0. From (1, 1, 0) the ray r leaves it through
// the face y = 10000 after about 17320 units, farther than the diagonal of the x and y extents alone
// (14142): the search along the ray must reach the whole diagonal, z extent included.
TEST(SurfacePointInside, TheRaySearchReachesAlongTheWholeDiagonal)
{
    MStlBase mesh;
    SurfaceTest::AddBox(mesh, 0, 0, -50000, 10000, 10000, 50000);
    MPointInsideModelChecker checker;
    checker.SetBorderModel(mesh);
    checker.Preprocess();
    EXPECT_DOUBLE_EQ(MPointInsideModelChecker::_GetModelDiagonalLength(mesh), std::sqrt(1.02e10));
    EXPECT_TRUE(Inside(checker, Point(1, 1, 0)));
    EXPECT_TRUE(Inside(checker, Point(1, 1, -49000)));
}

// The triangle in the plane x = 10, normal +x: r crosses it ahead of a point below x = 10 only.
TEST(SurfacePointInside, ARayFromThePlaneOrBeyondItStaysOnOneSide)
{
    MStlBase mesh;
    MStlTriangle* t = mesh.AddTriangle(mesh.AddPoint(10, 0, 0, false), mesh.AddPoint(10, 10, 0, false),
                                       mesh.AddPoint(10, 0, 10, false));
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(MPointInsideModelChecker::_IsIrrationalRayOnOneSideOfTrianglePlane(Point(0, 1, 1), *t));
    EXPECT_TRUE(MPointInsideModelChecker::_IsIrrationalRayOnOneSideOfTrianglePlane(Point(20, 1, 1), *t));
    EXPECT_TRUE(MPointInsideModelChecker::_IsIrrationalRayOnOneSideOfTrianglePlane(Point(10, 1, 1), *t))
        << "a point in the plane";
}

TEST(SurfacePointInside, CavityAndNonConvexTorus)
{
    MStlBase hollow;
    SurfaceTest::AddBox(hollow, 0, 0, 0, 1000, 1000, 1000);
    // The cavity's triangles face inward: the shell between the two boxes is the solid.
    MStlBase inner;
    SurfaceTest::AddBox(inner, 300, 300, 300, 700, 700, 700);
    inner.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* n) {
        MStlTriangle& t = n->element;
        hollow.AddTriangle(
            hollow.AddPoint(t.GetPoint(0)->GetX(), t.GetPoint(0)->GetY(), t.GetPoint(0)->GetZ(), false),
            hollow.AddPoint(t.GetPoint(2)->GetX(), t.GetPoint(2)->GetY(), t.GetPoint(2)->GetZ(), false),
            hollow.AddPoint(t.GetPoint(1)->GetX(), t.GetPoint(1)->GetY(), t.GetPoint(1)->GetZ(), false));
    });
    MPointInsideModelChecker checker;
    checker.SetBorderModel(hollow);
    checker.Preprocess();
    EXPECT_FALSE(Inside(checker, Point(500, 500, 500))) << "in the cavity";
    EXPECT_TRUE(Inside(checker, Point(100, 500, 500))) << "in the shell";
    EXPECT_TRUE(Inside(checker, Point(800, 800, 800))) << "in the shell";

    double const R = 50000, r = 20000;
    MStlBase torus;
    SurfaceTest::AddTorus(torus, R, r, 120, 60);
    checker.SetBorderModel(torus);
    checker.Preprocess();
    std::mt19937 rng(11);
    std::uniform_int_distribution<long> xy(-72000, 72000), z(-22000, 22000);
    int tested = 0;
    for (int i = 0; i < 3000; ++i)
    {
        Point const p(xy(rng), xy(rng), z(rng));
        double const level = TorusLevel(R, r, double(p.x), double(p.y), double(p.z));
        // Far enough from the tessellation's chords and rounding.
        if (std::abs(level) < 0.08 * r * r)
            continue;
        ++tested;
        ASSERT_EQ(Inside(checker, p), level < 0) << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_GT(tested, 1500);
}

TEST(SurfacePointInside, SharedEdgesAndCornersCountOnce)
{
    // A fan of triangles around the corner (0, 0, 0) of a tetrahedron-like closed pyramid, probed by points
    // whose ray runs just past the shared edges and the apex.
    MStlBase mesh;
    long const h = 1000;
    MStlPoint* apex = mesh.AddPoint(0, 0, h, false);
    MStlPoint* base[4] = {mesh.AddPoint(-h, -h, 0, false), mesh.AddPoint(h, -h, 0, false),
                          mesh.AddPoint(h, h, 0, false), mesh.AddPoint(-h, h, 0, false)};
    for (int i = 0; i < 4; ++i)
        mesh.AddTriangle(base[i], base[(i + 1) % 4], apex);
    mesh.AddTriangle(base[0], base[2], base[1]);
    mesh.AddTriangle(base[0], base[3], base[2]);
    MPointInsideModelChecker checker;
    checker.SetBorderModel(mesh);
    checker.Preprocess();
    // Points straight below the apex: their rays leave near the apex and the slanted edges.
    for (long z = 1; z < h; z += 37)
        EXPECT_TRUE(Inside(checker, Point(0, 0, z))) << z;
    for (long d = 1; d < h; d += 53)
        EXPECT_TRUE(Inside(checker, Point(-d / 2, -d / 2, 1))) << d;
    EXPECT_FALSE(Inside(checker, Point(h, h, h))) << "outside, in the bounding box";
}

TEST(SurfacePointInside, DegenerateTrianglesNeverCount)
{
    MStlBase mesh;
    MStlTriangle* t = mesh.AddTriangle(mesh.AddPoint(10, 0, 0, false), mesh.AddPoint(20, 0, 0, false),
                                       mesh.AddPoint(30, 0, 0, false));
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(MPointInsideModelChecker::_DoesIrrationalRayIntersectTriangle(Point(0, 0, 0), *t));
}

TEST(SurfacePointInside, Sqrt3Sqrt2SignsTable)
{
    long long const big = (1LL << 62) + 12345;
    struct Case
    {
        long long a, b, c;
        int sign;
    };
    Case const cases[] = {
        {0, 0, 0, 0},          {1, 0, 0, 1},
        {0, -1, 0, -1},        {-3, 2, 0, -1},    // 2 sqrt 2 = 2.83 < 3
        {-2, 0, 1, -1},                           // sqrt 3 = 1.73 < 2
        {-1, -1, 2, 1},                           // 2 sqrt 3 = 3.46 > 2.41
        {5, 0, -3, -1},                           // 3 sqrt 3 = 5.196 > 5
        {-7, 0, 4, -1},                           // 4 sqrt 3 = 6.93 < 7
        {99, -70, 0, 1},                          // 70 sqrt 2 = 98.995
        {-99, 70, 0, -1},      {-big, big, 0, 1}, // sqrt 2 > 1 at the 64-bit edge
        {big, big, -big, 1},                      // 1 + 1.41 > 1.73
        {-big, -big, big, -1}, {INT64_MIN + 1, INT64_MAX, INT64_MAX, 1},
    };
    for (Case const& c : cases)
        EXPECT_EQ(MPointInsideModelChecker::_GetSqrt3Sqrt2PolynomSign(c.a, c.b, c.c), c.sign)
            << c.a << " " << c.b << " " << c.c;
}

TEST(SurfacePointInside, ExactForCoordinatesBeyondTwoToTheThirtyOne)
{
    // A box whose extent is far beyond 2^31 units: the crossing test widens its arithmetic.
    long const s = 1L << 40;
    MStlBase mesh;
    SurfaceTest::AddBox(mesh, -s, -s, -s, s, s, s);
    MPointInsideModelChecker checker;
    checker.SetBorderModel(mesh);
    checker.Preprocess();
    EXPECT_TRUE(Inside(checker, Point(0, 0, 0)));
    EXPECT_TRUE(Inside(checker, Point(s - 1, s - 1, s - 1)));
    EXPECT_TRUE(Inside(checker, Point(-s + 1, s / 3, -s + 7)));
    EXPECT_FALSE(Inside(checker, Point(s, 0, 0))) << "on the face x = max, r points outside";

    // Near the ends of the 64-bit range the rotation's rounding is far above 10 units.
    long const h = 1L << 61;
    MStlBase far;
    SurfaceTest::AddBox(far, -h, -h, -h, h, h, h);
    checker.SetBorderModel(far);
    checker.Preprocess();
    EXPECT_TRUE(Inside(checker, Point(h - 5, h - 7, h - 3)));
    EXPECT_TRUE(Inside(checker, Point(-h + 1, 12345, h - 1)));
    EXPECT_FALSE(Inside(checker, Point(h, h - 7, 0))) << "on the face x = max";

    // A single far triangle: the narrow path would overflow its 64-bit cross products here.
    long const f = 3L << 40;
    MStlBase one;
    MStlTriangle* t = one.AddTriangle(one.AddPoint(f, -f, -f, false), one.AddPoint(f, f, -f, false),
                                      one.AddPoint(f, 0, f, false));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(MPointInsideModelChecker::_DoesIrrationalRayIntersectTriangle(Point(f - 10, 0, 0), *t));
    EXPECT_FALSE(MPointInsideModelChecker::_DoesIrrationalRayIntersectTriangle(Point(f + 10, 0, 0), *t));
    EXPECT_TRUE(MPointInsideModelChecker::_DoesIrrationalLineIntersectTriangle(Point(f + 10, 0, 0), *t));
    EXPECT_FALSE(MPointInsideModelChecker::_IsIrrationalRayOnOneSideOfTrianglePlane(Point(-f, 0, 0), *t));
}
