/*
 * Checks that the measurer averages the last ten frame rates, with slots not yet filled counting
 * as 0 and frame times cut to whole milliseconds.
 */
#include "PerformanceMeasurer.h"

#include <gtest/gtest.h>

using std::chrono::microseconds;

TEST(PerformanceMeasurerTest, MeanOfTheLastTenFrameRates)
{
    PerformanceMeasurer fast;
    EXPECT_DOUBLE_EQ(fast.AddFrame(microseconds(250)), 100.0) << "1000 fps over ten slots";

    PerformanceMeasurer measurer;
    EXPECT_DOUBLE_EQ(measurer.AddFrame(microseconds(16000)), 6.25);
    measurer.AddFrame(microseconds(16999)); // whole milliseconds: 16
    EXPECT_DOUBLE_EQ(measurer.AddFrame(microseconds(16000)), 18.75);
    for (int i = 0; i < 7; ++i)
        measurer.AddFrame(microseconds(16000));
    EXPECT_DOUBLE_EQ(measurer.AddFrame(microseconds(16000)), 62.5) << "the oldest slot is replaced";
    // 500 µs is 0 whole milliseconds, which counts as 1000 fps: (562.5 + 1000) / 10 = 156.25.
    EXPECT_DOUBLE_EQ(measurer.AddFrame(microseconds(500)), (9 * 62.5 + 1000) / 10);
}
