// 20,000 lines to Repetier firmware at 1 % damaged packets, with and without its habit of skipping the
// lines after a refused one while it waits for that one: every line runs once and in order, and the lines
// a second of each print are printed side by side. The printer benchmark builds this source again and holds
// the rates to their bound.
#include "CommunicationRig.h"

#include "testsupport/TimingBounds.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace PrinterTest;

namespace
{
constexpr double kLinesPerSecond = 8000;

TEST(PrintThroughput, RepetierAtOnePercentDamagedPacketsWithAndWithoutSkippingWhileItWaits)
{
    struct Run
    {
        char const* what;
        std::vector<std::string> options;
        double rate = 0;
    };
    std::vector<Run> runs = {
        {"without skips", {"--mode", "repetier", "--corrupt", "0.01", "--seed", "7"}},
        {"skipping while it waits",
         {"--mode", "repetier", "--corrupt", "0.01", "--seed", "7", "--skip-while-waiting"}}};
    auto lines = FileLines(20000);
    auto const expected = ExpectedMoves(lines, EVendor::Repetier);
    for (auto& run : runs)
    {
        SCOPED_TRACE(run.what);
        FakePrinter fake("throughput", run.options);
        Final final;
        // The waits of a real printer.
        Connection c(fake, EVendor::Repetier, CommunicationTimings{});
        ASSERT_TRUE(c.started);
        auto const start = std::chrono::steady_clock::now();
        c.comm->Print(lines, final.Callback());
        ASSERT_TRUE(final.Wait(std::chrono::seconds(300))) << "no final report";
        EXPECT_EQ(final.value, 1.0f) << c.comm->GetPrintFailure();
        EXPECT_TRUE(AcceptedMoves(fake) == expected);
        run.rate =
            static_cast<double>(lines.size()) / std::chrono::duration<double>(final.when - start).count();
    }
    for (auto const& run : runs)
    {
        std::printf("%zu lines at 1 %% damaged packets, %s: %.0f lines a second\n", lines.size(), run.what,
                    run.rate);
        if (TrevTest::kHoldTimingBounds)
        {
            EXPECT_GE(run.rate, kLinesPerSecond) << run.what;
        }
    }
}

} // namespace
