// What a started child inherits, and starting many children while other threads allocate and print.

#include "IpcTestSupport.h"
#include "ipc/ProcessChanneled.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

using namespace TrevSDK::IPC;
using namespace TrevSDK::IPC::Testing;
using namespace std::chrono_literals;

namespace
{
/// Each open descriptor of process `pid` with what it points to ("pipe:[123]", a path...).
std::map<int, std::string> Descriptors(std::string const& pid)
{
    std::map<int, std::string> open;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/" + pid + "/fd", error))
    {
        std::error_code linkError;
        std::string const target = std::filesystem::read_symlink(entry.path(), linkError).string();
        // A descriptor closed between the listing and the look at its link was only held for a moment
        // (a sanitizer runtime reading its own memory map while it starts); nothing handed down goes away.
        if (linkError)
            continue;
        open[std::stoi(entry.path().filename().string())] = target;
    }
    return open;
}

std::set<std::string> Targets(std::map<int, std::string> const& descriptors)
{
    std::set<std::string> targets;
    for (auto const& [descriptor, target] : descriptors)
        targets.insert(target);
    return targets;
}

/// Waits until process `pid` runs `program` (it has passed its exec).
bool WaitForExec(pid_t pid, std::string const& program)
{
    std::string const link = "/proc/" + std::to_string(pid) + "/exe";
    for (int i = 0; i < 1000; ++i)
    {
        std::error_code error;
        if (std::filesystem::equivalent(std::filesystem::read_symlink(link, error), program, error))
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

/// The descriptors of process `pid` once its start-up has let go of what it opened for itself.
/// A child's loader and runtime open files for a moment while it starts (the loader reading
/// libgcc_s.so.1, a sanitizer runtime reading its own memory map); what the host handed down stays open
/// for the child's whole life. So a descriptor beyond the standard streams that is no pipe the host
/// holds is waited for until it closes; one that stays for 30 s is returned, and the caller's checks
/// name it.
std::map<int, std::string> HeldOnceStartedUp(std::string const& pid, std::set<std::string> const& hostTargets)
{
    std::map<int, std::string> held = Descriptors(pid);
    for (int i = 0; i < 3000; ++i)
    {
        bool const settled = std::all_of(held.begin(), held.end(), [&](auto const& entry) {
            return entry.first <= 2 || (entry.second.rfind("pipe:[", 0) == 0 && hostTargets.count(entry.second) == 1);
        });
        if (settled)
            break;
        std::this_thread::sleep_for(10ms);
        held = Descriptors(pid);
    }
    return held;
}
} // namespace

TEST(ChildDescriptors, ASecondChildHoldsOnlyItsStandardStreamsAndItsOwnTwoEnds)
{
    ProcessChanneled first(IPC_ECHO_CHILD);
    ASSERT_TRUE(WaitForExec(first.GetProcessId(), IPC_ECHO_CHILD));
    ProcessChanneled second(IPC_HOLD_CHILD);
    ASSERT_TRUE(WaitForExec(second.GetProcessId(), IPC_HOLD_CHILD));

    std::string const secondPid = std::to_string(second.GetProcessId());
    std::set<std::string> const firstTargets = Targets(Descriptors(std::to_string(first.GetProcessId())));
    std::set<std::string> const hostTargets = Targets(Descriptors("self"));
    std::map<int, std::string> const held = HeldOnceStartedUp(secondPid, hostTargets);
    std::vector<int> ownEnds;
    for (auto const& [descriptor, target] : held)
    {
        if (descriptor <= 2)
            continue;
        ownEnds.push_back(descriptor);
        EXPECT_EQ(target.rfind("pipe:[", 0), 0u) << descriptor << " -> " << target;
        EXPECT_EQ(firstTargets.count(target), 0u) << target << " is shared with the first child";
        EXPECT_EQ(hostTargets.count(target), 1u) << target << " is no pipe to the host";
    }
    ASSERT_EQ(ownEnds.size(), 2u);
    EXPECT_NE(held.at(ownEnds[0]), held.at(ownEnds[1])); // two pipes, not two ends of one
    EXPECT_EQ(held.count(0) + held.count(1) + held.count(2), 3u);
}

TEST(ChildDescriptors, TwoHundredChildrenStartWhileEightThreadsAllocateAndPrint)
{
    std::FILE* sink = std::fopen("/dev/null", "w"); // one stream, so its lock is often held at a fork
    ASSERT_NE(sink, nullptr);
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (int t = 0; t < 8; ++t)
        busy.emplace_back([&, t] {
            std::vector<std::string> kept(64);
            for (unsigned i = 0; !stop; ++i)
            {
                kept[i % kept.size()] = std::string(16 + (i * 37 + static_cast<unsigned>(t)) % 4000, 'a');
                std::fprintf(sink, "thread %d line %u %s\n", t, i, kept[(i * 7) % kept.size()].c_str());
            }
        });

    int answered = 0;
    for (int i = 0; i < 200; ++i)
    {
        auto child = CreateProcessChanneled(IPC_ECHO_CHILD);
        Collector<Message_PrinterState> states;
        states.AttachTo(child->GetChannel());
        child->GetChannel().Start();
        auto state = std::make_unique<Message_PrinterState>();
        state->SetState(Message_PrinterState::EPrinting);
        std::unique_ptr<IMessage> message = std::move(state);
        child->GetChannel()._SendMessage(message);
        if (!states.WaitFor(1, 30s))
            break;
        ++answered;
    }
    stop = true;
    for (std::thread& thread : busy)
        thread.join();
    std::fclose(sink);
    EXPECT_EQ(answered, 200);
}
