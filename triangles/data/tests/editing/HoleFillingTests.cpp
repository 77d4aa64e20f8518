// Filling border contours with triangles and the fixer operator that keeps, closes and deletes around a
// mesh's bad edges; closed models are checked with admesh.
#include "editing/FixerTestSupport.h"
#include "testsupport/Command.h"

#include "triangles/data/editing/MStlBorder.h"
#include "triangles/data/editing/MStlFixerOperator.h"
#include "triangles/data/mesh/MProjector.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include "common/shared/MInternalUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using FixerTest::AttachFixer;
using FixerTest::Model;
using FixerTest::PunchFlatQuads;

struct XY
{
    long x, y;
};

// A contour on new mesh points at z = 0 with plane coordinates equal to x and y.
MStlBorderContour& MakeContour(MStlBase& mesh, MStlBorder& border, std::vector<XY> const& points)
{
    MStlBorderContour& c = *border.AddNewContour();
    for (XY const& p : points)
        c.AppendPoint(double(p.x), double(p.y), MStlBorderPointData(mesh.AddPoint(p.x, p.y, 0, false)));
    return c;
}

// The triangles that filling `points` as one contour makes, in mesh order, each as x, y of its corners.
std::vector<std::vector<long>> FilledTriangles(std::vector<XY> const& points)
{
    MStlBase mesh;
    MStlBorder border;
    STL_BORDER_CONTOUR_FILL_WITH_TRIANGLES(MakeContour(mesh, border, points), &mesh, nullptr, false);
    std::vector<std::vector<long>> made;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        std::vector<long> corners;
        for (int k = 0; k < 3; ++k)
        {
            corners.push_back(node->element.GetPoint(k)->GetX());
            corners.push_back(node->element.GetPoint(k)->GetY());
        }
        made.push_back(corners);
    });
    return made;
}

double Area2(MStlTriangle const& t)
{
    auto a = t.GetVertex(0), b = t.GetVertex(1), c = t.GetVertex(2);
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

struct FillCase
{
    char const* what;
    std::vector<XY> contour;
    unsigned long triangles;
    double area; // total absolute area of the new triangles (square units)
};

// Contours run clockwise (y up), as holes do after their outer contours took them.
std::vector<FillCase> const kFills = {
    {"three points: one triangle", {{0, 0}, {0, 10}, {10, 0}}, 1, 50},
    {"two points: nothing", {{0, 0}, {10, 0}}, 0, 0},
    {"empty: nothing", {}, 0, 0},
    {"convex pentagon", {{0, 0}, {0, 10}, {8, 14}, {14, 8}, {10, 0}}, 3, 146},
    {"square with a collinear point", {{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 0}}, 3, 100},
    {"L shape", {{0, 0}, {0, 20}, {10, 20}, {10, 10}, {20, 10}, {20, 0}}, 4, 300},
    // The spike's tip is cut at once; its two sides stand on one mesh point, so the mesh refuses the
    // degenerate triangles and the square with a collinear point is left.
    {"spike doubling back", {{0, 0}, {0, 10}, {5, 10}, {5, 30}, {5, 10}, {10, 10}, {10, 0}}, 3, 100},
    // The sharpest corner, the apex, passes the corner tests, but its diagonal (0, 0)-(20, 0) crosses the
    // notch that reaches up from below: that ear is not cut while the crossing test holds.
    {"apex over a notch",
     {{0, 0}, {10, 30}, {20, 0}, {20, -10}, {12, -10}, {12, 20}, {8, 20}, {8, -10}, {0, -10}},
     7,
     380},
};

class HoleFill : public ::testing::TestWithParam<FillCase>
{
};

TEST_P(HoleFill, CutsEarsInsideTheContour)
{
    FillCase const& f = GetParam();
    MStlBase mesh;
    MStlBorder border;
    MStlBorderContour& c = MakeContour(mesh, border, f.contour);
    STL_BORDER_CONTOUR_FILL_WITH_TRIANGLES(c, &mesh, nullptr, false);
    EXPECT_LE(c.GetNumPoints(), 2u);
    unsigned long n = 0;
    double area = 0;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        ++n;
        double const a2 = Area2(node->element);
        // Clockwise contours are filled on their right-hand side: every triangle runs clockwise.
        EXPECT_LE(a2, 0.0) << f.what;
        area += std::fabs(a2) / 2;
        EXPECT_FALSE(node->element.IsMarked());
    });
    EXPECT_DOUBLE_EQ(area, f.area) << f.what;
    EXPECT_EQ(n, f.triangles) << f.what;
}

INSTANTIATE_TEST_SUITE_P(Contours, HoleFill, ::testing::ValuesIn(kFills));

TEST(HoleFillDetails, ThreePointsGiveOneTriangleInContourOrderAndMarksWhenAsked)
{
    MStlBase mesh;
    MStlBorder border;
    MStlBorderContour& c = MakeContour(mesh, border, {{0, 0}, {0, 10}, {10, 0}});
    MStlPoint* a = c.GetFirstPoint()->data.meshPoint;
    STL_BORDER_CONTOUR_FILL_WITH_TRIANGLES(c, &mesh, nullptr, true);
    ASSERT_EQ(mesh.GetNumTriangles(), 1u);
    MStlTriangle const& t = mesh.GetSurface(0)->GetBeginTriangle()->element;
    EXPECT_TRUE(t.IsMarked());
    int const j = t.GetPointIndex(a);
    ASSERT_GE(j, 0);
    EXPECT_EQ(t.GetPoint((j + 1) % 3)->GetY(), 10);
}

TEST(HoleFillDetails, TheMostBentCornerIsCutFirst)
{
    MStlBase mesh;
    MStlBorder border;
    // A long thin clockwise pentagon whose sharpest corner is at (20, 1).
    MStlBorderContour& c = MakeContour(mesh, border, {{0, 0}, {0, 4}, {10, 5}, {20, 1}, {10, 0}});
    STL_BORDER_CONTOUR_FILL_WITH_TRIANGLES(c, &mesh, nullptr, false);
    ASSERT_EQ(mesh.GetNumTriangles(), 3u);
    MStlTriangle const& first = mesh.GetSurface(0)->GetBeginTriangle()->element;
    EXPECT_EQ(first.GetPoint(1)->GetX(), 20);
}

// A clockwise square over a point (5, -5): bends 25, 50, 50, 25, 50. The first cut is at (0, 10); it leaves
// (10, 10) bent by 75 and (0, 0) by 50, so the next tip is (10, 10), and the last triangle takes the rest.
TEST(HoleFillDetails, EachCutMeasuresItsNeighboursBendsAgain)
{
    std::vector<std::vector<long>> made = FilledTriangles({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, -5}});
    ASSERT_EQ(made.size(), 3u);
    made.pop_back();
    EXPECT_EQ(made, (std::vector<std::vector<long>>{{0, 0, 0, 10, 10, 10}, {0, 0, 10, 10, 10, 0}}));
}

// A clockwise pentagon (3, 7), (5, 9), (10, 6), (5, 1), (1, 2): bends 12, 42, 57, 32, 54. The first cut is
// at (10, 6); it leaves (5, 9) bent by 75 and (5, 1) by 57, so the next tip is (5, 9), the corner before
// the cut, and the last triangle takes the rest.
TEST(HoleFillDetails, TheCornerBeforeACutIsMeasuredAgainToo)
{
    std::vector<std::vector<long>> made = FilledTriangles({{3, 7}, {5, 9}, {10, 6}, {5, 1}, {1, 2}});
    ASSERT_EQ(made.size(), 3u);
    made.pop_back();
    EXPECT_EQ(made, (std::vector<std::vector<long>>{{5, 9, 10, 6, 5, 1}, {3, 7, 5, 9, 5, 1}}));
}

// Contours that cross themselves in the plane, as the projection of a hole that is far from flat can: their
// triangles come from the relaxed tests, the corner tests dropped after 4n failed attempts and reflex corners
// allowed after 5n. Each row's triangles were walked through the rules one by one.
TEST(HoleFillDetails, SelfCrossingContoursAreFilledByTheRelaxedTests)
{
    struct Row
    {
        char const* what;
        std::vector<XY> contour;
        std::vector<std::vector<long>> triangles;
    };
    std::vector<Row> const rows = {
        {"a bow tie", {{12, 2}, {9, 8}, {9, 5}, {16, 11}}, {{9, 5, 16, 11, 12, 2}, {12, 2, 9, 8, 9, 5}}},
        {"a hexagon with a loop",
         {{12, 7}, {10, 5}, {13, 14}, {14, 11}, {12, 13}, {17, 12}},
         {{12, 7, 10, 5, 13, 14}, {13, 14, 14, 11, 12, 13}, {12, 13, 17, 12, 12, 7}, {12, 7, 13, 14, 12, 13}}},
    };
    for (Row const& r : rows)
    {
        EXPECT_EQ(FilledTriangles(r.contour), r.triangles) << r.what;
    }
}

TEST(HoleFillDetails, ABorderBridgesItsHoleAndFillsTheRing)
{
    MStlBase mesh;
    MStlBorder border;
    MakeContour(mesh, border, {{0, 0}, {0, 30}, {30, 30}, {30, 0}});     // outer, clockwise
    MakeContour(mesh, border, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}); // hole, counter-clockwise
    border.FillWithTriangles(&mesh, nullptr);
    double area = 0;
    mesh.ForEachTriangle(
        [&](DLIST_ELEMENT<MStlTriangle>* node) { area += std::fabs(Area2(node->element)) / 2; });
    EXPECT_DOUBLE_EQ(area, 900 - 100);
    EXPECT_EQ(mesh.GetNumTriangles(), 8u);
}

// ---- fixer ----

// A box of 12 outward triangles (internal units), as the mesh tests build it.
void AddBox(MStlBase& mesh, long s)
{
    MStlPoint* p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = mesh.AddPoint(i & 1 ? s : 0, i & 2 ? s : 0, i & 4 ? s : 0, false);
    int const faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto const& f : faces)
    {
        mesh.AddTriangle(p[f[0]], p[f[1]], p[f[2]]);
        mesh.AddTriangle(p[f[0]], p[f[2]], p[f[3]]);
    }
    mesh.RecalculateNormals(false);
}

TEST(Fixer, TheMeshAnswersTheFixerItCarries)
{
    MStlBase mesh;
    EXPECT_EQ(mesh.GetFixer(), nullptr);
    MStlFixerOperator& fixer = AttachFixer(mesh);
    EXPECT_EQ(mesh.GetFixer(), &fixer);
}

TEST(Fixer, AClosedMeshHasNoBadEdgesAndClosesTrivially)
{
    MStlBase mesh;
    AddBox(mesh, 10000);
    MStlFixerOperator& fixer = AttachFixer(mesh);
    fixer.Validate(false);
    EXPECT_EQ(fixer.NumBadEdges(), 0u);
    EXPECT_TRUE(fixer.CLOSE_ALL_CONTOURS());
    EXPECT_EQ(mesh.GetNumTriangles(), 12u);
}

TEST(Fixer, APlanarSquareHoleIsClosedWithTwoMarkedTriangles)
{
    MStlBase mesh;
    AddBox(mesh, 10000);
    double const volume = mesh.Volume();
    auto* top = mesh.GetSurface(0)->GetBeginTriangle()->next->next; // face {4, 5, 7, 6}: z = s
    mesh.RemoveTriangle(top->next);
    mesh.RemoveTriangle(top);
    MStlFixerOperator& fixer = AttachFixer(mesh);
    MStlBorder& bad = fixer.BorderBadEdges(true);
    ASSERT_EQ(fixer.NumBadContours(), 1u);
    EXPECT_EQ(fixer.NumBadEdges(), 4u);
    EXPECT_TRUE(fixer.CLOSE_CONTOUR(bad.GetFirstContour(), true));
    EXPECT_EQ(fixer.NumBadEdges(), 0u);
    EXPECT_EQ(mesh.GetNumTriangles(), 12u);
    EXPECT_EQ(mesh.GetNumberOfMarkedTriangles(), 2u);
    EXPECT_NEAR(mesh.Volume(), volume, 1e-9 * volume);
}

TEST(Fixer, CloseContourRefusesMissingAndShortContours)
{
    MStlBase mesh;
    MStlFixerOperator& fixer = AttachFixer(mesh);
    EXPECT_FALSE(fixer.CLOSE_CONTOUR(nullptr, false));
    MStlBorder border;
    MStlBorderContour& c = MakeContour(mesh, border, {{0, 0}, {5, 5}});
    EXPECT_FALSE(fixer.CLOSE_CONTOUR(&c, false));
}

TEST(Fixer, CreateTriangleBetweenFollowsTheVotesOfItsNeighbours)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
    MStlPoint* b = mesh.AddPoint(10, 0, 0, false);
    MStlPoint* c = mesh.AddPoint(0, 10, 0, false);
    MStlPoint* d = mesh.AddPoint(10, 10, 0, false);
    MStlPoint* e = mesh.AddPoint(-10, 0, 0, false);
    // Triangles running a->b and b->c (the same way as a, b, c would): two votes for exchanging.
    mesh.AddTriangle(a, b, mesh.AddPoint(5, -10, 0, false));
    mesh.AddTriangle(b, c, d);
    MStlFixerOperator& fixer = AttachFixer(mesh);
    DLIST_ELEMENT<MStlTriangle>* t = fixer.CREATE_TRIANGLE_BETWEEN(a, b, c);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->element.GetPoint(0), b);
    EXPECT_EQ(t->element.GetPoint(1), a);
    // One vote each way: kept as given.
    MStlBase other;
    a = other.AddPoint(0, 0, 0, false);
    b = other.AddPoint(10, 0, 0, false);
    c = other.AddPoint(0, 10, 0, false);
    other.AddTriangle(a, b, other.AddPoint(5, -10, 0, false)); // a->b same way
    other.AddTriangle(a, c, other.AddPoint(-10, 5, 0, false)); // a->c: c->a would be the same, so against
    (void)e;
    MStlFixerOperator& fixer2 = AttachFixer(other);
    t = fixer2.CREATE_TRIANGLE_BETWEEN(a, b, c);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->element.GetPoint(0), a);
    EXPECT_EQ(t->element.GetPoint(1), b);
}

TEST(Fixer, DeleteGroupsAreUndoneLastFirst)
{
    MStlBase mesh;
    AddBox(mesh, 10000);
    MStlFixerOperator& fixer = AttachFixer(mesh);
    EXPECT_EQ(fixer.PreviousDeleteStatus(), 3);
    EXPECT_EQ(fixer.NextDeleteStatus(), 0);
    auto markFirst = [&](int n) {
        int k = 0;
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            if (k++ < n)
                node->element.Mark();
        });
    };
    markFirst(2);
    fixer.DeleteMarkedTriangles();
    EXPECT_EQ(mesh.GetNumTriangles(), 10u);
    EXPECT_EQ(fixer.PreviousDeleteStatus(), 0);
    markFirst(3);
    fixer.DeleteMarkedTriangles();
    EXPECT_EQ(mesh.GetNumTriangles(), 7u);
    EXPECT_EQ(fixer.PreviousDeleteStatus(), 1);
    EXPECT_GT(fixer.NumBadEdges(), 0u);
    fixer.Undelete();
    EXPECT_EQ(mesh.GetNumTriangles(), 10u);
    fixer.Undelete();
    EXPECT_EQ(mesh.GetNumTriangles(), 12u);
    fixer.Undelete();
    EXPECT_EQ(mesh.GetNumTriangles(), 12u);
    EXPECT_EQ(fixer.NumBadEdges(), 0u);

    // Status 2 after a group of status 1 starts a group of status 0.
    fixer.DeleteTriangle(mesh.GetSurface(0)->GetBeginTriangle(), 1);
    fixer.DeleteTriangle(mesh.GetSurface(0)->GetBeginTriangle(), 2);
    EXPECT_EQ(fixer.PreviousDeleteStatus(), 0);
    fixer.DeleteTriangle(nullptr, 2);
    EXPECT_EQ(fixer.NumRemovedTriangles(), 2u);
    fixer.Undelete();
    EXPECT_EQ(mesh.GetNumTriangles(), 11u);
}

TEST(Fixer, ClearDropsTheBadContoursAndTheRemovedRecords)
{
    MStlBase mesh;
    AddBox(mesh, 10000);
    auto* top = mesh.GetSurface(0)->GetBeginTriangle()->next->next;
    mesh.RemoveTriangle(top->next);
    mesh.RemoveTriangle(top);
    MStlFixerOperator& fixer = AttachFixer(mesh);
    fixer.BorderBadEdges(true);
    ASSERT_EQ(fixer.NumBadContours(), 1u);
    fixer.DeleteTriangle(mesh.GetSurface(0)->GetBeginTriangle(), 0);
    ASSERT_EQ(fixer.NumRemovedTriangles(), 1u);
    fixer.Clear();
    EXPECT_EQ(fixer.NumBadContours(), 0u);
    EXPECT_EQ(fixer.NumRemovedTriangles(), 0u);
}

TEST(Fixer, TestTrianglesRemovesNothingFromAProperMesh)
{
    MStlBase mesh;
    AddBox(mesh, 10000);
    AttachFixer(mesh).TEST_TRIANGLES();
    EXPECT_EQ(mesh.GetNumTriangles(), 12u);
}

TEST(Fixer, TestTrianglesRemovesTrianglesWithARepeatedCorner)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
    MStlPoint* b = mesh.AddPoint(10, 0, 0, false);
    MStlPoint* c = mesh.AddPoint(0, 10, 0, false);
    MStlPoint* d = mesh.AddPoint(10, 10, 0, false);
    mesh.AddTriangle(a, b, c);
    mesh.AddTriangle(b, d, c);
    mesh.ReplacePointByPoint(b, a); // the first triangle now names a twice
    MStlFixerOperator& fixer = AttachFixer(mesh);
    fixer.TEST_TRIANGLES();
    ASSERT_EQ(mesh.GetNumTriangles(), 1u);
    MStlTriangle const& kept = mesh.GetSurface(0)->GetBeginTriangle()->element;
    EXPECT_EQ(kept.GetPoint(0), a);
    EXPECT_EQ(kept.GetPoint(1), d);
    EXPECT_EQ(kept.GetPoint(2), c);
}

// One triangle taken out of a closed box leaves a bad contour of three points, the least that is closed.
TEST(Fixer, CloseAllContoursClosesAThreePointHole)
{
    MStlBase mesh;
    AddBox(mesh, 10000);
    mesh.RemoveTriangle(mesh.GetSurface(0)->GetBeginTriangle());
    MStlFixerOperator& fixer = AttachFixer(mesh);
    fixer.Validate(true);
    ASSERT_EQ(fixer.NumBadEdges(), 3u);
    EXPECT_TRUE(fixer.CLOSE_ALL_CONTOURS());
    EXPECT_EQ(fixer.NumBadEdges(), 0u);
    EXPECT_EQ(mesh.GetNumTriangles(), 12u);
}

// A cone of four triangles over a skew four-point rim (its only bad contour). Seen along the normal of
// the rim's fitted plane the rim crosses itself (a bow tie), so only the axis projection can tell its
// direction: clockwise there, the hole is closed; counter-clockwise, it is not, and closing all contours
// answers false.
TEST(Fixer, ASkewRimIsClosedOnlyWhenItsAxisProjectionRunsClockwise)
{
    long const rim[4][3] = {{4000, 9000, 2000}, {2000, 2000, 5000}, {7000, 1000, 1000}, {8000, 2000, 5000}};
    std::map<bool, bool> closed;
    for (bool reversed : {false, true})
    {
        MStlBase mesh;
        MStlPoint* p[4];
        for (int i = 0; i < 4; ++i)
            p[i] = mesh.AddPoint(rim[i][0], rim[i][1], rim[i][2], false);
        MStlPoint* apex = mesh.AddPoint(6540, 4430, 5790, false);
        for (int i = 0; i < 4; ++i)
        {
            if (reversed)
                mesh.AddTriangle(apex, p[(i + 1) % 4], p[i]);
            else
                mesh.AddTriangle(apex, p[i], p[(i + 1) % 4]);
        }
        mesh.RecalculateNormals(false);
        MStlFixerOperator& fixer = AttachFixer(mesh);
        MStlBorder& bad = fixer.BorderBadEdges(true);
        ASSERT_EQ(fixer.NumBadContours(), 1u) << reversed;
        ASSERT_EQ(bad.GetFirstContour()->GetNumPoints(), 4u) << reversed;
        closed[reversed] = fixer.CLOSE_ALL_CONTOURS();
        EXPECT_EQ(mesh.GetNumTriangles(), closed[reversed] ? 6u : 4u) << reversed;
        EXPECT_EQ(fixer.NumBadEdges(), closed[reversed] ? 0u : 4u) << reversed;
    }
    EXPECT_NE(closed[false], closed[true]);
}

// Every face of the box in turn is taken out and closed again: whichever way the fitted plane's normal
// points, the hole is filled from the outside, so the volume comes back.
class FixerFaceHole : public ::testing::TestWithParam<int>
{
};

TEST_P(FixerFaceHole, IsClosedWithOutwardTriangles)
{
    MStlBase mesh;
    AddBox(mesh, 10000);
    double const volume = mesh.Volume();
    auto* face = mesh.GetSurface(0)->GetBeginTriangle();
    for (int i = 0; i < 2 * GetParam(); ++i)
        face = face->next;
    mesh.RemoveTriangle(face->next);
    mesh.RemoveTriangle(face);
    MStlFixerOperator& fixer = AttachFixer(mesh);
    MStlBorder& bad = fixer.BorderBadEdges(true);
    ASSERT_EQ(fixer.NumBadContours(), 1u);
    EXPECT_TRUE(fixer.CLOSE_CONTOUR(bad.GetFirstContour(), true));
    EXPECT_EQ(fixer.NumBadEdges(), 0u);
    EXPECT_EQ(mesh.GetNumTriangles(), 12u);
    EXPECT_EQ(mesh.GetNumberOfMarkedTriangles(), 2u);
    EXPECT_NEAR(mesh.Volume(), volume, 1e-9 * volume);
}

INSTANTIATE_TEST_SUITE_P(Faces, FixerFaceHole, ::testing::Range(0, 6));

// A sheet of 4 x 4 squares of 10 units with an L-shaped hole of three squares, (1, 1), (2, 1) and
// (1, 2): closing the hole covers the three squares and nothing beside them, with triangles that face the
// way the sheet does, whichever way the sheet faces.
TEST(Fixer, AnLShapedHoleIsFilledWithinItsOutline)
{
    for (bool up : {true, false})
    {
        MStlBase mesh;
        MStlPoint* p[5][5];
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                p[i][j] = mesh.AddPoint(10L * i, 10L * j, 0, false);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
            {
                if ((i == 1 && j == 1) || (i == 2 && j == 1) || (i == 1 && j == 2))
                    continue;
                if (up)
                {
                    mesh.AddTriangle(p[i][j], p[i + 1][j], p[i + 1][j + 1]);
                    mesh.AddTriangle(p[i][j], p[i + 1][j + 1], p[i][j + 1]);
                }
                else
                {
                    mesh.AddTriangle(p[i][j], p[i + 1][j + 1], p[i + 1][j]);
                    mesh.AddTriangle(p[i][j], p[i][j + 1], p[i + 1][j + 1]);
                }
            }
        mesh.RecalculateNormals(false);
        MStlFixerOperator& fixer = AttachFixer(mesh);
        MStlBorder& bad = fixer.BorderBadEdges(true);
        ASSERT_EQ(fixer.NumBadContours(), 2u) << up;
        MStlBorderContour* hole = bad.GetFirstContour();
        if (hole->GetNumPoints() != 8)
            hole = hole->GetNextContour();
        ASSERT_EQ(hole->GetNumPoints(), 8u) << up;
        EXPECT_TRUE(fixer.CLOSE_CONTOUR(hole, true)) << up;
        EXPECT_EQ(fixer.NumBadContours(), 1u) << up; // the sheet's rim
        double area = 0;
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* n) {
            if (!n->element.IsMarked())
                return;
            auto a = n->element.GetVertex(0), b = n->element.GetVertex(1), d = n->element.GetVertex(2);
            double const z = ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x)) / 2;
            EXPECT_GT(up ? z : -z, 0.0) << up;
            area += std::fabs(z);
            // Nothing in the square (2, 2) that the L's reflex corner faces.
            EXPECT_FALSE((a.x + b.x + d.x) / 3 > 20 && (a.y + b.y + d.y) / 3 > 20) << up;
        });
        EXPECT_DOUBLE_EQ(area, 300.0) << up;
    }
}

TEST(Fixer, PointsOfTheBadContoursMoveToAnotherPoint)
{
    MStlBase mesh;
    AddBox(mesh, 10000);
    auto* top = mesh.GetSurface(0)->GetBeginTriangle()->next->next;
    MStlPoint* corner = top->element.GetPoint(0);
    mesh.RemoveTriangle(top->next);
    mesh.RemoveTriangle(top);
    MStlFixerOperator& fixer = AttachFixer(mesh);
    MStlBorder& bad = fixer.BorderBadEdges(true);
    MStlBorderContour* contour = bad.GetFirstContour();
    ASSERT_NE(contour, nullptr);
    MStlBorderPoint* on = contour->GetFirstPoint();
    while (on->data.meshPoint != corner)
        on = on->next;
    on->data.mark = 1;
    on->data.deviation = 7;
    MStlPoint* other = mesh.AddPoint(-5, -5, -5, false);
    fixer.BRENG_PUNT_NAAR_PUNT(corner, other);
    EXPECT_EQ(on->data.meshPoint, other);
    EXPECT_EQ(on->data.mark, 0);
    EXPECT_EQ(on->data.deviation, 0);
    int onOther = 0;
    MStlBorderPoint* p = contour->GetFirstPoint();
    for (std::uint64_t i = 0; i < contour->GetNumPoints(); ++i, p = p->next)
        onOther += p->data.meshPoint == other ? 1 : 0;
    EXPECT_EQ(onOther, 1);
}

// ---- outside checks ----

void WriteStl(MStlBase& mesh, std::string const& path)
{
    double const f = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    std::ofstream out(path);
    out.precision(12);
    out << "solid filled\n";
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle const& t = node->element;
        out << " facet normal 0 0 0\n  outer loop\n";
        for (int k = 0; k < 3; ++k)
            out << "   vertex " << t.GetPoint(k)->GetX() / f << ' ' << t.GetPoint(k)->GetY() / f << ' '
                << t.GetPoint(k)->GetZ() / f << '\n';
        out << "  endloop\n endfacet\n";
    });
    out << "endsolid filled\n";
}

struct AdmeshFigures
{
    long disconnected = -1;
    long facets = -1;
    double volume = 0;
};

AdmeshFigures RunAdmesh(std::string const& path)
{
    std::string const text = TrevTest::CommandOutput("admesh -e '" + path + "' 2>&1");
    AdmeshFigures r;
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"(Total disconnected facets\s*:\s*(\d+))")))
        r.disconnected = std::stol(m[1]);
    if (std::regex_search(text, m, std::regex(R"(Number of facets\s*:\s*(\d+))")))
        r.facets = std::stol(m[1]);
    if (std::regex_search(text, m, std::regex(R"(Volume\s*:\s*([-0-9.e+]+))")))
        r.volume = std::stod(m[1]);
    return r;
}

TEST(FixerOutsideChecks, ClosedOpenScadModelsAreWholeForAdmesh)
{
    if (std::system("command -v admesh > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "admesh is not installed (scripts/setup installs it)";
    std::string const dir = ::testing::TempDir() + "holefill_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    for (char const* name :
         {"openscad_csg_ascii.stl", "openscad_example002_ascii.stl", "openscad_example004_ascii.stl"})
    {
        MStlBase mesh;
        ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&mesh, Model(name))) << name;
        mesh.RecalculateNormals(false);
        WriteStl(mesh, dir + "/closed.stl");
        AdmeshFigures const closed = RunAdmesh(dir + "/closed.stl");
        ASSERT_GT(closed.facets, 0) << name;
        unsigned long const removed = PunchFlatQuads(mesh, 6);
        ASSERT_GT(removed, 0u) << name;
        WriteStl(mesh, dir + "/open.stl");
        EXPECT_GT(RunAdmesh(dir + "/open.stl").disconnected, 0) << name;
        MStlFixerOperator& fixer = AttachFixer(mesh);
        fixer.Validate(true);
        EXPECT_GT(fixer.NumBadContours(), 0u);
        EXPECT_TRUE(fixer.CLOSE_ALL_CONTOURS()) << name;
        EXPECT_EQ(fixer.NumBadEdges(), 0u) << name;
        WriteStl(mesh, dir + "/filled.stl");
        AdmeshFigures const filled = RunAdmesh(dir + "/filled.stl");
        EXPECT_EQ(filled.disconnected, 0) << name;
        EXPECT_EQ(filled.facets, closed.facets) << name;
        EXPECT_NEAR(filled.volume, closed.volume, 1e-6 * std::fabs(closed.volume)) << name;
    }
    std::filesystem::remove_all(dir);
}
} // namespace
