/*
 * Turns a pipeline description into techniques that hold ready image, sampler and debug handles.
 * For each technique the declared resources are created first and entered in the dictionary by
 * name; then its stage, passes and commands are built by looking those names up, so a resource has
 * to exist before anything refers to it. References carry either a text, which is looked up, or a
 * pointer to a declared resource, which looks up its own name. Samplers and targets that cannot be
 * resolved are left out of the result instead of raising an error.
 */
#include "rendering/pipeline/ResourceParsing.h"

#include "StageBuilding.h"
#include "rendering/pipeline/PipelineCommands.h"
#include "rendering/pipeline/description/DescriptionValues.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace TrevSDK::Rendering::Pipeline
{
namespace
{

ImageResourceId FindOrInvalid(std::optional<ImageResourceId> const& image)
{
    return image ? *image : ImageResourceId();
}

// The image a resolved render target copies: a name is looked up among render targets only.
ImageResourceId SourceImage(TargetDescription const& source, ResourceDictionary& dictionary, IResourceFactory& factory)
{
    if (!source.text.empty())
        return FindOrInvalid(dictionary.FindRenderTarget(source.text));
    // A reference by pointer can still yield a render texture, since
    // RenderTexture::GetRenderTarget looks among the textures.
    if (source.value != nullptr)
        return source.value->GetRenderTarget(dictionary, factory);
    return {};
}

// Debug infos are not kept by the dictionary, so they are released here by hand when building
// fails. Images and samplers stay with the dictionary, which frees them itself.
void ReleaseDebugInfos(std::vector<Technique>& techniques, IResourceFactory& factory)
{
    for (Technique& technique : techniques)
        for (Pass& pass : technique.passes)
            if (!pass.debugInfo.IsAbsent())
                factory.DestroyDebugInfo(pass.debugInfo);
}

// The technique sits at the end of `built` while its passes are made, so that the catch block in
// Parse sees it too. On success it is moved out and popped, and the caller appends the result.
// `built` must not grow in between, as `current` refers into it.
Technique MakeTechnique(TechniqueDescription const& description, ResourceDictionary& dictionary,
                        IResourceFactory& factory, std::vector<Technique>& built)
{
    Technique technique;
    technique.stage = MakeStage(description, dictionary, factory);
    // Passes are appended one by one so that a failure releases the debug infos already made.
    built.push_back(std::move(technique));
    Technique& current = built.back();
    for (PassDescription const& passDescription : description.passes)
    {
        Pass pass;
        pass.stage = MakeStage(passDescription, dictionary, factory);
        pass.commands = ParseCommands(passDescription, dictionary, factory);
        DebugInfo info;
        info.label = passDescription.name;
        info.identifier = 0;
        pass.debugInfo = factory.CreateDebugInfo(info);
        current.passes.push_back(std::move(pass));
    }
    for (PassDescription const* entry : description.sequence)
    {
        std::size_t index = 0;
        bool found = false;
        // Sequence entries are matched by address, not by name. With passes A and B, the sequence
        // B, A, B becomes 1, 0, 1, so a pass is built once however often it runs.
        for (PassDescription const& pass : description.passes)
        {
            if (&pass == entry)
            {
                found = true;
                break;
            }
            ++index;
        }
        // An entry naming a pass of another technique stands for this technique's first pass; a
        // technique without passes has none to run in its place.
        if (found)
            current.sequence.push_back(index);
        else if (!current.passes.empty())
            current.sequence.push_back(0);
    }
    current.alwaysProcess = description.alwaysProcess;
    Technique result = std::move(current);
    built.pop_back();
    return result;
}

} // namespace

// The declared resources' own values.

Size RenderTarget::GetSize(ResourceDictionary& dictionary, IResourceFactory& factory) const
{
    return Parse(size, dictionary, factory);
}

unsigned int RenderTarget::GetMultiSampling(ResourceDictionary& dictionary, IResourceFactory& factory) const
{
    return Parse(multiSampling, dictionary, factory);
}

std::vector<PixelFormats> RenderTarget::GetFormat(ResourceDictionary& dictionary, IResourceFactory& factory) const
{
    return Parse(format, dictionary, factory);
}

ImageResourceId RenderTarget::GetRenderTarget(ResourceDictionary& dictionary, IResourceFactory&) const
{
    return FindOrInvalid(dictionary.FindRenderTarget(name));
}

ImageResourceId RenderTexture::GetTexture(ResourceDictionary& dictionary, IResourceFactory&) const
{
    return FindOrInvalid(dictionary.FindRenderTexture(name));
}

Size RenderTexture::GetSize(ResourceDictionary& dictionary, IResourceFactory& factory) const
{
    return Parse(size, dictionary, factory);
}

std::vector<PixelFormats> RenderTexture::GetFormat(ResourceDictionary& dictionary, IResourceFactory& factory) const
{
    return Parse(format, dictionary, factory);
}

// Lets a render texture be bound as a render target: the lookup goes to the textures, where Visit
// registered it.
ImageResourceId RenderTexture::GetRenderTarget(ResourceDictionary& dictionary, IResourceFactory&) const
{
    return FindOrInvalid(dictionary.FindRenderTexture(name));
}

Size ResolvedRenderTarget::GetSize(ResourceDictionary& dictionary, IResourceFactory& factory) const
{
    return factory.GetResourceDescription(SourceImage(source, dictionary, factory)).size;
}

unsigned int ResolvedRenderTarget::GetMultiSampling(ResourceDictionary&, IResourceFactory&) const
{
    return 1;
}

std::vector<PixelFormats> ResolvedRenderTarget::GetFormat(ResourceDictionary& dictionary,
                                                          IResourceFactory& factory) const
{
    return {factory.GetResourceDescription(SourceImage(source, dictionary, factory)).format};
}

// Finds the image under the resolved target's own name, whether Visit created it or registered an
// alias of the source.
ImageResourceId ResolvedRenderTarget::GetRenderTarget(ResourceDictionary& dictionary, IResourceFactory&) const
{
    return FindOrInvalid(dictionary.FindRenderTarget(name));
}

// Creating them.

void detail::ResourceParser::Visit(RenderTarget const& target)
{
    Size const size = target.GetSize(_dictionary, _factory);
    std::vector<PixelFormats> const formats = target.GetFormat(_dictionary, _factory);
    // The sample count is given up last: all formats are tried at one count before it drops by
    // one. With 4 samples and the formats D32 and D16 the order is D32 at 4, D16 at 4, D32 at 3,
    // D16 at 3 and so on down to 1. A count of 0 or an empty format list creates nothing.
    for (unsigned int samples = target.GetMultiSampling(_dictionary, _factory); samples >= 1; --samples)
        for (PixelFormats format : formats)
        {
            RenderTargetResourceDescription description;
            description.size = size;
            description.format = format;
            description.multiSampling = samples;
            ImageResourceId const image = _factory.CreateRenderTargetResource(description);
            if (image.IsAbsent())
                continue;
            _factory.SetLabel(image, target.name.c_str());
            _dictionary.AddRenderTarget(target.name, image);
            return;
        }
}

void detail::ResourceParser::Visit(RenderTexture const& texture)
{
    Size const size = texture.GetSize(_dictionary, _factory);
    // The formats come in order of preference, and the first one the factory accepts is kept. If
    // none is accepted, nothing is registered under the name.
    for (PixelFormats format : texture.GetFormat(_dictionary, _factory))
    {
        TextureResourceDescription description;
        description.size = size;
        description.format = format;
        description.usage = static_cast<TextureResourceUsage>(3);
        ImageResourceId const image = _factory.CreateTextureResource(description);
        if (image.IsAbsent())
            continue;
        _factory.SetLabel(image, texture.name.c_str());
        _dictionary.AddRenderTexture(texture.name, image);
        return;
    }
}

void detail::ResourceParser::Visit(ResolvedRenderTarget const& resolved)
{
    ImageResourceId const source = SourceImage(resolved.source, _dictionary, _factory);
    if (source.IsAbsent())
        return;
    RenderTargetResourceDescription description = _factory.GetResourceDescription(source);
    // A source with a single sample needs no copy, so the name becomes an alias of the source
    // image itself. It goes to the non-owning map, which leaves the image with its present owner.
    if (description.multiSampling <= 1)
    {
        _dictionary.AddResolvedRenderTarget(resolved.name, source);
        return;
    }
    // Size and format are taken over from the source and the sample count alone differs, so a
    // resolve has a matching destination. This image is new and has no other owner, which is why
    // it is added as a render target.
    description.multiSampling = 1;
    ImageResourceId const image = _factory.CreateRenderTargetResource(description);
    if (image.IsAbsent())
        return;
    _factory.SetLabel(image, resolved.name.c_str());
    _dictionary.AddRenderTarget(resolved.name, image);
}

// References and stage lists.

ImageResourceId Parse(TargetDescription const& target, ResourceDictionary& dictionary, IResourceFactory& factory)
{
    if (!target.text.empty())
    {
        // Render targets come before render textures, so a target hides a texture of the same
        // name.
        if (auto image = dictionary.FindRenderTarget(target.text))
            return *image;
        return FindOrInvalid(dictionary.FindRenderTexture(target.text));
    }
    if (target.value != nullptr)
        return target.value->GetRenderTarget(dictionary, factory);
    return {};
}

// Tells whether a sampler's texture may be looked up as a render texture. A colour format name
// passes even when no texture is registered under it; ParseSamplers then drops the sampler because
// the lookup gives an absent id.
bool IsRenderTextureResource(TextureDescription const& texture, ResourceDictionary& dictionary)
{
    if (texture.text.empty())
        return true;
    static constexpr std::array<std::string_view, 9> colourFormats{
        "rgba", "rgb", "color", "b8g8r8a8", "r8g8b8a8", "b8g8r8x8", "b8g8r8", "r16g16b16a16f", "r32g32f"};
    return std::find(colourFormats.begin(), colourFormats.end(), texture.text) != colourFormats.end() ||
           dictionary.FindRenderTexture(texture.text).has_value();
}

ImageResourceId ParseRenderTextureResource(TextureDescription const& texture, IResourceFactory& factory,
                                           ResourceDictionary& dictionary)
{
    // A texture given by name is the render texture (or external image) of that name.
    if (!texture.text.empty())
        return FindOrInvalid(dictionary.FindRenderTexture(texture.text));
    if (texture.value == nullptr)
        return {};
    return texture.value->GetTexture(dictionary, factory);
}

void ParseSamplers(std::vector<SamplerDescription> const& samplers, FixedSizeVector<SamplerStateMapping, 4u>& mappings,
                   ResourceDictionary& dictionary, IResourceFactory& factory)
{
    for (SamplerDescription const& sampler : samplers)
    {
        // There are four sampler slots. Entries that do not resolve are skipped before taking one,
        // so of six samplers with two unresolved the other four are all kept.
        if (mappings.size >= 4)
            return;
        if (!IsRenderTextureResource(sampler.texture, dictionary))
            continue;
        ImageResourceId const image = ParseRenderTextureResource(sampler.texture, factory, dictionary);
        if (image.IsAbsent())
            continue;
        SamplerStateId const state = ParseSamplerState(sampler.samplerState, factory, dictionary);
        if (state.IsAbsent())
            continue;
        mappings.push_back({sampler.name, image, state});
    }
}

void ParseRenderTargets(std::vector<NamedRenderTargetDescription> const& targets, TargetDescription const& depthStencil,
                        FixedSizeVector<ColorRenderTargetMapping, 4u>& colorTargets, DepthStencilMapping& depthTarget,
                        ResourceDictionary& dictionary, IResourceFactory& factory)
{
    for (NamedRenderTargetDescription const& target : targets)
    {
        ImageResourceId const image = Parse(target.target, dictionary, factory);
        // Unresolved targets take no slot either, which moves later ones forward: with the second
        // of three unresolved, the third gets index 1.
        if (image.IsAbsent() || colorTargets.size >= 4)
            continue;
        auto const format = static_cast<std::uint32_t>(factory.GetResourceDescription(image).format);
        colorTargets.push_back({target.name, image, format});
    }
    // If the depth target does not resolve, depthTarget keeps the value the caller gave it.
    ImageResourceId const depth = Parse(depthStencil, dictionary, factory);
    if (!depth.IsAbsent())
        depthTarget = {depth, static_cast<std::uint32_t>(factory.GetResourceDescription(depth).format)};
}

std::vector<Technique> Parse(PipelineDescription const& description, ResourceDictionary& dictionary,
                             IResourceFactory& factory)
{
    std::vector<Technique> techniques;
    try
    {
        for (auto const& technique : description.techniques)
        {
            detail::ResourceParser parser(dictionary, factory);
            // Resources are created in the order they are listed, so a resolved target has to come
            // after a source declared in the same technique.
            for (auto const& resource : technique->resources)
                resource->Accept(parser);
            techniques.push_back(MakeTechnique(*technique, dictionary, factory, techniques));
        }
    }
    catch (...)
    {
        ReleaseDebugInfos(techniques, factory);
        throw;
    }
    return techniques;
}

} // namespace TrevSDK::Rendering::Pipeline
