/*
 * Converts small hand-built contour layers and compares the results with exact expected values.
 * The first tests turn contours into vector blocks, where the context's options and strategy
 * objects decide on merging, start point, direction and overlap. The later ones pass a layer
 * through an MLongBorder and back, then write and read a slice's border while counting its hook
 * calls. Each test builds its own layers, so none depends on another.
 */
#include "SliceTestSupport.h"

#include "slices/slicedata/M2DSliceContoursToVectors.h"
#include "slices/slicedata/M2DSliceConversions.h"

#include <gtest/gtest.h>

using namespace M2DSliceUtilities;

namespace
{
using Vectors = std::vector<M2DSliceVector>;

// Copies the vectors out block by block in list order, so that whole layers can be compared with
// == and block limits stay visible.
std::vector<Vectors> BlocksOf(M2DSliceVectorLayer const& layer)
{
    std::vector<Vectors> out;
    for (M2DSliceVectorBlock const* b = layer.GetFirstBlock(); b != nullptr; b = b->next)
        out.emplace_back(b->begin(), b->end());
    return out;
}

// A rule that always answers the contour's last point.
struct LastPoint : IContourStartingPointCalculator
{
    M2DSliceContourPoint const* FindOptimalStartingPoint(M2DSliceContour const& c) override
    {
        return c.GetLastPoint();
    }
};

// The first point is not repeated at the end; whether the edge from (10, 0) back to (0, 0) exists
// depends on the contour being closed.
Points const Square{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
} // namespace

TEST(ContoursToVectors, ClosedContoursGiveOneVectorPerPointOpenOnesOneLess)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* closed = AddContour(layer, Square);
    M2DSliceContour* open = AddContour(layer, Square, false);
    M2DSliceContour* single = AddContour(layer, {{5, 5}}, false);
    M2DSliceVectorBlock block;
    ConvertContourToVectors(*closed, block);
    // Four points give four vectors, and the last one, {10, 0, 0, 0}, is the closing edge.
    EXPECT_EQ(Vectors(block.begin(), block.end()),
              (Vectors{{0, 0, 0, 10}, {0, 10, 10, 10}, {10, 10, 10, 0}, {10, 0, 0, 0}}));
    // Emptied between conversions so that each check sees the vectors of one contour only.
    block.clear();
    ConvertContourToVectors(*open, block);
    // The open square lacks the closing edge: 4 points, 3 vectors. By the same count a single
    // point gives none.
    EXPECT_EQ(block.size(), 3u);
    block.clear();
    ConvertContourToVectors(*single, block);
    EXPECT_TRUE(block.empty());

    // In a layer, the block that stays empty is not left behind.
    M2DSliceContourLayer lone;
    AddContour(lone, {{5, 5}}, false);
    M2DSliceVectorLayer vectors;
    AddContoursToVectorLayer(lone, vectors);
    EXPECT_EQ(vectors.GetNumBlocks(), 0u);
}

TEST(ContoursToVectors, BlocksMergeOnlyConsecutiveContoursOfEqualType)
{
    M2DSliceContourLayer layer;
    AddContour(layer, Square);
    // Only the second contour differs in type, which splits the run of equal ones.
    AddContour(layer, Square)->GetTypeInfo().SetType(e2DSliceVectorTypeHatching);
    AddContour(layer, Square);
    AddContour(layer, Square);
    M2DSliceVectorLayer vectors;
    AddContoursToVectorLayer(layer, vectors);
    std::vector<std::size_t> sizes;
    for (Vectors const& b : BlocksOf(vectors))
        sizes.push_back(b.size());
    // The third and fourth contours share a block of 4 + 4 = 8 vectors. The first has the same
    // type as they do but stays apart, because the hatching contour lies between them.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{4, 4, 8}));
    EXPECT_EQ(vectors.GetFirstBlock()->next->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeHatching);

    ContextContoursToVectors separate;
    separate.options.mergeBlocks = false;
    M2DSliceVectorLayer apart;
    AddContoursToVectorLayer(layer, apart, separate);
    // With merging off even the two neighbours of equal type stay apart, one block per contour.
    EXPECT_EQ(apart.GetNumBlocks(), 4u);
}

TEST(ContoursToVectors, InnerContoursGetTheirOwnFlaggedBlock)
{
    M2DSliceContourLayer layer;
    AddContour(layer, Square);
    // Same type as the outer square, so it is the inner state alone that calls for a second block
    // here.
    AddContour(layer, {{2, 2}, {8, 2}, {8, 8}, {2, 8}})->SetOuter(false);
    ContextContoursToVectors context;
    context.options.innerContour = true;
    M2DSliceVectorLayer vectors;
    AddContoursToVectorLayer(layer, vectors, context);
    ASSERT_EQ(vectors.GetNumBlocks(), 2u);
    EXPECT_FALSE(vectors.GetFirstBlock()->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsInnerContour));
    EXPECT_TRUE(vectors.GetLastBlock()->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsInnerContour));
}

TEST(ContoursToVectors, ContextChoosesStartDirectionAndOverlap)
{
    M2DSliceContourLayer layer;
    AddContour(layer, {{0, 0}, {0, 10000}, {10000, 10000}}, false);
    // Kept to check the chosen start point after the conversion.
    M2DSliceContour* closed = AddContour(layer, {{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}});
    ContextContoursToVectors context;
    context.startPoints.reset(new LastPoint());
    context.nextPoint.reset(new NextPointFunctorClock(false)); // counter-clockwise on an outer contour
    // Half an edge length: after the full round the path goes on from (10000, 0) towards (10000,
    // 10000) and stops at (10000, 5000), which adds a fifth vector.
    context.options.overlap = 5000;
    // Both contours have the same type and follow each other, so merging would put them into one
    // block and blocks[1] would not exist.
    context.options.mergeBlocks = false;
    M2DSliceVectorLayer vectors;
    AddContoursToVectorLayer(layer, vectors, context);
    std::vector<Vectors> const blocks = BlocksOf(vectors);
    ASSERT_EQ(blocks.size(), 2u);
    // The open contour keeps its first point, successor order and no overlap.
    EXPECT_EQ(blocks[0], (Vectors{{0, 0, 0, 10000}, {0, 10000, 10000, 10000}}));
    // The closed one starts at its last point, runs backwards and overlaps its start by 5000.
    EXPECT_EQ(blocks[1], (Vectors{{10000, 0, 10000, 10000},
                                  {10000, 10000, 0, 10000},
                                  {0, 10000, 0, 0},
                                  {0, 0, 10000, 0},
                                  {10000, 0, 10000, 5000}}));
    // The context is also an output: after the call it still holds the start point found for the
    // closed contour, the last in the layer.
    EXPECT_EQ(context.startPoint, closed->GetLastPoint());
}

TEST(BorderConversions, LayerToBorderAndBackKeepsGeometryFlagsAndData)
{
    M2DSliceContourLayer layer;
    // Source default, contour type and target default are three different values, so the type seen
    // at the end shows where it came from.
    layer.GetDefaultTypeInfo().SetType(e2DSliceVectorTypeBorderUp);
    int payload = 0;
    M2DSliceContour* a = AddContour(layer, Square);
    a->GetTypeInfo().SetType(e2DSliceVectorTypeHatching);
    // The address is what matters: contour and point data are compared as pointers after the round
    // trip.
    a->SetData(&payload);
    a->SetMark(true);
    a->SetStatusByte(7);
    a->GetFirstPoint()->data = &payload;
    a->GetFirstPoint()->value = 42;
    // Open and inner, the opposite of the first contour, so a flag stuck at one value would show
    // up.
    M2DSliceContour* b = AddContour(layer, {{2, 2}, {8, 2}, {8, 8}}, false);
    b->SetOuter(false);

    MLongBorder border;
    border.AddNewContour()->AppendPoint(1, 1); // replaced
    M2DSliceConversions::Convert(layer, border);
    // Two and not three: the contour that was in the border before is gone.
    ASSERT_EQ(border.GetNumContours(), 2u);

    M2DSliceContourLayer back;
    back.GetDefaultTypeInfo().SetType(e2DSliceVectorTypeBorderDown);
    AddContour(back, {{9, 9}}); // replaced
    M2DSliceConversions::Convert(border, back);
    EXPECT_EQ(ContoursOf(back), ContoursOf(layer));
    M2DSliceContour const* a2 = back.GetFirstContour();
    M2DSliceContour const* b2 = a2->GetNextContour();
    EXPECT_TRUE(a2->IsClosed() && a2->IsOuter() && a2->GetMark());
    EXPECT_EQ(a2->GetStatusByte(), 7);
    EXPECT_EQ(a2->GetData(), &payload);
    EXPECT_EQ(a2->GetFirstPoint()->data, &payload);
    EXPECT_EQ(a2->GetFirstPoint()->value, 42);
    EXPECT_FALSE(b2->IsClosed() || b2->IsOuter());
    // Type infos are not carried: both come back with the layer's default.
    EXPECT_EQ(a2->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeBorderDown);
    EXPECT_EQ(b2->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeBorderDown);
    // The contours that came back draw on the pool of the layer they are in, not on that of the
    // source layer.
    EXPECT_EQ(a2->GetPool(), back.GetPointPool());
}

namespace
{
// Counts the hooks of the border component.
class CountingSlice : public M2DSlice
{
public:
    // Counts, then calls the base class, so the slice still does its own work on access.
    void _OnAccessBorder() const override
    {
        ++accesses;
        M2DSlice::_OnAccessBorder();
    }
    void _OnChangedBorder() override
    {
        ++changes;
        M2DSlice::_OnChangedBorder();
    }
    // Mutable because the access hook is const and still has to count.
    mutable int accesses = 0;
    int changes = 0;
};
} // namespace

TEST(BorderConversions, SlicesAreReadAndWrittenThroughTheirHooks)
{
    CountingSlice slice;
    MLongBorder border;
    MLongBorderContour* c = border.AddNewContour();
    c->AppendPoint(0, 0);
    c->AppendPoint(0, 100);
    c->AppendPoint(100, 0);
    // With false the border keeps its contour, as the count of 1 below shows; with true, further
    // down, it is emptied.
    M2DSliceConversions::SetSlice(slice, border, false);
    // One change is reported for the whole call, not one per contour or point.
    EXPECT_EQ(slice.changes, 1);
    EXPECT_EQ(border.GetNumContours(), 1u);
    EXPECT_EQ(slice.GetXYArea().maxX, 100);

    MLongBorder read;
    // Earlier calls may already have read the border, so only the increase during QuerySlice is
    // checked.
    int const before = slice.accesses;
    M2DSliceConversions::QuerySlice(slice, read);
    EXPECT_GT(slice.accesses, before);
    ASSERT_EQ(read.GetNumContours(), 1u);
    EXPECT_EQ(read.GetFirstContour()->GetNumPoints(), 3u);

    M2DSliceConversions::SetSlice(slice, border, true);
    EXPECT_EQ(border.GetNumContours(), 0u);
    // Still one contour and not two: the second SetSlice replaces the border instead of adding to
    // it.
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 1u);
}
