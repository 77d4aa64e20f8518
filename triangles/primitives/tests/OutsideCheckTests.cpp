/*
 * Builds solids with the primitive generators, writes them as binary STL and has outside programs
 * measure them, so the generators are not judged by mesh code alone. One suite holds admesh's
 * facet count, edge faults and volume against volumes worked out here from polygon areas. The
 * other compares volume, area and extents with the same shape exported by openscad. Each row
 * carries a closure that builds the mesh and a name that also goes into the file names. A test is
 * skipped when admesh or openscad is needed and absent.
 */
#include "triangles/primitives/Boxes.h"
#include "triangles/primitives/ConesAndCylinders.h"
#include "triangles/primitives/PrimitiveRecords.h"
#include "triangles/primitives/Spheres.h"
#include "triangles/primitives/Tori.h"
#include "triangles/primitives/Tubes.h"

#include "PrimitiveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

using namespace TrevSDK::Triangles::Primitives;
using namespace PrimitiveTest;

namespace
{
constexpr double kPi = std::numbers::pi;
MMPoint3d<double> const O(0, 0, 0);

// Edge count of a circle of the radius (mm) at the tolerance (mm), by the kit's rule.
double Edges(double radius, double tolerance)
{
    // Radius and tolerance are scaled to internal units, 10000 to the millimetre. The count is
    // returned as a double so that the area formulas divide without truncation.
    CStlPrimitiveRegularPolygon polygon;
    double edge = -1;
    polygon.CreateFromRadiusAndTolerance(O, radius * 10000, tolerance * 10000, edge);
    return static_cast<double>(polygon.NumEdges);
}
double PolygonArea(double n, double r)
{
    // Sums n triangles around the centre, each r * r * sin(2 pi / n) / 2. For n = 6 and r = 5 the
    // area is 64.95, so a prism 10 high must hold 649.5 mm^3, not the 785.4 of a round cylinder.
    return n / 2.0 * r * r * std::sin(2.0 * kPi / n);
}
double Frustum(double a1, double a2, double h)
{
    // Holds for two similar, parallel outlines. Areas 50 and 0 at height 10 give the pyramid's
    // 166.67; equal areas reduce it to area times height.
    return h / 3.0 * (a1 + a2 + std::sqrt(a1 * a2));
}

// The outline ring of a rounded box in millimetres, its points truncated to whole units as the
// generator makes them.
double RoundedRingArea(double sx, double sy, double r, double t)
{
    double const k = 10000;
    double const s = 1.0 - t / r;
    long m = 3;
    // At t = 0 the cosine s is 1 and acos returns 0, so the guard avoids the division and leaves 3
    // segments a quarter. For r = 1 and t = 0.01, pi / acos(0.99) is cut to 22, and (22 + 1) / 4
    // in whole numbers gives m = 5.
    if (s > -1 && s < 1)
        m = std::max(3L, (static_cast<long>(kPi / std::fabs(std::acos(s))) + 1) / 4);
    double const hx = (sx / 2 - r) * k, hy = (sy / 2 - r) * k;
    double const cx[4] = {hx, hx, -hx, -hx}, cy[4] = {hy, -hy, -hy, hy};
    std::vector<std::pair<double, double>> ring;
    for (long arc = 0; arc < 4; ++arc)
        for (long i = arc * m; i <= (arc + 1) * m; ++i)
        {
            // The angle runs from +y toward +x, and the corner centres follow in the same order.
            // Both ends of each arc are kept: the last point of one arc and the first of the next
            // share an angle but not a centre, which makes the straight side between them. With m
            // = 5 the ring has 4 * 6 = 24 points.
            double const a = i * kPi / (2.0 * m);
            ring.emplace_back(std::trunc(cx[arc] + r * k * std::sin(a)) / k,
                              std::trunc(cy[arc] + r * k * std::cos(a)) / k);
        }
    // The ring runs clockwise, so its shoelace area is negative and the sign is turned.
    return -ShoelaceArea(ring);
}

// The name becomes part of the scratch file name and must be unique within the suite, or tests
// running in parallel would overwrite each other's STL.
struct SolidRow
{
    std::function<bool(MStlBase&)> create;
    double low, high; // closed-form volume (equal bounds) or the bounds it must lie between, mm^3
    char const* name;
};

class ClosedSolidsAgainstAdmesh : public ::testing::TestWithParam<SolidRow>
{
};

TEST_P(ClosedSolidsAgainstAdmesh, OnePartNoBadEdgesAndTheClosedFormVolume)
{
    if (!HaveTool("admesh"))
        GTEST_SKIP() << "admesh is not installed";
    SolidRow const& row = GetParam();
    MStlBase mesh;
    ASSERT_TRUE(row.create(mesh)) << row.name;
    std::string const path = ScratchPath(std::string(row.name) + ".stl");
    ASSERT_TRUE(WriteBinaryStl(mesh, path));
    AdmeshReport const report = RunAdmesh(path);
    ASSERT_TRUE(report.ran) << row.name;
    EXPECT_EQ(mesh.GetNumTriangles(), report.facets) << row.name;
    EXPECT_EQ(1u, report.parts) << row.name;
    EXPECT_EQ(0u, report.disconnectedFacets) << row.name;
    EXPECT_EQ(0u, report.backwardsEdges) << row.name;
    EXPECT_EQ(0u, report.normalsFixed) << row.name;
    double const area = StlArea(path);
    // StlArea returns -1 when it cannot measure, which would make the slack below too small, so
    // the test stops here.
    ASSERT_GT(area, 0.0);
    // Every point lies within one internal unit (1e-4 mm) of its exact place; the file holds floats.
    double const slack = area * 1e-4 + 1e-6 * row.high;
    // The slack is the volume swept if the whole surface moved by one unit, plus a millionth of
    // the volume for float rounding. For the 10 x 20 x 30 box the area is 2200 mm^2, so 0.22 +
    // 0.006 = 0.226 mm^3 is allowed around 6000.
    EXPECT_GE(report.volume, row.low - slack) << row.name;
    EXPECT_LE(report.volume, row.high + slack) << row.name;
    std::printf("[ figures  ] %-28s %7lu facets  admesh volume %12.4f  closed form %12.4f .. %12.4f\n",
                row.name, report.facets, report.volume, row.low, row.high);
}

SolidRow Exact(std::function<bool(MStlBase&)> f, double v, char const* name)
{
    return {std::move(f), v, v, name};
}

// Set during static initialisation in the order written, so they must stay below O, which Edges
// reads. Each has to repeat the radius and tolerance of the rows it serves, or the expected
// polygon gets a different edge count from the mesh.
double const n5 = Edges(5, 0.01), n2 = Edges(2, 0.01), n10 = Edges(10, 0.05), n5t = Edges(5, 0.05);
double const nTube = Edges(5, ToleranceForTube(5, 4, 1));

// Expected volumes are those of the faceted solid, not of the smooth one. Spheres and tori get
// bounds instead: the smooth body above, and below it the body with its radius reduced by two
// tolerances, such as 0.6 - 0.02 = 0.58 for the torus. The cut box loses four corner triangles of
// 1 * 2 / 2 mm^2, hence 200 - 4.
INSTANTIATE_TEST_SUITE_P(
    Solids, ClosedSolidsAgainstAdmesh,
    ::testing::Values(
        Exact(
            [](MStlBase& m) {
                double e = -1;
                return CreateBox(m, O, 10, 20, 30, e);
            },
            6000, "box"),
        Exact(
            [](MStlBase& m) {
                double e = 1;
                return CreateBox(m, MMPoint3d<double>(1, 2, 3), 7.5, 3.25, 12.1, e);
            },
            7.5 * 3.25 * 12.1, "subdivided_box"),
        Exact([](MStlBase& m) { return CreateRoundedBox(m, O, 10, 20, 5, 1, 0.01); },
              RoundedRingArea(10, 20, 1, 0.01) * 5, "rounded_box"),
        Exact([](MStlBase& m) { return CreateCutBox(m, O, 10, 20, 5, 1, 2); }, (200 - 4) * 5.0, "cut_box"),
        Exact(
            [](MStlBase& m) {
                // The edge vectors form a triangular matrix, so the volume is the product of its
                // diagonal, 10 * 10 * 10.
                return CreateParallelepipedum(m, O, MMPoint3d<double>(10, 0, 0), MMPoint3d<double>(2, 10, 0),
                                              MMPoint3d<double>(1, 2, 10));
            },
            1000, "parallelepiped"),
        Exact(
            [](MStlBase& m) {
                // Swapping the first two edges turns the determinant to -1000; the generator still
                // has to deliver an outward-facing solid of +1000.
                return CreateParallelepipedum(m, O, MMPoint3d<double>(2, 10, 0), MMPoint3d<double>(10, 0, 0),
                                              MMPoint3d<double>(1, 2, 10));
            },
            1000, "left_handed_parallelepiped"),
        Exact([](MStlBase& m) { return CreateCylinder(m, O, 5, 10, 0.01, -1.0); }, PolygonArea(n5, 5) * 10,
              "cylinder"),
        Exact([](MStlBase& m) { return CreateCylinder(m, O, 5, 10, 0.01, 2.0); }, PolygonArea(n5, 5) * 10,
              "subdivided_cylinder"),
        Exact(
            [](MStlBase& m) {
                // The axis is (3, -4, 5), of length sqrt(9 + 16 + 25) = sqrt(50).
                return CreateCylinder(m, MMPoint3d<double>(1, 2, 3), MMPoint3d<double>(4, -2, 8), 2, 0.01,
                                      -1.0);
            },
            PolygonArea(n2, 2) * std::sqrt(50.0), "two_point_cylinder"),
        Exact([](MStlBase& m) { return CreatePrism(m, O, 5, 10, 6, -1.0); }, PolygonArea(6, 5) * 10,
              "prism_6"),
        Exact([](MStlBase& m) { return CreatePrism(m, O, 5, 10, 17, 1.0); }, PolygonArea(17, 5) * 10,
              "subdivided_prism_17"),
        Exact([](MStlBase& m) { return CreatePyramid(m, O, 5, 0, 10, 4, -1.0); },
              Frustum(PolygonArea(4, 5), 0, 10), "pyramid_4"),
        Exact([](MStlBase& m) { return CreatePyramid(m, O, 5, 2, 10, 17, 1.5); },
              Frustum(PolygonArea(17, 5), PolygonArea(17, 2), 10), "subdivided_pyramid_frustum"),
        Exact([](MStlBase& m) { return CreateCone(m, O, 10, 5, 10, 0.05, 2.0); },
              Frustum(PolygonArea(n10, 10), PolygonArea(n10, 5), 10), "subdivided_cone_frustum"),
        Exact(
            [](MStlBase& m) {
                // The axis (3, 4, 0) has length 5, and the apex is at the start.
                return CreateCone(m, MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(3, 4, 0), 0, 2, 0.01,
                                  -1.0);
            },
            Frustum(PolygonArea(n2, 2), 0, 5), "two_point_cone"),
        Exact([](MStlBase& m) { return CreateTube(m, O, MMPoint3d<double>(0, 0, 10), 5, 4, 0.05, -1.0); },
              n5t / 2 * (25 - 16) * std::sin(2 * kPi / n5t) * 10, "tube"),
        Exact(
            [](MStlBase& m) {
                return CreateTube(m, MMPoint3d<double>(1, 1, 1), MMPoint3d<double>(7, -3, 9), 5, 0, 0.05,
                                  -1.0);
            },
            PolygonArea(n5t, 5) * std::sqrt(36.0 + 16 + 64), "tube_without_hole"),
        Exact([](MStlBase& m) { return CreateTubeRegular(m, O, MMPoint3d<double>(0, 0, 10), 5, 4, 1); },
              nTube / 2 * (25 - 16) * std::sin(2 * kPi / nTube) * 10, "regular_tube"),
        SolidRow{[](MStlBase& m) { return CreateSphere(m, O, 1, 0.01); },
                 4.0 / 3 * kPi* std::pow(1 - 0.02, 3), 4.0 / 3 * kPi, "sphere_1"},
        SolidRow{[](MStlBase& m) { return CreateSphere(m, MMPoint3d<double>(3, 2, 1), 5, 0.05); },
                 4.0 / 3 * kPi* std::pow(5 - 0.1, 3), 4.0 / 3 * kPi * 125, "sphere_5"},
        SolidRow{[](MStlBase& m) { return CreateTorus(m, O, 20, 0.6, 0.01); },
                 2 * kPi* kPi * 20 * std::pow(0.58, 2), 2 * kPi* kPi * 20 * 0.36, "torus"},
        SolidRow{[](MStlBase& m) { return CreateTorusRegular(m, O, MMPoint3d<double>(1, 1, 0), 10, 2, 0.5); },
                 2 * kPi* kPi * 10 * std::pow(2 - 2 * ToleranceForTorus(10, 2, 0.5), 2),
                 2 * kPi* kPi * 10 * 4, "tilted_regular_torus"}));

// OpenSCAD's cylinder against ours: the same polygon (vertex 0 on +x), so admesh finds the same volume
// and extents, and python3 the same area.
struct ScadRow
{
    std::string scad;
    std::function<bool(MStlBase&)> create;
    char const* name;
};

class AgainstOpenScad : public ::testing::TestWithParam<ScadRow>
{
};

TEST_P(AgainstOpenScad, SameVolumeAreaAndExtents)
{
    if (!HaveTool("admesh") || !HaveTool("openscad"))
        GTEST_SKIP() << "admesh or openscad is not installed";
    ScadRow const& row = GetParam();
    std::string const scadPath = ScratchPath(std::string(row.name) + ".scad");
    std::string const theirs = ScratchPath(std::string(row.name) + "_openscad.stl");
    std::string const ours = ScratchPath(std::string(row.name) + "_ours.stl");
    FILE* f = std::fopen(scadPath.c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs(row.scad.c_str(), f);
    std::fclose(f);
    // A file left by an earlier run would hide a failed export. Once it is removed, a failure
    // leaves admesh nothing to report and the check on b.ran stops the test.
    std::remove(theirs.c_str());
    // The qualifier is needed: inside a test body the plain name Run finds the private member of
    // testing::Test first.
    PrimitiveTest::Run("openscad -o '" + theirs + "' '" + scadPath + "' 2>&1");
    MStlBase mesh;
    ASSERT_TRUE(row.create(mesh));
    ASSERT_TRUE(WriteBinaryStl(mesh, ours));
    AdmeshReport const a = RunAdmesh(ours), b = RunAdmesh(theirs);
    ASSERT_TRUE(a.ran && b.ran) << row.name;
    double const areaA = StlArea(ours), areaB = StlArea(theirs);
    EXPECT_NEAR(b.volume, a.volume, 1e-4 * b.volume) << row.name;
    EXPECT_NEAR(areaB, areaA, 1e-4 * areaB) << row.name;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Allows one internal unit, 1e-4 mm, with one percent on top for the rounding of the
        // printed and stored figures.
        EXPECT_NEAR(b.min[axis], a.min[axis], 1.01e-4) << row.name << " axis " << axis;
        EXPECT_NEAR(b.max[axis], a.max[axis], 1.01e-4) << row.name << " axis " << axis;
    }
    EXPECT_EQ(0u, a.disconnectedFacets);
    std::printf(
        "[ figures  ] %-12s volume ours %.6f openscad %.6f | area ours %.6f openscad %.6f | x %.5f..%.5f vs "
        "%.5f..%.5f\n",
        row.name, a.volume, b.volume, areaA, areaB, a.min[0], a.max[0], b.min[0], b.max[0]);
}

// Height 10 and centring are fixed in the text, so a row using it must build its own solid with
// height 10 around O.
std::string ScadCylinder(double r1, double r2, int n)
{
    char text[160];
    std::snprintf(text, sizeof text, "cylinder(r1=%g, r2=%g, h=10, $fn=%d, center=true);\n", r1, r2, n);
    return text;
}

// The 49 is the edge count the kit gives radius 5 at tolerance 0.01; if that rule changes, this
// row has to follow.
INSTANTIATE_TEST_SUITE_P(
    Cylinders, AgainstOpenScad,
    ::testing::Values(
        ScadRow{"cylinder(r=5, h=10, $fn=49, center=true);\n",
                [](MStlBase& m) { return CreateCylinder(m, O, 5, 10, 0.01, -1.0); }, "cylinder_49"},
        ScadRow{ScadCylinder(5, 5, 3), [](MStlBase& m) { return CreatePrism(m, O, 5, 10, 3, -1.0); },
                "prism_3"},
        ScadRow{ScadCylinder(5, 5, 6), [](MStlBase& m) { return CreatePrism(m, O, 5, 10, 6, -1.0); },
                "prism_6"},
        ScadRow{ScadCylinder(5, 5, 17), [](MStlBase& m) { return CreatePrism(m, O, 5, 10, 17, -1.0); },
                "prism_17"},
        ScadRow{ScadCylinder(5, 2, 3), [](MStlBase& m) { return CreatePyramid(m, O, 5, 2, 10, 3, -1.0); },
                "frustum_3"},
        ScadRow{ScadCylinder(5, 2, 6), [](MStlBase& m) { return CreatePyramid(m, O, 5, 2, 10, 6, -1.0); },
                "frustum_6"},
        ScadRow{ScadCylinder(5, 2, 17), [](MStlBase& m) { return CreatePyramid(m, O, 5, 2, 10, 17, -1.0); },
                "frustum_17"}));
} // namespace
