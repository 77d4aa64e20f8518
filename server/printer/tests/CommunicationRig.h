/*
 * Connects a test to the fake printer and collects what the communication reports through its
 * callbacks. A Connection builds the log, the port adapter and the communication on top of them,
 * registers its callbacks and then starts. A test checks started, passes lines and a Final's
 * callback to Print, and waits for the final report. The expected moves can then be compared with
 * those the printer recorded. Callbacks may come on another thread, so each struct guards what
 * they write with its own mutex.
 */
#pragma once

// A connection to the fake printer with what a print reports: its final value and when it came.

#include "DecodedCommand.h"
#include "FakePrinter.h"

#include "server/printer/IOAdapter.h"
#include "server/printer/IPrinterCommunication.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace PrinterTest
{
using namespace Fabrivo::Printer;

struct Final
{
    std::mutex mutex;
    std::condition_variable cv;
    int reports = 0;
    // A start value that no test expects as a result, so a missing report cannot pass for one.
    float value = 99;
    std::chrono::steady_clock::time_point when;

    // The callback captures this object by pointer, so the Final must stay alive until the last
    // report has come.
    std::function<void(float, bool)> Callback()
    {
        return [this](float p, bool final) {
            if (!final)
                return;
            std::lock_guard<std::mutex> lock(mutex);
            // Counted rather than flagged, so that a test can see a second final report.
            ++reports;
            value = p;
            when = std::chrono::steady_clock::now();
            cv.notify_all();
        };
    }
    bool Wait(std::chrono::seconds limit)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // A report that came before the call satisfies the predicate at once; false means the
        // limit passed without one.
        return cv.wait_for(lock, limit, [this] { return reports > 0; });
    }
};

struct Connection
{
    std::unique_ptr<ILog> log = CreateLogger("test");
    std::unique_ptr<IOAdapter> io;
    std::unique_ptr<IPrinterCommunication> comm;
    std::vector<EState> states;
    std::vector<Temperatures> temperatures;
    std::mutex mutex;

    Connection(FakePrinter const& fake, EVendor vendor = EVendor::Marlin, CommunicationTimings timings = QuickTimings())
    {
        io = std::make_unique<IOAdapter>(*log, fake.Port(), 115200, vendor == EVendor::Repetier, fake.Sys(), fake.Dev());
        comm = CreateRepetierPrinterCommunication(*log, *io, timings);
        // Set before Start, so that the idle state reached by the handshake is recorded too.
        comm->SetStateChangedCallback([this](EState s) {
            std::lock_guard<std::mutex> lock(mutex);
            states.push_back(s);
        });
        comm->SetGetTemperaturesCallback([this](Temperatures t) {
            std::lock_guard<std::mutex> lock(mutex);
            temperatures.push_back(t);
        });
        // Kept instead of asserted, since a test may expect the handshake to fail.
        started = comm->Start(vendor);
    }
    ~Connection()
    {
        // Ends the communication while the mutex and vectors its callbacks use still exist; they
        // are declared after comm and would otherwise be destroyed before it.
        comm->Disconnect();
        comm.reset();
    }
    bool started = false;
};

/// Waits until `condition` holds, for at most `limit`; false when it never did.
inline bool WaitUntil(std::function<bool()> const& condition, std::chrono::seconds limit = std::chrono::seconds(10))
{
    auto const end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so it is tried at least once even with a zero
    // limit.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline std::vector<std::string> FileLines(int n)
{
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i)
        lines.push_back("G1 X" + std::to_string(i % 200) + "." + std::to_string(i % 7) + " Y" + std::to_string(i) + " E" +
                        std::to_string(i) + " F3000");
    return lines;
}

// The G1 moves of `lines` as the printer records them for `vendor`.
inline std::vector<std::string> ExpectedMoves(std::vector<std::string> const& lines, EVendor vendor)
{
    std::vector<std::string> moves;
    for (auto const& l : lines)
        if (l.rfind("G1 ", 0) == 0)
            moves.push_back(vendor == EVendor::Repetier ? AsDecoded(l) : l);
    return moves;
}

// The file lines the printer accepted (the G1 moves), in order.
inline std::vector<std::string> AcceptedMoves(FakePrinter const& fake)
{
    // Repeats are kept, so a line accepted twice makes the list differ; other commands, such as
    // M105 polls, are left out.
    std::vector<std::string> moves;
    for (auto const& l : fake.Recorded())
        if (l.rfind("G1 ", 0) == 0)
            moves.push_back(l);
    return moves;
}

} // namespace PrinterTest
