/*
 * Checks the conversions between axis numbers, EAxis values and names, including numbers outside 0
 * to 2, which give eAxisNone and an empty name.
 */
#include "app/framework/Axis.h"

#include <gtest/gtest.h>

namespace
{

TEST(AxisTest, NumbersAndIndices)
{
    EXPECT_EQ(GetNumberOfDimensions(), 3);
    EXPECT_EQ(GetIndexX(), 0);
    EXPECT_EQ(GetIndexY(), 1);
    EXPECT_EQ(GetIndexZ(), 2);
    EXPECT_EQ(GetIndex(eAxisZ), 2);
    EXPECT_EQ(GetIndex(eAxisNone), -1);
}

TEST(AxisTest, NumbersToAxesAndNames)
{
    struct Case
    {
        int number;
        EAxis axis;
        char const* name;
    } const cases[] = {
        {0, eAxisX, "X"}, {1, eAxisY, "Y"}, {2, eAxisZ, "Z"}, {3, eAxisNone, ""},
        {-1, eAxisNone, ""}, {100, eAxisNone, ""},
    };
    // Names are asked for by number and by axis, so both overloads must agree: 100 becomes
    // eAxisNone, and either way the name is empty.
    for (auto const& c : cases)
    {
        EXPECT_EQ(GetAxis(c.number), c.axis) << c.number;
        EXPECT_EQ(GetAxisName(c.number), c.name) << c.number;
        EXPECT_EQ(GetAxisName(GetAxis(c.number)), c.name) << c.number;
        EXPECT_EQ(GetAxisTrevName(c.number), c.name) << c.number;
        EXPECT_EQ(GetAxisTrevName(c.axis), c.name) << c.number;
    }
}

} // namespace
