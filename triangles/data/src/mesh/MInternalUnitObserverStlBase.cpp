/*
 * Rescales the observed mesh by newValue / oldValue on all axes when a unit change is applied;
 * going from 1.0 to 0.5 halves its coordinates.
 */
#include "triangles/data/mesh/MInternalUnitObserverStlBase.h"

#include "triangles/data/mesh/MStlBase.h"

MInternalUnitObserverStlBase::MInternalUnitObserverStlBase(MStlBase* mesh)
    : IStlDependency(nullptr), _observed(mesh)
{
}

bool MInternalUnitObserverStlBase::_OnInternalUnitsChange(double const& oldValue, double const& newValue,
                                                          bool const& apply)
{
    // An old unit of 0 would give no usable factor.
    if (!apply || _observed == nullptr || oldValue == 0.0)
        return true;
    float const factor = static_cast<float>(newValue / oldValue);
    _observed->Rescale(factor, factor, factor, MMPoint3dIntegerTypes<long>(0, 0, 0));
    return true;
}
