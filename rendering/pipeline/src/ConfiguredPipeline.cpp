/*
 * Keeps a description and named external resources, and builds the fixed pipeline from them only
 * when a frame is processed. The built pipeline is reused until a new description, an image or
 * Clear drops it.
 */
#include "rendering/pipeline/ConfiguredPipeline.h"

namespace TrevSDK::Rendering::Pipeline
{

ConfiguredPipeline::ConfiguredPipeline(IResourceFactory& factory, DebugConfiguration const& debug)
    : _resourceFactory(factory), _debugConfiguration(debug)
{
}

ConfiguredPipeline::~ConfiguredPipeline()
{
    // Destroys the pipeline ahead of the members it was built from, whatever their declaration
    // order.
    _pipeline.reset();
}

void ConfiguredPipeline::Set(PipelineDescription const& description)
{
    _pipeline.reset();
    // The copy shares technique and resource objects with the source description, so later edits
    // to those show up in the next build.
    _description = description;
}

// A name set again stands for the new value: the owner that names a new target has usually released the old
// one, which a built pipeline must not keep drawing into.
void ConfiguredPipeline::Set(char const* name, Common::Color const& color)
{
    _externalResources.colors.insert_or_assign(name, color);
}

void ConfiguredPipeline::Set(char const* name, ImageResourceId image)
{
    _externalResources.images.insert_or_assign(name, image);
    _pipeline.reset();
}

void ConfiguredPipeline::Clear()
{
    // The description and default configuration stay, so the next Process builds again, without
    // external names.
    _pipeline.reset();
    _externalResources.Clear();
}

void ConfiguredPipeline::SetDefaultPipelineConfiguration(GpuContextConfiguration configuration)
{
    _defaultConfiguration = configuration;
}

void ConfiguredPipeline::Process(ICommandQueue& queue, IRenderable** renderables, unsigned int count)
{
    // Setting three images between two frames costs one rebuild, not three. If construction
    // throws, the pointer stays null and the next call tries again.
    if (!_pipeline)
        _pipeline = std::make_unique<FixedPipeline>(_description, _resourceFactory, _externalResources,
                                                    _debugConfiguration);
    _pipeline->Process(queue, _defaultConfiguration, renderables, count);
}

std::unique_ptr<IPipeline> Create(IPipelineDescription const& description, IResourceFactory& factory,
                                  DebugConfiguration const& debug)
{
    auto const* pipelineDescription = dynamic_cast<PipelineDescription const*>(&description);
    // Any other implementation of the interface yields null, which callers must check.
    if (pipelineDescription == nullptr)
        return nullptr;
    auto pipeline = std::make_unique<ConfiguredPipeline>(factory, debug);
    pipeline->Set(*pipelineDescription);
    return pipeline;
}

} // namespace TrevSDK::Rendering::Pipeline
