// The split by index value: items of each kind to the stack of their value, the ones without the index,
// empty ranges, layers at every height, copying or in-place input, and the refused calls.

#include "slices/processing/M2DSliceStackOperatorSplit.h"

#include "SliceProcessingTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using slicetest::AddContour;
using slicetest::RectCW;

namespace
{
using StackPtr = boost::shared_ptr<M2DSliceStack>;
constexpr auto kScanArea = e2DSliceVectorTypeIndexScanArea;

void Tag(M2DSliceVectorTypeInfo& info, long scanArea)
{
    if (scanArea >= 0)
        info.SetIndex(kScanArea, scanArea);
}

using Tagger = std::function<void(M2DSliceVectorTypeInfo&)>;

// One contour, one area contour, one vector block and one point block per tagger, each item's type info
// set by its tagger.
void AddItems(M2DSlice& slice, std::vector<Tagger> const& tags)
{
    long a = 0;
    for (Tagger const& tag : tags)
    {
        ++a;
        tag(AddContour(*slice.GetBorderUpdate(), RectCW(0, 0, 10 + a, 10))->GetTypeInfo());
        tag(AddContour(*slice.GetAreasUpdate(), RectCW(0, 0, 20 + a, 20))->GetTypeInfo());
        M2DSliceVectorBlock* b = slice.GetVectorsUpdate()->AddNewBlock();
        b->push_back(M2DSliceVector(0, 0, a, 1));
        tag(b->GetTypeInfo());
        M2DSlicePointBlock* p = slice.GetPointsUpdate()->AddNewBlock();
        p->resize(1, M2DSlicePoint());
        tag(p->GetTypeInfo());
    }
}

// Taggers giving the scan area values (-1: without the index).
std::vector<Tagger> ScanAreas(std::vector<long> const& scanAreas)
{
    std::vector<Tagger> tags;
    for (long a : scanAreas)
        tags.push_back([a](M2DSliceVectorTypeInfo& info) { Tag(info, a); });
    return tags;
}

// The items of the taggers at z 100; an empty layer at z 200.
StackPtr MakeTaggedStack(std::vector<Tagger> const& tags)
{
    StackPtr stack(new M2DSliceStack);
    AddItems(*stack->AddSlicePosition(100), tags);
    stack->AddSlicePosition(200);
    return stack;
}

// The same with one item of each kind per scan area value given.
StackPtr MakeStack(std::vector<long> const& scanAreas)
{
    return MakeTaggedStack(ScanAreas(scanAreas));
}

// The scan-area values of every item kind of a slice, in layer order.
struct Items
{
    std::vector<long> contours, areas, vectors, points;
    bool operator==(Items const& o) const
    {
        return contours == o.contours && areas == o.areas && vectors == o.vectors && points == o.points;
    }
};

Items Of(M2DSlice const& s, e2DSliceVectorTypeIndex index = kScanArea)
{
    Items out;
    for (auto const* c = s.GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
        out.contours.push_back(c->GetTypeInfo().GetIndex(index));
    for (auto const* c = s.GetAreas().GetFirstContour(); c != nullptr; c = c->GetNextContour())
        out.areas.push_back(c->GetTypeInfo().GetIndex(index));
    for (auto const* b = s.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        out.vectors.push_back(b->GetTypeInfo().GetIndex(index));
    for (auto const* b = s.GetPoints().GetFirstBlock(); b != nullptr; b = b->next)
        out.points.push_back(b->GetTypeInfo().GetIndex(index));
    return out;
}

Items All(std::vector<long> v)
{
    return {v, v, v, v};
}

std::vector<StackPtr> Split(StackPtr const& input, bool inPlace, short first, short last,
                            e2DSliceVectorTypeIndex index = kScanArea)
{
    std::vector<StackPtr> out;
    M2DSliceStackOperatorSplit op;
    op.SetInputSliceStack(input, inPlace);
    op.SetOutputSliceStacks(&out);
    op.SetVectorTypeIndexFilter(index, first, last);
    EXPECT_TRUE(op.Operate());
    return out;
}

TEST(StackSplit, ItemsGoToTheStackOfTheirValueAndOthersStay)
{
    StackPtr const input = MakeStack({1, 5, -1, 0, 1});
    auto const out = Split(input, true, 0, 2);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(Of(*out[0]->GetSliceAtPosition(100)), All({0}));
    EXPECT_EQ(Of(*out[1]->GetSliceAtPosition(100)), All({1, 1}));
    EXPECT_EQ(Of(*out[2]->GetSliceAtPosition(100)), All({}));
    EXPECT_EQ(Of(*input->GetSliceAtPosition(100)), All({5, -1}));
    for (auto const& s : out)
    {
        ASSERT_EQ(s->GetNumSlices(), 2u);
        EXPECT_EQ(s->GetSlice(0)->GetZArea().z, 100);
        EXPECT_EQ(s->GetSlice(1)->GetZArea().z, 200);
    }
}

TEST(StackSplit, MinusOneTakesTheItemsWithoutTheIndex)
{
    StackPtr const input = MakeStack({2, -1, -1});
    auto const out = Split(input, true, -1, -1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Of(*out[0]->GetSliceAtPosition(100)), All({-1, -1}));
    EXPECT_EQ(Of(*input->GetSliceAtPosition(100)), All({2}));
}

TEST(StackSplit, ACopiedInputKeepsTheCallersItems)
{
    StackPtr const input = MakeStack({0, 1});
    auto const out = Split(input, false, 0, 1);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(Of(*out[1]->GetSliceAtPosition(100)), All({1}));
    EXPECT_EQ(Of(*input->GetSliceAtPosition(100)), All({0, 1}));
}

TEST(StackSplit, AnEmptyRangeMakesNoStackAndMovesNothing)
{
    StackPtr const input = MakeStack({0, 1});
    EXPECT_TRUE(Split(input, true, 3, 2).empty());
    EXPECT_EQ(Of(*input->GetSliceAtPosition(100)), All({0, 1}));
}

// The items of every layer move, each to the layer at its own height, from the stack itself or from a
// copy of it.
TEST(StackSplit, EveryLayersItemsMoveToTheLayerAtTheirHeight)
{
    for (bool inPlace : {true, false})
    {
        SCOPED_TRACE(inPlace);
        StackPtr const input = MakeStack({0, 1});
        AddItems(*input->GetSliceAtPosition(200), ScanAreas({1, 7, 0, 1}));
        AddItems(*input->AddSlicePosition(300), ScanAreas({0}));
        auto const out = Split(input, inPlace, 0, 1);
        ASSERT_EQ(out.size(), 2u);
        for (auto const& s : out)
            ASSERT_EQ(s->GetNumSlices(), 3u);
        EXPECT_EQ(Of(*out[0]->GetSliceAtPosition(100)), All({0}));
        EXPECT_EQ(Of(*out[0]->GetSliceAtPosition(200)), All({0}));
        EXPECT_EQ(Of(*out[0]->GetSliceAtPosition(300)), All({0}));
        EXPECT_EQ(Of(*out[1]->GetSliceAtPosition(100)), All({1}));
        EXPECT_EQ(Of(*out[1]->GetSliceAtPosition(200)), All({1, 1}));
        EXPECT_EQ(Of(*out[1]->GetSliceAtPosition(300)), All({}));
        EXPECT_EQ(Of(*input->GetSliceAtPosition(100)), inPlace ? All({}) : All({0, 1}));
        EXPECT_EQ(Of(*input->GetSliceAtPosition(200)), inPlace ? All({7}) : All({1, 7, 0, 1}));
        EXPECT_EQ(Of(*input->GetSliceAtPosition(300)), inPlace ? All({}) : All({0}));
    }
}

// Each of the thirteen indices, the first and the last included, splits by its own value: an item with
// value 1 there moves, one that lacks that index but carries 1 at every other index stays.
TEST(StackSplit, EveryIndexSplitsByItsOwnValue)
{
    for (int i = e2DSliceVectorTypeIndexModel; i <= e2DSliceVectorTypeIndexPrintHead; ++i)
    {
        SCOPED_TRACE(i);
        auto const index = static_cast<e2DSliceVectorTypeIndex>(i);
        StackPtr const input = MakeTaggedStack(
            {[index](M2DSliceVectorTypeInfo& info) { info.SetIndex(index, 1); },
             [index](M2DSliceVectorTypeInfo& info) {
                 for (int j = e2DSliceVectorTypeIndexModel; j <= e2DSliceVectorTypeIndexPrintHead; ++j)
                     if (j != index)
                         info.SetIndex(static_cast<e2DSliceVectorTypeIndex>(j), 1);
             }});
        auto const out = Split(input, true, 1, 1, index);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(Of(*out[0]->GetSliceAtPosition(100), index), All({1}));
        EXPECT_EQ(Of(*input->GetSliceAtPosition(100), index), All({-1}));
    }
}

// An operator given its stacks but no filter has nothing to split by.
TEST(StackSplit, WithoutAFilterNothingIsSplit)
{
    StackPtr const input = MakeStack({-1, 0});
    std::vector<StackPtr> out;
    M2DSliceStackOperatorSplit op;
    op.SetInputSliceStack(input, true);
    op.SetOutputSliceStacks(&out);
    EXPECT_FALSE(op.Operate());
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(Of(*input->GetSliceAtPosition(100)), All({-1, 0}));
}

TEST(StackSplit, RefusedCallsDoNothing)
{
    StackPtr const input = MakeStack({0});
    std::vector<StackPtr> out;
    M2DSliceStackOperatorSplit op;
    EXPECT_FALSE(op.Operate()); // nothing set; index 13
    op.SetInputSliceStack(input, true);
    op.SetVectorTypeIndexFilter(kScanArea, 0, 0);
    EXPECT_FALSE(op.Operate()); // no output sequence
    op.SetOutputSliceStacks(&out);
    op.SetVectorTypeIndexFilter(static_cast<e2DSliceVectorTypeIndex>(13), 0, 0);
    EXPECT_FALSE(op.Operate());

    // A sequence that already holds a stack would receive the items of another value.
    StackPtr const old(new M2DSliceStack);
    out.push_back(old);
    op.SetVectorTypeIndexFilter(kScanArea, 0, 0);
    EXPECT_FALSE(op.Operate());
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(old->GetNumSlices(), 0u);
    EXPECT_EQ(Of(*input->GetSliceAtPosition(100)), All({0}));
}
} // namespace
