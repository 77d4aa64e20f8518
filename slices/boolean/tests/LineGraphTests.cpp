#include <gtest/gtest.h>

#include "slices/boolean/M2dBoolean.h"
#include "slices/boolean/M2dExactIntersection.h"

namespace
{
TEST(LineGraph, AddPointFindsExistingAndSortsRationalAfterInteger)
{
    M2dGraph g;
    M2dGraphPoint* a = g.AddPoint(3, 4);
    EXPECT_EQ(g.AddPoint(3, 4), a);
    M2dGraphPoint key;
    key.x = 3;
    key.y = 4;
    key.xNumerator = 1;
    key.denominator = 2;
    M2dGraphPoint* r = g.AddPoint(key);
    EXPECT_NE(r, a);
    EXPECT_EQ(MSORT_2D_BOOL_POINTS(a, r), -1);
    M2dGraphPoint key2 = key;
    key2.xNumerator = 2;
    key2.denominator = 4;
    EXPECT_EQ(g.AddPoint(key2), r); // 2/4 == 1/2
    EXPECT_EQ(g.GetPoints().size(), 2u);
}

TEST(LineGraph, AddLineToItselfIsRefused)
{
    M2dGraph g;
    M2dGraphPoint* p = g.AddPoint(0, 0);
    EXPECT_EQ(g.GetLines().AddLine(p, p, false), nullptr);
    EXPECT_EQ(g.GetLines().GetCount(), 0u);
    EXPECT_TRUE(p->lines.empty());
}

TEST(LineGraph, FindNextSegmentAtDeadEnd)
{
    M2dGraph g;
    M2dGraphLineElement* l = g.GetLines().AddLine(g.AddPoint(0, 0), g.AddPoint(1, 0), false);
    EXPECT_EQ(l->FindNextSegment(false), nullptr);
    EXPECT_EQ(l->GetID(), 1u);
    EXPECT_EQ(l->parent, l);
}

TEST(LineGraph, SwitchToIntegerMergesPointsWithSameFloor)
{
    M2dGraph g;
    M2dGraphPoint k1, k2;
    k1.x = k2.x = 5;
    k1.y = k2.y = 5;
    k1.xNumerator = 1;
    k1.denominator = 3;
    k2.yNumerator = 2;
    k2.denominator = 3;
    M2dGraphPoint* a = g.AddPoint(k1);
    M2dGraphPoint* b = g.AddPoint(k2);
    g.GetLines().AddLine(g.AddPoint(0, 0), a, false);
    g.GetLines().AddLine(b, g.AddPoint(10, 0), false);
    g.GetLines().AddLine(a, b, false); // becomes zero length
    g.SwitchToIntegerCoordinates();
    EXPECT_EQ(g.GetPoints().size(), 3u);
    EXPECT_EQ(g.GetLines().GetCount(), 2u);
    M2dGraphPoint* m = g.AddPoint(5, 5);
    EXPECT_EQ(m->lines.size(), 2u);
}

TEST(LineGraph, MergeWithBothFlagsOffChangesNothing)
{
    M2dGraph g;
    M2dGraphLineElement* l = g.GetLines().AddLine(g.AddPoint(0, 0), g.AddPoint(10, 0), false);
    M2dGraphLineElement* m = g.GetLines().AddLine(g.AddPoint(10, 0), g.AddPoint(20, 0), false);
    m->id = l->id;
    g.MergeLinesWithSameID(false, false);
    EXPECT_EQ(g.GetLines().GetCount(), 2u);
    g.MergeLinesWithSameID(true, false);
    EXPECT_EQ(g.GetLines().GetCount(), 1u);
    EXPECT_EQ(l->end->x, 20);
}

TEST(LineGraph, EmptyBoundingBoxUsesThe32BitLimits)
{
    M2dGraph g;
    g.CalculateBoundingBox();
    EXPECT_TRUE(g.GetBoundingBox().valid);
    EXPECT_EQ(g.GetBoundingBox().xMin, 2147483647);
    EXPECT_EQ(g.GetBoundingBox().xMax, -2147483648LL);
}

TEST(LineGraph, AddGraphCopyAndMove)
{
    for (bool move : {false, true})
    {
        M2dGraph a, b;
        b.GetLines().AddLine(b.AddPoint(0, 0), b.AddPoint(5, 0), false);
        b.GetLines().AddLine(b.AddPoint(5, 0), b.AddPoint(5, 5), true);
        a.AddGraph(b, true, false, false, move);
        EXPECT_EQ(a.GetLines().GetCount(), 2u);
        EXPECT_EQ(b.GetLines().GetCount(), move ? 0u : 2u);
        // Reversed on the way in.
        EXPECT_EQ(a.GetLines().GetHead()->start->x, 5);
        EXPECT_TRUE(a.GetLines().GetTail()->IsMirror());
    }
}

TEST(LineGraph, CoverageAroundPointAndClosedTest)
{
    M2dBoolean b;
    M2dGraphPoint* p = b.AddPoint(0, 0);
    b.GetLines().AddLine(b.AddPoint(-5, 5), p, false);
    M2dGraphLineElement* out = b.GetLines().AddLine(p, b.AddPoint(5, 5), false);
    EXPECT_TRUE(p->PointIsClosed());
    M2dGraph::OrderLinesAroundPoint(*p);
    EXPECT_FALSE(p->DETERMINE_POS_AT_LEFT_OF_SEGMENTS());
    out->SetClassification(-1);
    EXPECT_TRUE(p->DETERMINE_POS_AT_LEFT_OF_SEGMENTS());
    for (M2dGraphLineElement* l : p->lines)
        EXPECT_EQ(l->classification, -1);
}

TEST(LineGraph, SplitToMaximalLengthKeepsPointsOnOrLeftOfLine)
{
    M2dBoolean b;
    b.GetLines().AddLine(b.AddPoint(0, 0), b.AddPoint(123457, 71113), false);
    b.SplitAndClassify();
    for (M2dGraphLineElement* l = b.GetLines().GetHead(); l; l = l->next)
    {
        EXPECT_LE(std::hypot(double(l->end->x - l->start->x), double(l->end->y - l->start->y)), 50000.0);
        const long cr = (l->end->x - 0) * 71113 - (l->end->y - 0) * 123457;
        EXPECT_LE(cr, 0);
    }
}

TEST(LineGraph, DistanceBetweenSegments)
{
    M2dGraph g;
    M2dGraphLineElement* a = g.GetLines().AddLine(g.AddPoint(0, 0), g.AddPoint(10, 0), false);
    M2dGraphLineElement* b = g.GetLines().AddLine(g.AddPoint(10, 5), g.AddPoint(0, 5), false);
    M2dGraphLineElement* c = g.GetLines().AddLine(g.AddPoint(0, -5), g.AddPoint(10, -5), false);
    EXPECT_DOUBLE_EQ(a->Distance(*b), 5.0);
    EXPECT_DOUBLE_EQ(a->OutwardsDistance(*b), 5.0);
    EXPECT_EQ(a->OutwardsDistance(*c), 1.7976931348623157e308);
}
} // namespace

namespace
{
TEST(LineGraph, TranslateSwapAndRemoveByType)
{
    M2dGraph a, b;
    M2dGraphLineElement* l = a.GetLines().AddLine(a.AddPoint(0, 0), a.AddPoint(10, 0), false);
    l->SetLineType(2);
    a.GetLines().AddLine(a.AddPoint(10, 0), a.AddPoint(10, 10), false);
    b.GetLines().AddLine(b.AddPoint(5, 5), b.AddPoint(6, 6), false);
    a.Translate(100, -100);
    EXPECT_EQ(l->start->x, 100);
    EXPECT_EQ(l->start->y, -100);
    a.SwapWith(b);
    EXPECT_EQ(a.GetLines().GetCount(), 1u);
    EXPECT_EQ(b.GetLines().GetCount(), 2u);
    b.RemoveLinesWithType(2);
    EXPECT_EQ(b.GetLines().GetCount(), 1u);
}

TEST(Fractions, ValuesBetweenAndOn)
{
    M64Fraction f{1, 4};
    EXPECT_EQ(f.GetValueBetween(0, 50), 12);
    EXPECT_EQ(f.GetValueBetween(-100, 0), -75);
    EXPECT_EQ(f.GetValueOn(10, 7), 11);
    EXPECT_EQ(f.GetNominatorBetween(2, 6), 1 * 4 + 4 * 2);
    M64Fraction g{6, -4};
    g.OptimiseDenominator();
    EXPECT_EQ(g.numerator, 3);
    EXPECT_EQ(g.denominator, -2);
    M2dGraph gr;
    M2dGraphLineElement* x = gr.GetLines().AddLine(gr.AddPoint(0, 0), gr.AddPoint(1, 0), false);
    M2dGraphLineElement* y = gr.GetLines().AddLine(gr.AddPoint(0, 1), gr.AddPoint(1, 1), false);
    EXPECT_FALSE(M2dGraphRayCastIntersection::CompareSegmentsAdditionalInformation(x, x));
    EXPECT_TRUE(M2dGraphRayCastIntersection::CompareSegmentsAdditionalInformation(y, x));
    EXPECT_FALSE(M2dGraphRayCastIntersection::CompareSegmentsAdditionalInformation(x, y));
}
} // namespace
