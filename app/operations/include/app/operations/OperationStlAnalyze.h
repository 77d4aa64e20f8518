#pragma once

#include "app/core/OperationBase.h"
#include "app/core/PartInfo.h"

#include <memory>
#include <string>

class Part;

/// Counts a part's bad edges, wrongly oriented triangles and shells on the worker thread and stores them
/// in the part on the UI thread (which fires the part's info_changed when they differ).
class OperationStlAnalyze final : public OperationBaseSync
{
public:
    explicit OperationStlAnalyze(std::shared_ptr<Part> part);

    std::string GetOutputFilePath() const override { return {}; }
    /// Empty unless the analysis failed.
    /// The counts found; all 0 before the analysis ran.
    PartInfo::Quality const& GetQuality() const { return _quality; }

protected:
    void _Execute(IExecuteContext& context) override;
    void ExecuteComplete(TrevSDK::Common::Logging::ILogger& logger) override;

private:
    std::shared_ptr<Part> _part;
    PartInfo::Quality _quality;
    bool _analysed = false;
};
