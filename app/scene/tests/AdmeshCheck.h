#pragma once
// Reading a written STL file back with admesh, a mesh tool of its own, and a part's mesh written out in
// world millimetres.

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include "app/core/Part.h"

#include "common/shared/MInternalUnits.h"

#include <cstdio>
#include <regex>
#include <string>

namespace AdmeshCheck
{

/// What admesh prints for the file; empty when it cannot be run.
inline std::string Report(std::string const& path)
{
    std::FILE* pipe = ::popen(("admesh '" + path + "' 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        text += buffer;
    return ::pclose(pipe) == 0 ? text : std::string();
}

struct Range
{
    double min = 0.0;
    double max = -1.0;
    double Extent() const { return max - min; }
    bool Valid() const { return max >= min; }
};

/// The range along 'X', 'Y' or 'Z' that admesh reports; invalid when it cannot be read.
inline Range Read(std::string const& report, char axis)
{
    std::smatch m;
    std::regex const line(std::string("Min ") + axis + " = *([-0-9.]+), Max " + axis + " = *([-0-9.]+)");
    if (!std::regex_search(report, m, line))
        return {};
    return {std::stod(m[1]), std::stod(m[2])};
}

/// Writes the part's mesh placed in the world (millimetres) to `path`; false when it could not.
inline bool ExportWorld(Part& part, std::string const& path)
{
    LockedResource<MStlBase> const mesh = part.GetLockedStlBase();
    if (mesh.Get() == nullptr)
        return false;
    MStlBase placed(*mesh);
    MMTransformMatrix transform = part.GetTransformToWorld();
    transform.ScaleTranslation(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
    placed.Transform(transform);
    return TrevSDK::Triangles::IO::MStlBaseFileUtilities::WriteStlMM(&placed, path);
}

} // namespace AdmeshCheck
