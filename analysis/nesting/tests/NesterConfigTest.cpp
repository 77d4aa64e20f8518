/*
 * Pins down what the nester stores and answers around a search: defaults taken at construction,
 * containers and modes, the numbers handed back when boxes are added, the order in which they are
 * searched, and the answers when there is no result. PrepareSearch sorts the added boxes, and the
 * position queries read what a search has left behind. The internal unit is shared through a
 * singleton, so a test that changes it has to put it back.
 */
#include "NestTestSupport.h"

#include "analysis/nesting/MNesterBoundingBox.h"
#include "common/shared/MInternalUnits.h"
#include "testsupport/RowName.h"

#include <gtest/gtest.h>

using TrevSDK::Common::MInternalUnits;

TEST(NesterConfig, DefaultsFollowTheInternalUnitAtConstruction)
{
    MNesterBoundingBox n;
    EXPECT_EQ(n.GetOptimisationMode(), MNesterBoundingBox::SmallestArea);
    EXPECT_EQ(n.GetContainerType(), 0);
    EXPECT_EQ(n.GetXYDistance(), 100000);
    EXPECT_EQ(n.GetZDistance(), 100000);
    EXPECT_EQ(n.GetXYMargin(), 100000);
    EXPECT_EQ(n.GetZMargin(), 100000);
    EXPECT_FALSE(n.IsZNesting());
    EXPECT_FALSE(n.IsRotationAllowed());
    EXPECT_EQ(n.GetContainerXMax(), 2500000);
    EXPECT_EQ(n.GetContainerYMax(), 2500000);
    EXPECT_EQ(n.GetContainerHeight(), 2500000);
    EXPECT_EQ(n.GetContainerCentreX(), 1250000);
    EXPECT_EQ(n.GetContainerCentreY(), 1250000);
    EXPECT_EQ(n.GetContainerRadius(), 0);
    EXPECT_EQ(n.GetZAlignMode(), MNesterBoundingBox::OnMargin);
    EXPECT_EQ(n.GetLayoutComparison(), &MNestState::HAS_SMALLER_AREA_THAN);

    // The defaults are lengths scaled by the unit: 100000 at a unit of 10000 becomes 10000 at
    // 1000, and 2500000 becomes 250000. The new nester is read after the unit is back at 10000,
    // which shows that the values are fixed in the constructor and not worked out on reading.
    ASSERT_TRUE(MInternalUnits::GetInstance()->Set(1000.0));
    MNesterBoundingBox coarse;
    ASSERT_TRUE(MInternalUnits::GetInstance()->Set(10000.0));
    EXPECT_EQ(coarse.GetXYDistance(), 10000);
    EXPECT_EQ(coarse.GetZMargin(), 10000);
    EXPECT_EQ(coarse.GetContainerXMax(), 250000);
    // The nester made before the change keeps its values.
    EXPECT_EQ(n.GetXYDistance(), 100000);
}

TEST(NesterConfig, ContainersAndModes)
{
    MNesterBoundingBox n;
    n.SetCylindricalContainer(0, 0, 500000, 100000);
    EXPECT_EQ(n.GetContainerType(), 1);
    EXPECT_EQ(n.GetContainerXMin(), -500000);
    EXPECT_EQ(n.GetContainerYMin(), -500000);
    EXPECT_EQ(n.GetContainerXMax(), 500000);
    EXPECT_EQ(n.GetContainerYMax(), 500000);
    EXPECT_EQ(n.GetContainerHeight(), 100000);

    // The centre halves truncate toward zero.
    n.SetRectangularContainer(-7, -3, 0, 0, 10);
    // (-7 + 0) / 2 gives -3 where rounding down would give -4, and (-3 + 0) / 2 gives -1 rather
    // than -2. The cylinder's radius of 500000 must be gone as well.
    EXPECT_EQ(n.GetContainerType(), 0);
    EXPECT_EQ(n.GetContainerCentreX(), -3);
    EXPECT_EQ(n.GetContainerCentreY(), -1);
    EXPECT_EQ(n.GetContainerRadius(), 0);

    struct Row
    {
        int mode;
        MNesterBoundingBox::MLayoutComparison comparison;
    } const rows[] = {{0, &MNestState::HAS_SMALLER_AREA_THAN},
                      {1, &MNestState::HAS_SMALLER_AREA_THAN},
                      {2, &MNestState::HAS_SMALLER_X_DIMENSION_THAN},
                      {3, &MNestState::HAS_SMALLER_Y_DIMENSION_THAN},
                      {7, &MNestState::HAS_SMALLER_AREA_THAN}};
    for (Row const& row : rows)
    {
        // Mode 7 is stored as given, but its comparison is the area one. Coming after mode 3, that
        // row also shows that the comparison is set anew and not left over from the mode before.
        n.EnableOptimisationMode(static_cast<MNesterBoundingBox::MOptimisationMode>(row.mode));
        EXPECT_EQ(n.GetOptimisationMode(), row.mode);
        EXPECT_EQ(n.GetLayoutComparison(), row.comparison) << "mode " << row.mode;
    }
    n.EnableOptimisationMode(MNesterBoundingBox::SmallestY);
    // Disabling changes the mode alone: the y comparison chosen before stays, whereas enabling
    // mode 0 in the table above sets the area comparison.
    n.DisableOptimisationMode();
    EXPECT_EQ(n.GetOptimisationMode(), MNesterBoundingBox::FirstSolution);
    EXPECT_EQ(n.GetLayoutComparison(), &MNestState::HAS_SMALLER_Y_DIMENSION_THAN);
}

TEST(NesterConfig, AddingAnswersIndicesAndLockedAreaCounts)
{
    MNesterBoundingBox n;
    // With true as the last argument the box becomes a locked area and the answer is the number of
    // locked areas so far. Otherwise the answer is the box's index from 0, counted together with
    // the boxes to place.
    EXPECT_EQ(n.AddFixedBox(1, 1, 1, 0, 0, 0, true), 1);
    EXPECT_EQ(n.AddFixedBox(1, 1, 1, 5, 0, 0, true), 2);
    EXPECT_EQ(n.AddFixedBox(1, 1, 1, 9, 0, 0, true), 3);
    EXPECT_EQ(n.AddBoxToPlace(10, 10, 10, 0), 0);
    EXPECT_EQ(n.AddFixedBox(10, 10, 10, 1, 2, 3, false), 1);
    EXPECT_EQ(n.AddBoxToPlace(10, 10, 10, 0), 2);
    EXPECT_EQ(n.GetNumberOfBoxes(), 3u);
    EXPECT_EQ(n.GetNumberOfLockedAreas(), 3u);
    EXPECT_EQ(n.GetLockedArea(0).index, -2147483648L);
    EXPECT_TRUE(n.GetLockedArea(2).fixed);
    EXPECT_TRUE(n.GetBox(1).fixed);
    EXPECT_EQ(n.GetBox(1).z, 3);
    MNestBox fresh;
    EXPECT_EQ(fresh.index, -2147483648L);
    EXPECT_FALSE(fresh.fixed);

    // Clearing drops the boxes and restarts their indices at 0, but the locked areas stay.
    n.ClearNester();
    EXPECT_EQ(n.GetNumberOfBoxes(), 0u);
    EXPECT_EQ(n.GetNumberOfLockedAreas(), 3u);
    EXPECT_EQ(n.AddBoxToPlace(1, 1, 1, 0), 0);
}

namespace
{
struct OrderCase
{
    char const* what;
    // Boxes in the order added: dx, dy, priority, fixed.
    std::vector<std::array<long, 4>> boxes;
    // Box indices in the expected search order.
    std::vector<long> order;
};

class SearchOrder : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(SearchOrder, FollowsPriorityFixedAndFootprint)
{
    MNesterBoundingBox n;
    n.SetRectangularContainer(0, 0, 100000000, 100000000, 100000000);
    for (auto const& b : GetParam().boxes)
    {
        if (b[3] != 0)
            n.AddFixedBox(b[0], b[1], 1, 50000000, 50000000, 0, false);
        else
            n.AddBoxToPlace(b[0], b[1], 1, b[2]);
    }
    n.PrepareSearch();
    ASSERT_EQ(n.GetSearchOrderSize(), GetParam().order.size());
    for (unsigned long i = 0; i < n.GetSearchOrderSize(); ++i)
    {
        EXPECT_EQ(n.GetBoxInSearchOrder(i).index, GetParam().order[i]) << "position " << i;
        EXPECT_EQ(n.GetBoxInSearchOrder(i).searchPosition, static_cast<long>(i));
    }
}

// Footprint means area: 10 x 10 and 5 x 20 tie at 100 and keep their order, while 20 x 20 = 400
// goes before 30 x 10 = 300. In the last case the fixed 5 x 5 box precedes the 100 x 100 one,
// since being fixed counts before footprint within a priority.
INSTANTIATE_TEST_SUITE_P(
    Nester, SearchOrder,
    ::testing::Values(
        OrderCase{"equal keys keep the order of adding", {{10, 10, 0, 0}, {10, 10, 0, 0}, {5, 20, 0, 0}}, {0, 1, 2}},
        OrderCase{"larger footprint first whatever the order", {{10, 10, 0, 0}, {30, 10, 0, 0}, {20, 20, 0, 0}},
                  {2, 1, 0}},
        OrderCase{"higher priority first", {{100, 100, 0, 0}, {1, 1, 5, 0}, {50, 50, 2, 0}}, {1, 2, 0}},
        OrderCase{"a fixed box of priority 0 after higher priorities, before its own priority",
                  {{100, 100, 0, 0}, {5, 5, 0, 1}, {1, 1, 3, 0}}, {2, 1, 0}}),
    TrevTest::RowName());
} // namespace

TEST(NesterConfig, ComparatorNeverAnswersEqual)
{
    MNestBox a, b;
    a.dx = b.dx = 10;
    a.dy = b.dy = 10;
    MNestBox* pa = &a;
    MNestBox* pb = &b;
    // The comparator takes pointers to box pointers and gives 1 for a tie whichever box comes
    // first, so a caller cannot detect equal keys by a 0.
    EXPECT_EQ(MNesterBoundingBox::SORTEER_STL_PTR(&pa, &pb), 1);
    EXPECT_EQ(MNesterBoundingBox::SORTEER_STL_PTR(&pb, &pa), 1);
    a.priority = 1;
    EXPECT_EQ(MNesterBoundingBox::SORTEER_STL_PTR(&pa, &pb), -1);
    EXPECT_EQ(MNesterBoundingBox::SORTEER_STL_PTR(&pb, &pa), 1);
}

TEST(NesterConfig, QueriesWithoutAResultAnswerNotPlaced)
{
    MNesterBoundingBox n;
    n.SetRectangularContainer(0, 0, 1000, 1000, 1000);
    n.SetXYDistance(10);
    n.SetXYMargin(0);
    n.SetZMargin(0);
    n.AddBoxToPlace(100, 100, 100, 0);
    auto expectNoResult = [&](unsigned long index) {
        EXPECT_FALSE(n.PartIsPlaced(index));
        EXPECT_EQ(n.GetXPositionOfPart(index), 0);
        EXPECT_EQ(n.GetYPositionOfPart(index), 0);
        EXPECT_EQ(n.GetZPositionOfPart(index), 0);
        EXPECT_FALSE(n.GetPartIsRotated(index));
    };
    // Before any search.
    expectNoResult(0);
    EXPECT_FALSE(n.AllPartsArePlaced());

    // false means that the search ran to its end without being cancelled; it does not say whether
    // the boxes were placed.
    EXPECT_FALSE(n.Search(nullptr));
    EXPECT_TRUE(n.PartIsPlaced(0));
    expectNoResult(1);
    expectNoResult(4294967295ul);
    // A box added after the search has no result yet.
    n.AddBoxToPlace(100, 100, 100, 0);
    expectNoResult(1);
    EXPECT_TRUE(n.PartIsPlaced(0));

    // Results go with the boxes, so the new box that gets index 0 again must not inherit the old
    // placement.
    n.ClearNester();
    expectNoResult(0);
    n.AddBoxToPlace(100, 100, 100, 0);
    expectNoResult(0);
}
