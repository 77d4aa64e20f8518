#pragma once

#include "am/jobfile/buildjob/JobModel.h"

namespace TrevAM
{

class PartInstance;
class AssemblyComponent;

namespace BuildJob
{

/// The extent of a part instance in internal units, measured by its sliceable with default options.
/// With a component, the extent of that assembly component placed with the instance's transform. Unset
/// dimensions (all 0) without an instance.
Dimensions GetDimensions(PartInstance const* instance, AssemblyComponent const* component = nullptr);

} // namespace BuildJob
} // namespace TrevAM
