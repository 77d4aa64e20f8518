#include "triangles/io/MStlFileReader.h"

#include "common/progress/ProgressReporters.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MeshWorkers.h"
#include "triangles/io/MStlRawTriangleStlBase.h"
#include "triangles/io/StlFileUtilities.h"

#include <algorithm>

using TrevSDK::Triangles::IO::StlFileUtilities;

namespace
{
// Triangles read and added in one step when the count is known.
constexpr std::size_t BatchTriangles = 32768;
// A known count of this many triangles at least (and a thread for every batch of it) is read a batch ahead.
constexpr std::size_t MinTrianglesReadAhead = 2 * BatchTriangles;
} // namespace

void MStlFileReader::SetFileName(std::string const& path)
{
    _fileName = path;
    _in = nullptr;
}

void MStlFileReader::SetInputStream(std::istream* in)
{
    _fileName.clear();
    _in = in;
}

void MStlFileReader::SetTargetStl(MStlBase* mesh)
{
    _target = std::make_shared<MStlRawTriangleTargetStlBase>(mesh);
}

void MStlFileReader::_CopyHeaderToMesh()
{
    auto const* meshTarget = dynamic_cast<MStlRawTriangleTargetStlBase const*>(_target.get());
    if (meshTarget == nullptr || meshTarget->GetStl() == nullptr)
        return;
    MStlBase* mesh = meshTarget->GetStl();
    if (_results.colorRead)
        mesh->SetMaterial(_results.material);
    mesh->GetProperties().SetIsSupport(_results.support);
    mesh->GetProperties().SetIsSupposedSolid(_results.supposedSolid);
}

MStlReadTransformation const* MStlFileReader::GetReadTransformation() const
{
    return _source ? _source->GetReadTransformation() : nullptr;
}

bool MStlFileReader::_TrianglesStart(MStlRawTrianglesContext& context)
{
    if (!_source->StartGeneratingTriangles(context))
        return false;
    _target->StartAddingTriangles(context);
    return true;
}

bool MStlFileReader::_TrianglesEnd()
{
    _source->StopGeneratingTriangles();
    // A run the source could not finish (truncated or corrupt input, a non-finite corner, a coordinate
    // outside the internal range) must not replace what the target held.
    MStlReadResults const& found = _source->GetResults();
    if (found.error.empty() && !found.overflow)
        _target->StopAddingTriangles();
    else
        _target->AbortAddingTriangles();
    return true;
}

unsigned long long MStlFileReader::_ReadBatchesAhead(TrevSDK::Common::IncrementalProgressReporter& reporter)
{
    // As batch by batch, but each batch is read on a thread of the read while the target takes the one
    // before: the source and the target get the same calls in the same order, and progress is told of
    // a batch as it is started. The thread is waited for before the batches go, whatever happens.
    unsigned long long const total = _source->GetNumberOfTrianglesEstimate();
    auto stepAt = [total](unsigned long long attempted) {
        return static_cast<std::size_t>(std::min<unsigned long long>(total - attempted, BatchTriangles));
    };
    MStlRawTriangleBatch batches[2];
    TrevSDK::Triangles::Data::MeshWorkerGroup reading;
    unsigned long long added = 0;
    unsigned long long attempted = 0;
    if (total == 0)
        return 0;
    std::size_t step = stepAt(0);
    reporter += step;
    _source->GenerateTriangles(batches[0], step);
    attempted += step;
    for (unsigned int k = 0;; k ^= 1)
    {
        bool const more = attempted < total;
        if (more)
        {
            step = stepAt(attempted);
            reporter += step;
            MStlRawTriangleBatch& next = batches[k ^ 1];
            reading.Start([this, &next, step] { _source->GenerateTriangles(next, step); });
        }
        _target->AddTriangles(batches[k]);
        added += batches[k].Size();
        if (!more)
            return added;
        reading.Wait();
        attempted += step;
    }
}

bool MStlFileReader::_ReadAllTriangles(MStlRawTrianglesContext const& context,
                                       std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress)
{
    TrevSDK::Common::IncrementalProgressReporter reporter(
        progress, "TrevSDK.Triangles.Data.MStlFileReader._ReadAllTriangles",
        _source->GetNumberOfTrianglesEstimate(), false);
    unsigned long long added = 0;
    std::string name;
    MStlRawTriangle raw;
    MStlFileTriangle file;
    while (_source->GenerateSurface(name))
    {
        _target->AddSurface(name);
        if (context.countKnown &&
            TrevSDK::Triangles::Data::WorkerThreadCount(_source->GetNumberOfTrianglesEstimate(),
                                                        MinTrianglesReadAhead) > 1)
            added += _ReadBatchesAhead(reporter);
        else if (context.countKnown)
        {
            // A known count is read in batches, which sources and targets may work on with several
            // threads; every attempt of the count is made, as one by one.
            MStlRawTriangleBatch batch;
            for (unsigned long long attempted = 0; attempted < _source->GetNumberOfTrianglesEstimate();)
            {
                std::size_t const step = static_cast<std::size_t>(std::min<unsigned long long>(
                    _source->GetNumberOfTrianglesEstimate() - attempted, BatchTriangles));
                reporter += step;
                _source->GenerateTriangles(batch, step);
                _target->AddTriangles(batch);
                added += batch.Size();
                attempted += step;
            }
        }
        else
        {
            for (;;)
            {
                ++reporter;
                raw = MStlRawTriangle();
                file = MStlFileTriangle();
                if (!_source->GenerateTriangle(raw, file))
                    break;
                _target->AddTriangle(raw, file);
                ++added;
            }
        }
    }
    _results.numberOfTriangles = added;
    return true;
}

bool MStlFileReader::Read(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    _results = MStlReadResults();
    if (!_target)
    {
        _results.SetError("no target to read into");
        return false;
    }
    bool ascii = false;
    if (!_fileName.empty())
        ascii = StlFileUtilities::IsAscii(_fileName);
    else if (_in != nullptr)
        ascii = StlFileUtilities::IsAscii(*_in);

    if (!_fileName.empty())
    {
        if (ascii)
            _source = std::make_unique<MStlRawTriangleSourceAsciiStlStream>(_fileName, _options);
        else
            _source = std::make_unique<MStlRawTriangleSourceBinaryStlStream>(_fileName, _options);
    }
    else if (_in != nullptr)
    {
        if (ascii)
            _source = std::make_unique<MStlRawTriangleSourceAsciiStlStream>(_in, _options);
        else
            _source = std::make_unique<MStlRawTriangleSourceBinaryStlStream>(_in, _options);
    }
    else
    {
        _results.SetError("no file name and no input stream to read from");
        return false;
    }

    MStlRawTrianglesContext context;
    if (!_TrianglesStart(context))
    {
        _results = _source->GetResults();
        if (_results.error.empty())
            _results.SetError("the STL input cannot be read");
        return false;
    }
    try
    {
        _ReadAllTriangles(context, progress);
    }
    catch (...)
    {
        // An exception of the progress delegate: the run is given up and the target keeps its content.
        _source->StopGeneratingTriangles();
        _target->AbortAddingTriangles();
        throw;
    }
    _TrianglesEnd();

    unsigned long long const added = _results.numberOfTriangles;
    _results = _source->GetResults();
    _results.numberOfTriangles = added;
    if (_results.overflow)
        _results.SetError("the coordinates do not fit the internal coordinate range");
    if (auto const* meshTarget = dynamic_cast<MStlRawTriangleTargetStlBase const*>(_target.get()))
    {
        std::string const storage = meshTarget->GetStorageError();
        if (_results.error.empty() && !storage.empty())
            _results.SetError("the mesh storage cannot take the triangles: " + storage);
    }
    if (!_results.error.empty())
        return false;
    if (!ascii)
        _CopyHeaderToMesh();
    return true;
}
