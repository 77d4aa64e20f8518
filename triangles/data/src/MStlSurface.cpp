/*
 * Ties a surface to its mesh's surface masks: it registers when built and, when destroyed, removes
 * its triangles before unregistering.
 */
#include "triangles/data/MStlSurface.h"

#include "triangles/data/MStlBase.h"

MStlSurface::MStlSurface(MStlBase* mesh) : _mesh(mesh), _triangles(mesh, this)
{
    mesh->GetMasks().GetSurfaceMasks().RegisterMaskObject(*this);
}

MStlSurface::~MStlSurface()
{
    _triangles.RemoveAll();
    _mesh->GetMasks().GetSurfaceMasks().UnregisterMaskObject(*this);
}
