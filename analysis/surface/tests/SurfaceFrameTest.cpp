/*
 * Builds small meshes and checks two things on them: the orientation frame of a surface (origin,
 * normal, main and second direction) and the Laplacians of a vertex's neighbourhood. Mesh
 * coordinates are integers at 10000 units per millimetre; the frame's origin and direction lengths
 * are in millimetres, while contour lengths and Laplacians stay in mesh units. The main direction
 * comes from the longest nearly straight stretch of a closed border contour, so several tests call
 * that contour search directly as well. Expected values are worked out by hand, rebuilt from
 * shallower calls, or taken from numpy, and tests that need an external program skip themselves
 * when it is absent.
 */
#include "CurvatureTestSupport.h"
#include "SurfaceTestSupport.h"
#include "analysis/surface/orientation/MStlDiffSurfaceProperties.h"
#include "analysis/surface/orientation/SurfaceOrientationQuery.h"
#include "testsupport/Scratch.h"
#include "triangles/data/attributes/MStlBaseFaceGroupInfo.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/topology/MStlSurface.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"
#include "triangles/iterators/MStlFanContainers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using P = MMPoint3d<double>;
using CurvatureTest::kUnitsPerMM;

namespace
{
// A rectangle of nx x ny cells of the given size in z = 0 facing +z, optionally bent to z = bend * x^2.
void AddSheet(MStlBase& mesh, int nx, int ny, long cell, double bend = 0.0)
{
    // Vertices are stored column by column, so grid position (i, j) sits at i * (ny + 1) + j. The
    // cells below share these pointers, which joins the triangles into one connected surface.
    std::vector<MStlPoint*> p(static_cast<std::size_t>(nx + 1) * (ny + 1));
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j)
        {
            double const x = static_cast<double>(i * cell);
            // Heights are rounded because mesh coordinates are integers. With bend = 1/400000 and
            // x = 100000 the height is 25000, or 2.5 mm.
            p[i * (ny + 1) + j] = mesh.AddPoint(i * cell, j * cell, std::lround(bend * x * x), false);
        }
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
        {
            MStlPoint* a = p[i * (ny + 1) + j];
            MStlPoint* b = p[(i + 1) * (ny + 1) + j];
            MStlPoint* c = p[(i + 1) * (ny + 1) + j + 1];
            MStlPoint* d = p[i * (ny + 1) + j + 1];
            // Both triangles run counter-clockwise seen from above, which makes them face +z. Each
            // cell is split along the diagonal from (i, j) to (i + 1, j + 1), so an inner vertex
            // has six neighbours: two along x, two along y and two on the diagonal.
            mesh.AddTriangle(a, b, c);
            mesh.AddTriangle(a, c, d);
        }
    // Done once after the last triangle, so that the normals cover the finished sheet before a
    // test queries it.
    mesh.UpdateNormals(true);
}

TEST(SurfaceOrientation, A40By10RectangleGetsItsFrame)
{
    MStlBase mesh;
    AddSheet(mesh, 8, 2, 50000); // 40 x 10 mm
    P origin, mainDirection, second, normal;
    SurfaceOrientationQuery::GetSurfaceOrientation(origin, mainDirection, second, normal, mesh.GetSurface(0));
    EXPECT_NEAR(normal.z, 1.0, 1e-12);
    EXPECT_NEAR(origin.x, 20.0, 1e-9);
    EXPECT_NEAR(origin.y, 5.0, 1e-9);
    // Only the magnitude is checked, since the long side may be walked either way round the
    // border. Its length is the square root of the 40 mm stretch.
    EXPECT_NEAR(std::fabs(mainDirection.x), std::sqrt(40.0), 1e-9);
    EXPECT_NEAR(mainDirection.y, 0.0, 1e-9);
    EXPECT_NEAR(second.Length(), std::sqrt(40.0), 1e-9);
    EXPECT_NEAR(second.Dot(mainDirection), 0.0, 1e-9);
    // Checks handedness: the second direction is normal x main, of the same length, so the product
    // is sqrt(40) * sqrt(40) = 40. A mirrored frame would give -40.
    EXPECT_NEAR(normal.Cross(mainDirection).Dot(second), 40.0, 1e-9);
}

// The main direction is a unit vector times the square root of the stretch in millimetres, but only for
// stretches longer than one millimetre.
TEST(SurfaceOrientation, TheMainDirectionGrowsWithTheStretchOnlyBeyondAMillimetre)
{
    struct Row
    {
        int cells;
        long cell;
        // The last row has a longest side of 0.5 mm. A plain square root would give about 0.707,
        // but below the limit the direction stays a unit vector.
        double length;
    } const rows[] = {{3, 10000, std::sqrt(3.0)}, {2, 10000, std::sqrt(2.0)}, {1, 5000, 1.0}};
    for (Row const& row : rows)
    {
        MStlBase mesh;
        AddSheet(mesh, row.cells, 1, row.cell);
        P origin, mainDirection, second, normal;
        SurfaceOrientationQuery::GetSurfaceOrientation(origin, mainDirection, second, normal,
                                                       mesh.GetSurface(0));
        EXPECT_NEAR(mainDirection.Length(), row.length, 1e-9) << row.cells << " x " << row.cell;
    }
}

// A 3 x 3 mm sheet without its middle cell has two closed border contours, 3 mm and 1 mm across: the
// last contour of the border decides the main direction.
TEST(SurfaceOrientation, TheLastClosedContourDecides)
{
    MStlBase mesh;
    std::vector<MStlPoint*> p(16);
    for (int j = 0; j <= 3; ++j)
        for (int i = 0; i <= 3; ++i)
            p[j * 4 + i] = mesh.AddPoint(i * 10000L, j * 10000L, 0, false);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
        {
            // Leaving out the middle cell opens a hole, which adds a second closed contour to the
            // outer one.
            if (i == 1 && j == 1)
                continue;
            mesh.AddTriangle(p[j * 4 + i], p[j * 4 + i + 1], p[(j + 1) * 4 + i + 1]);
            mesh.AddTriangle(p[j * 4 + i], p[(j + 1) * 4 + i + 1], p[(j + 1) * 4 + i]);
        }
    mesh.UpdateNormals(true);
    MStlSurface* surface = mesh.GetSurface(0);
    P origin, mainDirection, second, normal;
    SurfaceOrientationQuery::GetSurfaceOrientation(origin, mainDirection, second, normal, surface);
    std::vector<P> expected;
    // Repeats the query's own choice for every contour in border order, using the origin and
    // normal it returned, so that expected.back() belongs to the last contour.
    for (auto* c = surface->GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        P d;
        double l = 0;
        if (SurfaceOrientationHelpers::FindLongestEdgeDirectionFromContour(c, origin, normal, d, l))
        {
            // The component along the normal is removed before normalising, so the direction lies
            // in the fitted plane and has unit length before it is scaled. The lengths are 3 mm
            // and 1 mm, where the plain square root also holds at the one-millimetre limit.
            d = d - normal * d.Dot(normal);
            d.Normalise();
            expected.push_back(d * std::sqrt(l / kUnitsPerMM));
        }
    }
    ASSERT_EQ(expected.size(), 2u);
    // Makes sure the two candidates can be told apart; if they were equal, the check below would
    // pass whichever contour decided.
    EXPECT_GT((expected[0] - expected[1]).Length(), 0.1);
    EXPECT_NEAR((mainDirection - expected.back()).Length(), 0.0, 1e-9);
}

TEST(SurfaceOrientation, AClosedSurfaceHasNoMainDirection)
{
    MStlBase mesh;
    SurfaceTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    mesh.UpdateNormals(true);
    P origin, mainDirection, second, normal;
    SurfaceOrientationQuery::GetSurfaceOrientation(origin, mainDirection, second, normal, mesh.GetSurface(0));
    // A box has no border and therefore no contour to take a direction from. Both directions are
    // then exactly zero, so a caller has to test for that before normalising them.
    EXPECT_EQ(mainDirection, P(0, 0, 0));
    EXPECT_EQ(second, P(0, 0, 0));
}

TEST(SurfaceOrientation, TheNormalAgreesWithAnSvdPlaneFit)
{
    // A bent sheet: the least-squares plane of its vertices, checked against numpy's SVD.
    MStlBase mesh;
    // The sheet is 10 mm long and rises 2.5 mm, so the best plane leans by about 14 degrees and
    // its normal has z near 0.97. That keeps the test from being satisfied by a plain (0, 0, 1).
    AddSheet(mesh, 10, 6, 10000, 1.0 / 400000.0);
    P origin, mainDirection, second, normal;
    SurfaceOrientationQuery::GetSurfaceOrientation(origin, mainDirection, second, normal, mesh.GetSurface(0));
    std::string const points = TrevTest::ScratchPath("points.txt");
    {
        std::ofstream out(points);
        // Seventeen significant digits let a double survive the trip through text unchanged, which
        // the 1e-9 comparisons below depend on.
        out.precision(17);
        for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
            out << (*it).GetX() / kUnitsPerMM << ' ' << (*it).GetY() / kUnitsPerMM << ' '
                << (*it).GetZ() / kUnitsPerMM << '\n';
    }
    std::string output;
    // The last right singular vector of the centred points is the direction of least spread, which
    // is the plane's normal. Its sign is arbitrary, so the script flips it to point up. It prints
    // the mean and then the normal, six numbers in all. The error stream is merged into the output
    // so that a failed import can be recognised below.
    int const status = TrevTest::RunCommand(std::string(TREV_PYTHON3) +
                                                " -c 'import numpy,sys\n"
                                                "p=numpy.loadtxt(sys.argv[1]); m=p.mean(axis=0)\n"
                                                "n=numpy.linalg.svd(p-m)[2][2]\n"
                                                "n=n if n[2]>0 else -n\n"
                                                "print(*m, *n)' '" +
                                                points + "' 2>&1",
                                            &output);
    // Only a failure whose output mentions numpy skips the test; other failures reach the
    // assertion below together with their output.
    if (status != 0 && output.find("numpy") != std::string::npos)
        GTEST_SKIP() << "python3-numpy is not installed";
    ASSERT_EQ(status, 0) << output;
    std::istringstream in(output);
    double mx, my, mz, nx, ny, nz;
    ASSERT_TRUE(in >> mx >> my >> mz >> nx >> ny >> nz) << output;
    EXPECT_NEAR(origin.x, mx, 1e-9);
    EXPECT_NEAR(origin.z, mz, 1e-9);
    EXPECT_NEAR(normal.Dot(P(nx, ny, nz)), 1.0, 1e-9);
    EXPECT_LT(normal.z, 0.999); // the bend tilts the plane
}

TEST(SurfaceOrientation, StraightStretchesTurnLessThanTenDegrees)
{
    // A closed contour of a square with one side broken by a 5 degree kink, the next by a 20 degree kink.
    MStlBase mesh;
    MStlSurfaceBorder border(&mesh);
    MStlSurfaceBorderContour* contour = border.AddContour(nullptr);
    double const pi = std::acos(-1.0);
    // The rise is 4374 over 50000, just under 5 degrees. The contour climbs at that angle and then
    // descends at it, so the turn at the kink is just under ten degrees and the two edges still
    // count as one stretch.
    long const kink5 = std::lround(50000 * std::tan(5 * pi / 180));
    for (auto const& xy : std::vector<std::pair<long, long>>{
             {0, 0}, {50000, kink5}, {100000, 0}, {100000, 100000}, {0, 100000}})
        contour->InsertPointAtEnd(mesh.AddPoint(xy.first, xy.second, 0, false));
    contour->SetIsClosed(true);
    P direction;
    double length = 0;
    ASSERT_TRUE(SurfaceOrientationHelpers::FindLongestEdgeDirectionFromContour(
        contour, P(0, 0, 0), P(0, 0, 1), direction, length));
    // The kinked bottom counts as one stretch of 100000 (its chord); the straight sides are as long. Of
    // equal stretches the first keeps the direction: the one from the last point to the first, down the
    // left side.
    EXPECT_NEAR(length, 100000.0, 1e-9);
    EXPECT_NEAR(direction.y, -1.0, 1e-12);
    // Reopening the same contour shows that only closed contours are searched: the call returns
    // false and leaves the direction at its preset (3, 3, 3).
    contour->SetIsClosed(false);
    P untouched(3, 3, 3);
    EXPECT_FALSE(SurfaceOrientationHelpers::FindLongestEdgeDirectionFromContour(
        contour, P(0, 0, 0), P(0, 0, 1), untouched, length));
    EXPECT_EQ(untouched, P(3, 3, 3));

    using SurfaceOrientationHelpers::TSegment;
    auto* first = contour->GetFirstPoint();
    // The segment ends at the kink (50000, 4374), so the first forward step tests the shallow turn
    // there.
    TSegment s{first->GetPrevious(), first, first->GetNext()};
    EXPECT_TRUE(SurfaceOrientationHelpers::AddNextSegmentToContour(s, P(0, 0, 0), P(0, 0, 1),
                                                                   SurfaceOrientationHelpers::eForward));
    // The end has moved on by one point, to the corner (100000, 0).
    EXPECT_EQ(s.m_end, first->GetNext()->GetNext());
    // From that corner the contour turns up the right side, roughly a right angle, so the segment
    // cannot grow any further.
    EXPECT_FALSE(SurfaceOrientationHelpers::AddNextSegmentToContour(s, P(0, 0, 0), P(0, 0, 1),
                                                                    SurfaceOrientationHelpers::eForward));
}

// Finds a vertex by its exact integer x and y. The height is ignored, so it works on bent sheets
// too, and border vertices can be found as well. Returns nullptr if no vertex matches, so callers
// must pass coordinates that lie on the grid.
MStlPoint* Interior(MStlBase& mesh, long x, long y)
{
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        if ((*it).GetX() == x && (*it).GetY() == y)
            return &*it;
    return nullptr;
}

TEST(SurfaceLaplacians, FlatInteriorVerticesGiveZeroAndBordersAreIncomplete)
{
    MStlBase mesh;
    AddSheet(mesh, 4, 4, 1000);
    MStlSurface* surface = mesh.GetSurface(0);
    // The vertex is only two cells from the border, so deeper levels draw in border vertices,
    // whose own Laplacians are not zero. The sheet maps onto itself under a half turn about this
    // vertex, so those contributions cancel in pairs. The flag is not checked inside the loop.
    for (unsigned short depth : {0, 1, 2, 3})
    {
        P result(0, 0, 0);
        bool incomplete = false;
        EXPECT_TRUE(MStlDiffSurfaceProperties::CalculateNbhdLaplacian(result, Interior(mesh, 2000, 2000),
                                                                      surface, &incomplete, depth, false));
        EXPECT_NEAR(result.Length(), 0.0, 1e-9) << depth;
    }
    P umbrella(0, 0, 0), cotangent(0, 0, 0);
    bool incomplete = false;
    EXPECT_TRUE(MStlDiffSurfaceProperties::CalculateNbhdCurvature(
        umbrella, cotangent, Interior(mesh, 2000, 2000), surface, &incomplete, 1e-9));
    EXPECT_FALSE(incomplete);
    EXPECT_NEAR(umbrella.Length(), 0.0, 1e-9);
    EXPECT_NEAR(cotangent.Length(), 0.0, 1e-9);
    P border(0, 0, 0);
    // Vertex (0, 2000) lies on the sheet's edge, so triangles surround it on one side only. The
    // flag was just checked to be false, so this call must be the one that sets it.
    MStlDiffSurfaceProperties::CalculateNbhdLaplacian(border, Interior(mesh, 0, 2000), surface, &incomplete,
                                                      1, false);
    EXPECT_TRUE(incomplete);
}

TEST(SurfaceLaplacians, DeeperLaplaciansAreLaplaciansOfTheShallowerOnes)
{
    MStlBase mesh;
    AddSheet(mesh, 8, 8, 1000, 1.0 / 2000.0);
    MStlSurface* surface = mesh.GetSurface(0);
    MStlPoint const* p = Interior(mesh, 4000, 4000);
    auto depth1 = [&](MStlPoint const* q) {
        P v(0, 0, 0);
        MStlDiffSurfaceProperties::CalculateNbhdLaplacian(v, q, surface, nullptr, 1, false);
        return v;
    };
    // Depth 2 by hand: the mean over the neighbours of (their Laplacian - the vertex's).
    MStlContainerFanPointUnOrdered neighbours;
    neighbours.Set(p, surface);
    P expected(0, 0, 0);
    for (MStlPoint const* q : neighbours)
        expected += depth1(q) - depth1(p);
    expected = expected * (1.0 / static_cast<double>(neighbours.size()));
    P got(0, 0, 0);
    ASSERT_TRUE(MStlDiffSurfaceProperties::CalculateNbhdLaplacian(got, p, surface, nullptr, 2, false));
    EXPECT_NEAR((got - expected).Length(), 0.0, 1e-9);
    // At x = 4000 the height is 8000. The neighbours at x = 5000 are 4500 higher and those at x =
    // 3000 are 3500 lower, two of each, and the two along y are level. The mean offset is 2000 /
    // 6, about 333 upwards.
    EXPECT_GT(depth1(p).z, 0.0); // the bent sheet curves upwards
    // A deep neighbourhood stays cheap: each vertex's value is computed once per call.
    P deep(0, 0, 0);
    // With six neighbours per vertex, plain recursion to depth 12 would take 6^12 steps, more than
    // two billion. Only success is asserted, so a loss of the reuse would show up as a very long
    // run and not as a wrong value.
    EXPECT_TRUE(MStlDiffSurfaceProperties::CalculateNbhdLaplacian(deep, p, surface, nullptr, 12, false));
}

// On a torus the Laplacians vary from vertex to vertex at every depth: depth 4 is the mean over the
// neighbours of (their depth 3 - the vertex's), each depth 3 taken by a call of its own.
TEST(SurfaceLaplacians, ADepthFourLaplacianIsTheLaplacianOfTheDepthThreeOnes)
{
    MStlBase mesh;
    SurfaceTest::AddTorus(mesh, 300000, 100000, 24, 12);
    MStlSurface* surface = mesh.GetSurface(0);
    auto depth3 = [&](MStlPoint const* q) {
        P v(0, 0, 0);
        EXPECT_TRUE(MStlDiffSurfaceProperties::CalculateNbhdLaplacian(v, q, surface, nullptr, 3, false));
        return v;
    };
    // Three starting vertices, chosen by their position in the mesh's point list, so the relation
    // is not tested at a single spot only.
    for (std::size_t skip : {0u, 7u, 100u})
    {
        auto it = mesh.BeginPoint();
        for (std::size_t i = 0; i < skip; ++i)
            ++it;
        MStlPoint const* p = &*it;
        MStlContainerFanPointUnOrdered neighbours;
        neighbours.Set(p, surface);
        // The mean below divides by this count, so an empty neighbourhood must stop the test here.
        ASSERT_GT(neighbours.size(), 0u);
        P expected(0, 0, 0);
        for (MStlPoint const* q : neighbours)
            expected += depth3(q) - depth3(p);
        expected = expected * (1.0 / static_cast<double>(neighbours.size()));
        P got(0, 0, 0);
        ASSERT_TRUE(MStlDiffSurfaceProperties::CalculateNbhdLaplacian(got, p, surface, nullptr, 4, false));
        // Keeps the comparison meaningful: if both values were close to zero, the next line would
        // pass without showing anything.
        EXPECT_GT(expected.Length(), 1.0) << skip;
        EXPECT_NEAR((got - expected).Length(), 0.0, 1e-6) << skip;
    }
}

// The umbrella part of the curvature call is the depth-1 Laplacian: on the upward bent sheet both point
// up, like the cotangent Laplacian.
TEST(SurfaceLaplacians, TheUmbrellaOfTheCurvatureCallIsTheDepthOneLaplacian)
{
    MStlBase mesh;
    AddSheet(mesh, 8, 8, 1000, 1.0 / 2000.0);
    MStlSurface* surface = mesh.GetSurface(0);
    MStlPoint* p = Interior(mesh, 4000, 4000);
    P depth1(0, 0, 0);
    ASSERT_TRUE(MStlDiffSurfaceProperties::CalculateNbhdLaplacian(depth1, p, surface, nullptr, 1, false));
    P umbrella(0, 0, 0), cotangent(0, 0, 0);
    ASSERT_TRUE(
        MStlDiffSurfaceProperties::CalculateNbhdCurvature(umbrella, cotangent, p, surface, nullptr, 1e-9));
    EXPECT_GT(depth1.z, 0.0);
    // Two separate entry points must agree on the same quantity, so a change to the neighbour
    // weighting in one of them has to be made in the other too.
    EXPECT_NEAR((umbrella - depth1).Length(), 0.0, 1e-9);
    EXPECT_GT(cotangent.z, 0.0);
}

TEST(SurfaceLaplacians, InsideOneFaceGroupNoNeighbourCounts)
{
    MStlBase mesh;
    AddSheet(mesh, 4, 4, 1000);
    MStlBaseFaceGroupInfo* groups = mesh._CreateFaceGroupInfo();
    // Giving every triangle the same face group leaves no boundary between groups anywhere on the
    // sheet.
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { groups->SetFaceID(node->element, 5); });
    P result(0, 0, 0);
    EXPECT_FALSE(MStlDiffSurfaceProperties::CalculateNbhdLaplacian(result, Interior(mesh, 2000, 2000),
                                                                   mesh.GetSurface(0), nullptr, 1, true));
    // Same vertex and depth with only the last argument changed: the call now succeeds, so the
    // failure above comes from the face group restriction and not from the mesh.
    EXPECT_TRUE(MStlDiffSurfaceProperties::CalculateNbhdLaplacian(result, Interior(mesh, 2000, 2000),
                                                                  mesh.GetSurface(0), nullptr, 1, false));
}

TEST(SurfaceLaplacians, TheCotangentLaplacianOfASpherePointsInwards)
{
    MStlBase mesh;
    if (!CurvatureTest::LoadScad("sphere(r = 20, $fn = 72);", mesh))
        GTEST_SKIP() << "openscad is not installed";
    int checked = 0;
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
    {
        P const position = static_cast<P>(*it);
        // Keeps the band within 10 mm of the equator, half the radius. OpenSCAD closes a sphere
        // with flat polygons at the top and bottom, where the triangles are a poor sample of the
        // curved surface.
        if (std::fabs(position.z) > 10 * kUnitsPerMM)
            continue;
        P umbrella(0, 0, 0), cotangent(0, 0, 0);
        ASSERT_TRUE(MStlDiffSurfaceProperties::CalculateNbhdCurvature(umbrella, cotangent, &*it,
                                                                      mesh.GetSurface(0), nullptr, 1e-6));
        // The sphere is centred on the origin, so the negated position points at its centre.
        P inward = position * -1.0;
        inward.Normalise();
        P unit = cotangent;
        unit.Normalise();
        // A cosine of 0.999 allows about 2.6 degrees between the cotangent Laplacian and the
        // inward direction. Only the direction is compared, not the length.
        ASSERT_GT(unit.Dot(inward), 0.999);
        ++checked;
    }
    // Guards against an empty pass: without it, a mesh with no vertices in the band would satisfy
    // the test.
    EXPECT_GT(checked, 100);
}
} // namespace
