#include "SliceTestSupport.h"

#include "slices/slicedata/M2DSliceStartingPoints.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace M2DSliceUtilities;

namespace
{
// The position of p in ring order from the contour's first point; -1 when p is not on it.
long IndexOf(M2DSliceContour const& c, M2DSliceContourPoint const* p)
{
    M2DSliceContourPoint const* q = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, q = q->next)
        if (q == p)
            return long(i);
    return -1;
}

// A contour of n points on a line along x, 1000 units apart (used where only the ring order matters).
M2DSliceContour* AddRow(M2DSliceContourLayer& layer, int n)
{
    Points points;
    for (int i = 0; i < n; ++i)
        points.emplace_back(i * 1000, (i % 2) * 1000);
    return AddContour(layer, points);
}

// Counts what a calculator asks of its start-point data and accepts every point.
struct RecordingData : IStartPointData
{
    bool IsPointValid(MMPoint3dIntegerTypes<long> const&) override
    {
        ++tests;
        return true;
    }
    void AddPointToList(MMPoint3dIntegerTypes<long> const& p) override { recorded.push_back(p); }
    int tests = 0;
    std::vector<MMPoint3dIntegerTypes<long>> recorded;
};

// Rejects every point it is asked about.
struct RejectingData : IStartPointData
{
    bool IsPointValid(MMPoint3dIntegerTypes<long> const&) override
    {
        ++tests;
        return false;
    }
    void AddPointToList(MMPoint3dIntegerTypes<long> const& p) override { recorded.push_back(p); }
    int tests = 0;
    std::vector<MMPoint3dIntegerTypes<long>> recorded;
};

// The ring indices of the random rules' draws for a contour of n points: the standard 32-bit Mersenne
// Twister seeded with `seed`, each draw k from [1, n] moving k points on from the previous draw.
std::vector<long> ReferenceDraws(std::uint32_t seed, std::uint64_t n, int draws)
{
    std::mt19937 engine(seed);
    std::uniform_int_distribution<std::uint64_t> range(1, n);
    std::vector<long> at;
    std::uint64_t index = 0;
    for (int i = 0; i < draws; ++i)
    {
        index = (index + range(engine)) % n;
        at.push_back(long(index));
    }
    return at;
}

boost::shared_ptr<StartPointDataPerSlice> DataWithDistance(long distance)
{
    return boost::shared_ptr<StartPointDataPerSlice>(new StartPointDataPerSlice(
        boost::shared_ptr<IMinimalDistanceProvider>(new FixedDistanceProvider(distance))));
}
} // namespace

TEST(StartingPoints, EveryRuleGivesNullForAnEmptyContour)
{
    M2DSliceContour empty;
    M2DSliceContourPoint reference;
    std::vector<std::unique_ptr<IContourStartingPointCalculator>> rules;
    rules.emplace_back(new ContourStartingPointCalculatorSharpestAngle());
    rules.emplace_back(new ContourStartingPointCalculatorRepeatAfter(3, 4));
    rules.emplace_back(new ContourStartingPointCalculatorMetal(3, 4, 100));
    rules.emplace_back(new ContourStartingPointCalculatorRandom(3, 7, DataWithDistance(10)));
    rules.emplace_back(new ContourStartingPointCalculatorRandomMinDistance(3, 7, DataWithDistance(10)));
    rules.emplace_back(new ContourStartingPointCalculatorClosestNeighbor(&reference));
    rules.emplace_back(new ContourStartingPointCalculatorClockwise(3, true));
    rules.emplace_back(new ContourStartingPointCalculatorSpecific(0, 0.0, 7, DataWithDistance(10)));
    for (auto& rule : rules)
        EXPECT_EQ(rule->FindOptimalStartingPoint(empty), nullptr);
}

TEST(StartingPoints, SharpestAngleKeepsFirstOnAStraightLineAndSkipsSpikes)
{
    M2DSliceContourLayer layer;
    ContourStartingPointCalculatorSharpestAngle rule;
    // Collinear points (a there-and-back ring): every turn is a spike or straight on.
    M2DSliceContour* line = AddContour(layer, {{0, 0}, {1000, 0}, {2000, 0}, {3000, 0}});
    EXPECT_EQ(IndexOf(*line, rule.FindOptimalStartingPoint(*line)), 0);
    // A square: four equal right angles; the earliest wins.
    M2DSliceContour* square = AddContour(layer, {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}});
    EXPECT_EQ(IndexOf(*square, rule.FindOptimalStartingPoint(*square)), 0);
    // A flat triangle on the x axis: the sharp corner at (10000, 0) beats the others; the point on the
    // straight middle of the long side is never chosen.
    M2DSliceContour* wedge = AddContour(layer, {{0, 1000}, {5000, 500}, {10000, 0}, {0, 0}});
    EXPECT_EQ(IndexOf(*wedge, rule.FindOptimalStartingPoint(*wedge)), 2);
    // A ring with a repeated point: zero-length edges are skipped.
    M2DSliceContour* repeated = AddContour(layer, {{0, 0}, {0, 0}, {0, 1000}, {1000, 0}});
    EXPECT_NE(rule.FindOptimalStartingPoint(*repeated), nullptr);
}

struct RepeatRow
{
    unsigned long layer;
    long period;
    int points;
    long expected; // ring index of the answer
};

class RepeatAfterTest : public ::testing::TestWithParam<RepeatRow>
{
};

TEST_P(RepeatAfterTest, AdvancesByAShareOfThePointsPerLayer)
{
    RepeatRow const& row = GetParam();
    M2DSliceContourLayer layer;
    M2DSliceContour* c = AddRow(layer, row.points);
    ContourStartingPointCalculatorRepeatAfter rule(row.layer, row.period);
    EXPECT_EQ(IndexOf(*c, rule.FindOptimalStartingPoint(*c)), row.expected);
}

INSTANTIATE_TEST_SUITE_P(StartingPoints, RepeatAfterTest,
                         ::testing::Values(RepeatRow{0, 4, 10, 0}, RepeatRow{1, 4, 10, 2},
                                           RepeatRow{2, 4, 10, 4}, RepeatRow{3, 4, 10, 6},
                                           RepeatRow{4, 4, 10, 0}, RepeatRow{5, 4, 10, 2},
                                           RepeatRow{5, 0, 10, 0},  // period 0 is taken as 1
                                           RepeatRow{3, 4, 3, 0})); // fewer points than the period

TEST(StartingPoints, MetalWalksItsDistanceForwardOnEvenAndBackwardOnOddLayers)
{
    M2DSliceContourLayer layer;
    // A 4000 x 4000 square with a point every 1000 units (16 points, edges of 1000).
    Points points;
    for (int i = 0; i < 4; ++i)
        points.emplace_back(i * 1000, 0);
    for (int i = 0; i < 4; ++i)
        points.emplace_back(4000, i * 1000);
    for (int i = 0; i < 4; ++i)
        points.emplace_back(4000 - i * 1000, 4000);
    for (int i = 0; i < 4; ++i)
        points.emplace_back(0, 4000 - i * 1000);
    M2DSliceContour* c = AddContour(layer, points);
    // Period 2: base index 2 + n / 2. Layer 0: T = 0 -> the base point.
    EXPECT_EQ(IndexOf(*c, ContourStartingPointCalculatorMetal(0, 2, 1500).FindOptimalStartingPoint(*c)), 2);
    // Step 0 keeps the base point whatever the layer.
    EXPECT_EQ(IndexOf(*c, ContourStartingPointCalculatorMetal(3, 2, 0).FindOptimalStartingPoint(*c)), 3);
    // Border index 2, layer 2: base 3, T = 2 * 1500 -> three edges forward.
    c->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexBorder, 2);
    EXPECT_EQ(IndexOf(*c, ContourStartingPointCalculatorMetal(2, 2, 1500).FindOptimalStartingPoint(*c)), 6);
    // Layer 3: base 3, T = 3 * 1500 = 4500 -> five edges backward.
    EXPECT_EQ(IndexOf(*c, ContourStartingPointCalculatorMetal(3, 2, 1500).FindOptimalStartingPoint(*c)), 14);
    // A distance of many perimeters lands where the remainder leads: 16000 per pass, T = 100 passes + 4000.
    EXPECT_EQ(
        IndexOf(*c,
                ContourStartingPointCalculatorMetal(2, 2, 16000 * 50 + 2000).FindOptimalStartingPoint(*c)),
        7);
    // Period 0 is taken as 1 and kept.
    EXPECT_NE(ContourStartingPointCalculatorMetal(1, 0, 10).FindOptimalStartingPoint(*c), nullptr);
}

TEST(StartingPoints, WalksThatCannotProgressStopAfterOnePass)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* c = AddContour(layer, {{5, 5}, {5, 5}, {5, 5}});
    c->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexBorder, 7);
    EXPECT_NE(ContourStartingPointCalculatorMetal(4, 3, 1000).FindOptimalStartingPoint(*c), nullptr);
    EXPECT_NE(ContourStartingPointCalculatorClockwise(5, true).FindOptimalStartingPoint(*c), nullptr);
    EXPECT_NE(ContourStartingPointCalculatorClockwise(5, false).FindOptimalStartingPoint(*c), nullptr);
}

TEST(StartingPoints, RandomRuleIsRepeatableAndRecordsItsChoice)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* c = AddRow(layer, 50);
    M2DSliceContourPoint const* a =
        ContourStartingPointCalculatorRandom(7, 300, nullptr).FindOptimalStartingPoint(*c);
    M2DSliceContourPoint const* b =
        ContourStartingPointCalculatorRandom(7, 300, nullptr).FindOptimalStartingPoint(*c);
    EXPECT_EQ(a, b);
    // Without a height the data is never asked, but the choice is recorded.
    boost::shared_ptr<RecordingData> data(new RecordingData());
    M2DSliceContourPoint const* p =
        ContourStartingPointCalculatorRandom(7, NoHeight, data).FindOptimalStartingPoint(*c);
    EXPECT_EQ(data->tests, 0);
    ASSERT_EQ(data->recorded.size(), 1u);
    EXPECT_EQ(data->recorded[0].x, p->x);
    EXPECT_EQ(data->recorded[0].z, NoHeight);
    // An open contour keeps its first point.
    c->SetClosed(false);
    EXPECT_EQ(ContourStartingPointCalculatorRandom(7, 300, nullptr).FindOptimalStartingPoint(*c),
              c->GetFirstPoint());
}

TEST(StartingPoints, RandomRuleLooksForAPointFarFromEarlierStarts)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* c = AddRow(layer, 50);
    auto data = DataWithDistance(5000);
    data->AddPointToList({0, 0, 300});
    ContourStartingPointCalculatorRandom rule(7, 300, data);
    M2DSliceContourPoint const* p = rule.FindOptimalStartingPoint(*c);
    EXPECT_GE(PlanarDistance(p->x, p->y, 0, 0), 5000.0);
    EXPECT_EQ(data->GetPointsForZ(300).size(), 2u);
}

TEST(StartingPoints, RandomMinDistanceFallsBackToTheFarthestDraw)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* c = AddRow(layer, 50);
    // Every draw is too close: the answer is the draw farthest from the earlier start.
    auto data = DataWithDistance(1000000000);
    data->AddPointToList({0, 0, 300});
    M2DSliceContourPoint const* p =
        ContourStartingPointCalculatorRandomMinDistance(7, 300, data).FindOptimalStartingPoint(*c);
    ASSERT_NE(p, nullptr);
    EXPECT_GT(p->x, 0);
    ASSERT_EQ(data->GetPointsForZ(300).size(), 2u);
    EXPECT_EQ(data->GetPointsForZ(300)[1].x, p->x);
    // Every sum 0 (the earlier start sits on every point): the first point is answered and recorded.
    M2DSliceContour* dot = AddContour(layer, {{9, 9}, {9, 9}, {9, 9}});
    auto same = DataWithDistance(10);
    same->AddPointToList({9, 9, 300});
    EXPECT_EQ(ContourStartingPointCalculatorRandomMinDistance(7, 300, same).FindOptimalStartingPoint(*dot),
              dot->GetFirstPoint());
    EXPECT_EQ(same->GetPointsForZ(300).size(), 2u);
}

TEST(StartingPoints, ClosestNeighbourKeepsTheEarlierOfTies)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* c = AddContour(layer, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    M2DSliceContourPoint reference;
    reference.x = 1000;
    reference.y = 500; // equally near (1000, 0) and (1000, 1000)
    EXPECT_EQ(
        IndexOf(*c, ContourStartingPointCalculatorClosestNeighbor(&reference).FindOptimalStartingPoint(*c)),
        1);
    reference.y = 900;
    EXPECT_EQ(
        IndexOf(*c, ContourStartingPointCalculatorClosestNeighbor(&reference).FindOptimalStartingPoint(*c)),
        2);
    reference.x = 0;
    reference.y = 100; // nearest the first point
    EXPECT_EQ(
        IndexOf(*c, ContourStartingPointCalculatorClosestNeighbor(&reference).FindOptimalStartingPoint(*c)),
        0);
}

TEST(StartingPoints, ClockwiseCountsMovesToOtherPositionsInTheContoursDirection)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* c = AddContour(layer, {{0, 0}, {0, 1000}, {0, 1000}, {1000, 1000}, {1000, 0}});
    // Outer contour, clockwise: successors; the repeated point is not counted.
    EXPECT_EQ(IndexOf(*c, ContourStartingPointCalculatorClockwise(2, true).FindOptimalStartingPoint(*c)), 3);
    EXPECT_EQ(IndexOf(*c, ContourStartingPointCalculatorClockwise(0, true).FindOptimalStartingPoint(*c)), 0);
    // Counter-clockwise on an outer contour: predecessors.
    EXPECT_EQ(IndexOf(*c, ContourStartingPointCalculatorClockwise(1, false).FindOptimalStartingPoint(*c)), 4);
    // A hole walks the other way round; and many passes land on the remainder.
    c->SetOuter(false);
    EXPECT_EQ(IndexOf(*c, ContourStartingPointCalculatorClockwise(1, true).FindOptimalStartingPoint(*c)), 4);
    EXPECT_EQ(
        IndexOf(*c, ContourStartingPointCalculatorClockwise(4 * 1000 + 1, true).FindOptimalStartingPoint(*c)),
        4);
}

TEST(StartingPoints, SpecificRuleStartsAtTheExtremePoint)
{
    M2DSliceContourLayer layer;
    // Angle 0: smallest y; among points within 10 units of it, the largest x.
    M2DSliceContour* c = AddContour(layer, {{0, 5}, {500, 9}, {1000, 14}, {800, 2000}, {-300, 3}});
    ContourStartingPointCalculatorSpecific rule(0, 0.0, 0, nullptr);
    EXPECT_EQ(IndexOf(*c, rule.FindOptimalStartingPoint(*c)), 1);
    // Projections that chain within the tolerance (0, 6, 12, 18 ...): the group is anchored at the
    // smallest one, so (50, 0) and (40, 6) form the first group and (900, 12) is not in it.
    Points chain;
    for (int i = 0; i < 40; ++i)
        chain.emplace_back(i == 2 ? 900 : 50 - i * 10, i * 6);
    M2DSliceContour* chained = AddContour(layer, chain);
    EXPECT_EQ(IndexOf(*chained, rule.FindOptimalStartingPoint(*chained)), 0);
    // With data: the first valid point of the order is chosen and recorded.
    auto data = DataWithDistance(100);
    data->AddPointToList({500, 9, 40});
    ContourStartingPointCalculatorSpecific checked(0, 0.0, 40, data);
    EXPECT_EQ(IndexOf(*c, checked.FindOptimalStartingPoint(*c)), 0);
    EXPECT_EQ(data->GetPointsForZ(40).size(), 2u);
}

TEST(StartingPoints, StartPointDataTestsDistancesPerRegionAndHeight)
{
    auto data = DataWithDistance(100);
    data->AddPointToList({0, 0, 1});
    EXPECT_FALSE(data->IsPointValid({99, 0, 1}));
    EXPECT_TRUE(data->IsPointValid({100, 0, 1}));
    EXPECT_TRUE(data->IsPointValid({0, 0, 2})); // another height
    data->SetCurrentRegionForZ(1, 5);
    EXPECT_TRUE(data->IsPointValid({0, 0, 1})); // another region
    data->SetCurrentRegionForZ(1, 0);
    EXPECT_FALSE(data->IsPointValid({0, 0, 1}));
    // Without a distance provider every point is valid.
    StartPointDataPerSlice open{boost::shared_ptr<IMinimalDistanceProvider>()};
    open.AddPointToList({0, 0, 1});
    EXPECT_TRUE(open.IsPointValid({0, 0, 1}));
}

TEST(StartingPoints, NextPointFunctorsFollowTheDirection)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* c = AddContour(layer, {{0, 0}, {0, 1000}, {1000, 1000}});
    M2DSliceContourPoint const* first = c->GetFirstPoint();
    NextPointFunctor plain;
    EXPECT_EQ(plain.CorrectStartPointOpenContour(first, false), first);
    EXPECT_EQ(plain.GetNextPoint(first), first->next);

    NextPointFunctorClock clockwise(true);
    EXPECT_EQ(clockwise.GetNextPoint(first), first->next);
    c->SetOuter(false);
    clockwise.OnNewContour(c);
    EXPECT_EQ(clockwise.GetNextPoint(first), first->prev);
    EXPECT_EQ(clockwise.CorrectStartPointOpenContour(first, false), first->prev);
    EXPECT_EQ(clockwise.CorrectStartPointOpenContour(first, true), first);

    NextPointFunctorClock counter(false);
    EXPECT_EQ(counter.GetNextPoint(first), first->prev);
    counter._UpdateCallback(false);
    EXPECT_EQ(counter.GetNextPoint(first), first->next);
}

// The seed is |first.x + first.y + z * n + 1|; with every point rejected the rule makes ten draws and
// answers (and records) the tenth.
TEST(StartingPoints, RandomRuleDrawsFromItsSeedTenTimes)
{
    M2DSliceContourLayer layer;
    struct Row
    {
        char const* what;
        std::int64_t x0, y0; // the first point; the others follow 1000 apart along x
        unsigned long n;
        long z;
        std::uint32_t seed;
    } const rows[] = {
        {"positive sum", 0, 0, 7, 300, 2101},         // 0 + 0 + 2100 + 1
        {"negative sum", -3000, -1000, 2, 100, 3799}, // |-4000 + 200 + 1|
    };
    for (Row const& row : rows)
    {
        Points points;
        for (int i = 0; i < 50; ++i)
            points.emplace_back(row.x0 + i * 1000, row.y0 + (i % 2) * 1000);
        M2DSliceContour* c = AddContour(layer, points);
        std::vector<long> const draws = ReferenceDraws(row.seed, 50, 10);

        boost::shared_ptr<RejectingData> data(new RejectingData());
        M2DSliceContourPoint const* p =
            ContourStartingPointCalculatorRandom(row.n, row.z, data).FindOptimalStartingPoint(*c);
        EXPECT_EQ(IndexOf(*c, p), draws.back()) << row.what;
        EXPECT_EQ(data->tests, 10) << row.what;
        ASSERT_EQ(data->recorded.size(), 1u) << row.what;
        EXPECT_EQ(data->recorded[0].x, p->x) << row.what;
        EXPECT_EQ(data->recorded[0].z, row.z) << row.what;
        // Without data the first draw is the answer.
        EXPECT_EQ(
            IndexOf(*c,
                    ContourStartingPointCalculatorRandom(row.n, row.z, nullptr).FindOptimalStartingPoint(*c)),
            draws.front())
            << row.what;
    }
}

TEST(StartingPoints, RandomMinDistanceAnswersAnAcceptedDraw)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* c = AddRow(layer, 50);
    std::vector<long> const draws = ReferenceDraws(2101, 50, 10);
    // Nothing recorded yet: the first draw is valid and is the answer.
    auto data = DataWithDistance(1000);
    EXPECT_EQ(
        IndexOf(*c,
                ContourStartingPointCalculatorRandomMinDistance(7, 300, data).FindOptimalStartingPoint(*c)),
        draws.front());
    ASSERT_EQ(data->GetPointsForZ(300).size(), 1u);
    // With the no-height value the data is not asked: the first draw, though a start lies on every point.
    auto crowded = DataWithDistance(1000000000);
    crowded->AddPointToList({0, 0, NoHeight});
    // -2^63 * 7 wraps to -2^63; |-2^63 + 1| = 2^63 - 1, whose low 32 bits are all ones.
    EXPECT_EQ(IndexOf(*c, ContourStartingPointCalculatorRandomMinDistance(7, NoHeight, crowded)
                              .FindOptimalStartingPoint(*c)),
              ReferenceDraws(4294967295u, 50, 1).front());
    EXPECT_EQ(crowded->GetPointsForZ(NoHeight).size(), 2u);
}

// The specific rule orders by the second projection only points closer than the tolerance of 10 in the
// first; with data and no valid point it answers and records the first point of its order.
TEST(StartingPoints, SpecificRuleToleranceAndFallback)
{
    M2DSliceContourLayer layer;
    // Angle -90: the first projection is x, the second y.
    ContourStartingPointCalculatorSpecific rule(0, -90.0, 0, nullptr);
    M2DSliceContour* ten = AddContour(layer, {{10, 0}, {0, 1000}, {500, 500}});
    EXPECT_EQ(IndexOf(*ten, rule.FindOptimalStartingPoint(*ten)), 1);
    M2DSliceContour* nine = AddContour(layer, {{0, 1000}, {9, 0}, {500, 500}});
    EXPECT_EQ(IndexOf(*nine, rule.FindOptimalStartingPoint(*nine)), 1);

    auto data = DataWithDistance(1000000000);
    data->AddPointToList({0, 0, 40});
    ContourStartingPointCalculatorSpecific checked(0, -90.0, 40, data);
    EXPECT_EQ(IndexOf(*ten, checked.FindOptimalStartingPoint(*ten)), 1);
    ASSERT_EQ(data->GetPointsForZ(40).size(), 2u);
    EXPECT_EQ(data->GetPointsForZ(40)[1].y, 1000);
}
