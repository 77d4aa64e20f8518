#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "slices/boolean/M2dBoolean.h"
#include "slices/boolean/M2dExactIntersection.h"

namespace
{
TEST(LineGraph, AddPointFindsExistingAndSortsRationalAfterInteger)
{
    M2dGraph g;
    M2dGraphPoint* a = g.AddPoint(3, 4);
    EXPECT_EQ(g.AddPoint(3, 4), a);
    M2dGraphPoint key;
    key.x = 3;
    key.y = 4;
    key.xNumerator = 1;
    key.denominator = 2;
    M2dGraphPoint* r = g.AddPoint(key);
    EXPECT_NE(r, a);
    EXPECT_EQ(MSORT_2D_BOOL_POINTS(a, r), -1);
    M2dGraphPoint key2 = key;
    key2.xNumerator = 2;
    key2.denominator = 4;
    EXPECT_EQ(g.AddPoint(key2), r); // 2/4 == 1/2
    EXPECT_EQ(g.GetPoints().size(), 2u);
}

// A point is kept with its fractions in lowest terms, whatever the size of
// the common factor and of the numbers (up to the full 64 bits).
TEST(LineGraph, AddPointReducesFractionsToLowestTerms)
{
    struct Case
    {
        uint64_t xNumerator, yNumerator, denominator;
    };
    std::vector<Case> cases = {
        {1, 0, 2},
        {2, 0, 4},
        {0, 3, 9},
        {6, 10, 14},
        {5, 7, 11},
        {uint64_t(1) << 62, uint64_t(1) << 61, uint64_t(3) << 62},
        {UINT64_MAX - 1, UINT64_MAX - 3, UINT64_MAX},
        {(UINT64_MAX / 3) * 2, UINT64_MAX / 3, UINT64_MAX},
        {uint64_t(1) << 63, 0, UINT64_MAX},
        {uint64_t(12345678901) * 97, uint64_t(3) * 97, uint64_t(99999999989) * 97},
    };
    std::mt19937_64 rng(5);
    for (int i = 0; i < 500; ++i)
    {
        const uint64_t factor = uint64_t(1) << (rng() % 20);
        const uint64_t d = std::max<uint64_t>(2, (rng() >> (rng() % 40)) / factor) * factor;
        cases.push_back({(rng() % d) / factor * factor, (rng() % d), d});
    }
    for (const Case& c : cases)
    {
        M2dGraph g;
        M2dGraphPoint key;
        key.x = 1;
        key.y = 2;
        key.xNumerator = c.xNumerator;
        key.yNumerator = c.yNumerator;
        key.denominator = c.denominator;
        const M2dGraphPoint* p = g.AddPoint(key);
        const uint64_t common = std::gcd(std::gcd(c.xNumerator, c.yNumerator), c.denominator);
        EXPECT_EQ(p->xNumerator, c.xNumerator / common) << c.xNumerator << " " << c.yNumerator << " " << c.denominator;
        EXPECT_EQ(p->yNumerator, c.yNumerator / common) << c.xNumerator << " " << c.yNumerator << " " << c.denominator;
        EXPECT_EQ(p->denominator, c.denominator / common) << c.xNumerator << " " << c.yNumerator << " " << c.denominator;
    }
}

TEST(LineGraph, AddLineToItselfIsRefused)
{
    M2dGraph g;
    M2dGraphPoint* p = g.AddPoint(0, 0);
    EXPECT_EQ(g.GetLines().AddLine(p, p, false), nullptr);
    EXPECT_EQ(g.GetLines().GetCount(), 0u);
    EXPECT_TRUE(p->lines.empty());
}

TEST(LineGraph, FindNextSegmentAtDeadEnd)
{
    M2dGraph g;
    M2dGraphLineElement* l = g.GetLines().AddLine(g.AddPoint(0, 0), g.AddPoint(1, 0), false);
    EXPECT_EQ(l->FindNextSegment(false), nullptr);
    EXPECT_EQ(l->GetID(), 1u);
    EXPECT_EQ(l->parent, l);
}

// The next and previous line at a point with two lines, whichever place in
// the point's array the asking line has.
struct TwoLineCase
{
    const char* name;
    bool secondTurns;     ///< the other line runs on from the point (else it ends there too)
    short otherClass;     ///< classification of the other line (the asking one has 1)
    int64_t otherInfo;    ///< info of the other line (the asking one has 5)
    bool sameInfo;        ///< the search asks for equal info
    bool found;           ///< the other line is the answer
};

class TwoLineSearch : public ::testing::TestWithParam<TwoLineCase>
{
};

TEST_P(TwoLineSearch, FindsTheOtherLineInEitherPlace)
{
    const TwoLineCase& c = GetParam();
    for (const bool swapped : {false, true})
    {
        M2dGraph g;
        M2dGraphPoint* a = g.AddPoint(0, 0);
        M2dGraphPoint* m = g.AddPoint(10, 0);
        M2dGraphPoint* b = g.AddPoint(20, 5);
        // Forward: `in` ends at m; backward: `out` starts at m.
        M2dGraphLineElement* in = g.GetLines().AddLine(a, m, false);
        M2dGraphLineElement* other = c.secondTurns ? g.GetLines().AddLine(m, b, false) : g.GetLines().AddLine(b, m, false);
        in->classification = 1;
        in->info = 5;
        other->classification = c.otherClass;
        other->info = c.otherInfo;
        if (swapped)
            std::swap(m->lines[0], m->lines[1]);
        ASSERT_EQ(m->lines.size(), 2u);
        EXPECT_EQ(in->FindNextSegment(c.sameInfo), c.found ? other : nullptr) << (swapped ? "swapped" : "");
        // The same backwards from a line that starts at m.
        M2dGraph h;
        M2dGraphPoint* ha = h.AddPoint(0, 0);
        M2dGraphPoint* hm = h.AddPoint(10, 0);
        M2dGraphPoint* hb = h.AddPoint(20, 5);
        M2dGraphLineElement* out = h.GetLines().AddLine(hm, hb, false);
        M2dGraphLineElement* before = c.secondTurns ? h.GetLines().AddLine(ha, hm, false) : h.GetLines().AddLine(hm, ha, false);
        out->classification = 1;
        out->info = 5;
        before->classification = c.otherClass;
        before->info = c.otherInfo;
        if (swapped)
            std::swap(hm->lines[0], hm->lines[1]);
        EXPECT_EQ(out->FindPreviousSegment(c.sameInfo), c.found ? before : nullptr) << (swapped ? "swapped" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoLineSearch,
                         ::testing::Values(TwoLineCase{"RunsOn", true, 1, 5, false, true},
                                           TwoLineCase{"BothEndThere", false, 1, 5, false, false},
                                           TwoLineCase{"OtherClass", true, 2, 5, false, false},
                                           TwoLineCase{"OtherInfoIgnored", true, 1, 9, false, true},
                                           TwoLineCase{"OtherInfoAskedFor", true, 1, 9, true, false},
                                           TwoLineCase{"SameInfoAskedFor", true, 1, 5, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineGraph, SwitchToIntegerMergesPointsWithSameFloor)
{
    M2dGraph g;
    M2dGraphPoint k1, k2;
    k1.x = k2.x = 5;
    k1.y = k2.y = 5;
    k1.xNumerator = 1;
    k1.denominator = 3;
    k2.yNumerator = 2;
    k2.denominator = 3;
    M2dGraphPoint* a = g.AddPoint(k1);
    M2dGraphPoint* b = g.AddPoint(k2);
    g.GetLines().AddLine(g.AddPoint(0, 0), a, false);
    g.GetLines().AddLine(b, g.AddPoint(10, 0), false);
    g.GetLines().AddLine(a, b, false); // becomes zero length
    g.SwitchToIntegerCoordinates();
    EXPECT_EQ(g.GetPoints().size(), 3u);
    EXPECT_EQ(g.GetLines().GetCount(), 2u);
    M2dGraphPoint* m = g.AddPoint(5, 5);
    EXPECT_EQ(m->lines.size(), 2u);
}

// Points where many lines meet keep their line arrays on the heap; the graph
// gives them back however the points go (merged, cleared, with the graph).
TEST(LineGraph, PointsWithManyLinesKeepAndFreeTheirLines)
{
    for (int way = 0; way < 3; ++way)
    {
        M2dGraph g;
        M2dGraphPoint k;
        k.x = k.y = 5;
        k.xNumerator = 1;
        k.denominator = 3;
        M2dGraphPoint* hub = g.AddPoint(k);
        M2dGraphPoint* centre = g.AddPoint(5, 5);
        for (long i = 0; i < 7; ++i)
        {
            g.GetLines().AddLine(hub, g.AddPoint(100 + i, 0), false);
            g.GetLines().AddLine(g.AddPoint(0, 100 + i), centre, false);
        }
        ASSERT_EQ(hub->lines.size(), 7u);
        ASSERT_EQ(centre->lines.size(), 7u);
        if (way == 0)
        {
            // The rational hub merges into the integer centre, lines and all.
            g.SwitchToIntegerCoordinates();
            EXPECT_EQ(g.AddPoint(5, 5)->lines.size(), 14u);
        }
        else if (way == 1)
        {
            g.Clear();
            EXPECT_EQ(g.GetPoints().size(), 0u);
            // The graph is usable again afterwards.
            M2dGraphPoint* p = g.AddPoint(1, 1);
            for (long i = 0; i < 6; ++i)
                g.GetLines().AddLine(p, g.AddPoint(10, i), false);
            EXPECT_EQ(p->lines.size(), 6u);
        }
    }
}

TEST(LineGraph, MergeWithBothFlagsOffChangesNothing)
{
    M2dGraph g;
    M2dGraphLineElement* l = g.GetLines().AddLine(g.AddPoint(0, 0), g.AddPoint(10, 0), false);
    M2dGraphLineElement* m = g.GetLines().AddLine(g.AddPoint(10, 0), g.AddPoint(20, 0), false);
    m->id = l->id;
    g.MergeLinesWithSameID(false, false);
    EXPECT_EQ(g.GetLines().GetCount(), 2u);
    g.MergeLinesWithSameID(true, false);
    EXPECT_EQ(g.GetLines().GetCount(), 1u);
    EXPECT_EQ(l->end->x, 20);
}

TEST(LineGraph, EmptyBoundingBoxUsesThe32BitLimits)
{
    M2dGraph g;
    g.CalculateBoundingBox();
    EXPECT_TRUE(g.GetBoundingBox().valid);
    EXPECT_EQ(g.GetBoundingBox().xMin, 2147483647);
    EXPECT_EQ(g.GetBoundingBox().xMax, -2147483648LL);
}

TEST(LineGraph, AddGraphCopyAndMove)
{
    for (bool move : {false, true})
    {
        M2dGraph a, b;
        b.GetLines().AddLine(b.AddPoint(0, 0), b.AddPoint(5, 0), false);
        b.GetLines().AddLine(b.AddPoint(5, 0), b.AddPoint(5, 5), true);
        a.AddGraph(b, true, false, false, move);
        EXPECT_EQ(a.GetLines().GetCount(), 2u);
        EXPECT_EQ(b.GetLines().GetCount(), move ? 0u : 2u);
        // Reversed on the way in.
        EXPECT_EQ(a.GetLines().GetHead()->start->x, 5);
        EXPECT_TRUE(a.GetLines().GetTail()->IsMirror());
    }
}

// Lines taken from another graph, moved or copied, get numbers of this graph: a line numbered
// like one of this graph would otherwise be rejoined with it where the two meet, and the corner
// between them would be lost.
TEST(LineGraph, AddedGraphLinesTakeNumbersOfTheirOwn)
{
    for (bool move : {false, true})
    {
        M2dGraph a, b;
        M2dGraphLineElement* own = a.GetLines().AddLine(a.AddPoint(0, 0), a.AddPoint(10, 0), false);
        M2dGraphLineElement* other = b.GetLines().AddLine(b.AddPoint(10, 0), b.AddPoint(10, 10), false);
        ASSERT_EQ(own->GetID(), other->GetID());
        a.AddGraph(b, false, false, false, move);
        ASSERT_EQ(a.GetLines().GetCount(), 2u) << "move " << move;
        EXPECT_NE(a.GetLines().GetHead()->GetID(), a.GetLines().GetTail()->GetID()) << "move " << move;
        a.MergeLinesWithSameID(true, true);
        EXPECT_EQ(a.GetLines().GetCount(), 2u) << "move " << move;
        EXPECT_EQ(own->end->x, 10) << "move " << move;
        EXPECT_EQ(own->end->y, 0) << "move " << move;
    }
}

TEST(LineGraph, CoverageAroundPointAndClosedTest)
{
    M2dBoolean b;
    M2dGraphPoint* p = b.AddPoint(0, 0);
    b.GetLines().AddLine(b.AddPoint(-5, 5), p, false);
    M2dGraphLineElement* out = b.GetLines().AddLine(p, b.AddPoint(5, 5), false);
    EXPECT_TRUE(p->PointIsClosed());
    M2dGraph::OrderLinesAroundPoint(*p);
    EXPECT_FALSE(p->DETERMINE_POS_AT_LEFT_OF_SEGMENTS());
    out->SetClassification(-1);
    EXPECT_TRUE(p->DETERMINE_POS_AT_LEFT_OF_SEGMENTS());
    for (M2dGraphLineElement* l : p->lines)
        EXPECT_EQ(l->classification, -1);
}

// Lines around a point come counter-clockwise from straight down, however
// many meet there (a few are ordered on the stack, more on the heap).
TEST(LineGraph, OrderLinesAroundPointGoesCounterClockwiseFromDown)
{
    for (const int count : {2, 3, 8, 9, 16, 40})
    {
        M2dGraph g;
        M2dGraphPoint* p = g.AddPoint(0, 0);
        std::vector<std::pair<double, M2dGraphLineElement*>> expected;
        for (int k = 0; k < count; ++k)
        {
            // Spread over the circle in a scrambled order, every other one pointing in.
            const double t = 2 * M_PI * double((k * 7) % count) / count + 0.1;
            const long x = std::lround(1000 * std::sin(t)), y = std::lround(-1000 * std::cos(t));
            M2dGraphPoint* q = g.AddPoint(x, y);
            M2dGraphLineElement* l = k % 2 ? g.GetLines().AddLine(q, p, false) : g.GetLines().AddLine(p, q, false);
            double angle = std::atan2(double(x), -double(y));
            if (angle < 0)
                angle += 2 * M_PI;
            expected.emplace_back(angle, l);
        }
        std::sort(expected.begin(), expected.end());
        M2dGraph::OrderLinesAroundPoint(*p);
        ASSERT_EQ(p->lines.size(), size_t(count));
        for (int k = 0; k < count; ++k)
            EXPECT_EQ(p->lines[size_t(k)], expected[size_t(k)].second) << count << " lines, place " << k;
    }
}

// Where two lines cross, the four pieces come counter-clockwise from
// straight down by the directions of their uncut lines, whichever way the
// lines run (straight down and straight up among them) and in whichever
// order they were added.
TEST(LineGraph, OrderLinesAroundCrossingGoesCounterClockwiseFromDown)
{
    struct Crossing
    {
        long ax0, ay0, ax1, ay1, bx0, by0, bx1, by1;
    };
    const Crossing crossings[] = {
        {-10, 0, 10, 0, 0, -10, 0, 10},  // right, up
        {10, 0, -10, 0, 0, 10, 0, -10},  // left, down
        {0, -10, 0, 10, -10, 0, 10, 0},  // up, right
        {-10, -7, 10, 7, -3, 10, 3, -10}, // slopes through both halves
        {10, 7, -10, -7, 3, -10, -3, 10},
        {-10, -1, 10, 1, -10, 1, 10, -1}, // nearly parallel
        {-7, -10, 7, 10, -10, -3, 9, 4},  // crossing at a rational point
    };
    for (const Crossing& c : crossings)
        for (const bool bFirst : {false, true})
        {
            M2dBoolean g;
            auto addA = [&] { g.GetLines().AddLine(g.AddPoint(c.ax0, c.ay0), g.AddPoint(c.ax1, c.ay1), false); };
            auto addB = [&] { g.GetLines().AddLine(g.AddPoint(c.bx0, c.by0), g.AddPoint(c.bx1, c.by1), false); };
            if (bFirst)
            {
                addB();
                addA();
            }
            else
            {
                addA();
                addB();
            }
            g.Split();
            M2dGraphPoint* p = nullptr;
            for (M2dGraphPoint* q : g.GetPoints())
                if (q->lines.size() == 4)
                    p = q;
            ASSERT_NE(p, nullptr);
            std::vector<std::pair<double, M2dGraphLineElement*>> expected;
            for (M2dGraphLineElement* l : p->lines)
            {
                const M2dGraphLine* par = l->parent;
                double dx = double(par->end->x - par->start->x), dy = double(par->end->y - par->start->y);
                if (l->end == p)
                {
                    dx = -dx;
                    dy = -dy;
                }
                double angle = std::atan2(dx, -dy);
                if (angle < 0)
                    angle += 2 * M_PI;
                expected.emplace_back(angle, l);
            }
            std::sort(expected.begin(), expected.end());
            M2dGraph::OrderLinesAroundPoint(*p);
            for (size_t k = 0; k < 4; ++k)
                EXPECT_EQ(p->lines[k], expected[k].second)
                    << c.ax0 << "," << c.ay0 << " " << c.bx0 << "," << c.by0 << " place " << k;
        }
}

TEST(LineGraph, SplitToMaximalLengthKeepsPointsOnOrLeftOfLine)
{
    M2dBoolean b;
    b.GetLines().AddLine(b.AddPoint(0, 0), b.AddPoint(123457, 71113), false);
    b.SplitAndClassify();
    for (M2dGraphLineElement* l = b.GetLines().GetHead(); l; l = l->next)
    {
        EXPECT_LE(std::hypot(double(l->end->x - l->start->x), double(l->end->y - l->start->y)), 50000.0);
        const long cr = (l->end->x - 0) * 71113 - (l->end->y - 0) * 123457;
        EXPECT_LE(cr, 0);
    }
}

// The split point of a long line is the midpoint (start + end) / 2 in integer
// division, whichever way the line runs.
struct SplittableGraph : M2dGraph
{
    using M2dGraph::_SplitLinesToMaximalLength;
};

TEST(LineGraph, SplitToMaximalLengthCutsAtTheTruncatedMidpoint)
{
    struct Case
    {
        long x0, y0, x1, y1;
        std::vector<std::pair<long, long>> cuts; // the new points, in the order they are cut
    };
    const Case cases[] = {
        {0, 0, 100001, 0, {{50000, 0}, {75000, 0}}},
        {100001, 0, 0, 0, {{50000, 0}, {75000, 0}}},
        {0, 100001, 0, 0, {{0, 50000}, {0, 75000}}},
        {-100001, 0, 0, 0, {{-50000, 0}, {-75000, 0}}},
    };
    for (const Case& c : cases)
    {
        SplittableGraph g;
        M2dGraphPoint* a = g.AddPoint(c.x0, c.y0);
        M2dGraphPoint* b = g.AddPoint(c.x1, c.y1);
        g.GetLines().AddLine(a, b, false);
        g._SplitLinesToMaximalLength(50000);
        std::vector<std::pair<long, long>> cuts;
        for (M2dGraphLineElement* l = g.GetLines().GetHead(); l; l = l->next)
            if (l->end != b)
                cuts.emplace_back(l->end->x, l->end->y);
        std::sort(cuts.begin(), cuts.end());
        std::vector<std::pair<long, long>> expected = c.cuts;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(cuts, expected) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        EXPECT_EQ(g.GetLines().GetCount(), c.cuts.size() + 1);
    }
}

TEST(LineGraph, DistanceBetweenSegments)
{
    M2dGraph g;
    M2dGraphLineElement* a = g.GetLines().AddLine(g.AddPoint(0, 0), g.AddPoint(10, 0), false);
    M2dGraphLineElement* b = g.GetLines().AddLine(g.AddPoint(10, 5), g.AddPoint(0, 5), false);
    M2dGraphLineElement* c = g.GetLines().AddLine(g.AddPoint(0, -5), g.AddPoint(10, -5), false);
    EXPECT_DOUBLE_EQ(a->Distance(*b), 5.0);
    EXPECT_DOUBLE_EQ(a->OutwardsDistance(*b), 5.0);
    EXPECT_EQ(a->OutwardsDistance(*c), 1.7976931348623157e308);
}
} // namespace

namespace
{
TEST(LineGraph, TranslateSwapAndRemoveByType)
{
    M2dGraph a, b;
    M2dGraphLineElement* l = a.GetLines().AddLine(a.AddPoint(0, 0), a.AddPoint(10, 0), false);
    l->SetLineType(2);
    a.GetLines().AddLine(a.AddPoint(10, 0), a.AddPoint(10, 10), false);
    b.GetLines().AddLine(b.AddPoint(5, 5), b.AddPoint(6, 6), false);
    a.Translate(100, -100);
    EXPECT_EQ(l->start->x, 100);
    EXPECT_EQ(l->start->y, -100);
    a.SwapWith(b);
    EXPECT_EQ(a.GetLines().GetCount(), 1u);
    EXPECT_EQ(b.GetLines().GetCount(), 2u);
    b.RemoveLinesWithType(2);
    EXPECT_EQ(b.GetLines().GetCount(), 1u);
}

TEST(Fractions, ValuesBetweenAndOn)
{
    M64Fraction f{1, 4};
    EXPECT_EQ(f.GetValueBetween(0, 50), 12);
    EXPECT_EQ(f.GetValueBetween(-100, 0), -75);
    EXPECT_EQ(f.GetValueOn(10, 7), 11);
    EXPECT_EQ(f.GetNominatorBetween(2, 6), 1 * 4 + 4 * 2);
    M64Fraction g{6, -4};
    g.OptimiseDenominator();
    EXPECT_EQ(g.numerator, 3);
    EXPECT_EQ(g.denominator, -2);
    M2dGraph gr;
    M2dGraphLineElement* x = gr.GetLines().AddLine(gr.AddPoint(0, 0), gr.AddPoint(1, 0), false);
    M2dGraphLineElement* y = gr.GetLines().AddLine(gr.AddPoint(0, 1), gr.AddPoint(1, 1), false);
    EXPECT_FALSE(M2dGraphRayCastIntersection::CompareSegmentsAdditionalInformation(x, x));
    EXPECT_TRUE(M2dGraphRayCastIntersection::CompareSegmentsAdditionalInformation(y, x));
    EXPECT_FALSE(M2dGraphRayCastIntersection::CompareSegmentsAdditionalInformation(x, y));
}
} // namespace

namespace
{
// Iteration order of the point list against a plain comparison sort, for
// value ranges that need one to six digit passes of the position sort.
struct PointOrderCase
{
    const char* name;
    int64_t range; ///< coordinates lie in [-range, range]
    int count;
    bool sortHalfway = false; ///< the list is walked after half the points (they merge in after)
};

class PointListOrder : public ::testing::TestWithParam<PointOrderCase>
{
};

TEST_P(PointListOrder, IteratesInPointOrder)
{
    const PointOrderCase& c = GetParam();
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int64_t> coord(-c.range, c.range);
    M2dGraph g;
    std::vector<M2dGraphPoint*> added;
    for (int i = 0; i < c.count; ++i)
    {
        M2dGraphPoint key;
        key.x = coord(rng);
        key.y = i % 5 == 0 && !added.empty() ? added.back()->y : coord(rng);
        if (i % 3 == 0)
        {
            // A rational point, often sharing its integer position with the last one.
            if (!added.empty() && i % 2 == 0)
            {
                key.x = added.back()->x;
                key.y = added.back()->y;
            }
            key.denominator = 7 + uint64_t(i % 11);
            key.xNumerator = uint64_t(i) % key.denominator;
            key.yNumerator = uint64_t(i / 3) % key.denominator;
        }
        added.push_back(g.AddPoint(key));
        if (c.sortHalfway && i == c.count / 2)
            (void)g.GetPoints().GetHead();
    }
    std::vector<M2dGraphPoint*> expected(g.GetPoints().begin(), g.GetPoints().end());
    std::sort(expected.begin(), expected.end(),
              [](const M2dGraphPoint* a, const M2dGraphPoint* b) { return MSORT_2D_BOOL_POINTS(a, b) < 0; });
    std::vector<M2dGraphPoint*> actual(g.GetPoints().begin(), g.GetPoints().end());
    ASSERT_EQ(actual, expected);
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i]->listIndex, i);
}

INSTANTIATE_TEST_SUITE_P(Ranges, PointListOrder,
                         ::testing::Values(PointOrderCase{"FewSharingPositions", 3, 40},
                                           PointOrderCase{"FewOnALayer", 1000000, 60},
                                           PointOrderCase{"ManySharingPositions", 4, 90},
                                           PointOrderCase{"FewMergedIn", 5, 70, true},
                                           PointOrderCase{"Tiny", 3, 200},
                                           PointOrderCase{"Layer", 1000000, 5000},
                                           PointOrderCase{"Wide", int64_t(1) << 40, 3000},
                                           PointOrderCase{"Huge", int64_t(1) << 62, 3000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineGraph, AddIntegerPointsMatchesAddPoint)
{
    std::mt19937 rng(3);
    std::uniform_int_distribution<int64_t> coord(-20, 20); // many repeats
    std::vector<M2dGraph::MIntegerKey> keys(500);
    for (auto& k : keys)
        k = M2dGraph::MIntegerKey{coord(rng), coord(rng)};
    M2dGraph one, bulk;
    M2dGraphPoint* pre = bulk.AddPoint(long(keys[7].x), long(keys[7].y)); // already present
    one.AddPoint(long(keys[7].x), long(keys[7].y));
    std::vector<M2dGraphPoint*> out(keys.size());
    bulk.AddIntegerPoints(keys, out);
    EXPECT_EQ(out[7], pre);
    for (size_t i = 0; i < keys.size(); ++i)
    {
        M2dGraphPoint* p = one.AddPoint(long(keys[i].x), long(keys[i].y));
        EXPECT_EQ(out[i]->x, p->x);
        EXPECT_EQ(out[i]->y, p->y);
        EXPECT_EQ(out[i]->maskIndex, p->maskIndex); // created in the same order
        for (size_t j = 0; j < i; ++j)
            if (keys[j].x == keys[i].x && keys[j].y == keys[i].y)
            {
                EXPECT_EQ(out[j], out[i]);
                break;
            }
    }
    EXPECT_EQ(bulk.GetPoints().size(), one.GetPoints().size());
}

TEST(LineGraph, ValidBoundingBoxFollowsInsertions)
{
    M2dGraph g;
    g.AddPoint(0, 0);
    g.AddPoint(10, 5);
    g.CalculateBoundingBox();
    g.AddPoint(-3, 12);
    const M2dGraph::MBoundingBox& box = g.GetBoundingBox();
    ASSERT_TRUE(box.valid);
    EXPECT_EQ(box.xMin, -3);
    EXPECT_EQ(box.xMax, 10);
    EXPECT_EQ(box.yMin, 0);
    EXPECT_EQ(box.yMax, 12);
    g.Translate(1, 1);
    EXPECT_FALSE(g.GetBoundingBox().valid);
}
} // namespace

namespace
{
TEST(LineGraph, LookupsStayExactAfterPointsAreMerged)
{
    // Rational points whose floor is taken merge into the integer point there;
    // the table must still find every survivor and no removed point.
    M2dGraph g;
    std::mt19937 rng(11);
    std::uniform_int_distribution<long> coord(0, 300);
    std::vector<M2dGraphPoint*> chain;
    for (int i = 0; i < 4000; ++i)
    {
        M2dGraphPoint key;
        key.x = coord(rng);
        key.y = coord(rng);
        if (i % 2)
        {
            key.denominator = 5;
            key.xNumerator = 1 + uint64_t(i % 4);
            key.yNumerator = 2;
        }
        chain.push_back(g.AddPoint(key));
    }
    for (size_t i = 1; i < chain.size(); ++i)
        g.GetLines().AddLine(chain[i - 1], chain[i], false);
    g.SwitchToIntegerCoordinates();
    const size_t count = g.GetPoints().size();
    std::vector<M2dGraphPoint*> survivors(g.GetPoints().begin(), g.GetPoints().end());
    for (M2dGraphPoint* p : survivors)
    {
        EXPECT_TRUE(p->IsInteger());
        EXPECT_EQ(g.AddPoint(long(p->x), long(p->y)), p);
    }
    EXPECT_EQ(g.GetPoints().size(), count);
}
} // namespace

namespace
{
// Segment distances from the closest points of the two supporting lines, each parameter clamped
// to its segment on its own; parallel lines project the start of the shorter one (of the other
// one at equal lengths) onto the longer.
TEST(LineGraph, DistanceClampsEachParameterAndProjectsParallelLines)
{
    struct Case
    {
        const char* name;
        long ax0, ay0, ax1, ay1, bx0, by0, bx1, by1;
        double distance;
    };
    const Case cases[] = {
        {"crossing", 0, 0, 10, 0, 5, -5, 5, 5, 0.0},
        {"beyond both ends", 0, 0, 10, 0, 12, 1, 12, 5, std::sqrt(5.0)},
        // s = 1/3 on this line, t = -1/3 clamped to the other's start (4, 2).
        {"one parameter clamped", 0, 0, 10, 0, 4, 2, 6, 8, std::sqrt(40.0) / 3},
        // s = 1.3 clamped to this line's end (10, 0), t = 1/2 on the other: (13, 0).
        {"the other parameter inside", 0, 0, 10, 0, 12, -4, 14, 4, 3.0},
        {"parallel, this one longer", 0, 0, 10, 0, 12, 3, 14, 3, std::sqrt(13.0)},
        {"parallel, the other longer", 12, 3, 14, 3, 0, 0, 10, 0, std::sqrt(13.0)},
        {"parallel, equal lengths", 0, 0, 10, 0, 20, 5, 30, 5, std::hypot(20.0, 5.0)},
    };
    for (const Case& c : cases)
    {
        M2dGraph g;
        M2dGraphLineElement* a =
            g.GetLines().AddLine(g.AddPoint(c.ax0, c.ay0), g.AddPoint(c.ax1, c.ay1), false);
        M2dGraphLineElement* b =
            g.GetLines().AddLine(g.AddPoint(c.bx0, c.by0), g.AddPoint(c.bx1, c.by1), false);
        EXPECT_NEAR(a->Distance(*b), c.distance, 1e-12) << c.name;
    }
}

// The outwards distance is measured only to a line running against this one whose start lies
// strictly on this line's left.
TEST(LineGraph, OutwardsDistanceOnlyToOpposedLinesOnTheLeft)
{
    constexpr double kFar = 1.7976931348623157e308;
    struct Case
    {
        const char* name;
        long x0, y0, x1, y1;
        double distance;
    };
    const Case cases[] = {
        {"opposed, on the left", 10, 5, 0, 5, 5.0},          {"opposed, on the right", 10, -5, 0, -5, kFar},
        {"same direction, on the left", 0, 5, 10, 5, kFar},  {"square to it, on the left", 5, 5, 5, 20, kFar},
        {"opposed, on the line itself", 20, 0, 15, 0, kFar},
    };
    for (const Case& c : cases)
    {
        M2dGraph g;
        M2dGraphLineElement* a = g.GetLines().AddLine(g.AddPoint(0, 0), g.AddPoint(10, 0), false);
        M2dGraphLineElement* b = g.GetLines().AddLine(g.AddPoint(c.x0, c.y0), g.AddPoint(c.x1, c.y1), false);
        EXPECT_EQ(a->OutwardsDistance(*b), c.distance) << c.name;
    }
}

// Mirror lines count for neither side: a point is closed over its normal lines, and crossing a
// mirror line leaves the coverage count as it is.
TEST(LineGraph, MirrorLinesChangeNeitherClosednessNorCoverage)
{
    M2dBoolean b;
    M2dGraphPoint* p = b.AddPoint(0, 0);
    M2dGraphLineElement* in = b.GetLines().AddLine(b.AddPoint(-5, 5), p, false);
    M2dGraphLineElement* out = b.GetLines().AddLine(p, b.AddPoint(5, 5), false);
    M2dGraphLineElement* mirror = b.GetLines().AddLine(b.AddPoint(0, -5), p, true);
    EXPECT_TRUE(p->PointIsClosed());
    M2dGraph::OrderLinesAroundPoint(*p);
    // Counter-clockwise from straight down: the mirror, the line out, the line in.
    ASSERT_EQ(p->lines[0], mirror);
    mirror->SetClassification(2);
    EXPECT_TRUE(p->DETERMINE_POS_AT_LEFT_OF_SEGMENTS());
    EXPECT_EQ(out->classification, 1);
    EXPECT_EQ(in->classification, 1);
    // A classified line ending at the point raises the count for the lines after it.
    M2dBoolean c;
    M2dGraphPoint* q = c.AddPoint(0, 0);
    M2dGraphLineElement* cin = c.GetLines().AddLine(c.AddPoint(-5, 5), q, false);
    M2dGraphLineElement* cout = c.GetLines().AddLine(q, c.AddPoint(5, 5), false);
    M2dGraphLineElement* cmirror = c.GetLines().AddLine(c.AddPoint(0, -5), q, true);
    EXPECT_TRUE(q->PointIsClosed());
    M2dGraph::OrderLinesAroundPoint(*q);
    ASSERT_EQ(q->lines[0], cmirror);
    ASSERT_EQ(q->lines[2], cin);
    cin->SetClassification(0);
    EXPECT_TRUE(q->DETERMINE_POS_AT_LEFT_OF_SEGMENTS());
    EXPECT_EQ(cmirror->classification, 1);
    EXPECT_EQ(cout->classification, 0);
}

// At a point with more lines, the next segment is the first line starting there after the asking
// line in the point's order (the previous one the first ending there before it), skipping lines
// of another classification.
TEST(LineGraph, AdjacentSegmentFollowsThePointsOrder)
{
    for (const short leftClass : {short(1), short(2)})
    {
        M2dGraph g;
        M2dGraphPoint* m = g.AddPoint(0, 0);
        M2dGraphLineElement* in = g.GetLines().AddLine(g.AddPoint(0, 10), m, false);
        M2dGraphLineElement* right = g.GetLines().AddLine(m, g.AddPoint(10, 0), false);
        M2dGraphLineElement* left = g.GetLines().AddLine(m, g.AddPoint(-10, 0), false);
        M2dGraphLineElement* down = g.GetLines().AddLine(m, g.AddPoint(0, -10), false);
        M2dGraph::OrderLinesAroundPoint(*m);
        ASSERT_EQ(m->lines[0], down);
        ASSERT_EQ(m->lines[1], right);
        ASSERT_EQ(m->lines[2], in);
        ASSERT_EQ(m->lines[3], left);
        for (M2dGraphLineElement* l : {in, right, down})
            l->classification = 1;
        left->classification = leftClass;
        EXPECT_EQ(in->FindNextSegment(false), leftClass == 1 ? left : down) << leftClass;
        EXPECT_EQ(right->FindPreviousSegment(false), in) << leftClass;
    }
    // The same order backwards: two lines end at the point.
    M2dGraph h;
    M2dGraphPoint* m = h.AddPoint(0, 0);
    M2dGraphLineElement* out = h.GetLines().AddLine(m, h.AddPoint(0, 10), false);
    M2dGraphLineElement* fromRight = h.GetLines().AddLine(h.AddPoint(10, 0), m, false);
    M2dGraphLineElement* fromLeft = h.GetLines().AddLine(h.AddPoint(-10, 0), m, false);
    M2dGraph::OrderLinesAroundPoint(*m);
    ASSERT_EQ(m->lines[0], fromRight);
    ASSERT_EQ(m->lines[1], out);
    ASSERT_EQ(m->lines[2], fromLeft);
    EXPECT_EQ(out->FindPreviousSegment(false), fromRight);
    EXPECT_EQ(fromRight->FindNextSegment(false), out);
}

// The info must match only where the asking line's info is 2 or more.
TEST(LineGraph, SmallInfoMatchesAnyInfo)
{
    for (const int64_t own : {int64_t(0), int64_t(1), int64_t(2)})
    {
        M2dGraph g;
        M2dGraphPoint* m = g.AddPoint(10, 0);
        M2dGraphLineElement* in = g.GetLines().AddLine(g.AddPoint(0, 0), m, false);
        M2dGraphLineElement* other = g.GetLines().AddLine(m, g.AddPoint(20, 5), false);
        in->info = own;
        other->info = 9;
        EXPECT_EQ(in->FindNextSegment(true), own < 2 ? other : nullptr) << own;
    }
}

// Lines added from another graph lose their classified mark, and become mirror lines when asked.
TEST(LineGraph, AddGraphClearsClassifiedAndSetsMirror)
{
    for (bool move : {false, true})
    {
        M2dGraph a, b;
        M2dGraphLineElement* l = b.GetLines().AddLine(b.AddPoint(0, 0), b.AddPoint(5, 0), false);
        l->SetClassification(3);
        l->info = 42;
        a.AddGraph(b, false, true, false, move);
        ASSERT_EQ(a.GetLines().GetCount(), 1u);
        const M2dGraphLineElement* added = a.GetLines().GetHead();
        EXPECT_FALSE(added->IsClassified()) << "move " << move;
        EXPECT_TRUE(added->IsMirror()) << "move " << move;
        EXPECT_EQ(added->start->x, 0) << "move " << move;
        EXPECT_EQ(added->info, 42) << "move " << move;
        EXPECT_EQ(added->classification, 3) << "move " << move;
    }
}
} // namespace

namespace
{
// The point order answers 1, -1 or 0, whichever part of the position decides: the integer x, the
// integer y, the x fraction, the y fraction (fractions compared across their denominators).
TEST(LineGraph, PointOrderAnswersOneMinusOneOrZero)
{
    auto key = [](long x, long y, uint64_t xn, uint64_t yn, uint64_t d) {
        M2dGraphPoint p;
        p.x = x;
        p.y = y;
        p.xNumerator = xn;
        p.yNumerator = yn;
        p.denominator = d;
        return p;
    };
    struct Row
    {
        const char* what;
        M2dGraphPoint a, b;
        int order;
    };
    const Row rows[] = {
        {"x decides", key(5, 0, 0, 0, 1), key(-5, 9, 0, 0, 1), 1},
        {"y decides", key(5, -1, 0, 0, 1), key(5, 0, 0, 0, 1), -1},
        {"x fraction decides", key(5, 5, 2, 0, 3), key(5, 5, 1, 0, 2), 1},
        {"the same position over other denominators", key(5, 5, 1, 1, 4), key(5, 5, 2, 2, 8), 0},
        {"y fraction decides, greater", key(5, 5, 1, 3, 4), key(5, 5, 2, 1, 8), 1},
        {"y fraction decides, smaller", key(5, 5, 1, 1, 4), key(5, 5, 2, 3, 8), -1},
    };
    for (const Row& r : rows)
    {
        EXPECT_EQ(MSORT_2D_BOOL_POINTS(&r.a, &r.b), r.order) << r.what;
        EXPECT_EQ(MSORT_2D_BOOL_POINTS(&r.b, &r.a), -r.order) << r.what;
    }
}
} // namespace
