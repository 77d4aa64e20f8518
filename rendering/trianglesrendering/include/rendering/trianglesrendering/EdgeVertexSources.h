#pragma once

#include "rendering/utilities/VertexSource.h"

#include <memory>

class MStlBase;

namespace TrevSDK::Rendering
{

/// How a mesh's edges are to be drawn.
struct EdgeGeometryConfiguration
{
    /// Positions in internal units instead of millimetres.
    bool useInternalUnits = false;
};

// Line-list sources of a mesh's edges: two VertexP per edge, standard-storage edges before compact ones.
// Each rewind (the maker's and every PrepareForExtraction) fetches the border or the graphs afresh, so a
// pass shows the mesh as it is then. The bounding box is always the whole mesh's. The mesh must outlive
// the source; two compact passes over one mesh must not overlap.

/// The contours of the mesh's wireframe (brought up to date in standard storage).
std::shared_ptr<IVertexSource> MakeWireframeVertexSource(MStlBase& mesh,
                                                         EdgeGeometryConfiguration const& configuration);
/// The contours of the mesh's bad-edge border: open and non-manifold edges (recalculated when out of date).
std::shared_ptr<IVertexSource> MakeBadEdgeVertexSource(MStlBase& mesh,
                                                       EdgeGeometryConfiguration const& configuration);
/// The edges of the mesh's graphs.
std::shared_ptr<IVertexSource> MakeGraphVertexSource(MStlBase& mesh,
                                                     EdgeGeometryConfiguration const& configuration);

} // namespace TrevSDK::Rendering
