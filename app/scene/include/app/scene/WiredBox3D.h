#pragma once

#include "app/core/SceneTypes.h"

#include "common/shared/Color.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "rendering/utilities/Vertices.h"

#include <array>
#include <memory>

namespace TrevSDK::Rendering
{
class IMesh;
class IRenderer;
class IRenderQueue;
} // namespace TrevSDK::Rendering

/// The twelve edges of a box as 24 line vertices (two per edge).
std::array<TrevSDK::Rendering::VertexP, 24> MakeWiredBoxVertices(Vector3 const& corner, Vector3 const& extent);

/// The twelve edges of a box drawn as wide lines in one colour. Made and drawn on the render thread.
class WiredBox3D
{
public:
    /// The box spans `corner` to `corner` + `extent` (millimetres).
    WiredBox3D(Vector3 const& corner, Vector3 const& extent,
               std::shared_ptr<TrevSDK::Rendering::IRenderer> const& renderer, TrevSDK::Common::Color const& colour);
    ~WiredBox3D();
    /// Gives the mesh a new line geometry of `lineWidth` pixels and the transform, and appends it.
    void Render(TrevSDK::Rendering::IRenderQueue& queue, MMTransformMatrix const& transform, float lineWidth);

private:
    class Source;
    std::shared_ptr<Source> _source;
    std::shared_ptr<TrevSDK::Rendering::IMesh> _mesh;
    std::shared_ptr<TrevSDK::Rendering::IRenderer> _renderer;
};
