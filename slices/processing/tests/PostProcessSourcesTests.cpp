// Auxiliary slice sources: one core's contours, groups of layers, alignment onto another source's
// layers, the in-memory list and the alignment tests.

#include "SliceProcessingTestSupport.h"

#include "slices/processing/M2DSliceStackPostProcessSources.h"

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

using namespace slicetest;

namespace
{
// A list source of squares at the given heights; square i spans [i*shift, i*shift + 1000].
boost::shared_ptr<Source2DSlicesVectorOfSlices> Squares(std::vector<std::int64_t> const& zs, std::int64_t shift = 0)
{
    // Slices keep the order and heights of zs, with no sorting or removal of duplicates, so {0, 0}
    // with shift 5000 gives two slices at z 0, spanning x 0 to 1000 and x 5000 to 6000.
    auto src = boost::make_shared<Source2DSlicesVectorOfSlices>();
    for (std::size_t i = 0; i < zs.size(); ++i)
    {
        auto s = boost::make_shared<M2DSlice>(zs[i]);
        std::int64_t const o = std::int64_t(i) * shift;
        AddContour(*s->GetBorderUpdate(), RectCW(o, 0, o + 1000, 1000));
        src->GetVector().push_back(s);
    }
    return src;
}

TEST(QueryCoreFromAreas, KeepsOnlyTheCoreInOrder)
{
    auto src = boost::make_shared<Source2DSlicesVectorOfSlices>();
    auto s = boost::make_shared<M2DSlice>(std::int64_t(0));
    {
        // The block ends the border access before the slice is stored and queried.
        auto b = s->GetBorderUpdate();
        std::int64_t const cores[] = {1, 2, -1, 2};
        for (int i = 0; i < 4; ++i)
        {
            // The width grows with i, so a contour can be recognised in the output: square 1 spans
            // 2000 to 3001 and square 3 spans 6000 to 7003.
            M2DSliceContour* c = AddContour(*b, RectCW(i * 2000, 0, i * 2000 + 1000 + i, 1000));
            // Square 2 gets no core index at all, so the query must also leave out contours that
            // carry no core.
            if (cores[i] >= 0)
                c->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexCore3D, cores[i]);
        }
    }
    src->GetVector().push_back(s);

    M2DSliceSourceQueryCoreFromAreas q(src, 2);
    auto const out = q.GetSlice(0);
    std::vector<Poly> got;
    for (M2DSliceContour const* c = out->GetBorder().GetFirstContour(); c; c = c->GetNextContour())
        got.push_back(Points(*c));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], RectCW(2000, 0, 3001, 1000));
    EXPECT_EQ(got[1], RectCW(6000, 0, 7003, 1000));
    EXPECT_EQ(out->GetZArea().z, 0);
    EXPECT_EQ(q.GetNumSlices(), 1u);
}

TEST(QueryCoreFromAreas, FillingClearsTheSliceAndTakesTheSourcesHeight)
{
    auto src = Squares({0, 300});
    for (auto const& slice : src->GetVector())
    {
        auto b = slice->GetBorderUpdate();
        b->GetFirstContour()->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexCore3D, 2);
    }
    M2DSliceSourceQueryCoreFromAreas q(src, 2);
    EXPECT_EQ(q.GetSliceZPosition(1), 300);
    // Both the height 7 and the square at negative x are leftovers that the fill has to replace.
    M2DSlice s(std::int64_t(7));
    AddContour(*s.GetBorderUpdate(), RectCW(-5000, 0, -4000, 1000));
    q.GetSlice(s, 1);
    EXPECT_EQ(s.GetZArea().z, 300);
    // One square is 1000 x 1000 = 1e6; a leftover square would double the area.
    EXPECT_NEAR(MaterialArea(s.GetBorder()), 1e6, 1.0);
}

struct GroupRow
{
    std::vector<std::int64_t> zs;
    std::uint64_t n;
    // Expected group start for each entry of zs, so both lists need the same length. It is a slice
    // index, and -1 means the group begins one layer below the first slice.
    std::vector<std::int64_t> starts;
};

class GroupStarts : public ::testing::TestWithParam<GroupRow>
{
};

// Groups are counted from z = 0, not from the first slice. For heights 100 to 400 and n = 3 the
// layers are 1 to 4: layers 1 and 2 belong to the group of layer 0, which would be slice -1, and
// layer 3 opens the next group at slice 2.
TEST_P(GroupStarts, FollowMultiplesOfN)
{
    auto src = Squares(GetParam().zs);
    M2DSliceSourceGroupedSlices g(src, GetParam().n);
    for (unsigned long i = 0; i < GetParam().zs.size(); ++i)
        EXPECT_EQ(g.GetGroupStart(i), GetParam().starts[i]) << "slice " << i;
}

// The negative rows tell floor from truncation: rounding towards zero would put layers -2 and -1
// into the group of layer 0 and give start 2 instead of -1.
INSTANTIATE_TEST_SUITE_P(
    Rows, GroupStarts,
    ::testing::Values(GroupRow{{0, 100, 200, 300, 400, 500}, 3, {0, 0, 0, 3, 3, 3}},
                      GroupRow{{100, 200, 300, 400}, 3, {-1, -1, 2, 2}},
                      // Below z = 0 the group starts at the floor multiple: layers -2 and -1 form one group
                      // with layer -3, layer 0 starts the next.
                      GroupRow{{-200, -100, 0, 100}, 3, {-1, -1, 2, 2}},
                      GroupRow{{-300, -200, -100, 0}, 3, {0, 0, 0, 3}},
                      // One slice: thickness 0, groups of one.
                      GroupRow{{500}, 4, {0}}));

TEST(GroupedSlices, AreaSharedByTheGroup)
{
    // Squares shifted by 100 per layer: the common area of three is 800 wide.
    auto src = Squares({0, 100, 200, 300, 400, 500}, 100);
    M2DSliceSourceGroupedSlices g(src, 3);
    // The same slice is filled again and again, so each call must also drop what the previous one
    // left.
    M2DSlice s;
    g.GetSlice(s, 1);
    // The filled slice has the height of the layer asked for, not that of the group's first layer,
    // which is 0.
    EXPECT_EQ(s.GetZArea().z, 100);
    EXPECT_NEAR(MaterialArea(s.GetBorder()), 800.0 * 1000.0, 1.0);
    // Slice 4 belongs to slices 3 to 5, whose squares share x 500 to 1300.
    g.GetSlice(s, 4);
    EXPECT_NEAR(MaterialArea(s.GetBorder()), 800.0 * 1000.0, 1.0);

    // Starting at z 100 the first group holds an absent member: its area is empty.
    auto late = Squares({100, 200, 300, 400, 500, 600});
    M2DSliceSourceGroupedSlices h(late, 3);
    h.GetSlice(s, 0);
    EXPECT_EQ(s.GetBorder().GetFirstContour(), nullptr);
    // Slice 2 lies at z 300, layer 3, and opens a complete group of slices 2 to 4. They are not
    // shifted, so the full square remains.
    h.GetSlice(s, 2);
    EXPECT_NEAR(MaterialArea(s.GetBorder()), 1e6, 1.0);
}

TEST(GroupedSlices, SharedFormCachesTheGroup)
{
    auto src = Squares({0, 100, 200, 300, 400, 500});
    // The source is passed as a bare pointer; src is declared first and therefore outlives g.
    M2DSliceSourceGroupedSlices g(src.get(), 3);
    auto const a = g.GetSlice(0);
    // All layers of a group get one object, so its height cannot follow the layer asked for as it
    // does in the filling form.
    EXPECT_EQ(g.GetSlice(1), a);
    EXPECT_EQ(g.GetSlice(2), a);
    auto const b = g.GetSlice(3);
    EXPECT_NE(b, a);
    EXPECT_EQ(b->GetZArea().z, 300);
    // The thickness stays that of a single layer, not the 300 of a group.
    EXPECT_EQ(g.GetSliceThickness(), 100);
}

TEST(GroupedSlices, ZeroThicknessGivesSingleLayers)
{
    // Two slices at one z: thickness 0, each its own group.
    auto src = Squares({0, 0}, 500);
    M2DSliceSourceGroupedSlices g(src, 2);
    EXPECT_EQ(g.GetGroupStart(0), 0);
    EXPECT_EQ(g.GetGroupStart(1), 1);
    M2DSlice s;
    g.GetSlice(s, 1);
    // The squares overlap by only 500, so a group of both would have half this area.
    EXPECT_NEAR(MaterialArea(s.GetBorder()), 1e6, 1.0);
}

TEST(GroupedSlices, FillingClearsTheSlice)
{
    auto src = Squares({0, 100});
    M2DSliceSourceGroupedSlices g(src, 1);
    M2DSlice s(std::int64_t(7));
    AddContour(*s.GetBorderUpdate(), RectCW(-5000, 0, -4000, 1000));
    g.GetSlice(s, 1);
    EXPECT_EQ(s.GetZArea().z, 100);
    EXPECT_NEAR(MaterialArea(s.GetBorder()), 1e6, 1.0);
}

TEST(AlignedWithOther, MissingHeightsAreEmpty)
{
    auto data = Squares({0, 200});
    auto reference = Squares({0, 100, 200});
    M2DSliceSourceAlignedWithOther a(data, reference.get());
    // Count and thickness come from the reference; data alone has two slices 200 apart.
    ASSERT_EQ(a.GetNumSlices(), 3u);
    EXPECT_EQ(a.GetSliceThickness(), 100);
    EXPECT_EQ(a.GetSlice(0), data->GetVector()[0]);
    // Slices are matched by height, not by index: reference slice 2 is data slice 1, handed out as
    // the same object and not as a copy.
    EXPECT_EQ(a.GetSlice(2), data->GetVector()[1]);
    auto const gap = a.GetSlice(1);
    EXPECT_TRUE(gap->IsEmpty());
    EXPECT_EQ(gap->GetZArea().z, 100);
    M2DSlice s;
    a.GetSlice(s, 2);
    EXPECT_EQ(s.GetZArea().z, 200);
    EXPECT_NEAR(MaterialArea(s.GetBorder()), 1e6, 1.0);
    // Filling a missing height must remove the square left by the call before and still set the
    // reference's height.
    a.GetSlice(s, 1);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.GetZArea().z, 100);
}

TEST(AlignedWithOther, LastSliceAtOneHeightCounts)
{
    auto data = Squares({0, 0}, 5000);
    auto reference = Squares({0});
    M2DSliceSourceAlignedWithOther a(data.get(), reference.get());
    // With two data slices at z 0 the later one in the list is taken.
    EXPECT_EQ(a.GetSlice(0), data->GetVector()[1]);
}

TEST(Alignment, CountFirstHeightThickness)
{
    auto a = Squares({0, 100, 200});
    auto b = Squares({100, 200, 300});
    auto c = Squares({0, 100});
    auto d = Squares({0, 50, 100});
    // Being aligned takes equal count, thickness and first height; for being alignable the first
    // height may differ. Against a, b differs only in first height, c only in count and d only in
    // thickness.
    EXPECT_TRUE(M2DSliceUtilities::SourcesAreAligned(*a, *a));
    EXPECT_FALSE(M2DSliceUtilities::SourcesAreAligned(*a, *b));
    EXPECT_TRUE(M2DSliceUtilities::SourcesCanBeAligned(*a, *b));
    EXPECT_FALSE(M2DSliceUtilities::SourcesAreAligned(*a, *c));
    EXPECT_FALSE(M2DSliceUtilities::SourcesAreAligned(*a, *d));
    EXPECT_FALSE(M2DSliceUtilities::SourcesCanBeAligned(*a, *d));
    // One slice each: the first heights still have to match.
    auto e = Squares({0});
    auto f = Squares({100});
    // Single slices both have thickness 0, so the first height is all that tells these two apart.
    EXPECT_FALSE(M2DSliceUtilities::SourcesAreAligned(*e, *f));
    EXPECT_TRUE(M2DSliceUtilities::SourcesCanBeAligned(*e, *f));
}

TEST(VectorOfSlices, ThicknessExtentAndCopies)
{
    auto one = Squares({700});
    EXPECT_EQ(one->GetSliceThickness(), 0);
    M2DSliceXYArea const box = one->GetXYArea();
    // The extent comes back inverted, minimum above maximum, although the slice holds a square.
    // Callers cannot use it as the bounds of the contours.
    EXPECT_EQ(box.minX, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(box.maxY, std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(one->GetAllowsRandomAccess());
    EXPECT_EQ(one->GetSlice(0), one->GetVector()[0]);
    EXPECT_EQ(one->GetSliceZPosition(0), 700);

    M2DSlice s(std::int64_t(5));
    AddContour(*s.GetBorderUpdate(), RectCW(0, 0, 50, 50));
    one->GetSlice(s, 0);
    EXPECT_EQ(s.GetZArea().z, 700);
    EXPECT_NEAR(MaterialArea(s.GetBorder()), 1e6, 1.0);
    EXPECT_EQ(Squares({0, 30, 60})->GetSliceThickness(), 30);
}
} // namespace
