/*
 * Drives the waiting part of a chain: one operation makes one poll step and, while the service is
 * still busy, queues a fresh operation for the next. A stage begins with a deadline stored in the
 * chain, which its later steps share. A finished analysis leads to the repair, a finished repair
 * to the download, and a failure or a passed deadline ends the chain. The lifetime's mutex and
 * wake condition connect the step with the arriving reply and with teardown.
 */
#include "OperationPollStatus.h"

#include "app/core/ApplicationContext.h"
#include "app/core/OperationDatabase.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/onlinemodels/ModelHarborViewModel.h"
#include "common/logging/ILogger.h"

#include <optional>

namespace ModelHarbor::Chains
{

// The deadline is taken inside the posted task, so time spent in the UI queue does not count
// against the stage. It has to be set before the operation is added, because the step reads it.
void QueuePoll(std::shared_ptr<Chain> const& chain, EPollStage stage)
{
    chain->context.GetUIUpdateQueue().RunOnUIThread(Guarded(chain->lifetime, [chain, stage] {
        chain->deadline = std::chrono::steady_clock::now() +
                          chain->context.GetModelHarborViewModel().GetChainSettings().pollLimit;
        chain->context.GetOperationDatabase().AddOperation(std::make_shared<OperationPollStatus>(chain, stage));
    }));
}

// Leaves the deadline alone, so repeated steps cannot extend a stage. With a limit of 60 s and an
// interval of 5 s, a stage asks at most 11 times, since a twelfth step would wake at 60 s or later
// and fail.
void QueueNextStep(std::shared_ptr<Chain> const& chain, EPollStage stage)
{
    chain->context.GetUIUpdateQueue().RunOnUIThread(Guarded(chain->lifetime, [chain, stage] {
        chain->context.GetOperationDatabase().AddOperation(std::make_shared<OperationPollStatus>(chain, stage));
    }));
}

void OperationPollStatus::_Execute(IExecuteContext&)
{
    Lifetime& lifetime = *_chain->lifetime;
    // The lock is held for the whole step and given up only inside the two waits, so the lifetime
    // has to be tested again after each of them.
    std::unique_lock lock(lifetime.mutex);
    if (!lifetime.alive)
        return;
    ChainSettings const settings = _chain->context.GetModelHarborViewModel().GetChainSettings();
    // Sleeps for the interval, but returns early when the lifetime ends, so teardown need not sit
    // out the interval.
    lifetime.wake.wait_for(lock, settings.pollInterval, [&] { return !lifetime.alive; });
    if (!lifetime.alive)
        return;
    bool const analysis = _stage == EPollStage::Analysis;
    char const* const late = analysis ? "The service did not finish analysing the model in time"
                                      : "The service did not finish repairing the model in time";
    if (std::chrono::steady_clock::now() >= _chain->deadline)
    {
        Fail(*_chain, late);
        return;
    }

    // The slot is shared with the callback because a reply may come after this step has given up
    // and returned. The callback holds the lifetime weakly and drops the status if it is gone.
    auto reply = std::make_shared<std::optional<EStatus>>();
    auto const answered = [weak = std::weak_ptr<Lifetime>(_chain->lifetime), reply](EStatus status) {
        if (auto const shared = weak.lock())
        {
            {
                // The status is written under the mutex the waiting step uses, so the step cannot
                // miss it between testing its condition and going to sleep. The guard ends before
                // the notification, so the woken step can take the mutex at once.
                std::lock_guard guard(shared->mutex);
                *reply = status;
            }
            shared->wake.notify_all();
        }
    };
    IModelHarbor& service = _chain->context.GetModelHarbor();
    if (analysis)
        service.GetAnalyzeStatus(_chain->modelId, answered);
    else
        service.GetVerifyStatus(_chain->modelId, answered);
    // The network service answers every request, at the latest after its transfer timeout; the stage's
    // limit bounds the wait as well, and a reply still missing then counts as the limit reached.
    lifetime.wake.wait_until(lock, _chain->deadline, [&] { return reply->has_value() || !lifetime.alive; });
    if (!lifetime.alive)
        return;
    // The lifetime is still alive here, so an empty slot means the deadline passed without an
    // answer.
    if (!reply->has_value())
    {
        Fail(*_chain, late);
        return;
    }
    _chain->context.GetLogger().Trace(analysis ? "Analyzing model..." : "Repairing model...");
    switch (**reply)
    {
    case EStatus::Done:
        if (analysis)
            StartRepair(_chain);
        else
            DownloadRepaired(_chain);
        break;
    case EStatus::Failed:
        Fail(*_chain, analysis ? "The service could not analyse the model" : "The service could not repair the model");
        break;
    case EStatus::Pending:
        // Pending is the one state that keeps the stage going; the next step is a new operation
        // with the same chain and stage.
        QueueNextStep(_chain, _stage);
        break;
    }
}

} // namespace ModelHarbor::Chains
