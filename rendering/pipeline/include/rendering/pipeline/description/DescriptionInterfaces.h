#pragma once

// The interfaces a render-pipeline description is built and read through.

#include "common/shared/Color.h"
#include "rendering/pipeline/description/TypeDescription.h"
#include "rendering/utilities/DynamicState.h"
#include "rendering/utilities/Id.h"
#include "rendering/utilities/PixelFormats.h"
#include "rendering/utilities/ResourceDescriptions.h"
#include "rendering/utilities/Size.h"
#include "rendering/utilities/StringId.h"

#include <string>
#include <vector>

namespace TrevSDK::Rendering
{
class IResourceFactory;
}

namespace TrevSDK::Rendering::Pipeline
{

class ResourceDictionary;
class IRenderTargetDescription;
class ITextureDescription;
class ISizeDescription;
class IMultiSamplingDescription;
class IPixelFormatDescription;
class IRenderTarget;
class IRenderTexture;
class IPassDescription;
class ITechniqueDescription;

using TargetDescription = TypeDescription<IRenderTargetDescription*>;
using TextureDescription = TypeDescription<ITextureDescription*>;
using ColorDescription = TypeDescription<Common::Color>;
using SamplerStateValueDescription = TypeDescription<SamplerStateDescription>;
using PixelFormatValueDescription = PointerTypeDescription<PixelFormats, IPixelFormatDescription>;
using SizeValueDescription = PointerTypeDescription<Size, ISizeDescription>;
using MultiSamplingValueDescription = PointerTypeDescription<unsigned int, IMultiSamplingDescription>;

/// What every level of a description (pipeline, technique, pass, draw command) may set. State setters
/// overwrite; targets and samplers are appended in call order and never replace an earlier entry.
class IPipelineStageDescription
{
public:
    virtual ~IPipelineStageDescription() = default;
    virtual void SetBlending(BlendMode color, BlendMode alpha) = 0;
    virtual void SetBlending(BlendMode both) = 0;
    virtual void SetColorBlending(BlendMode mode) = 0;
    virtual void SetAlphaBlending(BlendMode mode) = 0;
    virtual void SetCulling(Culling culling) = 0;
    virtual void SetDepthPassFunction(ComparisonFunction function) = 0;
    virtual void SetDepthWriting(bool on) = 0;
    virtual void SetFillMode(FillMode mode) = 0;
    /// Appends a colour target for the shader output `name`.
    virtual void SetRenderTarget(StringId name, TargetDescription target) = 0;
    /// Replaces the depth-stencil target.
    virtual void SetDepthStencilTarget(TargetDescription target) = 0;
    virtual void SetVertexShaderSampler(StringId name, TextureDescription texture,
                                        SamplerStateValueDescription samplerState) = 0;
    virtual void SetPixelShaderSampler(StringId name, TextureDescription texture,
                                       SamplerStateValueDescription samplerState) = 0;
};

/// Where offscreen resources are declared (pipeline and technique levels). Each adder stores a new
/// resource description and returns it, non-owning, for other descriptions to refer to.
class IResourceArea
{
public:
    virtual ~IResourceArea() = default;
    virtual IRenderTarget* AddRenderTarget(std::string const& name, PixelFormatValueDescription format,
                                           SizeValueDescription size, MultiSamplingValueDescription multiSampling) = 0;
    virtual IRenderTexture* AddRenderTexture(std::string const& name, PixelFormatValueDescription format,
                                             SizeValueDescription size) = 0;
    virtual IRenderTarget* AddResolvedRenderTarget(std::string const& name, TargetDescription source) = 0;
};

class IPipelineDescription : public IPipelineStageDescription, public IResourceArea
{
public:
    /// A technique that runs only when a renderable names it.
    virtual ITechniqueDescription* AppendTechnique(std::string const& name) = 0;
    /// A technique; `alwaysProcess` makes it run in frames where no renderable names it.
    virtual ITechniqueDescription* AppendTechnique(std::string const& name, bool alwaysProcess) = 0;
};

class ITechniqueDescription : public IPipelineStageDescription, public IResourceArea
{
public:
    /// A new pass; it runs only once SetPipeline lists it.
    virtual IPassDescription* AddPass(std::string const& name) = 0;
    /// The order in which passes run; null and foreign entries are skipped, repeats are kept.
    virtual void SetPipeline(IPassDescription** passes, unsigned int count) = 0;
};

class IPassDescription : public IPipelineStageDescription
{
public:
    virtual void AppendClear(TargetDescription target, ColorDescription color) = 0;
    virtual void AppendClear(TargetDescription colorTarget, TargetDescription depthTarget, float depth) = 0;
    virtual void AppendResolve(TargetDescription source, TargetDescription destination) = 0;
    /// A full-screen quad drawn with the shader; the returned stage belongs to that command alone.
    virtual IPipelineStageDescription* AppendDrawQuad(std::string const& shaderName) = 0;
    /// The renderables drawn in the shader family; the returned stage belongs to that command alone.
    virtual IPipelineStageDescription* AppendDrawGeometry(std::string const& shaderName) = 0;
};

class ClearColorCommandDescription;
class ClearDepthCommandDescription;
class ResolveCommandDescription;
class DrawQuadCommandDescription;
class DrawGeometryCommandDescription;

class ICommandDescriptionVisitor
{
public:
    virtual ~ICommandDescriptionVisitor() = default;
    virtual void Visit(ClearColorCommandDescription const& command) = 0;
    virtual void Visit(ClearDepthCommandDescription const& command) = 0;
    virtual void Visit(ResolveCommandDescription const& command) = 0;
    virtual void Visit(DrawQuadCommandDescription const& command) = 0;
    virtual void Visit(DrawGeometryCommandDescription const& command) = 0;
};

class ICommandDescription
{
public:
    virtual ~ICommandDescription() = default;
    virtual void Accept(ICommandDescriptionVisitor& visitor) const = 0;
};

class RenderTarget;
class RenderTexture;
class ResolvedRenderTarget;

class IResourceVisitor
{
public:
    virtual ~IResourceVisitor() = default;
    virtual void Visit(RenderTarget const& resource) = 0;
    virtual void Visit(RenderTexture const& resource) = 0;
    virtual void Visit(ResolvedRenderTarget const& resource) = 0;
};

class IResource
{
public:
    virtual ~IResource() = default;
    virtual void Accept(IResourceVisitor& visitor) const = 0;
};

/// Value descriptions: how one description yields a value for another, resolved while a pipeline is
/// built against its resource dictionary.
class ISizeDescription
{
public:
    virtual ~ISizeDescription() = default;
    virtual Size GetSize(ResourceDictionary& dictionary, IResourceFactory& factory) const = 0;
};

class IMultiSamplingDescription
{
public:
    virtual ~IMultiSamplingDescription() = default;
    /// Samples per pixel.
    virtual unsigned int GetMultiSampling(ResourceDictionary& dictionary, IResourceFactory& factory) const = 0;
};

class IPixelFormatDescription
{
public:
    virtual ~IPixelFormatDescription() = default;
    /// Candidate formats, most wanted first.
    virtual std::vector<PixelFormats> GetFormat(ResourceDictionary& dictionary, IResourceFactory& factory) const = 0;
};

class IRenderTargetDescription
{
public:
    virtual ~IRenderTargetDescription() = default;
    /// The image, or the invalid handle while it does not exist.
    virtual ImageResourceId GetRenderTarget(ResourceDictionary& dictionary, IResourceFactory& factory) const = 0;
};

class ITextureDescription
{
public:
    virtual ~ITextureDescription() = default;
    virtual ImageResourceId GetTexture(ResourceDictionary& dictionary, IResourceFactory& factory) const = 0;
};

class IRenderTarget : public ISizeDescription,
                      public IMultiSamplingDescription,
                      public IPixelFormatDescription,
                      public IRenderTargetDescription
{
};

class IRenderTexture : public ITextureDescription,
                       public ISizeDescription,
                       public IPixelFormatDescription,
                       public IRenderTargetDescription
{
};

} // namespace TrevSDK::Rendering::Pipeline
