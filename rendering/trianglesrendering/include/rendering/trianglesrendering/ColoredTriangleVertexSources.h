/*
 * Builds the vertex source of a mesh whose colours come from a calculator supplied by the caller.
 * The configuration is turned into types step by step: normals or none, internal units or not,
 * then the kind of normal. The finished calculator goes with the mesh to detail::MakeVertexSource,
 * which picks the triangle selectors. The source refers to the mesh, which must outlive it.
 */
#pragma once

#include "rendering/trianglesrendering/CustomTriangleSource.h"
#include "rendering/trianglesrendering/StlTriangleNormals.h"
#include "rendering/trianglesrendering/StlTrianglePosition.h"
#include "rendering/trianglesrendering/TriangleGeometryConfiguration.h"
#include "rendering/trianglesrendering/VertexCalculators.h"

#include <cmath>
#include <memory>
#include <utility>

namespace TrevSDK::Rendering
{

namespace detail
{
/// The VertexPNC branch of a coloured source: flat normals for angle <= 0, else cached smooth normals when
/// streaming, else smooth normals; `ColorCalculator` (moved in) writes the colour.
template <bool useInternalUnits, class ColorCalculator>
std::shared_ptr<IVertexSource> CreateVertexSourcePNC(MStlBase& mesh, double thresholdAngle, bool streaming,
                                                     bool visibleOnly, bool markedOnly,
                                                     ColorCalculator&& color)
{
    using Position = StlTrianglePosition<useInternalUnits>;
    if (thresholdAngle <= 0.0)
    {
        CustomVertexCalculator<VertexPNC, Position, StlTriangleNormal, ColorCalculator> calculator(
            Position(), StlTriangleNormal(), std::move(color));
        // MakeVertexSource takes the calculator by reference but moves out of it, so the local is
        // spent after this call.
        return MakeVertexSource(calculator, mesh, visibleOnly, markedOnly);
    }
    // std::cos takes radians, so the threshold is in radians. A larger angle gives a smaller
    // cosine: 0.5 gives about 0.88, 1.0 about 0.54.
    double const cosine = std::cos(thresholdAngle);
    if (streaming)
    {
        CustomVertexCalculator<VertexPNC, Position, StlTriangleCachedSmoothNormal, ColorCalculator>
            calculator(Position(), StlTriangleCachedSmoothNormal(mesh, cosine), std::move(color));
        return MakeVertexSource(calculator, mesh, visibleOnly, markedOnly);
    }
    CustomVertexCalculator<VertexPNC, Position, StlTriangleSmoothNormal, ColorCalculator> calculator(
        Position(), StlTriangleSmoothNormal(&mesh.GetHybrid(), cosine), std::move(color));
    return MakeVertexSource(calculator, mesh, visibleOnly, markedOnly);
}
} // namespace detail

/// A coloured triangle source: VertexPC without normals, VertexPNC with them (the normal chosen as in
/// detail::CreateVertexSourcePNC), the triangles chosen by showVisibleOnly and showMarkedOnly.
template <class ColorCalculator>
std::shared_ptr<IVertexSource> MakeTriangleVertexSource(MStlBase& mesh, ColorCalculator&& color,
                                                        TriangleGeometryConfiguration const& configuration)
{
    bool const visibleOnly = configuration.showVisibleOnly;
    bool const markedOnly = configuration.showMarkedOnly;
    // Without normals, thresholdAngle and streaming have no effect.
    if (configuration.useNormals)
    {
        // Units are a template argument, so the runtime flag has to select between two
        // instantiations. `color` is moved in each branch, but only one branch runs and it returns
        // at once.
        if (configuration.useInternalUnits)
            return detail::CreateVertexSourcePNC<true>(mesh, configuration.thresholdAngle,
                                                       configuration.streaming, visibleOnly, markedOnly,
                                                       std::move(color));
        return detail::CreateVertexSourcePNC<false>(mesh, configuration.thresholdAngle,
                                                    configuration.streaming, visibleOnly, markedOnly,
                                                    std::move(color));
    }
    if (configuration.useInternalUnits)
    {
        CustomVertexCalculator<VertexPC, StlTrianglePosition<true>, ColorCalculator> calculator(
            StlTrianglePosition<true>(), std::move(color));
        return detail::MakeVertexSource(calculator, mesh, visibleOnly, markedOnly);
    }
    // ColorCalculator is deduced from the argument: a temporary gives the plain type, whereas an
    // lvalue would make it a reference type inside the calculator.
    CustomVertexCalculator<VertexPC, StlTrianglePosition<false>, ColorCalculator> calculator(
        StlTrianglePosition<false>(), std::move(color));
    return detail::MakeVertexSource(calculator, mesh, visibleOnly, markedOnly);
}

} // namespace TrevSDK::Rendering
