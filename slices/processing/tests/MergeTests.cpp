// Merging slices and joining contour layers at a seam.
#include "slices/processing/M2DSliceOperatorMerge.h"

#include "SliceProcessingTestSupport.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceTransformation.h"

#include <gtest/gtest.h>

using slicetest::RectCW;

namespace
{
struct Seam
{
    M2DSliceOperatorMergeAtCloseEdges::eDirection direction;
    slicetest::Poly first, second;
    long a, b;
    std::int64_t x0, y0, x1, y1; // the union's box
};

class MergeAtCloseEdges : public ::testing::TestWithParam<Seam>
{
};
} // namespace

TEST_P(MergeAtCloseEdges, GapOrTouchBecomesOneContour)
{
    Seam const s = GetParam();
    M2DSliceContourLayer b1, b2;
    slicetest::AddContour(b1, s.first);
    slicetest::AddContour(b2, s.second);
    M2DSliceOperatorMergeAtCloseEdges op;
    op.SetDirection(s.direction, s.a, s.b);
    op.SetBorder1(&b1);
    op.SetBorder2(&b2);
    ASSERT_TRUE(op.Operate());
    EXPECT_EQ(b1.GetNumContours(), 0u);
    ASSERT_EQ(b2.GetNumContours(), 1u);
    std::int64_t x0, y0, x1, y1;
    M2DSliceUtilities::GetExtremes(b2, x0, y0, x1, y1);
    EXPECT_EQ(std::make_tuple(x0, y0, x1, y1), std::make_tuple(s.x0, s.y0, s.x1, s.y1));
    EXPECT_NEAR(slicetest::MaterialArea(b2), double(s.x1 - s.x0) * double(s.y1 - s.y0), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, MergeAtCloseEdges,
    ::testing::Values(Seam{M2DSliceOperatorMergeAtCloseEdges::eBorder2RightOfBorder1, RectCW(0, 0, 1000, 1000),
                           RectCW(1100, 0, 2100, 1000), 1000, 1100, 0, 0, 2100, 1000},
                      Seam{M2DSliceOperatorMergeAtCloseEdges::eBorder2RightOfBorder1, RectCW(0, 0, 1000, 1000),
                           RectCW(1000, 0, 2000, 1000), 1000, 1000, 0, 0, 2000, 1000},
                      Seam{M2DSliceOperatorMergeAtCloseEdges::eBorder2LeftOfBorder1, RectCW(1100, 0, 2100, 1000),
                           RectCW(0, 0, 1000, 1000), 1100, 1000, 0, 0, 2100, 1000},
                      Seam{M2DSliceOperatorMergeAtCloseEdges::eBorder2BelowBorder1, RectCW(0, 1100, 1000, 2100),
                           RectCW(0, 0, 1000, 1000), 1100, 1000, 0, 0, 1000, 2100},
                      Seam{M2DSliceOperatorMergeAtCloseEdges::eBorder2AboveBorder1, RectCW(0, 0, 1000, 1000),
                           RectCW(0, 1100, 1000, 2100), 1000, 1100, 0, 0, 1000, 2100}));

TEST(MergeAtCloseEdgesSeam, LiesInTheMiddleAndAWrongCoordinateChangesNothing)
{
    M2DSliceContourLayer b1, b2;
    slicetest::AddContour(b1, RectCW(0, 0, 1000, 1000));
    slicetest::AddContour(b2, RectCW(1100, 0, 2100, 1000));
    M2DSliceOperatorMergeAtCloseEdges op;
    op.SetBorder1(&b1);
    op.SetBorder2(&b2);
    op.SetDirection(M2DSliceOperatorMergeAtCloseEdges::eBorder2RightOfBorder1, 999, 1100);
    EXPECT_FALSE(op.Operate());
    EXPECT_EQ(slicetest::Points(*b1.GetFirstContour()), RectCW(0, 0, 1000, 1000));
    EXPECT_EQ(slicetest::Points(*b2.GetFirstContour()), RectCW(1100, 0, 2100, 1000));

    // A trapezoid next to the square: the extension keeps the slanted edge up to the seam.
    M2DSliceContourLayer t1, t2;
    slicetest::AddContour(t1, {{0, 0}, {0, 1000}, {1000, 800}, {1000, 0}});
    slicetest::AddContour(t2, RectCW(1100, 0, 2100, 800));
    op.SetBorder1(&t1);
    op.SetBorder2(&t2);
    op.SetDirection(M2DSliceOperatorMergeAtCloseEdges::eBorder2RightOfBorder1, 1000, 1100);
    ASSERT_TRUE(op.Operate());
    ASSERT_EQ(t2.GetNumContours(), 1u);
    double const trapezoid = 1000.0 * 900.0;
    EXPECT_NEAR(slicetest::MaterialArea(t2), trapezoid + 50.0 * 800.0 + 1050.0 * 800.0, 1.0);
}

TEST(MergeOperator, ByTypePoursIntoEqualBlocks)
{
    M2DSlice a, b;
    for (M2DSlice* s : {&a, &b})
    {
        M2DSliceVectorBlock* v = s->GetVectorsUpdate()->AddNewBlock();
        v->GetTypeInfo().SetType(e2DSliceVectorTypeHatching);
        v->push_back(M2DSliceVector(0, 0, 10, 0));
        slicetest::AddContour(*s->GetBorderUpdate(), RectCW(0, 0, 10, 10));
    }
    M2DSlicePointBlock* p = b.GetPointsUpdate()->AddNewBlock();
    p->GetTypeInfo().SetType(e2DSliceVectorTypeBorder);
    p->push_back(M2DSlicePoint{1, 2});

    M2DSliceOperatorMerge op;
    op.mergeByType = true;
    op.input1 = &a;
    op.input2 = &b;
    op.output = &a;
    op.Operate();
    EXPECT_EQ(a.GetBorder().GetNumContours(), 2u);
    ASSERT_EQ(a.GetVectors().GetNumBlocks(), 1u);
    EXPECT_EQ(a.GetVectors().GetFirstBlock()->size(), 2u);
    ASSERT_EQ(a.GetPoints().GetNumBlocks(), 1u);
    EXPECT_EQ(a.GetPoints().GetFirstBlock()->size(), 1u);

    M2DSlice c;
    op.mergeByType = false;
    op.input1 = &c;
    op.input2 = &b;
    op.output = &c;
    op.Operate();
    EXPECT_EQ(c.GetVectors().GetNumBlocks(), 1u);
    EXPECT_EQ(c.GetBorder().GetNumContours(), 1u);

    op.input2 = nullptr;
    op.Operate();
    EXPECT_EQ(c.GetBorder().GetNumContours(), 1u);
}
