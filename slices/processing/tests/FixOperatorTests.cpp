// The slice fixing operator: joining, closing, copying and unifying contours.
#include "slices/processing/M2DSliceOperatorFix.h"

#include "slices/slicedata/M2DSlice.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using Points = std::vector<std::pair<std::int64_t, std::int64_t>>;

void AddContour(M2DSlice& slice, Points const& points, bool closed)
{
    auto border = slice.GetBorderUpdate();
    M2DSliceContour* c = border->AddNewContour();
    for (auto const& p : points)
        c->AppendPoint(p.first, p.second);
    c->SetClosed(closed);
}

Points PointsOf(M2DSliceContour const& c)
{
    Points out;
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        out.emplace_back(p->x, p->y);
    return out;
}
} // namespace

TEST(FixOperator, DefaultsFollowTheInternalUnits)
{
    M2DSliceOperatorFix::Parameters p;
    EXPECT_TRUE(p.gapFill.enabled);
    EXPECT_EQ(p.gapFill.distance, 2000);
    EXPECT_FALSE(p.unify.enabled);
    EXPECT_EQ(p.unify.distance, 0);
}

TEST(FixOperator, ClosedContoursAreCopiedOrLeftAlone)
{
    M2DSlice in, out;
    AddContour(in, {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, true);
    AddContour(out, {{5, 5}, {6, 6}}, false);
    M2DSliceOperatorFix fix;
    fix.SetInputSlice(&in);
    fix.SetOutputSlice(&out);
    fix.Operate();
    ASSERT_EQ(out.GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(PointsOf(*out.GetBorder().GetFirstContour()), PointsOf(*in.GetBorder().GetFirstContour()));

    fix.SetOutputSlice(&in);
    fix.Operate();
    EXPECT_EQ(in.GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(in.GetBorder().GetFirstContour()->GetNumPoints(), 4u);
}

TEST(FixOperator, TwoHalvesWithSmallGapsBecomeOneClosedContour)
{
    M2DSlice slice;
    // Two halves of a 10 mm square whose ends lie 0.1 mm apart.
    AddContour(slice, {{0, 0}, {0, 100000}, {99000, 100000}}, false);
    AddContour(slice, {{100000, 99000}, {100000, 0}, {1000, 0}}, false);
    M2DSliceOperatorFix fix;
    fix.SetInputSlice(&slice);
    fix.SetOutputSlice(&slice);
    fix.Operate();
    ASSERT_EQ(slice.GetBorder().GetNumContours(), 1u);
    M2DSliceContour const& c = *slice.GetBorder().GetFirstContour();
    EXPECT_TRUE(c.IsClosed());
    EXPECT_TRUE(c.IsOuter());
}

TEST(FixOperator, ContourWithoutPartnerStaysOpen)
{
    M2DSlice slice;
    AddContour(slice, {{0, 0}, {50000, 0}}, false);
    AddContour(slice, {{0, 20000}, {0, 30000}, {10000, 30000}}, false);
    AddContour(slice, {{90000, 0}, {90000, 10000}, {100000, 10000}}, true); // closed: moved over first
    M2DSliceOperatorFix fix;
    fix.SetInputSlice(&slice);
    fix.SetOutputSlice(&slice);
    fix.Operate();
    ASSERT_EQ(slice.GetBorder().GetNumContours(), 3u);
    EXPECT_FALSE(slice.GetBorder().GetIsClosed());
    EXPECT_TRUE(slice.GetBorder().GetFirstContour()->IsClosed());
    EXPECT_EQ(PointsOf(*slice.GetBorder().GetFirstContour()), (Points{{90000, 0}, {90000, 10000}, {100000, 10000}}));
}

TEST(FixOperator, ASegmentClosingOnItselfEnclosesNoAreaAndCountsAsOuter)
{
    M2DSlice slice;
    AddContour(slice, {{0, 0}, {1000, 0}}, false);          // its end 0.1 mm from its start
    AddContour(slice, {{0, 50000}, {50000, 50000}}, false); // no partner: keeps the layer from the unify
    M2DSliceOperatorFix fix;
    fix.SetInputSlice(&slice);
    fix.SetOutputSlice(&slice);
    fix.Operate();
    ASSERT_EQ(slice.GetBorder().GetNumContours(), 2u);
    M2DSliceContour const* segment = slice.GetBorder().GetFirstContour();
    EXPECT_EQ(PointsOf(*segment), (Points{{0, 0}, {1000, 0}}));
    EXPECT_TRUE(segment->IsClosed());
    EXPECT_TRUE(segment->IsOuter());
}

TEST(FixOperator, OwnEndsCloseAndThePrependPutsThePartnerFirst)
{
    M2DSlice slice;
    AddContour(slice, {{10000, 0}, {20000, 0}}, false);  // C: its start follows K's end
    AddContour(slice, {{0, 50000}, {9000, 0}}, false);   // K
    M2DSliceOperatorFix fix;
    fix.SetInputSlice(&slice);
    fix.SetOutputSlice(&slice);
    fix.Operate();
    ASSERT_EQ(slice.GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(PointsOf(*slice.GetBorder().GetFirstContour()), (Points{{0, 50000}, {9000, 0}, {10000, 0}, {20000, 0}}));
}

TEST(FixOperator, UnifyOffsetsCloseNarrowSlits)
{
    M2DSlice slice;
    // Two squares 0.02 mm apart: the pair of offsets of 0.05 mm joins them.
    AddContour(slice, {{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}}, true);
    AddContour(slice, {{10200, 0}, {10200, 10000}, {20200, 10000}, {20200, 0}}, true);
    M2DSliceOperatorFix fix;
    fix.parameters.unify.distance = 501; // halves to 250
    fix.SetInputSlice(&slice);
    fix.SetOutputSlice(&slice);
    fix.Operate();
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 1u);
}

TEST(FixOperator, EquallyNearPartnersGoToTheFirstInTheLayer)
{
    M2DSlice slice;
    AddContour(slice, {{0, 50000}, {0, 0}}, false);          // its end lies 0.01 mm from both starts
    AddContour(slice, {{-100, 0}, {-100, -30000}}, false);   // first of the two
    AddContour(slice, {{100, 0}, {100, -30000}}, false);
    M2DSliceOperatorFix fix;
    fix.SetInputSlice(&slice);
    fix.SetOutputSlice(&slice);
    fix.Operate();
    ASSERT_EQ(slice.GetBorder().GetNumContours(), 2u);
    EXPECT_EQ(PointsOf(*slice.GetBorder().GetFirstContour()),
              (Points{{0, 50000}, {0, 0}, {-100, 0}, {-100, -30000}}));
}

// A contour joined onto another is gone: an end that later lies where the joined one started (or ended)
// finds no partner there.
TEST(FixOperator, AJoinedContourIsNoPartnerAnyMore)
{
    struct Row
    {
        char const* what;
        Points late; // the last contour: open, and near where B started or ended
    };
    for (Row const& row : {Row{"its end where B started", {{20000, 5000}, {10200, 100}}},
                           Row{"its start where B ended", {{10200, 7900}, {20000, 30000}}}})
    {
        M2DSlice slice;
        AddContour(slice, {{0, 0}, {10000, 0}}, false);          // A
        AddContour(slice, {{10100, 0}, {10100, 8000}}, false);   // B: its start follows A's end
        AddContour(slice, {{10100, 8100}, {0, 20000}}, false);   // C: its start follows B's end
        AddContour(slice, row.late, false);
        M2DSliceOperatorFix fix;
        fix.SetInputSlice(&slice);
        fix.SetOutputSlice(&slice);
        fix.Operate();
        ASSERT_EQ(slice.GetBorder().GetNumContours(), 2u) << row.what;
        M2DSliceContour const* joined = slice.GetBorder().GetFirstContour();
        EXPECT_EQ(PointsOf(*joined), (Points{{0, 0}, {10000, 0}, {10100, 0}, {10100, 8000}, {10100, 8100}, {0, 20000}}))
            << row.what;
        EXPECT_EQ(PointsOf(*joined->GetNextContour()), row.late) << row.what;
    }
}
