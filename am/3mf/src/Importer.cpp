/*
 * Reads one 3MF file into meshes and appends them to the caller's part list, turning the outcome
 * into a status: 0 for success, 2 for a failed read, 3 for a cancellation. The reader's messages
 * go to _errors and _warnings first, the meshes wait in a local list, and _parts is touched last.
 * Exceptions of types not caught here pass on to the caller.
 */
#include "am/3mf/Importer.h"

#include "am/3mf/ModelFileStlBase.h"
#include "am/3mf/Package.h"
#include "common/progress/ProgressReporters.h"
#include "common/zip/MZipArchiveError.h"
#include "triangles/data/mesh/MStlBase.h"

#include <stdexcept>

namespace format3mf::import
{

std::uint32_t Importer::Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    if (_parts == nullptr)
        throw std::logic_error("3MFImporter: the output parts are not set");
    _errors.clear();
    _warnings.clear();
    try
    {
        TrevSDK::Common::IncrementalProgressReporter reporter(progress, "3MFImporter.Operate", 1000000, true);
        std::vector<std::unique_ptr<MStlBase>> read;
        {
            TrevSDK::Common::IncrementalProgressReporter extract(reporter.CreateNestedDelegate(0.05),
                                                                 "3MFImporter.Operate.ExtractModel", 1, true);
            Format_3MF::ModelFileStlBase model;
            Format_3MF::PackageRead reader(&model, Format_3MF::PackageReadOptions());
            bool const ok = reader.Read(_file);
            // Messages are copied before ok is looked at, so the caller gets them for a failed
            // read too.
            for (Format_3MF::Message const& message : reader.GetContext().errors)
                _errors.push_back(message.text);
            for (Format_3MF::Message const& message : reader.GetContext().warnings)
                _warnings.push_back(message.text);
            if (!ok)
                throw ErrorStatus(2);
            // Each pointer goes straight into a unique_ptr, so the meshes are freed when a
            // cancellation below unwinds the block.
            for (MStlBase* mesh : model.TakeStls())
                read.emplace_back(mesh);
            if (extract.IsCancelled())
                throw Canceled();
        }
        // The list changes only once everything has been read, and then wholly: a cancellation is
        // honoured before the first mesh goes in, never between two.
        if (reporter.IsCancelled())
            throw Canceled();
        for (auto& mesh : read)
        {
            // With _onePart a mesh becomes a part of its own only while the list is empty;
            // otherwise it is merged into the last part, even one that was there before this call.
            if (_onePart && !_parts->empty())
                _parts->back()->AddStl(*mesh, false);
            else
                _parts->push_back(std::move(mesh));
        }
    }
    catch (Canceled const&)
    {
        return 3;
    }
    catch (ErrorStatus const& error)
    {
        return error.status;
    }
    catch (MZipArchiveError::MFileNotFound const&)
    {
        return 2;
    }
    catch (std::invalid_argument const&)
    {
        return 2;
    }
    return 0;
}

} // namespace format3mf::import
