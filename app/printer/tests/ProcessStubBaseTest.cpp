#include "PrinterTestSupport.h"

#include "app/printer/ProcessStubBase.h"
#include "testsupport/Command.h"

#include <signal.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace
{

using namespace std::chrono_literals;

class TestStub final : public Printer::ProcessStubBase
{
public:
    using ProcessStubBase::_CreateProcess;
    using ProcessStubBase::_GetProcessId;
    using ProcessStubBase::_HasProcess;
    using ProcessStubBase::_ReleaseProcess;
    using ProcessStubBase::_StopAndWaitForExit;
    using ProcessStubBase::ProcessStubBase;
    int killed = 0;

protected:
    void _RegisterMessageHandlers(TrevSDK::IPC::ICommunicationChannel&) override {}
    void _OnProcessKilled() override { ++killed; }
};

struct ProcessStubBaseTest : ::testing::Test
{
    std::filesystem::path folder = PrinterTest::ScratchFolder();
    PrinterTest::UIQueue queue;
    Printer::StopSettings settings{600ms, 300ms};

    /// Writes the executable "/<mode>" that runs the python child in that mode.
    std::string Child(std::string const& mode)
    {
        std::filesystem::path const script = std::filesystem::path(PRINTER_TEST_SCRIPTS) / "stop_child.py";
        std::filesystem::path const path = folder / mode;
        std::ofstream(path) << "#!/bin/sh\nexec " << PrinterTest::Python3() << " " << script << " " << mode
                            << " " << (folder / (mode + ".record")) << " \"$@\"\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return "/" + mode;
    }
    std::string Record(std::string const& mode)
    {
        std::ifstream in(folder / (mode + ".record"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    /// Whether `pid` is still in the process table (alive or a zombie), as ps sees it.
    static bool InProcessTable(pid_t pid)
    {
        return !TrevTest::CommandOutput("ps -o stat= -p " + std::to_string(pid)).empty();
    }
    /// Drains the UI queue until `done` or 5 s.
    bool DrainUntil(std::function<bool()> const& done)
    {
        auto const until = std::chrono::steady_clock::now() + 5s;
        while (!done() && std::chrono::steady_clock::now() < until)
        {
            queue.Drain();
            std::this_thread::sleep_for(5ms);
        }
        return done();
    }
};

TEST_F(ProcessStubBaseTest, StopWithoutChildReturnsAtOnce)
{
    TestStub stub(folder.string(), queue.Get(), settings);
    stub._StopAndWaitForExit();
    stub._StopAndWaitForExit();
    EXPECT_FALSE(stub._HasProcess());
}

// Each child is gone within the bound and leaves no zombie, however it meets the request.
TEST_F(ProcessStubBaseTest, EveryChildIsGoneWithinTheBound)
{
    struct Row
    {
        char const* mode;
        std::chrono::milliseconds within; // the reply wait, the term wait and the channel's own exit wait
    };
    for (Row const& row :
         {Row{"answers", 1500ms}, Row{"silent", 2500ms}, Row{"stubborn", 3000ms}, Row{"closes", 2500ms}})
    {
        TestStub stub(folder.string(), queue.Get(), settings);
        stub._CreateProcess(Child(row.mode));
        pid_t const pid = stub._GetProcessId();
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(200ms); // let python start and install its handlers
        auto const start = std::chrono::steady_clock::now();
        stub._StopAndWaitForExit();
        auto const took = std::chrono::steady_clock::now() - start;
        std::cout << row.mode << ": gone after "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
        EXPECT_FALSE(stub._HasProcess()) << row.mode;
        EXPECT_LT(took, row.within) << row.mode;
        EXPECT_FALSE(InProcessTable(pid)) << row.mode;
        EXPECT_EQ(Record(row.mode), "System.StopClient.Request\n") << row.mode;
        queue.Drain();
        EXPECT_EQ(stub.killed, 0) << row.mode; // the handshake released it first
    }
}

TEST_F(ProcessStubBaseTest, ChildAskingToStopGetsExactlyOneRequest)
{
    TestStub stub(folder.string(), queue.Get(), settings);
    stub._CreateProcess(Child("asks"));
    pid_t const pid = stub._GetProcessId();
    ASSERT_TRUE(DrainUntil([&] { return !stub._HasProcess(); }));
    EXPECT_FALSE(InProcessTable(pid));
    EXPECT_EQ(Record("asks"), "System.StopClient.Request\n");
    stub._StopAndWaitForExit(); // nothing left to stop
}

TEST_F(ProcessStubBaseTest, LostPipeReachesTheHookWithoutARequest)
{
    TestStub stub(folder.string(), queue.Get(), settings);
    stub._CreateProcess(Child("silent"));
    pid_t const pid = stub._GetProcessId();
    std::this_thread::sleep_for(200ms);
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(DrainUntil([&] { return !stub._HasProcess(); }));
    EXPECT_EQ(stub.killed, 1);
    EXPECT_FALSE(InProcessTable(pid));
    EXPECT_EQ(Record("silent"), "");
}

TEST_F(ProcessStubBaseTest, NewChildAfterAStopGetsANewRequest)
{
    TestStub stub(folder.string(), queue.Get(), settings);
    stub._CreateProcess(Child("answers"));
    stub._StopAndWaitForExit();
    stub._CreateProcess(Child("answers"));
    EXPECT_TRUE(stub._HasProcess());
    stub._StopAndWaitForExit();
    EXPECT_EQ(Record("answers"), "System.StopClient.Request\nSystem.StopClient.Request\n");
}

} // namespace

namespace
{

TEST_F(ProcessStubBaseTest, LossOfAReplacedChildLeavesTheNewOneAlone)
{
    TestStub stub(folder.string(), queue.Get(), settings);
    stub._CreateProcess(Child("silent"));
    pid_t const first = stub._GetProcessId();
    std::this_thread::sleep_for(200ms);
    ::kill(first, SIGKILL);
    std::this_thread::sleep_for(200ms); // the loss is posted, not yet run
    stub._CreateProcess(Child("answers"));
    queue.Drain();
    EXPECT_TRUE(stub._HasProcess());
    EXPECT_EQ(stub.killed, 0);
    stub._StopAndWaitForExit();
    EXPECT_EQ(Record("answers"), "System.StopClient.Request\n");
}

// A child that neither answers nor ends when its pipes close is asked to end by SIGTERM once the reply
// wait is over. The term wait is long here: the stop returns as soon as the child has ended.
TEST_F(ProcessStubBaseTest, AChildThatNeitherAnswersNorLeavesIsAskedToEndBySigterm)
{
    TestStub stub(folder.string(), queue.Get(), Printer::StopSettings{200ms, 60s});
    stub._CreateProcess(Child("lingers"));
    pid_t const pid = stub._GetProcessId();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(
        DrainUntil([&] { return Record("lingers") == "ready\n"; })); // its SIGTERM handler is in place
    stub._StopAndWaitForExit();
    EXPECT_FALSE(stub._HasProcess());
    EXPECT_FALSE(InProcessTable(pid));
    EXPECT_EQ(Record("lingers"), "ready\nSystem.StopClient.Request\nSIGTERM\n");
}

} // namespace
