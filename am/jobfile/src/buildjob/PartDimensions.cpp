#include "am/jobfile/buildjob/PartDimensions.h"

#include "am/sliceablesqrx/SliceablePartInstance.h"

namespace TrevAM
{
namespace BuildJob
{

Dimensions GetDimensions(PartInstance const* instance, AssemblyComponent const* component)
{
    Dimensions dimensions;
    if (instance == nullptr || component != nullptr)
        return dimensions;
    SliceablePartInstance sliceable(instance, ITrevAMSliceable::Options());
    sliceable.GetExtremes(dimensions.Xmin, dimensions.Xmax, dimensions.Ymin, dimensions.Ymax, dimensions.Zmin,
                          dimensions.Zmax);
    return dimensions;
}

} // namespace BuildJob
} // namespace TrevAM
