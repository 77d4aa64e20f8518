#pragma once

#include "rendering/trianglesrendering/TriangleGeometryConfiguration.h"

#include "rendering/utilities/VertexSource.h"

#include <memory>

class MStlBase;

namespace TrevSDK::Rendering
{

// The triangle vertex sources a configuration asks for. Each returns a new source over `mesh`, which must
// outlive it; the source writes nothing before its first PrepareForExtraction.

/// With useTriangleColors the coloured source (VertexPC / VertexPNC, default colour from the
/// configuration); otherwise MakeColorlessTriangleVertexSource.
std::shared_ptr<IVertexSource> MakeTriangleVertexSource(MStlBase& mesh,
                                                        TriangleGeometryConfiguration const& configuration);

/// VertexP without normals; VertexPN with flat normals for an angle of 0 or less, otherwise smooth normals
/// (cached when streaming). The colour fields are ignored.
std::shared_ptr<IVertexSource> MakeColorlessTriangleVertexSource(
    MStlBase& mesh, TriangleGeometryConfiguration const& configuration);

/// MakeTriangleVertexSource with showMarkedOnly forced on.
std::shared_ptr<IVertexSource> MakeMarkedTriangleVertexSource(
    MStlBase& mesh, TriangleGeometryConfiguration const& configuration);

/// The VertexPN branch: flat normals for angle <= 0, else cached smooth normals when streaming, else smooth
/// normals; positions in internal units when `useInternalUnits`.
template <bool useInternalUnits>
std::shared_ptr<IVertexSource> CreateVertexSourcePN(MStlBase& mesh, double thresholdAngle, bool streaming,
                                                    bool visibleOnly, bool markedOnly);

extern template std::shared_ptr<IVertexSource> CreateVertexSourcePN<false>(MStlBase&, double, bool, bool,
                                                                           bool);
extern template std::shared_ptr<IVertexSource> CreateVertexSourcePN<true>(MStlBase&, double, bool, bool,
                                                                          bool);

} // namespace TrevSDK::Rendering
