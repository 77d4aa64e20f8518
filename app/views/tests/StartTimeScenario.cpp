// How long the real program takes to be ready to print: the first start on an empty home folder (the
// default profiles copied in) against a later start on what the first one left. Both starts reach the
// ready window here; the benchmark build (bench/views) holds the first to at most a second longer.
#include "FirstStartSupport.h"
#include "ScenarioSupport.h"
#include "testsupport/TimingBounds.h"

#include "app/core/ApplicationContext.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>

namespace ViewsTest
{
namespace
{

/// Milliseconds from the program's start until its window is shown and every profile kind is offered.
long long StartUntilReady(std::function<void(std::string const&)> const& prepare, std::string const& keep = {})
{
    long long ready = -1;
    auto const start = std::chrono::steady_clock::now();
    int const result = RunProgram(
        [&](ProgramDriver& driver) {
            ASSERT_TRUE(driver.WaitFor([&] { return driver.Window().isExposed(); }, 60000));
            ASSERT_NO_FATAL_FAILURE(WaitForTheDefaultProfiles(driver, driver.Session().context));
            ready = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                        .count();
        },
        {}, [&](std::string const& dataFolder) {
            if (prepare)
                prepare(dataFolder);
        });
    EXPECT_EQ(result, 0);
    if (!keep.empty())
    {
        // What the first start left, for the later one.
        KeepUserFolders(keep);
    }
    return ready;
}

TEST(StartTimeScenario, AFirstStartTakesAtMostASecondLongerThanALaterOne)
{
    std::string const kept = ScratchFolder() + "after-the-first-start";
    long long const first = StartUntilReady({}, kept);
    long long const later =
        StartUntilReady([&](std::string const& dataFolder) { RestoreUserFolders(kept, dataFolder); });
    std::cout << "ready to print: first start on an empty home " << first << " ms, later start " << later << " ms\n";
    ASSERT_GE(first, 0);
    ASSERT_GE(later, 0);
    // Two start times side by side mean something only on a quiet machine: held in the benchmark build.
    if (TrevTest::kHoldTimingBounds && !sanitizerBuild)
        EXPECT_LE(first, later + 1000);
}

} // namespace
} // namespace ViewsTest
