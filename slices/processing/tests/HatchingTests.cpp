// Hatch layers, the line sweep, the island split and the hatching operator.
#include "slices/processing/M2DSliceOperatorHatching.h"
#include "slices/processing/OperatorHatchingIslandSplit.h"

#include "SliceProcessingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <thread>
#include <tuple>

using slicetest::AddContour;
using slicetest::Poly;
using slicetest::RectCW;
using V = std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>>;

namespace
{
V Of(MHatchLayer const& layer)
{
    V out;
    for (MHatchVector const& h : layer.GetVectors())
        out.emplace_back(h.u, h.start, h.end);
    return out;
}

void Fill(MHatchLayer& layer, V const& vectors)
{
    layer.Clear();
    for (auto [u, s, e] : vectors)
        layer.AddVector(MHatchVector{u, s, e});
}

// Hatches the contours at the spacing in the layer's direction.
void Hatch(MHatchLayer& out, std::vector<Poly> const& polys, std::int64_t spacing, bool correct = false,
           std::int64_t minimum = 0)
{
    out.Clear();
    M2DSliceContourLayer layer;
    for (Poly const& p : polys)
        AddContour(layer, p);
    M2DSliceOperatorHatching op;
    op.contourLayer = &layer;
    op.outputLayer = &out;
    op.spacing = spacing;
    op.correctInsufficientAreas = correct;
    op.minimumMiddleLength = minimum;
    op.Operate();
}
} // namespace

TEST(HatchDirection, FramesOfTheThreeModes)
{
    MHatchDirection d;
    std::int64_t u = 0, v = 0;
    d.ToHatchFrame(3, 7, u, v);
    EXPECT_EQ(std::make_pair(u, v), std::make_pair(std::int64_t(3), std::int64_t(7)));
    d.SetDirection(MHatchDirection::Rotated90);
    d.ToHatchFrame(3, 7, u, v);
    EXPECT_EQ(std::make_pair(u, v), std::make_pair(std::int64_t(-7), std::int64_t(3)));
    EXPECT_EQ(d.GetAngle(), 90.0);
    d.SetDirection(30.0);
    d.ToHatchFrame(100000, 0, u, v);
    EXPECT_EQ(u, 86602); // truncated towards zero
    EXPECT_EQ(v, 49999);
    double x = 0, y = 0;
    d.ToSliceFrame(double(u), double(v), x, y);
    EXPECT_NEAR(x, 100000, 1.5);
    EXPECT_NEAR(y, 0, 1.5);
}

TEST(HatchSweep, SquareMeetsOnlyTheLineThroughItsLowerSide)
{
    MHatchLayer out;
    Hatch(out, {RectCW(0, 0, 10, 10)}, 10);
    EXPECT_EQ(Of(out), (V{{0, 0, 10}}));
    EXPECT_EQ(MHatcherBase::_GetFirstHatchPosition(10, 0), -20);
    EXPECT_EQ(MHatcherBase::_GetFirstHatchPosition(10, -15), -30); // truncates towards zero
}

TEST(HatchSweep, VerticesOnScanLinesCountByTheirEdges)
{
    // A diamond: its lowest vertex gives a zero-length vector, the side vertices pass through once and
    // the highest vertex gives nothing.
    MHatchLayer out;
    Hatch(out, {{{0, 0}, {5, 5}, {10, 0}, {5, -5}}}, 5);
    EXPECT_EQ(Of(out), (V{{0, 0, 0}, {5, -5, 5}}));
}

TEST(HatchSweep, RectangleLineCountAndLengthInClosedForm)
{
    for (MHatchDirection::MDirection mode : {MHatchDirection::Axes, MHatchDirection::Rotated90})
    {
        MHatchLayer out;
        out.SetDirection(mode);
        std::int64_t const x0 = 1234, y0 = -5678, x1 = 98765, y1 = 43210, s = 997;
        Hatch(out, {RectCW(x0, y0, x1, y1)}, s);
        // Lines at multiples of s in [uLow, uHigh) of the frame, each as long as the other side.
        std::int64_t const uLow = mode == MHatchDirection::Axes ? x0 : -y1;
        std::int64_t const uHigh = mode == MHatchDirection::Axes ? x1 : -y0;
        std::int64_t const length = mode == MHatchDirection::Axes ? y1 - y0 : x1 - x0;
        auto ceilDiv = [](std::int64_t a, std::int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); };
        std::int64_t const lines = ceilDiv(uHigh, s) - ceilDiv(uLow, s);
        ASSERT_EQ(std::int64_t(out.GetNumVectors()), lines) << mode;
        std::int64_t total = 0;
        for (MHatchVector const& h : out.GetVectors())
            total += h.end - h.start;
        EXPECT_EQ(total, lines * length);
        EXPECT_EQ(out.spacing, s);
    }
}

TEST(HatchSweep, ZeroOrNegativeSpacingHatchesNothing)
{
    for (std::int64_t s : {0, -5})
        for (bool correct : {false, true})
        {
            MHatchLayer out;
            Hatch(out, {RectCW(0, 0, 100, 100)}, s, correct);
            EXPECT_EQ(out.GetNumVectors(), 0u);
        }
    MHatchLayer out;
    Hatch(out, {RectCW(0, 0, 100, 100)}, 1, true); // half of 1 is 0
    EXPECT_EQ(out.GetNumVectors(), 0u);
}

TEST(HatchingOperator, DegenerateContoursAndExtremes)
{
    MHatchLayer out;
    Hatch(out, {{{5, 5}}}, 10);
    EXPECT_EQ(out.GetNumVectors(), 0u);
    // Two points: two coincident edges, a zero-length vector on every line crossing the segment.
    Hatch(out, {{{0, 0}, {30, 30}}}, 10);
    EXPECT_EQ(Of(out), (V{{0, 0, 0}, {10, 10, 10}, {20, 20, 20}}));
    std::int64_t uMin, uMax, vMin, vMax;
    out.GetExtremes(uMin, uMax, vMin, vMax);
    EXPECT_EQ(uMin, 0);
    EXPECT_EQ(uMax, 30);
    EXPECT_EQ(vMax, 30);
}

TEST(HatchingOperator, ContourListFollowsTheLayer)
{
    M2DSliceContourLayer layer, extra;
    AddContour(layer, RectCW(0, 0, 100, 100));
    std::vector<M2DSliceContour const*> list{AddContour(extra, RectCW(200, 0, 300, 50))};
    MHatchLayer out;
    M2DSliceOperatorHatching op;
    op.contourLayer = &layer;
    op.contourList = &list;
    op.outputLayer = &out;
    op.spacing = 50;
    op.Operate();
    EXPECT_EQ(Of(out), (V{{0, 0, 100}, {50, 0, 100}, {200, 0, 50}, {250, 0, 50}}));
}

TEST(HatchingOperator, TheOutputLayerKeepsTheSpacingAndTheSweepOffset)
{
    M2DSliceContourLayer layer;
    AddContour(layer, RectCW(0, 0, 100, 100));
    MHatchLayer out;
    M2DSliceOperatorHatching op;
    op.contourLayer = &layer;
    op.outputLayer = &out;
    op.spacing = 50;
    op.sweepOffset = 5;
    op.Operate();
    EXPECT_EQ(out.spacing, 50);
    EXPECT_EQ(out.sweepOffset, 5);
    EXPECT_EQ(Of(out), (V{{5, 0, 100}, {55, 0, 100}})); // the lines shifted by the offset
}

TEST(HatchingCorrection, RectangleKeepsFullLinesAndTheHalfLineAfterTheLast)
{
    MHatchLayer out;
    Hatch(out, {RectCW(1000, 0, 10000, 500)}, 2000, true);
    EXPECT_EQ(Of(out), (V{{1000, 0, 500}, {3000, 0, 500}, {5000, 0, 500}, {7000, 0, 500}, {9000, 0, 500}}));
    Hatch(out, {RectCW(1000, 0, 11000, 500)}, 2000, true);
    EXPECT_EQ(out.GetNumVectors(), 6u);
    EXPECT_EQ(std::get<0>(Of(out).back()), 10000);
}

TEST(HatchingCorrection, WedgeGetsHalfWayVectorsWhereOneNeighbourReaches)
{
    Poly const wedge{{0, 0}, {0, 10000}, {5000, 5000}};
    MHatchLayer out;
    Hatch(out, {wedge}, 2000, true);
    EXPECT_EQ(Of(out), (V{{0, 0, 10000},
                          {1000, 1000, 2000},
                          {1000, 8000, 9000},
                          {2000, 2000, 8000},
                          {3000, 3000, 4000},
                          {3000, 6000, 7000},
                          {4000, 4000, 6000}}));
    Hatch(out, {wedge}, 2000, true, 1000); // not longer than the minimum
    EXPECT_EQ(out.GetNumVectors(), 3u);
}

TEST(HatchingCorrection, ThinStripBetweenFullLinesOfOtherAreas)
{
    // The big area has vectors on every line; the strip lies between two full lines and gets nothing.
    MHatchLayer out;
    Hatch(out, {RectCW(0, 0, 10000, 100), RectCW(2500, 1000, 3500, 1100)}, 2000, true);
    for (auto [u, s, e] : Of(out))
        EXPECT_FALSE(s >= 1000) << u;
    // Alone, the next full line is more than a spacing away: the strip's half line is kept whole.
    Hatch(out, {RectCW(0, 0, 1000, 100), RectCW(500, 1000, 1500, 1100), RectCW(8000, 0, 9000, 100)}, 2000,
          true);
    EXPECT_EQ(Of(out), (V{{0, 0, 100}, {1000, 1000, 1100}, {8000, 0, 100}}));
}

TEST(HatchLayer, AddVectorExtendsAContinuation)
{
    MHatchLayer layer;
    MHatchLayer::Element* a = layer.AddVector(MHatchVector{0, 0, 10});
    EXPECT_EQ(layer.AddVector(MHatchVector{0, 10, 20}, a), a);
    layer.AddVector(MHatchVector{0, 30, 40}, a);
    layer.AddVector(MHatchVector{5, 40, 50}, a);
    EXPECT_EQ(Of(layer), (V{{0, 0, 20}, {5, 40, 50}, {0, 30, 40}}));
    std::int64_t u0, v0, u1, v1;
    layer.GetBounds(u0, v0, u1, v1);
    EXPECT_EQ(std::make_tuple(u0, v0, u1, v1), std::make_tuple(0, 0, 5, 50));
    MHatchLayer copy(layer);
    EXPECT_EQ(Of(copy), Of(layer));
    layer.Clear();
    layer.GetBounds(u0, v0, u1, v1);
    EXPECT_EQ(u0, MHatchLayer::Unset);
}

TEST(HatchLayer, ZigZagInvertTranslate)
{
    MHatchLayer layer;
    Fill(layer, {{0, 0, 1}, {0, 2, 3}, {1, 0, 1}, {1, 2, 3}, {2, 0, 1}});
    layer.ZigZag();
    EXPECT_EQ(Of(layer), (V{{0, 0, 1}, {0, 2, 3}, {1, 3, 2}, {1, 1, 0}, {2, 0, 1}}));
    layer.Invert(true, false);
    EXPECT_EQ(Of(layer).front(), std::make_tuple(2, 0, 1));
    layer.Invert(false, true);
    EXPECT_EQ(Of(layer).front(), std::make_tuple(2, 1, 0));
    layer.Translate(10, 100);
    EXPECT_EQ(Of(layer).front(), std::make_tuple(12, 101, 100));
    // The bounds follow the moved vectors, not the union of the old and the new place.
    std::int64_t uMin = 0, vMin = 0, uMax = 0, vMax = 0;
    layer.GetBounds(uMin, vMin, uMax, vMax);
    EXPECT_EQ(std::make_tuple(uMin, vMin, uMax, vMax), std::make_tuple(10, 100, 12, 103));
}

TEST(HatchLayer, RetractAndFilter)
{
    MHatchLayer layer;
    Fill(layer, {{0, 0, 100}, {1, 100, 0}, {2, 0, 10}});
    layer.Retract(20, 30);
    EXPECT_EQ(Of(layer), (V{{0, 30, 80}, {1, 70, 20}, {2, 0, 0}}));
    layer.FilterOnLength(1);
    EXPECT_EQ(layer.GetNumVectors(), 2u);
    Fill(layer, {{0, 0, 10}});
    layer.Retract(0, 50);
    EXPECT_EQ(Of(layer), (V{{0, 0, 0}}));
}

TEST(HatchLayer, SortPrefersTheNearNeighbourLine)
{
    MHatchLayer layer;
    layer.spacing = 10;
    // Two columns of short vectors: the chain runs down one column before it jumps to the other.
    Fill(layer, {{0, 0, 10}, {0, 1000, 1010}, {10, 0, 10}, {10, 1000, 1010}, {20, 0, 10}, {20, 1000, 1010}});
    layer.Sort();
    EXPECT_EQ(Of(layer),
              (V{{0, 0, 10}, {10, 10, 0}, {20, 0, 10}, {0, 1000, 1010}, {10, 1010, 1000}, {20, 1000, 1010}}));
}

TEST(HatchLayer, SortPassesOverVectorsLeftBehind)
{
    MHatchLayer layer;
    layer.spacing = 10;
    // Two columns on four lines, as a ring's two arcs: the chain runs the first column to its end while
    // the second column's early vectors wait at the front of the list, then runs the second column.
    Fill(layer, {{0, 0, 10},
                 {0, 1000, 1010},
                 {10, 0, 10},
                 {10, 1000, 1010},
                 {20, 0, 10},
                 {20, 1000, 1010},
                 {30, 0, 10},
                 {30, 1000, 1010}});
    layer.Sort();
    EXPECT_EQ(Of(layer), (V{{0, 0, 10},
                            {10, 10, 0},
                            {20, 0, 10},
                            {30, 10, 0},
                            {0, 1000, 1010},
                            {10, 1010, 1000},
                            {20, 1000, 1010},
                            {30, 1010, 1000}}));
    // The same lines in falling order.
    Fill(layer,
         {{30, 0, 10}, {30, 1000, 1010}, {20, 0, 10}, {20, 1000, 1010}, {10, 0, 10}, {10, 1000, 1010}});
    layer.Sort();
    EXPECT_EQ(
        Of(layer),
        (V{{30, 0, 10}, {20, 10, 0}, {10, 0, 10}, {30, 1000, 1010}, {20, 1010, 1000}, {10, 1000, 1010}}));
}

// A neighbour-line candidate five spacings or more away (here exactly five) is not taken: the chain goes on
// with the first vector left in the list, here the far one on the same line.
TEST(HatchLayer, SortTakesNoNeighbourFiveSpacingsAway)
{
    MHatchLayer layer;
    layer.spacing = 10;
    Fill(layer, {{0, 0, 10}, {0, 2000, 2010}, {10, 50, 60}});
    layer.Sort();
    EXPECT_EQ(Of(layer), (V{{0, 0, 10}, {0, 2000, 2010}, {10, 60, 50}}));
    // Within five spacings the neighbour comes first.
    Fill(layer, {{0, 0, 10}, {0, 2000, 2010}, {10, 49, 59}});
    layer.Sort();
    EXPECT_EQ(Of(layer), (V{{0, 0, 10}, {10, 59, 49}, {0, 2000, 2010}}));
}

TEST(HatchLayer, RandomizeIsARepeatablePermutation)
{
    MHatchLayer a, b;
    V input;
    for (int i = 0; i < 50; ++i)
        input.emplace_back(i, 0, i + 1);
    Fill(a, input);
    Fill(b, input);
    a.Randomize();
    b.Randomize();
    EXPECT_EQ(Of(a), Of(b));
    EXPECT_NE(Of(a), input);
    V sorted;
    for (auto [u, s, e] : Of(a))
        sorted.emplace_back(u, std::min(s, e), std::max(s, e));
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, input);
    // the standard shuffle with its default engine, then a coin of the minimal standard generator seeded
    // with 1 for each vector in the new order
    V expected = input;
    std::default_random_engine engine;
    std::shuffle(expected.begin(), expected.end(), engine);
    std::minstd_rand flips(1);
    std::uniform_int_distribution<int> coin(0, 1);
    for (auto& [u, s, e] : expected)
        if (coin(flips) == 1)
            std::swap(s, e);
    EXPECT_EQ(Of(a), expected);
}

TEST(HatchLayer, ExtendToAndCrossHatchings)
{
    MHatchLayer layer, other;
    Fill(layer, {{0, 10, 90}, {0, 200, 300}, {1, 10, 90}});
    Fill(other, {{0, 5, 95}, {0, 150, 400}, {1, 0, 200}});
    layer.ExtendTo(other, 20);
    EXPECT_EQ(Of(layer), (V{{0, 5, 95}, {0, 200, 300}, {1, 0, 90}}));
    // A start exactly the maximum away stays, and so does an end, once the start has moved.
    Fill(layer, {{0, 30, 90}, {1, 30, 75}});
    Fill(other, {{0, 10, 95}, {1, 20, 95}});
    layer.ExtendTo(other, 20);
    EXPECT_EQ(Of(layer), (V{{0, 30, 90}, {1, 20, 75}}));
    Fill(layer, {{0, 13, 27}, {0, 20, 20}});
    layer.ExtendToCrossHatchings(10, 5);
    EXPECT_EQ(Of(layer), (V{{0, 5, 35}, {0, 15, 25}}));
}

TEST(HatchLayer, FragmentCutsGapsAtTheGrid)
{
    MHatchLayer layer;
    Fill(layer, {{0, 0, 250}, {1, 95, 130}, {2, 0, 5}});
    layer.Fragment(10, 100, 0);
    EXPECT_EQ(Of(layer), (V{{0, 5, 95}, {0, 105, 195}, {0, 205, 250}, {1, 105, 130}, {2, 0, 5}}));
    // A gap of one unit halves to 0: the cuts land on the grid and the operation ends.
    Fill(layer, {{0, 0, 250}});
    layer.Fragment(1, 100, 0);
    EXPECT_EQ(Of(layer), (V{{0, 0, 100}, {0, 100, 200}, {0, 200, 250}}));
    layer.Fragment(0, 100, 0);
    EXPECT_EQ(layer.GetNumVectors(), 3u);
}

TEST(HatchLayer, SetOperations)
{
    MHatchLayer a, b;
    a.spacing = b.spacing = 1;
    Fill(a, {{0, 0, 100}, {1, 0, 100}, {2, 0, 100}});
    Fill(b, {{0, 20, 30}, {0, 50, 60}, {1, -10, 200}, {2, 90, 150}});
    MHatchLayer diff(a);
    diff -= b;
    EXPECT_EQ(Of(diff), (V{{0, 0, 20}, {0, 30, 50}, {0, 60, 100}, {2, 0, 90}}));
    MHatchLayer inter(a);
    inter ^= b;
    EXPECT_EQ(Of(inter), (V{{0, 20, 30}, {0, 50, 60}, {1, 0, 100}, {2, 90, 100}}));
    MHatchLayer uni(a);
    uni += b;
    EXPECT_EQ(Of(uni), (V{{0, 0, 100}, {1, -10, 200}, {2, 0, 150}}));
    MHatchLayer touching;
    Fill(touching, {{0, 100, 120}});
    uni += touching; // end on start: one vector
    EXPECT_EQ(Of(uni), (V{{0, 0, 120}, {1, -10, 200}, {2, 0, 150}}));
    // Lines of this layer that the other layer lacks are not kept by the intersection.
    Fill(b, {{0, 0, 10}, {2, 0, 10}});
    inter = a;
    inter ^= b;
    EXPECT_EQ(Of(inter), (V{{0, 0, 10}, {2, 0, 10}}));
    MHatchLayer empty;
    inter = a;
    inter ^= empty;
    EXPECT_EQ(inter.GetNumVectors(), 0u);
    empty ^= a;
    EXPECT_EQ(empty.GetNumVectors(), 0u);
}

TEST(HatchLayer, FlipAddsFullLinesToReachTheBounds)
{
    MHatchLayer a;
    a.spacing = 10;
    Fill(a, {{0, 0, 5}});
    a._Flip(-20, 10);
    V const got = Of(a);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(std::get<0>(got[0]), -20);
    EXPECT_EQ(std::get<0>(got[4]), 10);
    EXPECT_EQ(std::get<2>(got[2]), 0);
    EXPECT_EQ(std::get<1>(got[3]), 5);
}

TEST(HatchIslandSplit, SeparateAreasBecomeSeparateRuns)
{
    MHatchLayer out;
    Hatch(out, {RectCW(0, 0, 100, 100), RectCW(0, 200, 100, 300), RectCW(300, 0, 400, 100)}, 25);
    OperatorHatchingIslandSplit split;
    split.layer = &out;
    EXPECT_TRUE(split.Operate());
    EXPECT_EQ(split.GetNumIslands(), 3);
    V const got = Of(out);
    ASSERT_EQ(got.size(), 12u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(std::get<1>(got[std::size_t(i)]), 0);
        EXPECT_EQ(std::get<1>(got[std::size_t(4 + i)]), 200);
        EXPECT_EQ(std::get<0>(got[std::size_t(8 + i)]), 300 + 25 * i);
    }
}

TEST(HatchIslandSplit, WithoutALayerThereIsNothingToSplitAndItSucceeds)
{
    OperatorHatchingIslandSplit split;
    EXPECT_TRUE(split.Operate());
    EXPECT_EQ(split.GetNumIslands(), 0);
}

TEST(HatchIslandSplit, TouchingNeighboursJoinSameLineDoesNot)
{
    MHatchLayer layer;
    layer.spacing = 10;
    Fill(layer, {{0, 0, 10}, {0, 20, 30}, {10, 10, 15}});
    OperatorHatchingIslandSplit split;
    split.layer = &layer;
    split.Operate();
    EXPECT_EQ(split.GetNumIslands(), 2);
    EXPECT_EQ(Of(layer), (V{{0, 0, 10}, {10, 10, 15}, {0, 20, 30}}));
}

TEST(HatchLayer, DefaultPoolIsSharedAcrossThreads)
{
    std::vector<std::thread> threads;
    std::vector<std::size_t> counts(4);
    for (std::size_t t = 0; t < 4; ++t)
        threads.emplace_back([t, &counts] {
            for (int round = 0; round < 20; ++round)
            {
                MHatchLayer layer;
                for (int i = 0; i < 3000; ++i)
                    layer.AddVector(MHatchVector{i, 0, 1});
                counts[t] = layer.GetNumVectors();
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (std::size_t c : counts)
        EXPECT_EQ(c, 3000u);
}

// Layers of the lengths around the threads' cache runs live side by side on several threads and are
// dropped on other threads than the ones that filled them; no element may sit in two live layers.
TEST(HatchLayer, DefaultPoolKeepsLayersApartWhenThreadsFillAndDropThem)
{
    constexpr std::size_t run = MPooledSListAllocator<MHatchVector>::CacheRun;
    std::vector<std::size_t> const lengths = {1,       2,           run - 1,     run, run + 1,
                                              2 * run, 2 * run + 1, 5 * run + 3, 1};
    constexpr std::size_t numThreads = 4;
    // What each thread takes over from another at the start of a round, and what it leaves at its end.
    std::vector<std::vector<std::unique_ptr<MHatchLayer>>> handedIn(numThreads), left(numThreads);
    std::vector<std::size_t> wrong(numThreads, 0);
    auto expected = [](std::size_t t, std::size_t k, std::size_t i) {
        return MHatchVector{std::int64_t(i), std::int64_t(t), std::int64_t(k)};
    };
    for (int round = 0; round < 6; ++round)
    {
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < numThreads; ++t)
            threads.emplace_back([&, t] {
                // The layers another thread filled in the round before go here, in the middle of filling.
                std::vector<std::unique_ptr<MHatchLayer>> handed = std::move(handedIn[t]);
                std::vector<std::unique_ptr<MHatchLayer>> mine;
                for (std::size_t k = 0; k < lengths.size(); ++k)
                {
                    mine.push_back(std::make_unique<MHatchLayer>());
                    for (std::size_t i = 0; i < lengths[k]; ++i)
                        mine.back()->GetList().InsertAtEnd(expected(t, k, i));
                    if (k == lengths.size() / 2)
                        handed.clear();
                }
                for (std::size_t k = 0; k < mine.size(); ++k)
                {
                    std::size_t i = 0;
                    for (auto const* e = mine[k]->GetFirst(); e != nullptr; e = e->next, ++i)
                    {
                        MHatchVector const v = expected(t, k, i);
                        if (e->value.u != v.u || e->value.start != v.start || e->value.end != v.end)
                            ++wrong[t];
                    }
                    if (i != lengths[k] || mine[k]->GetNumVectors() != lengths[k])
                        ++wrong[t];
                }
                // Every other layer is dropped here, the rest by the next thread.
                for (std::size_t k = 0; k < mine.size(); k += 2)
                    mine[k].reset();
                left[t] = std::move(mine);
            });
        for (std::thread& thread : threads)
            thread.join();
        for (std::size_t t = 0; t < numThreads; ++t)
            handedIn[t] = std::move(left[(t + 1) % numThreads]);
    }
    for (std::size_t t = 0; t < numThreads; ++t)
        EXPECT_EQ(wrong[t], 0u) << "thread " << t;
}

TEST(TransformedLayer, CopiesShareDataAndTransformation)
{
    M2DSliceTransformedTemplate<M2DSliceContourLayer> a;
    ASSERT_TRUE(a.GetData());
    EXPECT_FALSE(a.GetTransformation());
    a.SetTransformation(
        boost::shared_ptr<M2DSliceUtilities::iTransformation>(new M2DSliceUtilities::TransformationMatrix));
    M2DSliceTransformedTemplate<M2DSliceContourLayer> b(a);
    AddContour(*b.GetData(), RectCW(0, 0, 10, 10));
    EXPECT_EQ(a.GetData()->GetNumContours(), 1u);
    EXPECT_EQ(a.GetTransformation().get(), b.GetTransformation().get());
}
