/*
 * Named per-edge masks of a mesh, one for floating-point values and one for unsigned integers,
 * both handing zero to their base as the default value.
 */
#include "triangles/data/topology/MStlGraphEdgeMasks.h"

#include "triangles/data/mesh/MStlBase.h"

MStlScalarMaskGraphEdges::MStlScalarMaskGraphEdges(MStlBase* mesh, std::string const& id,
                                                   std::string const& label)
    : MNamedStlMaskBase(mesh, id, label, 0.f)
{
}

MStlIndexMaskGraphEdges::MStlIndexMaskGraphEdges(MStlBase* mesh, std::string const& id,
                                                 std::string const& label)
    : MNamedStlMaskBase(mesh, id, label, 0ul)
{
}
