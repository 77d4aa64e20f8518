/*
 * Checks the quality values of mesh triangles on small meshes whose areas, edges and folds can be
 * worked out by hand. Most tests build a mesh, let triangles become neighbours through shared
 * corner positions, and compare the value for one triangle with a ratio derived from its
 * surroundings. Growth types look outwards over one to three rings of neighbours, curvature types
 * look at the folds around the corners, and the last tests check the fixed properties of each type
 * number. Corner order matters throughout, since neighbours run along their shared edge in
 * opposite directions.
 */
#include "triangles/dataqueries/MTriangleQualityCalculator.h"

#include "QueryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace
{
using TrevSDK::Triangles::MTriangleQualityCalculator;
using Q = MTriangleQualityCalculator;
constexpr double kPi = 3.141592653589793;

// Builds a triangle in the plane z = 0. The corner order sets the direction of its normal, so a
// neighbour must name the shared edge's corners in reverse.
MStlTriangle* Add(MStlBase& mesh, long ax, long ay, long bx, long by, long cx, long cy)
{
    long const a[3] = {ax, ay, 0}, b[3] = {bx, by, 0}, c[3] = {cx, cy, 0};
    return QueryTest::AddTriangle(mesh, a, b, c);
}

TEST(MeshTriangleQuality, LoneTriangleHasNoNeighbourhood)
{
    MStlBase mesh;
    MStlTriangle* t = Add(mesh, 0, 0, 10000, 0, 0, 10000);
    EXPECT_EQ(Q::GetTriangleShapeQuality(t, eEdgesWithNeighbour), 0);
    EXPECT_EQ(Q::GetTriangleShapeQuality(t, eSharedEdges), 0);
    EXPECT_EQ(Q::GetTriangleShapeQuality(t, eManifoldEdges), 1);
    EXPECT_EQ(Q::GetTriangleShapeQuality(t, eSurfaceSmoothness), 1);
    EXPECT_EQ(Q::GetTriangleShapeQuality(t, eUnmarked), 1);
    // The loop relies on the growth types having consecutive enum values from eGrowthArea1 to
    // eGrowthEdge3.
    for (int type = eGrowthArea1; type <= eGrowthEdge3; ++type)
        EXPECT_EQ(Q::GetTriangleShapeQuality(t, ETriangleQualityType(type)), 1) << type;
    // With no neighbour the smallest area stays at the largest finite double. The growth value is
    // still 1, as the loop above shows, so that sentinel does not leak into the ratio.
    EXPECT_EQ(Q::_MinNeighbourTriangleArea(t), 1.7976931348623157e308);
    EXPECT_NEAR(Q::GetTriangleShapeQuality(t, eMinAngleDegrees), 45, 1e-9);
}

TEST(MeshTriangleQuality, GrowthIsTheSmallestNeighbourOverTheOwnSize)
{
    MStlBase mesh;
    MStlTriangle* big = Add(mesh, 0, 0, 20000, 0, 0, 20000);
    MStlTriangle* small = Add(mesh, 20000, 0, 20000, 10000, 0, 20000); // half the area, shares an edge
    ASSERT_NEAR(big->SurfaceArea(), 2 * small->SurfaceArea(), 1);
    EXPECT_NEAR(Q::GetTriangleShapeQuality(big, eGrowthArea1), 0.5, 1e-9);
    EXPECT_NEAR(Q::GetTriangleShapeQualityGrowthFactor(big), 0.5, 1e-9);
    // The only neighbour is twice as large, and the ratio of 2 is capped at 1: growth lowers the
    // quality only when a neighbour is smaller.
    EXPECT_EQ(Q::GetTriangleShapeQuality(small, eGrowthArea1), 1);
    // No triangle lies beyond the first ring, so the wider searches keep the first ring's 0.5.
    EXPECT_NEAR(Q::GetTriangleShapeQuality(big, eGrowthArea2), 0.5, 1e-9);
    EXPECT_NEAR(Q::GetTriangleShapeQuality(big, eGrowthArea3), 0.5, 1e-9);
    EXPECT_NEAR(Q::GetTriangleShapeQuality(big, eEdgesWithNeighbour), 1.0 / 3, 1e-12);
    EXPECT_NEAR(Q::GetTriangleShapeQuality(big, eSharedEdges), 1.0 / 3, 1e-12);
    EXPECT_EQ(Q::GetTriangleShapeQuality(big, eSurfaceSmoothness), 1);
    // Combined with a shape type: the smaller value; a growth type outside the growth range gives 0.
    EXPECT_NEAR(Q::GetTriangleShapeQualityGrowthFactorCombinedRatio(big, nullptr, eEdgeRatio, eGrowthArea1),
                0.5, 1e-9);
    EXPECT_EQ(Q::GetTriangleShapeQualityGrowthFactorCombinedRatio(big, nullptr, eEdgeRatio, eMinEdge), 0);
    // Positions used for the call only.
    MMPoint3d<double> const moved[3] = {{0, 0, 0}, {100, 0, 0}, {0, 20000, 0}};
    // With the passed corners the shortest edge is 100 and the longest about 20000.25, so the edge
    // ratio of about 0.005 is below the growth value and decides the result. The check after it
    // shows that the mesh kept its own corner at 20000.
    EXPECT_NEAR(Q::GetTriangleShapeQualityGrowthFactorCombinedRatio(big, moved, eEdgeRatio, eGrowthArea1),
                100 / std::hypot(100.0, 20000.0), 1e-9);
    EXPECT_EQ(big->GetPoint(1)->GetX(), 20000);
}

TEST(MeshTriangleQuality, EdgeGrowthIsTheShortestNeighbouringLongestEdgeOverTheOwn)
{
    MStlBase mesh;
    MStlTriangle* big = Add(mesh, 0, 0, 20000, 0, 0, 20000); // longest edge 20000 * sqrt(2)
    Add(mesh, 20000, 0, 0, 0, 10000, -5000);                 // shares (0, 0)-(20000, 0), longest 20000
    Add(mesh, 10000, -5000, 0, 0, 5000, -5000);              // a neighbour's neighbour, longest sqrt(1.25e8)
    EXPECT_NEAR(Q::GetTriangleShapeQualityGrowthFactorMaxEdge(big), 1 / std::sqrt(2.0), 1e-9);
    // The second ring lowers the shortest longest edge from 20000 to about 11180, against the
    // triangle's own 28284, which gives about 0.395. The third ring is empty here and changes
    // nothing.
    EXPECT_NEAR(Q::GetTriangleShapeQualityGrowthFactorMaxEdge2Rings(big), std::sqrt(1.25e8 / 8e8), 1e-9);
    EXPECT_NEAR(Q::GetTriangleShapeQualityGrowthFactorMaxEdge3Rings(big), std::sqrt(1.25e8 / 8e8), 1e-9);
}

TEST(MeshTriangleQuality, ThreeRingGrowthReachesTheNeighboursOfTheNeighboursNeighbours)
{
    MStlBase mesh;
    MStlTriangle* big = Add(mesh, 0, 0, 20000, 0, 0, 20000); // area 2e8, longest edge sqrt(8e8)
    Add(mesh, 20000, 0, 0, 0, 10000, -5000);                 // first ring: area 5e7, longest 20000
    Add(mesh, 10000, -5000, 0, 0, 5000, -5000);              // second ring: area 1.25e7, longest sqrt(1.25e8)
    Add(mesh, 5000, -5000, 0, 0, 2000, -4000);               // third ring: area 5e6, longest sqrt(5e7)
    // All four triangles share the corner (0, 0), yet the first ring gives 5e7 / 2e8 = 0.25 and
    // not the 0.025 of the smallest one. Rings therefore spread across shared edges, not shared
    // corners, and each wider type takes the minimum over the nearer rings as well.
    EXPECT_NEAR(Q::GetTriangleShapeQuality(big, eGrowthArea1), 0.25, 1e-9);
    EXPECT_NEAR(Q::GetTriangleShapeQuality(big, eGrowthArea2), 0.0625, 1e-9);
    EXPECT_NEAR(Q::GetTriangleShapeQuality(big, eGrowthArea3), 0.025, 1e-9);
    EXPECT_NEAR(Q::GetTriangleShapeQuality(big, eGrowthEdge1), std::sqrt(4e8 / 8e8), 1e-9);
    EXPECT_NEAR(Q::GetTriangleShapeQuality(big, eGrowthEdge2), std::sqrt(1.25e8 / 8e8), 1e-9);
    EXPECT_NEAR(Q::GetTriangleShapeQuality(big, eGrowthEdge3), 0.25, 1e-9);
}

TEST(MeshTriangleQuality, BoxFoldsGiveTheirCurvatureRatios)
{
    MStlBase mesh;
    QueryTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    QueryTest::Handle const handle(&mesh);
    int n = 0;
    for (auto it = handle.BeginTriangle(); it != handle.EndTriangle(); ++it, ++n)
    {
        MStlTriangle const* t = (*it).triangle;
        // The sharpest fold at every triangle is a right angle, and 1 - (pi / 2) / pi = 0.5. A box
        // has no valleys, so the concave value below stays at 1.
        EXPECT_NEAR(Q::GetTriangleShapeQuality(t, eCurvatureConvex), 0.5, 1e-6);
        EXPECT_EQ(Q::GetTriangleShapeQuality(t, eCurvatureConcave), 1);
        EXPECT_NEAR(Q::GetTriangleShapeQuality(t, eCurvatureBoth), 1 - 1 / kPi, 1e-9);
        EXPECT_NEAR(Q::GetTriangleShapeQuality(t, eSurfaceSmoothness), 0.5, 1e-6);
        EXPECT_EQ(Q::GetTriangleShapeQuality(t, eEdgesWithNeighbour), 1);
        EXPECT_EQ(Q::GetTriangleShapeQuality(t, eManifoldEdges), 1);
        for (int k = 0; k < 3; ++k)
        {
            MStlTriangle const* nb = t->FindAdjacentTriangle(k, true);
            ASSERT_NE(nb, nullptr);
            double const c =
                MMPoint3d<double>(t->GetNormal()[0], t->GetNormal()[1], t->GetNormal()[2])
                    .Dot(MMPoint3d<double>(nb->GetNormal()[0], nb->GetNormal()[1], nb->GetNormal()[2]));
            int const sign = TrevSDK::Triangles::GetSignForDihedralAngle(t, nb);
            // Only real box edges are tested: there the normals are perpendicular and c is about
            // 0. Across the diagonal of a face c is about 1, and the sign is compared with itself,
            // which leaves the flat case open.
            EXPECT_EQ(sign, c < 0.5 ? 1 : sign) << "box edges are ridges";
        }
    }
    EXPECT_EQ(n, 12);
}

TEST(MeshTriangleQuality, FoldSignsOfRidgeValleyAndStrangers)
{
    MStlBase mesh;
    // Both triangles rise from the shared edge on the x axis to z = 3000, forming a V. Their
    // normals point upwards and lean towards each other, which makes the fold a valley; turning
    // the wings down to z = -3000 makes the normals lean apart and gives a ridge.
    long const a[3] = {0, 0, 0}, b[3] = {10000, 0, 0}, up[3] = {5000, 5000, 3000},
               down[3] = {5000, -5000, 3000};
    long const far[3] = {50000, 0, 0}, far2[3] = {60000, 0, 0}, far3[3] = {50000, 9000, 0};
    MStlTriangle* t = QueryTest::AddTriangle(mesh, a, b, up);
    MStlTriangle* valley = QueryTest::AddTriangle(mesh, b, a, down);
    MStlTriangle* stranger = QueryTest::AddTriangle(mesh, far, far2, far3);
    EXPECT_EQ(TrevSDK::Triangles::GetSignForDihedralAngle(t, valley), -1);
    EXPECT_EQ(TrevSDK::Triangles::GetSignForDihedralAngle(t, stranger), 0);
    // An upside-down V with normals pointing out of it.
    long const up2[3] = {5000, 5000, -3000}, down2[3] = {5000, -5000, -3000};
    MStlBase other;
    MStlTriangle* t2 = QueryTest::AddTriangle(other, a, b, up2);
    MStlTriangle* ridge = QueryTest::AddTriangle(other, b, a, down2);
    EXPECT_EQ(TrevSDK::Triangles::GetSignForDihedralAngle(t2, ridge), 1);
}

namespace
{
using P = MMPoint3d<double>;

P NormalOf(MStlTriangle const* t)
{
    return P(t->GetNormal()[0], t->GetNormal()[1], t->GetNormal()[2]);
}

// The third corner of a triangle (a, b, X) on the far side of edge a-b from `c` (the third corner of the
// existing triangle (b, a, c) with normal n), folded down from the flat continuation by `angle` radians,
// so that the edge is a ridge whose normals differ by that angle.
MStlTriangle* AddWing(MStlBase& mesh, P const& a, P const& b, P const& c, P const& n, double angle)
{
    P u = b - a;
    u.Normalise();
    P const foot = a + u * (c - a).Dot(u);
    P const v = foot * 2.0 - c - a; // the reflection of c across the line, relative to a
    P best;
    for (double s : {1.0, -1.0})
    {
        double const phi = s * angle;
        P const r = v * std::cos(phi) + u.Cross(v) * std::sin(phi) + u * (u.Dot(v) * (1 - std::cos(phi)));
        if (r.Dot(n) < 0)
            best = a + r;
    }
    // Mesh corners are whole numbers, so rounding changes the fold angle slightly. Tests that need
    // the exact value must take it from the resulting normals, not from `angle`.
    long const pa[3] = {std::lround(a.x), std::lround(a.y), std::lround(a.z)};
    long const pb[3] = {std::lround(b.x), std::lround(b.y), std::lround(b.z)};
    long const px[3] = {std::lround(best.x), std::lround(best.y), std::lround(best.z)};
    return QueryTest::AddTriangle(mesh, pa, pb, px);
}

// Gives the quality of one fold from the angle between the normals: 0.5 rad gives about 0.841. It
// cannot tell a ridge from a valley, so callers check the sign separately. The clamp is needed
// because rounding can push the dot product just past 1, where acos returns NaN.
double ConvexQuality(MStlTriangle const* x, MStlTriangle const* y)
{
    return 1 - std::acos(std::clamp(NormalOf(x).Dot(NormalOf(y)), -1.0, 1.0)) / kPi;
}
} // namespace

TEST(MeshTriangleQuality, CornerWithoutAWorseLaterFoldUsesItsOwnWeight)
{
    // T's first corner walk meets a sharp ridge (2.05 rad, weight 2 / pi) behind a mild one; its second
    // corner walk has only its first fold (0.9 rad, weight 0). A weight left from the first walk would
    // make the second corner's value 1 - 2.9 / pi; its own weight keeps it at 1 - 0.9 / pi, and the value
    // is the sharp ridge's quality.
    MStlBase mesh;
    long const v0[3] = {0, 0, 0}, v1[3] = {100000, 0, 0}, v2[3] = {0, 100000, 0};
    MStlTriangle* t = QueryTest::AddTriangle(mesh, v0, v1, v2);
    P const V0(0, 0, 0), V1(100000, 0, 0), V2(0, 100000, 0);
    MStlTriangle* n0 = AddWing(mesh, V1, V0, V2, NormalOf(t), 0.5);
    // Takes the corner back from the mesh, already rounded, so that the next wing is built on
    // exactly the same position and becomes a neighbour of n0.
    P const p = n0->GetVertex(2);
    // This wing hangs on n0's edge from V0 to p and touches t only at V0, so it is reached by
    // walking around that corner, not across an edge of t.
    MStlTriangle* m0 = AddWing(mesh, p, V0, V1, NormalOf(n0), 2.05);
    MStlTriangle* n1 = AddWing(mesh, V2, V1, V0, NormalOf(t), 0.9);
    for (auto [x, y] : {std::pair{t, n0}, std::pair{n0, m0}, std::pair{t, n1}})
        ASSERT_EQ(TrevSDK::Triangles::GetSignForDihedralAngle(x, y), 1) << "every fold is a ridge";
    // These adjacency checks fix the layout that the case depends on: n0 lies across t's first
    // edge, m0 behind n0, and n1 across t's second edge.
    ASSERT_EQ(t->FindAdjacentTriangle(0, true), n0);
    ASSERT_EQ(n0->FindAdjacentTriangle(1, true), m0);
    ASSERT_EQ(t->FindAdjacentTriangle(1, true), n1);
    // The tolerance of 1e-4 allows for the rounded corners. The final check can use 1e-9 because
    // both of its sides come from the same stored normals.
    ASSERT_NEAR(ConvexQuality(n0, m0), 1 - 2.05 / kPi, 1e-4);
    EXPECT_NEAR(Q::GetTriangleShapeQuality(t, eCurvatureConvex), ConvexQuality(n0, m0), 1e-9);
}

TEST(MeshTriangleQuality, BadTriangleCountsIncludeNonFiniteValues)
{
    MStlBase mesh;
    QueryTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    // A triangle is bad when its value is below the threshold, so 0 catches no finite ratio and 2
    // catches all 12 triangles of the box.
    EXPECT_EQ(Q::GetNumberOfBadTriangles(&mesh, 0, eEdgeRatio), 0u);
    EXPECT_EQ(Q::GetNumberOfBadTriangles(&mesh, 2, eEdgeRatio), 12u);
    EXPECT_EQ(Q::GetNumberOfBadTriangles(&mesh, 0.6, eEdgeRatio), 0u); // 1 / sqrt(2) on every triangle
    // A triangle with a repeated corner: type 33 is 0 / 0.
    MStlPoint* p = mesh.AddPoint(50000, 0, 0, true);
    MStlPoint* q = mesh.AddPoint(50000, 0, 0, true);
    MStlPoint* r = mesh.AddPoint(60000, 0, 0, true);
    mesh.AddTriangle(p, q, r);
    // The box's triangles are still in this mesh and none falls below 0, so the single hit is the
    // triangle with the NaN value. A plain less-than test would miss it, since comparisons with
    // NaN are false.
    EXPECT_EQ(Q::GetNumberOfBadTriangles(&mesh, 0, eAreaOverCircumscribedEquilateral2), 1u);
    // Three equal corners: types 20, 33 and 34 are 0 / 0 and count as bad at any threshold.
    MStlBase point;
    MStlTriangle* collapsed = point.AddTriangle(point.AddPoint(7, 7, 7, true), point.AddPoint(7, 7, 7, true),
                                                point.AddPoint(7, 7, 7, true));
    ASSERT_NE(collapsed, nullptr);
    for (auto type : {eInradiusToLongestEdge, eAreaOverCircumscribedEquilateral2, eAreaOverSquaredEdges})
    {
        EXPECT_TRUE(std::isnan(Q::GetTriangleShapeQuality(collapsed, type))) << type;
        EXPECT_EQ(Q::GetNumberOfBadTriangles(&point, 0, type), 1u) << type;
    }
    EXPECT_EQ(Q::GetNumberOfBadTriangles(nullptr, 1, eEdgeRatio), 0u);
}

// Every type's properties: remeshable, in internal units, and its range (true with min and max, false
// with 0 and 1 written, or false with nothing written).
TEST(MeshTriangleQuality, PropertiesOfEveryType)
{
    // These sets hold raw enum values, so renumbering the quality types breaks the test even if
    // each type behaves as before.
    std::set<int> const remeshable = {1, 2, 3, 4, 6, 7, 8, 9, 13, 14, 15, 20, 33, 34, 35};
    std::set<int> const lengths = {11, 12, 16};
    std::set<int> const noRange = {5, 11, 12, 16, 36};
    std::set<int> const untouched = {0, 18, 25, 37};
    for (int type = 0; type <= 37; ++type)
    {
        ETriangleQualityType const t = ETriangleQualityType(type);
        EXPECT_EQ(Q::GetIsAutoRemeshPossible(t), remeshable.count(type) == 1) << type;
        EXPECT_EQ(Q::GetIsInInternalUnits(t), lengths.count(type) == 1) << type;
        // The value -7 is no limit of any range, so it shows whether a call wrote its outputs.
        // That separates the types that return false and write 0 and 1 from those that return
        // false and write nothing.
        double lo = -7, hi = -7;
        bool const given = Q::GetMetricRange(lo, hi, t);
        if (untouched.count(type))
        {
            EXPECT_FALSE(given) << type;
            EXPECT_EQ(lo, -7) << type;
            EXPECT_EQ(hi, -7) << type;
            continue;
        }
        EXPECT_EQ(given, noRange.count(type) == 0) << type;
        // Type 10 is the largest angle, which cannot be under 60 degrees because the three angles
        // add up to 180.
        double const wantLo = type == 10 ? 60 : 0;
        double const wantHi = type == 4 ? 0.8660254037844386 : type == 9 ? 60 : type == 10 ? 180 : 1;
        EXPECT_EQ(lo, wantLo) << type;
        EXPECT_EQ(hi, wantHi) << type;
    }
}

TEST(MeshTriangleQuality, TypeProperties)
{
    double lo = -7, hi = -7;
    EXPECT_TRUE(Q::GetMetricRange(lo, hi, eMaxAngleDegrees));
    EXPECT_EQ(lo, 60);
    EXPECT_EQ(hi, 180);
    EXPECT_FALSE(Q::GetMetricRange(lo, hi, eMinEdge));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 1);
    lo = hi = -7;
    EXPECT_FALSE(Q::GetMetricRange(lo, hi, eNone));
    // A number beyond the last type, 37, is treated like eNone: the answer is false and the
    // outputs keep their values.
    EXPECT_FALSE(Q::GetMetricRange(lo, hi, ETriangleQualityType(40)));
    EXPECT_EQ(lo, -7);
    EXPECT_TRUE(Q::GetMetricRange(lo, hi, eScaledAreaToLongestEdge));
    EXPECT_EQ(hi, 0.8660254037844386);
    int remeshable = 0, units = 0;
    for (int type = 0; type <= 37; ++type)
    {
        remeshable += Q::GetIsAutoRemeshPossible(ETriangleQualityType(type));
        units += Q::GetIsInInternalUnits(ETriangleQualityType(type));
    }
    // The totals match the sizes of the sets in the test above, so a change to either property
    // must be made in both tests.
    EXPECT_EQ(remeshable, 15);
    EXPECT_EQ(units, 3);
    EXPECT_TRUE(Q::GetIsInInternalUnits(eMaxEdge));
    EXPECT_FALSE(Q::GetIsAutoRemeshPossible(eMaxAngleDegrees));
}
} // namespace
