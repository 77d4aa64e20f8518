/*
 * Sets up the controller behind a reporter and forwards the running operations to its current mode
 * object. Creation settles the delegate first and then fills in the startup mode; starting and
 * finishing replace that mode from inside the forwarded call.
 */
#include "ProgressController.h"

#include "ProgressModes.h"
#include "common/progress/ProgressDelegateProvider.h"

#include <limits>
#include <stdexcept>

namespace TrevSDK::Common::Private
{

ProgressController::ProgressController(std::shared_ptr<IProgressDelegate> delegate)
    : _delegate(std::move(delegate)), _currentMode(std::make_unique<ModeStartup>(*this))
{
}

// Defined here, where ModeGeneric is a complete type, because the unique_ptr member has to delete
// it.
ProgressController::~ProgressController() = default;

std::shared_ptr<ProgressController> ProgressController::CreateProgressController(
    std::shared_ptr<IProgressDelegate> const& delegate, std::string const& id, unsigned long long maximum,
    bool cancellable)
{
    // A successful cast means the delegate came from CreateNestedController, so its parent link
    // and fraction are already set.
    std::shared_ptr<ProgressController> controller = std::dynamic_pointer_cast<ProgressController>(delegate);
    if (!controller)
    {
        std::shared_ptr<IProgressDelegate> target = delegate;
        if (!target)
            target = ProgressDelegateProvider::ProvideDelegate(InitialProgressInfo(id, maximum, cancellable));
        if (!target)
            target = ProgressDelegateProvider::GetStubDelegate();
        controller = std::make_shared<ProgressController>(std::move(target));
    }
    // These setters throw unless the controller is still in startup mode, so a nested controller
    // that has been started cannot serve a second reporter.
    ModeGeneric& mode = controller->_GetCurrentMode();
    mode.SetId(id);
    mode.SetMaxValue(maximum);
    mode.SetCanBeCancelled(cancellable);
    return controller;
}

void ProgressController::_SetCurrentMode(std::unique_ptr<ModeGeneric> mode)
{
    // `mode` ends up holding the old mode, destroyed once the new one is in place.
    _currentMode.swap(mode);
}

void ProgressController::StartProgress(IProgressReporter*& reporter, ICancelFlag*& cancelFlag)
{
    _currentMode->StartProgress(reporter, cancelFlag);
}

void ProgressController::FinishProgress(IProgressReporter* reporter, ICancelFlag* cancelFlag)
{
    _currentMode->FinishProgress(reporter, cancelFlag);
}

std::shared_ptr<IProgressDelegate> ProgressController::CreateNestedController(double fraction)
{
    // Leaves room for one rounding step above 1.0, as when fractions are summed or divided.
    constexpr double upper = 1.0 + std::numeric_limits<double>::epsilon();
    // Written as a negated range test because every comparison with NaN is false, which makes NaN
    // throw as well.
    if (!(fraction >= 0.0 && fraction <= upper))
        throw std::invalid_argument("nested progress percentage is out of range");
    return _currentMode->CreateNestedController(fraction);
}

unsigned long long ProgressController::GetMaxValue() const
{
    return _currentMode->GetMaxValue();
}

} // namespace TrevSDK::Common::Private
