// Sorting contours, vectors and vector blocks.
#include "slices/slicedata/M2DSliceSort.h"

#include <gtest/gtest.h>

using namespace M2DSliceUtilities;

namespace
{
// Puts one vector before another only when its x1 is smaller, and gives 0 both for a tie and for
// the reverse order: x1 of 1 against 5 gives -1, while 5 against 1 and 5 against 5 both give 0. A
// sort can therefore learn an order from a negative result alone.
class ByX1 : public IVectorCompare
{
public:
    void Prepare(M2DSliceVectorBlock&) override { ++prepared; }
    int Compare(M2DSliceVector const& a, M2DSliceVector const& b) const override { return a.x1 < b.x1 ? -1 : 0; }
    // Raised once per Prepare call, so the test can tell how many blocks went through the
    // comparator.
    int prepared = 0;
};

// Gives 1 for equal counts whichever way round the pair is passed, and 0 in no case. The stable
// order expected in the contour test therefore needs a sort that acts on negative results and does
// not take 1 as a reason to swap equal contours.
class ByPointCount : public IContourCompare
{
public:
    void Prepare(M2DSliceContourLayer&) override {}
    int Compare(M2DSliceContour const* a, M2DSliceContour const* b) const override
    {
        return a->GetNumPoints() < b->GetNumPoints() ? -1 : 1;
    }
};

// Appends a block whose area index carries the tag, so that Tags can tell the blocks apart after a
// sort. Its one vector runs from x to x + 10, which makes x the smallest x of the block. The
// returned pointer is to the block in the layer, so a caller can go on to set flags or priorities.
M2DSliceVectorBlock* Block(M2DSliceVectorLayer& layer, e2DSliceVectorType type, std::int64_t x, std::int64_t tag)
{
    M2DSliceVectorBlock* b = layer.AddNewBlock();
    b->GetTypeInfo().SetType(type);
    b->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexArea, tag);
    b->push_back(M2DSliceVector(x, 0, x + 10, 0));
    return b;
}

std::vector<std::int64_t> Tags(M2DSliceVectorLayer const& layer)
{
    std::vector<std::int64_t> out;
    for (M2DSliceVectorBlock const* b = layer.GetFirstBlock(); b != nullptr; b = b->next)
        out.push_back(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexArea));
    return out;
}
} // namespace

// The y values number the vectors in input order, so a broken tie would show: the two with x 1
// must stay 1, 3 and the two with x 5 must stay 0, 2.
TEST(SortVectors, KeepsEveryVectorAndTiesInOrder)
{
    M2DSliceVectorLayer layer;
    M2DSliceVectorBlock* b = layer.AddNewBlock();
    for (auto [x, y] : std::vector<std::pair<int, int>>{{5, 0}, {1, 1}, {5, 2}, {1, 3}, {0, 4}})
        b->push_back(M2DSliceVector(x, y, 0, 0));
    layer.AddNewBlock()->push_back(M2DSliceVector(1, 0, 0, 0));
    auto comparator = boost::shared_ptr<ByX1>(new ByX1);
    SortVectors(layer, comparator);
    // One Prepare call per block, the second block included although its single vector needs no
    // sorting.
    EXPECT_EQ(comparator->prepared, 2);
    std::vector<std::pair<std::int64_t, std::int64_t>> got;
    for (M2DSliceVector const& v : *b)
        got.emplace_back(v.x1, v.y1);
    EXPECT_EQ(got, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 4}, {1, 1}, {1, 3}, {5, 0}, {5, 2}}));
}

TEST(SortContours, StableAndScanPrioritiesFilled)
{
    M2DSliceContourLayer layer;
    for (int n : {3, 1, 3, 2})
    {
        M2DSliceContour* c = layer.AddNewContour();
        for (int i = 0; i < n; ++i)
            c->AppendPoint(i, n);
        // The count is taken after the contour was added, so the tags run from 1 to 4 in creation
        // order.
        c->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexArea, layer.GetNumContours());
    }
    SortContours(layer, boost::shared_ptr<IContourCompare>(new ByPointCount));
    std::vector<std::int64_t> order, priorities;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        order.push_back(c->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexArea));
        priorities.push_back(c->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexScanPriority));
    }
    EXPECT_EQ(order, (std::vector<std::int64_t>{2, 4, 1, 3}));
    // The priorities count down in the order before the sort: contours 1, 2, 3, 4 get 4, 3, 2, 1.
    // Read in the sorted order 2, 4, 1, 3 that gives 3, 1, 4, 2.
    EXPECT_EQ(priorities, (std::vector<std::int64_t>{3, 1, 4, 2}));
}

TEST(SortVectorBlocks, ScanPrioritiesAreRewrittenAndOrdered)
{
    M2DSliceVectorLayer layer;
    Block(layer, e2DSliceVectorTypeBorder, 0, 0);
    Block(layer, e2DSliceVectorTypeBorder, 0, 1)->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexScanPriority, 2);
    Block(layer, e2DSliceVectorTypeBorder, 0, 2);
    SortVectorBlocksOnScanPriority(layer);
    EXPECT_EQ(Tags(layer), (std::vector<std::int64_t>{1, 0, 2}));
    std::vector<std::int64_t> p;
    for (M2DSliceVectorBlock const* b = layer.GetFirstBlock(); b != nullptr; b = b->next)
        p.push_back(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexScanPriority));
    // The new values fit count * old priority + (count - old position), an unset priority counting
    // as 0. Block 1 gets 3 * 2 + (3 - 1) = 8, block 0 gets 3 and block 2 gets 1, so old priorities
    // decide first and the old order settles ties.
    EXPECT_EQ(p, (std::vector<std::int64_t>{3 * 2 + 2, 3, 1}));
}

// The tag is the block's position before the sort, so each expected list names the old positions
// in their new order. The last row expects the layer order unchanged for these four types.
TEST(SortVectorBlocks, MachineFamilyOrders)
{
    struct Row
    {
        void (*sort)(M2DSliceVectorLayer&);
        std::vector<std::int64_t> expected;
    };
    // Blocks: 0 Border, 1 Hatching, 2 BorderAdditional, 3 HatchingBorder.
    for (Row const& row : {Row{SortVectorBlocksInsideOut, {1, 3, 2, 0}}, Row{SortVectorBlocksLaserMelting, {2, 0, 1, 3}},
                           Row{SortVectorBlocksInsstekCFC, {0, 1, 2, 3}}})
    {
        M2DSliceVectorLayer layer;
        Block(layer, e2DSliceVectorTypeBorder, 0, 0);
        Block(layer, e2DSliceVectorTypeHatching, 0, 1);
        Block(layer, e2DSliceVectorTypeBorderAdditional, 0, 2);
        Block(layer, e2DSliceVectorTypeHatchingBorder, 0, 3);
        row.sort(layer);
        EXPECT_EQ(Tags(layer), row.expected);
    }
}

// One block of each of the 12 built-in types (tagged with the type), in type order or in reverse: each
// family's rank table decides, higher ranks first, equal ranks in layer order.
TEST(SortVectorBlocks, MachineFamilyRanksOfEveryType)
{
    // Ties show only when both runs of a family are compared. Laser melting gives 4, 5 forwards
    // and 5, 4 reversed, so these types share a rank, while inside out gives the same list both
    // ways, so its ranks all differ.
    struct Row
    {
        char const* what;
        void (*sort)(M2DSliceVectorLayer&);
        bool reversed;
        std::vector<std::int64_t> expected;
    };
    for (Row const& row :
         {Row{"inside out", SortVectorBlocksInsideOut, false, {6, 9, 7, 10, 8, 11, 5, 4, 3, 2, 1, 0}},
          Row{"inside out, reversed",
              SortVectorBlocksInsideOut,
              true,
              {6, 9, 7, 10, 8, 11, 5, 4, 3, 2, 1, 0}},
          Row{"laser melting", SortVectorBlocksLaserMelting, false, {4, 5, 1, 2, 3, 6, 7, 8, 9, 0, 10, 11}},
          Row{"laser melting, reversed",
              SortVectorBlocksLaserMelting,
              true,
              {5, 4, 3, 2, 1, 8, 7, 6, 9, 0, 11, 10}},
          Row{"InssTek", SortVectorBlocksInsstekCFC, false, {1, 6, 4, 0, 2, 3, 5, 7, 8, 9, 10, 11}},
          Row{"InssTek, reversed", SortVectorBlocksInsstekCFC, true, {1, 6, 4, 11, 10, 9, 8, 7, 5, 3, 2, 0}}})
    {
        M2DSliceVectorLayer layer;
        for (int i = 0; i < 12; ++i)
        {
            // Reversed, i = 0 gives type 11 and i = 11 gives type 0. The tag is the type itself,
            // not the position, so one notation serves both directions.
            int const type = row.reversed ? 11 - i : i;
            Block(layer, e2DSliceVectorType(type), 0, type);
        }
        row.sort(layer);
        EXPECT_EQ(Tags(layer), row.expected) << row.what;
    }
}

TEST(SortVectorBlocks, LeftToRightKeepsEqualMinimaInOrder)
{
    M2DSliceVectorLayer layer;
    Block(layer, e2DSliceVectorTypeBorder, 50, 0);
    Block(layer, e2DSliceVectorTypeBorder, 10, 1);
    Block(layer, e2DSliceVectorTypeBorder, 50, 2);
    Block(layer, e2DSliceVectorTypeBorder, 10, 3);
    SortVectorBlocksLeftToRight(layer);
    // The blocks at 10 come first as 1, 3 and those at 50 follow as 0, 2, each pair in its old
    // order.
    EXPECT_EQ(Tags(layer), (std::vector<std::int64_t>{1, 3, 0, 2}));
    EXPECT_EQ(layer.GetNumBlocks(), 4u);
}

// The down facing hatching takes 10 from the key with the flag, the border 7 and the plain
// hatching 5, which gives 2, 1, 0. The general block has no key in the map and is expected last.
// The blocks also carry area indices that were not set on the keys, and these must not spoil the
// match.
TEST(SortVectorBlocks, InputPrioritiesMatchFlagsOrFallBackToTheType)
{
    PriorityMap priorities;
    M2DSliceVectorTypeInfo downFacing(e2DSliceVectorTypeHatching);
    downFacing.SetFlag(e2DSliceVectorTypeFlagIsDownFacing, true);
    priorities[downFacing] = 10;
    priorities[M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching)] = 5;
    priorities[M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder)] = 7;
    M2DSliceVectorLayer layer;
    Block(layer, e2DSliceVectorTypeHatching, 0, 0);
    Block(layer, e2DSliceVectorTypeBorder, 0, 1);
    Block(layer, e2DSliceVectorTypeHatching, 0, 2)->GetTypeInfo().SetFlag(e2DSliceVectorTypeFlagIsDownFacing, true);
    Block(layer, e2DSliceVectorTypeGeneral, 0, 3);
    SortVectorBlocksInputBased(layer, priorities);
    EXPECT_EQ(Tags(layer), (std::vector<std::int64_t>{2, 1, 0, 3}));
}
