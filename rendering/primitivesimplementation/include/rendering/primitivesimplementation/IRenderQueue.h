#pragma once

#include "common/shared/Color.h"
#include "math/mathcore/MMPlaneEq.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "rendering/pipeline/IPipeline.h"
#include "rendering/primitivesimplementation/IMaterial.h"
#include "rendering/utilities/Id.h"
#include "rendering/utilities/ViewPort.h"

#include <cfloat>
#include <memory>
#include <vector>

namespace TrevSDK::Rendering
{

/// The projection of a layer's camera. A field of view above 0 is a perspective projection, else an
/// orthographic one; equal near and far distances fit the depth range to the scene.
struct ProjectionDescription
{
    float fieldOfView = 0.0f; ///< horizontal, radians
    float nearPlane = FLT_MAX;
    float farPlane = FLT_MAX;
    float width = 2.0f;  ///< of the orthographic volume or the perspective near plane
    float height = 2.0f;
};

/// The camera of a layer, with the clip planes and lights every object of the layer gets.
struct ViewContext
{
    ViewPort viewPort;
    MMTransformMatrix viewTransformation; ///< world to camera
    ProjectionDescription projection;
    std::vector<MMPlaneEq<float>> clipPlanes;
    std::vector<DirectionalLightData> directionalLights;
};

/// Numbered layers of renderables, each with its camera, drawn in ascending layer order into one target.
class IRenderQueue
{
public:
    virtual ~IRenderQueue() = default;
    /// Whether the device can draw now.
    virtual bool Validate() = 0;
    virtual void Append(std::shared_ptr<IRenderable> const& renderable, unsigned int layer) = 0;
    virtual void Append(std::shared_ptr<IRenderable> const& renderable) = 0;
    /// The context of every layer, present and future.
    virtual void SetContext(ViewContext const& context) = 0;
    virtual void SetContext(ViewContext const& context, unsigned int layer) = 0;
    /// Clears the target with the colour and draws every layer into it.
    virtual void RenderTo(ImageResourceId target, Common::Color const& clearColor) = 0;
    /// Drops every renderable and resets every context; the layers stay.
    virtual void Clear() = 0;
};

} // namespace TrevSDK::Rendering
