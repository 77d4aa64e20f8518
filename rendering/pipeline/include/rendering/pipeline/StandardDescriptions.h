#pragma once

#include "rendering/pipeline/description/PipelineDescription.h"

#include <cstdint>
#include <memory>

namespace TrevSDK::Rendering::Pipeline
{

struct StandardPipelineOptions
{
    std::uint32_t numberOfPeelingIterations = 3; ///< peel iterations of "dual_depth_peeling"
};

/// The description every pipeline of the system is built from: "clear_color_depth" (always run, clears
/// the shared depth target), "forward_rendering" (opaque renderables into "$color_target") and
/// "dual_depth_peeling" (transparent renderables, composited order-independently), with three peels.
std::unique_ptr<PipelineDescription> CreateStandardDescription();
/// The same with the given number of peel iterations.
std::unique_ptr<PipelineDescription> CreateStandardDescription(StandardPipelineOptions const& options);

} // namespace TrevSDK::Rendering::Pipeline
