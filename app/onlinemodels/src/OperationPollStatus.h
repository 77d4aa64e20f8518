#pragma once
// The operation that asks the service how far an upload-and-repair chain got.

#include "UploadChain.h"

#include "app/core/OperationBase.h"

#include <memory>
#include <string>

namespace ModelHarbor::Chains
{

/// One poll step: waits the chain's interval, asks for the stage's state and waits for the answer, then
/// moves the chain on, ends it, or queues the next step.
class OperationPollStatus final : public OperationBaseSync
{
public:
    OperationPollStatus(std::shared_ptr<Chain> chain, EPollStage stage)
        : OperationBaseSync("Model Harbor Request"), _chain(std::move(chain)), _stage(stage)
    {
    }
    std::string GetOutputFilePath() const override { return {}; }
    std::string GetErrorMessage() const override { return {}; }

protected:
    void _Execute(IExecuteContext& context) override;
    void ExecuteComplete(TrevSDK::Common::Logging::ILogger&) override {}

private:
    std::shared_ptr<Chain> _chain;
    EPollStage _stage;
};

} // namespace ModelHarbor::Chains
