#include <gtest/gtest.h>

#include <random>

#include "slices/boolean/M2dVectorLayerOptimizer.h"

namespace
{
using Opt = M2dVectorLayerOptimizer;
using P = MMPoint2d<long>;

Opt::MLayerArea Area()
{
    return Opt::MLayerArea{0, 0, 1000, 1000};
}

struct MergeCase
{
    const char* what;
    std::vector<std::pair<P, P>> in;
    size_t stored;
};

class VectorMerge : public ::testing::TestWithParam<MergeCase>
{
};

TEST_P(VectorMerge, StoredCount)
{
    const MergeCase& t = GetParam();
    Opt o(Area(), 100);
    for (auto& v : t.in)
        o.AddVector(v.first, v.second);
    std::vector<Opt::MEdge> out;
    o.CalculateOptimizedVectorLayer(out);
    EXPECT_EQ(out.size(), t.stored) << t.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VectorMerge,
    ::testing::Values(
        MergeCase{"duplicate", {{{0, 0}, {10, 0}}, {{0, 0}, {10, 0}}}, 1},
        MergeCase{"reversed duplicate", {{{0, 0}, {10, 0}}, {{10, 0}, {0, 0}}}, 1},
        MergeCase{"continuation", {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}}, 1},
        MergeCase{"gap filled", {{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}}, {{10, 0}, {20, 0}}}, 1},
        MergeCase{"angle stays two", {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}}, 2},
        MergeCase{"overlap on one side stays two", {{{0, 0}, {10, 0}}, {{10, 0}, {5, 0}}}, 2},
        MergeCase{"across cells", {{{0, 0}, {150, 0}}, {{150, 0}, {450, 0}}}, 1},
        MergeCase{"continuation ahead of the stored start", {{{10, 0}, {20, 0}}, {{0, 0}, {10, 0}}}, 1},
        MergeCase{"continuation ahead, across cells", {{{150, 0}, {450, 0}}, {{0, 0}, {150, 0}}}, 1},
        MergeCase{"vertical continuation", {{{0, 0}, {0, 10}}, {{0, 10}, {0, 20}}}, 1},
        MergeCase{"diagonal continuation", {{{0, 0}, {10, 10}}, {{10, 10}, {20, 20}}}, 1},
        MergeCase{"within a unit of the line", {{{0, 0}, {500, 0}}, {{500, 0}, {999, 1}}}, 1},
        MergeCase{"a unit or more off the line", {{{0, 0}, {500, 0}}, {{500, 0}, {999, 3}}}, 2},
        MergeCase{"vertical overlap stays two", {{{0, 0}, {0, 10}}, {{0, 10}, {0, 5}}}, 2}));

TEST(VectorOrder, JoinedVectorSpansBothEnds)
{
    Opt o(Area(), 100);
    o.AddVector({0, 0}, {10, 0});
    o.AddVector({20, 0}, {30, 0});
    o.AddVector({10, 0}, {20, 0});
    std::vector<Opt::MEdge> out;
    o.CalculateOptimizedVectorLayer(out);
    ASSERT_EQ(out.size(), 1u);
    const long lo = std::min(out[0].start.x, out[0].end.x), hi = std::max(out[0].start.x, out[0].end.x);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 30);
}

TEST(VectorOrder, EmptyAndRepeatedCalls)
{
    Opt o(Area(), 100);
    std::vector<Opt::MEdge> out{{{1, 1}, {2, 2}}};
    o.CalculateOptimizedVectorLayer(out);
    EXPECT_TRUE(out.empty());
    o.AddVector({500, 500}, {600, 500});
    o.CalculateOptimizedVectorLayer(out);
    EXPECT_EQ(out.size(), 1u);
    o.CalculateOptimizedVectorLayer(out);
    EXPECT_TRUE(out.empty());
}

TEST(VectorOrder, StartsNearOriginAndFollowsCells)
{
    Opt o(Area(), 100);
    o.AddVector({900, 900}, {950, 900});
    o.AddVector({30, 10}, {10, 10});  // wholly in the first cell, nearest end (10, 10)
    o.AddVector({20, 50}, {250, 50}); // leaves the cell
    std::vector<Opt::MEdge> out;
    o.CalculateOptimizedVectorLayer(out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].start.x, 10);
    EXPECT_EQ(out[0].end.x, 30);
    EXPECT_EQ(out[1].start.x, 20); // traced from the end in the current cell
    EXPECT_EQ(out[1].end.x, 250);
    EXPECT_EQ(out[2].start.x, 900);
}

TEST(VectorOrder, AStoredVectorGrowsAtTheEndTheNewOneMeets)
{
    Opt o(Area(), 100);
    o.AddVector({10, 0}, {20, 0});
    o.AddVector({0, 0}, {10, 0}); // meets the stored start: the stored vector now reaches (0, 0)
    o.AddVector({40, 0}, {30, 0});
    o.AddVector({30, 0}, {20, 0}); // ends at the stored end (20, 0) and the stored start (30, 0)
    std::vector<Opt::MEdge> out;
    o.CalculateOptimizedVectorLayer(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].start.x, 0);
    EXPECT_EQ(out[0].end.x, 40);
}

TEST(VectorOrder, VectorsWhollyInTheCellComeBeforeOnesLeavingIt)
{
    Opt o(Area(), 100);
    o.AddVector({1, 1}, {500, 1});   // an end right at the tool, but it leaves the cell
    o.AddVector({90, 90}, {80, 80}); // wholly in the first cell
    std::vector<Opt::MEdge> out;
    o.CalculateOptimizedVectorLayer(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].start.x, 80);
    EXPECT_EQ(out[0].end.x, 90);
    EXPECT_EQ(out[1].start.x, 1); // the nearer end to the tool at (90, 90)
    EXPECT_EQ(out[1].end.x, 500);
}

// The optimiser resets itself after each block: a first block whose first cell held no vector wholly
// inside it leaves nothing behind that changes how the next block is ordered.
TEST(VectorOrder, TheNextBlockIsOrderedAsByAFreshOptimiser)
{
    Opt o(Area(), 100);
    o.AddVector({1, 1}, {500, 1});
    std::vector<Opt::MEdge> out;
    o.CalculateOptimizedVectorLayer(out);
    ASSERT_EQ(out.size(), 1u);
    o.AddVector({1, 1}, {500, 1});
    o.AddVector({90, 90}, {80, 80});
    o.CalculateOptimizedVectorLayer(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].start.x, 80);
    EXPECT_EQ(out[1].start.x, 1);
}

// An area of 250 by 250 with cells of 100 has 4 columns and rows whose first three span 300, centred on
// the area: the grid starts 25 before it, so 76 past its start lies in the second column (or row). The
// vector from (70, 0) to (76, 60) therefore leaves the first cell and comes after the one wholly in it,
// traced from its end in the first cell although its other end is nearer the tool. The same along y,
// and for an area that does not start at 0.
TEST(VectorOrder, GridIsCentredOnTheArea)
{
    struct Row
    {
        const char* what;
        long offset;
        bool transposed;
    };
    for (const Row& row : {Row{"along x", 0, false}, Row{"along y", 0, true},
                           Row{"shifted area", 1000, false}, Row{"shifted area along y", 1000, true}})
    {
        auto at = [&](long x, long y) {
            return row.transposed ? P(y + row.offset, x + row.offset) : P(x + row.offset, y + row.offset);
        };
        Opt o(Opt::MLayerArea{row.offset, row.offset, row.offset + 250, row.offset + 250}, 100);
        o.AddVector(at(70, 0), at(76, 60));
        o.AddVector(at(0, 50), at(0, 60));
        std::vector<Opt::MEdge> out;
        o.CalculateOptimizedVectorLayer(out);
        ASSERT_EQ(out.size(), 2u) << row.what;
        EXPECT_EQ(out[0].start, at(0, 50)) << row.what;
        EXPECT_EQ(out[0].end, at(0, 60)) << row.what;
        EXPECT_EQ(out[1].start, at(70, 0)) << row.what;
        EXPECT_EQ(out[1].end, at(76, 60)) << row.what;
    }
}

// After a lead vector from the first cell to cell (row 5, column 5), which vector comes next: the
// search takes the first ring of cells around (5, 5) that holds any vector and, in it, the cell fewest
// row and column steps away, the first in scan order on a tie (columns c - 1 and c + 1, then rows
// r - 1 and r + 1). Distances of the points themselves do not count.
struct RingCase
{
    const char* what;
    std::vector<std::pair<P, P>> in;
    long nextX;
};

class VectorRingSearch : public ::testing::TestWithParam<RingCase>
{
};

TEST_P(VectorRingSearch, PicksTheNextCell)
{
    const RingCase& t = GetParam();
    Opt o(Area(), 100); // 11 by 11 cells of 100 from (0, 0)
    o.AddVector({10, 10}, {550, 550});
    for (auto& v : t.in)
        o.AddVector(v.first, v.second);
    std::vector<Opt::MEdge> out;
    o.CalculateOptimizedVectorLayer(out);
    ASSERT_EQ(out.size(), t.in.size() + 1) << t.what;
    EXPECT_EQ(out[0].end.x, 550) << t.what;
    EXPECT_EQ(out[1].start.x, t.nextX) << t.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VectorRingSearch,
    ::testing::Values(
        // (4, 4) holds the nearer point, (6, 5) is one step away.
        RingCase{"fewest cell steps", {{{499, 499}, {490, 490}}, {{550, 650}, {560, 650}}}, 550},
        // (4, 5) holds the nearer point; (5, 4) is scanned first and is as many steps away.
        RingCase{"first in scan order on a tie", {{{550, 499}, {560, 499}}, {{401, 550}, {405, 550}}}, 405},
        // (3, 5) two rings out holds a nearer point than the first ring's (6, 6).
        RingCase{
            "the first ring with a vector wins", {{{550, 399}, {560, 399}}, {{690, 690}, {695, 690}}}, 690}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

TEST(VectorOrder, FirstCellIsTheFirstRingCellFromCellZeroNotTheNearestPoint)
{
    Opt o(Area(), 100);
    o.AddVector({190, 190}, {195, 190}); // cell (1, 1): ring 1 around cell 0
    o.AddVector({205, 5}, {210, 5});     // cell (0, 2): ring 2, though its point is nearer to (0, 0)
    std::vector<Opt::MEdge> out;
    o.CalculateOptimizedVectorLayer(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].start.x, 190);
    EXPECT_EQ(out[1].start.x, 205);
}

TEST(VectorOrder, EndsOutsideTheAreaUseTheNearestCell)
{
    Opt o(Area(), 100);
    o.AddVector({-500, -500}, {2000, 3000});
    o.AddVector({1000, 1000}, {1000, 1500});
    std::vector<Opt::MEdge> out;
    o.CalculateOptimizedVectorLayer(out);
    EXPECT_EQ(out.size(), 2u);
}

TEST(VectorOrder, EveryVectorComesOutOnceAndTravelIsShorterThanInputOrder)
{
    std::mt19937 rng(99);
    std::uniform_int_distribution<long> c(0, 100000);
    Opt o(Opt::MLayerArea{0, 0, 100000, 100000}, 2000);
    std::vector<std::pair<P, P>> in;
    for (int i = 0; i < 3000; ++i)
    {
        const long x = c(rng), y = c(rng);
        in.push_back({{x, y}, {x + 500 + long(rng() % 1000), y + long(rng() % 37)}});
        o.AddVector(in.back().first, in.back().second);
    }
    std::vector<Opt::MEdge> out;
    o.CalculateOptimizedVectorLayer(out);
    ASSERT_EQ(out.size(), in.size());
    auto travel = [](auto begin, auto end, auto s, auto e) {
        double t = 0;
        P pos{0, 0};
        for (auto it = begin; it != end; ++it)
        {
            t += std::hypot(double(s(*it).x - pos.x), double(s(*it).y - pos.y));
            pos = e(*it);
        }
        return t;
    };
    const double before = travel(
        in.begin(), in.end(), [](auto& v) { return v.first; }, [](auto& v) { return v.second; });
    const double after = travel(
        out.begin(), out.end(), [](auto& v) { return v.start; }, [](auto& v) { return v.end; });
    EXPECT_LT(after, before / 5);
    double lenIn = 0, lenOut = 0;
    for (auto& v : in)
        lenIn += std::hypot(double(v.second.x - v.first.x), double(v.second.y - v.first.y));
    for (auto& v : out)
        lenOut += std::hypot(double(v.end.x - v.start.x), double(v.end.y - v.start.y));
    EXPECT_NEAR(lenIn, lenOut, 1e-6 * lenIn);
}
} // namespace
