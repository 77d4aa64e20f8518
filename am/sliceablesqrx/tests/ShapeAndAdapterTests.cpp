#include "SliceablesTestSupport.h"

#include "am/assemblies/Shape.h"
#include "am/sliceablesqrx/SliceableFromSource2DSlices.h"
#include "am/sliceablesqrx/SliceableShape.h"
#include "am/sliceablesqrx/SliceableStl.h"
#include "am/sliceablesqrx/SliceableStlVector.h"
#include "am/sliceablesqrx/SliceableVolumeStructure.h"
#include "am/sliceablesqrx/SliceableZRange.h"
#include "math/mathcore/MMTransform.h"
#include "math/mathcore/MMTransformStack.h"
#include "slices/processing/M2DSliceStackPostProcessSources.h"

#include <gtest/gtest.h>

using namespace TrevAM;
using namespace SliceablesTest;

namespace
{
// A square of 10 mm seen from a sliceable shape over the shape's own mesh.
struct SquareShape
{
    SquareShape() : shape(true, false) { AddBox(*shape.GetStl(), 0, 0, 0, 100000, 100000, 100000); }
    Shape shape;
};

TEST(SliceableShape, OverlapOffsetMovesTheBorderAfterSlicing)
{
    SquareShape square;
    square.shape.GetPropertiesUpdate().OverlapOffset2D = 1000;
    square.shape.GetPropertiesUpdate().Unify = true;
    SliceableShape const sliceable(&square.shape, nullptr, ITrevAMSliceable::Options());
    DirectSlice direct(50000);
    ASSERT_TRUE(sliceable.SliceContext(direct.context));
    // A positive overlap grows the area: the border moves out by the overlap.
    EXPECT_EQ(BorderBox(direct.slice), (std::array<std::int64_t, 4>{-1000, 101000, -1000, 101000}));
}

// A negative overlap shrinks the border by as much.
TEST(SliceableShape, ANegativeOverlapOffsetShrinksTheBorder)
{
    SquareShape square;
    square.shape.GetPropertiesUpdate().OverlapOffset2D = -1000;
    SliceableShape const sliceable(&square.shape, nullptr, ITrevAMSliceable::Options());
    DirectSlice direct(50000);
    ASSERT_TRUE(sliceable.SliceContext(direct.context));
    EXPECT_EQ(BorderBox(direct.slice), (std::array<std::int64_t, 4>{1000, 99000, 1000, 99000}));
}

// Two overlapping cubes in one mesh cut into two overlapping contours; the sliceable's own unify option
// joins them as the shape's "Unify" does.
TEST(SliceableShape, TheUnifyOptionJoinsOverlappingContours)
{
    for (bool unify : {false, true})
    {
        SquareShape square;
        AddBox(*square.shape.GetStl(), 50000, 0, 0, 150000, 100000, 100000);
        SliceableShape sliceable(&square.shape, nullptr, ITrevAMSliceable::Options());
        SliceableShape::Options options;
        options.unify = unify;
        sliceable.SetOptions(options);
        DirectSlice direct(50000);
        ASSERT_TRUE(sliceable.SliceContext(direct.context));
        EXPECT_EQ(NumContours(direct.slice), unify ? 1u : 2u) << unify;
        EXPECT_EQ(BorderBox(direct.slice), (std::array<std::int64_t, 4>{0, 150000, 0, 100000})) << unify;
    }
}

TEST(SliceableShape, OnlyASurfaceThatIsNotSolidIsThickened)
{
    for (bool solid : {false, true})
    {
        SquareShape square;
        square.shape.GetPropertiesUpdate().IsSupposedSolid = solid;
        square.shape.GetPropertiesUpdate().Thickness = 5000;
        SliceableShape const sliceable(&square.shape, nullptr, ITrevAMSliceable::Options());
        EXPECT_EQ(sliceable.createThickness, !solid);
        EXPECT_EQ(sliceable.thickness, solid ? 0 : 5000);
        EXPECT_EQ(sliceable.GetOptions().notSolid, !solid);
    }
    // Any thickness but 0 thickens an open surface, the smallest one too.
    for (long thickness : {0L, 1L})
    {
        SquareShape square;
        square.shape.GetPropertiesUpdate().IsSupposedSolid = false;
        square.shape.GetPropertiesUpdate().Thickness = thickness;
        SliceableShape const sliceable(&square.shape, nullptr, ITrevAMSliceable::Options());
        EXPECT_EQ(sliceable.createThickness, thickness != 0) << thickness;
        EXPECT_EQ(sliceable.thickness, thickness);
    }
}

TEST(SliceableShape, TheProcessWideSwitchOverridesGraphToPoints)
{
    SquareShape square;
    ITrevAMSliceable::Options options;
    options.graphs.toPoints = true;
    SliceableShape::SetIgnoreParentSliceGraphsToPointsFlag(true, false);
    SliceableShape const overridden(&square.shape, nullptr, options);
    SliceableShape::SetIgnoreParentSliceGraphsToPointsFlag(false, true);
    SliceableShape const plain(&square.shape, nullptr, options);
    EXPECT_FALSE(overridden.GetOptions().sliceGraphToPoints);
    EXPECT_TRUE(plain.GetOptions().sliceGraphToPoints);
}

TEST(SliceableStlVector, AWallSplitOverThreeMeshesBecomesOneClosedContour)
{
    MStlBase south, east, northWest;
    AddWall(south, 0, 0, 20000, 0, 0, 10000);
    AddWall(east, 20000, 0, 20000, 20000, 0, 10000);
    AddWall(northWest, 20000, 20000, 0, 20000, 0, 10000);
    AddWall(northWest, 0, 20000, 0, 0, 0, 10000);
    // Taken as solids, each piece leaves an open contour in its border for the join.
    std::vector<MStlBase const*> const meshes{&south, &east, &northWest};
    SliceableStlVector const sliceable(&meshes, nullptr);
    EXPECT_EQ(Extremes(sliceable), (Box{0, 20000, 0, 20000, 0, 10000}));
    DirectSlice direct(5000);
    ASSERT_TRUE(sliceable.SliceContext(direct.context));
    EXPECT_TRUE(direct.context.errors.empty());
    ASSERT_EQ(NumContours(direct.slice), 1u);
    EXPECT_TRUE(direct.slice.GetBorder().GetFirstContour()->IsClosed());
    EXPECT_NEAR(EnclosedArea(direct.slice.GetBorder()), 20000.0 * 20000.0, 20000.0 * 4 * 0.001 * 10);
}

// A mesh sliceable that fails fails the whole slice call; the others' contours still reach the slice.
TEST(SliceableStlVector, AMeshThatCannotBeSlicedFailsTheCall)
{
    MStlBase box;
    AddBox(box, 0, 0, 0, 20000, 20000, 10000);
    std::vector<MStlBase const*> const meshes{&box, nullptr};
    SliceableStlVector const sliceable(&meshes, nullptr);
    DirectSlice direct(5000);
    EXPECT_FALSE(sliceable.SliceContext(direct.context));
    EXPECT_EQ(NumContours(direct.slice), 1u);
}

// The switch reaches the mesh sliceables: the open contour of a solid mesh stays in the border when refused
// (with an error the vector does not pass on) and is kept out of it when allowed.
TEST(SliceableStlVector, OpenContoursAllowedReachTheJoin)
{
    for (bool allow : {false, true})
    {
        MStlBase open;
        AddBox(open, 0, 0, 0, 20000, 20000, 10000, true);
        std::vector<MStlBase const*> const meshes{&open};
        SliceableStlVector const sliceable(&meshes, nullptr, allow);
        DirectSlice direct(5000);
        sliceable.SliceContext(direct.context);
        EXPECT_EQ(NumContours(direct.slice), allow ? 0u : 1u) << allow;
    }
}

TEST(SliceableStlVector, AnEmptyListLeavesTheSliceAndGivesTheEmptyBox)
{
    std::vector<MStlBase const*> const none;
    SliceableStlVector const sliceable(&none, nullptr);
    EXPECT_EQ(Extremes(sliceable), EmptyBox());
    DirectSlice direct(5000);
    EXPECT_TRUE(sliceable.SliceContext(direct.context));
    EXPECT_TRUE(direct.slice.IsEmpty());
    ISliceable::ContextSlice noSlice;
    noSlice.zArea = M2DSliceZArea(5000);
    EXPECT_FALSE(sliceable.SliceContext(noSlice));
}

struct ZRangeCase
{
    char const* what;
    std::int64_t sourceZ0, sourceZ1, rangeMin, rangeMax;
    std::int64_t expectZ0, expectZ1;
};

class SliceableZRangeTable : public testing::TestWithParam<ZRangeCase>
{
};

TEST_P(SliceableZRangeTable, ClipsTheExtremesInZOnly)
{
    ZRangeCase const& c = GetParam();
    MStlBase mesh;
    AddBox(mesh, 0, 0, c.sourceZ0, 1000, 2000, c.sourceZ1);
    auto source = std::make_shared<SliceableStl const>(&mesh, nullptr, ITrevAMSliceable::Options());
    SliceableZRange range(source);
    range.SetRange(c.rangeMin, c.rangeMax);
    EXPECT_EQ(Extremes(range), (Box{0, 1000, 0, 2000, c.expectZ0, c.expectZ1})) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, SliceableZRangeTable,
                         testing::Values(ZRangeCase{"2 to 5 mm of 0 to 10 mm", 0, 100000, 20000, 50000, 20000, 50000},
                                         ZRangeCase{"a source inside the range", 30000, 40000, 20000, 50000, 30000,
                                                    40000}));

TEST(SliceableZRange, AHeightCountsFromTheSourceBottom)
{
    MStlBase mesh;
    AddBox(mesh, 0, 0, 5000, 1000, 1000, 20000);
    SliceableStl const source(&mesh, nullptr, ITrevAMSliceable::Options());
    SliceableZRange range(&source);
    range.SetRangeMin(1234);
    range.SetRange(std::int64_t{10000});
    EXPECT_EQ(range.GetRangeMax(), 15000);
    EXPECT_EQ(range.GetRangeMin(), 1234);
    DirectSlice direct(10000);
    EXPECT_TRUE(range.SliceContext(direct.context));
    EXPECT_EQ(NumContours(direct.slice), 1u);
}

struct SourceCase
{
    char const* what;
    std::int64_t z;
    bool found;
    std::uint64_t contours; // contours of the delivered slice
};

class SliceableFromSourceTable : public testing::TestWithParam<SourceCase>
{
};

TEST_P(SliceableFromSourceTable, PicksTheSliceOfExactlyThatZ)
{
    SourceCase const& c = GetParam();
    Source2DSlicesVectorOfSlices source;
    // Slices at 0.1, 0.2, 0.2 and 0.3 mm; slice i carries i + 1 contours.
    std::int64_t const heights[] = {1000, 2000, 2000, 3000};
    for (std::size_t i = 0; i < 4; ++i)
    {
        auto slice = boost::shared_ptr<M2DSlice>(new M2DSlice(heights[i]));
        for (std::size_t k = 0; k <= i; ++k)
        {
            M2DSliceContour* contour = slice->GetBorderUpdate()->AddNewContour();
            contour->AppendPoint(0, 0), contour->AppendPoint(1000, 0), contour->AppendPoint(1000, 1000);
        }
        source.GetVector().push_back(slice);
    }
    SliceableFromSource2DSlices const sliceable(&source, ITrevAMSliceable::Options());
    Box const box = Extremes(sliceable);
    EXPECT_EQ(box[4], 1000);
    EXPECT_EQ(box[5], 3000);
    DirectSlice direct(c.z);
    EXPECT_EQ(sliceable.SliceContext(direct.context), c.found) << c.what;
    EXPECT_EQ(NumContours(direct.slice), c.contours) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, SliceableFromSourceTable,
                         testing::Values(SourceCase{"the first slice", 1000, true, 1},
                                         SourceCase{"two at one z: the later", 2000, true, 3},
                                         SourceCase{"between slices", 2500, false, 0}));

// The extremes' x and y are the source's XY area, its four values in their order.
TEST(SliceableFromSource2DSlices, XAndYComeFromTheSourcesArea)
{
    M2DSliceStack stack;
    M2DSliceContour* contour =
        stack.GetSliceAtPosition(M2DSliceZArea(4000), true)->GetBorderUpdate()->AddNewContour();
    contour->AppendPoint(0, 0), contour->AppendPoint(3000, 0), contour->AppendPoint(3000, 1000);
    contour->SetClosed(true);
    SliceableFromSource2DSlices const sliceable(&stack, ITrevAMSliceable::Options());
    M2DSliceXYArea const area = stack.GetXYArea();
    ASSERT_EQ(area.maxX - area.minX, 3000);
    ASSERT_EQ(area.maxY - area.minY, 1000);
    EXPECT_EQ(Extremes(sliceable), (Box{area.minX, area.maxX, area.minY, area.maxY, 4000, 4000}));
}

TEST(SliceableFromSource2DSlices, ASourceWithoutSlicesGivesTheEmptyBox)
{
    Source2DSlicesVectorOfSlices source;
    SliceableFromSource2DSlices const sliceable(&source, ITrevAMSliceable::Options());
    EXPECT_EQ(Extremes(sliceable), EmptyBox());
    DirectSlice direct(1000);
    EXPECT_FALSE(sliceable.SliceContext(direct.context));
    ISliceable::ContextSlice noSlice;
    noSlice.zArea = M2DSliceZArea(1000);
    EXPECT_FALSE(sliceable.SliceContext(noSlice));

    // One slice is a range from its z to its z; no source at all slices nothing.
    auto only = boost::shared_ptr<M2DSlice>(new M2DSlice(4000));
    M2DSliceContour* contour = only->GetBorderUpdate()->AddNewContour();
    contour->AppendPoint(0, 0), contour->AppendPoint(1000, 0), contour->AppendPoint(1000, 1000);
    source.GetVector().push_back(only);
    SliceableFromSource2DSlices const single(&source, ITrevAMSliceable::Options());
    Box const box = Extremes(single);
    EXPECT_EQ(box[4], 4000);
    EXPECT_EQ(box[5], 4000);
    SliceableFromSource2DSlices const none(nullptr, ITrevAMSliceable::Options());
    DirectSlice nothing(4000);
    EXPECT_FALSE(none.SliceContext(nothing.context));
    EXPECT_EQ(Extremes(none), EmptyBox());
}

TEST(SliceableShape, UnifyUnitesTheContoursOfOneSliceAndTheOptionsReachTheMeshSlicer)
{
    for (bool unify : {false, true})
    {
        Shape shape(true, false);
        AddBox(*shape.GetStl(), 0, 0, 0, 100000, 100000, 100000);
        AddBox(*shape.GetStl(), 50000, 0, 0, 150000, 100000, 100000);
        shape.GetPropertiesUpdate().Unify = unify;
        SliceableShape const sliceable(&shape, nullptr, ITrevAMSliceable::Options());
        DirectSlice direct(50000);
        ASSERT_TRUE(sliceable.SliceContext(direct.context));
        EXPECT_EQ(NumContours(direct.slice), unify ? 1u : 2u) << unify;
    }
    ITrevAMSliceable::Options options;
    options.triangles.toContours = true;
    options.triangles.distance = 55;
    SquareShape square;
    SliceableShape const configured(&square.shape, nullptr, options);
    EXPECT_TRUE(configured.GetOptions().trianglesToContours);
    EXPECT_EQ(configured.GetOptions().triangleDistance, 55);
}

TEST(ConvertToTransformMatrix, StacksMultiplyInStackOrderOtherKindsFail)
{
    MMTransformMatrix a = Moved(1000, 0, 0);
    MMTransformMatrix b;
    b.MakeRotationXYZ(0, 0, 90);
    MMTransformMatrix c = Moved(0, 0, 500);
    MMTransformStack inner;
    inner.PostMultiply(b);
    inner.PostMultiply(c);
    MMTransformStack outer;
    outer.PostMultiply(a);
    outer.PostMultiply(inner);
    MMTransformMatrix converted;
    ASSERT_TRUE(ConvertToTransformMatrix(outer, converted));
    MMTransformMatrix expected = a;
    expected.PostMultiply(b);
    expected.PostMultiply(c);
    for (unsigned short r = 0; r < 4; ++r)
        for (unsigned short k = 0; k < 4; ++k)
            EXPECT_NEAR(converted.GetElement(r, k, false), expected.GetElement(r, k, false), 1e-9);

    MMTransformStack empty;
    ASSERT_TRUE(ConvertToTransformMatrix(empty, converted));
    EXPECT_TRUE(converted.IsIdentity());

    // A transform of a third kind, alone or inside a stack, has no matrix form here.
    MMTransformIdentity const other;
    EXPECT_FALSE(ConvertToTransformMatrix(other, converted));
    MMTransformStack holding;
    holding.PostMultiply(a);
    holding.PostMultiply(other);
    EXPECT_FALSE(ConvertToTransformMatrix(holding, converted));
}
} // namespace
