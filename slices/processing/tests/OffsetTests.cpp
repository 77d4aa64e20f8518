// Offsets of contour layers against closed forms, and double-sided outlines of contour lines.

#include "SliceProcessingTestSupport.h"

#include "slices/processing/M2DSliceOffset.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace slicetest;
using namespace M2DSliceUtilities;

namespace
{
// At 10000 units to the millimetre the square is 80000 units wide after shrinking by kDistance and
// 120000 after growing, so the shrunk contour stays well clear of vanishing.
constexpr std::int64_t kSide = 100000;    // 10 mm
constexpr std::int64_t kDistance = 10000; // 1 mm

M2DSliceContourLayer Square()
{
    M2DSliceContourLayer layer;
    AddContour(layer, RectCW(0, 0, kSide, kSide));
    return layer;
}

struct ClosedFormRow
{
    // Also becomes the suffix of the generated test's name, so it must be unique in the table and
    // hold only letters, digits and underscores.
    char const* name; // what the row probes
    // Positive values move the outline inwards, negative ones outwards.
    long distance;    // signed offset
    bool rounded;     // rounded default parameters, else the unrounded ones
    double expected;  // area in square units
    // For the rounded growth this is 2 * pi * 10000 * 100, about 6.3 million, some 2 % of the 314
    // million that the four corner sectors add.
    double tolerance; // absolute, square units
};

class OffsetClosedForm : public ::testing::TestWithParam<ClosedFormRow>
{
};

TEST_P(OffsetClosedForm, SquareAreaMatches)
{
    ClosedFormRow const& row = GetParam();
    M2DSliceContourLayer const in = Square();
    M2DSliceContourLayer out;
    M2dOffsetParameters const p =
        row.rounded ? GetDefaultOffsetParametersRounded() : GetDefaultOffsetParametersUnRounded();
    Offset2D(in, out, row.distance, &p);
    // Asserted rather than expected, because the next line dereferences the first contour.
    ASSERT_EQ(out.GetNumContours(), 1u);
    EXPECT_TRUE(out.GetFirstContour()->IsOuter());
    EXPECT_NEAR(MaterialArea(out), row.expected, row.tolerance);
}

double const a = double(kSide);
double const d = double(kDistance);
// Chords of rounded corners stay within the rounding length of the arc; the area they miss is below
// the arc length times a hundred units.
INSTANTIATE_TEST_SUITE_P(
    Offset, OffsetClosedForm,
    ::testing::Values(
        ClosedFormRow{"SharpShrink", long(kDistance), false, (a - 2 * d) * (a - 2 * d), 1.0},
        ClosedFormRow{"SharpGrow", -long(kDistance), false, (a + 2 * d) * (a + 2 * d), 1.0},
        ClosedFormRow{"RoundShrinkStaysSquare", long(kDistance), true, (a - 2 * d) * (a - 2 * d), 1.0},
        ClosedFormRow{"RoundGrow", -long(kDistance), true, a* a + 4 * a* d + M_PI* d* d, 2 * M_PI* d * 100}),
    [](::testing::TestParamInfo<ClosedFormRow> const& info) { return std::string(info.param.name); });

TEST(Offset2D, TenthOfAMillimetreMovesEverySide)
{
    M2DSliceContourLayer layer = Square();
    Offset2D(layer, 1000, nullptr); // in place, the offsetter's own defaults
    ASSERT_EQ(layer.GetNumContours(), 1u);
    for (Pt p : Points(*layer.GetFirstContour()))
    {
        // Together the two checks put each point on a corner of the square from 1000 to 99000; a
        // side that moved outwards or by another amount fails.
        EXPECT_TRUE(p.x == 1000 || p.x == kSide - 1000) << p.x;
        EXPECT_TRUE(p.y == 1000 || p.y == kSide - 1000) << p.y;
    }
}

TEST(Offset2D, SharpCornersAreCutAtTheMiterLimit)
{
    // A 30 degree tip: its mitre reaches 3.86 times the distance; a factor of 2 cuts it, 5 keeps it.
    M2DSliceContourLayer const in = [] {
        M2DSliceContourLayer l;
        // Half the base over the length is 10000 / 37321 = tan 15 degrees, hence the full angle of
        // 30. A mitre reaches the distance divided by the sine of half the angle, and 1 / sin 15
        // degrees = 3.86.
        AddContour(l, {{0, 0}, {0, 20000}, {37321, 10000}});
        return l;
    }();
    M2dOffsetParameters cut = GetDefaultOffsetParametersUnRounded();
    // Copying the set leaves miterFactor as the single difference between the two runs.
    M2dOffsetParameters keep = cut;
    keep.miterFactor = 5.0;
    M2DSliceContourLayer a, b;
    Offset2D(in, a, -1000, &cut);
    Offset2D(in, b, -1000, &keep);
    auto maxX = [](M2DSliceContourLayer const& l) {
        std::int64_t m = 0;
        for (Pt p : Points(*l.GetFirstContour()))
            m = std::max(m, p.x);
        return m;
    };
    // With the factor 2 the cut corner may reach 2000 units past the tip, to 39321, plus one unit
    // for rounding; the uncut mitre ends near 41185.
    EXPECT_LE(maxX(a), 37321 + 2 * 1000 + 1);
    EXPECT_NEAR(double(maxX(b)), 37321 + 1000 / std::sin(M_PI / 12), 10.0); // the tip angle is rounded
}

TEST(Offset2D, TheTwoDefaultParameterSets)
{
    struct Row
    {
        char const* name;
        M2dOffsetParameters got;
        bool rounded;
        std::int64_t roundingLength;
    };
    for (Row const& row : {Row{"rounded", GetDefaultOffsetParametersRounded(), true, 100},
                           Row{"unrounded", GetDefaultOffsetParametersUnRounded(), false, 1000},
                           Row{"constructed", M2dOffsetParameters(), false, 1000}})
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.got.rounded, row.rounded);
        EXPECT_EQ(row.got.roundingLength, row.roundingLength);
        EXPECT_EQ(row.got.miterFactor, 2.0);
        EXPECT_EQ(row.got.thickness.value, 0);
        EXPECT_FALSE(row.got.doubleSided);
        EXPECT_FALSE(row.got.makeDoubleSided);
    }
}

TEST(Offset2D, EmptyLayerGivesEmptyLayer)
{
    M2DSliceContourLayer const in;
    // Starts with a contour in it, so a count of 0 shows that the old content is replaced and not
    // merely left alone.
    M2DSliceContourLayer out = Square();
    Offset2D(in, out, 500, nullptr);
    EXPECT_EQ(out.GetNumContours(), 0u);
}

TEST(Offset2D, ThicknessSetsTheSimplificationTolerance)
{
    // A 40-unit dent survives a simplification of 10 units but not the default 5 % of 2 mm (1000).
    M2DSliceContourLayer in;
    AddContour(in, {{0, 0},
                    {0, 100000},
                    {50000, 100000},
                    {50040, 99960},
                    {50080, 100000},
                    {100000, 100000},
                    {100000, 0}});
    M2dOffsetParameters fine = GetDefaultOffsetParametersUnRounded();
    fine.thickness.value = 10;
    M2DSliceContourLayer coarse, kept;
    Offset2D(in, coarse, 20000, nullptr);
    Offset2D(in, kept, 20000, &fine);
    // The dent costs points only if it survives, so the finer tolerance must leave the larger
    // count; exact numbers would depend on how the corners come out.
    EXPECT_GT(kept.GetFirstContour()->GetNumPoints(), coarse.GetFirstContour()->GetNumPoints());
}

class DoubleSidedBand : public ::testing::TestWithParam<long>
{
};

TEST_P(DoubleSidedBand, PolylineBecomesOneBandOfTwiceTheDistance)
{
    M2DSliceContourLayer in;
    AddContour(in, {{0, 0}, {50000, 0}, {100000, 0}}, false);
    M2dOffsetParameters p = GetDefaultOffsetParametersRounded();
    p.doubleSided = true;
    p.makeDoubleSided = true;
    M2DSliceContourLayer out;
    long const distance = GetParam();
    Offset2D(in, out, distance, &p);
    ASSERT_EQ(out.GetNumContours(), 1u);
    // The band's area does not depend on the sign of the distance. For 5000 it is a rectangle of
    // 100000 by 10000 plus a half disc at each end, 1 billion + 78.5 million; the middle point
    // lies on the straight line and adds nothing.
    double const r = double(std::labs(distance));
    EXPECT_NEAR(MaterialArea(out), 100000 * 2 * r + M_PI * r * r, 2 * M_PI * r * 100);
}

INSTANTIATE_TEST_SUITE_P(Offset, DoubleSidedBand, ::testing::Values(5000L, -5000L));

// With only the first switch the offsetter itself offsets both sides of a closed contour's line: the
// square's outline becomes a ring between the square grown and shrunk by |d| (sharp corners).
class DoubleSidedClosedLine : public ::testing::TestWithParam<long>
{
};

TEST_P(DoubleSidedClosedLine, SquareOutlineBecomesARing)
{
    M2dOffsetParameters p = GetDefaultOffsetParametersUnRounded();
    p.doubleSided = true;
    p.makeDoubleSided = false;
    M2DSliceContourLayer out;
    long const distance = GetParam();
    Offset2D(Square(), out, distance, &p);
    ASSERT_EQ(out.GetNumContours(), 2u);
    double const r = double(std::labs(distance));
    // For both signs this is 110000 squared minus 90000 squared, 4 billion square units.
    EXPECT_NEAR(MaterialArea(out), (a + 2 * r) * (a + 2 * r) - (a - 2 * r) * (a - 2 * r), 1.0);
    for (M2DSliceContour const* c = out.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        for (Pt q : Points(*c))
        {
            // The values are far below 2^53, so comparing integers with doubles is exact. An outer
            // point needs one coordinate on a grown side, while an inner one must sit on a corner,
            // at 5000 or 95000 in both.
            bool const outer = q.x == -r || q.x == a + r || q.y == -r || q.y == a + r;
            bool const inner = (q.x == r || q.x == a - r) && (q.y == r || q.y == a - r);
            EXPECT_TRUE(outer || inner) << q.x << " " << q.y;
        }
}

INSTANTIATE_TEST_SUITE_P(Offset, DoubleSidedClosedLine, ::testing::Values(5000L, -5000L));

TEST(MakeBorderDoubleSided, ClosedGetsReversedTwinOpenRunsBack)
{
    MLongBorder border;
    MLongBorderContour* closed = border.AddNewContour();
    for (auto [x, y] : {std::pair{0L, 0L}, {0L, 10L}, {10L, 10L}})
        closed->AppendPoint(x, y, nullptr);
    MLongBorderContour* open = border.AddNewContour();
    open->SetClosed(false);
    // Cleared so that the band's IsOuter check further down shows the function setting the flag
    // itself.
    open->SetOuter(false);
    int tags[4] = {};
    // GetNumPoints is read before the point is added, so point i carries the address of tags[i]
    // and can be recognised later by its pointer.
    for (auto [x, y] : {std::pair{0L, 0L}, {5L, 0L}, {9L, 0L}, {20L, 0L}})
        open->AppendPoint(x, y, &tags[open->GetNumPoints()]);
    MakeBorderDoubleSided(border);
    ASSERT_EQ(border.GetNumContours(), 3u);
    MLongBorderContour const* twin = border.GetFirstContour()->GetNextContour();
    EXPECT_FALSE(twin->IsOuter());
    EXPECT_EQ(twin->GetNumPoints(), 3u);
    EXPECT_EQ(twin->GetFirstPoint()->next->x, 10); // reversed ring: 0,0 -> 10,10 -> 0,10
    MLongBorderContour const* band = twin->GetNextContour();
    EXPECT_TRUE(band->IsClosed());
    EXPECT_TRUE(band->IsOuter());
    std::vector<long> xs;
    MLongBorderPoint const* q = band->GetFirstPoint();
    // Counted by points, since the ring's next pointers lead back to the start and do not end in
    // null.
    for (std::uint64_t i = 0; i < band->GetNumPoints(); ++i, q = q->next)
        xs.push_back(q->x);
    // A line of n points becomes a ring of 2n - 2, here 6 from 4, as its two ends are not
    // repeated. One copy, 5, stands ahead of the line's first point and the other, 9, behind its
    // last.
    EXPECT_EQ(xs, (std::vector<long>{5, 0, 5, 9, 20, 9}));
    // the copies on the way back carry no data, the line's own points keep theirs
    std::vector<void*> data;
    // After as many steps as there are points q is back at the first one, so this second walk
    // needs no reset.
    for (std::uint64_t i = 0; i < band->GetNumPoints(); ++i, q = q->next)
        data.push_back(q->data);
    EXPECT_EQ(data, (std::vector<void*>{nullptr, &tags[0], &tags[1], &tags[2], &tags[3], nullptr}));
}
} // namespace
