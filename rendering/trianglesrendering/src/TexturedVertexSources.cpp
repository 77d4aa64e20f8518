/*
 * Picks, from a run-time configuration, the vertex source type that draws a textured mesh, and
 * builds it. Control runs through nested templates: MakeTexturedVertexSource fixes the units,
 * WithPosition the kind of normal, WithNormal the optional colour and with it the vertex record,
 * and Make the triangle filter. The calculator is built as a temporary and moved down this chain
 * into the source, so the choices end up in its type.
 */
#include "rendering/trianglesrendering/TexturedVertexSources.h"

#include "rendering/trianglesrendering/CustomTriangleSource.h"
#include "rendering/trianglesrendering/StlTriangleColor.h"
#include "rendering/trianglesrendering/StlTriangleNormals.h"
#include "rendering/trianglesrendering/StlTrianglePosition.h"
#include "rendering/trianglesrendering/TextureTriangleSource.h"

#include <cmath>
#include <utility>

namespace TrevSDK::Rendering
{
namespace
{
// Calculator must be deduced from an rvalue: an lvalue would make it a reference type, and
// CustomTriangleSource would be instantiated with that reference.
template <class Calculator>
std::shared_ptr<IVertexSource> Make(Calculator&& calculator, MStlTexture const& texture,
                                    TriangleGeometryConfiguration const& c)
{
    // Moves from calculator, so it may run just once per call; the returns below see to that.
    auto make = [&](auto source) -> std::shared_ptr<IVertexSource> {
        using Source = decltype(source);
        return std::make_shared<CustomTriangleSource<Calculator, Source>>(std::move(calculator),
                                                                          std::move(source));
    };
    // The pair is tested first, since either single test below would also accept it and drop the
    // other filter.
    if (c.showVisibleOnly && c.showMarkedOnly)
        return make(TextureTriangleSource<VisibleMarkedTriangleSelector>(texture));
    if (c.showVisibleOnly)
        return make(TextureTriangleSource<VisibleTriangleSelector>(texture));
    if (c.showMarkedOnly)
        return make(TextureTriangleSource<MarkedTriangleSelector>(texture));
    return make(TextureTriangleSource<AnyTriangleSelector>(texture));
}

StlTriangleColor ColorOf(TriangleGeometryConfiguration const& c)
{
    Common::Color const& d = c.defaultTriangleColor;
    return StlTriangleColor(d.GetRedByte(), d.GetGreenByte(), d.GetBlueByte(), d.GetAlphaByte());
}

// Position is named by the caller because no argument carries it; Normal is deduced from a
// temporary and so stays a plain type.
template <class Position, class Normal>
std::shared_ptr<IVertexSource> WithNormal(Normal&& normal, MStlTexture const& texture,
                                          TriangleGeometryConfiguration const& c)
{
    StlTriangleTextureCoordinate uv(texture);
    if (c.useTriangleColors)
        return Make(CustomVertexCalculator<VertexPNTC, Position, Normal, StlTriangleTextureCoordinate,
                                           StlTriangleColor>(Position(), std::move(normal), uv, ColorOf(c)),
                    texture, c);
    return Make(CustomVertexCalculator<VertexPNT, Position, Normal, StlTriangleTextureCoordinate>(
                    Position(), std::move(normal), uv),
                texture, c);
}

template <bool useInternalUnits>
std::shared_ptr<IVertexSource> WithPosition(MStlTexture const& texture,
                                            TriangleGeometryConfiguration const& c)
{
    using Position = StlTrianglePosition<useInternalUnits>;
    // Dereferenced before the normals are looked at, so the texture needs a mesh even when no
    // normals are wanted.
    MStlBase& mesh = *texture.GetStl();
    if (!c.useNormals)
    {
        StlTriangleTextureCoordinate uv(texture);
        if (c.useTriangleColors)
            return Make(
                CustomVertexCalculator<VertexPTC, Position, StlTriangleTextureCoordinate, StlTriangleColor>(
                    Position(), uv, ColorOf(c)),
                texture, c);
        return Make(CustomVertexCalculator<VertexPT, Position, StlTriangleTextureCoordinate>(Position(), uv),
                    texture, c);
    }
    // Zero or less skips the cosine and both smooth calculators; the streaming flag has no effect
    // then.
    if (c.thresholdAngle <= 0.0)
        return WithNormal<Position>(StlTriangleNormal(), texture, c);
    // The angle is in radians: 0.5236 (30 degrees) gives 0.866.
    double const cosine = std::cos(c.thresholdAngle);
    if (c.streaming)
        return WithNormal<Position>(StlTriangleCachedSmoothNormal(mesh, cosine), texture, c);
    return WithNormal<Position>(StlTriangleSmoothNormal(&mesh.GetHybrid(), cosine), texture, c);
}
} // namespace

std::shared_ptr<IVertexSource> MakeTexturedVertexSource(MStlTexture const& texture,
                                                        TriangleGeometryConfiguration const& configuration)
{
    if (configuration.useInternalUnits)
        return WithPosition<true>(texture, configuration);
    return WithPosition<false>(texture, configuration);
}

} // namespace TrevSDK::Rendering
