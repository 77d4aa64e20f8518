// The line graph's bookkeeping: the point order kept across batches of
// insertions and removals, the bounding box, the lines of a point and the
// rejoining of cut lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "slices/boolean/M2dBoolean.h"
#include "slices/boolean/M2dGraph.h"

namespace
{
// Iteration order is MSORT_2D_BOOL_POINTS order and every listIndex is the point's position.
void ExpectSortedWithIndices(const M2dGraph& g)
{
    std::vector<M2dGraphPoint*> actual(g.GetPoints().begin(), g.GetPoints().end());
    std::vector<M2dGraphPoint*> expected = actual;
    std::sort(expected.begin(), expected.end(),
              [](const M2dGraphPoint* a, const M2dGraphPoint* b) { return MSORT_2D_BOOL_POINTS(a, b) < 0; });
    ASSERT_EQ(actual, expected);
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_EQ(actual[i]->listIndex, i);
}

void ExpectBoxOfPoints(M2dGraph& g)
{
    g.CalculateBoundingBox();
    int64_t xMin = 2147483647, xMax = -2147483648LL, yMin = 2147483647, yMax = -2147483648LL;
    for (const M2dGraphPoint* p : g.GetPoints())
    {
        xMin = std::min(xMin, p->x);
        xMax = std::max(xMax, p->x);
        yMin = std::min(yMin, p->y);
        yMax = std::max(yMax, p->y);
    }
    const M2dGraph::MBoundingBox& box = g.GetBoundingBox();
    ASSERT_TRUE(box.valid);
    EXPECT_EQ(box.xMin, xMin);
    EXPECT_EQ(box.xMax, xMax);
    EXPECT_EQ(box.yMin, yMin);
    EXPECT_EQ(box.yMax, yMax);
}
} // namespace

TEST(GraphBookkeeping, PointOrderHoldsAcrossBatchesAndRemovals)
{
    // A large first batch, then small ones (merged into the sorted points),
    // rational points sharing integer positions, and points removed by rounding.
    std::mt19937_64 rng(21);
    std::uniform_int_distribution<int64_t> coord(-500, 500);
    M2dGraph g;
    std::vector<M2dGraphPoint*> chain;
    const int batches[] = {3000, 40, 1, 300, 7, 1200};
    for (int n : batches)
    {
        for (int i = 0; i < n; ++i)
        {
            M2dGraphPoint key;
            key.x = coord(rng);
            key.y = coord(rng);
            if (i % 4 == 1)
            {
                key.denominator = 3 + uint64_t(i % 5);
                key.xNumerator = uint64_t(i) % key.denominator;
                key.yNumerator = 1;
            }
            chain.push_back(g.AddPoint(key));
            if (chain.size() > 1)
                g.GetLines().AddLine(chain[chain.size() - 2], chain.back(), false);
        }
        ExpectSortedWithIndices(g);
        ExpectBoxOfPoints(g);
    }
    g.SwitchToIntegerCoordinates(); // merges rational points into integer ones and removes them
    ExpectSortedWithIndices(g);
    ExpectBoxOfPoints(g);
    g.AddPoint(long(-600), long(7)); // a new least point after removals
    ExpectSortedWithIndices(g);
    ExpectBoxOfPoints(g);
}

TEST(GraphBookkeeping, BoundingBoxAfterTranslateClearAndSwap)
{
    M2dGraph a, b;
    a.AddPoint(5, 6);
    a.AddPoint(-20, 40);
    a.CalculateBoundingBox();
    a.Translate(100, -3);
    ExpectBoxOfPoints(a);
    EXPECT_EQ(a.GetBoundingBox().xMin, 80);
    b.AddPoint(1, 1);
    a.SwapWith(b);
    ExpectBoxOfPoints(a);
    ExpectBoxOfPoints(b);
    a.Clear();
    a.CalculateBoundingBox();
    EXPECT_EQ(a.GetBoundingBox().xMin, 2147483647); // empty again: the 32-bit limits
    a.AddPoint(-4, 9);
    ExpectBoxOfPoints(a);
}

// A cleared graph takes new points and lines as a new one does, for graphs
// of a few points and of more than one run of the point pool, with a point
// whose line array went to the heap.
TEST(GraphBookkeeping, ClearedGraphTakesPointsAgain)
{
    for (const int count : {3, 40, 500})
    {
        M2dGraph g;
        for (int round = 0; round < 3; ++round)
        {
            M2dGraphPoint* hub = g.AddPoint(-1, -1);
            for (int k = 0; k < count; ++k)
            {
                M2dGraphPoint* p = g.AddPoint(k, 2 * k + round);
                if (k < 6)
                    g.GetLines().AddLine(hub, p, false); // the hub's array goes to the heap
            }
            ASSERT_EQ(g.GetPoints().size(), size_t(count + 1));
            EXPECT_EQ(hub->lines.size(), size_t(std::min(count, 6)));
            ExpectSortedWithIndices(g);
            for (const M2dGraphPoint* p : g.GetPoints())
            {
                if (p != hub)
                {
                    EXPECT_EQ(p->y, 2 * p->x + round);
                }
            }
            g.Clear();
            EXPECT_EQ(g.GetPoints().size(), 0u);
            EXPECT_EQ(g.GetLines().GetCount(), 0u);
        }
    }
}

TEST(GraphBookkeeping, LineArrayKeepsOrderInlineAndOnTheHeap)
{
    std::vector<M2dGraphLineElement> store(12);
    for (size_t n : {size_t(3), size_t(4), size_t(5), size_t(12)})
    {
        MLineArray a;
        std::vector<M2dGraphLineElement*> model;
        for (size_t i = 0; i < n; ++i)
        {
            a.push_back(&store[i]);
            model.push_back(&store[i]);
        }
        a.erase(a.begin() + 1); // the second entry goes, the rest keep their order
        model.erase(model.begin() + 1);
        MLineArray copy;
        copy.push_back(&store[11]);
        copy = a;
        const MLineArray built(a);
        for (const MLineArray* x :
             {static_cast<const MLineArray*>(&a), static_cast<const MLineArray*>(&copy), &built})
        {
            ASSERT_EQ(x->size(), model.size()) << n;
            EXPECT_TRUE(std::equal(x->begin(), x->end(), model.begin())) << n;
        }
        a.clear();
        EXPECT_TRUE(a.empty());
        a.push_back(&store[0]);
        EXPECT_EQ(a.front(), &store[0]);
    }
}

TEST(GraphBookkeeping, MergeRejoinsEveryPieceOfALineOnly)
{
    // A line of one ID cut into five pieces, a second line of another ID
    // meeting it at one end, and a loop of two lines of one ID left as it is.
    M2dGraph g;
    M2dGraph::MLineList& lines = g.GetLines();
    std::vector<M2dGraphPoint*> p;
    for (long x = 0; x <= 50; x += 10)
        p.push_back(g.AddPoint(x, 0));
    M2dGraphLineElement* first = lines.AddLine(p[0], p[1], false);
    for (size_t i = 1; i + 1 < p.size(); ++i)
        lines.AddLine(p[i], p[i + 1], false)->id = first->id;
    M2dGraphLineElement* other = lines.AddLine(p.back(), g.AddPoint(50, 30), false);
    M2dGraphPoint* u = g.AddPoint(100, 100);
    M2dGraphPoint* v = g.AddPoint(120, 100);
    M2dGraphLineElement* there = lines.AddLine(u, v, false);
    lines.AddLine(v, u, false)->id = there->id;
    g.MergeLinesWithSameID(true, false);
    ASSERT_EQ(lines.GetCount(), 4u);
    EXPECT_EQ(first->start, p[0]);
    EXPECT_EQ(first->end, p.back());
    EXPECT_EQ(other->start, p.back());
    for (size_t i = 1; i + 1 < p.size(); ++i)
        EXPECT_TRUE(p[i]->lines.empty()) << i;
    EXPECT_EQ(u->lines.size(), 2u);
}

TEST(GraphBookkeeping, CutPiecesOfDifferentClassesStayApart)
{
    // Two squares crossing: every cut edge has one piece inside the other
    // square and one outside, so no two pieces of one line may be rejoined.
    M2dBoolean b;
    MLongBorder border;
    MLongBorderContour* c = border.AddNewContour();
    for (auto [x, y] : {std::pair{0L, 0L}, {0L, 100L}, {100L, 100L}, {100L, 0L}})
        c->AppendPoint(x, y);
    c = border.AddNewContour();
    for (auto [x, y] : {std::pair{50L, 50L}, {50L, 150L}, {150L, 150L}, {150L, 50L}})
        c->AppendPoint(x, y);
    b.AddBorderLines(border, false, false, false);
    b.SplitAndClassify();
    // 8 edges, two of which are cut once each per square: 12 pieces.
    EXPECT_EQ(b.GetLines().GetCount(), 12u);
    for (M2dGraphPoint* p : b.GetPoints())
        EXPECT_TRUE(p->lines.size() == 2 || p->lines.size() == 4) << p->x << " " << p->y;
}
