#include "common/threads/RunParts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using TrevSDK::Common::Threads::RunParts;

// Every part runs once, the first on the calling thread; none for no parts.
TEST(RunParts, RunsEachPartOnceTheFirstHere)
{
    for (unsigned parts : {0u, 1u, 2u, 7u})
    {
        std::vector<std::atomic<int>> runs(parts);
        std::thread::id first;
        RunParts(parts, [&](unsigned part) {
            if (part == 0)
                first = std::this_thread::get_id();
            ++runs[part];
        });
        for (unsigned part = 0; part < parts; ++part)
            EXPECT_EQ(runs[part].load(), 1) << parts << " parts, part " << part;
        if (parts > 0)
            EXPECT_EQ(first, std::this_thread::get_id());
    }
}

// What a part raises comes out once every part has ended, the lowest raising part's.
TEST(RunParts, RaisesWhatAPartRaisedAfterAllEnded)
{
    std::atomic<int> ended{0};
    try
    {
        RunParts(5, [&](unsigned part) {
            std::this_thread::sleep_for(std::chrono::milliseconds(part == 4 ? 50 : 0));
            ++ended;
            if (part == 2 || part == 3)
                throw std::runtime_error("part " + std::to_string(part));
        });
        ADD_FAILURE() << "nothing raised";
    }
    catch (std::runtime_error const& e)
    {
        EXPECT_STREQ(e.what(), "part 2");
    }
    EXPECT_EQ(ended.load(), 5);
}
