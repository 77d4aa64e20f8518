/*
 * Checks a source that joins several slice stacks into one list of layers ordered by height.
 * Layers of equal height become one merged layer, which can be read as one combined slice, as the
 * list of its parts or as data items. The list follows changes: sources or options set after a
 * query must show in the next one. Two options alter it: one fills gaps in the heights, the other
 * pads each layer to one entry per source. The stacks are held by the tests and passed as plain
 * pointers.
 */
#include "SliceTestSupport.h"

#include "slices/slicedata/M2DSliceSourceVector.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <memory>
#include <stdexcept>

namespace
{
// Builds a stack with one triangle per height. The triangle starts at x = z and ends at z + 1, so
// the XY area of a merged source tells which heights it covers.
std::unique_ptr<M2DSliceStack> StackAt(std::vector<long> const& zs)
{
    auto stack = std::make_unique<M2DSliceStack>(e2DSliceStackCachingNoTempFiles);
    for (long z : zs)
        AddContour(*stack->AddSlicePosition(z)->GetBorderUpdate(), {{z, 0}, {z + 1, 0}, {z + 1, 1}});
    return stack;
}

std::vector<long> Zs(ISource2DSlices const& s)
{
    std::vector<long> out;
    for (unsigned long i = 0; i < s.GetNumSlices(); ++i)
        out.push_back(s.GetSliceZPosition(i));
    return out;
}
} // namespace

TEST(SliceSourceVector, MergesByHeight)
{
    auto a = StackAt({100, 200});
    auto b = StackAt({200, 300});
    M2DSliceSourceVector merged;
    EXPECT_EQ(merged.GetNumSlices(), 0u);
    EXPECT_EQ(merged.GetSliceThickness(), -1);
    EXPECT_TRUE(merged.GetXYArea().IsEmpty());
    merged.SetVector({a.get(), b.get()}); // set after a first query: rebuilt
    EXPECT_EQ(Zs(merged), (std::vector<long>{100, 200, 300}));
    EXPECT_EQ(merged.GetSliceThickness(), 100);
    merged.StartGettingSlices();
    M2DSlice s;
    merged.GetSlice(s, 1);
    // Height 200 is in both stacks, so the combined slice holds one contour from each.
    EXPECT_EQ(s.GetBorder().GetNumContours(), 2u);
    EXPECT_EQ(s.GetZArea().z, 200);
    EXPECT_EQ(merged.GetSlice(1ul)->GetBorder().GetNumContours(), 2u);
    std::vector<boost::shared_ptr<M2DSlice const>> parts;
    merged.GetSlices(parts, 1);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].get(), a->GetSlice(1ul)); // shared, not copied
    merged.GetSlices(parts, 1);
    EXPECT_EQ(parts.size(), 2u); // the vector is emptied first
    M2DSliceConstDataItems items;
    merged.GetSliceItems(items, 1);
    EXPECT_EQ(items.m_items.size(), 2u);
    // The highest layer is at 300 and its triangle reaches x = 301.
    EXPECT_EQ(merged.GetXYArea().maxX, 301);
    EXPECT_THROW(merged.GetSlice(s, 3), std::out_of_range);
    merged.StopGettingSlices();

    auto c = StackAt({400});
    merged.AddSource(c.get());
    EXPECT_EQ(merged.GetNumSlices(), 4u);
}

TEST(SliceSourceVector, FillsMissingLayersOnlyOnOneCommonStep)
{
    struct Row
    {
        std::vector<std::vector<long>> sources;
        std::vector<long> merged;
    };
    // A gap is filled only where the sources agree on a step. In the first row both step by 100,
    // so 300 and 400 are added; in the second the steps are 100 and 150; in the third the first
    // source has a single slice and so no step of its own.
    Row const rows[] = {
        {{{100, 200}, {500, 600}}, {100, 200, 300, 400, 500, 600}},
        {{{100, 200}, {400, 550}}, {100, 200, 400, 550}},
        {{{100}, {300, 400}}, {100, 300, 400}},
    };
    for (Row const& row : rows)
    {
        std::vector<std::unique_ptr<M2DSliceStack>> stacks;
        M2DSliceSourceVector merged;
        for (auto const& zs : row.sources)
        {
            stacks.push_back(StackAt(zs));
            merged.AddSource(stacks.back().get());
        }
        merged.GetOptions().fillMissingLayers = true;
        EXPECT_EQ(Zs(merged), row.merged);
        if (row.merged.size() == 6)
        {
            M2DSlice s;
            // Index 2 is the added layer at 300: it has a height but no content.
            merged.GetSlice(s, 2);
            EXPECT_TRUE(s.IsEmpty());
            EXPECT_EQ(s.GetZArea().z, 300);
        }
    }
}

TEST(SliceSourceVector, OneEntryPerSource)
{
    auto a = StackAt({100});
    auto b = StackAt({200});
    auto c = StackAt({300});
    M2DSliceSourceVector merged;
    merged.SetVector({a.get(), b.get(), c.get()});
    M2DSliceSourceVector::Options options;
    options.oneEntryPerSource = true;
    merged.SetOptions(options);
    ASSERT_EQ(merged.GetNumSlices(), 3u);
    auto const& list = merged.GetSliceList(1);
    ASSERT_EQ(list.size(), 3u);
    // Height 200 exists only in the second stack, whose index is 1, and its entry comes first. The
    // padding entries carry 3, the number of sources, which is one past the last valid index.
    EXPECT_EQ(list[0].source, 1u);
    EXPECT_EQ(list[1].source, 3u);
    std::vector<boost::shared_ptr<M2DSlice const>> parts;
    merged.GetSlices(parts, 1);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_FALSE(parts[0]->IsEmpty());
    EXPECT_TRUE(parts[1]->IsEmpty());
    // A padding slice is empty but still has the height of its layer.
    EXPECT_EQ(parts[2]->GetZArea().z, 200);
    // The items are the source's own; each padding entry only keeps an empty slice alive.
    M2DSliceConstDataItems items;
    merged.GetSliceItems(items, 1);
    EXPECT_EQ(items.m_items.size(), 1u);
    ASSERT_EQ(items.m_slices.size(), 3u);
    EXPECT_TRUE(items.m_slices[1]->IsEmpty());
    EXPECT_EQ(items.m_slices[2]->GetZArea().z, 200);
}
