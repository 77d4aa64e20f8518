/*
 * Reads and writes STL files in single calls by setting up a reader or writer, running it and
 * passing on its outcome. Triangles go to or from a mesh, or through a raw target or source. The
 * MM variants build options from the internal units per millimetre and forward to the general
 * overloads without a progress delegate. A file without triangles counts as a failed read, and a
 * mesh then gets its saved material and flags back.
 */
#include "triangles/io/MStlBaseFileUtilities.h"

#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlFileReader.h"
#include "triangles/io/MStlFileWriter.h"
#include "triangles/io/MStlRawTriangleStlBase.h"

#include <cmath>
#include <cstring>

namespace TrevSDK::Triangles::IO
{

bool MStlBaseFileUtilities::ReadStl(std::shared_ptr<IStlRawTriangleTarget> target, std::string const& path,
                                    MStlReadOptions const& options,
                                    std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress,
                                    MStlReadResults* results)
{
    MStlFileReader reader(options);
    reader.SetFileName(path);
    reader.SetTarget(std::move(target));
    bool ok = reader.Read(std::move(progress));
    MStlReadResults found = reader.GetResults();
    if (ok && found.numberOfTriangles == 0)
    {
        found.SetError("the file holds no triangle");
        ok = false;
    }
    // Filled in on failure too, so the caller gets the error text.
    if (results != nullptr)
        *results = found;
    return ok;
}

namespace
{

// The mesh target of ReadStl: a run that delivered no triangle is aborted instead of stopped, so that a
// compact or on-disk mesh is not emptied by a read that is reported as failed.
class _KeepContentOnEmptyRun : public MStlRawTriangleTargetStlBase
{
public:
    explicit _KeepContentOnEmptyRun(MStlBase* mesh) : MStlRawTriangleTargetStlBase(mesh) {}
    void StartAddingTriangles(MStlRawTrianglesContext const& context) override
    {
        // Counting starts afresh with each run, so triangles of an earlier run cannot hide an
        // empty one.
        _count = 0;
        MStlRawTriangleTargetStlBase::StartAddingTriangles(context);
    }
    bool AddTriangle(MStlRawTriangle const& raw, MStlFileTriangle const& file) override
    {
        ++_count;
        return MStlRawTriangleTargetStlBase::AddTriangle(raw, file);
    }
    void AddTriangles(MStlRawTriangleBatch const& batch) override
    {
        // Triangles may arrive singly or in batches; both paths must count, or a filled run would
        // be aborted at the end.
        _count += batch.Size();
        MStlRawTriangleTargetStlBase::AddTriangles(batch);
    }
    void StopAddingTriangles() override
    {
        if (_count == 0)
            MStlRawTriangleTargetStlBase::AbortAddingTriangles();
        else
            MStlRawTriangleTargetStlBase::StopAddingTriangles();
    }

private:
    unsigned long long _count = 0;
};

MStlReadOptions _MillimetreReadOptions()
{
    // Reading takes the factor rounded to a whole number, so 999.9996 would become 1000; writing
    // uses the reciprocal of the unrounded value.
    double const unitsPerMm =
        std::round(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
    return MStlReadOptions(unitsPerMm, false, MStlReadOptions::eKeepCoordinates, MMPoint3d<double>());
}

MStlWriteOptions _MillimetreWriteOptions()
{
    return MStlWriteOptions(1.0 / TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm(),
                            true, true, false);
}

} // namespace

bool MStlBaseFileUtilities::ReadStl(MStlBase* mesh, std::string const& path, MStlReadOptions const& options,
                                    std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress,
                                    MStlReadResults* results)
{
    if (mesh == nullptr)
    {
        if (results != nullptr)
            results->SetError("no mesh to read into");
        return false;
    }
    // A file without triangles fails here although the reader succeeds: the mesh keeps its content
    // and the header's material and flags are not taken either.
    MStlMaterial const material = mesh->GetMaterial();
    // Taken before the read, because afterwards the mesh may already carry the header's values.
    bool const support = mesh->GetProperties().GetIsSupport();
    bool const supposedSolid = mesh->GetProperties().GetIsSupposedSolid();
    MStlFileReader reader(options);
    reader.SetFileName(path);
    reader.SetTarget(std::make_shared<_KeepContentOnEmptyRun>(mesh));
    bool ok = reader.Read(std::move(progress));
    MStlReadResults found = reader.GetResults();
    if (ok && found.numberOfTriangles == 0)
    {
        found.SetError("the file holds no triangle");
        ok = false;
        // The reader has called this run a success, so undoing the header's values is left to this
        // function.
        mesh->SetMaterial(material);
        mesh->GetProperties().SetIsSupport(support);
        mesh->GetProperties().SetIsSupposedSolid(supposedSolid);
    }
    if (results != nullptr)
        *results = found;
    return ok;
}

bool MStlBaseFileUtilities::WriteStl(MStlBase const* mesh, std::string const& path,
                                     MStlWriteOptions const& options,
                                     std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    // Returns before a writer exists, so nothing at path is touched.
    if (mesh == nullptr)
        return false;
    MStlFileWriter writer(options);
    writer.SetFileName(path.c_str());
    writer.SetStlToWrite(mesh);
    bool const written = writer.Write(std::move(progress));
    // Close runs even after a failed Write; folding both calls into one && expression would skip
    // it.
    bool const closed = writer.Close();
    return written && closed;
}

bool MStlBaseFileUtilities::ReadStlMM(MStlBase* mesh, std::string const& path, MStlReadResults* results)
{
    return ReadStl(mesh, path, _MillimetreReadOptions(), nullptr, results);
}

bool MStlBaseFileUtilities::WriteStlMM(MStlBase const* mesh, std::string const& path)
{
    return WriteStl(mesh, path, _MillimetreWriteOptions(), nullptr);
}

bool MStlBaseFileUtilities::WriteStl(std::shared_ptr<IStlRawTriangleSource> source,
                                     MStlFileWriterSolidInfo const& solid, std::string const& path,
                                     MStlWriteOptions const& options,
                                     std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    MStlFileWriter writer(options);
    writer.SetFileName(path.c_str());
    writer.SetSourceToWrite(std::move(source), solid);
    bool const written = writer.Write(std::move(progress));
    bool const closed = writer.Close();
    return written && closed;
}

bool MStlBaseFileUtilities::ReadStlMM(std::shared_ptr<IStlRawTriangleTarget> target, std::string const& path,
                                      MStlReadResults* results)
{
    return ReadStl(std::move(target), path, _MillimetreReadOptions(), nullptr, results);
}

bool MStlBaseFileUtilities::WriteStlMM(std::shared_ptr<IStlRawTriangleSource> source,
                                       MStlFileWriterSolidInfo const& solid, std::string const& path)
{
    return WriteStl(std::move(source), solid, path, _MillimetreWriteOptions(), nullptr);
}

// Returns the first place in the 80-byte header where key starts, as a pointer into header, or
// nullptr. The header needs no terminating zero, since the loop is bounded by 80, but key does.
// Letter case counts.
char const* MStlBaseFileUtilities::FindInStlFileHeader(char const* header, char const* key)
{
    std::size_t const length = std::strlen(key);
    for (std::size_t i = 0; i < 80; ++i)
    {
        // A key must fit whole: one of 4 characters may start at 76 at the latest (76 + 4 = 80),
        // and at 77 it is passed over, which keeps memcmp inside the header.
        if (header[i] != key[0] || i + length > 80)
            continue;
        // The first character has matched already, so the remaining length - 1 are compared. The
        // empty key is tested first, as length - 1 would wrap round to a huge count; it matches
        // the first zero byte.
        if (length == 0 || std::memcmp(header + i + 1, key + 1, length - 1) == 0)
            return header + i;
    }
    return nullptr;
}

} // namespace TrevSDK::Triangles::IO
