/*
 * Builds the named mask types of a mesh, each with its own default value, and passes ID checks and
 * registration on to the mesh's mask factory. The constructors here go through MNamedStlMaskBase,
 * which ties the values to the mesh's mask container and the name to IAmANamedStlMask. The ID is
 * checked before a mask is built and the mask registered afterwards, as CloneNamedMask does.
 */
#include "triangles/data/masks/MStlNamedMask.h"

#include "triangles/data/masks/MStlMaskFactory.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlGraphEdgeMasks.h"

#include <limits>

// The ID is both input and output: a taken one comes back with a suffix, so the mask must be built
// with the returned string.
bool IAmANamedStlMask::_CheckID(std::string& id, MStlBase* mesh)
{
    return mesh->GetMaskFactory()._CheckID(id);
}

void IAmANamedStlMask::_RegisterMask(IAmANamedStlMask* mask, MStlBase* mesh)
{
    mesh->GetMaskFactory()._RegisterMask(mask);
}

// Since the body stands in this source, it exists only for the mask classes built here and for the
// explicit instantiations at the end. A mask class whose constructor is in another source needs a
// line there too, or linking fails.
template <class E, class T, class D, MNamedMaskKind K>
MNamedStlMaskBase<E, T, D, K>::MNamedStlMaskBase(MStlBase* mesh, std::string const& id,
                                                 std::string const& label, T const& defaultValue)
    : MDataMask<E, T>(&mesh->GetMasks(), defaultValue), IAmANamedStlMask(mesh, id, label)
{
}

MStlScalarMaskTriangles::MStlScalarMaskTriangles(MStlBase* mesh, std::string const& id,
                                                 std::string const& label)
    : MNamedStlMaskBase(mesh, id, label, 0.f)
{
}
MStlScalarMaskPoints::MStlScalarMaskPoints(MStlBase* mesh, std::string const& id, std::string const& label)
    : MNamedStlMaskBase(mesh, id, label, 0.f)
{
}
MStlVectorMaskTriangles::MStlVectorMaskTriangles(MStlBase* mesh, std::string const& id,
                                                 std::string const& label)
    : MNamedStlMaskBase(mesh, id, label, MMPoint3d<float>(0.f, 0.f, 0.f))
{
}
MStlVectorMaskPoints::MStlVectorMaskPoints(MStlBase* mesh, std::string const& id, std::string const& label)
    : MNamedStlMaskBase(mesh, id, label, MMPoint3d<float>(0.f, 0.f, 0.f))
{
}
// The default 0 cannot be told apart from a stored index of 0.
MStlIndexMaskPoints::MStlIndexMaskPoints(MStlBase* mesh, std::string const& id, std::string const& label)
    : MNamedStlMaskBase(mesh, id, label, 0ul)
{
}
// The default is the largest unsigned long, which leaves 0 free as a real index; a test for the
// default written for the point mask does not carry over.
MStlIndexMaskTriangles::MStlIndexMaskTriangles(MStlBase* mesh, std::string const& id,
                                               std::string const& label)
    : MNamedStlMaskBase(mesh, id, label, std::numeric_limits<unsigned long>::max())
{
}
MStlColorMaskPoints::MStlColorMaskPoints(MStlBase* mesh, std::string const& id, std::string const& label)
    : MNamedStlMaskBase(mesh, id, label, MStlColor())
{
}
MStlColorMaskTrianglePoints::MStlColorMaskTrianglePoints(MStlBase* mesh, std::string const& id,
                                                         std::string const& label)
    : MNamedStlMaskBase(mesh, id, label, MStlColorTrianglePoints())
{
}
// GetAllSurfaceColorMasks finds masks of this class by dynamic_cast, because the factory keeps
// colour masks of different classes in one list.
MStlColorMaskSurfaces::MStlColorMaskSurfaces(MStlBase* mesh, std::string const& id, std::string const& label)
    : MNamedStlMaskBase(mesh, id, label, MStlColor())
{
}

// The main triangle colour mask's base is built in its own source file.
template class MNamedStlMaskBase<MStlTriangle, MStlColor, MStlColorMaskTriangles, NamedMaskColor>;
// The per-edge masks of graphs are declared with the graphs.
template class MNamedStlMaskBase<MStlGraphEdge, float, MStlScalarMaskGraphEdges, NamedMaskScalar>;
template class MNamedStlMaskBase<MStlGraphEdge, unsigned long, MStlIndexMaskGraphEdges, NamedMaskIndex>;
