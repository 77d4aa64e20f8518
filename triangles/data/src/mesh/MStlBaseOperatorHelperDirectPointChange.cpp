/*
 * Keeps a mesh in sort mode 0 while its points are changed directly, and refreshes the mesh's
 * derived data on destruction.
 */
#include "triangles/data/mesh/MStlBaseOperatorHelperDirectPointChange.h"

#include "triangles/data/mesh/MStlBase.h"

MStlBaseOperatorHelperDirectPointChange::MStlBaseOperatorHelperDirectPointChange(MStlBase* mesh, bool merge)
    : _mesh(mesh), _switch(std::make_unique<TrevSDK::Triangles::Data::TemporarySortModeSwitcher>(
                       mesh, MStlPointSortMode(0), merge))
{
}

MStlBaseOperatorHelperDirectPointChange::~MStlBaseOperatorHelperDirectPointChange()
{
    // Left to member destruction, the switcher would end only after the updates below.
    _switch.reset();
    _mesh->Update(64, true);
    _mesh->InvalidateField(MStlValidity::Geometry);
    _mesh->InvalidateField(MStlValidity::PointPositions);
    _mesh->InvalidateField(MStlValidity::Extremes);
    _mesh->Update(1, true);
}
