/*
 * Turns a colour mask into a vertex source over the mask's own mesh, by pairing that mesh with a
 * colour calculator that matches the mask's type.
 */
#include "rendering/trianglesrendering/ColorMaskVertexSources.h"

#include "rendering/trianglesrendering/ColoredTriangleVertexSources.h"
#include "rendering/trianglesrendering/MaskColorCalculators.h"

namespace TrevSDK::Rendering
{

std::shared_ptr<IVertexSource> MakeTriangleVertexSource(MStlColorMaskPoints const& mask,
                                                        TriangleGeometryConfiguration const& configuration)
{
    // The mask must have a mesh, since GetStl() is dereferenced here. The three-argument call
    // picks another overload, so this does not recurse.
    return MakeTriangleVertexSource(*mask.GetStl(), StlPointMaskColor{&mask, 255}, configuration);
}

std::shared_ptr<IVertexSource> MakeTriangleVertexSource(MStlColorMaskTriangles const& mask,
                                                        TriangleGeometryConfiguration const& configuration)
{
    // The calculator receives the mask's address, not a copy of its colours.
    return MakeTriangleVertexSource(*mask.GetStl(), StlTriangleMaskColor{&mask, 255}, configuration);
}

std::shared_ptr<IVertexSource> MakeTriangleVertexSource(MStlColorMaskTrianglePoints const& mask,
                                                        TriangleGeometryConfiguration const& configuration)
{
    // The configuration is passed on unchanged.
    return MakeTriangleVertexSource(*mask.GetStl(), StlTrianglePointMaskColor{&mask, 255}, configuration);
}

} // namespace TrevSDK::Rendering
