// A hundred thousand moves printed through the real program to the scripted printer, which corrupts one line
// in a hundred, while the user imports and deletes parts and moves the layer slider: every move reaches the
// printer once and in order, the print ends once and well, and every deleted part is freed. The million-line
// run, which also holds the program's resident memory to a bound, is the benchmark bench/views/PrintSoakBench.cpp.
#include "PrintSoak.h"
#include "ScenarioSupport.h"

#include <gtest/gtest.h>

#include <iostream>

namespace ViewsTest
{
namespace
{

TEST(PrintSoakScenario, AHundredThousandMovesAtOnePercentCorruptionArriveOnceAndInOrderWhilePartsComeAndGo)
{
    // A print of some seconds: the reference memory is read after a quarter of it.
    PrintSoakFigures const figures = RunPrintSoak(100000, 0.01, 0.25);
    if (::testing::Test::HasFatalFailure())
        return;
    std::cerr << "print soak: " << Describe(figures) << "\n";
    EXPECT_EQ(figures.order, "");
    EXPECT_EQ(figures.accepted, figures.lines);
    EXPECT_EQ(figures.printEnds, 1);
    EXPECT_EQ(figures.jobError, "");
    // One line in a hundred is corrupted: several hundred come again.
    EXPECT_GT(figures.resends, figures.lines / 400);
    EXPECT_GT(figures.importCycles, 2);
    EXPECT_GT(figures.sliderMoves, 2);
    EXPECT_EQ(figures.deletedPartsKept, 0u) << "of " << figures.deletedParts << " deleted parts";
    // Resident memory is printed, not held to a bound: a run of seconds has no first minute to compare with,
    // and the sanitizers' shadow memory would be no measure of it. The million-line benchmark holds it.
}

} // namespace
} // namespace ViewsTest
