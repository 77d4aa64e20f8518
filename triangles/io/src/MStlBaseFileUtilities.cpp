#include "triangles/io/MStlBaseFileUtilities.h"

#include "common/shared/MInternalUnits.h"
#include "triangles/io/MStlFileReader.h"
#include "triangles/io/MStlFileWriter.h"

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
    if (results != nullptr)
        *results = found;
    return ok;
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
    double const unitsPerMm =
        std::round(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
    MStlReadOptions const options(unitsPerMm, false, MStlReadOptions::eKeepCoordinates, MMPoint3d<double>());
    return ReadStl(std::move(target), path, options, nullptr, results);
}

bool MStlBaseFileUtilities::WriteStlMM(std::shared_ptr<IStlRawTriangleSource> source,
                                       MStlFileWriterSolidInfo const& solid, std::string const& path)
{
    MStlWriteOptions const options(
        1.0 / TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm(), true, true, false);
    return WriteStl(std::move(source), solid, path, options, nullptr);
}

char const* MStlBaseFileUtilities::FindInStlFileHeader(char const* header, char const* key)
{
    std::size_t const length = std::strlen(key);
    for (std::size_t i = 0; i < 80; ++i)
    {
        if (header[i] != key[0] || i + length > 80)
            continue;
        if (length == 0 || std::memcmp(header + i + 1, key + 1, length - 1) == 0)
            return header + i;
    }
    return nullptr;
}

} // namespace TrevSDK::Triangles::IO
