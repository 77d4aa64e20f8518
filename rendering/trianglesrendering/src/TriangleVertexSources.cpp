/*
 * Chooses and builds the vertex source for an untextured mesh from a
 * TriangleGeometryConfiguration. MakeTriangleVertexSource splits on colours first: with colours on
 * it calls an overload taking a StlTriangleColor, otherwise MakeColorlessTriangleVertexSource,
 * which picks the units and leaves the case with normals to CreateVertexSourcePN. For colourless
 * sources the visible and marked filters go through unchanged to detail::MakeVertexSource.
 */
#include "rendering/trianglesrendering/TriangleVertexSources.h"

#include "rendering/trianglesrendering/ColoredTriangleVertexSources.h"
#include "rendering/trianglesrendering/StlTriangleColor.h"

namespace TrevSDK::Rendering
{

// The units are a template argument because they select the Position type. A threshold of zero or
// less needs neither a cosine nor the mesh's hybrid.
template <bool useInternalUnits>
std::shared_ptr<IVertexSource> CreateVertexSourcePN(MStlBase& mesh, double thresholdAngle, bool streaming,
                                                    bool visibleOnly, bool markedOnly)
{
    using Position = StlTrianglePosition<useInternalUnits>;
    if (thresholdAngle <= 0.0)
    {
        CustomVertexCalculator<VertexPN, Position, StlTriangleNormal> calculator;
        return detail::MakeVertexSource(calculator, mesh, visibleOnly, markedOnly);
    }
    // In radians, and worked out once per source: 0.2618 (15 degrees) gives 0.9659. Up to pi, a
    // wider angle gives a smaller cosine.
    double const cosine = std::cos(thresholdAngle);
    if (streaming)
    {
        CustomVertexCalculator<VertexPN, Position, StlTriangleCachedSmoothNormal> calculator(
            Position(), StlTriangleCachedSmoothNormal(mesh, cosine));
        return detail::MakeVertexSource(calculator, mesh, visibleOnly, markedOnly);
    }
    CustomVertexCalculator<VertexPN, Position, StlTriangleSmoothNormal> calculator(
        Position(), StlTriangleSmoothNormal(&mesh.GetHybrid(), cosine));
    return detail::MakeVertexSource(calculator, mesh, visibleOnly, markedOnly);
}

// The template body is in this file, so other translation units can link only against the variants
// instantiated here.
template std::shared_ptr<IVertexSource> CreateVertexSourcePN<false>(MStlBase&, double, bool, bool, bool);
template std::shared_ptr<IVertexSource> CreateVertexSourcePN<true>(MStlBase&, double, bool, bool, bool);

std::shared_ptr<IVertexSource> MakeColorlessTriangleVertexSource(
    MStlBase& mesh, TriangleGeometryConfiguration const& configuration)
{
    bool const visibleOnly = configuration.showVisibleOnly;
    bool const markedOnly = configuration.showMarkedOnly;
    // The threshold angle and the streaming flag matter just in this branch; without normals they
    // are not read.
    if (configuration.useNormals)
    {
        if (configuration.useInternalUnits)
            return CreateVertexSourcePN<true>(mesh, configuration.thresholdAngle, configuration.streaming,
                                              visibleOnly, markedOnly);
        return CreateVertexSourcePN<false>(mesh, configuration.thresholdAngle, configuration.streaming,
                                           visibleOnly, markedOnly);
    }
    if (configuration.useInternalUnits)
    {
        CustomVertexCalculator<VertexP, StlTrianglePosition<true>> calculator;
        return detail::MakeVertexSource(calculator, mesh, visibleOnly, markedOnly);
    }
    CustomVertexCalculator<VertexP, StlTrianglePosition<false>> calculator;
    return detail::MakeVertexSource(calculator, mesh, visibleOnly, markedOnly);
}

std::shared_ptr<IVertexSource> MakeTriangleVertexSource(MStlBase& mesh,
                                                        TriangleGeometryConfiguration const& configuration)
{
    if (!configuration.useTriangleColors)
        return MakeColorlessTriangleVertexSource(mesh, configuration);
    // The default colour is handed on as four bytes in the order red, green, blue, alpha.
    Common::Color const& c = configuration.defaultTriangleColor;
    return MakeTriangleVertexSource(
        mesh, StlTriangleColor(c.GetRedByte(), c.GetGreenByte(), c.GetBlueByte(), c.GetAlphaByte()),
        configuration);
}

std::shared_ptr<IVertexSource> MakeMarkedTriangleVertexSource(
    MStlBase& mesh, TriangleGeometryConfiguration const& configuration)
{
    // The copy keeps the caller's other options, including the visible filter, and forces just the
    // marked one.
    TriangleGeometryConfiguration marked = configuration;
    marked.showMarkedOnly = true;
    return MakeTriangleVertexSource(mesh, marked);
}

} // namespace TrevSDK::Rendering
