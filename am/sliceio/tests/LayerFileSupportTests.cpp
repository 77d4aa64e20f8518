// The conversion of file coordinates to internal units.

#include "LayerFileSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Rounds as std::lround does (halves away from zero), at the edges of the double's precision too, and refuses
// what the internal coordinates cannot hold.
TEST(LayerFileSupport, ToInternalRoundsAsLroundAndRefusesTheUnusable)
{
    double const almostHalf = std::nextafter(0.5, 0.0);
    double const values[] = {0.0,
                             -0.0,
                             0.5,
                             -0.5,
                             1.5,
                             -1.5,
                             2.5,
                             -2.5,
                             almostHalf,
                             -almostHalf,
                             0.49999999999999994,
                             1e15 + 0.5,
                             -1e15 - 0.5,
                             4503599627370495.5,
                             -4503599627370495.5,
                             9007199254740993.0,
                             123456.4999,
                             -123456.5001,
                             3.9e18,
                             -3.9e18};
    for (double v : values)
    {
        std::int64_t out = 0;
        ASSERT_TRUE(LayerFileSupport::ToInternal(v, 1.0, out)) << v;
        EXPECT_EQ(out, std::lround(v)) << v;
    }
    std::int64_t out = 7;
    for (double v :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 4.1e18, -4.1e18})
    {
        EXPECT_FALSE(LayerFileSupport::ToInternal(v, 1.0, out)) << v;
        EXPECT_EQ(out, 7) << v;
    }
    ASSERT_TRUE(LayerFileSupport::ToInternal(1.23456f, 10000.0, out));
    EXPECT_EQ(out, std::lround(double(1.23456f) * 10000.0));
}
