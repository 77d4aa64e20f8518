#pragma once

#include "rendering/pipeline/FixedPipeline.h"
#include "rendering/pipeline/IPipeline.h"

#include <memory>

namespace TrevSDK::Rendering::Pipeline
{

/// The pipeline the render queue drives: a copy of a description, the named external resources, the
/// starting configuration, and the fixed pipeline built from them at the first Process after a change
/// that needs it (a new description, a named image, Clear).
class ConfiguredPipeline : public IPipeline
{
public:
    /// `factory` must outlive the pipeline; the debug configuration is copied.
    ConfiguredPipeline(IResourceFactory& factory, DebugConfiguration const& debug);
    ~ConfiguredPipeline() override;

    /// Drops the built pipeline and keeps a copy of the description (sharing its techniques and resources).
    void Set(PipelineDescription const& description);
    /// Names a colour; a later Set of the name replaces it. Read when the pipeline is next built.
    void Set(char const* name, Common::Color const& color) override;
    /// Names an image; a later Set of the name replaces it. The next Process rebuilds.
    void Set(char const* name, ImageResourceId image) override;
    /// Drops the built pipeline and every external resource.
    void Clear();
    void SetDefaultPipelineConfiguration(GpuContextConfiguration configuration) override;
    /// Builds when needed (exceptions propagate and leave it unbuilt), then draws one frame.
    void Process(ICommandQueue& queue, IRenderable** renderables, unsigned int count) override;

    bool IsBuilt() const { return _pipeline != nullptr; }

private:
    IResourceFactory& _resourceFactory;
    DebugConfiguration _debugConfiguration;
    PipelineDescription _description;
    ExternalResourceDictionary _externalResources;
    GpuContextConfiguration _defaultConfiguration;
    std::unique_ptr<FixedPipeline> _pipeline;
};

/// A configured pipeline over a copy of the description; empty when the description is not a
/// PipelineDescription. Nothing is created on the device until the first Process.
std::unique_ptr<IPipeline> Create(IPipelineDescription const& description, IResourceFactory& factory,
                                  DebugConfiguration const& debug);

} // namespace TrevSDK::Rendering::Pipeline
