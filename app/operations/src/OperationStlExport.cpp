/*
 * Checks the path, locks the mesh and writes it in _Execute, then reports the outcome from
 * ExecuteComplete. _exported carries the result between the two and is true only once the writer
 * has succeeded.
 */
#include "app/operations/OperationStlExport.h"

#include "FileErrors.h"

#include "app/core/Part.h"
#include "common/logging/ILogger.h"
#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <stdexcept>
#include <utility>

using TrevBuilder::Operations::HasFileExtension;
using TrevBuilder::Operations::InvalidFileExtensionException;
using TrevBuilder::Operations::InvalidFileFormatException;

OperationStlExport::OperationStlExport(std::string path, std::shared_ptr<Part> part)
    : OperationBaseSync("STL Export"), _path(std::move(path)), _part(std::move(part))
{
}

void OperationStlExport::_Execute(IExecuteContext& context)
{
    std::string const message = "Exporting STL file: " + _path;
    try
    {
        context.GetLogger().Trace("executing");
        context.UpdateProgress(message, 0.0f);
        // Tested before the mesh is locked, so a wrong extension fails without waiting for the
        // part.
        if (!HasFileExtension(_path, ".stl"))
            throw InvalidFileExtensionException();
        context.UpdateProgress(message, 0.1f);
        auto mesh = _part->GetLockedStlBase();
        if (mesh.Get() == nullptr)
            throw std::runtime_error("The part has no mesh.");
        // The first argument scales internal units to millimetres: with 1000 units per mm it would
        // be 0.001, and a length of 25000 units would be written as 25.
        MStlWriteOptions const options(1.0 / TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm(), true, true,
                                       false);
        // The writer reports failure by returning false; throwing here sends it through the same
        // handler as the other errors.
        if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::WriteStl(mesh.Get(), _path, options, nullptr))
            throw InvalidFileFormatException();
        _exported = true;
    }
    catch (std::exception const& e)
    {
        _exported = false;
        _SetWorkError("An error occurred. The STL file was not exported.");
        context.UpdateProgress(1.0f);
        context.GetLogger().Warning(e.what());
    }
}

void OperationStlExport::ExecuteComplete(TrevSDK::Common::Logging::ILogger& logger)
{
    logger.Trace(_exported ? "The STL file was successfully exported..." : "The STL file failed to be exported...");
    // Called after failures too, with false, so the receiver must check the value; an unset
    // handler is skipped.
    if (_completeHandler)
        _completeHandler(_exported);
    // The operation stays listed after it ended; a part deleted later must not live on in it.
    _part.reset();
}
