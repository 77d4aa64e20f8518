#pragma once

#include "rendering/primitives/MaterialData.h"

#include "math/mathcore/MMTransformMatrix.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Part;

namespace TrevSDK::Rendering
{
class IMesh;
class IRenderer;
} // namespace TrevSDK::Rendering

/// The side of a stored part thumbnail in pixels, and of the picture it is reduced from.
inline constexpr int ThumbnailSide = 72;
inline constexpr int ThumbnailRenderSide = 2 * ThumbnailSide;

/// Halves a square RGBA picture (side 2n, 4 bytes per pixel) to side n. Each output pixel averages the
/// colours of the pixels of its 2 x 2 block that are not exactly the key colour (255, 0, 255); its alpha
/// is their alpha sum over 4; a block of key pixels only becomes (255, 0, 255, 0). `covered` tells
/// whether any pixel was not the key.
std::vector<std::uint8_t> ReduceThumbnail(std::vector<std::uint8_t> const& picture, int side, bool& covered);

/// Renders the thumbnail of `part` from its shaded `mesh` on the render thread (with the part's mesh
/// locked), placed by `transform` and framed by `box`, the world box (minimum x, y, z, then maximum x, y, z,
/// millimetres) of the part's mesh under that transform, and hands it to the part on the application's
/// thread, where the part stores it and tells its listeners; a render that shows nothing keeps the old
/// thumbnail. The mesh's material values, transparency and transform are given back afterwards.
void _CreateThumbnail(std::shared_ptr<Part> const& part, std::shared_ptr<TrevSDK::Rendering::IMesh> const& mesh,
                      std::shared_ptr<TrevSDK::Rendering::IRenderer> const& renderer, std::array<double, 6> const& box,
                      MMTransformMatrix const& transform);
