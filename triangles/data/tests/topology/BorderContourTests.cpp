/*
 * Exercises the block pool that hands out border points, the contours that link those points into
 * rings, and the border that links contours into a list. A pool takes its blocks from one global
 * shared pool, a contour draws points from its own pool or from one it is given, and a border
 * makes contours. The pool tests watch block and live counts, because the last free gives the
 * blocks back. Many contour tests read the x values round the ring and check its links both ways.
 */
#include "triangles/data/topology/MStlBorderPointData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

namespace
{
using BorderPoint = M3dBorderPoint<double, MStlBorderPointData>;
using BorderContour = M3dBorderContour<double, MStlBorderPointData, BorderPoint>;
using BorderPool = MCyclicMemoryPool<BorderPoint>;
using SlicePoint = M3dBorderPoint<long, void*>;
using SliceContour = M3dBorderContour<long, void*, SlicePoint>;

std::vector<long> Xs(SliceContour const& c)
{
    std::vector<long> xs;
    SlicePoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        xs.push_back(p->x);
    return xs;
}

// The links of a contour form one cycle of its count in both directions.
::testing::AssertionResult IsCycle(SliceContour const& c)
{
    SlicePoint const* p = c.GetFirstPoint();
    // The empty contour needs its own test: the loop would take no step and the final comparison
    // would hold for any first pointer, so one left behind would go unseen.
    if (c.GetNumPoints() == 0)
        return p == nullptr ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "stray first";
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        if (p->next->prev != p || p->free)
            return ::testing::AssertionFailure() << "broken at " << i;
    // After as many steps as the count, the walk must be back at its start; three linked points
    // with a count of four would end on the second.
    return p == c.GetFirstPoint() ? ::testing::AssertionSuccess()
                                  : ::testing::AssertionFailure() << "not closed";
}

TEST(CyclicMemoryPool, BlocksOfSixtyFourBorderPoints)
{
    BorderPool pool;
    EXPECT_EQ(pool.GetElementsPerBlock(), 64u);
    std::vector<BorderPoint*> points;
    for (int i = 0; i < 64; ++i)
        points.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetNumBlocks(), 1u);
    points.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetNumBlocks(), 2u);
    EXPECT_EQ(pool.GetLiveCount(), 65u);
    for (auto* p : points)
        EXPECT_FALSE(p->free);
}

// This smaller element packs 73 to a block instead of 64, so block counts depend on the element
// type. The append test below fills two blocks with 146 = 2 * 73 points.
TEST(CyclicMemoryPool, SliceElementsFitOneBlock)
{
    MCyclicMemoryPool<SlicePoint> pool;
    EXPECT_EQ(pool.GetElementsPerBlock(), 73u);
}

TEST(CyclicMemoryPool, LastFreeReturnsEveryBlock)
{
    auto& shared = MMemoryPool::GetGlobalSharedMemoryBlockPool();
    // Other pools may hold shared blocks too, so the figures below are compared with this starting
    // count and not with zero.
    std::size_t before = shared.BlocksInUse();
    BorderPool pool;
    std::vector<BorderPoint*> points;
    // 64 + 64 + 2 elements, so three blocks.
    for (int i = 0; i < 130; ++i)
        points.push_back(pool.Allocate());
    EXPECT_EQ(shared.BlocksInUse(), before + 3);
    for (auto* p : points)
        pool.Free(p);
    EXPECT_EQ(pool.GetNumBlocks(), 0u);
    EXPECT_EQ(shared.BlocksInUse(), before);
    pool.Allocate();
    EXPECT_EQ(pool.GetNumBlocks(), 1u);
    EXPECT_EQ(shared.BlocksInUse(), before + 1);
}

// Freeing an element that is free already changes nothing: the other elements stay live and the blocks
// stay with the pool.
TEST(CyclicMemoryPool, FreeingAFreeElementAgainChangesNothing)
{
    BorderPool pool;
    BorderPoint* first = pool.Allocate();
    BorderPoint* second = pool.Allocate();
    pool.Free(first);
    // Were this call counted, two allocations less two frees would leave a live count of 0, and
    // the block would go back while second is still in use.
    pool.Free(first);
    EXPECT_EQ(pool.GetLiveCount(), 1u);
    EXPECT_EQ(pool.GetNumBlocks(), 1u);
    EXPECT_FALSE(second->free);
    pool.Free(second);
    EXPECT_EQ(pool.GetNumBlocks(), 0u);
}

// The blocks go back so that the shared pool hands them out again in the pool's order, for one
// block as for several.
TEST(CyclicMemoryPool, BlocksComeBackInTheirOrder)
{
    for (int count : {1, 64, 65, 130, 200})
    {
        BorderPool pool;
        std::vector<BorderPoint*> points;
        for (int i = 0; i < count; ++i)
            points.push_back(pool.Allocate());
        std::vector<BorderPoint*> blockStarts;
        // A fresh pool hands out its elements block by block, so every 64th one starts a block:
        // for 130 elements the indexes are 0, 64 and 128.
        for (int i = 0; i < count; i += 64)
            blockStarts.push_back(points[std::size_t(i)]);
        for (auto* p : points)
            pool.Free(p);
        ASSERT_EQ(pool.GetNumBlocks(), 0u) << count;
        std::vector<BorderPoint*> again;
        for (int i = 0; i < count; ++i)
        {
            BorderPoint* p = pool.Allocate();
            if (i % 64 == 0)
                again.push_back(p);
        }
        // Only addresses are compared, and their order counts. Nothing else may draw on the shared
        // pool between the two rounds, or the blocks could differ.
        EXPECT_EQ(again, blockStarts) << count;
        EXPECT_EQ(pool.GetNumBlocks(), blockStarts.size()) << count;
    }
}

TEST(CyclicMemoryPool, ScatteredFreesAreReusedBeforeANewBlock)
{
    BorderPool pool;
    std::vector<BorderPoint*> points;
    for (int i = 0; i < 128; ++i)
        points.push_back(pool.Allocate());
    // Freeing the even indexes leaves half of two full blocks free, which is enough for the pool
    // to reuse them instead of taking a third block.
    for (int i = 0; i < 128; i += 2)
        pool.Free(points[i]);
    ASSERT_EQ(pool.GetLiveCount(), 64u);
    BorderPoint* reused = pool.Allocate();
    EXPECT_EQ(pool.GetNumBlocks(), 2u);
    EXPECT_EQ(reused, points[0]); // first free element in block order
    EXPECT_FALSE(reused->free);
    // The rest of the rebuilt free list follows in order.
    EXPECT_EQ(pool.Allocate(), points[2]);
    EXPECT_EQ(pool.GetNumBlocks(), 2u);
}

// With one element free out of 128, the pool takes a third block rather than reuse points[5]. The
// block count can therefore grow while an element lies free, unlike in the test above with 64
// free.
TEST(CyclicMemoryPool, FewFreesTakeAFreshBlock)
{
    BorderPool pool;
    std::vector<BorderPoint*> points;
    for (int i = 0; i < 128; ++i)
        points.push_back(pool.Allocate());
    pool.Free(points[5]);
    pool.Allocate();
    EXPECT_EQ(pool.GetNumBlocks(), 3u);
}

TEST(CyclicMemoryPool, ReleaseOnlyWhenEmptyKeepsLiveBlocks)
{
    BorderPool pool;
    BorderPoint* p = pool.Allocate();
    // With p still live the block has to stay, or p would point into memory the pool no longer
    // holds.
    pool.ReleaseMemory(true);
    EXPECT_EQ(pool.GetNumBlocks(), 1u);
    pool.Free(p);
    EXPECT_EQ(pool.GetNumBlocks(), 0u);
    pool.ReleaseMemory(true);
    EXPECT_EQ(pool.GetLiveCount(), 0u);
}

// Runs come from the current block only; a free-list element comes alone.
TEST(CyclicMemoryPool, RunsStayInsideABlock)
{
    BorderPool pool;
    BorderPoint* first = nullptr;
    EXPECT_EQ(pool.AllocateRun(0, first), 0u);
    EXPECT_EQ(pool.AllocateRun(100, first), 1u); // enters the first block
    BorderPoint* run = nullptr;
    // One of the 64 elements is in use, so the request for 100 is cut to 63. Callers must go by
    // the returned count, not by what they asked for.
    EXPECT_EQ(pool.AllocateRun(100, run), 63u);
    EXPECT_EQ(run, first + 1);
    // The current block is used up, and entering a new one yields a single element although 10
    // were requested: 1 + 63 + 1 = 65 live.
    EXPECT_EQ(pool.AllocateRun(10, run), 1u); // a new block
    EXPECT_EQ(pool.GetNumBlocks(), 2u);
    EXPECT_EQ(pool.GetLiveCount(), 65u);
    for (int i = 0; i < 63; ++i)
        EXPECT_FALSE(first[i + 1].free);
}

// Runs handed out unconstructed fill the current block, then a fresh one; once the caller has made
// them they are freed like any other element.
TEST(CyclicMemoryPool, TakenRunsFillBlocks)
{
    BorderPool pool;
    BorderPoint* first = nullptr;
    EXPECT_EQ(pool.TakeRun(0, first), 0u);
    EXPECT_EQ(pool.GetNumBlocks(), 0u);
    struct Step
    {
        std::uint64_t most, got, blocks, live;
    };
    // The first 10 fit the first block, the next request gets the 54 left there, the third a whole
    // fresh block, and the last opens a third block: 10 + 54 + 64 + 1 = 129 live. Unlike
    // AllocateRun, TakeRun can fill a fresh block in one call.
    Step const steps[] = {{10, 10, 1, 10}, {100, 54, 1, 64}, {100, 64, 2, 128}, {1, 1, 3, 129}};
    std::vector<BorderPoint*> taken;
    for (Step const& step : steps)
    {
        BorderPoint* run = nullptr;
        EXPECT_EQ(pool.TakeRun(step.most, run), step.got);
        EXPECT_EQ(pool.GetNumBlocks(), step.blocks);
        EXPECT_EQ(pool.GetLiveCount(), step.live);
        if (!taken.empty() && step.most == 100 && step.got == 54)
            EXPECT_EQ(run, taken.back() + 1); // the rest of the first block
        // TakeRun counts the elements as live but leaves their memory raw, so each one is
        // constructed in place before Free gets it.
        for (std::uint64_t k = 0; k < step.got; ++k)
            taken.push_back(::new (static_cast<void*>(run + k)) BorderPoint());
    }
    for (BorderPoint* p : taken)
        pool.Free(p);
    EXPECT_EQ(pool.GetLiveCount(), 0u);
    EXPECT_EQ(pool.GetNumBlocks(), 0u);
}

// Reserving room: the blocks missing are taken at once (none for what the current or spare blocks
// hold), and runs then come from them without the shared pool; everything goes back with the last
// element.
TEST(CyclicMemoryPool, ReservedRoomServesTheRunsTakenNext)
{
    MSharedMemoryBlockPool& shared = MMemoryPool::GetGlobalSharedMemoryBlockPool();
    std::size_t const before = shared.BlocksInUse();
    BorderPool pool;
    pool.Reserve(0);
    EXPECT_EQ(pool.GetNumBlocks(), 0u);
    pool.Reserve(130); // three blocks of 64
    EXPECT_EQ(pool.GetNumBlocks(), 3u);
    EXPECT_EQ(shared.BlocksInUse(), before + 3);
    std::vector<BorderPoint*> taken;
    auto take = [&](std::uint64_t most) {
        BorderPoint* run = nullptr;
        std::uint64_t const got = pool.TakeRun(most, run);
        for (std::uint64_t k = 0; k < got; ++k)
            taken.push_back(::new (static_cast<void*>(run + k)) BorderPoint());
        return got;
    };
    // This uses up the first reserved block; the next 10 come from the second, leaving 54 there
    // and 64 in the third.
    EXPECT_EQ(take(100), 64u);
    EXPECT_EQ(take(10), 10u);
    pool.Reserve(54 + 64); // the current block's rest and the spare block hold it
    EXPECT_EQ(pool.GetNumBlocks(), 3u);
    // One element more than the 118 still in reserve, so exactly one block is added.
    pool.Reserve(54 + 64 + 1);
    EXPECT_EQ(pool.GetNumBlocks(), 4u);
    // Each request for 200 is cut at the end of a block. With the 74 taken before, 54 + 64 + 64
    // makes 256 = 4 * 64, which fills all four blocks.
    for (std::uint64_t got : {54u, 64u, 64u})
        EXPECT_EQ(take(200), got);
    EXPECT_EQ(pool.GetNumBlocks(), 4u);
    EXPECT_EQ(shared.BlocksInUse(), before + 4);
    EXPECT_EQ(pool.GetLiveCount(), 256u);
    for (BorderPoint* p : taken)
        pool.Free(p);
    EXPECT_EQ(pool.GetNumBlocks(), 0u);
    EXPECT_EQ(shared.BlocksInUse(), before);
}

// Appending many points at once: they follow in order across pool blocks, after a point reused from
// the free list, and make one cycle.
TEST(BorderContour, AppendPointsAcrossBlocks)
{
    SliceContour c;
    for (long i = 0; i < 146; ++i)
        c.AppendPoint(-i, 0);
    // 73 removals, each of the point that is first at that moment, leave 73 of the 146 points; 200
    // more make the 273 checked below.
    for (int i = 0; i < 146; i += 2) // enough scattered frees for the pool to collect them
        c.RemovePoint(c.GetFirstPoint());
    std::vector<long> expected = Xs(c);
    c.AppendPoints(200, [](std::uint64_t k, SlicePoint& p) {
        EXPECT_EQ(p.next, nullptr); // a cleared point
        p.x = static_cast<long>(k);
        p.y = 7;
    });
    for (long k = 0; k < 200; ++k)
        expected.push_back(k);
    EXPECT_EQ(Xs(c), expected);
    EXPECT_EQ(c.GetNumPoints(), 273u);
    EXPECT_EQ(c.GetPool()->GetLiveCount(), 273u);
    EXPECT_TRUE(IsCycle(c));
    // An empty contour has no last point to link to, so the first new point must become the
    // contour's first.
    SliceContour empty;
    empty.AppendPoints(3, [](std::uint64_t k, SlicePoint& p) { p.x = static_cast<long>(k); });
    EXPECT_EQ(Xs(empty), (std::vector<long>{0, 1, 2}));
    EXPECT_TRUE(IsCycle(empty));
    c.MakeEmpty();
    EXPECT_EQ(c.GetPool()->GetNumBlocks(), 0u);
}

TEST(BorderContour, NewContourFlags)
{
    BorderContour c;
    EXPECT_TRUE(c.IsClosed());
    EXPECT_TRUE(c.IsOuter());
    EXPECT_FALSE(c.GetMark());
    EXPECT_EQ(c.GetValue(), 0);
    EXPECT_EQ(c.GetNumPoints(), 0u);
    EXPECT_EQ(c.GetFirstPoint(), nullptr);
    EXPECT_EQ(c.GetNextContour(), nullptr);
    EXPECT_TRUE(c.GetPool());
}

TEST(BorderContour, ConnectWithSplicesABridge)
{
    SliceContour outer;
    std::vector<SlicePoint*> o;
    for (long x : {1, 2, 3, 4})
        o.push_back(outer.AppendPoint(x, 0));
    SliceContour hole(outer.GetPool());
    std::vector<SlicePoint*> h;
    for (long x : {10, 11, 12})
        h.push_back(hole.AppendPoint(x, 5, nullptr, x * 2));
    // The bridge goes over and back, so both its end points occur twice: 4 + 3 + 2 = 9 points. The
    // ring runs 1, 2, crosses to 11, goes round the hole through 12 and 10 to 11 again, and
    // returns to 2 before 3 and 4.
    outer.ConnectWith(o[1], h[1]);
    EXPECT_EQ(outer.GetNumPoints(), 9u);
    EXPECT_EQ(Xs(outer), (std::vector<long>{1, 2, 11, 12, 10, 11, 2, 3, 4}));
    EXPECT_TRUE(IsCycle(outer));
    // The point after the bridge is a copy of 11 that carries its value along, 11 * 2 = 22.
    EXPECT_EQ(o[1]->next->value, 22);
    // The hole is untouched.
    EXPECT_EQ(Xs(hole), (std::vector<long>{10, 11, 12}));
    EXPECT_TRUE(IsCycle(hole));
}

TEST(BorderContour, ConnectWithItself)
{
    SliceContour c;
    SlicePoint* a = c.AppendPoint(1, 0);
    c.AppendPoint(2, 0);
    // Source and target are the same ring, so the copying must cover the two points there at the
    // start and not the ones it adds: 2 + 2 + 2 = 6 points.
    c.ConnectWith(a, a);
    EXPECT_EQ(Xs(c), (std::vector<long>{1, 1, 2, 1, 1, 2}));
    EXPECT_TRUE(IsCycle(c));
}

TEST(BorderContour, SharedPoolOutlivesFirstContour)
{
    auto* first = new BorderContour();
    auto pool = first->GetPool();
    BorderContour second(pool);
    EXPECT_EQ(second.GetPool().get(), first->GetPool().get());
    for (int i = 0; i < 10; ++i)
    {
        first->AppendPoint(i, 0);
        second.AppendPoint(0, i);
    }
    EXPECT_EQ(pool->GetLiveCount(), 20u);
    // Deleting a contour gives back its own ten points only; those of second keep the common block
    // in use.
    delete first;
    EXPECT_EQ(pool->GetLiveCount(), 10u);
    EXPECT_EQ(pool->GetNumBlocks(), 1u);
    second.MakeEmpty();
    EXPECT_EQ(second.GetNumPoints(), 0u);
    EXPECT_EQ(pool->GetNumBlocks(), 0u);
    second.AppendPoint(1, 1);
    EXPECT_EQ(pool->GetLiveCount(), 1u);
}

TEST(BorderContour, OwnPoolWhenNoneIsGiven)
{
    BorderContour a, b;
    EXPECT_NE(a.GetPool().get(), b.GetPool().get());
}

class CountingBorder : public M3dBorder<long, void*, SliceContour>
{
};

TEST(Border, ContoursGetTheirOwnPoolsAndAreLinked)
{
    CountingBorder border;
    SliceContour* a = border.AddNewContour();
    SliceContour* b = border.AddNewContour();
    EXPECT_EQ(border.GetNumContours(), 2u);
    EXPECT_EQ(border.GetFirstContour(), a);
    EXPECT_EQ(a->GetNextContour(), b);
    EXPECT_EQ(b->GetPreviousContour(), a);
    EXPECT_NE(a->GetPool().get(), b->GetPool().get());
    a->AppendPoint(1, 2);
    border.Clear();
    EXPECT_EQ(border.GetFirstContour(), nullptr);
}
TEST(BorderContour, InsertBeforeKeepsTheCycle)
{
    SliceContour c;
    SlicePoint* b = c.AppendPoint(2, 0);
    c.AppendPoint(4, 0);
    c.InsertBefore(b, 1, 0); // before the first point: the new one becomes the first
    c.InsertBefore(c.GetLastPoint(), 3, 0);
    EXPECT_EQ(Xs(c), (std::vector<long>{1, 2, 3, 4}));
    EXPECT_TRUE(IsCycle(c));
}

TEST(BorderContour, PositionOfAPointByTheRayCrossings)
{
    SliceContour empty;
    EXPECT_EQ(empty.CalculatePositionXY(0, 0), 2);
    SliceContour square; // clockwise, 0..10 in x and y
    square.AppendPoint(0, 0);
    square.AppendPoint(0, 10);
    square.AppendPoint(10, 10);
    square.AppendPoint(10, 0);
    struct Row
    {
        double x, y;
        int expected; // 0 on an edge, 1 inside, 2 outside
    };
    // The point (5, 0) lies on the edge from the last point back to the first, so that closing
    // edge counts too. The point (-3, 10) is level with the top edge but left of it: the line y =
    // 10 runs through two corners, and the answer must still be outside.
    for (Row const& r : {Row{5, 5, 1}, Row{0, 5, 0}, Row{10, 10, 0}, Row{5, 0, 0}, Row{15, 5, 2},
                         Row{5, -1, 2}, Row{-3, 10, 2}, Row{9.5, 0.5, 1}})
        EXPECT_EQ(square.CalculatePositionXY(r.x, r.y), r.expected) << r.x << ", " << r.y;
}

TEST(Border, TakeContoursOfMovesThemInOrderAndDeleteContourUnlinks)
{
    CountingBorder from, to;
    SliceContour* kept = to.AddNewContour();
    SliceContour* a = from.AddNewContour();
    SliceContour* b = from.AddNewContour();
    SliceContour* c = from.AddNewContour();
    a->AppendPoint(1, 1);
    // The contour objects themselves change owner, so the pointers a, b and c stay good and the
    // list reads kept, a, b, c.
    to.TakeContoursOf(from);
    EXPECT_EQ(from.GetNumContours(), 0u);
    EXPECT_EQ(from.GetFirstContour(), nullptr);
    ASSERT_EQ(to.GetNumContours(), 4u);
    EXPECT_EQ(kept->GetNextContour(), a);
    EXPECT_EQ(c->GetPreviousContour(), b);
    EXPECT_EQ(to.GetLastContour(), c);
    EXPECT_EQ(a->GetNumPoints(), 1u);
    // Removing from the middle has to link both neighbours to each other; removing the first,
    // further down, has to move the start of the list.
    to.DeleteContour(b);
    EXPECT_EQ(to.GetNumContours(), 3u);
    EXPECT_EQ(a->GetNextContour(), c);
    EXPECT_EQ(c->GetPreviousContour(), a);
    to.DeleteContour(kept);
    EXPECT_EQ(to.GetFirstContour(), a);
    EXPECT_EQ(a->GetPreviousContour(), nullptr);
}
} // namespace
