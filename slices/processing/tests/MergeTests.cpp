// Merging slices and joining contour layers at a seam.
#include "slices/processing/M2DSliceOperatorMerge.h"

#include "SliceProcessingTestSupport.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceTransformation.h"

#include <gtest/gtest.h>

using slicetest::RectCW;

namespace
{
// One pair of rectangles with the seam between them. first goes into border 1 and second into
// border 2; a and b are the coordinates of their facing edges, in x for left and right, in y for
// above and below.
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
    // The union is collected in border 2, and border 1 is left empty.
    EXPECT_EQ(b1.GetNumContours(), 0u);
    ASSERT_EQ(b2.GetNumContours(), 1u);
    std::int64_t x0, y0, x1, y1;
    M2DSliceUtilities::GetExtremes(b2, x0, y0, x1, y1);
    EXPECT_EQ(std::make_tuple(x0, y0, x1, y1), std::make_tuple(s.x0, s.y0, s.x1, s.y1));
    // Both rectangles span the full height or width of the box, so the area matches only if the
    // gap is filled. In the first row the inputs cover 2000000 and the union 2100000.
    EXPECT_NEAR(slicetest::MaterialArea(b2), double(s.x1 - s.x0) * double(s.y1 - s.y0), 1.0);
}

// a always belongs to border 1, whichever side it is on. With border 2 on the left, border 1
// begins at 1100 and border 2 ends at 1000, so a = 1100 and b = 1000. The second row has a = b =
// 1000: the rectangles touch and there is no gap to fill.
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
    // The facing edges lie at 1000 and 1100, so each pair has one coordinate that is off by 1.
    // Both passes use the same layers, so the second also relies on the first having left them
    // alone.
    for (auto [a, b] : {std::pair{999L, 1100L}, std::pair{1000L, 1101L}})
    {
        op.SetDirection(M2DSliceOperatorMergeAtCloseEdges::eBorder2RightOfBorder1, a, b);
        EXPECT_FALSE(op.Operate()) << a << " " << b;
        EXPECT_EQ(slicetest::Points(*b1.GetFirstContour()), RectCW(0, 0, 1000, 1000));
        EXPECT_EQ(slicetest::Points(*b2.GetFirstContour()), RectCW(1100, 0, 2100, 1000));
    }

    // A trapezoid next to the square: the extension keeps the slanted edge up to the seam.
    M2DSliceContourLayer t1, t2;
    // The top edge falls from 1000 at x = 0 to 800 at x = 1000, where it meets the height of the
    // rectangle in t2.
    slicetest::AddContour(t1, {{0, 0}, {0, 1000}, {1000, 800}, {1000, 0}});
    slicetest::AddContour(t2, RectCW(1100, 0, 2100, 800));
    op.SetBorder1(&t1);
    op.SetBorder2(&t2);
    op.SetDirection(M2DSliceOperatorMergeAtCloseEdges::eBorder2RightOfBorder1, 1000, 1100);
    ASSERT_TRUE(op.Operate());
    ASSERT_EQ(t2.GetNumContours(), 1u);
    // Width 1000 times the mean height (1000 + 800) / 2 = 900.
    double const trapezoid = 1000.0 * 900.0;
    // The seam lies at x = 1050. The strip from 1000 to 1050 is expected level at 800, giving
    // 40000; carrying the slope on to 790 would give 39750 and miss the tolerance. The rectangle,
    // extended to the left, covers 1050 x 800.
    EXPECT_NEAR(slicetest::MaterialArea(t2), trapezoid + 50.0 * 800.0 + 1050.0 * 800.0, 1.0);
}

// A square 1000 high and, 100 (or 101) to its right, a rectangle 600 high: each is extended to the seam at
// x = 1050 (the middle rounded toward zero), so the union holds 1050 x 1000 and the rest x 600.
TEST(MergeAtCloseEdgesSeam, UnequalHeightsShowWhereTheSeamLies)
{
    // (1000 + 1101) / 2 = 1050.5 becomes 1050. A seam at 1051 would make the union 400 larger, as
    // one more unit of width would be 1000 high instead of 600, so the tolerance of 1 tells the
    // two apart.
    for (std::int64_t start : {1100, 1101})
    {
        M2DSliceContourLayer b1, b2;
        slicetest::AddContour(b1, RectCW(0, 0, 1000, 1000));
        slicetest::AddContour(b2, RectCW(start, 0, 2100, 600));
        M2DSliceOperatorMergeAtCloseEdges op;
        op.SetBorder1(&b1);
        op.SetBorder2(&b2);
        op.SetDirection(M2DSliceOperatorMergeAtCloseEdges::eBorder2RightOfBorder1, 1000, long(start));
        ASSERT_TRUE(op.Operate()) << start;
        ASSERT_EQ(b2.GetNumContours(), 1u) << start;
        EXPECT_NEAR(slicetest::MaterialArea(b2), 1050.0 * 1000.0 + 1050.0 * 600.0, 1.0) << start;
    }
}

TEST(MergeOperator, ByTypePoursIntoEqualBlocks)
{
    M2DSlice a, b;
    // Both slices get a hatching block with one vector and equal type info, so merging by type
    // should join them into one block.
    for (M2DSlice* s : {&a, &b})
    {
        M2DSliceVectorBlock* v = s->GetVectorsUpdate()->AddNewBlock();
        v->GetTypeInfo().SetType(e2DSliceVectorTypeHatching);
        v->push_back(M2DSliceVector(0, 0, 10, 0));
        slicetest::AddContour(*s->GetBorderUpdate(), RectCW(0, 0, 10, 10));
    }
    // Only b has points, so a has no block to pour them into and needs a new one.
    M2DSlicePointBlock* p = b.GetPointsUpdate()->AddNewBlock();
    p->GetTypeInfo().SetType(e2DSliceVectorTypeBorder);
    p->push_back(M2DSlicePoint{1, 2});

    M2DSliceOperatorMerge op;
    op.mergeByType = true;
    op.input1 = &a;
    op.input2 = &b;
    // The output is also the first input, so a keeps its own content and only gains that of b: two
    // contours, not three.
    op.output = &a;
    op.Operate();
    EXPECT_EQ(a.GetBorder().GetNumContours(), 2u);
    ASSERT_EQ(a.GetVectors().GetNumBlocks(), 1u);
    EXPECT_EQ(a.GetVectors().GetFirstBlock()->size(), 2u);
    ASSERT_EQ(a.GetPoints().GetNumBlocks(), 1u);
    EXPECT_EQ(a.GetPoints().GetFirstBlock()->size(), 1u);
    EXPECT_EQ(a.GetPoints().GetFirstBlock()->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeBorder); // a new block of its type

    // Without merge by type, an empty slice that is both first input and output ends up with just
    // the block and the contour of b.
    M2DSlice c;
    op.mergeByType = false;
    op.input1 = &c;
    op.input2 = &b;
    op.output = &c;
    op.Operate();
    EXPECT_EQ(c.GetVectors().GetNumBlocks(), 1u);
    EXPECT_EQ(c.GetBorder().GetNumContours(), 1u);

    // A null second input adds nothing, and the output, being the first input as well, is not
    // added to itself.
    op.input2 = nullptr;
    op.Operate();
    EXPECT_EQ(c.GetBorder().GetNumContours(), 1u);
}

// Both inputs merged into a third slice, first input first: with merge by type the vectors go into the
// output's block of equal type info (a block differing in one index is a block of its own) and are copied
// whatever the transfer switch says; contours, and without merge by type everything, are moved out of the
// inputs only with the transfer switch.
TEST(MergeOperator, TransferAndBlocksOfEqualTypeInfo)
{
    // What is expected for each pair of switches: the sizes of the output's vector blocks in
    // order, and what b still holds afterwards. It starts with one contour and two blocks.
    struct Row
    {
        bool transfer, mergeByType;
        std::vector<std::size_t> blockSizes;
        std::size_t contoursLeftInB, blocksLeftInB;
    } const rows[] = {{false, true, {1, 2, 1}, 1, 2},
                      {true, true, {1, 2, 1}, 0, 2},
                      {false, false, {1, 1, 1, 1}, 1, 2},
                      {true, false, {1, 1, 1, 1}, 0, 0}};
    for (Row const& row : rows)
    {
        // New slices for each row, because a transfer takes content out of the inputs.
        M2DSlice a, b, out;
        // Adds a block with a single vector. Its x start differs from call to call, 0 and 1 in a,
        // 2 and 3 in b, so a vector in the output can be traced to its source.
        auto block = [](M2DSlice& s, e2DSliceVectorType type, std::int64_t model, std::int64_t x) {
            M2DSliceVectorBlock* v = s.GetVectorsUpdate()->AddNewBlock();
            v->GetTypeInfo().SetType(type);
            v->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexModel, model);
            v->push_back(M2DSliceVector(x, 0, x + 1, 0));
        };
        slicetest::AddContour(*a.GetBorderUpdate(), RectCW(0, 0, 10, 10));
        block(a, e2DSliceVectorTypeHatching, 0, 0);
        block(a, e2DSliceVectorTypeBorder, 0, 1);
        slicetest::AddContour(*b.GetBorderUpdate(), RectCW(100, 0, 110, 10));
        block(b, e2DSliceVectorTypeBorder, 0, 2);
        block(b, e2DSliceVectorTypeHatching, 1, 3);

        M2DSliceOperatorMerge op;
        op.transfer = row.transfer;
        op.mergeByType = row.mergeByType;
        op.input1 = &a;
        op.input2 = &b;
        op.output = &out;
        op.Operate();
        SCOPED_TRACE(std::string(row.transfer ? "transfer" : "copy") + (row.mergeByType ? ", by type" : ""));
        ASSERT_EQ(out.GetBorder().GetNumContours(), 2u);
        // The contour of b has x values of 100 and 110, so 0 shows that the one from a comes
        // first.
        EXPECT_EQ(out.GetBorder().GetFirstContour()->GetFirstPoint()->x, 0);
        std::vector<std::size_t> sizes;
        for (M2DSliceVectorBlock const* v = out.GetVectors().GetFirstBlock(); v != nullptr; v = v->next)
            sizes.push_back(v->size());
        EXPECT_EQ(sizes, row.blockSizes);
        if (row.mergeByType)
        {
            // Blocks keep the order in which their types first turn up: hatching of model 0,
            // border, then hatching of model 1.
            M2DSliceVectorBlock const* border = out.GetVectors().GetFirstBlock()->next;
            EXPECT_EQ(border->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeBorder);
            EXPECT_EQ(border->at(1), M2DSliceVector(2, 0, 3, 0)); // b's vector after a's
            EXPECT_EQ(border->next->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel), 1);
        }
        EXPECT_EQ(b.GetBorder().GetNumContours(), row.contoursLeftInB);
        EXPECT_EQ(b.GetVectors().GetNumBlocks(), row.blocksLeftInB);
    }
}
