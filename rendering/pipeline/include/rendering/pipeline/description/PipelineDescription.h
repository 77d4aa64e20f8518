#pragma once

// The classes a render-pipeline description is made of. Levels, commands and resources are plain data
// that the fixed pipeline reads when it is built.

#include "rendering/pipeline/description/DescriptionInterfaces.h"
#include "rendering/pipeline/description/StateDescription.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace TrevSDK::Rendering::Pipeline
{

struct SamplerDescription
{
    StringId name;                             ///< the sampler's name in the shader
    TextureDescription texture;                ///< the texture it samples
    SamplerStateValueDescription samplerState; ///< how it samples
};

struct NamedRenderTargetDescription
{
    StringId name;            ///< the shader output that writes to the target
    TargetDescription target; ///< the target
};

/// The three resource adders over the resources of one level, in declaration order.
template <typename Base> class ResourceAreaDescription : public Base
{
public:
    std::vector<std::shared_ptr<IResource>> resources;

    IRenderTarget* AddRenderTarget(std::string const& name, PixelFormatValueDescription format,
                                   SizeValueDescription size, MultiSamplingValueDescription multiSampling) override;
    IRenderTexture* AddRenderTexture(std::string const& name, PixelFormatValueDescription format,
                                     SizeValueDescription size) override;
    IRenderTarget* AddResolvedRenderTarget(std::string const& name, TargetDescription source) override;
};

/// The twelve stage setters over the members of one level.
template <typename Base> class PipelineStageDescription : public Base
{
public:
    explicit PipelineStageDescription(std::string defaultName) : name(std::move(defaultName)) {}

    std::string name;
    StateDescription state;
    std::vector<SamplerDescription> vertexShaderSamplers;
    std::vector<SamplerDescription> pixelShaderSamplers;
    std::vector<NamedRenderTargetDescription> renderTargets;
    TargetDescription depthStencilTarget;

    void SetBlending(BlendMode color, BlendMode alpha) override
    {
        state.colorBlending = color;
        state.alphaBlending = alpha;
    }
    void SetBlending(BlendMode both) override { SetBlending(both, both); }
    void SetColorBlending(BlendMode mode) override { state.colorBlending = mode; }
    void SetAlphaBlending(BlendMode mode) override { state.alphaBlending = mode; }
    void SetCulling(Culling culling) override { state.culling = culling; }
    void SetDepthPassFunction(ComparisonFunction function) override { state.depthPassFunction = function; }
    void SetDepthWriting(bool on) override { state.depthWriting = on; }
    void SetFillMode(FillMode mode) override { state.fillMode = mode; }
    void SetRenderTarget(StringId targetName, TargetDescription target) override
    {
        renderTargets.push_back({targetName, std::move(target)});
    }
    void SetDepthStencilTarget(TargetDescription target) override { depthStencilTarget = std::move(target); }
    void SetVertexShaderSampler(StringId samplerName, TextureDescription texture,
                                SamplerStateValueDescription samplerState) override
    {
        vertexShaderSamplers.push_back({samplerName, std::move(texture), std::move(samplerState)});
    }
    void SetPixelShaderSampler(StringId samplerName, TextureDescription texture,
                               SamplerStateValueDescription samplerState) override
    {
        pixelShaderSamplers.push_back({samplerName, std::move(texture), std::move(samplerState)});
    }
};

/// A command that draws a full-screen quad or the renderables; it is a stage of its own.
template <typename Self> class DrawCommandDescription
    : public PipelineStageDescription<IPipelineStageDescription>, public ICommandDescription
{
public:
    DrawCommandDescription(std::string defaultName, std::string shader)
        : PipelineStageDescription<IPipelineStageDescription>(std::move(defaultName)), shaderName(std::move(shader))
    {
    }
    void Accept(ICommandDescriptionVisitor& visitor) const override { visitor.Visit(static_cast<Self const&>(*this)); }

    std::string shaderName; ///< the name part of the draw's shader key
};

class ClearColorCommandDescription : public ICommandDescription
{
public:
    void Accept(ICommandDescriptionVisitor& visitor) const override { visitor.Visit(*this); }
    TargetDescription target;
    ColorDescription color;
};

class ClearDepthCommandDescription : public ICommandDescription
{
public:
    void Accept(ICommandDescriptionVisitor& visitor) const override { visitor.Visit(*this); }
    TargetDescription colorTarget; ///< the colour target the depth target is used with
    TargetDescription depthTarget;
    float depth = 1.0f; ///< the value written
};

class ResolveCommandDescription : public ICommandDescription
{
public:
    void Accept(ICommandDescriptionVisitor& visitor) const override { visitor.Visit(*this); }
    TargetDescription source;
    TargetDescription destination;
};

class DrawQuadCommandDescription : public DrawCommandDescription<DrawQuadCommandDescription>
{
public:
    explicit DrawQuadCommandDescription(std::string shader) : DrawCommandDescription("DrawQuadCommand", std::move(shader)) {}
};

class DrawGeometryCommandDescription : public DrawCommandDescription<DrawGeometryCommandDescription>
{
public:
    explicit DrawGeometryCommandDescription(std::string shader)
        : DrawCommandDescription("DrawGeometryCommand", std::move(shader))
    {
    }
};

/// A declared render target: created from the first candidate format and sample count the device makes.
class RenderTarget : public IResource, public IRenderTarget
{
public:
    void Accept(IResourceVisitor& visitor) const override { visitor.Visit(*this); }
    Size GetSize(ResourceDictionary& dictionary, IResourceFactory& factory) const override;
    unsigned int GetMultiSampling(ResourceDictionary& dictionary, IResourceFactory& factory) const override;
    std::vector<PixelFormats> GetFormat(ResourceDictionary& dictionary, IResourceFactory& factory) const override;
    ImageResourceId GetRenderTarget(ResourceDictionary& dictionary, IResourceFactory& factory) const override;

    std::string name;
    PixelFormatValueDescription format;
    SizeValueDescription size;
    MultiSamplingValueDescription multiSampling;
};

/// A declared texture that passes render into and sample from.
class RenderTexture : public IResource, public IRenderTexture
{
public:
    void Accept(IResourceVisitor& visitor) const override { visitor.Visit(*this); }
    ImageResourceId GetTexture(ResourceDictionary& dictionary, IResourceFactory& factory) const override;
    Size GetSize(ResourceDictionary& dictionary, IResourceFactory& factory) const override;
    std::vector<PixelFormats> GetFormat(ResourceDictionary& dictionary, IResourceFactory& factory) const override;
    ImageResourceId GetRenderTarget(ResourceDictionary& dictionary, IResourceFactory& factory) const override;

    std::string name;
    PixelFormatValueDescription format;
    SizeValueDescription size;
};

/// A single-sample copy of a (possibly multisampled) render target, filled by resolve commands.
class ResolvedRenderTarget : public IResource, public IRenderTarget
{
public:
    void Accept(IResourceVisitor& visitor) const override { visitor.Visit(*this); }
    Size GetSize(ResourceDictionary& dictionary, IResourceFactory& factory) const override;
    unsigned int GetMultiSampling(ResourceDictionary& dictionary, IResourceFactory& factory) const override;
    std::vector<PixelFormats> GetFormat(ResourceDictionary& dictionary, IResourceFactory& factory) const override;
    ImageResourceId GetRenderTarget(ResourceDictionary& dictionary, IResourceFactory& factory) const override;

    std::string name;
    TargetDescription source; ///< the target to resolve
};

class PassDescription : public PipelineStageDescription<IPassDescription>
{
public:
    PassDescription() : PipelineStageDescription<IPassDescription>("Pass") {}

    void AppendClear(TargetDescription target, ColorDescription color) override;
    void AppendClear(TargetDescription colorTarget, TargetDescription depthTarget, float depth) override;
    void AppendResolve(TargetDescription source, TargetDescription destination) override;
    IPipelineStageDescription* AppendDrawQuad(std::string const& shaderName) override;
    IPipelineStageDescription* AppendDrawGeometry(std::string const& shaderName) override;

    std::vector<std::shared_ptr<ICommandDescription>> commands; ///< in append order
};

/// A technique: its passes in creation order (a list, so their addresses stay fixed) and the order in
/// which they run. Techniques are shared between description copies, never copied themselves, since
/// `sequence` points into `passes`.
class TechniqueDescription : public PipelineStageDescription<ResourceAreaDescription<ITechniqueDescription>>
{
public:
    TechniqueDescription() : PipelineStageDescription("Technique") {}
    TechniqueDescription(TechniqueDescription const&) = delete;
    TechniqueDescription& operator=(TechniqueDescription const&) = delete;

    IPassDescription* AddPass(std::string const& passName) override;
    void SetPipeline(IPassDescription** entries, unsigned int count) override;

    bool alwaysProcess = false;
    std::list<PassDescription> passes;
    std::vector<PassDescription*> sequence; ///< not owning
};

/// A whole description. Copies share the resource and technique descriptions.
class PipelineDescription : public PipelineStageDescription<ResourceAreaDescription<IPipelineDescription>>
{
public:
    PipelineDescription() : PipelineStageDescription("Pipeline") {}

    ITechniqueDescription* AppendTechnique(std::string const& techniqueName) override;
    ITechniqueDescription* AppendTechnique(std::string const& techniqueName, bool alwaysProcess) override;

    std::vector<std::shared_ptr<TechniqueDescription>> techniques;
};

/// A new, empty description (named "Pipeline") that the caller owns.
std::unique_ptr<IPipelineDescription> CreateEmptyDescription();

} // namespace TrevSDK::Rendering::Pipeline
