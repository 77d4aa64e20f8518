/*
 * Checks a stack of 2D slices: its order by height, copying, swapping, taking over slices from a
 * source, and the strategies that move slice data to temporary files. Tests derive slice data from
 * a seed and compare it as plain numbers, so data that comes back wrong from a file or a copy
 * shows up as a difference. In the caching tests the order of accesses decides which data stays in
 * memory, because a read or an update of a layer enters the slice in a recency list or moves a
 * height window. Some strategy settings are static, so tests that change them set a fixed value
 * again at their end. Counts of made slices have to be read before a slice is asked for, since
 * asking makes it.
 */
#include "SliceTestSupport.h"

#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceStackFileCaching.h"

#include "am/common/properties/PersistentProperties.h"

#include <boost/make_shared.hpp>

#include <dirent.h>

#include <algorithm>
#include <limits>
#include <random>
#include <stdexcept>
#include <thread>

namespace
{
// Lists the heights in index order, so comparing the result checks the sorting too. It goes
// through GetSlice, which makes the slice of a blank layer; a test that counts made slices has to
// count before calling this.
std::vector<std::int64_t> Zs(M2DSliceStack const& stack)
{
    std::vector<std::int64_t> out;
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
        out.push_back(stack.GetSlice(i)->GetZArea().z);
    return out;
}

// Fills border, vectors and areas with numbers that depend on the seed and leaves the points layer
// untouched. For a seed of 0 or more the largest x comes from the border: seed 0 gives 100 and
// seed 1000 gives 1100, which the area tests rely on. Each layer is reached through its update
// accessor, which counts as an access for the caching strategies.
void FillSlice(M2DSlice& slice, std::int64_t seed)
{
    auto border = slice.GetBorderUpdate();
    AddContour(*border, {{seed, 0}, {seed + 100, 0}, {seed + 100, 50}, {seed, 70}});
    auto vectors = slice.GetVectorsUpdate();
    vectors->AddNewBlock()->push_back(M2DSliceVector(seed, 1, seed + 5, 2));
    auto areas = slice.GetAreasUpdate();
    AddContour(*areas, {{-seed, 3}, {-seed, 9}, {-seed - 7, 9}});
}

// Border, vectors and areas of a slice as plain numbers.
std::vector<std::int64_t> Content(M2DSlice const& slice)
{
    // The markers -1 and -2 separate the layers, so the same numbers split differently between
    // border, vectors and areas give a different list. The points layer is not part of the result;
    // tests that care about points have to check them on their own.
    std::vector<std::int64_t> out;
    for (auto const* c = slice.GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
        for (auto const& [x, y] : PointsOf(*c))
            out.insert(out.end(), {x, y});
    out.push_back(-1);
    for (auto const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        for (auto const& v : *b)
            out.insert(out.end(), {v.x1, v.y1, v.x2, v.y2});
    out.push_back(-2);
    for (auto const* c = slice.GetAreas().GetFirstContour(); c != nullptr; c = c->GetNextContour())
        for (auto const& [x, y] : PointsOf(*c))
            out.insert(out.end(), {x, y});
    return out;
}

// Counts the entries of the process's descriptor directory. The count includes the entries "." and
// ".." and the descriptor that opendir itself holds, so only the difference between two calls
// means anything. Where the directory can't be opened the result is 0.
std::size_t OpenDescriptors()
{
    std::size_t n = 0;
    if (DIR* d = opendir("/proc/self/fd"))
    {
        while (readdir(d) != nullptr)
            ++n;
        closedir(d);
    }
    return n;
}
} // namespace

TEST(SliceStack, PositionsAndIndex)
{
    M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
    EXPECT_EQ(stack.GetZMin(), 0);
    EXPECT_EQ(stack.GetZMax(), 0);
    EXPECT_TRUE(stack.GetIsClosed());
    long b[6];
    // An empty stack yields an inverted box, with minima at the largest long and maxima at the
    // smallest, so that the first real coordinate would replace both ends.
    M2DSliceStackUtilities::GetBoundingBox3D(stack, b[0], b[1], b[2], b[3], b[4], b[5]);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(b[i], std::numeric_limits<long>::max());
        EXPECT_EQ(b[i + 3], std::numeric_limits<long>::min());
    }

    M2DSliceZArea full(200);
    full.SetCustomRange(100, 200);
    M2DSlice* a = stack.AddSlicePosition(full);
    // Adding a height that exists returns the slice already there instead of making a second one.
    EXPECT_EQ(stack.AddSlicePosition(M2DSliceZArea(200)), a);
    EXPECT_EQ(a->GetZArea().zBottom, 100); // the second call's area is ignored
    stack.AddSlicePosition(300);
    stack.AddSlicePosition(400);
    stack.AddSlicePosition(50); // below the top: the index is rebuilt
    EXPECT_EQ(Zs(stack), (std::vector<std::int64_t>{50, 200, 300, 400}));
    EXPECT_EQ(stack.GetSliceZPosition(1), 200);
    EXPECT_EQ(stack.GetSliceAtPosition(300), stack.GetSlice(2));
    // A plain lookup of a height that is not there gives null and leaves the stack alone. With
    // true as second argument the slice is created, which is why 301 can be removed further down.
    EXPECT_EQ(stack.GetSliceAtPosition(301), nullptr);
    EXPECT_NE(stack.GetSliceAtPosition(301, true), nullptr);
    EXPECT_EQ(stack.GetZMin(), 50);
    EXPECT_EQ(stack.GetZMax(), 400);
    // The stack now holds 50, 200, 300, 301 and 400, so index 5 is the first one past the end.
    EXPECT_THROW(stack.GetSlice(5), std::out_of_range);
    EXPECT_TRUE(stack.RemoveSlicePosition(301));
    EXPECT_FALSE(stack.RemoveSlicePosition(301));
    EXPECT_EQ(stack.GetNumSlices(), 4u);
    EXPECT_EQ(stack.GetSlice(0u)->GetZArea().z, 50);
    // A number that is no caching type is rejected with an exception, both when a stack is built
    // and when the default is set.
    EXPECT_THROW(M2DSliceStack(static_cast<e2DSliceStackCachingType>(4)), std::invalid_argument);
    EXPECT_THROW(M2DSliceStack::SetDefaultCachingStrategy(static_cast<e2DSliceStackCachingType>(-1)),
                 std::invalid_argument);
}

TEST(SliceStack, SourceSideSharesSlicesAndGivesThinAreas)
{
    M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
    M2DSliceZArea full(200);
    full.SetCustomRange(100, 200);
    FillSlice(*stack.AddSlicePosition(full), 10);
    ISource2DSlices const& source = stack;
    EXPECT_TRUE(source.GetAllowsRandomAccess());
    // The source interface hands out the stack's own slice under shared ownership, so the
    // addresses match. The overload below fills a slice of the caller instead, which is compared
    // by content.
    EXPECT_EQ(source.GetSlice(0ul).get(), stack.GetSlice(0ul));
    M2DSlice copy;
    source.GetSlice(copy, 0);
    EXPECT_EQ(Content(copy), Content(*stack.GetSlice(0ul)));
    EXPECT_EQ(stack.GetSliceZPosition(0), 200);
}

TEST(SliceStack, RemovesEmptyLayersOnlyAtTheEnds)
{
    M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
    for (long z : {0, 10, 20, 30, 40})
        stack.AddSlicePosition(z);
    FillSlice(*stack.GetSliceAtPosition(10), 1);
    FillSlice(*stack.GetSliceAtPosition(30), 2);
    // The empty layers at 0 and 40 go, while the empty one at 20 stays because filled layers lie
    // on both sides of it.
    stack.RemoveEmptyLayersAtFrontAndEnd();
    EXPECT_EQ(Zs(stack), (std::vector<std::int64_t>{10, 20, 30}));

    M2DSliceStack empty(e2DSliceStackCachingNoTempFiles);
    empty.AddSlicePosition(5);
    empty.AddSlicePosition(6);
    // With no filled layer to stop at, trimming from the ends removes everything.
    empty.RemoveEmptyLayersAtFrontAndEnd();
    EXPECT_EQ(empty.GetNumSlices(), 0u);
}

TEST(SliceStack, AdjustSizeForFillsMultiplesOfTheThickness)
{
    M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
    stack.AdjustSizeFor(-15, 25); // no thickness: nothing
    EXPECT_EQ(stack.GetNumSlices(), 0u);
    stack.SetSliceThickness(10);
    EXPECT_EQ(stack.GetSliceThickness(), 10);
    // The heights added are the multiples of 10 within [-15, 25]. The neighbours -20 and 30 lie
    // outside and are not added, so no layer passes either limit.
    stack.AdjustSizeFor(-15, 25);
    EXPECT_EQ(Zs(stack), (std::vector<std::int64_t>{-10, 0, 10, 20}));
    // A negative thickness is treated like none: the call adds nothing and the four layers stay.
    stack.SetSliceThickness(-3);
    stack.AdjustSizeFor(100, 110);
    EXPECT_EQ(stack.GetNumSlices(), 4u);
}

TEST(SliceStack, InitializesUndefinedZRanges)
{
    struct Row
    {
        std::vector<long> zs;
        std::vector<std::pair<long, long>> ranges;
    };
    // In the second row each bottom is the height of the slice below. The first slice has none
    // below, and its bottom of 0 matches the spacing to the next slice, 100 - (200 - 100). A lone
    // slice has no neighbour to measure against and gets a range of 10000 that ends at its own
    // height, here -5000 to 5000.
    for (Row const& row : {Row{{5000}, {{-5000, 5000}}}, Row{{100, 200, 300}, {{0, 100}, {100, 200}, {200, 300}}}})
    {
        M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
        for (long z : row.zs)
            stack.AddSlicePosition(z);
        M2DSliceStackUtilities::InitializeUndefinedZRanges(stack);
        for (std::size_t i = 0; i < row.zs.size(); ++i)
        {
            EXPECT_EQ(stack.GetSlice(i)->GetZArea().zBottom, row.ranges[i].first);
            EXPECT_EQ(stack.GetSlice(i)->GetZArea().zTop, row.ranges[i].second);
        }
    }
}

// A change of any of a slice's four layers, made through a slice held since before the stack's XY area
// was last asked for, makes the stack measure its area again.
TEST(SliceStack, XYAreaFollowsAChangeOfEveryLayerOfAHeldSlice)
{
    for (int layer = 0; layer < 4; ++layer)
    {
        M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
        M2DSlice* slice = stack.AddSlicePosition(0);
        FillSlice(*slice, 0);
        M2DSliceStack const& constant = stack;
        // Asking once before the change matters: the stack has then measured its area, and the
        // check after the change can only pass if that result is discarded. Without this first
        // question a stale area would go unnoticed.
        ASSERT_EQ(constant.GetXYArea().maxX, 100) << layer;
        if (layer == 0)
            AddContour(*slice->GetBorderUpdate(), {{0, 0}, {5000, 0}, {5000, 10}});
        else if (layer == 1)
            slice->GetVectorsUpdate()->AddNewBlock()->push_back(M2DSliceVector(0, 0, 5000, 0));
        else if (layer == 2)
            slice->GetPointsUpdate()->AddNewBlock()->push_back({5000, 0});
        else
            AddContour(*slice->GetAreasUpdate(), {{0, 0}, {5000, 0}, {5000, 10}});
        EXPECT_EQ(constant.GetXYArea().maxX, 5000) << layer;
    }
}

TEST(SliceStack, XYAreaFollowsChangesAndRemovals)
{
    M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
    FillSlice(*stack.AddSlicePosition(0), 0);
    FillSlice(*stack.AddSlicePosition(10), 1000);
    EXPECT_EQ(stack.GetXYArea().maxX, 1100);
    // Removing the wider slice has to shrink the area from 1100 back to 100. An area that is only
    // ever extended would fail here.
    EXPECT_TRUE(stack.RemoveSlicePosition(10));
    EXPECT_EQ(stack.GetXYArea().maxX, 100);
    stack.Clear();
    EXPECT_TRUE(stack.GetXYArea().IsEmpty());
}

TEST(SliceStack, CopySwapAndMerge)
{
    // The default strategy is static and outlives the test. It is set to a type other than the one
    // of the stack being copied, so the check below can tell that a copy takes the default and not
    // the caching of its original.
    M2DSliceStack::SetDefaultCachingStrategy(e2DSliceStackCachingNoTempFiles);
    M2DSliceStack a(e2DSliceStackCachingZRange);
    a.SetSliceThickness(50);
    FillSlice(*a.AddSlicePosition(0), 1);
    FillSlice(*a.AddSlicePosition(50), 2);
    M2DSliceStack copy(a);
    EXPECT_NE(dynamic_cast<M2DSliceStackCachingStrategyNoTempFiles*>(copy.GetCachingStrategy()), nullptr);
    EXPECT_EQ(copy.GetSliceThickness(), 50);
    EXPECT_EQ(Content(*copy.GetSlice(1ul)), Content(*a.GetSlice(1ul)));

    M2DSliceStack b(e2DSliceStackCachingNoTempFiles);
    b.AddSlicePosition(7);
    // Swapping exchanges slices, caching strategy and thickness. Slices and strategy both point
    // back to their stack, so these pointers have to be turned to the new owner, as the checks on
    // b show; otherwise they would lead to the wrong stack.
    a.SwapWith(b);
    EXPECT_EQ(Zs(a), std::vector<std::int64_t>{7});
    EXPECT_EQ(Zs(b), (std::vector<std::int64_t>{0, 50}));
    EXPECT_EQ(b.GetSlice(0ul)->GetParent(), &b);
    EXPECT_EQ(b.GetCachingStrategy()->GetStack(), &b);
    EXPECT_EQ(b.GetSliceThickness(), 50);

    // Both stacks hold layers at 0 and 50 with one border contour each. Slices of equal height are
    // joined, so the layer at 0 ends up with 1 + 1 = 2 contours.
    copy.AddSliceStack(b, false);
    EXPECT_EQ(copy.GetSlice(0ul)->GetBorder().GetNumContours(), 2u); // equal z merged
    M2DSliceStack::SetDefaultCachingStrategy(e2DSliceStackCachingMultipleTempFiles);
}

// Assigning a stack replaces its slices by copies of the other's and keeps its own caching; inverting a
// stack reverses the border contours of every slice, on disk too, and leaves the area contours.
TEST(SliceStack, AssignmentAndInversion)
{
    M2DSliceStack source(e2DSliceStackCachingNoTempFiles);
    source.SetSliceThickness(70);
    FillSlice(*source.AddSlicePosition(100), 1);
    FillSlice(*source.AddSlicePosition(200), 2);
    M2DSliceStack target(e2DSliceStackCachingZRange);
    FillSlice(*target.AddSlicePosition(5), 9);
    target = source;
    EXPECT_EQ(Zs(target), (std::vector<std::int64_t>{100, 200}));
    EXPECT_NE(dynamic_cast<M2DSliceStackCachingStrategyZRange*>(target.GetCachingStrategy()), nullptr);
    EXPECT_EQ(target.GetSliceThickness(), 70);
    EXPECT_EQ(Content(*target.GetSlice(1ul)), Content(*source.GetSlice(1ul)));
    EXPECT_NE(target.GetSlice(1ul), source.GetSlice(1ul));
    // Assigning a stack to itself must leave its slices in place. An assignment that clears the
    // target before it copies would lose them here.
    target = target;
    EXPECT_EQ(Zs(target), (std::vector<std::int64_t>{100, 200}));

    M2DSliceStack cached(e2DSliceStackCachingMultipleTempFiles);
    for (int i = 0; i < 12; ++i)
    {
        M2DSlice* s = cached.AddSlicePosition(i * 10);
        AddContour(*s->GetBorderUpdate(), {{0, 0}, {10, 0}, {10, 10}});
        AddContour(*s->GetAreasUpdate(), {{0, 0}, {10, 0}, {10, 10}});
    }
    // Ensures that the test covers data on disk: after twelve layers the border of the first one
    // has already been written out, so the inversion has to load it, and the reversed contour has
    // to survive being written out again.
    ASSERT_FALSE(cached.GetStackSlice(0)->GetBorderComponent().IsDataValid());
    cached.Invert();
    for (unsigned long i = 0; i < cached.GetNumSlices(); ++i)
    {
        // Reversing keeps the start point first and turns the order of the others: (0,0), (10,0),
        // (10,10) becomes (0,0), (10,10), (10,0).
        EXPECT_EQ(PointsOf(*cached.GetSlice(i)->GetBorder().GetFirstContour()),
                  (Points{{0, 0}, {10, 10}, {10, 0}}))
            << i;
        EXPECT_EQ(PointsOf(*cached.GetSlice(i)->GetAreas().GetFirstContour()),
                  (Points{{0, 0}, {10, 0}, {10, 10}}))
            << i;
    }
}

TEST(SliceStack, ReferencesOutliveTheStack)
{
    M2DSliceStackReference ref;
    {
        M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
        // The reference is declared outside the block and assigned inside it, so it is still there
        // when the stack is destroyed.
        ref = stack.GetSharedReference();
        M2DSliceStackReferenceConst cref = ref;
        EXPECT_EQ(cref.GetSliceStack(), &stack);
        {
            M2DSliceStackLockGuard guard(ref);
            // While the guard holds the lock a further attempt fails, even from the thread that
            // holds it.
            EXPECT_FALSE(ref.TryLockSliceStack());
        }
    }
    EXPECT_EQ(ref.GetSliceStack(), nullptr);
    // Locking and unlocking have to work without a stack, so the lock can't be something that
    // disappears with the stack.
    ref.LockSliceStack();
    ref.UnlockSliceStack();
}

TEST(SliceStack, LazyCopyOfASource)
{
    auto source = boost::make_shared<M2DSliceStack>(e2DSliceStackCachingNoTempFiles);
    for (int i = 0; i < 3; ++i)
        FillSlice(*source->AddSlicePosition(i * 100), i + 1);
    M2DSliceStack lazy(e2DSliceStackCachingNoTempFiles);
    lazy.InitFromSourceSlices(source);
    ASSERT_EQ(lazy.GetNumSlices(), 3u);
    auto* s = static_cast<M2DSliceStackSlice*>(lazy.GetSlice(1ul));
    // Creating the lazy stack and asking for a slice takes no data yet; it is the reading of the
    // layers by Content that fetches them.
    EXPECT_FALSE(s->IsTakenFromSource());
    EXPECT_EQ(Content(*s), Content(*source->GetSlice(1ul)));
    EXPECT_TRUE(s->IsTakenFromSource());
    EXPECT_TRUE(s->HasInitialSource());
    // Asking for write access is enough to cut the tie to the source, even though nothing is
    // changed through it. The tie can't be restored afterwards, so _SetInInitialSourceState
    // reports false.
    s->GetBorderUpdate();
    EXPECT_FALSE(s->HasInitialSource());
    EXPECT_FALSE(s->_SetInInitialSourceState());

    M2DSliceStack converted(e2DSliceStackCachingNoTempFiles);
    EXPECT_TRUE(M2DSliceStackUtilities::ConvertSourceToSliceStack(*source, converted));
    EXPECT_EQ(Content(*converted.GetSlice(2ul)), Content(*source->GetSlice(2ul)));
}

// A lazily copied slice takes every layer from its source once, on first access, and measures its
// extent again afterwards; a later change of the source does not reach it.
TEST(SliceStack, LazyCopyTakesEveryLayerOnceAndMeasuresItAgain)
{
    auto source = boost::make_shared<M2DSliceStack>(e2DSliceStackCachingNoTempFiles);
    M2DSlice* original = source->AddSlicePosition(0);
    FillSlice(*original, 1);
    original->GetPointsUpdate()->AddNewBlock()->push_back({7000, 8});
    M2DSliceStack lazy(e2DSliceStackCachingNoTempFiles);
    lazy.InitFromSourceSlices(source);
    // The pointer to a constant slice selects the reading accessors. An update accessor would cut
    // the tie to the source and test something else.
    M2DSliceStackSlice const* s = lazy.GetStackSlice(0);
    EXPECT_TRUE(s->GetXYArea().IsEmpty()); // nothing taken yet
    ASSERT_EQ(s->GetPoints().GetNumPointsTotal(), 1u);
    EXPECT_EQ((*s->GetPoints().GetFirstBlock())[0].x, 7000);
    // The extent was measured as empty above, before the data arrived. Taking the layers has to
    // discard that result, and the point at 7000 then outweighs the border, which ends at 101.
    EXPECT_EQ(s->GetXYArea().maxX, 7000);
    original->GetPointsUpdate()->AddNewBlock()->push_back({9000, 9});
    EXPECT_EQ(s->GetPoints().GetNumPointsTotal(), 1u);
}

// A slice of a stack with a file per kind hands its components the stack's strategy, and an access
// of each layer lists the slice for that kind.
TEST(SliceStackCaching, EveryLayerAccessListsTheSliceForItsKind)
{
    M2DSliceStack stack(e2DSliceStackCachingMultipleTempFiles);
    auto* strategy = static_cast<M2DSliceStackCachingStrategyMultipleTempFiles*>(stack.GetCachingStrategy());
    M2DSliceStackSlice* slice = static_cast<M2DSliceStackSlice*>(stack.AddSlicePosition(0));
    EXPECT_EQ(slice->GetBorderComponent().GetCachingStrategy(), strategy);
    EXPECT_EQ(slice->GetVectorsComponent().GetCachingStrategy(), strategy);
    EXPECT_EQ(slice->GetPointsComponent().GetCachingStrategy(), strategy);
    EXPECT_EQ(slice->GetAreasComponent().GetCachingStrategy(), strategy);
    // The results of the following calls are not needed; the access itself is what enters the
    // slice in the list of its kind. Kinds 0 to 3 stand for border, vectors, points and areas, and
    // each layer is read once, so each list must hold one entry.
    M2DSliceStackSlice const& read = *slice;
    read.GetBorder();
    read.GetVectors();
    read.GetPoints();
    read.GetAreas();
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ(strategy->GetNumListed(kind), 1u) << kind;
}

TEST(SliceStack, StoresDataItemsAsCopies)
{
    M2DSlice from;
    FillSlice(from, 3);
    M2DSliceConstDataItems items;
    // The items refer to a contour and a vector block of the slice they were taken from, so that
    // slice has to live until the items are stored. The contour lands in the border of the target
    // and the block in its vectors.
    items.m_items.resize(2);
    items.m_items[0].SetContour(from.GetBorder().GetFirstContour());
    items.m_items[1].SetVectorBlock(from.GetVectors().GetFirstBlock());
    M2DSlice to;
    EXPECT_TRUE(M2DSliceStackUtilities::StoreDataItemsInM2DSlice(items, to));
    EXPECT_EQ(PointsOf(*to.GetBorder().GetFirstContour()), PointsOf(*from.GetBorder().GetFirstContour()));
    EXPECT_EQ(*to.GetVectors().GetFirstBlock(), *from.GetVectors().GetFirstBlock());
}

// ---- caching ----

TEST(SliceStackCaching, AdvisedBufferOfALock)
{
    M2DSliceStack multi(e2DSliceStackCachingMultipleTempFiles), none(e2DSliceStackCachingNoTempFiles),
        single(e2DSliceStackCachingSingleTempFile);
    struct Row
    {
        M2DSliceStack const* stack;
        unsigned long limit, step;
        std::uint64_t expected;
    };
    // The result is fitted to the step. Without a stack a limit of 25 with step 10 is rounded up
    // to 30, and a step of 0 leaves 25 as it is. For the single file the advice of the strategy
    // lies below the limit of 1000, and the result is still a multiple of the step: 57 * 7 = 399.
    for (Row const& row : {Row{&multi, 30, 10, 30}, Row{&none, 3, 1, 3}, Row{&single, 1000, 7, 399},
                           Row{nullptr, 25, 10, 30}, Row{nullptr, 25, 0, 25}})
    {
        M2DSliceStackCachingLock lock;
        if (row.stack != nullptr)
            lock.Add(row.stack);
        EXPECT_EQ(lock.GetMaxAdvicedDataBuffer(row.limit, row.step), row.expected) << row.limit << "/" << row.step;
    }
}

TEST(SliceStackCaching, LockUnlocksOnlyWhatItLocked)
{
    M2DSliceStack stack(e2DSliceStackCachingMultipleTempFiles);
    // The caching is locked directly here, not through the lock object. That object gets the stack
    // added but never locks it, so its destructor must leave the lock of someone else in place.
    stack.GetCachingStrategy()->LockCaching();
    {
        M2DSliceStackCachingLock lock;
        lock.Add(&stack);
    }
    EXPECT_TRUE(stack.GetCachingStrategy()->IsCachingLocked());
    {
        M2DSliceStack other(e2DSliceStackCachingMultipleTempFiles);
        M2DSliceStackCachingLock lock;
        lock.Add(&other);
        lock.Lock();
        EXPECT_TRUE(other.GetCachingStrategy()->IsCachingLocked());
        lock.Unlock();
        EXPECT_FALSE(other.GetCachingStrategy()->IsCachingLocked());
    }
}

TEST(SliceStackCaching, MultipleFilesEvictsToHalfTheLimit)
{
    M2DSliceStack stack(e2DSliceStackCachingMultipleTempFiles);
    auto* strategy = static_cast<M2DSliceStackCachingStrategyMultipleTempFiles*>(stack.GetCachingStrategy());
    for (int i = 0; i < 11; ++i) // filling accesses each border in turn
        FillSlice(*stack.AddSlicePosition(i * 10), i);
    // The limit is 10 entries per kind. The eleventh border exceeds it, and the oldest entries are
    // evicted until half the limit is left, so layers 6 to 10 stay in memory and 0 to 5 go to the
    // file.
    EXPECT_EQ(strategy->GetNumListed(0), 5u);
    for (int i = 0; i < 11; ++i)
    {
        // Asking a component for its state is no access: it neither loads the data nor changes the
        // list, so the loop sees the state that the filling left behind.
        auto const& c = stack.GetStackSlice(i)->GetBorderComponent();
        EXPECT_EQ(c.IsDataValid(), i >= 6) << i;
        EXPECT_EQ(c.IsDiskStateValid(), i < 6) << i;
    }
    // Slices that still match their source are dropped instead.
    auto source = boost::make_shared<M2DSliceStack>(e2DSliceStackCachingNoTempFiles);
    for (int i = 0; i < 11; ++i)
        FillSlice(*source->AddSlicePosition(i), i);
    M2DSliceStack lazy(e2DSliceStackCachingMultipleTempFiles);
    lazy.InitFromSourceSlices(source);
    for (int i = 0; i < 11; ++i)
        lazy.GetStackSlice(i)->GetBorder();
    for (int i = 0; i < 11; ++i)
    {
        // A dropped slice counts as not taken again and can fetch its data from the source a
        // second time, so nothing needs to be written for it.
        EXPECT_EQ(lazy.GetStackSlice(i)->IsTakenFromSource(), i >= 6) << i;
        EXPECT_FALSE(lazy.GetStackSlice(i)->GetBorderComponent().IsDiskStateValid());
    }
    // Read back from the file.
    M2DSlice expected;
    FillSlice(expected, 2);
    EXPECT_EQ(PointsOf(*stack.GetStackSlice(2)->GetBorder().GetFirstContour()),
              PointsOf(*expected.GetBorder().GetFirstContour()));
}

// The file-per-kind strategy evicts only when a list holds more than its limit, also when caching is
// unlocked, never evicts the slice just accessed, and advises four times the smaller of the border and
// vector limits.
TEST(SliceStackCaching, MultipleFilesEvictOnlyBeyondTheLimit)
{
    M2DSliceStack stack(e2DSliceStackCachingMultipleTempFiles);
    auto* strategy = static_cast<M2DSliceStackCachingStrategyMultipleTempFiles*>(stack.GetCachingStrategy());
    // Kind 0 is the border list. The other kinds keep their own limits, which matters for the
    // advised buffer at the end.
    strategy->SetCacheSize(0, 4);
    for (int i = 0; i < 4; ++i)
        FillSlice(*stack.AddSlicePosition(i * 10), i);
    EXPECT_EQ(strategy->GetNumListed(0), 4u);
    FillSlice(*stack.AddSlicePosition(40), 4);
    // The fifth entry exceeds the limit of 4 and the list shrinks to 4 / 2 = 2, leaving the layers
    // at 30 and 40. The four entries before were allowed to stay because the limit itself is not
    // exceeded.
    EXPECT_EQ(strategy->GetNumListed(0), 2u);
    {
        M2DSliceStackCachingLock lock;
        lock.Add(&stack);
        lock.Lock();
        stack.GetStackSlice(0)->GetBorder();
        stack.GetStackSlice(1)->GetBorder();
        EXPECT_EQ(strategy->GetNumListed(0), 4u);
    }
    // Leaving the block unlocks the caching, and four entries at a limit of four give no reason to
    // evict.
    EXPECT_EQ(strategy->GetNumListed(0), 4u);
    strategy->SetCacheSize(0, 1);
    // Half of 1 is 0, which would throw out even the slice being read. It is kept nevertheless,
    // since the caller is about to use its data.
    stack.GetStackSlice(2)->GetBorder();
    EXPECT_EQ(strategy->GetNumListed(0), 1u);
    EXPECT_TRUE(stack.GetStackSlice(2)->GetBorderComponent().IsDataValid());
    strategy->SetCacheSize(0, 6);
    // The advice is 4 * 6 = 24 while the border limit is the smaller one. With a border limit of
    // 12 the vector limit of 10 decides, and the advice stops at 4 * 10 = 40.
    EXPECT_EQ(strategy->GetMaxAdvicedDataBuffer(), 24u);
    strategy->SetCacheSize(0, 12);
    EXPECT_EQ(strategy->GetMaxAdvicedDataBuffer(), 40u);
}

TEST(SliceStackCaching, LockedCachingWritesNothingUntilUnlocked)
{
    M2DSliceStack stack(e2DSliceStackCachingMultipleTempFiles);
    auto* strategy = static_cast<M2DSliceStackCachingStrategyMultipleTempFiles*>(stack.GetCachingStrategy());
    M2DSliceStackCachingLock lock;
    lock.Add(&stack);
    lock.Lock();
    for (int i = 0; i < 50; ++i)
        FillSlice(*stack.AddSlicePosition(i), i);
    for (int i = 0; i < 50; ++i)
    {
        stack.GetStackSlice(i)->GetBorder();
        stack.GetStackSlice(i)->GetVectors();
    }
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(stack.GetStackSlice(i)->GetBorderComponent().IsDiskStateValid());
    // Unlocking makes up for the eviction held back so far: the lists of 50 entries shrink to 5 at
    // once, without waiting for a further access.
    lock.Unlock();
    EXPECT_EQ(strategy->GetNumListed(0), 5u);
    EXPECT_EQ(strategy->GetNumListed(1), 5u);
    EXPECT_TRUE(stack.GetStackSlice(0)->GetVectorsComponent().IsDiskStateValid());
}

TEST(SliceStackCaching, SourceBoundSlicesAreDroppedChangedOnesWritten)
{
    auto source = boost::make_shared<M2DSliceStack>(e2DSliceStackCachingNoTempFiles);
    for (int i = 0; i < 12; ++i)
        FillSlice(*source->AddSlicePosition(i), i);
    M2DSliceStack lazy(e2DSliceStackCachingMultipleTempFiles);
    lazy.InitFromSourceSlices(source);
    // Dropping this slice would lose what was changed in it, because the source no longer has the
    // same data. It therefore has to be written, while its neighbour, which was only read, may be
    // dropped.
    lazy.GetStackSlice(0)->GetBorderUpdate(); // changed: independent of the source
    lazy.GetStackSlice(1)->GetBorder();
    for (int i = 2; i < 12; ++i)
        lazy.GetStackSlice(i)->GetBorder();
    EXPECT_TRUE(lazy.GetStackSlice(0)->GetBorderComponent().IsDiskStateValid());
    EXPECT_FALSE(lazy.GetStackSlice(1)->GetBorderComponent().IsDiskStateValid());
    EXPECT_FALSE(lazy.GetStackSlice(1)->IsTakenFromSource());
    // Reading the dropped slice takes its data from the source again, which has to be alive and
    // unchanged for that.
    EXPECT_EQ(Content(*lazy.GetStackSlice(1)), Content(*source->GetSlice(1ul)));
}

TEST(SliceStackCaching, SingleFileKeepsExactlyTheLimit)
{
    // The limit and the list are static and shared by every stack with a single file. The inner
    // block destroys the stack before the list is checked for being empty.
    M2DSliceStackCachingStrategySingleTempFile::SetNumCachedSlices(4);
    {
        M2DSliceStack stack(e2DSliceStackCachingSingleTempFile);
        for (int i = 0; i < 10; ++i)
            FillSlice(*stack.AddSlicePosition(i), i);
        for (int i = 0; i < 10; ++i)
            stack.GetStackSlice(i)->GetBorder();
        EXPECT_EQ(M2DSliceStackCachingStrategySingleTempFile::GetNumListed(), 4u);
        // Unlike the file per kind, this strategy trims to the limit and not to half of it, so
        // layers 6 to 9 stay. A slice leaves memory as a whole: only borders were read in the
        // second loop, yet the vectors are gone too.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(stack.GetStackSlice(i)->GetVectorsComponent().IsDataValid(), i >= 6) << i;
    }
    EXPECT_EQ(M2DSliceStackCachingStrategySingleTempFile::GetNumListed(), 0u);
    M2DSliceStackCachingStrategySingleTempFile::SetNumCachedSlices(100);
}

// The single file keeps at least the slice just accessed; a limit of one keeps exactly one.
TEST(SliceStackCaching, SingleFileWithALimitOfOneKeepsOne)
{
    M2DSliceStackCachingStrategySingleTempFile::SetNumCachedSlices(1);
    {
        M2DSliceStack stack(e2DSliceStackCachingSingleTempFile);
        for (int i = 0; i < 3; ++i)
            FillSlice(*stack.AddSlicePosition(i), i);
        // Each read pushes out the slice read before it, so only the last of the three keeps its
        // data.
        for (int i = 0; i < 3; ++i)
            stack.GetStackSlice(i)->GetBorder();
        EXPECT_EQ(M2DSliceStackCachingStrategySingleTempFile::GetNumListed(), 1u);
        EXPECT_TRUE(stack.GetStackSlice(2)->GetVectorsComponent().IsDataValid());
        EXPECT_FALSE(stack.GetStackSlice(1)->GetVectorsComponent().IsDataValid());
    }
    M2DSliceStackCachingStrategySingleTempFile::SetNumCachedSlices(100);
}

// A slice exactly at the top of the moved window stays; one above it is written out.
TEST(SliceStackCaching, ZRangeKeepsTheSliceAtTheTopOfItsWindow)
{
    M2DSliceStack stack(e2DSliceStackCachingZRange);
    // The two upper heights lie one apart, on either side of the window's upper edge once it is
    // centred on 0, so the test notices when the edge is counted as outside.
    for (long z : {0, 60000, 60001})
        FillSlice(*stack.AddSlicePosition(z), z);
    auto border = [&](long z) {
        return &static_cast<M2DSlice const*>(stack.GetSliceAtPosition(z))->GetBorderComponent();
    };
    stack.GetSliceAtPosition(60001)->GetBorder(); // the window [1, 120001]
    stack.GetSliceAtPosition(60000)->GetBorder(); // within it
    stack.GetSliceAtPosition(0)->GetBorder();     // below it: the window [-60000, 60000]
    EXPECT_TRUE(border(60000)->IsDataValid());
    EXPECT_FALSE(border(60001)->IsDataValid());
}

TEST(SliceStackCaching, ZRangeMovesItsWindow)
{
    M2DSliceStack stack(e2DSliceStackCachingZRange);
    auto* strategy = static_cast<M2DSliceStackCachingStrategyZRange*>(stack.GetCachingStrategy());
    for (long z : {0, 10000, 70000})
        FillSlice(*stack.AddSlicePosition(z), z);
    auto border = [&](long z) { return &static_cast<M2DSlice const*>(stack.GetSliceAtPosition(z))->GetBorderComponent(); };
    stack.GetSliceAtPosition(0)->GetBorder();
    stack.GetSliceAtPosition(10000)->GetBorder();
    // The window reaches 60000 to both sides of the height that moved it. Reading 0 sets it to
    // [-60000, 60000], and 10000 lies inside and moves nothing.
    EXPECT_EQ(strategy->GetRange(0).low, -60000);
    EXPECT_TRUE(border(0)->IsDataValid());
    // 70000 lies above the window, which moves to [10000, 130000]. The layer at 0 falls out and is
    // written, while the one at 10000 lies exactly on the lower edge and stays.
    stack.GetSliceAtPosition(70000)->GetBorder();
    EXPECT_EQ(strategy->GetRange(0).low, 10000);
    EXPECT_EQ(strategy->GetRange(0).high, 130000);
    EXPECT_TRUE(border(0)->IsDiskStateValid());
    EXPECT_FALSE(border(0)->IsDataValid());
    EXPECT_TRUE(border(10000)->IsDataValid());
    stack.GetSliceAtPosition(10000)->GetBorder(); // within the window: no eviction
    // An access within the window does not centre it anew; otherwise the low end would now be
    // -50000.
    EXPECT_EQ(strategy->GetRange(0).low, 10000);
}

class SliceStackCachingLarge : public ::testing::TestWithParam<e2DSliceStackCachingType>
{
};

TEST_P(SliceStackCachingLarge, RandomReadsEqualAnUncachedCopy)
{
    constexpr int kLayers = 3000;
    // Taken before either stack exists, since the later counts are unsigned differences from this
    // one.
    std::size_t const before = OpenDescriptors();
    std::size_t most = 0;
    M2DSliceStack reference(e2DSliceStackCachingNoTempFiles);
    M2DSliceStack cached(GetParam());
    // Small files, so that the stack spreads over many more files than may be open at once.
    if (auto* m = dynamic_cast<M2DSliceStackCachingStrategyMultipleTempFiles*>(cached.GetCachingStrategy()))
        m->SetMaxFileSize(20000);
    if (auto* r = dynamic_cast<M2DSliceStackCachingStrategyZRange*>(cached.GetCachingStrategy()))
        r->SetMaxFileSize(20000);
    M2DSliceStackCachingStrategySingleTempFile::SetMaxFileSize(20000);
    for (int i = 0; i < kLayers; ++i)
    {
        // Every layer gets its own seed, so a read that returns the data of another layer shows up
        // as different content.
        FillSlice(*reference.AddSlicePosition(i * 1000), i * 3);
        FillSlice(*cached.AddSlicePosition(i * 1000), i * 3);
        // Sampled after every step, because the limit applies to the highest number ever open and
        // not to the number left at the end.
        most = std::max(most, OpenDescriptors() - before);
    }
    // The fixed seed gives the same sequence of layers in each run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> pick(0, kLayers - 1);
    // Reading in random order defeats the caches: the window of the height strategy, 120000 high,
    // covers at most 121 layers at a spacing of 1000, out of 3000. Nearly every read therefore has
    // to go to a file.
    for (int n = 0; n < 4 * kLayers; ++n)
    {
        int const i = pick(random);
        ASSERT_EQ(Content(*cached.GetSlice(static_cast<unsigned long>(i))), Content(*reference.GetSlice(static_cast<unsigned long>(i))))
            << "layer " << i;
        most = std::max(most, OpenDescriptors() - before);
    }
    std::size_t onDisk = 0;
    for (int i = 0; i < kLayers; ++i)
        onDisk += cached.GetStackSlice(i)->GetBorderComponent().IsDataValid() ? 0 : 1;
    if (GetParam() != e2DSliceStackCachingNoTempFiles)
        EXPECT_GT(onDisk, std::size_t(kLayers / 2)); // the reads really went through the files
    std::printf("strategy %d: %zu layers on disk, at most %zu more descriptors open\n", static_cast<int>(GetParam()),
                onDisk, most);
    EXPECT_LE(most, 20u);
    EXPECT_LE(M2DSliceTempFile::GetNumOpenFiles(), 20u);
    M2DSliceStackCachingStrategySingleTempFile::SetMaxFileSize(200000000);
}

// The parameterised tests run only for the types listed here, so a new strategy has to be added to
// this list and to the one for the blank layers.
INSTANTIATE_TEST_SUITE_P(AllStrategies, SliceStackCachingLarge,
                         ::testing::Values(e2DSliceStackCachingNoTempFiles, e2DSliceStackCachingMultipleTempFiles,
                                           e2DSliceStackCachingSingleTempFile, e2DSliceStackCachingZRange));

TEST(SliceStackCaching, SlicesOutlivingTheirStackStayUsable)
{
    for (auto type : {e2DSliceStackCachingMultipleTempFiles, e2DSliceStackCachingSingleTempFile,
                      e2DSliceStackCachingZRange})
    {
        boost::shared_ptr<M2DSlice const> kept;
        {
            M2DSliceStack stack(type);
            FillSlice(*stack.AddSlicePosition(0), 5);
            // Going through the source interface yields a shared pointer, which keeps the slice
            // alive when the stack is destroyed at the end of the block.
            kept = static_cast<ISource2DSlices const&>(stack).GetSlice(0ul);
        }
        // The stack has to detach its slices when it goes. With the old parent still set, the
        // changes below would reach for a stack and a strategy that no longer exist.
        EXPECT_EQ(kept->GetParent(), nullptr);
        auto* slice = const_cast<M2DSlice*>(kept.get());
        EXPECT_TRUE(slice->IsEmpty()); // the stack cleared it when it went
        FillSlice(*slice, 6);          // changes reach no stack
        EXPECT_EQ(slice->GetBorder().GetNumContours(), 1u);
        kept.reset(); // leaves every recency list
        EXPECT_EQ(M2DSliceStackCachingStrategySingleTempFile::GetNumListed(), 0u);
    }
}

// Blank layers added from outside are kept as heights: each check reads the stack the way callers do and
// then asks how many slices were made.
class SliceStackBlankLayers : public ::testing::TestWithParam<e2DSliceStackCachingType>
{
};

TEST_P(SliceStackBlankLayers, AreKeptAsHeightsUntilTheirSliceIsAskedFor)
{
    M2DSliceStack stack(GetParam());
    M2DSlice filled(40);
    FillSlice(filled, 7);
    std::vector<std::int64_t> const content = Content(filled);
    // The heights are added out of order on purpose: kept heights have to be sorted among
    // themselves and with the made slice at 40.
    for (std::int64_t z : {30, 10, 20})
    {
        M2DSlice blank(z);
        stack.AddSlice(blank, true);
    }
    stack.AddSlice(filled, false);
    ASSERT_EQ(stack.GetNumSlices(), 4u);
    EXPECT_EQ(stack._GetNumMadeSlices(), 1u);

    // Reads that hand out no slice of the stack make none.
    for (unsigned long i = 0; i < 4; ++i)
        EXPECT_EQ(stack.GetSliceZPosition(i), 10 * static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(stack.GetZMin(), 10);
    EXPECT_EQ(stack.GetZMax(), 40);
    EXPECT_TRUE(stack.GetIsClosed());
    // Blank layers add nothing to the area, so it equals that of the one filled slice and can be
    // found without making any other.
    EXPECT_EQ(stack.GetXYArea(), filled.GetXYArea());
    M2DSlice copy;
    // The copying overload gives the caller an empty slice at the right height without making the
    // slice of the stack.
    stack.GetSlice(copy, 1);
    EXPECT_EQ(copy.GetZArea().z, 20);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(stack.GetSliceAtPosition(25), nullptr);
    EXPECT_EQ(stack._GetNumMadeSlices(), 1u);

    // Asked for, a blank layer's slice is made once, as a fresh one of the stack.
    M2DSliceStackSlice* made = stack.GetStackSlice(0);
    EXPECT_EQ(stack.GetStackSlice(0), made);
    EXPECT_EQ(stack.GetSliceAtPosition(10), made);
    EXPECT_EQ(made->GetParent(), &stack);
    EXPECT_TRUE(made->IsEmpty());
    EXPECT_EQ(made->GetZArea().zBottom, 10);
    EXPECT_EQ(made->GetZArea().zTop, 10);
    EXPECT_EQ(made->GetZArea().Thickness, 0);
    EXPECT_EQ(stack._GetNumMadeSlices(), 2u);
    EXPECT_EQ(Content(*stack.GetSlice(3)), content);

    // Data added at a blank height, and a blank slice added over data, behave as on made slices.
    stack.AddSlice(filled, false);
    M2DSlice over(30);
    FillSlice(over, 3);
    stack.AddSlice(over, false);
    // The blank slice goes over the data at 40, and the layer is empty afterwards. Its slice
    // remains a made one all the same, which counts further down.
    M2DSlice blank40(40);
    stack.AddSlice(blank40, true);
    EXPECT_EQ(Content(*stack.GetSliceAtPosition(30)), Content(over));
    EXPECT_TRUE(stack.GetSliceAtPosition(40)->IsEmpty());

    // Copies keep blank layers blank; the ends' empty layers go, made or not.
    M2DSliceStack copied(stack);
    // Listing the heights makes slices, but only in the copy. The original keeps its blank layer
    // at 20, which the next count depends on.
    EXPECT_EQ(Zs(copied), (std::vector<std::int64_t>{10, 20, 30, 40}));
    M2DSliceStack trimmed(GetParam());
    trimmed.AddSliceStack(stack, false);
    EXPECT_EQ(trimmed._GetNumMadeSlices(), 3u); // 10, 30 and 40 were made in the source
    // At the front the made but empty slice at 10 and the mere height 20 go, and at the end the
    // made but empty slice at 40. Only the filled layer at 30 remains.
    trimmed.RemoveEmptyLayersAtFrontAndEnd();
    EXPECT_EQ(trimmed.GetNumSlices(), 1u);
    EXPECT_EQ(trimmed.GetSliceZPosition(0), 30);
    EXPECT_EQ(Content(*trimmed.GetSlice(0)), Content(over));

    M2DSliceStack other(GetParam());
    other.SwapWith(stack);
    EXPECT_EQ(stack.GetNumSlices(), 0u);
    // Layer 1 is still a mere height, so its slice is made only now and has to take the new stack
    // as parent. Layer 0 was made before the swap and has to have its parent changed.
    EXPECT_EQ(other.GetStackSlice(1)->GetParent(), &other);
    EXPECT_EQ(other.GetStackSlice(0)->GetParent(), &other);
    other.Clear();
    EXPECT_EQ(other.GetNumSlices(), 0u);
    EXPECT_EQ(other._GetNumMadeSlices(), 0u);
}

TEST_P(SliceStackBlankLayers, OnlyTrulyBlankOutsideSlicesAreKeptAsHeights)
{
    struct Row
    {
        char const* what;
        void (*prepare)(M2DSlice&);
        std::size_t contours;
    };
    // A contour or block without points makes a slice empty, but not blank: it must arrive as it was.
    Row const rows[] = {
        {"no contour", [](M2DSlice&) {}, 0},
        {"a border contour of no points",
         [](M2DSlice& s) { s.GetBorderUpdate()->AppendContour(s.GetBorderUpdate()->CreateNewContour()); }, 1},
        {"an area contour of no points",
         [](M2DSlice& s) { s.GetAreasUpdate()->AppendContour(s.GetAreasUpdate()->CreateNewContour()); }, 0},
        {"a vector block of no vectors", [](M2DSlice& s) { s.GetVectorsUpdate()->AddNewBlock(); }, 0},
        {"a point block of no points", [](M2DSlice& s) { s.GetPointsUpdate()->AddNewBlock(); }, 0},
    };
    for (Row const& row : rows)
    {
        M2DSliceStack stack(GetParam());
        M2DSlice slice(5);
        row.prepare(slice);
        // All rows count as empty, so IsEmpty alone can't decide whether a slice may be reduced to
        // its height.
        ASSERT_TRUE(slice.IsEmpty()) << row.what;
        stack.AddSlice(slice, false);
        // The blank row is recognised by its text, so the name in the table and the one here have
        // to be changed together.
        bool const blank = std::string(row.what) == "no contour";
        EXPECT_EQ(stack._GetNumMadeSlices(), blank ? 0u : 1u) << row.what;
        // This makes the slice if the layer was kept as a height, so it has to come after the
        // count above.
        M2DSlice const* kept = stack.GetSlice(0);
        EXPECT_EQ(kept->GetBorder().GetNumContours(), row.contours) << row.what;
        EXPECT_EQ(kept->GetVectors().GetNumBlocks(), slice.GetVectors().GetNumBlocks()) << row.what;
        EXPECT_EQ(kept->GetPoints().GetNumBlocks(), slice.GetPoints().GetNumBlocks()) << row.what;
        EXPECT_EQ(kept->GetAreas().GetNumContours(), slice.GetAreas().GetNumContours()) << row.what;
        // The same through the overload that takes a constant slice.
        M2DSliceStack byConstant(GetParam());
        byConstant.AddSlice(static_cast<M2DSlice const&>(slice));
        EXPECT_EQ(byConstant._GetNumMadeSlices(), blank ? 0u : 1u) << row.what << ", constant";
        EXPECT_EQ(byConstant.GetSlice(0)->GetBorder().GetNumContours(), row.contours)
            << row.what << ", constant";
    }

    // A blank slice of another stack takes the made road.
    M2DSliceStack source(GetParam());
    source.AddSlicePosition(8);
    M2DSliceStack stack(GetParam());
    // The slice is blank but belongs to another stack, so it is not reduced to its height and a
    // made slice is stored.
    stack.AddSlice(*source.GetSlice(0), false);
    EXPECT_EQ(stack._GetNumMadeSlices(), 1u);
}

// A run of blank heights taken at once leaves the stack exactly as adding each blank slice would, and only
// a rising run above the top is taken; the caller adds any other one slice by slice.
TEST_P(SliceStackBlankLayers, RunsOfBlankHeightsAboveTheTopGoInAtOnce)
{
    struct Row
    {
        char const* what;
        std::vector<std::int64_t> before; // heights of filled layers already in the stack
        std::int64_t z, step;
        std::uint64_t count;
        bool taken;
    };
    std::int64_t const top = std::numeric_limits<std::int64_t>::max();
    // A run of no heights is accepted wherever it starts, and a single height needs no step. A run
    // that starts at the top is refused, as that layer exists already. The run near the largest
    // height reaches it with its third value, top - 10 + 2 * 5, and the fourth would overflow, so
    // the whole run is refused.
    Row const rows[] = {
        {"empty stack", {}, 10, 5, 4, true},
        {"above the top", {3, 7}, 10, 5, 4, true},
        {"one height, no step", {3}, 10, 0, 1, true},
        {"nothing", {3}, 1, 1, 0, true},
        {"starting at the top", {10}, 10, 5, 3, false},
        {"below the top", {30}, 10, 5, 3, false},
        {"not rising", {}, 10, 0, 2, false},
        {"falling", {}, 10, -1, 2, false},
        {"running past the largest height", {}, top - 10, 5, 4, false},
        {"a long run from below zero", {-2000}, -1000, 7, 5000, true},
    };
    for (Row const& row : rows)
    {
        M2DSliceStack stack(GetParam());
        for (std::int64_t z : row.before)
        {
            M2DSlice filled(z);
            FillSlice(filled, z);
            stack.AddSlice(filled, false);
        }
        std::size_t const made = stack._GetNumMadeSlices();
        ASSERT_EQ(stack.AddBlankSlices(row.z, row.step, row.count), row.taken) << row.what;
        if (!row.taken)
        {
            // A refused run must leave nothing behind, not even the heights that would have
            // fitted, because the caller then adds the slices one by one.
            EXPECT_EQ(Zs(stack), row.before) << row.what;
            continue;
        }
        M2DSliceStack oneByOne(GetParam());
        for (std::int64_t z : row.before)
        {
            M2DSlice filled(z);
            FillSlice(filled, z);
            oneByOne.AddSlice(filled, false);
        }
        for (std::uint64_t k = 0; k < row.count; ++k)
        {
            M2DSlice blank(row.z + row.step * static_cast<std::int64_t>(k));
            oneByOne.AddSlice(blank);
        }
        // Taking a run makes no slice. This is checked before the heights and contents are
        // compared, since those comparisons make the slice of every blank layer.
        EXPECT_EQ(stack._GetNumMadeSlices(), made) << row.what;
        EXPECT_EQ(stack.GetXYArea(), oneByOne.GetXYArea()) << row.what;
        EXPECT_EQ(Zs(stack), Zs(oneByOne)) << row.what;
        for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
            EXPECT_EQ(Content(*stack.GetSlice(i)), Content(*oneByOne.GetSlice(i))) << row.what << " layer " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(AllStrategies, SliceStackBlankLayers,
                         ::testing::Values(e2DSliceStackCachingNoTempFiles,
                                           e2DSliceStackCachingMultipleTempFiles,
                                           e2DSliceStackCachingSingleTempFile, e2DSliceStackCachingZRange));

// Readers on several threads that ask for the same blank layers share one made slice per layer.
TEST(SliceStackBlankLayersThreads, ConstReadersMakeEachSliceOnce)
{
    M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
    constexpr unsigned long kLayers = 200;
    for (unsigned long i = 0; i < kLayers; ++i)
    {
        M2DSlice blank(static_cast<std::int64_t>(i) * 10);
        stack.AddSlice(blank, true);
    }
    M2DSliceStack const& reader = stack;
    // The outer vector gets its full size before the threads start. Each thread appends to its own
    // element through a reference, and growing the outer vector would leave those references
    // dangling.
    std::vector<std::vector<M2DSlice const*>> seen(4);
    std::vector<std::thread> threads;
    for (auto& out : seen)
        threads.emplace_back([&reader, &out] {
            for (unsigned long i = 0; i < kLayers; ++i)
                out.push_back(reader.GetSlice(i));
        });
    // All threads have to be joined before their lists are read; the joins also make their writes
    // visible here.
    for (auto& t : threads)
        t.join();
    // The lists hold addresses, so equality means that every thread got the same slice for a
    // layer. The count below also rules out slices that were made twice.
    for (auto const& out : seen)
        EXPECT_EQ(out, seen[0]);
    EXPECT_EQ(stack._GetNumMadeSlices(), kLayers);
}
