// The pairwise border stitcher on small open meshes, alone and through the fixer's stitch step.
#include "common/progress/IProgressDelegate.h"
#include "common/progress/ProgressReporters.h"
#include "triangles/data/editing/MStlFixerOperator.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/stitching/MStlStitcher.h"
#include "triangles/data/topology/MStlNeighbourQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{
MStlFixerOperator& AttachFixer(MStlBase& mesh)
{
    return *mesh.GetDependencies().GetStlDependency<MStlFixerOperator>(
        GetDepTypeIndex<MStlFixerOperator>(&mesh), true);
}

// One stitching run over the fixer's border of bad edges, with a tolerance of 10.
void StitchTheFixersBorder(MStlBase& mesh)
{
    MStlFixerOperator& fixer = AttachFixer(mesh);
    MStlStitcher stitcher(&mesh, &fixer.BorderBadEdges(true));
    stitcher.SET_TOLERANCES(10, 100, 100, 60);
    stitcher.EXECUTE(nullptr);
}

// A thin triangle p (0, 0), q (1000, 0), r (0, 5): its two long edges lie 5 apart at most.
std::array<MStlPoint*, 3> AddSliver(MStlBase& mesh)
{
    MStlPoint* p = mesh.AddPoint(0, 0, 0, false);
    MStlPoint* q = mesh.AddPoint(1000, 0, 0, false);
    MStlPoint* r = mesh.AddPoint(0, 5, 0, false);
    mesh.AddTriangle(p, q, r);
    mesh.RecalculateNormals(false);
    return {p, q, r};
}

// A lower triangle whose top edge runs from (0, 0) to (1000, 0) and, 4 units above it, an upper triangle
// whose bottom edge runs from (start, 4) to (end, 4), its apex `height` above the middle of that edge; the
// whole turned by a right angle with `turned`. The fixer is validated, not yet stitched.
MStlFixerOperator& TwoFacingEdges(MStlBase& mesh, long start, long end, long height, bool turned)
{
    auto p = [&](long x, long y) {
        return turned ? mesh.AddPoint(-y, x, 0, false) : mesh.AddPoint(x, y, 0, false);
    };
    mesh.AddTriangle(p(500, -500), p(1000, 0), p(0, 0));
    mesh.AddTriangle(p(start, 4), p(end, 4), p(start + (end - start) / 2, 4 + height));
    mesh.RecalculateNormals(false);
    MStlFixerOperator& fixer = AttachFixer(mesh);
    fixer.Validate(true);
    return fixer;
}

// Two unit squares in z = 0, each of two triangles: the left one from x 0 to 1000, the right one from
// x 1000 + gap to 2000. With `split` the right square's left side has an extra point at mid-height.
void TwoSquares(MStlBase& mesh, long gap, bool split)
{
    auto p = [&](long x, long y) { return mesh.AddPoint(x, y, 0, false); };
    MStlPoint *a = p(0, 0), *b = p(1000, 0), *c = p(1000, 1000), *d = p(0, 1000);
    mesh.AddTriangle(a, b, c);
    mesh.AddTriangle(a, c, d);
    long const x0 = 1000 + gap;
    MStlPoint *e = p(x0, 0), *f = p(2000, 0), *g = p(2000, 1000), *h = p(x0, 1000);
    if (split)
    {
        MStlPoint* m = p(x0 + 1, 500);
        mesh.AddTriangle(e, f, m);
        mesh.AddTriangle(m, f, g);
        mesh.AddTriangle(m, g, h);
    }
    else
    {
        mesh.AddTriangle(e, f, g);
        mesh.AddTriangle(e, g, h);
    }
    mesh.RecalculateNormals(false);
}

struct Case
{
    char const* what;
    long gap;
    bool split;
    long tolerance;
    unsigned long contours; // bad contours after the stitch
    unsigned long edges;    // bad edges after the stitch
};

class FixerStitch : public ::testing::TestWithParam<Case>
{
};

TEST_P(FixerStitch, ClosesTheGapBetweenTwoSquares)
{
    Case const& c = GetParam();
    MStlBase mesh;
    TwoSquares(mesh, c.gap, c.split);
    MStlFixerOperator& fixer = AttachFixer(mesh);
    fixer.Validate(true);
    EXPECT_EQ(fixer.NumBadContours(), 2u);
    fixer.STITCH(c.tolerance, false, nullptr);
    EXPECT_EQ(fixer.NumBadContours(), c.contours) << c.what;
    EXPECT_EQ(fixer.NumBadEdges(), c.edges) << c.what;
    // No triangle lost its area, and the area of the two squares (with the gap closed) is kept.
    double area = 0;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* n) {
        auto a = n->element.GetVertex(0), b = n->element.GetVertex(1), d = n->element.GetVertex(2);
        double const z = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
        EXPECT_GT(z, 0.0) << c.what;
        area += z / 2;
    });
    if (c.contours == 1)
        EXPECT_NEAR(area, 2000.0 * 1000.0, 1000.0 * (c.gap + 2)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Gaps, FixerStitch,
                         ::testing::Values(Case{"narrow gap: both ends merge", 4, false, 10, 1, 6},
                                           Case{"gap with a point in the middle of one side: it is inserted",
                                                4, true, 10, 1, 6},
                                           Case{"gap wider than the tolerance stays", 40, false, 10, 2, 8}));

// Two triangles facing each other across a gap of 4 units: the lower one's top edge runs from
// (1000, 0) to (0, 0), the upper one's bottom edge from (start, 4) to (end, 4). Where the edges overlap
// they are joined: ends within the snap length (100) of each other merge, an end inside the other edge
// is inserted into it and splits its triangle; the parts that do not overlap stay border. Each case is
// also run turned by a right angle, which makes the other edge the first of the pair the sweep joins.
struct PairCase
{
    char const* what;
    long start, end;
    unsigned long triangles, points, edges; // after the stitch; edges: bad edges
};

class FixerStitchPair : public ::testing::TestWithParam<std::tuple<PairCase, bool>>
{
};

TEST_P(FixerStitchPair, JoinsWhereTheEdgesOverlap)
{
    PairCase const& c = std::get<0>(GetParam());
    bool const turned = std::get<1>(GetParam());
    MStlBase mesh;
    MStlFixerOperator& fixer = TwoFacingEdges(mesh, c.start, c.end, (c.end - c.start) / 2, turned);
    ASSERT_EQ(fixer.NumBadEdges(), 6u);
    fixer.STITCH(10, false, nullptr);
    EXPECT_EQ(mesh.GetNumTriangles(), c.triangles) << c.what;
    EXPECT_EQ(fixer.NumBadEdges(), c.edges) << c.what;
    std::set<MStlPoint const*> used;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* n) {
        for (int k = 0; k < 3; ++k)
            used.insert(n->element.GetPoint(k));
        auto a = n->element.GetVertex(0), b = n->element.GetVertex(1), d = n->element.GetVertex(2);
        EXPECT_GT((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x), 0.0) << c.what;
    });
    EXPECT_EQ(used.size(), c.points) << c.what; // points the triangles use
}

INSTANTIATE_TEST_SUITE_P(
    Overlaps, FixerStitchPair,
    ::testing::Combine(
        ::testing::Values(PairCase{"equal spans: both ends merge", 0, 1000, 2, 4, 4},
                          PairCase{"ends within the snap length merge", 50, 950, 2, 4, 4},
                          PairCase{"a shorter edge: one end merges, the other is inserted", 0, 500, 3, 5, 5},
                          PairCase{"a shorter edge at the other end", 500, 1000, 3, 5, 5},
                          PairCase{"an edge inside the other: both ends are inserted", 250, 750, 4, 6, 6},
                          PairCase{"the other edge inside: both of its ends are inserted", -500, 1500, 4, 6,
                                   6},
                          PairCase{"a longer edge: one end merges, the other end inserted", 0, 1500, 3, 5, 5},
                          PairCase{"a longer edge the other way", -500, 1000, 3, 5, 5},
                          PairCase{"shifted spans: one end inserted into each edge", -500, 500, 4, 6, 6},
                          PairCase{"shifted the other way", 500, 1500, 4, 6, 6},
                          PairCase{"spans meeting at one end: the two ends merge", 1000, 2000, 2, 5, 6},
                          PairCase{"spans meeting at the other end", -1000, 0, 2, 5, 6},
                          PairCase{"spans apart: nothing", 1200, 2000, 2, 6, 6}),
        ::testing::Bool()),
    [](auto const& info) {
        std::string name = std::get<0>(info.param).what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name + (std::get<1>(info.param) ? "_turned" : "");
    });

// The fixer stitches with an angle of 60 degrees. A lower triangle's top edge runs from (200, 0) to
// (0, 0); an upper triangle's bottom edge, from (0, 4) to (200, 4), is turned about (100, 4): at 50
// degrees from opposing both ends merge, at 70 nothing is joined. Every end of the pair lies within the
// tolerance (60) of its control line at either angle (42 and 57 units).
TEST(FixerStitchAngle, EdgesUpToSixtyDegreesFromOpposingAreJoined)
{
    struct Row
    {
        int degrees;
        unsigned long points, edges; // points the triangles use, bad edges after the stitch
    };
    for (Row const& row : {Row{50, 4, 4}, Row{70, 6, 6}})
    {
        MStlBase mesh;
        double const a = row.degrees * 3.141592653589793 / 180;
        auto turned = [&](double x, double y) {
            double const dx = x - 100, dy = y - 4;
            return mesh.AddPoint(std::lround(100 + dx * std::cos(a) - dy * std::sin(a)),
                                 std::lround(4 + dx * std::sin(a) + dy * std::cos(a)), 0, false);
        };
        mesh.AddTriangle(mesh.AddPoint(100, -1000, 0, false), mesh.AddPoint(200, 0, 0, false),
                         mesh.AddPoint(0, 0, 0, false));
        mesh.AddTriangle(turned(0, 4), turned(200, 4), turned(100, 1004));
        mesh.RecalculateNormals(false);
        MStlFixerOperator& fixer = AttachFixer(mesh);
        fixer.Validate(true);
        ASSERT_EQ(fixer.NumBadEdges(), 6u);
        fixer.STITCH(60, false, nullptr);
        std::set<MStlPoint const*> used;
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* n) {
            for (int k = 0; k < 3; ++k)
                used.insert(n->element.GetPoint(k));
        });
        EXPECT_EQ(mesh.GetNumTriangles(), 2u) << row.degrees;
        EXPECT_EQ(used.size(), row.points) << row.degrees;
        EXPECT_EQ(fixer.NumBadEdges(), row.edges) << row.degrees;
    }
}

// Where the joined ends of the pair above land, each case also turned: ends that merge meet half-way
// across the gap (y = 2), at the control points or at the middle of the two ends; an edge shorter than
// twice the snap length at one end of the other, when the other comes first, merges into that end's
// projection and its triangle goes; spans more than the snap length apart are not joined.
struct MergeCase
{
    char const* what;
    long start, end;
    std::set<std::tuple<long, long>> used; // the points the triangles use after the stitch
    std::set<std::tuple<long, long>> usedTurned = {}; // when turning changes it (empty: the same)
};

class FixerStitchMerge : public ::testing::TestWithParam<std::tuple<MergeCase, bool>>
{
};

TEST_P(FixerStitchMerge, EndsMeetHalfWayAcrossTheGap)
{
    MergeCase const& c = std::get<0>(GetParam());
    bool const turned = std::get<1>(GetParam());
    MStlBase mesh;
    // The upper triangle at least 500 high, so that its other edges are long.
    MStlFixerOperator& fixer =
        TwoFacingEdges(mesh, c.start, c.end, std::max((c.end - c.start) / 2, 500L), turned);
    fixer.STITCH(10, false, nullptr);
    std::set<std::tuple<long, long>> used;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* n) {
        for (int k = 0; k < 3; ++k)
        {
            long const x = n->element.GetPoint(k)->GetX(), y = n->element.GetPoint(k)->GetY();
            used.insert(turned ? std::tuple<long, long>{y, -x} : std::tuple<long, long>{x, y});
        }
    });
    EXPECT_EQ(used, turned && !c.usedTurned.empty() ? c.usedTurned : c.used) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, FixerStitchMerge,
    ::testing::Combine(
        ::testing::Values(
            MergeCase{"equal spans", 0, 1000, {{500, -500}, {0, 2}, {1000, 2}, {500, 504}}},
            MergeCase{"ends within the snap length", 50, 950, {{500, -500}, {25, 2}, {975, 2}, {500, 504}}},
            MergeCase{"spans meeting at one end",
                      1000,
                      2000,
                      {{500, -500}, {0, 0}, {1000, 2}, {2000, 4}, {1500, 504}}},
            MergeCase{"spans meeting at the other end",
                      -1000,
                      0,
                      {{500, -500}, {1000, 0}, {0, 2}, {-1000, 4}, {-500, 504}}},
            // Turned, the long edge comes first and all three ends merge at its end's projection; as it
            // stands the short edge comes first, and only its near end merges, with the long edge's end.
            MergeCase{"a short edge at one end",
                      950,
                      1050,
                      {{500, -500}, {0, 0}, {975, 2}, {1000, 504}, {1050, 4}},
                      {{500, -500}, {0, 0}, {1000, 2}}},
            MergeCase{"a short edge at the other end", -50, 50, {{500, -500}, {1000, 0}, {0, 2}}},
            MergeCase{"spans 150 apart",
                      1150,
                      2000,
                      {{500, -500}, {0, 0}, {1000, 0}, {1150, 4}, {2000, 4}, {1575, 504}}},
            MergeCase{"spans 150 apart the other way",
                      -1000,
                      -150,
                      {{500, -500}, {0, 0}, {1000, 0}, {-1000, 4}, {-150, 4}, {-575, 504}}}),
        ::testing::Bool()),
    [](auto const& info) {
        std::string name = std::get<0>(info.param).what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name + (std::get<1>(info.param) ? "_turned" : "");
    });

// Spans 150 apart along their line, more than the snap length (100), are not joined, whichever way the
// edges run and whichever the sweep takes first; the tolerance (200) lets the sweep pair them.
TEST(FixerStitchMergeDetails, SpansMoreThanTheSnapLengthApartStayApart)
{
    for (auto [start, end] : {std::pair{1150L, 2000L}, std::pair{-1000L, -150L}})
        for (bool turned : {false, true})
            for (bool reversed : {false, true})
            {
                MStlBase mesh;
                auto p = [&](long x, long y) {
                    return turned ? mesh.AddPoint(-y, x, 0, false) : mesh.AddPoint(x, y, 0, false);
                };
                auto add = [&](MStlPoint* a, MStlPoint* b, MStlPoint* c) {
                    reversed ? mesh.AddTriangle(a, c, b) : mesh.AddTriangle(a, b, c);
                };
                add(p(500, -500), p(1000, 0), p(0, 0));
                add(p(start, 4), p(end, 4), p((start + end) / 2, 504));
                mesh.RecalculateNormals(false);
                MStlFixerOperator& fixer = AttachFixer(mesh);
                fixer.Validate(true);
                fixer.STITCH(200, false, nullptr);
                std::set<MStlPoint const*> used;
                mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* n) {
                    for (int k = 0; k < 3; ++k)
                        used.insert(n->element.GetPoint(k));
                });
                EXPECT_EQ(used.size(), 6u) << start << " " << turned << " " << reversed;
                EXPECT_EQ(fixer.NumBadEdges(), 6u) << start << " " << turned << " " << reversed;
            }
}

TEST(BorderStitcher, WithoutBorderAndWithoutFixerDoesNothing)
{
    MStlBase mesh;
    TwoSquares(mesh, 4, false);
    MStlStitcher stitcher(&mesh, nullptr);
    EXPECT_EQ(stitcher.GetBorder(), nullptr);
    stitcher.EXECUTE(nullptr);
    EXPECT_EQ(mesh.GetNumTriangles(), 4u);
}

TEST(BorderStitcher, TakesTheFixersBorderAndHasItsDefaults)
{
    MStlBase mesh;
    TwoSquares(mesh, 4, false);
    MStlFixerOperator& fixer = AttachFixer(mesh);
    MStlStitcher stitcher(&mesh, nullptr);
    EXPECT_EQ(stitcher.GetBorder(), &fixer.BorderBadEdges(false));
    EXPECT_EQ(stitcher.GetAngleCosine(), 0.5000000000000001);
    EXPECT_EQ(stitcher.GetSnapLength(), 100);
    EXPECT_EQ(stitcher.GetDistanceTolerance(), 1000); // 0.1 mm at 10000 units per mm
    stitcher.SET_TOLERANCES(10, 20, 30, 45);
    EXPECT_EQ(stitcher.GetDistanceTolerance(), 10);
    EXPECT_EQ(stitcher.GetSnapLength(), 20);
    EXPECT_DOUBLE_EQ(stitcher.GetAngleCosine(), std::cos(45 * 3.141592653589793 / 180));
}

TEST(BorderStitcher, OnlyMarkedPointsMakeEdges)
{
    MStlBase mesh;
    TwoSquares(mesh, 4, false);
    MStlFixerOperator& fixer = AttachFixer(mesh);
    MStlBorder& border = fixer.BorderBadEdges(true);
    MStlStitcher stitcher(&mesh, &border);
    stitcher.SET_TOLERANCES(10, 100, 100, 60);
    stitcher.SET(true);
    stitcher.EXECUTE(nullptr);
    // Nothing was marked: nothing joined.
    fixer.Validate(true);
    EXPECT_EQ(fixer.NumBadContours(), 2u);
}

namespace
{
// The border points that carry the stitcher's done mark (the payload's deviation byte).
unsigned long CountDone(MStlBorder& border)
{
    unsigned long n = 0;
    for (MStlBorderContour* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        MStlBorderPoint* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            n += p->data.deviation == 1;
    }
    return n;
}
} // namespace

// The done marks are cleared on every point at the start, also on points that make no edge, and stay set
// on the start points of a joined pair afterwards.
TEST(BorderStitcher, DoneMarksAreClearedFirstAndStayOnTheJoinedEdges)
{
    for (bool onlyMarked : {true, false})
    {
        MStlBase mesh;
        TwoSquares(mesh, 4, false);
        MStlFixerOperator& fixer = AttachFixer(mesh);
        MStlBorder& border = fixer.BorderBadEdges(true);
        for (MStlBorderContour* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
            c->GetFirstPoint()->data.deviation = 1;
        ASSERT_EQ(CountDone(border), 2u);
        MStlStitcher stitcher(&mesh, &border);
        stitcher.SET_TOLERANCES(10, 100, 100, 60);
        stitcher.SET(onlyMarked);
        stitcher.EXECUTE(nullptr);
        EXPECT_EQ(CountDone(border), onlyMarked ? 0u : 2u) << onlyMarked;
    }
}

// A lone sliver: its two long edges follow each other in the border and run through the one triangle,
// folded back onto each other within the tolerance, so the stitcher removes the triangle.
TEST(BorderStitcher, AFoldedSliverTriangleIsRemoved)
{
    MStlBase mesh;
    AddSliver(mesh);
    StitchTheFixersBorder(mesh);
    EXPECT_EQ(mesh.GetNumTriangles(), 0u);
}

// The pair of FixerStitchPair, stitched on the fixer's border: with equal spans the ends merge half-way
// across the gap, at the control points (0, 2) and (1000, 2); with a shorter upper edge its far end is
// inserted into the lower edge, whose triangle is split into two halves that keep its mark and colour.
TEST(BorderStitcher, MergedEndsMeetHalfWayAndSplitHalvesKeepTheirState)
{
    for (long end : {1000L, 500L})
    {
        MStlBase mesh;
        auto p = [&](long x, long y) { return mesh.AddPoint(x, y, 0, false); };
        MStlTriangle* lower = mesh.AddTriangle(p(500, -500), p(1000, 0), p(0, 0));
        mesh.AddTriangle(p(0, 4), p(end, 4), p(end / 2, 4 + end / 2));
        mesh.RecalculateNormals(false);
        lower->Mark();
        MStlColor colour;
        colour.SetRGB(0x1E140A);
        lower->SetColor(colour);
        StitchTheFixersBorder(mesh);
        std::set<std::tuple<long, long>> used;
        unsigned long marked = 0, coloured = 0;
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* n) {
            for (int k = 0; k < 3; ++k)
                used.insert({n->element.GetPoint(k)->GetX(), n->element.GetPoint(k)->GetY()});
            marked += n->element.IsMarked();
            coloured += n->element.GetColor() == colour;
        });
        if (end == 1000)
        {
            EXPECT_EQ(used, (std::set<std::tuple<long, long>>{{500, -500}, {0, 2}, {1000, 2}, {500, 504}}));
            EXPECT_EQ(marked, 1u);
        }
        else
        {
            EXPECT_EQ(mesh.GetNumTriangles(), 3u);
            EXPECT_EQ(marked, 2u);
            EXPECT_EQ(coloured, 2u);
        }
    }
}

// A contour whose edge from (1000, 0) runs to a second mesh point at the same place: that collapsed edge
// is marked done when it is paired. No triangle holds the edges, so nothing else is joined.
TEST(BorderStitcher, ACollapsedEdgeIsMarkedDoneWhenPaired)
{
    MStlBase mesh;
    MStlBorder border;
    MStlBorderContour& c = *border.AddNewContour();
    for (MStlPoint* q : {mesh.AddPoint(0, 0, 0, false), mesh.AddPoint(1000, 0, 0, false),
                         mesh.AddPoint(1000, 0, 0, false), mesh.AddPoint(500, 3, 0, false)})
        c.AppendPoint(0.0, 0.0, MStlBorderPointData(q));
    MStlStitcher stitcher(&mesh, &border);
    stitcher.SET_TOLERANCES(10, 100, 100, 60);
    stitcher.EXECUTE(nullptr);
    ASSERT_EQ(c.GetNumPoints(), 4u);
    EXPECT_EQ(c.GetFirstPoint()->next->data.deviation, 1);
    EXPECT_EQ(CountDone(border), 1u);
}

// Bringing one mesh point to another outside a run: the triangles and the border points on the first
// move to the second, and the caller's pointer follows.
TEST(BorderStitcher, BringingAPointToAPointMovesTrianglesAndBorderPoints)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
    MStlPoint* b = mesh.AddPoint(1000, 0, 0, false);
    MStlPoint* c = mesh.AddPoint(0, 1000, 0, false);
    MStlPoint* d = mesh.AddPoint(1000, 2, 0, false);
    mesh.AddTriangle(a, b, c);
    mesh.RecalculateNormals(false);
    MStlBorder border;
    MStlBorderContour& contour = *border.AddNewContour();
    for (MStlPoint* q : {a, b, c})
        contour.AppendPoint(0.0, 0.0, MStlBorderPointData(q));
    MStlStitcher stitcher(&mesh, &border);
    MStlPoint* from = b;
    MStlPoint* to = d;
    stitcher.BRING_POINT_TO_POINT(from, to);
    EXPECT_EQ(from, d);
    EXPECT_EQ(mesh.GetSurface(0)->GetBeginTriangle()->element.GetPoint(1), d);
    EXPECT_EQ(contour.GetFirstPoint()->next->data.meshPoint, d);
}

// The lower triangle of FixerStitchPair with two upper ones: the first meets the lower edge at its end
// (-1000 to 0), the second lies over its middle (200 to 800). The sweep joins the lower edge with the
// first one's ends; the lower edge is then done for the run, and the second upper edge, which comes
// later along x, is not joined to it.
TEST(BorderStitcher, AnEdgeJoinedOnceIsNotJoinedAgainInTheSameRun)
{
    MStlBase mesh;
    auto p = [&](long x, long y) { return mesh.AddPoint(x, y, 0, false); };
    mesh.AddTriangle(p(500, -500), p(1000, 0), p(0, 0));
    mesh.AddTriangle(p(-1000, 4), p(0, 4), p(-500, 504));
    mesh.AddTriangle(p(200, 4), p(800, 4), p(500, 504));
    mesh.RecalculateNormals(false);
    StitchTheFixersBorder(mesh);
    std::set<std::tuple<long, long>> used;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* n) {
        for (int k = 0; k < 3; ++k)
            used.insert({n->element.GetPoint(k)->GetX(), n->element.GetPoint(k)->GetY()});
    });
    EXPECT_EQ(mesh.GetNumTriangles(), 3u);
    EXPECT_EQ(used,
              (std::set<std::tuple<long, long>>{
                  {500, -500}, {1000, 0}, {0, 2}, {-1000, 4}, {-500, 504}, {200, 4}, {800, 4}, {500, 504}}));
}

// A thin triangle p (0, 0), q (1000, 0), r (0, 5) whose two long edges stand in two contours of a
// hand-made border, so that they do not follow each other: the edges oppose each other within the
// tolerance, but the third corner of each is an end of the other, and nothing is joined.
TEST(BorderStitcher, NoJoinWhereAThirdCornerIsAnEndOfTheOtherEdge)
{
    MStlBase mesh;
    auto const [p, q, r] = AddSliver(mesh);
    MStlBorder border;
    // Each contour closes over a point far away that no triangle uses.
    for (auto [s, e, far] : {std::tuple{p, q, mesh.AddPoint(500, -5000, 0, false)},
                             std::tuple{q, r, mesh.AddPoint(500, 5000, 0, false)}})
    {
        MStlBorderContour& c = *border.AddNewContour();
        for (MStlPoint* x : {s, e, far})
            c.AppendPoint(0.0, 0.0, MStlBorderPointData(x));
    }
    MStlStitcher stitcher(&mesh, &border);
    stitcher.SET_TOLERANCES(10, 100, 100, 60);
    stitcher.EXECUTE(nullptr);
    ASSERT_EQ(mesh.GetNumTriangles(), 1u);
    MStlTriangle const& t = mesh.GetSurface(0)->GetBeginTriangle()->element;
    std::set<std::tuple<long, long>> used;
    for (int k = 0; k < 3; ++k)
        used.insert({t.GetPoint(k)->GetX(), t.GetPoint(k)->GetY()});
    EXPECT_EQ(used, (std::set<std::tuple<long, long>>{{0, 0}, {1000, 0}, {0, 5}}));
    EXPECT_EQ(CountDone(border), 0u);
}

namespace
{
// The delegate of an outer progress of maximum 100 whose one nested step covers all of it: it records
// the outer value each time the run asks whether it is cancelled (before every edge it takes from the
// sweep, and once at its end). With the whole outer range, the outer value is the step's own value.
struct OuterValueRecorder : TrevSDK::Common::IProgressDelegate
{
    void OnProgressStart(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressUpdate(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressFinish(TrevSDK::Common::IProgressInfo const&) override { outer = nullptr; }
    bool IsProgressCancelled() const override
    {
        if (outer != nullptr)
            values.push_back(outer->GetValue());
        return false;
    }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(TrevSDK::Common::IProgressInfo const& info) override
    {
        outer = &info;
        return nullptr;
    }
    void OnProgressNotify(std::string const&, boost::any const&) override {}
    TrevSDK::Common::IProgressInfo const* outer = nullptr;
    mutable std::vector<unsigned long long> values;
};
} // namespace

// Before the k-th edge the progress is k * 100 / (k + edges still pending): the two squares of
// FixerStitch have eight border edges, all pending before the first, and their gap joins without new ones.
TEST(BorderStitcher, ProgressCountsTheEdgesTakenAgainstThoseStillPending)
{
    MStlBase mesh;
    TwoSquares(mesh, 4, false);
    MStlFixerOperator& fixer = AttachFixer(mesh);
    MStlStitcher stitcher(&mesh, &fixer.BorderBadEdges(true));
    stitcher.SET_TOLERANCES(10, 100, 100, 60);
    auto recorder = std::make_shared<OuterValueRecorder>();
    std::vector<unsigned long long> values;
    {
        TrevSDK::Common::IncrementalProgressReporter outer(recorder, "Test.Outer", 100, true);
        stitcher.EXECUTE(outer.CreateNestedDelegate(1.0));
        values = recorder->values;
    }
    // Each asked before the value of that edge is set: 0 before the first, 88 at the end.
    EXPECT_EQ(values, (std::vector<unsigned long long>{0, 11, 22, 33, 44, 55, 66, 77, 88}));
    fixer.Validate(true);
    EXPECT_EQ(fixer.NumBadContours(), 1u);
}

TEST(BorderStitcher, ProjectionAndAngleHelpers)
{
    MMPoint3d<double> p(3, 4, 0), a(0, 0, 0), b(10, 0, 0);
    EXPECT_DOUBLE_EQ(MStlStitcher::ProjectPointOnLine(&p, &a, &b), 3.0);
    EXPECT_DOUBLE_EQ(p.y, 0.0);
    MStlBase mesh;
    MStlPoint *o = mesh.AddPoint(0, 0, 0, false), *x = mesh.AddPoint(5, 0, 0, false),
              *y = mesh.AddPoint(0, 7, 0, false);
    EXPECT_DOUBLE_EQ(MStlStitcher::CosAngle(o, x, x, o), -1.0);
    EXPECT_DOUBLE_EQ(MStlStitcher::CosAngle(o, x, o, y), 0.0);
    EXPECT_DOUBLE_EQ(MStlStitcher::CosAngle(o, o, o, y), 0.0);
}
} // namespace
