#pragma once

#include "math/mathcore/MMTransformMatrix.h"

#include <cstdint>
#include <string>

class MStlBase;

namespace format3mf
{

/// Writes one mesh, placed by a transform, as a 3MF package in one call.
class Export
{
public:
    /// A status carried out of the export.
    class ErrorStatus
    {
    public:
        explicit ErrorStatus(std::uint32_t status) : status(status) {}
        std::uint32_t status;
    };

    /// The mesh (not owned; it must live until Operate returns) and its placement (internal units).
    void SetStl(MStlBase* mesh, MMTransformMatrix const& transform);
    void SetFilePath(std::string path) { _path = std::move(path); }
    /// Writes the package: 0 when written, 2 when it could not be (no mesh, or the package writer
    /// failed; an existing file at the path is kept). The mesh has its own coordinates again afterwards.
    std::uint32_t Operate();

private:
    MStlBase* _mesh = nullptr;
    MMTransformMatrix _transform;
    std::string _path;
};

} // namespace format3mf
