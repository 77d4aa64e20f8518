#include "triangles/data/mesh/MStlBase.h"

// The mesh's topology entry points: main surface, moving triangles between surfaces, border upkeep.

MStlSurface* MStlBase::GetMainSurface()
{
    if (_mainFeature->GetNumSurfaces(false) == 0)
        return _mainFeature->AddNewSurface(nullptr);
    return _mainFeature->GetSurface(0);
}

void MStlBase::MoveTriangle(DLIST_ELEMENT<MStlTriangle>* element, MStlSurface* surface,
                            DLIST_ELEMENT<MStlTriangle>* before)
{
    if (surface == nullptr)
        surface = GetMainSurface();
    surface->MoveTriangle(element, before);
}

void MStlBase::UpdateSurfaceBorders(bool force)
{
    std::vector<MStlSurface*> surfaces;
    _mainFeature->_CollectSurfaces(surfaces);
    for (MStlSurface* s : surfaces)
        s->UpdateSurface(force);
}

void MStlBase::ValidateSurfaceBorders(bool force)
{
    if (_bordersValid.IsValid() && !force)
        return;
    // Validated first: recalculating a border asks for link edges, which come back here.
    _bordersValid.SetValidated();
    UpdateSurfaceBorders(force);
}

MStlSurfaceBorder* MStlBase::GetBorderBadEdges(bool recalculate)
{
    return _mainFeature != nullptr ? _mainFeature->GetBorderBadEdges(recalculate) : nullptr;
}
