/*
 * Checks the default event handler, which stays silent until an error makes it throw the text, and
 * the static bounding-box helpers that work on an M2DSliceXYArea. An area is written as x minimum,
 * x maximum, y minimum, y maximum. The side-point rows call the same helper for both sides of one
 * area, while the rectangle tests change an area in place or gather one from slice stacks.
 */
#include "am/buildprocessing/BoundingBoxUtilities.h"
#include "am/buildprocessing/IOperatorProcessingEventsHandler.h"

#include "slices/slicedata/M2DSliceStack.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

TEST(DefaultEventHandler, LogsNothingThrowsTheTextAndNeverCancels)
{
    GenericProcessing::OperatorProcessingDefaultEventHandler handler;
    handler.LogMessage(GenericProcessing::IOperatorProcessingEventsHandler::Error, "ignored");
    EXPECT_TRUE(handler.ReportProgress("step", 0.5f));
    // The catch block compares the text, which EXPECT_THROW would not do; FAIL covers a handler
    // that returns.
    try
    {
        handler.HandleError("Failed to generate slices.");
        FAIL() << "HandleError returned";
    }
    catch (std::runtime_error const& error)
    {
        EXPECT_STREQ(error.what(), "Failed to generate slices.");
    }
}

struct SidePointRow
{
    char const* what;
    M2DSliceXYArea area;
    long x, y;         // opposite false
    long xOpp, yOpp;   // opposite true
};

class MiddleOfTheLongestSide : public ::testing::TestWithParam<SidePointRow>
{
};

TEST_P(MiddleOfTheLongestSide, GivesBothCandidates)
{
    SidePointRow const& row = GetParam();
    long x = 0, y = 0;
    M2DSiceUtilities::BoundingBox::GetMiddleOfTheLongestSidePoint(x, y, row.area, false);
    EXPECT_EQ(x, row.x);
    EXPECT_EQ(y, row.y);
    M2DSiceUtilities::BoundingBox::GetMiddleOfTheLongestSidePoint(x, y, row.area, true);
    EXPECT_EQ(x, row.xOpp);
    EXPECT_EQ(y, row.yOpp);
}

// In the "offset" row y spans 500 and x only 10, yet 1000 is not below 500, so the lower and upper
// sides are chosen: x is (990 + 1000) / 2 = 995, with y 0 and then 500.
INSTANTIATE_TEST_SUITE_P(
    Rows, MiddleOfTheLongestSide,
    ::testing::Values(
        // x maximum below y maximum: the left side first, then the right side
        SidePointRow{"tall", {0, 50, 0, 80}, 0, 40, 50, 40},
        // x maximum not below y maximum: the lower side first, then the upper side
        SidePointRow{"wide", {10, 90, 0, 60}, 50, 0, 50, 60},
        // the maxima are compared, not the widths: narrow in x but far out
        SidePointRow{"offset", {990, 1000, 0, 500}, 995, 0, 995, 500},
        // halving truncates toward zero
        SidePointRow{"negative", {-7, 0, -5, 10}, -7, 2, 0, 2}));

TEST(BoundingRectangle, ExtendsOnlyByPositiveDistances)
{
    M2DSliceXYArea area{0, 10, 0, 20};
    M2DSiceUtilities::BoundingBox::Extend(area, 0);
    M2DSiceUtilities::BoundingBox::Extend(area, -5);
    EXPECT_EQ(area, (M2DSliceXYArea{0, 10, 0, 20}));
    // A distance of 3 moves all four sides outwards, so each span grows by 6.
    M2DSiceUtilities::BoundingBox::Extend(area, 3);
    EXPECT_EQ(area, (M2DSliceXYArea{-3, 13, -3, 23}));
}

TEST(BoundingRectangle, CombinesTheStacksAndStartsEmpty)
{
    EXPECT_TRUE(M2DSiceUtilities::BoundingBox::GetCombinedBoundingRectangle({}).IsEmpty());
    auto square = [](long x0, long y0, long x1, long y1, long z) {
        boost::shared_ptr<M2DSliceStack> stack(new M2DSliceStack());
        M2DSlice* slice = stack->GetSliceAtPosition(z, true);
        auto update = slice->GetBorderUpdate();
        M2DSliceContour* c = update->AddNewContour();
        c->AppendPoint(x0, y0);
        c->AppendPoint(x0, y1);
        c->AppendPoint(x1, y1);
        c->AppendPoint(x1, y0);
        c->SetClosed(true);
        return stack;
    };
    // The null entry is skipped, and the differing heights 100 and 200 play no part: x runs from
    // min(0, -5) to max(10, 4), y from min(0, 3) to max(10, 30).
    M2DSliceXYArea const area = M2DSiceUtilities::BoundingBox::GetCombinedBoundingRectangle(
        {square(0, 0, 10, 10, 100), nullptr, square(-5, 3, 4, 30, 200)});
    EXPECT_EQ(area, (M2DSliceXYArea{-5, 10, 0, 30}));
}

} // namespace
