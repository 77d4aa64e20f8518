/*
 * Holds the process-wide provider of delegates and the one stub delegate used when nobody watches
 * a progress. Access to the provider goes through a mutex.
 */
#include "common/progress/ProgressDelegateProvider.h"

#include <mutex>

namespace TrevSDK::Common
{

namespace
{

// The shared provider can be set while progresses start on other threads.
std::mutex g_providerMutex;

// Callers must hold g_providerMutex while they use the returned reference. The static is built on
// first use, so it is ready even for calls made during static initialisation.
ProgressDelegateProvider::Provider& mg_shared_provider()
{
    static ProgressDelegateProvider::Provider provider;
    return provider;
}

} // namespace

ProgressDelegateProvider::Provider ProgressDelegateProvider::GetSharedProvider()
{
    std::lock_guard<std::mutex> guard(g_providerMutex);
    return mg_shared_provider();
}

void ProgressDelegateProvider::SetSharedProvider(Provider provider)
{
    std::lock_guard<std::mutex> guard(g_providerMutex);
    mg_shared_provider() = std::move(provider);
}

std::shared_ptr<IProgressDelegate> ProgressDelegateProvider::ProvideDelegate(IProgressInfo const& info)
{
    // Works on a copy, so the provider runs without the lock held. It may therefore start
    // progresses or replace the shared provider without a deadlock.
    Provider const provider = GetSharedProvider();
    return provider ? provider(info) : nullptr;
}

std::shared_ptr<IProgressDelegate> ProgressDelegateProvider::GetStubDelegate()
{
    class StubDelegate final : public IProgressDelegate
    {
    public:
        void OnProgressStart(IProgressInfo const&) override {}
        void OnProgressUpdate(IProgressInfo const&) override {}
        void OnProgressFinish(IProgressInfo const&) override {}
        bool IsProgressCancelled() const override { return false; }
        std::shared_ptr<IProgressDelegate> OnProgressNesting(IProgressInfo const&) override
        {
            return nullptr;
        }
        void OnProgressNotify(std::string const&, boost::any const&) override {}
    };
    // One instance for the whole process: ModeReporting recognises the stub by its address, so
    // this must not return a new object per call.
    static std::shared_ptr<IProgressDelegate> const stub = std::make_shared<StubDelegate>();
    return stub;
}

} // namespace TrevSDK::Common
