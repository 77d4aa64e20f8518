/*
 * Polls the printer from its own thread and sends the calibration at the first answer; _wake and
 * _stop let Stop cut the pause between polls short.
 */
#include "CalibrationWaiter.h"

namespace Fabrivo::Server
{

CalibrationWaiter::CalibrationWaiter(Fabrivo::Printer::IPrinter& printer, TrevSDK::Common::Logging::ILogger& logger)
    : _printer(printer), _logger(logger)
{
}

CalibrationWaiter::~CalibrationWaiter()
{
    Stop();
}

void CalibrationWaiter::Start(float stepX, float stepY)
{
    // Assigning to a std::thread that is still joinable would end the process.
    Stop();
    {
        std::lock_guard lock(_mutex);
        // Stop leaves the flag set; a new wait would otherwise end after its first unanswered
        // poll.
        _stop = false;
    }
    _thread = std::thread([this, stepX, stepY] { _Run(stepX, stepY); });
}

void CalibrationWaiter::Stop()
{
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    if (_thread.joinable())
        _thread.join();
}

void CalibrationWaiter::_Run(float stepX, float stepY)
{
    for (int poll = 0; poll < MaximumPolls; ++poll)
    {
        float x = 0;
        float y = 0;
        if (_printer.GetXYOffsets(x, y))
        {
            _printer.CalibrateXYOffset(stepX + x, stepY + y, 1);
            return;
        }
        std::unique_lock lock(_mutex);
        // Fifteen waits of two seconds give the printer about 30 seconds to answer.
        if (_wake.wait_for(lock, PollInterval, [this] { return _stop; }))
            return;
    }
    _logger.Warning("The printer did not report its nozzle offsets; the calibration was not applied.");
}

} // namespace Fabrivo::Server
