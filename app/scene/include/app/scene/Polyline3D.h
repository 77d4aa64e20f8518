#pragma once

#include "app/core/SceneTypes.h"

#include "common/shared/Color.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace TrevSDK::Rendering
{
class IRenderer;
class IRenderQueue;
} // namespace TrevSDK::Rendering

/// A chain of points drawn as tubes with balls at the joints (and at the start of an open chain), all of
/// one diameter and one lit colour. Made and drawn on the render thread.
class IPolyline3D
{
public:
    virtual ~IPolyline3D() = default;
    /// Takes the points and makes the meshes: one tube and one joint ball per segment, a segment from the
    /// last point back to the first when `closed`, and a start ball when not.
    virtual void Create(std::vector<Vector3> points, bool closed,
                        std::shared_ptr<TrevSDK::Rendering::IRenderer> const& renderer,
                        TrevSDK::Common::Color const& colour, std::uint32_t layer) = 0;
    /// Places every mesh for the current points, `thickness` millimetres across, after `transform`, and
    /// appends them to the queue in the chain's layer.
    virtual void Render(TrevSDK::Rendering::IRenderQueue& queue, MMTransformMatrix const& transform,
                        double thickness) = 0;
    /// Replaces one point (an index outside the chain changes nothing); the next Render uses it.
    virtual void SetPoint(std::size_t index, Vector3 const& point) = 0;
    /// The lit colour of the whole chain (once Create ran).
    virtual void SetColor(TrevSDK::Common::Color const& colour) = 0;
};

std::unique_ptr<IPolyline3D> CreatePolyLine3D();
