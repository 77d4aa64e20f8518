/*
 * Analyses a mesh in _Execute and hands the counts to the part in ExecuteComplete, with _analysed
 * telling the second step whether the counts may be used. Failures, thrown or returned as a
 * result, end in one handler.
 */
#include "app/operations/OperationStlAnalyze.h"

#include "app/core/Part.h"
#include "app/import/StlRepair.h"
#include "common/logging/ILogger.h"
#include "triangles/data/mesh/MStlBase.h"

#include <stdexcept>
#include <utility>

OperationStlAnalyze::OperationStlAnalyze(std::shared_ptr<Part> part)
    : OperationBaseSync("Analyzing Part"), _part(std::move(part))
{
}

void OperationStlAnalyze::_Execute(IExecuteContext& context)
{
    try
    {
        // The lock lasts until the end of the try block, so the mesh stays held throughout the
        // analysis.
        auto mesh = _part->GetLockedStlBase();
        if (mesh.Get() == nullptr)
            throw std::runtime_error("The part has no mesh.");
        context.UpdateProgress("Analyzing triangle normals", 0.1f);
        auto const result = TrevBuilder::Import::AnalyzeStl(
            *mesh, _quality, [&context](char const* step, float value) { context.UpdateProgress(step, value); });
        if (!result.Ok())
            throw std::runtime_error(result.error);
        _analysed = true;
        context.UpdateProgress("Analysis completed.", 1.0f);
    }
    catch (std::exception const& e)
    {
        _analysed = false;
        // The user-facing error stays general; the specific reason goes to the log below.
        _SetWorkError("An error occurred. The part was not analysed.");
        context.UpdateProgress(1.0f);
        context.GetLogger().Warning(e.what());
    }
}

void OperationStlAnalyze::ExecuteComplete(TrevSDK::Common::Logging::ILogger& logger)
{
    // After a failure the part keeps its former quality, whatever _quality holds by then.
    if (_analysed)
    {
        logger.Trace("Execution complete; updating part quality.");
        _part->UpdatePartQuality(_quality);
    }
    // The operation stays listed after it ended; a part deleted later must not live on in it.
    _part.reset();
}
