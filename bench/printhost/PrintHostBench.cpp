// 10^5 lines streamed to the fake printer, fault-free and with 1 % of the lines corrupted on the
// way; reports lines per second. compare_printcore.py runs Printrun's printcore on the same fake.
// The Repetier cases stream binary packets to the fake's Repetier mode (fault-free, 1 % damaged),
// and BM_RepetierHeatingWait says how long after the nozzle reached its target the file went on.
// BM_OlderDriverFaultFree streams the same lines through the older RepRap driver and its facade.
#include "PrinterExImp.h"
#include "server/printer/IOAdapter.h"
#include "server/printer/IPrinterCommunication.h"
#include "SpawnFakePrinter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Fabrivo::Printer;

namespace
{
// Owns a fake printer process for the length of one benchmark. The destructor sends SIGTERM and
// then waits for the child, so no zombie remains and the process is gone before the next case uses
// the same directory.
struct Fake
{
    pid_t pid = -1;
    std::string port, sys, dev;

    explicit Fake(std::vector<std::string> options)
    {
        // The name depends only on this process's ID, so all cases of a run share the directory,
        // and each one clears what the previous case left. Removing a directory that does not
        // exist counts as success for rm -rf.
        std::string const dir = "/tmp/printhost-bench-" + std::to_string(::getpid());
        std::string const clean = "rm -rf '" + dir + "'";
        if (std::system(clean.c_str()) != 0)
            throw std::runtime_error("cannot clean " + dir);
        std::vector<std::string> args = {BENCH_PYTHON3, std::string(PRINTER_TEST_TOOLS) + "/fake_printer.py",
                                         "--fixture", dir};
        args.insert(args.end(), options.begin(), options.end());
        auto spawned = PrinterTest::SpawnFakePrinter(std::move(args));
        pid = spawned.pid;
        port = std::move(spawned.port);
        // Device directories inside the fixture, handed to the serial port code so that it
        // searches there for the fake's port.
        sys = dir + "/sys";
        dev = dir + "/dev";
    }
    ~Fake()
    {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
};

// Builds n moves whose X, Y and fraction repeat with different periods while E keeps growing, so
// no two lines are equal. For i = 201 the line is "G1 X1.5 Y21 E201.5 F3000".
std::vector<std::string> Lines(int n)
{
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i)
        lines.push_back("G1 X" + std::to_string(i % 200) + "." + std::to_string(i % 7) + " Y" + std::to_string(i % 180) +
                        " E" + std::to_string(i) + ".5 F3000");
    return lines;
}

/// Starts a print through `start` (given the progress callback) and waits for its final progress.
template <typename Start> float PrintAndWait(Start const& start)
{
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    float result = 0;
    // The callback refers to the locals of this function, which stay alive because the function
    // returns only after the final call. Intermediate progress is ignored.
    start([&](float p, bool final) {
        if (!final)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        result = p;
        done = true;
        // Notifying under the lock keeps the waiter from returning, and so from destroying cv,
        // until this call is finished.
        cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex);
    // The flag is tested under the mutex, so a final call that came before the wait is not missed,
    // and a spurious wake-up goes back to waiting. There is no time limit.
    cv.wait(lock, [&] { return done; });
    return result;
}

// Common body of the streaming cases. The process start and the handshake lie before the timed
// loop, while building the lines lies inside it.
void Stream(benchmark::State& state, std::vector<std::string> options, EVendor vendor = EVendor::Marlin)
{
    int const n = static_cast<int>(state.range(0));
    // Both ends must speak the same protocol: the fake is switched here, the host side through the
    // flag to IOAdapter and the vendor given to Start.
    if (vendor == EVendor::Repetier)
        options.insert(options.end(), {"--mode", "repetier"});
    Fake fake(options);
    auto log = CreateLogger("bench");
    IOAdapter io(*log, fake.port, 115200, vendor == EVendor::Repetier, fake.sys, fake.dev);
    auto comm = CreateRepetierPrinterCommunication(*log, io);
    if (!comm->Start(vendor))
    {
        state.SkipWithError("no handshake");
        return;
    }
    float result = 0;
    for (auto _ : state)
    {
        auto lines = Lines(n);
        result = PrintAndWait([&](auto const& progress) { comm->Print(lines, progress); });
    }
    // The final progress is exactly 1 for a complete print; another value turns the case into an
    // error, so that its rate is not taken for a result.
    if (result != 1.0f)
        state.SkipWithError("print did not complete");
    // kIsRate divides the total by the measured time, which is wall time here because the cases
    // are registered with UseRealTime: 100000 lines in 20 s give 5000.
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    comm->Disconnect();
}

// This driver prints from a parsed file, so the lines are first written to disk and parsed.
// Neither step counts toward the time, since the loop contains only the print.
void BM_OlderDriverFaultFree(benchmark::State& state)
{
    int const n = static_cast<int>(state.range(0));
    Fake fake({});
    std::string const path = "/tmp/printhost-bench-older-" + std::to_string(::getpid()) + ".gcode";
    {
        // The enclosing block closes the stream, so the whole file is written before Parse opens
        // it.
        std::ofstream out(path);
        for (auto const& line : Lines(n))
            out << line << "\n";
    }
    auto file = CreateGCodeFile();
    {
        std::mutex mutex;
        std::condition_variable cv;
        bool parsed = false;
        file->Parse(path, [&](float, bool end) {
            std::lock_guard<std::mutex> lock(mutex);
            // Once set, the flag stays set, even if a later callback passes false.
            parsed = parsed || end;
            cv.notify_all();
        });
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return parsed; });
    }
    // Finds the fake's port by listing the fixture directories; the first device's name is then
    // given to Connect.
    PrinterSerialPortIOMacImpl finder(fake.sys, fake.dev);
    finder.Enumerate();
    PrinterExImp printer(fake.sys, fake.dev);
    if (!finder.Devices().empty())
        printer.Connect(finder.Devices()[0]->name, 115200);
    // Also catches an empty device list, because Connect is then skipped and the printer is not
    // idle.
    if (printer.GetState() != EState::Idle)
    {
        state.SkipWithError("no handshake");
        return;
    }
    float result = 0;
    for (auto _ : state)
    {
        result = PrintAndWait([&](auto const& progress) { printer.PrintGCodeFile(*file, progress); });
    }
    if (result != 1.0f)
        state.SkipWithError("print did not complete");
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    printer.Disconnect();
    std::remove(path.c_str());
}

// "M109 S80" from 20 degrees at 100 degrees a second: the nozzle is within 2 degrees of 80 after 0.58 s,
// and the file's next line waits for that. lag_s is how much later the print ended.
void BM_RepetierHeatingWait(benchmark::State& state)
{
    Fake fake({"--mode", "repetier", "--heat-rate", "100"});
    auto log = CreateLogger("bench");
    IOAdapter io(*log, fake.port, 115200, true, fake.sys, fake.dev);
    auto comm = CreateRepetierPrinterCommunication(*log, io);
    if (!comm->Start(EVendor::Repetier))
    {
        state.SkipWithError("no handshake");
        return;
    }
    double lag = 0;
    float result = 0;
    for (auto _ : state)
    {
        std::vector<std::string> lines = {"M109 S80", "G1 X10"};
        auto const start = std::chrono::steady_clock::now();
        result = PrintAndWait([&](auto const& progress) { comm->Print(lines, progress); });
        // The 0.58 s come from (78 - 20) / 100, the heating time to the edge of the 2 degree
        // window. A print that takes 0.63 s therefore reports a lag of 0.05 s.
        lag = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - 0.58;
    }
    if (result != 1.0f)
        state.SkipWithError("print did not complete");
    state.counters["lag_s"] = lag;
    comm->Disconnect();
}

void BM_RepetierFaultFree(benchmark::State& state)
{
    Stream(state, {}, EVendor::Repetier);
}
void BM_RepetierDamaged1Percent(benchmark::State& state)
{
    // One percent of 100000 lines is about 1000 damaged ones. The seed is fixed so that runs can
    // be compared.
    Stream(state, {"--corrupt", "0.01", "--seed", "7"}, EVendor::Repetier);
}

void BM_FaultFree(benchmark::State& state)
{
    Stream(state, {});
}
void BM_Corrupt1Percent(benchmark::State& state)
{
    Stream(state, {"--corrupt", "0.01", "--seed", "7"});
}
} // namespace

// One iteration is a whole print of Arg lines. Wall time is needed because the benchmark thread
// sleeps on a condition variable during the print, and its CPU time would show almost nothing.
BENCHMARK(BM_FaultFree)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Corrupt1Percent)->Arg(20000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RepetierFaultFree)->Arg(20000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RepetierDamaged1Percent)->Arg(20000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RepetierHeatingWait)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_OlderDriverFaultFree)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_MAIN();
