/*
 * Keeps the named resources of a pipeline and frees those it owns through the factory. Lookups ask
 * the external dictionary first and fall back to what was added here, so an external entry hides a
 * created one of the same name. Added handles become the dictionary's own, apart from resolved
 * render targets, which are kept as borrowed aliases. The factory must outlive the dictionary,
 * because the destructor still releases through it.
 */
#include "rendering/pipeline/ResourceDictionary.h"

#include "rendering/utilities/Vertices.h"

#include <exception>

namespace TrevSDK::Rendering::Pipeline
{
namespace
{

std::optional<ImageResourceId> FindIn(std::unordered_map<std::string, ImageResourceId> const& map,
                                      std::string const& name)
{
    auto const found = map.find(name);
    if (found == map.end())
        return std::nullopt;
    return found->second;
}

} // namespace

ResourceDictionary::ResourceDictionary(IResourceFactory& factory, ExternalResourceDictionary const& externals)
    : _factory(factory), _externals(externals)
{
    _unitSquare = _factory.CreateVertexBuffer(6, GetVertexPDescription(), false);
    if (_unitSquare.IsAbsent())
        return;
    MappedVertexBuffer const mapped = _factory.Map(_unitSquare);
    if (mapped.data == nullptr)
        return;
    FillUnitSquare(static_cast<VertexP*>(mapped.data));
    _factory.Unmap(mapped);
}

ResourceDictionary::~ResourceDictionary()
{
    try
    {
        Clear();
    }
    catch (...)
    {
        std::terminate(); // the device failed while releasing: nothing sound is left to do
    }
}

// Can run more than once: the square's handle is reset and the maps are emptied, so the destructor
// finds nothing left to destroy after an explicit call. The square is not built again.
void ResourceDictionary::Clear()
{
    if (!_unitSquare.IsAbsent())
        _factory.DestroyVertexBuffer(_unitSquare);
    _unitSquare = VertexBufferId();
    _colors.clear();
    _matrices.clear();
    for (auto const& [name, image] : _renderTargets)
        _factory.DestroyImageResource(image);
    for (auto const& [name, image] : _renderTextures)
        _factory.DestroyImageResource(image);
    for (auto const& [state, handle] : _samplerStates)
        _factory.DestroySamplerState(handle);
    _renderTargets.clear();
    _renderTextures.clear();
    _samplerStates.clear();
    // These ids belong to another owner, possibly an entry of _renderTargets, so they are dropped
    // without being destroyed; destroying them could free the same image twice.
    _resolvedRenderTargets.clear();
}

std::optional<Common::Color> ResourceDictionary::FindColor(std::string const& name) const
{
    if (auto external = _externals.FindColor(name))
        return external;
    auto const found = _colors.find(name);
    if (found == _colors.end())
        return std::nullopt;
    return found->second;
}

std::optional<MMTransformMatrix> ResourceDictionary::FindMatrix(std::string const& name) const
{
    if (auto external = _externals.FindMatrix(name))
        return external;
    auto const found = _matrices.find(name);
    if (found == _matrices.end())
        return std::nullopt;
    return found->second;
}

std::optional<ImageResourceId> ResourceDictionary::FindRenderTarget(std::string const& name) const
{
    if (auto external = _externals.FindImage(name))
        return external;
    // A created target wins over a resolved alias of the same name.
    if (auto created = FindIn(_renderTargets, name))
        return created;
    return FindIn(_resolvedRenderTargets, name);
}

std::optional<ImageResourceId> ResourceDictionary::FindRenderTexture(std::string const& name) const
{
    if (auto external = _externals.FindImage(name))
        return external;
    return FindIn(_renderTextures, name);
}

std::optional<SamplerStateId> ResourceDictionary::FindSamplerState(SamplerStateDescription const& state) const
{
    for (auto const& [cached, handle] : _samplerStates)
        if (cached == state)
            return handle;
    return std::nullopt;
}

bool ResourceDictionary::Has(std::string const& name) const
{
    return FindColor(name) || FindMatrix(name) || FindRenderTarget(name) || FindRenderTexture(name);
}

// Takes ownership of the image under this name. An absent image leaves an existing entry alone. A
// different image replaces the old one, which is destroyed here, so ids handed out earlier for
// that name must no longer be used. Adding the same id again destroys nothing, otherwise the entry
// would refer to a freed image.
void ResourceDictionary::AddOwned(ImageMap& map, std::string const& name, ImageResourceId image)
{
    if (image.IsAbsent())
        return;
    auto const [entry, inserted] = map.try_emplace(name, image);
    if (inserted)
        return;
    if (!(entry->second == image))
        _factory.DestroyImageResource(entry->second);
    entry->second = image;
}

void ResourceDictionary::AddRenderTarget(std::string const& name, ImageResourceId image)
{
    AddOwned(_renderTargets, name, image);
}

void ResourceDictionary::AddRenderTexture(std::string const& name, ImageResourceId image)
{
    AddOwned(_renderTextures, name, image);
}

void ResourceDictionary::AddResolvedRenderTarget(std::string const& name, ImageResourceId image)
{
    if (!image.IsAbsent())
        _resolvedRenderTargets[name] = image;
}

void ResourceDictionary::AddSamplerState(SamplerStateDescription const& state, SamplerStateId handle)
{
    if (handle.IsAbsent())
        return;
    // The list holds one entry per distinct state, so a second handle for an equal state replaces
    // and destroys the first.
    for (auto& [cached, owned] : _samplerStates)
        if (cached == state)
        {
            if (!(owned == handle))
                _factory.DestroySamplerState(owned);
            owned = handle;
            return;
        }
    _samplerStates.emplace_back(state, handle);
}

} // namespace TrevSDK::Rendering::Pipeline
