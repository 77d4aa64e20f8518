/*
 * Translates texturing options into a sampler description; wrapping 1 and 2 become address modes 2
 * and 1, while unlisted wrapping values give mode 0 and filtering other than 1 gives filter 0.
 */
#include "rendering/primitivesimplementation/SamplerStates.h"

namespace TrevSDK::Rendering
{

SamplerStateDescription GetSamplerStateDescription(TexturingOptions const& options)
{
    SamplerStateDescription description;
    switch (options.wrapping)
    {
    case 1: description.addressMode = 2; break;
    case 2: description.addressMode = 1; break;
    case 3: description.addressMode = 3; break;
    default: description.addressMode = 0; break;
    }
    description.filter = options.filtering == 1 ? 2u : 0u;
    description.borderColor = options.borderColor;
    return description;
}

} // namespace TrevSDK::Rendering
