#pragma once

#include "rendering/trianglesrendering/TriangleGeometryConfiguration.h"

#include "rendering/utilities/VertexSource.h"

#include <memory>

class MStlTexture;

namespace TrevSDK::Rendering
{

/// The triangles one texture covers, in the texture's order, with its transformed coordinates at their
/// corners ((0, 0), (1, 0), (0, 1) where the texture has none): VertexPT or VertexPTC without normals,
/// VertexPNT or VertexPNTC with them (flat, smooth or cached smooth as for MakeTriangleVertexSource), the
/// colour records with triangle colours. showVisibleOnly tests each triangle's own visible flag only. The
/// bounding box is the whole mesh's. The texture and its mesh must outlive the source; a mesh on disk
/// gives none.
std::shared_ptr<IVertexSource> MakeTexturedVertexSource(MStlTexture const& texture,
                                                        TriangleGeometryConfiguration const& configuration);

} // namespace TrevSDK::Rendering
