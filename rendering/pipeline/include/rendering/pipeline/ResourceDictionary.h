#pragma once

#include "rendering/pipeline/description/ExternalResourceDictionary.h"
#include "rendering/utilities/IGpu.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace TrevSDK::Rendering::Pipeline
{

/// The named things of one built pipeline: the owner's external images and colours, the resources the
/// description declared, the unit square every quad draws, and the sampler-state cache. It owns what it
/// created (images, sampler states, the unit square) and releases it in Clear and its destructor; an
/// external name hides a pipeline resource of the same name from every lookup.
class ResourceDictionary
{
public:
    /// Keeps both references (they outlive the dictionary) and makes the unit square.
    ResourceDictionary(IResourceFactory& factory, ExternalResourceDictionary const& externals);
    ~ResourceDictionary();
    ResourceDictionary(ResourceDictionary const&) = delete;
    ResourceDictionary& operator=(ResourceDictionary const&) = delete;

    /// Releases everything owned, once; the external resources are not touched.
    void Clear();

    /// Six position-only vertices of the square [-1, 1] x [-1, 1]; invalid when the device made none.
    VertexBufferId GetUnitSquareVertexBuffer() const { return _unitSquare; }

    std::optional<Common::Color> FindColor(std::string const& name) const;
    std::optional<MMTransformMatrix> FindMatrix(std::string const& name) const;
    /// An external image, else a created render target, else a resolved one.
    std::optional<ImageResourceId> FindRenderTarget(std::string const& name) const;
    /// An external image, else a created render texture.
    std::optional<ImageResourceId> FindRenderTexture(std::string const& name) const;
    std::optional<SamplerStateId> FindSamplerState(SamplerStateDescription const& state) const;
    bool Has(std::string const& name) const;

    void AddColor(std::string const& name, Common::Color const& color) { _colors[name] = color; }
    void AddMatrix(std::string const& name, MMTransformMatrix const& matrix) { _matrices.insert_or_assign(name, matrix); }
    /// Registers an owned image under the name; an invalid handle is ignored. An owned image the name
    /// stood for before is released, so that nothing is left that no name reaches.
    void AddRenderTarget(std::string const& name, ImageResourceId image);
    void AddRenderTexture(std::string const& name, ImageResourceId image);
    /// Another name for a single-sample image; not owned.
    void AddResolvedRenderTarget(std::string const& name, ImageResourceId image);
    /// Caches an owned sampler state; an invalid handle is ignored.
    void AddSamplerState(SamplerStateDescription const& state, SamplerStateId handle);

private:
    using ImageMap = std::unordered_map<std::string, ImageResourceId>;
    void AddOwned(ImageMap& map, std::string const& name, ImageResourceId image);

    IResourceFactory& _factory;
    ExternalResourceDictionary const& _externals;
    VertexBufferId _unitSquare;
    std::unordered_map<std::string, Common::Color> _colors;
    std::unordered_map<std::string, MMTransformMatrix> _matrices;
    ImageMap _renderTargets;
    ImageMap _renderTextures;
    ImageMap _resolvedRenderTargets;
    std::vector<std::pair<SamplerStateDescription, SamplerStateId>> _samplerStates;
};

} // namespace TrevSDK::Rendering::Pipeline
