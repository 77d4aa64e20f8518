#include "app/operations/OperationStlFix.h"

#include "app/core/Part.h"
#include "common/logging/ILogger.h"
#include "common/progress/ProgressDelegateLego.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

OperationStlFix::OperationStlFix(std::shared_ptr<Part> part, TrevBuilder::Import::FixParameters parameters)
    : OperationBaseSync("Fixing Part"), _parameters(parameters), _part(std::move(part))
{
}

void OperationStlFix::_Execute(IExecuteContext& context)
{
    try
    {
        std::unique_ptr<MStlBase> repaired;
        {
            auto mesh = _part->GetLockedStlBase();
            if (mesh.Get() == nullptr)
                throw std::runtime_error("The part has no mesh.");
            repaired.reset(mesh->Clone());
        }
        context.UpdateProgress("Fixing triangle normals", 0.1f);
        auto delegate = TrevSDK::Common::ProgressDelegateLego::Create();
        delegate->SetHandlerOnUpdate([&context](TrevSDK::Common::IProgressInfo const& info) {
            if (info.GetMaxValue() == 0)
                return;
            double const share = static_cast<double>(info.GetValue()) / static_cast<double>(info.GetMaxValue());
            // The repair's steps take 0.9 of the whole between them, after the first tenth.
            context.UpdateProgress(std::min(1.0f, 0.1f + static_cast<float>(share)));
        });
        auto const result =
            TrevBuilder::Import::FixStl(*repaired, _parameters, _report, delegate,
                                        [&context](char const* step, float value) { context.UpdateProgress(step, value); });
        if (!result.Ok())
            throw std::runtime_error(result.error);
        // The repaired copy replaces the mesh in one step; the views learn of it from the analysis that
        // follows the repair.
        _part->AttachStl(repaired, false);
        context.UpdateProgress("Fixing completed.", 1.0f);
    }
    catch (std::exception const& e)
    {
        _SetWorkError("An error occurred. The part was not fixed.");
        context.UpdateProgress(1.0f);
        context.GetLogger().Warning(e.what());
    }
}

void OperationStlFix::ExecuteComplete(TrevSDK::Common::Logging::ILogger& logger)
{
    logger.Trace("Execution complete.");
    // The operation stays listed after it ended; a part deleted later must not live on in it.
    _part.reset();
}
