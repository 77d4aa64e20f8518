/*
 * Creates the main triangle colour mask of a mesh on first request, returns that same object
 * afterwards and deletes it on demand.
 */
#include "triangles/data/MStlColorMasks.h"

#include "triangles/data/MStlBase.h"

MStlColorMaskTriangles::MStlColorMaskTriangles(MStlBase* mesh)
    : MDataMask<MStlTriangle, MStlColor>(&mesh->GetMasks(), MStlColor())
{
}

MStlColorMaskTriangles* MStlColorMasks::CreateMainTriangleColorMask()
{
    if (_main == nullptr)
        _main = new MStlColorMaskTriangles(_mesh);
    return _main;
}

void MStlColorMasks::DestroyMainTriangleColorMask()
{
    delete _main;
    _main = nullptr;
}
