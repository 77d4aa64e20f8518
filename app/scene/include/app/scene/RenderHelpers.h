#pragma once

#include "common/shared/Color.h"

#include <memory>

class MStlBase;

namespace TrevSDK::Rendering
{
class IGeometry;
class IMesh;
class IRenderer;
} // namespace TrevSDK::Rendering

namespace RenderHelpers
{
/// How a helper mesh is lit: 0 unlit; 1 ambient in the colour; 2 diffuse in the colour; 3 diffuse and
/// specular in the colour; other values diffuse in the colour with the default specular.
using Shading = int;

/// A mesh of the geometry with the material of `shading` in `colour` (render thread).
std::shared_ptr<TrevSDK::Rendering::IMesh> CreateMesh(std::shared_ptr<TrevSDK::Rendering::IGeometry> const& geometry,
                                                      TrevSDK::Rendering::IRenderer& renderer,
                                                      TrevSDK::Common::Color const& colour, Shading shading);
/// The same over a static triangle geometry made from `mesh` (millimetres, 15 degree smoothing).
std::shared_ptr<TrevSDK::Rendering::IMesh> CreateMesh(MStlBase& mesh,
                                                      std::shared_ptr<TrevSDK::Rendering::IRenderer> const& renderer,
                                                      TrevSDK::Common::Color const& colour, Shading shading);
/// The same over a shared mesh (read during the call).
std::shared_ptr<TrevSDK::Rendering::IMesh> CreateMesh(std::shared_ptr<MStlBase> const& mesh,
                                                      std::shared_ptr<TrevSDK::Rendering::IRenderer> const& renderer,
                                                      TrevSDK::Common::Color const& colour, Shading shading);
} // namespace RenderHelpers
