/*
 * Runs the solid generators and checks the meshes in memory: point and triangle counts, surface
 * names and order, extents, single vertices, closedness and the sign of the volume. Two
 * table-driven suites carry the bulk. SolidCounts builds a row's solid into a mesh that already
 * holds a box and compares what the row asks for; Rejected does likewise with arguments that must
 * return false and leave nothing behind. The single tests cover what counts cannot show, such as
 * rounding, wall thickness and the place of vertex 0. Coordinates read from a mesh are internal
 * units, 10000 to the millimetre.
 */
#include "triangles/primitives/Boxes.h"
#include "triangles/primitives/ConesAndCylinders.h"
#include "triangles/primitives/Spheres.h"
#include "triangles/primitives/Tori.h"
#include "triangles/primitives/Tubes.h"

#include "BoxObjects.h"
#include "PrimitiveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>

using namespace TrevSDK::Triangles::Primitives;
using PrimitiveTest::CountPoints;
using PrimitiveTest::SurfaceNames;
using PrimitiveTest::SurfaceTriangleCounts;

namespace
{
using Names = std::vector<std::string>;
using Counts = std::vector<unsigned long>;
// Serves as the centre in calls with one point and as the start in calls with two. A cone of
// height 10 centred here has its top at z = 5 mm, while a pyramid from here to (0, 0, 10) starts
// at z = 0.
MMPoint3d<double> const O(0, 0, 0);

// One generator call with the mesh it should leave.
struct CountRow
{
    std::function<bool(MStlBase&)> create;
    // Since 0 switches this check off, a row that expects an empty mesh has to say so through
    // triangles = 0.
    unsigned long points; // 0: not checked
    long triangles;       // -1: not checked
    Names names;          // empty: not checked
    Counts counts;        // triangles per surface; empty: not checked
    bool closed;          // every edge matched by one reversed edge, positive volume
    char const* probes;
};

class SolidCounts : public ::testing::TestWithParam<CountRow>
{
};

TEST_P(SolidCounts, BuildsTheExpectedMesh)
{
    CountRow const& row = GetParam();
    MStlBase mesh;
    // Content from an earlier call is replaced.
    double edge = -1;
    // Remains of this box, 8 points and 12 triangles, would upset the counts and the surface
    // names. For the rows that expect 0 triangles it is what shows that the generator cleared the
    // mesh.
    ASSERT_TRUE(CreateBox(mesh, MMPoint3d<double>(50, 50, 50), 1, 1, 1, edge));
    ASSERT_TRUE(row.create(mesh)) << row.probes;
    if (row.points != 0)
        EXPECT_EQ(row.points, CountPoints(mesh)) << row.probes;
    if (row.triangles >= 0)
        EXPECT_EQ(static_cast<unsigned long>(row.triangles), mesh.GetNumTriangles()) << row.probes;
    if (!row.names.empty())
        EXPECT_EQ(row.names, SurfaceNames(mesh)) << row.probes;
    if (!row.counts.empty())
        EXPECT_EQ(row.counts, SurfaceTriangleCounts(mesh)) << row.probes;
    // A false flag makes no claim; it does not assert that the mesh is open. The sign of the
    // volume is checked as well, because a solid turned inside out still has every edge matched by
    // a reversed one.
    if (row.closed)
    {
        EXPECT_TRUE(PrimitiveTest::IsClosedAndConsistent(mesh)) << row.probes;
        EXPECT_GT(PrimitiveTest::SignedVolumeMm3(mesh), 0.0) << row.probes;
    }
}

// The order is part of the expectation. Going by the counts of the subdivided box below, Right and
// Left are the 20 x 30 faces, Bottom and Top the 10 x 30 ones, and Back and Front the 10 x 20
// ones.
Names const kBoxFaces = {"Right", "Left", "Bottom", "Top", "Back", "Front"};

// The rounded and cut boxes are two outline rings plus a centre point for each cap. With 5
// segments a quarter the ring has 4 * 6 = 24 points, so 2 * 24 + 2 = 50 points and 48 + 24 + 24 =
// 96 triangles. With 3 segments the ring has 16 points, which gives 34 and 64; the cut box has a
// ring of 8, which gives 18 and 32.
INSTANTIATE_TEST_SUITE_P(
    Boxes, SolidCounts,
    ::testing::Values(CountRow{[](MStlBase& m) {
                                   double e = -1;
                                   return CreateBox(m, O, 10, 20, 30, e);
                               },
                               8,
                               12,
                               kBoxFaces,
                               {2, 2, 2, 2, 2, 2},
                               true,
                               "plain box"},
                      CountRow{[](MStlBase& m) {
                                   // Edges of 10 mm cut the sides into 1, 2 and 3 segments. The
                                   // lattice has 2 * 3 * 4 = 24 points, all on the surface because
                                   // one side is undivided, and 2 * 2 * (2 * 3 + 1 * 3 + 1 * 2) =
                                   // 44 triangles.
                                   double e = 10;
                                   return CreateBox(m, O, 10, 20, 30, e);
                               },
                               24,
                               44,
                               kBoxFaces,
                               {12, 12, 6, 6, 4, 4},
                               true,
                               "box subdivided by 10 mm"},
                      CountRow{[](MStlBase& m) { return CreateRoundedBox(m, O, 10, 20, 5, 1, 0.01); },
                               50,
                               96,
                               {"Mantle", "Bottom", "Top"},
                               {48, 24, 24},
                               true,
                               "rounded box: 5 segments a quarter"},
                      CountRow{[](MStlBase& m) { return CreateRoundedBox(m, O, 10, 20, 5, 1, 0); },
                               34,
                               64,
                               {"Mantle", "Bottom", "Top"},
                               {32, 16, 16},
                               true,
                               "rounded box, tolerance 0: 3 segments"},
                      CountRow{[](MStlBase& m) { return CreateCutBox(m, O, 10, 20, 5, 1, 1); },
                               18,
                               32,
                               {"Mantle", "Bottom", "Top"},
                               {16, 8, 8},
                               true,
                               "cut box"},
                      CountRow{[](MStlBase& m) {
                                   return CreateParallelepipedum(m, O, MMPoint3d<double>(10, 0, 0),
                                                                 MMPoint3d<double>(0, 10, 0),
                                                                 MMPoint3d<double>(0, 0, 10));
                               },
                               8,
                               12,
                               kBoxFaces,
                               {},
                               true,
                               "parallelepiped of a cube"},
                      CountRow{[](MStlBase& m) {
                                   // These edges have the determinant -1000. If the faces were
                                   // wound as for a right-handed frame, the mesh would still close
                                   // but its signed volume would be negative, which the closed
                                   // flag catches.
                                   return CreateParallelepipedum(m, O, MMPoint3d<double>(0, 10, 0),
                                                                 MMPoint3d<double>(10, 0, 0),
                                                                 MMPoint3d<double>(2, 3, 10));
                               },
                               8,
                               12,
                               kBoxFaces,
                               {},
                               true,
                               "left-handed frame still faces out"},
                      CountRow{[](MStlBase& m) { return CreateRectangularPlatformObject(m, O, 100, 50, 2); },
                               0,
                               28,
                               {},
                               {12, 8, 8},
                               false,
                               "rectangular platform"},
                      CountRow{[](MStlBase& m) { return CreateCylindricalPlatformObject(m, O, 5, 0.01, 2); },
                               0,
                               49 * 7,
                               {},
                               {},
                               false,
                               "cylindrical platform"}));

// A side band has two triangles per rim edge, and a cap of b rings has 2b - 1 per rim edge. For
// the cylinder divided by 2 mm, the height gives 5 bands, 49 * 2 * 5 = 490, and the radius 3
// rings, 49 * 5 = 245. Cones and cylinders keep their side in one surface, prisms and pyramids
// have one per side, and an end of radius 0 has no cap surface.
INSTANTIATE_TEST_SUITE_P(
    ConeLikes, SolidCounts,
    ::testing::Values(CountRow{[](MStlBase& m) {
                                   // The rim has 19 points; with the apex and the centre of the
                                   // bottom cap that makes 21. Side and cap are one fan of 19
                                   // triangles each.
                                   double e = -1;
                                   return CreateCone(m, MMPoint3d<double>(10, 0, 0),
                                                     MMPoint3d<double>(13.3333, 0, 0), 0.8, 0, 0.01, e);
                               },
                               21,
                               38,
                               {"Mantle", "Bottom"},
                               {19, 19},
                               true,
                               "two-point cone to an apex"},
                      CountRow{[](MStlBase& m) {
                                   // Two rims of 11 points and two cap centres make 24 points; the
                                   // triangles are 2 * 11 on the side and 11 in each cap.
                                   double e = -1;
                                   return CreateCylinder(m, MMPoint3d<double>(0, 0, 0),
                                                         MMPoint3d<double>(0, 3, 4), 0.25, 0.01, e);
                               },
                               24,
                               44,
                               {"Mantle", "Top", "Bottom"},
                               {22, 11, 11},
                               true,
                               "two-point cylinder"},
                      CountRow{[](MStlBase& m) { return CreateCylinder(m, O, 5, 10, 0.01, 2.0); },
                               0,
                               980,
                               {"Mantle", "Top", "Bottom"},
                               {490, 245, 245},
                               true,
                               "cylinder subdivided by 2 mm"},
                      CountRow{[](MStlBase& m) { return CreatePrism(m, O, 5, 10, 6, -1.0); },
                               14,
                               24,
                               {"Mantle Surface 1", "Mantle Surface 2", "Mantle Surface 3",
                                "Mantle Surface 4", "Mantle Surface 5", "Mantle Surface 6", "Top", "Bottom"},
                               {2, 2, 2, 2, 2, 2, 6, 6},
                               true,
                               "hexagonal prism"},
                      CountRow{[](MStlBase& m) { return CreatePyramid(m, O, 5, 0, 10, 4, -1.0); },
                               6,
                               8,
                               {"Mantle Surface 1", "Mantle Surface 2", "Mantle Surface 3",
                                "Mantle Surface 4", "Bottom"},
                               {1, 1, 1, 1, 4},
                               true,
                               "square pyramid"},
                      CountRow{[](MStlBase& m) { return CreateCone(m, O, 10, 0, 1, 0.1, 1.0); },
                               0,
                               -1,
                               {},
                               {},
                               true,
                               "cone with slant bands (counted below)"},
                      CountRow{[](MStlBase& m) { return CreateCone(m, O, 10, 5, 10, 0.05, 2.0); },
                               0,
                               -1,
                               {},
                               {},
                               true,
                               "subdivided frustum closes"},
                      CountRow{[](MStlBase& m) { return CreatePyramid(m, O, 10, 5, 10, 5, 2.0); },
                               0,
                               -1,
                               {},
                               {},
                               true,
                               "subdivided pyramid frustum closes"}));

// The sphere rows fit 2m(m - 1) + 2 points and 4m(m - 1) triangles: m = 11 gives 222 and 440, m =
// 2 the octahedron's 6 and 8, and m = 1 no triangles although the call succeeds. A torus has twice
// as many triangles as points. The regular tube has 33 edges in 10 bands, 2 * 33 * 10 = 660 on
// each mantle. Without a hole the internal mantle stays in the list with 0 triangles, and each cap
// becomes a fan of 21.
INSTANTIATE_TEST_SUITE_P(
    Rounds, SolidCounts,
    ::testing::Values(
        CountRow{
            [](MStlBase& m) { return CreateSphere(m, O, 1, 0.01); }, 222, 440, {}, {}, true, "sphere m = 11"},
        CountRow{[](MStlBase& m) { return CreateSphere(m, O, 0.5, 0.01); },
                 114,
                 224,
                 {},
                 {},
                 true,
                 "sphere m = 8"},
        CountRow{[](MStlBase& m) { return CreateSphere(m, O, 1, 0.4); }, 6, 8, {}, {}, true, "octahedron"},
        CountRow{
            [](MStlBase& m) { return CreateSphere(m, O, 1, 0.6); }, 0, 0, {}, {}, false, "m = 1: nothing"},
        CountRow{[](MStlBase& m) { return CreateSphere(m, O, 1, 2); },
                 0,
                 24,
                 {},
                 {},
                 true,
                 "tolerance above radius"},
        CountRow{[](MStlBase& m) { return CreateTorus(m, O, 20, 0.3, 0.01); },
                 1600,
                 3200,
                 {},
                 {},
                 true,
                 "thin torus"},
        CountRow{[](MStlBase& m) { return CreateTorus(m, O, 20, 0.6, 0.01); },
                 2000,
                 4000,
                 {},
                 {},
                 true,
                 "thicker torus"},
        CountRow{[](MStlBase& m) { return CreateTorus(m, O, MMPoint3d<double>(1, 2, 3), 20, 0.6, 0.01); },
                 2000,
                 4000,
                 {},
                 {},
                 true,
                 "tilted torus"},
        CountRow{[](MStlBase& m) { return CreateTorus(m, O, 0, 0.6, 0.01); },
                 0,
                 0,
                 {},
                 {},
                 false,
                 "major radius 0"},
        CountRow{[](MStlBase& m) { return CreateTorus(m, O, 20, 0, 0.01); },
                 0,
                 0,
                 {},
                 {},
                 false,
                 "minor radius 0"},
        CountRow{[](MStlBase& m) { return CreateTube(m, O, MMPoint3d<double>(0, 0, 10), 5, 4, 0.05, -1.0); },
                 84,
                 168,
                 {"Mantle-external", "Mantle-internal", "Top", "Bottom"},
                 {42, 42, 42, 42},
                 true,
                 "tube"},
        CountRow{[](MStlBase& m) { return CreateTube(m, O, MMPoint3d<double>(0, 0, 10), 4, 5, 0.05, -1.0); },
                 84,
                 168,
                 {"Mantle-external", "Mantle-internal", "Top", "Bottom"},
                 {42, 42, 42, 42},
                 true,
                 "tube, radii swapped"},
        CountRow{[](MStlBase& m) { return CreateTube(m, O, MMPoint3d<double>(0, 0, 10), 5, 0, 0.05, -1.0); },
                 0,
                 84,
                 {"Mantle-external", "Mantle-internal", "Top", "Bottom"},
                 {42, 0, 21, 21},
                 true,
                 "tube without a hole"},
        CountRow{[](MStlBase& m) { return CreateTubeRegular(m, O, MMPoint3d<double>(0, 0, 10), 5, 4, 1); },
                 0,
                 1452,
                 {},
                 {660, 660, 66, 66},
                 true,
                 "regular tube"},
        CountRow{[](MStlBase& m) {
                     // The axis is (-5, 3, 6), parallel to no coordinate axis, so the end rings
                     // and the bands are all placed by the computed frame. The row asks only that
                     // the result closes and faces outward.
                     return CreateTube(m, MMPoint3d<double>(1, 2, 3), MMPoint3d<double>(-4, 5, 9), 5, 3.5,
                                       0.05, 0.5);
                 },
                 0,
                 -1,
                 {},
                 {},
                 true,
                 "subdivided tube between two points"}));

TEST(SolidDetails, SlantBandsOfConesAgainstHeightBandsOfPyramids)
{
    MStlBase cone, pyramid;
    // Radius 10 and height 1 set slant and height far apart: dividing by the height would give the
    // cone a single band, dividing by the slant gives it 11.
    ASSERT_TRUE(CreateCone(cone, O, 10, 0, 1, 0.1, 1.0));
    ASSERT_TRUE(CreatePyramid(pyramid, O, 10, 0, 1, 4, 1.0));
    // Pyramid: one band over 4 sides of 15 segments each (a fan); cone: 11 bands of its slant length
    // sqrt(101) over each rim point, its bottom cap 10 radial bands.
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(15u, SurfaceTriangleCounts(pyramid)[side]);
    // The innermost ring of the cap has one triangle per rim edge and the other 9 have two, 19 in
    // all. Taking the rim count from the mesh keeps the test free of the rule that chooses it.
    unsigned long const rim =
        SurfaceTriangleCounts(cone).back() / (2 * 10 - 1); // bottom cap: 10 radial bands
    // The band at the apex is a fan and the other 10 have two triangles per rim edge, so 21 for
    // each.
    EXPECT_EQ(rim * (2 * 11 - 1), SurfaceTriangleCounts(cone)[0]);
}

TEST(SolidDetails, BoxSizesRoundThroughSixtyFourBits)
{
    // The three sizes are 0.5, -0.5 and 2.5 units. Halves go away from zero on both sides, and 2.5
    // must become 3, where rounding to even would give 2.
    EXPECT_EQ(1.0, RoundSizeToUnits(0.00005, 10000));
    EXPECT_EQ(-1.0, RoundSizeToUnits(-0.00005, 10000));
    EXPECT_EQ(3.0, RoundSizeToUnits(0.00025, 10000));
    // 300 m is past 32 bits of internal units and still exact.
    EXPECT_EQ(3.0e9, RoundSizeToUnits(300000, 10000));
    MStlBase mesh;
    double edge = -1;
    // The full size of 3e9 units exceeds a signed 32-bit number while each half of 1.5e9 still
    // fits, so the extents are right only if the size was not narrowed before it was halved.
    ASSERT_TRUE(CreateBox(mesh, O, 300000, 1, 1, edge));
    EXPECT_EQ(-1500000000L, mesh.GetXMin());
    EXPECT_EQ(1500000000L, mesh.GetXMax());
}

TEST(SolidDetails, PlatformWallsAreOneMillimetreThick)
{
    // The inner rings lie 1 mm inside the outer ones on every side: points at |x| 49 and |y| 24 mm of
    // a 100 x 50 mm tray, and at 4 mm from the axis of a tray of radius 5 mm (besides the centre of
    // the top's fan).
    MStlBase tray;
    ASSERT_TRUE(CreateRectangularPlatformObject(tray, O, 100, 50, 2));
    // Taking absolute values folds the four corners of a ring into one entry, and leaving z out
    // folds the levels together, so a correct tray leaves just three pairs.
    std::set<std::pair<long, long>> corners;
    for (auto it = tray.BeginPoint(); it != tray.EndPoint(); ++it)
        corners.insert({std::labs(it->GetX()), std::labs(it->GetY())});
    EXPECT_EQ((std::set<std::pair<long, long>>{{0, 0}, {490000, 240000}, {500000, 250000}}), corners);

    MStlBase round;
    ASSERT_TRUE(CreateCylindricalPlatformObject(round, O, 5, 0.01, 2));
    std::set<long> radii;
    // Dividing by 1000 before rounding turns units into tenths of a millimetre, so a rim point
    // that is a unit or so off the circle still counts as 40 or 50. A wall of another thickness
    // would add a different number.
    for (auto it = round.BeginPoint(); it != round.EndPoint(); ++it)
        radii.insert(std::lround(std::hypot(double(it->GetX()), double(it->GetY())) / 1000.0));
    EXPECT_EQ((std::set<long>{0, 40, 50}), radii); // tenths of a millimetre
}

TEST(SolidDetails, TwoPointFramesAndTorusPlacement)
{
    MStlBase mesh;
    ASSERT_TRUE(CreatePrism(mesh, O, MMPoint3d<double>(0, 0, 10), 5, 4, -1.0));
    // u = (0, 1, 0): vertex 0 of the bottom lies on +y.
    EXPECT_NE(nullptr, mesh.GetPoint(0, 50000, 0));
    ASSERT_TRUE(CreatePrism(mesh, O, MMPoint3d<double>(10, 0, 0), 5, 4, -1.0));
    EXPECT_NE(nullptr, mesh.GetPoint(0, 0, 50000)); // u = (0, 0, 1) along +x
    MStlBase a, b;
    // The second point only sets the direction of the axis, so distances of 5 and 1 mm along z
    // must give the same torus.
    ASSERT_TRUE(CreateTorus(a, O, MMPoint3d<double>(0, 0, 5), 20, 0.3, 0.01));
    ASSERT_TRUE(CreateTorus(b, O, MMPoint3d<double>(0, 0, 1), 20, 0.3, 0.01));
    EXPECT_EQ(a.GetYMax(), b.GetYMax());
    // The outermost profile points at the path vertices: R + r/cos(pi/N).
    MStlBase flat;
    ASSERT_TRUE(CreateTorus(flat, O, 20, 0.3, 0.01));
    EXPECT_NEAR(20.0 + 0.3 / std::cos(3.14159265358979 / 100), flat.GetXMax() / 10000.0, 2e-4);
    // A torus centred on O reaches equally far above and below its plane, so the two limits cancel
    // exactly.
    EXPECT_EQ(0L, flat.GetZMin() + flat.GetZMax());
}

// The axis frame of the two-point shapes takes its first axis u from the largest component of the
// direction; on a tie the later component decides. Vertex 0 of the bottom of a square prism of radius 5
// lies at the start plus 5 u (within the rounding of the local points and of the placement); the frame
// is right-handed, so the solid stays outward.
TEST(SolidDetails, TwoPointFramesBreakTiesTowardTheLaterComponent)
{
    struct Row
    {
        char const* what;
        MMPoint3d<double> end;
        MMPoint3d<double> u;
    };
    // Each component of a unit vector that lies evenly between two axes, 0.7071. In the first row
    // vertex 0 is expected near (0, 35355, -35355).
    double const h = std::sqrt(0.5);
    for (Row const& row : {Row{"x = y = z: the third rule", {10, 10, 10}, {0, h, -h}},
                           Row{"x = y: the second rule", {10, 10, 0}, {h, -h, 0}},
                           Row{"x = z: the third rule", {10, 0, 10}, {0, 1, 0}},
                           Row{"y = z: the third rule", {0, 10, 10}, {0, h, -h}}})
    {
        MStlBase mesh;
        ASSERT_TRUE(CreatePrism(mesh, O, row.end, 5, 4, -1.0)) << row.what;
        // The mesh is searched for the point closest to the expected place, because rounding may
        // move a vertex by a unit and an exact lookup would then miss it.
        double nearest = 1e300;
        for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
            nearest = std::min(nearest, std::hypot(it->GetX() - 50000 * row.u.x, it->GetY() - 50000 * row.u.y,
                                                   it->GetZ() - 50000 * row.u.z));
        // Two internal units are 0.0002 mm, while neighbouring vertices of this square are about
        // 70,700 units apart, so no other vertex can pass for the expected one.
        EXPECT_LT(nearest, 2.0) << row.what;
        // Closedness alone would not notice a left-handed frame, which turns the whole solid
        // inside out; the volume below does.
        EXPECT_TRUE(PrimitiveTest::IsClosedAndConsistent(mesh)) << row.what;
        EXPECT_GT(PrimitiveTest::SignedVolumeMm3(mesh), 0.0) << row.what;
    }
}

// On a triangular prism neither -u nor v is a vertex, so the point at the start plus 5 u tells the
// first axis from the others; the first rule takes u = (-z/x, 0, 1) normalised, at right angles to d.
TEST(SolidDetails, TwoPointFramesPutVertexZeroOnTheFirstAxis)
{
    struct Row
    {
        char const* what;
        MMPoint3d<double> end;
        MMPoint3d<double> u;
    };
    double const h = std::sqrt(0.5);
    // For the direction (10, 0, 5) the first rule gives (-0.5, 0, 1). Its length is sqrt(1.25), so
    // normalised it is (-1, 0, 2) / sqrt(5), and its product with the direction is -10 + 10 = 0.
    double const f = 1.0 / std::sqrt(5.0);
    for (Row const& row : {Row{"x largest: the first rule", {10, 0, 5}, {-f, 0, 2 * f}},
                           Row{"x = y = z: the third rule", {10, 10, 10}, {0, h, -h}},
                           Row{"x = y: the second rule", {10, 10, 0}, {h, -h, 0}},
                           Row{"x = z: the third rule", {10, 0, 10}, {0, 1, 0}}})
    {
        MStlBase mesh;
        // Vertices lie 120 degrees apart. If the second axis took the place of u, the nearest
        // vertex would be 30 degrees away, about 25,900 units, far beyond the limit of 2.
        ASSERT_TRUE(CreatePrism(mesh, O, row.end, 5, 3, -1.0)) << row.what;
        double nearest = 1e300;
        for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
            nearest = std::min(nearest, std::hypot(it->GetX() - 50000 * row.u.x, it->GetY() - 50000 * row.u.y,
                                                   it->GetZ() - 50000 * row.u.z));
        EXPECT_LT(nearest, 2.0) << row.what;
        EXPECT_GT(PrimitiveTest::SignedVolumeMm3(mesh), 0.0) << row.what;
    }
}

// A prism's side bands come from its height alone: 10 mm in bands of 2 mm are 5, each face's edge of
// 7.07 mm in 4 segments, so 2 x 4 x 5 triangles on each of the four faces.
TEST(SolidDetails, PrismSideBandsComeFromTheHeight)
{
    MStlBase mesh;
    ASSERT_TRUE(CreatePrism(mesh, O, 5, 10, 4, 2.0));
    Counts const counts = SurfaceTriangleCounts(mesh);
    // Four sides and two caps. The assertion stops the test before the loop indexes a shorter
    // list.
    ASSERT_EQ(counts.size(), 6u);
    for (std::size_t face = 0; face < 4; ++face)
        EXPECT_EQ(counts[face], 40u) << face;
}

// A parallelepiped stands on its first point and spans its three edges; a tube with an edge length of 0
// is not subdivided, as with -1.
TEST(SolidDetails, ParallelepipedSpansItsEdgesAndATubeOfEdgeLengthZeroIsNotDivided)
{
    MStlBase box;
    // The last three arguments are end points, not edge vectors: (11, 2, 3) ends an edge of 10 mm
    // along x, so the box ends at x = 11 mm. Calls that start at O cannot show the difference,
    // because there point and vector are the same.
    ASSERT_TRUE(CreateParallelepipedum(box, MMPoint3d<double>(1, 2, 3), MMPoint3d<double>(11, 2, 3),
                                       MMPoint3d<double>(1, 12, 3), MMPoint3d<double>(1, 2, 13)));
    EXPECT_EQ(box.GetXMin(), 10000);
    EXPECT_EQ(box.GetXMax(), 110000);
    EXPECT_EQ(box.GetYMin(), 20000);
    EXPECT_EQ(box.GetYMax(), 120000);
    EXPECT_EQ(box.GetZMin(), 30000);
    EXPECT_EQ(box.GetZMax(), 130000);

    MStlBase zero, none;
    // Compares triangle counts per surface, which any extra band or cap ring would raise.
    ASSERT_TRUE(CreateTube(zero, O, MMPoint3d<double>(0, 0, 10), 5, 3, 0.05, 0.0));
    ASSERT_TRUE(CreateTube(none, O, MMPoint3d<double>(0, 0, 10), 5, 3, 0.05, -1.0));
    EXPECT_EQ(SurfaceTriangleCounts(zero), SurfaceTriangleCounts(none));
}

// One or two sides are taken: a solid without volume, not a refusal.
TEST(SolidDetails, PrismsAndPyramidsOfOneOrTwoSidesAreFlat)
{
    // Both solids are tried for each count, and the checks do not stop the test, so one failure
    // still lets the other combinations run.
    for (long sides : {1L, 2L})
    {
        MStlBase prism, pyramid;
        EXPECT_TRUE(CreatePrism(prism, O, 5, 10, sides, -1.0)) << sides;
        EXPECT_TRUE(CreatePyramid(pyramid, O, 5, 2, 10, sides, -1.0)) << sides;
        // The volume is converted from cubic units, 1e12 to the cubic millimetre, so 1e-6 here
        // allows a million cubic units of rounding.
        EXPECT_NEAR(PrimitiveTest::SignedVolumeMm3(prism), 0.0, 1e-6) << sides;
        EXPECT_NEAR(PrimitiveTest::SignedVolumeMm3(pyramid), 0.0, 1e-6) << sides;
    }
    // Rims of two points get their caps.
    MStlBase two;
    ASSERT_TRUE(CreatePrism(two, O, 5, 10, 2, -1.0));
    // Two sides still give one surface each, and both caps are listed although they enclose no
    // area.
    EXPECT_EQ(SurfaceNames(two), (Names{"Mantle Surface 1", "Mantle Surface 2", "Top", "Bottom"}));
}

namespace
{
// The triangles of a surface as their corners (internal units), each from its smallest corner on so
// that the orientation counts, sorted.
std::vector<std::array<long, 9>> SurfaceTriangles(MStlBase const& mesh, unsigned long surface)
{
    std::vector<std::array<long, 9>> out;
    for (auto* e = mesh.GetSurface(surface)->GetBeginTriangle(); e != nullptr; e = e->next)
    {
        // Corners are copied as coordinates because two meshes have their own point objects, whose
        // addresses could never match.
        std::array<std::array<long, 3>, 3> c;
        for (unsigned char k = 0; k < 3; ++k)
            c[k] = {e->element.GetPoint(k)->GetX(), e->element.GetPoint(k)->GetY(),
                    e->element.GetPoint(k)->GetZ()};
        // Rotating keeps the cyclic order, where sorting the corners would lose it. Corners B, C,
        // A become A, B, C, while the reversed triangle C, B, A becomes A, C, B and so stays
        // different.
        std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
        out.push_back({c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2], c[2][0], c[2][1], c[2][2]});
    }
    // The order in which a generator adds its triangles does not matter for the comparison.
    // Repeated triangles stay in the list, so a doubled one is still noticed.
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

// A cone with equal radii is the cylinder of that radius and height but for its top cap: the top
// polygon is made without an edge length, so the cap is one fan to its centre instead of radial bands.
TEST(SolidDetails, AConeWithEqualRadiiDiffersFromTheCylinderOnlyInItsTopCap)
{
    MStlBase cone, cylinder;
    ASSERT_TRUE(CreateCone(cone, O, 5, 5, 10, 0.01, 2.0));
    ASSERT_TRUE(CreateCylinder(cylinder, O, 5, 10, 0.01, 2.0));
    // The comparisons below index surfaces by this order: 0 is the side, 1 the top cap and 2 the
    // bottom cap.
    EXPECT_EQ(SurfaceNames(cone), (Names{"Mantle", "Top", "Bottom"}));
    EXPECT_EQ(SurfaceTriangleCounts(cylinder), (Counts{490, 245, 245}));
    // The undivided top is one fan of 49 triangles, one per rim edge; the bottom has 3 rings, 49 *
    // (2 * 3 - 1) = 245, the same as the cylinder's.
    EXPECT_EQ(SurfaceTriangleCounts(cone), (Counts{490, 49, 245}));
    EXPECT_EQ(SurfaceTriangles(cone, 0), SurfaceTriangles(cylinder, 0)) << "the side";
    EXPECT_EQ(SurfaceTriangles(cone, 2), SurfaceTriangles(cylinder, 2)) << "the bottom cap";
    // The centre is recognised by x and y both 0, whichever corner the sorting put it in. The
    // solid is centred on O, so its top lies at z = 5 mm, or 50000 units.
    for (auto const& t : SurfaceTriangles(cone, 1))
    {
        bool const toCentre =
            (t[0] == 0 && t[1] == 0) || (t[3] == 0 && t[4] == 0) || (t[6] == 0 && t[7] == 0);
        EXPECT_TRUE(toCentre) << "a top triangle off the centre";
        EXPECT_TRUE(t[2] == 50000 && t[5] == 50000 && t[8] == 50000);
    }
    EXPECT_TRUE(PrimitiveTest::IsClosedAndConsistent(cone));
    EXPECT_GT(PrimitiveTest::SignedVolumeMm3(cone), 0.0);
}

TEST(SolidDetails, TwoPointPyramidsPutTheStartRadiusAtTheStart)
{
    struct Row
    {
        double startRadius, endRadius;
        long apexZ; // internal units
    };
    // The two rows are mirror images: with radii 5 and 0 the apex is at the end, with 0 and 5 at
    // the start.
    for (Row const row : {Row{5, 0, 100000}, Row{0, 5, 0}})
    {
        MStlBase mesh;
        ASSERT_TRUE(
            CreatePyramid(mesh, O, MMPoint3d<double>(0, 0, 10), row.startRadius, row.endRadius, 4, -1.0));
        // The counts are the same either way: four rim points, the apex and the cap centre make 6
        // points, and four sides plus a fan of four make 8 triangles. Only the places checked
        // below tell the two rows apart.
        EXPECT_EQ(6u, CountPoints(mesh)) << row.apexZ;
        EXPECT_EQ(8u, mesh.GetNumTriangles()) << row.apexZ;
        EXPECT_TRUE(PrimitiveTest::IsClosedAndConsistent(mesh)) << row.apexZ;
        EXPECT_GT(PrimitiveTest::SignedVolumeMm3(mesh), 0.0) << row.apexZ;
        EXPECT_NE(nullptr, mesh.GetPoint(0, 0, row.apexZ)) << row.apexZ;
        // The square lies at the other end, vertex 0 on +y (u = (0, 1, 0)).
        EXPECT_NE(nullptr, mesh.GetPoint(0, 50000, 100000 - row.apexZ)) << row.apexZ;
        Names const side = {"Mantle Surface 1", "Mantle Surface 2", "Mantle Surface 3", "Mantle Surface 4"};
        Names expected = side;
        // An end of radius 0 gets no cap, so the one that remains is the cap of the square: Top
        // when the apex is at the start, Bottom when it is at the end.
        expected.push_back(row.apexZ == 0 ? "Top" : "Bottom");
        EXPECT_EQ(expected, SurfaceNames(mesh)) << row.apexZ;
    }
}

// Every argument the generators cannot build gives false and an empty mesh.
struct RejectRow
{
    std::function<bool(MStlBase&)> create;
    char const* probes;
};

class Rejected : public ::testing::TestWithParam<RejectRow>
{
};

TEST_P(Rejected, ReturnsFalseWithAnEmptyMesh)
{
    MStlBase mesh;
    double edge = -1;
    // The mesh is filled first so that the zero counts below show a refusal emptying it; a mesh
    // that was new would be empty in any case.
    ASSERT_TRUE(CreateBox(mesh, O, 1, 1, 1, edge));
    EXPECT_FALSE(GetParam().create(mesh)) << GetParam().probes;
    EXPECT_EQ(0u, mesh.GetNumTriangles()) << GetParam().probes;
    EXPECT_EQ(0u, CountPoints(mesh)) << GetParam().probes;
}

// A NaN compares false with everything, so a test such as x < 0 does not catch it; the rows using
// it check that the generators refuse it all the same.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The rows cover numbers out of range, shapes with no room and subdivisions that grow too large.
// Limits are refused at equality: a corner radius of 5 in a width of 10 fails because 2 * 5 is not
// below 10, and a tray 2 mm wide has nothing left between two walls of 1 mm. A torus radius of 0
// does not belong here, since the Rounds rows expect success and no triangles for it.
INSTANTIATE_TEST_SUITE_P(
    Arguments, Rejected,
    ::testing::Values(
        RejectRow{[](MStlBase& m) {
                      double e = -1;
                      return CreateBox(m, O, -1, 1, 1, e);
                  },
                  "negative box size"},
        RejectRow{[](MStlBase& m) {
                      double e = kNaN;
                      return CreateBox(m, O, 1, 1, 1, e);
                  },
                  "edge length NaN"},
        RejectRow{[](MStlBase& m) {
                      // A side of 1000 mm in steps of 1e-6 mm would need 1e9 segments, so the
                      // request has to be refused before anything of that size is built.
                      double e = 1e-6;
                      return CreateBox(m, O, 1000, 1000, 1000, e);
                  },
                  "box subdivision beyond the cap"},
        RejectRow{[](MStlBase& m) {
                      double e = -1;
                      return CreateBox(m, MMPoint3d<double>(kInf, 0, 0), 1, 1, 1, e);
                  },
                  "infinite centre"},
        RejectRow{[](MStlBase& m) { return CreateRoundedBox(m, O, 10, 20, 5, 5, 0.01); },
                  "corner radius too large"},
        RejectRow{[](MStlBase& m) { return CreateRoundedBox(m, O, 10, 20, 5, 1, -0.01); },
                  "negative tolerance"},
        RejectRow{[](MStlBase& m) { return CreateCutBox(m, O, 10, 20, 5, 0, 1); }, "cut of 0"},
        RejectRow{[](MStlBase& m) { return CreateCutBox(m, O, 10, 20, 5, 1, 0); }, "cut of 0 along y"},
        // Twice the rounding or the cut must stay below the depth as well as below the width.
        RejectRow{[](MStlBase& m) { return CreateRoundedBox(m, O, 30, 20, 5, 10, 0.01); },
                  "corner radius half the depth"},
        RejectRow{[](MStlBase& m) { return CreateCutBox(m, O, 10, 20, 5, 1, 10); }, "cut y half the depth"},
        RejectRow{[](MStlBase& m) {
                      // The first end point equals the start, so that edge has no length and the
                      // three edges span no volume.
                      return CreateParallelepipedum(m, O, O, MMPoint3d<double>(0, 1, 0),
                                                    MMPoint3d<double>(0, 0, 1));
                  },
                  "parallelepiped without volume"},
        RejectRow{[](MStlBase& m) { return CreateRectangularPlatformObject(m, O, 2, 50, 2); },
                  "no room for the walls"},
        RejectRow{[](MStlBase& m) { return CreateCylindricalPlatformObject(m, O, 1, 0.01, 2); },
                  "radius leaves no wall"},
        RejectRow{[](MStlBase& m) { return CreateCone(m, O, -1, 0, 1, 0.01, -1.0); }, "negative radius"},
        RejectRow{[](MStlBase& m) { return CreateCone(m, O, 1, 0, -1, 0.01, -1.0); }, "negative height"},
        RejectRow{[](MStlBase& m) { return CreateCone(m, O, O, 1, 0, 0.01, -1.0); },
                  "two-point cone of no length"},
        RejectRow{[](MStlBase& m) { return CreateCylinder(m, O, 1, 1, kNaN, -1.0); }, "tolerance NaN"},
        RejectRow{[](MStlBase& m) { return CreateCylinder(m, O, 1e8, 1, 0, -1.0); }, "rim beyond the cap"},
        RejectRow{[](MStlBase& m) { return CreateCylinder(m, O, 1, 1000, 0.01, 1e-4); },
                  "side bands beyond the cap"},
        RejectRow{[](MStlBase& m) { return CreatePrism(m, O, 1, 1, 0, -1.0); }, "no sides"},
        RejectRow{[](MStlBase& m) { return CreatePrism(m, O, 1, 1, -3, -1.0); }, "negative sides"},
        RejectRow{
            [](MStlBase& m) { return CreatePyramid(m, O, MMPoint3d<double>(kNaN, 0, 0), 1, 0, 4, -1.0); },
            "end NaN"},
        RejectRow{[](MStlBase& m) { return CreateSphere(m, O, -1, 0.01); }, "negative sphere radius"},
        RejectRow{[](MStlBase& m) { return CreateSphere(m, O, 10000, 0); }, "sphere rings beyond the cap"},
        RejectRow{[](MStlBase& m) { return CreateTorus(m, O, O, 20, 1, 0.01); }, "torus axis of length 0"},
        RejectRow{[](MStlBase& m) { return CreateTorus(m, O, 20, 1, -1); }, "negative torus tolerance"},
        RejectRow{[](MStlBase& m) { return CreateTorus(m, O, 1000000, 1, 0); }, "torus rings beyond the cap"},
        RejectRow{[](MStlBase& m) { return CreateTube(m, O, O, 5, 4, 0.05, -1.0); }, "tube of no length"},
        RejectRow{[](MStlBase& m) { return CreateTube(m, O, MMPoint3d<double>(0, 0, 1), -5, 4, 0.05, -1.0); },
                  "negative tube radius"},
        RejectRow{
            [](MStlBase& m) { return CreateTube(m, O, MMPoint3d<double>(0, 0, 1e5), 5, 4, 0.05, 1e-3); },
            "tube bands beyond the cap"}));
} // namespace
