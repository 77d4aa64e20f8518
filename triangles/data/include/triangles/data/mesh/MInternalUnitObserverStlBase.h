#pragma once

#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlDependency.h"

class MStlBase;

// Keeps a mesh's physical size when the internal length unit changes: the mesh is rescaled about the
// origin by new / old units per millimetre. Every mesh carries one in its dependency table.
class MInternalUnitObserverStlBase : public TrevSDK::Common::MInternalUnitsObserver, public IStlDependency
{
public:
    explicit MInternalUnitObserverStlBase(MStlBase* mesh);
    ~MInternalUnitObserverStlBase() override = default;

    // Never vetoes; on apply rescales the mesh by (float)(newValue / oldValue).
    bool _OnInternalUnitsChange(double const& oldValue, double const& newValue, bool const& apply) override;

private:
    MStlBase* _observed;
};
