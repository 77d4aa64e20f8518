#pragma once

#include "common/shared/Color.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "rendering/utilities/Id.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace TrevSDK::Rendering::Pipeline
{

/// The named images, colours and matrices a pipeline's owner supplies. Names are whole, case-sensitive
/// strings; the three maps are independent. The images are not owned.
struct ExternalResourceDictionary
{
    std::unordered_map<std::string, ImageResourceId> images;
    std::unordered_map<std::string, Common::Color> colors;
    std::unordered_map<std::string, MMTransformMatrix> matrices;

    /// Inserts only a name not yet there: an existing entry keeps its first value.
    void Add(std::string const& name, ImageResourceId image) { images.emplace(name, image); }
    void Add(std::string const& name, Common::Color const& color) { colors.emplace(name, color); }
    void Add(std::string const& name, MMTransformMatrix const& matrix) { matrices.emplace(name, matrix); }

    std::optional<ImageResourceId> FindImage(std::string const& name) const { return Find(images, name); }
    std::optional<Common::Color> FindColor(std::string const& name) const { return Find(colors, name); }
    std::optional<MMTransformMatrix> FindMatrix(std::string const& name) const { return Find(matrices, name); }

    void Clear()
    {
        images.clear();
        colors.clear();
        matrices.clear();
    }

private:
    template <typename Map> static std::optional<typename Map::mapped_type> Find(Map const& map, std::string const& name)
    {
        auto const found = map.find(name);
        if (found == map.end())
            return std::nullopt;
        return found->second;
    }
};

} // namespace TrevSDK::Rendering::Pipeline
