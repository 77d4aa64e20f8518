#pragma once

#include "app/core/ISceneItem.h"
#include "app/scene/RenderHelpers.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class IResourceLoader;
class MStlBase;

namespace TrevSDK::Rendering
{
class IMesh;
}

/// Three arrows (X green, Y yellow, Z red), a blue centre ball and the letters X, Y, Z, drawn in one layer.
class Axis3D
{
public:
    Axis3D(RenderHelpers::Shading shading, std::uint32_t layer);
    ~Axis3D();
    /// The whole arrow (shaft and head) of axis 0 (X), 1 (Y) or 2 (Z), millimetres.
    MStlBase& GetAxis(int index) const;
    /// Draws the axes at `origin` scaled by `scale`; a highlighted arrow is 1.5 times as thick. The meshes
    /// and letters (resources "resources/data/x.stl" ...) are made at the first call.
    void Render(RenderContext& context, IResourceLoader& resources, std::array<bool, 3> const& highlighted,
                Vector3 const& origin, double scale);

private:
    struct Data;
    struct RenderData;
    std::unique_ptr<Data> _data;
    std::unique_ptr<RenderData> _render;
    std::uint32_t _layer;
};

/// The world axes in a 200-pixel square 10 pixels from the top right corner of the view, turned like the
/// main camera but never moved or zoomed; not drawn in a view narrower than 120 or lower than 160 pixels.
/// Its box is the origin alone, so every fit of the scene includes the origin. Never picked.
std::unique_ptr<ISceneItem> CreateOrientationIndicator(IResourceLoader& resources);
