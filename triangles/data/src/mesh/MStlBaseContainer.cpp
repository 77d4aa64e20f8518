/*
 * Marks every point now in the mesh's list with 1 in a newly made mask and notes their number; a
 * second call keeps the existing mask until it is cleared.
 */
#include "triangles/data/mesh/MStlBaseContainer.h"

#include "triangles/data/mesh/MStlBase.h"

#include <memory>

void MStlBaseContainer::CreatePointsContainer()
{
    if (_points != nullptr)
        return;
    auto mask = std::make_unique<MDataMaskBits<MStlPoint>>(_mesh->GetMasks(), 1, 0);
    MStlPointList& points = _mesh->GetPointList();
    for (auto it = points.Begin(); it != points.End(); ++it)
        mask->Set(*it, 1);
    _numPoints = points.GetNumberOfPoints();
    _points = mask.release();
}

void MStlBaseContainer::ClearPointsContainer()
{
    delete _points;
    _points = nullptr;
}
