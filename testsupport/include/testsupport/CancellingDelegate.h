#pragma once
// A progress delegate that cancels once asked to (or from the start). Header only: the including
// test binary links the progress library (its interface is all this needs).

#include "common/progress/IProgressDelegate.h"

#include <atomic>
#include <memory>
#include <string>

namespace TrevTest
{

class CancellingDelegate : public TrevSDK::Common::IProgressDelegate
{
public:
    explicit CancellingDelegate(bool cancelled) : m_cancelled(cancelled) {}
    void OnProgressStart(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressUpdate(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressFinish(TrevSDK::Common::IProgressInfo const&) override {}
    bool IsProgressCancelled() const override { return m_cancelled.load(); }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(TrevSDK::Common::IProgressInfo const&) override
    {
        return nullptr;
    }
    void OnProgressNotify(std::string const&, boost::any const&) override {}
    void Cancel() { m_cancelled = true; }

private:
    std::atomic<bool> m_cancelled;
};

} // namespace TrevTest
