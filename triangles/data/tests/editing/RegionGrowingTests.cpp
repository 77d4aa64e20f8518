#include "MeshBuilding.h"
#include "TopologyTestSupport.h"

#include "triangles/data/editing/MStlFlatRegion.h"
#include "triangles/data/editing/MStlGrowBorder.h"
#include "triangles/data/editing/MStlGrowBorderWithIntersectionTest.h"
#include "triangles/data/mesh/MProjector.h"
#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
MStlTriangle* First(MStlBase& mesh)
{
    return &mesh.GetSurface(0)->GetTriangleList().GetHead()->element;
}

unsigned long CountStatus(MStlBase& mesh, unsigned char status)
{
    unsigned long n = 0;
    mesh.ForEachTriangle(
        [&](DLIST_ELEMENT<MStlTriangle>* node) { n += node->element.GetStatus() == status; });
    return n;
}

// A flat grid of n x n squares (two triangles each) in z = 0, normals up; an open sheet.
void AddGrid(MStlBase& mesh, int n, long step)
{
    std::vector<MStlPoint*> p;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            p.push_back(mesh.GetPointList().AddPoint(i * step, j * step, 0, true));
    auto at = [&](int i, int j) { return p[static_cast<std::size_t>(j * (n + 1) + i)]; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            mesh.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    mesh.UpdateNormals(true);
}

TEST(RegionGrowing, ClosedTetrahedronEndsWithAnEmptyBorder)
{
    MStlBase mesh;
    TopologyTest::AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}},
                          {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}});
    mesh.InitStatusOfTriangles(0);
    MStlGrowBorder grower;
    grower.SetGrowStl(&mesh);
    grower.SetMode(true, true, false, false);
    grower.GrowFromTriangle(First(mesh));
    EXPECT_EQ(grower.GetNumContours(), 0u);
    EXPECT_EQ(CountStatus(mesh, 1), 4u);
    EXPECT_EQ(grower.GetTriangleList().size(), 4u);
    EXPECT_EQ(grower.GetPointList().size(), 4u);
}

// A closed crown of 600 segments: a cone on top of a band and a bottom cone. Every other triangle of the
// top cone is left unmarked, so growing over the marked ones leaves 300 holes that all meet at the apex,
// and 300 border points stand on that one mesh point at once.
TEST(RegionGrowing, ThreeHundredHolesMeetingAtOnePointEachKeepTheirContour)
{
    int const n = 600;
    double const r = 100000;
    MStlBase mesh;
    MStlPointList& points = mesh.GetPointList();
    MStlPoint* apex = points.AddPoint(0, 0, 30000, true);
    MStlPoint* bottom = points.AddPoint(0, 0, -40000, true);
    std::vector<MStlPoint*> upper, lower;
    for (int i = 0; i < n; ++i)
    {
        double const a = 2 * M_PI * i / n;
        long const x = std::lround(r * std::cos(a)), y = std::lround(r * std::sin(a));
        upper.push_back(points.AddPoint(x, y, 0, true));
        lower.push_back(points.AddPoint(x, y, -10000, true));
    }
    for (int i = 0; i < n; ++i)
    {
        int const j = (i + 1) % n;
        auto* top = mesh.AddTriangle(apex, upper[i], upper[j]);
        if (i % 2 == 0)
            top->Mark();
        mesh.AddTriangle(upper[i], lower[i], lower[j])->Mark();
        mesh.AddTriangle(upper[i], lower[j], upper[j])->Mark();
        mesh.AddTriangle(bottom, lower[j], lower[i])->Mark();
    }
    ASSERT_EQ(mesh.GetBorderBadEdges(true)->GetNumContours(), 0u);
    mesh.InitStatusOfTriangles(0);
    MStlGrowBorder grower;
    grower.SetGrowStl(&mesh);
    grower.SetMode(true, true, true, false);
    grower.GrowFromTriangle(&mesh.GetSurface(0)->GetTriangleList().GetHead()->next->element);

    EXPECT_EQ(grower.GetTriangleList().size(), static_cast<std::size_t>(3 * n + n / 2));
    std::vector<MStlPoint*> listed = grower.GetPointList();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end()) << "a point listed twice";
    EXPECT_EQ(listed.size(), static_cast<std::size_t>(2 * n + 2));
    EXPECT_EQ(grower.GetBorderCount(apex), static_cast<std::uint32_t>(n / 2));
    unsigned long contours = 0, borderPoints = 0;
    for (auto* c = grower.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        ++contours;
        borderPoints += c->GetNumPoints();
    }
    EXPECT_EQ(contours, static_cast<unsigned long>(n / 2));
    EXPECT_EQ(borderPoints, static_cast<unsigned long>(3 * n / 2));
}

TEST(RegionGrowing, OpenSheetBlocksItsRimPoints)
{
    MStlBase mesh;
    AddGrid(mesh, 3, 10);
    mesh.InitStatusOfTriangles(0);
    MStlGrowBorder grower;
    grower.SetGrowStl(&mesh);
    grower.GrowFromTriangle(First(mesh));
    EXPECT_EQ(CountStatus(mesh, 1), 18u);
    ASSERT_EQ(grower.GetNumContours(), 1u);
    MStlBorderContour const* c = grower.GetFirstContour();
    EXPECT_EQ(c->GetNumPoints(), 12u);
    MStlBorderPoint const* p = c->GetFirstPoint();
    for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
        EXPECT_EQ(p->data.growStatus, 2);
}

// A fin standing on an interior edge of the sheet makes that edge carry three triangles: the region
// still covers the sheet around it, but never crosses the edge into the fin.
TEST(RegionGrowing, AnEdgeOfThreeTrianglesIsNotCrossed)
{
    MStlBase mesh;
    AddGrid(mesh, 3, 10);
    MStlPoint* a = mesh.GetPoint(10, 10, 0);
    MStlPoint* b = mesh.GetPoint(20, 10, 0);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    MStlTriangle* fin =
        &mesh.AddTriangle(a, b, mesh.GetPointList().AddPoint(15, 10, 10, true), nullptr)->element;
    mesh.UpdateNormals(true);
    mesh.InitStatusOfTriangles(0);
    MStlGrowBorder grower;
    grower.SetGrowStl(&mesh);
    grower.GrowFromTriangle(First(mesh));
    EXPECT_EQ(CountStatus(mesh, 1), 18u);
    EXPECT_EQ(fin->GetStatus(), 0);
}

TEST(RegionGrowing, OnlyMarkedAndVisibleTrianglesJoinWhenAsked)
{
    MStlBase mesh;
    AddGrid(mesh, 2, 10);
    std::vector<MStlTriangle*> t;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { t.push_back(&node->element); });
    t[0]->Mark();
    t[1]->Mark();
    mesh.InitStatusOfTriangles(0);
    MStlGrowBorder grower;
    grower.SetGrowStl(&mesh);
    grower.SetMode(false, true, true, false);
    grower.GrowFromTriangle(t[0]);
    EXPECT_EQ(grower.GetTriangleList().size(), 2u);
}

TEST(RegionGrowing, GrowCompleteKeepsEveryRegionsBorderAndResetsStatus)
{
    MStlBase mesh;
    AddGrid(mesh, 2, 10);
    MeshBuild::AddBox(mesh, 100, 100, 100, 110, 110, 110);
    mesh.UpdateNormals(true);
    MStlGrowBorder grower;
    grower.SetGrowStl(&mesh);
    grower.GrowComplete();
    ASSERT_EQ(grower.GetNumContours(), 1u); // the sheet's rim; the closed box has none
    EXPECT_EQ(grower.GetFirstContour()->GetNumPoints(), 8u);
    EXPECT_EQ(CountStatus(mesh, 0), mesh.GetNumTriangles());
}

TEST(RegionGrowing, ShrinkingTakesNothingBeyondTheSeed)
{
    MStlBase mesh;
    AddGrid(mesh, 2, 10);
    mesh.InitStatusOfTriangles(0);
    MStlGrowBorder grower;
    grower.SetGrowStl(&mesh);
    grower.SetGrowOrShrink(false);
    grower.SetMode(false, true, false, false);
    grower.GrowFromTriangle(First(mesh));
    EXPECT_EQ(grower.GetTriangleList().size(), 1u);
}

TEST(RegionGrowing, TestLevelZeroGrowsLikeTheBaseWithProjectedPoints)
{
    MStlBase mesh;
    AddGrid(mesh, 3, 10);
    mesh.InitStatusOfTriangles(0);
    MStlGrowBorderWithIntersectionTest grower;
    grower.SetGrowStl(&mesh);
    grower.GetProjector().SELECT_SUITED_PROJECTION(First(mesh));
    grower.GrowFromTriangle(First(mesh));
    EXPECT_EQ(CountStatus(mesh, 1), 18u);
    mesh.InitStatusOfTriangles(0);
    MStlGrowBorderWithIntersectionTest tested;
    tested.SetGrowStl(&mesh);
    tested.testLevel = 2;
    tested.GetProjector().SELECT_SUITED_PROJECTION(First(mesh));
    tested.GrowFromTriangle(First(mesh));
    // The corner tests keep the border simple: the region stays within the sheet and is not empty.
    EXPECT_GE(CountStatus(mesh, 1), 1u);
    EXPECT_LE(CountStatus(mesh, 1), 18u);
}

TEST(RegionGrowing, OpenEdgeSetsHoldTheRegionsOpenEdges)
{
    MStlBase mesh;
    AddGrid(mesh, 1, 10);
    MStlGrowBorderWithIntersectionTest grower;
    grower.SetGrowStl(&mesh);
    grower.useTestQueue = true;
    grower.testLevel = 2;
    std::vector<DLIST_ELEMENT<MStlTriangle>*> t;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { t.push_back(node); });
    grower.AddTriangleElement(t[0]);
    EXPECT_EQ(grower.GetNumActiveEdges() + grower.GetNumParkedEdges(), 3u);
    grower.AddTriangleElement(t[1]);
    EXPECT_EQ(grower.GetNumActiveEdges() + grower.GetNumParkedEdges(), 4u); // the diagonal is inside
    // A segment across the square crosses the open edges; one far away does not. Huge coordinates do
    // not overflow the exact test.
    MStlPoint* a = mesh.GetPointList().AddPoint(5, -5, 0, true);
    MStlPoint* b = mesh.GetPointList().AddPoint(5, 15, 0, true);
    MStlPoint* c = mesh.GetPointList().AddPoint(4000000000000L, 3000000000000L, 0, true);
    MStlPoint* d = mesh.GetPointList().AddPoint(4000000000001L, -3000000000000L, 0, true);
    EXPECT_TRUE(grower.IntersectsNewGrowing(a, b));
    EXPECT_FALSE(grower.IntersectsNewGrowing(c, d));
}

// The border of one seed triangle (0, 0), (10, 0), (10, 10) of a grid, and segments tested against it.
TEST(RegionGrowing, CrossingTestAgainstTheBorder)
{
    MStlBase mesh;
    AddGrid(mesh, 3, 10);
    MStlGrowBorderWithIntersectionTest grower;
    grower.SetGrowStl(&mesh);
    grower.GetProjector().SELECT_SUITED_PROJECTION(First(mesh));
    grower.StartWithTriangle(First(mesh));
    auto point = [&](long x, long y) {
        MStlPoint* p = mesh.GetPoint(x, y, 0);
        return p != nullptr ? p : mesh.GetPointList().AddPoint(x, y, 0, true);
    };
    struct Row
    {
        char const* what;
        long ax, ay, bx, by;
        bool crosses;
    };
    for (Row const& row :
         {Row{"across the triangle", 5, -5, 5, 15, true}, Row{"far away", 20, 0, 30, 0, false},
          Row{"from a corner across the opposite side's end", 0, 0, 20, 20, true},
          Row{"from a corner out: its edges do not count", 10, 10, 20, 20, false},
          Row{"from a corner across the diagonal", 10, 0, 0, 10, true},
          Row{"along a side: parallel edges never count", 2, 0, 8, 0, false},
          Row{"ending inside", 5, -5, 6, 3, true}})
    {
        EXPECT_EQ(grower.INTERSECTS_WITH(point(row.ax, row.ay), point(row.bx, row.by)), row.crosses)
            << row.what;
    }
}

TEST(RegionGrowing, QueueDrivenGrowingTakesTheWholeSheet)
{
    for (unsigned char level : {0, 1})
    {
        MStlBase mesh;
        AddGrid(mesh, 3, 10);
        mesh.InitStatusOfTriangles(0);
        MStlGrowBorderWithIntersectionTest grower;
        grower.SetGrowStl(&mesh);
        grower.useTestQueue = true;
        grower.testLevel = level;
        grower.GetProjector().SELECT_SUITED_PROJECTION(First(mesh));
        grower.GrowFromTriangle(First(mesh));
        EXPECT_EQ(CountStatus(mesh, 1), 18u) << int(level);
        EXPECT_EQ(grower.GetQueueLength(), 0u) << int(level); // every entry was tried and dropped
        grower.Clear();
        EXPECT_EQ(grower.GetNumActiveEdges() + grower.GetNumParkedEdges(), 0u);
    }
}

// An n x n grid sheet in z = 0 as AddGrid makes it, without the squares listed (holes).
void AddGridWithHoles(MStlBase& mesh, int n, std::vector<std::pair<int, int>> const& holes)
{
    std::vector<MStlPoint*> p;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            p.push_back(mesh.GetPointList().AddPoint(i * 10, j * 10, 0, true));
    auto at = [&](int i, int j) { return p[static_cast<std::size_t>(j * (n + 1) + i)]; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            if (std::find(holes.begin(), holes.end(), std::make_pair(i, j)) == holes.end())
            {
                mesh.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
                mesh.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            }
    mesh.UpdateNormals(true);
}

std::vector<MStlTriangle*> Triangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> t;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { t.push_back(&node->element); });
    return t;
}

unsigned long CountBorderPoints(MStlBorder const& border)
{
    unsigned long n = 0;
    for (auto* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        n += c->GetNumPoints();
    return n;
}

// A flat sheet never folds in its own plane, so the corner and crossing tests let the grower take all of
// it; around each hole it closes the last triangle of a three-point contour.
TEST(RegionGrowing, TestedGrowingTakesAFlatSheetWholeAroundItsHoles)
{
    struct Row
    {
        char const* what;
        int n;
        std::vector<std::pair<int, int>> holes;
        int seed;
        unsigned long triangles, contours, borderPoints;
    };
    for (Row const& row :
         {Row{"no hole", 3, {}, 0, 18, 1, 12}, Row{"a hole in the middle", 5, {{2, 2}}, 5, 48, 2, 24},
          Row{"two holes apart", 5, {{1, 1}, {3, 3}}, 0, 46, 3, 28},
          Row{"two holes apart, another seed", 5, {{1, 1}, {3, 3}}, 1, 46, 3, 28}})
        for (unsigned char level : {1, 2})
        {
            MStlBase mesh;
            AddGridWithHoles(mesh, row.n, row.holes);
            MStlTriangle* seed = Triangles(mesh)[static_cast<std::size_t>(row.seed)];
            mesh.InitStatusOfTriangles(0);
            MStlGrowBorderWithIntersectionTest grower;
            grower.SetGrowStl(&mesh);
            grower.testLevel = level;
            grower.GetProjector().SELECT_SUITED_PROJECTION(seed);
            grower.GrowFromTriangle(seed);
            EXPECT_EQ(CountStatus(mesh, 1), row.triangles) << row.what << ", level " << int(level);
            EXPECT_EQ(grower.GetNumContours(), row.contours) << row.what << ", level " << int(level);
            EXPECT_EQ(CountBorderPoints(grower), row.borderPoints) << row.what << ", level " << int(level);
        }
}

// Three triangles of a hexagonal fan around a centre, every other one left out, joined by a ring around
// them: the border reaches the centre once from each of the three. The third step onto the centre, which
// then carries two border points already, is refused above level 0, and its triangle stays out.
TEST(RegionGrowing, AStepOntoAPointWithTwoBorderPointsIsRefusedAboveLevelZero)
{
    for (unsigned char level : {0, 1, 2})
    {
        MStlBase mesh;
        MStlPointList& points = mesh.GetPointList();
        MStlPoint* centre = points.AddPoint(0, 0, 0, true);
        std::vector<MStlPoint*> in, out;
        for (int k = 0; k < 6; ++k)
        {
            double const a = M_PI * k / 3;
            in.push_back(
                points.AddPoint(std::lround(10000 * std::cos(a)), std::lround(10000 * std::sin(a)), 0, true));
            out.push_back(
                points.AddPoint(std::lround(30000 * std::cos(a)), std::lround(30000 * std::sin(a)), 0, true));
        }
        for (int k = 0; k < 6; k += 2)
            mesh.AddTriangle(centre, in[k], in[(k + 1) % 6]);
        for (int k = 0; k < 6; ++k)
        {
            mesh.AddTriangle(in[k], out[k], out[(k + 1) % 6]);
            mesh.AddTriangle(in[k], out[(k + 1) % 6], in[(k + 1) % 6]);
        }
        mesh.UpdateNormals(true);
        for (int seed : {0, 3})
        {
            MStlTriangle* start = Triangles(mesh)[static_cast<std::size_t>(seed)];
            mesh.InitStatusOfTriangles(0);
            MStlGrowBorderWithIntersectionTest grower;
            grower.SetGrowStl(&mesh);
            grower.testLevel = level;
            grower.GetProjector().SELECT_SUITED_PROJECTION(start);
            grower.GrowFromTriangle(start);
            EXPECT_EQ(CountStatus(mesh, 1), level == 0 ? 15u : 14u) << int(level) << " " << seed;
            EXPECT_EQ(grower.GetBorderCount(centre), level == 0 ? 3u : 2u) << int(level) << " " << seed;
        }
    }
}

// A rising spiral strip, widening as it climbs, passes over its own start after eleven segments (22
// triangles). The corner tests see no fold in the projection and let the grower take it all; the crossing
// tests of level 2 stop it where its next new edge would cross the border below (after 21 triangles).
TEST(RegionGrowing, CrossingTestsStopASpiralWhereItPassesOverItsStart)
{
    int const segments = 12;
    for (unsigned char level : {0, 1, 2})
    {
        MStlBase mesh;
        MStlPointList& points = mesh.GetPointList();
        std::vector<MStlPoint*> in, out;
        for (int k = 0; k <= segments; ++k)
        {
            double const a = M_PI * k / 5.5, ri = 40000 + 2500 * k, ro = 90000 + 2500 * k;
            long const z = 1000L * k;
            in.push_back(
                points.AddPoint(std::lround(ri * std::cos(a)), std::lround(ri * std::sin(a)), z, true));
            out.push_back(
                points.AddPoint(std::lround(ro * std::cos(a)), std::lround(ro * std::sin(a)), z, true));
        }
        for (int k = 0; k < segments; ++k)
        {
            mesh.AddTriangle(in[k], out[k], out[k + 1]);
            mesh.AddTriangle(in[k], out[k + 1], in[k + 1]);
        }
        mesh.UpdateNormals(true);
        MStlTriangle* seed = First(mesh);
        mesh.InitStatusOfTriangles(0);
        MStlGrowBorderWithIntersectionTest grower;
        grower.SetGrowStl(&mesh);
        grower.testLevel = level;
        grower.GetProjector().SELECT_SUITED_PROJECTION(seed);
        grower.GrowFromTriangle(seed);
        EXPECT_EQ(CountStatus(mesh, 1), level == 2 ? 21u : 24u) << int(level);
        EXPECT_EQ(grower.GetNumContours(), 1u) << int(level);
    }
}

TEST(FlatRegion, BoxFaceIsMarkedWithItsOutwardPlane)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 100000, 100000, 100000);
    mesh.UpdateNormals(true);
    MStlTriangle* seed = First(mesh); // a bottom triangle, normal -z
    mesh.GetPointList().GetFirstPoint()->element.SetStatusByte(7);
    MMPlaneEq<double> const plane = ZOEK_VLAK(&mesh, seed, 100000, 0.9848077f, 1, true, false);
    // Every point's status was reset first; growing does not set it.
    for (auto* node = mesh.GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
        EXPECT_EQ(node->element.GetStatusByte(), 0);
    EXPECT_NEAR(plane.A(), 0.0, 1e-9);
    EXPECT_NEAR(plane.B(), 0.0, 1e-9);
    EXPECT_NEAR(plane.C(), -1.0, 1e-9);
    EXPECT_NEAR(plane.D(), 0.0, 1e-6);
    EXPECT_EQ(mesh.GetNumberOfMarkedTriangles(), 2u);
    EXPECT_NEAR(CosAngle(const_cast<MMPlaneEq<double>&>(plane), seed), 1.0, 1e-6);
    DEMARKEER_VLAK(&mesh, seed, 100000, 0.9848077f, 1);
    EXPECT_EQ(mesh.GetNumberOfMarkedTriangles(), 0u);
}

// A flat seed and one neighbour whose far corner is lifted by h: the plane fitted through the four corners
// has the slope h * sqrt(2) / 2000, the neighbour twice that. At h = 255 the neighbour's normal is within
// 10 degrees of that plane (9.6) but the seed's is not (10.2), so the neighbour stays out; at h = 200
// both are within (7.7 and 8.0) and it joins.
TEST(FlatRegion, ARegionTriangleLeavingTheAngleOfTheRefittedPlaneRefusesTheStep)
{
    for (long const h : {255L, 200L})
    {
        MStlBase mesh;
        MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
        MStlPoint* b = mesh.AddPoint(1000, 0, 0, false);
        MStlPoint* c = mesh.AddPoint(0, 1000, 0, false);
        MStlPoint* x = mesh.AddPoint(1000, 1000, h, false);
        MStlTriangle* seed = &mesh.AddTriangle(a, b, c, nullptr)->element;
        mesh.AddTriangle(b, x, c, nullptr);
        mesh.UpdateNormals(true);
        ZOEK_VLAK(&mesh, seed, 100000, 0.9848077f, 1, true, false);
        EXPECT_EQ(mesh.GetNumberOfMarkedTriangles(), h == 255 ? 1u : 2u) << h;
    }
}

TEST(FlatRegion, NullSeedGivesTheZeroPlaneMarksNothingAndResetsTheStatuses)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    mesh.InitStatusOfPointAndTriangles(1, 1);
    MMPlaneEq<double> const plane = ZOEK_VLAK(&mesh, nullptr, 100000, 0.98f, 1, true, false);
    EXPECT_EQ(plane.A(), 0.0);
    EXPECT_EQ(plane.D(), 0.0);
    EXPECT_EQ(mesh.GetNumberOfMarkedTriangles(), 0u);
    mesh.ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* node) { EXPECT_EQ(node->element.GetStatus(), 0); });
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        EXPECT_EQ(it->GetStatusByte(), 0);
}

// A flat sheet of 4 x 4 squares of 1 mm with its middle point moved off the plane by 0.2 mm, the
// tolerance 0.1 mm: a dip below the plane joins the region with the whole sheet; a bump above it stops the
// region before it covers the sheet.
TEST(FlatRegion, OnlyPointsAboveThePlaneAreLimitedByTheTolerance)
{
    struct Row
    {
        char const* what;
        long offset;
        bool whole;
    };
    for (Row const row : {Row{"flat", 0, true}, Row{"dip", -2000, true}, Row{"bump", 2000, false}})
    {
        MStlBase mesh;
        AddGrid(mesh, 4, 10000);
        MStlPoint* middle = mesh.GetPoint(20000, 20000, 0);
        ASSERT_NE(middle, nullptr);
        mesh.ChangePointCoordinates(middle, 20000, 20000, row.offset, false);
        mesh.UpdateNormals(true);
        ZOEK_VLAK(&mesh, First(mesh), 1000, 0.9f, 1, true, false);
        unsigned long aroundMarked = 0;
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            if (node->element.GetPointIndex(middle) >= 0 && node->element.IsMarked())
                ++aroundMarked;
        });
        if (row.whole)
        {
            EXPECT_EQ(mesh.GetNumberOfMarkedTriangles(), 32u) << row.what;
            EXPECT_EQ(aroundMarked, 6u) << row.what;
        }
        else
        {
            EXPECT_GE(mesh.GetNumberOfMarkedTriangles(), 2u) << row.what;
            EXPECT_LT(mesh.GetNumberOfMarkedTriangles(), 32u) << row.what;
            EXPECT_LT(aroundMarked, 6u) << row.what;
        }
    }
}

TEST(FlatRegion, CylinderGivesABandWithinTheAngle)
{
    MStlBase mesh;
    int const n = 72; // 5 degrees a facet
    long const r = 100000, h = 50000;
    std::vector<MStlPoint*> bottom, top;
    for (int i = 0; i < n; ++i)
    {
        double const a = 2.0 * M_PI * i / n;
        long const x = std::lround(r * std::cos(a)), y = std::lround(r * std::sin(a));
        bottom.push_back(mesh.GetPointList().AddPoint(x, y, 0, true));
        top.push_back(mesh.GetPointList().AddPoint(x, y, h, true));
    }
    for (int i = 0; i < n; ++i)
    {
        int const j = (i + 1) % n;
        mesh.AddTriangle(bottom[i], bottom[j], top[j]);
        mesh.AddTriangle(bottom[i], top[j], top[i]);
    }
    mesh.UpdateNormals(true);
    ZOEK_VLAK(&mesh, First(mesh), 10 * 10000, 0.9848077f, 1, true, false);
    unsigned long const marked = mesh.GetNumberOfMarkedTriangles();
    EXPECT_GT(marked, 2u);
    EXPECT_LT(marked, 2u * n / 4);
}

} // namespace
