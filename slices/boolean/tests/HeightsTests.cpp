/*
 * Follows the heights attached to points through the boolean engine: averaged where contours share
 * a point, interpolated where lines cross or are halved, and carried along when a border is
 * offset. Heights enter either as the data pointer of border points or through AddHeightToPoint,
 * and splitting then gives heights to the points it creates. The tests find those points by
 * calling AddPoint again at the expected coordinates, which returns the point already there.
 * Results are read back from the graph or from the data pointers of the resulting border.
 */
#include <gtest/gtest.h>

#include "BooleanTestHelpers.h"
#include "slices/boolean/M2dBooleanWithZInfo.h"
#include "slices/boolean/M2dOffsetter.h"

using namespace booltest;

namespace
{
// Packs a height into the pointer-sized data slot of a border point. The value is a number, not an
// address, so it is read back with a cast to intptr_t and must not be dereferenced.
void* H(long h)
{
    return reinterpret_cast<void*>(intptr_t(h));
}

TEST(Heights, AverageTruncates)
{
    struct Row
    {
        std::vector<long> hs;
        // Expected sum divided by count, truncated toward zero: -1 and -2 sum to -3 and give -1,
        // where rounding down would give -2. With no heights the average is 0.
        long avg;
    } rows[] = {{{1, 2}, 1}, {{-1, -2}, -1}, {{}, 0}, {{10, 20}, 15}};
    for (const Row& r : rows)
    {
        M2dBooleanWithZInfo::MZInfo z;
        for (long h : r.hs)
            z.AddHeight(h);
        EXPECT_EQ(z.GetAverageHeight(), r.avg);
        EXPECT_EQ(z.GetNumHeights(), r.hs.size());
    }
}

TEST(Heights, SharedVertexAveragesItsHeights)
{
    M2dBooleanWithZInfo b;
    MLongBorder a;
    MLongBorderContour* c1 = a.AddNewContour();
    for (Pt p : RectCW(0, 0, 10, 10))
        c1->AppendPoint(p.x, p.y, H(10));
    MLongBorderContour* c2 = a.AddNewContour();
    for (Pt p : RectCW(10, 10, 20, 20))
        c2->AppendPoint(p.x, p.y, H(20));
    // The squares touch only at (10, 10), so that one graph point collects 10 from the first and
    // 20 from the second, which averages to 15.
    _AddBorderToBoolean(a, 0, &b, false, true);
    EXPECT_EQ(b.GetAverageHeightOfPoint(b.AddPoint(10, 10)), 15);
    b.SplitClassifyAndFilter(0, M2dBoolean::NoClass);
    MLongBorder r;
    b.MakeBorderWithHeights(r, M2dBoolean::NoClass, true, false, true);
    // Without this flag the test would pass unnoticed if the shared corner were missing from the
    // result.
    bool seen = false;
    for (const MLongBorderContour* c = r.GetFirstContour(); c; c = c->GetNextContour())
    {
        const MLongBorderPoint* p = c->GetFirstPoint();
        for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            if (p->x == 10 && p->y == 10)
            {
                EXPECT_EQ(reinterpret_cast<intptr_t>(p->data), 15);
                seen = true;
            }
    }
    EXPECT_TRUE(seen);
}

TEST(Heights, IntersectionInterpolatesCommonHeights)
{
    // A line from heights (0, 100) to the single height 50, crossed at a quarter of its length.
    M2dBooleanWithZInfo b;
    M2dGraphPoint* s = b.AddPoint(0, 0);
    M2dGraphPoint* e = b.AddPoint(40, 0);
    b.AddHeightToPoint(s, 0);
    b.AddHeightToPoint(s, 100);
    b.AddHeightToPoint(e, 50);
    b.GetLines().AddLine(s, e, false);
    // The crossing line has no heights, so it contributes none to the crossing point.
    b.GetLines().AddLine(b.AddPoint(10, -5), b.AddPoint(10, 5), false);
    b.Split();
    M2dGraphPoint* x = b.AddPoint(10, 0);
    // Only the first height has a partner at both ends; the 100 is dropped. From 0 to 50 at a
    // quarter is 12.5, truncated to 12.
    ASSERT_EQ(b.GetNumHeightsOfPoint(x), 1u);
    EXPECT_EQ(b.GetHeightOfPoint(x, 0), 12);
}

// A falling height is interpolated and averaged with truncation toward zero, not rounded down.
TEST(Heights, FallingHeightsTruncateTowardZero)
{
    {
        // From 50 down to 0, crossed at a quarter: 50 + trunc(-12.5) = 38.
        M2dBooleanWithZInfo b;
        M2dGraphPoint* s = b.AddPoint(0, 0);
        M2dGraphPoint* e = b.AddPoint(40, 0);
        b.AddHeightToPoint(s, 50);
        b.AddHeightToPoint(e, 0);
        b.GetLines().AddLine(s, e, false);
        b.GetLines().AddLine(b.AddPoint(10, -5), b.AddPoint(10, 5), false);
        b.Split();
        M2dGraphPoint* x = b.AddPoint(10, 0);
        ASSERT_EQ(b.GetNumHeightsOfPoint(x), 1u);
        EXPECT_EQ(b.GetHeightOfPoint(x, 0), 38);
    }
    {
        // Halving a line between heights -1 and -2: the middle gets -1.
        M2dBooleanWithZInfo b;
        M2dGraphPoint* s = b.AddPoint(0, 0);
        M2dGraphPoint* e = b.AddPoint(150000, 0);
        b.AddHeightToPoint(s, -1);
        b.AddHeightToPoint(e, -2);
        b.GetLines().AddLine(s, e, false);
        b.Split();
        EXPECT_EQ(b.GetHeightOfPoint(b.AddPoint(75000, 0), 0), -1);
        // Second halving: the middle's -1 and the end's -2 sum to -3, which again truncates to -1.
        EXPECT_EQ(b.GetHeightOfPoint(b.AddPoint(112500, 0), 0), -1);
    }
    {
        // The middle of a line from 0 to -150001 is at -75000, truncated like the heights.
        M2dBooleanWithZInfo b;
        b.GetLines().AddLine(b.AddPoint(0, 0), b.AddPoint(-150001, 0), false);
        b.Split();
        const size_t before = b.GetPoints().size();
        b.AddPoint(-75000, 0);
        // AddPoint grows the list only for a new position, so an unchanged size shows that the
        // split had already put a point at -75000.
        EXPECT_EQ(b.GetPoints().size(), before);
    }
}

TEST(Heights, LongLinesAreHalvedWithAveragedHeights)
{
    M2dBooleanWithZInfo b;
    M2dGraphPoint* s = b.AddPoint(0, 0);
    M2dGraphPoint* e = b.AddPoint(150000, 0);
    b.AddHeightToPoint(s, 0);
    b.AddHeightToPoint(e, 400);
    b.GetLines().AddLine(s, e, false);
    b.Split();
    // 150000 is halved to 75000, still over the limit, and then to 37500, which leaves four
    // pieces.
    EXPECT_EQ(b.GetLines().GetCount(), 4u);
    EXPECT_EQ(b.GetHeightOfPoint(b.AddPoint(75000, 0), 0), 200);
    // The second round averages with the height the first one gave the middle: (0 + 200) / 2 =
    // 100, and (200 + 400) / 2 = 300 on the other side.
    EXPECT_EQ(b.GetHeightOfPoint(b.AddPoint(37500, 0), 0), 100);
    EXPECT_EQ(b.GetHeightOfPoint(b.AddPoint(112500, 0), 0), 300);
}

// A line is halved while it reaches farther than the limit (50000) along either axis; one reaching
// exactly the limit stays whole. A far line three times the limit long (four pieces) makes the engine
// split at all.
TEST(Heights, LinesAreHalvedWhileLongerThanTheLimitAlongEitherAxis)
{
    struct Row
    {
        const char* what;
        long x, y;
        size_t lines;
    };
    const Row rows[] = {{"exactly the limit along x", 50000, 0, 1},
                        {"exactly the limit along y", 0, -50000, 1},
                        {"three times the limit along y", 0, 150000, 4},
                        {"just over the limit along y", 10, 50001, 2}};
    for (const Row& r : rows)
    {
        M2dBooleanWithZInfo b;
        M2dGraphPoint* s = b.AddPoint(0, 0);
        M2dGraphPoint* e = b.AddPoint(r.x, r.y);
        b.AddHeightToPoint(s, 0);
        b.AddHeightToPoint(e, 400);
        b.GetLines().AddLine(s, e, false);
        b.GetLines().AddLine(b.AddPoint(1000000, 0), b.AddPoint(1150000, 0), false);
        b.Split();
        // The far line always adds its own four pieces to those of the row's line.
        EXPECT_EQ(b.GetLines().GetCount(), r.lines + 4) << r.what;
    }
}

TEST(Heights, OffsetterCarriesHeights)
{
    M2dOffsetter o;
    MLongBorder in;
    MLongBorderContour* c = in.AddNewContour();
    // All corners share one height, so the expected value does not depend on which input point an
    // offset corner comes from.
    for (Pt p : RectCW(0, 0, 100000, 100000))
        c->AppendPoint(p.x, p.y, H(7));
    o.SetInputBorder(&in);
    o.withHeights = true;
    o.CreateOffset(1000);
    ASSERT_EQ(o.result->GetNumContours(), 1u);
    const MLongBorderPoint* p = o.result->GetFirstContour()->GetFirstPoint();
    for (uint64_t i = 0; i < o.result->GetFirstContour()->GetNumPoints(); ++i, p = p->next)
        EXPECT_EQ(reinterpret_cast<intptr_t>(p->data), 7) << "offset corners keep the height of their point";
}
} // namespace
