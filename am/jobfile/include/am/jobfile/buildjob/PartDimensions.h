#pragma once

#include "am/jobfile/buildjob/JobModel.h"

namespace TrevAM
{

class PartInstance;
class AssemblyComponent;

namespace BuildJob
{

/// The extent of a part instance in internal units, measured by its sliceable with default options.
/// With a component, the component placed with the instance's transform: until the sliceable of an
/// assembly component exists, that form answers unset dimensions (all 0).
Dimensions GetDimensions(PartInstance const* instance, AssemblyComponent const* component = nullptr);

} // namespace BuildJob
} // namespace TrevAM
