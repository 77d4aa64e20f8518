#include "CommunicationRig.h"

#include "server/printer/IOAdapter.h"
#include "server/printer/IPrinterCommunication.h"
#include "testsupport/TimingBounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <linux/capability.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Fabrivo::Printer;
using namespace PrinterTest;

namespace
{
// The fake printer's options for `vendor`: Repetier's binary mode added.
std::vector<std::string> ModeOptions(EVendor vendor, std::vector<std::string> options = {})
{
    if (vendor == EVendor::Repetier)
        options.insert(options.end(), {"--mode", "repetier"});
    return options;
}

// A command as the fake printer records it for `vendor`.
std::string Recorded(EVendor vendor, std::string const& command)
{
    return vendor == EVendor::Repetier ? AsDecoded(command) : command;
}

char const* NameOf(EVendor vendor)
{
    return vendor == EVendor::Repetier ? "Repetier" : "Marlin";
}

TEST(Communication, HandshakeConnectsAndIgnoresTheBanner)
{
    FakePrinter fake("handshake");
    Connection c(fake);
    ASSERT_TRUE(c.started);
    EXPECT_EQ(c.comm->GetState(), EState::Idle);
    std::lock_guard<std::mutex> lock(c.mutex);
    EXPECT_EQ(c.states, std::vector<EState>{EState::Idle});
}

TEST(Communication, SilentPrinterFailsTheHandshake)
{
    FakePrinter fake("silent", {"--silent"});
    CommunicationTimings t = QuickTimings();
    t.handshakeReadMs = 200;
    Connection c(fake, EVendor::Marlin, t);
    EXPECT_FALSE(c.started);
    EXPECT_NE(c.comm->GetState(), EState::Idle);
}

// What another program's open of the port meets now: 0 when it opens the port, else the error number. An
// ordinary user is stopped by an exclusive claim, root is not: run as root, the open is made by an
// unprivileged user in a child, who may open the terminal by its mode but not past a claim.
int OpenByAnotherProgram(FakePrinter& fake)
{
    auto const open = [&fake] {
        int const fd = ::open(fake.Port().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        int const error = fd < 0 ? errno : 0;
        if (fd >= 0)
            ::close(fd);
        return error;
    };
    if (::geteuid() != 0)
        return open();
    if (::chmod(fake.Port().c_str(), 0666) != 0)
        return -1;
    pid_t const child = ::fork();
    if (child == 0)
    {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(255);
        ::_exit(std::min(open(), 254));
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Communication, PortIsOpenedExclusively)
{
    FakePrinter fake("exclusive");
    auto log = CreateLogger("x");
    IOAdapter first(*log, fake.Port(), 115200, false, fake.Sys(), fake.Dev());
    ASSERT_TRUE(first.IsOpen());
    EXPECT_EQ(OpenByAnotherProgram(fake), EBUSY) << "a second open of the held port did not fail with EBUSY";
}

TEST(Communication, AClosedPortIsFreeForTheNextOpen)
{
    // A pseudo-terminal keeps its exclusive claim while its other side is open: closing the port must
    // release it, or a second connection to the same virtual port would find it in use.
    FakePrinter fake("released");
    auto log = CreateLogger("x");
    {
        IOAdapter first(*log, fake.Port(), 115200, false, fake.Sys(), fake.Dev());
        ASSERT_TRUE(first.IsOpen());
    }
    EXPECT_EQ(OpenByAnotherProgram(fake), 0) << "the port was still claimed after it was closed";
}

// Runs `body` on a thread of its own without the capabilities in `dropped` (capabilities belong to
// a thread on Linux), so that root meets the refusals an ordinary user meets.
void WithoutCapabilities(std::vector<int> const& dropped, std::function<void()> const& body)
{
    std::thread worker([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        ASSERT_EQ(::syscall(SYS_capget, &header, data), 0);
        for (int capability : dropped)
            data[capability / 32].effective &= ~(1u << (capability % 32));
        ASSERT_EQ(::syscall(SYS_capset, &header, data), 0);
        body();
    });
    worker.join();
}

TEST(Communication, APortThatCannotBeOpenedSaysWhyInWords)
{
    auto log = CreateLogger("x");
    {
        FakePrinter fake("busy");
        IOAdapter holder(*log, fake.Port(), 115200, false, fake.Sys(), fake.Dev());
        ASSERT_TRUE(holder.IsOpen());
        WithoutCapabilities({CAP_SYS_ADMIN}, [&] {
            IOAdapter second(*log, fake.Port(), 115200, false, fake.Sys(), fake.Dev());
            EXPECT_FALSE(second.IsOpen());
            EXPECT_EQ(second.OpenFailure(), "The port " + fake.Port() + " is in use by another program.");
        });
    }
    {
        FakePrinter fake("denied");
        ASSERT_EQ(::chmod(fake.Port().c_str(), 0), 0);
        WithoutCapabilities({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}, [&] {
            IOAdapter adapter(*log, fake.Port(), 115200, false, fake.Sys(), fake.Dev());
            EXPECT_FALSE(adapter.IsOpen());
            EXPECT_EQ(adapter.OpenFailure(), "No permission to open the port " + fake.Port() + ".");
        });
    }
}

TEST(Communication, UnknownPortNameLeavesTheAdapterClosed)
{
    FakePrinter fake("unknown");
    auto log = CreateLogger("x");
    IOAdapter adapter(*log, "/dev/ttyNOPE", 115200, false, fake.Sys(), fake.Dev());
    EXPECT_FALSE(adapter.IsOpen());
    EXPECT_FALSE(adapter.Write("M105\n", 100));
    std::string text;
    EXPECT_FALSE(adapter.Read(text, 10));
}

TEST(Communication, PrintEndsWithOneFinalReportOfOne)
{
    FakePrinter fake("print");
    Connection c(fake);
    ASSERT_TRUE(c.started);
    auto lines = FileLines(500);
    lines.insert(lines.begin() + 10, "; a comment line");
    lines.insert(lines.begin() + 20, "");
    lines[30] += " ; trailing comment\r";
    Final final;
    c.comm->Print(lines, final.Callback());
    ASSERT_TRUE(final.Wait(std::chrono::seconds(60)));
    EXPECT_EQ(final.value, 1.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(final.reports, 1);
    auto expected = FileLines(500);
    EXPECT_EQ(AcceptedMoves(fake), expected);
    EXPECT_TRUE(WaitUntil([&] { return c.comm->GetState() == EState::Idle; })) << "idle after the print";
}

TEST(Communication, RefusedPrintReportsMinusOne)
{
    FakePrinter fake("refused");
    Connection c(fake);
    ASSERT_TRUE(c.started);
    auto lines = FileLines(20000);
    Final first;
    c.comm->Print(lines, first.Callback());
    Final second;
    c.comm->Print(lines, second.Callback()); // already printing
    ASSERT_TRUE(second.Wait(std::chrono::seconds(1)));
    EXPECT_EQ(second.value, -1.0f);
    EXPECT_TRUE(c.comm->StopPrinting());
    ASSERT_TRUE(first.Wait(std::chrono::seconds(10)));
    EXPECT_EQ(first.value, 0.0f);
}

struct FaultCase
{
    char const* name;
    std::vector<std::string> options;
    int lines;
};

class CommunicationFaults : public testing::TestWithParam<FaultCase>
{
};

TEST_P(CommunicationFaults, EveryLineIsAcceptedOnceAndInOrder)
{
    FakePrinter fake(GetParam().name, GetParam().options);
    Connection c(fake);
    ASSERT_TRUE(c.started);
    auto lines = FileLines(GetParam().lines);
    Final final;
    c.comm->Print(lines, final.Callback());
    ASSERT_TRUE(final.Wait(std::chrono::seconds(400)));
    EXPECT_EQ(final.value, 1.0f);
    auto const accepted = AcceptedMoves(fake);
    ASSERT_EQ(accepted.size(), lines.size());
    EXPECT_TRUE(accepted == lines);
}

INSTANTIATE_TEST_SUITE_P(Seeded, CommunicationFaults,
                         testing::Values(FaultCase{"corrupt", {"--corrupt", "0.01", "--seed", "7"}, 100000},
                                         FaultCase{"mixed",
                                                   {"--drop", "0.001", "--lose-ok", "0.001",
                                                    "--spurious-resend", "0.001", "--seed", "11"},
                                                   100000},
                                         FaultCase{
                                             "zerobytes", {"--zero-bytes", "0.05", "--seed", "3"}, 5000}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(Communication, HangUpLosesTheConnectionWithinThreeSeconds)
{
    FakePrinter fake("hangup", {"--hangup-after", "200"});
    Connection c(fake, EVendor::Marlin, CommunicationTimings{}); // real timings
    ASSERT_TRUE(c.started);
    auto lines = FileLines(5000);
    Final final;
    auto const start = std::chrono::steady_clock::now();
    c.comm->Print(lines, final.Callback());
    ASSERT_TRUE(final.Wait(std::chrono::seconds(20)));
    EXPECT_EQ(final.value, -1.0f);
    EXPECT_LT(final.when - start, std::chrono::seconds(3));
    EXPECT_EQ(c.comm->GetState(), EState::Disconnected);
}

TEST(Communication, ADisconnectRightAfterTheLossEndsThePrintAsLost)
{
    // The queue waits 3 s for replies, so the disconnect comes before it notices the loss itself.
    FakePrinter fake("hangup-disconnect", {"--hangup-after", "200"});
    CommunicationTimings timings = QuickTimings();
    timings.replyWaitMs = 3000;
    Connection c(fake, EVendor::Marlin, timings);
    ASSERT_TRUE(c.started);
    auto lines = FileLines(5000);
    Final final;
    c.comm->Print(lines, final.Callback());
    for (int i = 0; i < 1000 && c.comm->GetState() != EState::Disconnected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(c.comm->GetState(), EState::Disconnected);
    c.comm->Disconnect();
    ASSERT_TRUE(final.Wait(std::chrono::seconds(10)));
    EXPECT_EQ(final.value, -1.0f);
    EXPECT_EQ(c.comm->GetPrintFailure(), kConnectionLostText);
}

// The emergency stop reaches the printer while it still heats, and the print ends without the moves after the
// heating; that it arrives within 50 ms is held in the benchmark build (bench/printhost).
TEST(Communication, EmergencyStopReachesThePrinterDuringAHeatingWait)
{
    for (EVendor const vendor : {EVendor::Marlin, EVendor::Repetier})
    {
        SCOPED_TRACE(NameOf(vendor));
        FakePrinter fake(std::string("estop-") + NameOf(vendor), ModeOptions(vendor, {"--heat-rate", "1"}));
        Connection c(fake, vendor);
        ASSERT_TRUE(c.started);
        std::vector<std::string> lines = {"G28", "M109 S200", "G1 X10", "G1 X20"};
        Final final;
        c.comm->Print(lines, final.Callback());
        // Wait until the queue holds the file at the heater: the printer reports the nozzle heating to 200.
        ASSERT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> lock(c.mutex);
            return !c.temperatures.empty() && c.temperatures.back().Nozzle0Target() == 200.0f;
        }));
        std::vector<std::string> before; // what the printer took, temperature polls aside
        for (auto const& l : fake.Recorded())
            if (l != "M105")
                before.push_back(l);
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(before.back(), Recorded(vendor, "M104 S200")); // the blocking wait was replaced
        double const sent =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        c.comm->EmergencyStop();
        ASSERT_TRUE(final.Wait(std::chrono::seconds(5)));
        EXPECT_EQ(final.value, 0.0f) << c.comm->GetPrintFailure();
        double received = 0;
        WaitUntil([&] {
            for (auto const& l : fake.Recorded())
                if (l.rfind("M112 ", 0) == 0)
                    received = std::stod(l.substr(5));
            return received != 0;
        });
        ASSERT_GT(received, 0);
        std::printf("M112 reached the fake printer %.1f ms after the call\n", (received - sent) * 1000);
        if (TrevTest::kHoldTimingBounds)
            EXPECT_LT(received - sent, 0.050);
        // The heating to 200 degrees at one a second would last minutes: the move after it never went.
        for (auto const& l : fake.Recorded())
            EXPECT_NE(l, Recorded(vendor, "G1 X10"));
        // The printer stays halted until a new connection: a print is refused and says why.
        EXPECT_EQ(c.comm->GetState(), EState::Halted);
        std::vector<std::string> again = {"G1 X1"};
        Final refused;
        c.comm->Print(again, refused.Callback());
        ASSERT_TRUE(refused.Wait(std::chrono::seconds(1)));
        EXPECT_EQ(refused.value, -1.0f);
        EXPECT_EQ(c.comm->GetPrintFailure(), "The printer is halted: reset the printer.");
    }
}

TEST(Communication, APauseAskedForDuringAHeatingWaitIsTakenOnceTheWaitEnds)
{
    // Heats 40 degrees a second: the wait for 80 lasts about a second and a half.
    struct Case
    {
        char const* name;
        bool resumeWhileHeating;
        EVendor vendor;
    };
    for (auto const& row : {Case{"paused after the wait", false, EVendor::Marlin},
                            Case{"withdrawn before the wait ends", true, EVendor::Marlin},
                            Case{"paused after the wait, Repetier", false, EVendor::Repetier},
                            Case{"withdrawn before the wait ends, Repetier", true, EVendor::Repetier}})
    {
        SCOPED_TRACE(row.name);
        auto const shown = [&](std::string const& command) { return Recorded(row.vendor, command); };
        FakePrinter fake(std::string("pause-heating-") + (row.resumeWhileHeating ? "withdrawn-" : "kept-") +
                             NameOf(row.vendor),
                         ModeOptions(row.vendor, {"--heat-rate", "40"}));
        Connection c(fake, row.vendor);
        ASSERT_TRUE(c.started);
        std::vector<std::string> lines = {"G28", "M109 S80", "G1 X10 Y10 F3000", "G1 X20", "G1 X30"};
        Final final;
        c.comm->Print(lines, final.Callback());
        auto recorded = [&] { return fake.Recorded(); };
        auto has = [&](std::string const& line) {
            auto const r = recorded();
            return std::find(r.begin(), r.end(), shown(line)) != r.end();
        };
        ASSERT_TRUE(WaitUntil([&] { return has("M104 S80"); })) << "the blocking wait was replaced";
        c.comm->PausePrinting();
        if (row.resumeWhileHeating)
            c.comm->ResumePrinting();
        if (!row.resumeWhileHeating)
        {
            for (int i = 0; i < 1000 && c.comm->GetState() != EState::Paused; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_EQ(c.comm->GetState(), EState::Paused);
            EXPECT_TRUE(WaitUntil([&] { return has("G28 X Y"); }));
            // The head is parked before the file goes on past the wait.
            auto const r = recorded();
            auto const wait = std::find(r.begin(), r.end(), shown("M104 S80"));
            std::vector<std::string> after;
            for (auto it = wait + 1; it != r.end(); ++it)
                if (it->rfind("M105", 0) != 0)
                    after.push_back(*it);
            EXPECT_EQ(after, (std::vector<std::string>{shown("G4 P0"), shown("G91"), shown("G1 Z10 F800"),
                                                       shown("G28 X Y")}));
            c.comm->ResumePrinting();
        }
        ASSERT_TRUE(final.Wait(std::chrono::seconds(30)));
        EXPECT_EQ(final.value, 1.0f);
        auto const r = recorded();
        auto const find = [&](std::string const& line) {
            return std::find(r.begin(), r.end(), shown(line)) - r.begin();
        };
        EXPECT_LT(find("M104 S80"), find("G1 X10 Y10 F3000"));
        EXPECT_LT(find("G1 X30"), static_cast<long>(r.size()));
        EXPECT_EQ(find("G91") < static_cast<long>(r.size()), !row.resumeWhileHeating);
    }
}

TEST(Communication, StateChangesReachTheCallbackInTheOrderTheyHappened)
{
    // The end of one print is announced on the queue's thread; the next print starts on the caller's.
    // The queue's thread is held in the callback with the idle state while the next print starts: the
    // callback must still see idle before printing, as the printer went, and end on printing.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<EState> handled; // in the order the callback finished with them
    bool holding = false;        // the callback holds the first idle after a print
    bool released = false;
    bool printed = false;
    auto const printsAndIdleHandled = [&] {
        auto const firstPrint = std::find(handled.begin(), handled.end(), EState::Printing);
        return std::count(handled.begin(), handled.end(), EState::Printing) == 2 &&
               std::find(firstPrint, handled.end(), EState::Idle) != handled.end();
    };
    FakePrinter fake("state-order");
    auto log = CreateLogger("test");
    IOAdapter io(*log, fake.Port(), 115200, false, fake.Sys(), fake.Dev());
    auto comm = CreateRepetierPrinterCommunication(*log, io, QuickTimings());
    comm->SetStateChangedCallback([&](EState state) {
        std::unique_lock<std::mutex> lock(mutex);
        if (state == EState::Idle && printed && !released)
        {
            holding = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        }
        if (state == EState::Printing)
            printed = true;
        handled.push_back(state);
        changed.notify_all();
    });
    // Whatever fails, the callback is let go before the communication ends.
    auto const release = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    };
    struct OnExit
    {
        std::function<void()> run;
        ~OnExit() { run(); }
    } const letGo{release};

    ASSERT_TRUE(comm->Start(EVendor::Marlin));
    std::vector<std::string> first = {"G1 X1", "G1 X2"};
    Final firstEnd;
    comm->Print(first, firstEnd.Callback());
    ASSERT_TRUE(firstEnd.Wait(std::chrono::seconds(30)));
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return holding; }));
    }
    // The printer is idle now, and its callback still busy with saying so.
    std::vector<std::string> second = FileLines(2000);
    Final secondEnd;
    comm->Print(second, secondEnd.Callback());
    EXPECT_EQ(comm->GetState(), EState::Printing);
    release();
    {
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), printsAndIdleHandled));
        std::string seen;
        for (EState const state : handled)
            seen += std::to_string(static_cast<int>(state)) + " ";
        EXPECT_EQ(handled.back(), EState::Printing) << "handled: " << seen;
    }
    comm->StopPrinting();
    EXPECT_TRUE(secondEnd.Wait(std::chrono::seconds(30)));
    comm->Disconnect();
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(handled.back(), EState::Disconnected);
}

TEST(Communication, HeatingWaitEndsAtTheTarget)
{
    for (EVendor const vendor : {EVendor::Marlin, EVendor::Repetier})
    {
        SCOPED_TRACE(NameOf(vendor));
        FakePrinter fake(std::string("heat-") + NameOf(vendor), ModeOptions(vendor, {"--heat-rate", "400"}));
        Connection c(fake, vendor);
        ASSERT_TRUE(c.started);
        std::vector<std::string> lines = {"M190 S60", "M109 S210", "G1 X10"};
        Final final;
        c.comm->Print(lines, final.Callback());
        ASSERT_TRUE(final.Wait(std::chrono::seconds(30)));
        EXPECT_EQ(final.value, 1.0f);
        auto const r = fake.Recorded();
        auto find = [&](std::string const& s) {
            return std::find(r.begin(), r.end(), Recorded(vendor, s)) - r.begin();
        };
        EXPECT_LT(find("M140 S60"), find("M104 S210"));
        EXPECT_LT(find("M104 S210"), find("G1 X10"));
        EXPECT_LT(find("G1 X10"), static_cast<long>(r.size()));
    }
}

TEST(Communication, HeatingWaitEndsWithinHalfASecondOfTheTarget)
{
    for (EVendor const vendor : {EVendor::Marlin, EVendor::Repetier})
    {
        SCOPED_TRACE(NameOf(vendor));
        // 100 degrees a second from 20: the nozzle is within 2 degrees of 80 after 0.58 s.
        FakePrinter fake(std::string("heat-promptly-") + NameOf(vendor),
                         ModeOptions(vendor, {"--heat-rate", "100"}));
        Connection c(fake, vendor);
        ASSERT_TRUE(c.started);
        std::vector<std::string> lines = {"M109 S80", "G1 X10"};
        Final final;
        auto const start = std::chrono::steady_clock::now();
        c.comm->Print(lines, final.Callback());
        ASSERT_TRUE(final.Wait(std::chrono::seconds(30)));
        EXPECT_EQ(final.value, 1.0f);
        double const took = std::chrono::duration<double>(final.when - start).count();
        EXPECT_GT(took, 0.5);
        EXPECT_LT(took, 0.58 + 0.5 + 0.2) << "the file went on long after the target was reached";
    }
}

// Repetier firmware reads a command that does not begin with a packet's first byte (bit 7 set) as a text
// line: a host set to Marlin prints to it, also through damaged lines.
TEST(Communication, RepetierFirmwareTakesTheTextLinesOfAHostSetToMarlin)
{
    for (auto const& options :
         {std::vector<std::string>{}, std::vector<std::string>{"--corrupt", "0.02", "--seed", "21"}})
    {
        SCOPED_TRACE(options.empty() ? "clean" : "2 % damaged");
        FakePrinter fake("text-to-repetier", ModeOptions(EVendor::Repetier, options));
        Connection c(fake, EVendor::Marlin);
        ASSERT_TRUE(c.started);
        auto lines = FileLines(300);
        Final final;
        c.comm->Print(lines, final.Callback());
        ASSERT_TRUE(final.Wait(std::chrono::seconds(60)));
        EXPECT_EQ(final.value, 1.0f) << c.comm->GetPrintFailure();
        EXPECT_EQ(AcceptedMoves(fake), ExpectedMoves(lines, EVendor::Repetier));
        // The final report comes before the state goes back to idle.
        EXPECT_TRUE(WaitUntil([&] { return c.comm->GetState() == EState::Idle; })) << "idle after the print";
    }
}

TEST(Communication, RepetierPacketsAreDecodedByThePrinter)
{
    FakePrinter fake("repetier", {"--mode", "repetier"});
    Connection c(fake, EVendor::Repetier);
    ASSERT_TRUE(c.started);
    std::vector<std::string> lines = {"G1 X10", "M117 hello there", "G28"};
    Final final;
    c.comm->Print(lines, final.Callback());
    ASSERT_TRUE(final.Wait(std::chrono::seconds(20)));
    EXPECT_EQ(final.value, 1.0f);
    auto const r = fake.Recorded();
    std::vector<std::string> const tail(r.end() - 3, r.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"G1 X10", "M117 hello there ",
                                              "G28"})); // the frame's closing blank is part of the text
}
} // namespace
