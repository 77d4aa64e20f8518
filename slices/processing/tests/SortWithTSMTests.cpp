// Tours of SortWithTSM: small and degenerate sets, the range form, the bound against python3-networkx's
// minimum spanning tree and the grid tour used above the exact limit against the exact one.

#include "slices/processing/M2DSliceSortWithTSM.h"

#include "testsupport/Command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <unistd.h>

using namespace M2DSliceUtilities;

namespace
{
using P = std::pair<double, double>;

// Squared distance, handed to SortWithTSM as its metric; ClosedLength takes the root where a true
// length is needed.
double Sq(P const& a, P const& b)
{
    return (a.first - b.first) * (a.first - b.first) + (a.second - b.second) * (a.second - b.second);
}

// Length of the tour through the points in their given order and back to the first: the modulo
// joins the last index to 0, so two points 7 apart give 14. No points give 0.
double ClosedLength(std::vector<P> const& pts)
{
    double len = 0;
    for (std::size_t i = 0; i < pts.size(); ++i)
        len += std::sqrt(Sq(pts[i], pts[(i + 1) % pts.size()]));
    return len;
}

std::vector<P> RandomPoints(std::size_t n, unsigned seed, double side = 1e6)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, side);
    std::vector<P> pts(n);
    for (auto& p : pts)
        p = {std::round(u(rng)), std::round(u(rng))};
    return pts;
}

struct LineRow
{
    std::vector<double> in;
    std::vector<double> out;
};

class TourOnALine : public ::testing::TestWithParam<LineRow>
{
};

// The whole order is compared, not just the length. For {10, 0, 1} the closed tour 10, 1, 0 has
// squared steps 81, 1 and, back to the start, 100; it is cut at the 100, so 10 and 0 become the
// ends.
TEST_P(TourOnALine, OpenedAtTheLongestStep)
{
    std::vector<double> v = GetParam().in;
    SortWithTSM(v, [](double a, double b) { return (a - b) * (a - b); });
    EXPECT_EQ(v, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Rows, TourOnALine,
                         ::testing::Values(LineRow{{}, {}}, LineRow{{5}, {5}}, LineRow{{3, 3, 3}, {3, 3, 3}},
                                           LineRow{{0, 7}, {7, 0}}, LineRow{{0, 1, 10}, {0, 1, 10}},
                                           LineRow{{10, 0, 1}, {10, 1, 0}}));

TEST(SortWithTSM, RangeFormAndEmptyFunction)
{
    // The range is half open: indices 1 ... 3 hold 10, 0, 1 and become 10, 1, 0, while 100 and -50
    // outside it keep their places.
    std::vector<double> v{100, 10, 0, 1, -50};
    SortWithTSM(v, 1, 4, [](double a, double b) { return (a - b) * (a - b); });
    EXPECT_EQ(v, (std::vector<double>{100, 10, 1, 0, -50}));
    std::function<double(double, double)> empty;
    EXPECT_THROW(SortWithTSM(v, empty), std::bad_function_call);
    // A single item needs no distance, so the empty function is not called and nothing is thrown.
    std::vector<double> one{1};
    EXPECT_NO_THROW(SortWithTSM(one, empty));
}

// Writes the points, asks networkx for the Euclidean minimum spanning tree's weight.
double NetworkxMst(std::vector<P> const& pts)
{
    std::string const path = ::testing::TempDir() + std::to_string(::getpid()) + "_tsm_points.txt";
    {
        // The inner scope closes the stream, so the points are written out before python3 reads
        // them; 17 digits carry a double through text unchanged.
        std::ofstream f(path);
        f.precision(17);
        for (auto const& p : pts)
            f << p.first << ' ' << p.second << '\n';
    }
    std::string const script = "import sys, math, networkx as nx\n"
                               "pts=[tuple(map(float,l.split())) for l in open(sys.argv[1]) if l.strip()]\n"
                               "g=nx.Graph()\n"
                               "for i in range(len(pts)):\n"
                               "  for j in range(i+1,len(pts)):\n"
                               "    g.add_edge(i,j,weight=math.dist(pts[i],pts[j]))\n"
                               "t=nx.minimum_spanning_tree(g)\n"
                               "print(repr(sum(d['weight'] for _,_,d in t.edges(data=True))))\n";
    std::string const scriptPath = ::testing::TempDir() + std::to_string(::getpid()) + "_tsm_mst.py";
    std::ofstream(scriptPath) << script;
    std::string out;
    int const rc = TrevTest::RunCommand("python3 '" + scriptPath + "' '" + path + "'", &out);
    std::remove(path.c_str());
    std::remove(scriptPath.c_str());
    // A tree weight cannot be negative, so -1 marks a failed script; the caller's ASSERT_GT(mst,
    // 0.0) stops there.
    if (rc != 0)
        return -1.0;
    return std::stod(out);
}

TEST(SortWithTSM, AtMostTwiceTheMinimumSpanningTree)
{
    if (!TrevTest::HaveTool("python3") || TrevTest::RunCommand("python3 -c 'import networkx'") != 0)
        GTEST_SKIP() << "python3 with networkx (python3-networkx) is not installed";
    for (unsigned seed : {1u, 2u, 3u})
    {
        std::vector<P> pts = RandomPoints(150, seed);
        double const mst = NetworkxMst(pts);
        ASSERT_GT(mst, 0.0);
        SortWithTSM(pts, Sq);
        // Walking each tree edge twice and skipping points already visited gives a closed tour of
        // at most twice the tree's weight, by the triangle inequality on true distances. The
        // factor 1 + 1e-12 allows for rounding in the sums.
        EXPECT_LE(ClosedLength(pts), 2.0 * mst * (1 + 1e-12)) << "seed " << seed;
        RecordProperty("tour_to_mst_seed" + std::to_string(seed), std::to_string(ClosedLength(pts) / mst));
    }
}

TEST(SortWithTSM, GridTourNearTheExactTour)
{
    for (unsigned seed : {4u, 5u})
    {
        std::vector<P> const pts = RandomPoints(1500, seed);
        auto exact = pts;
        SortWithTSM(exact, Sq);
        auto const tour = detail::GridTour(pts);
        std::vector<P> grid;
        std::vector<bool> seen(pts.size());
        for (std::size_t i : tour)
        {
            // GridTour yields indices into pts. No index seen twice, together with the equal sizes
            // below, proves that the tour visits every point once; a tour that left points out
            // could pass the length bound too easily.
            ASSERT_FALSE(seen[i]);
            seen[i] = true;
            grid.push_back(pts[i]);
        }
        ASSERT_EQ(grid.size(), pts.size());
        EXPECT_LE(ClosedLength(grid), 1.3 * ClosedLength(exact)) << "seed " << seed;
        RecordProperty("grid_to_exact_seed" + std::to_string(seed),
                       std::to_string(ClosedLength(grid) / ClosedLength(exact)));
    }
}

TEST(SortWithTSM, AboveTheLimitEveryItemOnce)
{
    std::vector<P> pts = RandomPoints(TSMExactLimit + 500, 9);
    // Clustered duplicates too.
    for (int i = 0; i < 200; ++i)
        pts.push_back({5.0, 5.0});
    auto sorted = pts;
    SortWithTSM(sorted, 0, sorted.size(), Sq, [](P const& p) { return p; });
    auto a = pts, b = sorted;
    // Sorting both sides leaves order out of the comparison but still shows a lost or doubled
    // item, the equal points included.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    // The distance-only form above the limit (scan tour) also keeps every item.
    auto scanned = pts;
    SortWithTSM(scanned, Sq);
    std::sort(scanned.begin(), scanned.end());
    EXPECT_EQ(scanned, a);
}
} // namespace
