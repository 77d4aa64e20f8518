#pragma once

#include "rendering/trianglesrendering/TriangleGeometryConfiguration.h"

#include "rendering/utilities/VertexSource.h"

#include <memory>

class MStlColorMaskPoints;
class MStlColorMaskTriangles;
class MStlColorMaskTrianglePoints;

namespace TrevSDK::Rendering
{

// Triangle sources coloured by a colour mask: VertexPC without normals, VertexPNC with them (flat for an
// angle of 0 or less, smooth otherwise, cached when streaming), the triangles chosen by showVisibleOnly and
// showMarkedOnly. The colours come from the mask alone (RGB bytes as stored, alpha 255; the undefined bit
// is not consulted) and are read at every pass. The mask and its mesh must outlive the source.

/// Each corner gets its point's colour.
std::shared_ptr<IVertexSource> MakeTriangleVertexSource(MStlColorMaskPoints const& mask,
                                                        TriangleGeometryConfiguration const& configuration);
/// Each triangle gets one colour at all three corners.
std::shared_ptr<IVertexSource> MakeTriangleVertexSource(MStlColorMaskTriangles const& mask,
                                                        TriangleGeometryConfiguration const& configuration);
/// Each corner gets its own colour of the triangle.
std::shared_ptr<IVertexSource> MakeTriangleVertexSource(MStlColorMaskTrianglePoints const& mask,
                                                        TriangleGeometryConfiguration const& configuration);

} // namespace TrevSDK::Rendering
