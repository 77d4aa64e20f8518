// A python3 child that sends broken frames: the host loses the connection or drops the frame, and its
// memory does not grow with what the frame claims.

#include "IpcTestSupport.h"
#include "ipc/ProcessChanneled.h"
#include "testsupport/RowName.h"
#include "testsupport/Scratch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

using namespace TrevSDK::IPC;
using namespace TrevSDK::IPC::Testing;
using namespace std::chrono_literals;

namespace
{
/// The resident set of this process, in bytes.
long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

/// A program that runs the hostile child with `which` before the two descriptor arguments.
std::string Launcher(std::string const& which)
{
    std::string const path = TrevTest::ScratchPath("launch");
    TrevTest::WriteBytes(path, std::string("#!/bin/sh\nexec ") + TREV_PYTHON3 + " '" + IPC_TEST_SCRIPTS +
                                   "/hostile_child.py' " + which + " \"$1\" \"$2\"\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

struct HostileRow
{
    char const* what;
    bool losesConnection; // else the frame is dropped and the good one behind it arrives
};

class HostileChild : public testing::TestWithParam<HostileRow>
{
};
} // namespace

TEST_P(HostileChild, IsHandledWithoutGrowingTheResidentSet)
{
    if (!TrevTest::HaveTool(TREV_PYTHON3))
        GTEST_SKIP() << "python3 not found";
    std::string const launcher = Launcher(GetParam().what);
    long const before = ResidentBytes();
    Collector<Message_PrinterState> states;
    Collector<Message_System_ConnectionLost> lost;
    {
        auto child = CreateProcessChanneled(launcher);
        states.AttachTo(child->GetChannel());
        lost.AttachTo(child->GetChannel());
        child->GetChannel().Start();
        if (GetParam().losesConnection)
        {
            EXPECT_TRUE(lost.WaitFor(1));
            EXPECT_EQ(states.Count(), 0); // the good frame behind the broken one is not taken
        }
        else
        {
            ASSERT_TRUE(states.WaitFor(1));
            EXPECT_EQ(states.Texts(), std::vector<std::string>{
                                          R"({"message":{"name":"Printer.State.Response","parameters":{"state":4}}})"});
            std::this_thread::sleep_for(50ms);
            EXPECT_EQ(lost.Count(), 0);
        }
    }
    long const growth = ResidentBytes() - before;
    RecordProperty("resident_growth_bytes", std::to_string(growth));
    EXPECT_LT(growth, 48l << 20);
}

INSTANTIATE_TEST_SUITE_P(Ipc, HostileChild,
                         testing::Values(HostileRow{"huge-length", true}, HostileRow{"length-three", true},
                                         HostileRow{"half-frame-then-exit", true},
                                         HostileRow{"invalid-json", false}, HostileRow{"unknown-name", false},
                                         HostileRow{"deep-nesting", false}),
                         TrevTest::RowName());
