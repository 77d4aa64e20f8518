#pragma once
// The wait for a Repetier printer's nozzle offsets after a calibration: one thread, owned by the
// context, that asks the printer a bounded number of times and can be stopped at any moment.

#include "common/logging/ILogger.h"
#include "server/printer/IPrinter.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Fabrivo::Server
{

class CalibrationWaiter
{
public:
    /// How often and how long the printer is asked for its offsets.
    static constexpr int MaximumPolls = 15;
    static constexpr std::chrono::seconds PollInterval{2};

    /// Neither reference is owned; both must outlive the waiter.
    CalibrationWaiter(Fabrivo::Printer::IPrinter& printer, TrevSDK::Common::Logging::ILogger& logger);
    /// Stops and joins a running wait.
    ~CalibrationWaiter();
    CalibrationWaiter(CalibrationWaiter const&) = delete;
    CalibrationWaiter& operator=(CalibrationWaiter const&) = delete;

    /// Stops a wait still running, then starts one: once the printer reports its offsets, the
    /// second nozzle is calibrated to (stepX + x offset, stepY + y offset). After MaximumPolls
    /// unanswered questions a warning is logged and nothing is sent.
    void Start(float stepX, float stepY);
    /// Ends a running wait without calibrating and joins its thread; returns at once when none runs.
    void Stop();

private:
    void _Run(float stepX, float stepY);

    Fabrivo::Printer::IPrinter& _printer;
    TrevSDK::Common::Logging::ILogger& _logger;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stop = false;
    std::thread _thread;
};

} // namespace Fabrivo::Server
