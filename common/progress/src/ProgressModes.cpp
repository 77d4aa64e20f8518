/*
 * Implements the life of a progress as a chain of modes: startup, reporting, then finished or
 * cancelled. Each transition builds the next mode from the current one and hands it to the
 * controller, which destroys the old one. The base class rejects every operation, so a mode
 * overrides just what it allows. Delegates receive the mode itself as the progress record.
 */
#include "ProgressModes.h"

#include "common/progress/ProgressDelegateProvider.h"

#include <stdexcept>

namespace TrevSDK::Common::Private
{

void ModeGeneric::_IllegalAccess()
{
    throw std::logic_error("illegal access to progress controller in the current mode");
}

void ModeGeneric::SetId(std::string const&)
{
    _IllegalAccess();
}

void ModeGeneric::SetMaxValue(unsigned long long)
{
    _IllegalAccess();
}

void ModeGeneric::SetCanBeCancelled(bool)
{
    _IllegalAccess();
}

void ModeGeneric::StartProgress(IProgressReporter*&, ICancelFlag*&)
{
    _IllegalAccess();
}

void ModeGeneric::FinishProgress(IProgressReporter*, ICancelFlag*)
{
    _IllegalAccess();
}

std::shared_ptr<IProgressDelegate> ModeGeneric::CreateNestedController(double)
{
    _IllegalAccess();
}

void ModeStartup::SetCanBeCancelled(bool cancellable)
{
    ProgressController const* parent = _controller._GetParentController();
    // Reads the parent's mode at this moment, so the parent link has to be set before this call. A
    // parent that has already ended answers false.
    _cancellable = cancellable && (parent == nullptr || parent->_GetCurrentMode().CanBeCancelled());
}

void ModeStartup::StartProgress(IProgressReporter*& reporter, ICancelFlag*& cancelFlag)
{
    _controller._GetDelegate()->OnProgressStart(*this);
    auto reporting = std::make_unique<ModeReporting>(*this);
    // Both pointers refer to objects owned through the new mode, so they stay valid when the mode
    // is moved into the controller.
    reporter = reporting->GetProgressReporter();
    cancelFlag = reporting->GetProgressCancelFlag().get();
    // Destroys this mode: nothing of it may be touched afterwards.
    _controller._SetCurrentMode(std::move(reporting));
}

ModeReporting::ModeReporting(ModeStartup const& startup)
    : _controller(startup.GetController()), _id(startup.GetProgressId())
{
    ProgressConnection* parentConnection = nullptr;
    CancelController* parentStop = nullptr;
    unsigned long long share = 0;
    if (ProgressController* parent = _controller._GetParentController())
    {
        // A child can only start while its parent runs, because it needs the parent's live
        // connection and stop controller.
        auto* parentMode = dynamic_cast<ModeReporting*>(&parent->_GetCurrentMode());
        if (parentMode == nullptr)
            _IllegalAccess();
        parentConnection = parentMode->GetProgressReporter();
        parentStop = parentMode->GetProgressCancelFlag().get();
        // Adding 0.5 rounds to the nearest parent unit: a fraction of 0.25 of a maximum of 10
        // gives 3. An indeterminate parent has maximum 0, so the share becomes 0.
        share = static_cast<unsigned long long>(
            startup.GetProgressPercentage() * static_cast<double>(parentConnection->GetMaxValue()) + 0.5);
    }
    IProgressDelegate& delegate = *_controller._GetDelegate();
    // With the stub nobody would see the updates, so the connection gets no observer. It may still
    // signal through its parent.
    bool const onStub = &delegate == ProgressDelegateProvider::GetStubDelegate().get();
    IProgressObserver* observer = onStub ? nullptr : this;
    _connection = ProgressConnection::CreateProgressConnection(startup.GetMaxValue(), observer, this,
                                                               parentConnection, share);
    _stopController = CancelController::Create(parentStop, delegate, startup.CanBeCancelled());
}

ModeReporting::~ModeReporting()
{
    // The link kept the parent controller alive for the raw pointers taken in the constructor;
    // they must not be used after this.
    _controller._SetParentController(nullptr);
}

void ModeReporting::OnProgressUpdate(IProgressInfo const& info)
{
    _controller._GetDelegate()->OnProgressUpdate(info);
}

void ModeReporting::OnProgressNotify(std::string const& name, boost::any const& value)
{
    _controller._GetDelegate()->OnProgressNotify(name, value);
}

std::shared_ptr<IProgressDelegate> ModeReporting::CreateNestedController(double fraction)
{
    std::shared_ptr<IProgressDelegate> delegate = _controller._GetDelegate()->OnProgressNesting(*this);
    if (!delegate)
        delegate = ProgressDelegateProvider::GetStubDelegate();
    auto child = std::make_shared<ProgressController>(std::move(delegate));
    // The cast holds because a new controller begins in ModeStartup. The fraction is read later,
    // when the child starts.
    static_cast<ModeStartup&>(child->_GetCurrentMode()).SetProgressPercentage(fraction);
    // Needs the parent controller to be owned by a shared_ptr.
    child->_SetParentController(_controller.shared_from_this());
    return child;
}

void ModeReporting::FinishProgress(IProgressReporter*, ICancelFlag*)
{
    // Read once, so that the parent's share and the choice of terminal mode agree even if a
    // cancellation arrives in between.
    bool const cancelled = _stopController->IsTurnedOn();
    // Must come before the mode change, which destroys the connection and releases the parent.
    _connection->Finalize(cancelled);
    std::unique_ptr<ModeGeneric> terminal;
    // The terminal modes copy what they show. A progress of maximum 200 that stops at 120 shows
    // 120 if cancelled, but 200 if finished normally.
    if (cancelled)
        terminal = std::make_unique<ModeCancelled>(_id, GetMaxValue(), GetValue());
    else
        terminal = std::make_unique<ModeFinished>(_id, GetMaxValue());
    // Keeps the delegate (and the controller, through the reporter) alive
    // while this mode is destroyed and the delegate is told.
    std::shared_ptr<IProgressDelegate> const delegate = _controller._GetDelegate();
    // _controller is a member of the mode destroyed by the next call, so a local reference is
    // needed to go on.
    ProgressController& controller = _controller;
    controller._SetCurrentMode(std::move(terminal));
    // Told last, so the delegate sees the final state and no longer the running mode.
    delegate->OnProgressFinish(controller._GetCurrentMode());
}

} // namespace TrevSDK::Common::Private
