// The line graph's bookkeeping: the point order kept across batches of
// insertions and removals, the bounding box, the lines of a point and the
// rejoining of cut lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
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

// A removed line's mask slot is handed to the next new line, and every
// registered mask holds its default there, not the removed line's value.
TEST(GraphBookkeeping, AFreedLineSlotIsHandedOutAgainHoldingTheDefault)
{
    M2dGraph g;
    MDataMask<M2dGraphLine, int> mask(&g.GetMaskOwner(), 4);
    M2dGraphPoint* a = g.AddPoint(0, 0);
    M2dGraphPoint* b = g.AddPoint(10, 0);
    M2dGraphPoint* c = g.AddPoint(0, 10);
    M2dGraphLineElement* ab = g.GetLines().AddLine(a, b, false);
    M2dGraphLineElement* bc = g.GetLines().AddLine(b, c, false);
    mask.SetInfo(*ab, 9);
    mask.SetInfo(*bc, 8);
    const unsigned long freed = ab->GetMaskIndex();
    g.GetLines().RemoveLine(ab);
    M2dGraphLineElement* ca = g.GetLines().AddLine(c, a, false);
    EXPECT_EQ(ca->GetMaskIndex(), freed);
    EXPECT_EQ(mask.GetInfo(*ca), 4);
    EXPECT_EQ(mask.GetInfo(*bc), 8);
}

// A swap hands each graph the other's mask slots, bounding box and what is
// known of its line lengths: new lines get slots no line of theirs holds, the
// box is there without a new calculation, and a long line taken over is
// split as in the graph it came from.
TEST(GraphBookkeeping, SwapWithHandsOverMaskSlotsBoxAndLineLengths)
{
    M2dBoolean a, b;
    for (long k = 0; k < 3; ++k)
        a.GetLines().AddLine(a.AddPoint(k, 0), a.AddPoint(k, 150000), false);
    b.GetLines().AddLine(b.AddPoint(-5, -7), b.AddPoint(-1, -2), false);
    a.CalculateBoundingBox();
    b.CalculateBoundingBox();
    a.SwapWith(b);
    EXPECT_TRUE(a.GetBoundingBox().valid);
    EXPECT_EQ(a.GetBoundingBox().xMin, -5);
    EXPECT_EQ(a.GetBoundingBox().yMax, -2);
    EXPECT_EQ(b.GetBoundingBox().xMax, 2);
    EXPECT_EQ(b.GetBoundingBox().yMax, 150000);
    for (M2dBoolean* g : {&a, &b})
    {
        std::vector<unsigned long> slots;
        for (const M2dGraphLineElement* l = g->GetLines().GetHead(); l; l = l->next)
            slots.push_back(l->GetMaskIndex());
        const M2dGraphLineElement* added =
            g->GetLines().AddLine(g->AddPoint(500, 500), g->AddPoint(501, 500), false);
        EXPECT_EQ(std::count(slots.begin(), slots.end(), added->GetMaskIndex()), 0);
    }
    // Three lines of 150000 halved twice (to the limit of 50000), and the short line added above.
    b.Split();
    EXPECT_EQ(b.GetLines().GetCount(), 3u * 4u + 1u);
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

namespace
{
// What a graph holds, in the order of its lines and (sorted) points.
struct GraphImage
{
    std::vector<std::vector<int64_t>> lines; ///< start, end, id, info, mirror, parent is itself, mask index
    std::vector<std::vector<int64_t>> points; ///< x, y, mask index, line count
    std::vector<M2dBoolean::MShell> shells;
    int64_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

GraphImage ImageOf(M2dBoolean& b)
{
    GraphImage g;
    for (const M2dGraphLineElement* l = b.GetLines().GetHead(); l; l = l->next)
        g.lines.push_back({l->start->x, l->start->y, l->end->x, l->end->y, int64_t(l->id), l->info,
                           int64_t(l->IsMirror()), int64_t(l->parent == l), int64_t(l->maskIndex)});
    for (const M2dGraphPoint* p : b.GetPoints())
        g.points.push_back({p->x, p->y, int64_t(p->maskIndex), int64_t(p->lines.size())});
    g.shells = b.GetShells();
    b.CalculateBoundingBox();
    g.xMin = b.GetBoundingBox().xMin;
    g.xMax = b.GetBoundingBox().xMax;
    g.yMin = b.GetBoundingBox().yMin;
    g.yMax = b.GetBoundingBox().yMax;
    return g;
}

// AddBorderLines spelled out: every point through AddPoint, then a line
// between each two that differ, its info the data of its first border point.
void AddOneByOne(M2dBoolean& b, const MLongBorder& border, bool reverse, bool mirror, bool addShells)
{
    for (const MLongBorderContour* c = border.GetFirstContour(); c; c = c->GetNextContour())
    {
        if (!c->GetFirstPoint() || c->GetNumPoints() == 0)
            continue;
        const uint64_t steps = c->IsClosed() ? c->GetNumPoints() : c->GetNumPoints() - 1;
        std::vector<M2dGraphPoint*> pts;
        const MLongBorderPoint* bp = c->GetFirstPoint();
        int64_t yMin = bp->y, yMax = bp->y;
        for (uint64_t i = 0; i <= steps; ++i, bp = bp->next)
        {
            pts.push_back(b.M2dGraph::AddPoint(bp->x, bp->y));
            yMin = std::min<int64_t>(yMin, bp->y);
            yMax = std::max<int64_t>(yMax, bp->y);
        }
        bp = c->GetFirstPoint();
        for (uint64_t i = 0; i < steps; ++i, bp = bp->next)
            if (pts[i] != pts[i + 1])
            {
                M2dGraphLineElement* l = reverse ? b.GetLines().AddLine(pts[i + 1], pts[i], mirror)
                                                 : b.GetLines().AddLine(pts[i], pts[i + 1], mirror);
                l->info = reinterpret_cast<int64_t>(bp->data);
            }
        if (addShells)
            b.AddShell(long(yMin), long(yMax));
    }
}

void ExpectSameImage(const GraphImage& a, const GraphImage& b)
{
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.points, b.points);
    ASSERT_EQ(a.shells.size(), b.shells.size());
    for (size_t i = 0; i < a.shells.size(); ++i)
    {
        EXPECT_EQ(a.shells[i].done, b.shells[i].done);
        EXPECT_EQ(a.shells[i].yMin, b.shells[i].yMin);
        EXPECT_EQ(a.shells[i].yMax, b.shells[i].yMax);
    }
    EXPECT_EQ(a.xMin, b.xMin);
    EXPECT_EQ(a.xMax, b.xMax);
    EXPECT_EQ(a.yMin, b.yMin);
    EXPECT_EQ(a.yMax, b.yMax);
}

// The masks a comparison registers on its two engines, kept while the test uses them.
struct EngineMasks
{
    std::unique_ptr<MDataMask<M2dGraphPoint, int>> points[2];
    std::unique_ptr<MDataMask<M2dGraphLine, int>> lines[2];
};

// Readies the two engines of a comparison alike: when `clearedBefore`, filled by fill(engine) and
// cleared; when `withMask`, given a point mask of 3s and a line mask of 4s.
template <class Fill>
void PrepareAlike(M2dBoolean& bulk, M2dBoolean& single, bool clearedBefore, bool withMask, EngineMasks& masks, Fill fill)
{
    int i = 0;
    for (M2dBoolean* b : {&bulk, &single})
    {
        if (clearedBefore)
        {
            fill(*b);
            b->Clear();
        }
        if (withMask)
        {
            masks.points[i] = std::make_unique<MDataMask<M2dGraphPoint, int>>(&b->GetMaskOwner(), 3);
            masks.lines[i] = std::make_unique<MDataMask<M2dGraphLine, int>>(&b->GetMaskOwner(), 4);
        }
        ++i;
    }
}
} // namespace

TEST(GraphBookkeeping, BorderLinesAreThePointsAndLinesOneByOne)
{
    // Closed and open contours, repeated and shared points, a contour of
    // one point, a long contour (more than a pool run holds), with and
    // without a registered mask (then indices come one by one), reversed
    // and mirrored, into an engine that was cleared before.
    MLongBorder border;
    MLongBorderContour* c = border.AddNewContour();
    int tag = 1;
    auto data = [&tag] { return reinterpret_cast<void*>(intptr_t(tag++)); };
    for (auto [x, y] : {std::pair{0L, 0L}, {0L, 100L}, {0L, 100L}, {100L, 100L}, {100L, 0L}, {0L, 0L}})
        c->AppendPoint(x, y, data());
    c = border.AddNewContour();
    for (auto [x, y] : {std::pair{100L, 100L}, {200L, 50L}, {-30L, 400L}})
        c->AppendPoint(x, y, data());
    c->SetClosed(false);
    c = border.AddNewContour();
    c->AppendPoint(7, 7, data());
    c = border.AddNewContour();
    for (int k = 0; k < 500; ++k)
        c->AppendPoint(long(1000 + (k * 37) % 211), long(-2000 + (k * 53) % 307), data());
    struct Case
    {
        bool reverse, mirror, addShells, withMask, clearedBefore;
    };
    const Case cases[] = {{false, false, true, false, false}, {true, false, true, false, true},
                          {false, true, false, false, true},  {true, true, true, true, false},
                          {false, false, true, true, true}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.reverse << k.mirror << k.addShells << k.withMask << k.clearedBefore);
        M2dBoolean bulk, single;
        EngineMasks masks;
        PrepareAlike(bulk, single, k.clearedBefore, k.withMask, masks,
                     [&](M2dBoolean& b) { b.AddBorderLines(border, false, false, true); });
        bulk.AddBorderLines(border, k.reverse, k.mirror, k.addShells);
        AddOneByOne(single, border, k.reverse, k.mirror, k.addShells);
        ExpectSameImage(ImageOf(bulk), ImageOf(single));
        ExpectSortedWithIndices(bulk);
        // A second border into the same graph meets the points of the first.
        bulk.AddBorderLines(border, !k.reverse, k.mirror, k.addShells);
        AddOneByOne(single, border, !k.reverse, k.mirror, k.addShells);
        ExpectSameImage(ImageOf(bulk), ImageOf(single));
        if (k.withMask)
        {
            for (const M2dGraphPoint* p : bulk.GetPoints())
                ASSERT_EQ(masks.points[0]->GetInfo(*p), 3);
        }
    }
}

TEST(GraphBookkeeping, IntegerChainIsThePointsAndLinesOneByOne)
{
    // A chain of keys with a repeated key, one closed back to its start, a
    // single key and a long one (more than a pool run holds), with and
    // without a registered mask, into an engine that was cleared before; a
    // second chain into the same graph meets the points of the first.
    using Key = M2dGraph::MIntegerKey;
    std::vector<std::vector<Key>> chains = {{{0, 0}, {0, 100}, {0, 100}, {100, 100}, {100, 0}, {0, 0}},
                                            {{100, 100}, {200, 50}, {-30, 400}},
                                            {{7, 7}}};
    std::vector<Key> longChain;
    for (int k = 0; k < 500; ++k)
        longChain.push_back({1000 + (k * 37) % 211, -2000 + (k * 53) % 307});
    chains.push_back(longChain);
    struct Case
    {
        bool withMask, clearedBefore;
    };
    const Case cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.withMask << k.clearedBefore);
        M2dBoolean bulk, single;
        EngineMasks masks;
        PrepareAlike(bulk, single, k.clearedBefore, k.withMask, masks, [&](M2dBoolean& b) {
            for (const std::vector<Key>& keys : chains)
            {
                std::vector<M2dGraphPoint*> out(keys.size());
                b.AddIntegerPoints(keys, out);
            }
        });
        for (int round = 0; round < 2; ++round)
        {
            int64_t tag = 1;
            for (const std::vector<Key>& keys : chains)
            {
                std::vector<int64_t> infos;
                for (size_t j = 0; j < keys.size(); ++j)
                    infos.push_back(tag++);
                int64_t yMin = -1, yMax = -1;
                bulk.AddIntegerChain(keys, infos.data(), yMin, yMax);
                bulk.AddShell(long(yMin), long(yMax));
                std::vector<M2dGraphPoint*> out(keys.size());
                single.AddIntegerPoints(keys, out);
                int64_t yLow = keys[0].y, yHigh = keys[0].y;
                for (size_t j = 0; j < keys.size(); ++j)
                {
                    yLow = std::min(yLow, keys[j].y);
                    yHigh = std::max(yHigh, keys[j].y);
                    if (j + 1 < keys.size())
                        if (M2dGraphLineElement* l = single.GetLines().AddLine(out[j], out[j + 1], false))
                            l->info = infos[j];
                }
                single.AddShell(long(yLow), long(yHigh));
            }
            ExpectSameImage(ImageOf(bulk), ImageOf(single));
            ExpectSortedWithIndices(bulk);
        }
        if (k.withMask)
            for (const M2dGraphPoint* p : bulk.GetPoints())
                ASSERT_EQ(masks.points[0]->GetInfo(*p), 3);
    }
}

TEST(GraphBookkeeping, IntegerPointsSortForEveryCountAndSpan)
{
    // The few-point sorts: every count up to the largest sorted by
    // comparison, in random order and in contour-like runs, over spans from
    // tiny to ones whose positions no longer fit one word; as a first batch
    // and appended to sorted points.
    struct Span
    {
        int64_t x, y;
    };
    const Span spans[] = {{3, 3}, {100, 100000}, {int64_t(1) << 28, int64_t(1) << 28},
                          {int64_t(1) << 31, 5}, {int64_t(1) << 40, int64_t(1) << 40}};
    std::mt19937_64 rng(57);
    for (const Span& span : spans)
        for (size_t n = 1; n <= 260; n += (n < 40 ? 1 : 7))
            for (const bool runs : {false, true})
                for (const bool appended : {false, true})
                {
                    SCOPED_TRACE(testing::Message() << span.x << " " << span.y << " n=" << n << " runs=" << runs
                                                    << " appended=" << appended);
                    M2dGraph g;
                    std::uniform_int_distribution<int64_t> x(-span.x, span.x), y(-span.y, span.y);
                    if (appended)
                    {
                        for (size_t i = 0; i < 2 * n + 1; ++i)
                            g.AddPoint(long(x(rng)), long(y(rng)));
                        ExpectSortedWithIndices(g);
                    }
                    std::vector<std::pair<int64_t, int64_t>> keys;
                    for (size_t i = 0; i < n; ++i)
                        keys.push_back({x(rng), y(rng)});
                    if (runs)
                    {
                        // Rising and falling runs of a few points each.
                        for (size_t lo = 0; lo < n; lo += 5)
                        {
                            const auto hi = keys.begin() + long(std::min(n, lo + 5));
                            std::sort(keys.begin() + long(lo), hi);
                            if ((lo / 5) % 2)
                                std::reverse(keys.begin() + long(lo), hi);
                        }
                    }
                    for (auto [px, py] : keys)
                        g.AddPoint(long(px), long(py));
                    ExpectSortedWithIndices(g);
                }
}
