#include "server/fabrivo/jobs/SubJobGCode.h"

#include "server/fabrivo/jobs/PowerChangeRAII.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace Fabrivo::Server
{

namespace
{

/// The end report of work done on another thread. Shared with the callback, which may outlive a
/// step that gave up waiting.
struct DoneSignal
{
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    float final = 0;

    void Set(float value)
    {
        {
            std::lock_guard lock(mutex);
            done = true;
            final = value;
        }
        condition.notify_all();
    }
};

using Fabrivo::Printer::EState;
using Fabrivo::Printer::HeatingWait;

/// What a print waiting at a heater says: "Heating nozzle 1: 111 / 190 °C", "Heating the bed: 40 / 60 °C".
std::string HeatingText(HeatingWait const& wait)
{
    std::string const heater = wait.heater == HeatingWait::Bed ? std::string("the bed")
                                                                 : "nozzle " + std::to_string(wait.heater + 1);
    return "Heating " + heater + ": " + std::to_string(std::lround(wait.current)) + " / " +
           std::to_string(std::lround(wait.target)) + " °C";
}

} // namespace

bool SubJobParseGCode::ParseGCodeFile(TrevSDK::Common::Logging::ILogger& logger, ProgressCallback progress,
                                      AbortCheck abortCheck)
{
    _progress.SetProgress(_progress.GetProgressStart());
    progress(JobProgressMessage("Parsing GCode.", ""), _progress.GetJobProgress());
    logger.Trace("Start parsing GCode");
    if (abortCheck())
        throw AbortJobException();
    if (!std::ifstream(_path).is_open())
        throw std::runtime_error("Could not open the G-code file " + _path);

    float const base = _progress.GetProgress();
    float const fraction = _progress.GetProgressFraction();
    auto signal = std::make_shared<DoneSignal>();
    SubJobProgress& sub = _progress;
    _file.Parse(_path, [signal, &sub, base, fraction, progress](float value, bool done) {
        if (done) {
            signal->Set(value);
            return;
        }
        if (value != 1.0f)
            sub.SetProgress(base + fraction * value);
        progress(JobProgressMessage("Parsing", ""), sub.GetJobProgress());
    });
    {
        std::unique_lock lock(signal->mutex);
        signal->condition.wait(lock, [&] { return signal->done; });
    }
    if (_file.ParseFailed())
        throw std::runtime_error("Could not read the G-code file " + _path);
    logger.Trace("Completed Parsing GCode file. Sending estimation updates.");
    double const estimated = _file.GetEstimatedPrintingTime();
    _progress.SetEstimatedExecutionTime(estimated);
    _progress.SetRemainingExecutionTime(estimated);
    _progress.SetRemainingFilament(_file.GetFilament());
    return true;
}

void SubJobPrintGCode::Print(JobExecutionContext& context, ProgressCallback progress, AbortCheck abortCheck)
{
    _progress.SetProgress(_progress.GetProgressStart());
    progress(JobProgressMessage("Printing GCode .", ""), _progress.GetJobProgress());
    context.logger.Trace("Start printing file");
    PowerChangeRAII guard(context.logger);
    if (abortCheck())
        throw AbortJobException();
    auto& printer = context.printer;
    EState const state = printer.GetState();
    if (state == EState::Halted)
        throw std::runtime_error(std::string("The printer is ") + Fabrivo::Printer::kHaltedText + ".");
    if (state != EState::Idle)
        throw std::runtime_error("The printer is not ready to print: it is not connected or not idle.");

    float const base = _progress.GetProgress();
    float const fraction = _progress.GetProgressFraction();
    auto signal = std::make_shared<DoneSignal>();
    SubJobProgress& sub = _progress;
    // The printer's reports and the heating reports of this thread take turns.
    auto reporting = std::make_shared<std::mutex>();
    printer.PrintGCodeFile(_file, [signal, reporting, &sub, &printer, base, fraction, progress](float value, bool done) {
        if (done) {
            signal->Set(value);
            return;
        }
        std::lock_guard const turn(*reporting);
        sub.SetProgress(base + fraction * value);
        sub.SetRemainingExecutionTime(printer.GetRemainingPrintingTime());
        sub.SetRemainingFilament(printer.GetRemainingFilament());
        progress(JobProgressMessage("Printing", ""), sub.GetJobProgress());
    });
    float final = 0;
    std::string heating; // the heating report last sent; empty while no heating wait holds the print
    {
        std::unique_lock lock(signal->mutex);
        // Wake each second: a printer that has gone away sends no end report, and a heating wait says how
        // far its heater is.
        while (!signal->condition.wait_for(lock, std::chrono::seconds(1), [&] { return signal->done; })) {
            // Not under the signal's lock: tearing the lost connection down waits for the printer's
            // thread, which may be on its way to deliver the end report.
            lock.unlock();
            _ReportHeating(printer.GetHeatingWait(), heating, *reporting, progress);
            bool const gone = printer.GetState() == EState::Disconnected;
            if (gone)
                printer.StopPrintingGCodeFile();
            lock.lock();
            if (gone && !signal->done)
                throw std::runtime_error(Fabrivo::Printer::kConnectionLostText);
        }
        final = signal->final;
    }
    context.logger.Trace("Completed Printing file");
    if (context.abortPending && context.abortPending())
        throw AbortJobException();
    if (final < 0) {
        // The printer's own cause: a halt with its text, a restart, a line refused too often or too
        // long, the connection lost.
        std::string const failure = printer.GetPrintFailure();
        throw std::runtime_error(failure.empty() ? std::string(Fabrivo::Printer::kConnectionLostText) : failure);
    }
    if (final == 0) {
        // Stopped: by the user (no reason), or by the printer's own cancel, which says so.
        std::string const reason = printer.GetPrintFailure();
        if (!reason.empty())
            throw std::runtime_error(reason);
        throw AbortJobException();
    }
    _progress.SetProgress(_progress.GetProgressStart() + fraction);
    progress(JobProgressMessage("Done printing file.", ""), _progress.GetJobProgress());
}

void SubJobPrintGCode::_ReportHeating(HeatingWait const& wait, std::string& shown, std::mutex& reporting,
                                      ProgressCallback const& progress)
{
    std::string const text = wait.heater == HeatingWait::None ? std::string() : HeatingText(wait);
    if (text == shown)
        return;
    std::lock_guard const turn(reporting);
    // The end of the wait: printing again, before the printer's next report says so.
    progress(JobProgressMessage(text.empty() ? "Printing" : text, ""), _progress.GetJobProgress());
    shown = text;
}

} // namespace Fabrivo::Server
