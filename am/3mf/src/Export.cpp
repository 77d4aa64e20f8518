/*
 * Writes one mesh to a 3MF package at _path, with its points transformed for the duration of the
 * export, and reports failure as a status number.
 */
#include "am/3mf/Export.h"

#include "am/3mf/ModelFileStlBase.h"
#include "am/3mf/Package.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlTempTransformation.h"

namespace format3mf
{

// Keeps only the pointer: the mesh must live until Operate has run, which changes its points
// temporarily.
void Export::SetStl(MStlBase* mesh, MMTransformMatrix const& transform)
{
    _mesh = mesh;
    _transform = transform;
}

std::uint32_t Export::Operate()
{
    try
    {
        if (_mesh == nullptr)
            throw ErrorStatus(2);
        // The points are moved now and put back when the export ends, whichever way.
        MStlTempTransformation placed(*_mesh, _transform, false);
        Format_3MF::ModelFileStlBase model;
        model.AddStl(_mesh);
        Format_3MF::PackageWrite writer(&model, Format_3MF::PackageWriteOptions());
        if (!writer.Write(_path))
            throw ErrorStatus(2);
    }
    catch (ErrorStatus const& error)
    {
        return error.status;
    }
    return 0;
}

} // namespace format3mf
