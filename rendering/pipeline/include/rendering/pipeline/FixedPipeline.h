#pragma once

#include "rendering/pipeline/PipelineStage.h"
#include "rendering/pipeline/ResourceDictionary.h"
#include "rendering/pipeline/description/PipelineDescription.h"

#include <vector>

namespace TrevSDK::Rendering::Pipeline
{

/// The run-time form of a description: built once with every resource, command and debug info, then per
/// frame it hands renderables to their techniques, sorts them and issues every technique's passes.
class FixedPipeline
{
public:
    struct TechniqueData
    {
        StringId name;
        Technique technique;
        std::vector<IRenderable*> renderables; ///< filled and emptied within one Process; not owning
        DebugInfoId debugInfo;
    };
    struct SortingData
    {
        IRenderable* renderable = nullptr;
        std::uint32_t sortingKey = 0;
    };

    /// Builds everything. `externals` and `debug` are kept by reference and must outlive the pipeline.
    /// Exceptions of the factory propagate after what was built is released.
    FixedPipeline(PipelineDescription const& description, IResourceFactory& factory,
                  ExternalResourceDictionary const& externals, DebugConfiguration const& debug);
    /// Releases the debug infos, then the techniques, then every GPU resource of the dictionary.
    ~FixedPipeline();
    FixedPipeline(FixedPipeline const&) = delete;
    FixedPipeline& operator=(FixedPipeline const&) = delete;

    /// One frame: AssignToTechniques, Sort, Process, Clear.
    void Process(ICommandQueue& queue, GpuContextConfiguration const& configuration, IRenderable** renderables,
                 unsigned int count);
    /// Each renderable to the first technique of its name; one naming no technique is not drawn.
    void AssignToTechniques(IRenderable** renderables, unsigned int count);
    /// Ascending sorting keys within each technique (equal keys in no particular order).
    void Sort();
    /// Issues every technique in order from the configuration with the pipeline state and samplers.
    void Process(ICommandQueue& queue, GpuContextConfiguration const& configuration);
    /// Empties the renderable lists, keeping their capacity.
    void Clear();

    std::vector<TechniqueData> const& GetTechniques() const { return _techniques; }
    ResourceDictionary& GetResources() { return _resources; }

private:
    void InitializeDebugInfos();
    void ReleaseDebugInfos() noexcept;

    ResourceDictionary _resources;
    IResourceFactory& _resourceFactory;
    DebugConfiguration const* _debugConfiguration;
    std::vector<TechniqueData> _techniques;
    StateDescription _state;
    FixedSizeVector<SamplerStateMapping, 4u> _vertexShaderSamplers;
    FixedSizeVector<SamplerStateMapping, 4u> _pixelShaderSamplers;
    std::vector<SortingData> _sortingData;
};

} // namespace TrevSDK::Rendering::Pipeline
