/*
 * Ties one run of a progress controller to the lifetime of a reporter object. The constructor
 * starts the controller, which sets the reporter and cancel flag pointers, and the destructor
 * finishes it with the same two. Counting, pulses and notifications go to the reporter, cancel
 * questions to the flag, nesting and the maximum to the controller.
 */
#include "common/progress/ProgressReporters.h"

#include "CancelController.h"
#include "ProgressConnection.h"
#include "ProgressController.h"

namespace TrevSDK::Common
{

BaseProgressReporter::BaseProgressReporter(std::shared_ptr<IProgressDelegate> const& delegate,
                                           std::string const& scope, unsigned long long maximum,
                                           bool cancellable)
    : _controller(
          Private::ProgressController::CreateProgressController(delegate, scope, maximum, cancellable))
{
    // An exception from here leaves the constructor, so the destructor does not run and no finish
    // is sent for a start that failed.
    _controller->StartProgress(_reporter, _cancelFlag);
}

BaseProgressReporter::~BaseProgressReporter()
{
    try
    {
        _controller->FinishProgress(_reporter, _cancelFlag);
    }
    catch (...)
    {
        // A destructor may run during unwinding; a failing finish handler of
        // the delegate must not end the process.
    }
}

void BaseProgressReporter::SendNotification(std::string const& name, boost::any const& value)
{
    _reporter->Notify(name, value);
}

std::shared_ptr<IProgressDelegate> BaseProgressReporter::CreateNestedDelegate(double fraction)
{
    return _controller->CreateNestedController(fraction);
}

bool BaseProgressReporter::IsCancelled() const
{
    return _cancelFlag->IsTurnedOn();
}

void IncrementalProgressReporter::operator++()
{
    _reporter->ReportIncrementValue();
}

void IncrementalProgressReporter::operator+=(unsigned long long amount)
{
    _reporter->ReportAddValue(amount);
}

void IncrementalProgressReporter::operator=(unsigned long long value)
{
    _reporter->ReportSetValue(value);
}

void IncrementalProgressReporter::Pulse()
{
    // Adding 0 keeps the value but still publishes what other threads have counted.
    _reporter->ReportAddValue(0);
}

unsigned long long IncrementalProgressReporter::GetMaxValue() const
{
    return _controller->GetMaxValue();
}

void IndeterminateProgressReporter::Pulse()
{
    _reporter->Pulse();
}

void BranchingProgressReporter::Pulse()
{
    _reporter->Pulse();
}

} // namespace TrevSDK::Common
