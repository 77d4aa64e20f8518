/*
 * Provides a delegate assembled from optional handlers, where each callback runs its handler if
 * one is set and otherwise does nothing or falls back to a default. Cancellation is a flag that
 * Cancel raises and the progress polls.
 */
#include "common/progress/ProgressDelegateLego.h"

#include "common/progress/ProgressDelegateProvider.h"

#include <atomic>

namespace TrevSDK::Common
{

namespace
{

class ProgressDelegateLegoImpl final : public ProgressDelegateLego
{
public:
    void SetHandlerOnStart(InfoHandler const& handler) override { _onStart = handler; }
    void SetHandlerOnUpdate(InfoHandler const& handler) override { _onUpdate = handler; }
    void SetHandlerOnFinish(InfoHandler const& handler) override { _onFinish = handler; }
    void SetHandlerOnNesting(NestingHandler const& handler) override { _onNesting = handler; }
    void SetHandlerOnNotify(NotifyHandler const& handler) override { _onNotify = handler; }
    // The flag is atomic, so this may be called from a thread other than the one running the
    // progress.
    void Cancel() override { _cancelled = true; }

    void OnProgressStart(IProgressInfo const& info) override
    {
        // Lets one delegate serve several progresses in turn. A Cancel made before the start is
        // forgotten, but one made inside the start handler holds, because the flag is cleared
        // first.
        _cancelled = false;
        if (_onStart)
            _onStart(info);
    }
    void OnProgressUpdate(IProgressInfo const& info) override
    {
        if (_onUpdate)
            _onUpdate(info);
    }
    void OnProgressFinish(IProgressInfo const& info) override
    {
        if (_onFinish)
            _onFinish(info);
    }
    bool IsProgressCancelled() const override { return _cancelled; }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(IProgressInfo const& info) override
    {
        // Without a handler, nested progresses run on the stub delegate.
        return _onNesting ? _onNesting(info) : ProgressDelegateProvider::GetStubDelegate();
    }
    void OnProgressNotify(std::string const& name, boost::any const& value) override
    {
        if (_onNotify)
            _onNotify(name, value);
    }

private:
    // The handlers have no lock, so set them before a progress on another thread uses this
    // delegate.
    InfoHandler _onStart;
    InfoHandler _onUpdate;
    InfoHandler _onFinish;
    NestingHandler _onNesting;
    NotifyHandler _onNotify;
    std::atomic<bool> _cancelled{false};
};

} // namespace

std::shared_ptr<ProgressDelegateLego> ProgressDelegateLego::Create()
{
    return std::make_shared<ProgressDelegateLegoImpl>();
}

} // namespace TrevSDK::Common
