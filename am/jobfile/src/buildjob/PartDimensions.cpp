/*
 * Measures a part instance, or a component placed at the instance's position, through a temporary
 * sliceable that fills the result by reference. Without an instance the result stays as
 * constructed, even if a component is given.
 */
#include "am/jobfile/buildjob/PartDimensions.h"

#include "am/qrxdatabase/PartInstance.h"
#include "am/sliceablesqrx/SliceableAssemblyComponent.h"
#include "am/sliceablesqrx/SliceablePartInstance.h"

namespace TrevAM
{
namespace BuildJob
{

Dimensions GetDimensions(PartInstance const* instance, AssemblyComponent const* component)
{
    Dimensions dimensions;
    if (instance == nullptr)
        return dimensions;
    auto measure = [&](ISliceable const& sliceable) {
        sliceable.GetExtremes(dimensions.Xmin, dimensions.Xmax, dimensions.Ymin, dimensions.Ymax,
                              dimensions.Zmin, dimensions.Zmax);
    };
    if (component != nullptr)
        measure(SliceableAssemblyComponent(component, &instance->GetPosition(), ITrevAMSliceable::Options()));
    else
        measure(SliceablePartInstance(instance, ITrevAMSliceable::Options()));
    return dimensions;
}

} // namespace BuildJob
} // namespace TrevAM
