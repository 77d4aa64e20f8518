#pragma once

// Creating the declared resources of a description and resolving its references to device handles.

#include "rendering/pipeline/PipelineStage.h"
#include "rendering/pipeline/ResourceDictionary.h"
#include "rendering/pipeline/description/PipelineDescription.h"

#include <vector>

namespace TrevSDK::Rendering::Pipeline
{

namespace detail
{
/// Creates each visited resource through the factory and registers it in the dictionary; what no
/// candidate format (or sample count) can create is left out.
class ResourceParser : public IResourceVisitor
{
public:
    ResourceParser(ResourceDictionary& dictionary, IResourceFactory& factory) : _dictionary(dictionary), _factory(factory) {}
    void Visit(RenderTarget const& target) override;
    void Visit(RenderTexture const& texture) override;
    void Visit(ResolvedRenderTarget const& resolved) override;

private:
    ResourceDictionary& _dictionary;
    IResourceFactory& _factory;
};
} // namespace detail

/// The image a target reference names (a name: render target, else render texture); invalid when none.
ImageResourceId Parse(TargetDescription const& target, ResourceDictionary& dictionary, IResourceFactory& factory);
/// True for a texture given by pointer, by a colour format name or by the name of a render texture.
bool IsRenderTextureResource(TextureDescription const& texture, ResourceDictionary& dictionary);
/// The image of a texture reference: the pointer's texture, or the render texture of that name.
ImageResourceId ParseRenderTextureResource(TextureDescription const& texture, IResourceFactory& factory,
                                           ResourceDictionary& dictionary);
/// Appends the samplers whose texture and sampler state resolve, stopping at four.
void ParseSamplers(std::vector<SamplerDescription> const& samplers, FixedSizeVector<SamplerStateMapping, 4u>& mappings,
                   ResourceDictionary& dictionary, IResourceFactory& factory);
/// Appends the colour targets that resolve (four at most) and sets the depth-stencil target when it resolves.
void ParseRenderTargets(std::vector<NamedRenderTargetDescription> const& targets, TargetDescription const& depthStencil,
                        FixedSizeVector<ColorRenderTargetMapping, 4u>& colorTargets, DepthStencilMapping& depthTarget,
                        ResourceDictionary& dictionary, IResourceFactory& factory);
/// Creates each technique's resources just before building it, and builds the techniques in order.
/// Pass-order entries that are not passes of their own technique are dropped.
std::vector<Technique> Parse(PipelineDescription const& description, ResourceDictionary& dictionary,
                             IResourceFactory& factory);

} // namespace TrevSDK::Rendering::Pipeline
