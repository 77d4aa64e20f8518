#pragma once
// One upload-and-repair chain: what its stages hand on and the stages after the export.

#include "app/onlinemodels/IModelHarbor.h"
#include "app/onlinemodels/Lifetime.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class ApplicationContext;

namespace ModelHarbor::Chains
{

/// What the stages of one upload or repair hand on.
struct Chain
{
    Chain(ApplicationContext& c, std::shared_ptr<Lifetime> l) : context(c), lifetime(std::move(l)) {}

    ApplicationContext& context;
    /// The view model's: nothing of the chain runs once it is gone.
    std::shared_ptr<Lifetime> lifetime;
    std::uint64_t partId = 0;
    std::string partName;
    /// The exported part, later the repaired download, in the chain's own folder.
    std::string filePath;
    bool repair = false;
    UploadParameters upload;
    std::int32_t modelId = 0;
    /// The end of the running poll stage (set on the UI thread before its first step is queued).
    std::chrono::steady_clock::time_point deadline;
};

enum class EPollStage
{
    Analysis,
    Repair,
};

/// Sends the exported part (the export completed).
void Upload(std::shared_ptr<Chain> const& chain);
/// Ends the chain: the message is logged and shown, "m_repair_state" returns to 0.
void Fail(Chain const& chain, std::string const& message);
/// Asks for the repair and starts its poll.
void StartRepair(std::shared_ptr<Chain> const& chain);
/// Downloads the repaired model into the chain's file and puts it in the place of the sent part.
void DownloadRepaired(std::shared_ptr<Chain> const& chain);
/// Starts a poll stage (with the poll operation): its limit begins now and its first step is queued (UI thread, posted).
void QueuePoll(std::shared_ptr<Chain> const& chain, EPollStage stage);
/// Queues the next step of a running stage (posted to the UI thread).
void QueueNextStep(std::shared_ptr<Chain> const& chain, EPollStage stage);

} // namespace ModelHarbor::Chains
