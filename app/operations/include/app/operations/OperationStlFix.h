#pragma once

#include "app/core/OperationBase.h"
#include "app/import/StlRepair.h"

#include <memory>
#include <string>

class Part;

/// Repairs a part's mesh on the worker thread: orientation made consistent and outward, then open borders
/// stitched in passes of growing tolerance. The repair works on a copy of the mesh that replaces the
/// part's mesh only when it succeeded, so a failed or cancelled repair leaves the part as it was.
class OperationStlFix final : public OperationBaseSync
{
public:
    OperationStlFix(std::shared_ptr<Part> part, TrevBuilder::Import::FixParameters parameters);

    std::string GetOutputFilePath() const override { return {}; }
    /// Empty unless the repair failed.
    /// The settings; with auto_stitch_tolerance they hold the advised tolerance and 4 passes after the run.
    TrevBuilder::Import::FixParameters const& GetParameters() const { return _parameters; }
    /// What the repair changed (empty before it ran).
    TrevBuilder::Import::FixReport const& GetReport() const { return _report; }

protected:
    void _Execute(IExecuteContext& context) override;
    void ExecuteComplete(TrevSDK::Common::Logging::ILogger& logger) override;

private:
    TrevBuilder::Import::FixParameters _parameters;
    std::shared_ptr<Part> _part;
    TrevBuilder::Import::FixReport _report;
};
