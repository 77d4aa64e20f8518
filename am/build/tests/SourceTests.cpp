// The layer source of the export: printing heights, print-head order and the inward seam move.

#include "BuildTestSupport.h"

#include "am/build/Source2DSlicesFDMBuildProject.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace FDMProcessing;
using namespace BuildTest;

namespace
{
/// A block of one vector, tagged with a print head (-1: none) and a number in IndexArea to follow it.
void AddBlock(M2DSlice& slice, std::int64_t head, std::int64_t id,
              e2DSliceVectorType type = e2DSliceVectorTypeHatching)
{
    auto update = slice.GetVectorsUpdate();
    M2DSliceVectorBlock* b = (*update).AddNewBlock();
    // Each block is one vertical line at x = id, from y = 0 to y = 100, so blocks with different
    // numbers also differ in geometry.
    b->push_back(M2DSliceVector(id, 0, id, 100));
    M2DSliceVectorTypeInfo info(type);
    // With -1 the print-head index is never written, so the block keeps the unset state that the
    // source must resolve itself. An unset index reads back as -1, which the scan-pass
    // expectations below also rely on.
    if (head != -1)
        info.SetIndex(e2DSliceVectorTypeIndexPrintHead, head);
    info.SetIndex(e2DSliceVectorTypeIndexArea, id);
    b->SetTypeInfo(info);
}

/// Layers at 0.2, 0.4, ... mm, each with blocks of the given print heads.
boost::shared_ptr<M2DSliceStack> HeadStack(int layers, std::vector<std::int64_t> const& heads)
{
    // The layers start with no polygons, so the blocks added below are the only ones and the
    // expected orders can list them completely.
    boost::shared_ptr<M2DSliceStack> stack = Stack(0.2, layers, [](int) { return std::vector<Poly>{}; });
    // Numbering restarts on every layer: the index-area value of a block is its position in
    // `heads`. Heads {1, 0} therefore give block 0 on head 1 and block 1 on head 0.
    for (int i = 0; i < layers; ++i)
        for (std::size_t k = 0; k < heads.size(); ++k)
            AddBlock(*stack->GetSlice(i), heads[k], std::int64_t(k));
    return stack;
}

// Walks the linked list of blocks from the first on and collects one index of each, so the result
// shows the order in which the blocks stand in the slice. An index that was not set appears as -1.
std::vector<std::int64_t> Order(M2DSlice const& slice, e2DSliceVectorTypeIndex index)
{
    std::vector<std::int64_t> values;
    for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b; b = b->next)
        values.push_back(b->GetTypeInfo().GetIndex(index));
    return values;
}

TEST(BuildSource, FirstLayersScaledAndTheRestShifted)
{
    boost::shared_ptr<M2DSliceStack> stack = HeadStack(4, {0});
    Source2DSlicesFDMBuildProject source;
    source.AddSource(stack.get());
    source.m_settings.FirstLayersZMin = 0;
    source.m_settings.FirstLayersZMax = Mm(0.4);
    source.m_settings.FirstLayersFactor = 1.5;
    // The layers at 0.2 and 0.4 lie within the range up to 0.4 and are multiplied by 1.5, giving
    // 0.3 and 0.6. That raises the top of the range by 0.2, and the layers above keep their
    // thickness and move up by the same amount: 0.6 becomes 0.8 and 0.8 becomes 1.0.
    double const expected[] = {0.3, 0.6, 0.8, 1.0};
    for (unsigned long i = 0; i < 4; ++i)
    {
        // The height must agree in both places: the position query and the Z area carried by the
        // slice that is handed out.
        EXPECT_EQ(source.GetSliceZPosition(i), Mm(expected[i])) << i;
        EXPECT_EQ(source.GetSlice(i)->GetZArea().z, Mm(expected[i])) << i;
    }
    // Resetting all settings removes the scaling, so that only the shift acts: 0.2 + 1.0 = 1.2.
    source.m_settings = {};
    source.m_settings.ZShift = Mm(1.0);
    EXPECT_EQ(source.GetSliceZPosition(0), Mm(1.2));
}

TEST(BuildSource, HeadsInAscendingOrderOnEvenLayersAndDescendingOnOdd)
{
    boost::shared_ptr<M2DSliceStack> stack = HeadStack(2, {1, 0, 1, 0});
    Source2DSlicesFDMBuildProject source;
    source.AddSource(stack.get());
    // With the switch off, the order of the stack is kept.
    EXPECT_EQ(Order(*source.GetSlice(0), e2DSliceVectorTypeIndexPrintHead),
              (std::vector<std::int64_t>{1, 0, 1, 0}));
    // Blocks 1 and 3 are on head 0, blocks 0 and 2 on head 1. Layer 0 ascends to 1, 3, 0, 2 and
    // layer 1 descends to 0, 2, 1, 3, so head 1 ends one layer and begins the next without a
    // switch. Within a head, the blocks keep their relative order.
    source.m_settings.ReduceNozzleSwitches = true;
    EXPECT_EQ(Order(*source.GetSlice(0), e2DSliceVectorTypeIndexArea),
              (std::vector<std::int64_t>{1, 3, 0, 2}));
    EXPECT_EQ(Order(*source.GetSlice(1), e2DSliceVectorTypeIndexArea),
              (std::vector<std::int64_t>{0, 2, 1, 3}));
    EXPECT_EQ(Order(*source.GetSlice(1), e2DSliceVectorTypeIndexScanPass),
              (std::vector<std::int64_t>{-1, -1, -1, -1}));
}

TEST(BuildSource, NoBlockKeepsItsScanPassOnceOrdered)
{
    // The head-less block is handed head 0 through its scan pass and printed first of head 0's blocks;
    // the scan passes used for the order are cleared afterwards.
    boost::shared_ptr<M2DSliceStack> stack = HeadStack(1, {1, 0, -1});
    Source2DSlicesFDMBuildProject source;
    source.AddSource(stack.get());
    source.m_settings.ReduceNozzleSwitches = true;
    boost::shared_ptr<M2DSlice const> out = source.GetSlice(0);
    // Block 2 has no head, block 1 has head 0 and block 0 has head 1, hence the order 2, 1, 0.
    EXPECT_EQ(Order(*out, e2DSliceVectorTypeIndexArea), (std::vector<std::int64_t>{2, 1, 0}));
    EXPECT_EQ(Order(*out, e2DSliceVectorTypeIndexPrintHead), (std::vector<std::int64_t>{0, 0, 1}));
    EXPECT_EQ(Order(*out, e2DSliceVectorTypeIndexScanPass), (std::vector<std::int64_t>{-1, -1, -1}));
}

struct HandOutCase
{
    char const* name;
    bool reduceMoves;
    unsigned long layer;
    std::vector<std::int64_t> heads;      // of the five head-less blocks, in item order
    std::vector<std::int64_t> secondRead; // block order of a second read: merge order within each head
    bool auxiliary = true;                // the auxiliary structure, whose switch ReduceMoves needs
};

class HandOut : public ::testing::TestWithParam<HandOutCase>
{
};

TEST_P(HandOut, HeadlessBlocksGetPrintHeads)
{
    // Blocks 0 and 1 bring their own heads 0 and 1; blocks 2 to 6 have none and are the five that
    // the cases describe.
    boost::shared_ptr<M2DSliceStack> stack = HeadStack(2, {0, 1, -1, -1, -1, -1, -1});
    Source2DSlicesFDMBuildProject source;
    source.AddSource(stack.get());
    source.m_settings.ReduceNozzleSwitches = true;
    source.m_settings.AuxiliaryStructure.Enabled = GetParam().auxiliary;
    source.m_settings.AuxiliaryStructure.ReduceMoves = GetParam().reduceMoves;
    boost::shared_ptr<M2DSlice const> out = source.GetSlice(GetParam().layer);
    std::vector<std::int64_t> got;
    // The heads are looked up in the stack's own layer, not in the returned slice: reading a layer
    // must write the heads into the source blocks. This layer is still in item order, so `got`
    // lines up with the expected list.
    M2DSlice const& layer = *stack->GetSlice(GetParam().layer);
    for (M2DSliceVectorBlock const* b = layer.GetVectors().GetFirstBlock(); b; b = b->next)
        if (b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexArea) >= 2)
            got.push_back(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexPrintHead));
    EXPECT_EQ(got, GetParam().heads);
    // A second read finds the heads the first one handed out.
    EXPECT_EQ(Order(*source.GetSlice(GetParam().layer), e2DSliceVectorTypeIndexArea), GetParam().secondRead);
}

// Without reduced moves, blocks 2 and 3 join head 0 and blocks 4 to 6 join head 1, so the second
// read gives 0, 2, 3 and then 1, 4, 5, 6. With reduced moves, all five go to the head printed
// last: head 1 on the even layer, head 0 on the odd one. With the auxiliary structure disabled,
// the switch has no effect and the first result returns.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandOut,
    ::testing::Values(
        HandOutCase{"evenShare", false, 0, {0, 0, 1, 1, 1}, {0, 2, 3, 1, 4, 5, 6}},
        HandOutCase{"reduceMovesEven", true, 0, {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6}},
        HandOutCase{"reduceMovesOdd", true, 1, {0, 0, 0, 0, 0}, {1, 0, 2, 3, 4, 5, 6}},
        HandOutCase{"reduceMovesWithoutAuxiliary", true, 0, {0, 0, 1, 1, 1}, {0, 2, 3, 1, 4, 5, 6}, false}),
    [](auto const& info) { return std::string(info.param.name); });

/// A closed outermost border of the 10 mm square, clockwise or not.
boost::shared_ptr<M2DSliceStack> BorderStack(bool clockwise, std::int64_t indexBorder, bool closed = true)
{
    boost::shared_ptr<M2DSliceStack> stack = Stack(0.2, 1, [](int) { return std::vector<Poly>{}; });
    Poly p = clockwise ? Rect(0, 0, 10, 10) : Hole(0, 0, 10, 10);
    auto update = stack->GetSlice(0)->GetVectorsUpdate();
    M2DSliceVectorBlock* b = (*update).AddNewBlock();
    // The modulo joins the last corner back to the first. An open border leaves out that final
    // edge, so its end no longer meets its start.
    for (std::size_t i = 0; i < p.size() - (closed ? 0 : 1); ++i)
        b->push_back(M2DSliceVector(p[i].x, p[i].y, p[(i + 1) % p.size()].x, p[(i + 1) % p.size()].y));
    M2DSliceVectorTypeInfo info(e2DSliceVectorTypeBorder);
    info.SetIndex(e2DSliceVectorTypeIndexBorder, indexBorder);
    b->SetTypeInfo(info);
    return stack;
}

TEST(BuildSource, InwardMoveAfterAClockwiseOutermostBorder)
{
    // The same square is run in both directions because the side of the move follows from the
    // direction of travel: it goes to the right of the path, which is the inside only for a
    // clockwise border.
    for (bool clockwise : {true, false})
    {
        boost::shared_ptr<M2DSliceStack> stack = BorderStack(clockwise, 0);
        Source2DSlicesFDMBuildProject source;
        source.AddSource(stack.get());
        source.m_settings.MoveInsideDistance = Mm(0.8);
        boost::shared_ptr<M2DSlice const> out = source.GetSlice(0);
        // The border itself plus the added move; the move must be a block of its own directly
        // after the border.
        ASSERT_EQ(CountBlocks(*out), 2u);
        M2DSliceVectorBlock const* ghost = out->GetVectors().GetFirstBlock()->next;
        ASSERT_EQ(ghost->size(), 1u);
        EXPECT_TRUE(ghost->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsGhostPath));
        M2DSliceVector const& v = (*ghost)[0];
        // A closed border ends at its first corner, the origin, and the move has to start there.
        EXPECT_EQ(v.x1, 0);
        EXPECT_EQ(v.y1, 0);
        // The end of a diagonal move need not fall on whole coordinate units, so a length within 2
        // units of 0.8 mm is accepted.
        double const length = std::hypot(double(v.x2 - v.x1), double(v.y2 - v.y1));
        EXPECT_NEAR(length, double(Mm(0.8)), 2.0);
        // Into the square (positive x and y) when clockwise, out of it otherwise.
        EXPECT_EQ(v.x2 > 0 && v.y2 > 0, clockwise);
        EXPECT_EQ(v.x2 < 0 && v.y2 < 0, !clockwise);
    }
}

TEST(BuildSource, NoInwardMoveForInnerOpenOrOffBorders)
{
    // Each case misses one condition for the move: border index 1 instead of 0, a border that does
    // not close, a distance of zero, and a hatching block instead of a border. One block in the
    // result means that nothing was added.
    struct Case
    {
        boost::shared_ptr<M2DSliceStack> stack;
        std::int64_t distance;
    } const cases[] = {{BorderStack(true, 1), Mm(0.8)},
                       {BorderStack(true, 0, false), Mm(0.8)},
                       {BorderStack(true, 0), 0},
                       {HeadStack(1, {0}), Mm(0.8)}};
    for (Case const& c : cases)
    {
        Source2DSlicesFDMBuildProject source;
        source.AddSource(c.stack.get());
        source.m_settings.MoveInsideDistance = c.distance;
        EXPECT_EQ(CountBlocks(*source.GetSlice(0)), 1u);
    }
}
} // namespace
