/*
 * Runs MOperatorCenterLine2DVroni on integer contours and checks the graph it builds. A border
 * goes in through SetInput, Operate computes the graph and runs the appended filters, and the
 * result is read through GetCenterLineInfo. Expectations come from plain geometry: known points
 * for squares, and brute-force distances to the border for L shapes, plates with holes and gears.
 * Other tests pin the return codes for open, empty, crossing or touching input, the filter
 * sequence, reuse after Clear, and equal results from operators running on two threads.
 */
#include "CenterLineTestSupport.h"

#include "slices/centerline/ParallelismFilter.h"

#include <algorithm>
#include <random>
#include <thread>

using namespace CenterLineTest;

namespace
{
// Runs an operator without filters on the border.
struct OperatorRun
{
    MOperatorCenterLine2DVroni op;
    unsigned result = 0;
    explicit OperatorRun(CenterLineBorder const& border)
    {
        // The code from SetInput is dropped here, so tests that care about it, such as those with
        // open contours, drive the operator themselves.
        op.SetInput(border);
        result = op.Operate();
    }
    // The reference points into op, so it is valid only while this OperatorRun lives.
    Graph const& g() const { return op.GetCenterLineInfo()->graph; }
};
} // namespace

TEST(CenterLineOperator, AllOpenContoursGiveOpenContourThenNoInput)
{
    CenterLineBorder border;
    // The last argument, false, is what makes this contour open.
    AddContour(border, Rectangle(0, 0, 10, 10), true, false);
    AddContour(border, Rectangle(20, 0, 30, 10), true, false);
    MOperatorCenterLine2DVroni op;
    EXPECT_EQ(op.SetInput(border), MOperatorCenterLine2DVroni::OpenContour);
    // SetInput kept neither contour, so Operate sees the same situation as with an empty border.
    EXPECT_EQ(op.Operate(), MOperatorCenterLine2DVroni::NoInput);
}

TEST(CenterLineOperator, EmptyBorderGivesNoInput)
{
    CenterLineBorder border;
    MOperatorCenterLine2DVroni op;
    EXPECT_EQ(op.SetInput(border), MOperatorCenterLine2DVroni::NoError);
    EXPECT_EQ(op.Operate(), MOperatorCenterLine2DVroni::NoInput);
    EXPECT_EQ(boost::num_vertices(op.GetCenterLineInfo()->graph), 0u);
}

TEST(CenterLineOperator, OpenContourIsSkippedOthersTaken)
{
    CenterLineBorder border;
    AddContour(border, Rectangle(0, 0, 10, 10), true, false);
    AddContour(border, Rectangle(20, 0, 30, 10));
    MOperatorCenterLine2DVroni op;
    EXPECT_EQ(op.SetInput(border), MOperatorCenterLine2DVroni::OpenContour);
    // The open contour is already dropped by SetInput, before Operate runs.
    EXPECT_EQ(op.GetCenterLineInfo()->border.GetNumContours(), 1u);
    EXPECT_EQ(op.Operate(), MOperatorCenterLine2DVroni::NoError);
    // Four corners and the centre of the one square that was kept.
    EXPECT_EQ(boost::num_vertices(op.GetCenterLineInfo()->graph), 5u);
}

struct SquareRow
{
    long side;     // side length a
    bool clockwise; // orientation of the input
};

class CenterLineSquare : public ::testing::TestWithParam<SquareRow>
{
};

// A square of side a: four half-diagonals meeting at the centre, radius a/2 there, 0 at the corners.
TEST_P(CenterLineSquare, GivesFourHalfDiagonals)
{
    long const a = GetParam().side;
    CenterLineBorder border;
    AddContour(border, Rectangle(0, 0, a, a, GetParam().clockwise));
    OperatorRun run(border);
    ASSERT_EQ(run.result, 0u);
    Graph const& g = run.g();
    ASSERT_EQ(boost::num_vertices(g), 5u);
    // Each of the four half-diagonals is stored as two directed edges, one per direction.
    EXPECT_EQ(EdgeCount(g), 8u);
    ExpectTwoDirections(g);
    ExpectDenseIds(g);
    int centres = 0, corners = 0;
    for (auto [v, end] = boost::vertices(g); v != end; ++v)
    {
        NodeInfo const& n = g[*v];
        // As each connection has an edge in both directions, the out-degree equals the number of
        // half-diagonals meeting at the vertex: 4 at the centre, 1 at a corner.
        if (boost::out_degree(*v, g) == 4)
        {
            ++centres;
            // The tolerance grows with the square: 1e-8 for side 10, 1e-3 for side 1000000.
            EXPECT_NEAR(n.point.x, a / 2.0, 1e-9 * a);
            EXPECT_NEAR(n.point.y, a / 2.0, 1e-9 * a);
            EXPECT_NEAR(n.radius, a / 2.0, 1e-9 * a);
        }
        else
        {
            ++corners;
            EXPECT_EQ(boost::out_degree(*v, g), 1u);
            EXPECT_NEAR(n.radius, 0.0, 1e-9 * a);
            // Corners are compared without a tolerance: they must carry exactly the input
            // coordinates, even where the radius may be off by rounding.
            EXPECT_TRUE((n.point.x == 0.0 || n.point.x == double(a)) && (n.point.y == 0.0 || n.point.y == double(a)));
        }
        for (auto [e, eend] = boost::out_edges(*v, g); e != eend; ++e)
        {
            EXPECT_EQ(g[*e].siteType, SiteSegment);
            // The site's data points to the contour in the caller's border, not to one in the
            // operator's own border, so the caller's border has to outlive any reading through it.
            EXPECT_EQ(g[*e].site->data, border.GetFirstContour());
        }
    }
    EXPECT_EQ(centres, 1);
    EXPECT_EQ(corners, 4);
}

INSTANTIATE_TEST_SUITE_P(Sides, CenterLineSquare,
                         ::testing::Values(SquareRow{10, false}, SquareRow{10, true}, SquareRow{20000, false},
                                           SquareRow{1000000, true}));

TEST(CenterLineOperator, ReflexVertexGivesParabolaChainsMonotoneOrThroughApex)
{
    CenterLineBorder border;
    // An L with arms 6000 wide and its reflex vertex at (6000, 6000). The point equally far from
    // that vertex and from the sides x = 0 and y = 0 is about (3515, 3515). From there one chain
    // runs into each arm, its clearance falling from about 3515 to 3000, half the arm's width.
    AddContour(border, {{0, 0}, {20000, 0}, {20000, 6000}, {6000, 6000}, {6000, 20000}, {0, 20000}});
    OperatorRun run(border);
    ASSERT_EQ(run.result, 0u);
    Graph const& g = run.g();
    ExpectTwoDirections(g);
    ExpectDenseIds(g);
    // Walk every chain of point-site edges from a vertex that is not an inner sample.
    int chains = 0;
    for (auto [v, end] = boost::vertices(g); v != end; ++v)
    {
        for (auto [e, eend] = boost::out_edges(*v, g); e != eend; ++e)
        {
            Edge reverse;
            ASSERT_TRUE(FindReverseEdge(g, *e, reverse));
            // A chain counts if either direction of its first edge has a point site, since the two
            // directions lie on different sites. Vertices of out-degree 2 are inner samples, and
            // starting there would walk only part of a chain.
            if ((g[*e].siteType != SitePoint && g[reverse].siteType != SitePoint) || boost::out_degree(*v, g) == 2)
                continue;
            std::vector<double> radii{g[*v].radius};
            Edge cur = *e;
            // The walk ends because its start has an out-degree other than 2 and edges come in
            // pairs: it can't circle among inner samples, and a loop back to the start stops
            // there. It passes through any vertex of out-degree 2, so it also follows a straight
            // stretch joined to the parabola.
            for (;;)
            {
                Vertex t = boost::target(cur, g);
                radii.push_back(g[t].radius);
                if (boost::out_degree(t, g) != 2)
                    break;
                auto outs = boost::out_edges(t, g);
                // Of the two edges leaving t, this takes the one that doesn't lead back to where
                // the walk came from.
                Edge next = boost::target(*outs.first, g) == boost::source(cur, g) ? *std::next(outs.first) : *outs.first;
                cur = next;
            }
            ++chains;
            // Three radii or more mean that the curve has at least one sample between its ends.
            EXPECT_GT(radii.size(), 2u);
            // Radii fall to a minimum and rise again (or are monotone).
            auto minimum = std::min_element(radii.begin(), radii.end()) - radii.begin();
            for (long i = 0; i < minimum; ++i)
                EXPECT_GE(radii[i] + 1e-9, radii[i + 1]);
            for (std::size_t i = minimum; i + 1 < radii.size(); ++i)
                EXPECT_LE(radii[i], radii[i + 1] + 1e-9);
            // The samples step by 0.0005 of the sites' box (20000): the last one lies less than a step short
            // of the end with the larger clearance.
            double const last =
                radii.back() >= radii.front() ? radii.back() - radii[radii.size() - 2] : radii[0] - radii[1];
            // The step is 0.0005 * 20000 = 10. Clearance can't change by more than the distance
            // moved, so a last piece shorter than a step changes it by no more than 10.
            EXPECT_LE(last, 0.0005 * 20000 + 1e-9);
        }
    }
    EXPECT_GE(chains, 2);
    // Every node is inside and its radius is its distance to the border.
    for (auto [v, end] = boost::vertices(g); v != end; ++v)
        EXPECT_NEAR(g[*v].radius, BorderDistance(border, g[*v].point), 1e-6 * 20000);
}

struct BadInputRow
{
    char const* what;
    std::vector<std::vector<Pt>> contours;
    unsigned expected;
};

class CenterLineInputCheck : public ::testing::TestWithParam<BadInputRow>
{
};

TEST_P(CenterLineInputCheck, AnswersAsExpected)
{
    CenterLineBorder border;
    // The rows give only points, so the contours of a row all take AddContour's default flags, the
    // inner polygons included.
    for (auto const& c : GetParam().contours)
        AddContour(border, c);
    OperatorRun run(border);
    EXPECT_EQ(run.result, GetParam().expected) << GetParam().what;
    if (GetParam().expected != 0)
    {
        // A refused border must leave no partial graph behind.
        EXPECT_EQ(boost::num_vertices(run.g()), 0u);
    }
}

// Contours may share a vertex but not meet inside an edge: two squares with the common corner (10,
// 10) pass, while a triangle's tip at (10, 5) on the side from (10, 0) to (10, 10) gives 3. In the
// fine-hole rows a circle of radius 20000 in 6000 steps has sides of about 21 in a plate 4000000
// wide. The small triangle crosses it because its tip at 19000 is inside the circle and its base
// at 25000 outside.
INSTANTIATE_TEST_SUITE_P(
    Table, CenterLineInputCheck,
    ::testing::Values(
        BadInputRow{"crossing squares", {Rectangle(0, 0, 10, 10), Rectangle(5, 5, 15, 15)}, 3},
        BadInputRow{"bow tie", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, 3},
        BadInputRow{"spike overlapping its own edge", {{{0, 0}, {10, 0}, {5, 0}, {5, 5}}}, 3},
        BadInputRow{
            "vertex touching an edge inside", {Rectangle(0, 0, 10, 10), {{10, 5}, {20, 0}, {20, 10}}}, 3},
        BadInputRow{
            "duplicate points are dropped", {{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}}}, 0},
        BadInputRow{"squares sharing a corner", {Rectangle(0, 0, 10, 10), Rectangle(10, 10, 20, 20)}, 0},
        // A plate of 22 segments and a rectangle across its bottom side: the crossings are looked for cell by
        // cell, and each crossing has a cell of its own, where the two segments are neighbours in the list.
        BadInputRow{
            "a rectangle across the side of a plate of many segments",
            {{{0, 0},         {3000, 0},     {7000, 0},      {10000, 0},     {16000, 0},     {16000, 2666},
              {16000, 5333},  {16000, 8000}, {16000, 10666}, {16000, 13333}, {16000, 16000}, {13333, 16000},
              {10666, 16000}, {8000, 16000}, {5333, 16000},  {2666, 16000},  {0, 16000},     {0, 13333},
              {0, 10666},     {0, 8000},     {0, 5333},      {0, 2666}},
             {{4500, -8000}, {7500, -8000}, {7500, 3000}, {4500, 3000}}},
            3},
        // A notch whose upper right corner (5, 10) lies in line with the top edge left of it, past its end.
        BadInputRow{"a vertex in line with an edge beyond its end",
                    {{{0, 0}, {12, 0}, {12, 10}, {5, 10}, {2, 5}, {3, 10}, {0, 10}}},
                    0},
        BadInputRow{
            "coordinates past 32 bits", {Rectangle(-4000000000000L, 0, 4000000000000L, 3000000000000L)}, 0},
        BadInputRow{
            "fine hole in a wide plate",
            {Rectangle(-2000000, -2000000, 2000000, 2000000), RegularPolygon(6000, 20000, 0, 0, true)},
            0},
        BadInputRow{"fine hole crossed by a small triangle",
                    {Rectangle(-2000000, -2000000, 2000000, 2000000),
                     RegularPolygon(6000, 20000, 0, 0, true),
                     {{19000, 0}, {25000, -3000}, {25000, 3000}}},
                    3}));

TEST(CenterLineOperator, HugeCoordinatesAreScaledBack)
{
    CenterLineBorder border;
    long const a = 6000000000000L;
    AddContour(border, Rectangle(a, a, 2 * a, 2 * a));
    OperatorRun run(border);
    ASSERT_EQ(run.result, 0u);
    Graph const& g = run.g();
    ASSERT_EQ(boost::num_vertices(g), 5u);
    for (auto [v, end] = boost::vertices(g); v != end; ++v)
        if (boost::out_degree(*v, g) == 4)
        {
            // The centre has to come back in input units: 1.5 * a is 9e12, with 6e6 allowed for
            // rounding.
            EXPECT_NEAR(g[*v].point.x, 1.5 * a, 1e-6 * a);
            EXPECT_NEAR(g[*v].radius, 0.5 * a, 1e-6 * a);
        }
}

namespace
{
// A filter that records its calls and optionally empties the graph.
class ProbeFilter : public FilterBase
{
public:
    ProbeFilter(CenterLineInfo* info, std::vector<int>& calls, int id, bool empties)
        : FilterBase(info), calls(calls), id(id), empties(empties)
    {
    }
    bool Filter() override
    {
        calls.push_back(id);
        if (empties)
            centerLineInfo->graph.clear();
        return empties;
    }

private:
    // Held by reference, so the vector must outlive the filter; the tests declare it before the
    // operator, which is therefore destroyed first.
    std::vector<int>& calls;
    int id;
    bool empties;
};
} // namespace

TEST(CenterLineOperator, FilterThatEmptiesTheGraphStopsTheList)
{
    CenterLineBorder border;
    AddContour(border, Rectangle(0, 0, 100, 100));
    std::vector<int> calls;
    MOperatorCenterLine2DVroni op;
    op.AppendFilter(new ProbeFilter(op.GetCenterLineInfo(), calls, 1, false));
    op.AppendFilter(new ProbeFilter(op.GetCenterLineInfo(), calls, 2, true));
    op.AppendFilter(new ProbeFilter(op.GetCenterLineInfo(), calls, 3, false));
    op.SetInput(border);
    // A graph emptied by a filter still counts as success, unlike a border with no contours.
    EXPECT_EQ(op.Operate(), 0u);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST(CenterLineOperator, ClearReturnsToFreshAndKeepsFilters)
{
    CenterLineBorder border;
    AddContour(border, Rectangle(0, 0, 100, 100));
    std::vector<int> calls;
    MOperatorCenterLine2DVroni op;
    op.AppendFilter(new ProbeFilter(op.GetCenterLineInfo(), calls, 1, false));
    op.SetInput(border);
    ASSERT_EQ(op.Operate(), 0u);
    op.Clear();
    EXPECT_EQ(boost::num_vertices(op.GetCenterLineInfo()->graph), 0u);
    EXPECT_EQ(op.GetCenterLineInfo()->border.GetNumContours(), 0u);
    EXPECT_EQ(op.GetNumFilters(), 1u);
    // Clear dropped the input too, so Operate needs a new SetInput first.
    EXPECT_EQ(op.Operate(), MOperatorCenterLine2DVroni::NoInput);
    op.SetInput(border);
    EXPECT_EQ(op.Operate(), 0u);
    // The count of a single square again: nothing of the first run is left in the graph.
    EXPECT_EQ(boost::num_vertices(op.GetCenterLineInfo()->graph), 5u);
    op.ClearAllFilters();
    EXPECT_EQ(op.GetNumFilters(), 0u);
}

namespace
{
// A gear: a ring of teeth with a hole.
void AddGear(CenterLineBorder& border, int teeth, double inner, double outer, double hole, std::uint32_t seed)
{
    // The fixed seed gives the same gear on each call, which the comparison of serial and threaded
    // runs relies on.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.05, 0.05);
    std::vector<Pt> ring;
    // Four points make a tooth, two on the outer radius and then two on the inner one, so 17 teeth
    // give 68 points.
    for (int i = 0; i < teeth * 4; ++i)
    {
        // The jitter is at most 0.05 of a step, so neighbouring points stay at least 0.9 steps
        // apart in angle and the ring keeps its order without crossing itself.
        double const a = 2.0 * 3.141592653589793 * (i + jitter(rng)) / (teeth * 4);
        double const r = (i % 4 < 2) ? outer : inner;
        ring.emplace_back(std::lround(r * std::cos(a)), std::lround(r * std::sin(a)));
    }
    AddContour(border, ring);
    // The hole's radius must stay below inner, or the two contours would cross.
    AddContour(border, RegularPolygon(40, hole, 0, 0, true), false);
}
} // namespace

struct NonConvexRow
{
    char const* what;
    int shape; // 0 L shape, 1 square with two holes, 2 gear
};

class CenterLineBruteForce : public ::testing::TestWithParam<NonConvexRow>
{
};

// Every node's radius equals its brute-force distance to the nearest input segment, and lies inside.
TEST_P(CenterLineBruteForce, RadiiAreDistancesAndNodesLieInside)
{
    CenterLineBorder border;
    switch (GetParam().shape)
    {
    case 0:
        AddContour(border, {{0, 0}, {30000, 0}, {30000, 8000}, {9000, 8000}, {9000, 25000}, {0, 25000}});
        break;
    case 1:
        AddContour(border, Rectangle(0, 0, 50000, 30000));
        // The holes keep clear of each other and of the plate: this one ends at x = 20000, and the
        // 12-sided one starts at about 29000.
        AddContour(border, Rectangle(5000, 5000, 20000, 25000, true), false);
        AddContour(border, RegularPolygon(12, 6000, 35000, 15000, true), false);
        break;
    default:
        AddGear(border, 17, 30000, 38000, 12000, 7);
        break;
    }
    OperatorRun run(border);
    ASSERT_EQ(run.result, 0u) << GetParam().what;
    Graph const& g = run.g();
    ASSERT_GT(boost::num_vertices(g), 4u);
    ExpectTwoDirections(g);
    double const extent = 50000.0;
    for (auto [v, end] = boost::vertices(g); v != end; ++v)
    {
        NodeInfo const& n = g[*v];
        EXPECT_NEAR(n.radius, BorderDistance(border, n.point), 1e-6 * extent) << GetParam().what;
        // Nodes with a clearance of up to 0.05 lie practically on the border, where rounding
        // decides between inside and outside, so only the others are tested.
        if (n.radius > 1e-6 * extent)
        {
            EXPECT_TRUE(InsideBorder(border, n.point)) << GetParam().what << " " << n.point.x << "," << n.point.y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CenterLineBruteForce,
                         ::testing::Values(NonConvexRow{"L shape", 0}, NonConvexRow{"holes", 1},
                                           NonConvexRow{"gear", 2}));

TEST(CenterLineOperator, OperatorsOnTwoThreadsMatchASerialRun)
{
    auto build = [](int which, CenterLineBorder& border) {
        if (which == 0)
            AddGear(border, 11, 20000, 26000, 8000, 3);
        else
            AddGear(border, 23, 40000, 47000, 20000, 5);
    };
    // Border, operator and result are local to each call, and build holds no state, so the two
    // threads share no data of the test's own.
    auto runOnce = [&](int which) {
        CenterLineBorder border;
        build(which, border);
        std::vector<std::pair<double, double>> points;
        MOperatorCenterLine2DVroni op;
        op.SetInput(border);
        // EXPECT rather than ASSERT, because a failing ASSERT returns without a value, which
        // doesn't compile in a lambda that returns one.
        EXPECT_EQ(op.Operate(), 0u);
        Graph const& g = op.GetCenterLineInfo()->graph;
        for (auto [v, end] = boost::vertices(g); v != end; ++v)
            points.emplace_back(g[*v].point.x, g[*v].radius);
        return points;
    };
    auto const serial0 = runOnce(0), serial1 = runOnce(1);
    for (int round = 0; round < 3; ++round)
    {
        std::vector<std::pair<double, double>> parallel0, parallel1;
        std::thread t0([&] {
            // Each run overwrites the last, so the comparison sees the third result of a round;
            // the repeats make it likelier that the two threads overlap.
            for (int i = 0; i < 3; ++i)
                parallel0 = runOnce(0);
        });
        std::thread t1([&] {
            for (int i = 0; i < 3; ++i)
                parallel1 = runOnce(1);
        });
        // Both joins must come before the comparisons, as the threads write to the vectors being
        // compared.
        t0.join();
        t1.join();
        // Exact equality, without a tolerance: the values must match bit for bit and the vertices
        // must come in the same order.
        EXPECT_EQ(parallel0, serial0);
        EXPECT_EQ(parallel1, serial1);
    }
}

TEST(CenterLineOperator, IdsAreDenseAgainAfterAFilterChangedTheGraph)
{
    CenterLineBorder border;
    AddContour(border, {{0, 0}, {30000, 0}, {30000, 8000}, {9000, 8000}, {9000, 25000}, {0, 25000}});
    MOperatorCenterLine2DVroni op;
    auto* filter = new ParallelismFilter(op.GetCenterLineInfo());
    // The parameters are set before Operate, which is when the filter runs.
    filter->SetParams(2000, 30.0);
    op.AppendFilter(filter);
    op.SetInput(border);
    ASSERT_EQ(op.Operate(), 0u);
    Graph const& g = op.GetCenterLineInfo()->graph;
    // On an empty graph the checks below would pass without testing anything.
    ASSERT_GT(boost::num_vertices(g), 0u);
    ExpectDenseIds(g);
    ExpectTwoDirections(g);
    // The corner spurs went: no vertex of clearance 0 is left.
    for (auto [v, end] = boost::vertices(g); v != end; ++v)
        EXPECT_GT(g[*v].radius, 0.0);
}
