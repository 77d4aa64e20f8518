/*
 * Brings an STL file into the part database by way of an operation. ImportStl adds a part that has
 * no mesh yet and an operation sharing it; _Execute checks the file's name and header, reads the
 * triangles and attaches them to that part. Its outcome stays in _imported, and ExecuteComplete,
 * which has to run afterwards, acts on that flag: it announces the geometry and queues the
 * follow-up operations, or takes the part out of the database again.
 */
#include "app/operations/OperationStlImport.h"

#include "FileErrors.h"

#include "app/core/OperationDatabase.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/import/StlRepair.h"
#include "app/operations/OperationStlAnalyze.h"
#include "app/operations/OperationStlFix.h"
#include "common/logging/ILogger.h"
#include "common/progress/ProgressDelegateLego.h"
#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/io/StlFileUtilities.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>

using TrevBuilder::Operations::HasFileExtension;
using TrevBuilder::Operations::InvalidFileExtensionException;
using TrevBuilder::Operations::InvalidFileFormatException;

OperationStlImport::OperationStlImport(std::string path, std::shared_ptr<Part> part, OperationDatabase& operations,
                                       PartDatabase& parts, bool autofix)
    : OperationBaseSync("STL Import"), _path(std::move(path)), _part(std::move(part)), _operations(operations),
      _parts(parts), _autofix(autofix)
{
}

OperationStlImport::~OperationStlImport() = default;

// A failed check stores its explanation in _reason and throws, and the single handler at the end
// turns it into the error shown to the user. The name is checked first, so a file with another
// extension is refused before its header is looked at.
void OperationStlImport::_Execute(IExecuteContext& context)
{
    std::string const message = "Importing STL file: " + _path;
    try
    {
        context.GetLogger().Trace("executing");
        context.UpdateProgress(message, 0.0f);
        if (!HasFileExtension(_path, ".stl"))
        {
            _reason = "its name does not end in \".stl\"";
            throw InvalidFileExtensionException();
        }
        // An empty answer means the header is consistent, and it leaves _reason empty for the
        // steps that follow.
        _reason = TrevSDK::Triangles::IO::StlFileUtilities::HeaderInconsistency(_path);
        if (!_reason.empty())
            throw InvalidFileFormatException();
        context.UpdateProgress(message, 0.1f);
        _mesh = std::make_unique<MStlBase>();
        auto delegate = TrevSDK::Common::ProgressDelegateLego::Create();
        delegate->SetHandlerOnUpdate([&context, &message](TrevSDK::Common::IProgressInfo const& info) {
            // With a maximum of 0 the division below would yield NaN or infinity, so such an
            // update is dropped.
            if (info.GetMaxValue() == 0)
                return;
            // At 50 of 100 the share is 0.5, and the bar shows 0.1 + 0.8 * 0.5 = 0.5.
            auto const share = static_cast<float>(static_cast<double>(info.GetValue()) /
                                                  static_cast<double>(info.GetMaxValue()));
            // The header check reported 0.1 already: reading moves the bar on from there to 0.9, never back.
            context.UpdateProgress(message, 0.1f + 0.8f * share);
        });
        double const scale = std::round(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
        MStlReadOptions const options(scale, false, MStlReadOptions::eKeepCoordinates, MMPoint3d<double>(0, 0, 0));
        MStlReadResults results;
        if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStl(_mesh.get(), _path, options, delegate, &results))
        {
            _reason = results.error.empty() ? std::string("the file holds no readable triangle") : results.error;
            throw InvalidFileFormatException();
        }
        _part->AttachStl(_mesh, false);
        _imported = true;
    }
    catch (std::exception const& e)
    {
        // Drops whatever was read before the failure, so that the operation does not hold on to a
        // partial mesh.
        _mesh.reset();
        _imported = false;
        // An explanation stored by one of the checks is kept. The exception's own text fills in
        // where none was stored, for instance when attaching the mesh throws.
        if (_reason.empty())
            _reason = e.what();
        // The message names the file and the reader's reason; the log keeps the whole path.
        _SetWorkError("An error occurred. The STL file was not imported. " +
                      std::filesystem::path(_path).filename().string() + ": " + _reason + ".");
        context.UpdateProgress(1.0f);
        context.GetLogger().Warning(e.what());
        context.GetLogger().Warning(_path + ": " + _reason);
    }
}

void OperationStlImport::ExecuteComplete(TrevSDK::Common::Logging::ILogger& logger)
{
    if (_imported)
    {
        // Attaching the mesh brought the part's box and counts up to date. The listeners are told without
        // taking the mesh lock: an operation that started meanwhile (the autoplacement) may hold it for long.
        _part->NotifyGeometryAttached();
        // The repair is added ahead of the analysis, so that the analysis describes the repaired
        // mesh and not the one just read.
        if (_autofix)
            _operations.AddOperation(
                std::make_shared<OperationStlFix>(_part, TrevBuilder::Import::AutofixParameters()));
        _operations.AddOperation(std::make_shared<OperationStlAnalyze>(_part));
        logger.Trace("The STL file was successfully imported...");
    }
    else
    {
        // ImportStl listed the part before its file was known to be good; without this removal a
        // failed import would leave a part without geometry behind.
        auto const id = _part->GetID();
        _parts.RemoveItems([id](Part const& part) { return part.GetID() == id; });
        logger.Trace("The STL file was invalid...");
    }
    // The operation stays listed after it ended; a part deleted later must not live on in it.
    _part.reset();
}

// Only the last extension is cut off: "/tmp/gear.v2.stl" gives "gear.v2".
std::string PartNameFromPath(std::string const& path)
{
    std::filesystem::path const file = std::filesystem::path(path).filename();
    if (file == "." || file == "..")
        return file.string();
    return file.stem().string();
}

StlImporter::StlImporter(PartDatabase& parts, OperationDatabase& operations,
                         TrevSDK::Common::Logging::ILogger& logger, bool autofix)
    : _parts(parts), _operations(operations), _logger(logger), _autofix(autofix)
{
}

void StlImporter::ImportStl(std::string const& path)
{
    _logger.Trace("importing stl " + path);
    // The stream is opened just to learn whether the file can be read, and closes again with this
    // condition. A file that cannot be opened therefore adds neither a part nor an operation.
    if (!std::ifstream(path, std::ios::binary).is_open())
    {
        _logger.Trace("couldn't open file for reading");
        return;
    }
    auto part = std::make_shared<Part>();
    _operations.AddOperation(std::make_shared<OperationStlImport>(path, part, _operations, _parts, _autofix));
    _logger.Trace("STL Import : added import operation...");
    part->SetName(PartNameFromPath(path));
    part->UpdatePrintInfo(PartInfo::PrintInfo{0});
    _parts.AddPart(part);
    _logger.Trace("STL Import : added part...");
}
