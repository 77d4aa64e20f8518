/*
 * Decides whether a running progress is cancelled and picks the stop controller for a new one. A
 * yes from a delegate is latched, so later questions are answered without asking it, and it
 * travels both ways: a nested controller turns its direct parent on and takes over a yes from that
 * parent.
 */
#include "CancelController.h"

#include "common/progress/ProgressDelegateProvider.h"

namespace TrevSDK::Common::Private
{

bool ProgressStopControllerMaster::IsTurnedOn() const
{
    if (_IsLatched())
        return true;
    // Only a yes is stored: a concurrent turn-on from a child must not be undone.
    if (_delegate.IsProgressCancelled())
    {
        _TurnOn();
        return true;
    }
    return false;
}

bool ProgressStopControllerNested::IsTurnedOn() const
{
    if (_IsLatched())
        return true;
    if (_delegate.IsProgressCancelled())
    {
        _TurnOn();
        _parent->_TurnOn();
        return true;
    }
    // The parent may itself be nested and ask its own parent, so a cancel at the root reaches
    // deeper levels.
    if (_parent->IsTurnedOn())
    {
        _TurnOn();
        return true;
    }
    return false;
}

std::shared_ptr<CancelController> CancelController::Create(CancelController* parent,
                                                           IProgressDelegate& delegate, bool cancellable)
{
    bool const onStub = &delegate == ProgressDelegateProvider::GetStubDelegate().get();
    if (parent == nullptr)
    {
        if (cancellable && !onStub)
            return std::make_shared<ProgressStopControllerMaster>(delegate);
        return std::make_shared<ProgressStopControllerStub>();
    }
    std::shared_ptr<CancelController> shared = parent->_Shared();
    // Nested derives from Master, so the cast also succeeds under a nested parent.
    auto master = std::dynamic_pointer_cast<ProgressStopControllerMaster>(shared);
    if (!master)
        return shared;
    if (!cancellable)
        return std::make_shared<ProgressStopControllerStub>();
    if (onStub)
        return shared;
    return std::make_shared<ProgressStopControllerNested>(delegate, std::move(master));
}

} // namespace TrevSDK::Common::Private
