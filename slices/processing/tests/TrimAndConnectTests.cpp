// Trim-and-connect: pieces of a first layer inside a second one, joined through the second layer's
// outline.

#include "SliceProcessingTestSupport.h"

#include "slices/processing/M2DSliceOperatorTrimAndConnect.h"

#include <gtest/gtest.h>

using namespace slicetest;

namespace
{
M2DSliceContourLayer Layer(std::vector<Poly> const& polys)
{
    M2DSliceContourLayer layer;
    AddPolys(layer, polys);
    return layer;
}

TEST(TrimAndConnect, PiecesMeetingOnTheClipOutlineAreJoinedWithoutDuplicates)
{
    M2DSliceContourLayer first = Layer({RectCW(0, 0, 3000, 1000)});
    M2DSliceContourLayer second = Layer({RectCW(1000, -1000, 2000, 2000)});
    M2DSliceContourLayer result = Layer({RectCW(0, 0, 1, 1)}); // emptied
    M2DSliceOperatorTrimAndConnect op;
    op.firstLayer = &first;
    op.secondLayer = &second;
    op.resultLayer = &result;
    ASSERT_TRUE(op.Operate());
    ASSERT_EQ(result.GetNumContours(), 1u);
    // The bottom piece comes first, runs on up the left side and along the top piece.
    EXPECT_EQ(Points(*result.GetFirstContour()), (Poly{{2000, 0}, {1000, 0}, {1000, 1000}, {2000, 1000}}));
    EXPECT_FALSE(result.GetFirstContour()->IsClosed());
    // Left: the right side inside the first layer and the two outside pieces of the second layer.
    EXPECT_EQ(op.GetConnectorLayer().GetNumContours(), 3u);
}

TEST(TrimAndConnect, SecondLayerCoveringTheFirstLeavesItsOutlinesUnjoined)
{
    M2DSliceContourLayer first = Layer({RectCW(0, 0, 1000, 1000), RectCW(2000, 0, 3000, 1000)});
    M2DSliceContourLayer second = Layer({RectCW(-5000, -5000, 8000, 8000)});
    M2DSliceContourLayer result;
    M2DSliceOperatorTrimAndConnect op;
    op.firstLayer = &first;
    op.secondLayer = &second;
    op.resultLayer = &result;
    ASSERT_TRUE(op.Operate());
    ASSERT_EQ(result.GetNumContours(), 2u);
    EXPECT_TRUE(result.GetFirstContour()->IsClosed());
    EXPECT_DOUBLE_EQ(MaterialArea(result), 2e6);
}

TEST(TrimAndConnect, MissingLayerRefuses)
{
    M2DSliceOperatorTrimAndConnect op;
    EXPECT_FALSE(op.Operate());
}
} // namespace
