// A million moves printed through the real program to the scripted printer at one percent corruption, while
// the user imports and deletes parts and moves the layer slider: the moves arrive once each and in order, the
// print ends once, and the program's resident memory at the end lies within 10 % of what it held after the
// first minute. Run by hand (about two minutes); TEST_TMPDIR picks the scratch folder, TREV_SOAK_LINES
// another number of moves.
#include "PrintSoak.h"
#include "ScenarioSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace ViewsTest
{
namespace
{

std::size_t Lines()
{
    char const* const given = std::getenv("TREV_SOAK_LINES");
    return given != nullptr && std::atol(given) > 0 ? static_cast<std::size_t>(std::atol(given)) : 1000000;
}

TEST(PrintSoakBench, AMillionMovesAtOnePercentCorruption)
{
    PrintSoakFigures const figures = RunPrintSoak(Lines(), 0.01);
    if (::testing::Test::HasFatalFailure())
        return;
    std::cout << "print soak: " << Describe(figures) << std::endl;
    EXPECT_EQ(figures.order, "");
    EXPECT_EQ(figures.accepted, figures.lines);
    EXPECT_EQ(figures.printEnds, 1);
    EXPECT_EQ(figures.jobError, "");
    EXPECT_EQ(figures.deletedPartsKept, 0u) << "of " << figures.deletedParts << " deleted parts";
    EXPECT_GE(figures.referenceSeconds, 60.0) << "a print of more than a minute";
    EXPECT_LE(static_cast<double>(figures.programEndKiB), 1.1 * static_cast<double>(figures.programReferenceKiB));
    EXPECT_GE(static_cast<double>(figures.programEndKiB), 0.9 * static_cast<double>(figures.programReferenceKiB));
}

} // namespace
} // namespace ViewsTest
