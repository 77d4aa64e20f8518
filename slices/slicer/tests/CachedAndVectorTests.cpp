// The caching and the vector sliceables.
#include "SlicerTestSupport.h"

#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/SliceableCached.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>

using SlicerTest::RecordingSliceable;

namespace
{
// Counts the cuts the recording sliceable was asked for. rfind with position 0 can match only at
// the start of the entry, so other logged calls such as "begin:0" do not count.
int Slices(RecordingSliceable const& s)
{
    int n = 0;
    for (auto const& c : s.calls)
        n += c.rfind("slice:", 0) == 0;
    return n;
}

// Sends one cut request through the single target field and leaves the targets list empty;
// FillsOnlyTheFirstTarget covers the list.
bool Request(ISliceable const& s, std::int64_t z, std::int64_t thickness, M2DSlice& out)
{
    ISliceable::ContextSlice c;
    c.target = &out;
    M2DSliceZAreaTypeInfo info;
    info.Thickness = thickness;
    c.zArea.SetTypeInfo(info);
    c.zArea.SetZ(z);
    return s.SliceContext(c);
}
} // namespace

// Only z decides a cache hit: the second request differs in thickness alone, and the inner's log
// still shows one cut. The contour in b therefore came from the cached slice.
TEST(SliceableCached, RepeatedZIsServedFromTheCacheWhateverTheThickness)
{
    RecordingSliceable inner;
    SliceableCached cached(&inner, SliceableCached::CacheOptions());
    M2DSlice a, b;
    EXPECT_TRUE(Request(cached, 500, 100, a));
    EXPECT_TRUE(Request(cached, 500, 300, b));
    EXPECT_EQ(Slices(inner), 1);
    EXPECT_EQ(inner.calls.back(), "slice:500"); // the inner is asked for the request's z
    EXPECT_EQ(b.GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(b.GetZArea().z, 500); // taken over: b's own was undefined
}

struct WindowRow
{
    // Full width of the window; a slice stays while it is at most half of this away from the
    // latest request.
    std::int64_t window;
    std::vector<std::int64_t> requests;
    std::vector<std::int64_t> kept; // z of the cached slices after the last request
};

class SliceableCachedWindow : public ::testing::TestWithParam<WindowRow>
{
};

// Traced for the first row: half of 2000 is 1000, so the request at 2000 keeps 1000, which lies
// exactly on the limit, and drops 0 and 500. The slices are compared in cache order, which is
// ascending z and not the order of the requests, as the downward row shows.
TEST_P(SliceableCachedWindow, KeepsOnlyHalfAWindowAroundTheLatestRequest)
{
    RecordingSliceable inner;
    SliceableCached::CacheOptions options;
    options.zWindow = GetParam().window;
    SliceableCached cached(&inner, options);
    M2DSlice out;
    for (std::int64_t z : GetParam().requests)
        Request(cached, z, 100, out);
    std::vector<std::int64_t> kept;
    for (unsigned long i = 0; i < cached.GetCache()->GetNumSlices(); ++i)
        kept.push_back(cached.GetCache()->GetSlice(i)->GetZArea().z);
    EXPECT_EQ(kept, GetParam().kept);
}

// Windows 1 and 0 leave just the latest slice, as the requests are 500 apart. The last row guards
// the arithmetic at the far end of the range: the lowest z is -2^61, its distance to 900 is 2^61 +
// 900, and half the window is about 2^62, so all three slices stay.
INSTANTIATE_TEST_SUITE_P(
    Rows, SliceableCachedWindow,
    ::testing::Values(WindowRow{2000, {0, 500, 1000, 1500, 2000}, {1000, 1500, 2000}},
                      // downwards: the slice half a window above stays, the one beyond goes
                      WindowRow{2000, {2500, 2000, 1000}, {1000, 2000}}, WindowRow{1, {0, 500, 1000}, {1000}},
                      WindowRow{0, {0, 500}, {500}},
                      WindowRow{std::numeric_limits<std::int64_t>::max(),
                                {std::numeric_limits<std::int64_t>::min() / 4, 0, 900},
                                {std::numeric_limits<std::int64_t>::min() / 4, 0, 900}}));

// The inner's extremes are taken once, when the cached sliceable is made, and handed out unchanged; made
// from a shared pointer it keeps the inner alive.
TEST(SliceableCached, TakesTheExtremesOnceAndKeepsASharedInnerAlive)
{
    auto inner = std::make_shared<RecordingSliceable>();
    // Six different values, so that two bounds swapped on the way would show.
    std::int64_t const given[6] = {-7, 11, -13, 17, -19, 23};
    std::copy_n(given, 6, inner->extremes);
    std::weak_ptr<RecordingSliceable> watch = inner;
    SliceableCached cached{std::shared_ptr<ISliceable const>(inner), SliceableCached::CacheOptions()};
    // A cached sliceable that asked the inner again would now report 999 as its x minimum.
    inner->extremes[0] = 999;
    // Gives up the test's own reference; from here only the cached sliceable can hold the inner.
    // The assertion that follows must be fatal, since the last line dereferences the locked
    // pointer.
    inner.reset();
    ASSERT_FALSE(watch.expired());
    std::int64_t e[6];
    cached.GetExtremes(e[0], e[1], e[2], e[3], e[4], e[5]);
    EXPECT_EQ((std::vector<std::int64_t>(e, e + 6)), (std::vector<std::int64_t>{-7, 11, -13, 17, -19, 23}));
    M2DSlice out;
    EXPECT_TRUE(Request(cached, 500, 100, out));
    EXPECT_EQ(Slices(*watch.lock()), 1);
}

TEST(SliceableCached, PreparedCacheAnswersWithoutSlicingAndForwardsTheChecks)
{
    RecordingSliceable inner;
    SliceableCached cached(&inner, SliceableCached::CacheOptions());
    std::vector<M2DSliceZArea> areas;
    M2DSliceZAreaTypeInfo info;
    info.Thickness = 100;
    Create2DSliceZAreaList(areas, 0, 1000, info);
    cached.PrepareEntireCache(areas);
    // Preparing cuts each listed area at once. The later counts are measured against this number,
    // so a hit leaves it unchanged and a miss adds one.
    int const prepared = Slices(inner);
    EXPECT_EQ(prepared, static_cast<int>(areas.size()));
    M2DSlice out;
    Request(cached, 300, 100, out);
    EXPECT_EQ(Slices(inner), prepared);
    Request(cached, 350, 100, out); // not in the list: sliced on demand
    EXPECT_EQ(Slices(inner), prepared + 1);

    // Preparing with an empty list empties the cache, including the slice at 350 that was added on
    // demand.
    cached.PrepareEntireCache({});
    EXPECT_EQ(cached.GetCache()->GetNumSlices(), 0u);

    // The cached sliceable has no verdict of its own here: the inner's refusal must come through.
    inner.passCheck = false;
    ISliceable::ContextPreSliceCheck check;
    EXPECT_FALSE(cached.PreSliceCheck(check));
    ISliceable::ContextSliceStack stack;
    cached.CreateSliceStackBegin(stack);
    cached.CreateSliceStackEnd(stack);
    EXPECT_EQ(inner.calls.back(), "begin:0"); // end is not forwarded
}

// A window of 100 would normally drop slices more than 50 away from the request at 300. After
// preparing, the request must leave the number of cached slices equal to the number of areas.
TEST(SliceableCached, APreparedCacheEvictsNothingWhateverTheWindowWas)
{
    RecordingSliceable inner;
    SliceableCached::CacheOptions options;
    options.zWindow = 100;
    SliceableCached cached(&inner, options);
    std::vector<M2DSliceZArea> areas;
    M2DSliceZAreaTypeInfo info;
    info.Thickness = 100;
    Create2DSliceZAreaList(areas, 0, 1000, info);
    cached.PrepareEntireCache(areas);
    M2DSlice out;
    Request(cached, 300, 100, out);
    EXPECT_EQ(cached.GetCache()->GetNumSlices(), areas.size());
}

TEST(SliceableCached, FillsOnlyTheFirstTarget)
{
    RecordingSliceable inner;
    SliceableCached cached(&inner, SliceableCached::CacheOptions());
    M2DSlice a, b;
    ISliceable::ContextSlice c;
    // The single target stays unset, so the first entry of the list is the one that receives the
    // contour.
    c.targets = {&a, &b};
    c.zArea.SetZ(10);
    cached.SliceContext(c);
    EXPECT_EQ(a.GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(b.GetBorder().GetNumContours(), 0u);
}

TEST(SliceableVector, MembersSideBySideTypedAsBorders)
{
    SliceableVector empty;
    std::int64_t e[6];
    empty.GetExtremes(e[0], e[1], e[2], e[3], e[4], e[5]);
    // Without members the bounds stay inverted, minimum at the largest value and maximum at the
    // smallest, so callers must expect an inverted box. Cutting still reports success and leaves
    // the target empty.
    EXPECT_EQ(e[0], std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(e[1], std::numeric_limits<std::int64_t>::min());
    M2DSlice untouched;
    EXPECT_TRUE(Request(empty, 0, 100, untouched));
    EXPECT_TRUE(untouched.IsEmpty());

    auto first = std::make_shared<RecordingSliceable>();
    auto second = std::make_shared<RecordingSliceable>();
    second->extremes[0] = -500;
    second->extremes[5] = 4000;
    std::shared_ptr<ISliceable> a = first, b = second;
    SliceableVector both;
    both.AddSliceable(a);
    both.AddSliceable(b);
    // The same member added twice counts twice: it is cut two times and gives two of the three
    // contours below.
    both.AddSliceable(a);
    both.GetExtremes(e[0], e[1], e[2], e[3], e[4], e[5]);
    EXPECT_EQ(e[0], -500);
    EXPECT_EQ(e[5], 4000);
    // Each bound over every member: the x and y maxima and the z minimum come from other members.
    second->extremes[1] = 800;
    // Changed after the members were added, and the next GetExtremes must see it: the vector reads
    // its members at each call, unlike the cached sliceable. The x maximum stays 1000, from the
    // first member, because 800 is smaller.
    second->extremes[3] = 3000;
    second->extremes[4] = -200;
    both.GetExtremes(e[0], e[1], e[2], e[3], e[4], e[5]);
    EXPECT_EQ(std::vector<std::int64_t>(e, e + 6),
              (std::vector<std::int64_t>{-500, 1000, 0, 3000, -200, 4000}));
    M2DSlice out;
    // A default type other than border, so the loop at the end shows that the vector sets the
    // border type itself and does not take over the target's default.
    out.GetBorderUpdate()->SetDefaultTypeInfo(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching));
    EXPECT_TRUE(Request(both, 0, 100, out));
    ASSERT_EQ(out.GetBorder().GetNumContours(), 3u);
    EXPECT_EQ(Slices(*first), 2);
    EXPECT_EQ(second->calls.back(), "slice:0"); // each member is cut at the request's z
    for (M2DSliceContour const* c = out.GetBorder().GetFirstContour(); c; c = c->GetNextContour())
        EXPECT_EQ(c->GetTypeInfo(), M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder));
}
