// Super-AGF sorting: a group without blocks between two others, and the largest grid it takes.

#include "GasFlowSortingTestSupport.h"

#include <gtest/gtest.h>

using namespace GasFlowTest;

TEST(GasFlowSuperAGFGroups, AGroupWithoutBlocksLeavesTheNextWithoutDependencies)
{
    // One row of three fields at angle 0: groups {0}, {1}, {2}; field 1 holds nothing.
    TestLayer t;
    t.AddAt(0, 0, 0, 0);
    t.AddAt(1, 2, 0, 0);
    GasFlowSuperAGFSorting(Grid(1, 3, 0), GasFlowRules::Ruvo(), t.layer).Sort();
    EXPECT_EQ(t.Ids(), (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(t.Waits(), (std::vector<std::vector<std::int64_t>>{{}, {}}));
}

TEST(GasFlowSuperAGFGroups, AGridOfTheMostFieldsIsGrouped)
{
    TestLayer t;
    GasFlowSuperAGFSorting const s(Grid(GasFlowSuperAGFSorting::MaxFields, 1, 0), GasFlowRules::Ruvo(),
                                   t.layer);
    auto const groups = s.GetGroups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].size(), std::size_t(GasFlowSuperAGFSorting::MaxFields));
}
