#pragma once

#include "rendering/primitives/MaterialData.h"
#include "rendering/utilities/ResourceDescriptions.h"

namespace TrevSDK::Rendering
{

/// The sampler a face's texturing options ask for: wrapping 1 clamps, 2 mirrors, 3 uses the border colour,
/// anything else repeats; filtering 1 is trilinear, anything else nearest.
SamplerStateDescription GetSamplerStateDescription(TexturingOptions const& options);

} // namespace TrevSDK::Rendering
